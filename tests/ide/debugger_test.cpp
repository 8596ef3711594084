// Tests of the IDE's step debugger: breakpoints in the margin that follow edits and outlive their
// window, the debug commands, the Variables, Call Stack and Watch windows, an edited value, a script
// error, Stop and closing the main window while a run is stopped.
#include "DebugCallStackDock.h"
#include "DebugController.h"
#include "DebugVariablesDock.h"
#include "DebugWatchDock.h"
#include "Form_Script.h"
#include "OutputWindow.h"
#include "ScriptBreakpoints.h"
#include "debug_script.h"
#include "local_run_support.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QRegularExpression>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTreeWidget>

using namespace idetest;

namespace {

const QByteArray kScript = kDebugScript;

// Divides by a parameter that reaches zero.
const QByteArray kFaulty = "part(int d) {\n"       // 1
                           "    int q;\n"          // 2
                           "    q = 10 / d;\n"     // 3
                           "    return q;\n"       // 4
                           "}\n"                   // 5
                           "main() {\n"            // 6
                           "    prtf(\"%d\\n\", part(2));\n"   // 7
                           "    prtf(\"%d\\n\", part(0));\n"   // 8
                           "}\n";                  // 9

// Members initialise in declaration order. The session must exist before StartMain, and debugger
// reads main after it is built, so reordering the fields would use main before it exists.
struct Debugging {
    Session session;
    std::unique_ptr<Form_VTXMain> main = StartMain();
    DebugController *debugger = main->debugController();
    Form_Script *script = nullptr;

    // Breakpoints are one-based line numbers. QVERIFY in a void function only returns early, so
    // after a failure script stays null.
    void open(const QByteArray &source, const QList<int> &breakpoints) {
        script = OpenScript(main.get(), session, QStringLiteral("debugged.sc"), source);
        QVERIFY(script);
        ScriptBreakpoints::Set(script->editor(), breakpoints);
    }
    // Triggers a debug command and waits for the run to stop; the line, or 0 when it ended.
    int command(const char *action) {
        // The spies are created before the trigger, so a signal emitted while the action is still
        // running is not missed.
        QSignalSpy stopped(debugger, &DebugController::stopped);
        QSignalSpy ended(debugger, &DebugController::ended);
        main->findChild<QAction *>(QLatin1String(action))->trigger();
        // -1 means neither signal came within 20 s. It differs from the 0 that a finished run
        // returns.
        if (!QTest::qWaitFor([&] { return !stopped.isEmpty() || !ended.isEmpty(); }, 20000))
            return -1;
        // The stopped signal's first argument is the one-based line where the run paused.
        return stopped.isEmpty() ? 0 : stopped.first().first().toInt();
    }
    // Each call-stack row becomes "function:line", innermost frame first, e.g. "fact():8".
    QStringList stack() const {
        QStringList frames;
        QTreeWidget *tree = debugger->callStackDock()->tree();
        for (int k = 0; k < tree->topLevelItemCount(); ++k)
            frames << tree->topLevelItem(k)->text(0) + QLatin1Char(':') + tree->topLevelItem(k)->text(1);
        return frames;
    }
    // The Variables window's row of a name under "Globals" or "Locals".
    QTreeWidgetItem *variable(const QString &group, const QString &name) const {
        QTreeWidget *tree = debugger->variablesDock()->tree();
        for (int g = 0; g < tree->topLevelItemCount(); ++g) {
            QTreeWidgetItem *top = tree->topLevelItem(g);
            if (top->text(0) != group)
                continue;
            for (int k = 0; k < top->childCount(); ++k)
                if (top->child(k)->text(0) == name)
                    return top->child(k);
        }
        return nullptr;
    }
    QString value(const QString &group, const QString &name) const {
        QTreeWidgetItem *item = variable(group, name);
        // "<missing>" makes an absent row fail a QCOMPARE with a readable value instead of
        // dereferencing null.
        return item ? item->text(1) : QStringLiteral("<missing>");
    }
    QString output() const { return main->outputWindow()->outputText(); }
};

} // namespace

