// language_shots.cpp - the IDE with a misspelt name underlined and its tool tip, the Problems list
// and the Outline.
#include "Form_Script.h"
#include "LanguageController.h"
#include "OutlineDock.h"
#include "PlaceListDock.h"
#include "ScriptInsight.h"
#include "shots.h"

#include <Qsci/qsciscintilla.h>

#include <QDir>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QSplitter>
#include <QToolTip>

namespace {

// Shows a script whose main uses the undeclared name cuont, with the Problems and Outline docks
// open and the tool tip that hovering over the underline gives. Once analysis is finished, the
// tool tip is shown at the screen point of that name. The picture is then grabbed from the screen,
// not from the widget, because the tool tip is a separate window. Afterwards the tool tip and both
// docks are hidden again.
const char *kTally = "/* tally.sc: counts to a limit */\n"
                       "int limit = 5;\n"
                       "char label[12] = \"count\";\n\n"
                       "add (int a, int b)\n"
                       "{\n"
                       "    int sum;\n"
                       "    sum = a + b;\n"
                       "    return sum;\n"
                       "}\n\n"
                       "main ()\n"
                       "{\n"
                       "    int count;\n"
                       "    count = 0;\n"
                       "    while (count < limit) {\n"
                       "        cuont = add(count, 1);\n"
                       "        prtf(\"%s %d\\n\", label, count);\n"
                       "    }\n"
                       "}\n";

void underlinedError(const shots::Context &context) {
    Form_VTXMain *main = context.main;
    if (auto *split = main->findChild<QSplitter *>(QStringLiteral("splitMain")))
        split->setSizes({260, 940});
    // The debugger's windows of an earlier picture are not part of this one.
    for (QDockWidget *dock : main->findChildren<QDockWidget *>())
        if (dock->objectName().startsWith(QLatin1String("dockDebug")))
            dock->hide();
    Form_Script *script = main->openFile(context.session->write(QStringLiteral("tally.sc"), kTally));
    main->mdiArea()->currentSubWindow()->showMaximized();
    LanguageController *language = main->languageController();
    language->problems()->show();
    language->outline()->show();
    // The Outline is set to 300 pixels wide and the Problems list to 130 pixels high, so both fit
    // beside and below the script.
    main->resizeDocks({language->outline()}, {300}, Qt::Horizontal);
    main->resizeDocks({language->problems()}, {130}, Qt::Vertical);
    ScriptInsight *insight = script->insight();
    // Analysis is started at once; the wait then needs a model that is not stale, and after 10
    // seconds it only warns.
    insight->analyseNow();
    if (!QTest::qWaitFor([insight] { return insight->model() && !insight->isStale(); }, 10000))
        qWarning("the script was not analysed");
    // The tool tip over the underline, as the mouse resting there shows it.
    QsciScintilla *editor = script->editor();
    // This is a byte offset into the UTF-8 text, which matches Scintilla's byte positions. Adding
    // 2 lands on the 'o' inside "cuont"; if the name were missing, -1 + 2 would give position 1.
    const long at = static_cast<long>(editor->text().toUtf8().indexOf("cuont")) + 2;
    // The point is in viewport coordinates, and the y value is moved 8 pixels below the top of the
    // line, so the tool tip sits over the underlined text.
    const QPoint point(static_cast<int>(editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, at)),
                       static_cast<int>(editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, at)) + 8);
    QToolTip::showText(editor->viewport()->mapToGlobal(point), insight->hoverText(at), editor->viewport());
    // The repeated event processing and the 200 ms wait give the tool tip time to appear and paint
    // before the screen is grabbed.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    QTest::qWait(200);
    // The screen, so that the tool tip (a window of its own) is in the picture.
    const QRect frame = main->frameGeometry();
    // Screen 0 is grabbed over the main window's frame rectangle, so the picture holds both the
    // window and the tool tip on top of it.
    const QPixmap picture = main->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const QString path = QDir(context.folder).filePath(QStringLiteral("language-problems.png"));
    if (!picture.save(path))
        qWarning("cannot write %s", qPrintable(path));
    else
        qInfo("%s", qPrintable(path));
    QToolTip::hideText();
    language->problems()->hide();
    language->outline()->hide();
}

} // namespace

// The "75-" prefix runs this shot after the debugger shot, whose docks the loop above hides.
VTX_SHOT("75-language-problems", underlinedError);
