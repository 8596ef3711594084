// Tests of the language help in the editor: errors underlined and listed in Problems after a pause
// in typing, the tool tip over an underline or a name, the Outline, Go to Definition (the command
// and Ctrl+click), Find References, Rename Symbol and completion of the names in scope.
#include "EditorAssist.h"
#include "Form_Script.h"
#include "LanguageController.h"
#include "OutlineDock.h"
#include "PlaceListDock.h"
#include "ScriptInsight.h"
#include "local_run_support.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QTreeWidget>

using namespace idetest;

namespace {

// Line numbers below are those of this text.
const QByteArray kScript = "int total;\n"                      // 1
                           "char name[20];\n"                  // 2
                           "add(int a, int b)\n"               // 3
                           "{\n"                               // 4
                           "  int sum;\n"                      // 5
                           "  sum = a + b;\n"                  // 6
                           "  return sum;\n"                   // 7
                           "}\n"                               // 8
                           "main()\n"                          // 9
                           "{\n"                               // 10
                           "  int count;\n"                    // 11
                           "  count = add(1, 2);\n"            // 12
                           "  total = count + count;\n"        // 13
                           "  prtf(\"%d\\n\", total);\n"       // 14
                           "}\n";                              // 15

ScriptInsight *insightOf(Form_Script *script) { return script->insight(); }

// Waits until the editor's text as it stands has been analysed.
bool analysed(Form_Script *script) {
    ScriptInsight *insight = insightOf(script);
    return QTest::qWaitFor([insight] { return insight->model() && !insight->isStale() && insight->isChecked(); }, 10000);
}

// The byte position of the n-th (0-based) occurrence of `word` in the editor's text.
long positionOfWord(Form_Script *script, const QByteArray &word, int occurrence = 0) {
    const QByteArray text = script->editor()->text().toUtf8();
    qsizetype at = -1;
    for (int i = 0; i <= occurrence; ++i)
        at = text.indexOf(word, at + 1);
    return static_cast<long>(at);
}

void placeCaret(Form_Script *script, long position) {
    script->editor()->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, position);
}

std::pair<int, int> caretPlace(Form_Script *script) {
    return insightOf(script)->placeOf(script->editor()->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
}

QStringList rowTexts(QTreeWidget *tree, int column) {
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(column);
    return texts;
}

} // namespace

