/*
 * Unit tests for the price-alert rules: when an alert fires on a quote, how alerts and their
 * history are read from and written to JSON, how history rows are shown, coloured, sorted and
 * matched back to alerts, and where the target dialog starts. Each data-driven test fills a QTest
 * table in its _data slot, and its partner slot fetches one row at a time with QFETCH and compares
 * one free function's result to that row. The readers take a symbol normaliser, usually upper
 * below. Some also take an optional int pointer that counts entries left out for being in the
 * wrong form.
 */
#include "alerts/price_alert.h"
#include "tests/support/test_main.h"

#include <QJsonDocument>

#include <limits>

// Registers PriceAlert with the meta-type system, which QTest::addColumn and QFETCH need before
// PriceAlert can be a table column.
Q_DECLARE_METATYPE(PriceAlert)

namespace {
// Non-finite quotes, used to check that the hit rule and the dialog start treat them as no price.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// A fixed "now" in milliseconds, so the cool-down rows can be written as offsets from it.
const qint64 kT = 1700000000000;

// The normaliser most readers get: " aapl " trims and upper-cases to "AAPL", and a blank symbol
// becomes empty.
QString upper(const QString &text)
{
    return text.trimmed().toUpper();
}

// Sets only the four fields the rules key on, leaving triggered and lastTriggerMs at PriceAlert's
// defaults.
PriceAlert alertOn(const QString &symbol, double target, bool above, bool repeating = false)
{
    PriceAlert alert;
    alert.symbol = symbol;
    alert.target = target;
    alert.above = above;
    alert.repeating = repeating;
    return alert;
}

// QJsonDocument::array() gives an empty array when the text is not a JSON array, so a malformed
// literal here would make the readers see no entries rather than fail.
QJsonArray arrayOf(const char *json)
{
    return QJsonDocument::fromJson(json).array();
}
} // namespace

