// Keyboard and screen-reader access: every command of the toolbars is also in a menu or on a key,
// the menus carry mnemonics, and in every dialog the Tab key walks the controls in reading order
// (rows top to bottom, left to right within a row) and every control it reaches has a name that a
// screen reader can speak.
#include "DeviceController.h"
#include "Form_About.h"
#include "Form_Communication.h"
#include "Form_Download.h"
#include "Form_Format.h"
#include "Form_RemoteDownloadDialog.h"
#include "Form_Script.h"
#include "Form_Stats.h"
#include "Form_VTXFind.h"
#include "Form_eMaintenance.h"
#include "ide_fixture.h"
#include "local_run_support.h"
#include "port_directory.h"

#include <QAccessible>
#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <functional>

using namespace idetest;

namespace {

// The widgets Tab reaches inside `container`, in the order it reaches them.
QList<QWidget *> focusChain(QWidget *container) {
    QList<QWidget *> chain;
    QWidget *widget = container;
    for (int guard = 0; guard < 10000; ++guard) {
        widget = widget->nextInFocusChain();
        if (widget == container)
            break;
        const bool tabStop = (widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled() &&
                             !widget->focusProxy() && container->isAncestorOf(widget);
        if (tabStop && !chain.contains(widget))
            chain << widget;
    }
    return chain;
}

QString describe(QWidget *widget) {
    return QStringLiteral("%1 (%2)").arg(widget->objectName(), QLatin1String(widget->metaObject()->className()));
}

// The blocks that hold a widget, from `root` down to the widget itself: the widgets and the layouts
// (a row, a column of buttons, a grid) it sits in, so that a block is read as a whole.
bool layoutPath(QLayout *layout, QWidget *widget, QList<QObject *> &path) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget || (item->layout() && layoutPath(item->layout(), widget, path))) {
            path.prepend(layout);
            return true;
        }
    }
    return false;
}

QList<QObject *> blocksOf(QWidget *root, QWidget *widget) {
    QList<QObject *> path;
    for (QWidget *step = widget; step && step != root; step = step->parentWidget()) {
        QList<QObject *> layouts;
        if (QWidget *parent = step->parentWidget(); parent && parent->layout())
            layoutPath(parent->layout(), step, layouts);
        path = layouts + QList<QObject *>{step} + path;
    }
    return path;
}

// A block's place in the root's coordinates.
QRect placeOf(QWidget *root, QObject *block) {
    if (auto *widget = qobject_cast<QWidget *>(block))
        return QRect(widget->mapTo(root, QPoint(0, 0)), widget->size());
    auto *layout = static_cast<QLayout *>(block);
    const QRect area = layout->geometry();
    return QRect(layout->parentWidget()->mapTo(root, area.topLeft()), area.size());
}

// True when `next` comes after `previous` in reading order, compared as the two blocks of the
// layout in which their paths part: on the same row further right, or on a row below. Two places
// share a row when the vertical middle of either lies within the other.
bool readsAfter(QWidget *root, QWidget *previous, QWidget *next) {
    const QList<QObject *> a = blocksOf(root, previous), b = blocksOf(root, next);
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a.at(i) == b.at(i))
        ++i;
    if (i == a.size() || i == b.size())
        return true;   // one holds the other
    const QRect first = placeOf(root, a.at(i)), second = placeOf(root, b.at(i));
    const bool sameRow = (first.top() <= second.center().y() && second.center().y() <= first.bottom()) ||
                         (second.top() <= first.center().y() && first.center().y() <= second.bottom());
    return sameRow ? second.left() > first.left() : second.center().y() > first.center().y();
}

QString spokenName(QWidget *widget) {
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}

// Checks one view of a dialog: the order of its tab stops and their names. Returns the problems.
QStringList problemsOf(const QString &view, QWidget *container) {
    QStringList problems;
    const QList<QWidget *> chain = focusChain(container);
    if (chain.isEmpty())
        problems << view + QStringLiteral(": no control takes the focus");
    for (int i = 0; i < chain.size(); ++i) {
        if (spokenName(chain.at(i)).isEmpty())
            problems << view + QStringLiteral(": %1 has no accessible name").arg(describe(chain.at(i)));
        if (i > 0 && !readsAfter(container, chain.at(i - 1), chain.at(i)))
            problems << view + QStringLiteral(": Tab goes from %1 back to %2").arg(describe(chain.at(i - 1)), describe(chain.at(i)));
    }
    return problems;
}

struct DialogCase {
    const char *name;
    // Opens the dialog through its command and returns it.
    std::function<QWidget *(Form_VTXMain *, Session &)> open;
};

