/*
 * Tests how MainWindow turns quote samples into per-symbol candles in candlesBySymbol, and how
 * chartIntervalAndRange picks a request interval and range. Each case builds a MainWindow under a
 * TempHome and sets its members directly: candleClock for the time samples are stamped with,
 * candleTimeframeBySymbol for the history a series holds, and chartTimeframeCombo or
 * settings.chartTimeframe for the timeframe. These are set before recordQuoteSample is called. The
 * resulting series is then compared with makeCandle fixtures.
 */
#include "shell/main_window.h"
#include "tests/chart/candle_fixtures.h"
#include "tests/support/test_main.h"

#include <QComboBox>
#include <QDateTime>
#include <QSignalBlocker>

class TestMainWindowCandles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void quoteSamplesGoToTheSymbolsList()
    {
        TempHome home;
        MainWindow window;
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        // Both samples within one second of the clock: on a minute's edge the second would open a bar.
        window.candleClock = [before]() { return before; };
        window.recordQuoteSample(QStringLiteral("PETR4"), 30.0, 31.0, 29.5, 30.5, 1000.0);
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        const CandleList first = window.candlesBySymbol.value(QStringLiteral("PETR4"));
        QCOMPARE(first.size(), 1);
        // The clock is pinned to `before`, so the first bar's time must lie between the two real
        // clock reads around the call.
        QVERIFY(first.first().time >= before && first.first().time <= after);
        MVX_COMPARE_CANDLES(first, (CandleList{makeCandle(first.first().time, 30, 31, 29.5, 30.5, 1000)}));

        // Open, high, low and volume are zero here, and the expected bar shows they are not taken.
        // Open 30, low 29.5 and volume 1000 stay, while the price 32 becomes both the close and
        // the new high.
        window.recordQuoteSample(QStringLiteral("PETR4"), 0, 0, 0, 32.0, 0);
        MVX_COMPARE_CANDLES(window.candlesBySymbol.value(QStringLiteral("PETR4")),
                            (CandleList{makeCandle(first.first().time, 30, 32, 29.5, 32, 1000)}));
        // The sample leaves no entry for any other symbol.
        QCOMPARE(window.candlesBySymbol.size(), 1);
    }

    // A quote carries the day's (or 24 hours') volume: it belongs only in the bar the quotes built, which
    // holds no history's timeframe. A history's only bar keeps its own volume.
    void quoteVolumeGoesOnlyIntoTheQuoteBuiltBar_data()
    {
        QTest::addColumn<QString>("heldTimeframe"); // empty: no history held
        QTest::addColumn<CandleList>("before");
        QTest::addColumn<CandleList>("after");
        // A history bar at time 100 with high 6, low 4 and volume 50. The older bar at 40 must
        // come through unchanged.
        const Candle bar = makeCandle(100, 5, 6, 4, 5, 50);
        const Candle older = makeCandle(40, 1, 2, 1, 2, 7);
        // The sample: open 5, day high 68, day low 1, price 5.5, day volume 1e6.
        QTest::newRow("one-bar 1m history")
            << "1m" << CandleList{bar} << CandleList{makeCandle(100, 5, 6, 4, 5.5, 50)};
        // On intraday timeframes only the close moves, to 5.5. On 1d and 1mo the bar also takes
        // the sample's day high 68 and low 1. In every row with a history the volume stays 50.
        QTest::newRow("one-bar 1h history")
            << "1h" << CandleList{bar} << CandleList{makeCandle(100, 5, 6, 4, 5.5, 50)};
        QTest::newRow("one-bar daily history")
            << "1d" << CandleList{bar} << CandleList{makeCandle(100, 5, 68, 1, 5.5, 50)};
        QTest::newRow("one-bar monthly history")
            << "1mo" << CandleList{bar} << CandleList{makeCandle(100, 5, 68, 1, 5.5, 50)};
        // No held timeframe: the bar counts as built by quotes, so it takes the day volume 1e6.
        QTest::newRow("quote-built bar")
            << "" << CandleList{bar} << CandleList{makeCandle(100, 5, 68, 1, 5.5, 1e6)};
        QTest::newRow("multi-bar 1m history")
            << "1m" << CandleList{older, bar} << CandleList{older, makeCandle(100, 5, 6, 4, 5.5, 50)};
        QTest::newRow("multi-bar daily history")
            << "1d" << CandleList{older, bar} << CandleList{older, makeCandle(100, 5, 68, 1, 5.5, 50)};
    }

    void quoteVolumeGoesOnlyIntoTheQuoteBuiltBar()
    {
        QFETCH(QString, heldTimeframe);
        QFETCH(CandleList, before);
        QFETCH(CandleList, after);
        TempHome home;
        MainWindow window;
        const QString symbol = QStringLiteral("NEWUSDT");
        window.candlesBySymbol.insert(symbol, before);
        // The sample arrives while the last bar's period runs: a later one would open a bar of its own.
        window.candleClock = []() { return qint64(100); };
        // An empty column leaves candleTimeframeBySymbol without the symbol.
        if (!heldTimeframe.isEmpty())
            window.candleTimeframeBySymbol.insert(symbol, heldTimeframe);
        window.recordQuoteSample(symbol, 5, 68, 1, 5.5, 1e6);
        MVX_COMPARE_CANDLES(window.candlesBySymbol.value(symbol), after);
    }

    // Quotes without history build their own series: a quote past the bar's minute opens the next one
    // from its price alone, and that minute's bar never takes the quote's whole-day range or volume.
    void quotesOpenTheBarOfTheirPeriod_data()
    {
        QTest::addColumn<QString>("timeframe");
        QTest::addColumn<qint64>("period");
        QTest::addColumn<bool>("takesDayRange");
        QTest::newRow("1m") << "1m" << qint64(60) << false;
        QTest::newRow("4h") << "4h" << qint64(4 * 3600) << false;
        QTest::newRow("1d") << "1d" << qint64(86400) << true;
    }

    void quotesOpenTheBarOfTheirPeriod()
    {
        QFETCH(QString, timeframe);
        QFETCH(qint64, period);
        QFETCH(bool, takesDayRange);
        TempHome home;
        MainWindow window;
        {
            // Only the word matters here, not the refresh a change asks for.
            const QSignalBlocker quiet(window.chartTimeframeCombo);
            window.chartTimeframeCombo->setCurrentText(timeframe);
        }
        const QString symbol = QStringLiteral("PETR4.SA");
        // Worked case for 1m: the first bar is stamped at start, 1781481627, as the clock gives
        // it. The second is stamped at 1781481600 + 60, the start of its period.
        const qint64 start = 1781481600 + 27; // 27 s into 15 June 2026, UTC
        qint64 now = start;
        window.candleClock = [&now]() { return now; };
        window.recordQuoteSample(symbol, 30, 40, 20, 31, 1e6);
        // One period later the clock lies past the first bar's period, so the next sample opens a
        // new bar.
        now = start + period;
        window.recordQuoteSample(symbol, 30, 40, 20, 32, 2e6);
        // The second bar opens at 32, from the applied price rather than the sample.
        window.applyPriceToLastCandle(symbol, 32);
        window.recordQuoteSample(symbol, 30, 40, 20, 33, 3e6);
        // For 1d the second bar takes the sample's range 40/20. For 1m and 4h it spans only the
        // prices 32 and 33. Either way its volume is 0, while the first bar keeps 1e6.
        const Candle second = takesDayRange ? makeCandle(1781481600 + period, 32, 40, 20, 33, 0)
                                            : makeCandle(1781481600 + period, 32, 33, 32, 33, 0);
        MVX_COMPARE_CANDLES(window.candlesBySymbol.value(symbol),
                            (CandleList{makeCandle(start, 30, 40, 20, 31, 1e6), second}));
    }

    void rejectedSampleLeavesNoEntry_data()
    {
        QTest::addColumn<double>("price");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -1.0;
        QTest::newRow("NaN") << kNaN;
        QTest::newRow("infinite") << kInf;
    }

    void rejectedSampleLeavesNoEntry()
    {
        QFETCH(double, price);
        TempHome home;
        MainWindow window;
        window.recordQuoteSample(QStringLiteral("AAPL"), 1, 1, 1, price, 1);
        // A rejected price creates no entry at all, not even an empty series.
        QVERIFY(!window.candlesBySymbol.contains(QStringLiteral("AAPL")));
    }

    void intervalFollowsTheTimeframeBox()
    {
        TempHome home;
        MainWindow window;
        auto *combo = new QComboBox(&window);
        combo->addItems({QStringLiteral("1m"), QStringLiteral("4h"), QStringLiteral("1d")});
        combo->setCurrentText(QStringLiteral("4h"));
        QComboBox *const previous = window.chartTimeframeCombo;
        // The window's box is swapped for one this case controls. It wins over the stored 1d: 4h
        // asks for 1h bars over 3mo, and 1m for 1m over 1d.
        window.chartTimeframeCombo = combo;
        window.settings.chartTimeframe = QStringLiteral("1d");
        QCOMPARE(window.chartIntervalAndRange(), qMakePair(QStringLiteral("1h"), QStringLiteral("3mo")));
        combo->setCurrentText(QStringLiteral("1m"));
        QCOMPARE(window.chartIntervalAndRange(), qMakePair(QStringLiteral("1m"), QStringLiteral("1d")));
        // The box made here is a child of the window, so the window deletes it. Only the pointer
        // is put back.
        window.chartTimeframeCombo = previous;
    }

    void intervalFallsBackToTheStoredTimeframe()
    {
        TempHome home;
        MainWindow window;
        QComboBox *const previous = window.chartTimeframeCombo;
        // With no box, the stored timeframe decides: 1d gives a 1y range, and 1mo gives 5y.
        window.chartTimeframeCombo = nullptr;
        window.settings.chartTimeframe = QStringLiteral("1d");
        QCOMPARE(window.chartIntervalAndRange(), qMakePair(QStringLiteral("1d"), QStringLiteral("1y")));
        window.settings.chartTimeframe = QStringLiteral("1mo");
        QCOMPARE(window.chartIntervalAndRange(), qMakePair(QStringLiteral("1mo"), QStringLiteral("5y")));
        window.chartTimeframeCombo = previous;
    }
};

MVX_TEST_MAIN(TestMainWindowCandles)
#include "test_main_window_candles.moc"
