/*
 * Drives PriceChart through its public calls under Qt Test: tool switching, key shortcuts,
 * indicator settings and their JSON form, the indicator summary line, and the placing, editing,
 * dragging and hit-testing of horizontal, vertical and trend drawings. ChartFixture installs the
 * chart's three callbacks, so every status text, draw mode and change can be compared after a
 * call. SeriesFixture adds a 400 x 300 size, UTC time and a candle series, which fixes the pixel
 * geometry the worked numbers below start from. Modal dialogs are answered by a ModalAnswers
 * queue: the answers are queued first and the chart call that opens the dialogs comes second. Each
 * data-driven slot takes its rows from the `_data` slot of the same name.
 */
#include "chart/price_chart.h"
#include "tests/chart/candle_fixtures.h"
#include "tests/chart/modal_answers.h"
#include "tests/support/default_locale.h"
#include "tests/support/painted_texts.h"
#include "tests/support/test_main.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QJsonDocument>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>

#include <cmath>
#include <limits>
#include <memory>

namespace {
// A text that fails to parse, or that parses to an array, gives an empty object, because
// QJsonDocument::object() returns one for anything that is not an object.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// A chart with every callback recording what it was told.
struct ChartFixture
{
    // Built with no parent, so the fixture alone owns the widget and destroys it with itself.
    PriceChart chart{nullptr};
    // Every status text in the order it was reported, so a test can compare the whole sequence or
    // only its last entry.
    QStringList statuses;
    // Held as ints so they compare directly against the int `mode` column of the tool rows.
    QList<int> modes;
    // Counts the changed callback. Tests use it to tell user edits, which count, from loads,
    // applied settings and drags, which do not.
    int changes = 0;

    ChartFixture()
    {
        // The lambdas capture `this`. Because the fixture holds a QWidget, it can be neither
        // copied nor moved, so the pointer always refers to this fixture.
        chart.setStatusCallback([this](const QString &text) { statuses << text; });
        chart.setDrawModeCallback([this](PriceChart::DrawMode mode) { modes << mode; });
        chart.setChangedCallback([this]() { ++changes; });
    }
};
// Eleven candles in the band 100 .. 110 on a 400 x 300 chart: the plot is (18, 18, 364, 190), so
// one price unit is 19 px and price 105 lies at y 113; index i lies at x 18 + 36.4 i.
CandleList bandCandles(int count = 11)
{
    CandleList candles;
    // Each candle opens at 104, reaches 110, falls to 100 and closes at 106, with volume 10, a
    // minute apart. With count 1 this gives the single-candle row of the degenerate tests.
    for (int i = 0; i < count; ++i)
        candles << makeCandle(1700000000 + i * 60, 104, 110, 100, 106, 10);
    return candles;
}

// Eleven candles between `low` and `high`, opening at 40 % of the band and closing at 60 %.
CandleList priceBand(double low, double high)
{
    CandleList candles;
    // For 53000 .. 84000, each candle opens at 53000 + 0.4 · 31000 = 65400 and closes at 65800 +
    // 5800 = 71600.
    for (int i = 0; i < 11; ++i)
        candles << makeCandle(1700000000 + i * 60, low + 0.4 * (high - low), high, low,
                              low + 0.6 * (high - low), 10);
    return candles;
}

struct SeriesFixture : ChartFixture
{
    // The default is the 100 .. 110 band that the pixel figures in the tests are worked from.
    explicit SeriesFixture(const CandleList &candles = bandCandles())
    {
        // Every pixel figure in the tests assumes this size: a plot from x 18 to 382 and y 18 to
        // 208.
        chart.resize(400, 300);
        // UTC makes a time label, such as 22:16 for index 3, read the same on every machine.
        chart.setTimeZone(QTimeZone::utc());
        chart.setSeries(QStringLiteral("BTCUSDT"), candles, 1, QStringLiteral("1h"));
        // Snapping reads the application's modifiers, which the last key event of another test set.
        QTest::keyClick(&chart, Qt::Key_A);
    }

    // A text that does not parse gives an empty array. The loaded list replaces the chart's
    // drawings, so later tests load a new list and then expect the new first drawing at index 0.
    void load(const char *drawingsJson)
    {
        chart.loadDrawings(QJsonDocument::fromJson(QByteArray(drawingsJson)).array());
    }
};
} // namespace

