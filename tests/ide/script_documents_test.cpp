// Tests of script documents: new, open, save (with its backup), save as, close, print, the
// workspace list, the status line, and the questions before unsaved edits are lost.
#include "Form_Script.h"
#include "ScriptFile.h"
#include "engine/memory_limits.h"
#include "ide_fixture.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QMdiArea>
#include <QMimeData>
#include <QUrl>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QStatusBar>
#include <QTreeWidget>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>

using namespace idetest;

namespace {

// Selects all and then types, so the text replaces what was there key by key and the editor counts
// it as a user's edit; returns the script so calls can be chained.
Form_Script *typeInto(Form_Script *script, const QString &text) {
    script->editor()->setFocus();
    script->editor()->selectAll(true);
    QTest::keyClicks(script->editor(), text);
    return script;
}

// Gives 0 when stat fails; comparing the number before and after a save shows whether the same
// file was rewritten or replaced.
ino_t inodeOf(const QString &path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

class ScriptDocumentsTest : public QObject {
    Q_OBJECT

private slots:
    // CR and the characters 6, 21 and 24 are dropped, so "a\r\nb", three controls, "c\r\n" is
    // written as "a\nbc\n"; sSaveAsError is 1 on a write, 0 when nothing was written and -1 on a
    // failure.
    void saveWritesLineFeedsDropsControlCharactersAndKeepsABackup() {
        Session session;
        auto main = StartMain();
        Form_Script *script = main->activeScript();
        script->editor()->setText(QString("a\r\nb") + QChar(6) + QChar(21) + QChar(24) + "c\r\n");
        const QString path = session.file("one.sc");
        session.answers.queueFile(path);
        main->action("mnuFileSave")->trigger();
        QCOMPARE(main->sSaveAsError, 1);
        QCOMPARE(Session::read(path), QByteArray("a\nbc\n"));
        QCOMPARE(script->caption(), QStringLiteral("one.sc"));
        QCOMPARE(session.answers.fileRequests.first().caption, QStringLiteral("Save"));
        QCOMPARE(session.answers.fileRequests.first().filter, QStringLiteral("Script Files (*.sc)"));
        // The first save of a new file has no previous content, so it leaves no backup.
        QVERIFY(!QFile::exists(path + ".$$$"));

        // Unchanged: nothing written, no backup.
        main->action("mnuFileSave")->trigger();
        QCOMPARE(main->sSaveAsError, 0);
        QVERIFY(!QFile::exists(path + ".$$$"));

        // Changed: the previous content stays in the backup.
        script->editor()->setText("x\n");
        main->action("mnuFileSave")->trigger();
        QCOMPARE(main->sSaveAsError, 1);
        QCOMPARE(Session::read(path), QByteArray("x\n"));
        // The second real save moves the content of the first into PATH.$$$.
        QCOMPARE(Session::read(path + ".$$$"), QByteArray("a\nbc\n"));
        QVERIFY(!script->isModified());
        QCOMPARE(main->workspaceList()->topLevelItem(0)->text(0), path);
    }

    // The save must fail, report the error and keep the edits, with the window still marked
    // modified.
    void failedSaveIsReportedAndLosesNothing() {
        Session session;
        auto main = StartMain();
        const QString path = session.write("gone/a.sc", "old\n");
        Form_Script *script = main->openFile(path);
        QVERIFY(script);
        script->editor()->setText("new\n");
        // The folder vanished and a plain file took its name: nobody can write there, not even root.
        QVERIFY(QDir(session.file("gone")).removeRecursively());
        // A plain file now takes the place of the folder, so no path under "gone" can be written.
        session.write("gone", "not a folder");
        main->action("mnuFileSave")->trigger();
        QCOMPARE(main->sSaveAsError, -1);
        QVERIFY(session.answers.lastMessage().startsWith("Error Saving File"));
        QVERIFY(script->isModified());
        QCOMPARE(script->text(), QStringLiteral("new\n"));

        // Save As that fails keeps the window's name and file.
        session.answers.queueFile(session.file("gone/b.sc"));
        // Save As to another unreachable path fails too, and the window keeps its old caption and
        // file.
        main->action("mnuFileSaveAs")->trigger();
        QVERIFY(session.answers.lastMessage().startsWith("Error saving script file"));
        QCOMPARE(script->caption(), QStringLiteral("a.sc"));
        QCOMPARE(script->filePath(), path);
    }

    void saveKeepsPermissionsAndWritesThroughALink() {
        Session session;
        auto main = StartMain();
        const QString target = session.write("real.sc", "one\n");
        // The owner's execute bit is set so the test can check that a save keeps the file's
        // permissions.
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString link = session.file("link.sc");
        QVERIFY(QFile::link(target, link));
        Form_Script *script = main->openFile(link);
        script->editor()->setText("two\n");
        main->action("mnuFileSave")->trigger();
        QCOMPARE(main->sSaveAsError, 1);
        // The link stays a link and the new text lands in its target.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(Session::read(target), QByteArray("two\n"));
        QVERIFY(QFileInfo(target).permissions().testFlag(QFileDevice::ExeOwner));
    }

    void aFileLargerThanAnyScriptIsNotOpened() {
        Session session;
        auto main = StartMain();
        const QString big = session.write("big.sc", "main() { }\n");
        // The file is set one byte past the script limit; opening it must be refused with a
        // message.
        QVERIFY(QFile::resize(big, vtx::kMaxScriptFileBytes + 1));   // sparse: costs no disk
        QVERIFY(!main->openFile(big));
        QVERIFY2(session.answers.lastMessage().contains("larger than any script"), qPrintable(session.answers.lastMessage()));
    }

    void theBackupReplacesALinkAtItsPathInsteadOfWritingThroughIt() {
        Session session;
        auto main = StartMain();
        const QString victim = session.write("victim", "keep\n");
        const QString path = session.write("a.sc", "old\n");
        // The backup's path is taken in advance by a link to another file; saving must replace the
        // link with a plain backup holding "old\n" and leave "victim" untouched.
        QVERIFY(QFile::link(victim, ScriptFile::BackupPath(path)));
        Form_Script *script = main->openFile(path);
        script->editor()->setText("new\n");
        main->action("mnuFileSave")->trigger();
        QCOMPARE(main->sSaveAsError, 1);
        QCOMPARE(Session::read(victim), QByteArray("keep\n"));
        QVERIFY(!QFileInfo(ScriptFile::BackupPath(path)).isSymLink());
        QCOMPARE(Session::read(ScriptFile::BackupPath(path)), QByteArray("old\n"));
    }

    // Root writes into any folder, so the save is told that this one cannot be written, as a
    // user's read-only folder would tell it.
    void aScriptInAFolderThatCannotBeWrittenIsSavedInPlace() {
        Session session;
        auto main = StartMain();
        const QString bare = session.write("ro/bare.sc", "old bare\n");
        const QString backedUp = session.write("ro/kept.sc", "old kept\n");
        session.write("ro/kept.sc.$$$", "");   // a backup that can itself be written
        const QString folder = QFileInfo(bare).absolutePath();
        // The check reports only this folder as unwritable; Restore puts the check back to nullptr
        // when the test leaves the scope, even when a failed check returns early.
        ScriptFile::SetFolderWritableCheck([folder](const QString &f) { return QFileInfo(f).absoluteFilePath() != folder; });
        struct Restore {
            ~Restore() { ScriptFile::SetFolderWritableCheck(nullptr); }
        } restore;
        const struct {
            QString path;
            QByteArray old;
            bool backupKept;
        } cases[] = {{bare, "old bare\n", false}, {backedUp, "old kept\n", true}};
        for (const auto &c : cases) {
            const QString backup = ScriptFile::BackupPath(c.path);
            const ino_t inode = inodeOf(c.path);   // the same file: written in place
            Form_Script *script = main->openFile(c.path);
            QVERIFY(script);
            script->editor()->setText("new\n");
            main->action("mnuFileSave")->trigger();
            QCOMPARE(main->sSaveAsError, 1);
            QCOMPARE(Session::read(c.path), QByteArray("new\n"));
            // An unchanged inode shows the file was written in place, not written beside it and
            // renamed.
            QCOMPARE(inodeOf(c.path), inode);
            QVERIFY(!script->isModified());
            QCOMPARE(QFileInfo::exists(backup), c.backupKept);
            if (c.backupKept)
                QCOMPARE(Session::read(backup), c.old);
            else
                QVERIFY2(main->statusBar()->currentMessage().contains(QFileInfo(backup).fileName()),
                         qPrintable(main->statusBar()->currentMessage()));
        }
    }

    // A disk that fills up during the save: the process's file size limit makes every write past
    // it fail as a full disk does, without a filesystem of the test's own (which needs privileges).
    // Both ways of writing are covered: beside the file and then renamed, and in place.
    void aWriteThatFailsHalfWayGivesTheSystemsReasonAndLosesNothing() {
        Session session;
        auto main = StartMain();
        const QString beside = session.write("a.sc", "old\n");
        const QString inPlace = session.write("ro/b.sc", "old\n");
        const QString folder = QFileInfo(inPlace).absolutePath();
        ScriptFile::SetFolderWritableCheck([folder](const QString &f) { return QFileInfo(f).absoluteFilePath() != folder; });
        struct rlimit saved {};
        // The file size limit is restored by Restore at the end and after each save.
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with EFBIG instead of ending the
        // process, so the test can check the message.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct Restore {
            struct rlimit limit;
            void (*handler)(int);
            ~Restore() {
                ::setrlimit(RLIMIT_FSIZE, &limit);
                std::signal(SIGXFSZ, handler);
                ScriptFile::SetFolderWritableCheck(nullptr);
            }
        } restore{saved, previousHandler};
        // 64 KiB of text against a 4096-byte limit makes both kinds of save fail partway.
        const QString large(64 * 1024, QLatin1Char('x'));
        for (const QString &path : {beside, inPlace}) {
            Form_Script *script = main->openFile(path);
            QVERIFY(script);
            script->editor()->setText(large);
            struct rlimit small = saved;
            small.rlim_cur = 4096;
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
            main->action("mnuFileSave")->trigger();
            // The limit is lifted right after the save so that the test's own reads and writes are
            // not cut short.
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &saved), 0);
            QCOMPARE(main->sSaveAsError, -1);
            QVERIFY2(session.answers.lastMessage().contains(QString::fromLocal8Bit(std::strerror(EFBIG))),
                     qPrintable(session.answers.lastMessage()));
            QVERIFY(script->isModified());
            QCOMPARE(script->text(), large);
            // For the save written beside and renamed, the original file must still hold its old
            // content.
            if (path == beside)
                QCOMPARE(Session::read(path), QByteArray("old\n"));
        }
    }

    // A name typed without an extension is saved as typed: nothing is added to it.
    void saveAsKeepsTheNameAsTyped() {
        Session session;
        auto main = StartMain();
        QVERIFY(QDir().mkpath(session.file("dir.d")));
        for (const QString typed : {"plain", "notes.txt", "dir.d/name"}) {
            Form_Script *script = main->activeScript();
            script->editor()->setText("x\n");
            session.answers.queueFile(session.file(typed));
            main->action("mnuFileSaveAs")->trigger();
            QCOMPARE(script->filePath(), session.file(typed));
            QCOMPARE(Session::read(session.file(typed)), QByteArray("x\n"));
        }
        // The first Save of an untitled window asks for the name in the same way.
        main->action("mnuFileNew")->trigger();
        Form_Script *fresh = main->activeScript();
        fresh->editor()->setText("y\n");
        session.answers.queueFile(session.file("fresh"));
        main->action("mnuFileSave")->trigger();
        QCOMPARE(fresh->filePath(), session.file("fresh"));
    }

    // A name that looks like an untitled caption still belongs to a real file, so Save writes to
    // its path without a dialog.
    void aFileNamedLikeAnUntitledWindowIsSavedToItsPath() {
        Session session;
        auto main = StartMain();
        const QString path = session.write("Script 7.sc", "a\n");
        Form_Script *script = main->openFile(path);
        script->editor()->setText("b\n");
        main->action("mnuFileSave")->trigger();
        QVERIFY(session.answers.fileRequests.isEmpty());   // no Save dialog
        QCOMPARE(Session::read(path), QByteArray("b\n"));
    }

    void twoFilesOfOneNameKeepTheirOwnPaths() {
        Session session;
        auto main = StartMain();
        // Two files named a.sc in different folders: the second window is captioned "a 1.sc", and
        // each save goes only to that window's own path.
        const QString first = session.write("f1/a.sc", "first\n");
        const QString second = session.write("f2/a.sc", "second\n");
        Form_Script *one = main->openFile(first);
        Form_Script *two = main->openFile(second);
        QVERIFY(one != two);
        QCOMPARE(one->caption(), QStringLiteral("a.sc"));
        QCOMPARE(two->caption(), QStringLiteral("a 1.sc"));
        // The count is 2, not 3, because the first file opened into the start's untitled window.
        QCOMPARE(main->workspaceList()->topLevelItemCount(), 2);   // the first window's untitled one was replaced
        two->editor()->setText("second changed\n");
        main->activateScript(two);
        main->action("mnuFileSave")->trigger();
        QCOMPARE(Session::read(second), QByteArray("second changed\n"));
        QCOMPARE(Session::read(first), QByteArray("first\n"));
        // A save records the saved file's folder as the workspace path in the settings.
        QCOMPARE(QSettings().value("WorkSpacePath/Path").toString(), QFileInfo(second).absolutePath());
        // Opening an open path again activates its window.
        main->activateScript(two);
        // Opening a path that is already open returns its window and activates it; it does not
        // make a third window.
        QCOMPARE(main->openFile(first), one);
        QCOMPARE(main->activeScript(), one);
        QCOMPARE(main->scripts().size(), 2);
    }

    // An edited untitled window asks before a file is loaded into it: Cancel gives no window and
    // keeps the text, while Discard loads the file into that same window.
    void openingIntoAnEditedUntitledWindowAsks() {
        Session session;
        auto main = StartMain();
        Form_Script *untitled = typeInto(main->activeScript(), "keep me");
        const QString path = session.write("b.sc", "b\n");
        session.answers.queueButton(QMessageBox::Cancel);
        QVERIFY(!main->openFile(path));
        QVERIFY(untitled->text().contains("keep me"));
        session.answers.queueButton(QMessageBox::Discard);
        QCOMPARE(main->openFile(path), untitled);
        QCOMPARE(untitled->text(), QStringLiteral("b\n"));
    }

    // Cancel keeps both the window and the program open; the guard stays non-null while the window
    // lives.
    void closeBoxAndExitAskBeforeDiscardingEdits() {
        Session session;
        auto main = StartMain();
        Form_Script *script = typeInto(main->activeScript(), "edited");
        QPointer<Form_Script> guard(script);
        QMdiSubWindow *window = main->mdiArea()->currentSubWindow();
        session.answers.queueButton(QMessageBox::Cancel);
        window->close();
        QVERIFY(guard);
        session.answers.queueButton(QMessageBox::Cancel);
        QVERIFY(!CloseMain(main.get()));
        QVERIFY(guard);
        // Save with its dialog cancelled keeps everything open too.
        session.answers.queueButton(QMessageBox::Save);
        QVERIFY(!CloseMain(main.get()));
        QVERIFY(session.answers.lastMessage().startsWith("Error Saving File"));
        session.answers.queueButton(QMessageBox::Discard);
        QVERIFY(CloseMain(main.get()));
    }

    void fileCloseSavesFirstAndCancellingKeepsTheWindow() {
        Session session;
        auto main = StartMain();
        // Closing an untitled window saves first; with no name queued the save fails with -1 and
        // the window stays.
        main->action("mnuFileClose")->trigger();   // untitled: the Save dialog is cancelled
        QCOMPARE(main->scripts().size(), 1);
        QCOMPARE(main->sSaveAsError, -1);
        QVERIFY(session.answers.lastMessage().startsWith("Error Saving File"));
        session.answers.queueFile(session.file("c.sc"));
        main->action("mnuFileClose")->trigger();
        // The window goes away only after queued events run, so the counts are polled.
        QTRY_COMPARE(main->scripts().size(), 0);
        QTRY_COMPARE(main->workspaceList()->topLevelItemCount(), 0);
        QVERIFY(QFile::exists(session.file("c.sc")));
    }

    void largeAndUnusualFilesOpenWholeOrAreRefused() {
        Session session;
        auto main = StartMain();
        QByteArray big;
        const QByteArray line = "prtf(\"%d\\n\", 1234567890);  /* a line of a long script */\n";
        // A file of about 5 MiB is built from one ASCII line repeated, so its character count
        // equals its byte count.
        while (big.size() < 5 * 1024 * 1024)
            big += line;
        Form_Script *script = main->openFile(session.write("big.sc", big));
        QVERIFY(script);
        QCOMPARE(script->text().size(), big.size());
        // Appending one character makes the saved file exactly one byte longer than the original.
        script->editor()->append("x");
        main->action("mnuFileSave")->trigger();
        // So large a script is written on a worker.
        QTRY_VERIFY_WITH_TIMEOUT(!main->isSavingInBackground(), 20000);
        QCOMPARE(Session::read(session.file("big.sc")).size(), big.size() + 1);

        // Bytes that are not UTF-8 come back as they were.
        const QByteArray latin = "prtf(\"Gr\xFC\xDF" "e\");\n";
        Form_Script *other = main->openFile(session.write("latin.sc", latin));
        other->editor()->append("\n");
        main->action("mnuFileSave")->trigger();
        // The file's bytes must come back unchanged, with only the appended newline added.
        QCOMPARE(Session::read(session.file("latin.sc")), latin + "\n");

        // A binary file is refused with a message.
        const int before = main->scripts().size();
        // The length 5 is given so the array keeps the NUL in the middle of "ab\0cd".
        QVERIFY(!main->openFile(session.write("bin.sc", QByteArray("ab\0cd", 5))));
        QVERIFY(session.answers.lastMessage().contains("NUL"));
        QCOMPARE(main->scripts().size(), before);
    }

    // Offsets count characters from the start of the text; the trailing newline makes a fourth,
    // empty line.
    void statusLineShowsCaretAndSelection() {
        Session session;
        auto main = StartMain();
        Form_Script *script = main->activeScript();
        script->editor()->setText("line one\nline two\nline three\n");
        script->editor()->setSelection(1, 3, 1, 3);
        // An empty selection at line index 1, column 3: "line one\n" has 9 characters, and 9 + 3 =
        // 12.
        QCOMPARE(script->statusText(), QStringLiteral("Char: 12 Line 2 of 4"));
        script->editor()->setSelection(1, 3, 1, 8);
        // Columns 3 to 8 select 5 characters, and the start offset 12 is shown in brackets.
        QCOMPARE(script->statusText(), QStringLiteral("selection: 5 Chars (12) Line 2 of 4"));
        script->editor()->setText(QString::fromUtf8("ü\nab"));
        script->editor()->setCursorPosition(1, 1);
        // "ü", the newline and one more character make 3; counted as UTF-8 bytes they would make
        // 4.
        QCOMPARE(script->statusText(), QStringLiteral("Char: 3 Line 2 of 2"));   // characters, not bytes
    }

    void printingToPdfWritesTheScript() {
        Session session;
        auto main = StartMain();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(session.file("out.pdf"));
        main->printScript(main->activeScript(), printer);
        const QByteArray pdf = Session::read(session.file("out.pdf"));
        // A file that starts with the PDF header and is over 500 bytes shows that the page was
        // actually rendered.
        QVERIFY(pdf.startsWith("%PDF"));
        QVERIFY(pdf.size() > 500);
    }

    void workspaceListFollowsTheWindows() {
        Session session;
        auto main = StartMain();
        // The number is added after a space to the given prefix, so "Script " becomes "Script  2"
        // with two spaces.
        Form_Script *second = main->NewScriptWindow("Script ");
        QCOMPARE(second->caption(), QStringLiteral("Script  2"));
        QCOMPARE(main->workspaceList()->topLevelItemCount(), 2);
        // Clicking the first item activates the first script, which the next line then closes.
        emit main->workspaceList()->itemClicked(main->workspaceList()->topLevelItem(0), 0);
        QCOMPARE(main->activeScript(), main->scripts().first());
        main->mdiArea()->currentSubWindow()->close();
        QTRY_COMPARE(main->workspaceList()->topLevelItemCount(), 1);
        QVERIFY(main->workspaceList()->topLevelItem(0)->text(0).endsWith("Script  2"));
    }

    void filesFromTheCommandLineAndDropsOpen() {
        Session session;
        StartOptions options;
        options.filesToOpen = {session.write("cli.sc", "cli\n")};
        auto main = StartMain(options);
        QCOMPARE(main->activeScript()->filePath(), session.file("cli.sc"));

        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(session.write("dropped.sc", "dropped\n"))});
        // Because no drag is in progress, Qt delivers no drop, so the event is passed straight to
        // the main window's filter with the area's viewport as the watched object.
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Without a drag in progress Qt delivers no drop: hand it to the area's filter as Qt would.
        QObject *filter = main.get();
        // The filter returns true when it takes the drop, and the dropped file becomes the active
        // script.
        QVERIFY(filter->eventFilter(main->mdiArea()->viewport(), &drop));
        QCOMPARE(main->activeScript()->filePath(), session.file("dropped.sc"));
        QCOMPARE(main->activeScript()->text(), QStringLiteral("dropped\n"));
    }

    void recentFilesAndOpenScriptsComeBackAtTheNextStart() {
        Session session;
        const QString path = session.write("kept.sc", "kept\n");
        {
            auto main = StartMain();
            main->openFile(path);
            // Closing the main window saves the recent files and the open scripts for the next
            // start.
            QVERIFY(CloseMain(main.get()));
        }
        auto main = StartMain();
        QCOMPARE(main->recentFiles().value(0), path);
        QVERIFY(main->activeScript());
        QCOMPARE(main->activeScript()->filePath(), path);
        // The restored file takes the place of the start's empty window, so there is one script
        // and not two.
        QCOMPARE(main->scripts().size(), 1);   // it went into the start's empty window
    }
};

VTX_IDE_TEST_MAIN(ScriptDocumentsTest)
#include "script_documents_test.moc"
