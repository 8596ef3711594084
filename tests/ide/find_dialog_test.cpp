// Tests of the Find dialog and the commands that show it: the history and its reordering, the
// mode, the options and their flags, Find / Find Next / Replace / the toolbar's Find.
#include "FindReplace.h"
#include "Form_Script.h"
#include "Form_VTXFind.h"
#include "ide_fixture.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QSignalSpy>

using namespace idetest;

namespace {

// Finds the main window's Find dialog by its object name. The result is null when no such child
// exists, so callers check it before use.
Form_VTXFind *findDialog(Form_VTXMain *main) { return main->findChild<Form_VTXFind *>("Form_VTXFind"); }

// Collects the combo's entries from top to bottom, so a whole history can be checked with one
// QCOMPARE against an expected list.
QStringList listOf(const QComboBox *combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

} // namespace

class FindDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Each row holds a history (newest first), the text being added and the list expected
    // afterwards, with a limit of five. A text that is already present swaps places with the top
    // entry rather than moving up alone. Adding "a" to c,b,a gives a,b,c, not a,c,b.
    void historyReordersAsMostRecentlyUsed_data() {
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("last swaps with first") << QStringList{"c", "b", "a"} << "a" << QStringList{"a", "b", "c"};
        QTest::newRow("middle swaps with first") << QStringList{"c", "b", "a"} << "b" << QStringList{"b", "c", "a"};
        QTest::newRow("first stays") << QStringList{"c", "b", "a"} << "c" << QStringList{"c", "b", "a"};
        QTest::newRow("new goes on top") << QStringList{"c", "b"} << "x" << QStringList{"x", "c", "b"};
        // The limit passed below is five, so "f" goes on top and "a" drops off the end, leaving
        // f,e,d,c,b.
        QTest::newRow("full list drops its last")
            << QStringList{"e", "d", "c", "b", "a"} << "f" << QStringList{"f", "e", "d", "c", "b"};
        // The lookup is case sensitive, so "ABC" counts as new and both spellings stay.
        QTest::newRow("compared with case") << QStringList{"abc"} << "ABC" << QStringList{"ABC", "abc"};
        QTest::newRow("into an empty list") << QStringList{} << "a" << QStringList{"a"};
    }
    void historyReordersAsMostRecentlyUsed() {
        QFETCH(QStringList, history);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        // The static form works on any list and takes the limit as an argument, so the reordering
        // rules are checked without building a dialog.
        Form_VTXFind::AddToHistory(history, text, 5);
        QCOMPARE(history, expected);
    }

    void dialogKeepsFiveNewestFirstAndPutsBackTheShownText() {
        Form_VTXFind dialog;
        QCOMPARE(dialog.MaxHistorySize(), 5);
        auto *combo = dialog.findChild<QComboBox *>("cboFindWhat");
        // The box's shown text is set before the history is filled. That lets the test show that
        // adding entries leaves what the user sees unchanged.
        dialog.setFindWhat("typed");
        for (const char *text : {"one", "two", "three", "four", "five", "six"})
            dialog.AddFindHistory(QLatin1String(text));
        QCOMPARE(dialog.FindHistoryCount(), 5);
        // FindHistory counts from 1 for the newest entry. After six additions "one" has been
        // dropped, so index 5 is "two". An index past the count gives an empty string rather than
        // failing.
        QCOMPARE(dialog.FindHistory(1), QStringLiteral("six"));
        QCOMPARE(dialog.FindHistory(5), QStringLiteral("two"));
        QCOMPARE(dialog.FindHistory(6), QString());
        QCOMPARE(listOf(combo), (QStringList{"six", "five", "four", "three", "two"}));
        QCOMPARE(combo->currentText(), QStringLiteral("typed"));
        // The replace list takes its own entries and starts empty again.
        dialog.AddReplaceHistory("with");
        QCOMPARE(listOf(dialog.findChild<QComboBox *>("cboReplaceWith")), QStringList{"with"});
        // ReplaceWith reads the replace box's shown text. Adding a history entry leaves that text
        // empty.
        QCOMPARE(dialog.ReplaceWith(), QString());
    }

