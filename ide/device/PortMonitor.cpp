// PortMonitor.cpp - the monitored port: open, read as bytes arrive, pause for device commands.
#include "PortMonitor.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
// One read takes what the line holds, up to this much; the notifier calls again for the rest.
constexpr size_t kReadChunk = 4096;

// Turns an errno value into the C library's message, decoded from the local 8-bit encoding.
QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }
} // namespace

PortMonitor::PortMonitor(QObject *parent) : QObject(parent) {}

PortMonitor::~PortMonitor() { close(); }

void PortMonitor::setPort(int port, const QString &baudText) {
    m_port = port;
    m_baud = baudText;
}

bool PortMonitor::open() {
    // Opening a port that is already open changes nothing and reports success, so no second
    // notifier is made.
    if (isOpen())
        return true;
    const std::string path = vtx::serial::port_device_path(m_port);
    vtx::serial::PortDevice device = vtx::serial::open_port_device(path);
    // The device is closed here, so drop() gets one stateChanged out: close() emits only for an
    // open port, and drop() then emits the reason itself.
    if (!device) {
        drop(QStringLiteral("COM %1 cannot be opened: %2").arg(m_port).arg(systemReason(errno)));
        return false;
    }
    bool readFailed = false;
    const QByteArray baud = m_baud.toLatin1();
    if (!vtx::serial::configure_line(device.fd(), vtx::serial::baud_from_text(baud.constData()), readFailed)) {
        drop(QStringLiteral("COM %1 cannot be set up: %2").arg(m_port).arg(systemReason(errno)));
        return false;
    }
    vtx::serial::raise_modem_lines(device.fd());
    // The device is stored only after the line is set up, so isOpen() stays false after any failed
    // attempt.
    m_device = std::move(device);
    // A successful open forgets the reason of an earlier failure.
    m_error.clear();
    // The notifier is a child of this object and is deleted again by close().
    m_notifier = new QSocketNotifier(m_device.fd(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PortMonitor::readAvailable);
    // An empty error tells listeners that the port opened.
    emit stateChanged(QString());
    return true;
}

void PortMonitor::close() {
    // The notifier goes before the descriptor is closed, so it is never left watching a closed
    // descriptor.
    delete m_notifier;
    m_notifier = nullptr;
    // This is read before closing, so closing a closed port emits nothing.
    const bool wasOpen = isOpen();
    m_device.close();
    if (wasOpen)
        emit stateChanged(m_error);
}

// On an open port stateChanged comes twice, both times with this error: once from close() and once
// below.
void PortMonitor::drop(const QString &error) {
    m_error = error;
    close();
    emit stateChanged(m_error);
}

void PortMonitor::pause() {
    if (m_paused)
        return;
    m_paused = true;
    // A second pause() returns early, so this keeps the state from the first one.
    m_openAtPause = isOpen();
    close();
    emit stateChanged(QString());
}

void PortMonitor::resume() {
    if (!m_paused)
        return;
    m_paused = false;
    // A failed reopen leaves its reason in m_error, and that reason is emitted again below.
    if (m_openAtPause)
        open();
    emit stateChanged(m_error);
}

bool PortMonitor::send(const QByteArray &bytes) {
    if (!isOpen())
        return false;
    // A short write counts as a failure, and so does -1, which never equals a size.
    const ssize_t sent = ::write(m_device.fd(), bytes.constData(), static_cast<size_t>(bytes.size()));
    return sent == bytes.size();
}

void PortMonitor::readAvailable() {
    char buffer[kReadChunk];
    // At most kReadChunk bytes are read; the rest is left for the notifier's next call.
    const ssize_t got = ::read(m_device.fd(), buffer, sizeof buffer);
    if (got > 0) {
        emit received(QByteArray(buffer, static_cast<qsizetype>(got)));
        return;
    }
    // Nothing is lost here, so the port stays open and the read waits for the next call.
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    // The device went away (an adapter pulled out, the stand-in ended).
    drop(got == 0 ? QStringLiteral("COM %1 was closed by the other side").arg(m_port)
                  : QStringLiteral("COM %1 failed: %2").arg(m_port).arg(systemReason(errno)));
}
