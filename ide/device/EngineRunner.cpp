// EngineRunner.cpp - the engine's work on a worker thread.
#include "EngineRunner.h"
#include "EngineLock.h"

#include "LibraryBinding.h"
#include "Strings.h"
#include "TokenListing.h"

#include <QFile>
#include <QThread>

namespace {

// Output the worker may hold before the script waits for the window to take it.
constexpr std::size_t kPendingLimit = 1 << 20;
// The most output handed on in one turn of the event loop; more waits for the next turn.
constexpr std::size_t kSlice = 128 << 10;
// How often a stop is repeated until the worker has returned.
constexpr int kStopRepeatMs = 100;
// The worker's stack, set rather than inherited from the platform: the engine bounds a script's
// recursion by the stack of the thread it runs on.
constexpr uint kWorkerStackSize = 8u << 20;

} // namespace

EngineRunner::EngineRunner(QObject *parent) : QObject(parent) {
    m_flushTimer.setSingleShot(true);
    connect(&m_flushTimer, &QTimer::timeout, this, &EngineRunner::flush);
    m_stopTimer.setInterval(kStopRepeatMs);
    connect(&m_stopTimer, &QTimer::timeout, this, [this] {
        if (m_session)
            m_session->stop();
    });
}

EngineRunner::~EngineRunner() {
    if (!m_thread)
        return;
    stop();
    // No event loop runs here: repeat the stop by hand until the worker has returned.
    while (!m_thread->wait(kStopRepeatMs))
        m_session->stop();
    delete m_thread;
}

bool EngineRunner::start(EngineResult::Job job, const QString &builtFile) {
    if (m_active)
        return false;
    m_active = true;
    m_workerDone = false;
    m_job = job;
    m_result = EngineResult();
    m_result.job = job;
    m_result.builtFile = builtFile;
    m_stopRequested = false;
    {
        std::lock_guard lock(m_mutex);
        m_pending.clear();
        m_flushPosted = false;
    }
    m_decoder = QStringDecoder(QStringDecoder::Utf8);
    m_sinceFlush.invalidate();
    m_session = std::make_unique<vtxhost::EngineSession>(QFile::encodeName(builtFile).toStdString());
    if (job == EngineResult::Job::Run)
        m_session->setOutputHandler([this](std::string_view text) { collect(text); });
    m_thread = QThread::create([this] { work(); });
    m_thread->setObjectName(QStringLiteral("EngineRunner"));
    m_thread->setStackSize(kWorkerStackSize);
    connect(m_thread, &QThread::finished, this, &EngineRunner::workerEnded);
    m_thread->start();
    return true;
}

void EngineRunner::stop() {
    if (!m_thread)
        return;   // not started, or only its output is still going out
    Strings::Trace(QStringLiteral("DLL_SI_InterpretStop"));
    {
        std::lock_guard lock(m_mutex);
        m_stopRequested = true;
    }
    m_taken.notify_all();
    m_session->stop();
    if (!m_stopTimer.isActive())
        m_stopTimer.start();
}

void EngineRunner::work() {
    std::lock_guard<std::mutex> engine(EngineLock::Mutex());
    vtxhost::EngineSession &session = *m_session;
    EngineResult &result = m_result;
    if (m_job == EngineResult::Job::Check) {
        const vtxhost::CheckResult check = vtxhost::CheckScript(session.builtFile());
        result.ok = check.ok;
        result.checkErrors = check.errors;
        result.failure = QString::fromStdString(check.failure);
        return;
    }
    if (session.prepare()) {
        int32_t stack = 0;
        if (session.availableStackSize(stack))
            result.availableStackSize = stack;
        if (m_job == EngineResult::Job::Inspect) {
            vtxhost::MemoryStatistics statistics;
            std::vector<uint8_t> tokens;
            result.haveStatistics = session.statistics(statistics);
            result.statistics = statistics;
            if (session.tokenBuffer(tokens)) {
                result.tokens = QByteArray(reinterpret_cast<const char *>(tokens.data()),
                                           static_cast<qsizetype>(tokens.size()));
                // Listed here while the session still knows where each built line came from.
                result.tokenList = QString::fromLatin1(vtxhost::TokenList(
                    tokens.data(), static_cast<int32_t>(tokens.size()),
                    [&session](int32_t line) { return session.sourceLine(line); }));
            }
            result.ok = result.haveStatistics;
        } else if (!m_stopRequested) {
            QElapsedTimer clock;
            clock.start();
            result.ok = session.interpret();
            result.elapsedMs = clock.elapsed();
        }
    }
    result.parameters = session.parameters();
    result.memorySize = session.memorySize();
    result.error = session.error();
    result.failure = QString::fromStdString(session.failure());
    result.stopped = m_stopRequested;
    session.release();
}

void EngineRunner::collect(std::string_view text) {
    std::unique_lock lock(m_mutex);
    m_taken.wait(lock, [this] { return m_pending.size() < kPendingLimit || m_stopRequested; });
    m_pending.append(text);
    if (!m_flushPosted) {
        m_flushPosted = true;
        QMetaObject::invokeMethod(this, &EngineRunner::flushSoon, Qt::QueuedConnection);
    }
}

void EngineRunner::flushSoon() {
    if (m_flushTimer.isActive())
        return;
    const qint64 since = m_sinceFlush.isValid() ? m_sinceFlush.elapsed() : m_batchInterval;
    if (since >= m_batchInterval)
        flush();
    else
        m_flushTimer.start(static_cast<int>(m_batchInterval - since));
}

void EngineRunner::flush() {
    std::string batch;
    bool more = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_pending.size() <= kSlice) {
            batch.swap(m_pending);
        } else {
            batch.assign(m_pending, 0, kSlice);
            m_pending.erase(0, kSlice);
            more = true;
        }
        m_flushPosted = more;
    }
    m_taken.notify_all();
    m_sinceFlush.start();
    if (!batch.empty()) {
        const QString text = m_decoder.decode(QByteArrayView(batch.data(), static_cast<qsizetype>(batch.size())));
        if (!text.isEmpty())
            emit output(text);
    }
    if (more)
        m_flushTimer.start(0);   // the rest of a backlog at the next turn
    else if (m_workerDone)
        finish();
}

void EngineRunner::workerEnded() {
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_workerDone = true;
    m_stopTimer.stop();
    m_flushTimer.stop();
    flush();
}

void EngineRunner::finish() {
    m_session.reset();
    m_active = false;
    const EngineResult result = m_result;
    emit finished(result);
}
