// DeviceWorker.cpp - the device work on a thread of its own.
#include "DeviceWorker.h"

#include "Dialogs.h"
#include "Strings.h"

#include <QMetaObject>
#include <QThread>
#include <QWidget>

#include <chrono>
#include <future>

bool DeviceJob::cancelled() const { return m_worker->isCancelled(); }

bool DeviceJob::wait(int milliseconds) { return m_worker->waitFor(milliseconds); }

void DeviceJob::post(std::function<void()> fn) {
    QMetaObject::invokeMethod(m_worker, std::move(fn), Qt::QueuedConnection);
}

bool DeviceJob::confirm(const std::string &question) {
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> answered = answer->get_future();
    const QString text = QString::fromStdString(question);
    DeviceWorker *worker = m_worker;
    post([worker, text, answer] {
        const auto button = Dialogs::Message(worker->m_questionParent, QMessageBox::Question, text,
                                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        answer->set_value(button == QMessageBox::Yes);
    });
    // The question may stay open for long: look at the cancel flag now and then meanwhile.
    while (answered.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        if (cancelled())
            return false;
    return answered.get() && !cancelled();
}

DeviceWorker::DeviceWorker(QObject *parent) : QObject(parent) {}

void DeviceWorker::setQuestionParent(QWidget *parent) { m_questionParent = parent; }

DeviceWorker::~DeviceWorker() {
    if (!m_thread)
        return;
    cancel();
    m_thread->wait();
    delete m_thread;
}

bool DeviceWorker::run(const QString &what, std::function<void(DeviceJob &)> job, std::function<void()> done) {
    if (m_thread)
        return false;
    Strings::Trace(QStringLiteral("DeviceWorker: ") + what);
    m_what = what;
    m_done = std::move(done);
    m_cancelled = false;
    m_thread = QThread::create([this, job = std::move(job)] {
        DeviceJob context(this);
        job(context);
    });
    m_thread->setObjectName(QStringLiteral("DeviceWorker"));
    // Queued: the thread's end reaches this object on its own thread, after the job's posts.
    connect(m_thread, &QThread::finished, this, &DeviceWorker::jobEnded, Qt::QueuedConnection);
    emit started(what);
    m_thread->start();
    return true;
}

void DeviceWorker::cancel() {
    if (!m_thread || m_cancelled.exchange(true))
        return;
    Strings::Trace(QStringLiteral("DeviceWorker: cancel ") + m_what);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
    }
    m_wake.notify_all();
    emit cancelRequested();
}

bool DeviceWorker::waitFor(int milliseconds) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return !m_wake.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_cancelled.load(); });
}

void DeviceWorker::jobEnded() {
    QThread *thread = m_thread;
    if (!thread)
        return;
    thread->wait();
    m_thread = nullptr;
    thread->deleteLater();
    std::function<void()> done = std::move(m_done);
    m_done = nullptr;
    // The busy state ends first: `done` may tell the user (a message box) or start the next job.
    emit finished();
    if (done)
        done();
}
