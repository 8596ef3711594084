// Tests of remote connections and the AT console: the data number's check, the dial, the download
// window in remote mode and its hang-up, an unconfirmed hang-up, a failed dial; the console's
// replies, its error status, a reply cut by the channel's reply window, its history and its log.
#include "DeviceController.h"
#include "DeviceWorker.h"
#include "Form_Download.h"
#include "Form_RemoteDownloadDialog.h"
#include "Form_eMaintenance.h"
#include "ide_fixture.h"
#include "port_directory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace idetest;

namespace {

// The remote console's command sits beside the local one in the Diagnostics menu.
QAction *remoteConsole(Form_VTXMain *main) { return main->findChild<QAction *>(QStringLiteral("mnuRemoteeMaintenance")); }

// Enters the number and presses Ok.
void dial(Form_RemoteDownloadDialog *dialog, const QString &number) {
    // Does not wait for the dial; callers follow with DevicesIdle.
    dialog->numberBox()->setText(number);
    dialog->ok();
}

// Types a command into the console and sends it; true once the reply is in.
bool send(Form_VTXMain *main, Form_eMaintenance *console, const QString &command) {
    // The reply is awaited through DevicesIdle; the result is true once the device work has
    // finished.
    Child<QPlainTextEdit>(console, "txtATSend")->setPlainText(command);
    console->send();
    return DevicesIdle(main);
}

QString response(Form_eMaintenance *console) { return Child<QPlainTextEdit>(console, "txtATResponse")->toPlainText(); }
QString status(Form_eMaintenance *console) { return Child<QLabel>(console, "lblATStatus")->text(); }

} // namespace

class RemoteConsoleTest : public QObject {
    Q_OBJECT

private slots:
    // Each invalid entry reopens the dialog through the remote console command and presses Ok. It
    // must give exactly one "Not a valid data Number" message, leave the dialog open, and is then
    // cancelled. The entries are: empty, a lone plus, a plus between spaces, a plus inside the
    // digits, two pluses, a dash, letters, and the characters * and #.
    void theDataNumberNeedsDigitsAndAtMostALeadingPlus() {
        Session session;
        PortDirectory ports;
        QVERIFY(ports.startStandIn());
        auto main = StartMain();
        Form_RemoteDownloadDialog *dialog = Devices(main.get())->remoteDownloadDialog();
        for (const char *entry : {"", "+", " + ", "12+3", "++12", "12-3", "0171 abc", "*99#"}) {
            session.answers.clear();
            remoteConsole(main.get())->trigger();
            QVERIFY(dialog->isVisible());
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Enter Data Number (Remote Download)"));
            dial(dialog, QLatin1String(entry));
            QCOMPARE(session.answers.messages, QStringList{QStringLiteral("Not a valid data Number")});
            QVERIFY2(dialog->isVisible(), entry);
            dialog->cancel();
        }
        QVERIFY(ports.log().isEmpty());
        // Spaces go; a leading plus stays.
        remoteConsole(main.get())->trigger();
        // " +49 170 1234 " becomes "+491701234", and the dial goes out as "ATD +491701234".
        dial(dialog, QStringLiteral(" +49 170 1234 "));
        QVERIFY(DevicesIdle(main.get()));
        QVERIFY(!dialog->isVisible());
        QVERIFY(ports.log().contains(QStringLiteral("ATD +491701234")));
        Form_eMaintenance *console = Devices(main.get())->console();
        QVERIFY(console->isVisible());
        QVERIFY(console->isRemote());
        console->exit();
        QVERIFY(DevicesIdle(main.get()));
        QVERIFY(!console->isVisible());
        QCOMPARE(ports.log().last(), QStringLiteral("+++ATH"));
    }

