// Form_VTXMain.cpp - the main window's load, close, library binding and busy state.
#include "Form_VTXMain.h"

#include "DeviceController.h"
#include "DiagnosticLines.h"
#include "Dialogs.h"
#include "EngineLock.h"
#include "FindReplace.h"
#include "FormatText.h"
#include "Form_About.h"
#include "Form_Format.h"
#include "Form_Help.h"
#include "Form_Script.h"
#include "LanguageController.h"
#include "LibraryLoader.h"
#include "DebugController.h"
#include "LocalRun.h"
#include "OutputWindow.h"
#include "OpenFileWatcher.h"
#include "Registry.h"
#include "CheckCommand.h"
#include "Strings.h"
#include "VTX.h"
#include "WindowSizes.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPrinter>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <algorithm>

namespace {

// Window layout is stored in twips: 1440 to the inch.
constexpr int kTwipsPerInch = 1440;

// Rounds to the nearest pixel: 2000 twips at 96 dpi is 2000 × 96 / 1440 = 133.3, so 133 pixels.
int twipsToPixels(qint32 twips, qreal dpi) { return qRound(twips * dpi / kTwipsPerInch); }
// The inverse of twipsToPixels, so a round trip can drift: 133 pixels at 96 dpi store as 133 ×
// 1440 / 96 = 1995 twips, not the 2000 they came from.
qint32 pixelsToTwips(int pixels, qreal dpi) { return static_cast<qint32>(qRound(pixels * kTwipsPerInch / dpi)); }

} // namespace

// The create steps run before load because load dereferences the combos from m_combos and the
// splitter they build; a combo missing from that table would be a null pointer there.
Form_VTXMain::Form_VTXMain(const Options &options, QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form_VTXMain"));
    setWindowTitle(Strings::kAppTitle);
    // Owned by this window alone and deleted in the destructor.
    m_printer = new QPrinter(QPrinter::HighResolution);
    // Dialogs wide enough to show their titles whole.
    qApp->installEventFilter(new WindowSizes::DialogTitleWidth(this));

    createActions();
    createMenus();
    createToolBars();
    createLeftColumn();
    createStatusBar();
    load(options);
}

Form_VTXMain::~Form_VTXMain() {
    // Script windows still open die with the MDI area after this body: they must not call back.
    for (Form_Script *script : findChildren<Form_Script *>())
        disconnect(script, nullptr, this, nullptr);
    // Sub-window activation signals fired while the MDI area is torn down would otherwise reach
    // slots of a window whose members are already gone.
    disconnect(m_mdiArea, nullptr, this, nullptr);
    // The library gets an empty sink, so its later lines no longer queue calls aimed at this
    // window.
    vtxhost::SetDefaultDiagnosticSink({});
    delete m_printer;
}

