// Form_VTXMain_Documents.cpp - new, open, save, save as, close and print of script windows; the
// workspace list; recent files and the scripts reopened at start.
#include "Form_VTXMain.h"

#include "Dialogs.h"
#include "Form_Script.h"
#include "Icons.h"
#include "Registry.h"
#include "ScriptFile.h"
#include "Strings.h"

#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

namespace {

constexpr int kRecentFiles = 8;

QString defaultWorkspacePath() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString folderOf(const QString &path) { return QFileInfo(path).absolutePath(); }

bool samePath(const QString &a, const QString &b) {
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

} // namespace

// ---- windows ----

Form_Script *Form_VTXMain::activeScript() const {
    // Returns null when no sub-window is current, or when the current one holds something other
    // than a script, such as a window placed with showInWorkspace.
    QMdiSubWindow *window = m_mdiArea->currentSubWindow();
    return window ? qobject_cast<Form_Script *>(window->widget()) : nullptr;
}

// Only sub-windows that hold a Form_Script are listed, in the order they were created, so other
// workspace windows never appear here.
QList<Form_Script *> Form_VTXMain::scripts() const {
    QList<Form_Script *> list;
    for (QMdiSubWindow *window : m_mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto *script = qobject_cast<Form_Script *>(window->widget()))
            list << script;
    return list;
}

// A linear search over all sub-windows; returns null when the script is not in the MDI area.
QMdiSubWindow *Form_VTXMain::subWindowOf(Form_Script *script) const {
    for (QMdiSubWindow *window : m_mdiArea->subWindowList())
        if (window->widget() == script)
            return window;
    return nullptr;
}

// A minimized window is restored first so that activating it also shows it; focus then goes to the
// editor. Nothing happens for a script without a sub-window.
void Form_VTXMain::activateScript(Form_Script *script) {
    if (QMdiSubWindow *window = subWindowOf(script)) {
        if (window->isMinimized())
            window->showNormal();
        m_mdiArea->setActiveSubWindow(window);
        script->editor()->setFocus();
    }
}

Form_Script *Form_VTXMain::NewScriptWindow(const QString &prefix) {
    Strings::Trace(QStringLiteral("NewScriptWindow"));
    // The counter is incremented on every call and never decremented, so closing "Script 3" does
    // not free its number for the next window.
    ++m_untitledCounter;
    auto *script = new Form_Script(this);
    script->setCaption(prefix + ' ' + QString::number(m_untitledCounter));
    connect(script, &Form_Script::captionChanged, this, &Form_VTXMain::updateWorkspaceEntry);
    // At destroyed only the QObject part is left, so entries are matched by pointer and not by
    // qobject_cast. The loop runs backwards so that taking an item does not shift the indices
    // still to be visited.
    connect(script, &QObject::destroyed, this, [this](QObject *object) {
        // Remove the entry of the window that went away.
        for (int i = tvRes->topLevelItemCount() - 1; i >= 0; --i)
            if (tvRes->topLevelItem(i)->data(0, Qt::UserRole).value<QObject *>() == object)
                delete tvRes->takeTopLevelItem(i);
        updateEditActions();
        // Deferred to the event loop, so that the list of scripts it builds is taken after this
        // closing has finished.
        QTimer::singleShot(0, this, &Form_VTXMain::forgetClosedFiles);
    });
    QMdiSubWindow *window = m_mdiArea->addSubWindow(script);
    window->setWindowIcon(Icons::get(QStringLiteral("Leaf")));
    // Each new window a little below and to the right of the one before, inside the area.
    const QSize area = m_mdiArea->viewport()->size();
    // Three quarters of the viewport, but at least 420 by 300: a 800x600 viewport gives 600x450, a
    // 400x300 one gives 420x300.
    window->resize(qMax(420, area.width() * 3 / 4), qMax(300, area.height() * 3 / 4));
    // The count already includes the new window, so the first sits at 0,0, the second at 24,24,
    // and the ninth starts again at 0,0.
    const int step = 24 * ((m_mdiArea->subWindowList().size() - 1) % 8);
    window->move(step, step);
    addWorkspaceEntry(script);
    script->show();
    m_mdiArea->setActiveSubWindow(window);
    script->ApplyFormatting();
    return script;
}

// ---- workspace list ----

QTreeWidgetItem *Form_VTXMain::workspaceEntry(Form_Script *script) const {
    // Entries are found by the script pointer stored under Qt::UserRole in addWorkspaceEntry;
    // returns null when the script has none.
    for (int i = 0; i < tvRes->topLevelItemCount(); ++i)
        if (tvRes->topLevelItem(i)->data(0, Qt::UserRole).value<QObject *>() == script)
            return tvRes->topLevelItem(i);
    return nullptr;
}

void Form_VTXMain::addWorkspaceEntry(Form_Script *script) {
    auto *item = new QTreeWidgetItem(tvRes);
    item->setIcon(0, Icons::get(QStringLiteral("Leaf")));
    // The same pointer is read back by the click handler of the workspace tree and by the
    // destroyed handler in NewScriptWindow.
    item->setData(0, Qt::UserRole, QVariant::fromValue<QObject *>(script));
    updateWorkspaceEntry(script);
}

void Form_VTXMain::updateWorkspaceEntry(Form_Script *script) {
    // Caption changes of a window without an entry are ignored.
    QTreeWidgetItem *item = workspaceEntry(script);
    if (!item)
        return;
    // An untitled window stands for a file of its caption in the workspace folder.
    const QString text = script->isUntitled() ? QDir(workspacePath()).filePath(script->caption())
                                              : QDir::toNativeSeparators(script->filePath());
    item->setText(0, text);
    item->setToolTip(0, text);
}


QString Form_VTXMain::workspacePath() const {
    // Reads the stored folder, falling back to Documents or home; setWorkspacePath goes through
    // the same call with 0 and the folder to store.
    return Registry::RegistryOpWorkSpacePath(defaultWorkspacePath(), 1);
}

void Form_VTXMain::setWorkspacePath(const QString &folder) { Registry::RegistryOpWorkSpacePath(folder, 0); }

// A caption for a file name: the name itself, or "a 1.sc" when another window shows "a.sc".
QString Form_VTXMain::uniqueCaption(const QString &name, Form_Script *except) const {
    // Only the first other window with the same caption counts; the window being renamed is
    // skipped, so it is never numbered against its own caption.
    for (Form_Script *other : scripts()) {
        if (other == except || other->caption() != name)
            continue;
        // The counter is shared by all names and never reset: with it at 0, "a.sc" becomes "a
        // 1.sc", and a later clash on "notes" gives "notes 2".
        int &counter = const_cast<Form_VTXMain *>(this)->m_duplicateCounter;
        ++counter;
        if (name.endsWith(QLatin1String(".sc")))
            return name.left(name.size() - 3) + ' ' + QString::number(counter) + QStringLiteral(".sc");
        return name + ' ' + QString::number(counter);
    }
    return name;
}

// ---- open ----

QString Form_VTXMain::chooseFile(int kind, const QString &caption) {
    Dialogs::FileRequest request;
    request.kind = static_cast<Dialogs::FileKind>(kind);
    request.caption = caption;
    request.folder = workspacePath();
    request.filter = Dialogs::ScriptFilter();
    // The dialog opens in the workspace folder with the script filter; callers treat an empty
    // result as no file chosen.
    return Dialogs::FileName(this, request);
}

void Form_VTXMain::fileOpen() {
    Strings::Trace(QStringLiteral("mnuFileOpen_Click"));
    const QString path = chooseFile(static_cast<int>(Dialogs::FileKind::Open), QStringLiteral("Open"));
    if (!path.isEmpty())
        openFile(path);
}

Form_Script *Form_VTXMain::openFile(const QString &chosen) {
    Strings::Trace(QStringLiteral("OpenScriptFile"));
    // Made absolute first, so the comparison below and the path stored in the window do not depend
    // on the current directory.
    const QString path = QFileInfo(chosen).absoluteFilePath();
    for (Form_Script *script : scripts()) {
        // A file already open is only brought forward; its text is not read again from disk.
        if (!script->isUntitled() && samePath(script->filePath(), path)) {
            activateScript(script);
            return script;
        }
    }
    const ScriptFile::Loaded loaded = ScriptFile::Load(path);
    if (!loaded.ok) {
        Dialogs::Message(this, QMessageBox::Warning,
                         QStringLiteral("Cannot open %1\n\n%2").arg(QDir::toNativeSeparators(path), loaded.error));
        return nullptr;
    }
    // The file goes into the active untitled window when that holds nothing to keep; otherwise
    // into a new window, so it never replaces a document with a name or unsaved edits.
    Form_Script *target = activeScript();
    if (target && target->isUntitled() && target->isModified()) {
        // The user may save the untitled text under a name, which keeps it in its own window, or
        // discard it. Cancel stops the open altogether.
        if (!maybeSave(target))
            return nullptr;
        if (target->isUntitled() && target->isModified())   // kept as it is: Discard was chosen
            target->setModified(false);
    }
    if (!target || !target->isUntitled())
        target = NewScriptWindow(QStringLiteral("Script "));

    // Remembers the file's folder, so the next file dialog starts there.
    setWorkspacePath(folderOf(path));
    // The old path goes to watchFileOf, which drops the watch on a file no window shows any more.
    const QString previous = target->filePath();
    target->setText(loaded.text);
    target->setFile(path, loaded.encoding);
    watchFileOf(target, previous);
    target->setTag(QStringLiteral("Debug"));
    // Made unique against the other windows only, so loading into the same untitled window does
    // not clash with its own old caption.
    target->setCaption(uniqueCaption(QFileInfo(path).fileName(), target));
    updateWorkspaceEntry(target);
    addRecentFile(path);
    // Reformats every script window and redraws the background, not only the new one.
    Form_FormatObj_DoApplyFormattingToScript();
    activateScript(target);
    return target;
}

// No file is set on the window, so it stays untitled: Save asks for a name, the example is neither
// watched nor added to recent files, and the workspace folder is unchanged.
Form_Script *Form_VTXMain::openExample(const QString &path) {
    const ScriptFile::Loaded loaded = ScriptFile::Load(path);
    if (!loaded.ok) {
        Dialogs::Message(this, QMessageBox::Warning,
                         QStringLiteral("Cannot open %1\n\n%2").arg(QDir::toNativeSeparators(path), loaded.error));
        return nullptr;
    }
    Form_Script *script = NewScriptWindow(QStringLiteral("Script "));
    script->setText(loaded.text);
    script->setCaption(uniqueCaption(QFileInfo(path).fileName(), script));
    updateWorkspaceEntry(script);
    Form_FormatObj_DoApplyFormattingToScript();
    activateScript(script);
    return script;
}

// ---- save ----

bool Form_VTXMain::saveActiveScript(bool background) {
    Strings::Trace(QStringLiteral("mnuFileSave_Click"));
    Form_Script *script = activeScript();
    if (!script) {
        Dialogs::Message(this, QMessageBox::Warning, QStringLiteral("Error Saving File"));
        // sSaveAsError is -1 on every failing path of the save functions, so callers can read it
        // after a false result.
        sSaveAsError = -1;
        return false;
    }
    return saveScript(script, background);
}

bool Form_VTXMain::saveScript(Form_Script *script, bool background) {
    // Refused while a background write runs, and reported in the status bar by noSaveRunning.
    if (!noSaveRunning()) {
        sSaveAsError = -1;
        return false;
    }
    QString path = script->filePath();
    if (script->isUntitled()) {
        activateScript(script);
        path = chooseFile(static_cast<int>(Dialogs::FileKind::Save), QStringLiteral("Save"));
        if (path.isEmpty()) {
            Dialogs::Message(this, QMessageBox::Warning, QStringLiteral("Error Saving File"));
            sSaveAsError = -1;
            return false;
        }
        path = QFileInfo(path).absoluteFilePath();
    }
    // Only a window that already has a file is checked; a path just chosen for an untitled window
    // skips this. confirmSaveOverChange also passes any path other than the window's own.
    if (!script->isUntitled() && !confirmSaveOverChange(script, path)) {
        sSaveAsError = -1;
        return false;
    }
    const QString text = script->text();
    // The worker is used only when asked for and the text is longer than the threshold. True here
    // means only that the write started; its result arrives in backgroundSaveEnded.
    if (background && text.size() > BackgroundSave::kAboveCharacters)
        return saveInBackground(script, text, path, script->isUntitled());
    QString error, note;
    // -1 means failure. Any other result is kept in sSaveAsError, and an optional note is shown in
    // the status bar.
    sSaveAsError = ScriptFile::SaveScriptFile(text, path, script->encoding(), &error, &note);
    if (sSaveAsError == -1) {
        Dialogs::Message(this, QMessageBox::Warning,
                         QStringLiteral("Error Saving File\n\n%1: %2").arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    if (!note.isEmpty())
        statusBar()->showMessage(note);
    // The isUntitled argument is evaluated before adoptSavedFile sets the file, so it tells
    // whether the window had no name before this save.
    adoptSavedFile(script, path, script->isUntitled());
    script->setModified(false);
    return true;
}

// The window keeps its encoding. The caption is rebuilt only for a new name, so a plain Save keeps
// a numbered caption such as "a 1.sc".
void Form_VTXMain::adoptSavedFile(Form_Script *script, const QString &path, bool newName) {
    const QString previous = script->filePath();
    script->setFile(path, script->encoding());
    watchFileOf(script, previous);
    setWorkspacePath(folderOf(path));
    if (newName) {
        script->setCaption(uniqueCaption(QFileInfo(path).fileName(), script));
        Form_FormatObj_DoApplyFormattingToScript();
    }
    updateWorkspaceEntry(script);
    addRecentFile(path);
}

bool Form_VTXMain::saveScriptAs(Form_Script *script, bool background) {
    Strings::Trace(QStringLiteral("mnuFileSaveAs_Click"));
    // Save As always asks for a path and does not run confirmSaveOverChange, even for the window's
    // own file.
    if (!noSaveRunning())
        return false;
    activateScript(script);
    QString path = chooseFile(static_cast<int>(Dialogs::FileKind::Save), QStringLiteral("Save As"));
    if (path.isEmpty()) {
        Dialogs::Message(this, QMessageBox::Warning, QStringLiteral("Error saving script file"));
        return false;
    }
    path = QFileInfo(path).absoluteFilePath();
    const QString text = script->text();
    if (background && text.size() > BackgroundSave::kAboveCharacters)
        return saveInBackground(script, text, path, true);
    QString error;
    const int result = ScriptFile::SaveScriptFile(text, path, script->encoding(), &error);
    if (result == -1) {
        // The window keeps its name: nothing was written under the new one.
        Dialogs::Message(this, QMessageBox::Warning,
                         QStringLiteral("Error saving script file\n\n%1: %2").arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    sSaveAsError = result;
    adoptSavedFile(script, path, true);
    script->setModified(false);
    return true;
}

// ---- close ----

void Form_VTXMain::fileClose() {
    Strings::Trace(QStringLiteral("mnuFileClose_Click"));
    Form_Script *script = activeScript();
    if (!script)
        return;
    // The window is written before closing even when it holds no edits, and an untitled one asks
    // for a name; a failed or cancelled save keeps it open.
    if (!saveScript(script))
        return;
    // Marked only after the save succeeded, then its sub-window is closed.
    script->setCloseConfirmed(true);
    if (QMdiSubWindow *window = subWindowOf(script))
        window->close();
}

// ---- print ----

void Form_VTXMain::printScript(Form_Script *script, QPrinter &printer) {
    // The dialog may hand over a plain QPrinter; only a QsciPrinter can lay out the editor's text,
    // so the settings are copied onto a local one.
    QsciPrinter *sciPrinter = dynamic_cast<QsciPrinter *>(&printer);
    QsciPrinter local;
    if (!sciPrinter) {
        // Carry the chosen printer's settings over to a printer that can lay out the editor's text.
        local.setOutputFormat(printer.outputFormat());
        local.setOutputFileName(printer.outputFileName());
        local.setPrinterName(printer.printerName());
        local.setPageLayout(printer.pageLayout());
        local.setPrintRange(printer.printRange());
        local.setFromTo(printer.fromPage(), printer.toPage());
        sciPrinter = &local;
    }
    sciPrinter->setDocName(script->caption());
    // Long lines wrap at word boundaries instead of being cut at the page edge.
    sciPrinter->setWrapMode(QsciScintilla::WrapWord);
    if (printer.printRange() == QPrinter::Selection && script->editor()->hasSelectedText()) {
        int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
        // Only whole lines are printed, from the first to the last selected line; the selected
        // columns are ignored.
        script->editor()->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        sciPrinter->printRange(script->editor(), lineFrom, lineTo);
    } else {
        sciPrinter->printRange(script->editor());
    }
}

void Form_VTXMain::filePrint() {
    Strings::Trace(QStringLiteral("mnuFilePrint_Click"));
    Form_Script *script = activeScript();
    if (!script)
        return;
    // m_printer is shared with Page Setup, so the page layout chosen there carries over to
    // printing.
    QPrintDialog dialog(m_printer, this);
    dialog.setWindowTitle(QStringLiteral("Print"));
    // Page ranges are never offered. Selection is offered, and preset, only when the editor has
    // selected text.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (script->editor()->hasSelectedText()) {
        dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
        m_printer->setPrintRange(QPrinter::Selection);
    } else {
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        m_printer->setPrintRange(QPrinter::AllPages);
    }
    if (dialog.exec() == QDialog::Accepted)
        printScript(script, *m_printer);
}

void Form_VTXMain::filePageSetup() {
    Strings::Trace(QStringLiteral("mnuFilePageSetup_Click"));
    // Edits m_printer in place; the next Print uses it.
    QPageSetupDialog dialog(m_printer, this);
    dialog.setWindowTitle(QStringLiteral("Page Setup"));
    dialog.exec();
}

// ---- recent files and the session ----

QStringList Form_VTXMain::recentFiles() const {
    // The stored list is cut to the menu's length: a settings file edited by hand may hold any number.
    return Registry::GetAppSettingString(QStringLiteral("RecentFiles")).split('\n', Qt::SkipEmptyParts).mid(0, kRecentFiles);
}

void Form_VTXMain::addRecentFile(const QString &path) {
    // The path is matched exactly, so it moves to the top: [b, a] plus a gives [a, b]. Two
    // spellings of one file stay separate entries.
    QStringList files = recentFiles();
    files.removeAll(path);
    files.prepend(path);
    // recentFiles already holds at most 8, so after the prepend at most one entry is dropped.
    while (files.size() > kRecentFiles)
        files.removeLast();
    Registry::SaveAppSettingString(QStringLiteral("RecentFiles"), files.join('\n'));
}

void Form_VTXMain::trimStoredRecentFiles() {
    // Every stored setting rewrites the whole settings file, so an overlong list left there would
    // slow each of them down.
    const QString stored = Registry::GetAppSettingString(QStringLiteral("RecentFiles"));
    // Cutting also drops empty lines. A stored list of 12 is rewritten as its first 8, and an
    // unchanged list is not written at all.
    const QString kept = recentFiles().join('\n');
    if (stored != kept)
        Registry::SaveAppSettingString(QStringLiteral("RecentFiles"), kept);
}

void Form_VTXMain::updateRecentMenu() {
    // The menu is rebuilt from the stored list each time, and disabled when that list is empty.
    m_recentMenu->clear();
    const QStringList files = recentFiles();
    m_recentMenu->setEnabled(!files.isEmpty());
    int number = 0;
    for (const QString &file : files) {
        ++number;
        // "&1" to "&8" make the numbers keyboard accelerators. Each action captures its own copy
        // of the path.
        QAction *entry = m_recentMenu->addAction(QStringLiteral("&%1 %2").arg(number).arg(QDir::toNativeSeparators(file)));
        connect(entry, &QAction::triggered, this, [this, file] { openFile(file); });
    }
}

void Form_VTXMain::storeSession() {
    QStringList open;
    // Only windows with a file are kept, in creation order; untitled text is not stored.
    for (Form_Script *script : scripts())
        if (!script->isUntitled())
            open << script->filePath();
    Registry::SaveAppSettingString(QStringLiteral("OpenScripts"), open.join('\n'));
}

void Form_VTXMain::restoreSession() {
    const QStringList open = Registry::GetAppSettingString(QStringLiteral("OpenScripts")).split('\n', Qt::SkipEmptyParts);
    // Files that no longer exist are skipped without a message, and openFile ignores paths already
    // open.
    for (const QString &path : open)
        if (QFileInfo(path).isFile())
            openFile(path);
}
