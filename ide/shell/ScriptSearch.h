// ScriptSearch.h - searching and replacing in a script editor.
//
// Positions are the editor's byte positions. The options are the find dialog's flags: 1 (forwards,
// always set) + 2 for whole words + 4 to match case.
#pragma once

#include <QString>

class QsciScintilla;

namespace ScriptSearch {

constexpr int kForward = 1;
constexpr int kWholeWord = 2;
constexpr int kMatchCase = 4;

struct Range {
    long start = -1;
    long end = -1;
    bool found() const { return start >= 0; }
};

// The first match of `what` inside [from, to), or a range that is not found.
Range FindText(QsciScintilla *editor, const QString &what, int options, long from, long to);
// The last match of `what` that ends at or before `before`, starting at or after `from`.
Range FindTextBackwards(QsciScintilla *editor, const QString &what, int options, long from, long before);
// True when the editor's selection is exactly one match of `what`.
bool SelectionMatches(QsciScintilla *editor, const QString &what, int options);
// Replaces the range with `with`; returns the end of the replacement.
long Replace(QsciScintilla *editor, const Range &range, const QString &with);
// Replaces every match in [from, to) in one forward pass, resuming after each replacement, as one
// undo step. Returns the number of replacements; `end`, when given, receives the range's new end.
int ReplaceAll(QsciScintilla *editor, const QString &what, const QString &with, int options, long from, long to,
               long *end = nullptr);
// Selects a range and shows it.
void Select(QsciScintilla *editor, const Range &range);
long SelectionStart(QsciScintilla *editor);
long SelectionEnd(QsciScintilla *editor);
long Length(QsciScintilla *editor);

} // namespace ScriptSearch