// The library is loaded before the name lists are filled and the first script window is made,
// since both read from the library; the enabled states are set last, once the library state and
// the windows are known.
void Form_VTXMain::load(const Options &options) {
    Strings::Trace(QStringLiteral("Form_VTXMain_Load"));
    m_helpFile = dataPath(QStringLiteral("help/index.html"));
    new Form_Help(this);   // the help window: Help "&Contents" and "&Search For Help On..."
    m_backgroundOnSource = Registry::RegistryOpBackGroundOnSource(false, 1);
    m_backgroundPattern = Registry::RegistryOpBackGroundPic(QStringLiteral("None"), 1);
    restoreWindowRectangle();
    trimStoredRecentFiles();

    // An empty candidate list in the options means the loader's default search.
    loadLibrary(options.libraryCandidates.isEmpty() ? LibraryLoader::DefaultCandidates()
                                                    : options.libraryCandidates);
    // DLL_SI_InitVTX runs only on a loaded library; on failure the binding is the empty one set in
    // loadLibrary.
    if (m_libraryLoaded) {
        Strings::Trace(QStringLiteral("DLL_SI_InitVTX"));
        vtxhost::Library().DLL_SI_InitVTX(10, 10, 10, 10, 10);
    }

    QComboBox *build = m_combos.value(QStringLiteral("cboBuildSettings"));
    build->addItems({QStringLiteral("Debug"), QStringLiteral("Release")});
    build->setCurrentIndex(0);
    QComboBox *debug = m_combos.value(QStringLiteral("cboDebug"));
    // The debug combo starts on its first entry.
    debug->addItems({QStringLiteral("A_("), QStringLiteral("B_("), QStringLiteral("C_(")});
    debug->setCurrentIndex(0);

    new FindReplace(this);
    FormatText::RestoreOrCreateCategories();

    txtOutputWindow->setReadOnly(true);
    Form_FormatObj_DoApplyFormattingToOutputWindow();
    new Form_Format(this);
    m_localRun = new LocalRun(this);   // the local run, the token view and the statistics windows
    m_debugController = new DebugController(this);
    new CheckCommand(this, m_localRun);                    // Run > Check Script
    m_languageController = new LanguageController(this);  // Problems, Outline, navigation, rename
    // Open files another program changes are noticed (Form_VTXMain_DiskChanges.cpp).
    m_fileWatch = new OpenFileWatcher(this);
    connect(m_fileWatch, &OpenFileWatcher::changed, this, &Form_VTXMain::fileChangedOnDisk);

    // The device dialogs, then the communication settings and the scan of the COM ports.
    m_deviceController = new DeviceController(this, m_localRun);
    m_deviceController->LoadCommunicationSettings();

    // The first script window exists before the name lists are filled, so the formatting call
    // below colours it with the names just read.
    NewScriptWindow(QStringLiteral("Script "));
    m_combos.value(QStringLiteral("cboScriptSlotNo"))->setCurrentIndex(0);
    FillIntrinsicList();
    FillKeywordList();
    Form_FormatObj_DoApplyFormattingToScript();   // the first window colours the names just read
    SetWorkspaceBackground(true);

    // The session is restored first and the command-line files opened after it; openFile activates
    // a path that is already open, so a file named in both places gets one window.
    if (options.restoreSession)
        restoreSession();
    openFiles(options.filesToOpen);
    // Both updates run once here, after the library state and the first windows are settled.
    updateLibraryActions();
    updateEditActions();
}

// On failure the message is shown in a dialog and only its first line goes to the output window:
// "Cannot load\ndetails" leaves "Cannot load\n" there.
void Form_VTXMain::loadLibrary(const QStringList &candidates) {
    const LibraryLoader::Result result = LibraryLoader::Load(m_library, candidates);
    m_libraryLoaded = result.ok;
    if (result.ok) {
        vtxhost::SetLibrary(result.binding);
        // The library's own messages (download, serial set-up) appear in the output window.
        vtxhost::InstallDiagnosticRouting();
        // The sink may run on any thread: each line is copied into a QString and queued to the
        // application's thread, and the QPointer drops the line if the window has been destroyed
        // by then.
        vtxhost::SetDefaultDiagnosticSink([window = QPointer<Form_VTXMain>(this)](const std::string &line) {
            QMetaObject::invokeMethod(
                qApp,
                [window, text = QString::fromStdString(line)] {
                    if (window)
                        window->outputWindow()->appendOutput(text);
                },
                Qt::QueuedConnection);
        });
        return;
    }
    vtxhost::SetLibrary(vtxhost::LibraryBinding{});
    Dialogs::Message(this, QMessageBox::Critical, result.message);
    txtOutputWindow->appendOutput(result.message.section('\n', 0, 0) + '\n');
}

// ---- window rectangle ----

