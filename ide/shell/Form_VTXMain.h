// Form_VTXMain.h - the main window: menus, four toolbars, the output window and the workspace list
// in the left column, the script windows in the MDI area, and the status bar.
//
// The window owns the shared commands (one QAction each, found by objectName), the documents'
// commands, the program's settings and the library binding. While an engine or device command runs
// on a worker, the window is busy: commands that would use the library are disabled and closing
// waits for the command to end.
#pragma once

#include "BackgroundSave.h"
#include "ControllerHost.h"
#include "ScriptHost.h"

#include <QElapsedTimer>
#include <QHash>
#include <QLibrary>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>

class DebugController;
class DeviceController;
class Form_About;
class LanguageController;
class LocalRun;
class Form_Script;
class OpenFileWatcher;
class OutputWindow;
class QComboBox;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPrinter;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// How the main window starts.
struct StartOptions {
    QStringList libraryCandidates;   // empty: the default search for libvtx.so
    QStringList filesToOpen;         // opened after the load (the command line)
    bool restoreSession = true;      // reopen the scripts that were open at the last close
};

class Form_VTXMain : public QMainWindow, public ScriptHost, public ControllerHost {
    Q_OBJECT
public:
    using Options = StartOptions;

    explicit Form_VTXMain(const Options &options = Options(), QWidget *parent = nullptr);
    ~Form_VTXMain() override;

    // -1 when the last save of the active script failed or was cancelled.
    qint32 sSaveAsError = 0;
    // The name of the last built file.
    QString downloadableScriptFile;

    // ---- parts other windows use ----
    OutputWindow *outputWindow() const override { return txtOutputWindow; }
    QTreeWidget *workspaceList() const { return tvRes; }
    QMdiArea *mdiArea() const { return m_mdiArea; }
    // The shared command with this objectName ("mnuFileSave", "VTXRunLocal", ...), or null.
    QAction *action(const QString &name) const override;
    QComboBox *combo(const QString &name) const override;   // cboIFL, cboKWLib, cboDebug, cboScriptSlotNo, cboBuildSettings
    QToolBar *toolBar(const QString &name) const;

    // The active child when it is a script window, else null.
    Form_Script *activeScript() const override;
    // Every script window, in the order they were opened.
    QList<Form_Script *> scripts() const override;
    void activateScript(Form_Script *script) override;

    // The names the library offers (keywords without the line marker, intrinsics and module functions).
    const QStringList &keywordNames() const override { return m_keywordNames; }
    const QStringList &intrinsicNames() const override { return m_intrinsicNames; }

    // The local commands (build, run, token view, statistics).
    LocalRun *localRun() const { return m_localRun; }
    // The step debugger (breakpoints, debug commands and windows).
    DebugController *debugController() const { return m_debugController; }
    // The script model's windows and commands (Problems, Outline, References, rename).
    LanguageController *languageController() const { return m_languageController; }

    // ---- the library ----
    bool libraryLoaded() const override { return m_libraryLoaded; }
    // The file the library was loaded from, or an empty text.
    QString libraryPath() const { return m_libraryLoaded ? m_library.fileName() : QString(); }
    // An action that needs the library: enabled only while the library is loaded and nothing runs.
    void registerLibraryAction(QAction *action) override;

    // ---- busy state: one engine or device command at a time ----
    bool isBusy() const override { return m_busy; }
    // Marks the window busy with `what` ("Running test.sc"); `cancel` is called when the user
    // presses the status bar's Cancel or closes the window.
    void beginBusy(const QString &what, std::function<void()> cancel = {}) override;
    void endBusy() override;

    // ---- documents ----
    Form_Script *NewScriptWindow(const QString &prefix);
    // Opens a file into a window (an already open path activates its window): the window, or null.
    Form_Script *openFile(const QString &path);
    // Opens an example as a new untitled window holding its text: a Save asks for a name.
    Form_Script *openExample(const QString &path);
    // File Save / Save As on a window: true when the file is written or already held the text.
    // `background`: a large text is written on a worker while the window stays busy; true then
    // says the write has begun, and the window is marked saved when it has ended well.
    bool saveScript(Form_Script *script, bool background = false);
    bool saveScriptAs(Form_Script *script, bool background = false);
    // Saves the active script as the build commands do; sets sSaveAsError.
    bool saveActiveScript() override { return saveActiveScript(false); }
    bool saveActiveScript(bool background);
    // Whether a large script is being written on the worker.
    bool isSavingInBackground() const;
    void printScript(Form_Script *script, QPrinter &printer);
    // The folder of the last file opened or saved.
    QString workspacePath() const;
    QStringList recentFiles() const;

