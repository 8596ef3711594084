// ScriptHost.h - what a script window needs from the window that holds it.
#pragma once

#include <QString>
#include <QStringList>

class QAction;
class Form_Script;

class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    // The shared command of that key ("Open", "VTXRunLocal", ...), or null.
    virtual QAction *sharedAction(const QString &key) const = 0;
    // Asks whether to save the window's unsaved edits: true when the window may close.
    virtual bool maybeSave(Form_Script *script) = 0;
    // Files dropped onto a script window.
    virtual void openFiles(const QStringList &paths) = 0;
    // The window became the active script window.
    virtual void scriptActivated(Form_Script *script) = 0;
    // The names the editor colours and completes: the library's keywords, and the intrinsic and
    // module function names.
    virtual const QStringList &keywordNames() const = 0;
    virtual const QStringList &intrinsicNames() const = 0;
    // The background pattern ("None" or "Pattern N") and whether script windows show it.
    virtual QString backgroundPattern() const = 0;
    virtual bool backgroundOnSourceWindow() const = 0;
};
