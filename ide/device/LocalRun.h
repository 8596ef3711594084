// LocalRun.h - the main window's local script commands: build the active script, run it against
// the engine with its output and errors in the output window, stop it, show its token buffer and
// open statistics windows; the automatic restart after a script asks for one.
//
// The engine serves one live interpreter at a time, so every engine command here takes the main
// window's busy state for its duration: Run, the token view and statistics are disabled meanwhile,
// a statistics refresh and the restart timer wait until the engine is free.
#pragma once

#include "EngineRunner.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class Form_Script;
class ControllerHost;
class QAction;
class QTimer;

class LocalRun : public QObject {
    Q_OBJECT
public:
    explicit LocalRun(ControllerHost *host);
    ~LocalRun() override;

    // ---- the main window's local commands ----
    // Builds the script into its built file (the file's path with "ir" added), which becomes the
    // window's tag and the main window's downloadable script file. On failure the reason is in the
    // output window and false is returned.
    bool CreateBuildScript(Form_Script *script);
    // Runs the script's built file on the worker; output and errors go to the output window.
    void VTX_InterpretLocal(Form_Script *script);
    // Stops a local run in progress; nothing when none runs.
    void VTX_InterpretLocalStop();
    // Shows the token buffer of the script's built file in the output window.
    void VTX_InterpTokenMemory(Form_Script *script);
    // Saves and builds the active script and opens a statistics window on its built file.
    void VTX_GetScriptStatistics();

    bool isRunning() const;
    EngineRunner *runner() const { return m_runner; }
    QTimer *restartTimer() const { return tmrRestartScript; }
    // The free stack of the script loaded last ("Available Stack Size:" of the last run or view).
    qint32 availableStackSize() const { return m_availableStackSize; }

    // Loads a built file on the worker and hands what was found to `done`, as soon as no other
    // engine or device command runs; nothing is called when `context` is gone by then. True when
    // it started at once, false when it waits for the engine.
    // `job` is Inspect (statistics and tokens) or Check (every error, nothing run).
    bool inspect(const QString &builtFile, QObject *context, std::function<void(const EngineResult &)> done,
                 EngineResult::Job job = EngineResult::Job::Inspect);
    // The keep flags a build takes now: the Debug/Release box and the stored release settings.
    vtxhost::KeepFlags buildFlags() const;
    // The name a script's messages give it: its file's name, or the caption while untitled.
    static QString scriptName(const Form_Script *script);

    // The script error's line as the output window shows it, as the command-line tool does:
    // "NAME.sc:LINE:COLUMN: error N: meaning: 'subject'".
    static QString errorMessage(const QString &scriptName, const vtxhost::ScriptError &error);
    // True for an error number that asks for the script to be started again a second later.
    static bool restartRequested(int errorNumber) { return errorNumber == kRestartError; }
    static constexpr int kRestartError = 23;

    // Shows a script error of `script`: the message in the output window, its line marked, and the
    // restart rule.
    void showScriptError(Form_Script *script, const QString &scriptName, const vtxhost::ScriptError &error);

private:
    struct PendingInspection {
        QString builtFile;
        QPointer<QObject> context;
        std::function<void(const EngineResult &)> done;
        EngineResult::Job job = EngineResult::Job::Inspect;
    };

    // Saves and builds the active script for a command; the script, or null when there is none,
    // the engine is busy, or the save or the build failed.
    Form_Script *saveAndBuild();
    void interpretCommand(bool controllerMode);
    void restartTick();
    void runFinished(const EngineResult &result);
    void startNextInspection();
    void inspectionFinished(const EngineResult &result);
    void updateStopActions();
    void goToErrorLine(const QString &line);
    Form_Script *scriptNamed(const QString &name) const;

    // Shows the warnings of the last build (lines that lost characters from 0x80 up).
    void showBuildWarnings();

    ControllerHost *m_main;
    EngineRunner *m_runner;
    QTimer *tmrRestartScript;
    QAction *m_stopMenu;
    QAction *m_stopToolBar;

    QPointer<Form_Script> m_runScript;   // the script of the run in progress
    QString m_runName;
    QList<PendingInspection> m_pending;
    PendingInspection m_inspecting;
    qint32 m_availableStackSize = 0;
    QStringList m_buildWarnings;   // of the last build, shown again when a command clears the output
};
