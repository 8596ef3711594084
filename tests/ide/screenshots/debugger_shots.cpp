// debugger_shots.cpp - the IDE stopped at a breakpoint in a recursive function, with the Variables,
// Call Stack and Watch windows.
#include "DebugController.h"
#include "DebugVariablesDock.h"
#include "DebugWatchDock.h"
#include "Form_Script.h"
#include "ScriptBreakpoints.h"
#include "shots.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QSplitter>
#include <QTreeWidget>

namespace {

// Registers one shot that opens a recursive factorial script, sets two breakpoints, adds two watch
// expressions and starts the debugger twice, so that it stops first in main and then deep in the
// recursion. One row of the Variables tree is expanded before the picture is saved. The run is
// then stopped and waited out, so that the next shot begins with an idle main window.
const char *kFactorial = "/* factorial.sc: a recursive function */\n"
                         "int calls;\n"
                         "char label[8] = \"fact\";\n\n"
                         "fact (int n)\n"
                         "{\n"
                         "    int r;\n"
                         "    calls++;\n"
                         "    if (n <= 1)\n"
                         "        return 1;\n"
                         "    r = n * fact(n - 1);\n"
                         "    return r;\n"
                         "}\n\n"
                         "main ()\n"
                         "{\n"
                         "    int x;\n"
                         "    x = fact(4);\n"
                         "    prtf(\"%s(4) = %d after %d calls\\n\", label, x, calls);\n"
                         "}\n";

void stoppedAtBreakpoint(const shots::Context &context) {
    // Narrows the left pane to 300 of the 1200 pixels the window is resized to; if the splitter is
    // not found, the layout is left as it is.
    if (auto *split = context.main->findChild<QSplitter *>(QStringLiteral("splitMain")))
        split->setSizes({300, 900});
    Form_Script *script = context.main->openFile(context.session->write(QStringLiteral("factorial.sc"), kFactorial));
    context.main->mdiArea()->currentSubWindow()->showMaximized();
    // Read as 1-based lines of kFactorial, 18 is main's x = fact(4) and 10 is return 1, which only
    // the call with n <= 1 reaches, so the second stop comes at the deepest level.
    ScriptBreakpoints::Set(script->editor(), {10, 18});
    DebugController *debugger = context.main->debugController();
    // The watches are added before the run starts, so they are already listed when the debugger
    // stops.
    debugger->watchDock()->addExpression(QStringLiteral("n * 10"));
    debugger->watchDock()->addExpression(QStringLiteral("calls"));
    // Stopped at main's call, then at the deepest level of the recursion.
    QSignalSpy stopped(debugger, &DebugController::stopped);
    // Pass 1 waits until the spy has counted one stopped signal and pass 2 until it has counted
    // two, so the second Start continues from the first stop. A 20 second timeout only warns, and
    // the picture is taken anyway.
    for (int stop = 1; stop <= 2; ++stop) {
        context.main->findChild<QAction *>(QStringLiteral("mnuDebugStart"))->trigger();
        if (!QTest::qWaitFor([&stopped, stop] { return stopped.size() >= stop; }, 20000))
            qWarning("the run did not stop");
    }
    // Expands the second child of the first top-level item; only the child is checked for null.
    if (QTreeWidgetItem *label = debugger->variablesDock()->tree()->topLevelItem(0)->child(1))
        label->setExpanded(true);
    shots::Save(context, context.main, QStringLiteral("debugger-stopped"));
    // Waits up to 5 seconds after stopping, so that the next shot does not begin while the run is
    // still winding down.
    debugger->stop();
    if (!QTest::qWaitFor([&context] { return !context.main->isBusy(); }, 5000))
        qWarning("the run did not end");
}

} // namespace

// Shots run in name order from a std::map, so the "70-" prefix places this one after the
// lower-numbered shots, and the optional name filter matches against this same string.
VTX_SHOT("70-debugger-stopped", stoppedAtBreakpoint);
