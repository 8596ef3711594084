// OutputWindow.h - the output window of the main window: script output, errors, port scans.
//
// Read-only for the user; the IDE replaces or appends its text. Appended text keeps the end in
// view unless the user has scrolled up. The window holds at most capacity() characters: beyond
// that the oldest lines are dropped and a note at the top says how many.
#pragma once

#include <QPlainTextEdit>

class QAction;

class OutputWindow : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit OutputWindow(QWidget *parent = nullptr);

    // Appends text as it comes (line feeds start new lines).
    void appendOutput(const QString &text);
    // Appends text as a line of its own, starting a new line first if the last one is unfinished.
    void appendLine(const QString &text);
    // Replaces the whole text.
    void setOutputText(const QString &text);
    // Empties the window.
    void clearOutput();
    QString outputText() const { return toPlainText(); }

    // The number of characters kept (default 2,000,000).
    int capacity() const { return m_capacity; }
    void setCapacity(int characters);
    // Lines dropped from the top since the window was last cleared or replaced.
    qint64 droppedLines() const { return m_droppedLines; }

    // The context menu's commands: Clear and Save Output.
    QAction *clearAction() const { return m_clear; }
    QAction *saveAction() const { return m_save; }
    // Writes the text to a file; false with the reason in `error`.

signals:
    // A line was double-clicked: its text and number (1-based).
    void lineActivated(const QString &text, int lineNumber);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // Drops the oldest lines, keeping the lines in view where they are.
    void trimToCapacity();
    void saveOutput();
    QString droppedNote() const;

    int m_capacity = 2000000;
    qint64 m_droppedLines = 0;
    QAction *m_clear;
    QAction *m_save;
};
