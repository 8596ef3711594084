// PortWatcher.h - notices serial ports that appear or go: a USB adapter plugged in or pulled out,
// a COM link made or removed (the stand-in makes one when it starts).
//
// It watches the folders where ports show: /dev, /dev/serial/by-id and the COM port folder (or,
// while that does not exist yet, the nearest folder above it that does). A burst of changes, as
// a plug-in makes, is reported once.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>

class QTimer;

class PortWatcher : public QObject {
    Q_OBJECT
public:
    explicit PortWatcher(QObject *parent = nullptr);

    // The folders watched now.
    QStringList folders() const { return m_watcher.directories(); }
    // Replaces the folders every watcher made afterwards looks at (tests; an empty list restores
    // the machine's ones).
    static void SetFolders(const QStringList &folders);

signals:
    void portsChanged();

private:
    static QStringList foldersToWatch();
    void watchFolders();

    QFileSystemWatcher m_watcher;
    QTimer *m_settle;
};
