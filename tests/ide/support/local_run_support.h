// local_run_support.h - what the tests of the local run and the statistics window share: scripts
// opened from files, commands run to their end, and the command-line tool as a second opinion.
#pragma once

#include "Form_VTXMain.h"
#include "ide_fixture.h"

#include <QString>
#include <QStringList>

class Form_Script;
class LocalRun;

namespace idetest {

// Writes `source` as NAME in the session's folder and opens it in the main window.
Form_Script *OpenScript(Form_VTXMain *main, const Session &session, const QString &name, const QByteArray &source);

// The main window's local run commands.
LocalRun *LocalRunOf(Form_VTXMain *main);

// Triggers a shared action and waits until the engine command it started has ended.
bool TriggerAndWait(Form_VTXMain *main, const QString &action, int timeoutMs = 20000);

// Runs the command-line tool `vtx` with the arguments; its standard output, or "" on failure.
QString VtxTool(const QStringList &arguments);

} // namespace idetest
