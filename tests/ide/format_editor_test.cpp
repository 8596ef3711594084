// Tests of the editor's typing help: name completion, call tips with the argument counts of the
// intrinsic table (checked against what the engine accepts), and the incremental find bar.
#include "EditorAssist.h"
#include "Form_Script.h"
#include "IntrinsicHelp.h"
#include "EngineSession.h"
#include "ScriptFindBar.h"
#include "VTX.h"
#include "ide_fixture.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QLineEdit>

using namespace idetest;

namespace {

// Runs a script through the library as a local run does; the script error it raised, or 0 (-1
// when it could not run for another reason).
int runScript(const QString &path, const QByteArray &source) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(source) != source.size())
        return -1;
    file.close();
    vtxhost::EngineSession session(QFile::encodeName(path).toStdString());
    if (session.prepare() && session.interpret())
        return 0;
    return session.error() ? session.error()->number : -1;
}

// A call of `name` with `count` arguments (prtf's first one a format).
QByteArray callWith(const QString &name, int count) {
    QByteArray arguments;
    for (int i = 0; i < count; ++i)
        arguments += i == 0 ? (name == QLatin1String("prtf") ? "\"\"" : "0") : ", 0";
    return "main ()\n{\n    " + name.toLatin1() + "(" + arguments + ");\n}\n";
}

constexpr int kWrongArgumentCount = 31;

} // namespace

class FormatEditorTest : public QObject {
    Q_OBJECT

private slots:
    void namesCompleteFromTheirFirstCharacters() {
        Session session;
        auto main = StartMain();
        Form_Script *script = main->activeScript();
        EditorAssist *assist = script->assist();
        QCOMPARE(assist->completions("sc"), (QStringList{"scat", "scmp", "scpy"}));
        QCOMPARE(assist->completions("wh"), QStringList{"while"});
        QCOMPARE(assist->completions("prtf"), QStringList{"prtfdir"});   // the name itself is not offered
        QVERIFY(assist->completions("zz").isEmpty());

        QsciScintilla *editor = script->editor();
        editor->setText(QString());
        editor->setFocus();
        QTest::keyClicks(editor, "s");
        QVERIFY(!editor->SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE));
        QTest::keyClicks(editor, "c");
        QVERIFY(editor->SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE));
        QTest::keyClicks(editor, "p");
        QTest::keyClick(editor, Qt::Key_Return);   // takes the one name left
        QCOMPARE(editor->text(), QStringLiteral("scpy"));
        // A name typed out whole closes the list: Enter starts a new line.
        editor->setText(QString());
        QTest::keyClicks(editor, "whil");
        QVERIFY(editor->SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE));
        QTest::keyClicks(editor, "e");
        QVERIFY(!editor->SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(editor->text(), QStringLiteral("while\n"));
    }

    void openingParenthesisShowsTheCallTip() {
        Session session;
        auto main = StartMain();
        Form_Script *script = main->activeScript();
        QsciScintilla *editor = script->editor();
        const struct {
            const char *typed, *form, *count;
        } cases[] = {
            {"scpy(", "scpy(destination, source)", "2 arguments, returns the destination"},
            {"x = prtf (", "prtf(format, value, ...)", "1 to 255 arguments"},
            {"tm(", "tm()", "no arguments"},
            {"io(", "io(arg1, arg2[, arg3])", "2 to 3 arguments, returns 0 in a local run"},
        };
        for (const auto &c : cases) {
            editor->setText(QString());
            QTest::keyClicks(editor, QLatin1String(c.typed));
            QVERIFY2(editor->SendScintilla(QsciScintillaBase::SCI_CALLTIPACTIVE), c.typed);
            const QString tip = script->assist()->callTip();
            QVERIFY2(tip.startsWith(QLatin1String(c.form)), qPrintable(tip));
            QVERIFY2(tip.contains(QLatin1String(c.count)), qPrintable(tip));
            QCOMPARE(tip.count('\n'), 1);   // the form line and one line of description
            QTest::keyClicks(editor, "a)");
            QVERIFY(!editor->SendScintilla(QsciScintillaBase::SCI_CALLTIPACTIVE));
        }
        editor->setText(QString());
        QTest::keyClicks(editor, "work(");
        QVERIFY(!editor->SendScintilla(QsciScintillaBase::SCI_CALLTIPACTIVE));
    }

    void argumentCountsAreThoseTheEngineAccepts() {
        Session session;
        auto main = StartMain();
        QVERIFY(main->libraryLoaded());
        const QString path = session.file("call.sc");
        // Every name the IDE offers has an entry, and every intrinsic of the library is one.
        for (const QString &name : main->intrinsicNames())
            QVERIFY2(IntrinsicHelp::Find(name), qPrintable(name));
        int32_t result = 0;
        for (const std::string &name : vtxhost::GetIFTNames(result)) {
            const IntrinsicEntry *entry = IntrinsicHelp::Find(QString::fromStdString(name));
            QVERIFY2(entry && !entry->moduleOnly, name.c_str());
        }
        for (const IntrinsicEntry &entry : IntrinsicHelp::All()) {
            const QByteArray name = entry.name.toLatin1();
            if (entry.minArgs < 0) {
                // Offered for the module, but the local engine knows no such function.
                QVERIFY2(runScript(path, callWith(entry.name, 1)) != 0, name.constData());
                continue;
            }
            QVERIFY2(runScript(path, callWith(entry.name, entry.minArgs)) == 0, name.constData());
            QVERIFY2(runScript(path, callWith(entry.name, entry.maxArgs)) == 0, name.constData());
            QVERIFY2(runScript(path, callWith(entry.name, entry.maxArgs + 1)) == kWrongArgumentCount, name.constData());
            if (entry.minArgs > 0)
                QVERIFY2(runScript(path, callWith(entry.name, entry.minArgs - 1)) == kWrongArgumentCount,
                         name.constData());
        }
    }

    void findBarSearchesAsItIsTypedAndEscCloses() {
        Session session;
        auto main = StartMain();
        Form_Script *script = main->activeScript();
        QsciScintilla *editor = script->editor();
        editor->setText("alpha beta\nalpha Beta\n");
        editor->setCursorPosition(0, 3);
        script->findChild<QAction *>("actIncrementalFind")->trigger();
        ScriptFindBar *bar = script->findBar();
        QVERIFY(bar->isVisible());
        auto *box = bar->findChild<QLineEdit *>("txtIncrementalFind");
        QTest::keyClicks(box, "al");
        QCOMPARE(editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART), 11L);   // after the caret
        QTest::keyClicks(box, "pha");
        QCOMPARE(editor->selectedText(), QStringLiteral("alpha"));
        QTest::keyClick(box, Qt::Key_Return);   // the next one wraps to the top
        QCOMPARE(editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART), 0L);
        QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART), 11L);
        box->clear();
        QTest::keyClicks(box, "gamma");
        QVERIFY(bar->notFound());
        QTest::keyClick(box, Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
    }
};

VTX_IDE_TEST_MAIN(FormatEditorTest)
#include "format_editor_test.moc"