    // ---- panels and backgrounds ----
    QString SetWorkspaceBackground(bool show);
    void TilePanelBackground(QWidget *panel);
    void RefreshPanels();
    void Form_FormatObj_DoApplyFormattingToScript();
    void Form_FormatObj_DoApplyFormattingToOutputWindow();
    // The pattern ("None" or "Pattern N") and whether script windows show it.
    QString backgroundPattern() const override { return m_backgroundPattern; }
    bool backgroundOnSourceWindow() const override { return m_backgroundOnSource; }
    void setBackground(const QString &pattern, bool onSourceWindow);

    // ---- status bar ----
    void setSettingsText(const QString &text) override;
    QString settingsText() const override;
    // The settings panel is greyed while the configured port is not available.
    void setSettingsPanelEnabled(bool enabled) override;
    // The folders the program looks in for its data (Res/BackGrounds, help): beside the
    // executable, then share/vtx-studio beside its bin folder, then the build tree's program folder,
    // then the data folder of the configured install prefix.
    static QString dataPath(const QString &relative);
    // Those folders, in that order.
    static QStringList dataFolders();
    // Replaces the folders dataPath looks in (an empty list restores the default ones).
    static void SetDataFolders(const QStringList &folders);
    QString helpFile() const { return m_helpFile; }
    // The word the help search would look up: the word at the caret of the active script window.
    QString helpSearchWord() const;

    // ---- ControllerHost ----
    QMainWindow *hostWindow() override { return this; }
    QMenu *menu(const QString &name) const override;
    void showStatusMessage(const QString &text, int timeoutMs) override;
    bool lastSaveFailed() const override { return sSaveAsError == -1; }
    void setDownloadableScriptFile(const QString &builtFile) override { downloadableScriptFile = builtFile; }
    void showInWorkspace(QWidget *window, const QSize &size) override;
    void watchBusy(QObject *context, std::function<void(bool busy)> changed) override;
    void watchFormats(QObject *context, std::function<void()> applied) override;
    void watchActiveScript(QObject *context, std::function<void(Form_Script *script)> changed) override;

    // ---- ScriptHost ----
    QAction *sharedAction(const QString &key) const override;
    bool maybeSave(Form_Script *script) override;
    void openFiles(const QStringList &paths) override;
    // Files a later start of the program handed over: opened here, the window brought to the front.
    void openHandedOverFiles(const QStringList &paths);
    void scriptActivated(Form_Script *script) override;

signals:
    void busyChanged(bool busy);
    void activeScriptChanged(Form_Script *script);
    // The formats were applied to the windows again (at load, on the Format dialog's Apply and Ok):
    // a view of another window formats itself with FormatText::ApplyToView(view, category).
    void formatsChanged();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // start-up, in the order of the load
    void load(const Options &options);
    void loadLibrary(const QStringList &candidates);
    void restoreWindowRectangle();
    void storeWindowRectangle();
    void FillKeywordList();
    void FillIntrinsicList();

    // construction of the face (Form_VTXMain_Actions.cpp, Form_VTXMain_Layout.cpp)
    QAction *makeAction(const QString &name, const QString &text, const QString &icon = {},
                        const QKeySequence &shortcut = {});
    void createActions();
    void createMenus();
    void createToolBars();
    void createLeftColumn();
    void createStatusBar();
    void updateLibraryActions();
    void updateEditActions();
    void updateWindowMenuList();
    void insertFromCombo(QComboBox *combo);
    void tileSubWindows(Qt::Orientation orientation);
    void arrangeIcons();
    void showAbout();
    void openWebSite();
    void goToLine();
    void updateClock();
    void updateBusyStatus();