class DebuggerTest : public QObject {
    Q_OBJECT

private slots:
    void breakpointsFollowEditsAndOutliveTheirWindow() {
        Debugging d;
        d.open(kScript, {});
        QsciScintilla *editor = d.script->editor();
        // F9 at the caret's line, a click in the margin beside the numbers at another.
        editor->setCursorPosition(14, 0);
        QTest::keyClick(editor, Qt::Key_F9);
        emit editor->marginClicked(1, 7, Qt::NoModifier);
        QCOMPARE(d.debugger->breakpoints(d.script), (QList<int>{8, 15}));
        // Two lines inserted above both, one deleted between them.
        editor->insertAt(QStringLiteral("// one\n// two\n"), 0, 0);
        editor->setSelection(3, 0, 4, 0);
        editor->removeSelectedText();
        QCOMPARE(d.debugger->breakpoints(d.script), (QList<int>{9, 16}));
        emit editor->marginClicked(1, 8, Qt::NoModifier);   // off again
        QCOMPARE(d.debugger->breakpoints(d.script), (QList<int>{16}));

        // Another file keeps its own; the first file's come back when it opens again.
        Form_Script *other = OpenScript(d.main.get(), d.session, QStringLiteral("other.sc"), "main() {\n}\n");
        QVERIFY(other->editor() != editor);
        QCOMPARE(d.debugger->breakpoints(other), QList<int>());
        const QString path = d.script->filePath();
        // Clearing the modified flag lets the sub-window close without asking to save.
        d.script->setModified(false);
        QVERIFY(d.script->parentWidget()->close());
        Form_Script *again = d.main->openFile(path);
        QVERIFY(again);
        QCOMPARE(d.debugger->breakpoints(again), (QList<int>{16}));
    }

    void recursionShowsEveryLevelWithItsOwnLocals() {
        Debugging d;
        d.open(kScript, {8});
        QCOMPARE(d.command("mnuDebugStart"), 8);
        QVERIFY(d.main->isBusy());
        QCOMPARE(d.stack(), (QStringList{"fact():8", "fact():10", "fact():10", "main():15"}));
        QCOMPARE(ScriptBreakpoints::CurrentLine(d.script->editor()), 8);
        QCOMPARE(d.value("Locals", "n"), QStringLiteral("1"));
        QCOMPARE(d.value("Globals", "g"), QStringLiteral("5"));
        // The char array as text, its elements below it.
        QTreeWidgetItem *name = d.debugger->variablesDock()->tree() ? d.variable("Globals", "name") : nullptr;
        QVERIFY(name);
        QCOMPARE(name->text(1), QStringLiteral("\"abc\""));
        // The char array shows its text as the value and holds eight element rows. Element 1 reads
        // "98 'b'".
        QCOMPARE(name->childCount(), 8);
        QCOMPARE(name->child(1)->text(1), QStringLiteral("98 'b'"));
        // Each outer frame shows its own n, and its line in the editor.
        QTreeWidget *frames = d.debugger->callStackDock()->tree();
        for (int level = 1; level <= 2; ++level) {
            frames->setCurrentItem(frames->topLevelItem(level));
            QCOMPARE(d.value("Locals", "n"), QString::number(level + 1));
            int line = 0, index = 0;
            d.script->editor()->getCursorPosition(&line, &index);
            QCOMPARE(line + 1, 10);
        }
        // Row 3 is main: its locals have x but no n.
        frames->setCurrentItem(frames->topLevelItem(3));
        QCOMPARE(d.value("Locals", "x"), QStringLiteral("0"));
        QCOMPARE(d.variable("Locals", "n"), nullptr);

        // While stopped, the Start action continues the run.
        QCOMPARE(d.command("mnuDebugStart"), 0);   // Continue: runs to the end
        QCOMPARE(d.output(), QStringLiteral("6\nabc 11\n"));
        QVERIFY(!d.main->isBusy());
        QCOMPARE(ScriptBreakpoints::CurrentLine(d.script->editor()), 0);
    }

