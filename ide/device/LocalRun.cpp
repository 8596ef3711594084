// LocalRun.cpp - the local script commands of the main window.
#include "LocalRun.h"
#include "BuiltFilePlace.h"
#include "EngineLock.h"

#include "Form_Script.h"
#include "Form_Stats.h"
#include "ControllerHost.h"
#include "LibraryBinding.h"
#include "OutputWindow.h"
#include "Registry.h"
#include "Strings.h"
#include "TokenView.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <utility>

namespace {

// The engine's number for a script stopped on request.
constexpr int kStoppedError = 25;
// How long the status bar tells how a run ended.
constexpr int kStatusMessageMs = 10000;

// "12 ms" below a second, "3.4 s" from there.
QString duration(qint64 milliseconds) {
    // Examples: 0 gives "less than 1 ms", 999 gives "999 ms", and 1234 gives "1.2 s".
    if (milliseconds < 1)
        return QStringLiteral("less than 1 ms");
    return milliseconds < 1000 ? QStringLiteral("%1 ms").arg(milliseconds)
                               : QStringLiteral("%1 s").arg(milliseconds / 1000.0, 0, 'f', 1);
}

} // namespace

// The host window is the parent, so this object lives as long as that window. The restart timer
// repeats every second, so restartTick retries until the engine is free.
LocalRun::LocalRun(ControllerHost *host) : QObject(host->hostWindow()), m_main(host) {
    setObjectName(QStringLiteral("LocalRun"));
    m_runner = new EngineRunner(this);
    tmrRestartScript = new QTimer(this);
    tmrRestartScript->setObjectName(QStringLiteral("tmrRestartScript"));
    tmrRestartScript->setInterval(1000);

    QAction *interpret = host->action(QStringLiteral("mnuInterpet"));
    QAction *tokens = host->action(QStringLiteral("VTXTokenMemory"));
    QAction *statistics = host->action(QStringLiteral("VTXScriptStatistics"));
    m_stopMenu = host->action(QStringLiteral("mnuStopInterpreting"));
    m_stopToolBar = host->action(QStringLiteral("VTXStopLocal"));

    connect(interpret, &QAction::triggered, this, [this] {
        Strings::Trace(QStringLiteral("mnuInterpet_Click"));
        interpretCommand(true);
    });
    connect(m_stopMenu, &QAction::triggered, this, [this] {
        Strings::Trace(QStringLiteral("mnuStopInterpreting_Click"));
        VTX_InterpretLocalStop();
    });
    connect(m_stopToolBar, &QAction::triggered, this, [this] {
        Strings::Trace(QStringLiteral("VTXStopLocal_Click"));
        // Only the toolbar Stop cancels a pending restart; the menu Stop just stops the run.
        tmrRestartScript->stop();
        VTX_InterpretLocalStop();
        updateStopActions();
    });
    connect(tokens, &QAction::triggered, this, [this] {
        Strings::Trace(QStringLiteral("VTXTokenMemory_Click"));
        if (Form_Script *script = saveAndBuild())
            VTX_InterpTokenMemory(script);
    });
    connect(statistics, &QAction::triggered, this, [this] {
        Strings::Trace(QStringLiteral("VTXScriptStatistics_Click"));
        VTX_GetScriptStatistics();
    });
    connect(tmrRestartScript, &QTimer::timeout, this, &LocalRun::restartTick);
    for (QAction *action : {interpret, tokens, statistics})
        host->registerLibraryAction(action);

    connect(m_runner, &EngineRunner::output, host->outputWindow(), &OutputWindow::appendOutput);
    // One runner serves both runs and inspections, and a finished result is routed by its job.
    connect(m_runner, &EngineRunner::finished, this, [this](const EngineResult &result) {
        if (result.job == EngineResult::Job::Run)
            runFinished(result);
        else
            inspectionFinished(result);
    });
    host->watchBusy(this, [this](bool busy) {
        updateStopActions();
        // An inspection waiting for the engine starts once the command that held it has let go.
        if (!busy && !m_pending.isEmpty())
            QTimer::singleShot(0, this, &LocalRun::startNextInspection);
    });
    connect(host->outputWindow(), &OutputWindow::lineActivated, this,
            [this](const QString &text) { goToErrorLine(text); });
    updateStopActions();
}

