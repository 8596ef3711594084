// EditorAssist.h - typing help in the script editor: completion of keyword and function names
// and of the script's own names in scope at the caret and, when "(" follows an intrinsic or module
// function name, a call tip with its call form, argument count, result and description (for a
// function of the script: its declaration).
#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QsciScintilla;

class EditorAssist : public QObject {
    Q_OBJECT
public:
    // Completion starts once this many characters of a name are typed.
    static constexpr int kThreshold = 2;

    explicit EditorAssist(QsciScintilla *editor);

    void setNames(const QStringList &keywords, const QStringList &functions);
    // The names that start with `prefix` (with case), sorted; the prefix itself is left out.
    QStringList completions(const QString &prefix) const;
    // The same with the script's names visible at a byte position of the editor added.
    QStringList completionsAt(const QString &prefix, long position) const;

    // Where the script's own names come from: those visible at a byte position, and the call tip
    // of a function of the script (empty when the script has none of that name).
    void setScopeNames(std::function<QStringList(long position)> names) { m_scopeNames = std::move(names); }
    void setScriptCallTips(std::function<QString(const QString &name)> tips) { m_scriptCallTips = std::move(tips); }
    // The call tip last shown (empty when none has been shown since the last cancel).
    QString callTip() const { return m_callTip; }

private:
    void charAdded(int ch);
    QString wordBefore(long position) const;

    QsciScintilla *m_editor;
    QStringList m_names;   // sorted
    QString m_callTip;
    std::function<QStringList(long)> m_scopeNames;
    std::function<QString(const QString &)> m_scriptCallTips;
};
