// SingleInstance.h - one program per user and settings: a second start hands its files to the
// program already running and ends.
//
// The running program listens on a local socket named after the user's runtime folder and its
// settings file (two programs sharing one settings file are the ones that would overwrite each
// other's work). A start that reaches that socket sends the absolute paths of its files, one per
// line, followed by an empty line.
#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket's name for this user and settings file.
    static QString serverName();
    // Hands the files to a running program: true when one took them (the caller then ends).
    static bool handOver(const QStringList &files);
    // Listens for later starts; false when the socket cannot be made (the program runs on alone).
    bool listen();

signals:
    // A later start handed these files over (absolute paths; empty when it had none).
    void filesHandedOver(const QStringList &files);

private:
    void accept();
    void read(QLocalSocket *socket);

    QLocalServer *m_server;
    QHash<QLocalSocket *, QByteArray> m_received;   // what each connection has sent so far
};
