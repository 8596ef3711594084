// Tests of the script highlighting: each kind of token after the language's own scanner rules,
// state carried across lines and kept right through edits, styling on demand in a large script,
// and the colours each kind takes from its element of "Source Window".
#include "FormatText.h"
#include "Form_Script.h"
#include "ScriptLexer.h"
#include "ide_fixture.h"

#include <Qsci/qsciscintilla.h>

#include <QSignalSpy>

using namespace idetest;

namespace {

// The style of the first appearance of `needle` in the editor's text.
int styleOf(Form_Script *script, const QByteArray &needle) {
    // The offset is taken in the UTF-8 bytes, the positions the lexer styles by, and only the
    // first match counts, so each needle must first appear where the case means it to.
    const qsizetype at = script->text().toUtf8().indexOf(needle);
    // A needle missing from the text gives -1 instead of a style, so the caller's comparison
    // fails.
    if (at < 0)
        return -1;
    return script->lexer()->styleAt(static_cast<int>(at));
}

} // namespace

class FormatHighlightTest : public QObject {
    Q_OBJECT

private slots:
    // Each case replaces the whole text and checks one needle; cases that share a source check a
    // token and the code just after it, showing where the token's style ends.
    void tokensAreStyledAsTheScannerReadsThem() {
        using S = ScriptLexer;
        const struct {
            const char *name, *source, *needle;
            S::Style style;
        } cases[] = {
            {"block comment", "/* note */ x;", "note", S::Comment},
            {"after a comment", "/* note */ x;", "x;", S::Default},
            {"// is two operators", "a // b;", "b;", S::Default},
            {"//* opens a comment at its star", "a //* b */ c;", "b", S::Comment},
            {"comment ends at the first */", "/* a **/ x;", "x;", S::Default},
            {"comment over lines", "/* one\ntwo */ i;", "two", S::Comment},
            {"code after a comment over lines", "/* one\ntwo */ i;", "i;", S::Default},
            {"escaped quote inside a string", "s = \"a\\\"b\";", "b\"", S::String},
            {"after a string", "t = \"x\" + y;", "y;", S::Default},
            {"string over lines", "s = \"ab\ncd\" x;", "cd", S::String},
            {"code after a string over lines", "s = \"ab\ncd\" x;", "x;", S::Default},
            {"comment marks inside a string", "s = \"/*\"; t;", "t;", S::Default},
            {"character constant", "c = 'x';", "'x'", S::Character},
            {"escaped quote constant", "c = '\\'' + z;", "z;", S::Default},
            {"hexadecimal number", "n = 0x1F + 10;", "0x1F", S::Number},
            {"decimal number", "n = 0x1F + 10;", "10", S::Number},
            {"no number", "n = 12ab;", "12ab", S::Default},
            {"keyword", "while (i) return;", "return", S::Keyword},
            {"type int", "int i; char c;", "int", S::Type},
            {"type char", "int i; char c;", "char", S::Type},
            {"intrinsic", "scpy(a, b); smsc(1);", "scpy", S::Function},
            {"module function", "scpy(a, b); smsc(1);", "smsc", S::Function},
            {"longer name", "scpyx(a);", "scpyx", S::Default},
            {"names match with case", "Scpy(a); WHILE;", "Scpy", S::Default},
            {"debug statement", "A_(prtf(\"x\"));", "A_(", S::Debug},
            {"inside a debug statement", "A_(prtf(\"x\"));", "prtf", S::Function},
            {"debug after blanks", "x;\n  \tB_(y);", "B_(", S::Debug},
            {"debug not at line start", "x; C_(y);", "C_(", S::Default},
            {"debug statement of class C", "x;\nC_(y);", "C_(", S::Debug},
            {"no debug class D", "D_(y);", "D_(", S::Default},
            {"lower-case letter", "a_(y);", "a_(", S::Default},
        };
        // Sessions are opened per test, so settings changed in one test do not reach another.
        Session session;
        auto main = StartMain();
        // The first window opened before the library's names were read colours them too.
        Form_Script *script = main->scripts().first();
        for (const auto &c : cases) {
            // Setting the text again drops the previous case's styling, so no state carries from
            // one case to the next.
            script->setText(QString::fromUtf8(c.source));
            QVERIFY2(styleOf(script, c.needle) == c.style, c.name);
        }
    }