LocalRun::~LocalRun() = default;

bool LocalRun::isRunning() const { return m_runner->isActive() && m_runner->job() == EngineResult::Job::Run; }

QString LocalRun::scriptName(const Form_Script *script) {
    return script->isUntitled() ? script->caption() : QFileInfo(script->filePath()).fileName();
}

QString LocalRun::errorMessage(const QString &scriptName, const vtxhost::ScriptError &error) {
    return QString::fromStdString(vtxhost::DescribeScriptError(scriptName.toStdString(), error));
}

// ---- build ----

vtxhost::KeepFlags LocalRun::buildFlags() const {
    // The three settings strings are trimmed and converted with toInt. Text that is not a number
    // gives 0.
    QString a, b, c;
    Registry::RegistryOpReleaseSettings(a, b, c, 1);
    const bool release = m_main->combo(QStringLiteral("cboBuildSettings"))->currentText() == QLatin1String("Release");
    return vtxhost::KeepFlagsFor(release, a.trimmed().toInt(), b.trimmed().toInt(), c.trimmed().toInt());
}

bool LocalRun::CreateBuildScript(Form_Script *script) {
    Strings::Trace(QStringLiteral("CreateBuildScript"));
    // An untitled script has no file path, so it cannot be built.
    if (!script || script->isUntitled())
        return false;
    const vtxhost::KeepFlags flags = buildFlags();

    const QString builtName = BuiltFilePlace::BuiltFileFor(script->filePath(), Registry::RegistryOpBuildInCache(false, 1));
    if (builtName.isEmpty()) {
        m_main->outputWindow()->clearOutput();
        m_main->outputWindow()->appendLine(QStringLiteral("%1: the folder cannot be written, nor the cache folder %2 made")
                                               .arg(scriptName(script), QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)));
        return false;
    }
    const std::string built = QFile::encodeName(builtName).toStdString();
    m_main->setDownloadableScriptFile(builtName);
    // The tag holds the built file's path. Runs, the token view and the statistics window all read
    // it from there.
    script->setTag(builtName);

    const QByteArray text = script->text().toUtf8();
    vtxhost::BuildResult result;
    {
        // The build holds the engine lock, so it does not overlap other engine work that takes the
        // same mutex.
        std::lock_guard<std::mutex> engine(EngineLock::Mutex());
        result = vtxhost::BuildScript(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), built, flags);
    }
    m_buildWarnings.clear();
    if (result.ok) {
        const QString warning = QString::fromStdString(vtxhost::DroppedBytesWarning());
        // Each dropped line becomes "name:line: warning: ..." and is kept in m_buildWarnings. Runs
        // and token views clear the output and then show these warnings again.
        for (const int32_t line : result.droppedLines)
            m_buildWarnings << QStringLiteral("%1:%2: warning: %3").arg(scriptName(script)).arg(line).arg(warning);
        showBuildWarnings();
        return true;
    }
    OutputWindow *output = m_main->outputWindow();
    output->clearOutput();
    output->appendLine(QStringLiteral("%1: the build into %2 failed: %3")
                           .arg(scriptName(script), builtName, QString::fromStdString(result.message)));
    m_main->showStatusMessage(QStringLiteral("%1 was not built").arg(scriptName(script)), kStatusMessageMs);
    return false;
}

void LocalRun::showBuildWarnings() {
    for (const QString &warning : m_buildWarnings)
        m_main->outputWindow()->appendLine(warning);
}

// The steps run in order and stop at the first failure: the engine is busy, there is no active
// script, the save fails, or the build fails. Error marks are cleared before the build, so a new
// run starts without old marks.
Form_Script *LocalRun::saveAndBuild() {
    if (m_main->isBusy())
        return nullptr;   // the engine is in use; the commands are disabled meanwhile
    Form_Script *script = m_main->activeScript();
    if (!script)
        return nullptr;
    m_main->saveActiveScript();
    if (m_main->lastSaveFailed())
        return nullptr;
    script->clearErrorMarks();
    return CreateBuildScript(script) ? script : nullptr;
}

