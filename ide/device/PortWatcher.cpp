// PortWatcher.cpp - serial ports that appear or go.
#include "PortWatcher.h"

#include "ComPorts.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace {

QStringList &folderOverride() {
    static QStringList folders;
    return folders;
}

// The folder itself when it exists, else the nearest one above it that does: its creation shows
// there.
QString existingFolder(QString folder) {
    while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            return QString();
        folder = parent;
    }
    return folder;
}

} // namespace

PortWatcher::PortWatcher(QObject *parent) : QObject(parent), m_settle(new QTimer(this)) {
    setObjectName(QStringLiteral("PortWatcher"));
    m_settle->setSingleShot(true);
    m_settle->setInterval(250);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, m_settle, qOverload<>(&QTimer::start));
    connect(m_settle, &QTimer::timeout, this, [this] {
        watchFolders();   // a folder made meanwhile (the port folder, /dev/serial/by-id) is watched from now on
        emit portsChanged();
    });
    watchFolders();
}

void PortWatcher::SetFolders(const QStringList &folders) { folderOverride() = folders; }

QStringList PortWatcher::foldersToWatch() {
    if (!folderOverride().isEmpty())
        return folderOverride();
    return {QStringLiteral("/dev"), QStringLiteral("/dev/serial/by-id"),
            QString::fromStdString(vtxhost::ComPortDirectory())};
}

void PortWatcher::watchFolders() {
    QStringList wanted;
    for (const QString &folder : foldersToWatch()) {
        const QString existing = existingFolder(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
        if (!existing.isEmpty() && !wanted.contains(existing))
            wanted << existing;
    }
    const QStringList watched = m_watcher.directories();
    for (const QString &folder : watched)
        if (!wanted.contains(folder))
            m_watcher.removePath(folder);
    for (const QString &folder : wanted)
        if (!watched.contains(folder))
            m_watcher.addPath(folder);
}