    void stepsGoWhereTheyShould_data() {
        QTest::addColumn<int>("breakpoint");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("depth");
        QTest::newRow("over a call") << 15 << "mnuDebugStepOver" << 16 << 1;
        QTest::newRow("into a call") << 15 << "mnuDebugStepInto" << 7 << 2;
        QTest::newRow("out of a call") << 8 << "mnuDebugStepOut" << 11 << 3;
        QTest::newRow("over a skipped branch") << 17 << "mnuDebugStepOver" << 20 << 1;
    }
    void stepsGoWhereTheyShould() {
        QFETCH(int, breakpoint);
        QFETCH(QString, command);
        QFETCH(int, line);
        QFETCH(int, depth);
        Debugging d;
        d.open(kScript, {breakpoint});
        QCOMPARE(d.command("mnuDebugStart"), breakpoint);
        QCOMPARE(d.command(qPrintable(command)), line);
        QCOMPARE(d.stack().size(), depth);
        QCOMPARE(ScriptBreakpoints::CurrentLine(d.script->editor()), line);
        // Stop ends the run, so the helper returns 0 from the ended signal.
        QCOMPARE(d.command("mnuDebugStop"), 0);
    }

    void runToCursorStopsThereOnce() {
        Debugging d;
        d.open(kScript, {});
        d.script->editor()->setCursorPosition(9, 0);   // line 10, in fact(3)
        QCOMPARE(d.command("mnuDebugRunToCursor"), 10);
        QCOMPARE(d.stack().size(), 2);
        d.script->editor()->setCursorPosition(19, 0);
        QCOMPARE(d.command("mnuDebugRunToCursor"), 20);
        QCOMPARE(d.output(), QStringLiteral("6\n"));
        // The cursor's lines were breakpoints for one run only: the deeper calls pass line 10.
        QCOMPARE(d.debugger->breakpoints(d.script), QList<int>());
        QCOMPARE(d.command("mnuDebugStart"), 0);
    }

    void aStepShowsNewValuesInAnotherColourAndWatchesFollow() {
        Debugging d;
        d.open(kScript, {20});
        d.debugger->watchDock()->input()->setText(QStringLiteral("g * 2"));
        QTest::keyClick(d.debugger->watchDock()->input(), Qt::Key_Return);
        d.debugger->watchDock()->addExpression(QStringLiteral("x = 1"));
        d.debugger->watchDock()->addExpression(QStringLiteral("x +"));
        QCOMPARE(d.command("mnuDebugStart"), 20);
        QTreeWidget *watch = d.debugger->watchDock()->tree();
        QCOMPARE(watch->topLevelItem(0)->text(1), QStringLiteral("10"));
        // A watch never changes the script; a broken expression says why it has no value.
        QVERIFY2(watch->topLevelItem(1)->text(1).startsWith(QStringLiteral("refused")), qPrintable(watch->topLevelItem(1)->text(1)));
        QVERIFY2(watch->topLevelItem(2)->text(1).startsWith(QStringLiteral("error")), qPrintable(watch->topLevelItem(2)->text(1)));
        QCOMPARE(d.value("Globals", "g"), QStringLiteral("5"));
        // Kept to show that the unchanged x keeps its colour after the step.
        const QColor unchanged = d.variable("Locals", "x")->foreground(1).color();

        QCOMPARE(d.command("mnuDebugStepOver"), 21);
        QCOMPARE(d.value("Globals", "g"), QStringLiteral("11"));
        // The step from 20 to 21 sets g to 11. Its row takes the changed colour and the watch
        // follows to 22.
        QCOMPARE(d.variable("Globals", "g")->foreground(1).color(), DebugVariablesDock::changedColour());
        QCOMPARE(d.variable("Locals", "x")->foreground(1).color(), unchanged);
        QCOMPARE(watch->topLevelItem(0)->text(1), QStringLiteral("22"));
        QCOMPARE(d.output(), QStringLiteral("6\n"));
        QCOMPARE(d.command("mnuDebugStart"), 0);
    }

