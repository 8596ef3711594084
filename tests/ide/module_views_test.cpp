// Tests of the module's views: the Module Monitor showing what a script on the stand-in prints,
// giving the port to device commands and taking it back, with its time stamps, Clear, Save and send
// line; the Module panel showing the port, the model and both slots, refreshed after commands and
// acting through its context menu; and what a download tells.
#include "DeviceController.h"
#include "DeviceWorker.h"
#include "Form_Download.h"
#include "Form_ModuleMonitor.h"
#include "Form_ModulePanel.h"
#include "OutputWindow.h"
#include "PortMonitor.h"
#include "ide_fixture.h"
#include "port_directory.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>

using namespace idetest;

namespace {

// Prints a line now and then, without end.
const QByteArray kTickingScript =
    "main() {\n  int i;\n  i = 0;\n  while (1) {\n    i++;\n    if (i % 20000 == 0) prtf(\"tick\\n\");\n  }\n}\n";

Form_ModuleMonitor *OpenMonitor(Form_VTXMain *main) {
    Form_ModuleMonitor *monitor = Devices(main)->moduleMonitor();
    monitor->toggleViewAction()->trigger();
    return monitor;
}

} // namespace

class ModuleViewsTest : public QObject {
    Q_OBJECT

private slots:
    void monitorShowsWhatTheScriptOnTheModulePrints() {
        Session session;
        PortDirectory ports;
        ports.writeState({0}, 0, true, kTickingScript);
        QVERIFY(ports.startStandIn());
        auto main = StartMain();
        Form_ModuleMonitor *monitor = OpenMonitor(main.get());
        QVERIFY(monitor->isVisible());
        QVERIFY2(monitor->monitor()->isOpen(), qPrintable(monitor->statusText()));
        QCOMPARE(monitor->statusText(), QStringLiteral("COM 1: open"));
        QTRY_VERIFY_WITH_TIMEOUT(monitor->view()->toPlainText().contains(QStringLiteral("tick\n")), 20000);
        QVERIFY(!monitor->view()->toPlainText().contains(QLatin1Char('\r')));

        // Clear empties the view; with Time each new line starts with the time it came.
        Child<QCheckBox>(monitor, "chkTimestamps")->setChecked(true);
        Child<QPushButton>(monitor, "cmdMonitorClear")->click();
        QVERIFY(monitor->view()->toPlainText().isEmpty());
        static const QRegularExpression stamped(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d tick$"),
                                                QRegularExpression::MultilineOption);
        QTRY_VERIFY_WITH_TIMEOUT(stamped.match(monitor->view()->toPlainText()).hasMatch(), 20000);

        // Save writes what the view shows.
        const QString saved = session.file("module.txt");
        session.answers.queueFile(saved);
        Child<QPushButton>(monitor, "cmdMonitorSave")->click();
        const QByteArray written = Session::read(saved);
        QVERIFY(written.contains("tick"));
        QVERIFY(monitor->view()->toPlainText().toUtf8().startsWith(written.left(written.size() - 10)));

        // Hiding the monitor gives the port back.
        monitor->toggleViewAction()->trigger();
        QVERIFY(!monitor->monitor()->isOpen());
    }

    void sendLineReachesTheModule() {
        Session session;
        PortDirectory ports;
        QVERIFY(ports.startStandIn());
        auto main = StartMain();
        Form_ModuleMonitor *monitor = OpenMonitor(main.get());
        QVERIFY(monitor->monitor()->isOpen());
        auto *line = Child<QLineEdit>(monitor, "txtMonitorSend");
        line->setText(QStringLiteral("AT+GMM"));
        QTest::keyClick(line, Qt::Key_Return);
        QVERIFY(line->text().isEmpty());
        QTRY_VERIFY(monitor->view()->toPlainText().contains(QStringLiteral("VTX-SIM")));
        QVERIFY(ports.waitForLog(QStringLiteral("AT+GMM")));
    }

    // A device command takes the port from the monitor while it runs; the monitor then takes it back.
    void aDeviceCommandPausesTheMonitor() {
        Session session;
        PortDirectory ports;
        ports.writeState({0}, 0, false, kLoopingScript);
        QVERIFY(ports.startStandIn());
        auto main = StartMain();
        Form_ModuleMonitor *monitor = OpenMonitor(main.get());
        QVERIFY(monitor->monitor()->isOpen());
        main->action("mnuInterpretEmbeddedScript")->trigger();
        QVERIFY(monitor->monitor()->isPaused());
        QVERIFY(!monitor->monitor()->isOpen());
        QVERIFY(monitor->statusText().contains(QStringLiteral("paused")));
        QVERIFY(DevicesIdle(main.get()));
        QCOMPARE(session.answers.lastMessage(), QStringLiteral("Running Embedded Script"));
        QVERIFY(monitor->monitor()->isOpen());
        QCOMPARE(monitor->statusText(), QStringLiteral("COM 1: open"));

        // A monitor that was closed stays closed after a command.
        monitor->toggleViewAction()->trigger();
        main->action("mnuStopInterpretingEmbeddedScript")->trigger();
        QVERIFY(DevicesIdle(main.get()));
        QVERIFY(!monitor->monitor()->isOpen());
    }

