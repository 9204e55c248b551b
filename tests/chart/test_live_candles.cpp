#include "tests/support/painted_texts.h"
#include "tests/support/test_main.h"
#include "tests/support/ticker_window.h"

#include "chart/price_chart.h"
#include "watchlist/quote_columns.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QProcess>
#include <QTableWidget>

#include <functional>

namespace {
constexpr qint64 kHour = 3600;
constexpr qint64 kDay = 86400;
constexpr qint64 k15June2026 = 1781481600; // 00:00 UTC
const QString kCoin = QStringLiteral("BTCUSDT");
// Set in the environment of the child runs that read the chart in one time zone.
const char *const kZoneChild = "LIVE_CANDLES_ZONE_CHILD";

// A Binance klines body: one row per open time (seconds, sent as milliseconds as Binance does).
QByteArray klinesBody(const QList<qint64> &openTimes, double close)
{
    QByteArray rows;
    for (qint64 time : openTimes) {
        const QByteArray price = QByteArray::number(close, 'f', 2);
        rows += (rows.isEmpty() ? "" : ",") + QByteArray("[") + QByteArray::number(time * 1000) + ",\"" + price +
                "\",\"" + QByteArray::number(close + 10, 'f', 2) + "\",\"" + QByteArray::number(close - 10, 'f', 2) +
                "\",\"" + price + "\",\"12.5\"," + QByteArray::number(time * 1000 + 59999) + "]";
    }
    return "[" + rows + "]";
}

// The default window with its coins on a loopback ticker, BTCUSDT selected, its history the klines
// the loopback host answers for `timeframe`, and the clock live prices are stamped with in the test's
// hands.
struct LiveChart
{
    TickerWindow live;
    MainWindow &window = live.window;
    qint64 now = 0;

    explicit LiveChart(const QByteArray &klines)
    {
        live.services.server().setReply(QStringLiteral("/api/v3/klines"), FakeReply::json(klines));
        window.candleClock = [this]() { return now; };
    }

    // Shows the window, selects the coin and the timeframe, and waits for the history to reach the chart.
    bool open(const QString &timeframe, qint64 firstTime)
    {
        if (!live.start(window.priceChart))
            return false;
        // A poll in the middle of a case would replace the series the live prices built.
        window.quotePollTimer.stop();
        window.quoteTable->setCurrentCell(window.findSymbolRow(kCoin), 0);
        window.chartTimeframeCombo->setCurrentText(timeframe);
        return showsHistory(timeframe, firstTime);
    }

    bool showsHistory(const QString &timeframe, qint64 firstTime)
    {
        return QTest::qWaitFor([&]() {
            const CandleList &shown = window.priceChart->series();
            return window.priceChart->chartTimeframe() == timeframe && shown.size() == 2 &&
                   shown.first().time == firstTime * 1000 &&
                   window.candleTimeframeBySymbol.value(kCoin) == timeframe;
        });
    }

    bool tick(const QString &price)
    {
        const int row = window.findSymbolRow(kCoin);
        live.tick(kCoin, price, QStringLiteral("1.0"));
        return QTest::qWaitFor([&]() {
            const QTableWidgetItem *last = window.quoteTable->item(row, QuoteColumnLast);
            return last && last->text() == QString::number(price.toDouble(), 'f', 2) &&
                   window.priceChart->series().last().close == price.toDouble();
        });
    }

    CandleList shown() const { return window.priceChart->series(); }

    QString rowToolTip() const
    {
        const QTableWidgetItem *item = window.quoteTable->item(window.findSymbolRow(kCoin), QuoteColumnSymbol);
        return item ? item->toolTip() : QString();
    }

