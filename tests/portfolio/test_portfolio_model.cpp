/*
 * Checks how portfolio sets are read from and written to their stored JSON form. The helpers parse
 * literal JSON, read it through portfoliosFromJson with a fixed symbol normalizer and a default
 * name that depends on the language, and flatten the result into one comparable line per
 * portfolio. Data-driven rows send stored objects and legacy position arrays along that path. They
 * compare the lines and, where a counter pointer is passed, the number of entries left out for a
 * wrong form. Other tests round-trip a set through write, text and read, and check payload
 * acceptance, position lookup and cash-flow parsing.
 */
#include "portfolio/portfolio_model.h"
#include "tests/support/test_main.h"
#include "watchlist/symbol_rules.h"

#include <QJsonDocument>

namespace {
// Normalizer given to the reader. The expected rows show lower-case symbols coming back
// upper-cased and the two listed tickers gaining ".SA", so "petr4" reads as "PETR4.SA" while
// "aapl" reads as "AAPL".
QString normalize(const QString &text)
{
    return normalizeSymbol(text, {}, {QStringLiteral("PETR4"), QStringLiteral("VALE3")});
}

// Text that does not parse, or that holds an array, yields an empty object, because QJsonDocument
// gives a null document and object() on it is empty.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Likewise yields an empty array for invalid text or an object.
QJsonArray parseArray(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).array();
}

// One line per portfolio: "name base [symbol qty avg, ...] {n transactions}", active marked with "*".
QStringList describe(const PortfolioSet &set)
{
    // Only names with an entry in positions are listed, so a currency or transaction list under
    // any other name never shows.
    QStringList out;
    for (auto it = set.positions.cbegin(); it != set.positions.cend(); ++it) {
        QStringList positions;
        for (const PortfolioPosition &p : it.value())
            positions << QStringLiteral("%1 %2 %3").arg(p.symbol).arg(p.quantity).arg(p.averagePrice);
        out << QStringLiteral("%1%2 %3 [%4] {%5}")
                   .arg(it.key() == set.active ? QStringLiteral("*") : QString(), it.key(),
                        set.baseCurrency.value(it.key(), QStringLiteral("<none>")), positions.join(", "))
                   .arg(set.transactions.value(it.key()).size());
    }
    return out;
}

// The defaults let a test pass just the stored object: no legacy array and the English default
// name, which the rows show as "Main" ("Principal" in Portuguese).
PortfolioSet read(const QJsonObject &object, const QJsonArray &legacy = {}, bool portuguese = false)
{
    return portfoliosFromJson(object, legacy, defaultPortfolioName(portuguese), normalize);
}
} // namespace

