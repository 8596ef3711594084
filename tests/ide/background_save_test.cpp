// Tests of saving a large script: the write runs on a worker while the window stays busy and
// responsive; the window is called saved only after a write that succeeded of the text it still
// holds; closing waits for the write.
#include "Form_Script.h"
#include "ScriptFile.h"
#include "ide_fixture.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>

#include <sys/resource.h>

#include <csignal>
#include <cstring>

using namespace idetest;

namespace {

// A text just large enough to be written on the worker.
QString largeText(char fill) {
    QString text(BackgroundSave::kAboveCharacters + 100, QLatin1Char(fill));
    text.append(QLatin1Char('\n'));
    return text;
}

} // namespace

class BackgroundSaveTest : public QObject {
    Q_OBJECT

private slots:
    // Save and Save As of a named and of an untitled window; the window is busy until the write ends.
    void aLargeScriptIsWrittenWhileTheWindowStaysBusy() {
        Session session;
        auto main = StartMain();
        const QString named = session.write("big.sc", "old\n");
        struct Case {
            const char *action;
            bool untitled;
            const char *chosen;
        };
        for (const Case &c : {Case{"mnuFileSave", false, nullptr}, Case{"mnuFileSave", true, "new.sc"},
                              Case{"mnuFileSaveAs", false, "copy.sc"}}) {
            Form_Script *script = c.untitled ? main->NewScriptWindow("Script ") : main->openFile(named);
            QVERIFY(script);
            const QString text = largeText(c.chosen ? 'n' : 'o');
            script->editor()->setText(text);
            const QString target = c.chosen ? session.file(c.chosen) : named;
            if (c.chosen)
                session.answers.queueFile(target);
            main->action(c.action)->trigger();
            // The command has returned with the write still to be taken in: the window is busy.
            QVERIFY(main->isBusy());
            QVERIFY(main->isSavingInBackground());
            QVERIFY(script->isModified());
            QTRY_VERIFY_WITH_TIMEOUT(!main->isBusy(), 20000);
            QCOMPARE(main->sSaveAsError, 1);
            QVERIFY(!script->isModified());
            QCOMPARE(script->filePath(), target);
            QCOMPARE(script->caption(), QFileInfo(target).fileName());
            QCOMPARE(Session::read(target), text.toUtf8());
            if (!c.chosen)
                QCOMPARE(Session::read(named + ".$$$"), QByteArray("old\n"));
            QVERIFY(main->recentFiles().contains(target));
        }
    }

    // Typing during the write: the file holds the text as it was when Save was chosen, and the
    // window stays modified, since the typed text is not on disk.
    void editsDuringTheWriteKeepTheWindowModified() {
        Session session;
        auto main = StartMain();
        const QString path = session.write("big.sc", "old\n");
        Form_Script *script = main->openFile(path);
        const QString text = largeText('a');
        script->editor()->setText(text);
        main->action("mnuFileSave")->trigger();
        QVERIFY(main->isSavingInBackground());
        script->editor()->setCursorPosition(0, 0);
        script->editor()->insert(QStringLiteral("typed "));
        QTRY_VERIFY_WITH_TIMEOUT(!main->isSavingInBackground(), 20000);
        QCOMPARE(Session::read(path), text.toUtf8());
        QVERIFY(script->isModified());
        QVERIFY(script->text().startsWith(QStringLiteral("typed ")));

        // A second save while one runs waits its turn: refused, nothing written twice.
        main->action("mnuFileSave")->trigger();
        QVERIFY(main->isSavingInBackground());
        main->action("mnuFileSave")->trigger();
        QVERIFY(main->statusBar()->currentMessage().contains(QStringLiteral("still being saved")));
        QTRY_VERIFY_WITH_TIMEOUT(!main->isSavingInBackground(), 20000);
        QVERIFY(!script->isModified());
        QCOMPARE(Session::read(path), script->text().toUtf8());
    }

    // A disk that fills up during the write (the file size limit stands for it): the system's
    // reason, and the window keeps its text, its name and its modified state.
    void aFailedWriteGivesTheSystemsReasonAndLosesNothing() {
        Session session;
        auto main = StartMain();
        const QString path = session.write("big.sc", "old\n");
        Form_Script *script = main->openFile(path);
        const QString text = largeText('f');
        script->editor()->setText(text);
        struct rlimit saved {};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = 4096;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        main->action("mnuFileSave")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!main->isSavingInBackground(), 20000);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        QCOMPARE(main->sSaveAsError, -1);
        QVERIFY2(session.answers.lastMessage().contains(QString::fromLocal8Bit(std::strerror(EFBIG))),
                 qPrintable(session.answers.lastMessage()));
        QVERIFY(script->isModified());
        QCOMPARE(script->filePath(), path);
        QCOMPARE(script->text(), text);
        QCOMPARE(Session::read(path), QByteArray("old\n"));
        QVERIFY(!main->isBusy());
    }

    // Closing while the write runs: the window stays until the file is whole, then closes without
    // asking about the edits it has just saved.
    void closingWaitsForTheWrite() {
        Session session;
        auto main = StartMain();
        const QString path = session.write("big.sc", "old\n");
        Form_Script *script = main->openFile(path);
        const QString text = largeText('c');
        script->editor()->setText(text);
        main->action("mnuFileSave")->trigger();
        QVERIFY(!CloseMain(main.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!main->isVisible(), 20000);
        QCOMPARE(Session::read(path), text.toUtf8());
        QVERIFY(session.answers.messages.isEmpty());
    }
};

VTX_IDE_TEST_MAIN(BackgroundSaveTest)
#include "background_save_test.moc"
