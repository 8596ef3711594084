// ScriptFindBar.h - the script window's incremental find bar.
//
// Opened with Ctrl+I; each typed character moves the selection to the first match from where the
// search began, Enter and Shift+Enter go to the next and the previous match (wrapping round the
// text), and Esc closes the bar and gives the editor back the focus.
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QsciScintilla;

class ScriptFindBar : public QWidget {
    Q_OBJECT
public:
    explicit ScriptFindBar(QsciScintilla *editor, QWidget *parent = nullptr);

    // Shows the bar with the editor's selection (when it is on one line) as the text to find.
    void open();
    void close();
    void findNext();
    void findPrevious();
    // True while the text is not found anywhere (the box is then tinted).
    bool notFound() const { return m_notFound; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void search();
    void showResult(bool found);
    int options() const;

    QsciScintilla *m_editor;
    QLineEdit *txtIncrementalFind;
    QCheckBox *chkIncrementalMatchCase;
    QLabel *m_status;
    long m_origin = 0;   // where the typed search starts
    bool m_notFound = false;
};
