#include "settings/save_writer.h"
#include "tests/support/test_main.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace {
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Holds each write of `held` on the worker until the test lets it go (or ten seconds pass, so that a
// write that wrongly runs on the test's own thread fails the test instead of hanging it).
struct WriteHold
{
    QString held;
    QSemaphore entered;
    QSemaphore release;
    QAtomicPointer<QThread> thread;

    std::function<void(const QString &)> hook()
    {
        return [this](const QString &path) {
            thread.storeRelease(QThread::currentThread());
            if (path != held)
                return;
            entered.release();
            release.tryAcquire(1, 10000);
        };
    }
};
} // namespace

class TestSaveWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The bytes are built and written on the worker; the caller gets back at once and hears the outcome
    // on its own thread.
    void writesOffTheCallersThreadAndReportsOnIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sub/local.json"));
        QList<SaveWriter::Outcome> outcomes;
        QList<QThread *> reportThreads;
        SaveWriter writer([&](const SaveWriter::Outcome &outcome) {
            outcomes << outcome;
            reportThreads << QThread::currentThread();
        });
        WriteHold hold{path, {}, {}, {}};
        writer.beforeWrite = hold.hook();
        QAtomicPointer<QThread> buildThread;
        writer.write(path, true, [&buildThread]() {
            buildThread.storeRelease(QThread::currentThread());
            return QByteArray("{}\n");
        });
        // Back here while the write is held on the worker.
        QVERIFY(hold.entered.tryAcquire(1, 10000));
        QVERIFY(writer.busy());
        QVERIFY(!QFile::exists(path));
        hold.release.release();
        writer.flush();
        QVERIFY(!writer.busy());
        QCOMPARE(fileBytes(path), QByteArray("{}\n"));
        QVERIFY(hold.thread.loadAcquire() != QThread::currentThread());
        QVERIFY(buildThread.loadAcquire() == hold.thread.loadAcquire());
        QCOMPARE(outcomes.size(), 1);
        QCOMPARE(outcomes.first().path, path);
        QVERIFY(outcomes.first().saved);
        QCOMPARE(reportThreads, QList<QThread *>{QThread::currentThread()});
        QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
    }

    // Copies asked for while a write of the same file runs: the newest is written next, in the place of
    // the first one asked, and the ones between never.
    void theNewestCopyWinsOneWriteAtATime()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.json"));
        const QString b = dir.filePath(QStringLiteral("b.json"));
        QStringList reported;
        SaveWriter writer([&](const SaveWriter::Outcome &outcome) {
            reported << QFileInfo(outcome.path).fileName() +
                            (outcome.saved ? QString() : QStringLiteral("!"));
        });
        WriteHold hold{a, {}, {}, {}};
        writer.beforeWrite = hold.hook();
        QStringList built;
        QMutex builtMutex;
        const auto content = [&](const QString &text) {
            return [&, text]() {
                const QMutexLocker lock(&builtMutex);
                built << text;
                return text.toUtf8();
            };
        };
        writer.write(a, false, content(QStringLiteral("a1")));
        QVERIFY(hold.entered.tryAcquire(1, 10000));
        writer.write(a, false, content(QStringLiteral("a2")));
        writer.write(b, false, content(QStringLiteral("b1")));
        writer.write(a, false, content(QStringLiteral("a3")));
        hold.release.release();
        QVERIFY(hold.entered.tryAcquire(1, 10000)); // the next write of a
        hold.release.release();
        writer.flush();
        QCOMPARE(fileBytes(a), QByteArray("a3"));
        QCOMPARE(fileBytes(b), QByteArray("b1"));
        QCOMPARE(built, (QStringList{"a1", "a3", "b1"}));
        QCOMPARE(reported, (QStringList{"a.json", "a.json", "b.json"}));
    }

    void aFailedWriteIsReportedWithItsReason()
    {
        QTemporaryDir dir;
        // A file stands where the folder should be.
        QFile blocker(dir.filePath(QStringLiteral("folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString path = dir.filePath(QStringLiteral("folder/local.json"));
        QList<SaveWriter::Outcome> outcomes;
        SaveWriter writer([&](const SaveWriter::Outcome &outcome) { outcomes << outcome; });
        writer.write(path, false, []() { return QByteArray("{}"); });
        writer.flush();
        QCOMPARE(outcomes.size(), 1);
        QVERIFY(!outcomes.first().saved);
        QVERIFY(!outcomes.first().reason.isEmpty());
    }

    // An outcome that was not waited for reaches the caller's thread through its event loop.
    void anOutcomeArrivesWithoutAWait()
    {
        QTemporaryDir dir;
        int reports = 0;
        SaveWriter writer([&](const SaveWriter::Outcome &) { ++reports; });
        writer.write(dir.filePath(QStringLiteral("x.json")), false, []() { return QByteArray("{}"); });
        QTRY_COMPARE(reports, 1);
    }

    // Whatever was asked for is on disk once the writer is gone; nothing is reported by then.
    void goingAwayFinishesEveryWriteAskedFor()
    {
        QTemporaryDir dir;
        int reports = 0;
        {
            auto writer = std::make_unique<SaveWriter>([&](const SaveWriter::Outcome &) { ++reports; });
            for (int i = 0; i < 20; ++i)
                writer->write(dir.filePath(QStringLiteral("f%1.json").arg(i)), false,
                              [i]() { return QByteArray::number(i); });
        }
        for (int i = 0; i < 20; ++i)
            QCOMPARE(fileBytes(dir.filePath(QStringLiteral("f%1.json").arg(i))), QByteArray::number(i));
        QCoreApplication::processEvents();
        QCOMPARE(reports, 0);
    }
};

MVX_TEST_MAIN(TestSaveWriter)
#include "test_save_writer.moc"
