// Tests of the embedded toolbar's device commands: each command's message with the stand-in
// answering, answering ERROR, silent and missing; the delete's question and its AT dialogue; and the
// busy state while a command runs on the worker.
#include "DeviceController.h"
#include "DeviceWorker.h"
#include "ide_fixture.h"
#include "port_directory.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QToolBar>
#include <QToolButton>

#include <fcntl.h>
#include <unistd.h>

using namespace idetest;

namespace {

// Triggers a command and waits for its job to end: the messages shown meanwhile.
QStringList run(Form_VTXMain *main, Session &session, const char *action) {
    session.answers.clear();
    main->action(QLatin1String(action))->trigger();
    if (!DevicesIdle(main))
        return {QStringLiteral("(still running)")};
    return session.answers.messages;
}

struct Expected {
    const char *action;
    const char *message;
};

} // namespace

class DeviceCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void everyCommandTellsTheStandInsAnswer() {
        // slot 1 is chosen in the slot combo; slot 0 holds the active script.
        const Expected cases[] = {
            {"mnuActivateScript", "Script In Slot: 1 Activated"},
            {"mnuInterpretEmbeddedScript", "Running Embedded Script"},
            {"mnuInterpretEmbeddedScriptFromSS", "Running Embedded Script From Startup"},
            {"mnuStopInterpretingEmbeddedScript", "Embedded Script Interpretation Stopped"},
            {"mnuStopInterpretingEmbeddedScriptFromSS", "Embedded Script Interpretation From Startup Stopped"},
            {"mnuDeleteEmbeddedScript", "Script In Slot: 0 Deleted"},
        };
        for (const Expected &c : cases) {
            Session session;
            PortDirectory ports;
            ports.writeState({0, 1}, 0, false, kPrintingScript);
            QVERIFY(ports.startStandIn());
            auto main = StartMain();
            main->combo("cboScriptSlotNo")->setCurrentIndex(1);
            session.answers.queueButton(QMessageBox::Yes);   // the delete's question
            const QStringList shown = run(main.get(), session, c.action);
            QCOMPARE(shown.last(), QLatin1String(c.message));
        }
    }

    // A program killed during a download leaves the module receiving, deaf to commands until its
    // receiver gives up after 10 s of quiet: the next command tells it the transfer is over.
    void aModuleLeftReceivingByAKilledProgramAnswersTheNextCommand() {
        Session session;
        PortDirectory ports;
        ports.writeState({0, 1}, 0, false, kPrintingScript);
        QVERIFY(ports.startStandIn());
        {
            // Not as the controlling terminal: a test run as a session leader would otherwise get
            // a hang-up when the stand-in closes the line.
            const int port = ::open(QFile::encodeName(ports.file("COM1")).constData(), O_RDWR | O_NOCTTY);
            QVERIFY(port >= 0);
            QCOMPARE(::write(port, "AT*E2APD=0,1,3\r", 15), ssize_t(15));
            const bool logged = ports.waitForLog("AT*E2APD=0,1,3");
            ::close(port);
            QVERIFY(logged);
        }
        auto main = StartMain();
        main->combo("cboScriptSlotNo")->setCurrentIndex(1);
        QElapsedTimer took;
        took.start();
        QCOMPARE(run(main.get(), session, "mnuActivateScript"), QStringList{"Script In Slot: 1 Activated"});
        QVERIFY2(took.elapsed() < 8000, qPrintable(QString::number(took.elapsed())));
        QVERIFY(ports.log().contains("CAN"));
    }

    void everyCommandTellsAFailure() {
        const Expected errors[] = {
            {"mnuActivateScript", "Error Activating Script In Slot: 1"},
            {"mnuInterpretEmbeddedScript", "Error Running Embedded Script"},
            {"mnuInterpretEmbeddedScriptFromSS", "Error Running Embedded Script From Startup"},
            {"mnuStopInterpretingEmbeddedScript", "Embedded Script Interpretation Busy"},
            {"mnuStopInterpretingEmbeddedScriptFromSS", "Error Stopping Interpretation Of Embedded Script From Startup"},
            {"mnuDeleteEmbeddedScript", "Error Deleting Script. Unable to get script active configuration"},
        };
        Session session;
        PortDirectory ports;
        ports.writeState({0, 1}, 0, false, kPrintingScript);
        QVERIFY(ports.startStandIn({QStringLiteral("--fault"), QStringLiteral("error=AT*E2AP")}));
        auto main = StartMain();
        main->combo("cboScriptSlotNo")->setCurrentIndex(1);
        for (const Expected &c : errors)
            QCOMPARE(run(main.get(), session, c.action), QStringList{QLatin1String(c.message)});
        // No module behind the port: every command says so at once.
        ports.stopStandIn();
        ports.linkMissingDevice(1);
        for (const Expected &c : errors)
            QCOMPARE(run(main.get(), session, c.action), QStringList{NotRespondingMessage(1)});
    }

    // Each stop ends its own function: the start-up stop clears the start-up run (and says so only
    // when the module reports it off), the single stop leaves it set.
    void eachStopEndsItsOwnFunction() {
        struct Case {
            const char *action;
            const char *sent;
            const char *state;
            const char *message;
        } cases[] = {
            {"mnuStopInterpretingEmbeddedScriptFromSS", "AT*E2APC=0,1", "startup 0",
             "Embedded Script Interpretation From Startup Stopped"},
            {"mnuStopInterpretingEmbeddedScript", "AT*E2APC=0,0", "startup 1", "Embedded Script Interpretation Stopped"},
        };
        for (const Case &c : cases) {
            Session session;
            PortDirectory ports;
            ports.writeState({0}, 0, true, kPrintingScript);
            QVERIFY(ports.startStandIn());
            auto main = StartMain();
            QCOMPARE(run(main.get(), session, c.action), QStringList{QLatin1String(c.message)});
            QCOMPARE(ports.log().mid(ports.log().size() - 2), (QStringList{QLatin1String(c.sent), QStringLiteral("AT*E2APC?")}));
            QVERIFY2(ports.state().contains(QLatin1String(c.state)), qPrintable(ports.state()));
        }
    }

    void aSilentModuleEndsWithinTheTimeouts() {
        Session session;
        PortDirectory ports;
        QVERIFY(ports.startStandIn({QStringLiteral("--fault"), QStringLiteral("silent")}));
        auto main = StartMain();
        QElapsedTimer timer;
        timer.start();
        // Three probes of a second each, then the message.
        QCOMPARE(run(main.get(), session, "mnuInterpretEmbeddedScript"),
                 QStringList{NotRespondingMessage(1)});
        QVERIFY(timer.elapsed() < 8000);
        // The stop opens the channel without the probe and sends its two commands.
        QCOMPARE(run(main.get(), session, "mnuStopInterpretingEmbeddedScript"),
                 QStringList{QStringLiteral("Embedded Script Interpretation Busy")});
        QCOMPARE(ports.log().mid(ports.log().size() - 2),
                 (QStringList{QStringLiteral("AT*E2APC=0,0"), QStringLiteral("AT*E2APC?")}));
    }

    void deleteAsksAboutTheActiveSlotAndStopsItFirst() {
        Session session;
        PortDirectory ports;
        ports.writeState({0, 1}, 0, true, kPrintingScript);
        QVERIFY(ports.startStandIn());
        auto main = StartMain();
        main->combo("cboScriptSlotNo")->setCurrentIndex(1);   // delete ignores the combo
        session.answers.queueButton(QMessageBox::No);
        QCOMPARE(run(main.get(), session, "mnuDeleteEmbeddedScript"), QStringList{QStringLiteral("Delete Script In Slot: 0?")});
        QVERIFY(!ports.log().contains(QStringLiteral("AT*E2APD=2,0")));
        const qsizetype before = ports.log().size();
        session.answers.queueButton(QMessageBox::Yes);
        QCOMPARE(run(main.get(), session, "mnuDeleteEmbeddedScript"),
                 (QStringList{QStringLiteral("Delete Script In Slot: 0?"), QStringLiteral("Script In Slot: 0 Deleted")}));
        // After the question: stop the start-up run, stop the script, activate the other slot, delete.
        const QStringList after = ports.log().mid(before);
        const QStringList tail = after.mid(after.indexOf(QStringLiteral("AT*E2APD?")) + 1);
        QCOMPARE(tail, (QStringList{"AT*E2APC=0,1", "AT*E2APC?", "AT*E2APC=0,0", "AT*E2APC?", "AT*E2APD=3,1",
                                    "AT*E2APD=2,0"}));
        QVERIFY(ports.state().contains(QStringLiteral("active 1")));
        // Nothing active: nothing to delete.
        ports.stopStandIn();
        ports.writeState({}, 255, false, QByteArray());
        QVERIFY(ports.startStandIn());
        QCOMPARE(run(main.get(), session, "mnuDeleteEmbeddedScript"), QStringList{QStringLiteral("No Script To Delete")});
    }

    void aCommandKeepsTheWindowBusyAndClosingWaitsForIt() {
        Session session;
        PortDirectory ports;
        QVERIFY(ports.startStandIn({QStringLiteral("--fault"), QStringLiteral("silent")}));
        auto main = StartMain();
        QAction *activate = main->action("mnuActivateScript");
        QVERIFY(activate->isEnabled());
        // The toolbar button is the menu's command.
        auto *button = main->toolBar("tbVTXEmbeddedToolBar")->findChild<QToolButton *>("VTXActivateScript");
        QVERIFY(button);
        QCOMPARE(button->defaultAction(), activate);
        button->click();
        QVERIFY(main->isBusy());
        QVERIFY(!activate->isEnabled());
        QVERIFY(!main->action("mnuDownloadScript")->isEnabled());
        QVERIFY(!main->close());
        QVERIFY(main->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!main->isVisible(), 15000);
        QVERIFY(!main->isBusy());
    }
};

VTX_IDE_TEST_MAIN(DeviceCommandsTest)
#include "device_commands_test.moc"
