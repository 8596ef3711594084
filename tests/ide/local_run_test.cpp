// Tests of the local run: building the active script beside itself with the build settings' keep
// flags, running it on the worker with its output in the output window, script errors at their
// line, Stop, the busy engine refusing a second instance, failed builds, the restart rule, the
// token view and closing the main window during a run.
#include "EngineSession.h"
#include "Form_Script.h"
#include "Form_Stats.h"
#include "LibraryBinding.h"
#include "LocalRun.h"
#include "OutputWindow.h"
#include "Registry.h"
#include "ScriptFile.h"
#include "Strings.h"
#include "local_run_support.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMdiArea>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTimer>

#include <cerrno>
#include <cstring>

using namespace idetest;

namespace {

// On one line: the engine names the line of the token it stopped at, which may be the next one.
const QByteArray kEndless = "main() { while (1) ; }\n";

// Prints a line now and then for as long as it runs.
const QByteArray kTicking = "main()\n{\n  int i;\n  i = 0;\n  while (1) {\n    i++;\n"
                            "    if (i % 20000 == 0)\n      prtf(\"tick %d\\n\", i);\n  }\n}\n";

QString outputOf(Form_VTXMain *main) { return main->outputWindow()->outputText(); }

// Asks the library for the text of an error number. On a nonzero return it gives an empty string,
// so the expected message then ends in ": " with nothing after it. The tests build their expected
// messages from this same call, so they never spell a meaning out.
QString meaningOf(int number) {
    const char *meaning = nullptr;
    return vtxhost::Library().VTX_GetErrorMeaning(number, &meaning) == 0 ? QString::fromUtf8(meaning) : QString();
}

// Opens the script window's context menu and chooses the entry with that key.
void chooseFromContextMenu(Form_Script *script, const QString &key) {
    // Queued before the request so that it runs from the event loop while the menu is up. If no
    // popup is active by then it does nothing, and the test's later checks show that nothing was
    // chosen.
    QTimer::singleShot(0, script, [key] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Entries are found by object name, the same keys the main window's actions use. A key the
        // menu lacks leaves the menu to be closed without a choice.
        if (auto *entry = menu->findChild<QAction *>(key))
            entry->trigger();
        // Closed whether or not an entry was triggered, so the test never waits on an open menu.
        menu->close();
    });
    // Any point inside the editor will do, since only the request matters.
    emit script->editor()->customContextMenuRequested(QPoint(10, 10));
}

// The bytes behind the token view's text: a line break stands for 127, a C escape for a control
// byte or a backslash, any other character for its own code.
QByteArray tokenViewBytes(const QString &text) {
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A line break in the view is the 127 line marker, not the byte 10. A real line feed shows
        // up as the escape "\n".
        if (c == QLatin1Char('\n')) {
            bytes += char(127);
        } else if (c != QLatin1Char('\\') || i + 1 >= text.size()) {
            bytes += char(c.unicode());
        } else {
            // Steps past the backslash to the escape letter; the loop's own ++i later moves past
            // that letter.
            const QChar escaped = text[++i];
            if (escaped == QLatin1Char('x')) {
                // "\x1F" gives the two digits "1F", parsed as hexadecimal to 31. i then moves two
                // further so that the next round starts after them.
                bytes += char(text.mid(i + 1, 2).toInt(nullptr, 16));
                i += 2;
            } else {
                // Letters and values are matched by position. For example, "\n\0" in the view
                // gives the bytes 10 and then 0. Any other letter becomes '?', which then differs
                // from the expected bytes.
                const QString named = QStringLiteral("0tnr\\");
                const char values[] = {0, '\t', '\n', '\r', '\\'};
                bytes += named.contains(escaped) ? values[named.indexOf(escaped)] : '?';
            }
        }
    }
    return bytes;
}

// The bytes of `vtx tokens --raw`: offset, then up to sixteen hexadecimal bytes a line.
QByteArray rawTokenBytes(const QString &dump) {
    QByteArray bytes;
    for (const QString &line : dump.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The first seven characters of a line hold the offset and its separator. Then come up to
        // sixteen "HH " groups, which is 48 characters, and anything past them is ignored. For
        // example, a line "0000010 41 42" gives 0x41 and 0x42.
        const QString hex = line.mid(7, 16 * 3);
        for (const QString &item : hex.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            bytes += char(item.toInt(nullptr, 16));
    }
    return bytes;
}

} // namespace

