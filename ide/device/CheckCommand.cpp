// CheckCommand.cpp - the check of the active script.
#include "CheckCommand.h"

#include "ControllerHost.h"
#include "EngineLock.h"
#include "Form_Script.h"
#include "LocalRun.h"
#include "OutputWindow.h"
#include "Strings.h"

#include <QAction>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>

namespace {
// Ten seconds, used for every status-bar message the check shows.
constexpr int kStatusMessageMs = 10000;
QString qs(const std::string &text) { return QString::fromStdString(text); }
} // namespace

// Parented to the host window, so it lives as long as that window. With no mnuCheckScript action
// nothing is connected, and check() runs only when called directly.
CheckCommand::CheckCommand(ControllerHost *host, LocalRun *run) : QObject(host->hostWindow()), m_host(host), m_run(run) {
    setObjectName(QStringLiteral("CheckCommand"));
    if (QAction *action = host->action(QStringLiteral("mnuCheckScript"))) {
        connect(action, &QAction::triggered, this, [this] {
            Strings::Trace(QStringLiteral("mnuCheckScript_Click"));
            check();
        });
        host->registerLibraryAction(action);
    }
}

CheckCommand::~CheckCommand() = default;

void CheckCommand::check() {
    Form_Script *script = m_host->activeScript();
    if (!script || m_folder)
        return;   // none, or a check already waits for the engine
    OutputWindow *output = m_host->outputWindow();
    output->clearOutput();
    script->clearErrorMarks();
    // Kept for finished(). The QPointer becomes null if the editor is closed while the engine
    // works, and then no lines are marked.
    m_script = script;
    m_name = LocalRun::scriptName(script);
    // Built into a folder of its own: the check leaves nothing beside the script and needs no save.
    auto folder = std::make_unique<QTemporaryDir>();
    const QString built = folder->filePath(QStringLiteral("check.scir"));
    const QByteArray text = script->text().toUtf8();
    // The failure reported when the temporary folder is not valid; otherwise the build's own
    // result replaces it.
    vtxhost::BuildResult build{false, "no temporary folder can be made", {}};
    if (folder->isValid()) {
        // The engine lock is held only for the build; inspect then waits for the engine on its
        // own.
        std::lock_guard<std::mutex> engine(EngineLock::Mutex());
        build = vtxhost::BuildScript(std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                                     QFile::encodeName(built).toStdString(), m_run->buildFlags());
    }
    // On failure `folder` goes out of scope, QTemporaryDir removes it, and m_folder stays empty,
    // so the next check is not blocked.
    if (!build.ok) {
        output->appendLine(QStringLiteral("%1: the build failed: %2").arg(m_name, qs(build.message)));
        m_host->showStatusMessage(QStringLiteral("%1 was not checked").arg(m_name), kStatusMessageMs);
        return;
    }
    m_warnings.clear();
    const QString warning = qs(vtxhost::DroppedBytesWarning());
    // One warning for each line that lost bytes, e.g. "test.sc:12: warning: ...", held until
    // finished() shows it ahead of the engine's errors.
    for (const int32_t line : build.droppedLines)
        m_warnings << QStringLiteral("%1:%2: warning: %3").arg(m_name).arg(line).arg(warning);
    // Set only after a successful build, so a non-null m_folder means an inspect is outstanding.
    m_folder = std::move(folder);
    m_run->inspect(built, this, [this](const EngineResult &result) { finished(result); }, EngineResult::Job::Check);
}

void CheckCommand::finished(const EngineResult &result) {
    // Removing the folder deletes the built file and lets check() run again.
    m_folder.reset();
    OutputWindow *output = m_host->outputWindow();
    for (const QString &warning : std::as_const(m_warnings))
        output->appendLine(warning);
    for (const vtxhost::ScriptError &error : result.checkErrors) {
        output->appendLine(LocalRun::errorMessage(m_name, error));
        // Errors with no line (0 or below) are listed but mark nothing.
        if (m_script && error.line > 0)
            m_script->markErrorLine(error.line);
    }
    QString status;
    if (result.ok) {
        output->appendLine(QStringLiteral("%1: no errors found").arg(m_name));
        status = QStringLiteral("%1: no errors found").arg(m_name);
    } else if (!result.checkErrors.empty()) {
        status = QStringLiteral("%1: %2 error(s) found").arg(m_name).arg(result.checkErrors.size());
    } else {
        output->appendLine(QStringLiteral("%1: %2").arg(m_name, result.failure));
        status = QStringLiteral("%1 was not checked").arg(m_name);
    }
    m_host->showStatusMessage(status, kStatusMessageMs);
}
