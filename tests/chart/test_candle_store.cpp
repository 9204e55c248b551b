/*
 * Table-driven Qt tests pin down the candle-store helpers a chart relies on. They cover mapping a
 * timeframe word to a request interval, range and Binance kline interval, folding polled quotes
 * and live prices into the last candle, and deciding when a live price opens a new bar. They also
 * cover merging hourly candles into longer ones, parsing kline replies and choosing the zone bar
 * labels are read in. Each slot pair follows the QtTest pattern: the _data slot adds columns and
 * named rows, and the matching slot fetches one row, runs the helper on a copy of the input and
 * compares with MVX_COMPARE_CANDLES or QCOMPARE. The constants in the anonymous namespace are
 * shared by many rows, so changing one moves many expectations at once.
 */
#include "chart/candle_store.h"
#include "tests/chart/candle_fixtures.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFile>

#include <optional>

namespace {
// 2023-11-15 00:00:00 UTC, a multiple of four hours since the epoch.
constexpr qint64 kMidnight = 1700006400;
// Seconds in an hour; rows add multiples of it to midnights, so every time here is in seconds
// unless a row multiplies it by 1000.
constexpr qint64 kHour = 3600;
// The clock handed to helpers as now; every candle a helper creates from nothing is expected to
// carry this time.
constexpr qint64 kNow = 1700000000;

// Reference last bar at time 100 with open 5, high 6, low 4, close 5 and volume 50, by the
// argument order the expected rows share; many rows start from it and read their expected high or
// low against 6 and 4.
const Candle kLast = makeCandle(100, 5.0, 6.0, 4.0, 5.0, 50.0);

// Midnights UTC.
constexpr qint64 k15June2026 = 1781481600;
// Month starts for the 1mo rows: k1Feb2028 to k1Mar2028 spans a leap February, and k1Dec2026 to
// k1Jan2027 crosses a year.
constexpr qint64 k1Jan2026 = 1767225600;
constexpr qint64 k1Feb2026 = 1769904000;
constexpr qint64 k1Feb2028 = 1832976000;
constexpr qint64 k29Feb2028 = 1835395200;
constexpr qint64 k1Mar2028 = 1835481600;
constexpr qint64 k1Dec2026 = 1796083200;
constexpr qint64 k1Jan2027 = 1798761600;
// New York springs forward at 07:00 UTC on 8 March 2026 and falls back at 06:00 UTC on 1 November.
constexpr qint64 k8Mar2026 = 1772928000;
constexpr qint64 k1Nov2026 = 1793491200;
// Stands for an empty optional in the tables: rows expect it when no bar opens, and the test maps
// std::nullopt to it with value_or, which works because every real opened time in the rows is
// positive.
constexpr qint64 kNoCandle = -1;
} // namespace

// Registers the enum with Qt's meta-type system so QTest::addColumn<LastBarKind> and QFETCH can
// carry it in a row.
Q_DECLARE_METATYPE(LastBarKind)

class TestCandleStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives, for one timeframe word, the chart request interval and range, the Binance
    // kline interval and whether a bar spans a day.
    void intervalAndRange_data()
    {
        QTest::addColumn<QString>("timeframe");
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("binance");
        QTest::addColumn<bool>("spansDay"); // a quote's day range belongs in the last bar
        QTest::newRow("1m") << "1m"
                            << "1m"
                            << "1d"
                            << "1m" << false;
        QTest::newRow("5m") << "5m"
                            << "5m"
                            << "5d"
                            << "5m" << false;
        QTest::newRow("15m") << "15m"
                             << "15m"
                             << "5d"
                             << "15m" << false;
        QTest::newRow("30m") << "30m"
                             << "30m"
                             << "1mo"
                             << "30m" << false;
        QTest::newRow("1h") << "1h"
                            << "1h"
                            << "3mo"
                            << "1h" << false;
        // 4h has no request interval of its own: history is asked for hourly and merged (see
        // historyForTimeframe), while Binance is asked for 4h directly.
        QTest::newRow("4h asks for hours, Binance for 4h") << "4h"
                                                           << "1h"
                                                           << "3mo"
                                                           << "4h" << false;
        QTest::newRow("1d") << "1d"
                            << "1d"
                            << "1y"
                            << "1d" << true;
        QTest::newRow("1mo is 1M on Binance") << "1mo"
                                              << "1mo"
                                              << "5y"
                                              << "1M" << true;
        // Any word not in the table, whether unknown, in the wrong case or empty, is expected to
        // fall back to monthly bars over five years, reach Binance unchanged and count as spanning
        // a day.
        QTest::newRow("unknown word") << "2h"
                                      << "1mo"
                                      << "5y"
                                      << "2h" << true;
        QTest::newRow("case matters") << "4H"
                                      << "1mo"
                                      << "5y"
                                      << "4H" << true;
        QTest::newRow("empty") << ""
                               << "1mo"
                               << "5y"
                               << "" << true;
    }

    // All three helpers are checked on the same word so the table keeps them in step; a new
    // timeframe needs an answer from each.
    void intervalAndRange()
    {
        QFETCH(QString, timeframe);
        QFETCH(QString, interval);
        QFETCH(QString, range);
        QFETCH(QString, binance);
        const QPair<QString, QString> pair = chartIntervalAndRange(timeframe);
        QCOMPARE(pair.first, interval);
        QCOMPARE(pair.second, range);
        QCOMPARE(binanceKlineInterval(timeframe), binance);
        QFETCH(bool, spansDay);
        QCOMPARE(timeframeBarSpansDay(timeframe), spansDay);
    }

    // A null timeframe means no history is held, and then the last bar is quote-built whatever the
    // word; held words split into intraday (1m up to 4h) and day-spanning, and an empty held word
    // counts as day-spanning, like the fallback in intervalAndRange.
    void lastBarKind_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("timeframe");
        QTest::addColumn<LastBarKind>("kind");
        QTest::newRow("no history held: the quotes built it") << false << "" << LastBarKind::QuoteBuilt;
        QTest::newRow("1m") << true << "1m" << LastBarKind::Intraday;
        QTest::newRow("1h") << true << "1h" << LastBarKind::Intraday;
        QTest::newRow("4h") << true << "4h" << LastBarKind::Intraday;
        QTest::newRow("1d") << true << "1d" << LastBarKind::SpansDay;
        QTest::newRow("1mo") << true << "1mo" << LastBarKind::SpansDay;
        QTest::newRow("empty word held") << true << "" << LastBarKind::SpansDay;
    }

    void lastBarKind()
    {
        QFETCH(bool, held);
        QFETCH(QString, timeframe);
        QFETCH(LastBarKind, kind);
        // Passing the address of the local word or nullptr is how the row's held flag reaches
        // lastBarKindFor.
        QCOMPARE(lastBarKindFor(held ? &timeframe : nullptr), kind);
    }

    // Each row feeds one quote sample into a candle list and names the kind of last bar; the
    // sample's price becomes the close.
    void quoteSample_data()
    {
        QTest::addColumn<CandleList>("before");
        QTest::addColumn<QList<double>>("sample"); // open, high, low, price, volume
        QTest::addColumn<CandleList>("after");
        QTest::addColumn<LastBarKind>("lastBar");

        // With no candle yet, a new one is made at kNow from the sample; a negative volume is
        // stored as 0, and a missing open, high or low falls back to the price.
        QTest::newRow("first candle from price alone, negative volume dropped")
            << CandleList{} << QList<double>{0, 0, 0, 10, -5}
            << CandleList{makeCandle(kNow, 10, 10, 10, 10, 0)} << LastBarKind::QuoteBuilt;
        QTest::newRow("first candle keeps the sample's prices")
            << CandleList{} << QList<double>{9, 11, 8, 10, 100}
            << CandleList{makeCandle(kNow, 9, 11, 8, 10, 100)} << LastBarKind::QuoteBuilt;
        // Worked case: open 9, high 9.5, low 9.25, price 10; the high rises to the price, 10, and
        // the low drops to the open, 9, so the candle covers both.
        QTest::newRow("first candle widened to the price")
            << CandleList{} << QList<double>{9, 9.5, 9.25, 10, 0}
            << CandleList{makeCandle(kNow, 9, 10, 9, 10, 0)} << LastBarKind::QuoteBuilt;
        // Zero and negative high and low count as missing: open 12 and price 10 give high 12 and
        // low 10.
        QTest::newRow("missing high and low come from open and price")
            << CandleList{} << QList<double>{12, 0, -1, 10, 0}
            << CandleList{makeCandle(kNow, 12, 12, 10, 10, 0)} << LastBarKind::QuoteBuilt;
        QTest::newRow("non-finite open, high, low and volume")
            << CandleList{} << QList<double>{kNaN, kInf, kNaN, 10, kNaN}
            << CandleList{makeCandle(kNow, 10, 10, 10, 10, 0)} << LastBarKind::QuoteBuilt;
        // A price that is zero, negative, NaN or infinite leaves the list untouched, empty or not.
        QTest::newRow("zero price ignored")
            << CandleList{} << QList<double>{1, 1, 1, 0, 5} << CandleList{} << LastBarKind::QuoteBuilt;
        QTest::newRow("negative price ignored") << CandleList{kLast} << QList<double>{1, 1, 1, -2, 5}
                                                << CandleList{kLast} << LastBarKind::QuoteBuilt;
        QTest::newRow("NaN price ignored") << CandleList{kLast} << QList<double>{1, 1, 1, kNaN, 5}
                                           << CandleList{kLast} << LastBarKind::QuoteBuilt;
        QTest::newRow("infinite price ignored")
            << CandleList{} << QList<double>{1, 1, 1, kInf, 5} << CandleList{} << LastBarKind::QuoteBuilt;
        // From kLast, the high becomes max(6, 7) = 7, the low stays min(4, 4.5) = 4 and the close
        // takes 6.5, while the bar's time 100 and open 5 stay.
        QTest::newRow("zero volume keeps the last volume, time and open")
            << CandleList{kLast} << QList<double>{5.5, 7, 4.5, 6.5, 0}
            << CandleList{makeCandle(100, 5, 7, 4, 6.5, 50)} << LastBarKind::QuoteBuilt;
        // A positive volume overwrites the bar's volume rather than adding to it: 50 becomes 80.
        QTest::newRow("a volume replaces the last volume")
            << CandleList{kLast} << QList<double>{5.5, 5.5, 3, 4.5, 80}
            << CandleList{makeCandle(100, 5, 6, 3, 4.5, 80)} << LastBarKind::QuoteBuilt;
        // With no high or low in the sample, the price alone stretches the bar: 9 lifts the high
        // from 6 to 9.
        QTest::newRow("price beyond the sample's own high widens the candle")
            << CandleList{kLast} << QList<double>{0, 0, 0, 9, 0}
            << CandleList{makeCandle(100, 5, 9, 4, 9, 50)} << LastBarKind::QuoteBuilt;
        // A day's volume does not belong in the last bar of a history.
        QTest::newRow("only the last candle changes, its volume kept")
            << CandleList{makeCandle(40, 1, 2, 1, 2, 7), kLast} << QList<double>{0, 0, 0, 3, 1000}
            << CandleList{makeCandle(40, 1, 2, 1, 2, 7), makeCandle(100, 5, 6, 3, 3, 50)}
            << LastBarKind::SpansDay;
        // NaN high and low on the last candle are replaced, here both by the sample price 6.
        QTest::newRow("a last candle without high or low takes the sample's")
            << CandleList{makeCandle(100, 5, kNaN, kNaN, 5, 0)} << QList<double>{0, 0, 0, 6, 0}
            << CandleList{makeCandle(100, 5, 6, 6, 6, 0)} << LastBarKind::QuoteBuilt;

        // An intraday bar keeps its own range: the quote's day high and low stay out, the price alone
        // stretches it.
        QTest::newRow("intraday bar: day range kept out")
            << CandleList{kLast} << QList<double>{5, 68, 1, 5.5, 0}
            << CandleList{makeCandle(100, 5, 6, 4, 5.5, 50)} << LastBarKind::Intraday;
        // Worked case: the day's high 68 and low 1 are ignored, and price 6.5 lifts only the high,
        // from 6.
        QTest::newRow("intraday bar: price above the high stretches it")
            << CandleList{kLast} << QList<double>{5, 68, 1, 6.5, 0}
            << CandleList{makeCandle(100, 5, 6.5, 4, 6.5, 50)} << LastBarKind::Intraday;
        QTest::newRow("intraday bar: price below the low stretches it")
            << CandleList{kLast} << QList<double>{5, 68, 1, 3.5, 0}
            << CandleList{makeCandle(100, 5, 6, 3.5, 3.5, 50)} << LastBarKind::Intraday;
        QTest::newRow("intraday bar without high or low takes the price")
            << CandleList{makeCandle(100, 5, kNaN, kNaN, 5, 0)} << QList<double>{5, 68, 1, 6, 0}
            << CandleList{makeCandle(100, 5, 6, 6, 6, 0)} << LastBarKind::Intraday;
        // An empty list gets the sample's full range even for an intraday kind, since there is no
        // bar of its own to keep.
        QTest::newRow("the first candle spans the quote's range whatever the timeframe")
            << CandleList{} << QList<double>{9, 11, 8, 10, 100}
            << CandleList{makeCandle(kNow, 9, 11, 8, 10, 100)} << LastBarKind::Intraday;

        // The quote's volume is the day's: only the bar the quotes built takes it. A history's only bar
        // (a coin listed today, a minute history at the session's start) keeps its own.
        QTest::newRow("quote-built bar takes the day's volume")
            << CandleList{kLast} << QList<double>{5, 6.5, 3.5, 5.5, 1000}
            << CandleList{makeCandle(100, 5, 6.5, 3.5, 5.5, 1000)} << LastBarKind::QuoteBuilt;
        QTest::newRow("one-bar intraday history keeps its volume")
            << CandleList{kLast} << QList<double>{5, 68, 1, 5.5, 1000}
            << CandleList{makeCandle(100, 5, 6, 4, 5.5, 50)} << LastBarKind::Intraday;
        QTest::newRow("one-bar day history takes the range, keeps its volume")
            << CandleList{kLast} << QList<double>{5, 6.5, 3.5, 5.5, 1000}
            << CandleList{makeCandle(100, 5, 6.5, 3.5, 5.5, 50)} << LastBarKind::SpansDay;
        QTest::newRow("multi-bar intraday history keeps its volume")
            << CandleList{makeCandle(40, 1, 2, 1, 2, 7), kLast} << QList<double>{5, 68, 1, 5.5, 1000}
            << CandleList{makeCandle(40, 1, 2, 1, 2, 7), makeCandle(100, 5, 6, 4, 5.5, 50)}
            << LastBarKind::Intraday;
    }

    // Every row records at kNow, so a new first candle is stamped kNow and an existing last bar
    // keeps its own time.
    void quoteSample()
    {
        QFETCH(CandleList, before);
        QFETCH(QList<double>, sample);
        QFETCH(CandleList, after);
        QFETCH(LastBarKind, lastBar);
        CandleList candles = before;
        recordQuoteSample(candles, sample.at(0), sample.at(1), sample.at(2), sample.at(3), sample.at(4), kNow,
                          lastBar);
        MVX_COMPARE_CANDLES(candles, after);
    }

    // Five samples a day apart with prices 6 to 10 all land in kLast: the list stays one bar long
    // at time 100, and high and close end at 10, so recordQuoteSample is expected never to open a
    // bar however much time passes.
    void quoteSampleNeverStartsACandle()
    {
        CandleList candles{kLast};
        for (int i = 1; i <= 5; ++i)
            recordQuoteSample(candles, 0, 0, 0, 5.0 + i, 0, kNow + i * 86400, LastBarKind::QuoteBuilt);
        MVX_COMPARE_CANDLES(candles, (CandleList{makeCandle(100, 5, 10, 4, 10, 50)}));
    }

    // When a live price opens a new bar, and where that bar starts.
    void liveCandleRoll_data()
    {
        QTest::addColumn<qint64>("lastTime");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<QString>("timeframe");
        QTest::addColumn<qint64>("opened"); // kNoCandle: the price stays in the last bar
        // Rows build times from noon UTC on 15 June 2026; a new bar is expected to start at the
        // last timeframe boundary at or before now, so a silent stretch yields one bar, not a
        // backlog: noon plus 4 min 30 s opens one bar at noon plus 4 min.
        const qint64 noon = k15June2026 + 12 * kHour;
        const qint64 minute = 60;
        QTest::newRow("1m, last second of the bar") << noon << noon + 59 << "1m" << kNoCandle;
        QTest::newRow("1m, the next minute") << noon << noon + minute << "1m" << noon + minute;
        QTest::newRow("1m, four silent minutes: one bar, not four")
            << noon << noon + 4 * minute + 30 << "1m" << noon + 4 * minute;
        // A lastTime in milliseconds makes the helper answer in milliseconds while now stays in
        // seconds: noon * 1000 and noon + 61 give (noon + 60) * 1000.
        QTest::newRow("1m in milliseconds stays in milliseconds")
            << noon * 1000 << noon + 61 << "1m" << (noon + minute) * 1000;
        // A bar stamped off the boundary, as a quote-built one may be, still belongs to the minute
        // it lies in: 27 s and 59 s past noon share a bar.
        QTest::newRow("1m, a quote-built bar off the boundary")
            << noon + 27 << noon + 59 << "1m" << kNoCandle;
        QTest::newRow("1m, a quote-built bar's next minute")
            << noon + 27 << noon + minute << "1m" << noon + minute;
        QTest::newRow("5m, inside") << noon + 5 * minute << noon + 10 * minute - 1 << "5m" << kNoCandle;
        QTest::newRow("5m, next") << noon + 5 * minute << noon + 12 * minute << "5m" << noon + 10 * minute;
        QTest::newRow("15m, inside") << noon << noon + 15 * minute - 1 << "15m" << kNoCandle;
        QTest::newRow("15m, next") << noon << noon + 15 * minute << "15m" << noon + 15 * minute;
        QTest::newRow("30m, next") << noon << noon + 44 * minute << "30m" << noon + 30 * minute;
        QTest::newRow("1h, inside") << noon << noon + kHour - 1 << "1h" << kNoCandle;
        QTest::newRow("1h, next") << noon << noon + kHour + 1 << "1h" << noon + kHour;
        // Boundaries come from the clock, not from the last bar's stamp: a bar at 12:30 rolls at
        // 13:00 for 1h.
        QTest::newRow("1h, a half-hour bar's boundary is the hour's")
            << noon + 30 * minute << noon + kHour << "1h" << noon + kHour;
        // Both daylight-saving rows expect plain UTC hours, so New York's clock changes neither
        // skip nor merge an hourly bar.
        QTest::newRow("1h across New York's spring forward")
            << k8Mar2026 + 6 * kHour << k8Mar2026 + 7 * kHour << "1h" << k8Mar2026 + 7 * kHour;
        QTest::newRow("1h across New York's fall back: 01:00 twice, two bars")
            << k1Nov2026 + 5 * kHour << k1Nov2026 + 6 * kHour << "1h" << k1Nov2026 + 6 * kHour;
        // 4h boundaries fall on multiples of four hours in UTC; with lastTime at 08:00 in
        // milliseconds, now 12:00:05 opens a bar at 12:00, also in milliseconds.
        QTest::newRow("4h, inside") << k15June2026 + 8 * kHour << noon - 1 << "4h" << kNoCandle;
        QTest::newRow("4h, on the UTC boundary")
            << (k15June2026 + 8 * kHour) * 1000 << noon + 5 << "4h" << noon * 1000;
        QTest::newRow("1d, last second of the UTC day")
            << k15June2026 << k15June2026 + 24 * kHour - 1 << "1d" << kNoCandle;
        QTest::newRow("1d, UTC midnight")
            << k15June2026 << k15June2026 + 24 * kHour << "1d" << k15June2026 + 24 * kHour;
        // A daily bar stamped at 13:00 rolls at the next UTC midnight: now is 03:00 on 16 June, so
        // the bar opens at k15June2026 plus 24 hours.
        QTest::newRow("1d, a bar stamped at the session's open")
            << k15June2026 + 13 * kHour << k15June2026 + 27 * kHour << "1d" << k15June2026 + 24 * kHour;
        QTest::newRow("1d, three days later: one bar")
            << k15June2026 << k15June2026 + 74 * kHour << "1d" << k15June2026 + 72 * kHour;
        // Months follow the calendar: the last second of January stays in January's bar, and 29
        // February 2028 stays in February's.
        QTest::newRow("1mo, last second of January") << k1Jan2026 << k1Feb2026 - 1 << "1mo" << kNoCandle;
        QTest::newRow("1mo, 1 February") << k1Jan2026 * 1000 << k1Feb2026 << "1mo" << k1Feb2026 * 1000;
        QTest::newRow("1mo, leap day is still February")
            << k1Feb2028 << k29Feb2028 + 12 * kHour << "1mo" << kNoCandle;
        QTest::newRow("1mo, after a leap day") << k1Feb2028 << k1Mar2028 << "1mo" << k1Mar2028;
        // A stamp on 4 February 2028 still rolls on 1 March, one second in.
        QTest::newRow("1mo, a bar stamped mid-month")
            << k1Feb2028 + 3 * 24 * kHour << k1Mar2028 + 1 << "1mo" << k1Mar2028;
        QTest::newRow("1mo, into a new year") << k1Dec2026 << k1Jan2027 << "1mo" << k1Jan2027;
        // A clock behind the last bar and an unknown word such as 1w open nothing, however much
        // time seems to pass.
        QTest::newRow("a clock behind the last bar") << noon << noon - kHour << "1m" << kNoCandle;
        QTest::newRow("a word without a period") << noon << noon + 400 * 24 * kHour << "1w" << kNoCandle;
    }

    // nextLiveCandleTime and openLiveCandle are checked against the same row, so both must agree
    // on when a bar opens.
    void liveCandleRoll()
    {
        QFETCH(qint64, lastTime);
        QFETCH(qint64, now);
        QFETCH(QString, timeframe);
        QFETCH(qint64, opened);
        const std::optional<qint64> start = nextLiveCandleTime(lastTime, now, timeframe);
        QCOMPARE(start.value_or(kNoCandle), opened);

        // The bar it opens holds the price alone, after every bar there was.
        const CandleList before{makeCandle(lastTime - 1, 1, 2, 1, 2, 3),
                                makeCandle(lastTime, 5, 6, 4, 5, 50)};
        // openLiveCandle is expected to return true exactly when nextLiveCandleTime gave a time,
        // and then to append one flat bar at price 7.5 with volume 0 after both kept bars.
        CandleList candles = before;
        QCOMPARE(openLiveCandle(candles, 7.5, now, timeframe), opened != kNoCandle);
        CandleList after = before;
        if (opened != kNoCandle)
            after << makeCandle(opened, 7.5, 7.5, 7.5, 7.5, 0);
        MVX_COMPARE_CANDLES(candles, after);
    }

    // An empty series, or a price that is NaN, zero or infinite, makes openLiveCandle refuse and
    // leave the list as it was.
    void liveCandleNeedsABarAndAPrice_data()
    {
        QTest::addColumn<CandleList>("before");
        QTest::addColumn<double>("price");
        QTest::newRow("empty series") << CandleList{} << 10.0;
        QTest::newRow("NaN price") << CandleList{kLast} << kNaN;
        QTest::newRow("zero price") << CandleList{kLast} << 0.0;
        QTest::newRow("infinite price") << CandleList{kLast} << kInf;
    }

    void liveCandleNeedsABarAndAPrice()
    {
        QFETCH(CandleList, before);
        QFETCH(double, price);
        CandleList candles = before;
        QVERIFY(!openLiveCandle(candles, price, kNow, QStringLiteral("1m")));
        MVX_COMPARE_CANDLES(candles, before);
    }

    // Where a polled quote stands: its own time when it has one, the clock held within its trading day
    // when it names only the day, the clock otherwise; only a timed quote opens a bar while it repeats.
    void polledMoment_data()
    {
        QTest::addColumn<qint64>("marketTime"); // 0: none
        QTest::addColumn<bool>("dayOnly");
        QTest::addColumn<bool>("repeats");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<bool>("opensBar");
        // All rows share the clock 20:00 UTC on 15 June 2026; a day-only quote from a past day is
        // placed at that day's last second (12 June gives 13 June minus one second), and one from
        // a future day at its start.
        const qint64 now = k15June2026 + 20 * kHour;
        QTest::newRow("own time, long before") << k1Jan2026 << false << false << k1Jan2026 << true;
        // A quote with its own time opens a bar even when repeated; today's day-only quote and an
        // untimed quote do not when they repeat.
        QTest::newRow("own time, repeated") << k1Jan2026 << false << true << k1Jan2026 << true;
        QTest::newRow("own time ahead of the clock") << now + kHour << false << false << now + kHour << true;
        QTest::newRow("today, new") << k15June2026 << true << false << now << true;
        QTest::newRow("today, repeated") << k15June2026 << true << true << now << false;
        QTest::newRow("a day gone: its last second")
            << k15June2026 - 3 * 86400 << true << false << k15June2026 - 2 * 86400 - 1 << true;
        QTest::newRow("a day ahead of the clock: its start")
            << k15June2026 + 86400 << true << false << k15June2026 + 86400 << true;
        QTest::newRow("no time, new") << qint64(0) << false << false << now << true;
        QTest::newRow("no time, repeated") << qint64(0) << false << true << now << false;
    }

    void polledMoment()
    {
        QFETCH(qint64, marketTime);
        QFETCH(bool, dayOnly);
        QFETCH(bool, repeats);
        QFETCH(qint64, seconds);
        QFETCH(bool, opensBar);
        // A marketTime of 0 in the table becomes std::nullopt here, so these rows cannot pass 0 as
        // a real time.
        const std::optional<qint64> time = marketTime ? std::optional<qint64>(marketTime) : std::nullopt;
        const QuoteBarMoment moment = polledQuoteMoment(time, dayOnly, repeats, k15June2026 + 20 * kHour);
        QCOMPARE(moment.seconds, seconds);
        QCOMPARE(moment.opensBar, opensBar);
    }

    void quoteRepeats_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::addColumn<CandleList>("candles");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("volume");
        QTest::addColumn<bool>("repeats");
        // The kept quote: 5.0 at a day volume of 50.
        QTest::newRow("same price and volume") << true << CandleList{kLast} << 5.0 << 50.0 << true;
        QTest::newRow("volume moved") << true << CandleList{kLast} << 5.0 << 51.0 << false;
        QTest::newRow("price moved") << true << CandleList{kLast} << 5.5 << 50.0 << false;
        // A NaN volume never equals the kept 50, so the quote counts as new.
        QTest::newRow("NaN volume") << true << CandleList{kLast} << 5.0 << kNaN << false;
        // With no kept quote, only the price is compared, against the last candle's close of 5;
        // the volume 99 plays no part, and an empty series never counts as a repeat.
        QTest::newRow("none kept: the last close") << false << CandleList{kLast} << 5.0 << 99.0 << true;
        QTest::newRow("none kept: another price") << false << CandleList{kLast} << 5.5 << 50.0 << false;
        QTest::newRow("none kept, no series") << false << CandleList{} << 5.0 << 50.0 << false;
    }

    void quoteRepeats()
    {
        QFETCH(bool, kept);
        QFETCH(CandleList, candles);
        QFETCH(double, price);
        QFETCH(double, volume);
        QFETCH(bool, repeats);
        // The kept mark is fixed here at price 5.0 and volume 50.0; rows choose only whether the
        // helper sees it.
        const QuoteMark last{5.0, 50.0};
        QCOMPARE(quoteRepeatsLast(kept ? &last : nullptr, price, volume, candles), repeats);
    }

    // The helper returns nullopt when the volume should be hidden: a zero on the last bar is
    // hidden only when a kept quote sent no volume, a nonzero volume is shown either way, earlier
    // bars never count, and an empty list shows nothing.
    void shownBarVolume_data()
    {
        QTest::addColumn<CandleList>("candles");
        QTest::addColumn<int>("lastQuote"); // 0 none kept, 1 one that sent its volume, 2 one that sent none
        QTest::addColumn<bool>("shown");
        QTest::addColumn<double>("volume");
        const Candle zero{1700000000, 5, 5, 5, 5, 0};
        const Candle counted{1700000000, 5, 5, 5, 5, 1234};
        QTest::newRow("no bar") << CandleList{} << 1 << false << 0.0;
        QTest::newRow("no bar, no quote") << CandleList{} << 0 << false << 0.0;
        QTest::newRow("a 0 no provider sent") << CandleList{zero} << 2 << false << 0.0;
        QTest::newRow("a 0 the provider sent") << CandleList{zero} << 1 << true << 0.0;
        QTest::newRow("a 0 of a history, no quote yet") << CandleList{zero} << 0 << true << 0.0;
        QTest::newRow("a bar's own volume under a quote that sent none")
            << CandleList{zero, counted} << 2 << true << 1234.0;
        QTest::newRow("only the last bar counts") << CandleList{counted, zero} << 2 << false << 0.0;
    }

    void shownBarVolume()
    {
        QFETCH(CandleList, candles);
        QFETCH(int, lastQuote);
        QFETCH(bool, shown);
        QFETCH(double, volume);
        // The third QuoteMark field is true only for lastQuote 1; price 5.0 and volume 0.0 are the
        // same in every row.
        const QuoteMark last{5.0, 0.0, lastQuote == 1};
        // The global qualifier reaches the free function, which the slot of the same name hides
        // inside the class.
        const std::optional<double> result = ::shownBarVolume(candles, lastQuote ? &last : nullptr);
        QCOMPARE(result.has_value(), shown);
        if (shown)
            QCOMPARE(*result, volume);
    }

    // A bar of a day or longer reads by its own UTC date wherever the user is; shorter bars by the
    // user's clock.
    void labelZone_data()
    {
        QTest::addColumn<QString>("timeframe");
        QTest::addColumn<bool>("utc");
        for (const char *word : {"1m", "5m", "15m", "30m", "1h", "4h"})
            QTest::newRow(word) << word << false;
        for (const char *word : {"1d", "1mo"})
            QTest::newRow(word) << word << true;
    }

    void labelZone()
    {
        QFETCH(QString, timeframe);
        QFETCH(bool, utc);
        // A zone away from UTC makes the two possible answers differ; QVERIFY on isValid makes a
        // missing zone entry fail here instead of comparing against an invalid zone.
        const QTimeZone saoPaulo("America/Sao_Paulo");
        QVERIFY(saoPaulo.isValid());
        QCOMPARE(candleLabelZone(timeframe, saoPaulo), utc ? QTimeZone::utc() : saoPaulo);
    }

    // applyPriceToLastCandle acts like a quote sample carrying only a price: it stretches the last
    // bar's high or low to the price, sets the close, keeps time, open and volume, and on an empty
    // list makes a flat candle at kNow.
    void priceIntoLastCandle_data()
    {
        QTest::addColumn<CandleList>("before");
        QTest::addColumn<double>("price");
        QTest::addColumn<CandleList>("after");
        QTest::newRow("empty list gets a flat candle")
            << CandleList{} << 10.0 << CandleList{makeCandle(kNow, 10, 10, 10, 10, 0)};
        QTest::newRow("inside the range")
            << CandleList{kLast} << 5.5 << CandleList{makeCandle(100, 5, 6, 4, 5.5, 50)};
        QTest::newRow("above the high")
            << CandleList{kLast} << 8.0 << CandleList{makeCandle(100, 5, 8, 4, 8, 50)};
        QTest::newRow("below the low")
            << CandleList{kLast} << 3.0 << CandleList{makeCandle(100, 5, 6, 3, 3, 50)};
        QTest::newRow("NaN ignored") << CandleList{kLast} << kNaN << CandleList{kLast};
        QTest::newRow("zero ignored by an empty list") << CandleList{} << 0.0 << CandleList{};
        QTest::newRow("zero ignored by a candle") << CandleList{kLast} << 0.0 << CandleList{kLast};
        QTest::newRow("negative ignored by a candle") << CandleList{kLast} << -3.0 << CandleList{kLast};
        // NaN and infinite high and low are both reset to the price: 7 gives high and low 7 with
        // the close 7.
        QTest::newRow("missing high and low repaired") << CandleList{makeCandle(100, 5, kNaN, kInf, 5, 0)}
                                                       << 7.0 << CandleList{makeCandle(100, 5, 7, 7, 7, 0)};
    }

    void priceIntoLastCandle()
    {
        QFETCH(CandleList, before);
        QFETCH(double, price);
        QFETCH(CandleList, after);
        CandleList candles = before;
        applyPriceToLastCandle(candles, price, kNow);
        MVX_COMPARE_CANDLES(candles, after);
    }

    // Candles are grouped into buckets of hours counted from the epoch; each bucket keeps the
    // first open, the largest high, the smallest low, the last close and the summed volume,
    // stamped with the bucket start in seconds.
    void aggregate_data()
    {
        QTest::addColumn<CandleList>("input");
        QTest::addColumn<int>("hours");
        QTest::addColumn<CandleList>("expected");

        // Worked case: the first four hours give open 10, high max(12, 15, 14, 10) = 15, low
        // min(9, 10, 8, 7.5) = 7.5, close 9.5 and volume 100 + 200 + 50 + 25 = 375; the fifth hour
        // starts the next bucket alone.
        const CandleList hourly{makeCandle(kMidnight, 10, 12, 9, 11, 100),
                                makeCandle(kMidnight + kHour, 11, 15, 10, 14, 200),
                                makeCandle(kMidnight + 2 * kHour, 14, 14, 8, 9, 50),
                                makeCandle(kMidnight + 3 * kHour, 9, 10, 7.5, 9.5, 25),
                                makeCandle(kMidnight + 4 * kHour, 9.5, 11, 9, 10.5, 10)};
        const CandleList fourHourly{makeCandle(kMidnight, 10, 15, 7.5, 9.5, 375),
                                    makeCandle(kMidnight + 4 * kHour, 9.5, 11, 9, 10.5, 10)};
        CandleList hourlyMs = hourly;
        for (Candle &candle : hourlyMs)
            candle.time *= 1000;

        QTest::newRow("empty") << CandleList{} << 4 << CandleList{};
        QTest::newRow("five hours into two") << hourly << 4 << fourHourly;
        // Millisecond stamps are recognized and the merged output is in seconds, while 1 hour
        // returns the list as given, milliseconds included.
        QTest::newRow("milliseconds in, seconds out") << hourlyMs << 4 << fourHourly;
        QTest::newRow("one hour leaves milliseconds as they are") << hourlyMs << 1 << hourlyMs;
        // Zero or negative hours are expected to return the input unchanged.
        QTest::newRow("zero hours unchanged") << hourly << 0 << hourly;
        QTest::newRow("negative hours unchanged") << hourly << -4 << hourly;
        // Worked case: all five hours fall in one day bucket, giving close 10.5 and volume 375 +
        // 10 = 385.
        QTest::newRow("a day") << hourly << 24 << CandleList{makeCandle(kMidnight, 10, 15, 7.5, 10.5, 385)};
        QTest::newRow("last second of a bucket and first of the next")
            << CandleList{makeCandle(kMidnight + 4 * kHour - 1, 1, 2, 1, 2, 1),
                          makeCandle(kMidnight + 4 * kHour, 2, 3, 2, 3, 1)}
            << 4
            << CandleList{makeCandle(kMidnight, 1, 2, 1, 2, 1),
                          makeCandle(kMidnight + 4 * kHour, 2, 3, 2, 3, 1)};
        QTest::newRow("stamped with the bucket start, not the first candle")
            << CandleList{makeCandle(kMidnight + 2 * kHour + 30, 4, 5, 3, 4, 2)} << 4
            << CandleList{makeCandle(kMidnight, 4, 5, 3, 4, 2)};
        // Only neighbouring candles merge: one whose bucket was already left starts a new candle,
        // so unsorted input yields repeated bucket stamps.
        QTest::newRow("a bucket met again later is a new candle")
            << CandleList{makeCandle(kMidnight, 1, 1, 1, 1, 1),
                          makeCandle(kMidnight + 4 * kHour, 2, 2, 2, 2, 1),
                          makeCandle(kMidnight + kHour, 3, 3, 3, 3, 1)}
            << 4
            << CandleList{makeCandle(kMidnight, 1, 1, 1, 1, 1),
                          makeCandle(kMidnight + 4 * kHour, 2, 2, 2, 2, 1),
                          makeCandle(kMidnight, 3, 3, 3, 3, 1)};
        // Non-finite fields are left out of each statistic: open is the first finite open 11, high
        // max(12, 14) = 14, low min(10, 8) = 8, close the last finite close 9, volume 200 + 50 =
        // 250.
        QTest::newRow("values that are not finite are skipped")
            << CandleList{makeCandle(kMidnight, kNaN, 12, kNaN, 11, kNaN),
                          makeCandle(kMidnight + kHour, 11, kInf, 10, kNaN, 200),
                          makeCandle(kMidnight + 2 * kHour, 14, 14, 8, 9, 50)}
            << 4 << CandleList{makeCandle(kMidnight, 11, 14, 8, 9, 250)};
    }

    void aggregate()
    {
        QFETCH(CandleList, input);
        QFETCH(int, hours);
        QFETCH(CandleList, expected);
        MVX_COMPARE_CANDLES(aggregateCandlesByHours(input, hours), expected);
    }

    // Five hourly candles from kMidnight become two 4-hour candles only for the exact word 4h; any
    // other word, 4H included, keeps all five.
    void historyForTimeframe_data()
    {
        QTest::addColumn<QString>("timeframe");
        QTest::addColumn<int>("count");
        QTest::newRow("4h merges") << "4h" << 2;
        QTest::newRow("1h keeps") << "1h" << 5;
        QTest::newRow("1d keeps") << "1d" << 5;
        QTest::newRow("4H is not 4h") << "4H" << 5;
    }

    void historyForTimeframe()
    {
        QFETCH(QString, timeframe);
        QFETCH(int, count);
        CandleList hourly;
        for (int i = 0; i < 5; ++i)
            hourly << makeCandle(kMidnight + i * kHour, 1, 1, 1, 1, 1);
        QCOMPARE(historyCandlesForTimeframe(hourly, timeframe).size(), count);
    }

    // Each reply row is an array whose first six items are read as time, open, high, low, close
    // and volume; any later items are ignored.
    void klines_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<CandleList>("expected");
        QTest::newRow("a full row")
            << QByteArray(
                   R"([[1499040000000,"0.01634790","0.80000000","0.01575800","0.01577100","148976.11427815",)"
                   R"(1499644799999,"2434.19055334",308,"1756.87402397","28.46694368","0"]])")
            << CandleList{makeCandle(1499040000000, 0.0163479, 0.8, 0.015758, 0.015771, 148976.11427815)};
        QTest::newRow("exactly six items") << QByteArray(R"([[60,"1","2","0.5","1.5","10"]])")
                                           << CandleList{makeCandle(60, 1, 2, 0.5, 1.5, 10)};
        // Rows with fewer than six items are dropped, not padded.
        QTest::newRow("five-item rows are skipped")
            << QByteArray(R"([[60,"1","2","0.5","1.5"],[120,"2","3","1","2","4"]])")
            << CandleList{makeCandle(120, 2, 3, 1, 2, 4)};
        QTest::newRow("only five-item rows") << QByteArray(R"([[60,"1","2","0.5","1.5"]])") << CandleList{};
        // Prices may come as JSON strings or numbers; a price that can't be read, isn't finite or
        // isn't above zero drops the whole row.
        QTest::newRow("numbers taken as numbers")
            << QByteArray(R"([[60,1,2,0.5,1.5,10]])") << CandleList{makeCandle(60, 1, 2, 0.5, 1.5, 10)};
        QTest::newRow("unreadable prices skip the row")
            << QByteArray(R"([[60,"abc","",null,true,"1"],[120,"2","3","1","2","4"]])")
            << CandleList{makeCandle(120, 2, 3, 1, 2, 4)};
        QTest::newRow("non-finite prices skip the row")
            << QByteArray(R"([[60,"nan","inf","-inf","NaN","1"]])") << CandleList{};
        QTest::newRow("a zero price skips the row")
            << QByteArray(R"([[60,"1","2","0","1.5","1"],[120,"2","3","1","2","4"]])")
            << CandleList{makeCandle(120, 2, 3, 1, 2, 4)};
        QTest::newRow("a negative price skips the row")
            << QByteArray(R"([[60,"1","2","0.5","-1.5","1"]])") << CandleList{};
        // The time must be a JSON number with a positive whole value; a string time, 0, 60.5 and
        // -60 each drop the row.
        QTest::newRow("a time that is not a number skips the row")
            << QByteArray(R"([["60","1","1","1","1","1"]])") << CandleList{};
        QTest::newRow("a zero or fractional time skips the row")
            << QByteArray(R"([[0,"1","1","1","1","1"],[60.5,"1","1","1","1","1"],[-60,"1","1","1","1","1"]])")
            << CandleList{};
        // Unlike prices, an unreadable, negative or infinite volume keeps the row with volume 0.
        QTest::newRow("a bad volume reads 0")
            << QByteArray(
                   R"([[60,"1","1","1","1","x"],[120,"1","1","1","1","-5"],[180,"1","1","1","1","inf"]])")
            << CandleList{makeCandle(60, 1, 1, 1, 1, 0), makeCandle(120, 1, 1, 1, 1, 0),
                          makeCandle(180, 1, 1, 1, 1, 0)};
        // Only arrays inside a top-level array yield candles; other rows are skipped, and an
        // object, a non-JSON body or an empty body gives an empty list.
        QTest::newRow("rows that are not arrays are skipped")
            << QByteArray(R"([7,{"a":1},[60,"1","1","1","1","1"]])")
            << CandleList{makeCandle(60, 1, 1, 1, 1, 1)};
        QTest::newRow("an error object")
            << QByteArray(R"({"code":-1121,"msg":"Invalid symbol."})") << CandleList{};
        QTest::newRow("not JSON") << QByteArray("<html>") << CandleList{};
        QTest::newRow("empty body") << QByteArray() << CandleList{};
        QTest::newRow("empty array") << QByteArray("[]") << CandleList{};
    }

    void klines()
    {
        QFETCH(QByteArray, body);
        QFETCH(CandleList, expected);
        MVX_COMPARE_CANDLES(parseBinanceKlines(body), expected);
    }

    // Reads a stored reply from the directory realDataDirectory names and skips when that name is
    // empty, so it runs only where such data is present.
    void klinesFromRecordedReply()
    {
        const QString dir = realDataDirectory();
        if (dir.isEmpty())
            QSKIP("no recorded replies");
        QFile file(
            QDir(dir).filePath(QStringLiteral("binance/rest_klines_BTCUSDT_1d_testnet_recorded.json")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const CandleList candles = parseBinanceKlines(file.readAll());
        // The count and the first candle's values belong to this stored reply and must change with
        // it; each later candle must lie 86 400 000 ms after the one before, with a positive low
        // no greater than its high.
        QCOMPARE(candles.size(), 13);
        QVERIFY(sameCandle(candles.first(),
                           makeCandle(1780444800000, 67101.71, 76707.8, 802.04, 64463.6, 677.36109)));
        for (qsizetype i = 1; i < candles.size(); ++i) {
            QCOMPARE(candles.at(i).time - candles.at(i - 1).time, qint64(86400000));
            QVERIFY(candles.at(i).low > 0 && candles.at(i).low <= candles.at(i).high);
        }
        // Daily candles in milliseconds become the same days in seconds when merged by 24 hours.
        const CandleList daily = aggregateCandlesByHours(candles, 24);
        // Merging by 24 hours keeps all 13 days and turns the first stamp from milliseconds into
        // seconds.
        QCOMPARE(daily.size(), 13);
        QCOMPARE(daily.first().time, qint64(1780444800));
    }

    // candleDate turns a bar time in seconds or milliseconds into the calendar date at a UTC
    // offset; worked case: two hours after kMidnight at -3 h is 23:00 on 14 November, and three
    // hours after is midnight of the 15th.
    void localDate_data()
    {
        QTest::addColumn<qint64>("time");
        QTest::addColumn<int>("offsetSeconds");
        QTest::addColumn<QDate>("date");
        QTest::newRow("UTC midnight") << kMidnight << 0 << QDate(2023, 11, 15);
        QTest::newRow("one second before, UTC") << kMidnight - 1 << 0 << QDate(2023, 11, 14);
        QTest::newRow("three hours west is still the day before")
            << kMidnight + 2 * kHour << -3 * 3600 << QDate(2023, 11, 14);
        QTest::newRow("three hours west reaches midnight")
            << kMidnight + 3 * kHour << -3 * 3600 << QDate(2023, 11, 15);
        QTest::newRow("milliseconds") << (kMidnight + 3 * kHour) * 1000 << -3 * 3600 << QDate(2023, 11, 15);
        // A positive offset moves the clock ahead: one hour before UTC midnight at +2 h is 01:00
        // on 15 November.
        QTest::newRow("east of UTC turns the day earlier")
            << kMidnight - kHour << 2 * 3600 << QDate(2023, 11, 15);
    }

    void localDate()
    {
        QFETCH(qint64, time);
        QFETCH(int, offsetSeconds);
        QFETCH(QDate, date);
        // QTimeZone(int) builds a zone at a fixed offset from UTC, so no daylight saving enters
        // these rows.
        QCOMPARE(candleDate(time, QTimeZone(offsetSeconds)), date);
    }
};

// Runs the test class through the project's main macro; the moc include after it supplies the
// meta-object code Q_OBJECT needs in a .cpp file.
MVX_TEST_MAIN(TestCandleStore)
#include "test_candle_store.moc"
