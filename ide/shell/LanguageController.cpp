// LanguageController.cpp - the Problems, Outline and References windows and the navigation commands.
#include "LanguageController.h"

#include "ControllerHost.h"
#include "Dialogs.h"
#include "EngineLock.h"
#include "Form_Script.h"
#include "OutlineDock.h"
#include "PlaceListDock.h"
#include "Registry.h"
#include "ScriptInsight.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QFileInfo>
#include <QInputDialog>
#include <QMainWindow>
#include <QMenu>

#include <algorithm>

namespace {

// Five seconds, in milliseconds, for each status-bar message the commands below show.
constexpr int kStatusMessageMs = 5000;

// Reads the bytes as UTF-8 with their stated length, so the text need not end in a null and a null
// inside it is kept.
QString qs(const std::string &text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The caret as the Scintilla position of the editor's document; the commands pass it to symbolAt
// to find the name under it.
long caretOf(const Form_Script *script) {
    return script->editor()->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
}

// The text of a line of the editor (1-based), without its line end and leading blanks.
QString lineText(QsciScintilla *editor, int line) {
    return editor->text(line - 1).trimmed();
}

} // namespace

// The host's main window is the parent and deletes the controller with itself. The docks are made
// before any script is followed, because follow ends in refresh, which writes to them.
LanguageController::LanguageController(ControllerHost *host) : QObject(host->hostWindow()), m_host(host) {
    setObjectName(QStringLiteral("LanguageController"));
    createDocks();
    createActions();
    m_host->watchActiveScript(this, [this](Form_Script *script) { follow(script); });
    // The editors' background check uses the engine only while no command does; a model made
    // meanwhile lacks the check's errors and is made again once the command has ended.
    ScriptInsight::SetCheckAvailable([host] { return host->libraryLoaded() && !host->isBusy(); });
    // Set from the host's state before watching its changes, so the flag is right even when a
    // command is already running.
    EngineLock::CommandUnderWay() = host->isBusy();
    m_host->watchBusy(this, [this](bool busy) {
        EngineLock::CommandUnderWay() = busy;
        if (busy)
            return;
        // Every open script is checked again, not only the active one; a model that is already
        // checked is left alone.
        for (Form_Script *script : m_host->scripts())
            if (!script->insight()->isChecked())
                script->insight()->analyseNow();
    });
    // Picks up a script that is already active when the controller is made. With none, m_script is
    // still null and follow returns at once.
    follow(m_host->activeScript());
}

QString LanguageController::scriptName(const Form_Script *script) const {
    // An untitled script shows its caption; a saved one shows only its file name, e.g.
    // "scripts/blink.vtx" gives "blink.vtx".
    return script->isUntitled() ? script->caption() : QFileInfo(script->filePath()).fileName();
}

void LanguageController::createDocks() {
    QMainWindow *main = m_host->hostWindow();
    m_problems = new PlaceListDock(QStringLiteral("Problems"), QStringLiteral("Problems"), QStringLiteral("Message"), main);
    m_references = new PlaceListDock(QStringLiteral("References"), QStringLiteral("References"), QStringLiteral("Text"), main);
    m_outline = new OutlineDock(main);
    main->addDockWidget(Qt::BottomDockWidgetArea, m_problems);
    // References shares the bottom area with Problems as a second tab.
    main->tabifyDockWidget(m_problems, m_references);
    main->addDockWidget(Qt::RightDockWidgetArea, m_outline);
    // Out of the way until asked for (View menu, Find References), so the window's layout and
    // smallest size stay as they were for those who do not use them; one the user showed comes
    // back at the next start, and one the user closed stays closed.
    const struct {
        QDockWidget *dock;
        const char *name, *text;
    } docks[] = {{m_problems, "mnuViewProblems", "&Problems"},
                 {m_outline, "mnuViewOutline", "&Outline"},
                 {m_references, "mnuViewReferences", "R&eferences"}};
    QMenu *view = m_host->menu(QStringLiteral("mnuView"));
    for (const auto &entry : docks) {
        // The setting defaults to 0, so a dock is hidden until it has been saved as shown.
        entry.dock->setVisible(Registry::GetAppSettingLong(shownSetting(entry.dock), 0) != 0);
        QAction *toggle = entry.dock->toggleViewAction();
        // The dock's own toggle action is the View-menu entry, so the menu check mark and the
        // dock's visibility always agree.
        toggle->setObjectName(QLatin1String(entry.name));
        toggle->setText(QLatin1String(entry.text));
        // Without a View menu the docks are still made and placed, but no entry toggles them.
        if (view)
            view->addAction(toggle);
    }
    // The file-name argument is ignored: goToPlace always moves in the followed script.
    connect(m_problems, &PlaceListDock::placeActivated, this,
            [this](const QString &, int line, int column) { goToPlace(line, column); });
    connect(m_references, &PlaceListDock::placeActivated, this,
            [this](const QString &, int line, int column) { goToPlace(line, column); });
    connect(m_outline, &OutlineDock::declarationActivated, this, [this](const vtxhost::SourceRange &range) {
        // A click with no followed script does nothing.
        if (m_script)
            m_script->insight()->select(range);
    });
}

QString LanguageController::shownSetting(const QDockWidget *dock) {
    // The first four characters of the dock's object name are dropped to form the key that
    // createDocks reads at the next start.
    return QStringLiteral("Show") + dock->objectName().mid(4);   // "dockOutline": "ShowOutline"
}

void LanguageController::storeLayout() const {
    // isHidden is used rather than isVisible: while the main window closes, isVisible is false for
    // every dock, but isHidden still reflects whether the dock itself was hidden.
    for (const QDockWidget *dock : {static_cast<QDockWidget *>(m_problems), static_cast<QDockWidget *>(m_outline),
                                    static_cast<QDockWidget *>(m_references)})
        Registry::SaveAppSettingLong(shownSetting(dock), dock->isHidden() ? 0 : 1);
}

void LanguageController::createActions() {
    // A name with no matching action is skipped silently, so a menu without that entry simply
    // lacks the command.
    auto wire = [this](const char *name, auto command) {
        if (QAction *action = m_host->action(QLatin1String(name)))
            connect(action, &QAction::triggered, this, command);
    };
    wire("mnuGoToDefinition", [this] { goToDefinition(); });
    wire("mnuFindReferences", [this] { findReferences(); });
    wire("mnuRenameSymbol", [this] { renameSymbol(); });
}

void LanguageController::follow(Form_Script *script) {
    // Returning on the same script keeps the connections below from being made twice.
    if (script == m_script)
        return;
    // Drops every connection from the old script's insight to this controller, so its analyses no
    // longer refresh the docks.
    if (m_script)
        m_script->insight()->disconnect(this);
    // A QPointer becomes null when the script window is destroyed, so later uses see no script
    // instead of a dangling one.
    m_script = script;
    if (script) {
        connect(script->insight(), &ScriptInsight::analysed, this, &LanguageController::refresh);
        // The script is captured so that Ctrl+click goes to the definition in the window that
        // asked for it.
        connect(script->insight(), &ScriptInsight::definitionRequested, this,
                [this, script](long position) { goToDefinitionAt(script, position); });
    }
    refresh();
}

void LanguageController::refresh() {
    // With no script, or no model yet, model is null and both docks are emptied below.
    const ScriptInsight::Model model = m_script ? m_script->insight()->model() : nullptr;
    QList<ListedPlace> problems;
    if (model) {
        const QString name = scriptName(m_script);
        // Each diagnostic gives one row, named after the script, at its line and column.
        for (const vtxhost::Diagnostic &diagnostic : model->diagnostics())
            problems.append({name, diagnostic.range.line, diagnostic.range.column, qs(diagnostic.message)});
    }
    m_problems->showPlaces(problems);
    m_outline->showModel(model.get());
}

void LanguageController::goToPlace(int line, int column) {
    if (!m_script)
        return;
    // The window is brought forward before its caret is moved, so the jump lands in the window the
    // user sees.
    m_host->activateScript(m_script);
    ScriptInsight *insight = m_script->insight();
    // positionOf turns the 1-based line and column into a document position; SCI_GOTOPOS puts the
    // caret there and scrolls to it.
    insight->editor()->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, insight->positionOf(line, column));
    // ensureLineVisible takes a 0-based line, as QScintilla counts them, and opens any fold that
    // hides it.
    insight->editor()->ensureLineVisible(line - 1);
    insight->editor()->setFocus();
}

