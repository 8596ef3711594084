// DebugController.cpp - the step debugger of the main window.
#include "DebugController.h"
#include "EngineLock.h"

#include "DebugCallStackDock.h"
#include "DebugVariablesDock.h"
#include "DebugWatchDock.h"
#include "Form_Script.h"
#include "Form_VTXMain.h"
#include "LocalRun.h"
#include "OutputWindow.h"
#include "ScriptBreakpoints.h"
#include "Strings.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

namespace {

// The engine's number for a script stopped on request.
constexpr int kStoppedError = 25;
// Timeout for the end-of-run and failed-edit messages. The stop message in onStopped has no
// timeout and stays until something replaces it.
constexpr int kStatusMessageMs = 10000;

// Converts with the string's explicit size, so a zero byte inside the text does not cut it short.
QString fromStd(const std::string &text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace

// Actions and docks are built before anything calls updateActions. Every script window open now is
// attached here, and later ones when they become active. A change of the main window's busy state
// recomputes which commands are enabled.
DebugController::DebugController(Form_VTXMain *main) : QObject(main), m_main(main) {
    setObjectName(QStringLiteral("DebugController"));
    createActions();
    createDocks();
    connect(main, &Form_VTXMain::activeScriptChanged, this, [this](Form_Script *script) {
        if (script)
            attachScript(script);
    });
    connect(main, &Form_VTXMain::busyChanged, this, &DebugController::updateActions);
    for (Form_Script *script : main->scripts())
        attachScript(script);
    updateActions();
}

DebugController::~DebugController() = default;   // the session's destructor stops and joins the run

// ---- the face ----

void DebugController::createActions() {
    QStyle *style = m_main->style();
    // Each action belongs to the main window and is added to it, so its shortcut works anywhere in
    // that window. The tooltip drops the '&' mnemonic marks: "Step &Over" with F10 becomes "Step
    // Over (F10)".
    auto make = [this](const char *name, const QString &text, const QIcon &icon, const QKeySequence &key) {
        auto *action = new QAction(icon, text, m_main);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        if (!key.isEmpty())
            action->setToolTip(QStringLiteral("%1 (%2)").arg(QString(text).remove(QLatin1Char('&')),
                                                             key.toString(QKeySequence::NativeText)));
        m_main->addAction(action);
        return action;
    };
    m_start = make("mnuDebugStart", QStringLiteral("Start &Debugging / Continue"),
                   style->standardIcon(QStyle::SP_MediaPlay), QKeySequence(Qt::Key_F5));
    m_stepOver = make("mnuDebugStepOver", QStringLiteral("Step &Over"), style->standardIcon(QStyle::SP_ArrowRight),
                      QKeySequence(Qt::Key_F10));
    m_stepInto = make("mnuDebugStepInto", QStringLiteral("Step &Into"), style->standardIcon(QStyle::SP_ArrowDown),
                      QKeySequence(Qt::Key_F11));
    m_stepOut = make("mnuDebugStepOut", QStringLiteral("Step O&ut"), style->standardIcon(QStyle::SP_ArrowUp),
                     QKeySequence(Qt::SHIFT | Qt::Key_F11));
    m_runToCursorAction = make("mnuDebugRunToCursor", QStringLiteral("Run to &Cursor"),
                               style->standardIcon(QStyle::SP_MediaSeekForward), QKeySequence(Qt::CTRL | Qt::Key_F10));
    m_pause = make("mnuDebugPause", QStringLiteral("&Pause"), style->standardIcon(QStyle::SP_MediaPause),
                   QKeySequence(Qt::CTRL | Qt::Key_F5));
    m_stop = make("mnuDebugStop", QStringLiteral("Stop Debu&gging"), style->standardIcon(QStyle::SP_MediaStop),
                  QKeySequence(Qt::SHIFT | Qt::Key_F5));
    m_toggle = make("mnuDebugToggleBreakpoint", QStringLiteral("Toggle &Breakpoint"), QIcon(), QKeySequence(Qt::Key_F9));

    connect(m_start, &QAction::triggered, this, &DebugController::startOrContinue);
    // The three step commands share step() and differ only in the Resume value handed to the
    // session.
    connect(m_stepOver, &QAction::triggered, this, [this] { step(vtxhost::Resume::StepOver); });
    connect(m_stepInto, &QAction::triggered, this, [this] { step(vtxhost::Resume::StepInto); });
    connect(m_stepOut, &QAction::triggered, this, [this] { step(vtxhost::Resume::StepOut); });
    connect(m_runToCursorAction, &QAction::triggered, this, &DebugController::runToCursor);
    connect(m_pause, &QAction::triggered, this, &DebugController::pause);
    connect(m_stop, &QAction::triggered, this, &DebugController::stop);
    connect(m_toggle, &QAction::triggered, this, &DebugController::toggleBreakpoint);

    // The existing entries of the Run menu stay first; the debugger's follow.
    if (QMenu *run = m_main->menuBar()->findChild<QMenu *>(QStringLiteral("mnuRun"))) {
        run->addSeparator();
        run->addActions({m_start, m_stepOver, m_stepInto, m_stepOut, m_runToCursorAction, m_pause, m_stop});
        run->addSeparator();
        run->addAction(m_toggle);
    }
    m_toolBar = new QToolBar(QStringLiteral("Debug Toolbar"), m_main);
    m_toolBar->setObjectName(QStringLiteral("tbDebug"));
    m_toolBar->setAccessibleName(QStringLiteral("Debug Toolbar"));
    // As high as the toolbar it shares a row with, so the window's rows keep their heights.
    if (QToolBar *beside = m_main->toolBar(QStringLiteral("tbVTXEmbeddedToolBar")))
        m_toolBar->setIconSize(beside->iconSize());
    m_toolBar->addActions({m_start, m_pause, m_stop});
    m_toolBar->addSeparator();
    m_toolBar->addActions({m_stepOver, m_stepInto, m_stepOut, m_runToCursorAction});
    m_main->addToolBar(Qt::TopToolBarArea, m_toolBar);
}

void DebugController::createDocks() {
    m_variables = new DebugVariablesDock(m_main);
    m_callStack = new DebugCallStackDock(m_main);
    m_watch = new DebugWatchDock(m_main);
    m_main->addDockWidget(Qt::RightDockWidgetArea, m_variables);
    m_main->addDockWidget(Qt::RightDockWidgetArea, m_callStack);
    m_main->addDockWidget(Qt::RightDockWidgetArea, m_watch);
    // Out of the way until the first debug run; the user may close them again after that.
    for (QDockWidget *dock : std::initializer_list<QDockWidget *>{m_variables, m_callStack, m_watch})
        dock->hide();
    // Selecting a frame refills its locals and the watch values. A change in the watch list
    // evaluates the expressions again. An edited value becomes an assignment evaluated by the
    // session.
    connect(m_callStack, &DebugCallStackDock::frameSelected, this, &DebugController::showFrame);
    connect(m_watch, &DebugWatchDock::expressionsChanged, this, &DebugController::refreshWatch);
    connect(m_variables, &DebugVariablesDock::valueEdited, this, &DebugController::editValue);
}

// Idle: Start and Run to Cursor, only while the library is loaded and the main window is not busy.
// Running: Pause and Stop. Stopped: Continue, the steps, Run to Cursor and Stop. A run of this
// controller holds the busy state, so the `stopped ||` branch is what keeps Continue and Run to
// Cursor enabled during its stops.
void DebugController::updateActions() {
    const bool stopped = m_state == State::Stopped;
    const bool mine = m_state != State::Idle;
    // Start needs the engine free; Continue is the same key while this run is stopped.
    m_start->setEnabled(stopped || (!mine && m_main->libraryLoaded() && !m_main->isBusy()));
    m_start->setText(stopped ? QStringLiteral("&Continue") : QStringLiteral("Start &Debugging / Continue"));
    for (QAction *action : {m_stepOver, m_stepInto, m_stepOut})
        action->setEnabled(stopped);
    m_runToCursorAction->setEnabled(stopped || (!mine && m_main->libraryLoaded() && !m_main->isBusy()));
    m_pause->setEnabled(m_state == State::Running);
    m_stop->setEnabled(mine);
}

// ---- breakpoints ----

QString DebugController::scriptKey(const Form_Script *script) {
    // Untitled windows are keyed by caption and saved ones by absolute path, so the same file
    // opened through another relative path finds the same entry.
    return script->isUntitled() ? script->caption() : QFileInfo(script->filePath()).absoluteFilePath();
}

// Attaching twice is harmless. A window whose editor is already prepared only gets its saved
// breakpoints back. The first attach prepares the markers, watches the window's close events and
// connects the margin clicks and caption changes.
void DebugController::attachScript(Form_Script *script) {
    if (ScriptBreakpoints::IsPrepared(script->editor())) {
        restoreBreakpoints(script);
        return;
    }
    ScriptBreakpoints::Prepare(script->editor());
    script->installEventFilter(this);
    // A click in the margin changes the markers; a running session takes the new lines.
    connect(script->editor(), &QsciScintilla::marginClicked, this, [this, script] {
        if (script == m_script)
            sendBreakpoints();
    });
    // A new caption can give the window a new key, under which breakpoints left by a closed window
    // may be waiting.
    connect(script, &Form_Script::captionChanged, this, [this](Form_Script *s) { restoreBreakpoints(s); });
    restoreBreakpoints(script);
}

// Saved lines go only into a window with no breakpoints of its own. The entry is then erased, so
// it is applied once.
void DebugController::restoreBreakpoints(Form_Script *script) {
    const auto found = m_closedBreakpoints.constFind(scriptKey(script));
    if (found == m_closedBreakpoints.constEnd() || !ScriptBreakpoints::Lines(script->editor()).isEmpty())
        return;
    ScriptBreakpoints::Set(script->editor(), *found);
    m_closedBreakpoints.erase(found);
}

bool DebugController::eventFilter(QObject *watched, QEvent *event) {
    // A script window about to close leaves its breakpoints for the file's next window.
    if (event->type() == QEvent::Close) {
        if (auto *script = qobject_cast<Form_Script *>(watched)) {
            // A window closing with no breakpoints stores nothing, so an older entry under the
            // same key stays. A non-empty list replaces it.
            const QList<int> lines = ScriptBreakpoints::Lines(script->editor());
            if (!lines.isEmpty())
                m_closedBreakpoints.insert(scriptKey(script), lines);
        }
    }
    // The event is never consumed, so the window still closes.
    return QObject::eventFilter(watched, event);
}

QList<int> DebugController::breakpoints(Form_Script *script) const {
    return script ? ScriptBreakpoints::Lines(script->editor()) : QList<int>();
}

void DebugController::toggleBreakpoint() {
    Form_Script *script = m_main->activeScript();
    if (!script)
        return;
    attachScript(script);
    int line = 0, index = 0;
    script->editor()->getCursorPosition(&line, &index);
    ScriptBreakpoints::Toggle(script->editor(), line + 1);
    if (script == m_script)
        sendBreakpoints();
}

// Replaces the session's whole breakpoint set with the lines of the markers. It does nothing
// without a session or once the debugged window has closed, because m_script is a QPointer and is
// then null.
void DebugController::sendBreakpoints() {
    if (!m_session || !m_script)
        return;
    std::vector<int32_t> lines;
    for (const int line : ScriptBreakpoints::Lines(m_script->editor()))
        lines.push_back(line);
    m_session->setBreakpoints(lines);
}

// ---- the run ----

void DebugController::startOrContinue() {
    // The state becomes Running before the resume, so the step commands are disabled at once. The
    // next stop arrives later through onStopped.
    if (m_state == State::Stopped) {
        m_state = State::Running;
        updateActions();
        m_session->resume(vtxhost::Resume::Continue);
        return;
    }
    // While Running, F5 does nothing; a new session starts only from Idle.
    if (m_state == State::Idle)
        beginSession({});
}

void DebugController::step(vtxhost::Resume how) {
    if (m_state != State::Stopped)
        return;
    m_state = State::Running;
    updateActions();
    m_session->resume(how);
}

void DebugController::runToCursor() {
    // When Idle, the active window is used; otherwise the debugged window is used, even if another
    // window is active.
    Form_Script *script = m_state == State::Idle ? m_main->activeScript() : m_script.data();
    if (!script)
        return;
    int line = 0, index = 0;
    script->editor()->getCursorPosition(&line, &index);
    // From Idle the cursor's line becomes an extra breakpoint of the new session. From Stopped the
    // session gets the marker lines plus the cursor line, and m_runToCursor makes the next stop
    // put back the marker lines alone. While Running nothing happens.
    if (m_state == State::Idle) {
        beginSession({line + 1});
        return;
    }
    if (m_state != State::Stopped)
        return;
    std::vector<int32_t> lines;
    for (const int l : ScriptBreakpoints::Lines(script->editor()))
        lines.push_back(l);
    lines.push_back(line + 1);
    m_session->setBreakpoints(lines);
    m_runToCursor = true;
    startOrContinue();
}

void DebugController::pause() {
    if (m_state == State::Running && m_session)
        m_session->pause();
}

// Stop works in Running and Stopped; only onEnded brings the state back to Idle.
void DebugController::stop() {
    if (!m_session)
        return;
    if (m_state == State::Stopped) {
        m_state = State::Running;   // until the run reports its end
        updateActions();
    }
    m_session->stop();
}

// Every check that can refuse comes before m_script and the windows are touched, so a refused
// start changes none of the run's state. A save error of -1 or a failed build ends the attempt.
bool DebugController::beginSession(const QList<int> &extraBreakpoints) {
    if (m_main->isBusy() || m_session)
        return false;
    Form_Script *script = m_main->activeScript();
    if (!script)
        return false;
    attachScript(script);
    m_main->saveActiveScript();
    if (m_main->sSaveAsError == -1)
        return false;
    script->clearErrorMarks();
    if (!m_main->localRun()->CreateBuildScript(script))
        return false;
    Strings::Trace(QStringLiteral("DebugStart"));

    m_script = script;
    // Only the file name, for the output and status messages.
    m_scriptName = script->isUntitled() ? script->caption() : QFileInfo(script->filePath()).fileName();
    m_main->outputWindow()->clearOutput();
    // The docks are shown at the first run only, so a dock the user closes later stays closed.
    if (!m_docksShown) {
        m_docksShown = true;
        for (QDockWidget *dock : std::initializer_list<QDockWidget *>{m_variables, m_callStack, m_watch})
            dock->show();
    }
    m_variables->clear();
    m_callStack->clear();
    m_frames.clear();
    {
        std::lock_guard<std::mutex> lock(m_outputLock);
        m_pendingOutput.clear();
        m_outputPosted = false;
    }
    // Without this reset, an incomplete UTF-8 sequence left by the previous run would be joined to
    // the new run's first output.
    m_decoder.resetState();

    vtxhost::DebugSession::Handlers handlers;
    // Runs on the worker thread. Text is appended under the lock, and onOutput is posted only
    // while no call is already queued, so a burst of writes becomes one queued call and one append
    // to the output window.
    handlers.output = [this](std::string_view text) {
        std::lock_guard<std::mutex> lock(m_outputLock);
        m_pendingOutput.append(text);
        if (!m_outputPosted) {
            m_outputPosted = true;
            QMetaObject::invokeMethod(this, &DebugController::onOutput, Qt::QueuedConnection);
        }
    };
    // The stop is copied into the queued call, because the reference is only valid while the
    // handler runs.
    handlers.stopped = [this](const vtxhost::DebugStop &stop) {
        QMetaObject::invokeMethod(this, [this, stop] { onStopped(stop); }, Qt::QueuedConnection);
    };
    // The failure text becomes a QString on the worker thread and travels by copy.
    handlers.ended = [this](const std::optional<vtxhost::ScriptError> &error, const std::string &failure) {
        QMetaObject::invokeMethod(this, [this, error, f = fromStd(failure)] { onEnded(error, f); },
                                  Qt::QueuedConnection);
    };
    m_session = std::make_unique<vtxhost::DebugSession>(script->tag().toStdString(), std::move(handlers));
    // The breakpoints are set before start(), so even the first line can stop.
    std::vector<int32_t> lines;
    for (const int line : ScriptBreakpoints::Lines(script->editor()))
        lines.push_back(line);
    for (const int line : extraBreakpoints)
        lines.push_back(line);
    m_session->setBreakpoints(lines);
    // True only for a run started by Run to Cursor from Idle.
    m_runToCursor = !extraBreakpoints.isEmpty();
    m_state = State::Running;
    // The status bar's Cancel calls stop(), as a closing main window does through the busy state.
    m_main->beginBusy(QStringLiteral("Debugging %1").arg(m_scriptName), [this] { stop(); });
    {
        // Busy now, no background check starts; one still running ends before the session starts.
        std::lock_guard<std::mutex> engine(EngineLock::Mutex());
    }
    m_session->start();
    updateActions();
    return true;
}

// The swap takes all pending text and clears the posted flag under the lock; decoding happens
// outside it. The decoder keeps its state, so a UTF-8 sequence split over two chunks still
// decodes.
void DebugController::onOutput() {
    std::string text;
    {
        std::lock_guard<std::mutex> lock(m_outputLock);
        text.swap(m_pendingOutput);
        m_outputPosted = false;
    }
    if (!text.empty())
        m_main->outputWindow()->appendOutput(m_decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size()))));
}