// Each test builds its own Session and main window. It drives commands by their action object
// names, such as "mnuInterpet", and waits for them with TriggerAndWait, or triggers them directly
// when the run must still be going.
class LocalRunTest : public QObject {
    Q_OBJECT

private slots:
    // One row per example script, sorted by name. An empty examples folder fails here rather than
    // passing with no rows.
    void examplesGiveTheirExpectedOutput_data() {
        QTest::addColumn<QString>("name");
        const QDir examples(QStringLiteral(VTX_SOURCE_DIR "/examples"));
        const QStringList scripts = examples.entryList({QStringLiteral("*.sc")}, QDir::Files, QDir::Name);
        QVERIFY(!scripts.isEmpty());
        for (const QString &script : scripts)
            QTest::newRow(qPrintable(script)) << script;
    }
    // Besides the output check, no line may be marked as an error line after an example has run.
    void examplesGiveTheirExpectedOutput() {
        QFETCH(QString, name);
        Session session;
        auto main = StartMain();
        const QString folder = QStringLiteral(VTX_SOURCE_DIR "/examples/");
        Form_Script *script = OpenScript(main.get(), session, name, Session::read(folder + name));
        QVERIFY(script);
        QVERIFY(TriggerAndWait(main.get(), "mnuInterpet"));
        // completeBaseName drops only the last suffix, so "a.b.sc" is compared with
        // "a.b.expected".
        QString expected = QString::fromUtf8(Session::read(folder + QFileInfo(name).completeBaseName() + ".expected"));
        QCOMPARE(outputOf(main.get()), expected);
        QVERIFY(script->errorLines().isEmpty());
    }

    // Columns are the build chosen in the combo box, the three release settings stored before the
    // start, and the whole expected output. The rows show that a nonzero first setting turns A_
    // off, and nonzero second and third settings turn B_ and C_ off; Release prints none of them.
    void runBuildsBesideTheScriptWithTheBuildSettings_data() {
        QTest::addColumn<QString>("build");
        QTest::addColumn<QStringList>("releaseSettings");
        QTest::addColumn<QString>("expected");
        QTest::newRow("debug, nothing disabled") << "Debug" << QStringList() << "A B C ";
        QTest::newRow("release") << "Release" << QStringList() << "";
        QTest::newRow("debug, A disabled") << "Debug" << QStringList{"4", "0", "0"} << "B C ";
        QTest::newRow("debug, B and C disabled") << "Debug" << QStringList{"0", "2", "1"} << "A ";
        QTest::newRow("release ignores the settings") << "Release" << QStringList{"0", "0", "0"} << "";
    }
    void runBuildsBesideTheScriptWithTheBuildSettings() {
        QFETCH(QString, build);
        QFETCH(QStringList, releaseSettings);
        QFETCH(QString, expected);
        Session session;
        // Stored before StartMain so that the new window reads them. An empty list leaves the
        // session's settings as they are.
        if (!releaseSettings.isEmpty())
            Registry::RegistryOpReleaseSettings(releaseSettings[0], releaseSettings[1], releaseSettings[2], 0);
        auto main = StartMain();
        Form_Script *script = OpenScript(main.get(), session, "flags.sc",
                                         "main()\n{\nA_(prtf(\"A \"));\nB_(prtf(\"B \"));\nC_(prtf(\"C \"));\n}\n");
        // Chosen by its item text, which must match exactly.
        main->combo("cboBuildSettings")->setCurrentText(build);
        QVERIFY(TriggerAndWait(main.get(), "mnuInterpet"));
        QCOMPARE(outputOf(main.get()), expected);
        // The built file sits beside the script with the suffix .scir, so flags.sc becomes
        // flags.scir. Both the script's tag and the file offered for download name it.
        const QString built = session.file("flags.scir");
        QVERIFY(QFileInfo::exists(built));
        QCOMPARE(script->tag(), built);
        QCOMPARE(main->downloadableScriptFile, built);
    }

    // "evil.scir" is made a symbolic link to "victim" before the run. Afterwards "victim" still
    // holds "keep\n", and the built path is a regular file rather than the link.
    void aLinkPlantedAtTheBuiltFilesPathIsReplacedNotWrittenThrough() {
        Session session;
        const QString victim = session.write("victim", "keep\n");
        QVERIFY(QFile::link(victim, session.file("evil.scir")));
        auto main = StartMain();
        Form_Script *script = OpenScript(main.get(), session, "evil.sc", "main()\n{\nprtf(\"ran\");\n}\n");
        QVERIFY(TriggerAndWait(main.get(), "mnuInterpet"));
        QCOMPARE(outputOf(main.get()), QStringLiteral("ran"));
        QCOMPARE(Session::read(victim), QByteArray("keep\n"));
        QVERIFY(!QFileInfo(script->tag()).isSymLink());
    }

