// window_shots.cpp - File > Examples, windows after Window > Cascade and the token view's readable
// form with its legend.
#include "ExamplesMenu.h"
#include "Form_Script.h"
#include "OutputWindow.h"
#include "shots.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSplitter>

namespace {

// Opens File and then the Examples submenu beside it, so the pair looks as if Examples had been
// hovered; both are hidden again after the picture.
void examplesMenu(const shots::Context &context) {
    auto *file = context.main->menuBar()->findChild<QMenu *>(QStringLiteral("mnuFile"));
    auto *examples = context.main->findChild<ExamplesMenu *>(QStringLiteral("mnuFileExamples"));
    file->popup(context.main->mapToGlobal(QPoint(10, 40)));
    // The submenu opens at File's right edge, at the height of the Examples entry inside File:
    // with File's top-right at (x, y) and that entry 48 pixels down, it opens at (x, y + 48).
    examples->popup(file->geometry().topRight() + QPoint(0, file->actionGeometry(examples->menuAction()).top()));
    shots::Save(context, examples, QStringLiteral("examples-menu"));
    examples->hide();
    file->hide();
}

void cascade(const shots::Context &context) {
    // Opens the examples in the listed order; each name is matched against the end of a path after
    // a '/', so a name missing from ExamplesMenu::Files() opens nothing.
    for (const char *name : {"arrays.sc", "hello.sc", "loops.sc"})
        for (const QString &path : ExamplesMenu::Files())
            if (path.endsWith(QLatin1Char('/') + QLatin1String(name)))
                context.main->openExample(path);
    // After the picture every window is closed so that later shots start from an empty area.
    context.main->action(QStringLiteral("mnuWindowCascade"))->trigger();
    shots::Save(context, context.main, QStringLiteral("cascade"));
    context.main->mdiArea()->closeAllSubWindows();
}

void readableTokenView(const shots::Context &context) {
    // The splitter sizes apply only when the splitter is found; otherwise the default layout is
    // kept.
    if (auto *split = context.main->findChild<QSplitter *>(QStringLiteral("splitMain")))
        split->setSizes({560, 640});
    const QString path = context.session->write(QStringLiteral("count.sc"),
                                                "/* counts to three */\nint total;\n\nmain ()\n{\n"
                                                "    int i;\n    for (i = 1; i <= 3; i++)\n"
                                                "        total = total + i;\n    prtf(\"total %d\\n\", total);\n}\n");
    context.main->openFile(path);
    context.main->mdiArea()->currentSubWindow()->resize(520, 360);
    // Readable form is switched on before the token view runs and switched off again at the end,
    // so the setting does not reach later shots.
    QAction *readable = context.main->action(QStringLiteral("mnuRunReadableTokens"));
    readable->setChecked(true);
    context.main->action(QStringLiteral("VTXTokenMemory"))->trigger();
    // Waits up to 20 seconds for the view to finish; on a timeout only a warning is printed and
    // the picture is still taken.
    if (!QTest::qWaitFor([&context] { return !context.main->isBusy(); }, 20000))
        qWarning("the token view did not end");
    // From the top, where the legend is.
    context.main->outputWindow()->verticalScrollBar()->setValue(0);
    shots::Save(context, context.main, QStringLiteral("token-view-readable"));
    readable->setChecked(false);
}

} // namespace

VTX_SHOT("14-examples-menu", examplesMenu);
VTX_SHOT("15-cascade", cascade);
VTX_SHOT("36-token-view-readable", readableTokenView);