    void anEditedValueChangesTheOutput() {
        Debugging d;
        d.open(kScript, {20});
        QCOMPARE(d.command("mnuDebugStart"), 20);
        QTreeWidgetItem *x = d.variable("Locals", "x");
        // Setting column 1's text writes the value back into the stopped run, as the later output
        // shows.
        x->setText(1, QStringLiteral("100"));
        QCOMPARE(d.value("Locals", "x"), QStringLiteral("100"));
        QTreeWidgetItem *first = d.variable("Globals", "name")->child(0);
        // Editing element 0 to 'x' changes the array's text to "xbc".
        first->setText(1, QStringLiteral("'x'"));
        QCOMPARE(d.value("Globals", "name"), QStringLiteral("\"xbc\""));
        QCOMPARE(d.command("mnuDebugStart"), 0);
        // The output carries both edits: "xbc 105" instead of "abc 11".
        QCOMPARE(d.output(), QStringLiteral("6\nxbc 105\n"));
    }

    void anErrorStopsWithItsFrameShown() {
        Debugging d;
        d.open(kFaulty, {});
        QCOMPARE(d.command("mnuDebugStart"), 3);
        QCOMPARE(d.stack(), (QStringList{"part():3", "main():8"}));
        QCOMPARE(d.value("Locals", "d"), QStringLiteral("0"));
        QCOMPARE(d.output().section(QLatin1Char('\n'), 0, 0), QStringLiteral("5"));
        QVERIFY2(d.output().contains(QRegularExpression(QStringLiteral("debugged\\.sc:3:\\d+: error "))), qPrintable(d.output()));
        // The error line is also marked in the editor.
        QCOMPARE(d.script->errorLines(), QList<int>{3});
        // Continuing after the error ends the run.
        QCOMPARE(d.command("mnuDebugStart"), 0);
        QVERIFY(!d.main->isBusy());
    }

    void stopEndsTheRunWhereverItIs() {
        Debugging d;
        d.open(kScript, {16});
        QCOMPARE(d.command("mnuDebugStart"), 16);
        QCOMPARE(d.command("mnuDebugStop"), 0);
        QVERIFY(!d.main->isBusy());
        QCOMPARE(d.output(), QString());   // line 16 never ran
        QVERIFY(d.main->action(QStringLiteral("mnuInterpet"))->isEnabled());
        QVERIFY(!d.main->findChild<QAction *>(QStringLiteral("mnuDebugStepOver"))->isEnabled());

        // A script that never stops: Pause stops it where it is, Stop ends it.
        Form_Script *endless = OpenScript(d.main.get(), d.session, QStringLiteral("endless.sc"),
                                          "main() {\n  int i;\n  while (1) {\n    i++;\n  }\n}\n");
        QVERIFY(endless);
        QSignalSpy ended(d.debugger, &DebugController::ended);
        d.main->findChild<QAction *>(QStringLiteral("mnuDebugStart"))->trigger();
        // Waits briefly so the endless loop is running before Pause is tried.
        QTest::qWait(50);
        QCOMPARE(d.debugger->state(), DebugController::State::Running);
        const int paused = d.command("mnuDebugPause");
        QVERIFY2(paused >= 3 && paused <= 4, qPrintable(QString::number(paused)));
        QCOMPARE(d.command("mnuDebugStop"), 0);
    }

    void closingTheWindowEndsTheSession() {
        Debugging d;
        d.open(kScript, {10});
        QCOMPARE(d.command("mnuDebugStart"), 10);
        // The first close stops the run; the window closes once the run has ended.
        d.main->close();
        QTRY_VERIFY_WITH_TIMEOUT(!d.main->isVisible(), 20000);
        QVERIFY(!d.main->isBusy());
        QCOMPARE(d.debugger->state(), DebugController::State::Idle);
    }
};

VTX_IDE_TEST_MAIN(DebuggerTest)
#include "debugger_test.moc"
