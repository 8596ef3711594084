// DeviceController.cpp - the main window's device side.
#include "DeviceController.h"

#include "ComPorts.h"
#include "DeviceMessages.h"
#include "DeviceWorker.h"
#include "Dialogs.h"
#include "EngineLock.h"
#include "EngineSession.h"
#include "LocalRun.h"
#include "Form_Communication.h"
#include "Form_Download.h"
#include "Form_ModuleMonitor.h"
#include "Form_ModulePanel.h"
#include "PortWatcher.h"
#include "PortMonitor.h"
#include "Form_RemoteDownloadDialog.h"
#include "Form_Script.h"
#include "ControllerHost.h"
#include "Form_eMaintenance.h"
#include "OutputWindow.h"
#include "Registry.h"
#include "Strings.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QMainWindow>
#include <QTimer>

using namespace vtxhost;

namespace {

// The host layer's std::string is read as UTF-8.
QString qs(const std::string &text) { return QString::fromStdString(text); }

// Shown only when dialling ends with DialOutcome::Failed.
const QString kRemoteFailed = QStringLiteral("Error Unable to Activate Remote Connection");

// The download sequence's host on the worker: status and progress go to the download window.
class WindowDownloadHost : public DownloadHost {
public:
    // The job runs on the worker, so window updates go through job.post, and a QPointer skips them
    // if the download window is gone by the time they arrive. The engine calls take EngineLock, as
    // the IDE's own builds and checks do.
    WindowDownloadHost(DeviceJob &job, QPointer<Form_Download> window) : m_job(job), m_window(window) {}
    bool cancelled() const override { return m_job.cancelled(); }
    bool confirm(const std::string &question) override { return m_job.confirm(question); }
    bool wait(int milliseconds) override { return m_job.wait(milliseconds); }
    vtxhost::CheckResult check(const std::string &file) override {
        std::lock_guard<std::mutex> engine(EngineLock::Mutex());
        return vtxhost::CheckScript(file);
    }
    // `parameters` is written only on success. On failure `error` is "error N, meaning" when the
    // session has a script error, and the session's failure text otherwise.
    bool measure(const std::string &file, ScriptParameters &parameters, std::string &error) override {
        std::lock_guard<std::mutex> engine(EngineLock::Mutex());
        vtxhost::EngineSession session(file);
        if (session.measure()) {
            parameters = session.parameters();
            return true;
        }
        if (const auto &scriptError = session.error())
            error = "error " + std::to_string(scriptError->number) + ", " + scriptError->meaning;
        else
            error = session.failure();
        return false;
    }
    void status(const std::string &text) override {
        // The text is converted before posting, so the lambda carries its own QString.
        m_job.post([window = m_window, text = qs(text)] {
            if (window)
                window->ShowDownloadStatus(text, false);
        });
    }
    void progress(int32_t count, int32_t index) override {
        m_job.post([window = m_window, count, index] {
            if (window)
                window->downloadCB(count, index);
        });
    }

private:
    DeviceJob &m_job;
    QPointer<Form_Download> m_window;
};

} // namespace

