// ScriptSearch.cpp - searching and replacing through the editor's target range.
#include "ScriptSearch.h"

#include <Qsci/qsciscintilla.h>

namespace ScriptSearch {

namespace {

// Turns the dialog's option bits into Scintilla search flags; kForward adds no flag, because the
// direction comes from the order of the target range's ends. For example, options 7 (forward,
// whole word, match case) give SCFIND_WHOLEWORD | SCFIND_MATCHCASE.
unsigned long searchFlags(int options) {
    unsigned long flags = 0;
    if (options & kWholeWord)
        flags |= QsciScintillaBase::SCFIND_WHOLEWORD;
    if (options & kMatchCase)
        flags |= QsciScintillaBase::SCFIND_MATCHCASE;
    return flags;
}

// Searches the target range [from, to); a backward search has from > to.
Range searchTarget(QsciScintilla *editor, const QByteArray &what, int options, long from, long to) {
    // The flags are set before the search because SCI_SEARCHINTARGET reads them together with the
    // target range set next.
    editor->SendScintilla(QsciScintillaBase::SCI_SETSEARCHFLAGS, searchFlags(options));
    editor->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(from), to);
    // SCI_SEARCHINTARGET returns the match's start or -1, and on a match it moves the target onto
    // the match, which is why SCI_GETTARGETEND then gives the match's end.
    const long at = editor->SendScintilla(QsciScintillaBase::SCI_SEARCHINTARGET,
                                          static_cast<uintptr_t>(what.size()), what.constData());
    if (at < 0)
        return {};
    return {at, editor->SendScintilla(QsciScintillaBase::SCI_GETTARGETEND)};
}

} // namespace

long Length(QsciScintilla *editor) { return editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH); }
long SelectionStart(QsciScintilla *editor) { return editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART); }
long SelectionEnd(QsciScintilla *editor) { return editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND); }

Range FindText(QsciScintilla *editor, const QString &what, int options, long from, long to) {
    // An empty text or an empty or inverted range returns a not-found Range (start -1) without
    // touching the editor's target.
    if (what.isEmpty() || from >= to)
        return {};
    return searchTarget(editor, what.toUtf8(), options, from, to);
}

Range FindTextBackwards(QsciScintilla *editor, const QString &what, int options, long from, long before) {
    if (what.isEmpty() || from >= before)
        return {};
    // The ends are swapped, so the target runs from `before` back to `from` and the search goes
    // backwards.
    return searchTarget(editor, what.toUtf8(), options, before, from);
}

bool SelectionMatches(QsciScintilla *editor, const QString &what, int options) {
    const long start = SelectionStart(editor);
    const long end = SelectionEnd(editor);
    // Only the selected bytes are searched, so a match must equal the selection exactly. For
    // example, with "hello" selected at 10..15, "hello" matches 10..15 and gives true, while
    // "hell" matches 10..14 and gives false.
    if (what.isEmpty() || end <= start)
        return false;
    const Range match = FindText(editor, what, options, start, end);
    return match.start == start && match.end == end;
}

long Replace(QsciScintilla *editor, const Range &range, const QString &with) {
    const QByteArray bytes = with.toUtf8();
    // The undo pair makes one replacement a single undo step. Inside ReplaceAll it nests within
    // that function's own pair.
    editor->SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
    editor->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(range.start), range.end);
    editor->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<uintptr_t>(bytes.size()), bytes.constData());
    editor->SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
    // The returned end counts UTF-8 bytes, not characters. For example, replacing at 20 with "äb"
    // (3 bytes) returns 23.
    return range.start + bytes.size();
}

int ReplaceAll(QsciScintilla *editor, const QString &what, const QString &with, int options, long from, long to,
               long *end) {
    int count = 0;
    if (!what.isEmpty()) {
        const QByteArray needle = what.toUtf8();
        const long growth = with.toUtf8().size();
        editor->SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
        // One pass: each search starts after the previous replacement, so text that a replacement
        // brings in is never searched again, and the pass ends at the range's end.
        long position = from;
        while (position < to) {
            const Range match = searchTarget(editor, needle, options, position, to);
            if (!match.found())
                break;
            position = Replace(editor, match, with);
            // The range's end follows the text's change in length. For example, replacing a 2-byte
            // match with "xyz" (3 bytes) moves `to` one byte further each time.
            to += growth - (match.end - match.start);
            ++count;
        }
        editor->SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
    }
    // `to` is reported even when nothing was replaced or `what` is empty.
    if (end)
        *end = to;
    return count;
}

void Select(QsciScintilla *editor, const Range &range) {
    // SCI_SETSEL puts the caret at range.end, and SCI_SCROLLCARET scrolls until that end is
    // visible.
    editor->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(range.start), range.end);
    editor->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
}

} // namespace ScriptSearch