// Each private slot is one test case. A slot whose name ends in `_data` only builds rows for the
// slot without that suffix.
class TestPriceChart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void construction()
    {
        PriceChart chart(nullptr);
        // The minimum height is the one chartMinimumHeight() gives. The plot rect at that height
        // is exactly kMinimumPlotHeight tall.
        QCOMPARE(chart.minimumHeight(), chartMinimumHeight());
        // At its least height the chart still has a price plot that reads.
        QCOMPARE(chartPlotRect(QSize(400, chart.minimumHeight())).height(), double(kMinimumPlotHeight));
        QVERIFY(chart.hasMouseTracking());
        QCOMPARE(chart.focusPolicy(), Qt::StrongFocus);
        // A fresh chart starts in the select/zoom tool with periods 20, 20, 12 and 26, and with
        // anchored VWAP.
        QCOMPARE(chart.chartTool(), PriceChart::SelectZoom);
        QCOMPARE(chart.smaPeriod(), 20);
        QCOMPARE(chart.emaPeriod(), 20);
        QCOMPARE(chart.macdFastPeriod(), 12);
        QCOMPARE(chart.macdSlowPeriod(), 26);
        QVERIFY(!chart.vwapSessionReset());
        QCOMPARE(chart.resetZoomKeys(), QKeySequence(QStringLiteral("Alt+0")));
        // All thirteen members are written even at their defaults. The three draw_ flags start
        // true, so every drawing type is shown.
        QCOMPARE(
            chart.indicatorSettingsToJson(),
            json(R"({"sma20":false,"ema20":false,"vwap":false,"macd":false,"sma_period":20,"ema_period":20,
                          "macd_fast":12,"macd_slow":26,"macd_signal":9,"vwap_session":false,"draw_hline":true,
                          "draw_vline":true,"draw_trend":true})"));
    }

    void chartTool_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("cursor");
        // Rows hold the DrawMode as an int: 1 horizontal, 2 vertical, 3 trend, 0 select. The
        // drawing tools show a cross cursor and select shows an arrow.
        QTest::newRow("horizontal") << 1 << "Chart tool: Horizontal line" << int(Qt::CrossCursor);
        QTest::newRow("vertical") << 2 << "Chart tool: Vertical line" << int(Qt::CrossCursor);
        QTest::newRow("trend") << 3 << "Chart tool: Trend line" << int(Qt::CrossCursor);
        QTest::newRow("select") << 0 << "Chart tool: Select/zoom" << int(Qt::ArrowCursor);
    }

    void chartTool()
    {
        QFETCH(int, mode);
        QFETCH(QString, status);
        QFETCH(int, cursor);
        // A chart with no series: setting the tool reports exactly one status and one mode, and
        // counts no change.
        ChartFixture f;
        f.chart.setChartTool(PriceChart::DrawMode(mode));
        QCOMPARE(f.chart.chartTool(), PriceChart::DrawMode(mode));
        QCOMPARE(f.statuses, QStringList{status});
        QCOMPARE(f.modes, QList<int>{mode});
        QCOMPARE(int(f.chart.cursor().shape()), cursor);
        // Switching tools is not a change to what the chart holds.
        QCOMPARE(f.changes, 0);
    }

    void callbacksAreOptional()
    {
        // No callbacks are set. Each of these calls would report through one, and each must still
        // run.
        PriceChart chart(nullptr);
        chart.setChartTool(PriceChart::TrendLine);
        chart.resetZoom();
        chart.setLightTheme(true);
        QVERIFY(chart.isLightTheme());
    }

    void resetZoomReports()
    {
        ChartFixture f;
        // A reset sets the visible window back to 0 .. 1 and reports one status, but reports no
        // draw mode.
        f.chart.resetZoom();
        QCOMPARE(f.statuses, QStringList{QStringLiteral("Chart zoom reset")});
        QCOMPARE(f.chart.visibleStart(), 0.0);
        QCOMPARE(f.chart.visibleEnd(), 1.0);
        QVERIFY(f.modes.isEmpty());
    }

    void keys()
    {
        ChartFixture f;
        // The vertical tool is chosen first so that Escape's return to SelectZoom can be seen. The
        // statuses are cleared so that only the key's report is compared.
        f.chart.setChartTool(PriceChart::VerticalLine);
        f.statuses.clear();
        // Alt+0 is the default reset shortcut, as the construction test reads from
        // resetZoomKeys().
        QTest::keyClick(&f.chart, Qt::Key_0, Qt::AltModifier);
        QCOMPARE(f.statuses, QStringList{QStringLiteral("Chart zoom reset")});
        QTest::keyClick(&f.chart, Qt::Key_Escape);
        QCOMPARE(f.chart.chartTool(), PriceChart::SelectZoom);

        // Replacing the shortcut also drops the old one.
        f.chart.setResetZoomShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
        f.statuses.clear();
        QTest::keyClick(&f.chart, Qt::Key_0, Qt::AltModifier); // the old key no longer resets
        QTest::keyClick(&f.chart, Qt::Key_R);                  // nor the key without its modifier
        QVERIFY(f.statuses.isEmpty());
        QTest::keyClick(&f.chart, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(f.statuses, QStringList{QStringLiteral("Chart zoom reset")});

        // An empty sequence leaves no key that resets the zoom.
        f.chart.setResetZoomShortcut(QKeySequence());
        f.statuses.clear();
        QTest::keyClick(&f.chart, Qt::Key_R, Qt::ControlModifier);
        QVERIFY(f.statuses.isEmpty());
    }

    void indicatorSettings_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected"); // members compared; the others keep their defaults
        // Every member given with a valid type and range is taken as it is and read back
        // unchanged.
        QTest::newRow("all applied")
            << QByteArray(R"({"sma20":true,"ema20":true,"vwap":true,"macd":true,"sma_period":50,
                                                      "ema_period":9,"macd_fast":5,"macd_slow":35,"macd_signal":4,
                                                      "vwap_session":true,"draw_hline":false,"draw_vline":false,
                                                      "draw_trend":false})")
            << QByteArray(R"({"sma20":true,"ema20":true,"vwap":true,"macd":true,"sma_period":50,
                                                      "ema_period":9,"macd_fast":5,"macd_slow":35,"macd_signal":4,
                                                      "vwap_session":true,"draw_hline":false,"draw_vline":false,
                                                      "draw_trend":false})");
        // An empty object changes nothing. With nothing expected, only the count of thirteen
        // members is checked.
        QTest::newRow("empty changes nothing") << QByteArray("{}") << QByteArray("{}");
        // The SMA and EMA periods are clamped into 1 .. 400 and the signal period is raised to at
        // least 1.
        QTest::newRow("periods clamped")
            << QByteArray(R"({"sma_period":0,"ema_period":1000,"macd_signal":-4})")
            << QByteArray(R"({"sma_period":1,"ema_period":400,"macd_signal":1})");
        // Even 1e300 lands on the top value of 400.
        QTest::newRow("huge period clamped")
            << QByteArray(R"({"sma_period":1e300})") << QByteArray(R"({"sma_period":400})");
        // A string, a bool given as a period, and a number given as a flag are each ignored, so
        // the defaults stay.
        QTest::newRow("wrong types keep the current value")
            << QByteArray(R"({"sma20":"yes","sma_period":"50","ema_period":true,"vwap":1})")
            << QByteArray(R"({"sma20":false,"sma_period":20,"ema_period":20,"vwap":false})");
        // A non-integral period is neither rounded nor truncated: the current 20 stays.
        QTest::newRow("non-integral period is ignored")
            << QByteArray(R"({"sma_period":20.5})") << QByteArray(R"({"sma_period":20})");
        // When slow is not above fast, slow is raised to fast + 1, so 30 and 10 give 31.
        QTest::newRow("slow kept above fast") << QByteArray(R"({"macd_fast":30,"macd_slow":10})")
                                              << QByteArray(R"({"macd_fast":30,"macd_slow":31})");
        // The fast period gives up the top value, so slow = fast + 1 always exists.
        QTest::newRow("both at the top") << QByteArray(R"({"macd_fast":400,"macd_slow":400})")
                                         << QByteArray(R"({"macd_fast":399,"macd_slow":400})");
        // The fast period of 400 drops to 399, and the slow period of 10 rises to fast + 1 = 400.
        QTest::newRow("fast at the top, slow below") << QByteArray(R"({"macd_fast":400,"macd_slow":10})")
                                                     << QByteArray(R"({"macd_fast":399,"macd_slow":400})");
        // A pair that already has slow above fast at the top is kept as it is.
        QTest::newRow("fast at the top, slow above kept")
            << QByteArray(R"({"macd_fast":399,"macd_slow":400})")
            << QByteArray(R"({"macd_fast":399,"macd_slow":400})");
    }

    void indicatorSettings()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        // A fresh chart for each row, so each row starts from the defaults.
        ChartFixture f;
        f.chart.applyIndicatorSettings(json(input.constData()));
        const QJsonObject out = f.chart.indicatorSettingsToJson();
        // The output always has all thirteen members, whatever the input held.
        QCOMPARE(out.size(), 13);
        const QJsonObject want = json(expected.constData());
        for (auto it = want.begin(); it != want.end(); ++it)
            QVERIFY2(out.value(it.key()) == it.value(), qPrintable(it.key()));
        QCOMPARE(f.changes, 0); // applying settings is not a user change
        // The getters agree with the serialized values, so a clamp is applied to the chart's state
        // itself and not only to the JSON.
        QCOMPARE(f.chart.smaPeriod(), out.value(QStringLiteral("sma_period")).toInt());
        QCOMPARE(f.chart.macdSlowPeriod(), out.value(QStringLiteral("macd_slow")).toInt());
    }

    void settingsRoundTrip()
    {
        PriceChart first(nullptr);
        first.applyIndicatorSettings(
            json(R"({"sma20":true,"sma_period":33,"vwap_session":true,"draw_trend":false})"));
        PriceChart second(nullptr);
        // A second chart fed the first one's JSON ends up with identical settings, including the
        // non-default session VWAP and period 33.
        second.applyIndicatorSettings(first.indicatorSettingsToJson());
        QCOMPARE(second.indicatorSettingsToJson(), first.indicatorSettingsToJson());
        QVERIFY(second.vwapSessionReset());
        QCOMPARE(second.smaPeriod(), 33);
    }

    void seriesMembersUseTheChartsSettings()
    {
        // Eight candles with closes 1 .. 8. The MACD periods are set small enough that they yield
        // values on so short a series.
        SeriesFixture f(closesOnly({1, 2, 3, 4, 5, 6, 7, 8}));
        f.chart.applyIndicatorSettings(json(R"({"macd_fast":2,"macd_slow":4,"macd_signal":3})"));
        // Each member must match the free function given the chart's own series and current
        // settings.
        MVX_COMPARE_SERIES(f.chart.computeSma(3), computeSma(f.chart.series(), 3));
        MVX_COMPARE_SERIES(f.chart.computeEma(3), computeEma(f.chart.series(), 3));
        const IndicatorSeries line = f.chart.computeMacdLine();
        MVX_COMPARE_SERIES(line, computeMacdLine(f.chart.series(), 2, 4));
        MVX_COMPARE_SERIES(f.chart.computeMacdSignal(line), emaOfSeries(line, 3));
        // Anchored VWAP (false) in the chart's UTC zone matches the chart's default.
        MVX_COMPARE_SERIES(f.chart.vwapSeries(), vwapSeries(f.chart.series(), false, QTimeZone::utc()));
        // A trailing NaN is skipped, so {1, 2, NaN} gives 2. A series holding only NaN gives NaN.
        QCOMPARE(PriceChart::lastFiniteValue({1, 2, kNaN}), 2.0);
        QVERIFY(std::isnan(PriceChart::lastFiniteValue({kNaN})));
    }

    void vwapSessionsFollowTheChartsZone()
    {
        // Two candles an hour apart across midnight in UTC, the same date three hours ahead.
        const CandleList candles{makeCandle(1772668800 - 1800, 10, 10, 10, 10, 1),
                                 makeCandle(1772668800 + 1800, 20, 20, 20, 20, 1)};
        // Both candles have volume 1, so a VWAP over both is their plain average.
        SeriesFixture f(candles);
        f.chart.applyIndicatorSettings(json(R"({"vwap_session":true})"));
        // In UTC the second candle starts a new session, so its session VWAP is its own price, 20.
        QCOMPARE(f.chart.vwapSeries().last(), 20.0);
        f.chart.setTimeZone(QTimeZone(3 * 3600));
        // At UTC+3 the two candles fall at 02:30 and 03:30 on the same date. They form one
        // session, and the VWAP is (10 + 20) / 2 = 15.
        QCOMPARE(f.chart.vwapSeries().last(), 15.0);
    }

    void visiblePriceRange_data()
    {
        QTest::addColumn<CandleList>("candles");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        // A spread-out band is returned exactly, with no padding.
        QTest::newRow("band") << bandCandles() << 100.0 << 110.0;
        // A flat series at 5 is widened by 1 on each side, to 4 .. 6.
        QTest::newRow("flat") << closesOnly({5, 5}) << 4.0 << 6.0;
        // With no candles the range is the band around 0.
        QTest::newRow("empty series: the band around 0") << CandleList{} << -1.0 << 1.0;
    }

    void visiblePriceRange()
    {
        QFETCH(CandleList, candles);
        QFETCH(double, low);
        QFETCH(double, high);
        SeriesFixture f(candles);
        // Both start at 0 and are filled by visiblePriceRange through its reference parameters.
        double gotLow = 0;
        double gotHigh = 0;
        f.chart.visiblePriceRange(gotLow, gotHigh);
        QCOMPARE(gotLow, low);
        QCOMPARE(gotHigh, high);
    }

    void summary_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<CandleList>("candles");
        QTest::addColumn<QStringList>("statuses");
        const CandleList four = closesOnly({1, 2, 3, 4});
        // With no indicator on, no summary is reported at all.
        QTest::newRow("nothing on") << QByteArray("{}") << four << QStringList{};
        // Four closes of 1 .. 4 give a VWAP of 2.5. The label names the anchored form by default.
        QTest::newRow("VWAP only, anchored") << QByteArray(R"({"vwap":true})") << four
                                             << QStringList{"Indicators BTCUSDT VWAP(anchored)=2.5000"};
        QTest::newRow("VWAP by session") << QByteArray(R"({"vwap":true,"vwap_session":true})") << four
                                         << QStringList{"Indicators BTCUSDT VWAP(session)=2.5000"};
        // Four candles cannot fill a 20-candle SMA, so its value prints as nan. An EMA of period 1
        // is the last close, 4.
        QTest::newRow("a period longer than the series prints nan")
            << QByteArray(R"({"sma20":true,"ema20":true,"ema_period":1})") << four
            << QStringList{"Indicators BTCUSDT SMA20=nan | EMA1=4.0000"};
        // Two equal closes make both EMAs 3, so the MACD and its signal are 0.
        QTest::newRow("MACD") << QByteArray(R"({"macd":true,"macd_fast":1,"macd_slow":2,"macd_signal":1})")
                              << closesOnly({3, 3})
                              << QStringList{"Indicators BTCUSDT MACD1/2/1=0.0000 signal=0.0000"};
        // SMA is on, but with no candles no summary is reported.
        QTest::newRow("no candles") << QByteArray(R"({"sma20":true})") << CandleList{} << QStringList{};
        // Values below a cent are printed with eight decimals instead of four.
        QTest::newRow("averages below a cent keep four digits")
            << QByteArray(R"({"sma20":true,"sma_period":2,"ema20":true,"ema_period":2,"vwap":true})")
            << closesOnly({0.0000123, 0.0000123})
            << QStringList{
                   "Indicators BTCUSDT SMA2=0.00001230 | EMA2=0.00001230 | VWAP(anchored)=0.00001230"};
        // MACD takes the decimals of the last price: a coin below a cent reads its value on both sides
        // of zero, a price from 1 up keeps 4.
        QTest::newRow("MACD of a rising coin below a cent")
            << QByteArray(R"({"macd":true,"macd_fast":1,"macd_slow":2,"macd_signal":1})")
            << closesOnly({0.0000123, 0.0000125})
            << QStringList{"Indicators BTCUSDT MACD1/2/1=0.00000007 signal=0.00000007"};
        // The slow EMA reaches 0.0000125 − 2/3 · 0.0000002 = 0.00001237. The MACD is then
        // 0.0000123 − 0.00001237 ≈ −0.0000000667, shown as −0.00000007.
        QTest::newRow("MACD of a falling coin below a cent")
            << QByteArray(R"({"macd":true,"macd_fast":1,"macd_slow":2,"macd_signal":1})")
            << closesOnly({0.0000125, 0.0000123})
            << QStringList{"Indicators BTCUSDT MACD1/2/1=-0.00000007 signal=-0.00000007"};
        // The fast EMA of period 1 is the last close, 2. The slow EMA goes 3 + 2/3 · (2 − 3) =
        // 2.3333, so the MACD is −0.3333. A signal of period 1 equals it.
        QTest::newRow("MACD of a falling price above 1")
            << QByteArray(R"({"macd":true,"macd_fast":1,"macd_slow":2,"macd_signal":1})")
            << closesOnly({3, 2}) << QStringList{"Indicators BTCUSDT MACD1/2/1=-0.3333 signal=-0.3333"};
        // The last close, 0.08, asks for five decimals; the first, 1.5, would give four.
        QTest::newRow("MACD of a price falling through a power of ten")
            << QByteArray(R"({"macd":true,"macd_fast":1,"macd_slow":2,"macd_signal":1})")
            << closesOnly({1.5, 0.08})
            << QStringList{"Indicators BTCUSDT MACD1/2/1=-0.47333 signal=-0.47333"};
    }

    // A fresh chart per row. The summary arrives only through the status callback. The empty rows
    // show that neither the setup nor the applied settings report anything themselves.
    void summary()
    {
        QFETCH(QByteArray, settings);
        QFETCH(CandleList, candles);
        QFETCH(QStringList, statuses);
        SeriesFixture f(candles);
        f.chart.applyIndicatorSettings(json(settings.constData()));
        // For the 1.5 and 0.08 row, the slow EMA is 1.5 + 2/3 · (0.08 − 1.5) = 0.55333 and the
        // MACD is 0.08 − 0.55333 = −0.47333.
        f.chart.updateIndicatorSummary();
        QCOMPARE(f.statuses, statuses);
    }

    void periodDialog()
    {
        SeriesFixture f;
        // An in/out argument: the dialog opens showing its value, an accepted number is written
        // back, and a cancel leaves it as it was.
        int period = 20;
        ModalAnswers answers;
        QString label, shown;
        int minimum = 0, maximum = 0;
        // Read, then answered: a check that failed in here would leave the dialog open.
        answers.then([&](QWidget *widget) {
            // The label, range and shown text are captured here and checked after the dialog has
            // closed.
            label = priceDialogLabel(widget);
            if (auto *box = qobject_cast<QSpinBox *>(numberDialogBox(widget))) {
                minimum = box->minimum();
                maximum = box->maximum();
                shown = shownBoxText(box);
            }
            ModalAnswers::intValue(55)(widget);
        });
        // The title given here becomes the dialog's window title, as the recorded titles show.
        f.chart.askIndicatorPeriod(QStringLiteral("SMA period"), period);
        QCOMPARE(label, QStringLiteral("Period"));
        QCOMPARE(minimum, 1);
        // A period box accepts 1 .. 400, the same bounds the settings clamp uses.
        QCOMPARE(maximum, 400);
        QCOMPARE(shown, QStringLiteral("20"));
        QCOMPARE(period, 55);
        // The second opening is cancelled, so 55 from the first opening must stay.
        answers.then(ModalAnswers::cancel());
        f.chart.askIndicatorPeriod(QStringLiteral("SMA period"), period);
        QCOMPARE(period, 55);
        QCOMPARE(answers.titles, (QStringList{"SMA period", "SMA period"}));
    }

    void macdDialog_data()
    {
        // A cancelAt of 1, 2 or 3 cancels the fast, slow or signal dialog.
        QTest::addColumn<int>("cancelAt"); // 0: none cancelled
        QTest::addColumn<int>("fast");
        QTest::addColumn<int>("slow");
        QTest::addColumn<int>("signal");
        QTest::newRow("accepted") << 0 << 5 << 30 << 4;
        // Every cancel keeps all three defaults, even when an earlier step was accepted, so
        // nothing is applied until the signal step is accepted.
        QTest::newRow("fast cancelled") << 1 << 12 << 26 << 9;
        QTest::newRow("slow cancelled") << 2 << 12 << 26 << 9;
        QTest::newRow("signal cancelled") << 3 << 12 << 26 << 9;
    }

    void macdDialog()
    {
        QFETCH(int, cancelAt);
        QFETCH(int, fast);
        QFETCH(int, slow);
        QFETCH(int, signal);
        SeriesFixture f;
        ModalAnswers answers;
        // The fast, slow and signal values for the three dialogs, in the order they open.
        const QList<int> values{5, 30, 4};
        for (int step = 1; step <= 3; ++step) {
            // Answers are queued only up to the cancelled step. allUsed() then shows that the
            // chart opens no further dialog after a cancel.
            answers.then(step == cancelAt ? ModalAnswers::cancel()
                                          : ModalAnswers::intValue(values.at(step - 1)));
            if (step == cancelAt)
                break;
        }
        f.chart.showMacdDialog();
        QVERIFY(answers.allUsed());
        QCOMPARE(f.chart.macdFastPeriod(), fast);
        QCOMPARE(f.chart.macdSlowPeriod(), slow);
        QCOMPARE(f.chart.macdSignalPeriod(), signal);
    }

    // A fast period of 400 would leave the slow box only 401, out of range: the fast box stops at 399.
    void macdDialogAtTheTop()
    {
        SeriesFixture f;
        ModalAnswers answers;
        QList<int> ranges;
        bool topRefused = false;
        // The fast dialog is read and then answered with 399. The slow dialog is read and accepted
        // as shown. The signal dialog gets 9.
        answers
            .then([&](QWidget *widget) {
                auto *box = qobject_cast<QSpinBox *>(numberDialogBox(widget));
                if (box) {
                    ranges << box->minimum() << box->maximum();
                    // 400 is past the fast box's top: OK waits for a period it holds.
                    typeIntoBox(box, QStringLiteral("400"));
                    // After 400 is typed into the fast box, the OK button must be disabled.
                    topRefused = !okEnabled(widget);
                }
                // 399 leaves exactly one slow period, 400.
                ModalAnswers::intValue(399)(widget);
            })
            .then([&](QWidget *widget) {
                if (auto *box = qobject_cast<QSpinBox *>(numberDialogBox(widget)))
                    ranges << box->minimum() << box->maximum();
                // Clicking OK takes the slow box's shown value. With a range of 400 .. 400 that
                // value can only be 400.
                QVERIFY(clickOk(widget));
            })
            .then(ModalAnswers::intValue(9));
        f.chart.showMacdDialog();
        // The fast box spans 1 .. 399. The slow box opens with minimum fast + 1 = 400 and maximum
        // 400.
        QCOMPARE(ranges, (QList<int>{1, 399, 400, 400}));
        QVERIFY(topRefused);
        QCOMPARE(f.chart.macdFastPeriod(), 399);
        QCOMPARE(f.chart.macdSlowPeriod(), 400);
        PriceChart reloaded(nullptr);
        // The pair survives the settings clamp on a reload, since slow is already fast + 1.
        reloaded.applyIndicatorSettings(f.chart.indicatorSettingsToJson());
        QCOMPARE(reloaded.macdFastPeriod(), 399);
        QCOMPARE(reloaded.macdSlowPeriod(), 400);
    }

    void horizontalLineIsPlaced_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("label");
        // Every row runs under both the C and pt_BR system locales with the same expectations, so
        // reading a price does not depend on the system locale.
        for (const char *locale : {"C", "pt_BR"}) {
            const QString name = QString::fromLatin1(locale);
            // A stored label always shows at least four decimals.
            QTest::newRow(qPrintable(name + ", equity")) << name << "104.5" << 104.5 << "104.5000";
            // A price below a cent keeps all eight decimals in both the price and the label.
            QTest::newRow(qPrintable(name + ", below a cent"))
                << name << "0.00001234" << 0.00001234 << "0.00001234";
            // A comma is the decimal point, never a thousands separator: 0,15 is no 15.
            QTest::newRow(qPrintable(name + ", below 1 with a comma")) << name << "0,15" << 0.15 << "0.1500";
            // In both locales a comma before one digit is read as the decimal point.
            QTest::newRow(qPrintable(name + ", equity with a comma"))
                << name << "104,5" << 104.5 << "104.5000";
            // A price typed with more decimals than four reads back with all of them, up to eight.
            QTest::newRow(qPrintable(name + ", five decimals below 1"))
                << name << "0,14523" << 0.14523 << "0.14523";
            // Eight decimals survive even on a price above 100000.
            QTest::newRow(qPrintable(name + ", eight decimals above 1000"))
                << name << "104532,12345678" << 104532.12345678 << "104532.12345678";
            // One separator and three digits: the series closing at 106 tells which reading is meant.
            QTest::newRow(qPrintable(name + ", three decimals near the close"))
                << name << "104,532" << 104.532 << "104.5320";
            // A point followed later by a comma reads as thousands then decimals, giving 1104.5.
            QTest::newRow(qPrintable(name + ", thousands and decimals"))
                << name << "1.104,50" << 1104.5 << "1104.5000";
        }
    }

    // The price a line was typed at is painted beside it whole, as typed, in both locales.
    void aTypedLinePriceIsPaintedWhole_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QList<double>>("closes");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("painted");
        for (const char *locale : {"C", "pt_BR"}) {
            const QString name = QString::fromLatin1(locale);
            // The closes near 0.15 put the typed price inside the plotted band, so its label is
            // painted.
            QTest::newRow(qPrintable(name + ", below 1"))
                << name << QList<double>{0.14, 0.15} << "0,14523" << "0.14523";
            // The closes near 104000 put 104532.12345678 inside the plotted band.
            QTest::newRow(qPrintable(name + ", above 1000"))
                << name << QList<double>{104000.0, 105000.0} << "104532,12345678" << "104532.12345678";
            // A price with one decimal is padded to four when painted.
            QTest::newRow(qPrintable(name + ", fewer decimals than four"))
                << name << QList<double>{100.0, 110.0} << "104,5" << "104.5000";
        }
    }

    void aTypedLinePriceIsPaintedWhole()
    {
        QFETCH(QString, locale);
        QFETCH(QList<double>, closes);
        QFETCH(QString, typed);
        QFETCH(QString, painted);
        DefaultLocale system(locale);
        SeriesFixture f(closesOnly(closes));
        f.chart.setChartTool(PriceChart::HorizontalLine);
        ModalAnswers answers;
        // The price dialog is answered with the typed text and the colour dialog with a fixed
        // colour.
        answers.then(ModalAnswers::typedPrice(typed)).then(ModalAnswers::color(QColor(0x11, 0x22, 0x33)));
        // The point lies inside the plot. The price dialog takes the typed price instead of the
        // pointer's.
        f.chart.addDrawingAt(QPointF(200, 150));
        QVERIFY(answers.allUsed());
        QCOMPARE(f.chart.drawingList().size(), 1);
        const QStringList texts = PaintedTexts::of(f.chart);
        // On failure the message lists every painted text, joined by bars.
        QVERIFY2(texts.contains(painted), qPrintable(texts.join(QStringLiteral(" | "))));
    }

    void horizontalLineIsPlaced()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(double, price);
        QFETCH(QString, label);
        DefaultLocale system(locale);
        SeriesFixture f;
        f.chart.setChartTool(PriceChart::HorizontalLine);
        f.statuses.clear();
        ModalAnswers answers;
        // Starting values that a found box would replace, so a box never found makes the checks
        // fail.
        double initial = 0, minimum = -1;
        int decimals = 0;
        // Read, then answered: a check that failed in here would leave the dialog open.
        answers
            .then([&](QWidget *widget) {
                // The dialog's box is read before it is answered.
                if (const PriceBox *box = priceDialogBox(widget)) {
                    decimals = box->decimals();
                    minimum = box->minimum();
                    initial = box->value();
                }
                ModalAnswers::typedPrice(typed)(widget);
            })
            .then(ModalAnswers::color(QColor(0x11, 0x22, 0x33)));
        // x 200 is index (200 − 18) / 36.4 = 5, and y 113 is price 105, which the box opens with.
        f.chart.addDrawingAt(QPointF(200, 113));
        // The box always offers eight decimals and a least price of one hundred-millionth,
        // whatever the symbol's price.
        QCOMPARE(decimals, 8);
        QCOMPARE(minimum, 0.00000001);
        QCOMPARE(initial, 105.0);
        QCOMPARE(answers.titles, (QStringList{"Horizontal line", "Line color"}));
        QCOMPARE(f.chart.drawingList().size(), 1);
        const Drawing &line = f.chart.drawingList().first();
        QCOMPARE(line.type, int(DrawingType::Horizontal));
        // A horizontal line stores its price in both price fields.
        QCOMPARE(line.price1, price);
        QCOMPARE(line.price2, price);
        QCOMPARE(line.index1, qint64(5));
        QCOMPARE(line.label, label);
        QCOMPARE(line.color, QColor(0x11, 0x22, 0x33));
        // The label is reported in the added status, and then the tool returns to select/zoom.
        QCOMPARE(f.statuses, (QStringList{"Drawing added: horizontal " + label, "Chart tool: Select/zoom"}));
        QCOMPARE(f.chart.chartTool(), PriceChart::SelectZoom);
        // A placed line counts as exactly one change.
        QCOMPARE(f.changes, 1);
    }

    // An edit takes a price below a cent to the finest tick, and no price below that tick.
    void editedPricesKeepTheFinestTick()
    {
        SeriesFixture f;
        // The first entry has no type and is edited as a horizontal line. The second is a trend
        // line whose end price is also below a cent.
        f.load(R"([{"price1":0.00001234},
                   {"type":"trend","index1":2,"index2":6,"price1":0.00001234,"price2":0.0000125}])");
        // Each box is read, then answered: a check that failed in here would leave the dialog open.
        struct Box
        {
            int decimals = 0;
            double minimum = -1, value = -1;
        };
        QList<Box> boxes;
        ModalAnswers answers;
        answers
            .then([&](QWidget *widget) {
                // The horizontal edit's box is recorded and answered with a new price. The colour
                // dialog that follows is cancelled.
                if (const PriceBox *box = priceDialogBox(widget))
                    boxes.append({box->decimals(), box->minimum(), box->value()});
                ModalAnswers::typedPrice(QStringLiteral("0.00001236"))(widget);
            })
            .then(ModalAnswers::cancel());
        f.chart.editDrawing(0);
        QVERIFY(answers.allUsed());
        // Cancelling the colour dialog keeps the price already accepted in the edit.
        QCOMPARE(f.chart.drawingList().at(0).price1, 0.00001236);
        QCOMPARE(f.chart.drawingList().at(0).label, QStringLiteral("0.00001236"));

        // The trend dialog's two spin boxes are recorded. The end box is then set to 0.000000004,
        // below the box's least price.
        answers.then([&](QWidget *widget) {
            const QList<QDoubleSpinBox *> spins = widget->findChildren<QDoubleSpinBox *>();
            for (QDoubleSpinBox *spin : spins)
                boxes.append({spin->decimals(), spin->minimum(), spin->value()});
            // Only when the dialog has both boxes is the end set, so the second box is the end
            // price.
            if (spins.size() == 2)
                spins.at(1)->setValue(0.000000004);
            qobject_cast<QDialog *>(widget)->accept();
        });
        f.chart.editDrawing(1);
        QVERIFY(answers.allUsed());
        QCOMPARE(boxes.size(), 3);
        // The values the three boxes opened with: the horizontal edit's box, then the trend's
        // start and end.
        const QList<double> opened{0.00001234, 0.00001234, 0.0000125};
        for (int i = 0; i < boxes.size(); ++i) {
            QCOMPARE(boxes.at(i).decimals, 8);
            QCOMPARE(boxes.at(i).minimum, 0.00000001);
            QCOMPARE(boxes.at(i).value, opened.at(i));
        }
        QCOMPARE(f.chart.drawingList().at(1).price1, 0.00001234);
        // The spin box clamps a value set below its minimum up to that minimum, so the stored end
        // is one hundred-millionth.
        QCOMPARE(f.chart.drawingList().at(1).price2, 0.00000001);
    }

    // Control held snaps to the candle's nearest price; the tie between open 104 and close 106 keeps
    // the open.
    void snapWithControl_data()
    {
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("unsnapped"); // the pointer's price, with the symbol's 4 decimals
        QTest::addColumn<double>("price");
        // Without snapping, y maps to 110 − (y − 18) / 19. y 20 gives 109.8947 and the snap goes
        // to the high, 110.
        QTest::newRow("near the high") << 20.0 << 109.8947 << 110.0;
        // y 113 is 105, exactly between the open at 104 and the close at 106. The open wins the
        // tie.
        QTest::newRow("tie keeps the open") << 113.0 << 105.0 << 104.0;
        // y 200 gives 110 − 182 / 19 = 100.4211, which snaps to the low, 100.
        QTest::newRow("near the low") << 200.0 << 100.4211 << 100.0;
    }

    void snapWithControl()
    {
        QFETCH(double, y);
        QFETCH(double, unsnapped);
        QFETCH(double, price);
        SeriesFixture f;
        // The price range of 100 .. 110 is passed in, so this reading does not depend on the
        // chart's own range.
        QCOMPARE(f.chart.priceAtPoint(QPointF(200, y), 100, 110), unsnapped);
        // The key event sets the application's keyboard modifiers, which isSnapModifierHeld reads.
        QTest::keyPress(&f.chart, Qt::Key_Control, Qt::ControlModifier);
        QVERIFY(PriceChart::isSnapModifierHeld());
        QCOMPARE(f.chart.priceAtPoint(QPointF(200, y), 100, 110), price);
        // Releasing the key clears the modifiers, so no later test snaps by accident.
        QTest::keyRelease(&f.chart, Qt::Key_Control, Qt::NoModifier);
        QVERIFY(!PriceChart::isSnapModifierHeld());
    }

    void cancelledPlacementKeepsTheTool_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("cancelAt");
        // cancelAt 1 cancels the first dialog (the price or the label) and 2 cancels the colour
        // dialog.
        QTest::newRow("horizontal, price") << int(PriceChart::HorizontalLine) << 1;
        QTest::newRow("horizontal, colour") << int(PriceChart::HorizontalLine) << 2;
        QTest::newRow("vertical, label") << int(PriceChart::VerticalLine) << 1;
        QTest::newRow("vertical, colour") << int(PriceChart::VerticalLine) << 2;
    }

    void cancelledPlacementKeepsTheTool()
    {
        QFETCH(int, tool);
        QFETCH(int, cancelAt);
        SeriesFixture f;
        f.chart.setChartTool(PriceChart::DrawMode(tool));
        ModalAnswers answers;
        // When the colour is to be cancelled, the first dialog is accepted as it opened.
        answers.then(cancelAt == 1 ? ModalAnswers::cancel() : ModalAnswers::accept());
        if (cancelAt == 2)
            answers.then(ModalAnswers::cancel());
        f.chart.addDrawingAt(QPointF(200, 113));
        QVERIFY(answers.allUsed());
        QVERIFY(f.chart.drawingList().isEmpty());
        // A cancelled horizontal or vertical placement keeps its tool armed, unlike a cancelled
        // trend dialog, which ends its tool.
        QCOMPARE(f.chart.chartTool(), PriceChart::DrawMode(tool));
        QCOMPARE(f.changes, 0);
    }

    void verticalLineIsPlaced()
    {
        SeriesFixture f;
        f.chart.setChartTool(PriceChart::VerticalLine);
        f.statuses.clear();
        ModalAnswers answers;
        QString initial;
        // The label dialog opens with the candle's time. The label is cleared and accepted, and
        // the colour dialog is accepted unchanged.
        answers
            .then([&initial](QWidget *widget) {
                auto *dialog = qobject_cast<QInputDialog *>(widget);
                QVERIFY(dialog);
                initial = dialog->textValue();
                dialog->setTextValue(QString());
                dialog->accept();
            })
            .then(ModalAnswers::accept());
        // x 18 + 36.4 * 3 is index 3, its time 1700000180 in UTC is 22:16.
        f.chart.addDrawingAt(QPointF(18 + 36.4 * 3, 60));
        // The label dialog opens with the time of index 3, 1700000180, as hours and minutes in
        // UTC.
        QCOMPARE(initial, QStringLiteral("22:16"));
        QCOMPARE(f.chart.drawingList().size(), 1);
        const Drawing &line = f.chart.drawingList().first();
        QCOMPARE(line.type, int(DrawingType::Vertical));
        QCOMPARE(line.index1, qint64(3));
        QCOMPARE(line.index2, qint64(3));
        // An emptied label stays empty, so the added status ends with a bare space.
        QVERIFY(line.label.isEmpty());
        // The colour accepted unchanged is the vertical line's default.
        QCOMPARE(line.color, QColor(0xf3, 0xb2, 0x4a));
        QCOMPARE(f.statuses.first(), QStringLiteral("Drawing added: vertical "));
    }

    void trendDrag()
    {
        SeriesFixture f;
        f.chart.setChartTool(PriceChart::TrendLine);
        // A preview starts at the press point and ends on the next addTrendDrawing call, whether
        // or not a line is made.
        f.chart.setTrendPreview(QPointF(100, 100));
        QVERIFY(f.chart.isTrendPreviewActive());
        // The threshold lies between 7 and 8 px: a shorter drag opens no dialog and keeps the tool
        // for another try.
        f.chart.addTrendDrawing(QPointF(107, 100)); // 7 px: no line, the tool stays
        QVERIFY(!f.chart.isTrendPreviewActive());
        QVERIFY(f.chart.drawingList().isEmpty());
        QCOMPARE(f.chart.chartTool(), PriceChart::TrendLine);

        ModalAnswers answers;
        // The trend dialog offers "Trend" as its label.
        answers.then([](QWidget *widget) {
            auto *dialog = qobject_cast<QDialog *>(widget);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Trend line"));
            auto *label = dialog->findChild<QLineEdit *>();
            QVERIFY(label);
            QCOMPARE(label->text(), QStringLiteral("Trend"));
            label->clear(); // an empty label is stored as "Trend"
            dialog->accept();
        });
        // y 113 is price 105, so the start point gives a round start price.
        f.chart.setTrendPreview(QPointF(100, 113));
        // The 8 px drag is just past the threshold, so a line is made.
        f.chart.addTrendDrawing(QPointF(100, 121)); // 8 px
        QVERIFY(answers.allUsed());
        QCOMPARE(f.chart.drawingList().size(), 1);
        const Drawing &line = f.chart.drawingList().first();
        QCOMPARE(line.type, int(DrawingType::Trend));
        QCOMPARE(line.label, QStringLiteral("Trend"));
        QCOMPARE(line.price1, 105.0);
        QCOMPARE(line.price2, 104.5789); // 105 - 8 / 19, with the symbol's 4 decimals
        QCOMPARE(f.chart.chartTool(), PriceChart::SelectZoom);
        QVERIFY(f.statuses.contains(QStringLiteral("Drawing added: trend")));

        // A cancelled dialog adds nothing but still ends the tool.
        f.chart.setChartTool(PriceChart::TrendLine);
        // The cancel is queued before the next drag so the dialog it opens is dismissed.
        answers.then(ModalAnswers::cancel());
        f.chart.setTrendPreview(QPointF(100, 100));
        f.chart.addTrendDrawing(QPointF(200, 200));
        QCOMPARE(f.chart.drawingList().size(), 1);
        QCOMPARE(f.chart.chartTool(), PriceChart::SelectZoom);
    }

    // A price taken from the mouse is rounded to the decimals the price rule gives the symbol's price: the
    // boxes open with it, and OK stores it.
    void mousePricesTakeTheSymbolsDecimals_data()
    {
        QTest::addColumn<CandleList>("candles");
        QTest::addColumn<int>("decimals");
        // A price in the tens of thousands is written with two decimals.
        QTest::newRow("bitcoin") << priceBand(53000.0, 84000.0) << 2;
        // The 100 .. 110 band gives four decimals.
        QTest::newRow("equity") << bandCandles() << 4;
        // A price below a cent gives eight decimals.
        QTest::newRow("below a cent") << priceBand(0.00001, 0.000013) << 8;
    }

    void mousePricesTakeTheSymbolsDecimals()
    {
        QFETCH(CandleList, candles);
        QFETCH(int, decimals);
        SeriesFixture f(candles);
        // The number must have at least one digit before the point and exactly the given number of
        // decimals after it.
        const QRegularExpression written(QStringLiteral("^\\d+\\.\\d{%1}$").arg(decimals));
        QStringList opened;
        ModalAnswers answers;
        // First the horizontal price dialog is read and OK is clicked. Then the colour dialog is
        // accepted. Then the trend dialog's two price boxes are read and OK is clicked.
        answers
            .then([&](QWidget *widget) {
                if (QAbstractSpinBox *box = numberDialogBox(widget))
                    opened << shownBoxText(box);
                QVERIFY(clickOk(widget));
            })
            .then(ModalAnswers::accept())
            .then([&](QWidget *widget) {
                for (PriceBox *box : widget->findChildren<PriceBox *>())
                    opened << shownBoxText(box);
                QVERIFY(clickOk(widget));
            });
        f.chart.setChartTool(PriceChart::HorizontalLine);
        // y 77 sits in the upper half of the plot, so the price taken from it is rounded before
        // the box shows it.
        f.chart.addDrawingAt(QPointF(200, 77));
        f.chart.setChartTool(PriceChart::TrendLine);
        f.chart.setTrendPreview(QPointF(100, 60));
        f.chart.addTrendDrawing(QPointF(300, 150));
        QVERIFY(answers.allUsed());
        QCOMPARE(opened.size(), 3);
        for (const QString &text : opened)
            QVERIFY2(written.match(text).hasMatch(), qPrintable(text));
        QCOMPARE(f.chart.drawingList().size(), 2);
        const Drawing &line = f.chart.drawingList().at(0);
        const Drawing &trend = f.chart.drawingList().at(1);
        // Each stored price equals the text its box opened with, so what is stored is the rounded
        // price.
        QCOMPARE(line.price1, opened.at(0).toDouble());
        QCOMPARE(trend.price1, opened.at(1).toDouble());
        QCOMPARE(trend.price2, opened.at(2).toDouble());
    }

    // A line dragged by the pointer keeps the symbol's decimals too: on Bitcoin two, wherever it lands.
    void draggedPricesTakeTheSymbolsDecimals()
    {
        SeriesFixture f(priceBand(53000.0, 84000.0));
        // Prices with cents that a two-decimal rule would keep as they are, before any move.
        f.load(R"([{"price1":60000.25,"index1":5},
                   {"type":"trend","index1":2,"index2":6,"price1":55000.5,"price2":70000.75}])");
        // The new pointer position comes first and the earlier one second: from y 100 up to 77 for
        // the line, and from y 100 down to 131 for the trend.
        f.chart.moveDrawing(0, QPointF(50, 77), QPointF(50, 100));
        f.chart.moveDrawing(1, QPointF(60, 131), QPointF(60, 100));
        const QList<Drawing> moved = f.chart.drawingList();
        // Each moved price equals itself rounded to two decimals.
        for (double price : {moved.at(0).price1, moved.at(1).price1, moved.at(1).price2})
            QVERIFY2(price == QString::number(price, 'f', 2).toDouble(),
                     qPrintable(QString::number(price, 'f', 8)));
        // A horizontal line keeps both price fields equal after a move.
        QCOMPARE(moved.at(0).price2, moved.at(0).price1);
        QVERIFY(moved.at(0).price1 > 60000.25); // up the plot is up in price
        QVERIFY(moved.at(1).price1 < 55000.5);
    }

    // Both of the trend dialog's prices decide its OK: either box emptied or holding no number keeps it
    // waiting, and a click on it adds nothing.
    void theTrendDialogWaitsForBothPrices_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("box"); // 0 start, 1 end
        QTest::addColumn<QString>("typed");
        for (const char *locale : {"C", "pt_BR"}) {
            const QString name = QString::fromLatin1(locale);
            // Emptying either box must disable OK.
            QTest::newRow(qPrintable(name + ", start emptied")) << name << 0 << "";
            QTest::newRow(qPrintable(name + ", end emptied")) << name << 1 << "";
            // Two commas make no number in either locale.
            QTest::newRow(qPrintable(name + ", start with two commas")) << name << 0 << "1,2,3";
            QTest::newRow(qPrintable(name + ", end with a point and a comma")) << name << 1 << "1.2,3";
            // 0 is below the least price, one hundred-millionth, so it counts as no price.
            QTest::newRow(qPrintable(name + ", start 0")) << name << 0 << "0";
        }
    }

    void theTrendDialogWaitsForBothPrices()
    {
        QFETCH(QString, locale);
        QFETCH(int, box);
        QFETCH(QString, typed);
        DefaultLocale system(locale);
        // The default band series, so the start and end prices come from pointer points inside the
        // plot.
        SeriesFixture f;
        QList<bool> okOn;
        ModalAnswers answers;
        answers.then([&](QWidget *widget) {
            const QList<PriceBox *> boxes = widget->findChildren<PriceBox *>();
            if (boxes.size() == 2) {
                // The entries recorded are: OK on as opened, OK after typing, whether the dialog
                // is still visible after clicking the disabled OK, and OK after typing 101,25.
                okOn << okEnabled(widget);
                // Only the box picked by the row is typed into. The other keeps the price the
                // pointer gave.
                typeIntoBox(boxes.at(box), typed);
                okOn << okEnabled(widget);
                clickOk(widget);
                okOn << widget->isVisible();
                // 101,25 is read as 101.25 in both locales, which makes a valid price again.
                typeIntoBox(boxes.at(box), QStringLiteral("101,25"));
                okOn << okEnabled(widget);
            }
            // After OK is enabled again, a click must accept the dialog.
            QVERIFY(clickOk(widget));
        });
        f.chart.setChartTool(PriceChart::TrendLine);
        f.chart.setTrendPreview(QPointF(100, 60));
        f.chart.addTrendDrawing(QPointF(300, 150));
        QVERIFY(answers.allUsed());
        // On, off with the text typed, still open after a click, on again with 101,25.
        QCOMPARE(okOn, (QList<bool>{true, false, true, true}));
        // The disabled click added nothing. The final OK adds exactly one line.
        QCOMPARE(f.chart.drawingList().size(), 1);
        const Drawing &trend = f.chart.drawingList().first();
        QCOMPARE(box == 0 ? trend.price1 : trend.price2, 101.25);
    }

    // However the start price's edit ends (the click lands on the end price), a text that is no number
    // stays as typed, OK waits and nothing is drawn; a number is the start price drawn.
    void leavingATrendPrice_data()
    {
        // NaN marks a typed text that is no price. The dialog must stay open with the text kept.
        const double none = std::numeric_limits<double>::quiet_NaN();
        // The series closes near 100: "101,250" is 101.25 and "1,250" neither 1250 nor 1.25.
        addLeavingRows({{"1.234,56", 1234.56},
                        {"101,250", 101.25},
                        {"1,250", none},
                        {"1.23,56", none},
                        {"1e5", none},
                        {"1,2,3", none},
                        {"101,25", 101.25},
                        {",5", 0.5}});
    }

    void leavingATrendPrice()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(int, leaving);
        QFETCH(double, value);
        const Leaving way = Leaving(leaving);
        // Return and Enter try to accept the dialog. The other ways only move focus out of the
        // box.
        const bool byEnter = way == Leaving::Return || way == Leaving::Enter;
        DefaultLocale system(locale);
        SeriesFixture f;
        // typeAndLeave fills this with what it saw as the box was typed into and left.
        LeftBox left;
        ModalAnswers answers;
        answers.then([&](QWidget *widget) {
            const QList<PriceBox *> boxes = widget->findChildren<PriceBox *>();
            const bool two = boxes.size() == 2;
            // When the dialog lacks its two price boxes, null boxes are passed.
            left = typeAndLeave(widget, two ? boxes.at(0) : nullptr, typed, way, two ? boxes.at(1) : nullptr);
        });
        f.chart.setChartTool(PriceChart::TrendLine);
        f.chart.setTrendPreview(QPointF(100, 60));
        f.chart.addTrendDrawing(QPointF(300, 150));
        QVERIFY(answers.allUsed());
        // The box must have had focus before it was left.
        QVERIFY(left.focused);
        if (!byEnter)
            QVERIFY(left.focusLeft);
        if (!byEnter) // nothing stays selected in a box left
            QVERIFY(!left.selected);
        // A valid price is taken. Return or Enter closes the dialog, while leaving by focus keeps
        // it open. In both cases the one line drawn starts at the typed price.
        if (!std::isnan(value)) {
            QCOMPARE(left.open, !byEnter);
            QCOMPARE(f.chart.drawingList().size(), 1);
            QCOMPARE(f.chart.drawingList().first().price1, value);
            return;
        }
        // An invalid text keeps the dialog open, OK disabled, the text as typed and the drawing
        // list empty.
        QVERIFY(left.open);
        QVERIFY(!left.okOn);
        QCOMPARE(left.shown, typed);
        QVERIFY(f.chart.drawingList().isEmpty());
    }

    // However a period's edit ends, a text that is no whole number stays as typed and OK waits: the
    // period stays. A whole number is the period.
    void leavingAPeriod_data()
    {
        const double none = std::numeric_limits<double>::quiet_NaN();
        // Neither "2,5" nor "1.234,56" is a whole number in either locale. 55 is. Each is tried
        // with five ways of leaving the box.
        addLeavingRows(
            {{"2,5", none}, {"1.234,56", none}, {"55", 55}},
            {Leaving::Tab, Leaving::Backtab, Leaving::OtherWindow, Leaving::Return, Leaving::Enter});
    }

    void leavingAPeriod()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(int, leaving);
        QFETCH(double, value);
        const Leaving way = Leaving(leaving);
        const bool byEnter = way == Leaving::Return || way == Leaving::Enter;
        DefaultLocale system(locale);
        SeriesFixture f;
        LeftBox left;
        ModalAnswers answers;
        answers.then(
            [&](QWidget *widget) { left = typeAndLeave(widget, numberDialogBox(widget), typed, way); });
        // The SMA period starts at 20. Only an accepted whole number may replace it.
        int sma = 20;
        f.chart.askIndicatorPeriod(QStringLiteral("SMA period"), sma);
        QVERIFY(answers.allUsed());
        QVERIFY(left.focused);
        if (!byEnter)
            QVERIFY(left.focusLeft);
        if (!byEnter) // nothing stays selected in a box left
            QVERIFY(!left.selected);
        if (!std::isnan(value)) {
            // A whole number is taken, and only Return or Enter closes the dialog.
            QCOMPARE(left.open, !byEnter);
            QCOMPARE(sma, int(value));
            return;
        }
        // A text that is not a whole number leaves the dialog open, OK off, the text shown and the
        // period at 20.
        QVERIFY(left.open);
        QVERIFY(!left.okOn);
        QCOMPARE(left.shown, typed);
        QCOMPARE(sma, 20);
    }

    // An indicator's period typed key by key: a comma or a point makes no period, in either locale.
    void aTypedPeriodIsTaken_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("okOn");
        QTest::addColumn<int>("period");
        for (const char *locale : {"C", "pt_BR"}) {
            const QString name = QString::fromLatin1(locale);
            // Any whole number in 1 .. 400 enables OK and is taken.
            QTest::newRow(qPrintable(name + ", whole")) << name << "55" << true << 55;
            QTest::newRow(qPrintable(name + ", the longest")) << name << "400" << true << 400;
            QTest::newRow(qPrintable(name + ", the shortest")) << name << "1" << true << 1;
            // One past the top disables OK, and the period stays 20.
            QTest::newRow(qPrintable(name + ", past the longest")) << name << "401" << false << 20;
            // A comma or a point makes the text no period at all, and is never taken as a
            // separator.
            QTest::newRow(qPrintable(name + ", a comma is no thousands separator"))
                << name << "2,0" << false << 20;
            QTest::newRow(qPrintable(name + ", a point is no thousands separator"))
                << name << "1.5" << false << 20;
            QTest::newRow(qPrintable(name + ", decimals")) << name << "20,5" << false << 20;
        }
    }

    void aTypedPeriodIsTaken()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(bool, okOn);
        QFETCH(int, period);
        DefaultLocale system(locale);
        SeriesFixture f;
        // Starts opposite to the expected value, so a check that never reaches the box fails.
        bool on = !okOn;
        ModalAnswers answers;
        answers.then([&](QWidget *widget) {
            if (QAbstractSpinBox *box = numberDialogBox(widget)) {
                typeIntoBox(box, typed);
                on = okEnabled(widget);
                // Return accepts the dialog only while OK is enabled.
                QTest::keyClick(box, Qt::Key_Return);
            }
            // A dialog that refused Return is closed with Escape so the call can return.
            if (widget->isVisible())
                QTest::keyClick(widget, Qt::Key_Escape);
        });
        int sma = 20;
        f.chart.askIndicatorPeriod(QStringLiteral("SMA period"), sma);
        QVERIFY(answers.allUsed());
        QCOMPARE(on, okOn);
        QCOMPARE(sma, period);
    }

    void hitTest_data()
    {
        QTest::addColumn<QByteArray>("drawings");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("hit");
        // Price 105 lies at y 113, so y 119 is 6 px away and the line is hit. x 5 lies left of the
        // plot's x 18, yet still hits.
        QTest::newRow("6 px from a horizontal line")
            << QByteArray(R"([{"price1":105}])") << QPointF(5, 119) << 0;
        // At 7 px from the line nothing is hit, so the reach is below 7 px.
        QTest::newRow("7 px from a horizontal line")
            << QByteArray(R"([{"price1":105}])") << QPointF(200, 120) << -1;
        // 105.1 lies at y 113 − 1.9 = 111.1. Both it and 105 are within reach, and index 1, the
        // later one, is returned. 90 is below the band.
        QTest::newRow("the later drawing wins")
            << QByteArray(R"([{"price1":105},{"price1":105.1},{"price1":90}])") << QPointF(200, 113) << 1;
        // The test turns vertical lines off with draw_vline, and a type that is not shown is not
        // hit.
        QTest::newRow("a hidden type is not hit")
            << QByteArray(R"([{"type":"vertical","index1":5}])") << QPointF(200, 100) << -1;
        // Indices −20 .. −1 lie before the first candle, so nothing is hit at the plot's left
        // edge.
        QTest::newRow("a trend line left of the view")
            << QByteArray(R"([{"type":"trend","index1":-20,"index2":-1,"price1":100,"price2":110}])")
            << QPointF(18, 113) << -1;
    }

    void hitTest()
    {
        QFETCH(QByteArray, drawings);
        QFETCH(QPointF, point);
        QFETCH(int, hit);
        SeriesFixture f;
        // Vertical lines are hidden for every row. Only the hidden-type row has a vertical
        // drawing.
        f.chart.applyIndicatorSettings(json(R"({"draw_vline":false})"));
        f.load(drawings.constData());
        QCOMPARE(f.chart.drawingAt(point), hit);
    }

    void hitTestOnDegenerateCharts_data()
    {
        QTest::addColumn<CandleList>("candles");
        QTest::addColumn<QSize>("size");
        // No candles at a normal size.
        QTest::newRow("empty series") << CandleList{} << QSize(400, 300);
        // With 18 px margins on each side, a width of 37 leaves a plot 1 px wide.
        QTest::newRow("plot 1 px wide") << bandCandles() << QSize(37, 300);
        // 20 px is less than the two margins, so the plot has a negative size.
        QTest::newRow("plot of negative size") << bandCandles() << QSize(20, 20);
        // A single candle gives a plot with no distance between indices.
        QTest::newRow("one candle") << bandCandles(1) << QSize(400, 300);
    }

    void hitTestOnDegenerateCharts()
    {
        QFETCH(CandleList, candles);
        QFETCH(QSize, size);
        SeriesFixture f(candles);
        f.chart.resize(size);
        // The drawings omit most fields: a horizontal line at price 0, a vertical line with no
        // index, and a trend line with only an end.
        f.load(R"([{"price1":0},{"type":"vertical"},{"type":"trend","index2":3,"price2":200}])");
        const int hit = f.chart.drawingAt(QPointF(10, 10));
        // Whatever is hit, the result is either −1 or an index into the three drawings.
        QVERIFY(hit >= -1 && hit < 3);
        if (candles.isEmpty())
            QCOMPARE(hit, -1);
        // Moving a horizontal and a trend drawing must leave every price finite on each degenerate
        // plot.
        f.chart.moveDrawing(0, QPointF(30, 30), QPointF(10, 10));
        f.chart.moveDrawing(2, QPointF(30, 30), QPointF(10, 10));
        for (const Drawing &drawing : f.chart.drawingList())
            QVERIFY(std::isfinite(drawing.price1) && std::isfinite(drawing.price2));
        QVERIFY(f.chart.indexAtX(10) >= -1);
        // A window of 0.2 .. 0.6 is set, then a far pan is tried.
        f.chart.setViewWindow(0.2, 0.6);
        const double start = f.chart.visibleStart();
        f.chart.panTo(5000);
        // On the 20 px row, whose plot has a negative size, the pan must leave the visible start
        // where it was.
        QCOMPARE(f.chart.visibleStart(), size.width() < 37 ? start : f.chart.visibleStart());
        QVERIFY(std::isfinite(f.chart.visibleStart()) && std::isfinite(f.chart.visibleEnd()));
    }

    void moveDrawing_data()
    {
        QTest::addColumn<QByteArray>("drawings");
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<double>("price1");
        QTest::addColumn<qint64>("index1");
        QTest::addColumn<qint64>("index2");
        // View 0.5 .. 1: candles 5 .. 10 on 364 px, 72.8 px apart.
        QTest::newRow("horizontal up two units")
            << QByteArray(R"([{"price1":105,"index1":5}])") << QPointF(50, 113) << QPointF(50, 75) << 107.0
            << qint64(5) << qint64(5);
        // x 900 is past the plot, so the line stops at the last visible candle, 10. Its price of 1
        // is untouched.
        QTest::newRow("vertical stops at the last visible candle")
            << QByteArray(R"([{"type":"vertical","index1":8,"price1":1}])") << QPointF(18, 50)
            << QPointF(900, 50) << 1.0 << qint64(10) << qint64(10);
        // 145.6 px is two candles at 72.8 px, so index 6 goes to 8 and 10 would go to 12, which is
        // clamped to 10. 19 px up is +1, so the price goes from 101 to 102.
        QTest::newRow("trend moves both ends, clamped to the series")
            << QByteArray(R"([{"type":"trend","index1":6,"index2":10,"price1":101,"price2":109}])")
            << QPointF(18, 113) << QPointF(18 + 72.8 * 2, 94) << 102.0 << qint64(8) << qint64(10);
    }

    void moveDrawing()
    {
        QFETCH(QByteArray, drawings);
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(double, price1);
        QFETCH(qint64, index1);
        QFETCH(qint64, index2);
        SeriesFixture f;
        f.chart.setViewWindow(0.5, 1.0);
        f.load(drawings.constData());
        // The new point comes first and the earlier one second, as in every move in these tests.
        f.chart.moveDrawing(0, to, from);
        const Drawing &moved = f.chart.drawingList().first();
        // A float tolerance instead of an exact compare, since the price comes from pixel
        // arithmetic. On failure the moved price is printed.
        QVERIFY2(std::fabs(moved.price1 - price1) < 1e-9, qPrintable(QString::number(moved.price1)));
        QCOMPARE(moved.index1, index1);
        QCOMPARE(moved.index2, index2);
        QCOMPARE(f.changes, 0);           // the release reports the change
        f.chart.moveDrawing(5, to, from); // out of the list: nothing
    }

    // One step of a price box moves it by one unit of the last digit shown below 1, by 1 from 1 up:
    // the new and the edited horizontal line's box, and a trend line's start and end boxes.
    void priceBoxesStepFromTheirOwnDigits_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<double>("stepped");
        // 0.0000125 is shown with eight decimals, so one step is 0.00000001.
        QTest::newRow("up below a cent") << 0.0000125 << int(Qt::Key_Up) << 0.00001251;
        QTest::newRow("down below a cent") << 0.0000125 << int(Qt::Key_Down) << 0.00001249;
        // 0.5 is shown with four decimals, so one step is 0.0001.
        QTest::newRow("up below 1") << 0.5 << int(Qt::Key_Up) << 0.5001;
        // From 1 up, a step is a whole unit.
        QTest::newRow("up from 1 up") << 36.71 << int(Qt::Key_Up) << 37.71;
        QTest::newRow("down from 1 up") << 36.71 << int(Qt::Key_Down) << 35.71;
        // Stepping down from exactly 1 uses the unit below 1, giving 0.9999 and not 0.
        QTest::newRow("down from 1") << 1.0 << int(Qt::Key_Down) << 0.9999;
        // A page step down from 5 lands on 1 and goes no lower.
        QTest::newRow("page down from 5 stops at 1") << 5.0 << int(Qt::Key_PageDown) << 1.0;
    }

    void priceBoxesStepFromTheirOwnDigits()
    {
        QFETCH(double, start);
        QFETCH(int, key);
        QFETCH(double, stepped);
        // Set, stepped once, accepted; nothing in here may fail, or the dialog would stay open.
        const auto stepBox = [&](QDoubleSpinBox *box) {
            // A dialog without a spin box is accepted unchanged, and the compare after it then
            // fails.
            if (!box)
                return;
            box->setValue(start);
            QTest::keyClick(box, Qt::Key(key));
        };
        // The dialog is accepted in every case so that the modal call returns.
        const auto stepPriceDialog = [&](QWidget *widget) {
            stepBox(widget->findChild<QDoubleSpinBox *>());
            if (auto *dialog = qobject_cast<QDialog *>(widget))
                dialog->accept();
        };
        SeriesFixture f;
        ModalAnswers answers;

        f.chart.setChartTool(PriceChart::HorizontalLine);
        // The new line's box is stepped and accepted. The colour dialog is answered so the line is
        // added.
        answers.then(stepPriceDialog).then(ModalAnswers::color(QColor(0x11, 0x22, 0x33)));
        f.chart.addDrawingAt(QPointF(200, 113));
        QCOMPARE(f.chart.drawingList().size(), 1);
        QCOMPARE(f.chart.drawingList().first().price1, stepped);

        // Loading replaces the new line, so index 0 is a line at 105 again.
        f.load(R"([{"price1":105}])");
        // The edit's colour dialog is cancelled. The stepped price is still kept.
        answers.then(stepPriceDialog).then(ModalAnswers::cancel());
        f.chart.editDrawing(0);
        QCOMPARE(f.chart.drawingList().first().price1, stepped);

        f.load(R"([{"type":"trend","index1":2,"index2":6,"price1":101,"price2":104}])");
        int boxes = 0;
        // The trend dialog has two spin boxes. Each is set to the start value and stepped once, so
        // both ends must end on `stepped`.
        answers.then([&](QWidget *widget) {
            const QList<QDoubleSpinBox *> spins = widget->findChildren<QDoubleSpinBox *>();
            boxes = int(spins.size());
            for (QDoubleSpinBox *spin : spins)
                stepBox(spin);
            if (auto *dialog = qobject_cast<QDialog *>(widget))
                dialog->accept();
        });
        f.chart.editDrawing(0);
        QVERIFY(answers.allUsed());
        // The new line's dialogs, then the edit's, then the trend's single dialog, in the order
        // they opened.
        QCOMPARE(answers.titles, (QStringList{"Horizontal line", "Line color", "Edit horizontal line",
                                              "Line color", "Trend line"}));
        QCOMPARE(boxes, 2);
        QCOMPARE(f.chart.drawingList().first().price1, stepped);
        QCOMPARE(f.chart.drawingList().first().price2, stepped);
    }

    // A price typed into a price box, key by key over the text selected, is the price the line gets:
    // the new and the edited horizontal line, and a trend line's start and end, each accepted with OK.
    void typedPricesAreTheLinesPrices_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("price");
        // A price below a cent keeps its typed digits exactly.
        QTest::newRow("below a cent") << "0.0000125" << 0.0000125;
        QTest::newRow("below a cent, last digit") << "0.0000123" << 0.0000123;
        QTest::newRow("equity") << "36.71" << 36.71;
        QTest::newRow("above 1 with two decimals") << "1.25" << 1.25;
        QTest::newRow("from a thousand up") << "104532.18" << 104532.18;
        // A typed value below 1, accepted with OK, keeps its decimals.
        QTest::newRow("below 1") << "0.5" << 0.5;
    }

    void typedPricesAreTheLinesPrices()
    {
        QFETCH(QString, typed);
        QFETCH(double, price);
        SeriesFixture f;
        ModalAnswers answers;

        f.chart.setChartTool(PriceChart::HorizontalLine);
        answers.then(ModalAnswers::typedPrice(typed)).then(ModalAnswers::color(QColor(0x11, 0x22, 0x33)));
        f.chart.addDrawingAt(QPointF(200, 113));
        QCOMPARE(f.chart.drawingList().size(), 1);
        QCOMPARE(f.chart.drawingList().first().price1, price);

        f.load(R"([{"price1":105}])");
        answers.then(ModalAnswers::typedPrice(typed)).then(ModalAnswers::cancel());
        f.chart.editDrawing(0);
        QCOMPARE(f.chart.drawingList().first().price1, price);

        // The start box gets the typed price, the end box the same typed after "2" (0.5 gives 20.5).
        f.load(R"([{"type":"trend","index1":2,"index2":6,"price1":101,"price2":104}])");
        // Typing "2" before each row's text gives an end price far from the start, such as 20.5
        // from 0.5.
        const QString endTyped = QStringLiteral("2") + typed;
        answers.then([&](QWidget *widget) {
            const QList<PriceBox *> boxes = widget->findChildren<PriceBox *>();
            if (boxes.size() == 2) {
                typeIntoBox(boxes.at(0), typed);
                typeIntoBox(boxes.at(1), endTyped);
            }
            // When OK refuses, the dialog is closed so the edit call can return. The compares
            // after it then fail.
            if (!clickOk(widget))
                widget->close();
        });
        f.chart.editDrawing(0);
        QVERIFY(answers.allUsed());
        QCOMPARE(answers.titles, (QStringList{"Horizontal line", "Line color", "Edit horizontal line",
                                              "Line color", "Trend line"}));
        QCOMPARE(f.chart.drawingList().first().price1, price);
        // The end price is the typed text read as a number.
        QCOMPARE(f.chart.drawingList().first().price2, endTyped.toDouble());
    }

    // OK waits while either box holds no price in range: a click then would keep the price shown before.
    void trendLineOkWaitsForPrices()
    {
        SeriesFixture f;
        ModalAnswers answers;
        f.load(R"([{"type":"trend","index1":2,"index2":6,"price1":101,"price2":104}])");
        QList<bool> enabled;
        answers.then([&](QWidget *widget) {
            const QList<PriceBox *> boxes = widget->findChildren<PriceBox *>();
            auto *buttons = widget->findChild<QDialogButtonBox *>();
            // Without both price boxes and the button box, the dialog is closed so the call
            // returns. The compares after it then fail.
            if (boxes.size() != 2 || !buttons) {
                widget->close();
                return;
            }
            QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
            // "0" is below the box's least price, so OK turns off and the click on it is ignored.
            typeIntoBox(boxes.at(1), QStringLiteral("0")); // below the least price
            enabled << ok->isEnabled();
            QTest::mouseClick(ok, Qt::LeftButton);
            // "0.5" is a valid price. OK turns on, and the click accepts it.
            typeIntoBox(boxes.at(1), QStringLiteral("0.5"));
            enabled << ok->isEnabled();
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        f.chart.editDrawing(0);
        QVERIFY(answers.allUsed());
        QCOMPARE(enabled, (QList<bool>{false, true}));
        // The start box was never touched, so the start price stays 101.
        QCOMPARE(f.chart.drawingList().first().price1, 101.0);
        QCOMPARE(f.chart.drawingList().first().price2, 0.5);
    }

    void lockedLineIsEditedAndRemoved()
    {
        SeriesFixture f;
        // A locked horizontal line in red.
        f.load("[{\"price1\":105,\"locked\":true,\"color\":\"#ff0000\"}]");
        ModalAnswers answers;
        // Each menu is answered by choosing the entry with that text. The entries switch between
        // Unlock and Lock with the state.
        answers.then(ModalAnswers::menuEntry(QStringLiteral("Unlock")));
        f.chart.showDrawingMenu(0, QPoint(10, 10));
        QVERIFY(!f.chart.drawingList().first().locked);
        QCOMPARE(f.statuses.last(), QStringLiteral("Drawing unlocked"));
        answers.then(ModalAnswers::menuEntry(QStringLiteral("Lock")));
        f.chart.showDrawingMenu(0, QPoint(10, 10));
        QVERIFY(f.chart.drawingList().first().locked);
        QCOMPARE(f.statuses.last(), QStringLiteral("Drawing locked"));

        // Edit with the price cancelled: the colour dialog still opens and the edit is reported.
        answers.then(ModalAnswers::menuEntry(QStringLiteral("Edit")))
            .then(ModalAnswers::cancel())
            .then(ModalAnswers::color(QColor(0, 0, 255)));
        // Editing is allowed on a locked line. The price dialog is cancelled and the colour is
        // changed to blue.
        f.chart.showDrawingMenu(0, QPoint(10, 10));
        QVERIFY(answers.allUsed());
        // The first two titles belong to the lock and unlock menus and are skipped.
        QCOMPARE(answers.titles.mid(2), (QStringList{"menu", "Edit horizontal line", "Line color"}));
        QCOMPARE(f.chart.drawingList().first().price1, 105.0);
        QCOMPARE(f.chart.drawingList().first().color, QColor(0, 0, 255));
        QCOMPARE(f.statuses.last(), QStringLiteral("Drawing edited"));

        // Removing is also allowed on a locked line, and it empties the list.
        answers.then(ModalAnswers::menuEntry(QStringLiteral("Remove")));
        f.chart.showDrawingMenu(0, QPoint(10, 10));
        QVERIFY(f.chart.drawingList().isEmpty());
        QCOMPARE(f.statuses.last(), QStringLiteral("Drawing removed"));
        // Four user changes: unlock, lock, edit and remove.
        QCOMPARE(f.changes, 4);

        // The cancel is queued before the menu opens, so the menu is dismissed without a choice.
        answers.then(ModalAnswers::cancel());
        f.load(R"([{"price1":105}])");
        // A dismissed menu does nothing and counts no change.
        f.chart.showDrawingMenu(0, QPoint(10, 10)); // dismissed: nothing changes
        QCOMPARE(f.chart.drawingList().size(), 1);
        QCOMPARE(f.changes, 4);
    }

    void editWritesBackOnlyToTheSameDrawings()
    {
        SeriesFixture f;
        // One vertical line labelled "a", which the first edit targets.
        f.load(R"([{"type":"vertical","index1":4,"label":"a"}])");
        ModalAnswers answers;
        // While the label dialog is open, another symbol's drawings come in.
        answers
            .then([&f](QWidget *widget) {
                // Loading inside the open dialog replaces the list under the edit.
                f.load(R"([{"type":"vertical","index1":2,"label":"other"}])");
                ModalAnswers::textValue(QStringLiteral("edited"))(widget);
            })
            .then(ModalAnswers::cancel());
        f.chart.editDrawing(0);
        // The edit did not write into the drawing that replaced its target, and did not report an
        // edit.
        QCOMPARE(f.chart.drawingList().first().label, QStringLiteral("other"));
        QVERIFY(!f.statuses.contains(QStringLiteral("Drawing edited"))); // nothing was written

        // With the list stable, the same answers now do write the label.
        answers.then(ModalAnswers::textValue(QStringLiteral("edited"))).then(ModalAnswers::cancel());
        f.chart.editDrawing(0);
        QCOMPARE(f.chart.drawingList().first().label, QStringLiteral("edited"));
        // An index past the list opens no dialog and adds no edited status.
        f.chart.editDrawing(3); // out of the list: nothing, no report
        QCOMPARE(f.statuses.count(QStringLiteral("Drawing edited")), 1);
    }

    // Every dialog of an edit cancelled: the drawing stays as it was, yet the edit is still reported
    // and the listener still told, once.
    void cancelledEditIsStillReported_data()
    {
        QTest::addColumn<QByteArray>("drawing");
        QTest::addColumn<QStringList>("dialogs");
        // A horizontal line is edited through a price dialog and then a colour dialog.
        QTest::newRow("horizontal") << QByteArray(R"([{"price1":105,"label":"105.0000"}])")
                                    << QStringList{"Edit horizontal line", "Line color"};
        // A vertical line is edited through a label dialog and then a colour dialog.
        QTest::newRow("vertical") << QByteArray(R"([{"type":"vertical","index1":4,"label":"a"}])")
                                  << QStringList{"Edit vertical line", "Line color"};
        // A trend line is edited through one dialog holding both prices and the label.
        QTest::newRow("trend") << QByteArray(
                                      R"([{"type":"trend","index1":2,"index2":6,"price1":101,"price2":104}])")
                               << QStringList{"Trend line"};
    }

    void cancelledEditIsStillReported()
    {
        QFETCH(QByteArray, drawing);
        QFETCH(QStringList, dialogs);
        SeriesFixture f;
        f.load(drawing.constData());
        // The JSON before the edit, so it can be compared whole afterwards.
        const QJsonArray before = f.chart.drawingsToJson();
        ModalAnswers answers;
        // One cancel for each dialog expected in the row.
        for (int i = 0; i < dialogs.size(); ++i)
            answers.then(ModalAnswers::cancel());
        f.chart.editDrawing(0);
        QVERIFY(answers.allUsed());
        QCOMPARE(answers.titles, dialogs);
        QCOMPARE(f.chart.drawingsToJson(), before);
        // One edited status and one change are reported although nothing was written.
        QCOMPARE(f.statuses.count(QStringLiteral("Drawing edited")), 1);
        QCOMPARE(f.changes, 1);
    }

    void loadingDrawingsEndsATrendPreview()
    {
        SeriesFixture f;
        f.chart.setChartTool(PriceChart::TrendLine);
        f.chart.setTrendPreview(QPointF(100, 100));
        // Even an empty list ends the trend preview, and loading counts no change.
        f.load("[]");
        QVERIFY(!f.chart.isTrendPreviewActive());
        QCOMPARE(f.changes, 0);
    }

    void paintsWithoutData()
    {
        PriceChart chart(nullptr);
        chart.resize(400, 300);
        QVERIFY(!chart.grab().isNull());
        // A widget smaller than its two 18 px margins must still paint without a series.
        chart.resize(20, 20); // smaller than its margins
        QVERIFY(!chart.grab().isNull());
    }
};

// Runs the slots of TestPriceChart. The moc include below supplies the meta-object for a Q_OBJECT
// class defined in a .cpp file.
MVX_TEST_MAIN(TestPriceChart)
#include "test_price_chart.moc"
