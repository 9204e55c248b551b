/*
 * Table-driven checks of the free formatting helpers behind the watchlist. They cover the
 * direction word for a change, the tile column count for a width, the FX ticker line, a change
 * cell's text and colour, reading a displayed cell back as a number, and the candle tooltip. Each
 * checking slot pairs with a _data slot whose rows QTest runs one at a time, with values fetched
 * by column name through QFETCH. Where the tooltip's time depends on the zone, the tests pass a
 * QTimeZone explicitly. Otherwise the expected time is built in the machine's local zone.
 */
#include "tests/support/test_main.h"
#include "watchlist/quote_display.h"

#include <QDateTime>

#include <limits>

namespace {
// NaN and infinity stand for a change that cannot be shown; the ticker and change-cell cases
// expect both to print as "--".
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
} // namespace

class TestQuoteDisplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Direction follows the sign of the raw change, not its rounded display. At two decimals 0.004
    // would print as 0.00%, yet it still reads "up". Both zeros and NaN read "flat".
    void direction_data()
    {
        QTest::addColumn<double>("change");
        QTest::addColumn<QString>("expected");
        QTest::newRow("up") << 0.01 << "up";
        QTest::newRow("down") << -1.5 << "down";
        QTest::newRow("zero is flat") << 0.0 << "flat";
        QTest::newRow("negative zero is flat") << -0.0 << "flat";
        QTest::newRow("not a number is flat") << qQNaN() << "flat";
        QTest::newRow("a rise too small to show") << 0.004 << "up";
        QTest::newRow("a fall too small to show") << -0.003 << "down";
    }

    void direction()
    {
        QFETCH(double, change);
        QFETCH(QString, expected);
        // Compares against plain words, so the helper must return exactly "up", "down" or "flat".
        QCOMPARE(changeDirection(change), expected);
    }

    // 1050 is the first width that gets four columns; every width below it, down to 0, gets two.
    void tileColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("narrow") << 1049 << 2;
        QTest::newRow("threshold") << 1050 << 4;
        QTest::newRow("wide") << 1920 << 4;
        QTest::newRow("tiny") << 0 << 2;
    }

    void tileColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(quoteTileColumns(width), columns);
    }

    // The expected line is the fixed pair, the rate with four decimals, then the change with two
    // decimals and a percent sign. A positive change gets no plus sign. A non-finite change
    // replaces only the percentage with "--", and the rate still shows.
    void fxTicker_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("change");
        QTest::addColumn<QString>("expected");
        QTest::newRow("falling") << 5.4321 << -0.5 << QStringLiteral("USD/BRL 5.4321 -0.50%");
        QTest::newRow("no plus sign") << 5.0 << 1.234 << QStringLiteral("USD/BRL 5.0000 1.23%");
        QTest::newRow("change unknown") << 5.4321 << kNaN << QStringLiteral("USD/BRL 5.4321 --");
        QTest::newRow("change infinite") << 5.4321 << kInf << QStringLiteral("USD/BRL 5.4321 --");
    }

    void fxTicker()
    {
        QFETCH(double, rate);
        QFETCH(double, change);
        QFETCH(QString, expected);
        QCOMPARE(fxTickerText(rate, change), expected);
    }

    // Text and colour come from the same value. Zero takes the rising colour. Either non-finite
    // value takes a third colour and "--" for text. 2.345678 is expected to round to 2.35.
    void changeCell_data()
    {
        QTest::addColumn<double>("change");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour");
        QTest::newRow("rise, no plus sign") << 1.5 << QStringLiteral("1.50%") << QStringLiteral("#20c878");
        QTest::newRow("fall") << -0.25 << QStringLiteral("-0.25%") << QStringLiteral("#f45d5d");
        QTest::newRow("zero is a rise") << 0.0 << QStringLiteral("0.00%") << QStringLiteral("#20c878");
        QTest::newRow("rounds to 2 decimals")
            << 2.345678 << QStringLiteral("2.35%") << QStringLiteral("#20c878");
        QTest::newRow("unknown") << kNaN << QStringLiteral("--") << QStringLiteral("#d8e6e3");
        QTest::newRow("infinite") << -kInf << QStringLiteral("--") << QStringLiteral("#d8e6e3");
    }

    void changeCell()
    {
        QFETCH(double, change);
        QFETCH(QString, text);
        QFETCH(QString, colour);
        // Both helpers get the same input, so the text and its colour are checked together for
        // each row.
        QCOMPARE(formatChangePercent(change), text);
        QCOMPARE(changeColorName(change), colour);
    }

    // Reading reverses the cell formatting: a trailing percent sign is dropped before parsing, and
    // a price reads as is. Text that is not a finite number yields 0.0 with the flag cleared.
    void displayedNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("change text") << "1.50%" << true << 1.5;
        QTest::newRow("negative change") << "-0.25%" << true << -0.25;
        QTest::newRow("price") << "38.5000" << true << 38.5;
        QTest::newRow("dash") << "--" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("word") << "pending" << false << 0.0;
        // A cell showing these holds no number a caller could compute with.
        QTest::newRow("nan text") << "nan" << false << 0.0;
        QTest::newRow("inf text") << "inf" << false << 0.0;
    }

    void displayedNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        // The flag starts as the opposite of the expected result, so the check after the call
        // passes only if the helper writes through the pointer.
        bool parsed = !ok;
        // The global-scope qualifier reaches the free function, because this slot has the same
        // name.
        QCOMPARE(::displayedNumber(text, &parsed), value);
        QCOMPARE(parsed, ok);
    }

    // With no candles, the tooltip is the symbol, then a fixed placeholder line; the timeframe is
    // not shown.
    void tooltipWithoutCandles()
    {
        QCOMPARE(candleTooltipText(QStringLiteral("AAPL"), QStringLiteral("1h"), {}),
                 QStringLiteral("AAPL\nNo OHLC data yet"));
    }

    // A daily or monthly bar's time reads by its UTC date in every zone; shorter bars by the zone's clock.
    void tooltipTimeByTimeframe_data()
    {
        QTest::addColumn<QString>("timeframe");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("time");
        const QString day = QStringLiteral("2026-06-15 00:00");
        // Each of the four zones gets a 1d row and a 1mo row, all expecting the same UTC date at
        // midnight whatever the zone's offset.
        for (const char *zone : {"America/Sao_Paulo", "UTC", "Asia/Tokyo", "Pacific/Kiritimati"}) {
            QTest::addRow("1d, %s", zone) << "1d" << QByteArray(zone) << day;
            QTest::addRow("1mo, %s", zone) << "1mo" << QByteArray(zone) << day;
        }
        // Intraday bars use the zone's clock. The same instant reads 21:00 on the previous day in
        // Sao Paulo, 09:00 in Tokyo and 14:00 in Kiritimati.
        QTest::newRow("1h, Sao Paulo") << "1h" << QByteArray("America/Sao_Paulo") << "2026-06-14 21:00";
        QTest::newRow("4h, Tokyo") << "4h" << QByteArray("Asia/Tokyo") << "2026-06-15 09:00";
        QTest::newRow("1m, Kiritimati") << "1m" << QByteArray("Pacific/Kiritimati") << "2026-06-15 14:00";
    }

    void tooltipTimeByTimeframe()
    {
        QFETCH(QString, timeframe);
        QFETCH(QByteArray, zone);
        QFETCH(QString, time);
        // A zone unknown to the system fails this check before the tooltip comparison could report
        // a misleading difference.
        const QTimeZone named(zone);
        QVERIFY(named.isValid());
        // Candle fields are time, open, high, low, close and volume; only the time matters here.
        const CandleList candles{{1781481600, 1, 2, 0.5, 1.5, 10}}; // 2026-06-15 00:00 UTC
        const QString text = candleTooltipText(QStringLiteral("BTCUSDT"), timeframe, candles, named);
        // section with both bounds at 1 takes the second line, the one after the symbol header.
        QCOMPARE(text.section(QLatin1Char('\n'), 1, 1), QStringLiteral("Time: %1").arg(time));
    }

    // The tooltip describes the last candle. The seconds row and the milliseconds row expect the
    // same text, so both time scales must map to the same instant. Prices keep four decimals,
    // rounded, so 1300.123456 prints as 1300.1235. Below a cent they get eight, so 0.0000125
    // prints as 0.00001250.
    void tooltipReadsTheLastCandle_data()
    {
        QTest::addColumn<qint64>("time");
        QTest::addColumn<QList<double>>("ohlc");
        QTest::addColumn<QString>("prices");
        const QList<double> thousands{1234.5, 1300.123456, 1200.0, 1250.25};
        const QString thousandsText = "Open: 1234.5000\nHigh: 1300.1235\nLow: 1200.0000\nClose: 1250.2500";
        QTest::newRow("seconds") << qint64(1700000000) << thousands << thousandsText;
        QTest::newRow("milliseconds") << qint64(1700000000000) << thousands << thousandsText;
        QTest::newRow("below a cent")
            << qint64(1700000000) << QList<double>{0.00001234, 0.0000125, 0.00001201, 0.00001249}
            << "Open: 0.00001234\nHigh: 0.00001250\nLow: 0.00001201\nClose: 0.00001249";
        QTest::newRow("below 1") << qint64(1700000000) << QList<double>{0.5, 0.51234, 0.49, 0.5012}
                                 << "Open: 0.5000\nHigh: 0.5123\nLow: 0.4900\nClose: 0.5012";
    }

    void tooltipReadsTheLastCandle()
    {
        QFETCH(qint64, time);
        QFETCH(QList<double>, ohlc);
        QFETCH(QString, prices);
        // An older first candle comes before the one under test, so a tooltip that read the first
        // candle would fail. The volume of 2500000 is expected as "2.50M".
        const CandleList candles = {{1600000000, 1, 2, 0.5, 1.5, 10},
                                    {time, ohlc.at(0), ohlc.at(1), ohlc.at(2), ohlc.at(3), 2500000.0}};
        // The call below passes no zone, so the expected time is formatted in the local zone from
        // the seconds value, which serves for the milliseconds row as well.
        const QString when =
            QDateTime::fromSecsSinceEpoch(1700000000).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        QCOMPARE(candleTooltipText(QStringLiteral("MSFT"), QStringLiteral("4h"), candles),
                 QStringLiteral("MSFT  4h\nTime: %1\n%2\nVolume: 2.50M").arg(when, prices));
    }
};

MVX_TEST_MAIN(TestQuoteDisplay)
#include "test_quote_display.moc"
