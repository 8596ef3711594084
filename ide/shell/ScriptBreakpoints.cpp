// ScriptBreakpoints.cpp - breakpoint and current-line markers in a script editor.
#include "ScriptBreakpoints.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QVariant>

namespace {

// Marker numbers clear of the error marker (8) and of the folding markers (25 up).
constexpr int kBreakpointMarker = 10;
// The arrow shows in the symbol margin. The current-line marker is left out of the margin's mask,
// so it only tints the line's background.
constexpr int kCurrentArrowMarker = 11;
constexpr int kCurrentLineMarker = 12;
constexpr int kSymbolMargin = 1;
constexpr char kPreparedProperty[] = "vtxBreakpointsPrepared";

QList<int> linesWith(const QsciScintilla *editor, int marker) {
    QList<int> lines;
    for (int line = editor->markerFindNext(0, 1 << marker); line >= 0;
         line = editor->markerFindNext(line + 1, 1 << marker))
        lines << line + 1;
    return lines;
}

} // namespace

namespace ScriptBreakpoints {

// The property is set before anything else, so a repeated call returns early and the marginClicked
// connection is made only once per editor.
void Prepare(QsciScintilla *editor) {
    if (IsPrepared(editor))
        return;
    editor->setProperty(kPreparedProperty, true);
    editor->setMarginType(kSymbolMargin, QsciScintilla::SymbolMargin);
    editor->setMarginWidth(kSymbolMargin, 16);
    editor->setMarginSensitivity(kSymbolMargin, true);
    editor->setMarginMarkerMask(kSymbolMargin, (1 << kBreakpointMarker) | (1 << kCurrentArrowMarker));

    editor->markerDefine(QsciScintilla::Circle, kBreakpointMarker);
    editor->setMarkerBackgroundColor(QColor(0xd0, 0x20, 0x20), kBreakpointMarker);
    editor->setMarkerForegroundColor(QColor(0x90, 0x10, 0x10), kBreakpointMarker);
    editor->markerDefine(QsciScintilla::RightArrow, kCurrentArrowMarker);
    editor->setMarkerBackgroundColor(QColor(0xf0, 0xc0, 0x20), kCurrentArrowMarker);
    editor->setMarkerForegroundColor(QColor(0x80, 0x60, 0x00), kCurrentArrowMarker);
    editor->markerDefine(QsciScintilla::Background, kCurrentLineMarker);
    editor->setMarkerBackgroundColor(QColor(0xff, 0xf3, 0xb0), kCurrentLineMarker);

    // A click in margin 0 or in the symbol margin toggles a breakpoint. marginClicked gives a
    // 0-based line, and Toggle takes a 1-based one.
    QObject::connect(editor, &QsciScintilla::marginClicked, editor,
                     [editor](int margin, int line, Qt::KeyboardModifiers) {
                         if (margin == 0 || margin == kSymbolMargin)
                             Toggle(editor, line + 1);
                     });
}

bool IsPrepared(const QsciScintilla *editor) { return editor->property(kPreparedProperty).toBool(); }

// Lines outside 1 to lines() are ignored. The breakpoint bit in markersAtLine decides whether to
// delete or add.
void Toggle(QsciScintilla *editor, int line) {
    if (line < 1 || line > editor->lines())
        return;
    if (editor->markersAtLine(line - 1) & (1 << kBreakpointMarker))
        editor->markerDelete(line - 1, kBreakpointMarker);
    else
        editor->markerAdd(line - 1, kBreakpointMarker);
}

// Clears every breakpoint first, then marks only the lines that lie within the text. Lines out of
// range are dropped without notice.
void Set(QsciScintilla *editor, const QList<int> &lines) {
    editor->markerDeleteAll(kBreakpointMarker);
    for (const int line : lines)
        if (line >= 1 && line <= editor->lines())
            editor->markerAdd(line - 1, kBreakpointMarker);
}

QList<int> Lines(const QsciScintilla *editor) { return linesWith(editor, kBreakpointMarker); }

// Both marks are removed before anything else, so at most one stopped line shows. Passing 0 or an
// out-of-range line leaves none.
void SetCurrentLine(QsciScintilla *editor, int line) {
    editor->markerDeleteAll(kCurrentArrowMarker);
    editor->markerDeleteAll(kCurrentLineMarker);
    if (line < 1 || line > editor->lines())
        return;
    editor->markerAdd(line - 1, kCurrentArrowMarker);
    editor->markerAdd(line - 1, kCurrentLineMarker);
    editor->ensureLineVisible(line - 1);
}

// Reads the arrow marker back rather than a stored value, so the result follows edits above the
// line. It is 0 when no line is marked.
int CurrentLine(const QsciScintilla *editor) {
    const QList<int> lines = linesWith(editor, kCurrentArrowMarker);
    return lines.isEmpty() ? 0 : lines.first();
}

} // namespace ScriptBreakpoints
