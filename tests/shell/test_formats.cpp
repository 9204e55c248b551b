/*
 * Data-driven tests pin the exact text of the shell's number and language helpers: compact numbers
 * with K, M and B suffixes, fixed, typed and MACD prices, event log lines, the Portuguese picker
 * and the language code. Each `_data` slot fills rows of inputs and an expected string, and QtTest
 * runs the slot of the same name once per row, fetching that row's columns and comparing. Two
 * slots switch the default locale to Brazilian Portuguese and then restore the default they saved,
 * so later slots start from the same default.
 */
#include "shell/formats.h"
#include "shell/text_picker.h"
#include "tests/support/test_main.h"

#include <QLocale>
#include <cmath>
#include <limits>

class TestFormats : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compactNumber_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0.00");
        QTest::newRow("below a thousand") << 999.99 << QStringLiteral("999.99");
        // 999.999 is under a thousand, so it takes no suffix; two decimals then round it to
        // 1000.00 rather than 1.00K.
        QTest::newRow("rounds up without a suffix") << 999.999 << QStringLiteral("1000.00");
        QTest::newRow("one thousand") << 1000.0 << QStringLiteral("1.00K");
        QTest::newRow("negative thousands") << -1500.0 << QStringLiteral("-1.50K");
        // 999999.999 is under a million, so K is chosen first; 999.999999 thousands then rounds to
        // 1000.00K.
        QTest::newRow("suffix chosen before rounding") << 999999.999 << QStringLiteral("1000.00K");
        QTest::newRow("one and a half million") << 1500000.0 << QStringLiteral("1.50M");
        QTest::newRow("one thousand million") << 1e9 << QStringLiteral("1.00B");
        QTest::newRow("negative billions") << -2.5e9 << QStringLiteral("-2.50B");
        // B is the largest suffix, so a trillion reads as a thousand B.
        QTest::newRow("no suffix above B") << 1e12 << QStringLiteral("1000.00B");
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << QStringLiteral("nan");
    }

    void compactNumber()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(formatCompactNumber(value), expected);
    }

    void compactNumberIgnoresTheUserLocale()
    {
        // A default-constructed QLocale copies the current default, which is restored after the
        // check.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // A formatter following the Portuguese default would write a comma as the decimal
        // separator; the point here shows the default locale is not used.
        QCOMPARE(formatCompactNumber(1234567.0), QStringLiteral("1.23M"));
        QLocale::setDefault(saved);
    }

    void priceText_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        const double inf = std::numeric_limits<double>::infinity();
        // From 1 up the text is the one the terminal always showed.
        QTest::newRow("equity") << 36.71 << 4 << "36.7100";
        QTest::newRow("just below a thousand") << 999.5 << 4 << "999.5000";
        QTest::newRow("a thousand and up") << 104532.18 << 2 << "104532.18";
        QTest::newRow("chart label") << 36.71 << 2 << "36.71";
        QTest::newRow("one") << 1.0 << 4 << "1.0000";
        // The under-a-thousand case is chosen on the raw value, so four decimals apply and round
        // 999.99999 to 1000.0000.
        QTest::newRow("rounds up to a thousand, decided before rounding") << 999.99999 << 4 << "1000.0000";
        QTest::newRow("negative from a thousand down keeps 4") << -1500.0 << 4 << "-1500.0000";
        // Below 1: four significant digits, at most 8 decimals.
        QTest::newRow("half") << 0.5 << 4 << "0.5000";
        // Below 1, the significant-digit rule outranks the decimals passed in, so 2 still gives
        // four digits.
        QTest::newRow("half on the chart") << 0.5 << 2 << "0.5000";
        QTest::newRow("cents") << 0.01234 << 4 << "0.01234";
        QTest::newRow("exact power of ten") << 0.001 << 4 << "0.001000";
        QTest::newRow("shib") << 0.00001234 << 4 << "0.00001234";
        QTest::newRow("shib on the chart") << 0.0000123 << 2 << "0.00001230";
        // The decimals belong to the price rounded to four digits: around each power of ten a price
        // either keeps four digits or, rounding up to the next power, reads as that power does.
        QTest::newRow("four digits below 0.0001") << 0.00009999 << 4 << "0.00009999";
        // 0.000099996 rounded to four significant digits is 0.0001000, so it takes the seven
        // decimals of 0.0001 rather than eight.
        QTest::newRow("rounds up to 0.0001") << 0.000099996 << 4 << "0.0001000";
        QTest::newRow("0.0001") << 0.0001 << 4 << "0.0001000";
        QTest::newRow("four digits below 0.001") << 0.0009996 << 4 << "0.0009996";
        QTest::newRow("rounds up to 0.001") << 0.00099996 << 4 << "0.001000";
        QTest::newRow("four digits below 0.01") << 0.009999 << 4 << "0.009999";
        QTest::newRow("rounds up to 0.01") << 0.0099996 << 4 << "0.01000";
        QTest::newRow("four digits below 0.1, stored just under") << 0.09995 << 4 << "0.09995";
        QTest::newRow("rounds up to 0.1") << 0.099996 << 4 << "0.1000";
        QTest::newRow("0.1") << 0.1 << 4 << "0.1000";
        QTest::newRow("four digits below 1") << 0.9996 << 4 << "0.9996";
        QTest::newRow("four digits below 1 on the chart") << 0.9996 << 2 << "0.9996";
        QTest::newRow("rounds up to 1") << 0.99996 << 4 << "1.0000";
        QTest::newRow("rounds up to 1 on the chart") << 0.99996 << 2 << "1.00";
        QTest::newRow("one on the chart") << 1.0 << 2 << "1.00";
        // 1.234e-9 needs more than eight decimals; with the cap at eight, only zeros remain.
        QTest::newRow("finer than the finest tick") << 0.000000001234 << 4 << "0.00000000";
        // Zero, negative and non-finite prices keep their old texts.
        QTest::newRow("zero") << 0.0 << 4 << "0.0000";
        // Only positive prices below 1 widen; -0.00001234 keeps the four decimals passed and shows
        // -0.0000.
        QTest::newRow("negative") << -0.00001234 << 4 << "-0.0000";
        QTest::newRow("negative near minus 1") << -0.99996 << 4 << "-1.0000";
        QTest::newRow("infinite") << inf << 4 << "inf";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 2 << "nan";
    }

    void priceText()
    {
        QFETCH(double, price);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(formatPriceFixed(price, decimals), expected);
        // formatPrice takes no decimals, so it is held to the same text only on rows using 4
        // decimals or priced from a thousand up; the 104532.18 row therefore also requires
        // formatPrice to give two decimals there.
        if (decimals == 4 || price >= 1000.0)
            QCOMPARE(formatPrice(price), expected);
    }

    // A typed price reads back with at least the decimals typed, up to eight; a price typed with fewer
    // keeps the usual decimals.
    void typedPriceText_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        const double inf = std::numeric_limits<double>::infinity();
        // Five typed decimals read back as five, more than the usual four.
        QTest::newRow("five decimals below 1") << 0.14523 << 4 << "0.14523";
        QTest::newRow("eight decimals above 1000") << 104532.12345678 << 4 << "104532.12345678";
        QTest::newRow("eight decimals with the usual 2") << 104532.12345678 << 2 << "104532.12345678";
        QTest::newRow("fewer typed keeps the usual") << 12.5 << 4 << "12.5000";
        QTest::newRow("whole number") << 250.0 << 2 << "250.00";
        // Eight decimals is the limit, so the ninth typed digit rounds the eighth from 8 up to 9.
        QTest::newRow("nine typed shows eight") << 1.123456789 << 4 << "1.12345679";
        // The value comes from arithmetic rather than a literal, and the row expects it to read
        // back with the five decimals that were typed.
        QTest::newRow("a hair off the typed value") << 100 * 0.14523 / 100 << 4 << "0.14523";
        // Below 1 the typed text keeps the same significant-digit widening as formatPriceFixed.
        QTest::newRow("sub-cent coin keeps its widening") << 0.00001234 << 4 << "0.00001234";
        QTest::newRow("negative") << -3.14159 << 4 << "-3.14159";
        QTest::newRow("zero") << 0.0 << 4 << "0.0000";
        QTest::newRow("infinite") << inf << 4 << "inf";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 4 << "nan";
    }

    void typedPriceText()
    {
        QFETCH(double, price);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(formatTypedPrice(price, decimals), expected);
    }

    void typedPriceIgnoresTheUserLocale()
    {
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        const QString text = formatTypedPrice(0.14523, 4);
        QLocale::setDefault(saved);
        QCOMPARE(text, QStringLiteral("0.14523"));
    }

    // MACD of a coin below 1 takes the decimals of its last price, for both signs; from 1 up the
    // decimals given stay, whatever the MACD's own size.
    void macdText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("lastPrice");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        // The last price 0.0000123 formats as 0.00001230, with eight decimals, so the MACD is
        // given eight decimals too.
        QTest::newRow("sub-cent coin, negative") << -0.00000012 << 0.0000123 << 4 << "-0.00000012";
        QTest::newRow("sub-cent coin, positive") << 0.00000003 << 0.0000123 << 4 << "0.00000003";
        QTest::newRow("sub-cent coin on the chart") << -0.00000012 << 0.0000123 << 3 << "-0.00000012";
        QTest::newRow("sub-cent coin, zero") << 0.0 << 0.0000123 << 4 << "0.00000000";
        // A last price of 0.5 formats as 0.5000, so the MACD gets four decimals and -0.000123
        // rounds to -0.0001.
        QTest::newRow("coin below 1") << -0.000123 << 0.5 << 4 << "-0.0001";
        QTest::newRow("equity") << -0.123456 << 36.71 << 4 << "-0.1235";
        QTest::newRow("equity on the chart") << 0.123456 << 36.71 << 3 << "0.123";
        // 0.99996 rounds to 1, so it counts as a price from 1 up and the 3 decimals passed stay.
        QTest::newRow("price rounding up to 1") << 0.00001 << 0.99996 << 3 << "0.000";
        // With a zero or non-numeric last price, the decimals passed are used.
        QTest::newRow("no price") << 0.5 << 0.0 << 4 << "0.5000";
        QTest::newRow("price not a number") << 0.5 << std::numeric_limits<double>::quiet_NaN() << 4
                                            << "0.5000";
    }

    void macdText()
    {
        QFETCH(double, value);
        QFETCH(double, lastPrice);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(formatMacdValue(value, lastPrice, decimals), expected);
        // Crossing zero keeps the length but for the sign.
        QCOMPARE(formatMacdValue(-value, lastPrice, decimals).remove(QLatin1Char('-')).size(),
                 expected.size() - (expected.startsWith(QLatin1Char('-')) ? 1 : 0));
    }

    void eventLogLineKeepsPlaceholders()
    {
        // Placeholders in the message pass through literally rather than being filled.
        QCOMPARE(eventLogLine(QStringLiteral("09:05:01"), QStringLiteral("price %1 hit %2")),
                 QStringLiteral("[09:05:01] price %1 hit %2"));
        // An empty message still yields the bracketed stamp and its trailing space.
        QCOMPARE(eventLogLine(QStringLiteral("09:05:01"), QString()), QStringLiteral("[09:05:01] "));
    }

    void picker_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("portuguese");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pt_BR") << QStringLiteral("pt_BR") << QStringLiteral("Exibir")
                               << QStringLiteral("Exibir");
        QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("Exibir") << QStringLiteral("View");
        // Only the exact code pt_BR selects Portuguese; a hyphen, upper case or an empty code all
        // fall back to English.
        QTest::newRow("hyphen") << QStringLiteral("pt-BR") << QStringLiteral("Exibir")
                                << QStringLiteral("View");
        QTest::newRow("upper case") << QStringLiteral("PT_BR") << QStringLiteral("Exibir")
                                    << QStringLiteral("View");
        QTest::newRow("empty code") << QString() << QStringLiteral("Exibir") << QStringLiteral("View");
        // An empty Portuguese text is returned as it is, with no fallback to the English one.
        QTest::newRow("empty Portuguese stays empty") << QStringLiteral("pt_BR") << QString() << QString();
    }

    void picker()
    {
        QFETCH(QString, code);
        QFETCH(QString, portuguese);
        QFETCH(QString, expected);
        QCOMPARE(pickLocalized(code, QStringLiteral("View"), portuguese), expected);
    }

    void languageCodeNormalises_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pt_BR") << QStringLiteral("pt_BR") << QStringLiteral("pt_BR");
        // Only pt_BR is kept; the bare language and the hyphenated form both normalise to en.
        QTest::newRow("pt") << QStringLiteral("pt") << QStringLiteral("en");
        QTest::newRow("pt-BR") << QStringLiteral("pt-BR") << QStringLiteral("en");
        QTest::newRow("empty") << QString() << QStringLiteral("en");
    }

    void languageCodeNormalises()
    {
        QFETCH(QString, requested);
        QFETCH(QString, expected);
        QCOMPARE(normalizeLanguageCode(requested), expected);
    }
};

MVX_TEST_MAIN(TestFormats)
#include "test_formats.moc"