    // What the chart paints with the mouse over its newest candle: the time axis and the crosshair's box.
    QStringList paintedWithHoverOnLast()
    {
        PriceChart *chart = window.priceChart;
        // From the left edge first: a move to where the mouse already is brings no event.
        QTest::mouseMove(chart, QPoint(20, chart->height() / 3));
        QTest::mouseMove(chart, QPoint(chart->width() - 19, chart->height() / 3));
        if (!QTest::qWaitFor([&]() { return chart->hoveredIndex() == chart->series().size() - 1; }))
            return {QStringLiteral("<the hover never reached the last candle>")};
        return PaintedTexts::of(*chart);
    }
};

// The first line of the crosshair's box, the hovered candle's time: the text painted just before the
// box's "O ... H ..." line.
QString crosshairTime(const QStringList &painted)
{
    for (qsizetype i = painted.size() - 1; i > 0; --i) {
        if (painted.at(i).startsWith(QLatin1String("O ")))
            return painted.at(i - 1);
    }
    return QStringLiteral("<no crosshair>");
}

// The expected local clock of an hourly bar at 00:00 and at 01:00 UTC on 15 June 2026, per zone.
struct ZoneClock
{
    QString atMidnightUtc;
    QString oneHourLater;
    QString tooltipTime; // the 01:00 UTC bar's local date and time
};

ZoneClock zoneClock(const QByteArray &zone)
{
    if (zone == "America/Sao_Paulo")
        return {QStringLiteral("21:00"), QStringLiteral("22:00"), QStringLiteral("2026-06-14 22:00")};
    if (zone == "Asia/Tokyo")
        return {QStringLiteral("09:00"), QStringLiteral("10:00"), QStringLiteral("2026-06-15 10:00")};
    if (zone == "Pacific/Kiritimati")
        return {QStringLiteral("14:00"), QStringLiteral("15:00"), QStringLiteral("2026-06-15 15:00")};
    return {QStringLiteral("00:00"), QStringLiteral("01:00"), QStringLiteral("2026-06-15 01:00")};
}
} // namespace