void DebugController::onStopped(const vtxhost::DebugStop &stop) {
    // A stop queued before the session was reset is ignored.
    if (!m_session)
        return;
    // Output printed before the stop is drained first, so it appears above the stop's messages.
    onOutput();
    if (m_runToCursor) {
        // The cursor's line was a breakpoint for this one run only.
        m_runToCursor = false;
        // The session gets the marker lines alone again.
        sendBreakpoints();
    }
    m_state = State::Stopped;
    m_frames = m_session->frames();
    m_callStack->showFrames(m_frames);
    // Globals are asked for with frame -1; locals come from frame 0 only when there are frames.
    const std::vector<vtxhost::DebugVariableInfo> locals =
        m_frames.empty() ? std::vector<vtxhost::DebugVariableInfo>() : m_session->variables(0);
    m_variables->showStop(m_session->variables(-1), locals, frameKey(0));
    refreshWatch();
    if (m_script) {
        ScriptBreakpoints::SetCurrentLine(m_script->editor(), stop.line);
        m_main->activateScript(m_script);
        if (stop.error) {
            m_script->markErrorLine(stop.line);
            m_main->outputWindow()->appendLine(LocalRun::errorMessage(m_scriptName, *stop.error));
        }
    }
    // No timeout: the stop message stays until something replaces it.
    m_main->statusBar()->showMessage(
        stop.error ? QStringLiteral("%1 stopped by error %2 at line %3").arg(m_scriptName).arg(stop.error->number).arg(stop.line)
                   : QStringLiteral("%1 stopped at line %2").arg(m_scriptName).arg(stop.line));
    updateActions();
    // Emitted only after the windows are filled and the window is activated.
    emit stopped(stop.line);
}

