/*
 * Tests HostWaits, which keeps one wait per endpoint: hold sets a wait from a start time in
 * milliseconds and a length in seconds, remainingMs reports what is left at a given time,
 * forgetEnded drops ended records and release clears one. The data rows show that a later hold
 * keeps whichever wait ends last. They also show that waits on different endpoints are
 * independent. waitSecondsLeft turns remaining milliseconds into whole seconds.
 */
#include "providers/host_waits.h"
#include "tests/support/test_main.h"

class TestHostWaits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Holds at the given times (ms) for the given seconds, then what is left at `at`.
    void remaining_data()
    {
        QTest::addColumn<QList<qint64>>("holdAt");
        QTest::addColumn<QList<int>>("seconds");
        QTest::addColumn<qint64>("at");
        QTest::addColumn<qint64>("remaining");
        QTest::newRow("none") << QList<qint64>{} << QList<int>{} << qint64(0) << qint64(0);
        QTest::newRow("running") << QList<qint64>{1000} << QList<int>{30} << qint64(2000) << qint64(29000);
        // A wait held at 0 for 30 s ends at 30000, so at 29999 one millisecond is left and at
        // 30000 none.
        QTest::newRow("its last millisecond")
            << QList<qint64>{0} << QList<int>{30} << qint64(29999) << qint64(1);
        QTest::newRow("passed") << QList<qint64>{0} << QList<int>{30} << qint64(30000) << qint64(0);
        QTest::newRow("zero holds nothing") << QList<qint64>{0} << QList<int>{0} << qint64(0) << qint64(0);
        // The two waits end at 60000 and 11000, and the later end stands: at 2000, 60000 - 2000 =
        // 58000 ms are left.
        QTest::newRow("a shorter later wait does not cut a longer one")
            << QList<qint64>{0, 1000} << QList<int>{60, 10} << qint64(2000) << qint64(58000);
        // The two waits end at 10000 and 61000, so at 2000 the later hold leaves 61000 - 2000 =
        // 59000 ms.
        QTest::newRow("a longer later wait extends")
            << QList<qint64>{0, 1000} << QList<int>{10, 60} << qint64(2000) << qint64(59000);
    }

    void remaining()
    {
        QFETCH(QList<qint64>, holdAt);
        QFETCH(QList<int>, seconds);
        QFETCH(qint64, at);
        QFETCH(qint64, remaining);
        HostWaits waits;
        // The holdAt and seconds lists are paired by index, so each row gives both the same
        // length.
        for (int i = 0; i < holdAt.size(); ++i)
            waits.hold(Endpoint::Yahoo, holdAt.at(i), seconds.at(i));
        QCOMPARE(waits.remainingMs(Endpoint::Yahoo, at), remaining);
    }

    // One host's wait holds no other host back, and ended waits are forgotten only when asked.
    void hostsWaitApart()
    {
        HostWaits waits;
        waits.hold(Endpoint::Finnhub, 0, 30);
        waits.hold(Endpoint::Brapi, 0, 5);
        QCOMPARE(waits.remainingMs(Endpoint::Yahoo, 0), 0);
        // Asking for Yahoo's remaining time does not create a record for it.
        QVERIFY(!waits.hasRecord(Endpoint::Yahoo));
        QCOMPARE(waits.remainingMs(Endpoint::Brapi, 1000), 4000);
        // Brapi's wait ends exactly at 5000, so it is dropped while Finnhub's wait, ending at
        // 30000, stays.
        waits.forgetEnded(5000);
        QVERIFY(!waits.hasRecord(Endpoint::Brapi));
        QVERIFY(waits.hasRecord(Endpoint::Finnhub));
        waits.release(Endpoint::Finnhub);
        QCOMPARE(waits.remainingMs(Endpoint::Finnhub, 1000), 0);
    }

    void secondsLeft_data()
    {
        QTest::addColumn<qint64>("remainingMs");
        QTest::addColumn<int>("seconds");
        QTest::newRow("over") << qint64(0) << 0;
        QTest::newRow("negative") << qint64(-5) << 0;
        QTest::newRow("last millisecond") << qint64(1) << 1;
        QTest::newRow("whole") << qint64(30000) << 30;
        // Any part of a second counts as a whole one: 29001 ms gives 30.
        QTest::newRow("part rounds up") << qint64(29001) << 30;
    }

    void secondsLeft()
    {
        QFETCH(qint64, remainingMs);
        QFETCH(int, seconds);
        QCOMPARE(waitSecondsLeft(remainingMs), seconds);
    }
};

MVX_TEST_MAIN(TestHostWaits)
#include "test_host_waits.moc"
