// SingleInstance.cpp - the local socket between a running program and a later start.
#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSettings>
#include <QStandardPaths>

namespace {

// A later start writes a few paths; anything longer is not one of ours and is dropped.
constexpr qint64 kMaxMessage = 1 << 20;
constexpr int kTimeoutMs = 2000;

} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent), m_server(new QLocalServer(this)) {
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    const QByteArray settings = QFileInfo(QSettings().fileName()).absoluteFilePath().toUtf8();
    const QString tag = QString::fromLatin1(QCryptographicHash::hash(settings, QCryptographicHash::Sha1).toHex().left(12));
    return QDir(folder).filePath(QStringLiteral("vtx-studio-%1.socket").arg(tag));
}

bool SingleInstance::handOver(const QStringList &files) {
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(kTimeoutMs))
        return false;
    QByteArray message;
    for (const QString &file : files)
        message += QFileInfo(file).absoluteFilePath().toUtf8() + '\n';
    message += '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(kTimeoutMs))
        return false;
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen() {
    const QString name = serverName();
    // A program that answers was started at the same moment as this one: this one runs on alone
    // and leaves the name to it. A socket nobody answers was left by a program that ended
    // abruptly: this one takes its place.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(kTimeoutMs / 4))
        return false;
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

void SingleInstance::accept() {
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            m_received.remove(socket);
            socket->deleteLater();
        });
        read(socket);
    }
}

void SingleInstance::read(QLocalSocket *socket) {
    QByteArray &received = m_received[socket];
    received += socket->readAll();
    // The message ends at its first empty line.
    const qsizetype end = received.startsWith('\n') ? 0 : received.indexOf("\n\n");
    if (end < 0) {
        if (received.size() > kMaxMessage) {
            m_received.remove(socket);
            socket->abort();
        }
        return;
    }
    QStringList files;
    for (const QByteArray &line : received.left(end).split('\n'))
        files << QString::fromUtf8(line);
    if (end == 0)
        files.clear();
    m_received.remove(socket);
    socket->disconnectFromServer();
    emit filesHandedOver(files);
}
