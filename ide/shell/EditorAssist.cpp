// EditorAssist.cpp - name completion and call tips.
#include "EditorAssist.h"

#include "IntrinsicHelp.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace {
// Only ASCII letters, digits and underscore count, so any byte of a multibyte UTF-8 character ends
// a word.
bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
} // namespace

EditorAssist::EditorAssist(QsciScintilla *editor) : QObject(editor), m_editor(editor) {
    // Scintilla matches the list case-sensitively, as completions() does.
    m_editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETIGNORECASE, 0UL);
    // Scintilla hides the list by itself once no entry matches what has been typed.
    m_editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETAUTOHIDE, 1UL);
    // The list handed to SCI_AUTOCSHOW is joined with spaces, so a name cannot hold a space.
    m_editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETSEPARATOR, static_cast<unsigned long>(' '));
    m_editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETMAXHEIGHT, 10UL);
    connect(m_editor, &QsciScintillaBase::SCN_CHARADDED, this, &EditorAssist::charAdded);
}

void EditorAssist::setNames(const QStringList &keywords, const QStringList &functions) {
    // Sorting and then removing duplicates lists a name that is both a keyword and a function only
    // once, and completions() depends on this sorted order for its binary search.
    QStringList names = keywords + functions;
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    m_names = names;
}

QStringList EditorAssist::completions(const QString &prefix) const {
    QStringList list;
    // The names are sorted: those with the prefix form one run.
    auto it = std::lower_bound(m_names.cbegin(), m_names.cend(), prefix);
    for (; it != m_names.cend() && it->startsWith(prefix); ++it)
        if (*it != prefix)
            list << *it;
    return list;
}

QStringList EditorAssist::completionsAt(const QString &prefix, long position) const {
    QStringList list = completions(prefix);
    if (!m_scopeNames)
        return list;
    // The list from completions() is already sorted and unique, so it is sorted again only when
    // scope names were added.
    const qsizetype fixed = list.size();
    for (const QString &name : m_scopeNames(position))
        if (name.startsWith(prefix) && name != prefix)
            list << name;
    if (list.size() > fixed) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    return list;
}

QString EditorAssist::wordBefore(long position) const {
    long start = position;
    // Walks back one byte at a time over name characters; the start > 0 test stops at the top of
    // the document.
    while (start > 0 && isNameChar(static_cast<char>(
                            m_editor->SendScintilla(QsciScintillaBase::SCI_GETCHARAT, static_cast<unsigned long>(start - 1)))))
        --start;
    if (start == position)
        return {};
    // Copies the bytes from start up to position; decoding them as Latin-1 is enough because every
    // name character is ASCII.
    QByteArray bytes(static_cast<int>(position - start), '\0');
    m_editor->SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, start, position, bytes.data());
    return QString::fromLatin1(bytes);
}

void EditorAssist::charAdded(int ch) {
    const long caret = m_editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    if (ch == '(') {
        // The name before the parenthesis, blanks allowed between them.
        long end = caret - 1;
        while (end > 0) {
            const char c = static_cast<char>(
                m_editor->SendScintilla(QsciScintillaBase::SCI_GETCHARAT, static_cast<unsigned long>(end - 1)));
            if (c != ' ' && c != '\t')
                break;
            --end;
        }
        const QString name = wordBefore(end);
        const IntrinsicEntry *entry = IntrinsicHelp::Find(name);
        QString tip;
        // An intrinsic's tip is used only when its name is among the names given to setNames;
        // otherwise the script's own functions may supply a tip for a non-empty name.
        if (entry && m_names.contains(entry->name))
            tip = IntrinsicHelp::CallTip(*entry);
        else if (m_scriptCallTips && !name.isEmpty())
            tip = m_scriptCallTips(name);
        if (!tip.isEmpty()) {
            // Any open completion list is cancelled before the tip is shown at the caret;
            // m_callTip keeps the text for callTip().
            m_editor->SendScintilla(QsciScintillaBase::SCI_AUTOCCANCEL);
            m_callTip = tip;
            m_editor->SendScintilla(QsciScintillaBase::SCI_CALLTIPSHOW, static_cast<uintptr_t>(caret),
                                    m_callTip.toUtf8().constData());
        }
        return;
    }
    // A closing parenthesis or a semicolon ends the call, so the tip is closed and callTip()
    // returns empty again.
    if (ch == ')' || ch == ';') {
        m_editor->SendScintilla(QsciScintillaBase::SCI_CALLTIPCANCEL);
        m_callTip.clear();
        return;
    }
    if (!isNameChar(static_cast<char>(ch)))
        return;
    const QString prefix = wordBefore(caret);
    const QStringList list = completionsAt(prefix, caret);
    // While a list is open, Scintilla filters it by itself; since completions leave out the
    // prefix, an empty list here means the typed name is complete, or no longer name starts with
    // it.
    if (m_editor->SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE)) {
        // A name typed out whole closes the list, so that Enter after it starts a new line.
        if (list.isEmpty())
            m_editor->SendScintilla(QsciScintillaBase::SCI_AUTOCCANCEL);
        return;
    }
    // No list opens with fewer than kThreshold characters (for example "f" but not "fo"), nor for
    // a word that starts with a digit, nor when nothing matches.
    if (prefix.size() < kThreshold || (prefix.at(0) >= QLatin1Char('0') && prefix.at(0) <= QLatin1Char('9')) ||
        list.isEmpty())
        return;
    // The first argument is the number of characters already typed, which Scintilla replaces with
    // the chosen entry.
    m_editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSHOW, static_cast<uintptr_t>(prefix.size()),
                            list.join(QLatin1Char(' ')).toUtf8().constData());
}