// ---- the commands ----

void LanguageController::goToDefinitionAt(Form_Script *script, long position) {
    ScriptInsight *insight = script->insight();
    const ScriptInsight::Model model = insight->currentModel();
    const int symbol = insight->symbolAt(model, position);
    // symbolAt returns a negative index when no script name is under the position.
    if (symbol < 0) {
        m_host->showStatusMessage(QStringLiteral("No declaration of a script name at the caret"), kStatusMessageMs);
        return;
    }
    // The symbol index picks the entry in symbols(), and its declaration range is selected in the
    // editor.
    insight->select(model->symbols()[static_cast<std::size_t>(symbol)].declaration);
}

bool LanguageController::goToDefinition() {
    Form_Script *script = m_host->activeScript();
    if (!script)
        return false;
    const ScriptInsight::Model model = script->insight()->currentModel();
    // The lookup is made here as well so the command can return false; goToDefinitionAt then
    // repeats it at the same caret.
    if (script->insight()->symbolAt(model, caretOf(script)) < 0) {
        m_host->showStatusMessage(QStringLiteral("No declaration of a script name at the caret"), kStatusMessageMs);
        return false;
    }
    goToDefinitionAt(script, caretOf(script));
    return true;
}

bool LanguageController::findReferences() {
    Form_Script *script = m_host->activeScript();
    if (!script)
        return false;
    ScriptInsight *insight = script->insight();
    const ScriptInsight::Model model = insight->currentModel();
    const int symbol = insight->symbolAt(model, caretOf(script));
    if (symbol < 0) {
        m_host->showStatusMessage(QStringLiteral("No script name at the caret"), kStatusMessageMs);
        return false;
    }
    QList<ListedPlace> places;
    const QString name = scriptName(script);
    for (const vtxhost::SourceRange &range : model->references(symbol))
        places.append({name, range.line, range.column, lineText(insight->editor(), range.line)});
    m_references->showPlaces(places);
    // The dock is shown and raised because it may be hidden or lie behind the Problems tab.
    m_references->show();
    m_references->raise();
    m_host->showStatusMessage(QStringLiteral("%1: %2 references")
                                  .arg(qs(model->symbols()[static_cast<std::size_t>(symbol)].name))
                                  .arg(places.size()),
                              kStatusMessageMs);
    return true;
}

