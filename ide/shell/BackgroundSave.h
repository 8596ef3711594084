// BackgroundSave.h - writes a large script file on a worker thread, so that the window stays
// responsive while megabytes go to disk.
//
// The text is handed over as it was when the save began (a QString copy shares its data and is
// safe to read from the worker); the write is ScriptFile::SaveScriptFile, with all that it keeps
// (the backup, links, read-only folders). One write at a time: the window stays busy until it ends,
// and the object waits for a write still running when it is destroyed, so nothing is cut off.
#pragma once

#include "ScriptFile.h"

#include <QObject>
#include <QString>

class QThread;

class BackgroundSave : public QObject {
    Q_OBJECT
public:
    // Texts of more characters than this are written on the worker; smaller ones take milliseconds.
    static constexpr qsizetype kAboveCharacters = 1024 * 1024;

    explicit BackgroundSave(QObject *parent = nullptr);
    ~BackgroundSave() override;

    struct Outcome {
        int result = -1;   // as SaveScriptFile returns it
        QString error;
        QString note;
    };

    // Starts writing `text` to `path`; false when a write is already running.
    bool start(const QString &text, const QString &path, ScriptFile::Encoding encoding);
    bool running() const { return m_thread != nullptr; }
    // The file being written, or an empty text.
    QString path() const { return m_path; }

signals:
    // Emitted on the object's thread once the write has ended.
    void finished(const QString &path, const BackgroundSave::Outcome &outcome);

private:
    QThread *m_thread = nullptr;
    QString m_path;
};
