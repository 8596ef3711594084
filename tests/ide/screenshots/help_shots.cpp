// help_shots.cpp - the help window on the contents, on an intrinsic's entry and on search results.
#include "Form_Help.h"
#include "shots.h"

#include <QAction>
#include <QLineEdit>

namespace {

// Three shots of the help window: the contents, the entry for scpy and the results of a search for
// checksum. helpWindow finds the main window's Form_Help child and resizes it to 1040 by 700 on
// each call. Only helpContents opens the window through its action, so the later two rely on
// running after it in name order, and only the last closes it.
Form_Help *helpWindow(const shots::Context &context) {
    auto *help = context.main->findChild<Form_Help *>();
    help->resize(1040, 700);
    return help;
}

void helpContents(const shots::Context &context) {
    context.main->action(QStringLiteral("mnuHelpContents"))->trigger();
    shots::Save(context, helpWindow(context), QStringLiteral("help-contents"));
}

void helpIntrinsic(const shots::Context &context) {
    Form_Help *help = helpWindow(context);
    help->showWord(QStringLiteral("scpy"));
    shots::Save(context, help, QStringLiteral("help-intrinsic"));
}

void helpSearch(const shots::Context &context) {
    Form_Help *help = helpWindow(context);
    help->runSearch(QStringLiteral("checksum"));
    shots::Save(context, help, QStringLiteral("help-search"));
    // Closed after the last of the three, so the window is not left open for later shots.
    help->close();
}

} // namespace

VTX_SHOT("50-help-contents", helpContents);
VTX_SHOT("51-help-intrinsic", helpIntrinsic);
VTX_SHOT("52-help-search", helpSearch);
