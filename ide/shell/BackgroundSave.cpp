// BackgroundSave.cpp - a large script file written on a worker thread.
#include "BackgroundSave.h"

#include <QThread>

#include <memory>

BackgroundSave::BackgroundSave(QObject *parent) : QObject(parent) {}

BackgroundSave::~BackgroundSave() {
    // Closing the program never cuts a write short: the file would be left half written.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

bool BackgroundSave::start(const QString &text, const QString &path, ScriptFile::Encoding encoding) {
    if (m_thread)
        return false;
    auto outcome = std::make_shared<Outcome>();
    m_path = path;
    m_thread = QThread::create([outcome, text, path, encoding] {
        outcome->result = ScriptFile::SaveScriptFile(text, path, encoding, &outcome->error, &outcome->note);
    });
    // The thread's finished signal comes from the worker; the receiver's thread takes the result.
    connect(m_thread, &QThread::finished, this, [this, outcome] {
        m_thread->deleteLater();
        m_thread = nullptr;
        const QString path = m_path;
        m_path.clear();
        emit finished(path, *outcome);
    });
    m_thread->start();
    return true;
}
