// ScriptLexer.cpp - the VTX script lexer.
#include "ScriptLexer.h"

#include "FormatText.h"

#include <Qsci/qsciscintilla.h>

#include <vector>

namespace {

// What an unfinished line hands to the next one.
enum LineState { InCode = 0, InComment = 1, InString = 2 };

// These classifiers are ASCII only, so bytes of 0x80 and above are never word characters. A UTF-8
// letter therefore ends a word.
bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isWordChar(unsigned char c) { return isLetter(c) || isDigit(c) || c == '_'; }
// OR-ing with 0x20 folds upper case to lower: 'F' (0x46) becomes 'f' (0x66), so one range test
// covers both cases.
bool isHexDigit(unsigned char c) { return isDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }
// '\r' counts as blank, so CRLF line ends are skipped like spaces. A blank does not end a line's
// start.
bool isBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A word that starts with a digit is a number when it is all decimal digits or 0x and hex digits.
bool isNumber(std::string_view word) {
    if (word.size() >= 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        for (size_t i = 2; i < word.size(); ++i)
            if (!isHexDigit(static_cast<unsigned char>(word[i])))
                return false;
        return true;
    }
    for (char c : word)
        if (!isDigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

} // namespace

ScriptLexer::ScriptLexer(QObject *parent) : QsciLexerCustom(parent) {}

const char *ScriptLexer::language() const { return "VTX"; }

// These names double as the `FormatText` element names that `applyFormats` looks up. `Default` and
// any unknown style map to the "Text" element.
QString ScriptLexer::elementName(int style) {
    switch (style) {
    case Comment: return QStringLiteral("Comment");
    case String: return QStringLiteral("String");
    case Character: return QStringLiteral("Character");
    case Number: return QStringLiteral("Number");
    case Keyword: return QStringLiteral("Keyword");
    case Type: return QStringLiteral("Type");
    case Function: return QStringLiteral("IFL Function");
    case Debug: return QStringLiteral("Debug");
    default: return FormatText::kText;
    }
}

// Returns an empty name outside 0 to `StyleCount`-1.
QString ScriptLexer::description(int style) const {
    return style >= 0 && style < StyleCount ? elementName(style) : QString();
}

int ScriptLexer::braceStyle() const { return Default; }

const char *ScriptLexer::wordCharacters() const {
    return "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
}

// If both lists are unchanged, the method returns early and the text is not restyled.
void ScriptLexer::setNames(const QStringList &keywords, const QStringList &functions) {
    if (keywords == m_keywordList && functions == m_functionList)
        return;
    m_keywordList = keywords;
    m_functionList = functions;
    m_keywords.clear();
    m_types.clear();
    m_functions.clear();
    m_keywordStore.clear();
    m_functionStore.clear();
    for (const QString &name : keywords)
        m_keywords.insert(*m_keywordStore.insert(name.toStdString()).first);
    // "char" and "int" are styled as types only when the keyword list contains them. Otherwise
    // they are ordinary words.
    for (const char *type : {"char", "int"})
        if (m_keywords.count(type))
            m_types.insert(*m_keywordStore.find(type));
    for (const QString &name : functions)
        m_functions.insert(*m_functionStore.insert(name.toStdString()).first);
    invalidate();
}

// Every style uses the "Text" font; only the colours come from each element. A valid `paper`
// overrides every element's background, while an invalid `QColor` keeps each element's own
// background.
void ScriptLexer::applyFormats(const QColor &paper) {
    const FontInfo text = FormatText::EffectiveFontInfo(FormatText::kSourceWindow, FormatText::kText);
    const QFont font = FormatText::FontFromInfo(text);
    const QColor background = paper.isValid() ? paper : FormatText::ColourFromValue(text.backColour);
    setDefaultFont(font);
    setDefaultColor(FormatText::ColourFromValue(text.foreColour));
    setDefaultPaper(background);
    for (int style = 0; style < StyleCount; ++style) {
        const FontInfo element = FormatText::EffectiveFontInfo(FormatText::kSourceWindow, elementName(style));
        setFont(font, style);
        setColor(FormatText::ColourFromValue(element.foreColour), style);
        setPaper(paper.isValid() ? paper : FormatText::ColourFromValue(element.backColour), style);
    }
    if (QsciScintilla *view = editor()) {
        // The ground beyond the text and the caret follow "Text".
        view->SendScintilla(QsciScintillaBase::SCI_STYLESETBACK, QsciScintillaBase::STYLE_DEFAULT, background);
        view->SendScintilla(QsciScintillaBase::SCI_STYLESETFORE, QsciScintillaBase::STYLE_DEFAULT,
                            FormatText::ColourFromValue(text.foreColour));
    }
}

void ScriptLexer::invalidate() {
    if (QsciScintilla *view = editor()) {
        // The text is unstyled from its start; the editor asks again for the lines it shows.
        view->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, 0L);
        view->viewport()->update();
    }
}

// Styles on demand up to `position`, then reads the style back. Styling resumes at the start of
// the line where it stopped, so the line state of the line before is ready for `styleText`.
int ScriptLexer::styleAt(int position) {
    QsciScintilla *view = editor();
    if (!view)
        return Default;
    // As the editor asks for styles: from the start of the line where styling stopped.
    const long endStyled = view->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED);
    if (endStyled <= position) {
        const long from = view->SendScintilla(
            QsciScintillaBase::SCI_POSITIONFROMLINE,
            static_cast<unsigned long>(view->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                                           static_cast<unsigned long>(endStyled))));
        styleText(static_cast<int>(from), position + 1);
    }
    return static_cast<int>(view->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(position)));
}