    // Root writes into any folder, so the build is told that the script's folder cannot be written.
    void builtFilesGoToTheCacheFolderWhenTheScriptsFolderCannotBeWrittenOrWhenAsked_data() {
        // Rows: the script's own folder counted as unwritable with the cache not asked for, and a
        // writable folder with the cache asked for.
        QTest::addColumn<bool>("folderWritable");
        QTest::addColumn<bool>("alwaysInCache");
        QTest::newRow("folder cannot be written") << false << false;
        QTest::newRow("kept in the cache as set") << true << true;
    }
    void builtFilesGoToTheCacheFolderWhenTheScriptsFolderCannotBeWrittenOrWhenAsked() {
        QFETCH(bool, folderWritable);
        QFETCH(bool, alwaysInCache);
        Session session;
        // Stored before StartMain so that the window starts with it.
        Registry::RegistryOpBuildInCache(alwaysInCache, 0);
        auto main = StartMain();
        Form_Script *script = OpenScript(main.get(), session, "flags.sc", "main()\n{\nprtf(\"ran\");\n}\n");
        const QString folder = QFileInfo(script->filePath()).absolutePath();
        // Only the first script's folder can be reported unwritable, and only when folderWritable
        // is false. Every other folder, such as "sub" later on, passes.
        ScriptFile::SetFolderWritableCheck(
            [folder, folderWritable](const QString &f) { return folderWritable || QFileInfo(f).absoluteFilePath() != folder; });
        // Resets the check when the test ends, even when a failed QVERIFY returns early, so later
        // tests see the default check again.
        struct Restore {
            ~Restore() { ScriptFile::SetFolderWritableCheck(nullptr); }
        } restore;
        QVERIFY(TriggerAndWait(main.get(), "mnuInterpet"));
        QCOMPARE(outputOf(main.get()), QStringLiteral("ran"));
        // The cache root is XDG_CACHE_HOME plus "vtx-studio/". The built file lies somewhere under
        // it and keeps the name flags.scir.
        const QString cache = qEnvironmentVariable("XDG_CACHE_HOME") + "/vtx-studio/";
        const QString built = script->tag();
        QVERIFY2(built.startsWith(cache) && built.endsWith("/flags.scir"), qPrintable(built));
        QVERIFY(QFileInfo(built).isFile());
        QCOMPARE(main->downloadableScriptFile, built);
        // Nothing was written beside the script in the first case.
        QVERIFY(!QFileInfo::exists(session.file("flags.scir")));
        // A script of the same name in a folder that can be written: its own built file, in the
        // cache only when asked.
        Form_Script *other = OpenScript(main.get(), session, "sub/flags.sc", "main()\n{\nprtf(\"other\");\n}\n");
        QVERIFY(TriggerAndWait(main.get(), "mnuInterpet"));
        QVERIFY(outputOf(main.get()).contains(QStringLiteral("other")));
        // The "sub" folder can be written, so its built file goes to the cache only when the cache
        // was asked for.
        QCOMPARE(other->tag().startsWith(cache), alwaysInCache);
        // The same base name does not reuse the first built file, and both files exist afterwards.
        QVERIFY(other->tag() != built);
        QVERIFY(QFileInfo(other->tag()).isFile());
        QVERIFY(QFileInfo(built).isFile());
    }

    void untitledScriptIsSavedFirstAndACancelledSaveRunsNothing() {
        Session session;
        auto main = StartMain();
        Form_Script *script = main->activeScript();
        QVERIFY(script->isUntitled());
        script->editor()->setText("main()\n{\n  prtf(\"saved first\\n\");\n}\n");
        // Cleared so that the empty-output check below sees only what the run wrote.
        main->outputWindow()->clearOutput();   // the start-up port scan
        // Cancelled: nothing is built or run.
        QVERIFY(TriggerAndWait(main.get(), "mnuInterpet"));
        // Exactly one file request was made. No file was queued, and the run built and printed
        // nothing.
        QCOMPARE(session.answers.fileRequests.size(), 1);
        QCOMPARE(outputOf(main.get()), QString());
        QVERIFY(QDir(session.dir()).entryList({"*.scir"}, QDir::Files).isEmpty());
        // Saved: built beside the new file and run.
        session.answers.queueFile(session.file("named.sc"));
        QVERIFY(TriggerAndWait(main.get(), "mnuInterpet"));
        QCOMPARE(outputOf(main.get()), QStringLiteral("saved first\n"));
        // Built beside the newly named file: named.sc becomes named.scir.
        QCOMPARE(script->tag(), session.file("named.scir"));
    }