class LanguageTest : public QObject {
    Q_OBJECT
private slots:
    // A misspelt name is underlined where it stands, named in the Problems list and in the tool
    // tip once typing pauses; mending it takes the underline and the problem away again.
    void misspeltNameIsUnderlinedAndListed() {
        Session session;
        auto main = StartMain();
        Form_Script *script = OpenScript(main.get(), session, "count.sc", kScript);
        QVERIFY(analysed(script));
        ScriptInsight *insight = insightOf(script);
        QVERIFY(insight->underlined().isEmpty());
        PlaceListDock *problems = main->languageController()->problems();
        QCOMPARE(problems->count(), 0);

        // Typed over: "count" on line 13 becomes "cuont".
        const long at = positionOfWord(script, "count", 2);
        script->editor()->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(at), at + 5);
        script->editor()->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, 5UL, "cuont");
        QVERIFY(insight->isStale());
        QTRY_COMPARE_WITH_TIMEOUT(problems->count(), 1, 10000);
        QCOMPARE(insight->underlined(), (QList<std::pair<long, long>>{{at, at + 5}}));
        QTreeWidgetItem *row = problems->tree()->topLevelItem(0);
        QCOMPARE(row->text(0), QStringLiteral("count.sc"));
        QCOMPARE(row->text(1), QStringLiteral("13"));
        QCOMPARE(row->text(2), QStringLiteral("11"));
        QVERIFY2(row->text(3).contains(QStringLiteral("error 6")) && row->text(3).contains(QStringLiteral("'cuont'")),
                 qPrintable(row->text(3)));
        QCOMPARE(insight->hoverText(at + 2), row->text(3));

        // A double-click on the problem goes to its place.
        placeCaret(script, 0);
        emit problems->tree()->itemActivated(row, 0);
        QCOMPARE(caretPlace(script), std::make_pair(13, 11));

        // Undone: nothing is underlined or listed any more.
        script->editor()->undo();
        QTRY_COMPARE_WITH_TIMEOUT(problems->count(), 0, 10000);
        QVERIFY(insight->underlined().isEmpty());
    }

    // The tool tip over a name gives its declaration, over an intrinsic its call form.
    void hoverShowsDeclarationOrCallForm() {
        Session session;
        auto main = StartMain();
        Form_Script *script = OpenScript(main.get(), session, "hover.sc", kScript);
        QVERIFY(analysed(script));
        ScriptInsight *insight = insightOf(script);
        const QString onAdd = insight->hoverText(positionOfWord(script, "add(1") + 1);
        QVERIFY2(onAdd.contains(QStringLiteral("add(int a, int b)")), qPrintable(onAdd));
        const QString onName = insight->hoverText(positionOfWord(script, "name"));
        QVERIFY2(onName.contains(QStringLiteral("name[20]")), qPrintable(onName));
        const QString onPrtf = insight->hoverText(positionOfWord(script, "prtf") + 1);
        QVERIFY2(onPrtf.startsWith(QStringLiteral("prtf(")), qPrintable(onPrtf));
        QVERIFY(insight->hoverText(positionOfWord(script, "return")).isEmpty());
    }

    // The Outline lists the functions and globals, not parameters and locals; a click on one
    // moves the caret to its declaration.
    void outlineListsDeclarationsAndGoesThere() {
        Session session;
        auto main = StartMain();
        Form_Script *script = OpenScript(main.get(), session, "outline.sc", kScript);
        QVERIFY(analysed(script));
        QTreeWidget *tree = main->languageController()->outline()->tree();
        QTRY_COMPARE(tree->topLevelItemCount(), 4);
        const QStringList texts = rowTexts(tree, 0);
        QVERIFY2(texts[0].contains(QStringLiteral("total")) && texts[1].contains(QStringLiteral("name")) &&
                     texts[2].contains(QStringLiteral("add(int a, int b)")) && texts[3].contains(QStringLiteral("main")),
                 qPrintable(texts.join(QStringLiteral(" | "))));
        QCOMPARE(rowTexts(tree, 1), (QStringList{"1", "2", "3", "9"}));

        main->languageController()->outline()->show();
        tree->scrollToItem(tree->topLevelItem(2));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(2)).center());
        QCOMPARE(caretPlace(script).first, 3);
        QCOMPARE(script->editor()->selectedText(), QStringLiteral("add"));

        // It follows the edits.
        script->editor()->append("int later;\n");
        QTRY_COMPARE_WITH_TIMEOUT(tree->topLevelItemCount(), 5, 10000);
    }

    // A window the user showed is there again at the next start; one closed stays closed.
    void shownWindowsComeBackAtTheNextStart() {
        Session session;
        {
            auto main = StartMain();
            LanguageController *language = main->languageController();
            QVERIFY(language->outline()->isHidden() && language->problems()->isHidden());
            main->findChild<QAction *>(QStringLiteral("mnuViewOutline"))->trigger();
            main->findChild<QAction *>(QStringLiteral("mnuViewProblems"))->trigger();
            QVERIFY(!language->outline()->isHidden());
            QVERIFY(CloseMain(main.get()));
        }
        {
            auto main = StartMain();
            LanguageController *language = main->languageController();
            QVERIFY(!language->outline()->isHidden());
            QVERIFY(!language->problems()->isHidden());
            QVERIFY(language->references()->isHidden());
            language->problems()->close();
            QVERIFY(CloseMain(main.get()));
        }
        auto main = StartMain();
        QVERIFY(!main->languageController()->outline()->isHidden());
        QVERIFY(main->languageController()->problems()->isHidden());
    }

    // F12 and Ctrl+click on a use go to the declaration; on no name the caret stays.
    void goToDefinitionFromAUse() {
        Session session;
        auto main = StartMain();
        Form_Script *script = OpenScript(main.get(), session, "def.sc", kScript);
        QAction *go = main->action("mnuGoToDefinition");

        placeCaret(script, positionOfWord(script, "total", 2) + 2);   // in prtf's argument
        go->trigger();   // the model of the text as it stands, analysed or not
        QCOMPARE(caretPlace(script).first, 1);
        QCOMPARE(script->editor()->selectedText(), QStringLiteral("total"));

        placeCaret(script, positionOfWord(script, "sum", 2));   // "return sum;"
        go->trigger();
        QCOMPARE(caretPlace(script).first, 5);

        placeCaret(script, positionOfWord(script, "return"));
        go->trigger();
        QCOMPARE(caretPlace(script), std::make_pair(7, 3));

        // Ctrl+click on "b" in "a + b".
        QsciScintilla *editor = script->editor();
        main->show();
        const long use = positionOfWord(script, "+ b") + 2;
        editor->ensureLineVisible(5);
        const QPoint point(static_cast<int>(editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, use)) + 2,
                           static_cast<int>(editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, use)) + 4);
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::ControlModifier, point);
        QTRY_COMPARE(caretPlace(script).first, 3);
        QCOMPARE(editor->selectedText(), QStringLiteral("b"));
    }

    void findReferencesListsEveryUse() {
        Session session;
        auto main = StartMain();
        Form_Script *script = OpenScript(main.get(), session, "refs.sc", kScript);
        placeCaret(script, positionOfWord(script, "count", 1));
        QVERIFY(main->languageController()->findReferences());
        QTreeWidget *list = main->languageController()->references()->tree();
        QCOMPARE(rowTexts(list, 1), (QStringList{"11", "12", "13", "13"}));
        QCOMPARE(rowTexts(list, 2), (QStringList{"7", "3", "11", "19"}));
        QCOMPARE(list->topLevelItem(1)->text(3), QStringLiteral("count = add(1, 2);"));
        placeCaret(script, 0);
        emit list->itemActivated(list->topLevelItem(3), 0);
        QCOMPARE(caretPlace(script), std::make_pair(13, 19));
    }

    // Every place changes in one undo step; a keyword, an intrinsic or a name taken where the
    // name is seen is refused with the model's reason and changes nothing.
    void renameIsOneUndoStepAndRefusesTakenNames() {
        Session session;
        auto main = StartMain();
        Form_Script *script = OpenScript(main.get(), session, "ren.sc", kScript);
        LanguageController *language = main->languageController();
        QsciScintilla *editor = script->editor();
        for (const char *refused : {"while", "prtf", "sum", "a"}) {
            placeCaret(script, positionOfWord(script, "b;"));   // the parameter b
            const QString reason = language->renameAt(script, QLatin1String(refused));
            QVERIFY2(!reason.isEmpty(), refused);
            QCOMPARE(editor->text().toUtf8(), kScript);
        }

        placeCaret(script, positionOfWord(script, "count", 1));
        QCOMPARE(language->renameAt(script, QStringLiteral("n")), QString());
        QByteArray renamed = kScript;
        renamed.replace("int count;", "int n;").replace("count = add", "n = add").replace("count + count", "n + n");
        QCOMPARE(editor->text().toUtf8(), renamed);
        editor->undo();
        QCOMPARE(editor->text().toUtf8(), kScript);
    }

    // Completion offers the locals of the function the caret is in, not those of another; a
    // function of the script gets a call tip of its declaration.
    void completionOffersTheNamesInScope() {
        Session session;
        auto main = StartMain();
        Form_Script *script = OpenScript(main.get(), session, "comp.sc",
                                         "int counter;\nf()\n{\n  int coffee;\n  coffee = 1;\n}\n"
                                         "main()\n{\n  int cocoa;\n  cocoa = 2;\n\n}\n");
        QVERIFY(analysed(script));
        const long inMain = positionOfWord(script, "\n}", 1);
        const QStringList names = script->assist()->completionsAt(QStringLiteral("co"), inMain);
        QVERIFY2(names.contains(QStringLiteral("cocoa")) && names.contains(QStringLiteral("counter")), qPrintable(names.join(' ')));
        QVERIFY2(!names.contains(QStringLiteral("coffee")), qPrintable(names.join(' ')));
        // The keywords are still offered.
        QVERIFY(script->assist()->completionsAt(QStringLiteral("wh"), inMain).contains(QStringLiteral("while")));

        QsciScintilla *editor = script->editor();
        editor->setFocus();
        placeCaret(script, inMain);
        QTest::keyClicks(editor, "f(");
        QVERIFY(editor->SendScintilla(QsciScintillaBase::SCI_CALLTIPACTIVE));
        QVERIFY2(script->assist()->callTip().contains(QStringLiteral("f()")), qPrintable(script->assist()->callTip()));
    }

    // The new commands' keys: no two of the main window's commands answer the same key (F2 is the
    // help's, F5 the debugger's, F7 the download's, Ctrl+R the run's).
    void noTwoCommandsShareAKey() {
        Session session;
        auto main = StartMain();
        QHash<QKeySequence, QString> owners;
        for (QAction *action : main->findChildren<QAction *>(Qt::FindDirectChildrenOnly)) {
            for (const QKeySequence &key : action->shortcuts()) {
                const QString owner = owners.value(key);
                QVERIFY2(owner.isEmpty(), qPrintable(QStringLiteral("%1: %2 and %3")
                                                         .arg(key.toString(), owner, action->objectName())));
                owners.insert(key, action->objectName());
            }
        }
        QCOMPARE(owners.value(QKeySequence(Qt::Key_F12)), QStringLiteral("mnuGoToDefinition"));
        QCOMPARE(owners.value(QKeySequence(Qt::SHIFT | Qt::Key_F12)), QStringLiteral("mnuFindReferences"));
        QCOMPARE(owners.value(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)), QStringLiteral("mnuRenameSymbol"));
        QCOMPARE(owners.value(QKeySequence(Qt::CTRL | Qt::Key_F7)), QStringLiteral("mnuCheckScript"));
    }
};

VTX_IDE_TEST_MAIN(LanguageTest)
#include "language_test.moc"
