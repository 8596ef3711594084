// format_shots.cpp - the Format dialog's three tabs, the Find dialog and a highlighted script.
#include "FindReplace.h"
#include "Form_Format.h"
#include "Form_Script.h"
#include "Form_VTXFind.h"
#include "ScriptFindBar.h"
#include "shots.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>

namespace {

// Captures the Format dialog on each of its three tabs, then a sample script with syntax
// colouring, its incremental find bar, and the Find dialog in its replace and find forms. kSample
// is written to a session file and opened; it holds a block comment, strings with escapes, a
// character literal, a hex constant, a // inside an expression and lines starting with A_ and B_.
// The background pattern is set back to entry 0 before the dialog is hidden, and the find bar and
// Find dialog are closed, so none of them carries into later pictures.
const char *kSample = "/* report: sends a reading every minute\n"
                      "   (module functions return 0 in a local run) */\n"
                      "char text[64];\n"
                      "int count;\n\n"
                      "send (int value)\n"
                      "{\n"
                      "    itoa(value, text, 12);\n"
                      "    scat(text, \"\\r\\n\");\n"
                      "A_( prtf(\"sending %s\", text));\n"
                      "    if (smss(0, text, slen(text), 0, 0) != 0)\n"
                      "        return 1;\n"
                      "    return 0;\n"
                      "}\n\n"
                      "main ()\n"
                      "{\n"
                      "    char unit = 'C';\n"
                      "    for (count = 0; count < 0x10; count++) {\n"
                      "        send(count * 100 // 2 + 7);   /* // is two operators */\n"
                      "B_(     prtf(\"unit %c\\n\", unit));\n"
                      "        dlys(60);\n"
                      "    }\n"
                      "}\n";

void formatDialog(const shots::Context &context) {
    context.main->action(QStringLiteral("mnuViewOptionsFormat"))->trigger();
    // The dialog is looked up by object name after the action has opened it.
    auto *dialog = context.main->findChild<Form_Format *>(QStringLiteral("Form_Format"));
    auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("SSTabFormat"));
    tabs->setCurrentIndex(0);
    // Emitting hovered with pure red shows how the dialog reacts to the mouse over that colour,
    // without moving a mouse.
    emit dialog->findChild<PalettePicture *>(QStringLiteral("picBasic"))->hovered(QColor(255, 0, 0));
    shots::Save(context, dialog, QStringLiteral("format-font"));
    tabs->setCurrentIndex(1);
    auto *pattern = dialog->findChild<QComboBox *>(QStringLiteral("cboPattern"));
    // QComboBox emits activated only on user interaction, so the signal is emitted by hand after
    // setCurrentIndex to make the dialog apply entry 12.
    pattern->setCurrentIndex(12);
    emit pattern->activated(12);
    shots::Save(context, dialog, QStringLiteral("format-background"));
    // The same pair of calls restores entry 0, so the chosen pattern does not stay in effect for
    // later shots.
    pattern->setCurrentIndex(0);
    emit pattern->activated(0);
    tabs->setCurrentIndex(2);
    shots::Save(context, dialog, QStringLiteral("format-build"));
    dialog->hide();
}

void highlightedScript(const shots::Context &context) {
    const QString path = context.session->write(QStringLiteral("report.sc"), kSample);
    Form_Script *script = context.main->openFile(path);
    context.main->mdiArea()->currentSubWindow()->resize(820, 560);
    script->editor()->setCursorPosition(9, 0);
    shots::Save(context, context.main->mdiArea()->currentSubWindow(), QStringLiteral("script-highlighted"));

    // Searching for "text" finds a match in the script; the bar is closed after the picture so it
    // is not in later ones.
    script->findChild<QAction *>(QStringLiteral("actIncrementalFind"))->trigger();
    script->findBar()->findChild<QLineEdit *>(QStringLiteral("txtIncrementalFind"))->setText(QStringLiteral("text"));
    script->findBar()->findNext();
    shots::Save(context, context.main->mdiArea()->currentSubWindow(), QStringLiteral("script-find-bar"));
    script->findBar()->close();

    auto *find = context.main->findChild<Form_VTXFind *>(QStringLiteral("Form_VTXFind"));
    // Two history entries are added, "count" then "text", so the find field has a list of earlier
    // searches.
    find->AddFindHistory(QStringLiteral("count"));
    find->AddFindHistory(QStringLiteral("text"));
    // The Replace action is triggered first and the fields are filled in after it. The later Find
    // action shows the same dialog in its find form with those entries.
    context.main->action(QStringLiteral("mnuEditReplace"))->trigger();
    find->setFindWhat(QStringLiteral("text"));
    find->setReplaceWith(QStringLiteral("line"));
    find->setMatchCase(true);
    shots::Save(context, find, QStringLiteral("find-replace"));
    context.main->action(QStringLiteral("mnuEditFind"))->trigger();
    shots::Save(context, find, QStringLiteral("find"));
    find->hide();
}

} // namespace

// Shots run in name order, and the "30-format" names sort ahead of "30-local-run" because 'f'
// comes before 'l'.
VTX_SHOT("30-format-dialog", formatDialog);
VTX_SHOT("31-highlighted-script", highlightedScript);
