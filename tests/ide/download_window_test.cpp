// Tests of the download window and the download sequence: a download into the slot that is not
// active with its progress, activation and run; choosing the active slot; Cancel in the middle of a
// transfer; a module that keeps answering NAK; a script that fails the check; a settings change
// that reopens the window; and the percentage's format.
#include "OutputWindow.h"
#include "DeviceController.h"
#include "DeviceWorker.h"
#include "EngineLock.h"
#include "Form_Communication.h"
#include "Form_Download.h"
#include "ide_fixture.h"
#include "port_directory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>

using namespace idetest;

namespace {

QString text(QWidget *window, const char *label) { return Child<QLabel>(window, label)->text(); }

// Opens `name` (written with `source`) and starts the download command: the window once it has
// asked the module for its active script.
Form_Download *openWindow(Form_VTXMain *main, Session &session, const QString &name, const QByteArray &source) {
    main->openFile(session.write(name, source));
    main->action("mnuDownloadScript")->trigger();
    Form_Download *window = Devices(main)->downloadWindow();
    if (!window->isVisible() || !DevicesIdle(main))
        return nullptr;
    return window;
}

QByteArray exampleSource(const char *name) {
    QFile in(QStringLiteral(VTX_SOURCE_DIR "/examples/") + QLatin1String(name));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// A script of many blocks: main() printing `lines` lines.
QByteArray longScript(int lines) {
    QByteArray source = "main()\n{\n";
    for (int i = 0; i < lines; ++i)
        source += "    prtf(\"line of a long script %d\\n\", " + QByteArray::number(i) + ");\n";
    return source + "}\n";
}

} // namespace

class DownloadWindowTest : public QObject {
    Q_OBJECT

private slots:
    void downloadsIntoTheInactiveSlotActivatesAndRunsOnce() {
        Session session;
        PortDirectory ports;
        ports.writeState({0}, 0, false, kPrintingScript);
        QVERIFY(ports.startStandIn());
        auto main = StartMain();
        Form_Download *window = openWindow(main.get(), session, QStringLiteral("hello.sc"), exampleSource("hello.sc"));
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Serial Download"));
        QCOMPARE(text(window, "lblScriptFile"), QStringLiteral("Script File: hello.sc"));
        QCOMPARE(text(window, "lblActiveScript"), QStringLiteral("Active Script: 0"));
        QCOMPARE(text(window, "lblSctiveScriptSize"), QStringLiteral("Number Of Blocks Available:  992"));
        QCOMPARE(text(window, "lblSerSettings"), QStringLiteral("Com  1,9600,n,8,1"));
        auto *slot = Child<QComboBox>(window, "cboScriptSlotNumber");
        QCOMPARE(slot->count(), 2);
        QCOMPARE(slot->currentText(), QStringLiteral(" 1"));
        QVERIFY(Child<QCheckBox>(window, "chkActivateScript")->isChecked());
        Child<QCheckBox>(window, "optRunSingleShot")->setChecked(true);
        QCOMPARE(main->downloadableScriptFile, session.file(QStringLiteral("hello.scir")));

        window->download();
        QVERIFY(main->isBusy());
        QVERIFY(!Child<QPushButton>(window, "cmdDownload")->isEnabled());
        QVERIFY(Child<QPushButton>(window, "cmdDownloadCancel")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 30000);
        QVERIFY(session.answers.messages.isEmpty());
        // A one-block script: the header and the block, the bar full.
        auto *bar = Child<QProgressBar>(window, "prgBarDownload");
        QCOMPARE(bar->maximum(), 1);
        QCOMPARE(bar->value(), 1);
        QCOMPARE(text(window, "Label_DownloadTotalBlocks"), QStringLiteral("Total Number of Blocks:  1"));
        QCOMPARE(text(window, "Label_BlockNo"), QStringLiteral("Transmitting Block Number:  1"));
        const QStringList blocks = Child<QPlainTextEdit>(window, "Text_BlockData")->toPlainText().split('\n');
        QCOMPARE(blocks.size(), 2);
        QVERIFY(blocks.at(0).startsWith(QStringLiteral("Block    0  header")));
        QVERIFY(blocks.at(1).startsWith(QStringLiteral("Block    1  ")));
        QCOMPARE(text(window, "lblActiveScript"), QStringLiteral("Active Script: 1"));
        QCOMPARE(text(window, "lblSctiveScriptSize"), QStringLiteral("Number Of Blocks Available: 1"));
        QCOMPARE(slot->currentText(), QStringLiteral(" 0"));
        QVERIFY(!main->isBusy());

        // The slot travels as digits; the stand-in stored, activated and ran the script.
        const QStringList log = ports.log();
        for (const char *entry : {"AT*E2APD=0,1,1", "stored slot 1 blocks 1", "AT*E2APD=3,1", "AT*E2APC=1,0"})
            QVERIFY2(log.contains(QLatin1String(entry)), entry);
        QVERIFY(ports.state().contains(QStringLiteral("active 1\n")));
        QVERIFY(ports.state().contains(QStringLiteral("\nslot 1 1\n")));
        QTRY_VERIFY_WITH_TIMEOUT(ports.output().contains(QStringLiteral("Hello from VTX!\n")), 10000);
    }

