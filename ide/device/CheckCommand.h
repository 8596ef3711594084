// CheckCommand.h - Run > Check Script: the engine's check of the whole active script, as the
// command-line tool's `check` does it (every function body read once, nothing run), on the text in
// the editor as it stands (saved or not). Every error goes to the output window as
// "NAME.sc:LINE:COLUMN: error N: meaning: 'subject'" and its line is marked in the editor.
//
// The check needs the engine, so it waits its turn like the token view (LocalRun::inspect).
#pragma once

#include "EngineRunner.h"

#include <QObject>
#include <QPointer>

#include <memory>

class ControllerHost;
class Form_Script;
class LocalRun;
class QTemporaryDir;

class CheckCommand : public QObject {
    Q_OBJECT
public:
    CheckCommand(ControllerHost *host, LocalRun *run);
    ~CheckCommand() override;

    // Checks the active script; nothing when there is none.
    void check();

private:
    void finished(const EngineResult &result);

    ControllerHost *m_host;
    LocalRun *m_run;
    std::unique_ptr<QTemporaryDir> m_folder;   // the built file of the check in progress
    QPointer<Form_Script> m_script;
    QString m_name;
    QStringList m_warnings;
};
