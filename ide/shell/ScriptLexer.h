// ScriptLexer.h - highlighting of VTX scripts in the script editor.
//
// The lexer follows the language's scanner: block comments between /* and */ (there are no line
// comments: // is two operators), string literals between double quotes and character constants
// between single quotes, both with backslash escapes, decimal and 0x numbers, the keywords and the
// intrinsic and module function names the library offers, and the debug statements A_(, B_( and
// C_( at the start of a line. Each kind of token is drawn from its element of the "Source Window"
// category.
//
// Styling is on demand: the editor asks for the lines it is about to show, and the lexer styles
// only those, carrying the state at each line end (inside a comment or a string) in the line's
// state, so that a large script opens and types without styling all of it.
#pragma once

#include <Qsci/qscilexercustom.h>

#include <QColor>
#include <QStringList>

#include <string>
#include <string_view>
#include <unordered_set>

struct FontInfo;

class ScriptLexer : public QsciLexerCustom {
    Q_OBJECT
public:
    enum Style {
        Default = 0,   // "Text": identifiers, operators, blanks
        Comment,
        String,
        Character,
        Number,
        Keyword,
        Type,          // the type keywords char and int
        Function,      // intrinsic and module function names ("IFL Function")
        Debug,         // A_(, B_(, C_( at the start of a line
        StyleCount
    };

    explicit ScriptLexer(QObject *parent = nullptr);

    const char *language() const override;
    QString description(int style) const override;
    void styleText(int start, int end) override;
    int braceStyle() const override;
    const char *wordCharacters() const override;

    // The element of the "Source Window" category each style is drawn from.
    static QString elementName(int style);

    // The names to colour. The type keywords are those of `keywords` that name a type.
    void setNames(const QStringList &keywords, const QStringList &functions);
    bool isKeyword(std::string_view word) const { return m_keywords.count(word) > 0; }
    bool isFunction(std::string_view word) const { return m_functions.count(word) > 0; }

    // Draws every style from its element: "Text"'s font and each element's colours; `paper`, when
    // valid, stands for the background of every style.
    void applyFormats(const QColor &paper);

    // Bytes styled since the lexer was made (shows that styling stays on demand).
    qint64 styledBytes() const { return m_styledBytes; }

    // The style of the token at a byte position of the editor's text, styling it first if needed.
    int styleAt(int position);

private:
    // Marks the whole text as needing styling again; the editor restyles what it shows.
    void invalidate();

    std::unordered_set<std::string> m_keywordStore, m_functionStore;
    std::unordered_set<std::string_view> m_keywords, m_types, m_functions;
    QStringList m_keywordList, m_functionList;
    qint64 m_styledBytes = 0;
};
