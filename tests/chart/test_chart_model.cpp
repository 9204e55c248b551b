/*
 * Qt Test cases for the chart model's free functions: plot and volume layout, mapping between
 * candle indices, prices and pixels, the visible index and price ranges, time labels in fixed and
 * named zones, pan, wheel and band zooming of the fractional view, hit distances to drawings, the
 * crosshair box, and reading and writing drawings as JSON. Each data-driven case pairs a _data
 * slot, which declares columns and adds rows, with a slot of the same name that fetches one row
 * and calls the function under test once. Many geometric cases share a 100 by 50 px plot so that
 * one index step or one price unit comes out as a round pixel count. The slots share no mutable
 * state, so their order does not matter.
 */
#include "chart/chart_model.h"
#include "tests/chart/candle_fixtures.h"
#include "tests/support/test_main.h"

#include <QFont>
#include <QFontMetricsF>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

// Registering these types lets QTest::addColumn and QFETCH carry ChartView and Drawing values as
// row data; without it the _data slots that use them would not compile.
Q_DECLARE_METATYPE(ChartView)
Q_DECLARE_METATYPE(Drawing)

namespace {
// A plot 100 px wide and 50 px high at the widget's usual inset.
const QRectF kPlot(18, 18, 100, 50);

// An invalid document or one whose root is not an array yields an empty QJsonArray, which the
// reader cases then see as a list with no drawings.
QJsonArray jsonArray(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).array();
}

// Relies on a default Drawing already being horizontal; both prices are set so the line's end
// matches its start, as the reader produces for such lines.
Drawing horizontal(double price)
{
    Drawing drawing;
    drawing.price1 = drawing.price2 = price;
    return drawing;
}

// Builds a trend line from its two anchors, given as candle index and price, in the same member
// layout the JSON reader fills.
Drawing trend(qint64 index1, double price1, qint64 index2, double price2)
{
    Drawing drawing;
    drawing.type = DrawingType::Trend;
    drawing.index1 = index1;
    drawing.index2 = index2;
    drawing.price1 = price1;
    drawing.price2 = price2;
    return drawing;
}
} // namespace

