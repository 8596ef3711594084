// Form_VTXMain_DiskChanges.cpp - open files another program changed: taken when the window holds no
// edits, else the user chooses; a Save over such a file asks first; files a later start hands over.
#include "Form_VTXMain.h"

#include "Dialogs.h"
#include "Form_Script.h"
#include "OpenFileWatcher.h"
#include "ScriptFile.h"

#include <Qsci/qsciscintilla.h>

#include <QDir>
#include <QFileInfo>
#include <QSet>

void Form_VTXMain::watchFileOf(Form_Script *script, const QString &previousPath) {
    if (!previousPath.isEmpty() && previousPath != script->filePath())
        forgetClosedFiles();
    if (!script->isUntitled())
        m_fileWatch->record(script->filePath());
}

void Form_VTXMain::forgetClosedFiles() {
    QSet<QString> open;
    for (Form_Script *script : scripts())
        open.insert(script->filePath());
    for (const QString &path : m_fileWatch->watched())
        if (!open.contains(path))
            m_fileWatch->forget(path);
}

void Form_VTXMain::reloadFromDisk(Form_Script *script) {
    const ScriptFile::Loaded loaded = ScriptFile::Load(script->filePath());
    if (!loaded.ok)
        return;   // removed or unreadable for now: the window keeps its text
    int line = 0, column = 0;
    script->editor()->getCursorPosition(&line, &column);
    script->setText(loaded.text);
    script->setFile(script->filePath(), loaded.encoding);
    script->editor()->setCursorPosition(qMin(line, script->editor()->lines() - 1), 0);
    m_fileWatch->record(script->filePath());
}

void Form_VTXMain::fileChangedOnDisk(const QString &path) {
    // This program's own write in progress; the file is recorded again when it ends.
    if (isSavingInBackground() && m_backgroundSave->path() == path)
        return;
    for (Form_Script *script : scripts()) {
        if (script->filePath() != path)
            continue;
        if (!QFileInfo(path).isFile())
            return;   // removed: the window keeps the text, a Save writes it again
        if (!script->isModified()) {
            reloadFromDisk(script);
            return;
        }
        activateScript(script);
        const auto answer = Dialogs::Message(
            this, QMessageBox::Question,
            QStringLiteral("%1 was changed by another program.\n\nKeep the edits of this window? Yes keeps them; "
                           "No loads the file as it is now.")
                .arg(QDir::toNativeSeparators(path)),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer == QMessageBox::No)
            reloadFromDisk(script);
        else
            m_fileWatch->record(path);   // the user has seen that version: the next Save replaces it
        return;
    }
}

bool Form_VTXMain::confirmSaveOverChange(Form_Script *script, const QString &path) {
    if (path != script->filePath() || !m_fileWatch->changedSinceRecorded(path))
        return true;
    const auto answer = Dialogs::Message(
        this, QMessageBox::Question,
        QStringLiteral("%1 was changed by another program since it was read.\n\nReplace it with the text of "
                       "this window?")
            .arg(QDir::toNativeSeparators(path)),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

void Form_VTXMain::openHandedOverFiles(const QStringList &paths) {
    openFiles(paths);
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}
