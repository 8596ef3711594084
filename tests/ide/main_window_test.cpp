// Tests of the main window: first start, menus and shortcuts, the order of load and close, the
// window rectangle, the name combos, the busy state, the About box and a missing library.
#include "Form_About.h"
#include "Form_Format.h"
#include "Form_Splash.h"
#include "Form_Script.h"
#include "OutputWindow.h"
#include "Registry.h"
#include "Strings.h"
#include "ide_fixture.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QClipboard>
#include <QScreen>
#include <QSplitter>
#include <QComboBox>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QMenuBar>
#include <QSettings>
#include <QToolBar>
#include <QTreeWidget>

using namespace idetest;

// Each private slot runs as one test case; all but the splash test first create a Session and then
// start the window with StartMain, so each test starts from fresh stored settings.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // A fresh Session means nothing is stored yet, so this checks the defaults: one unmodified
    // script window whose caption has two spaces before the number and whose text is the empty
    // main skeleton.
    void firstStartOpensScriptOneAndStoresTheRectangleAtClose() {
        Session session;
        auto main = StartMain();
        QCOMPARE(main->windowTitle(), QStringLiteral("Corvex IDE"));
        QCOMPARE(main->scripts().size(), 1);
        Form_Script *script = main->scripts().first();
        QCOMPARE(script->caption(), QStringLiteral("Script  1"));
        QCOMPARE(script->text(), QStringLiteral("\n/* main */\nmain ()\n{\n}\n"));
        QVERIFY(!script->isModified());
        QCOMPARE(main->workspaceList()->topLevelItemCount(), 1);
        QVERIFY(main->workspaceList()->topLevelItem(0)->text(0).endsWith(QStringLiteral("Script  1")));
        QCOMPARE(main->combo("cboBuildSettings")->currentText(), QStringLiteral("Debug"));
        QCOMPARE(main->combo("cboDebug")->currentText(), QStringLiteral("A_("));
        QCOMPARE(main->combo("cboScriptSlotNo")->currentText(), QStringLiteral("0"));
        QVERIFY(main->outputWindow()->isReadOnly());
        // CloseMain must succeed before the settings are read, because the rectangle is written
        // only while the window closes.
        QVERIFY(CloseMain(main.get()));
        QSettings settings;
        // Each value is read as text and then converted, so a stored non-number gives 0 and fails;
        // the key is passed as the failure message, so a failure names it.
        for (const char *key : {"Settings/MainLeft", "Settings/MainTop", "Settings/MainWidth", "Settings/MainHeight"})
            QVERIFY2(settings.value(QLatin1String(key)).toString().toInt() > 0, key);
    }

    void menusHoldTheirEntriesAndShortcuts() {
        Session session;
        auto main = StartMain();
        QStringList titles;
        // The menu bar's actions are its top-level menus in display order, so the list comparison
        // checks both the titles and their order.
        for (QAction *menu : main->menuBar()->actions())
            titles << menu->text();
        QCOMPARE(titles, (QStringList{"&File", "&Edit", "&Run", "&Download", "&Diagnostics", "&View", "&Window", "&Help"}));

        // Each row is an action's object name, its text with the & mnemonic marker, and its
        // shortcut in QKeySequence text form; an empty shortcut string means the action must have
        // none, since an empty sequence prints as empty.
        const struct {
            const char *action, *text, *shortcut;
        } entries[] = {
            {"mnuFileNew", "&New", "Ctrl+N"},          {"mnuFileOpen", "&Open...", "Ctrl+O"},
            {"mnuFileClose", "&Close", ""},            {"mnuFileSaveAs", "Save &As...", "Ctrl+Shift+S"},
            {"mnuFilePageSetup", "Page Set&up...", ""}, {"mnuFileExit", "E&xit", ""},
            {"mnuEditUndo", "&Undo", "Ctrl+Z"},        {"mnuEditRedo", "&Redo", "Ctrl+Y"},
            {"mnuEditCut", "Cu&t", "Ctrl+X"},          {"mnuEditCopy", "&Copy", "Ctrl+C"},
            {"mnuEditPaste", "&Paste", "Ctrl+V"},      {"mnuEditSelectAll", "Select &All", "Ctrl+A"},
            {"mnuEditFind", "&Find...", "Ctrl+F"},     {"mnuEditFindNext", "Find &Next", "F3"},
            {"mnuEditReplace", "&Replace...", "Ctrl+H"}, {"mnuInterpet", "&Interpret", "Ctrl+R"},
            {"mnuStopInterpreting", "&Stop Interpreting", ""},
            {"mnuDownloadScript", "&Script Download", "F7"},
            {"mnuStopInterpretingEmbeddedScriptFromSS", "&Stop Interpreting Embedded Script From Startup", ""},
            {"mnuDeleteEmbeddedScript", "&Delete Embedded Script", ""},
            {"mnueMaintenance", "&eMaintenance", ""},  {"mnuViewEmbeddedToolbar", "&Embedded Script Toolbar", ""},
            {"mnuWindowTileVertical", "Tile &Vertical", ""}, {"mnuHelpSearchForHelpOn", "&Search For Help On...", "F2"},
            {"mnuHelmarOnline", "Helmar Online", "F4"}, {"mnuHelpAbout", "&About ", ""},
        };
        for (const auto &entry : entries) {
            QAction *action = main->action(QLatin1String(entry.action));
            // The null check comes first so that a missing action stops the test instead of being
            // dereferenced below.
            QVERIFY2(action, entry.action);
            QCOMPARE(action->text(), QLatin1String(entry.text));
            QCOMPARE(action->shortcut().toString(), QLatin1String(entry.shortcut));
        }
        // Each toolbar on its own row, its buttons named by their keys with the key as tool tip.
        for (const char *name : {"tbStandardToolBar", "tbLibrary", "tbVTXLocalToolBar", "tbVTXEmbeddedToolBar"})
            QVERIFY2(main->toolBar(QLatin1String(name)), name);
        // toolBarBreak is true when a row break sits before the given toolbar, so these two bars
        // each begin a new row.
        QVERIFY(main->toolBarBreak(main->toolBar("tbLibrary")));
        QVERIFY(main->toolBarBreak(main->toolBar("tbVTXEmbeddedToolBar")));
        // The button is found by its object name among the toolbar's children, while the tool tip
        // is checked on the menu action that shares the key.
        QWidget *open = main->toolBar("tbStandardToolBar")->findChild<QWidget *>("Open");
        QVERIFY(open);
        QCOMPARE(main->action("mnuFileOpen")->toolTip(), QStringLiteral("Open"));
        QVERIFY(main->toolBar("tbVTXEmbeddedToolBar")->findChild<QWidget *>("VTXRunEmbeddedSS"));
    }

    void viewTogglesHideAndShowToolbarsAndTheStatusBar() {
        Session session;
        auto main = StartMain();
        const std::pair<const char *, const char *> toggles[] = {{"mnuViewToolbar", "tbStandardToolBar"},
                                                                 {"mnuViewLibraryToolbar", "tbLibrary"},
                                                                 {"mnuViewRunScriptToolbar", "tbVTXLocalToolBar"},
                                                                 {"mnuViewEmbeddedToolbar", "tbVTXEmbeddedToolBar"}};
        // Each toggle must start checked; the first trigger hides its bar and unchecks it, and the
        // second shows it again, so the next pair starts with every bar visible.
        for (const auto &[toggle, bar] : toggles) {
            QAction *action = main->action(QLatin1String(toggle));
            QVERIFY(action->isChecked());
            action->trigger();
            QVERIFY(!main->toolBar(QLatin1String(bar))->isVisible());
            QVERIFY(!action->isChecked());
            action->trigger();
            QVERIFY(main->toolBar(QLatin1String(bar))->isVisible());
        }
        // The status bar is toggled only once and left hidden; the Session ends with the test
        // anyway.
        main->action("mnuViewStatusBar")->trigger();
        QVERIFY(!main->statusBar()->isVisible());
    }

    void libraryIsInitialisedAtLoadAndDestroyedLastAtClose() {
        Session session;
        QStringList trace;
        // The sink captures the local list by reference, so it is cleared below before the list
        // goes out of scope.
        Strings::SetTraceSink([&trace](const QString &text) { trace << text; });
        auto main = StartMain();
        QVERIFY(main->libraryLoaded());
        QVERIFY(CloseMain(main.get()));
        Strings::SetTraceSink({});
        // indexOf gives -1 for a name that never appears. For example, if DLL_SI_InitVTX were
        // missing, -1 > the index of RegistryOpBackGroundPic would fail, so each ordering check
        // also proves that the later name was traced.
        const auto at = [&trace](const char *name) { return trace.indexOf(QLatin1String(name)); };
        QVERIFY(at("Form_VTXMain_Load") >= 0);
        QVERIFY(at("RegistryOpBackGroundPic") > at("Form_VTXMain_Load"));
        QVERIFY(at("DLL_SI_InitVTX") > at("RegistryOpBackGroundPic"));
        QVERIFY(at("NewScriptWindow") > at("DLL_SI_InitVTX"));
        QVERIFY(at("FillIntrinsicList") > at("NewScriptWindow"));
        QVERIFY(at("Form_VTXMain_Unload") > at("Form_VTXMain_QueryUnload"));
        // Exactly one destroy call, so the close path never destroys the library twice.
        QCOMPARE(trace.count(QStringLiteral("DLL_SI_DestroyVTX")), 1);
        QVERIFY(at("DLL_SI_DestroyVTX") > at("Form_VTXMain_Unload"));
    }

    void windowRectangleRoundTripsInTwipsAndFallsBackToDefaults() {
        Session session;
        {
            auto main = StartMain();
            main->move(150, 120);
            main->resize(500, 400);
            QVERIFY(CloseMain(main.get()));
        }
        QSettings settings;
        // A twip is 1/1440 inch, so at 96 dpi one pixel is 15 twips; the height of 400 px becomes
        // 400 × 15 = 6000.
        QCOMPARE(settings.value("Settings/MainWidth").toString(), QStringLiteral("7500"));   // 500 px at 96 dpi
        QCOMPARE(settings.value("Settings/MainHeight").toString(), QStringLiteral("6000"));
        {
            // The second start reads twips back into pixels, for example 7500 / 15 = 500, and must
            // restore the exact size and position.
            auto main = StartMain();
            QCOMPARE(main->size(), QSize(500, 400));
            QCOMPARE(main->pos(), QPoint(150, 120));
            QVERIFY(CloseMain(main.get()));
        }
        // A value that is not a number, or a window far off the screen, takes the default or is pulled back.
        settings.setValue("Settings/MainWidth", "wide");
        // 900000 twips is 60000 px, far past any screen, so the window must be pulled back; "wide"
        // cannot be parsed as a width.
        settings.setValue("Settings/MainLeft", "900000");
        settings.sync();
        auto main = StartMain();
        // 5000 / 15 gives 333 px as the upper bound, unless the window's minimum size hint is
        // wider, since the window cannot be narrower than that.
        QVERIFY(main->width() <= qMax(5000 / 15, main->minimumSizeHint().width()));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Only the top-left corner has to land inside the available screen area.
        QVERIFY(screen.contains(main->pos()));
    }

    void minimisedWindowKeepsTheStoredRectangle() {
        Session session;
        // A width is stored before the start; closing while minimised must leave it as it was. A
        // default of 0 makes a deleted key fail too.
        Registry::SaveAppSettingLong("MainWidth", 9000);
        auto main = StartMain();
        main->showMinimized();
        QVERIFY(CloseMain(main.get()));
        QCOMPARE(Registry::GetAppSettingLong("MainWidth", 0), 9000);
    }

    void nameCombosHoldTheLibrarysNamesAndInsertIntoTheActiveScript() {
        Session session;
        auto main = StartMain();
        QComboBox *keywords = main->combo("cboKWLib");
        QStringList shown;
        for (int i = 0; i < keywords->count(); ++i)
            shown << keywords->itemText(i);
        // "\\n" is the two characters backslash and n, as the combo shows them.
        for (const char *word : {"break", "char", "else", "for", "if", "int", "return", "while", "\\n", ";"})
            QVERIFY2(shown.contains(QLatin1String(word)), word);
        // With exactly ten entries, the combo holds just the ten names checked above.
        QCOMPARE(shown.size(), 10);   // the line marker of the library is not offered
        QComboBox *intrinsics = main->combo("cboIFL");
        QVERIFY(intrinsics->findText("prtf") >= 0);
        QVERIFY(intrinsics->findText("smsc") >= 0);   // a module function
        QVERIFY(intrinsics->findText("i2w") >= 0);
        // Only the first two items are compared, case-insensitively, as a spot check that the list
        // is sorted.
        QCOMPARE(intrinsics->itemText(0).compare(intrinsics->itemText(1), Qt::CaseInsensitive) <= 0, true);

        Form_Script *first = main->scripts().first();
        // The new window becomes the active one, so insertions below must go to it and leave the
        // first script untouched.
        Form_Script *second = main->NewScriptWindow("Script ");
        QCOMPARE(main->activeScript(), second);
        // Emptying the editor makes its text equal exactly what the combos insert.
        second->editor()->setText(QString());
        keywords->setCurrentIndex(keywords->findText("int"));
        // setCurrentIndex does not emit activated, which QComboBox sends only on user choice, so
        // the signal is emitted by hand.
        emit keywords->activated(keywords->currentIndex());
        QCOMPARE(second->text(), QStringLiteral("int"));
        QVERIFY(!first->text().contains("int"));
        QComboBox *debug = main->combo("cboDebug");
        debug->setCurrentIndex(1);
        emit debug->activated(1);
        // The debug entry lands right after "int", so an insertion leaves the cursor after the
        // inserted text.
        QCOMPARE(second->text(), QStringLiteral("intB_("));
    }

    void closingWhileBusyCancelsTheCommandAndClosesWhenItEnds() {
        Session session;
        auto main = StartMain();
        int cancels = 0;
        // beginBusy takes the status text and a callback that cancels the running command.
        main->beginBusy("Running test.sc", [&cancels] { ++cancels; });
        QVERIFY(main->isBusy());
        main->close();
        // The first close does not close the window; it calls the cancel callback once and waits.
        QVERIFY(main->isVisible());
        QCOMPARE(cancels, 1);
        main->endBusy();
        // The close happens later, once endBusy runs, so the check polls until the window is
        // hidden.
        QTRY_VERIFY(!main->isVisible());
    }

    // Closing while a command runs asks first: No leaves the command running and the window open.
    void closingWhileBusyAsksBeforeStoppingTheCommand() {
        Session session;
        auto main = StartMain();
        int cancels = 0;
        main->beginBusy("Downloading test.sc", [&cancels] { ++cancels; });
        // The queued No answers the confirmation that close shows while busy.
        session.answers.queueButton(QMessageBox::No);
        main->close();
        // The question names the running command by the text given to beginBusy.
        QVERIFY(session.answers.lastMessage().contains("Downloading test.sc"));
        QCOMPARE(cancels, 0);
        main->endBusy();
        // The short wait lets any deferred close run, so a visible window here proves none was
        // pending.
        QTest::qWait(50);
        QVERIFY(main->isVisible());
        QVERIFY(CloseMain(main.get()));
    }

    // The run and download keys reach their commands from the editor, which binds many keys itself.
    void runAndDownloadKeysWorkFromTheEditor() {
        Session session;
        auto main = StartMain();
        QsciScintilla *editor = main->activeScript()->editor();
        // Key events reach the editor only once the window is active and the editor has focus.
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        editor->setFocus();
        const struct {
            const char *action;
            QKeyCombination key;
        } cases[] = {{"mnuInterpet", Qt::CTRL | Qt::Key_R}, {"mnuDownloadScript", QKeyCombination(Qt::Key_F7)}};
        for (const auto &c : cases) {
            // A new spy for each case, so the count covers only that key.
            QSignalSpy triggered(main->action(QLatin1String(c.action)), &QAction::triggered);
            QTest::keyClick(editor, c.key.key(), c.key.keyboardModifiers());
            QCOMPARE(triggered.size(), 1);
            // The triggered command may still be running; waiting until it is idle keeps the next
            // key from starting while it is busy.
            QTRY_VERIFY(!main->isBusy());
        }
    }

    // Paste follows the clipboard, not only the opening of the Edit menu.
    void pasteFollowsTheClipboard() {
        Session session;
        auto main = StartMain();
        QAction *paste = main->action("mnuEditPaste");
        // The paste state follows the clipboard through its change signal, so each check polls
        // rather than testing at once.
        QApplication::clipboard()->clear();
        QTRY_VERIFY(!paste->isEnabled());
        QsciScintilla *editor = main->activeScript()->editor();
        editor->selectAll();
        // Copying the whole default skeleton puts non-empty text on the clipboard.
        main->action("mnuEditCopy")->trigger();
        QTRY_VERIFY(paste->isEnabled());
        QApplication::clipboard()->clear();
        QTRY_VERIFY(!paste->isEnabled());
    }

    // With no rectangle stored, the first start fits the screen instead of reading the defaults in
    // twips as a tiny window; the output column's width is kept from one start to the next.
    void firstStartFitsTheScreenAndKeepsTheOutputColumn() {
        Session session;
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        int column = 0;
        {
            auto main = StartMain();
            // At least seven tenths of the available area in each direction, in integer
            // arithmetic: for a 1920-wide screen, 1920 * 7 / 10 = 1344.
            QVERIFY2(main->width() >= screen.width() * 7 / 10, qPrintable(QString::number(main->width())));
            QVERIFY2(main->height() >= screen.height() * 7 / 10, qPrintable(QString::number(main->height())));
            QVERIFY(screen.contains(main->geometry()));
            auto *split = main->findChild<QSplitter *>("splitMain");
            // The first pane of the splitter, the output column, must take at least a quarter of
            // the window's width.
            QVERIFY(split->sizes().at(0) >= main->width() / 4);
            split->setSizes({main->width() / 2, main->width() / 2});
            // The size is read back rather than taken from the request, since the splitter may
            // adjust the sizes it is given.
            column = split->sizes().at(0);
            QVERIFY(CloseMain(main.get()));
        }
        auto main = StartMain();
        QCOMPARE(main->findChild<QSplitter *>("splitMain")->sizes().at(0), column);
    }

    // Closing and the Format dialog's Ok store only what this program changed: what another
    // program stored meanwhile survives.
    void storingKeepsWhatAnotherProgramStored() {
        Session session;
        auto main = StartMain();
        QSettings other;
        QString sizeKey;
        // The font size key is found by its suffix because its group prefix is not fixed here; if
        // several keys match, the last one wins.
        for (const QString &key : other.allKeys())
            if (key.endsWith("/FontInfoSize"))
                sizeKey = key;
        QVERIFY(!sizeKey.isEmpty());
        other.setValue(sizeKey, "23");
        other.setValue("WorkSpacePath/picBackground", "Pattern 3");
        other.setValue("CommSettingsPath/CommunicationSettings", "COM3:9600,N,8,1");
        // sync writes the other writer's values to storage so the running window can see them
        // before it stores its own.
        other.sync();
        auto *format = main->findChild<Form_Format *>();
        QVERIFY(format);
        format->show();
        // Ok on the Format dialog stores its settings; the unchanged font size written above must
        // survive it.
        format->Ok();
        QVERIFY(CloseMain(main.get()));
        other.sync();
        QCOMPARE(other.value(sizeKey).toString(), QStringLiteral("23"));
        QCOMPARE(other.value("WorkSpacePath/picBackground").toString(), QStringLiteral("Pattern 3"));
        QCOMPARE(other.value("CommSettingsPath/CommunicationSettings").toString(), QStringLiteral("COM3:9600,N,8,1"));
        // What this program did change is stored.
        QVERIFY(other.value("Settings/MainWidth").toInt() > 0);
    }

    void missingLibraryIsNamedAndTheEditorStillWorks() {
        Session session;
        StartOptions options;
        // The only candidate is a path inside the session directory that does not exist, so
        // loading must fail.
        options.libraryCandidates = {session.file("nowhere/libvtx.so")};
        auto main = StartMain(options);
        QVERIFY(!main->libraryLoaded());
        QVERIFY(session.answers.lastMessage().contains("libvtx.so"));
        QCOMPARE(main->combo("cboIFL")->count(), 0);
        // With no library, the intrinsic list stays empty and is disabled.
        QVERIFY(!main->combo("cboIFL")->isEnabled());
        Form_Script *script = main->activeScript();
        QVERIFY(script);
        QTest::keyClicks(script->editor(), "abc");
        QVERIFY(script->text().contains("abc"));
        // The typed text makes the script modified, so Discard answers the save question that
        // closing raises.
        session.answers.queueButton(QMessageBox::Discard);
        QVERIFY(CloseMain(main.get()));   // no library to destroy: closing still works

        // A file that loads but lacks the exports names the first missing symbol.
        options.libraryCandidates = {QStringLiteral(VTX_QT_CORE_LIBRARY)};
        // The answers are cleared so that lastMessage can come only from the second start.
        session.answers.clear();
        auto other = StartMain(options);
        QVERIFY(!other->libraryLoaded());
        QVERIFY(session.answers.lastMessage().contains("DLL_SI_InitVTX"));
    }

    void splashShowsTheVersionAndEndsAfterTwoSeconds() {
        // The splash has no parent; the QPointer turns null once the splash deletes itself.
        auto *splash = new Form_Splash;
        QSignalSpy finished(splash, &Form_Splash::finished);
        QPointer<Form_Splash> alive(splash);
        // The main window's first messages (a file refused at start) are not hidden behind it.
        bool shownAtFinish = true;
        // Visibility is read at the moment finished is emitted, which shows whether the splash was
        // hidden before that signal.
        connect(splash, &Form_Splash::finished, this, [&] { shownAtFinish = splash->isVisible(); });
        QElapsedTimer clock;
        clock.start();
        splash->start();
        QVERIFY(splash->isVisible());
        QVERIFY(splash->findChild<QLabel *>("lblVersion")->text().startsWith("Version "));
        QVERIFY(finished.wait(5000));
        // 1900 ms leaves a 100 ms margin under the two seconds for timer granularity.
        QVERIFY(clock.elapsed() >= 1900);
        QVERIFY(!shownAtFinish);
        QTRY_VERIFY(!alive);   // it is gone for good
    }

    void helpSearchTakesTheWordOfTheActiveScript() {
        Session session;
        auto main = StartMain();
        // The first script gets other text, so taking the word from the wrong window would not
        // give "scpy".
        main->scripts().first()->editor()->setText("first");
        Form_Script *second = main->NewScriptWindow("Script ");
        second->editor()->setText("scpy(a, b);");
        second->editor()->setCursorPosition(0, 2);
        QCOMPARE(main->helpSearchWord(), QStringLiteral("scpy"));
    }

    void aboutBoxShowsVersionAndTellsWhenNoSystemInfoExists() {
        Session session;
        auto main = StartMain();
        main->action("mnuHelpAbout")->trigger();
        auto *about = main->findChild<Form_About *>();
        QVERIFY(about && about->isVisible());
        // The expected text is built from the same version macros the program is built with.
        QCOMPARE(about->findChild<QLabel *>("lblVersion")->text(),
                 QStringLiteral("Version %1.%2.%3").arg(VTX_VERSION_MAJOR).arg(VTX_VERSION_MINOR).arg(VTX_VERSION_PATCH));
        QCOMPARE(about->findChild<QLabel *>("lblCompany")->text(), QStringLiteral("Helmar"));
        const QByteArray path = qgetenv("PATH");
        // PATH is pointed at the session directory, where no system information program is
        // expected, and restored right after the click so that a failed comparison cannot leave it
        // changed.
        qputenv("PATH", session.dir().toUtf8());
        about->findChild<QPushButton *>("cmdSysInfo")->click();
        qputenv("PATH", path);
        QCOMPARE(session.answers.lastMessage(), QStringLiteral("System Information Is Unavailable At This Time"));
    }
};

// The macro supplies main for this test class; the .moc include is needed because a Q_OBJECT class
// is declared in a .cpp file.
VTX_IDE_TEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