void Form_VTXMain::restoreWindowRectangle() {
    // This dpi is used only for the splitter column; the stored rectangle below is converted with
    // the primary screen's dpi.
    const qreal screenDpi = screen() ? screen()->logicalDotsPerInch() : 96.0;
    const qint32 column = Registry::GetAppSettingLong(QStringLiteral("MainOutputWidth"), 0);
    // Any one of the four keys holding a non-empty text counts as a stored layout.
    bool stored = false;
    for (const char *name : {"MainLeft", "MainTop", "MainWidth", "MainHeight"})
        stored = stored || Registry::GetAppSettingString(QLatin1String(name)) != QString();
    QScreen *primary = QGuiApplication::primaryScreen();
    // Without a primary screen the code falls through to the stored values or their twip defaults.
    if (!stored && primary) {
        // The defaults in twips make a window nobody can work in: the first start fills most of
        // the screen, the output column wide enough for an error line.
        const QRect available = primary->availableGeometry();
        // A 1920 × 1040 available area gives a 1536 × 832 window centred in it, with the splitter
        // at 460 and 1075 pixels (integer division of 3/10 and 7/10 of 1536).
        QRect rect(QPoint(), available.size() * 0.8);
        rect.moveCenter(available.center());
        move(rect.topLeft());
        resize(rect.size());
        m_mainSplitter->setSizes({rect.width() * 3 / 10, rect.width() * 7 / 10});
        return;
    }
    // A stored column of 0, as storeWindowRectangle writes when the splitter reports no sizes,
    // leaves the splitter as built.
    if (column > 0)
        m_mainSplitter->setSizes({twipsToPixels(column, screenDpi), 1000});
    // With no stored values these defaults are, at 96 dpi, a 333 × 333 pixel window at 133, 133.
    const qint32 left = Registry::GetAppSettingLong(QStringLiteral("MainLeft"), 2000);
    const qint32 top = Registry::GetAppSettingLong(QStringLiteral("MainTop"), 2000);
    const qint32 width = Registry::GetAppSettingLong(QStringLiteral("MainWidth"), 5000);
    const qint32 height = Registry::GetAppSettingLong(QStringLiteral("MainHeight"), 5000);
    QScreen *screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    QRect rect(twipsToPixels(left, dpi), twipsToPixels(top, dpi), twipsToPixels(width, dpi),
               twipsToPixels(height, dpi));
    // Keep the window on a screen that exists now: no larger than it, and inside it.
    if (QScreen *at = QGuiApplication::screenAt(rect.center()))
        screen = at;
    if (screen) {
        // The window never gets smaller than its layout allows, so the place is found for that size.
        const QRect available = screen->availableGeometry();
        // Bounding by the available size keeps least no larger than the screen, so each clamp
        // below has its lower bound at or under its upper one; the 1 × 1 floor does the same for
        // an empty hint.
        const QSize least = minimumSizeHint().boundedTo(available.size()).expandedTo(QSize(1, 1));
        rect.setWidth(std::clamp(rect.width(), least.width(), available.width()));
        rect.setHeight(std::clamp(rect.height(), least.height(), available.height()));
        // Keeps the right edge inside: with the area spanning 0..1919 and a 1000 pixel width, left
        // is held to 0..920.
        rect.moveLeft(std::clamp(rect.left(), available.left(), available.right() - rect.width() + 1));
        rect.moveTop(std::clamp(rect.top(), available.top(), available.bottom() - rect.height() + 1));
    }
    move(rect.topLeft());
    resize(rect.size());
}

// Uses the dpi of the screen the window is on now and writes all five values.
void Form_VTXMain::storeWindowRectangle() {
    if (isMinimized())
        return;   // the last normal or maximised rectangle stays
    const qreal dpi = screen() ? screen()->logicalDotsPerInch() : 96.0;
    Registry::SaveAppSettingLong(QStringLiteral("MainLeft"), pixelsToTwips(x(), dpi));
    Registry::SaveAppSettingLong(QStringLiteral("MainTop"), pixelsToTwips(y(), dpi));
    Registry::SaveAppSettingLong(QStringLiteral("MainWidth"), pixelsToTwips(width(), dpi));
    Registry::SaveAppSettingLong(QStringLiteral("MainHeight"), pixelsToTwips(height(), dpi));
    Registry::SaveAppSettingLong(QStringLiteral("MainOutputWidth"), pixelsToTwips(m_mainSplitter->sizes().value(0), dpi));
}

// ---- name lists ----

namespace {
QStringList toStringList(const std::vector<std::string> &names) {
    QStringList list;
    for (const std::string &name : names)
        list << QString::fromStdString(name);
    return list;
}

// Sorts ignoring case and leaves nothing selected and the edit text empty, so no name is
// preselected.
void fillSorted(QComboBox *combo, QStringList names) {
    names.sort(Qt::CaseInsensitive);
    combo->clear();
    combo->addItems(names);
    combo->setCurrentIndex(-1);
    combo->setEditText(QString());
}
} // namespace

