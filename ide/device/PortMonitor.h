// PortMonitor.h - holds a COM port open between device commands and reports what the module sends.
//
// The port is opened as the device commands open it (exclusively, raw 8N1 at the chosen speed).
// Reading waits for the descriptor on the user-interface thread's event loop (a socket notifier):
// a read never blocks, so no worker is needed. A device command needs the port: pause() gives it
// back and resume() takes it again.
#pragma once

#include "runtime/serial_port.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

class PortMonitor : public QObject {
    Q_OBJECT
public:
    explicit PortMonitor(QObject *parent = nullptr);
    ~PortMonitor() override;

    // The port and its speed text ("115200") used from the next open on.
    void setPort(int port, const QString &baudText);
    int port() const { return m_port; }

    // Opens the port: false with the reason in lastError() when it cannot be opened.
    bool open();
    void close();
    bool isOpen() const { return static_cast<bool>(m_device); }
    // While paused the port is closed; resume() opens it again when it was open at pause().
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    QString lastError() const { return m_error; }

    // Sends bytes to the module: false when the port is not open or the line takes nothing.
    bool send(const QByteArray &bytes);

signals:
    void received(const QByteArray &bytes);
    // Opened, closed, paused or resumed; `error` says why the port closed or did not open.
    void stateChanged(const QString &error);

private:
    void readAvailable();
    void drop(const QString &error);

    int m_port = 1;
    QString m_baud = QStringLiteral("9600");
    vtx::serial::PortDevice m_device;
    QSocketNotifier *m_notifier = nullptr;
    bool m_paused = false;
    bool m_openAtPause = false;
    QString m_error;
};