// ---- run ----

void LocalRun::interpretCommand(bool controllerMode) {
    Form_Script *script = saveAndBuild();
    if (!script)
        return;
    if (controllerMode)
        vtxhost::Library().DLL_SI_SetControllerMode(0);
    VTX_InterpretLocal(script);
}

void LocalRun::VTX_InterpretLocal(Form_Script *script) {
    Strings::Trace(QStringLiteral("VTX_InterpretLocal"));
    // One engine command at a time: a second run would end the first with a memory-range error.
    if (!script || m_runner->isActive() || m_main->isBusy())
        return;
    m_main->outputWindow()->clearOutput();
    showBuildWarnings();
    m_runScript = script;
    m_runName = scriptName(script);
    // The busy state carries a stop callback, so the main window's own cancel reaches
    // VTX_InterpretLocalStop.
    m_main->beginBusy(QStringLiteral("Running %1").arg(m_runName), [this] { VTX_InterpretLocalStop(); });
    m_runner->start(EngineResult::Job::Run, script->tag());
    updateStopActions();
}

void LocalRun::VTX_InterpretLocalStop() {
    Strings::Trace(QStringLiteral("VTX_InterpretLocalStop"));
    if (isRunning())
        m_runner->stop();
}

void LocalRun::runFinished(const EngineResult &result) {
    OutputWindow *output = m_main->outputWindow();
    m_availableStackSize = result.availableStackSize;
    QString status;
    if (result.error) {
        showScriptError(m_runScript, m_runName, *result.error);
        status = result.error->number == kStoppedError
                     ? QStringLiteral("%1 stopped after %2").arg(m_runName, duration(result.elapsedMs))
                     : QStringLiteral("%1 ended with error %2 at line %3")
                           .arg(m_runName)
                           .arg(result.error->number)
                           .arg(result.error->line);
    } else if (result.ok) {
        status = QStringLiteral("%1 finished in %2").arg(m_runName, duration(result.elapsedMs));
    } else {
        const QString why = result.failure.isEmpty() ? QStringLiteral("stopped before it started") : result.failure;
        output->appendLine(QStringLiteral("%1: %2").arg(m_runName, why));
        status = QStringLiteral("%1 did not run").arg(m_runName);
    }
    m_main->showStatusMessage(status, kStatusMessageMs);
    m_runScript = nullptr;
    m_main->endBusy();
    updateStopActions();
}

void LocalRun::showScriptError(Form_Script *script, const QString &scriptName, const vtxhost::ScriptError &error) {
    m_main->outputWindow()->appendLine(errorMessage(scriptName, error));
    // A stop on request is no fault of the line the script was at.
    if (script && error.number != kStoppedError && error.line > 0)
        script->markErrorLine(error.line);
    // restartRequested decides by error number. A restart is then tried every second by
    // restartTick.
    if (restartRequested(error.number)) {
        tmrRestartScript->start();
        updateStopActions();
    }
}

void LocalRun::restartTick() {
    Strings::Trace(QStringLiteral("tmrRestartScript_Timer"));
    // While the engine is in use the restart waits for the next tick.
    if (m_main->isBusy())
        return;
    // The timer stops before the rebuild, so a failed save or build ends the restart instead of
    // repeating it.
    tmrRestartScript->stop();
    updateStopActions();
    if (Form_Script *script = saveAndBuild())
        VTX_InterpretLocal(script);
}

void LocalRun::updateStopActions() {
    const bool running = isRunning();
    m_stopMenu->setEnabled(running);
    // The toolbar Stop stays enabled while a restart is pending, so the user can cancel it.
    m_stopToolBar->setEnabled(running || tmrRestartScript->isActive());
}

// ---- token view and statistics ----