// The result code from the library is not checked; an empty name list gives an empty keyword list,
// since mid(1) of an empty list is empty.
void Form_VTXMain::FillKeywordList() {
    Strings::Trace(QStringLiteral("FillKeywordList"));
    int32_t result = 0;
    const QStringList names = toStringList(vtxhost::GetKeywordNames(result));
    m_keywordNames = names.mid(1);   // index 0 is the line marker
    QStringList shown = m_keywordNames;
    // The two extra entries are shown in the combo but are not part of m_keywordNames; the first
    // is the two characters backslash and n.
    shown << QStringLiteral("\\n") << QStringLiteral(";");
    fillSorted(m_combos.value(QStringLiteral("cboKWLib")), shown);
}

void Form_VTXMain::FillIntrinsicList() {
    Strings::Trace(QStringLiteral("FillIntrinsicList"));
    int32_t result = 0;
    const std::vector<std::string> names = vtxhost::GetIFTNames(result);
    m_intrinsicNames.clear();
    // When the library reports no intrinsics, the module function names are left out too and the
    // combo is empty.
    if (!names.empty()) {
        for (const std::string &name : names)
            if (!vtxhost::IsExcludedIntrinsicName(name))
                m_intrinsicNames << QString::fromStdString(name);
        m_intrinsicNames << toStringList(vtxhost::ModuleFunctionNames());
    }
    fillSorted(m_combos.value(QStringLiteral("cboIFL")), m_intrinsicNames);
}

// ---- the library and the busy state ----

void Form_VTXMain::registerLibraryAction(QAction *action) {
    // Registering the same action twice keeps one entry; the new action gets its enabled state at
    // once.
    if (!m_libraryActions.contains(action))
        m_libraryActions << action;
    updateLibraryActions();
}

void Form_VTXMain::updateLibraryActions() {
    // Library actions also wait for the busy state to end, while the two name combos depend only
    // on the library being loaded.
    for (QAction *action : std::as_const(m_libraryActions))
        action->setEnabled(m_libraryLoaded && !m_busy);
    for (const char *name : {"cboIFL", "cboKWLib"})
        m_combos.value(QLatin1String(name))->setEnabled(m_libraryLoaded);
}

void Form_VTXMain::beginBusy(const QString &what, std::function<void()> cancel) {
    Strings::Trace(QStringLiteral("BeginBusy: ") + what);
    // The state is set before the updates and the signal, so listeners already see isBusy true and
    // the new description.
    m_busy = true;
    m_busyWhat = what;
    m_busyCancelFn = std::move(cancel);
    // Restarted on each beginBusy, so the elapsed time counts from the current command only.
    m_busyTime.start();
    updateLibraryActions();
    updateBusyStatus();
    emit busyChanged(true);
}