    void modeShowsTheReplaceControlsAndOptionsMakeTheFlags() {
        Form_VTXFind dialog;
        // The dialog must be on screen, because a child's isVisible is false while its window is
        // hidden. Without show(), the visibility checks below could not tell mode 0 from mode 1.
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Find"));
        auto *replace = dialog.findChild<QPushButton *>("cmdReplace");
        const char *replaceControls[] = {"lblReplace", "cboReplaceWith", "cmdReplace", "cmdReplaceAll"};
        // Mode 0 keeps the four replace controls hidden and labels the button with an ellipsis.
        // setMode(1) shows the controls and drops the ellipsis.
        QCOMPARE(replace->text(), QStringLiteral("&Replace..."));
        for (const char *name : replaceControls)
            QVERIFY2(!dialog.findChild<QWidget *>(name)->isVisible(), name);
        dialog.setMode(1);
        QCOMPARE(replace->text(), QStringLiteral("&Replace"));
        for (const char *name : replaceControls)
            QVERIFY2(dialog.findChild<QWidget *>(name)->isVisible(), name);
        QCOMPARE(dialog.findChild<QLabel *>("lblFindWhat")->text(), QStringLiteral("Fi&nd what:"));
        QCOMPARE(dialog.findChild<QLabel *>("lblReplace")->text(), QStringLiteral("Replace wi&th:"));
        QVERIFY(dialog.findChild<QPushButton *>("cmdFindNext")->isDefault());

        // Expected flags for each pair of options. The value 1 is present in every case, whole
        // word adds 2 and match case adds 4, so both together give 1+2+4 = 7.
        const struct {
            bool matchCase, wholeWord;
            qint32 flags;
        } cases[] = {{false, false, 1}, {false, true, 3}, {true, false, 5}, {true, true, 7}};
        // The spies record every DoFind and DoReplace emission with its arguments. In DoFind the
        // second argument is the flag value.
        QSignalSpy finds(&dialog, &Form_VTXFind::DoFind);
        QSignalSpy replaces(&dialog, &Form_VTXFind::DoReplace);
        auto *matchCase = dialog.findChild<QCheckBox *>("chkOption(0)");
        auto *wholeWord = dialog.findChild<QCheckBox *>("chkOption(1)");
        auto *selectionOnly = dialog.findChild<QCheckBox *>("chkOption(2)");
        dialog.setFindWhat("what");
        dialog.setReplaceWith("with");
        // A box is clicked only when its state differs from the case, so each case starts from the
        // state the previous one left. Going from {false,false} to {false,true} clicks only whole
        // word.
        for (const auto &c : cases) {
            if (matchCase->isChecked() != c.matchCase)
                matchCase->click();
            if (wholeWord->isChecked() != c.wholeWord)
                wholeWord->click();
            QCOMPARE(dialog.eOptions(), c.flags);
            dialog.findChild<QPushButton *>("cmdFindNext")->click();
            // The spy's last entry is the emission from this click. Its flags must equal eOptions,
            // so the button sends the same value the dialog reports.
            QCOMPARE(finds.last().at(1).toInt(), c.flags);
        }
        // The last case left both options ticked, so the Replace All below carries flags 7.
        selectionOnly->click();
        QVERIFY(dialog.SelectionOnly());
        dialog.findChild<QPushButton *>("cmdReplaceAll")->click();
        // Replace All emits the find text, the replace text, the flags and then three booleans. As
        // the next check shows, the last boolean is true for Replace All and false for a single
        // Replace.
        QCOMPARE(replaces.last(), (QList<QVariant>{"what", "with", 7, true, true, true}));
        dialog.findChild<QPushButton *>("cmdReplace")->click();
        QCOMPARE(replaces.last().at(5).toBool(), false);
        dialog.findChild<QPushButton *>("cmdCancel")->click();
        QVERIFY(!dialog.isVisible());
    }

