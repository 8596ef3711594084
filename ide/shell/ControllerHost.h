// ControllerHost.h - what the run and device controllers need from the main window: the active
// script, the output window, the status bar, the shared commands and the busy state. The
// controllers hold this and nothing of the main window's class, so that neither includes the other.
#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include <functional>

class Form_Script;
class OutputWindow;
class QAction;
class QComboBox;
class QMainWindow;
class QMenu;
class QObject;
class QWidget;

class ControllerHost {
public:
    virtual ~ControllerHost() = default;

    // The main window as a parent for dialogs and as the place of docks.
    virtual QMainWindow *hostWindow() = 0;
    // The shared command with this objectName ("mnuInterpet", ...), a toolbar combo box
    // ("cboBuildSettings", "cboScriptSlotNo") and a menu ("mnuView"); null when there is none.
    virtual QAction *action(const QString &name) const = 0;
    virtual QComboBox *combo(const QString &name) const = 0;
    virtual QMenu *menu(const QString &name) const = 0;
    // An action that needs the library: enabled only while the library is loaded and nothing runs.
    virtual void registerLibraryAction(QAction *action) = 0;

    virtual OutputWindow *outputWindow() const = 0;
    virtual void showStatusMessage(const QString &text, int timeoutMs) = 0;
    // The status bar's communication settings line; the panel is greyed while the port is missing.
    virtual QString settingsText() const = 0;
    virtual void setSettingsText(const QString &text) = 0;
    virtual void setSettingsPanelEnabled(bool enabled) = 0;

    // ---- scripts ----
    virtual Form_Script *activeScript() const = 0;
    virtual QList<Form_Script *> scripts() const = 0;
    virtual void activateScript(Form_Script *script) = 0;
    // Saves the active script as the build commands do; lastSaveFailed() tells when the save
    // failed or the user cancelled it.
    virtual bool saveActiveScript() = 0;
    virtual bool lastSaveFailed() const = 0;
    // The built file a download takes.
    virtual void setDownloadableScriptFile(const QString &builtFile) = 0;
    // Shows a window (a statistics window) among the script windows.
    virtual void showInWorkspace(QWidget *window, const QSize &size) = 0;

    // ---- busy state: one engine or device command at a time ----
    // The engine's library is loaded (the commands that use it are possible at all).
    virtual bool libraryLoaded() const = 0;
    virtual bool isBusy() const = 0;
    virtual void beginBusy(const QString &what, std::function<void()> cancel = {}) = 0;
    virtual void endBusy() = 0;
    // Calls `changed` with the new state whenever it changes, while `context` lives.
    virtual void watchBusy(QObject *context, std::function<void(bool busy)> changed) = 0;
    // Calls `changed` whenever another script window (or none) becomes the active one.
    virtual void watchActiveScript(QObject *context, std::function<void(Form_Script *script)> changed) = 0;
    // Calls `applied` whenever the formats were applied to the windows again, while `context` lives.
    virtual void watchFormats(QObject *context, std::function<void()> applied) = 0;
};
