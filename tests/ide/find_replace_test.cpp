// Tests of find and replace on the active script window: Find Next with each option, the end of
// the document, searching within the selection, single Replace, and Replace All on the cases that
// could repeat for ever.
#include "FindReplace.h"
#include "Form_Script.h"
#include "Form_VTXFind.h"
#include "ide_fixture.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QMdiArea>

using namespace idetest;

namespace {

// The one message the tests expect when a search reaches its end. Recorded messages are compared
// with it exactly.
const QString kFinished = QStringLiteral("Finished searching document.");

// Bundles the main window, its Find dialog and the editor of the script that was active at
// construction. The editor stays bound to that script even after another window becomes active.
struct Find {
    Form_VTXMain *main;
    Form_VTXFind *dialog;
    QsciScintilla *editor;

    // Must be built while a script window is active, because the result of activeScript() is used
    // without a check.
    explicit Find(Form_VTXMain *m)
        : main(m), dialog(m->findChild<Form_VTXFind *>("Form_VTXFind")), editor(m->activeScript()->editor()) {}

    void setText(const QString &text, int caret = 0) {
        editor->setText(text);
        // SCI_GOTOPOS moves the caret and removes any selection, so each test starts searching
        // from a known caret with nothing selected.
        editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(caret));
    }
    // Uses the same flag values the dialog emits: 2 sets whole word, 4 sets match case, and 1 has
    // no effect here. Flags 7 sets both options, 1 sets neither.
    void options(qint32 flags, bool selectionOnly = false) {
        dialog->setWholeWord(flags & 2);
        dialog->setMatchCase(flags & 4);
        dialog->setSelectionOnly(selectionOnly);
    }
    // SCI_SETSEL takes the anchor and then the caret, so select(start, end) leaves the caret at
    // end. With ASCII text the positions equal character indexes.
    void select(long start, long end) { editor->SendScintilla(QsciScintillaBase::SCI_SETSEL, start, end); }
    // SCI_GETSELECTIONSTART and SCI_GETSELECTIONEND give the lower and upper ends of the selection
    // whichever way it was made.
    long selectionStart() const { return editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART); }
    long selectionEnd() const { return editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND); }
};

} // namespace

class FindReplaceTest : public QObject {
    Q_OBJECT

private slots:
    // In the text, "alpha" is at 0, "Alpha" at 6, "alphabet" at 12, "ALPHA" at 21 and "alpha" at
    // 27, after the newline at 26. Whole words drops 12. Match case keeps only the lowercase
    // starts 0, 12 and 27. Both options together leave 0 and 27.
    void findNextVisitsEachMatchThenReportsTheEnd_data() {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QList<int>>("starts");
        // "alpha Alpha alphabet ALPHA\nalpha\n": a match at the very first character counts.
        QTest::newRow("no options") << 1 << QList<int>{0, 6, 12, 21, 27};
        QTest::newRow("whole words") << 3 << QList<int>{0, 6, 21, 27};
        QTest::newRow("match case") << 5 << QList<int>{0, 12, 27};
        QTest::newRow("whole words, match case") << 7 << QList<int>{0, 27};
    }
    void findNextVisitsEachMatchThenReportsTheEnd() {
        QFETCH(int, flags);
        QFETCH(QList<int>, starts);
        Session session;
        auto main = StartMain();
        Find find(main.get());
        find.setText("alpha Alpha alphabet ALPHA\nalpha\n");
        find.options(flags);
        find.dialog->setFindWhat("alpha");
        QList<int> visited;
        // The loop is capped at ten calls so a search that never reports the end cannot hang the
        // test. It stops once the first message arrives, and only calls that found a match are
        // recorded.
        for (int i = 0; i < 10 && session.answers.messages.isEmpty(); ++i) {
            find.dialog->FindNext();
            if (session.answers.messages.isEmpty()) {
                visited << static_cast<int>(find.selectionStart());
                // Every match selects exactly the five characters of "alpha", whatever its case.
                QCOMPARE(find.selectionEnd() - find.selectionStart(), 5);
            }
        }
        QCOMPARE(visited, starts);
        QCOMPARE(session.answers.messages, QStringList{kFinished});
        // Reporting the end does not clear or move the last match's selection.
        QCOMPARE(find.selectionStart(), static_cast<long>(starts.last()));   // the selection stays
        QCOMPARE(find.dialog->FindHistory(1), QStringLiteral("alpha"));
        // The next search begins again at the top.
        find.dialog->FindNext();
        // After the end has been reported, the next call starts at 0 again and posts no second
        // message, as the count check shows.
        QCOMPARE(find.selectionStart(), 0L);
        QCOMPARE(session.answers.messages.size(), 1);
    }

