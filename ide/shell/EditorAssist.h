// EditorAssist.h - typing help in the script editor: completion of keyword and function names
// and, when "(" follows an intrinsic or module function name, a call tip with its call form,
// argument count, result and description.
#pragma once

#include <QObject>
#include <QStringList>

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
    // The call tip last shown (empty when none has been shown since the last cancel).
    QString callTip() const { return m_callTip; }

private:
    void charAdded(int ch);
    QString wordBefore(long position) const;

    QsciScintilla *m_editor;
    QStringList m_names;   // sorted
    QString m_callTip;
};