    // documents (Form_VTXMain_Documents.cpp)
    void fileOpen();
    void fileClose();
    void filePrint();
    void filePageSetup();
    QString chooseFile(int kind, const QString &caption);
    QString uniqueCaption(const QString &name, Form_Script *except) const;
    void addWorkspaceEntry(Form_Script *script);
    void updateWorkspaceEntry(Form_Script *script);
    QTreeWidgetItem *workspaceEntry(Form_Script *script) const;
    void setWorkspacePath(const QString &folder);
    void addRecentFile(const QString &path);
    // Stores the recent-file list cut to the menu's length when the stored one is longer.
    void trimStoredRecentFiles();
    void updateRecentMenu();
    bool askAboutUnsavedScripts();
    void storeSession();
    void restoreSession();
    QMdiSubWindow *subWindowOf(Form_Script *script) const;
    // What a save that has written the file changes in the window.
    void adoptSavedFile(Form_Script *script, const QString &path, bool newName);

    // large scripts written on a worker (Form_VTXMain_BackgroundSave.cpp)
    bool saveInBackground(Form_Script *script, const QString &text, const QString &path, bool newName);
    void backgroundSaveEnded(const QString &path, const BackgroundSave::Outcome &outcome);
    // False, with a word in the status bar, while a write runs on the worker.
    bool noSaveRunning();

    // files changed by another program (Form_VTXMain_DiskChanges.cpp)
    void fileChangedOnDisk(const QString &path);
    void reloadFromDisk(Form_Script *script);
    // Before a Save over a file another program changed since it was read: true to write.
    bool confirmSaveOverChange(Form_Script *script, const QString &path);
    // Watches the file a window now holds, and no longer the one it held before.
    void watchFileOf(Form_Script *script, const QString &previousPath);
    void forgetClosedFiles();

    // closing steps
    void saveFormatCategories();
    void saveCommunicationSettingsLine();
    void unloadDialogs();

    QHash<QString, QAction *> m_actions;
    QHash<QString, QComboBox *> m_combos;
    QHash<QString, QToolBar *> m_toolBars;
    QList<QAction *> m_libraryActions;

    QMdiArea *m_mdiArea = nullptr;
    OutputWindow *txtOutputWindow = nullptr;
    QTreeWidget *tvRes = nullptr;
    QWidget *picMain = nullptr;
    QWidget *picTop = nullptr;
    QWidget *picBot = nullptr;
    QLabel *lblOutput = nullptr;
    QLabel *lblRes = nullptr;
    QSplitter *m_mainSplitter = nullptr;
    QSplitter *m_leftSplitter = nullptr;
    QLineEdit *txtFind = nullptr;
    QLabel *m_settingsPanel = nullptr;
    QLabel *m_datePanel = nullptr;
    QLabel *m_timePanel = nullptr;
    QLabel *m_busyLabel = nullptr;
    QToolButton *m_busyCancel = nullptr;
    QMenu *m_fileMenu = nullptr;
    QMenu *m_recentMenu = nullptr;
    QAction *m_fileMenuWindowsSeparator = nullptr;
    QList<QAction *> m_fileMenuWindowActions;
    QPointer<Form_About> m_about;
    DeviceController *m_deviceController = nullptr;
    LocalRun *m_localRun = nullptr;
    OpenFileWatcher *m_fileWatch = nullptr;
    BackgroundSave *m_backgroundSave = nullptr;
    struct SaveInFlight {
        QPointer<Form_Script> script;
        quint64 revision = 0;
        bool newName = false;
        bool ownsBusy = false;
    } m_saveInFlight;
    DebugController *m_debugController = nullptr;
    LanguageController *m_languageController = nullptr;
    QPrinter *m_printer = nullptr;

    QLibrary m_library;
    bool m_libraryLoaded = false;
    bool m_busy = false;
    bool m_closeRequested = false;
    bool m_closing = false;
    QString m_busyWhat;
    QElapsedTimer m_busyTime;
    std::function<void()> m_busyCancelFn;

    QStringList m_keywordNames;
    QStringList m_intrinsicNames;
    QString m_helpFile;
    QString m_backgroundPattern = QStringLiteral("None");
    bool m_backgroundOnSource = false;
    int m_untitledCounter = 0;
    int m_duplicateCounter = 0;
};
