// Form_VTXMain_Actions.cpp - the shared commands, the menus and the four toolbars.
#include "Form_VTXMain.h"

#include "Dialogs.h"
#include "ExamplesMenu.h"
#include "Form_About.h"
#include "Form_Script.h"
#include "Icons.h"
#include "OutputWindow.h"
#include "Registry.h"
#include "Strings.h"
#include "WindowSizes.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

// Creates an action parented to the main window and records it in m_actions under its name.
// createMenus, createToolBars, updateEditActions and the tool tip loop find the action only
// through that name, so a menu item and its toolbar button are the same object and share enabled
// and checked state.
QAction *Form_VTXMain::makeAction(const QString &name, const QString &text, const QString &icon,
                                  const QKeySequence &shortcut) {
    auto *action = new QAction(text, this);
    action->setObjectName(name);
    // An empty icon name leaves the action without an icon: for example, Page Setup and the three
    // language commands pass none.
    if (!icon.isEmpty())
        action->setIcon(Icons::get(icon));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    m_actions.insert(name, action);
    return action;
}

// An action that belongs to a command not available in this build yet: shown, never silent.
static void notYetAvailable(QAction *action) { action->setEnabled(false); }

// Must run before createMenus and createToolBars, because both look actions up by name.
// createToolBars also reads each action's tool tip as its button's accessible name, so the tips
// set at the end of this method have to be in place first.
void Form_VTXMain::createActions() {
    // File
    connect(makeAction("mnuFileNew", "&New", "New", QKeySequence(Qt::CTRL | Qt::Key_N)), &QAction::triggered, this,
            [this] { NewScriptWindow(QStringLiteral("Script ")); });
    connect(makeAction("mnuFileOpen", "&Open...", "Open", QKeySequence(Qt::CTRL | Qt::Key_O)), &QAction::triggered,
            this, &Form_VTXMain::fileOpen);
    connect(makeAction("mnuFileClose", "&Close", "Close"), &QAction::triggered, this, &Form_VTXMain::fileClose);
    // Save and Save As act on the active script window at the moment they are triggered. Save As
    // does nothing when no script window is active.
    connect(makeAction("mnuFileSave", "&Save", "Save", QKeySequence(Qt::CTRL | Qt::Key_S)), &QAction::triggered,
            this, [this] { saveActiveScript(true); });
    connect(makeAction("mnuFileSaveAs", "Save &As...", "SaveAs", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)),
            &QAction::triggered, this, [this] {
                if (Form_Script *script = activeScript())
                    saveScriptAs(script, true);
            });
    connect(makeAction("mnuFilePageSetup", "Page Set&up..."), &QAction::triggered, this, &Form_VTXMain::filePageSetup);
    connect(makeAction("mnuFilePrint", "&Print...", "Print", QKeySequence(Qt::CTRL | Qt::Key_P)), &QAction::triggered,
            this, &Form_VTXMain::filePrint);
    // Exit calls QWidget::close, so the main window's close event runs just as it does for the
    // title bar's close button.
    connect(makeAction("mnuFileExit", "E&xit", "Exit"), &QAction::triggered, this, &QWidget::close);

    // Edit: each acts on the editor of the active script window.
    auto onEditor = [this](void (QsciScintilla::*operation)()) {
        return [this, operation] {
            if (Form_Script *script = activeScript())
                (script->editor()->*operation)();
        };
    };
    connect(makeAction("mnuEditUndo", "&Undo", "Undo", QKeySequence(Qt::CTRL | Qt::Key_Z)), &QAction::triggered, this,
            onEditor(&QsciScintilla::undo));
    connect(makeAction("mnuEditRedo", "&Redo", "Redo", QKeySequence(Qt::CTRL | Qt::Key_Y)), &QAction::triggered, this,
            onEditor(&QsciScintilla::redo));
    // Unlike the commands built with onEditor, Cut gives focus back to the editor afterwards.
    connect(makeAction("mnuEditCut", "Cu&t", "Cut", QKeySequence(Qt::CTRL | Qt::Key_X)), &QAction::triggered, this,
            [this] {
                if (Form_Script *script = activeScript()) {
                    script->editor()->cut();
                    script->editor()->setFocus();
                }
            });
    connect(makeAction("mnuEditCopy", "&Copy", "Copy", QKeySequence(Qt::CTRL | Qt::Key_C)), &QAction::triggered, this,
            onEditor(&QsciScintilla::copy));
    // Paste is skipped when the clipboard holds no text, which matches the rule updateEditActions
    // uses to enable it.
    connect(makeAction("mnuEditPaste", "&Paste", "Paste", QKeySequence(Qt::CTRL | Qt::Key_V)), &QAction::triggered,
            this, [this] {
                Form_Script *script = activeScript();
                if (script && !QApplication::clipboard()->text().isEmpty())
                    script->editor()->paste();
            });
    // QsciScintilla::selectAll takes a flag, and true selects everything. Passing false would
    // clear the selection instead.
    connect(makeAction("mnuEditSelectAll", "Select &All", "SelectAll", QKeySequence(Qt::CTRL | Qt::Key_A)),
            &QAction::triggered, this, [this] {
                if (Form_Script *script = activeScript())
                    script->editor()->selectAll(true);
            });
    // Find, Find Next and Replace are created disabled. updateEditActions does not list them, so
    // they stay greyed in the Edit menu whichever window is active.
    notYetAvailable(makeAction("mnuEditFind", "&Find...", "Find", QKeySequence(Qt::CTRL | Qt::Key_F)));
    notYetAvailable(makeAction("mnuEditFindNext", "Find &Next", "FindNext", QKeySequence(Qt::Key_F3)));
    notYetAvailable(makeAction("mnuEditReplace", "&Replace...", "Replace", QKeySequence(Qt::CTRL | Qt::Key_H)));
    connect(makeAction("mnuEditGoToLine", "&Go to Line...", "GoToLine", QKeySequence(Qt::CTRL | Qt::Key_G)),
            &QAction::triggered, this, &Form_VTXMain::goToLine);
    // The script model's commands (LanguageController connects them). F2 stays the help's search.
    makeAction("mnuGoToDefinition", "Go to &Definition", QString(), QKeySequence(Qt::Key_F12));
    // These three actions have no icon and no connection here, so triggering them does nothing
    // until another object connects them. Their enabled state follows updateEditActions.
    makeAction("mnuFindReferences", "Find Refer&ences", QString(), QKeySequence(Qt::SHIFT | Qt::Key_F12));
    makeAction("mnuRenameSymbol", "Rena&me Symbol...", QString(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));

    // Run
    notYetAvailable(makeAction("mnuInterpet", "&Interpret", "VTXRunLocal", QKeySequence(Qt::CTRL | Qt::Key_R)));
    // Every Run command is created disabled. The menu's Stop Interpreting and the toolbar's
    // VTXStopLocal are separate actions that share one icon name.
    notYetAvailable(makeAction("mnuStopInterpreting", "&Stop Interpreting", "VTXStopLocal"));
    notYetAvailable(makeAction("mnuCheckScript", "Chec&k Script", QString(), QKeySequence(Qt::CTRL | Qt::Key_F7)));
    // The local toolbar's own commands
    notYetAvailable(makeAction("VTXTokenMemory", "Show Tokenised Script", "VTXTokenMemory"));
    // The token view's form: the buffer as it stands, or one token a line with a legend.
    makeAction("mnuRunReadableTokens", "&Readable Token View")->setCheckable(true);
    // The local toolbar's actions take their icon names as their action names. createMenus later
    // rewrites their texts to add keyboard mnemonics.
    notYetAvailable(makeAction("VTXStopLocal", "Stop Running Local Script", "VTXStopLocal"));
    notYetAvailable(makeAction("VTXScriptStatistics", "Script Statistics", "VTXScriptStatistics"));
    notYetAvailable(makeAction("VTXeMaintenance", "e Maintenance", "VTXeMaintenance"));

    // Download
    notYetAvailable(makeAction("mnuDownloadScript", "&Script Download", "VTXDownload", QKeySequence(Qt::Key_F7)));
    // The download and embedded-script actions are all disabled. Their action names are the keys
    // used in the tool tip table, and their toolbar buttons get different keys in createToolBars.
    notYetAvailable(makeAction("mnuRemoteDownloadScript", "&Remote Script Download", "VTXRemoteDownload"));
    notYetAvailable(makeAction("mnuActivateScript", "&Activate Script", "VTXActivateScript"));
    notYetAvailable(makeAction("mnuInterpretEmbeddedScript", "&Interpret Embedded Script", "VTXRunEmbedded"));
    notYetAvailable(makeAction("mnuStopInterpretingEmbeddedScript", "&Stop Interpreting Embedded Script",
                               "VTXStopEmbedded"));
    notYetAvailable(makeAction("mnuInterpretEmbeddedScriptFromSS", "&Interpret Embedded Script From Startup",
                               "VTXRunEmbeddedSS"));
    notYetAvailable(makeAction("mnuStopInterpretingEmbeddedScriptFromSS",
                               "&Stop Interpreting Embedded Script From Startup", "VTXStopEmbeddedSS"));
    notYetAvailable(makeAction("mnuDeleteEmbeddedScript", "&Delete Embedded Script", "VTXDeleteEmbedded"));

    // Diagnostics
    notYetAvailable(makeAction("mnueMaintenance", "&eMaintenance", "Console"));

    // View
    const struct {
        // A null toolBar marks the status bar entry. Each other entry names a key in m_toolBars,
        // which createToolBars fills.
        const char *name, *text, *toolBar;
    } toggles[] = {{"mnuViewToolbar", "&Toolbar", "tbStandardToolBar"},
                   {"mnuViewStatusBar", "Status &Bar", nullptr},
                   {"mnuViewRunScriptToolbar", "&Run Script Toolbar", "tbVTXLocalToolBar"},
                   {"mnuViewLibraryToolbar", "&Library Toolbar", "tbLibrary"},
                   {"mnuViewEmbeddedToolbar", "&Embedded Script Toolbar", "tbVTXEmbeddedToolBar"}};
    // Each View toggle starts checked, to match the bars being shown. The check is set before the
    // toggled connection is made, so this first state triggers no slot.
    for (const auto &toggle : toggles) {
        QAction *action = makeAction(QLatin1String(toggle.name), QLatin1String(toggle.text));
        action->setCheckable(true);
        action->setChecked(true);
        // A null toolbar name becomes an empty string, and the slot treats an empty string as the
        // status bar.
        const QString toolBarName = toggle.toolBar ? QLatin1String(toggle.toolBar) : QString();
        // The slot captures the toolbar's name, not a pointer to it, and looks the bar up when the
        // toggle fires. This lets these actions exist before createToolBars has made any toolbar.
        connect(action, &QAction::toggled, this, [this, toolBarName](bool shown) {
            if (toolBarName.isEmpty())
                statusBar()->setVisible(shown);
            else
                m_toolBars.value(toolBarName)->setVisible(shown);
        });
    }
    // Refresh calls RefreshPanels directly.
    connect(makeAction("mnuViewRefresh", "&Refresh", "Refresh"), &QAction::triggered, this, &Form_VTXMain::RefreshPanels);
    notYetAvailable(makeAction("mnuViewOptionsFormat", "&Format", "Format"));
    notYetAvailable(makeAction("mnuViewOptionsCommunication", "&Communication", "Communication"));

    // Window
    connect(makeAction("mnuWindowNewWindow", "&New Window", "New"), &QAction::triggered, this,
            [this] { NewScriptWindow(QStringLiteral("Script ")); });
    // Cascade goes through the WindowSizes helper. The two Tile commands share tileSubWindows and
    // pass only the orientation.
    connect(makeAction("mnuWindowCascade", "&Cascade", "Cascade"), &QAction::triggered, this,
            [this] { WindowSizes::Cascade(m_mdiArea); });
    connect(makeAction("mnuWindowTileHorizontal", "Tile &Horizontal", "TileHorizontal"), &QAction::triggered, this,
            [this] { tileSubWindows(Qt::Horizontal); });
    connect(makeAction("mnuWindowTileVertical", "Tile &Vertical", "TileVertical"), &QAction::triggered, this,
            [this] { tileSubWindows(Qt::Vertical); });
    connect(makeAction("mnuWindowArrangeIcons", "&Arrange Icons", "ArrangeIcons"), &QAction::triggered, this,
            &Form_VTXMain::arrangeIcons);

    // Help
    notYetAvailable(makeAction("mnuHelpContents", "&Contents", "Help"));
    // Contents and Search For Help On (F2) are disabled, yet they still appear in the Help menu
    // and on the standard toolbar.
    notYetAvailable(makeAction("mnuHelpSearchForHelpOn", "&Search For Help On...", "SearchForHelpOn",
                               QKeySequence(Qt::Key_F2)));
    // F4 opens the configured web site, after the checks in openWebSite.
    connect(makeAction("mnuHelmarOnline", "Helmar Online", QString(), QKeySequence(Qt::Key_F4)), &QAction::triggered,
            this, &Form_VTXMain::openWebSite);
    connect(makeAction("mnuHelpAbout", "&About ", "About"), &QAction::triggered, this, &Form_VTXMain::showAbout);

    // The standard toolbar's Find: the active script's selection, else the text of the find box.
    notYetAvailable(makeAction("tbFind", "Find", "Find"));

    // Each toolbar button's tool tip is its key.
    const QHash<QString, QString> tips = {
        {"mnuFileNew", "New"}, {"mnuFileOpen", "Open"}, {"mnuFileSave", "Save"}, {"mnuFilePrint", "Print"},
        {"mnuEditUndo", "Undo"}, {"mnuEditRedo", "Redo"}, {"mnuEditCut", "Cut"}, {"mnuEditCopy", "Copy"},
        {"mnuEditPaste", "Paste"}, {"tbFind", "Find"}, {"mnuHelpContents", "Help"},
        {"mnuHelpSearchForHelpOn", "Search For Help On"}, {"mnuInterpet", "Run Script Locally"},
        {"mnuDownloadScript", "Download Script"}, {"mnuRemoteDownloadScript", "Remote Script Download"},
        {"mnuActivateScript", "Activate Script"}, {"mnuInterpretEmbeddedScript", "Run Embedded Script"},
        {"mnuInterpretEmbeddedScriptFromSS", "Run Embedded Script From Start-up"},
        {"mnuStopInterpretingEmbeddedScript", "Stop Running Embedded Script"},
        {"mnuStopInterpretingEmbeddedScriptFromSS", "Stop Running Embedded Script From Start-up"},
        {"mnuDeleteEmbeddedScript", "Delete Embedded Script"}};
    // Each key in the table must name an action created above, because the result of the lookup is
    // used without a check. The standard toolbar's buttons read these tips back as their
    // accessible names.
    for (auto it = tips.cbegin(); it != tips.cend(); ++it)
        m_actions.value(it.key())->setToolTip(it.value());
}

