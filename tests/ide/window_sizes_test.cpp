// Tests of window titles and sizes: the main window's title, Window > Cascade keeping windows one can
// work in, the statistics window inside the visible area, dialogs wide enough for their titles.
#include "ApplicationNames.h"
#include "Form_Script.h"
#include "Form_Stats.h"
#include "ide_fixture.h"
#include "local_run_support.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>

using namespace idetest;

namespace {

bool inside(QMdiArea *area, QMdiSubWindow *window) {
    return area->viewport()->rect().contains(window->geometry());
}

} // namespace

class WindowSizesTest : public QObject {
    Q_OBJECT

private slots:
    // The platforms of the desktop append the display name to every title not ending with it: the
    // program sets none, so that the title reads "Corvex IDE - [count.sc]", the name once.
    void titlesNameTheProgramOnce() {
        const QString organisation = QGuiApplication::organizationName(), name = QGuiApplication::applicationName();
        ApplicationNames::Apply();
        QCOMPARE(QGuiApplication::applicationName(), QStringLiteral("Corvex IDE"));
        QGuiApplication::setApplicationName(QStringLiteral("probe"));
        const QString displayName = QGuiApplication::applicationDisplayName();
        QGuiApplication::setOrganizationName(organisation);
        QGuiApplication::setApplicationName(name);
        QCOMPARE(displayName, QStringLiteral("probe"));   // follows the name: none of its own

        Session session;
        auto main = StartMain();
        QCOMPARE(main->windowTitle(), QStringLiteral("Corvex IDE"));
        Form_Script *script = main->openFile(session.write(QStringLiteral("count.sc"), "main()\n{\n}\n"));
        main->mdiArea()->currentSubWindow()->showMaximized();
        // "[*]" stands for the modified mark, shown only while the script has unsaved edits.
        QCOMPARE(main->windowTitle().remove(QStringLiteral("[*]")), QStringLiteral("Corvex IDE - [count.sc]"));
        script->editor()->append(QStringLiteral("\n"));
        QCOMPARE(main->windowTitle().count(QStringLiteral("Corvex IDE")), 1);
    }

    void cascadeKeepsTheWindowsAtAUsefulSize() {
        Session session;
        auto main = StartMain();
        main->resize(1200, 800);
        QMdiArea *area = main->mdiArea();
        for (int i = 0; i < 3; ++i)
            main->NewScriptWindow(QStringLiteral("Script "));
        QMdiSubWindow *active = area->subWindowList(QMdiArea::CreationOrder).at(1);
        area->setActiveSubWindow(active);
        area->subWindowList().first()->showMaximized();
        area->setActiveSubWindow(active);
        main->action("mnuWindowCascade")->trigger();

        const QSize room = area->viewport()->size();
        QList<QPoint> corners;
        for (QMdiSubWindow *window : area->subWindowList(QMdiArea::CreationOrder)) {
            QVERIFY(!window->isMaximized());
            QVERIFY2(window->width() >= room.width() * 2 / 3 && window->height() >= room.height() * 2 / 3,
                     qPrintable(QStringLiteral("%1x%2 in %3x%4").arg(window->width()).arg(window->height())
                                    .arg(room.width()).arg(room.height())));
            QVERIFY(inside(area, window));
            QVERIFY(!corners.contains(window->pos()));
            corners << window->pos();
        }
        // The active window stays active and in front.
        QCOMPARE(area->activeSubWindow(), active);
        QCOMPARE(area->subWindowList(QMdiArea::StackingOrder).last(), active);
    }

    void statisticsWindowOpensInsideTheVisibleArea() {
        Session session;
        auto main = StartMain();
        main->resize(640, 480);   // an area smaller than the window's own size
        OpenScript(main.get(), session, "s.sc", "main()\n{\n  prtf(\"x\");\n}\n");
        QVERIFY(TriggerAndWait(main.get(), "VTXScriptStatistics"));
        const QList<Form_Stats *> windows = main->findChildren<Form_Stats *>();
        QCOMPARE(windows.size(), 1);
        for (Form_Stats *stats : windows) {
            auto *window = qobject_cast<QMdiSubWindow *>(stats->parentWidget());
            QVERIFY(window);
            QVERIFY2(inside(main->mdiArea(), window),
                     qPrintable(QStringLiteral("%1,%2 %3x%4").arg(window->x()).arg(window->y())
                                    .arg(window->width()).arg(window->height())));
        }
    }

    // Every dialog of the program, shown: at least as wide as its title in a bold font and the room
    // a title bar's icon and buttons take.
    void dialogsAreWideEnoughForTheirTitles() {
        Session session;
        auto main = StartMain();
        const QList<QDialog *> dialogs = main->findChildren<QDialog *>();
        QVERIFY(dialogs.size() >= 5);
        for (QDialog *dialog : dialogs) {
            if (qobject_cast<QMessageBox *>(dialog) || dialog->windowTitle().isEmpty())
                continue;
            dialog->show();
            QFont bold = dialog->font();
            bold.setBold(true);
            const int needed = QFontMetrics(bold).horizontalAdvance(dialog->windowTitle()) + 100;
            QVERIFY2(dialog->width() >= needed, qPrintable(QStringLiteral("%1 (\"%2\"): %3 < %4")
                                                               .arg(dialog->objectName(), dialog->windowTitle())
                                                               .arg(dialog->width())
                                                               .arg(needed)));
            // Retitled while shown, as the download window is for a remote download.
            dialog->setWindowTitle(dialog->windowTitle() + QStringLiteral(" (a longer title, once more)"));
            const int longer = QFontMetrics(bold).horizontalAdvance(dialog->windowTitle()) + 100;
            QTRY_VERIFY2(dialog->width() >= longer, qPrintable(dialog->objectName()));
            dialog->hide();
        }
    }
};

VTX_IDE_TEST_MAIN(WindowSizesTest)
#include "window_sizes_test.moc"
