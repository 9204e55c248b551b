/*
 * Checks the order book model's free functions on plain numbers, JSON depth arrays and BookLevel
 * lists. It covers the step presets, rounding a price into its bid or ask bucket, the decimals a
 * value carries, and gathering and holding a step against the book's prices. It also covers arrow
 * presses on the step box, which preset is lit, aggregating, counting and summing depth, and the
 * text for sizes, step suffixes and prices. depth() turns JSON text into arrays of [price, size]
 * string pairs. Where arithmetic is involved, sameNumber allows a relative error; elsewhere
 * QCOMPARE demands the exact double of the literal.
 */
#include "streams/book_model.h"
#include "tests/support/test_main.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>
#include <limits>

namespace {
// Used by rows that expect a non-finite price to count as absent or to pass through a rounding
// unchanged.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Reads the text as the value of key x in a wrapping object. Text that does not parse gives a null
// document, and text that is not an array also gives an empty array.
QJsonArray depth(const char *json)
{
    return QJsonDocument::fromJson(QByteArray("{\"x\":") + json + "}").object().value("x").toArray();
}

// Allows 1e-12 of the larger magnitude, but never less than an absolute 1e-12, because the floor
// of 1.0 takes over below 1. Steps such as 1e-8 and 2e-8 still differ, since their gap of 1e-8 is
// far above the 1e-12 allowed.
bool sameNumber(double a, double b)
{
    return std::abs(a - b) <= 1e-12 * std::max(1.0, std::max(std::abs(a), std::abs(b)));
}

QString levelsText(const AggregatedLevels &levels)
{
    QStringList parts;
    for (const AggregatedLevel &level : levels)
        parts << QStringLiteral("%1:%2").arg(level.price, 0, 'g', 12).arg(level.size, 0, 'g', 12);
    return parts.join(QLatin1Char(' '));
}
} // namespace

class TestBookModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // At 65000 the presets give 10, 50 and 200, and at 104532.18 they give 20, 100 and 500. An
    // unknown key behaves as normal, and raw is 0 at any price. A price that is zero, negative,
    // NaN or infinite gets the least step of 1e-8 from every preset except raw.
    void presetStep_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("step");
        QTest::newRow("65000 tight") << "tight" << 65000.0 << 10.0;
        QTest::newRow("65000 normal") << "normal" << 65000.0 << 50.0;
        QTest::newRow("65000 wide") << "wide" << 65000.0 << 200.0;
        QTest::newRow("1.2345 tight") << "tight" << 1.2345 << 0.0002;
        QTest::newRow("1.2345 normal") << "normal" << 1.2345 << 0.001;
        QTest::newRow("1.2345 wide") << "wide" << 1.2345 << 0.005;
        QTest::newRow("100 tight") << "tight" << 100.0 << 0.01;
        QTest::newRow("100 normal") << "normal" << 100.0 << 0.05;
        QTest::newRow("100 wide") << "wide" << 100.0 << 0.5;
        QTest::newRow("10000 tight is exactly one") << "tight" << 10000.0 << 1.0;
        QTest::newRow("10000 normal") << "normal" << 10000.0 << 5.0;
        QTest::newRow("10000 wide") << "wide" << 10000.0 << 50.0;
        // Far below a cent the fraction of the price falls under the step box's last decimal: the step
        // is that decimal, never raw, and a wider preset never finer than a tighter one.
        QTest::newRow("0.0000111 tight") << "tight" << 0.0000111 << 1e-8;
        QTest::newRow("0.0000111 normal") << "normal" << 0.0000111 << 1e-8;
        QTest::newRow("0.0000111 wide") << "wide" << 0.0000111 << 5e-8;
        QTest::newRow("PEPE 0.0000099 tight") << "tight" << 0.0000099 << 1e-8;
        QTest::newRow("PEPE 0.0000099 normal") << "normal" << 0.0000099 << 1e-8;
        QTest::newRow("PEPE 0.0000099 wide") << "wide" << 0.0000099 << 5e-8;
        QTest::newRow("SHIB 0.0000123 tight") << "tight" << 0.0000123 << 1e-8;
        QTest::newRow("SHIB 0.0000123 normal") << "normal" << 0.0000123 << 1e-8;
        QTest::newRow("SHIB 0.0000123 wide") << "wide" << 0.0000123 << 5e-8;
        QTest::newRow("0.00001234 wide") << "wide" << 0.00001234 << 5e-8;
        // At 0.0001, tight lands exactly on the least step while normal gives 5e-8. A price far
        // below 1e-8 still gets 1e-8.
        QTest::newRow("0.0001 tight lands on the least step") << "tight" << 0.0001 << 1e-8;
        QTest::newRow("0.0001 normal") << "normal" << 0.0001 << 5e-8;
        QTest::newRow("0.00004 wide") << "wide" << 0.00004 << 1e-7;
        QTest::newRow("far below the least step") << "wide" << 0.0000000123 << 1e-8;
        QTest::newRow("BTC 104532 tight") << "tight" << 104532.18 << 20.0;
        QTest::newRow("BTC 104532 normal") << "normal" << 104532.18 << 100.0;
        QTest::newRow("BTC 104532 wide") << "wide" << 104532.18 << 500.0;
        QTest::newRow("1 tight") << "tight" << 1.0 << 0.0001;
        QTest::newRow("1 normal") << "normal" << 1.0 << 0.0005;
        QTest::newRow("1 wide") << "wide" << 1.0 << 0.005;
        QTest::newRow("0.9987 tight") << "tight" << 0.9987 << 0.0001;
        QTest::newRow("0.9987 wide") << "wide" << 0.9987 << 0.005;
        QTest::newRow("0.5 tight") << "tight" << 0.5 << 0.00005;
        QTest::newRow("0.5 normal") << "normal" << 0.5 << 0.0005;
        QTest::newRow("0.5 wide") << "wide" << 0.5 << 0.002;
        QTest::newRow("no price tight") << "tight" << 0.0 << 1e-8;
        QTest::newRow("no price normal") << "normal" << 0.0 << 1e-8;
        QTest::newRow("no price wide") << "wide" << 0.0 << 1e-8;
        // Products that land a hair above a notch stay on it.
        QTest::newRow("0.01 tight stays on 1e-6") << "tight" << 0.01 << 0.000001;
        QTest::newRow("0.002 wide stays on 5e-6") << "wide" << 0.002 << 0.000005;
        QTest::newRow("raw at any price") << "raw" << 65000.0 << 0.0;
        QTest::newRow("raw below a cent") << "raw" << 0.0000111 << 0.0;
        QTest::newRow("raw without a price") << "raw" << 0.0 << 0.0;
        QTest::newRow("unknown key is normal") << "coarse" << 100.0 << 0.05;
        QTest::newRow("negative price counts as none") << "normal" << -5.0 << 1e-8;
        QTest::newRow("nan price counts as none") << "normal" << kNaN << 1e-8;
        QTest::newRow("infinite price counts as none") << "wide" << kInf << 1e-8;
    }

    void presetStep()
    {
        QFETCH(QString, preset);
        QFETCH(double, price);
        QFETCH(double, step);
        // The step is formatted with kBookStepDecimals decimals and read back. If the step had
        // more digits than the box shows, the value read back would differ.
        const double got = bookStepForPreset(preset, price);
        QVERIFY2(sameNumber(got, step), qPrintable(QString::number(got, 'g', 17)));
        // The step box holds it as it is: what it rounds to is the step itself.
        QVERIFY(sameNumber(QString::number(got, 'f', kBookStepDecimals).toDouble(), got));
    }

    // Each row is named by the price in %.10g form, so a failure names the price it failed at.
    void widerPresetsNeverFiner_data()
    {
        QTest::addColumn<double>("price");
        for (double price : {0.0, 0.0000000123, 0.0000099, 0.0000111, 0.0000123, 0.0001, 0.00004, 0.002, 0.01,
                             0.5, 0.9987, 1.0, 1.2345, 100.0, 10000.0, 65000.0, 104532.18})
            QTest::addRow("%.10g", price) << price;
    }

    // No preset but raw gives step 0, and each preset's step is at least the tighter one's.
    void widerPresetsNeverFiner()
    {
        QFETCH(double, price);
        // Starts at 0, so tight is only held to kLeastBookStep. Each step then becomes the floor
        // for the next, wider preset.
        double tighter = 0.0;
        for (const char *preset : {"tight", "normal", "wide"}) {
            const double step = bookStepForPreset(QString::fromLatin1(preset), price);
            QVERIFY2(step >= kLeastBookStep, preset);
            QVERIFY2(step >= tighter, preset);
            tighter = step;
        }
    }

    // A bid rounds down onto the step's grid and an ask rounds up, so 652.3 at step 5 gives 650
    // and 655. A price already on the grid stays on both sides. A step or a price of zero or below
    // leaves the price as it is.
    void bucket_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("bid");
        QTest::addColumn<double>("ask");
        QTest::newRow("step 5") << 652.3 << 5.0 << 650.0 << 655.0;
        QTest::newRow("on the grid stays") << 35496.06 << 0.01 << 35496.06 << 35496.06;
        QTest::newRow("on a coarse grid stays") << 650.0 << 5.0 << 650.0 << 650.0;
        QTest::newRow("0.3 on a 0.1 grid") << 0.3 << 0.1 << 0.3 << 0.3;
        QTest::newRow("step 0 leaves the price") << 652.3 << 0.0 << 652.3 << 652.3;
        QTest::newRow("negative step leaves the price") << 652.3 << -1.0 << 652.3 << 652.3;
        QTest::newRow("negative price unchanged") << -3.0 << 5.0 << -3.0 << -3.0;
        QTest::newRow("zero price unchanged") << 0.0 << 5.0 << 0.0 << 0.0;
    }

    void bucket()
    {
        QFETCH(double, price);
        QFETCH(double, step);
        QFETCH(double, bid);
        QFETCH(double, ask);
        QVERIFY2(sameNumber(roundToStep(price, step, true), bid),
                 qPrintable(QString::number(roundToStep(price, step, true), 'g', 17)));
        QVERIFY2(sameNumber(roundToStep(price, step, false), ask),
                 qPrintable(QString::number(roundToStep(price, step, false), 'g', 17)));
    }

    // NaN and infinity come back non-finite rather than rounded to a number.
    void bucketOfNonFinitePrices()
    {
        QVERIFY(std::isnan(roundToStep(kNaN, 5.0, true)));
        QVERIFY(std::isinf(roundToStep(kInf, 5.0, false)));
    }

    // A bucket is a whole multiple of the step as the step's text reads, so it writes back as the
    // shortest decimal (no tail of 9s, nor of 0s ending in a 1), and is never on the wrong side of its
    // price: a bid's at or below, an ask's at or above.
    void bucketIsOnTheStepsGrid_data()
    {
        // Traced for the first row: 102841 is 10284100000000 units of 1e-8, and that count is 1
        // over a multiple of 3. So the bid bucket lies one unit below, 102840.99999999, and the
        // ask bucket two units above, 102841.00000002. At 0.004 with step 0.01 the bid bucket is
        // 0.
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("step");
        QTest::addColumn<QString>("bid");
        QTest::addColumn<QString>("ask");
        QTest::newRow("BTC's best ask at a step it cannot quote")
            << 102841.0 << 0.00000003 << "102840.99999999"
            << "102841.00000002";
        QTest::newRow("BTC ask from the frame") << 102842.5 << 0.00000003 << "102842.49999999"
                                                << "102842.50000002";
        QTest::newRow("DOGE at a step it cannot quote") << 0.14809 << 0.00000003 << "0.14808999"
                                                        << "0.14809002";
        QTest::newRow("on a 0.1 grid, 0.7 stays 0.7") << 0.7 << 0.1 << "0.7"
                                                      << "0.7";
        QTest::newRow("on a 0.05 grid, 0.15 stays 0.15") << 0.15 << 0.05 << "0.15"
                                                         << "0.15";
        QTest::newRow("off the grid by one tick") << 0.16 << 0.05 << "0.15"
                                                  << "0.2";
        QTest::newRow("a computed price with a binary tail") << 104532.18 - 3 * 0.01 << 0.01 << "104532.15"
                                                             << "104532.15";
        QTest::newRow("SHIB at twice its tick") << 0.00001235 << 0.00000002 << "0.00001234"
                                                << "0.00001236";
        QTest::newRow("a price finer than its step") << 0.145237 << 0.0001 << "0.1452"
                                                     << "0.1453";
        QTest::newRow("the box's largest step") << 1234567.891 << 1000000.0 << "1000000"
                                                << "2000000";
        QTest::newRow("below one unit of the step") << 0.004 << 0.01 << "0"
                                                    << "0.01";
    }

    void bucketIsOnTheStepsGrid()
    {
        QFETCH(double, price);
        QFETCH(double, step);
        QFETCH(QString, bid);
        QFETCH(QString, ask);
        const double bidBucket = roundToStep(price, step, true);
        const double askBucket = roundToStep(price, step, false);
        // FloatingPointShortest prints the fewest digits that read back as the same double. A
        // bucket carrying a binary tail would print that tail and fail.
        QCOMPARE(QString::number(bidBucket, 'f', QLocale::FloatingPointShortest), bid);
        QCOMPARE(QString::number(askBucket, 'f', QLocale::FloatingPointShortest), ask);
        QVERIFY(bidBucket <= price);
        QVERIFY(askBucket >= price);
    }

    // Prices and steps beyond what whole units of their decimals hold in a double still keep their side.
    void bucketBeyondExactUnits_data()
    {
        // Cases where counting whole units of the step's decimals would overflow or lose digits in
        // a double: prices near 1e20 or 1e17, a price of 1e-25, and prices with more digits than a
        // double keeps.
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("step");
        QTest::newRow("a huge price at a fine step") << 1.0e20 + 12345.0 << 0.01;
        QTest::newRow("fifteen digits at eight decimals") << 1234567.123456789 << 0.00000003;
        QTest::newRow("a price below what 22 decimals reach") << 1e-25 << 0.00000001;
        QTest::newRow("a price past a double's whole numbers") << 97444444144444444.0 << 0.00000001;
        QTest::newRow("a price past a double's whole numbers, coarse step") << 97444444144444444.0 << 3.0;
        // Read to a double's 15 digits these are whole numbers; their units at the step's decimals round
        // across them, up for the bid and down for the ask.
        QTest::newRow("more digits than a double holds, a bid's side") << 10666600000.000008 << 0.00001;
        QTest::newRow("more digits than a double holds, an ask's side") << 10666600000.999992 << 0.00001;
    }

    void bucketBeyondExactUnits()
    {
        QFETCH(double, price);
        QFETCH(double, step);
        const double bid = roundToStep(price, step, true);
        const double ask = roundToStep(price, step, false);
        QVERIFY(std::isfinite(bid) && std::isfinite(ask));
        QVERIFY2(bid <= price, qPrintable(QString::number(bid, 'g', 17)));
        QVERIFY2(ask >= price, qPrintable(QString::number(ask, 'g', 17)));
        // The buckets lie at most one step apart. The slack of a billionth of the step, plus 1e-15
        // of the price, covers rounding in doubles of this size.
        QVERIFY(ask - bid <= step * (1.0 + 1e-9) + std::abs(price) * 1e-15);
    }

    // The decimals needed to write the value. Binary tails such as that of 0.1 + 0.2 or 104532.18
    // - 0.03 do not count, so these give 1 and 2. Zero, negatives, NaN, infinity and values as
    // small as 1e-25 give -1.
    void carried_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::newRow("DOGE") << 0.14523 << 5;
        QTest::newRow("a whole price") << 102841.0 << 0;
        QTest::newRow("cents") << 104532.18 << 2;
        QTest::newRow("the tail of a sum") << 104532.18 - 3 * 0.01 << 2;
        QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << 1;
        QTest::newRow("the least step") << 0.00000001 << 8;
        QTest::newRow("SHIB") << 0.00001234 << 8;
        QTest::newRow("a power of ten") << 1000.0 << 0;
        QTest::newRow("just under a power of ten") << 0.09999 << 5;
        QTest::newRow("beyond 15 digits") << 1e20 << 0;
        QTest::newRow("1e-12") << 1e-12 << 12;
        QTest::newRow("too small") << 1e-25 << -1;
        QTest::newRow("zero") << 0.0 << -1;
        QTest::newRow("negative") << -0.5 << -1;
        QTest::newRow("not a number") << kNaN << -1;
        QTest::newRow("infinite") << kInf << -1;
    }

    void carried()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QCOMPARE(carriedDecimals(value), decimals);
    }

    // A step gathers by the nearest whole number of units of the last decimal the frame's prices carry,
    // at least one, so no bucket lies off the venue's grid.
    void gathering_data()
    {
        // Traced at two decimals, where the unit is 0.01: 0.034 is 3.4 units and gives 0.03; 0.035
        // is 3.5 units and rounds half up to 0.04; 0.004 is 0.4 units and is raised to the
        // one-unit minimum, 0.01. With decimals of -1 the step is left alone, and a step of zero
        // or below gives 0.
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("priceDecimals");
        QTest::addColumn<double>("gathering");
        QTest::newRow("BTC to cents at 0.00000003") << 0.00000003 << 2 << 0.01;
        QTest::newRow("BTC to cents at 0.005, a half") << 0.005 << 2 << 0.01;
        QTest::newRow("BTC to cents at 0.004") << 0.004 << 2 << 0.01;
        QTest::newRow("BTC to cents at its cent") << 0.01 << 2 << 0.01;
        QTest::newRow("BTC to cents at 0.03") << 0.03 << 2 << 0.03;
        QTest::newRow("BTC to cents at 0.034") << 0.034 << 2 << 0.03;
        QTest::newRow("BTC to cents at 0.035, a half") << 0.035 << 2 << 0.04;
        QTest::newRow("BTC to cents at 10.005") << 10.005 << 2 << 10.01;
        QTest::newRow("DOGE to five at 0.00000003") << 0.00000003 << 5 << 0.00001;
        QTest::newRow("DOGE to five at 0.00001003") << 0.00001003 << 5 << 0.00001;
        QTest::newRow("DOGE to five at its tick") << 0.00001 << 5 << 0.00001;
        QTest::newRow("DOGE to five at 0.000025, a half") << 0.000025 << 5 << 0.00003;
        QTest::newRow("DOGE to five at 0.00002499") << 0.00002499 << 5 << 0.00002;
        QTest::newRow("DOGE to five at 0.0001") << 0.0001 << 5 << 0.0001;
        QTest::newRow("whole prices at 0.5") << 0.5 << 0 << 1.0;
        QTest::newRow("whole prices at 5") << 5.0 << 0 << 5.0;
        QTest::newRow("whole prices at 7.4") << 7.4 << 0 << 7.0;
        QTest::newRow("SHIB to eight at its tick") << 0.00000001 << 8 << 0.00000001;
        QTest::newRow("SHIB to eight at the box's largest") << 1000000.0 << 8 << 1000000.0;
        QTest::newRow("a tick with a binary tail") << 0.1 * 0.1 << 2 << 0.01;
        QTest::newRow("raw stays raw") << 0.0 << 2 << 0.0;
        QTest::newRow("a negative step is raw") << -0.01 << 2 << 0.0;
        QTest::newRow("decimals unknown") << 0.00000003 << -1 << 0.00000003;
    }

    void gathering()
    {
        QFETCH(double, step);
        QFETCH(int, priceDecimals);
        QFETCH(double, gathering);
        // Compared exactly. 0.1 * 0.1 is 0.010000000000000002 as a double, so the result must come
        // out as the double of 0.01 itself.
        QCOMPARE(gatheringStep(step, priceDecimals), gathering);
    }

    // A step coarser than the lowest price a book shows is held to the largest 1, 2 or 5 times a power
    // of ten that keeps that price's bid bucket above zero; any finer step stands as it is.
    void heldStep_data()
    {
        // Traced: DOGE's lowest price, 0.14497, is below a step of 5. The largest 1, 2 or 5 times
        // a power of ten not above it is 0.1. ETH's 3119.2 gives 2000, and 49.99 gives 20. A price
        // below the least step holds to kLeastBookStep. A lowest price that is zero, negative or
        // not finite leaves the step unchanged.
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("lowest");
        QTest::addColumn<double>("held");
        QTest::newRow("DOGE at 5") << 5.0 << 0.14497 << 0.1;
        QTest::newRow("DOGE at 1000") << 1000.0 << 0.14497 << 0.1;
        QTest::newRow("DOGE at its lowest price") << 0.14497 << 0.14497 << 0.14497;
        QTest::newRow("DOGE a tick above its lowest price") << 0.14498 << 0.14497 << 0.1;
        QTest::newRow("DOGE at 0.1 stands") << 0.1 << 0.14497 << 0.1;
        QTest::newRow("DOGE at 0.13 stands") << 0.13 << 0.14497 << 0.13;
        QTest::newRow("SHIB at 1") << 1.0 << 0.00001225 << 0.00001;
        QTest::newRow("SHIB at 0.00002") << 0.00002 << 0.00001225 << 0.00001;
        QTest::newRow("ETH at 100000") << 100000.0 << 3119.2 << 2000.0;
        QTest::newRow("BTC at the box's largest") << 1000000.0 << 102831.99 << 100000.0;
        QTest::newRow("a price on a notch holds to it") << 0.5 << 0.001 << 0.001;
        QTest::newRow("a price of 0.2 holds to 0.2") << 0.3 << 0.2 << 0.2;
        QTest::newRow("a price of 49.99 holds to 20") << 50.0 << 49.99 << 20.0;
        QTest::newRow("a price of 5 holds to 5") << 6.0 << 5.0 << 5.0;
        QTest::newRow("a price below the least step") << 1.0 << 0.000000004 << kLeastBookStep;
        QTest::newRow("raw stays raw") << 0.0 << 0.14497 << 0.0;
        QTest::newRow("a negative step stays") << -1.0 << 0.14497 << -1.0;
        QTest::newRow("no price: an empty book") << 5.0 << 0.0 << 5.0;
        QTest::newRow("a negative price") << 5.0 << -0.14 << 5.0;
        QTest::newRow("a price that is not finite") << 5.0 << kInf << 5.0;
        QTest::newRow("a price that is no number") << 5.0 << kNaN << 5.0;
    }

    void heldStep()
    {
        QFETCH(double, step);
        QFETCH(double, lowest);
        QFETCH(double, held);
        QCOMPARE(heldBookStep(step, lowest), held);
    }

    // The lowest price a book shows: the first ten entries a side, only prices above 0 read from text.
    void lowestPrice_data()
    {
        // Only string prices above zero count. A number, unparsable text, or an entry with no size
        // is skipped. The crossed row shows the lowest is taken over both sides, and an empty book
        // gives 0.
        QTest::addColumn<QString>("bids");
        QTest::addColumn<QString>("asks");
        QTest::addColumn<double>("lowest");
        QTest::newRow("the deepest bid") << R"([["0.14506","1"],["0.14497","1"]])"
                                         << R"([["0.14507","1"],["0.14516","1"]])" << 0.14497;
        QTest::newRow("no bids: the best ask") << "[]"
                                               << R"([["3120.5","1"],["3121.1","1"]])" << 3120.5;
        QTest::newRow("no asks") << R"([["3120.1","1"]])"
                                 << "[]" << 3120.1;
        QTest::newRow("an empty book") << "[]"
                                       << "[]" << 0.0;
        QTest::newRow("zero, negative and unread prices skipped")
            << R"([["10","1"],["0","1"],["-3","1"],[2,"1"],["x","1"],["7"]])"
            << R"([["11","1"]])" << 10.0;
        QTest::newRow("a crossed book: the ask below the bid") << R"([["10","1"]])"
                                                               << R"([["9","1"]])" << 9.0;
        QTest::newRow("past the tenth entry unread")
            << R"([["20","1"],["20","1"],["20","1"],["20","1"],["20","1"],["20","1"],["20","1"],)"
               R"(["20","1"],["20","1"],["20","1"],["1","1"]])"
            << "[]" << 20.0;
    }

    void lowestPrice()
    {
        QFETCH(QString, bids);
        QFETCH(QString, asks);
        QFETCH(double, lowest);
        QCOMPARE(lowestDepthPrice(depth(bids.toUtf8().constData()), depth(asks.toUtf8().constData())),
                 lowest);
    }

    // Zero, negative and NaN prices are skipped, and the lowest over both sides is taken. With no
    // usable price the result is 0.
    void lowestPriceOfLevelLists()
    {
        const QList<BookLevel> bids = {{187.24, 1.0, 1}, {187.2, 1.0, 2}, {0.0, 1.0, 3}, {kNaN, 1.0, 4}};
        const QList<BookLevel> asks = {{187.25, 1.0, 1}, {-1.0, 1.0, 2}};
        QCOMPARE(lowestLevelPrice(bids, asks), 187.2);
        QCOMPARE(lowestLevelPrice({}, asks), 187.25);
        QCOMPARE(lowestLevelPrice({}, {}), 0.0);
    }

    // Gathered by the step held, a frame shows both of its sides, bids at or below the best bid and
    // above zero, asks at or above the best ask and less than the lowest price above it.
    void aHeldStepKeepsEachSide_data()
    {
        QTest::addColumn<double>("bestBid");
        QTest::addColumn<double>("bestAsk");
        QTest::addColumn<double>("tick");
        QTest::addColumn<double>("step");
        QTest::newRow("DOGE at 5") << 0.14506 << 0.14507 << 0.00001 << 5.0;
        QTest::newRow("DOGE at 1000") << 0.14506 << 0.14507 << 0.00001 << 1000.0;
        QTest::newRow("SHIB at 1") << 0.00001234 << 0.00001235 << 0.00000001 << 1.0;
        QTest::newRow("ETH at 100000") << 3120.1 << 3120.2 << 0.1 << 100000.0;
        QTest::newRow("BTC at the box's largest") << 102840.99 << 102841.0 << 0.01 << 1000000.0;
        QTest::newRow("a price of 1.0 to the cent at 2") << 1.09 << 1.1 << 0.01 << 2.0;
    }

    void aHeldStepKeepsEachSide()
    {
        QFETCH(double, bestBid);
        QFETCH(double, bestAsk);
        QFETCH(double, tick);
        QFETCH(double, step);
        QJsonArray bids;
        QJsonArray asks;
        // Ten levels a side, one tick apart, priced as text with eight decimals and sized 1. So
        // the deepest bid, bestBid - 9 * tick, is the frame's lowest price.
        for (int level = 0; level < 10; ++level) {
            bids.append(QJsonArray{QString::number(bestBid - level * tick, 'f', 8), QStringLiteral("1")});
            asks.append(QJsonArray{QString::number(bestAsk + level * tick, 'f', 8), QStringLiteral("1")});
        }
        const double lowest = lowestDepthPrice(bids, asks);
        // Every row's step is above that lowest price, so the held step must come out smaller than
        // the step asked for.
        const double held = heldBookStep(step, lowest);
        QVERIFY2(held < step, qPrintable(QString::number(held, 'g', 17)));
        const AggregatedLevels bidLevels = aggregateDepthArray(bids, true, held);
        const AggregatedLevels askLevels = aggregateDepthArray(asks, false, held);
        QVERIFY(!bidLevels.isEmpty());
        QVERIFY(!askLevels.isEmpty());
        for (const AggregatedLevel &level : bidLevels)
            QVERIFY2(level.price > 0.0 && level.price <= bestBid, qPrintable(levelsText(bidLevels)));
        for (const AggregatedLevel &level : askLevels)
            QVERIFY2(level.price >= bestAsk && level.price < bestAsk + 9 * tick + lowest,
                     qPrintable(levelsText(askLevels)));
        // Every size of the frame is in one of the levels: none was dropped at zero.
        double bidTotal = 0.0;
        for (const AggregatedLevel &level : bidLevels)
            bidTotal += level.size;
        // Ten sizes of 1 add to exactly 10.0, so a bid entry lost anywhere, such as to a bucket at
        // zero, would show here.
        QCOMPARE(bidTotal, 10.0);
    }

    // The most decimals any usable price carries: 1500.001 gives 3 even though the asks carry 2.
    // Zero and NaN prices are ignored, twelve decimals are cut to kBookStepDecimals, and no levels
    // give 0.
    void carriedByLevelLists()
    {
        const QList<BookLevel> bids = {{1500.001, 1.0, 1}, {1499.99, 1.0, 2}};
        const QList<BookLevel> asks = {{1500.01, 1.0, 1}, {0.0, 1.0, 2}, {kNaN, 1.0, 3}};
        QCOMPARE(carriedLevelDecimals(bids, asks), 3);
        QCOMPARE(carriedLevelDecimals({}, asks), 2);
        QCOMPARE(carriedLevelDecimals({{0.123456789012, 1.0, 1}}, {}), kBookStepDecimals);
        QCOMPARE(carriedLevelDecimals({}, {}), 0);
    }

    // One press of the step box's arrows: below 1, one unit of the last decimal the book shows for its
    // levels (the frame's, never fewer than the price rule's); from 1 up, and without a price, 0.01.
    void stepIncrement_data()
    {
        // Traced: for DOGE at 0.14523 the price rule alone gives four decimals, 0.0001, and a
        // frame quoted to five lowers that to 0.00001. A frame quoted to two cannot go above the
        // rule's 0.0001. Twelve decimals are cut to eight, 1e-8.
        QTest::addColumn<double>("price");
        QTest::addColumn<int>("levelDecimals");
        QTest::addColumn<double>("increment");
        QTest::newRow("DOGE quoted to five") << 0.14523 << 5 << 0.00001;
        QTest::newRow("DOGE before a frame: the price rule") << 0.14523 << 0 << 0.0001;
        QTest::newRow("a coin below 1 quoted to cents: the price rule") << 0.52 << 2 << 0.0001;
        QTest::newRow("SHIB") << 0.00001234 << 8 << 0.00000001;
        QTest::newRow("SHIB before a frame") << 0.00001234 << 0 << 0.00000001;
        QTest::newRow("ADA just below 1") << 0.99996 << 5 << 0.00001;
        QTest::newRow("exactly 1") << 1.0 << 5 << 0.01;
        QTest::newRow("exactly 1 before a frame") << 1.0 << 0 << 0.01;
        QTest::newRow("BTC") << 104532.18 << 2 << 0.01;
        QTest::newRow("decimals past the box's eight") << 0.5 << 12 << 0.00000001;
        QTest::newRow("no price") << 0.0 << 5 << 0.01;
        QTest::newRow("negative price") << -0.5 << 5 << 0.01;
        QTest::newRow("not a number") << kNaN << 5 << 0.01;
    }

    void stepIncrement()
    {
        QFETCH(double, price);
        QFETCH(int, levelDecimals);
        QFETCH(double, increment);
        QCOMPARE(bookStepIncrement(price, levelDecimals), increment);
    }

    // The arrows move a step by whole units only: from a step off the unit's grid the first press up
    // goes to the next multiple above, down to the next below, never under raw.
    void steppedStep_data()
    {
        // Traced: a page down of ten from 0.155 at a unit of 0.01 spends its first press reaching
        // 0.15 and its other nine going down to 0.06. A page up of ten from 0.00000003 at 0.00001
        // likewise lands on 0.0001. A negative step is counted from 0.
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("steps");
        QTest::addColumn<double>("unit");
        QTest::addColumn<double>("stepped");
        QTest::newRow("DOGE up from 0.00000003") << 0.00000003 << 1 << 0.00001 << 0.00001;
        QTest::newRow("DOGE up twice from 0.00000003") << 0.00000003 << 2 << 0.00001 << 0.00002;
        QTest::newRow("DOGE page up from 0.00000003") << 0.00000003 << 10 << 0.00001 << 0.0001;
        QTest::newRow("DOGE down from 0.00000003 is raw") << 0.00000003 << -1 << 0.00001 << 0.0;
        QTest::newRow("DOGE down from 0.00002003") << 0.00002003 << -1 << 0.00001 << 0.00002;
        QTest::newRow("DOGE up from 0.00002003") << 0.00002003 << 1 << 0.00001 << 0.00003;
        QTest::newRow("DOGE up on the grid") << 0.00002 << 1 << 0.00001 << 0.00003;
        QTest::newRow("DOGE down on the grid") << 0.00002 << -1 << 0.00001 << 0.00001;
        QTest::newRow("DOGE down from one unit is raw") << 0.00001 << -1 << 0.00001 << 0.0;
        QTest::newRow("DOGE down twice from one unit stays raw") << 0.00001 << -2 << 0.00001 << 0.0;
        QTest::newRow("AAPL up from 0.00000003") << 0.00000003 << 1 << 0.01 << 0.01;
        QTest::newRow("AAPL up from 0.00001003") << 0.00001003 << 1 << 0.01 << 0.01;
        QTest::newRow("AAPL down from 0.015") << 0.015 << -1 << 0.01 << 0.01;
        QTest::newRow("AAPL page down from 0.155") << 0.155 << -10 << 0.01 << 0.06;
        QTest::newRow("AAPL up from raw") << 0.0 << 1 << 0.01 << 0.01;
        QTest::newRow("BTC up from 0.07, no binary tail") << 0.07 << 1 << 0.01 << 0.08;
        QTest::newRow("SHIB up from 0.00000005") << 0.00000005 << 1 << 0.00000001 << 0.00000006;
        QTest::newRow("the box's largest") << 1000000.0 << 1 << 0.01 << 1000000.01;
        QTest::newRow("no press") << 0.00000003 << 0 << 0.00001 << 0.00000003;
        QTest::newRow("a negative step counts as raw") << -0.5 << 1 << 0.01 << 0.01;
    }

    void steppedStep()
    {
        QFETCH(double, step);
        QFETCH(int, steps);
        QFETCH(double, unit);
        QFETCH(double, stepped);
        // Compared exactly, so a result carrying a binary tail from adding unit doubles would
        // fail.
        QCOMPARE(steppedBookStep(step, steps, unit), stepped);
    }

    // An arrow press lands on the step a book whose prices carry `priceDecimals` (-1: no frame) and
    // whose lowest price is `lowest` will gather by: a press the book would gather back goes on to the
    // next tick on its side; one that reaches no step the book uses gives the step it started from.
    void arrowedStep_data()
    {
        // Traced on BTC quoted to one decimal. One press up from raw gives 0.01, which gathers to
        // 0.1, and 0.1 is returned. Up from 0.1, the sum 0.11 gathers back to 0.1, so it goes on
        // to 0.2. Five presses reach 0.15, which rounds half up to 0.2. DOGE one press above
        // 0.14497 would be held back to 0.1, so the step stays at 0.14497.
        QTest::addColumn<double>("from");
        QTest::addColumn<int>("steps");
        QTest::addColumn<double>("unit");
        QTest::addColumn<int>("priceDecimals");
        QTest::addColumn<double>("lowest");
        QTest::addColumn<double>("arrowed");
        const double btc = 44995.0; // the lowest price of a book quoted to 0.1 about 45000
        QTest::newRow("BTC on 0.1, up from raw") << 0.0 << 1 << 0.01 << 1 << btc << 0.1;
        QTest::newRow("BTC on 0.1, up from 0.1") << 0.1 << 1 << 0.01 << 1 << btc << 0.2;
        QTest::newRow("BTC on 0.1, down from 0.2") << 0.2 << -1 << 0.01 << 1 << btc << 0.1;
        QTest::newRow("BTC on 0.1, down from 0.1 is raw") << 0.1 << -1 << 0.01 << 1 << btc << 0.0;
        QTest::newRow("BTC on 0.1, down from raw stays") << 0.0 << -1 << 0.01 << 1 << btc << 0.0;
        QTest::newRow("BTC on 0.1, up from Tight") << 5.0 << 1 << 0.01 << 1 << btc << 5.1;
        QTest::newRow("BTC on 0.1, down from Tight") << 5.0 << -1 << 0.01 << 1 << btc << 4.9;
        QTest::newRow("BTC on 0.1, page up from 0.1") << 0.1 << 10 << 0.01 << 1 << btc << 0.2;
        QTest::newRow("BTC on 0.1, page down from 5") << 5.0 << -10 << 0.01 << 1 << btc << 4.9;
        QTest::newRow("BTC on 0.1, five presses up from 0.1") << 0.1 << 5 << 0.01 << 1 << btc << 0.2;
        QTest::newRow("BTC on 0.1, fifteen presses up from 0.1") << 0.1 << 15 << 0.01 << 1 << btc << 0.3;
        QTest::newRow("BTC on 0.1, up from 4.99 off the tick") << 4.99 << 1 << 0.01 << 1 << btc << 5.0;
        QTest::newRow("BTC on 0.1, down from 4.99 off the tick") << 4.99 << -1 << 0.01 << 1 << btc << 4.9;
        QTest::newRow("BTC on whole dollars, up from raw") << 0.0 << 1 << 0.01 << 0 << btc << 1.0;
        QTest::newRow("BTC on whole dollars, up from 1") << 1.0 << 1 << 0.01 << 0 << btc << 2.0;
        QTest::newRow("BTC on whole dollars, down from 2") << 2.0 << -1 << 0.01 << 0 << btc << 1.0;
        QTest::newRow("BTC on cents, up by one cent") << 0.07 << 1 << 0.01 << 2 << btc << 0.08;
        QTest::newRow("BTC on 0.001, by the unit's cents") << 0.07 << 1 << 0.01 << 3 << btc << 0.08;
        QTest::newRow("DOGE on its tick") << 0.00002 << 1 << 0.00001 << 5 << 0.14497 << 0.00003;
        QTest::newRow("DOGE, up from a held step") << 0.1 << 1 << 0.00001 << 5 << 0.14497 << 0.10001;
        QTest::newRow("DOGE, up past its lowest price is no step")
            << 0.14497 << 1 << 0.00001 << 5 << 0.14497 << 0.14497;
        QTest::newRow("DOGE, page up past its lowest price is no step")
            << 0.14497 << 10 << 0.00001 << 5 << 0.14497 << 0.14497;
        QTest::newRow("DOGE, down from its lowest price")
            << 0.14497 << -1 << 0.00001 << 5 << 0.14497 << 0.14496;
        QTest::newRow("no frame: by the unit") << 0.0 << 1 << 0.01 << -1 << 0.0 << 0.01;
        QTest::newRow("no frame: down from 0.01 is raw") << 0.01 << -1 << 0.01 << -1 << 0.0 << 0.0;
        QTest::newRow("SHIB on its tick") << 0.00000005 << 1 << 0.00000001 << 8 << 0.00001225 << 0.00000006;
        QTest::newRow("no press") << 0.1 << 0 << 0.01 << 1 << btc << 0.1;
    }

    void arrowedStep()
    {
        QFETCH(double, from);
        QFETCH(int, steps);
        QFETCH(double, unit);
        QFETCH(int, priceDecimals);
        QFETCH(double, lowest);
        QFETCH(double, arrowed);
        const double step = arrowedBookStep(from, steps, unit, priceDecimals, lowest);
        QCOMPARE(step, arrowed);
        // What the arrows land on is what the book gathers by: it shows as it is used.
        QCOMPARE(bookStepInUse(step, priceDecimals, lowest), step);
    }

    // The preset lit is the one the next symbol follows.
    void litPreset_data()
    {
        // A preset is lit only when it is the chosen one and is among those matching the step.
        // With none chosen, only raw can be lit, and only when step 0 matches it.
        QTest::addColumn<QStringList>("matching");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("lit");
        QTest::newRow("the one chosen") << QStringList{"tight"} << "tight"
                                        << "tight";
        QTest::newRow("the one chosen of two") << QStringList{"tight", "normal"} << "tight"
                                               << "tight";
        QTest::newRow("a step kept as it is, on a preset's") << QStringList{"tight"} << ""
                                                             << "";
        QTest::newRow("another preset chosen") << QStringList{"tight"} << "wide"
                                               << "";
        QTest::newRow("none matching") << QStringList{} << "wide"
                                       << "";
        QTest::newRow("step 0 kept as it is is raw") << QStringList{"raw"} << ""
                                                     << "raw";
        QTest::newRow("step 0 with a preset chosen") << QStringList{"raw"} << "tight"
                                                     << "";
    }

    void litPreset()
    {
        QFETCH(QStringList, matching);
        QFETCH(QString, chosen);
        QFETCH(QString, lit);
        QCOMPARE(litBookPreset(matching, chosen), lit);
    }

    void aggregation_data()
    {
        // Traced for the first row: bids round down at step 5, so 652.3 and 650.0 land on 650 and
        // add to 3, and 649.0 lands on 645 with 4. Asks round up, so 652.3 and 654 make 655:3 and
        // 656 makes 660:4. At raw, only prices of equal value merge, such as "10" with "10.0".
        QTest::addColumn<QByteArray>("levels");
        QTest::addColumn<bool>("isBid");
        QTest::addColumn<double>("step");
        QTest::addColumn<QString>("expected");
        QTest::newRow("step 5 bids merge by bucket")
            << QByteArray(R"([["652.3","1"],["650.0","2"],["649.0","4"]])") << true << 5.0 << "650:3 645:4";
        QTest::newRow("step 5 asks go up")
            << QByteArray(R"([["652.3","1"],["654","2"],["656","4"]])") << false << 5.0 << "655:3 660:4";
        QTest::newRow("raw merges equal prices only")
            << QByteArray(R"([["10","1"],["10.0","2"],["9.99","4"]])") << true << 0.0 << "10:3 9.99:4";
        // A price or size written as a number instead of a string drops the entry.
        QTest::newRow("numbers instead of strings are skipped")
            << QByteArray(R"([[10,"1"],["9","1"],["8",2]])") << true << 0.0 << "9:1";
        // Entries shorter than two, entries that are not arrays, and sizes that are zero, negative
        // or unparsable are all dropped.
        QTest::newRow("short, empty and odd entries are skipped")
            << QByteArray(R"([["10"],[],"x",{"p":"1"},["9","0"],["8","-1"],["7","abc"],["6","1"]])") << true
            << 0.0 << "6:1";
        // Twelve valid entries, of which only the first ten appear, so 10 and 9 are gone.
        QTest::newRow("only the first ten entries count")
            << QByteArray(R"([["20","1"],["19","1"],["18","1"],["17","1"],["16","1"],["15","1"],["14","1"],
                            ["13","1"],["12","1"],["11","1"],["10","1"],["9","1"]])")
            << true << 0.0 << "20:1 19:1 18:1 17:1 16:1 15:1 14:1 13:1 12:1 11:1";
        // 109 down to 105 bucket to 105 with five sizes of 1, and 104 down to 100.5 bucket to 100
        // with five sizes of 2.
        QTest::newRow("ten valid entries in two buckets")
            << QByteArray(
                   R"([["109","1"],["108","1"],["107","1"],["106","1"],["105","1"],["104","2"],["103","2"],
                            ["102","2"],["101","2"],["100.5","2"]])")
            << true << 5.0 << "105:5 100:10";
        QTest::newRow("grid prices keep their own bucket")
            << QByteArray(R"([["35496.06","1"],["35496.05","2"]])") << true << 0.01
            << "35496.06:1 35496.05:2";
    }

    void aggregation()
    {
        QFETCH(QByteArray, levels);
        QFETCH(bool, isBid);
        QFETCH(double, step);
        QFETCH(QString, expected);
        QCOMPARE(levelsText(aggregateDepthArray(depth(levels.constData()), isBid, step)), expected);
    }

    void aggregationOfLevelLists()
    {
        const QList<BookLevel> bids = {{652.3, 1.0, 1}, {650.0, 2.0, 2},  {649.0, 4.0, 3},
                                       {0.0, 5.0, 4},   {648.0, kNaN, 5}, {640.0, -1.0, 6}};
        // The zero price, the NaN size and the negative size are dropped. So step 5 gives the same
        // buckets as the JSON row, and raw keeps each remaining level apart.
        QCOMPARE(levelsText(aggregateBookLevels(bids, true, 5.0)), QStringLiteral("650:3 645:4"));
        QCOMPARE(levelsText(aggregateBookLevels(bids, true, 0.0)), QStringLiteral("652.3:1 650:2 649:4"));
    }

    void depthRule_data()
    {
        // A valid entry has a string price that parses, whatever its size, and the whole array is
        // counted. In the twenty-entry row, ten good prices, nine "x" and a final "1" give 11,
        // with no cut at ten. full needs five valid entries on each side.
        QTest::addColumn<QByteArray>("bids");
        QTest::addColumn<QByteArray>("asks");
        QTest::addColumn<int>("validBids");
        QTest::addColumn<bool>("full");
        const QByteArray five = R"([["5","1"],["4","1"],["3","1"],["2","1"],["1","1"]])";
        const QByteArray four = R"([["5","1"],["4","1"],["3","1"],["2","1"]])";
        QTest::newRow("five and five") << five << five << 5 << true;
        QTest::newRow("five and four") << five << four << 5 << false;
        QTest::newRow("four and five") << four << five << 4 << false;
        QTest::newRow("a number price is invalid")
            << QByteArray(R"([["5","1"],["4","1"],["3","1"],["2","1"],[1,"1"]])") << five << 4 << false;
        QTest::newRow("zero quantity still counts")
            << QByteArray(R"([["5","0"],["4","1"],["3","1"],["2","1"],["1","1"]])") << five << 5 << true;
        QTest::newRow("all twenty entries count")
            << QByteArray(R"([["20","1"],["19","1"],["18","1"],["17","1"],["16","1"],["15","1"],["14","1"],
                            ["13","1"],["12","1"],["11","1"],["x","1"],["x","1"],["x","1"],["x","1"],["x","1"],
                            ["x","1"],["x","1"],["x","1"],["x","1"],["1","1"]])")
            << five << 11 << true;
        QTest::newRow("empty") << QByteArray("[]") << QByteArray("[]") << 0 << false;
    }

    void depthRule()
    {
        QFETCH(QByteArray, bids);
        QFETCH(QByteArray, asks);
        QFETCH(int, validBids);
        QFETCH(bool, full);
        QCOMPARE(countValidDepthEntries(depth(bids.constData())), validBids);
        QCOMPARE(hasFullDepthArrays(depth(bids.constData()), depth(asks.constData())), full);
    }

    // The same five-a-side rule on a BookSnapshot: five levels a side pass, and dropping one ask
    // fails.
    void snapshotDepthRule()
    {
        BookSnapshot snapshot;
        for (int i = 0; i < 5; ++i) {
            snapshot.bids.append({100.0 - i, 1.0, i + 1});
            snapshot.asks.append({101.0 + i, 1.0, i + 1});
        }
        QVERIFY(hasFullDepthSnapshot(snapshot));
        snapshot.asks.removeLast();
        QVERIFY(!hasFullDepthSnapshot(snapshot));
    }

    void sums_data()
    {
        // sum adds the finite, non-negative sizes among the first ten entries; "nan", "inf",
        // negatives, text, number sizes and missing sizes add nothing. first is the first entry's
        // price, or 0 when that entry is unreadable, even if a later one is good.
        QTest::addColumn<QByteArray>("levels");
        QTest::addColumn<double>("sum");
        QTest::addColumn<double>("first");
        QTest::newRow("plain") << QByteArray(R"([["10","1.5"],["9","2.5"]])") << 4.0 << 10.0;
        QTest::newRow("odd quantities add nothing")
            << QByteArray(R"([["10","1"],["9","-3"],["8","nan"],["7","inf"],["6","x"],["5",2],["4"]])") << 1.0
            << 10.0;
        QTest::newRow("first ten only")
            << QByteArray(R"([["20","1"],["19","1"],["18","1"],["17","1"],["16","1"],["15","1"],["14","1"],
                            ["13","1"],["12","1"],["11","1"],["10","100"]])")
            << 10.0 << 20.0;
        QTest::newRow("empty") << QByteArray("[]") << 0.0 << 0.0;
        QTest::newRow("empty first entry") << QByteArray(R"([[],["9","1"]])") << 1.0 << 0.0;
        QTest::newRow("number first price") << QByteArray(R"([[10,"1"]])") << 1.0 << 0.0;
    }

    void sums()
    {
        QFETCH(QByteArray, levels);
        QFETCH(double, sum);
        QFETCH(double, first);
        QCOMPARE(sumDepthQuantities(depth(levels.constData())), sum);
        QCOMPARE(firstDepthPrice(depth(levels.constData())), first);
    }

    // Infinite, NaN and negative sizes add nothing, so only 2.0 and 0.5 count.
    void levelSizes()
    {
        QCOMPARE(
            sumBookLevelSizes({{1.0, 2.0, 1}, {1.0, kInf, 2}, {1.0, kNaN, 3}, {1.0, -4.0, 4}, {1.0, 0.5, 5}}),
            2.5);
        QCOMPARE(sumBookLevelSizes({}), 0.0);
    }

    // Sizes and totals keep their decimals up to ten million and read compact above it.
    void sizeText_data()
    {
        // 98765432.12 reads 98.77M and 1234567890 reads 1.23B. At five decimals, 10000000.000004
        // rounds to exactly ten million and still shows in full, while 10000000.00001 reads
        // 10.00M.
        QTest::addColumn<double>("size");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("a fraction") << 0.01234 << 5 << "0.01234";
        QTest::newRow("a million") << 1000000.0 << 5 << "1000000.00000";
        QTest::newRow("ten million") << 10000000.0 << 5 << "10000000.00000";
        QTest::newRow("rounding down to ten million") << 10000000.000004 << 5 << "10000000.00000";
        QTest::newRow("a hair above ten million") << 10000000.00001 << 5 << "10.00M";
        QTest::newRow("a SHIB level") << 98765432.12 << 5 << "98.77M";
        QTest::newRow("a SHIB side") << 987654321.2 << 5 << "987.65M";
        QTest::newRow("billions") << 1234567890.0 << 4 << "1.23B";
        QTest::newRow("a Level 2 size") << 1500.0 << 4 << "1500.0000";
        QTest::newRow("zero") << 0.0 << 5 << "0.00000";
    }

    void sizeText()
    {
        QFETCH(double, size);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(bookSizeText(size, decimals), text);
    }

    void stepSuffix_data()
    {
        // Empty for a step of zero or below, otherwise two spaces, the word and the step. From 1
        // up the step shows at least two decimals, so 1.125 shows three. Below 1 it shows at least
        // six, such as 0.000500.
        QTest::addColumn<double>("step");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("zero") << 0.0 << "Step"
                              << "";
        QTest::newRow("negative") << -1.0 << "Step"
                                  << "";
        QTest::newRow("fifty") << 50.0 << "Step"
                               << "  Step 50.00";
        QTest::newRow("one") << 1.0 << "Step"
                             << "  Step 1.00";
        QTest::newRow("small in portuguese") << 0.0005 << "Degrau"
                                             << "  Degrau 0.000500";
        QTest::newRow("five hundredths") << 0.05 << "Step"
                                         << "  Step 0.050000";
        // A step finer than the usual six decimals shows its own digits, up to the step box's eight.
        QTest::newRow("least step") << 0.00000001 << "Step"
                                    << "  Step 0.00000001";
        QTest::newRow("two hundred-millionths") << 0.00000002 << "Step"
                                                << "  Step 0.00000002";
        QTest::newRow("five ten-millionths") << 0.0000005 << "Step"
                                             << "  Step 0.0000005";
        QTest::newRow("typed with three decimals above one") << 1.125 << "Step"
                                                             << "  Step 1.125";
    }

    void stepSuffix()
    {
        QFETCH(double, step);
        QFETCH(QString, word);
        QFETCH(QString, suffix);
        QCOMPARE(bookStepSuffixText(step, word), suffix);
    }

    // The decimals a book price shows: enough to tell its level from the next (the frame's prices as
    // sent at Raw, the step's aggregated), never fewer than the price rule gives.
    void priceDecimals_data()
    {
        // Each row passes the arrays and the step to bookLevelDecimals, and that result with the
        // price to bookPriceDecimals. Trailing zeros don't count, so "0.14523000" carries five.
        // Exponents, signs, extra dots, commas, spaces, numbers, nulls and entries without a size
        // carry nothing, so the garbage row falls back to four for 1.5. A step of 0.0001 gives
        // four.
        QTest::addColumn<QByteArray>("bids");
        QTest::addColumn<QByteArray>("asks");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("price");
        QTest::addColumn<int>("decimals");
        const QByteArray doge = R"([["0.14523000","10"],["0.14522000","10"],["0.14520000","10"]])";
        const QByteArray dogeAsks = R"([["0.14524000","10"],["0.14530000","10"]])";
        QTest::newRow("DOGE raw: five as sent") << doge << dogeAsks << 0.0 << 0.14523 << 5;
        QTest::newRow("DOGE raw: a level sent with four still reads five")
            << doge << dogeAsks << 0.0 << 0.1452 << 5;
        QTest::newRow("DOGE aggregated at 0.0001") << doge << dogeAsks << 0.0001 << 0.1452 << 4;
        QTest::newRow("DOGE aggregated at 0.00005") << doge << dogeAsks << 0.00005 << 0.14525 << 5;
        QTest::newRow("the asks alone carry five")
            << QByteArray(R"([["0.1452","1"]])") << QByteArray(R"([["0.14524","1"]])") << 0.0 << 0.1452 << 5;
        QTest::newRow("BTC raw: the price rule")
            << QByteArray(R"([["104532.18000000","0.5"],["104532.17000000","0.5"]])")
            << QByteArray(R"([["104532.19000000","0.5"]])") << 0.0 << 104532.18 << 2;
        QTest::newRow("BTC at a step of 5")
            << QByteArray(R"([["104532.18000000","0.5"]])") << QByteArray("[]") << 5.0 << 104530.0 << 2;
        QTest::newRow("SHIB raw: the price rule's eight")
            << QByteArray(R"([["0.00001234","98765432.12"]])") << QByteArray(R"([["0.00001235","1"]])") << 0.0
            << 0.00001234 << 8;
        QTest::newRow("PEPE raw: sent with seven, the price rule's eight")
            << QByteArray(R"([["0.00001110","1000000"]])") << QByteArray(R"([["0.00001120","1"]])") << 0.0
            << 0.0000111 << 8;
        QTest::newRow("trailing zeros dropped") << QByteArray(R"([["1.50000000","1"],["1.20000000","1"]])")
                                                << QByteArray("[]") << 0.0 << 1.5 << 4;
        QTest::newRow("more than eight capped")
            << QByteArray(R"([["1.123456789012","1"]])") << QByteArray("[]") << 0.0 << 1.123456789012 << 8;
        QTest::newRow("a step with a rounding error reads as the box holds it")
            << QByteArray("[]") << QByteArray("[]") << 0.1 + 0.2 << 2000.1 << 2;
        QTest::newRow("garbage carries nothing")
            << QByteArray(R"([["1.123456e-3","1"],["-1.12345","1"],["1.12.345","1"],["abc","1"],["","1"],)"
                          R"([".","1"],[1.123456,"1"],[null,"1"],["1.1234567"],"1.12345678"])")
            << QByteArray(R"([{"p":"1.12345678"},["1.12 345","1"],["1,12345","1"],[" 1.12345","1"]])") << 0.0
            << 1.5 << 4;
        QTest::newRow("no levels") << QByteArray("[]") << QByteArray("[]") << 0.0 << 0.14523 << 4;
    }

    void priceDecimals()
    {
        QFETCH(QByteArray, bids);
        QFETCH(QByteArray, asks);
        QFETCH(double, step);
        QFETCH(double, price);
        QFETCH(int, decimals);
        QCOMPARE(bookPriceDecimals(price,
                                   bookLevelDecimals(depth(bids.constData()), depth(asks.constData()), step)),
                 decimals);
    }
};

MVX_TEST_MAIN(TestBookModel)
#include "test_book_model.moc"
