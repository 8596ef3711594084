// DeviceController.h - the main window's device side: the communication settings and the
// Communication dialog, the embedded toolbar's commands, the download window, remote connections
// and the AT console. It holds the device worker, on which every AT exchange and the download run,
// and keeps the main window busy while a job runs (closing waits; the library's commands are
// disabled; the status bar's Cancel stops the job at its next step).
#pragma once

#include "CommSettings.h"
#include "DeviceCommands.h"
#include "DownloadSequence.h"

#include <QObject>
#include <QString>

class DeviceWorker;
class Form_Communication;
class Form_Download;
class Form_RemoteDownloadDialog;
class ControllerHost;
class Form_eMaintenance;
class LocalRun;
class Form_ModuleMonitor;
class Form_ModulePanel;
class PortMonitor;

class DeviceController : public QObject {
    Q_OBJECT
public:
    // Creates the dialogs (not shown) and connects the device commands of the main window.
    DeviceController(ControllerHost *host, LocalRun *localRun);

    // Restores the settings line into the status bar and lists the available COM ports in the
    // output window; says so when the current port is the module stand-in.
    void LoadCommunicationSettings();
    // Stores the status bar's settings line (when it is one) as the closing main window does.
    void saveCommunicationSettingsLine();
    void unloadDialogs();

    const vtxhost::CommSettings &settings() const { return m_settings; }
    DeviceWorker *worker() const { return m_worker; }
    Form_Communication *communicationDialog() const { return Form_CommunicationObj; }
    Form_Download *downloadWindow() const { return Form_DownloadObj; }
    Form_RemoteDownloadDialog *remoteDownloadDialog() const { return Form_RemoteDownloadDialogObj; }
    Form_eMaintenance *console() const { return Form_eMaintenanceObj; }
    Form_ModuleMonitor *moduleMonitor() const { return Form_ModuleMonitorObj; }
    Form_ModulePanel *modulePanel() const { return Form_ModulePanelObj; }
    // What a successful download did, for the output window and the status bar:
    // "hello.sc in slot 1, active, started".
    static QString DownloadSummary(const QString &script, const QString &slot, const vtxhost::DownloadOutcome &outcome,
                                   bool atStartup);

    // The commands.
    void showCommunication();
    // `slot` for Activate; empty: the slot box of the embedded toolbar.
    void runEmbeddedCommand(vtxhost::EmbeddedCommand command, const QString &slot = {});
    // Reads the module into the Module panel (a device command of its own).
    void refreshModulePanel();
    void downloadScript();
    void remoteDownload();
    void remoteConsole();
    void openConsole();

    // The dialogs' events.
    void ApplyNewSettings(bool updateSettings, bool comPortAvailable, qint16 ComPort, const QString &BaudRate,
                          const QString &dataLength, const QString &parity, const QString &stopBits);
    void CancelNewSettings();
    void DownloadChangeCommSettings();
    void DownloadScript(const QString &scriptFileName, const QString &scriptActivate, const QString &scriptRunMode);
    void ConfirmRemoteDownload(const QString &dataNumber);
    void Diagnose(const QString &Message, const QString &Response);

    // Mode 0 stores the settings line and returns it; mode 1 returns the stored line, or `line`
    // when none is stored.
    static QString RegistryOpCommunicationSettings(const QString &line, int mode);

private:
    void connectCommands();
    void openDownloadWindow(bool remote);
    void downloadWindowFinished(int result);
    void hangUpConsole();
    void createModuleMonitor();
    void createModulePanel();
    // The monitor follows the settings: a port it holds is taken again under the new ones.
    void monitorSettings();
    // Saves and builds the active script for a download: false when there is none or saving failed.
    bool prepareDownload();

    ControllerHost *m_main;
    LocalRun *m_localRun;
    DeviceWorker *m_worker;
    vtxhost::CommSettings m_settings;
    QString m_downloadFile;
    bool m_downloadRemote = false;      // the mode of the open download window (kept when it reopens)
    bool m_consoleFlag = false;         // the remote connection being made serves the AT console
    bool m_settingsChangeFlag = false;  // the Communication dialog is open for the download window

    Form_Communication *Form_CommunicationObj;
    Form_Download *Form_DownloadObj;
    Form_RemoteDownloadDialog *Form_RemoteDownloadDialogObj;
    Form_eMaintenance *Form_eMaintenanceObj;
    PortMonitor *m_portMonitor;
    Form_ModuleMonitor *Form_ModuleMonitorObj;
    Form_ModulePanel *Form_ModulePanelObj;
    bool m_readingModule = false;   // the job running reads the module for the panel
    QString m_downloadScript;       // the source name of the script being downloaded
};
