#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QWaitCondition>

#include <functional>

class QThread;

// Writes the program's large files on one worker thread, so that a save costs the GUI thread only the
// copy of what is saved: the bytes are built (a function given the copy) and written whole through
// writeFileAtomically on the worker, one write at a time. A file asked for again before its last request
// started is written once, with the newest copy; one asked for while it is being written is written again
// after. Each write's outcome is reported on the thread the writer lives on (the GUI thread), in order.
class SaveWriter : public QObject
{
public:
    struct Outcome
    {
        QString path;
        bool saved = false;
        QString reason; // why it failed
    };
    using Build = std::function<QByteArray()>; // runs on the worker; must touch only its own copies

    explicit SaveWriter(std::function<void(const Outcome &)> report);
    // Finishes every write asked for (nothing asked is lost), then reports none of them.
    ~SaveWriter() override;
    SaveWriter(const SaveWriter &) = delete;
    SaveWriter &operator=(const SaveWriter &) = delete;

    // Asks for `path` to be written with what `build` gives, owner-only when `ownerOnly`.
    void write(const QString &path, bool ownerOnly, Build build);
    // Waits until every write asked for has ended, then reports the outcomes not yet reported.
    void flush();
    // Whether a write is asked for or running.
    bool busy() const;

    // Runs on the worker before each write, with its path: tests hold a write here.
    std::function<void(const QString &)> beforeWrite;

private:
    struct Job
    {
        QString path;
        bool ownerOnly = false;
        Build build;
    };
    void work();
    void report();

    mutable QMutex m_mutex;
    QWaitCondition m_jobsWaiting; // the worker waits here for a job or the end
    QWaitCondition m_idle;        // flush waits here for the worker to run out of jobs
    QList<Job> m_queue;           // jobs not started, at most one per path
    bool m_writing = false;
    bool m_stopping = false;
    QList<Outcome> m_outcomes; // ended writes not yet reported
    std::function<void(const Outcome &)> m_report;
    QThread *m_thread = nullptr;
};