void LanguageController::renameSymbol() {
    Form_Script *script = m_host->activeScript();
    if (!script)
        return;
    ScriptInsight *insight = script->insight();
    const ScriptInsight::Model model = insight->currentModel();
    const int symbol = insight->symbolAt(model, caretOf(script));
    if (symbol < 0) {
        m_host->showStatusMessage(QStringLiteral("No script name at the caret"), kStatusMessageMs);
        return;
    }
    // The old name is read before the dialog opens and fills the dialog's field.
    const QString old = qs(model->symbols()[static_cast<std::size_t>(symbol)].name);
    bool ok = false;
    const QString name = QInputDialog::getText(m_host->hostWindow(), QStringLiteral("Rename Symbol"),
                                               QStringLiteral("New name for '%1':").arg(old), QLineEdit::Normal, old, &ok);
    // A cancelled dialog, or one returning the unchanged name, leaves the text untouched.
    if (!ok || name == old)
        return;
    // renameAt looks the symbol up again at the caret; an empty answer means the rename was done.
    const QString refused = renameAt(script, name);
    if (!refused.isEmpty())
        Dialogs::Warn(m_host->hostWindow(), QStringLiteral("'%1' cannot be renamed to '%2': %3").arg(old, name, refused));
}

QString LanguageController::renameAt(Form_Script *script, const QString &newName) {
    ScriptInsight *insight = script->insight();
    const ScriptInsight::Model model = insight->currentModel();
    const int symbol = insight->symbolAt(model, caretOf(script));
    if (symbol < 0)
        return QStringLiteral("there is no script name at the caret");
    // Scintilla counts in bytes, so the new name is kept as UTF-8 bytes and its byte count is
    // passed as the replacement length.
    const QByteArray name = newName.toUtf8();
    const vtxhost::RenameResult result = model->rename(symbol, std::string_view(name.constData(), static_cast<std::size_t>(name.size())));
    if (!result.ok)
        return qs(result.reason);
    // Every place in positions of the text as it stands, replaced from the last to the first so
    // that each replacement leaves the places before it where they were.
    std::vector<std::pair<long, long>> places;
    for (const vtxhost::SourceRange &range : result.edits) {
        const long start = insight->positionOf(range.line, range.column);
        // Each edit spans its start plus the range's length.
        places.emplace_back(start, start + range.length);
    }
    // Say the edits start at 10 and 40, and a 3-byte name becomes a 5-byte one. Replacing at 40
    // first leaves 10 where it was; replacing at 10 first would move the other edit to 42.
    std::sort(places.begin(), places.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QsciScintilla *editor = insight->editor();
    // One undo action around all the replacements, so a single undo restores every place.
    editor->beginUndoAction();
    for (const auto &[start, end] : places) {
        // The target is the old name's span; REPLACETARGET then writes the new bytes over it.
        editor->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(start), end);
        editor->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(name.size()), name.constData());
    }
    editor->endUndoAction();
    m_host->showStatusMessage(QStringLiteral("Renamed at %1 places").arg(places.size()), kStatusMessageMs);
    // An empty text tells the caller that the rename succeeded.
    return {};
}