// Each private slot is one QtTest test. A slot ending in _data fills the table that its namesake
// reads with QFETCH, one run per row.
class TestPortfolioModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheStoredForm_data()
    {
        QTest::addColumn<QByteArray>("portfolios");
        QTest::addColumn<QByteArray>("legacy");
        QTest::addColumn<bool>("portuguese");
        QTest::addColumn<QStringList>("expected");

        // "Gone" names no portfolio, so the only remaining one becomes active. The name is stored
        // trimmed, and its own "USD" is kept.
        QTest::newRow("trimmed name, stale active, own currency")
            << QByteArray(R"({"active": "Gone", "items": [{"name": "  Long  ", "base_currency": "USD",
                              "positions": [{"symbol": "aapl", "quantity": 3, "average_price": 150}]}]})")
            << QByteArray("[]") << false << QStringList{"*Long USD [AAPL 3 150] {0}"};
        // C is dropped because its currency is a number, not a string, as a later table counts it.
        QTest::newRow("missing currency reads as BRL, an empty one stays empty")
            << QByteArray(R"({"active": "B", "items": [{"name": "A"}, {"name": "B", "base_currency": ""},
                              {"name": "C", "base_currency": 7}]})")
            << QByteArray("[]") << false << QStringList{"A BRL [] {0}", "*B  [] {0}"};
        // "Main " trims to "Main", which is already taken, so it is kept as "Main (2)" with its
        // own positions, currency and transactions rather than merged.
        QTest::newRow("a name equal once trimmed is kept under a suffix")
            << QByteArray(R"({"active": "Main", "items": [
                   {"name": "Main", "base_currency": "USD",
                    "positions": [{"symbol": "NVDA", "quantity": 1, "average_price": 0}],
                    "transactions": [{"type": "cash", "amount": 5}]},
                   {"name": "Main ", "positions": [{"symbol": "AAPL", "quantity": 2, "average_price": 0}],
                    "transactions": [{"type": "cash", "amount": 1}, {"type": "dividend", "amount": 2}]}]})")
            << QByteArray("[]") << false
            << QStringList{"*Main USD [NVDA 1 0] {1}", "Main (2) BRL [AAPL 2 0] {2}"};
        QTest::newRow("two identical names")
            << QByteArray(R"({"active": "X", "items": [
                   {"name": "X", "positions": [{"symbol": "NVDA", "quantity": 1, "average_price": 0}]},
                   {"name": "X", "base_currency": "USD",
                    "positions": [{"symbol": "AAPL", "quantity": 2, "average_price": 0}]}]})")
            << QByteArray("[]") << false << QStringList{"*X BRL [NVDA 1 0] {0}", "X (2) USD [AAPL 2 0] {0}"};
        // " Main" trims to a taken name. "Main (2)" is held by a later item, so the suffix moves
        // on to (3). The unmatched legacy array then takes (4), and "active" still points at the
        // item stored as "Main (2)".
        QTest::newRow("a suffix skips a name another item holds, the legacy portfolio comes after")
            << QByteArray(R"js({"active": "Main (2)", "items": [
                   {"name": "Main", "positions": [{"symbol": "NVDA", "quantity": 1, "average_price": 0}]},
                   {"name": " Main", "positions": [{"symbol": "AAPL", "quantity": 2, "average_price": 0}]},
                   {"name": "Main (2)", "positions": [{"symbol": "PETR4", "quantity": 3, "average_price": 0}]}]})js")
            << QByteArray(R"([{"symbol": "VALE3", "quantity": 4, "average_price": 60}])") << false
            << QStringList{"Main BRL [NVDA 1 0] {0}", "*Main (2) BRL [PETR4.SA 3 0] {0}",
                           "Main (3) BRL [AAPL 2 0] {0}", "Main (4) BRL [VALE3.SA 4 60] {0}"};
        // Names collide only when equal after trimming: case or inner spaces make them distinct,
        // and each keeps its own positions.
        QTest::newRow("no collision: names differing in case or inside are kept as written")
            << QByteArray(R"({"active": "main", "items": [
                   {"name": "Main", "positions": [{"symbol": "NVDA", "quantity": 1, "average_price": 0}]},
                   {"name": "main", "positions": [{"symbol": "AAPL", "quantity": 2, "average_price": 0}]},
                   {"name": "Ma in"}]})")
            << QByteArray("[]") << false
            << QStringList{"Ma in BRL [] {0}", "Main BRL [NVDA 1 0] {0}", "*main BRL [AAPL 2 0] {0}"};
        // Non-object items and a blank name are dropped. Of Z's positions, only vale3 survives:
        // the others have a blank or missing symbol, are a bare string, or have a null average
        // price. An empty "active" falls to the only portfolio.
        QTest::newRow("blank names and blank symbols are skipped")
            << QByteArray(R"({"active": "", "items": [{"name": "   "}, "text", 4,
                   {"name": "Z", "positions": [{"symbol": "  "}, {"quantity": 4}, "AAPL",
                                               {"symbol": "petr4", "quantity": "9", "average_price": null},
                                               {"symbol": "vale3", "quantity": "2", "average_price": "0"}]}]})")
            << QByteArray("[]") << false << QStringList{"*Z BRL [VALE3.SA 2 0] {0}"};
        // Positions are not merged by symbol; both AAPL entries keep their order and numbers.
        QTest::newRow("duplicate symbols are kept as they come")
            << QByteArray(R"({"active": "D", "items": [{"name": "D", "positions": [
                   {"symbol": "AAPL", "quantity": 1, "average_price": 2},
                   {"symbol": "AAPL", "quantity": 3, "average_price": 4}]}]})")
            << QByteArray("[]") << false << QStringList{"*D BRL [AAPL 1 2, AAPL 3 4] {0}"};
        // With no items, the legacy array becomes the default portfolio with no currency entry. A
        // negative quantity is kept.
        QTest::newRow("legacy array alone, English")
            << QByteArray("{}")
            << QByteArray(R"([{"symbol": "PETR4.SA", "quantity": 100, "average_price": 20},
                             {"symbol": "aapl", "quantity": -10, "average_price": 50}])")
            << false << QStringList{"*Main <none> [PETR4.SA 100 20, AAPL -10 50] {0}"};
        // An empty items array counts as none, so the legacy array is named by the Portuguese
        // default, and the stale "Old" is not kept as active.
        QTest::newRow("legacy array alone, Portuguese")
            << QByteArray(R"({"active": "Old", "items": []})")
            << QByteArray(R"([{"symbol": "VALE3", "quantity": 5, "average_price": 60}])") << true
            << QStringList{"*Principal <none> [VALE3.SA 5 60] {0}"};
        // The default portfolio is created even with nothing to put in it, and it replaces the
        // stale active name.
        QTest::newRow("no items and no legacy array: an empty default")
            << QByteArray(R"({"active": "Kept"})") << QByteArray("[]") << false
            << QStringList{"*Main <none> [] {0}"};
        // A legacy array that no portfolio holds becomes a portfolio of its own under the next
        // free suffix of the default name.
        QTest::newRow("legacy positions beside the new form are kept as a portfolio of their own")
            << QByteArray(R"({"active": "Main", "items": [{"name": "Main"}]})")
            << QByteArray(R"([{"symbol": "NVDA", "quantity": 2, "average_price": 100}])") << false
            << QStringList{"*Main BRL [] {0}", "Main (2) BRL [NVDA 2 100] {0}"};
        // Once "nvda" is normalized, the legacy entry equals what US already holds, so no second
        // portfolio is added.
        QTest::newRow("legacy positions a portfolio already holds are not taken twice")
            << QByteArray(R"({"active": "US", "items": [{"name": "US", "positions":
                   [{"symbol": "NVDA", "quantity": 2, "average_price": 100}]}]})")
            << QByteArray(R"([{"symbol": "nvda", "quantity": 2, "average_price": 100}])") << false
            << QStringList{"*US BRL [NVDA 2 100] {0}"};
    }

    void readsTheStoredForm()
    {
        QFETCH(QByteArray, portfolios);
        QFETCH(QByteArray, legacy);
        QFETCH(bool, portuguese);
        QFETCH(QStringList, expected);
        // Invalid JSON in a row would read as empty input, not fail the test, so the expected
        // lines are the only guard.
        const PortfolioSet set = read(QJsonDocument::fromJson(portfolios).object(),
                                      QJsonDocument::fromJson(legacy).array(), portuguese);
        QCOMPARE(describe(set), expected);
    }

    void transactionsAreTakenWithoutChecks()
    {
        const QList<PortfolioTransaction> transactions = transactionsFromJson(parseArray(R"([
            {"timestamp": "2024-03-01T10:00:00", "type": "dividend", "symbol": "PETR4.SA", "amount": 12.5,
             "currency": "USD", "note": "q1"},
            {"type": "bonus", "amount": "3", "currency": 5},
            "junk"])"));
        // A currency that is no string puts the bonus in the wrong form, and "junk" is no record: both
        // are left out, never kept with an amount of 0.
        QCOMPARE(transactions.size(), 1);
        // Aggregate order is timestamp, type, symbol, amount, currency, note.
        QCOMPARE(transactions.at(0),
                 (PortfolioTransaction{"2024-03-01T10:00:00", "dividend", "PETR4.SA", 12.5, "USD", "q1"}));
    }

    void writingAndReadingBackKeepsEverything()
    {
        PortfolioSet set;
        set.active = QStringLiteral("US");
        // The duplicate AAPL, the fractional quantity 0.125 and 1.00000001 check that order,
        // duplicates and full double precision survive the text round trip.
        set.positions.insert("Main", {{"PETR4.SA", 100, 20.5}, {"BTCUSDT", 0.125, 64000}});
        set.positions.insert("US", {{"AAPL", -10, 50}, {"AAPL", 3, 1.00000001}});
        set.positions.insert("empty", {});
        set.transactions.insert("Main", {{"2024-01-02T09:30:00", "cash", "", -250, "BRL", ""},
                                         {"2024-01-03T09:30:00", "dividend", "PETR4.SA", 10, "BRL", "jcp"}});
        set.baseCurrency.insert("Main", "BRL");
        set.baseCurrency.insert("US", "USD");
        // "empty" has neither transactions nor a currency: written with none and "BRL".

        const QJsonObject written = portfoliosToJson(set);
        // Going through indented text, rather than reusing the object, makes the test cover number
        // formatting as well.
        const QJsonObject reread =
            QJsonDocument::fromJson(QJsonDocument(written).toJson(QJsonDocument::Indented)).object();
        // No legacy array is passed, so no extra portfolio can appear and positions must compare
        // equal as a whole map.
        const PortfolioSet back = read(reread);
        QCOMPARE(back.active, set.active);
        QCOMPARE(back.positions, set.positions);
        QCOMPARE(back.transactions.value("Main"), set.transactions.value("Main"));
        QCOMPARE(back.transactions.value("empty"), QList<PortfolioTransaction>());
        // "empty" had no currency in the set, so reading back shows the written "BRL".
        QCOMPARE(back.baseCurrency.value("empty"), QStringLiteral("BRL"));
        // Writing the reread set gives the same object, so a second save changes nothing.
        QCOMPARE(portfoliosToJson(back), written);

        // The stored form, as other programs and the sync service read it.
        const QJsonObject first = written.value("items").toArray().at(0).toObject();
        // QJsonObject keeps its keys sorted, so these lists fix the exact member names, not their
        // order in the file.
        QCOMPARE(first.keys(), (QStringList{"base_currency", "name", "positions", "transactions"}));
        QCOMPARE(first.value("positions").toArray().at(0).toObject().keys(),
                 (QStringList{"average_price", "quantity", "symbol"}));
        QCOMPARE(first.value("transactions").toArray().at(0).toObject().keys(),
                 (QStringList{"amount", "currency", "note", "symbol", "timestamp", "type"}));
    }

    void numbersJsonCannotHoldAreWrittenAsZero()
    {
        const QJsonArray array = positionsToJson({{"AAPL", qInf(), qQNaN()}});
        QCOMPARE(array.at(0).toObject().value("quantity").toDouble(-1), 0.0);
        QCOMPARE(array.at(0).toObject().value("average_price").toDouble(-1), 0.0);
    }

    void onlyAnObjectWithItemsMayReplaceThePortfolios_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("applicable");
        QTest::newRow("items") << QByteArray(R"({"active": "A", "items": [{"name": "A"}]})") << true;
        QTest::newRow("empty items") << QByteArray(R"({"items": []})") << true;
        QTest::newRow("no items") << QByteArray(R"({"active": "A"})") << false;
        QTest::newRow("items not an array") << QByteArray(R"({"items": {"name": "A"}})") << false;
        // A top-level array is rejected even though its elements look like items.
        QTest::newRow("an array") << QByteArray(R"([{"name": "A"}])") << false;
    }

    void onlyAnObjectWithItemsMayReplaceThePortfolios()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, applicable);
        const QJsonDocument document = QJsonDocument::fromJson(payload);
        // Wraps whichever kind the document holds, so arrays reach the check as arrays.
        const QJsonValue value =
            document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        QCOMPARE(isApplicablePortfoliosPayload(value), applicable);
        // A string value and an undefined value are always rejected, whatever the row.
        QVERIFY(!isApplicablePortfoliosPayload(QJsonValue("items")));
        QVERIFY(!isApplicablePortfoliosPayload(QJsonValue()));
    }

    void positionsAreFoundByExactSymbol()
    {
        const QList<PortfolioPosition> positions{{"AAPL", 1, 1}, {"NVDA", 2, 2}, {"AAPL", 3, 3}};
        // The first match wins: the AAPL at index 2 is never returned.
        QCOMPARE(indexOfPositionIn(positions, "AAPL"), 0);
        QCOMPARE(indexOfPositionIn(positions, "NVDA"), 1);
        // Matching is case-sensitive, and -1 means not found, including on an empty list.
        QCOMPARE(indexOfPositionIn(positions, "aapl"), -1);
        QCOMPARE(indexOfPositionIn({}, "AAPL"), -1);
    }

    // The user's own file, perhaps edited by hand: a number may be its text; a position, cash flow or
    // dividend with any other member in the wrong form is left out and counted, never read with a 0.
    void storedPortfoliosAreReadExactlyOrLeftOut_data()
    {
        QTest::addColumn<QByteArray>("portfolios");
        QTest::addColumn<QByteArray>("legacy");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("wrongForm");

        QTest::newRow("numbers as their text")
            << QByteArray(R"({"active": "Main", "items": [{"name": "Main", "positions": [
                   {"symbol": "PETR4", "quantity": "100", "average_price": "25.5"},
                   {"symbol": "AAPL", "quantity": "-10", "average_price": 50}]}]})")
            << QByteArray("[]") << QStringList{"*Main BRL [PETR4.SA 100 25.5, AAPL -10 50] {0}"} << 0;
        // Four entries are counted: quantity "abc", a null average price, a numeric symbol and a
        // bare string. Only VALE3 remains.
        QTest::newRow("a quantity in words leaves its position out")
            << QByteArray(R"({"active": "Main", "items": [{"name": "Main", "positions": [
                   {"symbol": "PETR4", "quantity": "abc", "average_price": 25},
                   {"symbol": "AAPL", "quantity": 3, "average_price": null},
                   {"symbol": 7, "quantity": 1}, "VALE3",
                   {"symbol": "VALE3", "quantity": 4, "average_price": 0}]}]})")
            << QByteArray("[]") << QStringList{"*Main BRL [VALE3.SA 4 0] {0}"} << 4;
        // An item with positions as an object, a numeric currency or a numeric name is dropped
        // whole and counted once, giving 3, not one count per member.
        QTest::newRow("an item in the wrong form is left out whole")
            << QByteArray(R"({"active": "A", "items": [
                   {"name": "A", "positions": [{"symbol": "AAPL", "quantity": 1, "average_price": 0}]},
                   {"name": "B", "positions": {"AAPL": 1}},
                   {"name": "C", "base_currency": 7},
                   {"name": 5}]})")
            << QByteArray("[]") << QStringList{"*A BRL [AAPL 1 0] {0}"} << 3;
        // "5 shares" is not a number, so that position is dropped and counted; "5" and "60" read
        // as numbers.
        QTest::newRow("legacy positions as text")
            << QByteArray("{}") << QByteArray(R"([{"symbol": "VALE3", "quantity": "5", "average_price": "60"},
                             {"symbol": "AAPL", "quantity": "5 shares"}])")
            << QStringList{"*Main <none> [VALE3.SA 5 60] {0}"} << 1;
        // avg_price stands in for average_price. A null one is counted. When both are present,
        // average_price wins, so VALE3 reads 5, not 9.
        QTest::newRow("an older file's avg_price is the average price")
            << QByteArray("{}")
            << QByteArray(R"([{"symbol": "PETR4.SA", "quantity": 100, "avg_price": 28.35},
                             {"symbol": "AAPL", "quantity": 1, "avg_price": null},
                             {"symbol": "VALE3", "quantity": 2, "average_price": 5, "avg_price": 9}])")
            << QStringList{"*Main <none> [PETR4.SA 100 28.35, VALE3.SA 2 5] {0}"} << 1;
    }

    void storedPortfoliosAreReadExactlyOrLeftOut()
    {
        QFETCH(QByteArray, portfolios);
        QFETCH(QByteArray, legacy);
        QFETCH(QStringList, expected);
        QFETCH(int, wrongForm);
        // The reader adds to the counter, as the cash-flow test shows by keeping 4, so the counter
        // must start at 0.
        int counted = 0;
        const PortfolioSet set = portfoliosFromJson(QJsonDocument::fromJson(portfolios).object(),
                                                    QJsonDocument::fromJson(legacy).array(),
                                                    defaultPortfolioName(false), normalize, &counted);
        QCOMPARE(describe(set), expected);
        QCOMPARE(counted, wrongForm);
    }

    void storedCashFlowsAreReadExactlyOrLeftOut()
    {
        int wrongForm = 0;
        // Four are counted: the numeric currency, "5,000" (the comma is not read as a grouping
        // mark), the boolean note and "junk". Text amounts, including "-0.5", are accepted.
        const QList<PortfolioTransaction> transactions = transactionsFromJson(parseArray(R"([
            {"timestamp": "2024-03-01T10:00:00", "type": "cash", "amount": "5000", "currency": "BRL"},
            {"type": "dividend", "symbol": "PETR4.SA", "amount": "-0.5"},
            {"type": "bonus", "amount": "3", "currency": 5},
            {"type": "cash", "amount": "5,000"},
            {"type": "cash", "amount": 1, "note": false},
            "junk"])"),
                                                                              &wrongForm);
        QCOMPARE(wrongForm, 4);
        QCOMPARE(transactions.size(), 2);
        QCOMPARE(transactions.at(0),
                 (PortfolioTransaction{"2024-03-01T10:00:00", "cash", "", 5000.0, "BRL", ""}));
        // A missing currency reads as "BRL", while missing timestamp, symbol and note read as
        // empty strings.
        QCOMPARE(transactions.at(1), (PortfolioTransaction{"", "dividend", "PETR4.SA", -0.5, "BRL", ""}));
        // What the program writes reads back the same.
        const QJsonArray written = transactionsToJson(transactions);
        // Reading the written array back and writing it again reproduces it exactly.
        QCOMPARE(transactionsToJson(transactionsFromJson(written, &wrongForm)), written);
        // The count stays 4 because the same counter is added to and the written array has nothing
        // to leave out.
        QCOMPARE(wrongForm, 4);
    }
};

// The moc include below builds the meta-object that QtTest uses to find and run the private slots.
MVX_TEST_MAIN(TestPortfolioModel)
#include "test_portfolio_model.moc"
