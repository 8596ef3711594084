// Form_VTXMain_BackgroundSave.cpp - a large script written on a worker: the window busy meanwhile,
// the document marked saved only when the write succeeded and the text is still the one written.
#include "Form_VTXMain.h"

#include "Dialogs.h"
#include "Form_Script.h"

#include <QDir>
#include <QFileInfo>
#include <QStatusBar>

bool Form_VTXMain::isSavingInBackground() const { return m_backgroundSave && m_backgroundSave->running(); }

bool Form_VTXMain::noSaveRunning() {
    if (!isSavingInBackground())
        return true;
    // Two writers of one file would interleave; a second save waits its turn.
    statusBar()->showMessage(QStringLiteral("%1 is still being saved; save again when it is done.")
                                 .arg(QFileInfo(m_backgroundSave->path()).fileName()));
    return false;
}

bool Form_VTXMain::saveInBackground(Form_Script *script, const QString &text, const QString &path, bool newName) {
    if (!m_backgroundSave) {
        m_backgroundSave = new BackgroundSave(this);
        connect(m_backgroundSave, &BackgroundSave::finished, this, &Form_VTXMain::backgroundSaveEnded);
    }
    // A save during a local run leaves the run's busy state to the run.
    m_saveInFlight = {script, script->revision(), newName, !m_busy};
    m_backgroundSave->start(text, path, script->encoding());
    sSaveAsError = 0;
    if (m_saveInFlight.ownsBusy)
        beginBusy(QStringLiteral("Saving %1").arg(QFileInfo(path).fileName()));
    return true;
}

void Form_VTXMain::backgroundSaveEnded(const QString &path, const BackgroundSave::Outcome &outcome) {
    const SaveInFlight saved = m_saveInFlight;
    m_saveInFlight = {};
    sSaveAsError = outcome.result;
    // A close asked for during the write goes on only after a write that succeeded.
    const bool closeAfter = m_closeRequested;
    m_closeRequested = false;
    if (saved.ownsBusy)
        endBusy();
    if (outcome.result == -1) {
        // The window keeps its text and its name, still modified: nothing is lost.
        Dialogs::Message(this, QMessageBox::Warning,
                         QStringLiteral("Error Saving File\n\n%1: %2").arg(QDir::toNativeSeparators(path), outcome.error));
        return;
    }
    if (saved.script) {
        adoptSavedFile(saved.script, path, saved.newName);
        // Edits made during the write are not on disk: such a window stays modified.
        if (saved.script->revision() == saved.revision)
            saved.script->setModified(false);
    }
    statusBar()->showMessage(outcome.note.isEmpty() ? QStringLiteral("Saved %1").arg(QDir::toNativeSeparators(path))
                                                    : outcome.note);
    if (closeAfter && m_busy)
        m_closeRequested = true;   // a local run still holds the window: closing follows its end
    else if (closeAfter)
        close();
}
