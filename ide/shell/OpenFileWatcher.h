// OpenFileWatcher.h - notices when a file open in a script window is changed on disk by another
// program.
//
// Each watched file keeps the fingerprint of the bytes this program last read or wrote. A change
// this program made itself (its own save) matches the fingerprint and is not reported; a change by
// another program is reported by changed(path) until the file is recorded again. A save through a
// temporary file replaces the file under the watch: the watch follows the path, not the old file.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

class QTimer;

class OpenFileWatcher : public QObject {
    Q_OBJECT
public:
    explicit OpenFileWatcher(QObject *parent = nullptr);

    // Takes the file as it is on disk now as this program's version of it, and watches it.
    void record(const QString &path);
    // Stops watching a file.
    void forget(const QString &path);
    // The files watched.
    QStringList watched() const { return m_recorded.keys(); }
    // True when a watched file on disk is no longer the version recorded: changed, replaced or removed.
    bool changedSinceRecorded(const QString &path) const;

signals:
    // A watched file differs from the recorded version (reported once per burst of writes).
    void changed(const QString &path);

private:
    struct Fingerprint {
        bool exists = false;
        qint64 size = -1;
        QDateTime modified;
        QByteArray hash;
    };
    static Fingerprint take(const QString &path);
    void fileEvent(const QString &path);
    void reportPending();

    QFileSystemWatcher m_watcher;
    QHash<QString, Fingerprint> m_recorded;
    QSet<QString> m_pending;
    QTimer *m_settle;
};