// Builds the menu bar only from actions already registered in m_actions. In each list a null entry
// stands for a separator.
void Form_VTXMain::createMenus() {
    auto add = [this](QMenu *menu, std::initializer_list<const char *> names) {
        for (const char *name : names) {
            if (!name)
                menu->addSeparator();
            else
                menu->addAction(m_actions.value(QLatin1String(name)));
        }
    };
    // The File menu is kept in a member because updateWindowMenuList rebuilds its tail each time
    // it opens.
    m_fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    m_fileMenu->setObjectName(QStringLiteral("mnuFile"));
    add(m_fileMenu, {"mnuFileNew", "mnuFileOpen", "mnuFileClose", nullptr, "mnuFileSave", "mnuFileSaveAs", nullptr,
                     "mnuFilePageSetup", "mnuFilePrint", nullptr});
    // Recent Files starts empty. updateRecentMenu fills it, and updateWindowMenuList calls that
    // each time the File menu is about to show.
    m_recentMenu = m_fileMenu->addMenu(QStringLiteral("Recent &Files"));
    m_recentMenu->setObjectName(QStringLiteral("mnuFileRecent"));
    // The examples submenu is parented to the File menu. A chosen example goes to openExample.
    auto *examples = new ExamplesMenu(m_fileMenu);
    m_fileMenu->addMenu(examples);
    connect(examples, &ExamplesMenu::exampleChosen, this, &Form_VTXMain::openExample);
    m_fileMenu->addSeparator();
    add(m_fileMenu, {"mnuFileExit"});
    // The numbered window entries are appended after this remembered separator, and it is hidden
    // when no subwindow exists.
    m_fileMenuWindowsSeparator = m_fileMenu->addSeparator();
    // The window list is rebuilt on every opening, so it reflects windows opened, closed or
    // retitled since the last time.
    connect(m_fileMenu, &QMenu::aboutToShow, this, &Form_VTXMain::updateWindowMenuList);

    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    add(edit, {"mnuEditUndo", "mnuEditRedo", nullptr, "mnuEditCut", "mnuEditCopy", "mnuEditPaste", nullptr,
               "mnuEditSelectAll", nullptr, "mnuEditFind", "mnuEditFindNext", "mnuEditReplace", nullptr,
               "mnuEditGoToLine", nullptr, "mnuGoToDefinition", "mnuFindReferences", "mnuRenameSymbol"});
    // Edit enablement is recomputed each time the menu opens, so it matches whichever script
    // window is active then.
    connect(edit, &QMenu::aboutToShow, this, &Form_VTXMain::updateEditActions);
    // The toolbar's Paste is seen without the menu being opened.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &Form_VTXMain::updateEditActions);

    QMenu *run = menuBar()->addMenu(QStringLiteral("&Run"));
    run->setObjectName(QStringLiteral("mnuRun"));
    // The local toolbar's own commands, so that the keyboard reaches them too (the toolbar's tool
    // tips stay as they were: a mnemonic is not shown in a tip).
    for (const auto &[name, text] : {std::pair{"VTXTokenMemory", "Show &Tokenised Script"},
                                     std::pair{"VTXStopLocal", "Stop Running &Local Script"},
                                     std::pair{"VTXScriptStatistics", "S&cript Statistics"}})
        m_actions.value(QLatin1String(name))->setText(QLatin1String(text));
    // The Run menu holds the same action objects as the local toolbar, so one state change shows
    // in both places.
    add(run, {"mnuInterpet", "mnuStopInterpreting", "mnuCheckScript", nullptr, "VTXTokenMemory", "mnuRunReadableTokens",
              "VTXStopLocal", "VTXScriptStatistics"});

    QMenu *download = menuBar()->addMenu(QStringLiteral("&Download"));
    download->setObjectName(QStringLiteral("mnuDownload"));
    // The Download menu reuses the embedded toolbar's actions, in the same order as its buttons
    // apart from the toolbar's separator.
    add(download, {"mnuDownloadScript", "mnuRemoteDownloadScript", "mnuActivateScript", "mnuInterpretEmbeddedScript",
                   "mnuStopInterpretingEmbeddedScript", "mnuInterpretEmbeddedScriptFromSS",
                   "mnuStopInterpretingEmbeddedScriptFromSS", "mnuDeleteEmbeddedScript"});

    QMenu *diagnostics = menuBar()->addMenu(QStringLiteral("&Diagnostics"));
    diagnostics->setObjectName(QStringLiteral("mnuDiagnostics"));
    add(diagnostics, {"mnueMaintenance"});

    QMenu *view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("mnuView"));
    add(view, {"mnuViewToolbar", "mnuViewStatusBar", "mnuViewRunScriptToolbar", "mnuViewLibraryToolbar",
               "mnuViewEmbeddedToolbar", nullptr, "mnuViewRefresh"});
    // The Options submenu holds only the two disabled Format and Communication actions.
    QMenu *options = view->addMenu(QStringLiteral("&Options..."));
    options->setObjectName(QStringLiteral("mnuViewOptions"));
    add(options, {"mnuViewOptionsFormat", "mnuViewOptionsCommunication"});

    QMenu *window = menuBar()->addMenu(QStringLiteral("&Window"));
    window->setObjectName(QStringLiteral("mnuWindow"));
    add(window, {"mnuWindowNewWindow", nullptr, "mnuWindowCascade", "mnuWindowTileHorizontal",
                 "mnuWindowTileVertical", "mnuWindowArrangeIcons"});

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    add(help, {"mnuHelpContents", "mnuHelpSearchForHelpOn", nullptr});
    // The web submenu holds one entry, the F4 action.
    QMenu *web = help->addMenu(QStringLiteral("Helmar on the Web"));
    web->setObjectName(QStringLiteral("mnuHelmarOnTheWeb"));
    add(web, {"mnuHelmarOnline"});
    help->addSeparator();
    add(help, {"mnuHelpAbout"});
}