    // The block view shows a block's first bytes in hexadecimal and as text, where only 0x20..0x7E
    // stand for themselves; DEL (which the build keeps) is shown as a dot.
    void theBlockViewShowsPrintableBytesOnly() {
        Session session;
        PortDirectory ports;
        ports.writeState({0}, 0, false, kPrintingScript);
        QVERIFY(ports.startStandIn());
        auto main = StartMain();
        Form_Download *window = openWindow(main.get(), session, QStringLiteral("del.sc"), "main() { prtf(\"\x7f\"); }\n");
        QVERIFY(window);
        window->download();
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 30000);
        const QStringList blocks = Child<QPlainTextEdit>(window, "Text_BlockData")->toPlainText().split('\n');
        QCOMPARE(blocks.size(), 2);
        QCOMPARE(blocks.at(1), QStringLiteral("Block    1  6D 61 69 6E 28 29 20 7B 20 70 72 74 66 28 22 7F  "
                                              "main() { prtf(\"\u00B7"));
    }

    void choosingTheActiveSlotSwitchesTheModuleToTheOther() {
        Session session;
        PortDirectory ports;
        // Only slot 0 holds a script: switching to slot 1 fails, the selection goes back.
        ports.writeState({0}, 0, false, kPrintingScript);
        QVERIFY(ports.startStandIn());
        auto main = StartMain();
        Form_Download *window = openWindow(main.get(), session, QStringLiteral("a.sc"), exampleSource("hello.sc"));
        QVERIFY(window);
        auto *slot = Child<QComboBox>(window, "cboScriptSlotNumber");
        slot->setCurrentIndex(0);
        window->chooseSlot(0);
        QVERIFY(DevicesIdle(main.get()));
        QVERIFY(ports.log().contains(QStringLiteral("AT*E2APD=3,1")));
        QCOMPARE(slot->currentText(), QStringLiteral(" 1"));
        QCOMPARE(text(window, "lblWarning"), QStringLiteral("Warning: Unable to Activate Script (Aborting)..."));
        QVERIFY(!Child<QPushButton>(window, "cmdDownload")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(text(window, "lblWarning").isEmpty(), 3000);
        QVERIFY(Child<QPushButton>(window, "cmdDownload")->isEnabled());
        window->exitWindow();
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 10000);

        // Both slots hold scripts: the module switches and the window shows the new active slot.
        ports.stopStandIn();
        ports.writeState({0, 1}, 0, false, kPrintingScript);
        QVERIFY(ports.startStandIn());
        main->action("mnuDownloadScript")->trigger();
        QVERIFY(DevicesIdle(main.get()));
        slot->setCurrentIndex(0);
        window->chooseSlot(0);
        QVERIFY(DevicesIdle(main.get()));
        QVERIFY(ports.log().contains(QStringLiteral("AT*E2APD=3,1")));
        QCOMPARE(text(window, "lblActiveScript"), QStringLiteral("Active Script: 1"));
        QVERIFY(text(window, "lblWarning").isEmpty());
        window->exitWindow();
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 10000);
    }

    void cancelStopsATransferAndLeavesTheSlotsAsTheyWere() {
        Session session;
        PortDirectory ports;
        ports.writeState({0}, 0, false, kPrintingScript);
        const QString before = QString::fromUtf8(Session::read(ports.stateFile()));
        QVERIFY(ports.startStandIn({QStringLiteral("--pace"), QStringLiteral("--baud"), QStringLiteral("19200")}));
        auto main = StartMain();
        Form_Download *window = openWindow(main.get(), session, QStringLiteral("long.sc"), longScript(120));
        QVERIFY(window);
        window->download();
        auto *bar = Child<QProgressBar>(window, "prgBarDownload");
        QTRY_VERIFY_WITH_TIMEOUT(bar->value() >= 3, 20000);
        const int total = bar->maximum();
        QVERIFY(total > 20);
        QCOMPARE(text(window, "Label_DownloadTotalBlocks"), QStringLiteral("Total Number of Blocks:  %1").arg(total));
        QVERIFY(text(window, "Label_DownloadPercentage").startsWith(QStringLiteral("% ")));
        Child<QPushButton>(window, "cmdDownloadCancel")->click();
        QVERIFY(DevicesIdle(main.get()));
        QVERIFY(bar->value() < total);
        QVERIFY(window->isVisible());
        QCOMPARE(text(window, "lblWarning"), QStringLiteral("Download cancelled"));
        QVERIFY(session.answers.messages.isEmpty());
        QVERIFY2(ports.waitForLog(QStringLiteral("CAN")), qPrintable(ports.log().join(' ')));
        // The module took the CAN and is back at its commands: the echo goes on again.
        QCOMPARE(ports.log().mid(ports.log().indexOf(QStringLiteral("CAN")) + 1), QStringList{QStringLiteral("ATE1")});
        QCOMPARE(ports.state(), before);
        QVERIFY(!main->isBusy());
        window->exitWindow();
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 10000);
    }

    void aModuleThatKeepsAnsweringNakCanBeCancelledAndEndsWithAMessage() {
        Session session;
        PortDirectory ports;
        QVERIFY(ports.startStandIn({QStringLiteral("--fault"), QStringLiteral("nak=1000"), QStringLiteral("--pace"),
                                    QStringLiteral("--baud"), QStringLiteral("9600")}));
        auto main = StartMain();
        Form_Download *window = openWindow(main.get(), session, QStringLiteral("hello.sc"), exampleSource("hello.sc"));
        QVERIFY(window);
        auto *blocks = Child<QPlainTextEdit>(window, "Text_BlockData");
        // The packet goes out again and again: Cancel stops it at the next repeat.
        window->download();
        QTRY_VERIFY_WITH_TIMEOUT(blocks->toPlainText().contains(QStringLiteral("Block    0  sent again")), 20000);
        window->cancel();
        QVERIFY(DevicesIdle(main.get()));
        QCOMPARE(text(window, "lblWarning"), QStringLiteral("Download cancelled"));
        QVERIFY(session.answers.messages.isEmpty());
        QVERIFY(ports.waitForLog(QStringLiteral("CAN")));
        QVERIFY(blocks->toPlainText().count(QStringLiteral("sent again")) < 10);
        // Left alone, the repeats are bounded and the download ends with the message.
        window->download();
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 60000);
        // What happened, then the library's kept line.
        QCOMPARE(session.answers.messages.size(), 1);
        QVERIFY2(session.answers.lastMessage().startsWith(QStringLiteral("The module refused block 0 of ")),
                 qPrintable(session.answers.lastMessage()));
        QVERIFY(session.answers.lastMessage().endsWith(QStringLiteral("\nError Downloading Script AT Channel TimeOut")));
        QVERIFY(!ports.log().contains(QStringLiteral("AT*E2APD=3,1")));
        // The library's own line says what happened, in the output window.
        QTRY_VERIFY(main->outputWindow()->outputText().contains(QStringLiteral("Download timed out on block 0")));
    }

    // The download checks the script first, as `vtx download` does: a script that cannot be read,
    // or that has an error in a function it never calls, is refused before the module is asked.
    void aScriptThatFailsTheCheckIsNotSent_data() {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("error");
        QTest::newRow("unterminated string") << QByteArray("main() {\n  prtf(\"unterminated);\n}\n")
                                             << QStringLiteral("broken.sc:2:");
        QTest::newRow("error in a function never called")
            << QByteArray("main() { }\nlater() {\n  x = 1;\n}\n")
            << QStringLiteral("broken.sc:3:3: error 6: a name that is not declared (also a missing main): 'x'");
    }

    void aScriptThatFailsTheCheckIsNotSent() {
        QFETCH(QByteArray, source);
        QFETCH(QString, error);
        Session session;
        PortDirectory ports;
        QVERIFY(ports.startStandIn());
        auto main = StartMain();
        Form_Download *window = openWindow(main.get(), session, QStringLiteral("broken.sc"), source);
        QVERIFY(window);
        window->download();
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 30000);
        QCOMPARE(session.answers.messages.size(), 1);
        const QStringList lines = session.answers.lastMessage().split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), QStringLiteral("Error Downloading Script: broken.sc has errors and was not downloaded"));
        QVERIFY2(lines.value(1).startsWith(error), qPrintable(session.answers.lastMessage()));
        for (const QString &line : ports.log())
            QVERIFY2(!line.startsWith(QStringLiteral("AT*E2APD=0")) && !line.startsWith(QStringLiteral("ATE0")),
                     qPrintable(line));
    }

    // The check before the transfer takes its turn at the engine: while another user holds it
    // (the editors' background check), the download waits at "Checking Script".
    void theCheckWaitsForTheEngine() {
        Session session;
        PortDirectory ports;
        ports.writeState({0}, 0, false, kPrintingScript);
        QVERIFY(ports.startStandIn());
        auto main = StartMain();
        Form_Download *window = openWindow(main.get(), session, QStringLiteral("hello.sc"), exampleSource("hello.sc"));
        QVERIFY(window);
        QLabel *status = Child<QLabel>(window, "lblWarning");
        {
            std::lock_guard<std::mutex> engine(EngineLock::Mutex());
            window->download();
            QTRY_COMPARE(status->text(), QStringLiteral("Checking Script......"));
            QTest::qWait(500);
            QCOMPARE(status->text(), QStringLiteral("Checking Script......"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 30000);
        QVERIFY2(session.answers.messages.isEmpty(), qPrintable(session.answers.messages.join(QLatin1Char('\n'))));
        QVERIFY(ports.log().contains(QStringLiteral("AT*E2APD=0,1,1")));
    }

    void changingTheSettingsReopensTheWindow() {
        Session session;
        PortDirectory ports;
        QVERIFY(ports.startStandIn());
        auto main = StartMain();
        Form_Download *window = openWindow(main.get(), session, QStringLiteral("hello.sc"), exampleSource("hello.sc"));
        QVERIFY(window);
        QSignalSpy finished(window, &QDialog::finished);
        window->changeSettings();
        Form_Communication *dialog = Devices(main.get())->communicationDialog();
        QVERIFY(dialog->isVisible());
        dialog->findChild<QComboBox *>("cboBaubRate")->setCurrentText(QStringLiteral("115200"));
        dialog->ok();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), int(Form_Download::Reopen));
        QVERIFY(!dialog->isVisible());
        QVERIFY(window->isVisible());
        QVERIFY(DevicesIdle(main.get()));
        // Loaded afresh: the module asked again, the new settings shown.
        QCOMPARE(ports.log().count(QStringLiteral("AT+GMM")), 2);
        QCOMPARE(text(window, "lblSerSettings"), QStringLiteral("Com  1,115200,n,8,1"));
        // Cancel in the dialog reopens as well.
        window->changeSettings();
        dialog->cancel();
        QCOMPARE(finished.size(), 2);
        QVERIFY(DevicesIdle(main.get()));
        window->exitWindow();
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 10000);
        QCOMPARE(finished.size(), 3);
    }

    void aModuleThatIsMissingLeavesTheWindowWithoutSlots() {
        Session session;
        PortDirectory ports;
        auto main = StartMain();
        Form_Download *window = openWindow(main.get(), session, QStringLiteral("hello.sc"), exampleSource("hello.sc"));
        QVERIFY(window);
        QCOMPARE(session.answers.messages, QStringList{NotRespondingMessage(1)});
        QCOMPARE(Child<QComboBox>(window, "cboScriptSlotNumber")->count(), 0);
        QVERIFY(text(window, "lblSerSettings").isEmpty());
        QVERIFY(!Child<QPushButton>(window, "cmdDownload")->isEnabled());
        window->exitWindow();
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 10000);
    }

    void percentageHasOneDecimalAndNeverPassesAHundred() {
        const struct {
            int total, current;
            const char *shown;
        } cases[] = {{16, 1, "% 12.5"}, {3, 1, "% 66.7"}, {16, 0, "% 6.2"},   // 6.25: the half goes to the even digit
                     {16, 2, "% 18.8"},  {4, 1, "% 50"},   {24, 23, "% 100"}, {24, 24, "% 100"}};
        for (const auto &c : cases)
            QCOMPARE(Form_Download::percentText(c.total, c.current), QLatin1String(c.shown));
    }
};

VTX_IDE_TEST_MAIN(DownloadWindowTest)
#include "download_window_test.moc"
