// Form_eMaintenance.cpp - the AT console.
#include "Form_eMaintenance.h"

#include "Strings.h"

#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextBlock>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kLogLines = 5000;   // the log keeps the newest lines
const QString kSending = QStringLiteral("Status: Sending AT Command...");
const QString kNoResponse = QStringLiteral("Status: Error No AT Response!");
// The module did answer, with its error line: "No AT Response" would send the user to the cable.
const QString kErrorReply = QStringLiteral("Status: ERROR");
const QString kPartial = QStringLiteral("Status: Reply Cut! No final OK within the 32 bytes the channel keeps");
} // namespace

// The dialog is modal to the application and has a fixed size. The command box has an event filter
// for Enter and history keys. Both buttons are non-default, so Enter elsewhere does not press
// them. A two-second single-shot timer clears an error status.
Form_eMaintenance::Form_eMaintenance(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form_eMaintenance"));
    setWindowTitle(QStringLiteral("e Maintenance"));
    // Only the title hint is asked for with CustomizeWindowHint, so the title bar has no system
    // buttons of its own. Exit and Escape are the ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);

    frameOv = new QFrame(this);
    frameOv->setObjectName(QStringLiteral("frameOv"));
    frameOv->setFrameShape(QFrame::NoFrame);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    auto *sendLabel = new QLabel(QStringLiteral("AT Command:"), frameOv);
    txtATSend = new QPlainTextEdit(frameOv);
    txtATSend->setObjectName(QStringLiteral("txtATSend"));
    txtATSend->setAccessibleName(QStringLiteral("AT Command:"));
    txtATSend->setTabChangesFocus(true);
    txtATSend->setFont(fixed);
    txtATSend->setFixedHeight(txtATSend->fontMetrics().lineSpacing() * 3 + 12);
    txtATSend->setToolTip(QStringLiteral("Enter sends; Shift+Enter starts a new line; Up and Down recall earlier commands"));
    txtATSend->installEventFilter(this);
    sendLabel->setBuddy(txtATSend);

    auto *responseLabel = new QLabel(QStringLiteral("AT Command Response:"), frameOv);
    txtATResponse = new QPlainTextEdit(frameOv);
    txtATResponse->setObjectName(QStringLiteral("txtATResponse"));
    txtATResponse->setAccessibleName(QStringLiteral("AT Command Response:"));
    txtATResponse->setReadOnly(true);
    txtATResponse->setFont(fixed);
    txtATResponse->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtATResponse->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtATResponse->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtATResponse->setFixedHeight(txtATResponse->fontMetrics().lineSpacing() * 3 + 30);
    responseLabel->setBuddy(txtATResponse);

    auto *logLabel = new QLabel(QStringLiteral("Log (Ctrl+L clears):"), frameOv);
    txtATLog = new QPlainTextEdit(frameOv);
    txtATLog->setObjectName(QStringLiteral("txtATLog"));
    txtATLog->setAccessibleName(QStringLiteral("Log"));
    txtATLog->setReadOnly(true);
    txtATLog->setFont(fixed);
    txtATLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The log keeps at most kLogLines blocks, and the oldest lines are dropped first. Undo is off
    // so the log holds no undo history.
    txtATLog->setMaximumBlockCount(kLogLines);
    txtATLog->setUndoRedoEnabled(false);
    txtATLog->setFixedHeight(txtATLog->fontMetrics().lineSpacing() * 10 + 12);
    logLabel->setBuddy(txtATLog);

    lblATStatus = new QLabel(frameOv);
    lblATStatus->setObjectName(QStringLiteral("lblATStatus"));
    QFont bold = lblATStatus->font();
    bold.setBold(true);
    lblATStatus->setFont(bold);
    lblATStatus->setMinimumHeight(lblATStatus->fontMetrics().height() + 4);

    cmdSendATCommand = new QPushButton(QStringLiteral("Send"), frameOv);
    cmdSendATCommand->setObjectName(QStringLiteral("cmdSendATCommand"));
    cmdSendATCommand->setAutoDefault(false);
    cmdeMaintenanceExit = new QPushButton(QStringLiteral("E&xit"), frameOv);
    cmdeMaintenanceExit->setObjectName(QStringLiteral("cmdeMaintenanceExit"));
    cmdeMaintenanceExit->setAutoDefault(false);

    tmrATResponse = new QTimer(this);
    tmrATResponse->setObjectName(QStringLiteral("tmrATResponse"));
    // An error status stays for 2 seconds, unless a new command stops the timer first.
    tmrATResponse->setInterval(2000);
    tmrATResponse->setSingleShot(true);
    connect(tmrATResponse, &QTimer::timeout, this, [this] {
        tmrATResponse->stop();
        lblATStatus->clear();
    });

    auto *grid = new QGridLayout(frameOv);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(sendLabel, 0, 0, Qt::AlignTop);
    grid->addWidget(txtATSend, 0, 1);
    grid->addWidget(cmdSendATCommand, 0, 2, Qt::AlignTop);
    grid->addWidget(responseLabel, 1, 0, Qt::AlignTop);
    grid->addWidget(txtATResponse, 1, 1, 1, 2);
    grid->addWidget(logLabel, 2, 0, Qt::AlignTop);
    grid->addWidget(txtATLog, 2, 1, 1, 2);
    grid->addWidget(lblATStatus, 3, 0, 1, 2);
    grid->addWidget(cmdeMaintenanceExit, 3, 2);
    grid->setColumnMinimumWidth(1, 520);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frameOv);
    // SetFixedSize sizes the dialog to its layout and keeps the user from resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(txtATSend, cmdSendATCommand);
    setTabOrder(cmdSendATCommand, txtATResponse);
    setTabOrder(txtATResponse, txtATLog);
    setTabOrder(txtATLog, cmdeMaintenanceExit);

    connect(cmdSendATCommand, &QPushButton::clicked, this, &Form_eMaintenance::send);
    connect(cmdeMaintenanceExit, &QPushButton::clicked, this, &Form_eMaintenance::exit);
    auto *clear = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    connect(clear, &QShortcut::activated, this, &Form_eMaintenance::clearLog);
}