namespace {

// The margins (8 on the left, 4 on the right) space the label away from the widget before it and
// keep it close to the combo after it.
QLabel *toolBarLabel(const QString &name, const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setContentsMargins(8, 0, 4, 0);
    return label;
}

// AdjustToContents lets the combo grow to fit its longest item, and minimumWidth is only a lower
// bound. Editable combos get NoInsert, so text typed and confirmed with Enter is not added to the
// list.
QComboBox *toolBarCombo(const QString &name, const QString &accessibleName, bool editable, int minimumWidth,
                        QWidget *parent) {
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setAccessibleName(accessibleName);
    combo->setEditable(editable);
    combo->setMinimumWidth(minimumWidth);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    if (editable)
        combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

} // namespace

// Builds four toolbars, each on its own row, and records them in m_toolBars for the View toggles.
// The combos are recorded in m_combos. Must follow createActions, because every button is looked
// up by action name.
void Form_VTXMain::createToolBars() {
    // Every toolbar uses 20 by 20 icons and is registered under its object name.
    auto makeToolBar = [this](const QString &name, const QString &title) {
        QToolBar *bar = addToolBar(title);
        bar->setObjectName(name);
        bar->setIconSize(QSize(20, 20));
        m_toolBars.insert(name, bar);
        return bar;
    };
    // Each toolbar on its own row; the button widgets are named by their keys.
    auto addButton = [](QToolBar *bar, QAction *action, const QString &key) {
        // widgetForAction can return null, and then the button keeps its default name. The
        // accessible name is the action's tool tip, so tips must be set before this runs.
        bar->addAction(action);
        if (QWidget *button = bar->widgetForAction(action)) {
            button->setObjectName(key);
            button->setAccessibleName(action->toolTip());
        }
    };

    QToolBar *standard = makeToolBar(QStringLiteral("tbStandardToolBar"), QStringLiteral("Toolbar"));
    // A pair of nulls in this table stands for a separator.
    const std::pair<const char *, const char *> standardButtons[] = {
        {"New", "mnuFileNew"},   {"Open", "mnuFileOpen"}, {"Save", "mnuFileSave"}, {"Print", "mnuFilePrint"},
        {nullptr, nullptr},      {"Undo", "mnuEditUndo"}, {"Redo", "mnuEditRedo"}, {nullptr, nullptr},
        {"Cut", "mnuEditCut"},   {"Copy", "mnuEditCopy"}, {"Paste", "mnuEditPaste"}, {nullptr, nullptr},
        {"Find", "tbFind"}};
    for (const auto &[key, name] : standardButtons) {
        if (!key)
            standard->addSeparator();
        else
            addButton(standard, m_actions.value(QLatin1String(name)), QLatin1String(key));
    }
    // The find box is limited to 220 pixels so it does not stretch the toolbar. It is only created
    // and placed here.
    txtFind = new QLineEdit(standard);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->setAccessibleName(QStringLiteral("Find"));
    txtFind->setPlaceholderText(QStringLiteral("Find"));
    txtFind->setClearButtonEnabled(true);
    txtFind->setMaximumWidth(220);
    standard->addWidget(txtFind);
    standard->addSeparator();
    addButton(standard, m_actions.value(QStringLiteral("mnuHelpContents")), QStringLiteral("Help"));
    addButton(standard, m_actions.value(QStringLiteral("mnuHelpSearchForHelpOn")), QStringLiteral("Search For Help On"));

    // Each addToolBarBreak starts a new row in the top toolbar area, so the following bar sits
    // below the previous one.
    addToolBarBreak();
    QToolBar *library = makeToolBar(QStringLiteral("tbLibrary"), QStringLiteral("Library Toolbar"));
    library->addWidget(toolBarLabel(QStringLiteral("txtIFL"), QStringLiteral("Intrinsic Function:"), library));
    // The intrinsic function and keyword combos are editable, with minimum widths of 160 and 120
    // pixels. Their items are not added here.
    auto *ifl = toolBarCombo(QStringLiteral("cboIFL"), QStringLiteral("Intrinsic Function:"), true, 160, library);
    library->addWidget(ifl);
    library->addWidget(toolBarLabel(QStringLiteral("txtKW"), QStringLiteral("Keyword:"), library));
    auto *keywords = toolBarCombo(QStringLiteral("cboKWLib"), QStringLiteral("Keyword:"), true, 120, library);
    library->addWidget(keywords);

    addToolBarBreak();
    QToolBar *local = makeToolBar(QStringLiteral("tbVTXLocalToolBar"), QStringLiteral("Run Script Toolbar"));
    addButton(local, m_actions.value(QStringLiteral("VTXTokenMemory")), QStringLiteral("VTXTokenMemory"));
    // The Run button uses the mnuInterpet action but is given the key VTXRunLocal.
    addButton(local, m_actions.value(QStringLiteral("mnuInterpet")), QStringLiteral("VTXRunLocal"));
    addButton(local, m_actions.value(QStringLiteral("VTXStopLocal")), QStringLiteral("VTXStopLocal"));
    addButton(local, m_actions.value(QStringLiteral("VTXScriptStatistics")), QStringLiteral("VTXScriptStatistics"));
    addButton(local, m_actions.value(QStringLiteral("VTXeMaintenance")), QStringLiteral("VTXeMaintenance"));
    local->addWidget(toolBarLabel(QStringLiteral("Text1"), QStringLiteral("Debug:"), local));
    // The Debug combo is read-only, 70 pixels wide, and starts empty.
    auto *debug = toolBarCombo(QStringLiteral("cboDebug"), QStringLiteral("Debug:"), false, 70, local);
    local->addWidget(debug);

    addToolBarBreak();
    QToolBar *embedded = makeToolBar(QStringLiteral("tbVTXEmbeddedToolBar"), QStringLiteral("Embedded Script Toolbar"));
    addButton(embedded, m_actions.value(QStringLiteral("mnuDownloadScript")), QStringLiteral("VTXDownload"));
    addButton(embedded, m_actions.value(QStringLiteral("mnuRemoteDownloadScript")), QStringLiteral("VTXRemoteDownload"));
    embedded->addSeparator();
    addButton(embedded, m_actions.value(QStringLiteral("mnuActivateScript")), QStringLiteral("VTXActivateScript"));
    addButton(embedded, m_actions.value(QStringLiteral("mnuInterpretEmbeddedScript")), QStringLiteral("VTXRunEmbedded"));
    addButton(embedded, m_actions.value(QStringLiteral("mnuInterpretEmbeddedScriptFromSS")),
              QStringLiteral("VTXRunEmbeddedSS"));
    addButton(embedded, m_actions.value(QStringLiteral("mnuStopInterpretingEmbeddedScript")),
              QStringLiteral("VTXStopEmbedded"));
    addButton(embedded, m_actions.value(QStringLiteral("mnuStopInterpretingEmbeddedScriptFromSS")),
              QStringLiteral("VTXStopEmbeddedSS"));
    addButton(embedded, m_actions.value(QStringLiteral("mnuDeleteEmbeddedScript")), QStringLiteral("VTXDeleteEmbedded"));
    embedded->addWidget(toolBarLabel(QStringLiteral("lblScriptSlotNo"), QStringLiteral("Slot:"), embedded));
    // The Slot combo gets two items, "0" and "1". Adding items to an empty combo makes the first
    // one current, so "0" is selected at start.
    auto *slot = toolBarCombo(QStringLiteral("cboScriptSlotNo"), QStringLiteral("Slot:"), false, 50, embedded);
    slot->addItems({QStringLiteral("0"), QStringLiteral("1")});
    embedded->addWidget(slot);
    embedded->addWidget(
        toolBarLabel(QStringLiteral("txtInterpretSettings"), QStringLiteral("Interpreter Settings:"), embedded));
    // The interpreter settings combo is read-only and starts empty.
    auto *build = toolBarCombo(QStringLiteral("cboBuildSettings"), QStringLiteral("Interpreter Settings:"), false, 90,
                               embedded);
    embedded->addWidget(build);

    // All five combos are registered by object name, for example "cboDebug".
    for (QComboBox *combo : {ifl, keywords, debug, slot, build})
        m_combos.insert(combo->objectName(), combo);
    // Only the intrinsic function, keyword and debug combos insert text into the script. activated
    // fires only on a user's choice, so filling these lists from code inserts nothing.
    for (QComboBox *combo : {ifl, keywords, debug})
        connect(combo, &QComboBox::activated, this, [this, combo] { insertFromCombo(combo); });

    // Hiding a toolbar by its own means keeps the View menu's check in step.
    const std::pair<const char *, const char *> toggles[] = {{"tbStandardToolBar", "mnuViewToolbar"},
                                                             {"tbLibrary", "mnuViewLibraryToolbar"},
                                                             {"tbVTXLocalToolBar", "mnuViewRunScriptToolbar"},
                                                             {"tbVTXEmbeddedToolBar", "mnuViewEmbeddedToolbar"}};
    // When a toolbar is hidden by its own means, its View check is updated. The check's toggled
    // slot then calls setVisible with the state the bar already has, which ends the loop.
    for (const auto &[bar, toggle] : toggles) {
        QAction *check = m_actions.value(QLatin1String(toggle));
        connect(m_toolBars.value(QLatin1String(bar)), &QToolBar::visibilityChanged, check, [this, check](bool visible) {
            // Changes are ignored while the main window is closing or not visible, so bars that
            // hide along with the main window do not clear their checks.
            if (!m_closing && isVisible())
                check->setChecked(visible);
        });
    }
}

// Inserts the combo's current text into the active script and gives focus back to the editor so
// typing can continue. If no script window is active or the text is empty, only the trace line
// runs.
void Form_VTXMain::insertFromCombo(QComboBox *combo) {
    Strings::Trace(QStringLiteral("cbo_Click: ") + combo->objectName());
    Form_Script *script = activeScript();
    const QString text = combo->currentText();
    if (!script || text.isEmpty())
        return;
    script->insertContents(text);
    script->editor()->setFocus();
}

// Enables each listed action only while a script window is active, so closing the last window
// greys them all. Paste also needs text on the clipboard, which is why clipboard changes call this
// method too.
void Form_VTXMain::updateEditActions() {
    Form_Script *script = activeScript();
    const bool hasScript = script != nullptr;
    for (const char *name : {"mnuEditUndo", "mnuEditRedo", "mnuEditCut", "mnuEditCopy", "mnuEditSelectAll",
                             "mnuEditGoToLine", "mnuGoToDefinition", "mnuFindReferences", "mnuRenameSymbol", "mnuFileClose", "mnuFileSave", "mnuFileSaveAs", "mnuFilePrint"})
        m_actions.value(QLatin1String(name))->setEnabled(hasScript);
    m_actions.value(QStringLiteral("mnuEditPaste"))
        ->setEnabled(hasScript && !QApplication::clipboard()->text().isEmpty());
}

// Removes the entries added on the previous opening and queues them for deletion, then adds one
// checkable entry for each subwindow.
void Form_VTXMain::updateWindowMenuList() {
    for (QAction *action : std::as_const(m_fileMenuWindowActions)) {
        m_fileMenu->removeAction(action);
        action->deleteLater();
    }
    m_fileMenuWindowActions.clear();
    // CreationOrder numbers windows by when they were opened, so activating a window does not
    // change its number.
    const QList<QMdiSubWindow *> windows = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
    m_fileMenuWindowsSeparator->setVisible(!windows.isEmpty());
    int number = 0;
    for (QMdiSubWindow *window : windows) {
        ++number;
        // Removes Qt's "[*]" modified-marker placeholder so it does not appear literally in the
        // menu text.
        const QString title = window->windowTitle().remove(QStringLiteral("[*]"));
        // Windows 1 to 9 get an ampersand mnemonic, for example "&3 " followed by the title, so a
        // digit key picks them. From 10 onwards the number is plain text.
        QAction *entry = m_fileMenu->addAction(
            (number < 10 ? QStringLiteral("&%1 ").arg(number) : QStringLiteral("%1 ").arg(number)) + title);
        entry->setCheckable(true);
        // Only the current subwindow's entry is checked.
        entry->setChecked(window == m_mdiArea->currentSubWindow());
        // Each entry captures its window's pointer. Entries are rebuilt on every opening, so an
        // entry exists only for a window listed at that opening.
        connect(entry, &QAction::triggered, this, [this, window] { m_mdiArea->setActiveSubWindow(window); });
        m_fileMenuWindowActions << entry;
    }
    // The Recent Files submenu is refreshed at the same moment as the window list.
    updateRecentMenu();
}

// The About dialog is created on first use, kept in m_about and reused. raise and activateWindow
// bring it to the front if it is already open.
void Form_VTXMain::showAbout() {
    Strings::Trace(QStringLiteral("mnuHelpAbout_Click"));
    if (!m_about)
        m_about = new Form_About(this);
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

// Reads the address from the WebSite application setting, with a built-in default, and opens it
// only after checking it.
void Form_VTXMain::openWebSite() {
    Strings::Trace(QStringLiteral("mnuHelmarOnline_Click"));
    const QString address =
        Registry::GetAppSettingString(QStringLiteral("WebSite"), QStringLiteral("https://www.helmar.com/"));
    // The system opener runs programs and opens files as readily as web pages: a stored value that
    // is not a web address is not handed to it.
    const QUrl url(address, QUrl::StrictMode);
    // The scheme is lower-cased before comparing, so an address written with "HTTPS" passes.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()) {
        Dialogs::Warn(this, QStringLiteral("The web site setting \"%1\" is not an http or https address; it was not "
                                           "opened.")
                                .arg(address));
        return;
    }
    QDesktopServices::openUrl(url);
}

// QScintilla numbers lines from 0 and the dialog from 1: a cursor on line index 4 offers 5. The
// range runs from 1 to the line count, and qMax keeps the maximum at least 1 when the count is 0.
// Cancel leaves ok false and nothing moves, and the 1-based choice goes to the script's goToLine.
void Form_VTXMain::goToLine() {
    Form_Script *script = activeScript();
    if (!script)
        return;
    bool ok = false;
    int line = 0, index = 0;
    script->editor()->getCursorPosition(&line, &index);
    const int target = QInputDialog::getInt(this, QStringLiteral("Go to Line"),
                                            QStringLiteral("Line (1 - %1):").arg(script->editor()->lines()), line + 1,
                                            1, qMax(1, script->editor()->lines()), 1, &ok);
    if (ok)
        script->goToLine(target);
}
