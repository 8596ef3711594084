// localrun_shots.cpp - a run in progress, a finished run, a script error with its marked line, the
// token view and the statistics window.
#include "Form_Script.h"
#include "Form_Stats.h"
#include "OutputWindow.h"
#include "shots.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>

namespace {

// Six local-run shots built on three sample scripts: a loop that prints without end, a counter
// that finishes and an average that divides by zero. openScript writes a script into the session,
// widens the output column and opens the script in a 640 by 460 sub-window. runAndWait triggers an
// action and waits up to 20 seconds for the main window to stop being busy. The finished-run,
// token and statistics shots all reuse kCounter, and both statistics shots close their window so
// it does not cover later pictures.
const char *kCounter = "/* counter.sc: sums and prints */\n"
                       "int total;\n\n"
                       "main ()\n"
                       "{\n"
                       "    int i;\n"
                       "    for (i = 1; i <= 8; i++) {\n"
                       "        total = total + i;\n"
                       "        prtf(\"step %d: total %d\\n\", i, total);\n"
                       "    }\n"
                       "    prtf(\"done\\n\");\n"
                       "}\n";

// A tick is printed every 200000 iterations: "tick 1" at i = 200000, "tick 2" at 400000.
const char *kTicking = "main ()\n"
                       "{\n"
                       "    int i;\n"
                       "    i = 0;\n"
                       "    while (1) {\n"
                       "        i++;\n"
                       "        if (i % 200000 == 0)\n"
                       "            prtf(\"tick %d\\n\", i / 200000);\n"
                       "    }\n"
                       "}\n";

// average(0) reaches sum / count with count 0, which produces the error this shot shows.
const char *kFaulty = "int table[4];\n\n"
                      "average (int count)\n"
                      "{\n"
                      "    int sum, i;\n"
                      "    sum = 0;\n"
                      "    for (i = 0; i < 4; i++)\n"
                      "        sum = sum + table[i];\n"
                      "    return sum / count;\n"
                      "}\n\n"
                      "main ()\n"
                      "{\n"
                      "    prtf(\"average of none:\\n\");\n"
                      "    prtf(\"%d\\n\", average(0));\n"
                      "}\n";

Form_Script *openScript(const shots::Context &context, const QString &name, const char *source) {
    // A wider output column, as a user reading the output would drag it.
    if (auto *split = context.main->findChild<QSplitter *>(QStringLiteral("splitMain")))
        split->setSizes({400, 800});
    Form_Script *script = context.main->openFile(context.session->write(name, source));
    context.main->mdiArea()->currentSubWindow()->resize(640, 460);
    return script;
}

void runAndWait(const shots::Context &context, const char *action) {
    context.main->action(QLatin1String(action))->trigger();
    // A timeout only warns, and the picture is taken in whatever state the run is in.
    if (!QTest::qWaitFor([&context] { return !context.main->isBusy(); }, 20000))
        qWarning("%s did not end", action);
}

void runInProgress(const shots::Context &context) {
    openScript(context, QStringLiteral("ticking.sc"), kTicking);
    context.main->action(QStringLiteral("mnuInterpet"))->trigger();
    // The 1.5 second wait lets some ticks reach the output before the picture is taken, while the
    // run is still going.
    QTest::qWait(1500);
    shots::Save(context, context.main, QStringLiteral("local-run-running"));
    // The endless loop has to be stopped before the next shot. Up to 5 seconds is allowed for the
    // main window to stop being busy.
    context.main->action(QStringLiteral("VTXStopLocal"))->trigger();
    if (!QTest::qWaitFor([&context] { return !context.main->isBusy(); }, 5000))
        qWarning("the run did not stop");
}

void finishedRun(const shots::Context &context) {
    openScript(context, QStringLiteral("counter.sc"), kCounter);
    runAndWait(context, "mnuInterpet");
    shots::Save(context, context.main, QStringLiteral("local-run-finished"));
}

void scriptError(const shots::Context &context) {
    Form_Script *script = openScript(context, QStringLiteral("average.sc"), kFaulty);
    runAndWait(context, "mnuInterpet");
    // Moves the cursor to the first line, so that only the error marks the faulty line in the
    // picture.
    script->editor()->setCursorPosition(0, 0);
    shots::Save(context, context.main, QStringLiteral("local-run-error"));
    // The same state is saved twice: once as the whole window and once as just the script's
    // sub-window.
    shots::Save(context, context.main->mdiArea()->currentSubWindow(), QStringLiteral("local-run-error-line"));
}

void tokenView(const shots::Context &context) {
    openScript(context, QStringLiteral("counter.sc"), kCounter);
    runAndWait(context, "VTXTokenMemory");
    shots::Save(context, context.main, QStringLiteral("token-view"));
}

void statisticsWindow(const shots::Context &context) {
    openScript(context, QStringLiteral("counter.sc"), kCounter);
    runAndWait(context, "VTXScriptStatistics");
    // The statistics window opens as the current sub-window, which is why it is taken from the MDI
    // area here.
    QMdiSubWindow *window = context.main->mdiArea()->currentSubWindow();
    window->resize(760, 460);
    shots::Save(context, window, QStringLiteral("statistics"));
    window->close();
}

void statisticsNotRefreshed(const shots::Context &context) {
    Form_Script *script = openScript(context, QStringLiteral("counter.sc"), kCounter);
    runAndWait(context, "VTXScriptStatistics");
    QMdiSubWindow *window = context.main->mdiArea()->currentSubWindow();
    window->resize(760, 460);
    auto *stats = qobject_cast<Form_Stats *>(window->widget());
    // Removing the file at the script's tag makes the F5 refresh fail. The wait then needs a note
    // that does not start with "Waiting", so the picture shows the final note and not the one
    // shown while the refresh is in progress.
    QFile::remove(script->tag());
    QTest::keyClick(stats, Qt::Key_F5);
    if (!QTest::qWaitFor([stats] { return !stats->refreshNote().isEmpty() && !stats->refreshNote().startsWith("Waiting"); }, 5000))
        qWarning("the refresh did not end");
    shots::Save(context, window, QStringLiteral("statistics-not-refreshed"));
    window->close();
}

} // namespace

// These names share the "30" and "31" prefixes with the format shots, and std::map order runs the
// "30-format" names first.
VTX_SHOT("30-local-run-running", runInProgress);
VTX_SHOT("31-local-run-finished", finishedRun);
VTX_SHOT("32-local-run-error", scriptError);
VTX_SHOT("33-token-view", tokenView);
VTX_SHOT("34-statistics", statisticsWindow);
VTX_SHOT("35-statistics-not-refreshed", statisticsNotRefreshed);