DeviceController::DeviceController(ControllerHost *host, LocalRun *localRun)
    : QObject(host->hostWindow()), m_main(host), m_localRun(localRun) {
    QMainWindow *main = host->hostWindow();
    setObjectName(QStringLiteral("DeviceController"));
    m_worker = new DeviceWorker(this);
    m_worker->setQuestionParent(main);
    connect(m_worker, &DeviceWorker::started, this, [this](const QString &what) {
        // The busy state's cancel action cancels the job now running on the worker.
        m_main->beginBusy(what, [worker = m_worker] { worker->cancel(); });
    });
    connect(m_worker, &DeviceWorker::finished, this, [this] { m_main->endBusy(); });

    // The worker exists before these windows because the Communication and Download windows are
    // given it.
    Form_CommunicationObj = new Form_Communication(m_worker, main);
    Form_DownloadObj = new Form_Download(m_worker, main);
    // Formats applied again (the Format dialog's Apply and Ok) reach the block view at once.
    host->watchFormats(Form_DownloadObj, [window = Form_DownloadObj] { window->applyFormat(); });
    Form_RemoteDownloadDialogObj = new Form_RemoteDownloadDialog(main);
    Form_eMaintenanceObj = new Form_eMaintenance(main);

    connect(Form_CommunicationObj, &Form_Communication::ApplyNewSettings, this, &DeviceController::ApplyNewSettings);
    connect(Form_CommunicationObj, &Form_Communication::CancelNewSettings, this, &DeviceController::CancelNewSettings);
    connect(Form_DownloadObj, &Form_Download::DownloadScript, this, &DeviceController::DownloadScript);
    connect(Form_DownloadObj, &Form_Download::DownloadChangeCommSettings, this,
            &DeviceController::DownloadChangeCommSettings);
    // A Download window that finishes with Reopen is shown again through downloadWindowFinished.
    connect(Form_DownloadObj, &QDialog::finished, this, &DeviceController::downloadWindowFinished);
    connect(Form_RemoteDownloadDialogObj, &Form_RemoteDownloadDialog::ConfirmRemoteDownload, this,
            &DeviceController::ConfirmRemoteDownload);
    connect(Form_eMaintenanceObj, &Form_eMaintenance::Diagnose, this, &DeviceController::Diagnose);
    // Leaving the console runs a hang-up of the remote call.
    connect(Form_eMaintenanceObj, &Form_eMaintenance::exitRequested, this, &DeviceController::hangUpConsole);
    connectCommands();
    createModuleMonitor();
    createModulePanel();
    // Ports plugged in or pulled out show in the Communication dialog and the Module panel.
    auto *ports = new PortWatcher(this);
    connect(ports, &PortWatcher::portsChanged, Form_CommunicationObj, &Form_Communication::portsChanged);
    // The panel is read again only while it is shown.
    connect(ports, &PortWatcher::portsChanged, this, [this] {
        if (Form_ModulePanelObj->isVisible())
            refreshModulePanel();
    });
}

void DeviceController::createModulePanel() {
    Form_ModulePanelObj = new Form_ModulePanel(m_main->hostWindow());
    m_main->hostWindow()->addDockWidget(Qt::RightDockWidgetArea, Form_ModulePanelObj);
    // The panel starts hidden; its toggle action goes into the View menu under its own object
    // name.
    Form_ModulePanelObj->hide();
    QAction *show = Form_ModulePanelObj->toggleViewAction();
    show->setObjectName(QStringLiteral("mnuViewModulePanel"));
    show->setText(QStringLiteral("Module &Panel"));
    if (auto *view = m_main->menu(QStringLiteral("mnuView")))
        view->addAction(show);
    connect(show, &QAction::triggered, this, [this](bool shown) {
        if (!shown)
            return;
        // Wide enough for a slot's line ("hello.sc, 3 blocks, active, running, runs at start-up").
        m_main->hostWindow()->resizeDocks({Form_ModulePanelObj}, {380}, Qt::Horizontal);
        refreshModulePanel();
    });
    connect(Form_ModulePanelObj, &Form_ModulePanel::refreshRequested, this, &DeviceController::refreshModulePanel);
    connect(Form_ModulePanelObj, &Form_ModulePanel::commandRequested, this,
            [this](EmbeddedCommand command, int slot) { runEmbeddedCommand(command, QString::number(slot)); });
    // After every other device command the panel shows the module as that command left it.
    connect(m_worker, &DeviceWorker::finished, this, [this] {
        // The finished signal of the panel's own read clears m_readingModule and stops here, so a
        // read never triggers another read. Any other command refreshes a visible panel, queued to
        // the event loop rather than run inside the signal.
        if (std::exchange(m_readingModule, false) || !Form_ModulePanelObj->isVisible())
            return;
        QTimer::singleShot(0, this, &DeviceController::refreshModulePanel);
    });
}

void DeviceController::refreshModulePanel() {
    // While a command runs the panel is not read; the finished handler asks for a read once that
    // command is done.
    if (m_worker->isRunning())
        return;
    // The job gets its own copy of the settings, so changes made while it runs do not reach it.
    const CommSettings settings = m_settings;
    const StandIn standIn = FindStandIn(settings.port);
    const ComPortDevice device = DescribeComPort(settings.port);
    const QString port = standIn.found ? QStringLiteral("COM %1 (vtx-modsim on %2)").arg(settings.port).arg(qs(standIn.terminal))
                                       : QStringLiteral("COM %1 (%2)").arg(settings.port).arg(qs(device.shown()));
    // Shared between the job, which fills it, and the completion, which shows it in the panel if
    // the panel still exists.
    auto status = std::make_shared<ModuleStatus>();
    QPointer<Form_ModulePanel> panel(Form_ModulePanelObj);
    // True only when the worker took the job, so only a read that really started is recognised by
    // the finished handler.
    m_readingModule = m_worker->run(
        QStringLiteral("Reading the module"), [settings, status](DeviceJob &) { *status = QueryModuleStatus(settings); },
        [panel, port, status] {
            if (panel)
                panel->showStatus(port, *status);
        });
}

