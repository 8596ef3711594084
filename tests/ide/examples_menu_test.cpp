// Tests of File > Examples: the example scripts that come with the program, each opened as a new
// untitled window, so that Save asks for a name and the example itself is never written.
#include "ExamplesMenu.h"
#include "Form_Script.h"
#include "ide_fixture.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QDir>
#include <QMenu>

using namespace idetest;

class ExamplesMenuTest : public QObject {
    Q_OBJECT

private slots:
    void theMenuListsTheExamplesAndOpensACopy() {
        Session session;
        auto main = StartMain();
        auto *menu = main->findChild<ExamplesMenu *>(QStringLiteral("mnuFileExamples"));
        QVERIFY(menu);
        QCOMPARE(menu->title(), QStringLiteral("&Examples"));
        QVERIFY(main->findChild<QMenu *>(QStringLiteral("mnuFile"))->actions().contains(menu->menuAction()));
        menu->refresh();
        QStringList names;
        QAction *hello = nullptr;
        for (QAction *entry : menu->actions()) {
            names << QFileInfo(entry->data().toString()).fileName();
            if (entry->text().endsWith(QStringLiteral(" hello.sc")))
                hello = entry;
        }
        // Every example of the source tree, in name order.
        const QStringList expected = QDir(QStringLiteral(VTX_SOURCE_DIR "/examples")).entryList({"*.sc"}, QDir::Files, QDir::Name);
        QVERIFY(expected.contains(QStringLiteral("hello.sc")));
        QCOMPARE(names, expected);
        QVERIFY(hello);

        const QString installed = hello->data().toString();
        const QByteArray original = Session::read(installed);
        hello->trigger();
        Form_Script *script = main->activeScript();
        QVERIFY(script);
        QCOMPARE(script->text().toUtf8(), original);
        QVERIFY(script->isUntitled());
        QCOMPARE(script->caption(), QStringLiteral("hello.sc"));

        // Save asks for a name; the example stays as it was.
        script->editor()->append(QStringLiteral("// mine\n"));
        const QString mine = session.file(QStringLiteral("mine.sc"));
        session.answers.queueFile(mine);
        main->action("mnuFileSave")->trigger();
        QCOMPARE(session.answers.fileRequests.size(), 1);
        QCOMPARE(session.answers.fileRequests.first().caption, QStringLiteral("Save"));
        QCOMPARE(script->filePath(), mine);
        QCOMPARE(Session::read(mine), original + "// mine\n");
        QCOMPARE(Session::read(installed), original);

        // Each opening is a window of its own, named apart from the others.
        hello->trigger();
        Form_Script *second = main->activeScript();
        QVERIFY(second != script);
        QCOMPARE(second->caption(), QStringLiteral("hello.sc"));
        hello->trigger();
        QVERIFY(main->activeScript() != second);
        QCOMPARE(main->activeScript()->caption(), QStringLiteral("hello 1.sc"));
    }

    void noExamplesLeaveTheMenuDisabled() {
        Session session;
        Form_VTXMain::SetDataFolders({session.dir()});
        auto main = StartMain();
        auto *menu = main->findChild<ExamplesMenu *>(QStringLiteral("mnuFileExamples"));
        menu->refresh();
        QVERIFY(menu->actions().isEmpty());
        QVERIFY(!menu->isEnabled());
        Form_VTXMain::SetDataFolders({});
    }
};

VTX_IDE_TEST_MAIN(ExamplesMenuTest)
#include "examples_menu_test.moc"
