// EngineRunner.h - runs one engine command on a worker thread: measure, load, and either interpret
// the script or read the loaded instance's statistics and token buffer.
//
// Script output reaches the user-interface thread in batches: the worker collects what the script
// prints and the runner hands it on at most once per batch interval, so a script that prints a
// megabyte costs a few dozen repaints, not a million. A script that prints faster than the window
// takes it waits for the window, and a backlog goes out in slices so that the event loop keeps
// turning. Stop asks the engine to stop; it is safe while the worker runs.
#pragma once

#include "EngineSession.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringDecoder>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QThread;

// What an engine command found.
struct EngineResult {
    enum class Job { Run, Inspect, Check };
    Job job = Job::Run;
    QString builtFile;
    bool ok = false;
    bool stopped = false;                            // a stop was asked for
    std::optional<vtxhost::ScriptError> error;     // the script error that ended it
    QString failure;                                 // why it failed otherwise
    ScriptParameters parameters{};
    qint32 memorySize = 0;
    qint32 availableStackSize = 0;
    bool haveStatistics = false;
    vtxhost::MemoryStatistics statistics;
    QByteArray tokens;                               // the token buffer (Inspect)
    QString tokenList;                               // the same, one token a line (Inspect)
    std::vector<vtxhost::ScriptError> checkErrors;   // every error the check found (Check)
    qint64 elapsedMs = 0;                            // time spent interpreting (Run)
};

class EngineRunner : public QObject {
    Q_OBJECT
public:
    explicit EngineRunner(QObject *parent = nullptr);
    // Stops a command still running and waits for the worker.
    ~EngineRunner() override;

    // From start() until finished() has been emitted.
    bool isActive() const { return m_active; }
    EngineResult::Job job() const { return m_job; }

    // Starts a command on `builtFile`; false when one is still active.
    bool start(EngineResult::Job job, const QString &builtFile);
    // Asks a running script to stop; it ends at its next expression. Repeated until the worker
    // returns, so a stop that arrives before the script starts is not lost.
    void stop();

    // The shortest time between two output batches (default 40 ms).
    void setBatchInterval(int milliseconds) { m_batchInterval = milliseconds; }

signals:
    // A batch of script output, in order.
    void output(const QString &text);
    // The command ended: all output has been handed on before this.
    void finished(const EngineResult &result);

private:
    void work();                        // on the worker
    void collect(std::string_view text); // on the worker, from the output callback
    void flushSoon();
    void flush();
    void workerEnded();
    void finish();

    QThread *m_thread = nullptr;
    bool m_active = false;
    bool m_workerDone = false;
    std::unique_ptr<vtxhost::EngineSession> m_session;
    EngineResult::Job m_job = EngineResult::Job::Run;
    EngineResult m_result;   // written by the worker, read after it has ended
    std::atomic<bool> m_stopRequested{false};

    // Output handed from the worker to this thread.
    std::mutex m_mutex;
    std::condition_variable m_taken;
    std::string m_pending;
    bool m_flushPosted = false;

    int m_batchInterval = 40;
    QElapsedTimer m_sinceFlush;
    QTimer m_flushTimer;
    QTimer m_stopTimer;
    QStringDecoder m_decoder{QStringDecoder::Utf8};
};