void DebugController::onEnded(const std::optional<vtxhost::ScriptError> &error, const QString &failure) {
    onOutput();
    // The session is reset first; any stop still queued then finds no session and is ignored.
    m_session.reset();   // the worker has reported its end: the join is immediate
    m_state = State::Idle;
    m_runToCursor = false;
    m_frames.clear();
    m_callStack->clear();
    m_variables->clear();
    m_watch->showValues({});
    QString status;
    // An error numbered kStoppedError is a stop on request: it gets no error mark and no output
    // line, only the "stopped" status. A failure text without an error means the run could not be
    // debugged.
    if (error && error->number != kStoppedError) {
        if (m_script)
            m_script->markErrorLine(error->line);
        m_main->outputWindow()->appendLine(LocalRun::errorMessage(m_scriptName, *error));
        status = QStringLiteral("%1 ended with error %2 at line %3").arg(m_scriptName).arg(error->number).arg(error->line);
    } else if (error) {
        status = QStringLiteral("Debugging %1 stopped").arg(m_scriptName);
    } else if (!failure.isEmpty()) {
        m_main->outputWindow()->appendLine(QStringLiteral("%1: %2").arg(m_scriptName, failure));
        status = QStringLiteral("%1 could not be debugged").arg(m_scriptName);
    } else {
        status = QStringLiteral("%1 finished").arg(m_scriptName);
    }
    if (m_script)
        ScriptBreakpoints::SetCurrentLine(m_script->editor(), 0);
    m_main->statusBar()->showMessage(status, kStatusMessageMs);
    // The busy state ends before updateActions, so Start is enabled again for an idle library.
    m_main->endBusy();
    updateActions();
    emit ended();
}