QString DeviceController::DownloadSummary(const QString &script, const QString &slot, const DownloadOutcome &outcome,
                                          bool atStartup) {
    // E.g. script "hello.sc" in slot "1", activated and set to run at start-up, gives "hello.sc in
    // slot 1, active, runs at start-up". With neither flag set it gives only "hello.sc in slot 1".
    QString text = QStringLiteral("%1 in slot %2").arg(script, slot);
    if (outcome.activated)
        text += QStringLiteral(", active");
    if (outcome.ran)
        text += atStartup ? QStringLiteral(", runs at start-up") : QStringLiteral(", started");
    return text;
}

void DeviceController::createModuleMonitor() {
    m_portMonitor = new PortMonitor(this);
    Form_ModuleMonitorObj = new Form_ModuleMonitor(m_portMonitor, m_main->hostWindow());
    m_main->hostWindow()->addDockWidget(Qt::BottomDockWidgetArea, Form_ModuleMonitorObj);
    Form_ModuleMonitorObj->hide();
    QAction *show = Form_ModuleMonitorObj->toggleViewAction();
    show->setObjectName(QStringLiteral("mnuViewModuleMonitor"));
    show->setText(QStringLiteral("&Module Monitor"));
    if (auto *view = m_main->menu(QStringLiteral("mnuView")))
        view->addAction(show);
    // Showing the monitor takes the port, hiding it gives the port back.
    connect(show, &QAction::triggered, m_portMonitor, [this](bool shown) {
        // A paused monitor is not opened here, since a device command holds the port.
        if (!shown)
            m_portMonitor->close();
        else if (!m_portMonitor->isPaused())
            m_portMonitor->open();
    });
    // A device command needs the port: started comes before the job's thread runs, finished after
    // the job has returned.
    connect(m_worker, &DeviceWorker::started, m_portMonitor, &PortMonitor::pause);
    connect(m_worker, &DeviceWorker::finished, m_portMonitor, &PortMonitor::resume);
}

// The port is closed before its settings change and opened again only if it was open before.
void DeviceController::monitorSettings() {
    const bool wasOpen = m_portMonitor->isOpen();
    if (wasOpen)
        m_portMonitor->close();
    m_portMonitor->setPort(m_settings.port, qs(m_settings.baudRate));
    if (wasOpen)
        m_portMonitor->open();
}

