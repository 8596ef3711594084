// Form_eMaintenance.h - the AT console "e Maintenance": type an AT command, send it to the module,
// read the reply. The main window does the sending (the Diagnose event) on its worker and hands the
// outcome back; the console keeps a history of the commands sent (Up and Down in the command box)
// and a log of the exchanges with their times (Ctrl+L clears it).
//
// Opened on the module on the port, or over a remote connection, whose call its Exit hangs up.
#pragma once

#include "DeviceCommands.h"

#include <QDialog>
#include <QStringList>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class Form_eMaintenance : public QDialog {
    Q_OBJECT
public:
    explicit Form_eMaintenance(QWidget *parent = nullptr);

    // Shows the console, modal to the application without a nested event loop.
    void showConsole(bool remote);
    bool isRemote() const { return m_remote; }

    // "Send": raises Diagnose with the command and the current reply.
    void send();
    // "E&xit": a remote console asks the main window to hang up first (exitRequested); a local one closes.
    void exit();
    void closeConsole();

    // The main window's side of a send.
    void sendingStarted();
    void sendingEnded(const vtxhost::ConsoleReply &reply);

    void clearLog();
    // Steps through the commands sent: -1 the one before, +1 the one after (an empty box past the last).
    void recallHistory(int step);
    QStringList history() const { return m_history; }

    // Seconds a command waits for its reply (60).
    int responseTimeout() const { return m_timeout; }
    void setResponseTimeout(int seconds) { m_timeout = seconds; }

signals:
    void Diagnose(const QString &Message, const QString &Response);
    void exitRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void logLine(const QString &direction, const QString &text);

    bool m_remote = false;
    int m_timeout = 60;
    QString m_sending;
    QString m_statusBefore;
    QStringList m_history;
    int m_historyIndex = 0;

    QFrame *frameOv;
    QPlainTextEdit *txtATSend;
    QPlainTextEdit *txtATResponse;
    QPlainTextEdit *txtATLog;
    QLabel *lblATStatus;
    QPushButton *cmdSendATCommand;
    QPushButton *cmdeMaintenanceExit;
    QTimer *tmrATResponse;
};
