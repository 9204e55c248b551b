/*
 * Tests for the JSON helpers the data fetchers share: a lenient number reader, readers of quote
 * times given as seconds, milliseconds or calendar days, a backward scan for the last number in an
 * array, a remover of the ".sa" symbol suffix, a parser of chart candles and the builder of a
 * fetcher's network request. Each data-driven slot has a matching _data slot whose rows QTest runs
 * one at a time through QFETCH. The anonymous-namespace helpers turn a row's JSON fragment into
 * the QJsonValue, QJsonArray or QJsonObject that the function under test takes. No slot depends on
 * state left by another.
 */
#include "providers/data_fetcher.h"
#include "providers/json_readers.h"
#include "tests/support/test_main.h"

#include <QJsonDocument>

#include <cmath>

namespace {

// The value of "v" in a one-member JSON object, as a reply would carry it; "missing" gives an absent key.
QJsonValue valueFrom(const QByteArray &json)
{
    // The marker "missing" yields the undefined value that QJsonObject::value returns for an
    // absent key. That value differs from an explicit JSON null, so the rows can test the two
    // cases apart.
    if (json == "missing")
        return QJsonObject().value(QLatin1String("v"));
    // Wrapping the fragment as the value of a one-member object lets bare scalars such as 7, null
    // or a quoted string go through QJsonDocument, whose top level holds an object or an array.
    const QJsonDocument document = QJsonDocument::fromJson("{\"v\":" + json + "}");
    // A malformed fragment in a row stops a debug build here instead of quietly producing an
    // undefined value that would read as 0.
    Q_ASSERT(document.isObject());
    return document.object().value(QLatin1String("v"));
}

// Non-array or malformed text gives an empty QJsonArray, with no assertion, unlike objectFrom.
QJsonArray arrayFrom(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).array();
}

// Parses a candle fixture and asserts in debug builds that it is a well-formed object, so that a
// typo cannot pass as an empty chart.
QJsonObject objectFrom(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    Q_ASSERT(document.isObject());
    return document.object();
}

} // namespace

