// local_run_support.cpp - shared steps of the local run and statistics tests.
#include "local_run_support.h"

#include "Form_Script.h"
#include "LocalRun.h"

#include <QAction>
#include <QProcess>

namespace idetest {

Form_Script *OpenScript(Form_VTXMain *main, const Session &session, const QString &name, const QByteArray &source) {
    // The file is written first, and a failed write is fatal. The returned form is whatever
    // openFile gives for that path.
    return main->openFile(session.write(name, source));
}

LocalRun *LocalRunOf(Form_VTXMain *main) { return main->findChild<LocalRun *>(); }

bool TriggerAndWait(Form_VTXMain *main, const QString &action, int timeoutMs) {
    main->action(action)->trigger();
    // Returns false when the main window is still busy after timeoutMs.
    return QTest::qWaitFor([main] { return !main->isBusy(); }, timeoutMs);
}

QString VtxTool(const QStringList &arguments) {
    QProcess tool;
    tool.start(QStringLiteral(VTX_BINARY_DIR "/tools/vtx/vtx"), arguments);
    // A timeout after 30 seconds, a crash or a non-zero exit code all give an empty string, so an
    // empty result marks failure.
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return QString();
    return QString::fromUtf8(tool.readAllStandardOutput());
}

} // namespace idetest
