/*
 * Runs file writes on one worker thread. The constructor starts the worker, and write() queues a
 * job, or merges it into a queued job for the same path, under m_mutex. The worker takes jobs
 * first in, first out and drops the lock while building and writing, so new requests can queue
 * meanwhile. It stores each outcome and posts report() to the writer's thread, while flush()
 * blocks until the queue is empty and nothing is being written, then reports at once. The
 * destructor sets m_stopping and waits for the worker, which drains the queue before it returns.
 */
#include "settings/save_writer.h"

#include "settings/atomic_file.h"

#include <QMutexLocker>
#include <QThread>

SaveWriter::SaveWriter(std::function<void(const Outcome &)> report) : m_report(std::move(report))
{
    m_thread = QThread::create([this]() { work(); });
    m_thread->setObjectName(QStringLiteral("mvx-save-writer"));
    m_thread->start();
}

SaveWriter::~SaveWriter()
{
    {
        const QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_jobsWaiting.wakeAll();
    }
    // The worker returns only once the queue is empty, so this wait lets every queued write
    // finish.
    m_thread->wait();
    delete m_thread;
}

void SaveWriter::write(const QString &path, bool ownerOnly, Build build)
{
    const QMutexLocker lock(&m_mutex);
    for (Job &job : m_queue) {
        if (job.path == path) {
            // Not started yet: the newest copy replaces it in its place.
            job.ownerOnly = ownerOnly;
            job.build = std::move(build);
            return;
        }
    }
    m_queue.append({path, ownerOnly, std::move(build)});
    m_jobsWaiting.wakeAll();
}

void SaveWriter::flush()
{
    {
        QMutexLocker lock(&m_mutex);
        while (!m_queue.isEmpty() || m_writing)
            m_idle.wait(&m_mutex);
    }
    report();
}

bool SaveWriter::busy() const
{
    const QMutexLocker lock(&m_mutex);
    return !m_queue.isEmpty() || m_writing;
}

void SaveWriter::work()
{
    QMutexLocker lock(&m_mutex);
    for (;;) {
        while (m_queue.isEmpty() && !m_stopping)
            m_jobsWaiting.wait(&m_mutex);
        // Every write asked for is done before the end.
        if (m_queue.isEmpty())
            return;
        // Once a job is taken out of the queue, a new request for its path is appended as a
        // separate job, so the file is written again afterwards.
        const Job job = m_queue.takeFirst();
        m_writing = true;
        lock.unlock();
        if (beforeWrite)
            beforeWrite(job.path);
        Outcome outcome{job.path, false, QString()};
        outcome.saved = writeFileAtomically(job.path, job.build(), job.ownerOnly, &outcome.reason);
        lock.relock();
        m_writing = false;
        m_outcomes.append(outcome);
        if (m_queue.isEmpty())
            m_idle.wakeAll();
        // Once stopping, no report is posted, since the destructor reports none.
        if (!m_stopping)
            QMetaObject::invokeMethod(
                this, [this]() { report(); }, Qt::QueuedConnection);
    }
}

void SaveWriter::report()
{
    QList<Outcome> outcomes;
    {
        const QMutexLocker lock(&m_mutex);
        // Swapping the outcomes out lets the callbacks run without the lock, and a queued report()
        // that arrives after flush finds nothing left to report.
        outcomes.swap(m_outcomes);
    }
    for (const Outcome &outcome : std::as_const(outcomes)) {
        if (m_report)
            m_report(outcome);
    }
}
