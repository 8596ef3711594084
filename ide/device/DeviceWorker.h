// DeviceWorker.h - runs the device work (AT exchanges, probes, the download) on a thread of its own,
// one job at a time, so the windows stay responsive.
//
// A job gets a DeviceJob: it tells whether the user cancelled, waits without blocking a cancel,
// hands work to the user-interface thread (post), and asks the user a Yes/No question there while
// the job waits for the answer. When the job has returned, finished() is emitted and then `done`
// runs on the user-interface thread. Cancel never interrupts a library call: the job ends at its
// next step (the download's progress callback returns nonzero at the next packet).
#pragma once

#include "DeviceCommands.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QThread;
class DeviceWorker;

class DeviceJob : public vtxhost::DeviceHost {
public:
    explicit DeviceJob(DeviceWorker *worker) : m_worker(worker) {}

    bool cancelled() const override;
    // Sleeps up to `milliseconds`; false when cancelled (at once when that happens).
    bool wait(int milliseconds) override;
    // Asks the question in a message box on the user-interface thread; false for No or when cancelled.
    bool confirm(const std::string &question) override;
    // Runs fn on the user-interface thread, after the job's earlier posts; dropped when the worker is gone.
    void post(std::function<void()> fn);

private:
    DeviceWorker *m_worker;
};

class DeviceWorker : public QObject {
    Q_OBJECT
public:
    explicit DeviceWorker(QObject *parent = nullptr);
    // Cancels a running job and waits for it to return.
    ~DeviceWorker() override;

    // Starts `job` on the worker thread, unless one runs already (false). `what` names it for the
    // busy state ("Downloading hello.sc"). The parent widget, if any, asks the job's questions.
    bool run(const QString &what, std::function<void(DeviceJob &)> job, std::function<void()> done = {});
    bool isRunning() const { return m_thread != nullptr; }
    QString what() const { return m_what; }

    // Asks the running job to stop at its next step.
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }

    // The widget that owns the questions' message boxes.
    void setQuestionParent(QWidget *parent);

signals:
    void started(const QString &what);
    void cancelRequested();
    void finished();

private:
    friend class DeviceJob;
    bool waitFor(int milliseconds);
    void jobEnded();

    QThread *m_thread = nullptr;
    QString m_what;
    std::function<void()> m_done;
    std::atomic<bool> m_cancelled{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    QPointer<QWidget> m_questionParent;
};
