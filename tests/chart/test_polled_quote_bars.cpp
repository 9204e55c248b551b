#include "chart/candle_store.h"
#include "tests/providers/quote_road_fixture.h"
#include "tests/support/recorded_replies.h"
#include "tests/support/test_main.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QUrlQuery>

namespace {

using Keys = QMap<QString, QString>;

constexpr qint64 kMinute = 60;
constexpr qint64 kHour = 3600;
constexpr qint64 kDay = 86400;

// A recorded reply with some of its members changed (a JSON object, or the first object of an array).
QByteArray recordedWith(const QString &file, const QJsonObject &changes, const QStringList &removed = {})
{
    const QJsonDocument document = QJsonDocument::fromJson(recordedBody(file));
    QJsonObject object = document.isArray() ? document.array().first().toObject() : document.object();
    for (auto it = changes.begin(); it != changes.end(); ++it)
        object.insert(it.key(), it.value());
    for (const QString &key : removed)
        object.remove(key);
    if (!document.isArray())
        return QJsonDocument(object).toJson();
    QJsonArray array = document.array();
    array.replace(0, object);
    return QJsonDocument(array).toJson();
}

// 12:00 UTC on the first Saturday after `seconds`.
qint64 nextSaturdayNoon(qint64 seconds)
{
    QDate day = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()).date().addDays(1);
    while (day.dayOfWeek() != Qt::Saturday)
        day = day.addDays(1);
    return QDateTime(day, QTime(12, 0), QTimeZone::utc()).toSecsSinceEpoch();
}

// The loopback road with a window clock the test sets, one keyed provider and one watched symbol.
struct PolledRow
{
    QuoteRoad road;
    qint64 now = 0;
    QString symbol;

    PolledRow(const Keys &keys, const QString &watched, const QString &timeframe) : symbol(watched)
    {
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            road.w().setApiKey(it.key(), it.value());
        road.setTimeframe(timeframe);
        road.w().candleClock = [this]() { return now; };
        road.addRow(symbol);
    }

    // One poll at the window's clock `at`, waited for until its price has reached the row.
    bool pollAt(qint64 at)
    {
        now = at;
        const quint64 writes = road.w().quoteRowPriceWrites.value(symbol);
        // Polls are a beat apart for the user: the spacing kept between one key's requests has passed.
        road.w().providerLastRequestMs.clear();
        road.w().pollQuote(symbol);
        // A generous limit: under the sanitizers with every core busy a walk can take seconds.
        return QTest::qWaitFor(
            [&]() {
                return road.w().quoteRowPriceWrites.value(symbol) > writes && !road.walkRunning(symbol);
            },
            30000);
    }

    CandleList series() { return road.w().candlesBySymbol.value(symbol); }
    QString cell(int column) const { return road.cell(symbol, column); }
};

} // namespace

