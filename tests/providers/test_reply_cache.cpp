/*
 * Checks the reply cache helpers: how a symbol becomes a cache file name, how a written reply is
 * read back only while it is fresh, and how a cached Global Quote body turns into a
 * CachedAlphaVantageQuote. Each test makes its own TempHome, so files from one row never reach the
 * next. File age is set by rewriting the modification time against a `now` the test picks, rather
 * than by waiting. Most cases are data-driven tables whose rows each hold the input and the whole
 * expected outcome.
 */
#include "providers/reply_cache.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>

namespace {
// Wraps already-quoted `"key":"value"` pairs in a Global Quote object, so rows list only the
// fields they care about; an empty argument gives an empty inner object.
QByteArray globalQuote(const QByteArray &fields)
{
    return "{\"Global Quote\":{" + fields + "}}";
}

// The file is opened first because setFileTime needs an open file; ReadWrite does not truncate, so
// the content stays. A failed QVERIFY returns only from this helper, but the test is already
// marked failed.
void setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}
} // namespace

class TestReplyCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Upper-case letters and dots survive; every other character, lower-case letters included,
    // becomes one underscore, so no slash can lead the name out of the cache directory.
    void fileNames_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "AAPL"
                               << "AAPL.json";
        QTest::newRow("dot kept") << "BRK.B"
                                  << "BRK.B.json";
        QTest::newRow("caret") << "^GSPC"
                               << "_GSPC.json";
        QTest::newRow("lower case replaced") << "aapl"
                                             << "____.json";
        // "../x/y" keeps its two dots and turns '/', 'x', '/', 'y' into four underscores, giving
        // "..____.json".
        QTest::newRow("path characters") << "../x/y"
                                         << "..____.json";
        QTest::newRow("forex") << "BRL=X"
                               << "BRL_X.json";
        // The non-ASCII letter is a single QChar, so it becomes a single underscore.
        QTest::newRow("non-ASCII") << QString::fromUtf8("ÄB") << "_B.json";
    }

    void fileNames()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, name);
        QCOMPARE(alphaVantageCacheFileName(symbol), name);
    }

    void writeThenReadFresh()
    {
        TempHome home;
        const QString path = home.path() + QStringLiteral("/cache/alpha_vantage/AAPL.json");
        const QByteArray body = globalQuote("\"05. price\":\"1.5\"");
        QVERIFY(writeReplyCacheFile(path, body)); // the missing directories are made
        // value_or turns a missing reply into an empty array, so the comparison fails cleanly
        // instead of dereferencing an empty optional.
        QCOMPARE(readFreshReplyCacheFile(path, QDateTime::currentDateTime(), 900).value_or(QByteArray()),
                 body);

        // A second write replaces the whole file.
        QVERIFY(writeReplyCacheFile(path, "{}"));
        // The read-back must be exactly "{}", with nothing left over from the longer first body.
        QCOMPARE(TempHome::readFile(path), QByteArray("{}"));
    }

    void freshness_data()
    {
        QTest::addColumn<int>("ageSeconds"); // negative: dated in the future
        QTest::addColumn<bool>("fresh");
        QTest::newRow("just written") << 0 << true;
        // With a 900 s window the limit is inclusive: 900 s old is still fresh and 901 s is not.
        QTest::newRow("900 s old") << 900 << true;
        QTest::newRow("901 s old") << 901 << false;
        QTest::newRow("in the future") << -60 << false;
    }

    void freshness()
    {
        QFETCH(int, ageSeconds);
        QFETCH(bool, fresh);
        TempHome home;
        const QString path = home.writeFile(QStringLiteral("c/A.json"), "{}");
        const QDateTime now = QDateTime::currentDateTime();
        // Age 900 sets the time 900 s before `now`; age -60 sets it 60 s after. The same `now`
        // goes to the read, so elapsed test time cannot shift the result.
        setModified(path, now.addSecs(-ageSeconds));
        QCOMPARE(readFreshReplyCacheFile(path, now, 900).has_value(), fresh);
    }

    void missingOrUnreadable()
    {
        TempHome home;
        const QDateTime now = QDateTime::currentDateTime();
        QVERIFY(!readFreshReplyCacheFile(home.path() + QStringLiteral("/nothing.json"), now, 900));
        // A directory where the file should be is no cached reply.
        QDir(home.path()).mkpath(QStringLiteral("dir.json"));
        // Both reads must give an empty optional: one for a path that does not exist, one for a
        // directory.
        QVERIFY(!readFreshReplyCacheFile(home.path() + QStringLiteral("/dir.json"), now, 900));
    }

    void failedWriteKeepsTheEarlierFile()
    {
        TempHome home;
        const QString path = home.writeFile(QStringLiteral("c/A.json"), "earlier");
        // Read and execute without write on the directory means no entry can be created or
        // replaced in it.
        QFile::setPermissions(home.path() + QStringLiteral("/c"),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const bool written = writeReplyCacheFile(path, "later");
        // Write permission is restored before any check, so an early return from a failed QCOMPARE
        // still leaves TempHome able to remove the directory.
        QFile::setPermissions(home.path() + QStringLiteral("/c"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (written)
            QSKIP("the directory stayed writable (running as root?)");
        // A refused write must leave the earlier bytes in place.
        QCOMPARE(TempHome::readFile(path), QByteArray("earlier"));
        // No temporary file is left behind beside it.
        QCOMPARE(QDir(home.path() + QStringLiteral("/c")).entryList(QDir::Files), QStringList{"A.json"});
    }

    void writeWhereADirectoryCannotBeMade()
    {
        TempHome home;
        home.writeFile(QStringLiteral("blocker"), "a file, not a directory");
        // A regular file named "blocker" stands where a directory is needed, so the write cannot
        // create its parents and must report false.
        QVERIFY(!writeReplyCacheFile(home.path() + QStringLiteral("/blocker/alpha_vantage/A.json"), "{}"));
    }

    void cachedQuote_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("change"); // NaN: not a number
        QTest::addColumn<double>("open");
        QTest::addColumn<double>("volume");

        // NaN in the change column means "no usable change percent"; since NaN never equals
        // itself, the test compares it by isnan.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("complete") << globalQuote("\"02. open\":\"10\",\"03. high\":\"12\",\"04. low\":\"9\","
                                                 "\"05. price\":\"11.5\",\"06. volume\":\"1000\","
                                                 "\"10. change percent\":\"1.2345%\"")
                                  << true << 11.5 << 1.2345 << 10.0 << 1000.0;
        QTest::newRow("negative change")
            << globalQuote("\"05. price\":\"2\",\"10. change percent\":\"-0.5%\"") << true << 2.0 << -0.5
            << 0.0 << 0.0;
        QTest::newRow("change unreadable")
            << globalQuote("\"05. price\":\"2\",\"10. change percent\":\"n/a\"") << true << 2.0 << nan << 0.0
            << 0.0;
        QTest::newRow("change missing")
            << globalQuote("\"05. price\":\"2\"") << true << 2.0 << nan << 0.0 << 0.0;
        QTest::newRow("unreadable open reads 0")
            << globalQuote("\"02. open\":\"x\",\"05. price\":\"2\"") << true << 2.0 << nan << 0.0 << 0.0;
        // A quote is usable only with a price that is present, finite and not zero; a failed open
        // reads as 0 and does not block the quote. In the "complete" row the trailing '%' is
        // dropped, so "1.2345%" reads as 1.2345.
        QTest::newRow("price 0") << globalQuote("\"05. price\":\"0\"") << false << 0.0 << nan << 0.0 << 0.0;
        QTest::newRow("price missing")
            << globalQuote("\"02. open\":\"3\"") << false << 0.0 << nan << 0.0 << 0.0;
        QTest::newRow("price not finite")
            << globalQuote("\"05. price\":\"inf\"") << false << 0.0 << nan << 0.0 << 0.0;
        QTest::newRow("empty Global Quote") << globalQuote("") << false << 0.0 << nan << 0.0 << 0.0;
        QTest::newRow("not JSON") << QByteArray("garbage") << false << 0.0 << nan << 0.0 << 0.0;
    }

    void cachedQuote()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, usable);
        QFETCH(double, price);
        QFETCH(double, change);
        QFETCH(double, open);
        QFETCH(double, volume);

        const std::optional<CachedAlphaVantageQuote> quote = readAlphaVantageCachedQuote(body);
        QCOMPARE(quote.has_value(), usable);
        if (!usable)
            return;
        QCOMPARE(quote->price, price);
        // NaN-ness is compared first, and the values only when a number is expected.
        QCOMPARE(std::isnan(quote->changePercent), std::isnan(change));
        if (!std::isnan(change))
            QCOMPARE(quote->changePercent, change);
        QCOMPARE(quote->open, open);
        QCOMPARE(quote->volume, volume);
    }

    // A cached reply without a volume shows none, as the live one would, not a 0.
    void cachedQuoteTellsAMissingVolume()
    {
        // volumeSent tells an absent volume apart from a sent "0": the first body must clear it,
        // the second must set it with volume 0.
        const std::optional<CachedAlphaVantageQuote> without =
            readAlphaVantageCachedQuote(globalQuote("\"05. price\":\"2\""));
        QVERIFY(without && !without->volumeSent);
        const std::optional<CachedAlphaVantageQuote> zero =
            readAlphaVantageCachedQuote(globalQuote("\"05. price\":\"2\",\"06. volume\":\"0\""));
        QVERIFY(zero && zero->volumeSent && zero->volume == 0.0);
    }

    // Runs against a recorded reply only when a real data directory is configured; otherwise it is
    // skipped, not failed.
    void recordedGlobalQuote()
    {
        if (realDataDirectory().isEmpty())
            QSKIP("no recorded replies");
        const QByteArray body = TempHome::readFile(
            realDataDirectory() + QStringLiteral("/alphavantage/global_quote_MSFT_2018-10-05_fixture.json"));
        const std::optional<CachedAlphaVantageQuote> quote = readAlphaVantageCachedQuote(body);
        QVERIFY(quote);
        QCOMPARE(quote->price, 112.13);
        QCOMPARE(quote->changePercent, -0.5852);
        QCOMPARE(quote->open, 112.63);
        QCOMPARE(quote->volume, 29062853.0);
        QVERIFY(quote->volumeSent);
        // value_or(0) makes a missing trading day fail the comparison rather than throw.
        QCOMPARE(quote->tradingDay.value_or(0), qint64(1538697600)); // 2018-10-05 00:00 UTC
    }
};

MVX_TEST_MAIN(TestReplyCache)
#include "test_reply_cache.moc"
