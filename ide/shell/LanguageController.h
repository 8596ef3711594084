// LanguageController.h - the main window's language commands on the script model: the Problems,
// Outline and References windows of the active script, Go to Definition (F12, Ctrl+click), Find
// References (Shift+F12) and Rename Symbol (Ctrl+Shift+R). Each script window keeps its own model
// current (ScriptInsight); this follows the active window and shows what its model holds.
#pragma once

#include <QObject>
#include <QPointer>

class QDockWidget;

class ControllerHost;
class Form_Script;
class OutlineDock;
class PlaceListDock;

class LanguageController : public QObject {
    Q_OBJECT
public:
    explicit LanguageController(ControllerHost *host);

    PlaceListDock *problems() const { return m_problems; }
    PlaceListDock *references() const { return m_references; }
    OutlineDock *outline() const { return m_outline; }

    // The commands on the active script at its caret. False (with the reason in the status bar)
    // when there is no name there.
    bool goToDefinition();
    bool findReferences();
    // Asks for the new name, then renames.
    void renameSymbol();
    // Renames the name at the caret of `script`: an empty text when done (in one undo step), else
    // the reason it was refused (a keyword, a name already taken where the name is seen).
    QString renameAt(Form_Script *script, const QString &newName);

    // Stores which of the windows are shown, for the next start (the main window's closing).
    void storeLayout() const;

private:
    static QString shownSetting(const QDockWidget *dock);
    void createActions();
    void createDocks();
    void follow(Form_Script *script);
    void refresh();
    void goToDefinitionAt(Form_Script *script, long position);
    void goToPlace(int line, int column);
    QString scriptName(const Form_Script *script) const;

    ControllerHost *m_host;
    PlaceListDock *m_problems;
    PlaceListDock *m_references;
    OutlineDock *m_outline;
    QPointer<Form_Script> m_script;   // the active script followed
};