class TestLiveCandles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A ticker price after the last candle's period starts the candle of the period it falls in, at
    // every timeframe the chart offers; a price inside a period stays in its candle.
    void tickerPricesRollTheCandles_data()
    {
        QTest::addColumn<QString>("timeframe");
        QTest::addColumn<qint64>("previous"); // open times of the history's two bars (seconds)
        QTest::addColumn<qint64>("last");
        QTest::addColumn<qint64>("inside");   // a clock inside the last bar's period
        QTest::addColumn<qint64>("later");    // a clock several periods after it
        QTest::addColumn<qint64>("opened");   // the start of the bar the later price opens
        const qint64 noon = k15June2026 + 12 * kHour;
        const QList<QPair<const char *, qint64>> fixed{{"1m", 60},    {"5m", 300},       {"15m", 900},
                                                        {"30m", 1800}, {"1h", kHour},     {"4h", 4 * kHour},
                                                        {"1d", kDay}};
        for (const auto &[word, period] : fixed) {
            const qint64 last = word == QLatin1String("1d") ? k15June2026 : noon;
            QTest::newRow(word) << QString::fromLatin1(word) << last - period << last << last + period / 2
                                << last + 3 * period + period / 3 << last + 3 * period;
        }
        // Calendar months: the bar of 1 June, a price on 20 June, then one on 10 September.
        QTest::newRow("1mo") << QStringLiteral("1mo") << qint64(1777593600) << qint64(1780272000)
                             << qint64(1781913600) << qint64(1788998400) << qint64(1788220800);
    }

    void tickerPricesRollTheCandles()
    {
        QFETCH(QString, timeframe);
        QFETCH(qint64, previous);
        QFETCH(qint64, last);
        QFETCH(qint64, inside);
        QFETCH(qint64, later);
        QFETCH(qint64, opened);
        LiveChart f(klinesBody({previous, last}, 60000));
        f.now = inside;
        QVERIFY(f.open(timeframe, previous));

        // Inside the period: the last candle takes the price.
        QVERIFY(f.tick(QStringLiteral("60050.00")));
        QCOMPARE(f.shown().size(), 2);
        QCOMPARE(f.shown().last().time, last * 1000);
        QCOMPARE(f.shown().last().high, 60050.0);

        // Past its end: one new candle for the period the price falls in, none for the silent ones.
        f.now = later;
        QVERIFY(f.tick(QStringLiteral("60100.00")));
        QCOMPARE(f.shown().size(), 3);
        const Candle fresh = f.shown().last();
        QCOMPARE(fresh.time, opened * 1000);
        QCOMPARE(fresh.open, 60100.0);
        QCOMPARE(fresh.high, 60100.0);
        QCOMPARE(fresh.low, 60100.0);
        QCOMPARE(fresh.volume, 0.0);
        QCOMPARE(f.shown().at(1).close, 60050.0);

        // The next prices of that period stretch it; the row's Open to Close follow it.
        QVERIFY(f.tick(QStringLiteral("59900.00")));
        QVERIFY(f.tick(QStringLiteral("60000.00")));
        QCOMPARE(f.shown().size(), 3);
        QCOMPARE(f.shown().last().low, 59900.0);
        QCOMPARE(f.shown().last().close, 60000.0);
        const int row = f.window.findSymbolRow(kCoin);
        QCOMPARE(f.window.quoteTable->item(row, QuoteColumnOpen)->text(), QStringLiteral("60100.00"));
        QCOMPARE(f.window.quoteTable->item(row, QuoteColumnLow)->text(), QStringLiteral("59900.00"));
    }

    // The chart's time texts read in several zones, each in a process of its own so the zone is the
    // system's from the start.
    void labelsInEveryZone_data()
    {
        QTest::addColumn<QByteArray>("zone");
        for (const char *zone : {"America/Sao_Paulo", "UTC", "Asia/Tokyo", "Pacific/Kiritimati"})
            QTest::newRow(zone) << QByteArray(zone);
    }

    void labelsInEveryZone()
    {
        QFETCH(QByteArray, zone);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TZ"), QString::fromLatin1(zone));
        environment.insert(QString::fromLatin1(kZoneChild), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("labelsInThisZone")});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForFinished(-1));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("PASS   : TestLiveCandles::labelsInThisZone()"), output.constData());
    }

    // Run by labelsInEveryZone in a child whose TZ names the zone: a daily candle reads by its own date
    // on the axis, in the crosshair and in the row's tooltip, before and after a live price opens the
    // next day's; an hourly one reads by the zone's clock.
    void labelsInThisZone()
    {
        if (!qEnvironmentVariableIsSet(kZoneChild))
            QSKIP("run by labelsInEveryZone with TZ set");
        const QByteArray zone = qgetenv("TZ");
        LiveChart f(klinesBody({k15June2026 - kDay, k15June2026}, 60000));
        f.now = k15June2026 + 20 * kHour; // 17:00 in São Paulo, already the 16th in Tokyo and Kiritimati
        QVERIFY(f.open(QStringLiteral("1d"), k15June2026 - kDay));

        QStringList painted = f.paintedWithHoverOnLast();
        QVERIFY2(painted.contains(QStringLiteral("14/06")) && painted.contains(QStringLiteral("15/06")),
                 qPrintable(painted.join(QLatin1Char('|'))));
        QVERIFY2(!painted.contains(QStringLiteral("13/06")) && !painted.contains(QStringLiteral("16/06")),
                 qPrintable(painted.join(QLatin1Char('|'))));
        // The crosshair's box starts with the hovered candle's date.
        QCOMPARE(crosshairTime(painted),
                 QStringLiteral("15/06"));
        QVERIFY2(f.rowToolTip().contains(QStringLiteral("Time: 2026-06-15 00:00")), qPrintable(f.rowToolTip()));

        // 21:30 on the 15th in São Paulo is 00:30 UTC on the 16th: the price opens the 16th's candle.
        f.now = k15June2026 + kDay + 30 * 60;
        QVERIFY(f.tick(QStringLiteral("61000.00")));
        QCOMPARE(f.shown().size(), 3);
        painted = f.paintedWithHoverOnLast();
        QCOMPARE(crosshairTime(painted),
                 QStringLiteral("16/06"));
        QVERIFY2(f.rowToolTip().contains(QStringLiteral("Time: 2026-06-16 00:00")), qPrintable(f.rowToolTip()));

        // Hourly candles keep the user's clock.
        const ZoneClock clock = zoneClock(zone);
        f.live.services.server().setReply(QStringLiteral("/api/v3/klines"),
                                          FakeReply::json(klinesBody({k15June2026, k15June2026 + kHour}, 60000)));
        f.now = k15June2026 + kHour + 30 * 60;
        f.window.chartTimeframeCombo->setCurrentText(QStringLiteral("1h"));
        QVERIFY(f.showsHistory(QStringLiteral("1h"), k15June2026));
        painted = f.paintedWithHoverOnLast();
        QVERIFY2(painted.contains(clock.atMidnightUtc), qPrintable(painted.join(QLatin1Char('|'))));
        QCOMPARE(crosshairTime(painted), clock.oneHourLater);
        QVERIFY2(f.rowToolTip().contains(QStringLiteral("Time: ") + clock.tooltipTime), qPrintable(f.rowToolTip()));
    }
};

MVX_TEST_MAIN(TestLiveCandles)
#include "test_live_candles.moc"