// Test object that the Qt Test runner drives; every private slot is one test function, and each
// slot with the _data suffix feeds rows to the slot without it.
class TestChartModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A 400 x 300 widget gives a plot inset 18 px on the left, top and right (400 - 36 = 364). The
    // volume strip starts 8 px below the plot's bottom (18 + 190 + 8 = 216) and is 34 px high.
    void layout()
    {
        const QRectF plot = chartPlotRect(QSize(400, 300));
        QCOMPARE(plot, QRectF(18, 18, 364, 190));
        QCOMPARE(chartVolumeRect(plot), QRectF(18, 216, 364, 34));
        QVERIFY(isUsablePlot(plot));
        // Both sizes leave no room, since the plot loses 36 px of width and 110 px of height, so
        // each yields a zero-sized plot that must be rejected.
        QVERIFY(!isUsablePlot(chartPlotRect(QSize(36, 300))));
        QVERIFY(!isUsablePlot(chartPlotRect(QSize(400, 110))));
    }

    // The view's fractions scale the last index, count - 1. With 101 candles, 0.25 and 0.75 give
    // 25 and 75. In the floor and ceil row, 0.33 * 10 = 3.3 rounds down to 3 and 0.61 * 10 = 6.1
    // rounds up to 7, so a partly visible candle is kept.
    void visibleRange_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("last");
        // With no candles the range still reports 0 .. 0; callers must check the count before
        // indexing.
        QTest::newRow("empty") << qint64(0) << 0.0 << 1.0 << qint64(0) << qint64(0);
        QTest::newRow("one candle") << qint64(1) << 0.0 << 1.0 << qint64(0) << qint64(0);
        QTest::newRow("101, middle half") << qint64(101) << 0.25 << 0.75 << qint64(25) << qint64(75);
        // Three candles: 0.25 * 2 = 0.5 floors to 0 and 0.75 * 2 = 1.5 ceils to 2, so the middle
        // half shows all three.
        QTest::newRow("3, middle half") << qint64(3) << 0.25 << 0.75 << qint64(0) << qint64(2);
        QTest::newRow("101, full") << qint64(101) << 0.0 << 1.0 << qint64(0) << qint64(100);
        QTest::newRow("floor and ceil") << qint64(11) << 0.33 << 0.61 << qint64(3) << qint64(7);
        QTest::newRow("out of range view is clamped") << qint64(11) << -3.0 << 7.0 << qint64(0) << qint64(10);
        QTest::newRow("NaN view is the full view") << qint64(11) << kNaN << kNaN << qint64(0) << qint64(10);
    }

    // Runs once per row of visibleRange_data and compares both ends of the returned range.
    void visibleRange()
    {
        QFETCH(qint64, count);
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(qint64, first);
        QFETCH(qint64, last);
        const IndexRange range = visibleIndexRange(count, {start, end});
        QCOMPARE(range.first, first);
        QCOMPARE(range.last, last);
    }

    // xForIndex spreads first .. last over the full width, so indices 10 .. 20 step 10 px across
    // kPlot and 15 lands on 68. slotCentreX instead splits the width into one slot per visible
    // candle and returns the slot's centre.
    void horizontalMappings()
    {
        QCOMPARE(xForIndex(kPlot, 10, 10, 20), 18.0);
        QCOMPARE(xForIndex(kPlot, 20, 10, 20), 118.0);
        QCOMPARE(xForIndex(kPlot, 15, 10, 20), 68.0);
        // One visible candle: the line sits at the left edge, the candle body in the middle.
        QCOMPARE(xForIndex(kPlot, 0, 0, 0), 18.0);
        QCOMPARE(slotCentreX(kPlot, 0, 0, 0), 68.0);
        // Four candles (0 .. 3) give 25 px slots; candle 1's centre is one and a half slots in.
        QCOMPARE(slotCentreX(kPlot, 1, 0, 3), 18.0 + 25 * 1.5);
    }

    // The rows use first 10 and last 14 on a 100 px plot, so neighbouring candles are 25 px apart
    // and x is rounded to the nearest one. Half-way points round up: x 30.5 is (30.5 - 18) / 25 =
    // 0.5 past index 10, which gives 11, while 30.4 stays at 10.
    void indexAtX_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("last");
        QTest::addColumn<double>("plotWidth");
        QTest::addColumn<qint64>("index");
        QTest::newRow("left of the plot")
            << 0.0 << qint64(50) << qint64(10) << qint64(14) << 100.0 << qint64(10);
        QTest::newRow("right of the plot")
            << 500.0 << qint64(50) << qint64(10) << qint64(14) << 100.0 << qint64(14);
        QTest::newRow("halfway goes to the later")
            << 30.5 << qint64(50) << qint64(10) << qint64(14) << 100.0 << qint64(11);
        // 37.5 / 25 = 1.5 rounds up to 12, so halves round up rather than to even.
        QTest::newRow("second halfway")
            << 55.5 << qint64(50) << qint64(10) << qint64(14) << 100.0 << qint64(12);
        QTest::newRow("just before halfway")
            << 30.4 << qint64(50) << qint64(10) << qint64(14) << 100.0 << qint64(10);
        // An empty series answers -1, not an index, so a caller must test for it before looking up
        // a candle.
        QTest::newRow("empty series") << 50.0 << qint64(0) << qint64(0) << qint64(0) << 100.0 << qint64(-1);
        // A degenerate width, a negative width or a NaN x falls back to the first visible index
        // instead of dividing by a tiny or negative span.
        QTest::newRow("plot narrower than a pixel")
            << 18.2 << qint64(50) << qint64(10) << qint64(14) << 0.5 << qint64(10);
        QTest::newRow("plot of negative width")
            << 18.2 << qint64(50) << qint64(10) << qint64(14) << -20.0 << qint64(10);
        QTest::newRow("NaN x") << kNaN << qint64(50) << qint64(10) << qint64(14) << 100.0 << qint64(10);
    }

    // Builds the plot from the row's width at the usual 18 px offset, so only the width changes
    // between rows.
    void indexAtX()
    {
        QFETCH(double, x);
        QFETCH(qint64, count);
        QFETCH(qint64, first);
        QFETCH(qint64, last);
        QFETCH(double, plotWidth);
        QFETCH(qint64, index);
        QCOMPARE(::indexAtX(QRectF(18, 18, plotWidth, 50), x, count, {first, last}), index);
    }

    // Prices 100 .. 110 span the 50 px plot, so y 43 is half-way down from the top at 18 and reads
    // 105. A y above or below the plot clamps to the high or the low, and a NaN y or a plot under
    // a pixel high reads the low.
    void priceMappings_data()
    {
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("plotHeight");
        QTest::addColumn<double>("price");
        QTest::newRow("top edge") << 18.0 << 50.0 << 110.0;
        QTest::newRow("above the plot is the high") << -40.0 << 50.0 << 110.0;
        QTest::newRow("below the plot is the low") << 400.0 << 50.0 << 100.0;
        QTest::newRow("middle") << 43.0 << 50.0 << 105.0;
        QTest::newRow("plot lower than a pixel") << 18.2 << 0.5 << 100.0;
        QTest::newRow("NaN y") << kNaN << 50.0 << 100.0;
    }

    void priceMappings()
    {
        QFETCH(double, y);
        QFETCH(double, plotHeight);
        QFETCH(double, price);
        QCOMPARE(::priceAtY(QRectF(18, 18, 100, plotHeight), y, 100, 110), price);
    }

    // Unlike priceAtY this does not clamp: 120 is 10 units above the high at 5 px per unit, so 18
    // - 50 = -32, outside the plot.
    void yForPriceIsNotClamped()
    {
        QCOMPARE(yForPrice(kPlot, 100, 100, 110), 68.0);
        QCOMPARE(yForPrice(kPlot, 110, 100, 110), 18.0);
        QCOMPARE(yForPrice(kPlot, 120, 100, 110), -32.0);
    }

    // Columns to makeCandle are time, open, high, low and close. Over all three candles the low is
    // 3 and the high 12; the last candle alone gives 6 .. 8.
    void priceRange_data()
    {
        QTest::addColumn<CandleList>("candles");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("last");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        const CandleList three{makeCandle(1, 5, 9, 4, 6), makeCandle(2, 6, 12, 3, 7),
                               makeCandle(3, 7, 8, 6, 7)};
        QTest::newRow("all") << three << qint64(0) << qint64(2) << 3.0 << 12.0;
        QTest::newRow("last only") << three << qint64(2) << qint64(2) << 6.0 << 8.0;
        // A flat range would leave no height to divide by, so it is widened by one on each side: 5
        // becomes 4 .. 6.
        QTest::newRow("flat widens by one")
            << CandleList{makeCandle(1, 5, 5, 5, 5), makeCandle(2, 5, 5, 5, 5)} << qint64(0) << qint64(1)
            << 4.0 << 6.0;
        // Even with no candles the range is the non-empty band -1 .. 1, so mappings downstream
        // never divide by zero.
        QTest::newRow("empty is the band around 0") << CandleList{} << qint64(0) << qint64(0) << -1.0 << 1.0;
    }

    void priceRange()
    {
        QFETCH(CandleList, candles);
        QFETCH(qint64, first);
        QFETCH(qint64, last);
        QFETCH(double, low);
        QFETCH(double, high);
        const PriceRange range = candlePriceRange(candles, first, last);
        QCOMPARE(range.low, low);
        QCOMPARE(range.high, high);
    }

    // Every row is read in a fixed zone 3 hours ahead of UTC; intraday timeframes print hh:mm on
    // that clock, daily and monthly ones print dd/MM from the UTC date.
    void timeLabels_data()
    {
        QTest::addColumn<qint64>("time");
        QTest::addColumn<QString>("timeframe");
        QTest::addColumn<QString>("label");
        // In a fixed zone three hours ahead of UTC.
        // A daily or monthly bar reads by its own UTC date: the bar of 5 March is stamped 00:00 UTC, and a
        // bar stamped 21:00 UTC on 4 March is 4 March's even where the clock already reads the 5th.
        QTest::newRow("1d, 5 March") << qint64(1772668800) << "1d"
                                     << "05/03";
        QTest::newRow("1mo, 5 March") << qint64(1772668800) << "1mo"
                                      << "05/03";
        QTest::newRow("1d, 21:00 UTC on 4 March") << qint64(1772658000) << "1d"
                                                  << "04/03";
        QTest::newRow("1mo, 21:00 UTC on 4 March") << qint64(1772658000) << "1mo"
                                                   << "04/03";
        QTest::newRow("4h, 14:00") << qint64(1772708400) << "4h"
                                   << "14:00";
        // The same instant given in milliseconds prints the same label, so large values are taken
        // to be milliseconds.
        QTest::newRow("1h in milliseconds") << qint64(1772708400000) << "1h"
                                            << "14:00";
        // 100000000001 is the first millisecond value: 3 March 1973; one less is seconds, in 5138.
        QTest::newRow("millisecond threshold") << qint64(100000000001) << "1d"
                                               << "03/03";
        QTest::newRow("just below the threshold") << qint64(100000000000) << "1d"
                                                  << "16/11";
    }

    // QTimeZone(3 * 3600) is a fixed offset with no daylight saving, so these rows are unaffected
    // by the system's zone data.
    void timeLabels()
    {
        QFETCH(qint64, time);
        QFETCH(QString, timeframe);
        QFETCH(QString, label);
        QCOMPARE(chartTimeLabel(time, timeframe, QTimeZone(3 * 3600)), label);
    }

    // The same bars read in named zones: a daily bar by its UTC date everywhere, an hourly one by the
    // zone's clock, its summer time included.
    void timeLabelsInZones_data()
    {
        // The loop adds three rows for each of the four zones, twelve in all, so the daily and
        // monthly labels are checked against offsets on both sides of UTC.
        QTest::addColumn<qint64>("time");
        QTest::addColumn<QString>("timeframe");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("label");
        const qint64 june15 = 1781481600;    // 2026-06-15 00:00 UTC
        const qint64 march8 = 1772928000;    // 2026-03-08 00:00 UTC: New York springs forward at 07:00 UTC
        const qint64 november1 = 1793491200; // 2026-11-01 00:00 UTC: New York falls back at 06:00 UTC
        for (const char *zone : {"America/Sao_Paulo", "UTC", "Asia/Tokyo", "Pacific/Kiritimati"}) {
            QTest::addRow("1d, %s", zone) << june15 << "1d" << QByteArray(zone) << "15/06";
            QTest::addRow("1d in milliseconds, %s", zone)
                << june15 * 1000 << "1d" << QByteArray(zone) << "15/06";
            QTest::addRow("1mo, %s", zone) << qint64(1780272000) << "1mo" << QByteArray(zone) << "01/06";
        }
        // The same midnight-UTC instant reads 3 hours earlier in Sao Paulo and 9 and 14 hours
        // later in Tokyo and Kiritimati, on each zone's own clock.
        QTest::newRow("1h, Sao Paulo") << june15 << "1h" << QByteArray("America/Sao_Paulo") << "21:00";
        QTest::newRow("1h, UTC") << june15 << "1h" << QByteArray("UTC") << "00:00";
        QTest::newRow("1h, Tokyo") << june15 << "1h" << QByteArray("Asia/Tokyo") << "09:00";
        QTest::newRow("1h, Kiritimati") << june15 << "1h" << QByteArray("Pacific/Kiritimati") << "14:00";
        QTest::newRow("1m, Kiritimati") << june15 + 60 << "1m" << QByteArray("Pacific/Kiritimati") << "14:01";
        // New York is UTC-5 before the change, so 06:00 UTC reads 01:00. An hour later it is
        // UTC-4, so 07:00 UTC reads 03:00 and 02:00 is skipped.
        QTest::newRow("1h before spring forward")
            << march8 + 6 * 3600 << "1h" << QByteArray("America/New_York") << "01:00";
        QTest::newRow("1h after spring forward")
            << march8 + 7 * 3600 << "1h" << QByteArray("America/New_York") << "03:00";
        // Before the change New York is UTC-4 and after it UTC-5, so 05:00 and 06:00 UTC both read
        // 01:00; the label repeats rather than going back.
        QTest::newRow("1h before fall back")
            << november1 + 5 * 3600 << "1h" << QByteArray("America/New_York") << "01:00";
        QTest::newRow("1h after fall back")
            << november1 + 6 * 3600 << "1h" << QByteArray("America/New_York") << "01:00";
        // At midnight UTC New York's clock is still on the previous evening, yet the daily bar
        // keeps its UTC date.
        QTest::newRow("1d across fall back")
            << november1 << "1d" << QByteArray("America/New_York") << "01/11";
    }

    // An unknown zone id gives an invalid QTimeZone; checking it first makes a missing zone
    // database fail plainly instead of comparing against some fallback.
    void timeLabelsInZones()
    {
        QFETCH(qint64, time);
        QFETCH(QString, timeframe);
        QFETCH(QByteArray, zone);
        QFETCH(QString, label);
        const QTimeZone named(zone);
        QVERIFY(named.isValid());
        QCOMPARE(chartTimeLabel(time, timeframe, named), label);
    }

    // The pan starts at x 50 on a view 0.5 wide, so every pixel moves the view by 0.5 / width.
    // Dragging 50 px right on 100 px shifts it back by 0.25 to 0.25 .. 0.75. A 100 px drag shifts
    // it by 0.5 to 0 .. 0.5, the oldest edge, and going further stays there.
    void panSequence_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("plotWidth");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        // Every pan starts at x 50 on the view 0.5 .. 1.0.
        QTest::newRow("half a plot right") << 100.0 << 100.0 << 0.25 << 0.75;
        QTest::newRow("a whole plot right") << 150.0 << 100.0 << 0.0 << 0.5;
        QTest::newRow("further stays at the oldest") << 400.0 << 100.0 << 0.0 << 0.5;
        // A 150 px drag to the left would push the end past 1, so the view stays at 0.5 .. 1.0.
        QTest::newRow("left past the newest") << -100.0 << 100.0 << 0.5 << 1.0;
        // With a plot narrower than a pixel the pan leaves the view as it was instead of dividing
        // by the width.
        QTest::newRow("plot narrower than a pixel") << 100.0 << 0.5 << 0.5 << 1.0;
    }

    void panSequence()
    {
        QFETCH(double, x);
        QFETCH(double, plotWidth);
        QFETCH(double, start);
        QFETCH(double, end);
        // The drag is measured from the fixed starting x 50 to the row's x, applied to the view
        // 0.5 .. 1.0.
        const ChartView view = pannedView({0.5, 1.0}, 50, x, QRectF(18, 18, plotWidth, 50));
        QCOMPARE(view.start, start);
        QCOMPARE(view.end, end);
    }

    // One zoom-in step around the middle turns the span 1 into 0.78, centred, giving 0.11 .. 0.89.
    void wheel()
    {
        const double middle = kPlot.center().x();
        ChartView view = wheelZoomedView({0.0, 1.0}, middle, false, kPlot);
        QVERIFY(qFuzzyCompare(view.start, 0.11) && qFuzzyCompare(view.end, 0.89));
        // 0.78 x 1.28 is below 1: one step back does not reach the full view.
        view = wheelZoomedView(view, middle, true, kPlot);
        QVERIFY(qFuzzyCompare(view.start, 0.0008) && qFuzzyCompare(view.end, 0.9992));

        // Forty zoom-in steps shrink the span far below the limit, so it must stop at
        // kMinViewSpan. Forty zoom-out steps at the left edge must then grow back to exactly the
        // full view.
        for (int i = 0; i < 40; ++i)
            view = wheelZoomedView(view, middle, false, kPlot);
        QVERIFY(qFuzzyCompare(view.end - view.start, kMinViewSpan));
        for (int i = 0; i < 40; ++i)
            view = wheelZoomedView(view, 18, true, kPlot);
        QCOMPARE(view.start, 0.0);
        QCOMPARE(view.end, 1.0);

        // The candle under the cursor stays under it.
        const ChartView left = wheelZoomedView({0.0, 1.0}, 18 + 25, false, kPlot);
        QVERIFY(qFuzzyCompare(left.start + (left.end - left.start) * 0.25, 0.25));

        // On a plot narrower than a pixel the cursor's fraction cannot be computed, so the view is
        // returned unchanged.
        const QRectF thin(18, 18, 0.5, 50);
        view = wheelZoomedView({0.2, 0.6}, 18, false, thin);
        QCOMPARE(view.start, 0.2);
        QCOMPARE(view.end, 0.6);
    }

    // Band ends are measured from the plot's left edge: x 43 and 93 are 25 and 75 px into the 100
    // px plot, giving 0.25 .. 0.75 in either drag direction.
    void band_data()
    {
        QTest::addColumn<double>("x1");
        QTest::addColumn<double>("x2");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        // A 2 px band covers only 2 % of the view; it is too narrow, so the view stays whole.
        QTest::newRow("2 % only disappears") << 50.0 << 52.0 << 0.0 << 1.0;
        QTest::newRow("25 % to 75 %") << 43.0 << 93.0 << 0.25 << 0.75;
        QTest::newRow("dragged leftwards") << 93.0 << 43.0 << 0.25 << 0.75;
        // The ends clamp to the plot, so -500 is read as 0, and 68 is half-way, giving 0 .. 0.5.
        QTest::newRow("beyond the edges") << -500.0 << 68.0 << 0.0 << 0.5;
    }

    void band()
    {
        QFETCH(double, x1);
        QFETCH(double, x2);
        QFETCH(double, start);
        QFETCH(double, end);
        const ChartView view = bandZoomedView({0.0, 1.0}, x1, x2, kPlot);
        QCOMPARE(view.start, start);
        QCOMPARE(view.end, end);
        // Every row also checks that on a plot narrower than a pixel the band leaves the full view
        // as it is.
        const ChartView thin = bandZoomedView({0.0, 1.0}, x1, x2, QRectF(18, 18, 0.5, 50));
        QCOMPARE(thin.start, 0.0);
        QCOMPARE(thin.end, 1.0);
    }

    // A view past either edge is shifted back with its span kept, for example -0.1 .. 0.3 becomes
    // 0 .. 0.4. A span that is too narrow is widened to 0.04: from the start when there is room,
    // from the end at the right edge, so 0.99 .. 1.0 becomes 0.96 .. 1.0.
    void normalize_data()
    {
        QTest::addColumn<double>("inStart");
        QTest::addColumn<double>("inEnd");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::newRow("inside stays") << 0.2 << 0.6 << 0.2 << 0.6;
        QTest::newRow("negative start keeps the span") << -0.1 << 0.3 << 0.0 << 0.4;
        QTest::newRow("end past 1 keeps the span") << 0.8 << 1.2 << 0.6 << 1.0;
        QTest::newRow("start past the limit") << 0.99 << 1.0 << 0.96 << 1.0;
        QTest::newRow("too narrow widens") << 0.5 << 0.51 << 0.5 << 0.54;
        // A NaN in either end resets to the full view rather than passing NaN into the mappings.
        QTest::newRow("NaN is the full view") << kNaN << 0.4 << 0.0 << 1.0;
    }

    void normalize()
    {
        QFETCH(double, inStart);
        QFETCH(double, inEnd);
        QFETCH(double, start);
        QFETCH(double, end);
        const ChartView view = normalizedView({inStart, inEnd});
        // qFuzzyCompare cannot compare against 0, so the start is shifted by 1 first. The end is
        // never 0 in these rows.
        QVERIFY2(qFuzzyCompare(1 + view.start, 1 + start) && qFuzzyCompare(view.end, end),
                 qPrintable(QStringLiteral("%1 .. %2").arg(view.start).arg(view.end)));
    }

    // The price snaps to the nearest of the candle's four prices; below the low it snaps to the
    // low.
    void snap_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("snapped");
        // Open 10, high 12, low 8, close 11.
        QTest::newRow("near the high") << 11.9 << 12.0;
        QTest::newRow("near the low") << 7.0 << 8.0;
        // 10.5 is 0.5 from both the open and the close, and the tie goes to the open.
        QTest::newRow("tie between open and close keeps the open") << 10.5 << 10.0;
        QTest::newRow("exactly the close") << 11.0 << 11.0;
    }

    void snap()
    {
        QFETCH(double, price);
        QFETCH(double, snapped);
        QCOMPARE(snapPriceToCandle(makeCandle(1, 10, 12, 8, 11), price), snapped);
    }

    // Distances on the plot: range 0 .. 10, prices 100 .. 110 (1 px per 0.2).
    void hitDistance_data()
    {
        // In these rows an index step is 10 px and a price unit 5 px, so horizontal(105) lies at y
        // 43. Distance to a horizontal line ignores x: y 49 gives 6 even at x 500, and y 36 gives
        // 7.
        QTest::addColumn<Drawing>("drawing");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<double>("distance");
        // A vertical line at index 5 sits at x 68, so x 71 is 3 px away; at index 11 it is outside
        // the view 0 .. 10 and infinitely far.
        Drawing vertical;
        vertical.type = DrawingType::Vertical;
        vertical.index1 = vertical.index2 = 5;
        Drawing verticalOutside = vertical;
        verticalOutside.index1 = verticalOutside.index2 = 11;
        QTest::newRow("horizontal 6 px") << horizontal(105) << QPointF(500, 49) << 6.0;
        QTest::newRow("horizontal 7 px") << horizontal(105) << QPointF(-80, 36) << 7.0;
        QTest::newRow("vertical") << vertical << QPointF(71, 30) << 3.0;
        QTest::newRow("vertical outside the view") << verticalOutside << QPointF(118, 30) << kInf;
        QTest::newRow("trend, on the line") << trend(0, 100, 10, 110) << QPointF(68, 43) << 0.0;
        // This segment ends at (68, 68). The point is 3 px right of and 4 px below the end, so the
        // distance is 5 to the end, not to the line extended.
        QTest::newRow("trend, past its end") << trend(0, 100, 5, 100) << QPointF(71, 72) << 5.0;
        // The ends lie outside the view on both sides; the segment is clamped to the plot, so its
        // point at the left edge is hit at distance 0.
        QTest::newRow("trend clamped into the view") << trend(-5, 105, 20, 105) << QPointF(18, 43) << 0.0;
        // Both ends left of the view: not drawn, so not hit, although both would clamp to the edge.
        QTest::newRow("trend wholly left of the view") << trend(-9, 100, -2, 110) << QPointF(18, 43) << kInf;
        QTest::newRow("trend wholly right of the view")
            << trend(12, 100, 30, 110) << QPointF(118, 43) << kInf;
        // Both ends are the same point at (48, 43); even a click exactly there misses, since a
        // segment with no length is not hittable.
        QTest::newRow("trend shorter than a pixel") << trend(3, 105, 3, 105) << QPointF(48, 43) << kInf;
    }

    void hitDistance()
    {
        QFETCH(Drawing, drawing);
        QFETCH(QPointF, point);
        QFETCH(double, distance);
        // Every row measures on kPlot with indices 0 .. 10 and prices 100 .. 110.
        const double got = drawingDistance(drawing, point, kPlot, {0, 10}, {100, 110});
        // The exact comparison is needed for the infinite rows: inf - inf is NaN, so the tolerance
        // test alone would fail them.
        QVERIFY2(got == distance || std::fabs(got - distance) < 1e-9, qPrintable(QString::number(got)));
    }

    // The crosshair's box on the 400 x 300 chart's plot (18, 18, 364, 190). `widest` names the line that
    // sets the width, or is empty when the box keeps its least width of 160.
    void crosshairBox_data()
    {
        // The box is 160 px wide unless the widest line plus 16 px needs more. It starts 10 px
        // right of x and flips to end 10 px left of x when it would pass the plot's right edge at
        // 382. From x 212 the box's right edge is 212 + 10 + 160 = 382, which touches the edge,
        // while 213 passes it.
        QTest::addColumn<double>("x");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("widest");
        QTest::addColumn<bool>("flipped");
        const QStringList small{"00:00", "O 1.00  H 2.00", "L 0.50  C 1.50", "V 12"};
        const QString wide = QStringLiteral("O 123456789.12  H 123456789.12");
        const QStringList large{"00:00", wide, "L 123456789.00  C 1.00", "V 1.2K"};
        QTest::newRow("short lines keep 160") << 100.0 << small << QString() << false;
        QTest::newRow("no text keeps 160") << 100.0 << QStringList() << QString() << false;
        QTest::newRow("a long line widens it") << 40.0 << large << wide << false;
        QTest::newRow("the widest line counts wherever it is")
            << 40.0 << QStringList{"V 1.2K", "L 1.00  C 1.00", wide} << wide << false;
        QTest::newRow("touching the plot's edge stays right") << 212.0 << small << QString() << false;
        QTest::newRow("past the plot's edge flips left") << 213.0 << small << QString() << true;
        QTest::newRow("on the last candle flips left") << 382.0 << small << QString() << true;
        // At x 200 a 160 px box would end at 370 and fit, but the widened box does not, so it
        // flips.
        QTest::newRow("widened past the edge flips, though 160 would fit") << 200.0 << large << wide << true;
        QTest::newRow("widened on the last candle flips") << 382.0 << large << wide << true;
    }

    void crosshairBox()
    {
        QFETCH(double, x);
        QFETCH(QStringList, lines);
        QFETCH(QString, widest);
        QFETCH(bool, flipped);
        QFont font;
        font.setPixelSize(12);
        const QFontMetricsF metrics(font);
        const QRectF plot(18, 18, 364, 190);
        // The expected width is worked out from the font, so the rows stay true if the default
        // font family differs between systems.
        double width = 160;
        if (widest.isEmpty()) {
            // The loop confirms the short lines fit in 160 px with this font, so expecting the
            // least width is sound.
            for (const QString &line : lines) // the case holds in this font too
                QVERIFY(metrics.horizontalAdvance(line) + 16 <= 160);
        } else {
            width = std::ceil(metrics.horizontalAdvance(widest)) + 16;
            // The widened rows rely on the box not fitting from x 210 to the edge at 382; this
            // guard fails loudly if a narrower font breaks that.
            QVERIFY2(width > 382 - 210, "the wide line must not fit the least width in this font");
        }
        const QRectF box = crosshairBoxRect(plot, x, lines, metrics);
        // The box height is the same 74 px whatever the lines, and its top is always 10 px below
        // the plot's top.
        QCOMPARE(box.size(), QSizeF(width, 74));
        QCOMPARE(box.top(), 28.0);
        if (flipped)
            QCOMPARE(box.right(), x - 10);
        else
            QCOMPARE(box.left(), x + 10);
        // The text, inset by the margins, has room for every line.
        for (const QString &line : lines)
            QVERIFY(metrics.horizontalAdvance(line) <= box.width() - 2 * kCrosshairBoxMarginX);
    }

    // yForPrice does not clamp, so a price 1e9 over a 9 .. 11 range lands far above the plot.
    void boundedCoordinates()
    {
        // A line at 1e9 over a series near 10 maps millions of pixels away.
        const double far = yForPrice(kPlot, 1e9, 9, 11);
        // boundedCoordinate pulls such values into a limited band, here between -20000 and 0,
        // keeping the side they were on; NaN becomes 0 and ordinary values pass through.
        QVERIFY(boundedCoordinate(far) >= -20000 && boundedCoordinate(far) < 0);
        QCOMPARE(boundedCoordinate(kNaN), 0.0);
        QVERIFY(boundedCoordinate(kInf) > 0);
        QCOMPARE(boundedCoordinate(43.5), 43.5);
    }

    // Unknown numbers print as "horizontal", and parsing is case-sensitive, so "Trend" falls back
    // to horizontal.
    void drawingTypeTexts()
    {
        QCOMPARE(drawingTypeToString(DrawingType::Vertical), QStringLiteral("vertical"));
        QCOMPARE(drawingTypeToString(DrawingType::Trend), QStringLiteral("trend"));
        QCOMPARE(drawingTypeToString(7), QStringLiteral("horizontal"));
        QCOMPARE(drawingTypeFromString(QStringLiteral("vertical")), int(DrawingType::Vertical));
        QCOMPARE(drawingTypeFromString(QStringLiteral("trend")), int(DrawingType::Trend));
        QCOMPARE(drawingTypeFromString(QStringLiteral("Trend")), int(DrawingType::Horizontal));
        // A default Drawing is a horizontal line at price 0 and index 0, unlabelled, unlocked and
        // in the default colour; the reader fills missing optional members from these.
        const Drawing drawing;
        QCOMPARE(drawing.type, int(DrawingType::Horizontal));
        QCOMPARE(drawing.price1, 0.0);
        QCOMPARE(drawing.index1, qint64(0));
        QVERIFY(drawing.label.isEmpty());
        QVERIFY(!drawing.locked);
        QCOMPARE(drawing.color, QColor(QStringLiteral("#f3b24a")));
    }

    void drawingsReader_data()
    {
        QTest::addColumn<QByteArray>("json");
        // read is 0 or 1, so the expected left-out count is always 1 - read: each row holds one
        // element that is either kept or counted.
        QTest::addColumn<int>("read"); // 1: read as `drawing`, 0: left out for a member in the wrong form
        QTest::addColumn<Drawing>("drawing");
        // A trend with only its start is read with its end at the same index and price.
        Drawing trendDefaults = trend(5, 10, 5, 10);
        QTest::newRow("trend with only its start")
            << QByteArray(R"([{"type":"trend","price1":10,"index1":5}])") << 1 << trendDefaults;
        QTest::newRow("element that is no object") << QByteArray("[7]") << 0 << Drawing();
        Drawing badColor = horizontal(3);
        QTest::newRow("colour naming nothing")
            << QByteArray(R"([{"price1":3,"color":"not a colour"}])") << 1 << badColor;
        Drawing typed;
        typed.type = DrawingType::Vertical;
        typed.index1 = typed.index2 = 4;
        typed.price1 = typed.price2 = 2.5;
        typed.label = QStringLiteral("open");
        typed.locked = true;
        typed.color = QColor(0x12, 0x34, 0x56);
        QTest::newRow("every key") << QByteArray("[{\"type\":\"vertical\",\"price1\":2.5,\"price2\":2.5,"
                                                 "\"index1\":4,\"index2\":4,\"label\":\"open\","
                                                 "\"locked\":true,\"color\":\"#123456\"}]")
                                   << 1 << typed;
        QTest::newRow("wrong types leave it out")
            << QByteArray(R"([{"type":2,"price1":"5","index1":1.5,"label":9,"locked":"yes","color":5}])") << 0
            << Drawing();
        // 1e300 cannot be held in a qint64, so the drawing is counted as wrong rather than wrapped
        // or truncated.
        QTest::newRow("an index beyond any series") << QByteArray(R"([{"index1":1e300}])") << 0 << Drawing();
        // The user's own drawings, perhaps edited by hand: a number may be its text; a drawing with any
        // other member in the wrong form is left out and counted, never drawn at 0.
        QTest::newRow("numbers as their text")
            << QByteArray(R"([{"type":"trend","price1":"10.5","index1":"5","price2":"-2","index2":"9"}])")
            << 1 << trend(5, 10.5, 9, -2);
        QTest::newRow("only its start, as text")
            << QByteArray(R"([{"type":"trend","price1":"10","index1":"5"}])") << 1 << trend(5, 10, 5, 10);
        QTest::newRow("an unknown type and colour keep their defaults")
            << QByteArray(R"([{"type":"hline","price1":3,"color":"not a colour"}])") << 1 << horizontal(3);
        QTest::newRow("price in words") << QByteArray(R"([{"price1":"abc"}])") << 0 << Drawing();
        QTest::newRow("type as a number") << QByteArray(R"([{"type":2,"price1":1}])") << 0 << Drawing();
        QTest::newRow("index with a fraction") << QByteArray(R"([{"index1":1.5}])") << 0 << Drawing();
        QTest::newRow("index as text with a fraction")
            << QByteArray(R"([{"index1":"1.5"}])") << 0 << Drawing();
        QTest::newRow("locked as text") << QByteArray(R"([{"price1":1,"locked":"yes"}])") << 0 << Drawing();
        QTest::newRow("label as a number") << QByteArray(R"([{"price1":1,"label":9}])") << 0 << Drawing();
        QTest::newRow("colour as a number") << QByteArray(R"([{"price1":1,"color":5}])") << 0 << Drawing();
        // The member a line's place is drawn from has nothing to stand in for it: missing or null, the
        // drawing is left out, never drawn at 0. A member the line keeps but never draws keeps its default.
        QTest::newRow("horizontal: price null")
            << QByteArray(R"([{"type":"horizontal","price1":null,"index1":3}])") << 0 << Drawing();
        QTest::newRow("horizontal: price missing")
            << QByteArray(R"([{"type":"horizontal","index1":3}])") << 0 << Drawing();
        QTest::newRow("vertical: index null")
            << QByteArray(R"([{"type":"vertical","price1":2,"index1":null}])") << 0 << Drawing();
        QTest::newRow("vertical: index missing")
            << QByteArray(R"([{"type":"vertical","price1":2}])") << 0 << Drawing();
        Drawing vertical;
        vertical.type = DrawingType::Vertical;
        vertical.index1 = vertical.index2 = 4;
        QTest::newRow("vertical: price never drawn, missing")
            << QByteArray(R"([{"type":"vertical","index1":4,"price1":null}])") << 1 << vertical;
        QTest::newRow("trend: start price null")
            << QByteArray(R"([{"type":"trend","price1":null,"index1":5,"price2":3,"index2":9}])") << 0
            << Drawing();
        QTest::newRow("trend: start index missing")
            << QByteArray(R"([{"type":"trend","price1":10,"price2":3,"index2":9}])") << 0 << Drawing();
        QTest::newRow("trend: null end is the start")
            << QByteArray(R"([{"type":"trend","price1":10,"index1":5,"price2":null,"index2":null}])") << 1
            << trend(5, 10, 5, 10);
        // The text "-0" parses to a zero price and the line is kept.
        QTest::newRow("horizontal: price negative zero")
            << QByteArray(R"([{"type":"horizontal","price1":"-0"}])") << 1 << horizontal(0);
    }

    // The same element is read twice, directly and through wrongFormDrawings on an object keyed by
    // chart, so both paths must agree on the left-out count.
    void drawingsReader()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, read);
        QFETCH(Drawing, drawing);
        int leftOut = 0;
        const DrawingList drawings = drawingsFromJson(jsonArray(json.constData()), &leftOut);
        QCOMPARE(drawings.size(), read);
        QCOMPARE(leftOut, 1 - read);
        QCOMPARE(wrongFormDrawings(QJsonObject{{"AAPL|1m", jsonArray(json.constData())}}), 1 - read);
        // A row that is left out has no drawing to compare, so the member checks are skipped.
        if (!read)
            return;
        const Drawing &got = drawings.first();
        QCOMPARE(got.type, drawing.type);
        QCOMPARE(got.price1, drawing.price1);
        QCOMPARE(got.price2, drawing.price2);
        QCOMPARE(got.index1, drawing.index1);
        QCOMPARE(got.index2, drawing.index2);
        QCOMPARE(got.label, drawing.label);
        QCOMPARE(got.locked, drawing.locked);
        QCOMPARE(got.color, drawing.color);
    }

    // Writes two drawings, checks the second's eight keys and text forms, reads them back and
    // writes again.
    void drawingsRoundTrip()
    {
        Drawing line = trend(3, 101.5, 9, 99.25);
        line.label = QStringLiteral("channel");
        line.locked = true;
        // The colour is written as #rrggbb, so the alpha of 128 is lost and reads back as opaque
        // red.
        line.color = QColor(255, 0, 0, 128); // alpha is not kept
        const QJsonArray written = drawingsToJson({horizontal(7), line});
        const QJsonObject object = written.at(1).toObject();
        QCOMPARE(object.size(), 8);
        QCOMPARE(object.value(QStringLiteral("type")).toString(), QStringLiteral("trend"));
        QCOMPARE(object.value(QStringLiteral("color")).toString(), QStringLiteral("#ff0000"));
        const DrawingList read = drawingsFromJson(written);
        QCOMPARE(read.size(), 2);
        QCOMPARE(read.at(1).index2, qint64(9));
        QCOMPARE(read.at(1).price2, 99.25);
        QCOMPARE(read.at(1).label, QStringLiteral("channel"));
        QVERIFY(read.at(1).locked);
        QCOMPARE(read.at(1).color, QColor(255, 0, 0));
        // Writing what was read gives the same JSON, so a load followed by a save does not change
        // stored drawings.
        QCOMPARE(drawingsToJson(read), written);
    }

    // The first chart's list is valid and adds nothing, so the single count comes from the two
    // entries that are not a list of drawings.
    void storedDrawingsOfEveryChart()
    {
        QCOMPARE(wrongFormDrawings(QJsonObject{{"AAPL|1m", QJsonArray{QJsonObject{{"price1", 1}}}},
                                               {"MSFT|1h", "not a list"},
                                               {"NVDA|1d", QJsonValue()}}),
                 1);
        const QJsonArray written = drawingsToJson({horizontal(7), trend(3, 101.5, 9, 99.25)});
        int wrongForm = 0;
        // Drawings the writer produced read back with none counted as wrong, and write back
        // unchanged.
        QCOMPARE(drawingsToJson(drawingsFromJson(written, &wrongForm)), written);
        QCOMPARE(wrongForm, 0);
    }
};

MVX_TEST_MAIN(TestChartModel)
#include "test_chart_model.moc"