void ScriptLexer::styleText(int start, int end) {
    QsciScintilla *view = editor();
    if (!view || end <= start)
        return;
    const long firstLine = view->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start));
    int state = firstLine > 0 ? static_cast<int>(view->SendScintilla(QsciScintillaBase::SCI_GETLINESTATE,
                                                                     static_cast<unsigned long>(firstLine - 1)))
                              : InCode;
    // Whole lines only, so that no token is cut at the end of the range.
    const long lastLine = view->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(end - 1));
    end = static_cast<int>(view->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                               static_cast<unsigned long>(lastLine + 1)));
    // Past the last line, the position returned is no greater than `start`. In that case the range
    // runs to the document's end.
    if (end <= start)
        end = static_cast<int>(view->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    const int length = end - start;
    // A direct view of the document's bytes for the range: nothing is copied.
    const auto *text = reinterpret_cast<const unsigned char *>(
        view->SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start),
                            static_cast<long>(length)));
    if (!text)
        return;
    // Every byte starts as `Default`; only recognised tokens are painted over it.
    std::vector<char> styles(static_cast<size_t>(length), static_cast<char>(Default));
    auto paint = [&styles](int from, int to, Style style) {
        std::fill(styles.begin() + from, styles.begin() + to, static_cast<char>(style));
    };

    long line = firstLine;
    bool lineStart = true;   // only blanks so far on this line
    int i = 0;
    while (i < length) {
        const unsigned char c = text[i];
        // The state is saved at each line feed for the next line to pick up. Inside a comment or
        // string, the line feed takes that token's colour. A last line without a line feed saves
        // no state.
        if (c == '\n') {
            view->SendScintilla(QsciScintillaBase::SCI_SETLINESTATE, static_cast<unsigned long>(line), static_cast<long>(state));
            if (state != InCode)
                paint(i, i + 1, state == InComment ? Comment : String);
            ++line;
            lineStart = true;
            ++i;
            continue;
        }
        if (state == InComment) {
            const int from = i;
            while (i < length && text[i] != '\n' && !(text[i] == '*' && i + 1 < length && text[i + 1] == '/'))
                ++i;
            if (i < length && text[i] == '*') {
                i += 2;
                state = InCode;
            }
            paint(from, i, Comment);
            lineStart = false;
            continue;
        }
        if (state == InString) {
            const int from = i;
            // An escaped line feed stays in the string: the next line starts inside it.
            while (i < length && text[i] != '\n' && text[i] != '"')
                i += text[i] == '\\' && i + 1 < length && text[i + 1] != '\n' ? 2 : 1;
            // With no closing quote before the line feed, the state stays `InString`, and the next
            // line starts inside the string.
            if (i < length && text[i] == '"') {
                ++i;
                state = InCode;
            }
            paint(from, i, String);
            lineStart = false;
            continue;
        }
        if (isBlank(c)) {
            ++i;
            continue;
        }
        const bool atLineStart = lineStart;
        lineStart = false;
        // `A_(`, `B_(` or `C_(` as the first non-blank on a line is painted `Debug`. Only those
        // three bytes are painted; the arguments are styled normally.
        if (atLineStart && (c == 'A' || c == 'B' || c == 'C') && i + 2 < length && text[i + 1] == '_' &&
            text[i + 2] == '(') {
            paint(i, i + 3, Debug);
            i += 3;
        } else if (c == '/' && i + 1 < length && text[i + 1] == '*') {
            paint(i, i + 2, Comment);
            i += 2;
            state = InComment;
        } else if (c == '"') {
            paint(i, i + 1, String);
            ++i;
            state = InString;
        } else if (c == '\'') {
            // A character constant ends at its closing quote or, unfinished, at the line's end.
            const int from = i++;
            while (i < length && text[i] != '\n' && text[i] != '\'')
                i += text[i] == '\\' && i + 1 < length && text[i + 1] != '\n' ? 2 : 1;
            if (i < length && text[i] == '\'')
                ++i;
            paint(from, i, Character);
        } else if (isWordChar(c)) {
            const int from = i;
            while (i < length && isWordChar(text[i]))
                ++i;
            const std::string_view word(reinterpret_cast<const char *>(text + from), static_cast<size_t>(i - from));
            // A word starting with a digit is painted `Number` only if `isNumber` accepts it. "42"
            // and "0x1F" qualify, while "9abc" stays `Default`.
            if (isDigit(c)) {
                if (isNumber(word))
                    paint(from, i, Number);
            } else if (m_types.count(word)) {
                paint(from, i, Type);
            } else if (m_keywords.count(word)) {
                paint(from, i, Keyword);
            } else if (m_functions.count(word)) {
                paint(from, i, Function);
            }
        } else {
            // Operators and other bytes stay `Default`.
            ++i;
        }
    }
    // All the styles for the range are sent in one call once the scan is done. `m_styledBytes`
    // adds up the bytes styled across calls.
    startStyling(start);
    view->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, static_cast<unsigned long>(length), styles.data());
    m_styledBytes += length;
}