void LocalRun::VTX_InterpTokenMemory(Form_Script *script) {
    Strings::Trace(QStringLiteral("VTX_InterpTokenMemory"));
    if (!script)
        return;
    m_main->outputWindow()->clearOutput();
    showBuildWarnings();
    // The script window may close before the engine answers. The QPointer then becomes null, and
    // showScriptError skips marking the line.
    const QPointer<Form_Script> target = script;
    const QString name = scriptName(script);
    inspect(script->tag(), this, [this, target, name](const EngineResult &result) {
        m_availableStackSize = result.availableStackSize;
        OutputWindow *output = m_main->outputWindow();
        if (!result.tokens.isEmpty()) {
            const QAction *readable = m_main->action(QLatin1String(TokenView::kReadableAction));
            // The Readable action's check state chooses between the decoded token list and the raw
            // token bytes.
            output->appendOutput(readable && readable->isChecked() ? TokenView::ReadableText(result.tokenList)
                                                                   : TokenView::RawText(result.tokens));
            m_main->showStatusMessage(
                QStringLiteral("%1: %2 bytes of tokens").arg(name).arg(result.tokens.size()), kStatusMessageMs);
        }
        if (result.error)
            showScriptError(target, name, *result.error);
        else if (result.tokens.isEmpty())
            output->appendLine(QStringLiteral("%1: %2").arg(name, result.failure));
    });
}

void LocalRun::VTX_GetScriptStatistics() {
    Strings::Trace(QStringLiteral("VTX_GetScriptStatistics"));
    Form_Script *script = saveAndBuild();
    if (!script)
        return;
    auto *stats = new Form_Stats(this, script->tag());
    m_main->showInWorkspace(stats, QSize(760, 460));
}

// Queues the request and tries to start the queue. The return is true when the queue emptied,
// which means this request started, or was dropped because its context was gone. It is false when
// it waits behind a busy engine or earlier requests.
bool LocalRun::inspect(const QString &builtFile, QObject *context, std::function<void(const EngineResult &)> done,
                       EngineResult::Job job) {
    m_pending.append({builtFile, context, std::move(done), job});
    startNextInspection();
    return m_pending.isEmpty();
}

void LocalRun::startNextInspection() {
    // Only one inspection runs at a time, and never during a run or another busy command.
    if (m_main->isBusy() || m_runner->isActive())
        return;
    while (!m_pending.isEmpty()) {
        PendingInspection next = m_pending.takeFirst();
        if (!next.context)
            continue;   // its window has closed
        m_inspecting = std::move(next);
        const bool check = m_inspecting.job == EngineResult::Job::Check;
        m_main->beginBusy((check ? QStringLiteral("Checking %1") : QStringLiteral("Reading %1"))
                              .arg(QFileInfo(m_inspecting.builtFile).fileName()));
        m_runner->start(m_inspecting.job, m_inspecting.builtFile);
        return;
    }
}

void LocalRun::inspectionFinished(const EngineResult &result) {
    // m_inspecting is cleared and the busy state ended before the callback. The callback can
    // therefore queue a new inspection, and the busy watcher can start the next one.
    const PendingInspection finished = std::exchange(m_inspecting, PendingInspection());
    m_main->endBusy();
    if (finished.context && finished.done)
        finished.done(result);
}

// ---- going to an error's line ----

Form_Script *LocalRun::scriptNamed(const QString &name) const {
    for (Form_Script *script : m_main->scripts())
        if (scriptName(script) == name)
            return script;
    return nullptr;
}

void LocalRun::goToErrorLine(const QString &line) {
    // "NAME:LINE: error N: ..." or "NAME:LINE:COLUMN: error N: ...".
    static const QRegularExpression pattern(QStringLiteral("^(.+?):(\\d+)(?::(\\d+))?: error \\d+: "));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return;
    // The name is matched against scriptName of each open script, and the first match wins.
    Form_Script *script = scriptNamed(match.captured(1));
    if (!script)
        return;
    m_main->activateScript(script);
    script->goToLine(match.captured(2).toInt(), match.captured(3).toInt());
}