    void remoteDownloadOpensTheWindowLockedToActivateAndStartupAndHangsUp() {
        Session session;
        PortDirectory ports;
        ports.writeState({0}, 0, false, kPrintingScript);
        QVERIFY(ports.startStandIn());
        auto main = StartMain();
        main->openFile(session.write(QStringLiteral("remote.sc"), kPrintingScript));
        main->action("mnuRemoteDownloadScript")->trigger();
        Form_RemoteDownloadDialog *dialog = Devices(main.get())->remoteDownloadDialog();
        QVERIFY(dialog->isVisible());
        dial(dialog, QStringLiteral("0123456"));
        QVERIFY(DevicesIdle(main.get()));
        Form_Download *window = Devices(main.get())->downloadWindow();
        QVERIFY(window->isVisible());
        QVERIFY(DevicesIdle(main.get()));
        QCOMPARE(window->windowTitle(), QStringLiteral("Remote Download"));
        // In remote mode Activate and Run From Startup are both checked and both disabled. Run
        // Single Shot and the slot box are disabled too, and the slot box shows " 1" with its
        // leading space.
        for (const char *box : {"chkActivateScript", "optRunFromStartup"}) {
            QVERIFY2(Child<QCheckBox>(window, box)->isChecked(), box);
            QVERIFY2(!Child<QCheckBox>(window, box)->isEnabled(), box);
        }
        QVERIFY(!Child<QCheckBox>(window, "optRunSingleShot")->isEnabled());
        QVERIFY(!Child<QComboBox>(window, "cboScriptSlotNumber")->isEnabled());
        QCOMPARE(Child<QComboBox>(window, "cboScriptSlotNumber")->currentText(), QStringLiteral(" 1"));
        window->download();
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 30000);
        QVERIFY(session.answers.messages.isEmpty());
        const QStringList log = ports.log();
        QVERIFY(log.indexOf(QStringLiteral("ATD 0123456")) < log.indexOf(QStringLiteral("AT*E2APD=0,1,1")));
        QVERIFY(log.contains(QStringLiteral("AT*E2APC=1,1")));
        QCOMPARE(log.last(), QStringLiteral("+++ATH"));
        QVERIFY(ports.state().contains(QStringLiteral("active 1\nstartup 1\n")));
        // The next download from the menu is a serial one again.
        main->action("mnuDownloadScript")->trigger();
        QVERIFY(DevicesIdle(main.get()));
        QCOMPARE(window->windowTitle(), QStringLiteral("Serial Download"));
        QVERIFY(Child<QComboBox>(window, "cboScriptSlotNumber")->isEnabled());
        window->exitWindow();
        QVERIFY(DevicesIdle(main.get()));
    }

    void anUnconfirmedHangUpWarns() {
        Session session;
        PortDirectory ports;
        QVERIFY(ports.startStandIn({QStringLiteral("--fault"), QStringLiteral("error=ATH")}));
        auto main = StartMain();
        remoteConsole(main.get())->trigger();
        dial(Devices(main.get())->remoteDownloadDialog(), QStringLiteral("555"));
        QVERIFY(DevicesIdle(main.get()));
        Form_eMaintenance *console = Devices(main.get())->console();
        QVERIFY(console->isVisible());
        console->exit();
        QVERIFY(DevicesIdle(main.get()));
        QVERIFY(!console->isVisible());
        QCOMPARE(session.answers.messages,
                 QStringList{QStringLiteral("Warning: The module did not confirm the hang-up. The data call may still be up.")});
    }

    void aFailedDialIsToldAndAMissingModuleAsksAgain() {
        Session session;
        PortDirectory ports;
        QVERIFY(ports.startStandIn({QStringLiteral("--fault"), QStringLiteral("error=ATD")}));
        auto main = StartMain();
        Form_RemoteDownloadDialog *dialog = Devices(main.get())->remoteDownloadDialog();
        remoteConsole(main.get())->trigger();
        dial(dialog, QStringLiteral("555"));
        QVERIFY(DevicesIdle(main.get()));
        QCOMPARE(session.answers.messages, QStringList{QStringLiteral("Error Unable to Activate Remote Connection")});
        QVERIFY(!dialog->isVisible());
        QVERIFY(!Devices(main.get())->console()->isVisible());
        QVERIFY(!main->isBusy());

        ports.stopStandIn();
        ports.linkMissingDevice(1);
        session.answers.clear();
        remoteConsole(main.get())->trigger();
        dial(dialog, QStringLiteral("555"));
        QVERIFY(DevicesIdle(main.get()));
        QCOMPARE(session.answers.messages, QStringList{QStringLiteral("Error Unable to Activate Remote Connection")});
        QVERIFY(dialog->isVisible());
        dialog->cancel();
    }

    // Cancelling the worker during the dial shows no message and opens no console. The log from
    // the dial onward must be exactly the dial, ATE1, at and the hang-up.
    void aDialStoppedMeanwhileIsHungUpAgain() {
        Session session;
        PortDirectory ports;
        QVERIFY(ports.startStandIn());
        auto main = StartMain();
        remoteConsole(main.get())->trigger();
        dial(Devices(main.get())->remoteDownloadDialog(), QStringLiteral("555"));
        // The status bar's Cancel while the dial runs.
        QVERIFY(main->isBusy());
        Devices(main.get())->worker()->cancel();
        QVERIFY(DevicesIdle(main.get()));
        QVERIFY(!Devices(main.get())->console()->isVisible());
        QVERIFY(!Devices(main.get())->remoteDownloadDialog()->isVisible());
        QVERIFY(session.answers.messages.isEmpty());
        QCOMPARE(ports.log().mid(ports.log().indexOf(QStringLiteral("ATD 555"))),
                 (QStringList{QStringLiteral("ATD 555"), QStringLiteral("ATE1"), QStringLiteral("at"),
                              QStringLiteral("+++ATH")}));
    }

    void consoleSendsRemembersAndLogs() {
        Session session;
        PortDirectory ports;
        QVERIFY(ports.startStandIn());
        auto main = StartMain();
        main->action("VTXeMaintenance")->trigger();
        Form_eMaintenance *console = Devices(main.get())->console();
        QVERIFY(console->isVisible());
        QCOMPARE(console->windowTitle(), QStringLiteral("e Maintenance"));
        QVERIFY(!console->isRemote());

        // An empty command does nothing at all.
        QVERIFY(send(main.get(), console, QString()));
        QVERIFY(ports.log().isEmpty());

        QVERIFY(send(main.get(), console, QStringLiteral("AT+GMM")));
        // The shown reply drops the echo and the line breaks, joining the model name and OK.
        QCOMPARE(response(console), QStringLiteral("VTX-SIMOK"));
        QVERIFY(status(console).isEmpty());
        // Enter sends as the button does.
        auto *box = Child<QPlainTextEdit>(console, "txtATSend");
        box->setPlainText(QStringLiteral("ATE0"));
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(DevicesIdle(main.get()));
        QCOMPARE(response(console), QStringLiteral("OK"));
        // With the echo off the reply has nothing to remove.
        QVERIFY(send(main.get(), console, QStringLiteral("ATE1")));
        QCOMPARE(response(console), QStringLiteral("OK"));

        // ERROR: the status calls it ERROR (the module did answer) for two seconds; the reply box
        // keeps its text; the next command supersedes the status.
        QVERIFY(send(main.get(), console, QStringLiteral("AT+NOSUCH")));
        // The reply box still shows "OK" from the ATE1 before.
        QCOMPARE(status(console), QStringLiteral("Status: ERROR"));
        QCOMPARE(response(console), QStringLiteral("OK"));
        QVERIFY(send(main.get(), console, QStringLiteral("AT")));
        QVERIFY(status(console).isEmpty());
        QVERIFY(send(main.get(), console, QStringLiteral("AT+NOSUCH")));
        QCOMPARE(status(console), QStringLiteral("Status: ERROR"));
        // The 3500 ms limit leaves room beyond the two seconds the ERROR status is shown.
        QTRY_VERIFY_WITH_TIMEOUT(status(console).isEmpty(), 3500);

        // Up and Down step through the commands sent.
        QCOMPARE(console->history(), (QStringList{"AT+GMM", "ATE0", "ATE1", "AT+NOSUCH", "AT", "AT+NOSUCH"}));
        // From an empty box, Up shows the newest command and each further Up an older one. Each
        // Down steps forward, and Down past the newest gives an empty box: here, from ATE1, the
        // four Downs show AT+NOSUCH, AT, AT+NOSUCH and then nothing.
        box->clear();
        QTest::keyClick(box, Qt::Key_Up);
        QCOMPARE(box->toPlainText(), QStringLiteral("AT+NOSUCH"));
        QTest::keyClick(box, Qt::Key_Up);
        QCOMPARE(box->toPlainText(), QStringLiteral("AT"));
        QTest::keyClick(box, Qt::Key_Up);
        QTest::keyClick(box, Qt::Key_Up);
        QCOMPARE(box->toPlainText(), QStringLiteral("ATE1"));
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->toPlainText(), QStringLiteral("AT+NOSUCH"));
        QTest::keyClick(box, Qt::Key_Down);
        QTest::keyClick(box, Qt::Key_Down);
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->toPlainText(), QString());

        // The log keeps every exchange with its time; Ctrl+L clears it.
        auto *log = Child<QPlainTextEdit>(console, "txtATLog");
        // Six commands give one sent line and one reply line each, 12 in all; the empty command
        // logged nothing.
        const QStringList lines = log->toPlainText().split('\n');
        QCOMPARE(lines.size(), 12);
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d > AT\\+GMM$")).match(lines.at(0)).hasMatch());
        QVERIFY(lines.at(1).endsWith(QStringLiteral(" < VTX-SIMOK")));
        // An ERROR reply without the command's echo, as an OK reply has it.
        QVERIFY2(lines.at(7).endsWith(QStringLiteral(" < ERROR")), qPrintable(lines.at(7)));
        QTest::keyClick(box, Qt::Key_L, Qt::ControlModifier);
        QVERIFY(log->toPlainText().isEmpty());

        // A local console closes without hanging up.
        console->exit();
        QVERIFY(!console->isVisible());
        QVERIFY(!ports.log().contains(QStringLiteral("+++ATH")));
    }

    void aReplyLongerThanTheReplyWindowIsShownCut() {
        Session session;
        PortDirectory ports;
        // At the line's pace the channel takes the reply's first 32 bytes before the rest arrives.
        const QString model = QStringLiteral("MODEL-NAME-LONGER-THAN-THE-WINDOW");
        QVERIFY(ports.startStandIn({QStringLiteral("--model"), model, QStringLiteral("--pace"), QStringLiteral("--baud"),
                                    QStringLiteral("9600")}));
        auto main = StartMain();
        main->action("mnueMaintenance")->trigger();
        Form_eMaintenance *console = Devices(main.get())->console();
        // A short response timeout ends the wait soon after the cut reply has arrived.
        console->setResponseTimeout(2);
        QVERIFY(send(main.get(), console, QStringLiteral("AT+GMM")));
        // What arrived is shown: the echo and the model name without line breaks, cut before the OK
        // (normally 32 bytes: the echo, CR, CR LF and 23 characters of the name).
        const QString shown = response(console);
        // At least 20 characters, not exactly the expected 29, and any part of the echo joined
        // with the name, so the check holds when the cut falls a few bytes off.
        QVERIFY2(shown.size() >= 20 && (QStringLiteral("AT+GMM") + model).contains(shown), qPrintable(shown));
        QCOMPARE(status(console), QStringLiteral("Status: Reply Cut! No final OK within the 32 bytes the channel keeps"));
        QVERIFY(Child<QPlainTextEdit>(console, "txtATLog")->toPlainText().contains(QStringLiteral("(cut")));
        console->exit();
    }

    void aMissingModuleLeavesTheConsoleAsItWas() {
        Session session;
        PortDirectory ports;
        auto main = StartMain();
        main->action("mnueMaintenance")->trigger();
        Form_eMaintenance *console = Devices(main.get())->console();
        QVERIFY(send(main.get(), console, QStringLiteral("AT")));
        QCOMPARE(session.answers.messages, QStringList{NotRespondingMessage(1)});
        QVERIFY(status(console).isEmpty());
        QVERIFY(response(console).isEmpty());
        console->exit();
    }
};

VTX_IDE_TEST_MAIN(RemoteConsoleTest)
#include "remote_console_test.moc"