// ---- the windows ----

QString DebugController::frameKey(int frame) const {
    // Counted from the outermost frame, so that a frame keeps its key while calls come and go above it.
    if (frame < 0 || frame >= static_cast<int>(m_frames.size()))
        return QString();
    const auto &info = m_frames[static_cast<std::size_t>(frame)];
    // With three frames, frame 0 in "f" gets "f#3" and the outermost frame, index 2, gets the key
    // ending in "#1".
    return QStringLiteral("%1#%2").arg(fromStd(info.function)).arg(static_cast<int>(m_frames.size()) - frame);
}

// Only the locals are refilled; the globals stay as the stop showed them. A line of 0 or less
// leaves the editor where it is.
void DebugController::showFrame(int frame, int line) {
    if (m_state != State::Stopped || !m_session)
        return;
    m_variables->showFrame(m_session->variables(frame), frameKey(frame));
    refreshWatch();
    if (m_script && line > 0)
        m_script->goToLine(line);
}

// When not stopped, the list is empty and the watch shows no values. Without frames the
// expressions are evaluated with frame -1, and otherwise in the frame selected in the Call Stack;
// editValue makes the same evaluate call with true.
void DebugController::refreshWatch() {
    QStringList values;
    if (m_state == State::Stopped && m_session) {
        const int frame = m_frames.empty() ? -1 : m_callStack->selectedFrame();
        for (const QString &expression : m_watch->expressions())
            values << fromStd(m_session->evaluate(frame, expression.toStdString(), false).shown);
    }
    m_watch->showValues(values);
}

// A global, or a run without frames, is assigned with frame -1. Target "a[2]" and value "7" become
// "a[2] = 7". A failed assignment puts the engine's text in the status bar, and the windows are
// refilled either way.
void DebugController::editValue(const QString &target, const QString &value, bool global) {
    if (m_state != State::Stopped || !m_session)
        return;
    const int frame = global || m_frames.empty() ? -1 : m_callStack->selectedFrame();
    const vtxhost::EvaluationResult result =
        m_session->evaluate(frame, QStringLiteral("%1 = %2").arg(target, value).toStdString(), true);
    if (!result.ok)
        m_main->statusBar()->showMessage(
            QStringLiteral("%1 was not changed: %2").arg(target, fromStd(result.shown)), kStatusMessageMs);
    // Globals and locals again: a pointer's target may be either.
    m_variables->showStop(m_session->variables(-1), m_frames.empty() ? std::vector<vtxhost::DebugVariableInfo>()
                                                                     : m_session->variables(m_callStack->selectedFrame()),
                          frameKey(m_callStack->selectedFrame()));
    refreshWatch();
}