    // The message names the place as the command-line tool does (line and column), and what the
    // error is about where there is one (the undeclared name).
    void scriptErrorShowsLineAndMeaningAndDoubleClickGoesThere_data() {
        // The last column is what the script prints before the error message, which is empty when
        // the error comes at load time.
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("output");
        QTest::newRow("while running") << QByteArray("main()\n{\n  int a;\n  a = 0;\n  prtf(\"before\\n\");\n"
                                                     "  prtf(\"%d\\n\", 10 / a);\n}\n")
                                       << 20 << 6 << 22 << "" << "before\n";
        // Column 9 of "  a = 1 @ 2;" is the '@'. The script is refused while loading, so nothing
        // is printed.
        QTest::newRow("while loading") << QByteArray("main()\n{\n  int a;\n  a = 1 @ 2;\n}\n") << 2 << 4 << 9 << "" << "";
        // "h" stands at column 3 after two spaces. Its name follows the meaning as ": 'h'".
        QTest::newRow("undeclared name") << QByteArray("int g;\nmain()\n{\n  g = 1;\n  h = 2;\n}\n") << 6 << 5 << 3
                                         << ": 'h'" << "";
        // The worker's own stack bounds the recursion.
        QTest::newRow("runaway recursion") << QByteArray("int d;\nf() { d++; f(); }\nmain()\n{\n  f();\n}\n") << 4 << 2
                                           << 5 << "" << "";
    }
    void scriptErrorShowsLineAndMeaningAndDoubleClickGoesThere() {
        QFETCH(QByteArray, source);
        QFETCH(int, number);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, subject);
        QFETCH(QString, output);
        Session session;
        auto main = StartMain();
        Form_Script *script = OpenScript(main.get(), session, "err.sc", source);
        QVERIFY(TriggerAndWait(main.get(), "mnuInterpet"));
        // %4 and %5 are filled together by the two-argument arg. For the undeclared row this gives
        // "err.sc:5:3: error 6: <meaning>: 'h'".
        const QString message =
            QStringLiteral("err.sc:%1:%2: error %3: %4%5").arg(line).arg(column).arg(number).arg(meaningOf(number), subject);
        QCOMPARE(outputOf(main.get()), output + message + '\n');
        QCOMPARE(script->errorLines(), QList<int>{line});

        // Elsewhere first; then a double-click on the message brings the line into view.
        Form_Script *other = main->NewScriptWindow("Script ");
        QCOMPARE(main->activeScript(), other);
        OutputWindow *window = main->outputWindow();
        // The message's block number is the count of lines printed before it: "before\n" puts it
        // in block 1.
        const QTextBlock block = window->document()->findBlockByNumber(output.count('\n'));
        QCOMPARE(block.text(), message);
        const QRect place = window->cursorRect(QTextCursor(block));
        // The cursor rectangle at the block's start is narrow, so its centre is moved 4 pixels
        // right to land on the message's text.
        QTest::mouseDClick(window->viewport(), Qt::LeftButton, {}, place.center() + QPoint(4, 0));
        QCOMPARE(main->activeScript(), script);
        int caretLine = -1, index = -1;
        script->editor()->getCursorPosition(&caretLine, &index);
        // The editor counts lines and indexes from 0, while the message counts from 1.
        QCOMPARE(caretLine + 1, line);
        QCOMPARE(index + 1, column);

