// shell_shots.cpp - the main window, a script window and the About box.
#include "Form_About.h"
#include "Form_Script.h"
#include "OutputWindow.h"
#include "shots.h"

#include <Qsci/qsciscintilla.h>

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// Sample script that mainAndScriptWindow writes into the session folder and opens, so its text is
// what the main-window and script-window pictures show.
const char *kSample = "/* blink: counts and prints */\n"
                      "int count;\n"
                      "char text[32];\n\n"
                      "main ()\n"
                      "{\n"
                      "    int i;\n"
                      "    for (i = 0; i < 3; i++) {\n"
                      "        count = count + i;\n"
                      "        prtf(\"count %d\\n\", count);\n"
                      "    }\n"
                      "    scpy(text, \"done\");\n"
                      "    prtf(\"%s\\n\", text);\n"
                      "}\n";

// Both pictures come from one layout: the sample is written, opened and sized, and then the whole
// main window is saved before its current subwindow on its own.
void mainAndScriptWindow(const shots::Context &context) {
    const QString path = context.session->write(QStringLiteral("blink.sc"), kSample);
    Form_Script *script = context.main->openFile(path);
    script->editor()->setCursorPosition(9, 12);
    context.main->mdiArea()->currentSubWindow()->resize(760, 520);
    shots::Save(context, context.main, QStringLiteral("main-window"));
    shots::Save(context, context.main->mdiArea()->currentSubWindow(), QStringLiteral("script-window"));
}

void aboutBox(const shots::Context &context) {
    // The About box is opened through its menu action and found as a child of the main window,
    // then closed so that later shots do not show it.
    context.main->action(QStringLiteral("mnuHelpAbout"))->trigger();
    auto *about = context.main->findChild<Form_About *>();
    shots::Save(context, about, QStringLiteral("about"));
    about->close();
}

} // namespace

VTX_SHOT("10-main-window", mainAndScriptWindow);
VTX_SHOT("11-about", aboutBox);
