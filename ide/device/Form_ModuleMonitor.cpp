// Form_ModuleMonitor.cpp - the Module Monitor dock.
#include "Form_ModuleMonitor.h"

#include "Dialogs.h"
#include "PortMonitor.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTime>
#include <QVBoxLayout>

namespace {
// Builds a push button whose accessible name is its label without the mnemonic ampersand, so
// "C&lear" is announced as "Clear" while the object name stays the given one.
QPushButton *button(const QString &name, const QString &text, QWidget *parent) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    return b;
}
} // namespace

Form_ModuleMonitor::Form_ModuleMonitor(PortMonitor *monitor, QWidget *parent)
    : QDockWidget(QStringLiteral("Module Monitor"), parent), m_monitor(monitor) {
    setObjectName(QStringLiteral("Form_ModuleMonitor"));
    auto *body = new QWidget(this);
    lblMonitorStatus = new QLabel(body);
    lblMonitorStatus->setObjectName(QStringLiteral("lblMonitorStatus"));
    cmdMonitorOpen = button(QStringLiteral("cmdMonitorOpen"), QStringLiteral("&Open"), body);
    chkTimestamps = new QCheckBox(QStringLiteral("&Time"), body);
    chkTimestamps->setObjectName(QStringLiteral("chkTimestamps"));
    chkTimestamps->setAccessibleName(QStringLiteral("Show the time of each line"));
    cmdMonitorClear = button(QStringLiteral("cmdMonitorClear"), QStringLiteral("C&lear"), body);
    cmdMonitorSave = button(QStringLiteral("cmdMonitorSave"), QStringLiteral("&Save..."), body);
    txtMonitor = new QPlainTextEdit(body);
    txtMonitor->setObjectName(QStringLiteral("txtMonitor"));
    txtMonitor->setAccessibleName(QStringLiteral("What the module sent"));
    txtMonitor->setReadOnly(true);
    // Once the view holds more than kMaxLines blocks, the oldest ones are dropped from the top.
    txtMonitor->setMaximumBlockCount(kMaxLines);
    // Without wrapping, each line the module sent stays on one row of the view.
    txtMonitor->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtMonitor->setFont(QFont(QStringLiteral("Monospace")));
    txtMonitorSend = new QLineEdit(body);
    txtMonitorSend->setObjectName(QStringLiteral("txtMonitorSend"));
    txtMonitorSend->setAccessibleName(QStringLiteral("Text to send to the module"));
    txtMonitorSend->setPlaceholderText(QStringLiteral("Text to send (Enter sends it with a carriage return)"));
    cmdMonitorSend = button(QStringLiteral("cmdMonitorSend"), QStringLiteral("Se&nd"), body);

    auto *top = new QHBoxLayout;
    top->addWidget(lblMonitorStatus, 1);
    for (QWidget *w : {static_cast<QWidget *>(cmdMonitorOpen), static_cast<QWidget *>(chkTimestamps),
                       static_cast<QWidget *>(cmdMonitorClear), static_cast<QWidget *>(cmdMonitorSave)})
        top->addWidget(w);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(txtMonitorSend, 1);
    bottom->addWidget(cmdMonitorSend);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(txtMonitor, 1);
    layout->addLayout(bottom);
    setWidget(body);

    connect(cmdMonitorOpen, &QPushButton::clicked, this, &Form_ModuleMonitor::toggleOpen);
    connect(cmdMonitorClear, &QPushButton::clicked, this, &Form_ModuleMonitor::clear);
    connect(cmdMonitorSave, &QPushButton::clicked, this, &Form_ModuleMonitor::save);
    connect(cmdMonitorSend, &QPushButton::clicked, this, &Form_ModuleMonitor::sendLine);
    connect(txtMonitorSend, &QLineEdit::returnPressed, this, &Form_ModuleMonitor::sendLine);
    connect(m_monitor, &PortMonitor::received, this, &Form_ModuleMonitor::showReceived);
    connect(m_monitor, &PortMonitor::stateChanged, this, &Form_ModuleMonitor::updateState);
    // Sets the label and buttons from the monitor's current state before any stateChanged signal
    // arrives.
    updateState();
}

