// OpenFileWatcher.cpp - fingerprints of open files and the watch that compares them.
#include "OpenFileWatcher.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {
// A writer often changes a file in several steps (truncate, write, rename): the steps of one save
// are reported together once the file has been quiet this long.
constexpr int kSettleMs = 150;
} // namespace

OpenFileWatcher::OpenFileWatcher(QObject *parent) : QObject(parent), m_settle(new QTimer(this)) {
    m_settle->setSingleShot(true);
    m_settle->setInterval(kSettleMs);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &OpenFileWatcher::fileEvent);
    connect(m_settle, &QTimer::timeout, this, &OpenFileWatcher::reportPending);
}

OpenFileWatcher::Fingerprint OpenFileWatcher::take(const QString &path) {
    Fingerprint print;
    const QFileInfo info(path);
    // Only a regular file is read: a pipe or a device put in its place would block the reader.
    if (!info.isFile())
        return print;
    print.exists = true;
    print.size = info.size();
    print.modified = info.lastModified();
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (file.open(QIODevice::ReadOnly) && hash.addData(&file))
        print.hash = hash.result();
    return print;
}

void OpenFileWatcher::record(const QString &path) {
    m_recorded.insert(path, take(path));
    m_pending.remove(path);
    if (!m_watcher.files().contains(path) && QFileInfo::exists(path))
        m_watcher.addPath(path);
}

void OpenFileWatcher::forget(const QString &path) {
    m_recorded.remove(path);
    m_pending.remove(path);
    m_watcher.removePath(path);
}

bool OpenFileWatcher::changedSinceRecorded(const QString &path) const {
    const auto it = m_recorded.constFind(path);
    if (it == m_recorded.cend())
        return false;
    const QFileInfo info(path);
    if (!info.isFile() || !it->exists)
        return info.isFile() != it->exists;
    if (info.size() != it->size)
        return true;
    if (info.lastModified() == it->modified)
        return false;
    // Same size, newer time: only the bytes tell whether the text is another.
    return take(path).hash != it->hash;
}

void OpenFileWatcher::fileEvent(const QString &path) {
    if (!m_recorded.contains(path))
        return;
    // A file replaced by a rename is no longer watched: watch the one now at the path.
    if (!m_watcher.files().contains(path) && QFileInfo::exists(path))
        m_watcher.addPath(path);
    m_pending.insert(path);
    m_settle->start();
}

void OpenFileWatcher::reportPending() {
    const QSet<QString> pending = std::exchange(m_pending, {});
    for (const QString &path : pending)
        if (m_recorded.contains(path) && changedSinceRecorded(path))
            emit changed(path);
}