// Stores the mode that exit checks, and titles the window to match. Focus goes to the command box
// so typing can start at once.
void Form_eMaintenance::showConsole(bool remote) {
    Strings::Trace(QStringLiteral("Form_eMaintenance_Load"));
    m_remote = remote;
    setWindowTitle(remote ? QStringLiteral("e Maintenance (Remote)") : QStringLiteral("e Maintenance"));
    show();
    raise();
    activateWindow();
    txtATSend->setFocus();
}

// Emits Diagnose with the command and the reply box's current text. The result comes back through
// sendingStarted and sendingEnded.
void Form_eMaintenance::send() {
    Strings::Trace(QStringLiteral("cmdSendATCommand_Click"));
    emit Diagnose(txtATSend->toPlainText(), txtATResponse->toPlainText());
}

// Records the command and adds it to the history unless it equals the last entry, so repeats in a
// row are stored once. The history cursor goes past the end, to the empty box. The current status
// is saved so a NotResponding outcome can put it back. The frame is disabled until sendingEnded.
void Form_eMaintenance::sendingStarted() {
    m_sending = txtATSend->toPlainText();
    if (m_history.isEmpty() || m_history.last() != m_sending)
        m_history << m_sending;
    m_historyIndex = static_cast<int>(m_history.size());
    m_statusBefore = lblATStatus->text();
    // A new command supersedes the previous one's error status.
    tmrATResponse->stop();
    logLine(QStringLiteral(">"), m_sending);
    setCursor(Qt::BusyCursor);
    lblATStatus->setText(kSending);
    frameOv->setEnabled(false);
}