const DialogCase kDialogs[] = {
    {"Form_Communication",
     [](Form_VTXMain *main, Session &) -> QWidget * {
         main->action("mnuViewOptionsCommunication")->trigger();
         return Devices(main)->communicationDialog();
     }},
    {"Form_Download",
     [](Form_VTXMain *main, Session &session) -> QWidget * {
         main->openFile(session.write("a.sc", "main()\n{\n}\n"));
         main->action("mnuDownloadScript")->trigger();
         DevicesIdle(main);
         return Devices(main)->downloadWindow();
     }},
    {"Form_RemoteDownloadDialog",
     [](Form_VTXMain *main, Session &session) -> QWidget * {
         main->openFile(session.write("a.sc", "main()\n{\n}\n"));
         main->action("mnuRemoteDownloadScript")->trigger();
         return Devices(main)->remoteDownloadDialog();
     }},
    {"Form_eMaintenance",
     [](Form_VTXMain *main, Session &) -> QWidget * {
         main->action("mnueMaintenance")->trigger();
         return Devices(main)->console();
     }},
    {"Form_VTXFind find",
     [](Form_VTXMain *main, Session &) -> QWidget * {
         main->action("mnuEditFind")->trigger();
         return main->findChild<Form_VTXFind *>();
     }},
    {"Form_VTXFind replace",
     [](Form_VTXMain *main, Session &) -> QWidget * {
         main->action("mnuEditReplace")->trigger();
         return main->findChild<Form_VTXFind *>();
     }},
    {"Form_Format",
     [](Form_VTXMain *main, Session &) -> QWidget * {
         main->action("mnuViewOptionsFormat")->trigger();
         return main->findChild<Form_Format *>();
     }},
    {"Form_About",
     [](Form_VTXMain *main, Session &) -> QWidget * {
         main->action("mnuHelpAbout")->trigger();
         return main->findChild<Form_About *>();
     }},
    {"Form_Stats",
     [](Form_VTXMain *main, Session &session) -> QWidget * {
         main->openFile(session.write("a.sc", "main()\n{\n  int i;\n  i = 1;\n}\n"));
         TriggerAndWait(main, "VTXScriptStatistics");
         return main->findChild<Form_Stats *>();
     }},
};

} // namespace

class KeyboardAccessTest : public QObject {
    Q_OBJECT

private slots:
    void everyToolbarCommandIsInAMenuOrOnAKey() {
        Session session;
        auto main = StartMain();
        QList<QAction *> inMenus;
        std::function<void(QMenu *)> collect = [&](QMenu *menu) {
            for (QAction *action : menu->actions()) {
                inMenus << action;
                if (action->menu())
                    collect(action->menu());
            }
        };
        for (QAction *top : main->menuBar()->actions())
            collect(top->menu());
        for (const char *name : {"tbStandardToolBar", "tbLibrary", "tbVTXLocalToolBar", "tbVTXEmbeddedToolBar"}) {
            for (QToolButton *button : main->toolBar(QLatin1String(name))->findChildren<QToolButton *>()) {
                QAction *action = button->defaultAction();
                if (!action || !button->isVisible())
                    continue;
                // The toolbar's Find also answers Return in the find box beside it; the console's
                // button does what Diagnostics, eMaintenance does.
                if (action->objectName() == QLatin1String("tbFind"))
                    continue;
                const bool twin = action->objectName() == QLatin1String("VTXeMaintenance") &&
                                  inMenus.contains(main->action("mnueMaintenance"));
                QVERIFY2(twin || inMenus.contains(action) || !action->shortcut().isEmpty(),
                         qPrintable(QStringLiteral("%1 (%2) is only on the toolbar").arg(action->objectName(), action->text())));
            }
        }
        // Every menu and menu entry can be chosen by a letter, except the two web entries, which
        // keep their names as they stand (F4 reaches the one that acts).
        for (QAction *action : std::as_const(inMenus)) {
            const bool exempt = action->isSeparator() || action->objectName() == QLatin1String("mnuHelmarOnline") ||
                                action->text() == QLatin1String("Helmar on the Web");
            const bool mnemonic = action->text().contains(QRegularExpression(QStringLiteral("&[^&]")));
            QVERIFY2(exempt || mnemonic, qPrintable(QStringLiteral("menu entry \"%1\" has no mnemonic").arg(action->text())));
        }
    }

    void dialogsAreWalkedInReadingOrderAndNamed_data() {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(kDialogs)); ++i)
            QTest::newRow(kDialogs[i].name) << i;
    }

    void dialogsAreWalkedInReadingOrderAndNamed() {
        QFETCH(int, row);
        Session session;
        PortDirectory ports;
        QVERIFY(ports.startStandIn());
        auto main = StartMain();
        QWidget *dialog = kDialogs[row].open(main.get(), session);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY(DevicesIdle(main.get()));
        QStringList problems;
        // A dialog with pages is checked page by page.
        if (auto *pages = dialog->findChild<QTabWidget *>()) {
            for (int page = 0; page < pages->count(); ++page) {
                pages->setCurrentIndex(page);
                problems << problemsOf(QLatin1String(kDialogs[row].name) + " / " + pages->tabText(page), dialog);
            }
        } else {
            problems << problemsOf(QLatin1String(kDialogs[row].name), dialog);
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        for (int i = 0; i < 20; ++i)
            session.answers.queueButton(QMessageBox::Discard);
        main->close();
    }
};

VTX_IDE_TEST_MAIN(KeyboardAccessTest)
#include "keyboard_access_test.moc"
