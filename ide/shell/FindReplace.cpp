// FindReplace.cpp - the main window's find and replace commands.
#include "FindReplace.h"

#include "Dialogs.h"
#include "Form_Script.h"
#include "Form_VTXFind.h"
#include "Form_VTXMain.h"
#include "Strings.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QLineEdit>

using namespace ScriptSearch;

namespace {

Range selectionOf(QsciScintilla *editor) { return {SelectionStart(editor), SelectionEnd(editor)}; }

bool same(const Range &a, const Range &b) { return a.start == b.start && a.end == b.end; }

} // namespace

FindReplace::FindReplace(Form_VTXMain *main) : QObject(main), m_main(main) {
    setObjectName(QStringLiteral("Form_VTXFindObj"));
    m_dialog = new Form_VTXFind(main);
    m_dialog->setMode(0);
    connect(m_dialog, &Form_VTXFind::DoFind, this, &FindReplace::Form_VTXFindObj_DoFind);
    connect(m_dialog, &Form_VTXFind::DoReplace, this, &FindReplace::Form_VTXFindObj_DoReplace);

    // Find, Find Next and the toolbar's Find all open the dialog in find mode, and all three are
    // enabled here.
    for (const char *name : {"mnuEditFind", "mnuEditFindNext", "tbFind"}) {
        QAction *action = main->action(QLatin1String(name));
        connect(action, &QAction::triggered, this, &FindReplace::showFind);
        action->setEnabled(true);
    }
    QAction *replace = main->action(QStringLiteral("mnuEditReplace"));
    connect(replace, &QAction::triggered, this, &FindReplace::showReplace);
    replace->setEnabled(true);
    // Enter in the toolbar's find box is the toolbar's Find.
    if (auto *box = main->findChild<QLineEdit *>(QStringLiteral("txtFind")))
        connect(box, &QLineEdit::returnPressed, main->action(QStringLiteral("tbFind")), &QAction::trigger);
}

void FindReplace::showDialog(qint32 mode) {
    m_dialog->setMode(mode);
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

void FindReplace::showFind() {
    Strings::Trace(QStringLiteral("mnuEditFind_Click"));
    Form_Script *script = m_main->activeScript();
    if (!script)
        return;
    // A non-empty selection takes precedence over the toolbar's find box; whichever is used goes
    // into the dialog's history.
    const QString selected = script->editor()->selectedText();
    const auto *box = m_main->findChild<QLineEdit *>(QStringLiteral("txtFind"));
    if (!selected.isEmpty())
        m_dialog->AddFindHistory(selected);
    else if (box && !box->text().isEmpty())
        m_dialog->AddFindHistory(box->text());
    showDialog(0);
}

void FindReplace::showReplace() {
    Strings::Trace(QStringLiteral("mnuEditReplace_Click"));
    if (m_main->activeScript())
        showDialog(1);
}

// For example, in a 100-character text with the last match [10,12] selected, the next search
// covers [12,100]; once the end has been reported and the selection is unchanged, it covers
// [0,100].
Range FindReplace::searchRange(QsciScintilla *editor, bool bSelection) {
    const Range selection = selectionOf(editor);
    const bool sameEditor = m_editor == editor;
    const bool atLastMatch = sameEditor && m_lastMatch.found() && same(selection, m_lastMatch);
    const bool restart = sameEditor && m_finishedAt.found() && same(selection, m_finishedAt);
    // Searching outside selection mode drops any scope kept from before.
    if (!bSelection) {
        m_scope = {};
        return {restart ? 0 : selection.end, Length(editor)};
    }
    // The scope is the selection a search in it began with; it lasts while the selection is the
    // last match found (or where the end was reported).
    if (!m_scope.found() || !(atLastMatch || restart))
        m_scope = selection;
    // For example, with the scope [20,80] and the last match [30,33] selected, the search covers
    // [33,80]; a new scope, or a restart after the end was reported, covers the whole scope from
    // its start.
    return {atLastMatch && !restart ? selection.end : m_scope.start, m_scope.end};
}

void FindReplace::reportFinished(QsciScintilla *editor) {
    m_editor = editor;
    // Keeping the selection at which the end was reported lets the next search in the same editor
    // start at the top if the user has not moved it.
    m_finishedAt = selectionOf(editor);
    Dialogs::Message(m_main, QMessageBox::Information, kFinishedMessage);
}

bool FindReplace::findAndSelect(QsciScintilla *editor, const QString &what, qint32 options, const Range &range) {
    const Range match = FindText(editor, what, options, range.start, range.end);
    if (!match.found()) {
        reportFinished(editor);
        return false;
    }
    m_editor = editor;
    // A match clears the end mark, so the next search continues after this match instead of
    // starting at the top.
    m_finishedAt = {};
    m_lastMatch = match;
    Select(editor, match);
    m_dialog->AddFindHistory(what);
    return true;
}

void FindReplace::Form_VTXFindObj_DoFind(const QString &sWhat, qint32 eOptions, bool, bool bSelection) {
    Strings::Trace(QStringLiteral("Form_VTXFindObj_DoFind"));
    Form_Script *script = m_main->activeScript();
    if (!script || sWhat.isEmpty())
        return;
    QsciScintilla *editor = script->editor();
    findAndSelect(editor, sWhat, eOptions, searchRange(editor, bSelection));
}

void FindReplace::Form_VTXFindObj_DoReplace(const QString &sWhat, const QString &sWith, qint32 eOptions, bool,
                                            bool bSelection, bool bReplaceAll) {
    Strings::Trace(QStringLiteral("Form_VTXFindObj_DoReplace"));
    Form_Script *script = m_main->activeScript();
    if (!script || sWhat.isEmpty())
        return;
    QsciScintilla *editor = script->editor();
    Range range = searchRange(editor, bSelection);

    if (bReplaceAll) {
        // One pass over the whole text (or the selection), never over what it has replaced.
        const Range scope = bSelection ? m_scope : Range{0, Length(editor)};
        long end = scope.end;
        // ReplaceAll writes the new end of the scope to end, which moves when the replacement's
        // length differs from the searched text's.
        if (ReplaceAll(editor, sWhat, sWith, eOptions, scope.start, scope.end, &end) > 0)
            m_dialog->AddFindHistory(sWhat);
        m_lastMatch = {};
        if (bSelection) {
            // The scope and the selection grow or shrink with the text; for example, the scope
            // [10,30] with two 3-character matches each replaced by 5 characters ends at 34.
            m_scope = {scope.start, end};
            Select(editor, m_scope);
        }
        reportFinished(editor);
        return;
    }

    // The selection is replaced when it is a match; then the next match is selected.
    const Range selection = selectionOf(editor);
    // A selection lying outside the scope is never replaced; the search simply goes on from it.
    const bool inScope = !bSelection || (selection.start >= m_scope.start && selection.end <= m_scope.end);
    if (inScope && SelectionMatches(editor, sWhat, eOptions)) {
        const long after = Replace(editor, selection, sWith);
        if (bSelection)
            m_scope.end += after - selection.end;
        m_dialog->AddFindHistory(sWhat);
        // The selection collapses to just after the new text, so what was inserted is not matched
        // again.
        Select(editor, {after, after});
        range = {after, bSelection ? m_scope.end : Length(editor)};
    }
    // When nothing was replaced, the range is still the one searchRange gave.
    findAndSelect(editor, sWhat, eOptions, range);
}