void DeviceController::connectCommands() {
    // Connects each named action to a member or lambda and registers it with the host through
    // registerLibraryAction.
    auto command = [this](const char *name, auto slot) {
        QAction *action = m_main->action(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
        m_main->registerLibraryAction(action);
    };
    command("mnuViewOptionsCommunication", &DeviceController::showCommunication);
    command("mnuDownloadScript", &DeviceController::downloadScript);
    command("mnuRemoteDownloadScript", &DeviceController::remoteDownload);
    command("mnueMaintenance", &DeviceController::openConsole);
    command("VTXeMaintenance", &DeviceController::openConsole);
    const std::pair<const char *, EmbeddedCommand> embedded[] = {
        {"mnuActivateScript", EmbeddedCommand::Activate},
        {"mnuInterpretEmbeddedScript", EmbeddedCommand::Run},
        {"mnuInterpretEmbeddedScriptFromSS", EmbeddedCommand::RunFromStartup},
        {"mnuStopInterpretingEmbeddedScript", EmbeddedCommand::Stop},
        {"mnuStopInterpretingEmbeddedScriptFromSS", EmbeddedCommand::StopFromStartup},
        {"mnuDeleteEmbeddedScript", EmbeddedCommand::Delete}};
    // `which = which` copies the binding into the lambda, because a structured binding cannot be
    // captured by name before C++20.
    for (const auto &[name, which] : embedded)
        command(name, [this, which = which] { runEmbeddedCommand(which); });

    // Remote diagnostics: the AT console over a data call, beside the local console in its menu.
    QAction *local = m_main->action(QStringLiteral("mnueMaintenance"));
    auto *remote = new QAction(QStringLiteral("&Remote eMaintenance..."), m_main->hostWindow());
    remote->setObjectName(QStringLiteral("mnuRemoteeMaintenance"));
    // The remote entry takes the local entry's icon and is added to every menu that holds the
    // local entry.
    remote->setIcon(local->icon());
    for (QObject *holder : local->associatedObjects())
        if (auto *menu = qobject_cast<QMenu *>(holder))
            menu->addAction(remote);
    connect(remote, &QAction::triggered, this, &DeviceController::remoteConsole);
    m_main->registerLibraryAction(remote);
}

// ---- communication settings ----

QString DeviceController::RegistryOpCommunicationSettings(const QString &line, int mode) {
    Strings::Trace(QStringLiteral("RegistryOpCommunicationSettings"));
    const QString name = QStringLiteral("CommunicationSettings");
    // Mode 0 saves `line` and returns it. Mode 1 returns the stored line, with `line` as the
    // default when none is stored. Any other mode only returns `line`.
    if (mode == 0)
        Registry::SaveSettingString(Registry::Root::CurrentUser, Registry::CommSettingsKey(), name, line);
    else if (mode == 1)
        return Registry::GetSettingString(Registry::Root::CurrentUser, Registry::CommSettingsKey(), name, line);
    return line;
}

void DeviceController::LoadCommunicationSettings() {
    Strings::Trace(QStringLiteral("LoadCommunicationSettings"));
    OutputWindow *out = m_main->outputWindow();
    out->appendOutput(QStringLiteral("--> Getting Available Com Ports...\n"));
    // The settings panel stays disabled unless the loop below finds the configured port available.
    m_main->setSettingsPanelEnabled(false);
    m_main->setSettingsText(QString());
    const QString defaultLine = qs(CommSettingsLine(DefaultCommSettings()));
    const QString stored = RegistryOpCommunicationSettings(defaultLine, 1);
    // A stored line that does not parse is reported, unless it is empty, and the defaults are used
    // instead.
    if (!ParseCommSettingsLine(stored.toStdString(), m_settings)) {
        if (!stored.isEmpty())
            out->appendOutput(QStringLiteral("--> The stored communication settings \"%1\" are not valid: the defaults are used\n")
                                  .arg(stored));
        m_settings = DefaultCommSettings();
    }
    m_main->setSettingsText(qs(CommSettingsLine(m_settings)));
    // The monitor follows the loaded settings before the ports are probed.
    monitorSettings();
    for (int port = kFirstComPort; port <= kLastComPort; ++port) {
        if (!ComPortAvailable(port))
            continue;
        out->appendOutput(QStringLiteral("Com %1 available\n").arg(port));
        if (port == m_settings.port)
            m_main->setSettingsPanelEnabled(true);
    }
    const StandIn standIn = FindStandIn(m_settings.port);
    if (standIn.found)
        out->appendOutput(QStringLiteral("--> Com %1 is vtx-modsim, the module stand-in (%2)\n")
                              .arg(m_settings.port)
                              .arg(qs(standIn.terminal)));
}

void DeviceController::saveCommunicationSettingsLine() {
    CommSettings shown;
    // Only a line that parses is stored, so a line that LoadCommunicationSettings would reject is
    // not saved.
    if (ParseCommSettingsLine(m_main->settingsText().toStdString(), shown))
        RegistryOpCommunicationSettings(m_main->settingsText(), 0);
}

void DeviceController::unloadDialogs() {
    // The windows are hidden, not closed or deleted, so they stay for later use.
    for (QWidget *dialog : std::initializer_list<QWidget *>{Form_DownloadObj, Form_RemoteDownloadDialogObj,
                                                             Form_eMaintenanceObj, Form_CommunicationObj})
        dialog->hide();
}

void DeviceController::showCommunication() {
    Strings::Trace(QStringLiteral("mnuCommunication_Click"));
    Form_CommunicationObj->showDialog(m_settings);
}

void DeviceController::ApplyNewSettings(bool updateSettings, bool comPortAvailable, qint16 ComPort,
                                        const QString &BaudRate, const QString &dataLength, const QString &parity,
                                        const QString &stopBits) {
    Strings::Trace(QStringLiteral("Form_CommunicationObj_ApplyNewSettings"));
    // With updateSettings false nothing changes and only CancelNewSettings runs.
    if (updateSettings) {
        m_settings.port = ComPort;
        m_settings.baudRate = BaudRate.toStdString();
        m_settings.dataLength = dataLength.toStdString();
        m_settings.parity = parity.toStdString();
        m_settings.stopBits = stopBits.toStdString();
        const QString line = qs(CommSettingsLine(m_settings));
        m_main->setSettingsText(line);
        monitorSettings();
        // The registry gets the same line as the settings text.
        RegistryOpCommunicationSettings(line, 0);
        m_main->setSettingsPanelEnabled(comPortAvailable);
        // An open download window shows the new line at once.
        if (Form_DownloadObj->isVisible())
            Form_DownloadObj->setSettingsLine(line);
    }
    CancelNewSettings();
}

void DeviceController::CancelNewSettings() {
    // Acts only when the Communication dialog was opened from the download window through
    // DownloadChangeCommSettings; otherwise nothing happens.
    if (!m_settingsChangeFlag)
        return;
    // Opened for the download window: that window starts again with the settings now in force.
    m_settingsChangeFlag = false;
    Form_CommunicationObj->hide();
    Form_DownloadObj->reopen();
}

// ---- the embedded toolbar's commands ----

void DeviceController::runEmbeddedCommand(EmbeddedCommand command, const QString &slotChosen) {
    // Built once. Each title serves both as the trace text and as the busy text shown while the
    // command runs.
    static const QHash<int, QString> what = {
        {static_cast<int>(EmbeddedCommand::Activate), QStringLiteral("Activating the script")},
        {static_cast<int>(EmbeddedCommand::Run), QStringLiteral("Running the embedded script")},
        {static_cast<int>(EmbeddedCommand::RunFromStartup), QStringLiteral("Setting the embedded script to run at start-up")},
        {static_cast<int>(EmbeddedCommand::Stop), QStringLiteral("Stopping the embedded script")},
        {static_cast<int>(EmbeddedCommand::StopFromStartup), QStringLiteral("Stopping the start-up run")},
        {static_cast<int>(EmbeddedCommand::Delete), QStringLiteral("Deleting the embedded script")}};
    Strings::Trace(what.value(static_cast<int>(command)));
    // An empty slotChosen, as from the toolbar and menus, takes the slot from the cboScriptSlotNo
    // combo. The Module panel passes its own slot number.
    const std::string slot = slotChosen.isEmpty() ? m_main->combo(QStringLiteral("cboScriptSlotNo"))->currentText().toStdString()
                                                  : slotChosen.toStdString();
    const CommSettings settings = m_settings;
    auto outcome = std::make_shared<CommandOutcome>();
    QPointer<QMainWindow> main(m_main->hostWindow());
    m_worker->run(
        what.value(static_cast<int>(command)),
        [command, settings, slot, outcome](DeviceJob &job) { *outcome = RunEmbeddedCommand(command, settings, slot, job); },
        [main, outcome] {
            // A command with no message shows nothing. Success shows as information, anything else
            // as a warning.
            if (!main || outcome->message.empty())
                return;
            const bool success = outcome->kind == CommandOutcome::Kind::Success;
            Dialogs::Message(main, success ? QMessageBox::Information : QMessageBox::Warning,
                             DeviceMessages::Shown(outcome->message));
        });
}

// ---- the download ----

bool DeviceController::prepareDownload() {
    Form_Script *script = m_main->activeScript();
    // Fails without an active script, when the save is refused or fails, or when the build fails.
    if (!script)
        return false;
    if (!m_main->saveActiveScript() || m_main->lastSaveFailed())
        return false;
    if (!m_localRun->CreateBuildScript(script))
        return false;
    m_downloadFile = script->tag();   // the built file, as CreateBuildScript named it
    return true;
}

void DeviceController::downloadScript() {
    Strings::Trace(QStringLiteral("mnuDownloadScript_Click"));
    if (prepareDownload())
        openDownloadWindow(false);
}

void DeviceController::openDownloadWindow(bool remote) {
    // Remembered so that a Reopen result reopens the window in the same mode.
    m_downloadRemote = remote;
    Form_DownloadObj->showWindow(m_downloadFile, remote, m_settings, m_main->settingsText());
}

void DeviceController::downloadWindowFinished(int result) {
    if (result == Form_Download::Reopen)
        openDownloadWindow(m_downloadRemote);
}

void DeviceController::DownloadChangeCommSettings() {
    m_settingsChangeFlag = true;
    Form_CommunicationObj->showDialog(m_settings);
}

void DeviceController::DownloadScript(const QString &scriptFileName, const QString &scriptActivate,
                                      const QString &scriptRunMode) {
    Strings::Trace(QStringLiteral("Form_DownloadObj_DownloadScript"));
    DownloadRequest request;
    request.settings = m_settings;
    request.file = scriptFileName.toStdString();
    request.slot = Form_DownloadObj->slotText().toStdString();
    request.activate = scriptActivate == QLatin1String("Yes");
    // "Yes" alone activates. Any run-mode text other than "Single Shot" and "At Startup" gives
    // RunMode::NotSelected.
    request.runMode = scriptRunMode == QLatin1String("Single Shot")  ? RunMode::SingleShot
                      : scriptRunMode == QLatin1String("At Startup") ? RunMode::AtStartup
                                                                     : RunMode::NotSelected;
    // The QPointers let the completion skip the window, main window or panel if any of them was
    // destroyed while the download ran.
    QPointer<Form_Download> window(Form_DownloadObj);
    // The host is the main window: alive while `main` is.
    QPointer<QMainWindow> main(m_main->hostWindow());
    ControllerHost *host = m_main;
    QPointer<Form_ModulePanel> panel(Form_ModulePanelObj);
    auto outcome = std::make_shared<DownloadOutcome>();
    Form_Script *source = m_main->activeScript();
    // Named after the editor's file. The built file's name is used when the script is untitled or
    // no editor is active.
    const QString script = source && !source->isUntitled() ? QFileInfo(source->filePath()).fileName()
                                                           : QFileInfo(scriptFileName).fileName();
    const QString slot = qs(request.slot);
    const bool atStartup = request.runMode == RunMode::AtStartup;
    const bool started = m_worker->run(
        QStringLiteral("Downloading ") + QFileInfo(scriptFileName).fileName(),
        [request, window, outcome](DeviceJob &job) {
            WindowDownloadHost host(job, window);
            *outcome = RunDownloadSequence(request, host);
        },
        [window, main, host, panel, outcome, script, slot, atStartup] {
            // The summary, panel note, output line and status message appear only for a transfer
            // that was not cancelled. The download window is told the outcome in every case.
            if (outcome->transferred && !outcome->cancelled) {
                const QString summary = DownloadSummary(script, slot, *outcome, atStartup);
                // The panel gets the slot number read from its text, so "1" gives 1.
                if (panel)
                    panel->noteDownload(slot.toInt(), script);
                if (main) {
                    host->outputWindow()->appendOutput(QStringLiteral("--> ") + summary + QLatin1Char('\n'));
                    host->showStatusMessage(summary, 10000);
                }
            }
            if (window)
                window->downloadEnded(*outcome);
        });
    // The window learns of the start only when the worker took the job.
    if (started)
        Form_DownloadObj->downloadStarted();
}

// ---- remote connections ----

void DeviceController::remoteDownload() {
    Strings::Trace(QStringLiteral("mnuRemoteDownloadScript_Click"));
    if (!prepareDownload())
        return;
    // Cleared so that the dial that follows opens the download window, not the console.
    m_consoleFlag = false;
    Form_RemoteDownloadDialogObj->showDialog();
}

void DeviceController::remoteConsole() {
    Strings::Trace(QStringLiteral("mnuRemoteeMaintenance_Click"));
    m_consoleFlag = true;
    Form_RemoteDownloadDialogObj->showDialog();
}

void DeviceController::ConfirmRemoteDownload(const QString &dataNumber) {
    Strings::Trace(QStringLiteral("Form_RemoteDownloadDialogObj_ConfirmRemoteDownload"));
    const CommSettings settings = m_settings;
    const std::string number = dataNumber.toStdString();
    // NotResponding stays the outcome if the job never writes one.
    auto outcome = std::make_shared<DialOutcome>(DialOutcome::NotResponding);
    auto cancelled = std::make_shared<bool>(false);
    auto hungUp = std::make_shared<bool>(false);
    const bool started = m_worker->run(
        QStringLiteral("Dialling ") + dataNumber,
        [settings, number, outcome, cancelled, hungUp](DeviceJob &job) {
            *outcome = DialRemoteModule(settings, number);
            // Stopped while dialling: a call that came up anyway is hung up again.
            *cancelled = job.cancelled();
            if (*cancelled && *outcome == DialOutcome::Connected)
                *hungUp = HangUpRemoteModule(settings);
        },
        [this, outcome, cancelled, hungUp] {
            // The flag is read and cleared at once, so a later dial starts from false unless
            // remoteConsole sets it again.
            const bool console = m_consoleFlag;
            m_consoleFlag = false;
            if (*cancelled) {
                Form_RemoteDownloadDialogObj->confirmationEnded(true);
                // A call that came up and could not be confirmed as hung up is reported with a
                // warning.
                if (*outcome == DialOutcome::Connected && !*hungUp)
                    Dialogs::Message(m_main->hostWindow(), QMessageBox::Warning, qs(HangUpNotConfirmedText()));
                return;
            }
            // The dialog reports a channel that did not open and asks again.
            Form_RemoteDownloadDialogObj->confirmationEnded(*outcome != DialOutcome::NotResponding);
            // Failed also gets the generic warning; NotResponding is left to the dialog.
            if (*outcome == DialOutcome::Failed)
                Dialogs::Message(m_main->hostWindow(), QMessageBox::Warning, kRemoteFailed);
            if (*outcome != DialOutcome::Connected)
                return;
            if (console)
                Form_eMaintenanceObj->showConsole(true);
            else
                openDownloadWindow(true);
        });
    // When the worker does not take the job, the dialog is released at once.
    if (!started)
        Form_RemoteDownloadDialogObj->confirmationEnded(false);
}

// ---- the AT console ----

void DeviceController::openConsole() {
    Strings::Trace(QStringLiteral("mnueMaintenance_Click"));
    Form_eMaintenanceObj->showConsole(false);
}

void DeviceController::Diagnose(const QString &Message, const QString &) {
    Strings::Trace(QStringLiteral("Form_eMaintenanceObj_Diagnose"));
    // An empty message sends nothing.
    if (Message.isEmpty())
        return;
    const CommSettings settings = m_settings;
    const std::string command = Message.toStdString();
    // The console's timeout is read when the command is handed over, not when the worker sends it.
    const int timeout = Form_eMaintenanceObj->responseTimeout();
    auto reply = std::make_shared<ConsoleReply>();
    QPointer<Form_eMaintenance> console(Form_eMaintenanceObj);
    const bool started = m_worker->run(
        QStringLiteral("Sending ") + Message.section('\n', 0, 0),
        [settings, command, timeout, reply](DeviceJob &) { *reply = SendConsoleCommand(settings, command, timeout); },
        [console, reply] {
            if (!console)
                return;
            console->sendingEnded(*reply);
            // Only a module that did not respond gets a dialog; other replies go to the console
            // alone.
            if (reply->kind == ConsoleReply::Kind::NotResponding)
                Dialogs::Message(console, QMessageBox::Warning, DeviceMessages::Shown(reply->text));
        });
    if (started)
        Form_eMaintenanceObj->sendingStarted();
}

void DeviceController::hangUpConsole() {
    const CommSettings settings = m_settings;
    auto confirmed = std::make_shared<bool>(false);
    QPointer<Form_eMaintenance> console(Form_eMaintenanceObj);
    const bool started = m_worker->run(
        QStringLiteral("Hanging up"), [settings, confirmed](DeviceJob &) { *confirmed = HangUpRemoteModule(settings); },
        [console, confirmed] {
            if (!console)
                return;
            // The console closes whether or not the hang-up was confirmed; an unconfirmed one is
            // warned about first.
            if (!*confirmed)
                Dialogs::Message(console, QMessageBox::Warning, qs(HangUpNotConfirmedText()));
            console->closeConsole();
        });
    // When the worker does not take the job, the console closes at once and no hang-up is sent.
    if (!started)
        Form_eMaintenanceObj->closeConsole();
}