// Reply shows the text, and the status is cleared at the end. Error keeps the reply box and shows
// kErrorReply or kNoResponse, depending on whether the text ends in ERROR. The timer then clears
// that status after 2 s. Partial shows the cut text, and its status stays until the next command.
// NotResponding puts back the earlier status.
void Form_eMaintenance::sendingEnded(const vtxhost::ConsoleReply &reply) {
    using Kind = vtxhost::ConsoleReply::Kind;
    const QString text = QString::fromStdString(reply.text);
    switch (reply.kind) {
    case Kind::Reply:
        txtATResponse->setPlainText(text);
        logLine(QStringLiteral("<"), text);
        break;
    case Kind::Error:
        lblATStatus->setText(text.endsWith(QLatin1String("ERROR")) ? kErrorReply : kNoResponse);
        tmrATResponse->start();
        logLine(QStringLiteral("<"), text.isEmpty() ? QStringLiteral("(no response)") : text);
        break;
    case Kind::Partial:
        // What did arrive is shown; the status says it was cut and stays until the next command.
        txtATResponse->setPlainText(text);
        lblATStatus->setText(kPartial);
        logLine(QStringLiteral("<"), text + QStringLiteral("  (cut: no final OK within 32 bytes)"));
        break;
    case Kind::NotResponding:
        // Nothing was sent: the status line stays as it was.
        lblATStatus->setText(m_statusBefore);
        logLine(QStringLiteral("!"), text);
        break;
    }
    frameOv->setEnabled(true);
    unsetCursor();
    // Clears the sending status only for Reply. Error, Partial and NotResponding each keep the
    // status they set above.
    if (!tmrATResponse->isActive() && reply.kind != Kind::Partial && reply.kind != Kind::NotResponding)
        lblATStatus->clear();
    txtATSend->setFocus();
}

// Carriage returns and line feeds are written as \r and \n, so each exchange is one log line, such
// as "14:02:07 > AT\r".
void Form_eMaintenance::logLine(const QString &direction, const QString &text) {
    QString shown = text;
    shown.replace('\r', QStringLiteral("\\r")).replace('\n', QStringLiteral("\\n"));
    txtATLog->appendPlainText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + ' ' + direction + ' ' + shown);
}

void Form_eMaintenance::clearLog() { txtATLog->clear(); }

// The index runs from 0 to the history's size, and the size itself stands for an empty box. With
// [a, b] and the index at 2, Up gives b and then a, and Up again stays on a. Down from a gives b
// and then the empty box.
void Form_eMaintenance::recallHistory(int step) {
    if (m_history.isEmpty())
        return;
    m_historyIndex = std::clamp(m_historyIndex + step, 0, static_cast<int>(m_history.size()));
    txtATSend->setPlainText(m_historyIndex < m_history.size() ? m_history.at(m_historyIndex) : QString());
    txtATSend->moveCursor(QTextCursor::End);
}

bool Form_eMaintenance::eventFilter(QObject *watched, QEvent *event) {
    if (watched == txtATSend && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QTextCursor cursor = txtATSend->textCursor();
        // Shift+Enter falls through to the editor and inserts a new line. Enter alone sends, and
        // the key is consumed.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            send();
            return true;
        }
        // Up on the first line and Down on the last step through the history; elsewhere they move the caret.
        if (key->key() == Qt::Key_Up && key->modifiers() == Qt::NoModifier && cursor.block() == txtATSend->document()->firstBlock()) {
            recallHistory(-1);
            return true;
        }
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier && cursor.block() == txtATSend->document()->lastBlock()) {
            recallHistory(+1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A remote console disables the frame and shows a busy cursor while the main window hangs up.
// closeConsole undoes both. A local console closes at once.
void Form_eMaintenance::exit() {
    Strings::Trace(QStringLiteral("cmdeMaintenanceExit_Click"));
    if (m_remote) {
        frameOv->setEnabled(false);
        setCursor(Qt::BusyCursor);
        emit exitRequested();
        return;
    }
    closeConsole();
}

// Resets the state that a later showConsole would otherwise inherit: the busy frame, the cursor,
// the error timer, the status and the remote flag.
void Form_eMaintenance::closeConsole() {
    frameOv->setEnabled(true);
    unsetCursor();
    tmrATResponse->stop();
    lblATStatus->clear();
    m_remote = false;
    QDialog::reject();
}

// Escape leaves the console as Exit does (which hangs up a remote call), never while a command runs.
void Form_eMaintenance::reject() {
    // The frame is disabled while a command runs or a remote exit is under way, so Escape does
    // nothing then.
    if (frameOv->isEnabled())
        exit();
}