// A quote polled from a keyed provider opens a bar only for the period its own market time falls in.
class TestPolledQuoteBars : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        if (realDataDirectory().isEmpty())
            QSKIP("no recorded replies");
    }

    // After the close the provider keeps answering with the same last trade: all night on 1m, and on
    // the Saturday after on 1d, the row keeps one bar, stamped in its trading day, and the provider's
    // day values.
    void aClosedMarketOpensNoBars_data()
    {
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("timeframe");
        QTest::addColumn<qint64>("firstPoll");
        QTest::addColumn<qint64>("stamp");          // the one bar's time
        QTest::addColumn<QStringList>("dayValues"); // Open, High and Low as the row shows them

        struct Provider
        {
            const char *name;
            Keys keys;
            QString symbol;
            QString path;
            QString file;
            qint64 marketTime; // the reply's own time: a trade's moment, or 00:00 UTC of its day
            bool dayOnly;
            QStringList dayValues;
        };
        const QList<Provider> providers{
            {"Finnhub t",
             {{"finnhub_api_key", "fh-bars-01"}},
             "AAPL",
             RoadPath::finnhub,
             "finnhub/quote_AAPL_docs_sample_no_d_dp.json",
             1582641000,
             false,
             {"261.0700", "263.3100", "260.6800"}},
            {"FMP timestamp",
             {{"financial_modeling_prep_api_key", "fmp-bars-01"}},
             "AAPL",
             RoadPath::fmp("AAPL"),
             "fmp/v3_quote_AAPL_legacy_docs_example.json",
             1677790773,
             false,
             {"144.3800", "146.7100", "143.9000"}},
            {"Twelve Data day",
             {{"twelvedata_api_key", "td-bars-01"}},
             "AAPL",
             RoadPath::twelve,
             "twelvedata/quote_AAPL_docs_example.json",
             1631750400,
             true,
             {"148.4400", "148.9684", "147.2210"}},
            {"Alpha Vantage day",
             {{"alpha_vantage_api_key", "AVBARS1234567890"}},
             "MSFT",
             RoadPath::alpha,
             "alphavantage/global_quote_MSFT_2018-10-05_fixture.json",
             1538697600,
             true,
             {"112.6300", "113.1700", "110.6400"}},
        };
        for (const Provider &p : providers) {
            // A trade's time is polled half an hour later; a trading day at 21:00 UTC, after the US close.
            const qint64 firstPoll = p.dayOnly ? p.marketTime + 21 * kHour : p.marketTime + 30 * kMinute;
            const qint64 stamp = p.dayOnly ? firstPoll : p.marketTime;
            for (const char *timeframe : {"1m", "1d"})
                QTest::addRow("%s, %s", p.name, timeframe)
                    << p.keys << p.symbol << p.path << p.file << QString::fromLatin1(timeframe) << firstPoll
                    << stamp << p.dayValues;
            // The terminal started on the Saturday: the first bar is still the trading day's.
            QTest::addRow("%s, 1d from Saturday", p.name)
                << p.keys << p.symbol << p.path << p.file << QStringLiteral("1d")
                << nextSaturdayNoon(firstPoll) << (p.dayOnly ? p.marketTime + kDay - 1 : p.marketTime)
                << p.dayValues;
        }
    }

    void aClosedMarketOpensNoBars()
    {
        QFETCH(Keys, keys);
        QFETCH(QString, symbol);
        QFETCH(QString, path);
        QFETCH(QString, file);
        QFETCH(QString, timeframe);
        QFETCH(qint64, firstPoll);
        QFETCH(qint64, stamp);
        QFETCH(QStringList, dayValues);

        PolledRow row(keys, symbol, timeframe);
        row.road.server.setReply(path, recordedReply(file));
        const QList<qint64> polls =
            timeframe == QLatin1String("1m")
                ? QList<qint64>{firstPoll,
                                firstPoll + kMinute,
                                firstPoll + 2 * kMinute,
                                firstPoll + kHour,
                                firstPoll + 6 * kHour,
                                firstPoll + 12 * kHour,
                                firstPoll + 17 * kHour}
                : QList<qint64>{firstPoll, nextSaturdayNoon(firstPoll), nextSaturdayNoon(firstPoll) + kDay};
        for (qint64 at : polls) {
            QVERIFY(row.pollAt(at));
            const CandleList series = row.series();
            QCOMPARE(series.size(), 1);
            QCOMPARE(series.first().time, stamp);
            QCOMPARE(row.cell(QuoteColumnOpen), dayValues.at(0));
            QCOMPARE(row.cell(QuoteColumnHigh), dayValues.at(1));
            QCOMPARE(row.cell(QuoteColumnLow), dayValues.at(2));
        }
        QVERIFY(
            QDateTime::fromSecsSinceEpoch(row.series().first().time, QTimeZone::utc()).date().dayOfWeek() <
            Qt::Saturday);
    }

    // While the market trades, a quote whose time has left the last bar's period opens the bar of the
    // period its own time falls in, not the clock's; a repeated answer changes nothing.
    void aQuoteOpensTheBarOfItsOwnTime()
    {
        PolledRow row({{"finnhub_api_key", "fh-bars-02"}}, QStringLiteral("AAPL"), QStringLiteral("1m"));
        const QString file = QStringLiteral("finnhub/quote_AAPL_docs_sample_no_d_dp.json");
        const qint64 open = 1582641000; // the recorded "t", 14:30:00 UTC
        row.road.server.setReply(RoadPath::finnhub, recordedReply(file));
        QVERIFY(row.pollAt(open + 20));
        QCOMPARE(row.series().size(), 1);

        // A delayed answer: the trade at 14:33:20 arrives with the clock at 14:40.
        row.road.server.setReply(RoadPath::finnhub,
                                 FakeReply::json(recordedWith(file, {{"c", 262.5}, {"t", open + 200}})));
        QVERIFY(row.pollAt(open + 10 * kMinute));
        CandleList series = row.series();
        QCOMPARE(series.size(), 2);
        QCOMPARE(series.last().time, open + 3 * kMinute);
        QCOMPARE(series.last().open, 262.5);
        QCOMPARE(series.last().close, 262.5);

        // The same answer again, a quarter of an hour later, and an older one: no bar, nothing moves.
        QVERIFY(row.pollAt(open + 25 * kMinute));
        row.road.server.setReply(RoadPath::finnhub,
                                 FakeReply::json(recordedWith(file, {{"c", 262.0}, {"t", open + 100}})));
        QVERIFY(row.pollAt(open + 26 * kMinute));
        series = row.series();
        QCOMPARE(series.size(), 2);
        QCOMPARE(series.last().time, open + 3 * kMinute);
        QCOMPARE(series.last().close, 262.0);
    }

    // A quote without a time of its own opens a bar only when its price or its day volume has moved.
    void aQuoteWithoutTimeOpensABarOnlyWhenItMoves()
    {
        PolledRow row({{"financial_modeling_prep_api_key", "fmp-bars-02"}}, QStringLiteral("AAPL"),
                      QStringLiteral("1m"));
        const QString file = QStringLiteral("fmp/v3_quote_AAPL_legacy_docs_example.json");
        const auto answer = [&](double price, double volume) {
            row.road.server.setReply(RoadPath::fmp("AAPL"), FakeReply::json(recordedWith(
                                                                file, {{"price", price}, {"volume", volume}},
                                                                {QStringLiteral("timestamp")})));
        };
        const qint64 start = 1781481600 + 14 * kHour + 31 * kMinute; // 15 June 2026, 14:31 UTC
        answer(145.775, 42478176);
        QVERIFY(row.pollAt(start));
        QVERIFY(row.pollAt(start + kMinute));
        QCOMPARE(row.series().size(), 1);
        QCOMPARE(row.series().first().time, start);

        answer(145.775, 42479000); // trades at the same price
        QVERIFY(row.pollAt(start + 2 * kMinute));
        QCOMPARE(row.series().size(), 2);
        QCOMPARE(row.series().last().time, start + 2 * kMinute);
        QVERIFY(row.pollAt(start + 3 * kMinute));
        QCOMPARE(row.series().size(), 2);

        answer(146.0, 42479000);
        QVERIFY(row.pollAt(start + 4 * kMinute));
        QCOMPARE(row.series().size(), 3);
        QCOMPARE(row.series().last().time, start + 4 * kMinute);
        QCOMPARE(row.series().last().close, 146.0);
    }

    // Yahoo answers a closed session's 1m chart with its price and no bars, as quote and as history alike:
    // that price stands at its market time, so polls and history requests all weekend open no bar.
    void aReplyWithoutBarsStandsAtItsMarketTime()
    {
        PolledRow row({}, QStringLiteral("AAPL"), QStringLiteral("1m"));
        row.road.server.setReply(RoadPath::yahoo("AAPL"),
                                 recordedReply("yahoo/chart_AAPL_1m_weekend_empty_quote.json"));
        const qint64 marketTime = 1739998801; // its "regularMarketTime"
        QVERIFY(row.pollAt(nextSaturdayNoon(marketTime)));
        QCOMPARE(row.series().size(), 1);
        row.road.w().quoteTable->setCurrentCell(row.road.w().findSymbolRow(row.symbol), 0);
        for (qint64 at : {nextSaturdayNoon(marketTime) + kHour, nextSaturdayNoon(marketTime) + kDay}) {
            row.now = at;
            const int asked = int(row.road.server.requests().size());
            row.road.w().refreshSymbolQuote(row.symbol); // the quote and the history, as Refresh asks
            QTRY_VERIFY(row.road.server.requests().size() >= asked + 2 && !row.road.walkRunning(row.symbol) &&
                        row.road.unfinishedRequests() == 0);
        }
        QCOMPARE(row.series().size(), 1);
        QCOMPARE(row.series().first().time, marketTime);
    }

    // With a keyed provider the quotes bring no history: selecting such a row, or switching the
    // timeframe, asks for its history as Refresh does, and the averages read from it.
    void aQuoteBuiltSeriesGetsItsHistory()
    {
        PolledRow row({{"finnhub_api_key", "fh-bars-03"}}, QStringLiteral("MSFT"), QStringLiteral("1d"));
        row.road.addRow(QStringLiteral("AAPL"));
        row.road.w().quoteTable->setCurrentCell(row.road.w().findSymbolRow(QStringLiteral("AAPL")), 0);
        row.road.server.setReply(RoadPath::finnhub,
                                 recordedReply("finnhub/quote_AAPL_docs_sample_no_d_dp.json"));
        row.road.server.setReply(RoadPath::yahoo("MSFT"),
                                 recordedReply("yahoo/chart_AAPL_range_6mo_1d_with_dividends_raw.json"));
        QVERIFY(row.pollAt(1582641000 + kHour));
        QCOMPARE(row.series().size(), 1);
        QCOMPARE(row.cell(QuoteColumnSma), QStringLiteral("--"));

        const auto historyAsked = [&](const QString &interval) {
            for (const RecordedRequest &request : row.road.server.requests()) {
                if (request.path == RoadPath::yahoo("MSFT") &&
                    QUrlQuery(request.query).queryItemValue(QStringLiteral("interval")) == interval)
                    return true;
            }
            return false;
        };
        row.road.w().quoteTable->setCurrentCell(row.road.w().findSymbolRow(QStringLiteral("MSFT")), 0);
        QCOMPARE(row.road.w().selectedSymbol(), QStringLiteral("MSFT"));
        QTRY_VERIFY(historyAsked(QStringLiteral("1d")));
        QTRY_VERIFY(row.series().size() > 100);
        QVERIFY(row.cell(QuoteColumnSma) != QStringLiteral("--"));
        QVERIFY(row.cell(QuoteColumnVwap) != QStringLiteral("--"));

        // A series that holds its history is not asked for again on selection.
        row.road.w().quoteTable->setCurrentCell(row.road.w().findSymbolRow(QStringLiteral("AAPL")), 0);
        QTRY_VERIFY(!row.road.walkRunning(QStringLiteral("AAPL")) && row.road.unfinishedRequests() == 0);
        row.road.server.clearRequests();
        row.road.w().quoteTable->setCurrentCell(row.road.w().findSymbolRow(QStringLiteral("MSFT")), 0);
        QTRY_VERIFY(!row.road.walkRunning(QStringLiteral("MSFT")) && row.road.unfinishedRequests() == 0);
        QVERIFY(!historyAsked(QStringLiteral("1d")));

        // Another timeframe: its history is asked for at once.
        row.road.w().chartTimeframeCombo->setCurrentText(QStringLiteral("1h"));
        QTRY_VERIFY(historyAsked(QStringLiteral("1h")));
    }
};

MVX_TEST_MAIN(TestPolledQuoteBars)
#include "test_polled_quote_bars.moc"