QString Form_ModuleMonitor::statusText() const { return lblMonitorStatus->text(); }

// The order of checks sets priority: paused wins over open, and the last error shows only while
// the port is closed. Open is disabled while paused, so the user cannot take the port back during
// a device command. Send is enabled only while the port is open.
void Form_ModuleMonitor::updateState() {
    QString text;
    if (m_monitor->isPaused())
        text = QStringLiteral("COM %1: paused while a device command runs").arg(m_monitor->port());
    else if (m_monitor->isOpen())
        text = QStringLiteral("COM %1: open").arg(m_monitor->port());
    else if (!m_monitor->lastError().isEmpty())
        text = m_monitor->lastError();
    else
        text = QStringLiteral("COM %1: closed").arg(m_monitor->port());
    lblMonitorStatus->setText(text);
    cmdMonitorOpen->setText(m_monitor->isOpen() ? QStringLiteral("&Close") : QStringLiteral("&Open"));
    cmdMonitorOpen->setEnabled(!m_monitor->isPaused());
    cmdMonitorSend->setEnabled(m_monitor->isOpen());
}

void Form_ModuleMonitor::toggleOpen() {
    if (m_monitor->isOpen())
        m_monitor->close();
    else
        m_monitor->open();
    // Refreshes the label and buttons straight after the call, not only when stateChanged comes.
    updateState();
}

// Inserting at the document's end joins the text to the current last line, so a line that arrives
// in pieces still forms one line.
void Form_ModuleMonitor::appendText(const QString &text) {
    QTextCursor end(txtMonitor->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
}

void Form_ModuleMonitor::showReceived(const QByteArray &bytes) {
    // Lines end in CR LF on the line; the view keeps LF only. A line is stamped when its first
    // character arrives.
    QString text;
    // Latin-1 maps each byte to exactly one character, so no byte is merged or dropped by
    // decoding.
    const QString received = QString::fromLatin1(bytes);
    for (QChar c : received) {
        // Carriage returns are skipped, so "OK\r\n" is shown as "OK" followed by a line feed.
        if (c == QLatin1Char('\r'))
            continue;
        // m_atLineStart carries over between calls, so a line split across chunks gets one stamp.
        // For example, "AB" then "C\nD" gives a stamp before A, none before C, and one before D.
        if (m_atLineStart && chkTimestamps->isChecked())
            text += QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz "));
        m_atLineStart = c == QLatin1Char('\n');
        text += c;
    }
    // A chunk made only of carriage returns changes nothing.
    if (text.isEmpty())
        return;
    QScrollBar *bar = txtMonitor->verticalScrollBar();
    // Auto-scrolls only if the view was already at the bottom, so a user reading earlier lines is
    // not pulled down by new output.
    const bool following = bar->value() == bar->maximum();
    appendText(text);
    if (following)
        bar->setValue(bar->maximum());
}

void Form_ModuleMonitor::clear() {
    txtMonitor->clear();
    // The next character received starts a new line and gets a stamp if stamps are on.
    m_atLineStart = true;
}

void Form_ModuleMonitor::save() {
    // Saves the view as shown: only the newest kMaxLines lines, with any timestamps.
    Dialogs::SaveText(this, QStringLiteral("Save Module Output"), txtMonitor->toPlainText(),
                      QStringLiteral("The module's output could not be saved."));
}

void Form_ModuleMonitor::sendLine() {
    const QString text = txtMonitorSend->text();
    // On a failed send the typed line stays in the field so it can be sent again.
    if (!m_monitor->send(text.toLatin1() + '\r'))
        return;
    txtMonitorSend->clear();
}
