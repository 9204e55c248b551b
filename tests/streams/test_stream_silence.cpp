/*
 * Checks the silence rule the stream watchers follow, as a pure function with no sockets involved.
 * streamSilenceStep takes how long a stream has been quiet and how long ago the last ping of that
 * quiet spell went out, and answers wait, ping or drop. streamWatchIntervalMs gives how often the
 * watch looks, by default or for a given limit.
 */
#include "streams/stream_silence.h"
#include "tests/support/test_main.h"

class TestStreamSilence : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The program's own limit: thirty seconds of nothing, pings at ten and twenty.
    void step_data()
    {
        QTest::addColumn<qint64>("quietMs");
        QTest::addColumn<qint64>("sincePingMs"); // -1: no ping in this quiet spell
        QTest::addColumn<int>("step");
        // The enum values are compared as ints, so the table's step column stores them that way.
        const int wait = int(StreamSilenceStep::Wait);
        const int ping = int(StreamSilenceStep::Ping);
        const int drop = int(StreamSilenceStep::Drop);
        QTest::newRow("just heard") << qint64(0) << qint64(-1) << wait;
        QTest::newRow("quiet, not yet a ping") << qint64(9999) << qint64(-1) << wait;
        // The first ping is due at 10000 ms of quiet when none has gone out yet; one millisecond
        // earlier, at 9999, the answer is still wait.
        QTest::newRow("first ping") << qint64(10000) << qint64(-1) << ping;
        // With a ping 5000 ms old, 15000 ms of quiet waits; the second ping comes only at 20000,
        // once the first is 10000 ms old.
        QTest::newRow("ping sent, waiting for its answer") << qint64(15000) << qint64(5000) << wait;
        QTest::newRow("second ping") << qint64(20000) << qint64(10000) << ping;
        QTest::newRow("one millisecond short") << qint64(29999) << qint64(9999) << wait;
        QTest::newRow("the limit") << qint64(30000) << qint64(10000) << drop;
        // A drop at 30000 ms does not depend on a ping having been sent.
        QTest::newRow("the limit, no ping ever sent") << qint64(30000) << qint64(-1) << drop;
        QTest::newRow("long past") << qint64(600000) << qint64(-1) << drop;
    }

    void step()
    {
        QFETCH(qint64, quietMs);
        QFETCH(qint64, sincePingMs);
        QFETCH(int, step);
        // Pins the default limit, so the rows' thresholds stay tied to it.
        QCOMPARE(kStreamSilenceLimitMs, 30000);
        QCOMPARE(int(streamSilenceStep(quietMs, sincePingMs)), step);
    }

    void watchInterval()
    {
        // The three cases fit a sixth of the limit (30000 by default gives 5000, 600 gives 100),
        // and a limit of 0 still gives 1 rather than a zero interval.
        QCOMPARE(streamWatchIntervalMs(), 5000);
        QCOMPARE(streamWatchIntervalMs(600), 100);
        QCOMPARE(streamWatchIntervalMs(0), 1);
    }
};

MVX_TEST_MAIN(TestStreamSilence)
#include "test_stream_silence.moc"
