// Tests of the editor's indentation as braces are typed.
#include "Form_Script.h"
#include "ide_fixture.h"

#include <Qsci/qsciscintilla.h>

using namespace idetest;

class BraceIndentTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the typed lines joined by newlines and the full text expected after the
    // editor's own indentation, four spaces per level.
    void aLineAfterAnOpeningBraceIsIndentedAndAClosingBraceOutdented_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one level") << "if (a) {\nx;\n}" << "if (a) {\n    x;\n}";
        QTest::newRow("nested") << "f() {\nif (b) {\ny;\n}\n}" << "f() {\n    if (b) {\n        y;\n    }\n}";
        // Without a brace a new line copies the indentation of the line before.
        QTest::newRow("no brace keeps the indent") << "  a;\nb;" << "  a;\n  b;";
        // A closing brace that is not the first character on its line causes no outdent.
        QTest::newRow("a brace inside a line is kept") << "s = \"}\";" << "s = \"}\";";
        QTest::newRow("a closing brace at the left edge stays") << "}" << "}";
    }
    void aLineAfterAnOpeningBraceIsIndentedAndAClosingBraceOutdented() {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        Session session;
        auto main = StartMain();
        QsciScintilla *editor = main->activeScript()->editor();
        editor->clear();
        editor->setFocus();
        bool first = true;
        // Each newline becomes a Return key press, so all indentation in the result comes from the
        // editor.
        for (const QString &line : typed.split('\n')) {
            if (!first)
                QTest::keyClick(editor, Qt::Key_Return);
            first = false;
            QTest::keyClicks(editor, line);
        }
        QCOMPARE(editor->text(), expected);
    }
};

VTX_IDE_TEST_MAIN(BraceIndentTest)
#include "brace_indent_test.moc"