// QTest collects every private slot as a test function, and a slot named X_data supplies the rows
// for slot X.
class TestFetcherSupport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a JSON fragment with the double that jsonNumber must return. For text, every
    // '%' and the surrounding blanks go away before the decimal is read, so "1%2%" becomes 12.
    // Anything unreadable, non-numeric, non-finite or out of range reads 0, never NaN or infinity.
    void jsonNumberReadsNumbersAndNumericText_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("expected");
        QTest::newRow("percent text") << QByteArray("\"-1.25%\"") << -1.25;
        QTest::newRow("every percent goes") << QByteArray("\"1%2%\"") << 12.0;
        QTest::newRow("plain text") << QByteArray("\"112.1300\"") << 112.13;
        QTest::newRow("text with blanks") << QByteArray("\" 7.5 \"") << 7.5;
        QTest::newRow("exponent text") << QByteArray("\"1e3\"") << 1000.0;
        QTest::newRow("word") << QByteArray("\"abc\"") << 0.0;
        QTest::newRow("empty text") << QByteArray("\"\"") << 0.0;
        // A comma is not accepted as a decimal separator, so the reader does not follow a locale
        // that writes 1,5.
        QTest::newRow("comma decimal") << QByteArray("\"1,5\"") << 0.0;
        QTest::newRow("number") << QByteArray("7") << 7.0;
        QTest::newRow("negative number") << QByteArray("-0.5") << -0.5;
        // Null, booleans, objects, arrays and an absent key all read 0, like any value that is
        // neither a number nor a string.
        QTest::newRow("null") << QByteArray("null") << 0.0;
        QTest::newRow("true") << QByteArray("true") << 0.0;
        QTest::newRow("object") << QByteArray("{\"a\":1}") << 0.0;
        QTest::newRow("array") << QByteArray("[1]") << 0.0;
        QTest::newRow("missing") << QByteArray("missing") << 0.0;
        // Text that a decimal reader accepts but that is no price at all.
        QTest::newRow("inf") << QByteArray("\"inf\"") << 0.0;
        QTest::newRow("minus inf") << QByteArray("\"-inf\"") << 0.0;
        QTest::newRow("upper INF") << QByteArray("\"INF\"") << 0.0;
        QTest::newRow("nan") << QByteArray("\"nan\"") << 0.0;
        QTest::newRow("nan percent") << QByteArray("\"NaN%\"") << 0.0;
        // 1e400 is beyond the double range. It must read 0 rather than infinity.
        QTest::newRow("overflowing text") << QByteArray("\"1e400\"") << 0.0;
    }

    // The isfinite check states the no-NaN, no-infinity rule on its own, apart from the exact
    // value compared next.
    void jsonNumberReadsNumbersAndNumericText()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, expected);
        const double number = jsonNumber(valueFrom(json));
        QVERIFY(std::isfinite(number));
        QCOMPARE(number, expected);
    }

    // JSON text cannot carry infinity or NaN, so these values are built directly as QJsonValue
    // doubles to reach the reader's handling of non-finite real numbers.
    void jsonNumberRejectsNonFiniteNumbersBuiltInMemory()
    {
        QCOMPARE(jsonNumber(QJsonValue(std::numeric_limits<double>::infinity())), 0.0);
        QCOMPARE(jsonNumber(QJsonValue(std::numeric_limits<double>::quiet_NaN())), 0.0);
    }

    // A provider's time of its quote: a sane epoch or nothing, never 1970, a far year or the machine's zone.
    void marketTimesAreSaneOrAbsent_data()
    {
        QTest::addColumn<QByteArray>("json");
        // The unit picks the reader: marketTimeFromJson, marketTimeFromJsonMilliseconds or
        // marketDayFromJson.
        QTest::addColumn<QString>("unit");    // "s", "ms" or "day"
        QTest::addColumn<qint64>("expected"); // 0: no time
        // Epoch seconds keep their whole part, so 1582641000.9 gives 1582641000.
        QTest::newRow("seconds") << QByteArray("1582641000") << "s" << qint64(1582641000);
        QTest::newRow("seconds with a fraction") << QByteArray("1582641000.9") << "s" << qint64(1582641000);
        // A 0 means no trade yet. It must give no time rather than 1970-01-01, and so must
        // negatives and tiny values such as 1.
        QTest::newRow("no trade yet") << QByteArray("0") << "s" << qint64(0);
        QTest::newRow("negative") << QByteArray("-5") << "s" << qint64(0);
        QTest::newRow("1970") << QByteArray("1") << "s" << qint64(0);
        // A millisecond count in a seconds field would land far in the future. It is rejected, not
        // scaled down.
        QTest::newRow("milliseconds read as seconds") << QByteArray("1781506407406") << "s" << qint64(0);
        QTest::newRow("beyond every integer") << QByteArray("1e300") << "s" << qint64(0);
        QTest::newRow("null") << QByteArray("null") << "s" << qint64(0);
        QTest::newRow("missing") << QByteArray("missing") << "s" << qint64(0);
        // The three ISO rows name one instant. 18:07:47 at -03:00 is 21:07:47 UTC, and a string
        // without a zone is read as UTC rather than as the machine's local time, so all three give
        // 1700255267.
        QTest::newRow("ISO with Z") << QByteArray("\"2023-11-17T21:07:47.000Z\"") << "s"
                                    << qint64(1700255267);
        QTest::newRow("ISO with an offset")
            << QByteArray("\"2023-11-17T18:07:47-03:00\"") << "s" << qint64(1700255267);
        QTest::newRow("ISO without a zone is UTC")
            << QByteArray("\"2023-11-17T21:07:47\"") << "s" << qint64(1700255267);
        QTest::newRow("text that is no time") << QByteArray("\"yesterday\"") << "s" << qint64(0);
        // Year 9999 parses but lies beyond the sane range, so it reads as no time.
        QTest::newRow("year 9999") << QByteArray("\"9999-01-01T00:00:00Z\"") << "s" << qint64(0);
        // The millisecond reader divides by 1000 and drops the remainder, so 1781506407406 gives
        // 1781506407.
        QTest::newRow("ms") << QByteArray("1781506407406") << "ms" << qint64(1781506407);
        // The millisecond reader takes only JSON numbers. The same digits as text give no time,
        // and 1000 ms lands in 1970 and is rejected.
        QTest::newRow("ms as text") << QByteArray("\"1781506407406\"") << "ms" << qint64(0);
        QTest::newRow("ms of 1970") << QByteArray("1000") << "ms" << qint64(0);
        // A calendar day gives midnight UTC of that day, so 2018-10-05 is 1538697600.
        QTest::newRow("day") << QByteArray("\"2018-10-05\"") << "day" << qint64(1538697600);
        // February 30 must not roll over into March. An impossible date gives no time.
        QTest::newRow("day that does not exist") << QByteArray("\"2018-02-30\"") << "day" << qint64(0);
        // A day is read only from text. The number 20181005 is not taken as a date.
        QTest::newRow("day as a number") << QByteArray("20181005") << "day" << qint64(0);
        QTest::newRow("day of year 1") << QByteArray("\"0001-01-01\"") << "day" << qint64(0);
    }

    // A missing optional and a zero both compare as 0 through value_or, so 0 in the expected
    // column means no time.
    void marketTimesAreSaneOrAbsent()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, unit);
        QFETCH(qint64, expected);
        const QJsonValue value = valueFrom(json);
        const std::optional<qint64> time = unit == QLatin1String("ms") ? marketTimeFromJsonMilliseconds(value)
                                           : unit == QLatin1String("day") ? marketDayFromJson(value)
                                                                          : marketTimeFromJson(value);
        QCOMPARE(time.value_or(0), expected);
    }

    // lastJsonNumber walks from the end and returns the first element that is a JSON number. It
    // skips null, strings, objects, arrays and booleans, and an array with none gives 0. A real 0
    // at the end is returned, not skipped.
    void lastJsonNumberScansFromTheEnd_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("expected");
        QTest::newRow("trailing null") << QByteArray("[1, 2, null]") << 2.0;
        QTest::newRow("all null") << QByteArray("[null, null]") << 0.0;
        QTest::newRow("empty") << QByteArray("[]") << 0.0;
        QTest::newRow("numeric text is not a number") << QByteArray("[3, \"4\"]") << 3.0;
        QTest::newRow("mixed") << QByteArray("[5, {}, [], true, null]") << 5.0;
        QTest::newRow("last is taken") << QByteArray("[1, 2, 3]") << 3.0;
        QTest::newRow("zero counts") << QByteArray("[1, 0]") << 0.0;
    }

    void lastJsonNumberScansFromTheEnd()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, expected);
        QCOMPARE(lastJsonNumber(arrayFrom(json)), expected);
    }

    // Infinity can only be placed in an in-memory array. The scan passes over it to the finite 4
    // before it.
    void lastJsonNumberSkipsNonFiniteNumbers()
    {
        QJsonArray array{4.0, std::numeric_limits<double>::infinity()};
        QCOMPARE(lastJsonNumber(array), 4.0);
    }

    // ".sa" is removed in any letter case and wherever it occurs, not only at the end.
    // "AB.SACD.sa" loses both copies and becomes "ABCD", and ".Sa" alone becomes empty.
    void stripSaSuffixRemovesEveryOccurrence_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("expected");
        QTest::newRow("suffix") << "PETR4.SA"
                                << "PETR4";
        QTest::newRow("lower case") << "petr4.sa"
                                    << "petr4";
        QTest::newRow("no suffix") << "ITUB4"
                                   << "ITUB4";
        QTest::newRow("inside and mixed case") << "AB.SACD.sa"
                                               << "ABCD";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("only suffix") << ".Sa"
                                     << "";
    }

    void stripSaSuffixRemovesEveryOccurrence()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, expected);
        QCOMPARE(stripSaSuffix(symbol), expected);
    }

    // Bars are built per index, up to the shortest of the timestamp and price arrays. A shorter
    // volume array or a null volume reads 0 rather than cutting the list. A null close or a
    // timestamp given as text drops only that one bar.
    void yahooCandlesFollowTheShortestPriceArray_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QList<qint64>>("times");
        QTest::addColumn<QList<double>>("volumes");

        QTest::newRow("close shorter than timestamps")
            << QByteArray(R"({"timestamp":[1,2,3,4,5],"indicators":{"quote":[{"open":[1,1,1,1,1],
                "high":[2,2,2,2,2],"low":[0.5,0.5,0.5,0.5,0.5],"close":[1.5,1.5,1.5,1.5],"volume":[9,9,9,9,9]}]}})")
            << QList<qint64>{1, 2, 3, 4} << QList<double>{9, 9, 9, 9};
        QTest::newRow("short volume reads 0 for the tail")
            << QByteArray(R"({"timestamp":[10,20,30],"indicators":{"quote":[{"open":[1,1,1],"high":[2,2,2],
                "low":[0.5,0.5,0.5],"close":[1.5,1.5,1.5],"volume":[100]}]}})")
            << QList<qint64>{10, 20, 30} << QList<double>{100, 0, 0};
        QTest::newRow("null close drops that bar only")
            << QByteArray(R"({"timestamp":[1,2,3,4],"indicators":{"quote":[{"open":[1,1,1,1],"high":[2,2,2,2],
                "low":[0.5,0.5,0.5,0.5],"close":[1.5,1.5,null,1.5],"volume":[1,2,3,4]}]}})")
            << QList<qint64>{1, 2, 4} << QList<double>{1, 2, 4};
        QTest::newRow("null volume reads 0")
            << QByteArray(R"({"timestamp":[1],"indicators":{"quote":[{"open":[1],"high":[2],"low":[0.5],
                "close":[1.5],"volume":[null]}]}})")
            << QList<qint64>{1} << QList<double>{0};
        // With no timestamp key or no quote object, the result is empty rather than an error.
        QTest::newRow("no timestamp key")
            << QByteArray(R"({"indicators":{"quote":[{}]}})") << QList<qint64>{} << QList<double>{};
        QTest::newRow("empty quote array") << QByteArray(R"({"timestamp":[1],"indicators":{"quote":[]}})")
                                           << QList<qint64>{} << QList<double>{};
        QTest::newRow("timestamp as text is skipped")
            << QByteArray(R"({"timestamp":["1",2],"indicators":{"quote":[{"open":[1,1],"high":[2,2],
                "low":[0.5,0.5],"close":[1.5,1.5]}]}})")
            << QList<qint64>{2} << QList<double>{0};
    }

    // Only time and volume are compared here. The open, high, low and close fields are checked
    // once in yahooCandleCarriesEveryField.
    void yahooCandlesFollowTheShortestPriceArray()
    {
        QFETCH(QByteArray, result);
        QFETCH(QList<qint64>, times);
        QFETCH(QList<double>, volumes);
        const CandleList candles = parseYahooCandles(objectFrom(result));
        QCOMPARE(candles.size(), times.size());
        for (qsizetype i = 0; i < candles.size(); ++i) {
            QCOMPARE(candles.at(i).time, times.at(i));
            QCOMPARE(candles.at(i).volume, volumes.at(i));
        }
    }

    // One complete bar must map each array onto the matching Candle field, with the integer close
    // and volume read as doubles.
    void yahooCandleCarriesEveryField()
    {
        const CandleList candles = parseYahooCandles(objectFrom(R"({"timestamp":[1727875800],
            "indicators":{"quote":[{"open":[10.5],"high":[12.25],"low":[9.75],"close":[11],"volume":[12345]}]}})"));
        QCOMPARE(candles.size(), 1);
        const Candle &c = candles.first();
        QCOMPARE(c.time, qint64(1727875800));
        QCOMPARE(c.open, 10.5);
        QCOMPARE(c.high, 12.25);
        QCOMPARE(c.low, 9.75);
        QCOMPARE(c.close, 11.0);
        QCOMPARE(c.volume, 12345.0);
    }

    // The request must keep the URL exactly, query included, and carry a single raw header, the
    // user agent, so the key in the query is copied into no other header.
    void fetcherRequestCarriesOnlyTheUserAgent()
    {
        const QUrl url(QStringLiteral("https://example.test/path?token=secret"));
        const QNetworkRequest request = makeFetcherRequest(url);
        QCOMPARE(request.url(), url);
        QCOMPARE(request.header(QNetworkRequest::UserAgentHeader).toByteArray(),
                 QByteArray("MurvexTerminal/1.0"));
        QCOMPARE(request.rawHeaderList(), QList<QByteArray>{QByteArray("User-Agent")});
    }
};

MVX_TEST_MAIN(TestFetcherSupport)
#include "test_fetcher_support.moc"
