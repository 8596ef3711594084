// FindReplace.h - Find, Find Next and Replace of the main window: the Find dialog's owner and the
// handlers of its commands, which act on the active script window's editor.
//
// A search continues from the selection's end. Having reported "Finished searching document.",
// the next search in the same editor with the selection unchanged starts again at the top. With
// "Find in Selection Only" the searches stay inside the selection that was there when they began.
#pragma once

#include "ScriptSearch.h"

#include <QObject>
#include <QPointer>

class Form_VTXFind;
class Form_VTXMain;
class QsciScintilla;

class FindReplace : public QObject {
    Q_OBJECT
public:
    static inline const QString kFinishedMessage = QStringLiteral("Finished searching document.");

    explicit FindReplace(Form_VTXMain *main);

    Form_VTXFind *dialog() const { return m_dialog; }

    // Edit "Find...", "Find Next" and the toolbar's Find: the active script's selection (else the
    // toolbar's find box) joins the history, and the dialog shows in find mode.
    void showFind();
    // Edit "Replace...": the dialog in replace mode.
    void showReplace();

    void Form_VTXFindObj_DoFind(const QString &sWhat, qint32 eOptions, bool bFindNext, bool bSelection);
    void Form_VTXFindObj_DoReplace(const QString &sWhat, const QString &sWith, qint32 eOptions, bool bFindNext,
                                   bool bSelection, bool bReplaceAll);

private:
    // The range the next search covers in the editor.
    ScriptSearch::Range searchRange(QsciScintilla *editor, bool bSelection);
    // Searches the range; selects the match, or reports the end of the document.
    bool findAndSelect(QsciScintilla *editor, const QString &what, qint32 options, const ScriptSearch::Range &range);
    void reportFinished(QsciScintilla *editor);
    void showDialog(qint32 mode);

    Form_VTXMain *m_main;
    Form_VTXFind *m_dialog;
    // The last match selected, the selection a "Selection Only" search keeps to, and where the last
    // search reported the end of the document.
    QPointer<QsciScintilla> m_editor;
    ScriptSearch::Range m_lastMatch;
    ScriptSearch::Range m_scope;
    ScriptSearch::Range m_finishedAt;
};