    void findCommandsShowTheDialogAndFillTheHistoryOnly() {
        Session session;
        auto main = StartMain();
        Form_VTXFind *dialog = findDialog(main.get());
        QVERIFY(dialog && !dialog->isVisible());
        Form_Script *script = main->activeScript();
        script->editor()->setText("alpha beta\n");
        script->editor()->setSelection(0, 6, 0, 10);

        // A selected word tops the list; the combo's text is left as it was; nothing is searched.
        for (const char *command : {"mnuEditFind", "mnuEditFindNext"}) {
            // The dialog is hidden and given a marker text before each command. That shows each
            // command brings the dialog back and leaves the box's text as it was.
            dialog->hide();
            dialog->setFindWhat("before");
            main->action(QLatin1String(command))->trigger();
            QVERIFY2(dialog->isVisible(), command);
            QCOMPARE(dialog->Mode(), 0);
            QCOMPARE(dialog->FindHistory(1), QStringLiteral("beta"));
            QCOMPARE(dialog->FindWhat(), QStringLiteral("before"));
            QCOMPARE(script->editor()->selectedText(), QStringLiteral("beta"));
        }
        // Only one entry remains after two commands: "beta" was already on top, so the second
        // addition leaves the list unchanged.
        QCOMPARE(dialog->FindHistoryCount(), 1);

        // Without a selection the toolbar's find box gives the text, also by Enter in the box.
        script->editor()->setCursorPosition(0, 0);
        auto *box = main->findChild<QLineEdit *>("txtFind");
        box->setText("gamma");
        // With the caret placed and nothing selected, tbFind takes its text from the toolbar box.
        main->action("tbFind")->trigger();
        QCOMPARE(dialog->FindHistory(1), QStringLiteral("gamma"));
        box->setText("delta");
        // Pressing Return in the box adds the box's text to the history just as the tbFind action
        // does.
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(dialog->FindHistory(1), QStringLiteral("delta"));

        // Replace switches the dialog to mode 1 and Find switches it back, so the mode follows the
        // last command used.
        main->action("mnuEditReplace")->trigger();
        QCOMPARE(dialog->Mode(), 1);
        QVERIFY(dialog->findChild<QWidget *>("cboReplaceWith")->isVisible());
        main->action("mnuEditFind")->trigger();
        QCOMPARE(dialog->Mode(), 0);

        // With no script window the commands do nothing.
        dialog->hide();
        script->setModified(false);
        main->mdiArea()->closeAllSubWindows();
        QVERIFY(!main->activeScript());
        // With no active script, none of the four commands may show the hidden dialog.
        for (const char *command : {"mnuEditFind", "mnuEditFindNext", "mnuEditReplace", "tbFind"}) {
            main->action(QLatin1String(command))->trigger();
            QVERIFY2(!dialog->isVisible(), command);
        }
    }

    void findDialogIsMadeOnceAndHiddenAtClose() {
        Session session;
        auto main = StartMain();
        // The single dialog already exists right after start, before any Find command, so the
        // commands show that dialog rather than create one.
        QCOMPARE(main->findChildren<Form_VTXFind *>().size(), 1);
        for (const char *name : {"mnuEditFind", "mnuEditFindNext", "mnuEditReplace", "tbFind"})
            QVERIFY2(main->action(QLatin1String(name))->isEnabled(), name);
        main->action("mnuEditFind")->trigger();
        Form_VTXFind *dialog = findDialog(main.get());
        dialog->AddFindHistory("kept");
        // The dialog and its history outlive a close. The next command finds "kept" still on top.
        dialog->close();   // closing only hides: the history stays
        QVERIFY(!dialog->isVisible());
        main->action("mnuEditFind")->trigger();
        QCOMPARE(dialog->FindHistory(1), QStringLiteral("kept"));
        // CloseMain reports whether the main window closed; the dialog must be hidden along with
        // it.
        QVERIFY(CloseMain(main.get()));
        QVERIFY(!dialog->isVisible());
    }
};

VTX_IDE_TEST_MAIN(FindDialogTest)
#include "find_dialog_test.moc"