    // Styling state runs from line to line, so an edit on one line must restyle the lines after it
    // as well.
    void editsRestyleTheLinesAfterThem() {
        Session session;
        auto main = StartMain();
        Form_Script *script = main->activeScript();
        script->setText("x = 1;\ny = \"2\";\nz;\n");
        QCOMPARE(styleOf(script, "y ="), int(ScriptLexer::Default));
        script->editor()->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "/*");
        QCOMPARE(styleOf(script, "y ="), int(ScriptLexer::Comment));
        QCOMPARE(styleOf(script, "z;"), int(ScriptLexer::Comment));
        // Closing the comment on the second line hands code to the third again.
        script->editor()->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT,
                                        static_cast<unsigned long>(script->text().indexOf("\"2\"")), "*/");
        QCOMPARE(styleOf(script, "\"2\""), int(ScriptLexer::String));
        QCOMPARE(styleOf(script, "z;"), int(ScriptLexer::Default));
        // Two undos take out both insertions; the text must then be restyled back to code, not
        // left with the comment styling.
        script->editor()->undo();
        script->editor()->undo();
        QCOMPARE(styleOf(script, "y ="), int(ScriptLexer::Default));
    }

    void largeScriptIsStyledOnlyWhereItIsShown() {
        Session session;
        auto main = StartMain();
        QByteArray source;
        // The seven-line block is repeated until the text reaches at least 2 MiB, so it is far
        // longer than one screen.
        while (source.size() < 2 * 1024 * 1024)
            source += "/* comment\n   more */\nwork (int n)\n{\n    scpy(text, \"line\");\n}\n\n";
        Form_Script *script = main->openFile(session.write("large.sc", source));
        QVERIFY(script);
        QsciScintilla *editor = script->editor();
        // A synchronous repaint makes the editor style the lines it shows now, before styledBytes
        // is read.
        editor->viewport()->repaint();
        const qint64 shown = script->lexer()->styledBytes();
        // About 2 MiB / 50 is roughly 41,900 bytes, so passing means only a screenful or so was
        // styled on opening, not the whole text.
        QVERIFY2(shown > 0 && shown < source.size() / 50, qPrintable(QString::number(shown)));

        // Typing at the end restyles the last line, not the text before it.
        editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        editor->viewport()->repaint();
        const qint64 atEnd = script->lexer()->styledBytes();
        // The spies start after opening and styling, so they count only the notices caused by the
        // typing that follows.
        QSignalSpy changes(editor, &QsciScintilla::textChanged);
        QSignalSpy lines(editor, &QsciScintilla::linesChanged);
        QTest::keyClicks(editor, "int x;");
        editor->viewport()->repaint();
        // Styling may grow by fewer than 10,000 bytes for six typed characters, so typing at the
        // end must not restyle from the top.
        QVERIFY2(script->lexer()->styledBytes() - atEnd < 10000,
                 qPrintable(QString::number(script->lexer()->styledBytes() - atEnd)));
        // The block holds "int n" but never "int x;", so the first match is the text just typed.
        QCOMPARE(styleOf(script, "int x;"), int(ScriptLexer::Type));
        // The editor's own change notices are cut down for a large text: the window relays them.
        QTRY_VERIFY(!changes.isEmpty());
        // Typing within one line adds no line, so no line-count notice may arrive.
        QVERIFY(lines.isEmpty());
        QTest::keyClick(editor, Qt::Key_Return);
        // Enter adds exactly one line; QTRY waits because the window passes the notice on later.
        QTRY_COMPARE(lines.size(), 1);
        QVERIFY(script->isModified());
    }

    void eachKindIsDrawnFromItsElement() {
        Session session;
        auto main = StartMain();
        FontInfo keyword;
        QVERIFY(FormatText::GetSubCatgory(FormatText::kSourceWindow, "Keyword", keyword));
        // The test expects Scintilla to report the same numbers back, so the element's colour
        // values must reach the style unchanged.
        keyword.foreColour = 0x123456;
        keyword.backColour = 0x00EEFF;
        QVERIFY(FormatText::UpdateSubCategory(FormatText::kSourceWindow, "Keyword", keyword));
        FontInfo text;
        QVERIFY(FormatText::GetSubCatgory(FormatText::kSourceWindow, "Text", text));
        // The size of "Text" is expected on every style, not just the plain one, as the loop below
        // checks.
        text.size = 13;
        QVERIFY(FormatText::UpdateSubCategory(FormatText::kSourceWindow, "Text", text));
        // Changed elements take effect only when formatting is applied again to the script
        // windows.
        main->Form_FormatObj_DoApplyFormattingToScript();
        QsciScintilla *editor = main->activeScript()->editor();
        // The style number goes in as the message's first parameter.
        const auto get = [editor](unsigned int message, int style) {
            return editor->SendScintilla(message, static_cast<unsigned long>(style));
        };
        QCOMPARE(get(QsciScintillaBase::SCI_STYLEGETFORE, ScriptLexer::Keyword), 0x123456L);
        QCOMPARE(get(QsciScintillaBase::SCI_STYLEGETBACK, ScriptLexer::Keyword), 0x00EEFFL);
        for (int style = 0; style < ScriptLexer::StyleCount; ++style)
            QCOMPARE(get(QsciScintillaBase::SCI_STYLEGETSIZE, style), 13L);
        // An element that is missing draws with its default colours.
        FormatText::CreateCategoryList(1);
        FormatText::CreateCategory(FormatText::kSourceWindow, 1, 0);
        main->Form_FormatObj_DoApplyFormattingToScript();
        QCOMPARE(get(QsciScintillaBase::SCI_STYLEGETFORE, ScriptLexer::Comment),
                 static_cast<long>(FormatText::DefaultFontInfo(FormatText::kSourceWindow, "Comment").foreColour));
        // The size set on "Text" before the rebuild no longer applies, so the comment style comes
        // back at size 10.
        QCOMPARE(get(QsciScintillaBase::SCI_STYLEGETSIZE, ScriptLexer::Comment), 10L);
    }
};

VTX_IDE_TEST_MAIN(FormatHighlightTest)
#include "format_highlight_test.moc"
