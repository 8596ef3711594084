// The IDE against hostile input: odd files to open, a disk that changes under a save, a corrupted
// settings file, a missing background folder, a COM link that goes away in the middle of a command
// and a library that does not load. Each case ends with the IDE still working and nothing lost.
#include "DeviceController.h"
#include "FormatText.h"
#include "Form_Download.h"
#include "Form_Format.h"
#include "Form_Script.h"
#include "Form_eMaintenance.h"
#include "OutputWindow.h"
#include "ScriptFile.h"
#include "ide_fixture.h"
#include "local_run_support.h"
#include "port_directory.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QTreeWidget>

#include <sys/stat.h>

#include <functional>

using namespace idetest;

namespace {

const QByteArray kHello = "main()\n{\n  prtf(\"hello\\n\");\n}\n";

// Bytes 1..255 in a fixed scramble: not UTF-8, no NUL.
QByteArray binaryWithoutNul(int size) {
    QByteArray bytes(size, '\0');
    QRandomGenerator random(7);
    // random.bounded(255) yields 0..254, and adding 1 gives 1..255. No byte is ever 0, and seed 7
    // makes every run produce the same scramble, so a failure repeats.
    for (char &byte : bytes)
        byte = static_cast<char>(1 + random.bounded(255));
    return bytes;
}

// A text that ends with a typed line: the window's text after the user typed `typed` at its end.
void typeAtEnd(Form_Script *script, const QString &typed) {
    QsciScintilla *editor = script->editor();
    editor->setFocus();
    // The last line's index is lines() - 1. When the text ends in a newline that line is empty, so
    // with kHello ("...}\n") typing "x" gives "...}\nx" and the saved file is the old bytes plus
    // "x".
    const int lastLine = editor->lines() - 1;
    // The column is the length of the last line's text, which puts the cursor after its final
    // character, so the typed text is appended and nothing already there moves.
    editor->setCursorPosition(lastLine, editor->text(lastLine).size());
    QTest::keyClicks(editor, typed);
}

// The IDE still does its everyday work: a new script window opens and takes typing.
bool stillWorks(Form_VTXMain *main) {
    // The count taken before New is compared after it. The check passes only if exactly one window
    // was added and that window became the active one.
    const int before = main->scripts().size();
    main->action("mnuFileNew")->trigger();
    Form_Script *fresh = main->activeScript();
    if (!fresh || main->scripts().size() != before + 1)
        return false;
    fresh->editor()->setFocus();
    QTest::keyClicks(fresh->editor(), "int alive;");
    return fresh->text().contains(QStringLiteral("int alive;"));
}

// Closes the main window, discarding whatever the case left unsaved.
bool closeDiscarding(Session &session, Form_VTXMain *main) {
    // Twenty Discard answers are queued so that each unsaved-changes prompt the close raises is
    // answered without a user, for up to twenty prompts.
    for (int i = 0; i < 20; ++i)
        session.answers.queueButton(QMessageBox::Discard);
    return CloseMain(main);
}

// ---- files to open ----

struct OddFile {
    const char *name;
    // An empty path means the setup itself failed. The test checks for this before opening, so it
    // never silently opens a wrong path.
    std::function<QString(Session &)> make;   // the path to open
    // Whether openFile must return a window (true) or refuse and leave the window count unchanged
    // (false).
    bool opens;
    // A substring the refusal message must contain. It stays empty for rows that open.
    const char *message;   // a part of the refusal
};

// Each row becomes one data row of oddFilesOpenIntactOrAreRefused, indexed by its position. Only
// the rows whose bytes are a regular readable file open; the folder, the missing path, the FIFO
// and /dev/zero are refused.
const OddFile kOddFiles[] = {
    {"binary with NUL bytes",
     [](Session &s) { return s.write("program.sc", QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0", 10) + binaryWithoutNul(4000)); },
     false, "NUL bytes"},
    {"binary without NUL bytes", [](Session &s) { return s.write("noise.sc", binaryWithoutNul(4000)); }, true, ""},
    {"invalid UTF-8",
     [](Session &s) { return s.write("latin.sc", "main()\n{\n  prtf(\"caf\xe9 \xff\xfe\\n\");\n}\n"); }, true, ""},
    {"empty file", [](Session &s) { return s.write("empty.sc", QByteArray()); }, true, ""},
    {"folder", [](Session &s) { QDir(s.dir()).mkdir("folder.sc"); return s.file("folder.sc"); }, false, "is a folder"},
    {"missing file", [](Session &s) { return s.file("nowhere/missing.sc"); }, false, "missing.sc"},
    {"named pipe",
     [](Session &s) {
         const QString path = s.file("pipe.sc");
         // The FIFO is created with mode 0600. If mkfifo fails the lambda returns an empty string,
         // so the test stops at the empty-path check instead of opening a path that does not
         // exist.
         return mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
     },
     false, "not a regular file"},
    {"endless device", [](Session &) { return QStringLiteral("/dev/zero"); }, false, "not a regular file"},
};

// ---- saves on a disk that changed ----

struct ChangedDisk {
    const char *name;
    // Changes the disk under the opened file `path`; the text typed afterwards must survive.
    std::function<void(Session &, const QString &path)> change;
    // When true, the save must rewrite the file and clear the modified flag. When false, it must
    // fail with a message and keep the text modified.
    bool saves;   // the save succeeds (the file is written again)
};

// Only "file vanished" leaves the parent folder in place, so a fresh file can be created there.
// Every other row leaves a path where no regular file can be written.
const ChangedDisk kChangedDisks[] = {
    {"file vanished", [](Session &, const QString &path) { QFile::remove(path); }, true},
    {"folder vanished", [](Session &, const QString &path) { QDir(QFileInfo(path).absolutePath()).removeRecursively(); },
     false},
    {"file became a folder",
     [](Session &, const QString &path) {
         QFile::remove(path);
         // The file is removed first so mkdir can take its exact path, and the save then finds a
         // folder where the script was.
         QDir().mkdir(path);
     },
     false},
    // Tests run as root, where permissions do not stop a write: a folder that is a file stands for a
    // folder that cannot be written.
    {"folder became a file",
     [](Session &, const QString &path) {
         const QString folder = QFileInfo(path).absolutePath();
         // The folder and its contents go first; then opening a QFile with WriteOnly creates an
         // empty file under the folder's name. The file closes when the QFile goes out of scope.
         QDir(folder).removeRecursively();
         QFile file(folder);
         file.open(QIODevice::WriteOnly);
     },
     false},
    {"file became a named pipe",
     [](Session &, const QString &path) {
         QFile::remove(path);
         // The FIFO takes the removed file's path, so the save meets something that is not a
         // regular file.
         mkfifo(QFile::encodeName(path).constData(), 0600);
     },
     false},
};

// ---- corrupted settings ----

struct CorruptSettings {
    const char *name;
    // These pairs are written into QSettings before the IDE starts, so startup reads them.
    QList<QPair<QString, QString>> values;   // key, garbage
    // This runs after startup. Its QVERIFY/QCOMPARE return only from the lambda, which is why the
    // caller checks currentTestFailed afterwards.
    std::function<void(Form_VTXMain *, Session &)> check;   // what the IDE made of it
};

// The 300 scrambled bytes are read as Latin-1, so each becomes one character from U+0001 to
// U+00FF. Every newline is removed so the value stays a single line.
QString junk() { return QString::fromLatin1(binaryWithoutNul(300)).remove('\n'); }

QStringList manyLines(const QString &line, int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << line.arg(i);
    return lines;
}

const QString kCategory = QStringLiteral("CategoryList/");
const QString kSourceText = QStringLiteral("CategoryList/Source Window/Text/");

const CorruptSettings kCorruptSettings[] = {
    {"window rectangle not numbers",
     {{"Settings/MainLeft", "left"}, {"Settings/MainTop", "1e9"}, {"Settings/MainWidth", "-"}, {"Settings/MainHeight", ""}},
     [](Form_VTXMain *main, Session &) {
         // With no usable number the size falls back to 5000 / 15 = 333.33, rounded to 333 by 333,
         // and grown to the minimum size hint if that is larger.
         QCOMPARE(main->size(), QSize(qRound(5000 / 15.0), qRound(5000 / 15.0)).expandedTo(main->minimumSizeHint()));
     }},
    {"window rectangle out of range",
     {{"Settings/MainLeft", "-2147483648"}, {"Settings/MainTop", "2147483647"}, {"Settings/MainWidth", "-5000"},
      {"Settings/MainHeight", "4294967295"}},
     [](Form_VTXMain *main, Session &) {
         const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
         // The values are INT_MIN, INT_MAX, a negative width and a height above INT_MAX. The
         // window must still start on the available screen area and fit inside it.
         QVERIFY2(screen.contains(main->geometry().topLeft()),
                  qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6").arg(main->x()).arg(main->y()).arg(main->width())
                                 .arg(main->height()).arg(screen.width()).arg(screen.height())));
         QVERIFY(main->width() > 0 && main->width() <= screen.width());
         QVERIFY(main->height() > 0 && main->height() <= screen.height());
     }},
    {"workspace path not a folder",
     {{"WorkSpacePath/Path", junk()}},
     [](Form_VTXMain *main, Session &) { QVERIFY(main->workspaceList()->topLevelItemCount() >= 1); }},
    {"background out of range",
     {{"WorkSpacePath/picBackground", "Pattern 99"}, {"WorkSpacePath/picBackgroundOnSourceWindow", "yes"}},
     [](Form_VTXMain *main, Session &) { QCOMPARE(FormatText::PatternNumber(main->backgroundPattern()), 0); }},
    {"background garbage",
     {{"WorkSpacePath/picBackground", junk()}, {"WorkSpacePath/picBackgroundOnSourceWindow", "99999999999999999999"}},
     [](Form_VTXMain *main, Session &) { QVERIFY(!main->backgroundOnSourceWindow()); }},
    {"release settings garbage",
     {{"WorkSpacePath/relSettingA", junk()}, {"WorkSpacePath/relSettingB", "-7"}, {"WorkSpacePath/relSettingC", "99"}},
     [](Form_VTXMain *main, Session &session) {
         // A run reads them for its build.
         main->activeScript()->setText(QString::fromLatin1(kHello));
         // This answers the Save As dialog with release.sc so the run has a saved file to build
         // from.
         session.answers.queueFile(session.file("release.sc"));
         main->saveScriptAs(main->activeScript());
         // The run must finish successfully, and its output must contain the "hello" that kHello
         // prints.
         QVERIFY(TriggerAndWait(main, "mnuInterpet"));
         QVERIFY2(main->outputWindow()->outputText().contains(QStringLiteral("hello")),
                  qPrintable(main->outputWindow()->outputText()));
     }},
    {"category list huge and wrong",
     {{kCategory + "categoryListSize", "2147483647"}, {kCategory + "1", "Source Window"}, {kCategory + "2", junk()},
      {"CategoryList/Source Window/categorySubSize", "-3"}},
     [](Form_VTXMain *, Session &) {
         // The stored size claims INT_MAX categories and the Source Window claims -3 subentries.
         // All three standard windows must still appear in the category list.
         for (const QString &name : {FormatText::kSourceWindow, FormatText::kOutputWindow, FormatText::kDownloadWindow})
             QVERIFY2(FormatText::GetCategoryList().end() !=
                          std::find_if(FormatText::GetCategoryList().begin(), FormatText::GetCategoryList().end(),
                                       [&name](const FormatCategory &c) { return c.name == name; }),
                      qPrintable(name));
     }},
    {"font values out of range",
     {{kCategory + "categoryListSize", "1"}, {kCategory + "1", "Source Window"},
      {"CategoryList/Source Window/categorySubSize", "1"}, {"CategoryList/Source Window/1", "Text"},
      {kSourceText + "FontInfoSize", "2000000000"}, {kSourceText + "FontInfoName", QString(5000, 'W')},
      {kSourceText + "FontInfoColourFG", "-5"}, {kSourceText + "FontInfoColourBG", "99999999999"},
      {kSourceText + "FontInfoBold", "bold"}},
     [](Form_VTXMain *main, Session &) {
         const FontInfo font = FormatText::EffectiveFontInfo(FormatText::kSourceWindow);
         QVERIFY(font.size > 0 && font.size < 100);
         // 0xFFFFFF is the largest 24-bit RGB value, so -5 and 99999999999 must both have been
         // replaced.
         QVERIFY(font.foreColour >= 0 && font.foreColour <= 0xFFFFFF);
         QVERIFY(main->activeScript()->editor()->font().pointSize() < 100);
     }},
    {"communication settings garbage",
     {{"CommSettingsPath/CommunicationSettings", "Com 99,abc,q,9,9"}},
     [](Form_VTXMain *main, Session &) { QCOMPARE(main->settingsText(), QStringLiteral("Com  1,9600,n,8,1")); }},
    {"communication settings junk bytes",
     {{"CommSettingsPath/CommunicationSettings", junk()}},
     [](Form_VTXMain *main, Session &) { QCOMPARE(main->settingsText(), QStringLiteral("Com  1,9600,n,8,1")); }},
    {"recent files endless",
     {{"Settings/RecentFiles", manyLines("/nowhere/recent %1.sc", 20000).join('\n')}},
     [](Form_VTXMain *main, Session &) {
         QMenu *recent = main->findChild<QMenu *>("mnuFileRecent");
         // Emitting aboutToShow on the File menu is what fills the recent submenu. Of the 20000
         // stored entries, at most 8 may appear there or in recentFiles().
         emit main->findChild<QMenu *>("mnuFile")->aboutToShow();
         QVERIFY(recent->actions().size() <= 8);
         QVERIFY(main->recentFiles().size() <= 8);
         // The list is stored cut short at once: each setting stored rewrites the whole file.
         QVERIFY(QSettings().value("Settings/RecentFiles").toString().split('\n').size() <= 8);
     }},
    {"open scripts that are not scripts",
     {{"Settings/OpenScripts",
       (QStringList{"/dev/zero", "/", junk(), "/nowhere/gone.sc"} + manyLines("/nowhere/again.sc", 500)).join('\n')}},
     [](Form_VTXMain *main, Session &) { QCOMPARE(main->scripts().size(), 1); }},
};

} // namespace

class HostileInputTest : public QObject {
    Q_OBJECT

private slots:
    // One data row per table entry, named after the entry, carrying its index so the test reads
    // the struct directly.
    void oddFilesOpenIntactOrAreRefused_data() {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(kOddFiles)); ++i)
            QTest::newRow(kOddFiles[i].name) << i;
    }

    void oddFilesOpenIntactOrAreRefused() {
        QFETCH(int, row);
        const OddFile &odd = kOddFiles[row];
        Session session;
        auto main = StartMain();
        const QString path = odd.make(session);
        // An empty path means the row's setup failed (for example mkfifo), not that the IDE
        // refused the file.
        QVERIFY(!path.isEmpty());
        // The bytes are read only from regular files. Reading the FIFO or /dev/zero here would
        // block or never end, and the folder and missing path have nothing to read.
        const QByteArray before = QFileInfo(path).isFile() ? Session::read(path) : QByteArray();
        const int windows = main->scripts().size();
        Form_Script *script = main->openFile(path);
        if (!odd.opens) {
            QVERIFY(!script);
            // The refusal must be reported through the message box, and the last message must
            // contain the row's substring.
            QVERIFY2(session.answers.lastMessage().contains(QLatin1String(odd.message)),
                     qPrintable(session.answers.lastMessage()));
            QCOMPARE(main->scripts().size(), windows);
        } else {
            QVERIFY2(script, qPrintable(session.answers.lastMessage()));
            // Saving what was read, with a line typed, keeps every byte that was there.
            typeAtEnd(script, QStringLiteral("x"));
            QVERIFY(main->saveScript(script));
            // The writer drops the control characters 6, 21 and 24, as it does from every script.
            QByteArray kept = before;
            // For example, "a\x06b" is expected back as "abx" once the typed "x" is appended.
            kept.removeIf([](char c) { return c == 6 || c == 21 || c == 24; });
            QCOMPARE(Session::read(path), kept + "x");
        }
        QVERIFY(stillWorks(main.get()));
        QVERIFY(closeDiscarding(session, main.get()));
    }

    // A file of 50 MB opens whole and shows its end.
    void aFileOfFiftyMegabytesOpens() {
        Session session;
        QByteArray big;
        const QByteArray line = "  prtf(\"a line of a very large script\\n\");   /* padding padding */\n";
        // Reserving once avoids repeated reallocation while the buffer grows to 50 MiB.
        big.reserve(50 * 1024 * 1024 + line.size());
        big += "main()\n{\n";
        // Each line is 67 bytes, so the loop stops at the first size of at least 52428800 bytes,
        // after about 782520 lines. That is why more than 700000 lines are expected.
        while (big.size() < 50 * 1024 * 1024)
            big += line;
        big += "}\n";
        const QString path = session.write("big.sc", big);
        // The test's copy is freed before the IDE loads its own copy of the file.
        big.clear();
        auto main = StartMain();
        Form_Script *script = main->openFile(path);
        QVERIFY2(script, qPrintable(session.answers.lastMessage()));
        QsciScintilla *editor = script->editor();
        QVERIFY(editor->lines() > 700000);
        // lines() - 2 is the closing "}\n", because the final newline leaves an empty last line
        // after it. QsciScintilla's line text includes the line end.
        QCOMPARE(editor->text(editor->lines() - 2), QStringLiteral("}\n"));
        editor->setCursorPosition(editor->lines() - 1, 0);
        QTest::keyClicks(editor, "/* end */");
        // Typing at the empty last line of a text this large must mark the script modified.
        QVERIFY(script->isModified());
        QVERIFY(stillWorks(main.get()));
        QVERIFY(closeDiscarding(session, main.get()));
    }

    void saveOnAChangedDiskKeepsTheText_data() {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(kChangedDisks)); ++i)
            QTest::newRow(kChangedDisks[i].name) << i;
    }

    void saveOnAChangedDiskKeepsTheText() {
        QFETCH(int, row);
        const ChangedDisk &disk = kChangedDisks[row];
        Session session;
        auto main = StartMain();
        const QString path = session.write("work/script.sc", kHello);
        Form_Script *script = main->openFile(path);
        QVERIFY(script);
        // The disk changes after the file is open but before anything is typed, so the editor's
        // text is newer than what the disk holds.
        disk.change(session, path);
        typeAtEnd(script, QStringLiteral("/* typed after the change */"));
        const QString typed = script->text();
        QVERIFY(typed.endsWith(QStringLiteral("/* typed after the change */")));

        // Clearing the answers makes lastMessage reflect only this save.
        session.answers.clear();
        main->action("mnuFileSave")->trigger();
        // sSaveAsError is -1 exactly when the save failed.
        QCOMPARE(main->sSaveAsError == -1, !disk.saves);
        // Whether the save succeeds or fails, the editor's text must stay exactly as typed.
        QCOMPARE(script->text(), typed);
        if (disk.saves) {
            // The file is read back as UTF-8 and must match the editor text in full.
            QCOMPARE(QString::fromUtf8(Session::read(path)), typed);
            QVERIFY(!script->isModified());
            QVERIFY(CloseMain(main.get()));
            return;
        }
        QVERIFY(session.answers.lastMessage().startsWith(QStringLiteral("Error Saving File")));
        QVERIFY(script->isModified());

        // Closing asks to save; a save that fails again keeps the window open with the text.
        session.answers.clear();
        // The close's prompt is answered with Save. Because that save fails again, the close must
        // not go ahead.
        session.answers.queueButton(QMessageBox::Save);
        main->close();
        QVERIFY(main->isVisible());
        QCOMPARE(script->text(), typed);
        // Save As elsewhere keeps everything that was typed.
        const QString elsewhere = session.file("elsewhere.sc");
        // The new path lies directly in the session folder, which still exists, so Save As can
        // succeed where Save could not.
        session.answers.queueFile(elsewhere);
        QVERIFY(main->saveScriptAs(script));
        QCOMPARE(QString::fromUtf8(Session::read(elsewhere)), typed);
        QVERIFY(stillWorks(main.get()));
        QVERIFY(closeDiscarding(session, main.get()));
    }

    void corruptedSettingsFallBackToWorkingValues_data() {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(kCorruptSettings)); ++i)
            QTest::newRow(kCorruptSettings[i].name) << i;
    }

    void corruptedSettingsFallBackToWorkingValues() {
        QFETCH(int, row);
        const CorruptSettings &corrupt = kCorruptSettings[row];
        Session session;
        {
            QSettings settings;
            for (const auto &[key, value] : corrupt.values)
                settings.setValue(key, value);
        }
        auto main = StartMain();
        QVERIFY(main->isVisible());
        QVERIFY(!main->scripts().isEmpty());
        corrupt.check(main.get(), session);
        // A failed check inside the lambda returns only from the lambda, so the test stops here
        // instead of carrying on.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(stillWorks(main.get()));
        QVERIFY(closeDiscarding(session, main.get()));
        // What the close stored starts the IDE again.
        QSettings settings;
        // Whatever the garbage was, each stored rectangle value must parse as an int, so the next
        // start reads numbers.
        for (const char *key : {"Settings/MainLeft", "Settings/MainTop", "Settings/MainWidth", "Settings/MainHeight"}) {
            bool number = false;
            settings.value(QLatin1String(key)).toString().toInt(&number);
            QVERIFY2(number, key);
        }
        // A second start from the settings the first close stored must also succeed.
        auto again = StartMain();
        QVERIFY(again->isVisible());
    }

    // A settings file that is not a settings file at all.
    void settingsFileOfRandomBytes() {
        Session session;
        // This is the settings file that QSettings uses in this session. Its folder is created so
        // the file can be written.
        const QString path = QSettings().fileName();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // After 20000 scrambled bytes and 100 NULs comes an unclosed section header and an
        // unterminated escape in a value.
        file.write(binaryWithoutNul(20000) + QByteArray(100, '\0') + "[Settings\nMainLeft=\"\\x");
        file.close();
        auto main = StartMain();
        QVERIFY(main->isVisible());
        QVERIFY(stillWorks(main.get()));
        QVERIFY(closeDiscarding(session, main.get()));
        // The first close rewrote the settings, so the second start reads the IDE's own output.
        auto again = StartMain();
        QVERIFY(again->isVisible());
    }

    // Without Res/BackGrounds every window is drawn plain; choosing a pattern does no harm.
    void missingBackgroundFolder() {
        Session session;
        QSettings().setValue("WorkSpacePath/picBackground", "Pattern 7");
        QSettings().setValue("WorkSpacePath/picBackgroundOnSourceWindow", "-1");
        // The only data folder points at a path inside the session that was never created, so no
        // background file can be found.
        Form_VTXMain::SetDataFolders({session.file("no-data")});
        auto main = StartMain();
        // The returned path does not exist, and the workspace falls back to a solid brush.
        QVERIFY(!QFileInfo::exists(main->SetWorkspaceBackground(true)));
        QCOMPARE(main->mdiArea()->background().style(), Qt::SolidPattern);
        auto *format = main->findChild<Form_Format *>();
        QVERIFY(format);
        main->action("mnuViewOptionsFormat")->trigger();
        QVERIFY(format->isVisible());
        auto *ok = format->findChild<QPushButton *>("cmdFormatOk");
        QVERIFY(ok);
        // Pressing OK in the Format dialog must close it, even with no backgrounds to offer.
        ok->click();
        QVERIFY(!format->isVisible());
        QVERIFY(stillWorks(main.get()));
        QVERIFY(closeDiscarding(session, main.get()));
        // The data folders are reset so later tests use the defaults again.
        Form_VTXMain::SetDataFolders({});
    }

    void comLinkVanishesInTheMiddleOfADownload() {
        Session session;
        PortDirectory ports;
        ports.writeState({0}, 0, false, kPrintingScript);
        QVERIFY(ports.startStandIn({"--pace", "--baud", "9600"}));
        auto main = StartMain();
        QByteArray source = "main()\n{\n";
        // 400 numbered lines make a script long enough that the transfer is still running when the
        // link is cut.
        for (int i = 0; i < 400; ++i)
            source += "    prtf(\"line of a long script %d\\n\", " + QByteArray::number(i) + ");\n";
        main->openFile(session.write("long.sc", source + "}\n"));
        main->action("mnuDownloadScript")->trigger();
        Form_Download *window = Devices(main.get())->downloadWindow();
        QVERIFY(window->isVisible());
        // The devices must be idle before the download starts, so it runs as the only command.
        QVERIFY(DevicesIdle(main.get()));
        window->download();
        auto *bar = Child<QProgressBar>(window, "prgBarDownload");
        // The test waits up to 30 s for the bar to reach at least 2, so the link goes away
        // mid-transfer.
        QTRY_VERIFY_WITH_TIMEOUT(bar->value() >= 2, 30000);
        ports.stopStandIn();
        // The command ends with the failure told; nothing is left busy.
        QTRY_VERIFY_WITH_TIMEOUT(!main->isBusy(), 60000);
        // The failure must be told, either by a message box or by the warning label.
        QVERIFY(!session.answers.messages.isEmpty() || !Child<QLabel>(window, "lblWarning")->text().isEmpty());
        // Either Download is enabled again or the window has closed itself; neither leaves a dead
        // control.
        QVERIFY(Child<QPushButton>(window, "cmdDownload")->isEnabled() || !window->isVisible());
        if (window->isVisible()) {
            window->exitWindow();
            QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 10000);
        }
        QVERIFY(stillWorks(main.get()));
        QVERIFY(closeDiscarding(session, main.get()));
    }

    void comLinkVanishesWhileTheConsoleWaitsForAReply() {
        Session session;
        PortDirectory ports;
        // The module stays quiet to the first probes, so the command is still waiting when it goes.
        QVERIFY(ports.startStandIn({"--fault", "ignore-probes=1000"}));
        auto main = StartMain();
        main->action("mnueMaintenance")->trigger();
        Form_eMaintenance *console = Devices(main.get())->console();
        QVERIFY(console->isVisible());
        Child<QPlainTextEdit>(console, "txtATSend")->setPlainText(QStringLiteral("AT+GMM"));
        console->send();
        // The console is busy as soon as the command is sent.
        QVERIFY(main->isBusy());
        QVERIFY(ports.waitForLog(QStringLiteral("at")));
        ports.stopStandIn();
        QTRY_VERIFY_WITH_TIMEOUT(!main->isBusy(), 60000);
        // The exchange is logged as failed; the console takes the next command.
        const QString log = Child<QPlainTextEdit>(console, "txtATLog")->toPlainText();
        // A log entry of the form hh:mm:ss followed by " ! " must mark the failed exchange.
        QVERIFY2(log.contains(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d:\\d\\d ! "))), qPrintable(log));
        QVERIFY(Child<QPushButton>(console, "cmdSendATCommand")->isEnabled());
        console->exit();
        QVERIFY(stillWorks(main.get()));
        QVERIFY(closeDiscarding(session, main.get()));
    }

    void libraryThatFailsToLoad_data() {
        QTest::addColumn<QByteArray>("content");   // the bytes of the file named libvtx.so
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("realOneAfter");   // the built library is the next candidate
        QTest::newRow("not a library") << binaryWithoutNul(5000) << false << false;
        QTest::newRow("empty file") << QByteArray() << false << false;
        QTest::newRow("folder") << QByteArray() << true << false;
        // The first 6000 bytes of the real library make a file that starts like a library but is
        // cut short.
        QTest::newRow("truncated library") << Session::read(BuiltLibrary().first()).left(6000) << false << false;
        QTest::newRow("broken one first, then the real one") << binaryWithoutNul(5000) << false << true;
    }

    void libraryThatFailsToLoad() {
        QFETCH(QByteArray, content);
        QFETCH(bool, folder);
        QFETCH(bool, realOneAfter);
        Session session;
        QString broken = session.file("lib/libvtx.so");
        // In the folder row a directory takes the library's path; in the other rows a file with
        // the row's bytes does.
        if (folder)
            QDir().mkpath(broken);
        else
            broken = session.write("lib/libvtx.so", content);
        StartOptions options;
        options.libraryCandidates = {broken};
        if (realOneAfter)
            options.libraryCandidates << BuiltLibrary();
        auto main = StartMain(options);
        // The library loads, and Run is enabled, exactly when the real library comes after the
        // broken one.
        QCOMPARE(main->libraryLoaded(), realOneAfter);
        QCOMPARE(main->action("mnuInterpet")->isEnabled(), realOneAfter);
        if (!realOneAfter)
            QVERIFY2(session.answers.lastMessage().contains(broken), qPrintable(session.answers.lastMessage()));
        QVERIFY(stillWorks(main.get()));
        QVERIFY(closeDiscarding(session, main.get()));
    }
};

VTX_IDE_TEST_MAIN(HostileInputTest)
#include "hostile_input_test.moc"