void Form_VTXMain::endBusy() {
    Strings::Trace(QStringLiteral("EndBusy: ") + m_busyWhat);
    m_busy = false;
    m_busyWhat.clear();
    m_busyCancelFn = nullptr;
    updateLibraryActions();
    updateBusyStatus();
    emit busyChanged(false);
    // A close that closeEvent deferred is retried from the event loop, after the caller of endBusy
    // has returned, and the flag is cleared first so it is retried only once.
    if (m_closeRequested) {
        m_closeRequested = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

// ---- closing ----

void Form_VTXMain::closeEvent(QCloseEvent *event) {
    Strings::Trace(QStringLiteral("Form_VTXMain_QueryUnload"));
    // Three cases defer or refuse the close, in this order: a background write, a busy command,
    // and unsaved scripts the user will not give up.
    if (isSavingInBackground()) {
        // The write ends first; the window closes then, or stays should the write fail.
        m_closeRequested = true;
        updateBusyStatus();
        event->ignore();
        return;
    }
    if (m_busy) {
        // Stopping a transfer half way leaves the module without a script: the user decides.
        if (Dialogs::Message(this, QMessageBox::Question,
                             QStringLiteral("%1 is not finished.\n\nStop it and close?").arg(m_busyWhat),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
            event->ignore();
            return;
        }
        // The library is in use on a worker: stop the command and close once it has returned.
        m_closeRequested = true;
        // With no cancel function the close simply waits for the command to end on its own and
        // call endBusy.
        if (m_busyCancelFn)
            m_busyCancelFn();
        updateBusyStatus();
        event->ignore();
        return;
    }
    if (!askAboutUnsavedScripts()) {
        event->ignore();
        return;
    }
    // From here the close can no longer be refused.
    m_closing = true;
    const Registry::Batch settings;   // what closing stores is written in one pass
    storeSession();
    saveCommunicationSettingsLine();
    saveFormatCategories();
    unloadDialogs();

    Strings::Trace(QStringLiteral("Form_VTXMain_Unload"));
    storeWindowRectangle();
    m_languageController->storeLayout();
    // The windows do not ask about their changes again, because askAboutUnsavedScripts has already
    // marked each one as confirmed.
    for (QMdiSubWindow *window : m_mdiArea->subWindowList())
        window->close();
    if (m_about)
        m_about->close();
    if (m_libraryLoaded) {
        Strings::Trace(QStringLiteral("DLL_SI_DestroyVTX"));
        // The editors' background check may still be using the engine on a pool thread: it ends
        // first, and none starts after the tables are gone.
        EngineLock::CommandUnderWay() = true;
        const std::lock_guard<std::mutex> engine(EngineLock::Mutex());
        vtxhost::Library().DLL_SI_DestroyVTX();
    }
    event->accept();
}

void Form_VTXMain::saveCommunicationSettingsLine() {
    if (m_deviceController)
        m_deviceController->saveCommunicationSettingsLine();
}

void Form_VTXMain::saveFormatCategories() { FormatText::RegistryOpSaveCategoryList(); }

// The Format and Find dialogs are only hidden, while the help window is closed.
void Form_VTXMain::unloadDialogs() {
    for (const char *name : {"Form_Format", "Form_VTXFind"})
        if (auto *dialog = findChild<QDialog *>(QLatin1String(name)))
            dialog->hide();
    if (m_deviceController)
        m_deviceController->unloadDialogs();
    if (auto *help = findChild<Form_Help *>())
        help->close();
}

// ---- ScriptHost ----

QAction *Form_VTXMain::action(const QString &name) const { return m_actions.value(name); }

QComboBox *Form_VTXMain::combo(const QString &name) const { return m_combos.value(name); }

QToolBar *Form_VTXMain::toolBar(const QString &name) const { return m_toolBars.value(name); }

// A known short key maps to its objectName ("Find" gives "mnuEditFind"); any other key is looked
// up as an objectName itself, so "mnuFileSave" also works, and an unknown name gives null.
QAction *Form_VTXMain::sharedAction(const QString &key) const {
    static const QHash<QString, QString> byKey = {
        {QStringLiteral("New"), QStringLiteral("mnuFileNew")},
        {QStringLiteral("Open"), QStringLiteral("mnuFileOpen")},
        {QStringLiteral("Save"), QStringLiteral("mnuFileSave")},
        {QStringLiteral("Print"), QStringLiteral("mnuFilePrint")},
        {QStringLiteral("Undo"), QStringLiteral("mnuEditUndo")},
        {QStringLiteral("Redo"), QStringLiteral("mnuEditRedo")},
        {QStringLiteral("Cut"), QStringLiteral("mnuEditCut")},
        {QStringLiteral("Copy"), QStringLiteral("mnuEditCopy")},
        {QStringLiteral("Paste"), QStringLiteral("mnuEditPaste")},
        {QStringLiteral("Find"), QStringLiteral("mnuEditFind")},
        {QStringLiteral("VTXRunLocal"), QStringLiteral("mnuInterpet")},
        {QStringLiteral("VTXDownload"), QStringLiteral("mnuDownloadScript")},
        {QStringLiteral("VTXRemoteDownload"), QStringLiteral("mnuRemoteDownloadScript")},
    };
    return m_actions.value(byKey.value(key, key));
}

bool Form_VTXMain::maybeSave(Form_Script *script) {
    // An unmodified script never asks, even while a background write runs.
    if (!script->isModified())
        return true;
    // A write still running on the worker makes this return false, just as a Cancel would.
    if (!noSaveRunning())
        return false;
    // The script is brought to the front so the user sees which one the question is about.
    activateScript(script);
    const auto answer = Dialogs::Message(
        this, QMessageBox::Warning,
        QStringLiteral("The script %1 has unsaved changes.\nDo you want to save them?").arg(script->caption()),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save)
        return saveScript(script);
    // Save returns whether the save succeeded; Discard returns true; Cancel, or closing the box,
    // returns false.
    return answer == QMessageBox::Discard;
}

bool Form_VTXMain::askAboutUnsavedScripts() {
    // Stops at the first script the user will not give up; scripts asked before it keep their
    // confirmed mark.
    for (Form_Script *script : scripts()) {
        if (!maybeSave(script))
            return false;
        script->setCloseConfirmed(true);
    }
    return true;
}

void Form_VTXMain::openFiles(const QStringList &paths) {
    for (const QString &path : paths)
        openFile(path);
}

void Form_VTXMain::scriptActivated(Form_Script *script) {
    // A window that was never built resets the build setting to "Debug"; a Release tag selects it.
    QComboBox *build = m_combos.value(QStringLiteral("cboBuildSettings"));
    // Any other tag, the empty one included, leaves the build combo as it is.
    if (script->tag() == QLatin1String("Debug") || script->tag() == QLatin1String("Release"))
        build->setCurrentText(script->tag());
}

// Script files dropped onto the MDI area open in their own windows.
bool Form_VTXMain::eventFilter(QObject *watched, QEvent *event) {
    const bool drag = event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove;
    // Only drag and drop events on the MDI area's viewport are handled here; all others go to the
    // base class.
    if (watched == m_mdiArea->viewport() && (drag || event->type() == QEvent::Drop)) {
        auto *drop = static_cast<QDropEvent *>(event);
        // A drag without URLs is not consumed, so the default handling still sees it.
        if (!drop->mimeData()->hasUrls())
            return false;
        drop->acceptProposedAction();
        if (event->type() == QEvent::Drop) {
            QStringList paths;
            // URLs that are not local files are skipped, but the drop has already been accepted.
            for (const QUrl &url : drop->mimeData()->urls())
                if (url.isLocalFile())
                    paths << url.toLocalFile();
            openFiles(paths);
        }
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

namespace {
QStringList &dataFolderOverride() {
    // A function-local static, built on its first use.
    static QStringList folders;
    return folders;
}
} // namespace

void Form_VTXMain::SetDataFolders(const QStringList &folders) { dataFolderOverride() = folders; }

QStringList Form_VTXMain::dataFolders() {
    // An override replaces the default folders entirely rather than adding to them.
    if (!dataFolderOverride().isEmpty())
        return dataFolderOverride();
    const QString program = QCoreApplication::applicationDirPath();
    // An installed program (bin/VTXStudio) keeps its data in share/vtx-studio under the same prefix,
    // wherever that prefix was put.
    QStringList folders{program, QDir::cleanPath(program + QStringLiteral("/../share/vtx-studio"))};
#ifdef VTX_BUILD_DATA_DIR
    folders << QStringLiteral(VTX_BUILD_DATA_DIR);
#endif
#ifdef VTX_INSTALLED_DATA_DIR
    folders << QStringLiteral(VTX_INSTALLED_DATA_DIR);
#endif
    return folders;
}

QString Form_VTXMain::dataPath(const QString &relative) {
    const QStringList folders = dataFolders();
    for (const QString &folder : folders) {
        const QString path = folder + '/' + relative;
        if (QFileInfo::exists(path))
            return path;
    }
    // When no folder holds the file, the path under the first folder is returned even though it
    // does not exist; folders is never empty here, since the override is used only when non-empty
    // and the default list always holds two entries.
    return folders.first() + '/' + relative;
}

QString Form_VTXMain::helpSearchWord() const {
    Form_Script *script = activeScript();
    // Without an active script window the word is empty.
    return script ? script->wordAtCaret() : QString();
}