        // The next run starts clean.
        script->editor()->setText("main()\n{\n}\n");
        QVERIFY(TriggerAndWait(main.get(), "mnuInterpet"));
        QVERIFY(script->errorLines().isEmpty());
    }

    // The build drops characters from 0x80 up and says so at each script line that lost some,
    // before the run's output.
    void droppedCharactersAreWarnedAtTheirLines() {
        Session session;
        auto main = StartMain();
        OpenScript(main.get(), session, "u.sc",
                   "/* Gr\xc3\xbc\xc3\x9f\xc3\xa9 */\nmain() {\n  prtf(\"Gr\xc3\xbc\xc3\x9f\xc3\xa9\\n\");\n  prtf(\"ok\\n\");\n}\n");
        QVERIFY(TriggerAndWait(main.get(), "mnuInterpet"));
        QCOMPARE(outputOf(main.get()), QStringLiteral("u.sc:3: warning: %1\nGr\nok\n")
                                           .arg(QString::fromStdString(vtxhost::DroppedBytesWarning())));
    }

    // Run > Check Script reads every function once without running any, on the editor's text as
    // it stands (not saved): each error at its place with what it is about, its line marked; a
    // double-click on one goes to its line and column. A clean script says so.
    void checkScriptReportsEveryErrorWithoutRunning() {
        Session session;
        auto main = StartMain();
        Form_Script *script = OpenScript(main.get(), session, "chk.sc", "main()\n{\n}\n");
        // Set in the editor only. The file on disk keeps the text it was opened with, as the check
        // further down shows.
        script->editor()->setText("never()\n{\n  cuont = 1;\n}\nmain()\n{\n  prtf(\"ran\\n\");\n  x = 2;\n}\n");
        QVERIFY(script->isModified());
        QVERIFY(TriggerAndWait(main.get(), "mnuCheckScript"));
        // Both errors are reported, including the one in "never", which is never called. The
        // absence of "ran" in the output shows that main did not run.
        const QString first = QStringLiteral("chk.sc:3:3: error 6: %1: 'cuont'").arg(meaningOf(6));
        QCOMPARE(outputOf(main.get()), first + QStringLiteral("\nchk.sc:8:3: error 6: %1: 'x'\n").arg(meaningOf(6)));
        QCOMPARE(script->errorLines(), (QList<int>{3, 8}));
        QVERIFY(script->isModified());
        QCOMPARE(session.read(session.file("chk.sc")), QByteArray("main()\n{\n}\n"));

        script->editor()->setCursorPosition(0, 0);
        // Emitted directly with the message text, as a double-click on that line would be.
        emit main->outputWindow()->lineActivated(first, 1);
        int line = -1, index = -1;
        script->editor()->getCursorPosition(&line, &index);
        QCOMPARE(std::make_pair(line + 1, index + 1), std::make_pair(3, 3));

        script->editor()->setText("main()\n{\n  prtf(\"ran\\n\");\n}\n");
        QVERIFY(TriggerAndWait(main.get(), "mnuCheckScript"));
        // A clean check prints one line naming the file.
        QCOMPARE(outputOf(main.get()), QStringLiteral("chk.sc: no errors found\n"));
        QVERIFY(script->errorLines().isEmpty());
    }

    void errorLineCountsSourceLines() {
        Session session;
        auto main = StartMain();
        Form_Script *script = OpenScript(main.get(), session, "mapped.sc",
                                         "/* a comment\n   over two lines */\nmain()\n{\n  int a;\n"
                                         "A_(prtf(\"debug\\n\"\n  ));\n  a = 0;\n  a = 1 / a;\n}\n");
        QVERIFY(TriggerAndWait(main.get(), "mnuInterpet"));
        QVERIFY2(outputOf(main.get()).contains(QStringLiteral("mapped.sc:9:12: error 20: ")), qPrintable(outputOf(main.get())));
        QCOMPARE(script->errorLines(), QList<int>{9});
    }

    void stopEndsAnEndlessLoop_data() {
        QTest::addColumn<QString>("how");
        // Each row stops the run a different way: by action name, from the script's context menu,
        // or with the busy area's cancel button.
        QTest::newRow("Run menu") << "mnuStopInterpreting";
        QTest::newRow("local toolbar") << "VTXStopLocal";
        QTest::newRow("script context menu") << "context";
        QTest::newRow("status bar cancel") << "cmdBusyCancel";
    }
    void stopEndsAnEndlessLoop() {
        QFETCH(QString, how);
        Session session;
        auto main = StartMain();
        Form_Script *script = OpenScript(main.get(), session, "loop.sc", kEndless);
        LocalRun *local = LocalRunOf(main.get());
        // Before the run, Stop is disabled.
        QVERIFY(!main->action("mnuStopInterpreting")->isEnabled());
        // Triggered without waiting, because the loop never ends and the run goes on in the
        // worker.
        main->action("mnuInterpet")->trigger();
        QVERIFY(local->isRunning());
        // The run shows: busy with its name, Stop on, Run off.
        QVERIFY(main->isBusy());
        QVERIFY(main->findChild<QLabel *>("sbStatusBarBusy")->text().startsWith(QStringLiteral("Running loop.sc")));
        QVERIFY(main->action("mnuStopInterpreting")->isEnabled());
        QVERIFY(main->action("VTXStopLocal")->isEnabled());
        QVERIFY(!main->action("mnuInterpet")->isEnabled());
        QVERIFY(!main->action("VTXTokenMemory")->isEnabled());
        // Gives the loop time to get under way before it is stopped.
        QTest::qWait(100);
        QVERIFY(local->isRunning());

        if (how == QLatin1String("context"))
            chooseFromContextMenu(script, QStringLiteral("VTXStopLocal"));
        else if (how == QLatin1String("cmdBusyCancel"))
            main->findChild<QAbstractButton *>("cmdBusyCancel")->click();
        else
            main->action(how)->trigger();
        // The stop must take effect within a second.
        QTRY_VERIFY_WITH_TIMEOUT(!local->isRunning(), 1000);
        // Where it was stopped: a column of its one line.
        const QRegularExpression stopped(QStringLiteral("^loop\\.sc:1:\\d+: error 25: %1\n$").arg(QRegularExpression::escape(meaningOf(25))));
        QVERIFY2(stopped.match(outputOf(main.get())).hasMatch(), qPrintable(outputOf(main.get())));
        QVERIFY(script->errorLines().isEmpty());   // a stop is no fault of the line
        QVERIFY(!main->isBusy());
        QVERIFY(!main->action("mnuStopInterpreting")->isEnabled());
        QVERIFY(main->action("mnuInterpet")->isEnabled());
    }

    // A stop belongs to the run it ended: the next run interprets its script in full.
    void aRunAfterAStoppedRunInterpretsItsScript() {
        Session session;
        auto main = StartMain();
        QVERIFY(OpenScript(main.get(), session, "loop.sc", kEndless));
        LocalRun *local = LocalRunOf(main.get());
        main->action("mnuInterpet")->trigger();
        QTest::qWait(100);
        QVERIFY(local->isRunning());
        main->action("VTXStopLocal")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!local->isRunning(), 1000);
        // The stopped run printed the stop's error number.
        QVERIFY(outputOf(main.get()).contains(QStringLiteral("error 25")));

        // The new script is active, and its run must print all of its output with no error from
        // the earlier stop.
        OpenScript(main.get(), session, "hello.sc", "main() {\n  prtf(\"after the stop\\n\");\n}\n");
        QVERIFY(TriggerAndWait(main.get(), "mnuInterpet"));
        QCOMPARE(outputOf(main.get()), QStringLiteral("after the stop\n"));
    }

    void engineCommandsDuringARunLeaveItIntact() {
        Session session;
        auto main = StartMain();
        Form_Script *script = OpenScript(main.get(), session, "tick.sc", kTicking);
        LocalRun *local = LocalRunOf(main.get());
        // A statistics window from before the run.
        QVERIFY(TriggerAndWait(main.get(), "VTXScriptStatistics"));
        auto *stats = main->findChild<Form_Stats *>();
        QVERIFY(stats && stats->isRefreshed());
        main->activateScript(script);

        main->action("mnuInterpet")->trigger();
        // Waits until the first tick shows that the loop is running.
        QTRY_VERIFY_WITH_TIMEOUT(outputOf(main.get()).contains(QStringLiteral("tick")), 10000);
        // Every command that would create a second instance: refused, disabled or waiting.
        main->action("mnuInterpet")->trigger();
        local->VTX_InterpretLocal(script);
        main->action("VTXTokenMemory")->trigger();
        main->action("VTXScriptStatistics")->trigger();
        chooseFromContextMenu(script, QStringLiteral("VTXRunLocal"));
        // F5 in the statistics window asks for a refresh. While the engine is busy the refresh
        // waits, as the note says.
        QTest::keyClick(stats->findChild<QWidget *>("txtLines"), Qt::Key_F5);
        QVERIFY(!stats->isRefreshed());
        QVERIFY(stats->refreshNote().contains(QStringLiteral("Waiting")));
        // Started by hand; its ticks during the run must not start another instance.
        local->restartTimer()->start();
        const int ticks = outputOf(main.get()).count(QStringLiteral("tick"));
        QTest::qWait(1300);   // the restart timer ticks during the run

        QVERIFY(local->isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(outputOf(main.get()).count(QStringLiteral("tick")) > ticks, 10000);
        // The output still begins with the first tick, so nothing cleared it or started the script
        // over.
        QVERIFY(outputOf(main.get()).startsWith(QStringLiteral("tick 20000\n")));
        QVERIFY(!outputOf(main.get()).contains(QStringLiteral("error")));
        // Statistics made no second window.
        QCOMPARE(main->findChildren<Form_Stats *>().size(), 1);
        main->action("VTXStopLocal")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!local->isRunning(), 2000);
        QVERIFY2(outputOf(main.get()).endsWith(QStringLiteral("error 25: %1\n").arg(meaningOf(25))),
                 qPrintable(outputOf(main.get()).right(200)));
        // The waiting refresh runs once the engine is free.
        QTRY_VERIFY_WITH_TIMEOUT(stats->isRefreshed(), 5000);
        QVERIFY(!local->restartTimer()->isActive());
    }

    void failedBuildRunsNothing_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("emptyScript");
        // Three commands, each in two ways, give six rows.
        for (const char *command : {"mnuInterpet", "VTXTokenMemory", "VTXScriptStatistics"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, empty script").arg(command))) << command << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, folder in the way").arg(command))) << command << false;
        }
    }
    void failedBuildRunsNothing() {
        QFETCH(QString, command);
        QFETCH(bool, emptyScript);
        Session session;
        auto main = StartMain();
        Form_Script *script = OpenScript(main.get(), session, "b.sc", "main()\n{\n  prtf(\"stale\\n\");\n}\n");
        QVERIFY(TriggerAndWait(main.get(), "mnuInterpet"));
        QCOMPARE(outputOf(main.get()), QStringLiteral("stale\n"));
        const QString built = session.file("b.scir");
        QString reason;
        if (emptyScript) {
            // An empty script, whose build fails as "empty".
            script->editor()->setText(QString());
            reason = QStringLiteral("empty");
        } else {
            QVERIFY(QFile::remove(built));
            // A folder with something inside it now stands at the built file's path.
            QVERIFY(QDir().mkpath(built + "/inside"));
            // The system text for a path that is a folder.
            reason = QString::fromUtf8(std::strerror(EISDIR));
        }
        QVERIFY(TriggerAndWait(main.get(), command));
        const QString output = outputOf(main.get());
        // The only output line names the script and the path it was to be built into.
        QVERIFY2(output.startsWith(QStringLiteral("b.sc: the build into %1 failed: ").arg(built)), qPrintable(output));
        QVERIFY2(output.contains(reason), qPrintable(output));
        QCOMPARE(output.count('\n'), 1);   // nothing ran or was tokenised
        QVERIFY(main->findChildren<Form_Stats *>().isEmpty());
        // With the empty script the old built file is gone; a folder in the way is left where it
        // was.
        QCOMPARE(QFileInfo(built).isDir(), !emptyScript);   // the stale file is gone; a folder stays
        QVERIFY(!QFileInfo(built).isFile());
    }

    void restartRuleStartsTheScriptOnceASecondLater_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<int>("runs");
        // Rows: the error number reported, the action that stops afterwards (if any), and how many
        // runs the trace shows in all, the first one included.
        QTest::newRow("restart error") << LocalRun::kRestartError << "" << 2;
        QTest::newRow("other error") << 20 << "" << 1;
        QTest::newRow("toolbar stop cancels it") << LocalRun::kRestartError << "VTXStopLocal" << 1;
        QTest::newRow("menu stop does not") << LocalRun::kRestartError << "mnuStopInterpreting" << 2;
    }
    void restartRuleStartsTheScriptOnceASecondLater() {
        QFETCH(int, error);
        QFETCH(QString, stop);
        QFETCH(int, runs);
        Session session;
        QStringList trace;
        // Collects the traced call names. The sink is cleared again before the checks.
        Strings::SetTraceSink([&trace](const QString &text) { trace << text; });
        auto main = StartMain();
        Form_Script *script = OpenScript(main.get(), session, "again.sc", "main()\n{\n  prtf(\"started\\n\");\n}\n");
        LocalRun *local = LocalRunOf(main.get());
        QVERIFY(TriggerAndWait(main.get(), "mnuInterpet"));
        vtxhost::ScriptError reported;
        reported.number = error;
        reported.line = 2;
        reported.meaning = "reported";
        // Reports the error straight to the run, with no real failure behind it, after the first
        // run has ended.
        local->showScriptError(script, "again.sc", reported);
        QCOMPARE(local->restartTimer()->isActive(), error == LocalRun::kRestartError);
        // While a restart is waiting, the toolbar Stop stays enabled so it can cancel the restart.
        QCOMPARE(main->action("VTXStopLocal")->isEnabled(), error == LocalRun::kRestartError);
        if (!stop.isEmpty())
            main->action(stop)->trigger();
        // About a second per tick, so 2500 ms covers two ticks. A second run would show that one
        // trigger gave two restarts.
        QTest::qWait(2500);   // long enough for two ticks: one trigger gives one restart
        Strings::SetTraceSink({});
        QVERIFY(!main->isBusy());
        // The first run is counted too, so 2 means exactly one restart and 1 means none.
        QCOMPARE(trace.count(QStringLiteral("VTX_InterpretLocal")), runs);
        QVERIFY(!local->restartTimer()->isActive());
        QCOMPARE(outputOf(main.get()).endsWith(QStringLiteral("started\n")), runs == 2);
    }

    void outputArrivesInBatches() {
        Session session;
        auto main = StartMain();
        // Lines a few milliseconds apart: handed on one by one they would give one batch each.
        OpenScript(main.get(), session, "many.sc",
                   "main()\n{\n  int i, j;\n  for (i = 0; i < 400; i++) {\n    prtf(\"line %d of many\\n\", i);\n"
                   "    for (j = 0; j < 1000; j++) ;\n  }\n}\n");
        // Counts each output signal of the runner as one batch.
        QSignalSpy batches(LocalRunOf(main.get())->runner(), &EngineRunner::output);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(TriggerAndWait(main.get(), "mnuInterpet"));
        const qint64 elapsed = clock.elapsed();
        QString expected;
        for (int i = 0; i < 400; ++i)
            expected += QStringLiteral("line %1 of many\n").arg(i);
        QCOMPARE(outputOf(main.get()), expected);
        // At most one batch per 40 ms of the run and the last one, never one per output record.
        QVERIFY2(batches.count() <= elapsed / 40 + 2,
                 qPrintable(QStringLiteral("%1 batches in %2 ms").arg(batches.count()).arg(elapsed)));
    }

    void tokenViewShowsTheTokenBufferOfTheBuiltFile() {
        Session session;
        auto main = StartMain();
        Form_Script *script = OpenScript(main.get(), session, "tok.sc",
                                         "int g;\nmain()\n{\n  int a;\n  a = 0x1F;\n  g = a + '\\\\';\n"
                                         "  prtf(\"%d\\n\", g);\n}\n");
        // Written first so that the check below shows the token view replaces earlier output.
        main->outputWindow()->appendOutput("earlier output\n");
        QVERIFY(TriggerAndWait(main.get(), "VTXTokenMemory"));
        const QString view = outputOf(main.get());
        QVERIFY(!view.contains(QStringLiteral("earlier")));
        // The command-line tool's raw dump of the same built file is the reference.
        const QByteArray expected = rawTokenBytes(VtxTool({"tokens", "--raw", script->tag()}));
        QVERIFY(expected.size() > 20);
        // "%d\n" gives the line feed, and each text in the buffer ends with a 0 byte.
        QVERIFY(expected.contains('\0') && expected.contains('\n'));   // texts' ends, a line feed in a string
        // In the view these show as the escapes "\n" and then "\0".
        QVERIFY(view.contains(QStringLiteral("\\n\\0")));
        QCOMPARE(tokenViewBytes(view), expected);
        // One line per line marker.
        QCOMPARE(view.count('\n'), expected.count(char(127)));
        QVERIFY(LocalRunOf(main.get())->availableStackSize() > 0);
    }

    void closingDuringARunStopsItAndFreesTheLibraryLast() {
        Session session;
        QStringList trace;
        Strings::SetTraceSink([&trace](const QString &text) { trace << text; });
        auto main = StartMain();
        OpenScript(main.get(), session, "loop.sc", kEndless);
        main->action("mnuInterpet")->trigger();
        QVERIFY(LocalRunOf(main.get())->isRunning());
        // Returns false because the close waits for the run to stop.
        QVERIFY(!CloseMain(main.get()));   // not at once: the run is stopped first
        QTRY_VERIFY_WITH_TIMEOUT(!main->isVisible(), 5000);
        Strings::SetTraceSink({});
        // The index of the first matching trace entry, or -1 when there is none.
        const auto at = [&trace](const QString &text) { return trace.indexOf(text); };
        // Order: the stop, then the end of the busy state, then the library is freed, and it is
        // freed only once.
        QVERIFY(at("DLL_SI_InterpretStop") >= 0);
        QVERIFY(at("EndBusy: Running loop.sc") > at("DLL_SI_InterpretStop"));
        QVERIFY(at("DLL_SI_DestroyVTX") > at("EndBusy: Running loop.sc"));
        QCOMPARE(trace.count(QStringLiteral("DLL_SI_DestroyVTX")), 1);
    }
};

VTX_IDE_TEST_MAIN(LocalRunTest)
#include "local_run_test.moc"
