// ScriptBreakpoints.h - the debugger's marks in a script editor: breakpoints as red dots in the
// symbol margin beside the line numbers, and the line the run is stopped at (an arrow and a tint).
//
// The marks are editor markers, so they move with the text when lines above them are inserted or
// deleted; the breakpoint lines are always read back from the markers, never kept beside them.
#pragma once

#include <QList>

class QsciScintilla;

namespace ScriptBreakpoints {

// Shows the symbol margin and gives the editor the markers; once per editor (repeats do nothing).
void Prepare(QsciScintilla *editor);
bool IsPrepared(const QsciScintilla *editor);

// Lines are 1-based, as the user and the debugger count them.
void Toggle(QsciScintilla *editor, int line);
void Set(QsciScintilla *editor, const QList<int> &lines);
QList<int> Lines(const QsciScintilla *editor);

// Marks the line the run is stopped at and scrolls it into view; 0 removes the mark.
void SetCurrentLine(QsciScintilla *editor, int line);
int CurrentLine(const QsciScintilla *editor);

} // namespace ScriptBreakpoints