    void panelShowsBothSlotsAndActsOnThem() {
        Session session;
        PortDirectory ports;
        ports.writeState({0, 1}, 1, false, kLoopingScript);
        QVERIFY(ports.startStandIn());
        auto main = StartMain();
        Form_ModulePanel *panel = Devices(main.get())->modulePanel();
        panel->toggleViewAction()->trigger();
        QVERIFY(panel->isVisible());
        QTRY_VERIFY(panel->rowText("Model") == QStringLiteral("VTX-SIM"));
        QVERIFY(DevicesIdle(main.get()));
        QVERIFY2(panel->rowText("Port").startsWith(QStringLiteral("COM 1 (vtx-modsim")), qPrintable(panel->rowText("Port")));
        QVERIFY2(panel->rowText("Slot 1").contains(QStringLiteral("active, not running")), qPrintable(panel->rowText("Slot 1")));
        QVERIFY(panel->rowText("Slot 0").startsWith(QStringLiteral("not active")));

        // The context menu's commands act on the module, and the panel is read again after each.
        const struct {
            vtxhost::EmbeddedCommand command;
            int slot;
            const char *row, *shows;
        } steps[] = {
            {vtxhost::EmbeddedCommand::Run, 1, "Slot 1", "active, running"},
            {vtxhost::EmbeddedCommand::Stop, 1, "Slot 1", "active, not running"},
            {vtxhost::EmbeddedCommand::Activate, 0, "Slot 0", "active, not running"},
        };
        for (const auto &step : steps) {
            session.answers.clear();
            emit panel->commandRequested(step.command, step.slot);
            QVERIFY(DevicesIdle(main.get()));
            QTRY_VERIFY2(panel->rowText(QLatin1String(step.row)).contains(QLatin1String(step.shows)),
                         qPrintable(panel->rowText(QLatin1String(step.row))));
            QVERIFY(DevicesIdle(main.get()));
        }
        QVERIFY(ports.waitForLog(QStringLiteral("AT*E2APD=3,0")));

        // A module that does not answer says so.
        ports.stopStandIn();
        Child<QPushButton>(panel, "cmdModuleRefresh")->click();
        QVERIFY(DevicesIdle(main.get()));
        QCOMPARE(Child<QLabel>(panel, "lblModuleState")->text(), QStringLiteral("The module does not answer."));
    }

    void downloadTellsWhatItDid() {
        using vtxhost::DownloadOutcome;
        DownloadOutcome activated;
        activated.transferred = activated.activated = true;
        DownloadOutcome started = activated;
        started.ran = true;
        DownloadOutcome only;
        only.transferred = true;
        const struct {
            const DownloadOutcome *outcome;
            bool atStartup;
            const char *text;
        } cases[] = {
            {&started, false, "hello.sc in slot 1, active, started"},
            {&started, true, "hello.sc in slot 1, active, runs at start-up"},
            {&activated, false, "hello.sc in slot 1, active"},
            {&only, false, "hello.sc in slot 1"},
        };
        for (const auto &c : cases)
            QCOMPARE(DeviceController::DownloadSummary("hello.sc", "1", *c.outcome, c.atStartup), QLatin1String(c.text));

    }

    // A download into a module without an active script: the window says "none" for 255, the
    // output window and the status bar say what the download did, the panel shows the slot.
    void downloadIsToldAndShownInThePanel() {
        Session session;
        PortDirectory ports;
        QVERIFY(ports.startStandIn());
        auto main = StartMain();
        Form_ModulePanel *panel = Devices(main.get())->modulePanel();
        panel->toggleViewAction()->trigger();
        QVERIFY(DevicesIdle(main.get()));
        main->openFile(session.write("hello.sc", "main() {\n  prtf(\"hello\\n\");\n}\n"));
        main->action("mnuDownloadScript")->trigger();
        Form_Download *window = Devices(main.get())->downloadWindow();
        QVERIFY(window->isVisible());
        QVERIFY(DevicesIdle(main.get()));
        QCOMPARE(Child<QLabel>(window, "lblActiveScript")->text(), QStringLiteral("Active Script: none"));
        QVERIFY(Child<QLabel>(window, "lblOutputNote")->text().contains(QStringLiteral("Module Monitor")));
        Child<QCheckBox>(window, "optRunSingleShot")->setChecked(true);
        window->download();
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 30000);
        const QString told = QStringLiteral("hello.sc in slot 0, active, started");
        QVERIFY2(main->outputWindow()->toPlainText().contains(QStringLiteral("--> ") + told),
                 qPrintable(main->outputWindow()->toPlainText().right(300)));
        QCOMPARE(main->statusBar()->currentMessage(), told);
        QTRY_VERIFY2(panel->rowText("Slot 0").startsWith(QStringLiteral("hello.sc, ")), qPrintable(panel->rowText("Slot 0")));
        QVERIFY(panel->rowText("Slot 0").contains(QStringLiteral("active")));
        QVERIFY(panel->rowText("Slot 1").startsWith(QStringLiteral("not active")));
        QVERIFY(DevicesIdle(main.get()));
    }
};

VTX_IDE_TEST_MAIN(ModuleViewsTest)
#include "module_views_test.moc"