// Each private slot is run by QTest; a slot ending in _data supplies the rows for the slot of the
// same name without it.
class TestPriceAlert : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theHitRuleDecidesEachQuote_data()
    {
        QTest::addColumn<PriceAlert>("alert");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("last");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<bool>("fires");

        const PriceAlert above = alertOn("AAPL", 10.0, true);
        const PriceAlert below = alertOn("AAPL", 10.0, false);
        QTest::newRow("above, beyond") << above << "AAPL" << 10.5 << kT << true;
        QTest::newRow("above, short") << above << "AAPL" << 9.99 << kT << false;
        // A price equal to the target fires in both directions, so the rule is >= for above and <=
        // for below.
        QTest::newRow("above, equal") << above << "AAPL" << 10.0 << kT << true;
        QTest::newRow("below, beyond") << below << "AAPL" << 9.5 << kT << true;
        QTest::newRow("below, short") << below << "AAPL" << 10.01 << kT << false;
        QTest::newRow("below, equal") << below << "AAPL" << 10.0 << kT << true;
        // NaN, infinite, zero and negative prices never fire, whatever the direction, so a bad
        // quote cannot trigger an alert.
        QTest::newRow("NaN above") << above << "AAPL" << kNaN << kT << false;
        QTest::newRow("NaN below") << below << "AAPL" << kNaN << kT << false;
        QTest::newRow("infinity above") << above << "AAPL" << kInf << kT << false;
        QTest::newRow("minus infinity below") << below << "AAPL" << -kInf << kT << false;
        QTest::newRow("zero below") << below << "AAPL" << 0.0 << kT << false;
        QTest::newRow("negative below") << below << "AAPL" << -3.0 << kT << false;
        // The quote's symbol is compared as given: "aapl" does not match an alert on "AAPL", and
        // "PETR4" does not match "PETR4.SA".
        QTest::newRow("lower-case symbol") << above << "aapl" << 11.0 << kT << false;
        QTest::newRow("other suffix") << alertOn("PETR4.SA", 10.0, true) << "PETR4" << 11.0 << kT << false;

        // A one-shot alert already marked triggered stays silent even an hour after its last hit
        // with the price still beyond the target.
        PriceAlert fired = above;
        fired.triggered = true;
        fired.lastTriggerMs = kT - 3600000;
        QTest::newRow("one-shot after a hit") << fired << "AAPL" << 11.0 << kT << false;

        // A repeating alert last hit at T waits 60000 ms: T+59999 is still in the cool-down, and
        // T+60000 fires.
        PriceAlert repeating = alertOn("AAPL", 10.0, true, true);
        repeating.lastTriggerMs = kT;
        QTest::newRow("repeat at T") << repeating << "AAPL" << 11.0 << kT << false;
        QTest::newRow("repeat at T+59999") << repeating << "AAPL" << 11.0 << kT + 59999 << false;
        QTest::newRow("repeat at T+60000") << repeating << "AAPL" << 11.0 << kT + 60000 << true;
        // A "now" earlier than the last hit does not hold the alert back; at the smallest qint64,
        // where now minus lastTriggerMs would not fit in 64 bits, it still fires.
        QTest::newRow("repeat, last hit in the future") << repeating << "AAPL" << 11.0 << kT - 1 << true;
        QTest::newRow("repeat, last hit far in the future")
            << repeating << "AAPL" << 11.0 << std::numeric_limits<qint64>::min() << true;
        PriceAlert triggeredRepeating = repeating;
        triggeredRepeating.triggered = true;
        triggeredRepeating.lastTriggerMs = 0;
        // For a repeating alert the triggered flag plays no part, and a lastTriggerMs of 0 counts
        // as never hit, so there is no cool-down.
        QTest::newRow("repeating ignores triggered") << triggeredRepeating << "AAPL" << 11.0 << kT << true;
        PriceAlert rearmed = repeating;
        rearmed.lastTriggerMs = 0;
        QTest::newRow("repeat rearmed ends the cool-down") << rearmed << "AAPL" << 11.0 << kT << true;
    }

    void theHitRuleDecidesEachQuote()
    {
        QFETCH(PriceAlert, alert);
        QFETCH(QString, symbol);
        QFETCH(double, last);
        QFETCH(qint64, now);
        QFETCH(bool, fires);
        QCOMPARE(alertFires(alert, symbol, last, now), fires);
    }

    // jsonInt64 accepts a decimal string or a whole JSON number, and gives 0 for anything it
    // cannot read exactly as a qint64.
    void lastTriggerReadsAsA64BitInteger_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("string") << QJsonValue("1700000000123") << qint64(1700000000123);
        // 1700000000123 lies below 2^53, so the double holds it exactly and it reads back
        // unchanged.
        QTest::newRow("number") << QJsonValue(1700000000123.0) << qint64(1700000000123);
        QTest::newRow("zero string") << QJsonValue("0") << qint64(0);
        // The string form reaches the full qint64 range, and one more ("…808") is out of range and
        // reads as 0.
        QTest::newRow("largest string")
            << QJsonValue("9223372036854775807") << std::numeric_limits<qint64>::max();
        QTest::newRow("string past 64 bits") << QJsonValue("9223372036854775808") << qint64(0);
        QTest::newRow("number past 64 bits") << QJsonValue(1e19) << qint64(0);
        // 9223372036854775808.0 is 2^63, one past the largest qint64, so a double at that size
        // reads as 0 rather than being clamped.
        QTest::newRow("number at 2^63") << QJsonValue(9223372036854775808.0) << qint64(0);
        QTest::newRow("negative past 64 bits") << QJsonValue(-1e19) << qint64(0);
        QTest::newRow("letters") << QJsonValue("soon") << qint64(0);
        // Only whole-number text is taken; "12.5" is refused rather than cut to 12.
        QTest::newRow("fraction string") << QJsonValue("12.5") << qint64(0);
        QTest::newRow("bool") << QJsonValue(true) << qint64(0);
        QTest::newRow("null") << QJsonValue() << qint64(0);
        QTest::newRow("array") << QJsonValue(QJsonArray{1}) << qint64(0);
    }

    void lastTriggerReadsAsA64BitInteger()
    {
        QFETCH(QJsonValue, value);
        QFETCH(qint64, expected);
        QCOMPARE(jsonInt64(value), expected);
    }

    // Tracing the array: " aapl " becomes AAPL; a zero or negative target, an empty or non-string
    // symbol and non-objects are dropped; NVDA's "12" is read as 12.
    void storedAlertsReadByTheRules()
    {
        const QList<PriceAlert> read = alertsFromJson(arrayOf(R"([
            {"symbol": " aapl ", "target": 200.5},
            {"symbol": "MSFT", "target": 0},
            {"symbol": "", "target": 5},
            "junk",
            7,
            {"symbol": "TSLA", "target": -1},
            {"symbol": 42, "target": 3},
            {"symbol": "NVDA", "target": "12"},
            {"symbol": "BTCUSDT", "target": 60000, "above": false, "triggered": true, "repeating": "yes",
             "last_trigger_ms": 1700000000000},
            {"symbol": "PETR4.SA", "target": 30, "above": "no", "repeating": true, "last_trigger_ms": "1700000000001"}
        ])"),
                                                      upper);
        // A target written as its text is that target; "repeating": "yes" and "above": "no" are in the
        // wrong form, so BTCUSDT and PETR4.SA are left out rather than read with a made-up flag.
        QCOMPARE(read.size(), 2);
        // Missing flags take their defaults: above true, triggered and repeating false,
        // lastTriggerMs 0.
        QCOMPARE(read[0].symbol, QStringLiteral("AAPL"));
        QCOMPARE(read[0].target, 200.5);
        QVERIFY(read[0].above);
        QVERIFY(!read[0].triggered);
        QVERIFY(!read[0].repeating);
        QCOMPARE(read[0].lastTriggerMs, qint64(0));
        QCOMPARE(read[1].symbol, QStringLiteral("NVDA"));
        QCOMPARE(read[1].target, 12.0);
        QVERIFY(read[1].above);
    }

    // last_trigger_ms is written as a decimal string, because a JSON number (a double) cannot hold
    // qint64's largest value exactly.
    void alertsRoundTripInTheStringForm()
    {
        PriceAlert alert = alertOn("AAPL", 31.2, false, true);
        alert.triggered = true;
        alert.lastTriggerMs = std::numeric_limits<qint64>::max();
        const QJsonArray written = alertsToJson({alert});
        QCOMPARE(written.at(0).toObject().value("last_trigger_ms").toString(),
                 QStringLiteral("9223372036854775807"));
        // QJsonObject::keys() returns keys in sorted order, so this pins the exact set of six
        // members written per alert.
        QCOMPARE(written.at(0).toObject().keys(),
                 (QStringList{"above", "last_trigger_ms", "repeating", "symbol", "target", "triggered"}));
        const QList<PriceAlert> read = alertsFromJson(written, upper);
        QCOMPARE(read.size(), 1);
        QCOMPARE(read[0].lastTriggerMs, alert.lastTriggerMs);
        // Writing what was read gives the same array again, so nothing is lost or added in a round
        // trip.
        QCOMPARE(alertsToJson(read), written);
        // A default PriceAlert writes its lastTriggerMs as the string "0".
        QCOMPARE(alertToJson(PriceAlert()).value("last_trigger_ms").toString(), QStringLiteral("0"));
    }

    void historyReadsTheEntriesThatHaveATimeAndASymbol()
    {
        // Only objects with a non-empty timestamp and symbol are kept; the empty-string entries
        // and the bare [] are dropped.
        const QList<AlertHistoryEntry> read = alertHistoryFromJson(arrayOf(R"([
            {"timestamp": "2024-01-02 10:00:00", "event": "Armed", "symbol": "aapl", "condition": ">= 31.2000",
             "target": 31.2, "price": 30.1, "status": "Active"},
            {"timestamp": "", "symbol": "AAPL"},
            {"timestamp": "2024-01-02 10:00:01", "symbol": ""},
            [],
            {"timestamp": "2024-01-02 10:00:02", "symbol": "MSFT", "target": "5", "price": null, "event": 3}
        ])"),
                                                                   upper);
        // The MSFT entry's "event": 3 is in the wrong form: the entry is left out, never shown with a
        // target of 0.
        QCOMPARE(read.size(), 1);
        // The stored "aapl" comes back normalised, and the condition text is kept as written.
        QCOMPARE(read[0].symbol, QStringLiteral("AAPL"));
        QCOMPARE(read[0].condition, QStringLiteral(">= 31.2000"));
        QCOMPARE(read[0].price, 30.1);
        const QJsonArray written = alertHistoryToJson(read);
        // A second write of the re-read history matches the first, and the seven sorted keys are
        // all an entry writes.
        QCOMPARE(alertHistoryToJson(alertHistoryFromJson(written, upper)), written);
        QCOMPARE(written.at(0).toObject().keys(),
                 (QStringList{"condition", "event", "price", "status", "symbol", "target", "timestamp"}));
    }

    // The same symbol written again and again (months of history) is normalised once and the same every
    // time, one that normalises to nothing left out every time.
    void repeatedHistorySymbolsAreEachNormalisedOnce()
    {
        const QJsonArray stored = arrayOf(R"([
            {"timestamp": "2024-01-02 10:00:00", "event": "Armed", "symbol": "aapl", "target": 1},
            {"timestamp": "2024-01-02 10:00:01", "event": "Hit", "symbol": "drop me", "target": 2},
            {"timestamp": "2024-01-02 10:00:02", "event": "Hit", "symbol": "aapl", "target": 3},
            {"timestamp": "2024-01-02 10:00:03", "event": "Armed", "symbol": "drop me", "target": 4},
            {"timestamp": "2024-01-02 10:00:04", "event": "Removed", "symbol": "AAPL", "target": 5},
            {"timestamp": "2024-01-02 10:00:05", "event": "Removed", "symbol": "aapl", "target": 6}
        ])");
        // Records every text passed to the normaliser, so the test can see how often it is called.
        QStringList asked;
        const QList<AlertHistoryEntry> read = alertHistoryFromJson(stored, [&asked](const QString &text) {
            asked << text;
            // A symbol with a space normalises to an empty string, which makes the reader drop its
            // entry.
            return text.contains(QLatin1Char(' ')) ? QString() : text.toUpper();
        });
        QStringList symbols;
        QList<double> targets;
        for (const AlertHistoryEntry &entry : read) {
            symbols << entry.symbol;
            targets << entry.target;
        }
        QCOMPARE(symbols, QStringList({"AAPL", "AAPL", "AAPL", "AAPL"}));
        // Targets 2 and 4 belonged to the "drop me" entries, so only 1, 3, 5 and 6 remain, in
        // their stored order.
        QCOMPARE(targets, QList<double>({1, 3, 5, 6}));
        // The normaliser saw each distinct raw text once: "aapl" and "AAPL" are asked separately
        // because the cache keys on the stored text, not on the normalised result.
        QCOMPARE(asked, QStringList({"aapl", "drop me", "AAPL"}));
    }

    // Months of history are read in parts side by side: what is kept, its order and what is counted as
    // in the wrong form are what one pass over the entries gives, however the parts fall.
    void aLongHistoryIsReadWhole_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("one entry") << 1;
        // The sizes fall just under, just over and well past multiples of 2048, which the row
        // names treat as the part size.
        QTest::newRow("just under two parts") << 2 * 2048 - 1;
        QTest::newRow("parts of unequal size") << 3 * 2048 + 5;
        QTest::newRow("months of use") << 20000;
        QTest::newRow("more than a part for each of eight cores") << 8 * 2048 * 2 + 3;
    }

    void aLongHistoryIsReadWhole()
    {
        QFETCH(int, size);
        // Every 97th entry has its target in words (the wrong form), every 89th names a symbol that
        // normalises to nothing, and the symbols repeat as months of use repeat them.
        QJsonArray stored;
        QList<double> expectedTargets;
        QStringList expectedSymbols;
        int expectedWrong = 0;
        for (int i = 0; i < size; ++i) {
            // With i % 97 == 13 the first wrong entry is i = 13, and with i % 89 == 7 the first
            // dropped one is i = 7.
            const bool wrong = i % 97 == 13;
            const bool dropped = i % 89 == 7;
            // i % 300 makes 300 symbols recur throughout, so the normaliser's cache is hit across
            // every part.
            const QString symbol = dropped ? QStringLiteral("drop me") : QStringLiteral("sym%1").arg(i % 300);
            // Every timestamp is non-empty, and each good target is i + 1, at least 1, so only the
            // two planned faults remove entries.
            stored.append(QJsonObject{{"timestamp", QStringLiteral("2024-01-02 10:00:%1").arg(i % 60)},
                                      {"event", "Hit"},
                                      {"symbol", symbol},
                                      {"target", wrong ? QJsonValue("ten") : QJsonValue(i + 1)}});
            // When an entry is both in the wrong form and has a dropped symbol, it is counted as
            // wrong, which the reader must match.
            if (wrong)
                ++expectedWrong;
            else if (!dropped) {
                expectedTargets << i + 1;
                expectedSymbols << symbol.toUpper();
            }
        }
        int wrongForm = 0;
        const QList<AlertHistoryEntry> read = alertHistoryFromJson(
            stored,
            [](const QString &text) { return text.contains(QLatin1Char(' ')) ? QString() : text.toUpper(); },
            &wrongForm);
        QList<double> targets;
        QStringList symbols;
        for (const AlertHistoryEntry &entry : read) {
            targets << entry.target;
            symbols << entry.symbol;
        }
        QCOMPARE(targets, expectedTargets);
        QCOMPARE(symbols, expectedSymbols);
        QCOMPARE(wrongForm, expectedWrong);
    }

    void historyEntriesShowTheRuleAndTheRepeatStatus_data()
    {
        QTest::addColumn<PriceAlert>("alert");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("shownStatus");
        // Conditions show >= for above and <= for below; in these rows targets from 1 up get four
        // decimals and those below 1 get eight, so 0.000001 shows as 0.00000100.
        QTest::newRow("armed above") << alertOn("AAPL", 31.2, true) << "Active"
                                     << ">= 31.2000"
                                     << "Active";
        // Only an "Active" status on a repeating alert gains " / Repeat"; Hit and Inactive are
        // shown unchanged even when the alert repeats.
        QTest::newRow("armed repeating") << alertOn("AAPL", 31.2, true, true) << "Active"
                                         << ">= 31.2000"
                                         << "Active / Repeat";
        QTest::newRow("hit repeating") << alertOn("AAPL", 0.000001, false, true) << "Hit"
                                       << "<= 0.00000100"
                                       << "Hit";
        QTest::newRow("below a cent") << alertOn("SHIBUSDT", 0.00001234, true) << "Active"
                                      << ">= 0.00001234"
                                      << "Active";
        QTest::newRow("removed repeating") << alertOn("AAPL", 1234567.891, false, true) << "Inactive"
                                           << "<= 1234567.8910"
                                           << "Inactive";
    }

    void historyEntriesShowTheRuleAndTheRepeatStatus()
    {
        QFETCH(PriceAlert, alert);
        QFETCH(QString, status);
        QFETCH(QString, condition);
        QFETCH(QString, shownStatus);
        // The event and price passed in do not change the condition or status, and the entry keeps
        // the alert's exact target.
        const AlertHistoryEntry entry =
            makeAlertHistoryEntry(alert, "Armed", 0.0, status, "2024-01-02 10:00:00");
        QCOMPARE(entry.condition, condition);
        QCOMPARE(entry.status, shownStatus);
        QCOMPARE(entry.target, alert.target);
    }

    // Below 1 the dialog starts at the four significant digits it shows; from 1 up at the price itself.
    void theDialogStartsAtTheShownDigits_data()
    {
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("start");
        // 0.0000123456 rounded to four significant digits is 0.00001235; a value that already has
        // four digits is kept as it is.
        QTest::newRow("below a cent") << 0.0000123456 << 0.00001235;
        QTest::newRow("already four digits") << 0.0000123 << 0.0000123;
        QTest::newRow("below 1") << 0.123456 << 0.1235;
        QTest::newRow("four digits just under a power of ten") << 0.09995 << 0.09995;
        // 0.99996 rounds to four significant digits as 1.000, so the start crosses up to 1.0.
        QTest::newRow("rounds up to 1") << 0.99996 << 1.0;
        // 0.000000004 rounds to 0.0, and prices that are zero, negative, NaN or infinite also
        // start at 0.
        QTest::newRow("finer than the finest tick") << 0.000000004 << 0.0;
        QTest::newRow("from 1 up as it is") << 1.23456789 << 1.23456789;
        QTest::newRow("from 1000 up as it is") << 1234.5678 << 1234.5678;
        QTest::newRow("no price") << 0.0 << 0.0;
        QTest::newRow("negative") << -5.0 << 0.0;
        QTest::newRow("not a number") << kNaN << 0.0;
        QTest::newRow("infinite") << kInf << 0.0;
    }

    void theDialogStartsAtTheShownDigits()
    {
        QFETCH(double, current);
        QFETCH(double, start);
        QCOMPARE(alertTargetStart(current), start);
    }

    // The colour is chosen by the exact word: case and surrounding spaces matter, and any other
    // word gets an empty name.
    void historyColoursFollowTheExactWord_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("colour");
        // Triggered and Hit share one colour, Removed and Inactive another, and Armed, Rearmed,
        // Active and "Active / Repeat" a third.
        QTest::newRow("Triggered") << "Triggered"
                                   << "#f45d5d";
        QTest::newRow("Hit") << "Hit"
                             << "#f45d5d";
        QTest::newRow("Removed") << "Removed"
                                 << "#9aa0a6";
        QTest::newRow("Inactive") << "Inactive"
                                  << "#9aa0a6";
        QTest::newRow("Armed") << "Armed"
                               << "#20c878";
        QTest::newRow("Rearmed") << "Rearmed"
                                 << "#20c878";
        QTest::newRow("Active") << "Active"
                                << "#20c878";
        QTest::newRow("Active / Repeat") << "Active / Repeat"
                                         << "#20c878";
        QTest::newRow("lower case") << "hit"
                                    << "";
        QTest::newRow("padded") << " Active"
                                << "";
        QTest::newRow("other") << "fired"
                               << "";
    }

    void historyColoursFollowTheExactWord()
    {
        QFETCH(QString, word);
        QFETCH(QString, colour);
        QCOMPARE(alertHistoryColorName(word), colour);
    }

    // The history's sort compares rows as table cells do: texts by their characters, Target and Price
    // by number (a "--" price as 0), a number that is not finite by its text, and never a row before
    // an equal one.
    void historyRowsOrderAsTheirCells_data()
    {
        // Column indexes as the rows use them: 0 time, 2 symbol, 4 target, 5 price; 9 is past
        // every column.
        QTest::addColumn<int>("column");
        QTest::addColumn<double>("first");  // target or price of the first row
        QTest::addColumn<double>("second"); // and of the second
        // 1: first before second, -1: second before first, 0: equal, 2: as the cells' texts order
        QTest::addColumn<int>("before");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("time") << 0 << 1.0 << 2.0 << 1;
        QTest::newRow("symbol") << 2 << 1.0 << 2.0 << 1;
        // By text "9.5" would sort after "10", and "100.25" before "12"; comparing numbers gives
        // the opposite order in both rows.
        QTest::newRow("target by number, not text") << 4 << 9.5 << 10.0 << 1;
        QTest::newRow("price by number, not text") << 5 << 100.25 << 12.0 << -1;
        QTest::newRow("no price counts as 0") << 5 << 0.0 << 0.5 << 1;
        QTest::newRow("equal targets") << 4 << 7.0 << 7.0 << 0;
        // An infinite target compares by its cell text; the expected order is worked out below
        // from that text rather than written in.
        QTest::newRow("infinite target by its text") << 4 << inf << 5.0 << 2;
        // A column that does not exist puts neither row before the other.
        QTest::newRow("no such column") << 9 << 1.0 << 2.0 << 0;
    }

    void historyRowsOrderAsTheirCells()
    {
        QFETCH(int, column);
        QFETCH(double, first);
        QFETCH(double, second);
        QFETCH(int, before);
        // Aggregate order is timestamp, event, symbol, condition, target, price, status; one value
        // fills both target and price, so one row tests either column.
        AlertHistoryEntry a{"2026-01-02 10:00:00", "Armed", "AAPL", ">= 1.0000", first, first, "Active"};
        AlertHistoryEntry b{"2026-01-02 10:00:01", "Hit", "MSFT", ">= 2.0000", second, second, "Hit"};
        // Row value 2 is resolved here from the two cells' texts, so the test keeps to whatever
        // text alertHistoryCell gives.
        if (before == 2)
            before = alertHistoryCell(a, column).text < alertHistoryCell(b, column).text ? 1 : -1;
        // Checking both argument orders plus a row against itself proves a strict ordering: at
        // most one direction holds, and a row is never before itself.
        QCOMPARE(alertHistoryRowBefore(a, b, column), before == 1);
        QCOMPARE(alertHistoryRowBefore(b, a, column), before == -1);
        QVERIFY(!alertHistoryRowBefore(a, a, column));
    }

    void aRowFindsTheFirstMatchingAlert_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<double>("target");
        QTest::addColumn<int>("index");
        // Alert indexes: 0 MSFTX, 1 AAPL above, 2 AAPL above repeating, 3 AAPL below, 4 SHIBUSDT;
        // the repeating flag is not part of the key, so index 1 wins over 2.
        QTest::newRow("first of two identical") << "AAPL"
                                                << ">= 31.2000" << 31.2 << 1;
        QTest::newRow("below") << "AAPL"
                               << "<= 31.2000" << 31.2 << 3;
        // The condition is trimmed and the symbol passed through upper before matching, so padded
        // text and "aapl" still find index 1.
        QTest::newRow("padded condition") << "AAPL"
                                          << "  >= 31.2000 " << 31.2 << 1;
        QTest::newRow("lower-case symbol") << "aapl"
                                           << ">= 31.2000" << 31.2 << 1;
        // A target 0.0000009 off still matches, and 0.000002 off does not.
        QTest::newRow("within 1e-6") << "AAPL"
                                     << ">= 31.2000" << 31.2000009 << 1;
        QTest::newRow("beyond 1e-6") << "AAPL"
                                     << ">= 31.2000" << 31.200002 << -1;
        QTest::newRow("sub-cent target") << "SHIBUSDT"
                                         << ">= 0.00001234" << 0.00001234 << 4;
        // 0.00001235 is only 0.00000001 from the stored 0.00001234, well under 1e-6, yet it does
        // not match, so for such a small target the allowed gap is narrower.
        QTest::newRow("sub-cent: the next tick is another alert") << "SHIBUSDT"
                                                                  << ">= 0.00001235" << 0.00001235 << -1;
        QTest::newRow("sub-cent: three ticks lower is another alert") << "SHIBUSDT"
                                                                      << ">= 0.00001231" << 0.00001231 << -1;
        // A condition that is not ">=" is read as below and finds the below alert at index 3.
        QTest::newRow("unknown condition means below") << "AAPL"
                                                       << "above" << 31.2 << 3;
        // Symbols match whole: MSFT does not match MSFTX, so the result is -1.
        QTest::newRow("no such symbol") << "MSFT"
                                        << ">= 31.2000" << 31.2 << -1;
    }

    void aRowFindsTheFirstMatchingAlert()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, condition);
        QFETCH(double, target);
        QFETCH(int, index);
        const QList<PriceAlert> alerts{alertOn("MSFTX", 31.2, true), alertOn("AAPL", 31.2, true),
                                       alertOn("AAPL", 31.2, true, true), alertOn("AAPL", 31.2, false),
                                       alertOn("SHIBUSDT", 0.00001234, true)};
        QCOMPARE(findMatchingAlert(alerts, alertRowKey(symbol, condition, target, upper)), index);
    }

    void downloadedPayloadsAreReadOrRefused_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<int>("alerts");
        QTest::addColumn<int>("history");
        const QByteArray alert = R"({"symbol": "AAPL", "target": 5})";
        const QByteArray entry = R"({"timestamp": "2024-01-02 10:00:00", "symbol": "AAPL"})";
        // A payload is usable when it is an object with an "alerts" or "history" member, each one
        // present being an array; a missing member reads as empty.
        QTest::newRow("both") << "{\"alerts\": [" + alert + "], \"history\": [" + entry + "]}" << true << 1
                              << 1;
        QTest::newRow("both empty") << QByteArray(R"({"alerts": [], "history": []})") << true << 0 << 0;
        QTest::newRow("no history") << "{\"alerts\": [" + alert + "]}" << true << 1 << 0;
        QTest::newRow("no alerts") << "{\"history\": [" + entry + "]}" << true << 0 << 1;
        QTest::newRow("neither") << QByteArray(R"({"portfolios": []})") << false << 0 << 0;
        QTest::newRow("empty object") << QByteArray("{}") << false << 0 << 0;
        // A member that is present but not an array, null included, refuses the whole payload
        // rather than reading it as empty.
        QTest::newRow("alerts not an array")
            << QByteArray(R"({"alerts": {}, "history": []})") << false << 0 << 0;
        QTest::newRow("history null") << QByteArray(R"({"alerts": [], "history": null})") << false << 0 << 0;
        QTest::newRow("an array") << QByteArray("[[]]") << false << 0 << 0;
    }

    void downloadedPayloadsAreReadOrRefused()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, usable);
        QFETCH(int, alerts);
        QFETCH(int, history);
        const QJsonDocument document = QJsonDocument::fromJson(json);
        // Arrays are passed on as well as objects, so the "[[]]" row reaches the reader and checks
        // that a top-level array is refused.
        const QJsonValue value =
            document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        const std::optional<AlertsPayload> read = readAlertsPayload(value, upper);
        QCOMPARE(read.has_value(), usable);
        if (read) {
            QCOMPARE(read->alerts.size(), alerts);
            QCOMPARE(read->history.size(), history);
        }
        // A bare JSON string is refused as well.
        QVERIFY(!readAlertsPayload(QJsonValue("alerts"), upper));
    }

    // A download is read as the file is: numbers as their text are those numbers, and what is left out
    // for a member in the wrong form is counted, so that the window can say so.
    void downloadedNumbersAsTextAreRead()
    {
        // Left out here: the "forty" alert, the 7, and the history entry whose price is false,
        // three in all, while "40" as text reads as 40 in both lists.
        const QJsonObject payload = QJsonDocument::fromJson(R"({
            "alerts": [{"symbol": "nvda", "target": "40"}, {"symbol": "AMD", "target": "forty"}, 7],
            "history": [{"timestamp": "2024-01-02 10:00:00", "symbol": "NVDA", "target": "40"},
                        {"timestamp": "2024-01-02 10:00:01", "symbol": "AMD", "price": false}]})")
                                        .object();
        const std::optional<AlertsPayload> read = readAlertsPayload(payload, upper);
        QVERIFY(read);
        QCOMPARE(read->alerts.size(), 1);
        QCOMPARE(read->alerts.first().symbol, QStringLiteral("NVDA"));
        QCOMPARE(read->alerts.first().target, 40.0);
        QCOMPARE(read->history.size(), 1);
        QCOMPARE(read->history.first().target, 40.0);
        // leftOut sums what was dropped from both lists for being in the wrong form.
        QCOMPARE(read->leftOut, 3);
    }

    // The user's own file, perhaps edited by hand: a number may be its text, and an alert or history
    // entry with any other member in the wrong form is left out and counted, never read with a 0.
    void storedAlertsAreReadExactlyOrLeftOut()
    {
        // Seven entries are in the wrong form: targets true, "forty" and "1e3", above "no",
        // last_trigger_ms "soon", symbol 42, and "junk".
        int wrongForm = 0;
        const QList<PriceAlert> read = alertsFromJson(arrayOf(R"([
            {"symbol": "petr4.sa", "target": "40", "above": false, "last_trigger_ms": "1700000000001"},
            {"symbol": "AAPL", "target": 200.5, "repeating": true, "triggered": null},
            {"symbol": "NVDA", "target": true},
            {"symbol": "MSFT", "target": "forty"},
            {"symbol": "TSLA", "target": "1e3"},
            {"symbol": "AMD", "target": 5, "above": "no"},
            {"symbol": "META", "target": 5, "last_trigger_ms": "soon"},
            {"symbol": 42, "target": 3},
            "junk",
            {"symbol": "INTC", "target": "0"},
            {"symbol": "", "target": "7"}
        ])"),
                                                      upper, &wrongForm);
        QCOMPARE(wrongForm, 7);
        QCOMPARE(read.size(), 2);
        // "petr4.sa" is normalised, and its target and last_trigger_ms given as text are read as
        // numbers.
        QCOMPARE(read[0].symbol, QStringLiteral("PETR4.SA"));
        QCOMPARE(read[0].target, 40.0);
        QVERIFY(!read[0].above);
        QCOMPARE(read[0].lastTriggerMs, qint64(1700000000001));
        QCOMPARE(read[1].symbol, QStringLiteral("AAPL"));
        QCOMPARE(read[1].target, 200.5);
        QVERIFY(read[1].repeating);
        // A null triggered reads as false instead of refusing AAPL's entry.
        QVERIFY(!read[1].triggered);
        // What the program writes reads back the same, with nothing left out.
        wrongForm = 0;
        // The counter is reset first so that it measures only this round trip, which must leave
        // nothing out.
        QCOMPARE(alertsToJson(alertsFromJson(alertsToJson(read), upper, &wrongForm)), alertsToJson(read));
        QCOMPARE(wrongForm, 0);
    }

    void storedHistoryIsReadExactlyOrLeftOut()
    {
        // The entries are: two good ones (texts "40" and "38.25" read as numbers, null price as
        // 0), "5,0", event 3, the bare [], and the empty timestamp.
        int wrongForm = 0;
        const QList<AlertHistoryEntry> read = alertHistoryFromJson(arrayOf(R"([
            {"timestamp": "2024-01-02 10:00:00", "event": "Armed", "symbol": "aapl", "target": "40",
             "price": "38.25", "status": "Active"},
            {"timestamp": "2024-01-02 10:00:01", "symbol": "AAPL", "target": 5, "price": null},
            {"timestamp": "2024-01-02 10:00:02", "symbol": "MSFT", "target": "5,0"},
            {"timestamp": "2024-01-02 10:00:03", "symbol": "MSFT", "event": 3},
            [],
            {"timestamp": "", "symbol": "AAPL", "target": "1"}
        ])"),
                                                                   upper, &wrongForm);
        // Four entries are left out but only three are counted as wrong form.
        QCOMPARE(wrongForm, 3);
        QCOMPARE(read.size(), 2);
        QCOMPARE(read[0].target, 40.0);
        QCOMPARE(read[0].price, 38.25);
        QCOMPARE(read[0].symbol, QStringLiteral("AAPL"));
        QCOMPARE(read[1].price, 0.0);
        const QJsonArray written = alertHistoryToJson(read);
        // nullptr is accepted in place of the counter when the caller does not need the count.
        QCOMPARE(alertHistoryToJson(alertHistoryFromJson(written, upper, nullptr)), written);
    }
};

MVX_TEST_MAIN(TestPriceAlert)
#include "test_price_alert.moc"
