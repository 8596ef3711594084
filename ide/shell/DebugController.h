// DebugController.h - the IDE's step debugger: breakpoints in the script windows, the debug
// commands of the Run menu and the Debug toolbar, and the Variables, Call Stack and Watch windows.
//
// A debug run is a DebugSession on its own worker thread; what it reports (output, stops, the end)
// comes back to this thread by queued calls. While stopped, the windows' queries are answered by the
// worker at once. The run holds the main window's busy state like a local run, so closing the window
// or the status bar's Cancel stops it.
#pragma once

#include "DebugSession.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringDecoder>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

class DebugCallStackDock;
class DebugVariablesDock;
class DebugWatchDock;
class Form_Script;
class Form_VTXMain;
class QAction;
class QToolBar;

class DebugController : public QObject {
    Q_OBJECT
public:
    explicit DebugController(Form_VTXMain *main);
    ~DebugController() override;

    enum class State { Idle, Running, Stopped };
    State state() const { return m_state; }
    // The script window of the run in progress, or null.
    Form_Script *debuggedScript() const { return m_script; }
    // The breakpoint lines of a script window (read from its markers).
    QList<int> breakpoints(Form_Script *script) const;

    DebugVariablesDock *variablesDock() const { return m_variables; }
    DebugCallStackDock *callStackDock() const { return m_callStack; }
    DebugWatchDock *watchDock() const { return m_watch; }

    // The commands, also reached through the actions.
    void startOrContinue();
    void step(vtxhost::Resume how);
    void runToCursor();
    void pause();
    void stop();
    void toggleBreakpoint();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The run stopped at `line` (after the windows were filled) or ended.
    void stopped(int line);
    void ended();

private:
    void createActions();
    void createDocks();
    void attachScript(Form_Script *script);
    void restoreBreakpoints(Form_Script *script);
    static QString scriptKey(const Form_Script *script);
    bool beginSession(const QList<int> &extraBreakpoints);
    void sendBreakpoints();
    void onOutput();
    void onStopped(const vtxhost::DebugStop &stop);
    void onEnded(const std::optional<vtxhost::ScriptError> &error, const QString &failure);
    void showFrame(int frame, int line);
    void refreshWatch();
    void editValue(const QString &target, const QString &value, bool global);
    void updateActions();
    QString frameKey(int frame) const;

    Form_VTXMain *m_main;
    std::unique_ptr<vtxhost::DebugSession> m_session;
    State m_state = State::Idle;
    QPointer<Form_Script> m_script;
    QString m_scriptName;
    std::vector<vtxhost::DebugFrameInfo> m_frames;
    QHash<QString, QList<int>> m_closedBreakpoints;   // of script windows closed this session, by file
    bool m_runToCursor = false;
    bool m_docksShown = false;   // shown at the first debug run

    // Output handed from the worker to this thread.
    std::mutex m_outputLock;
    std::string m_pendingOutput;
    bool m_outputPosted = false;
    QStringDecoder m_decoder{QStringDecoder::Utf8};

    DebugVariablesDock *m_variables = nullptr;
    DebugCallStackDock *m_callStack = nullptr;
    DebugWatchDock *m_watch = nullptr;
    QToolBar *m_toolBar = nullptr;
    QAction *m_start = nullptr;
    QAction *m_stepOver = nullptr;
    QAction *m_stepInto = nullptr;
    QAction *m_stepOut = nullptr;
    QAction *m_runToCursorAction = nullptr;
    QAction *m_pause = nullptr;
    QAction *m_stop = nullptr;
    QAction *m_toggle = nullptr;
};
