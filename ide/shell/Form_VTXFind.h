// Form_VTXFind.h - the modeless Find dialog: the text to find (with a history of recent texts),
// the replacement, the options, and the commands Find Next, Replace and Replace All, which it
// hands to its owner as signals. It knows no editor.
#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class Form_VTXFind : public QDialog {
    Q_OBJECT
public:
    explicit Form_VTXFind(QWidget *parent = nullptr);

    // 0 find, 1 replace: the replace controls are shown exactly in mode 1.
    qint32 Mode() const { return m_mode; }
    void setMode(qint32 mode);

    qint32 MaxHistorySize() const { return m_maxHistorySize; }
    void setMaxHistorySize(qint32 size);
    qint32 FindHistoryCount() const { return static_cast<qint32>(m_findHistory.size()); }
    // Entry i of the find history, counted from 1 (newest first); empty out of range.
    QString FindHistory(qint32 index) const;
    const QStringList &ReplaceHistory() const { return m_replaceHistory; }
    void AddFindHistory(const QString &sText);
    void AddReplaceHistory(const QString &sText);

    QString FindWhat() const;
    void setFindWhat(const QString &text);
    QString ReplaceWith() const;
    void setReplaceWith(const QString &text);
    bool MatchCase() const { return m_matchCase; }
    void setMatchCase(bool on);
    bool WholeWord() const { return m_wholeWord; }
    void setWholeWord(bool on);
    bool SelectionOnly() const { return m_selectionOnly; }
    void setSelectionOnly(bool on);
    // The search flags: 1 (forwards) + 2 for whole words + 4 to match case.
    qint32 eOptions() const;

    // Adds a text to a most-recently-used list of at most `limit` entries.
    static void AddToHistory(QStringList &history, const QString &text, qint32 limit);

    // The dialog's commands, as its buttons run them.
    void FindNext();
    void Replace();
    void ReplaceAll();

signals:
    void DoFind(const QString &sWhat, qint32 eOptions, bool bFindNext, bool bSelection);
    void DoReplace(const QString &sWhat, const QString &sWith, qint32 eOptions, bool bFindNext, bool bSelection,
                   bool bReplaceAll);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applyMode();
    void refillFindList();

    qint32 m_mode = 0;
    qint32 m_maxHistorySize = 5;
    QStringList m_findHistory;
    QStringList m_replaceHistory;
    bool m_matchCase = false;
    bool m_wholeWord = false;
    bool m_selectionOnly = false;
    bool m_placed = false;

    QLabel *lblFindWhat;
    QComboBox *cboFindWhat;
    QLabel *lblReplace;
    QComboBox *cboReplaceWith;
    QPushButton *cmdFindNext;
    QPushButton *cmdCancel;
    QPushButton *cmdReplace;
    QPushButton *cmdReplaceAll;
    QCheckBox *chkOption[3];
};