    // The range is taken from the selection at the first FindNext and is remembered. Later calls
    // stay inside it even though each match replaces the selection, and after the end they start
    // again at the range's beginning.
    void findStaysInsideTheSelectionItBeganWith() {
        Session session;
        auto main = StartMain();
        Find find(main.get());
        find.setText("alpha Alpha alphabet ALPHA\n");
        find.options(1, true);
        find.dialog->setFindWhat("alpha");
        find.select(3, 21);   // "ha Alpha alphabet "
        find.dialog->FindNext();
        // The "alpha" at 0 runs past the range's start at 3. Flags 1 do not match case, so the
        // first match inside the range is "Alpha" at 6.
        QCOMPARE(find.selectionStart(), 6L);
        find.dialog->FindNext();
        QCOMPARE(find.selectionStart(), 12L);
        QVERIFY(session.answers.messages.isEmpty());
        find.dialog->FindNext();   // ALPHA at 21 lies outside
        QCOMPARE(session.answers.messages, QStringList{kFinished});
        find.dialog->FindNext();
        // Starting over uses the remembered range, so the search lands on 6 again, not 0.
        QCOMPARE(find.selectionStart(), 6L);
    }

    // Each row is a Replace All that must replace every original match exactly once, even when the
    // inserted text contains or forms new matches. The expected text shows that inserted text is
    // never searched again.
    void replaceAllEndsWithOneMessageAndOneUndoStep_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("with");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("expected");
        // Each of the three "a"s becomes "ab" once. The "a" inside each inserted "ab" is not
        // replaced again, giving "ababab".
        QTest::newRow("replacement holds the search") << "aaa" << 0 << "a" << "ab" << 1 << "ababab";
        QTest::newRow("replacement equals the match") << "Abc abc" << 0 << "abc" << "abc" << 1 << "abc abc";
        // The caret at 4 lies after the "a" at 2, yet that "a" is replaced too, so Replace All
        // covers the whole text rather than starting at the caret.
        QTest::newRow("caret in the middle: the whole text") << "b a b a" << 4 << "a" << "aa" << 1 << "b aa b aa";
        // Replacing both "ab"s with "ba" gives "baba". The "ab" at 1 spans the two replacements
        // and is left alone.
        QTest::newRow("a new match across a replacement") << "abab" << 0 << "ab" << "ba" << 1 << "baba";
        QTest::newRow("replace by nothing") << "a-a-a" << 0 << "a" << "" << 1 << "--";
        // With flags 7, "Int" fails match case and "intx" fails whole word, so only the two exact
        // words change.
        QTest::newRow("whole words, match case") << "int Int intx int" << 0 << "int" << "char" << 7
                                                 << "char Int intx char";
        // Even with no match, Replace All posts the finished message, as the expected list
        // demands.
        QTest::newRow("no match") << "xyz" << 0 << "q" << "r" << 1 << "xyz";
    }
    void replaceAllEndsWithOneMessageAndOneUndoStep() {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, what);
        QFETCH(QString, with);
        QFETCH(int, flags);
        QFETCH(QString, expected);
        Session session;
        auto main = StartMain();
        Find find(main.get());
        find.setText(text, caret);
        // The undo buffer is emptied after setText, so the single undo below must take back the
        // whole Replace All and nothing else.
        find.editor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        find.options(flags);
        find.dialog->setFindWhat(what);
        find.dialog->setReplaceWith(with);
        find.dialog->ReplaceAll();
        QCOMPARE(find.editor->text(), expected);
        QCOMPARE(session.answers.messages, QStringList{kFinished});
        find.editor->undo();
        // One undo restores the original text, so all the replacements form a single undo step.
        QCOMPARE(find.editor->text(), text);
    }

    // With an empty find text, Replace All, Replace and FindNext each leave the text unchanged and
    // post no message.
    void emptySearchTextIsIgnored() {
        Session session;
        auto main = StartMain();
        Find find(main.get());
        find.setText("abc");
        find.dialog->setFindWhat("");
        find.dialog->setReplaceWith("x");
        find.dialog->ReplaceAll();
        find.dialog->Replace();
        find.dialog->FindNext();
        QCOMPARE(find.editor->text(), QStringLiteral("abc"));
        QVERIFY(session.answers.messages.isEmpty());
    }

    void replaceTakesTheShownMatchThenSelectsTheNext() {
        Session session;
        auto main = StartMain();
        Find find(main.get());
        find.setText("one two one two");
        find.options(1);
        find.dialog->setFindWhat("one");
        find.dialog->setReplaceWith("1");
        // Nothing selected: the first press only shows the match.
        find.dialog->Replace();
        QCOMPARE(find.editor->text(), QStringLiteral("one two one two"));
        QCOMPARE(find.editor->selectedText(), QStringLiteral("one"));
        QCOMPARE(find.selectionStart(), 0L);
        // The shown match is replaced and the next one shown.
        find.dialog->Replace();
        QCOMPARE(find.editor->text(), QStringLiteral("1 two one two"));
        QCOMPARE(find.selectionStart(), 6L);
        QCOMPARE(find.editor->selectedText(), QStringLiteral("one"));
        // The third press replaces the second "one" and finds no further match, so Replace itself
        // posts the end message.
        find.dialog->Replace();
        QCOMPARE(find.editor->text(), QStringLiteral("1 two 1 two"));
        QCOMPARE(session.answers.messages, QStringList{kFinished});

        // A selection that is a match is replaced even when a search from the caret would pass it.
        find.setText("two one two");
        find.dialog->setFindWhat("two");
        find.dialog->setReplaceWith("2");
        // Selects the last "two", 8 to 11, leaving the caret at 11. A forward search from there
        // finds nothing, yet the selection equals the text sought and is replaced.
        find.select(8, 11);
        find.dialog->Replace();
        QCOMPARE(find.editor->text(), QStringLiteral("two one 2"));
    }

    // Replace takes the selection only when all of it is a match: a selection that merely begins
    // with the text sought stays, and the next match is shown.
    void replaceLeavesASelectionThatIsMoreThanAMatch() {
        Session session;
        auto main = StartMain();
        Find find(main.get());
        find.setText("alphabet alpha");
        find.options(1);
        find.dialog->setFindWhat("alpha");
        find.dialog->setReplaceWith("A");
        // Selects "alphabet", 0 to 8. It begins with "alpha" but is longer, so it is left as is
        // and the search moves on to the "alpha" at 9.
        find.select(0, 8);
        find.dialog->Replace();
        QCOMPARE(find.editor->text(), QStringLiteral("alphabet alpha"));
        QCOMPARE(find.selectionStart(), 9L);
        QCOMPARE(find.editor->selectedText(), QStringLiteral("alpha"));
    }

    // In "a a a a", the selection 2 to 5 covers the "a"s at 2 and 4. Each becomes "bb", giving "a
    // bb bb a". The selection grows by the two added characters to 2 to 7, and the "a"s at 0 and 6
    // stay outside it.
    void replaceAllInTheSelectionKeepsToIt() {
        Session session;
        auto main = StartMain();
        Find find(main.get());
        find.setText("a a a a");
        find.options(1, true);
        find.dialog->setFindWhat("a");
        find.dialog->setReplaceWith("bb");
        find.select(2, 5);
        find.dialog->ReplaceAll();
        QCOMPARE(find.editor->text(), QStringLiteral("a bb bb a"));
        QCOMPARE(find.selectionStart(), 2L);
        QCOMPARE(find.selectionEnd(), 7L);
        QCOMPARE(session.answers.messages, QStringList{kFinished});
    }

    void searchesActOnTheActiveScriptOnly() {
        Session session;
        auto main = StartMain();
        Find first(main.get());
        first.setText("word");
        // NewScriptWindow makes the new window active, while the Find helper keeps its editor from
        // the first script.
        Form_Script *second = main->NewScriptWindow("Script ");
        second->editor()->setText("other word");
        first.dialog->setFindWhat("word");
        first.dialog->FindNext();
        // The search ran in the second window, the active one, and the first editor gained no
        // selection.
        QCOMPARE(second->editor()->selectedText(), QStringLiteral("word"));
        QVERIFY(!first.editor->hasSelectedText());
        // No script window: nothing is searched and nothing is said.
        main->activeScript()->setModified(false);
        main->scripts().first()->setModified(false);
        main->mdiArea()->closeAllSubWindows();
        QVERIFY(!main->activeScript());
        // The dialog still exists after the script windows close; with no active script, FindNext
        // and ReplaceAll post nothing.
        first.dialog->FindNext();
        first.dialog->ReplaceAll();
        QVERIFY(session.answers.messages.isEmpty());
    }
};

VTX_IDE_TEST_MAIN(FindReplaceTest)
#include "find_replace_test.moc"
