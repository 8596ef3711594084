// OutputWindow.cpp - the output window.
#include "OutputWindow.h"

#include "Dialogs.h"
#include "Icons.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// The user state that marks the note about dropped lines at the top.
constexpr int kDroppedNoteState = 0x4e4f5445;

} // namespace

OutputWindow::OutputWindow(QWidget *parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("txtOutputWindow"));
    setAccessibleName(QStringLiteral("Output Window"));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setUndoRedoEnabled(false);
    setFrameShape(QFrame::NoFrame);

    m_clear = new QAction(Icons::get(QStringLiteral("OutputClear")), QStringLiteral("&Clear"), this);
    m_clear->setObjectName(QStringLiteral("mnuOutputClear"));
    connect(m_clear, &QAction::triggered, this, &OutputWindow::clearOutput);
    m_save = new QAction(Icons::get(QStringLiteral("OutputSave")), QStringLiteral("&Save Output..."), this);
    m_save->setObjectName(QStringLiteral("mnuOutputSave"));
    connect(m_save, &QAction::triggered, this, &OutputWindow::saveOutput);
}

void OutputWindow::appendOutput(const QString &text) {
    if (text.isEmpty())
        return;
    QScrollBar *bar = verticalScrollBar();
    // Follow the end only while the end is in view: a user who scrolled up keeps his place.
    const bool follow = bar->value() >= bar->maximum();
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    if (document()->characterCount() > m_capacity)
        trimToCapacity();
    if (follow)
        bar->setValue(bar->maximum());
}

void OutputWindow::appendLine(const QString &text) {
    const QTextBlock last = document()->lastBlock();
    const bool lineOpen = !last.text().isEmpty();
    appendOutput((lineOpen ? QStringLiteral("\n") : QString()) + text + QLatin1Char('\n'));
}

void OutputWindow::setOutputText(const QString &text) {
    m_droppedLines = 0;
    setPlainText(text);
    if (document()->characterCount() > m_capacity)
        trimToCapacity();
}

void OutputWindow::clearOutput() {
    m_droppedLines = 0;
    clear();
}

void OutputWindow::setCapacity(int characters) {
    m_capacity = qMax(1000, characters);
    if (document()->characterCount() > m_capacity)
        trimToCapacity();
}

QString OutputWindow::droppedNote() const {
    return QStringLiteral("[%1 earlier line%2 dropped: the output window keeps the last %3 characters]")
        .arg(m_droppedLines)
        .arg(m_droppedLines == 1 ? QString() : QStringLiteral("s"))
        .arg(m_capacity);
}

void OutputWindow::trimToCapacity() {
    QTextDocument *doc = document();
    // Drop down to nine tenths of the capacity, so that a steady stream trims now and then rather
    // than at every batch; each character is removed once.
    const int target = m_capacity - m_capacity / 10;
    const int excess = doc->characterCount() - target;
    if (excess <= 0)
        return;
    const QTextBlock first = doc->firstBlock();
    const bool hasNote = first.userState() == kDroppedNoteState;
    const QTextBlock start = hasNote ? first.next() : first;
    if (!start.isValid())
        return;
    const int blocksBefore = doc->blockCount();
    const int from = start.position();
    const QTextBlock last = doc->findBlock(from + excess - 1);
    int to = 0;
    qint64 lines = 0;
    if (last.next().isValid()) {
        // Whole lines, up to and including the one that holds the last character to drop.
        to = last.next().position();
        lines = last.blockNumber() - start.blockNumber() + 1;
    } else {
        // The last line alone is longer than the window holds: its head goes.
        to = from + excess;
        lines = last.blockNumber() - start.blockNumber();
    }
    QScrollBar *bar = verticalScrollBar();
    const int firstShown = bar->value();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    m_droppedLines += lines;

    QTextCharFormat noteFormat;
    noteFormat.setFontItalic(true);
    noteFormat.setForeground(palette().brush(QPalette::Disabled, QPalette::Text));
    cursor.setPosition(0);
    if (hasNote) {
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    } else {
        cursor.insertBlock();
        cursor.setPosition(0);
    }
    cursor.insertText(droppedNote(), noteFormat);
    cursor.endEditBlock();
    doc->firstBlock().setUserState(kDroppedNoteState);
    if (doc->firstBlock().next().isValid())
        doc->firstBlock().next().setUserState(-1);
    // The lines went from above what the user looks at: keep it in place (one line a block).
    bar->setValue(qMax(0, firstShown - (blocksBefore - doc->blockCount())));
}

void OutputWindow::contextMenuEvent(QContextMenuEvent *event) {
    QMenu *menu = createStandardContextMenu(event->pos());
    menu->setObjectName(QStringLiteral("mnuOutputContext"));
    menu->addSeparator();
    m_clear->setEnabled(!document()->isEmpty());
    m_save->setEnabled(!document()->isEmpty());
    menu->addAction(m_clear);
    menu->addAction(m_save);
    menu->exec(event->globalPos());
    delete menu;
}

void OutputWindow::mouseDoubleClickEvent(QMouseEvent *event) {
    QPlainTextEdit::mouseDoubleClickEvent(event);
    const QTextBlock block = cursorForPosition(event->position().toPoint()).block();
    if (block.isValid())
        emit lineActivated(block.text(), block.blockNumber() + 1);
}

void OutputWindow::saveOutput() {
    Dialogs::SaveText(this, QStringLiteral("Save Output"), toPlainText(), QStringLiteral("The output could not be saved."));
}
