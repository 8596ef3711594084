// OutputWindow.cpp - the output window.
#include "OutputWindow.h"

#include <QScrollBar>
#include <QTextCursor>

OutputWindow::OutputWindow(QWidget *parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("txtOutputWindow"));
    setAccessibleName(QStringLiteral("Output Window"));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setUndoRedoEnabled(false);
    setFrameShape(QFrame::NoFrame);
}

void OutputWindow::appendOutput(const QString &text) {
    if (text.isEmpty())
        return;
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void OutputWindow::setOutputText(const QString &text) { setPlainText(text); }
