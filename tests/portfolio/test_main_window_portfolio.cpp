/*
 * Tests the main window's portfolio page through its own members. Each test builds a TempHome and
 * LoopbackServices before any MainWindow, so settings are read and written under a temporary home.
 * Portfolios arrive from a settings file, loadPortfolios or applySyncPortfoliosPayload; quotes
 * arrive through updateQuoteRow and the rate through updateFxTicker. A quote refreshes the page in
 * a later turn of the event loop, so most tests call waitForPortfolioRefresh before reading the
 * positions table, the transactions table or the summary label. The helpers in the anonymous
 * namespace read those widgets and the settings file back as strings and JSON.
 */
#include "portfolio/portfolio_valuation.h"
#include "shell/main_window.h"
#include "tests/portfolio/portfolio_readers.h"
#include "tests/support/loopback_services.h"
#include "tests/support/test_main.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>

namespace {
// A quote refreshes the portfolio in a later turn, and no more often than the window's rebuild interval
// while quotes keep coming: waits until the refresh asked for has run.
void waitForPortfolioRefresh(MainWindow &window)
{
    // Lets a refresh that updateQuoteRow scheduled start before the check below, which then only
    // has to wait for a call that is already pending.
    QCoreApplication::processEvents();
    // QTRY_VERIFY keeps running the event loop and re-checking until the call is no longer
    // pending, and fails the test once its default timeout passes.
    QTRY_VERIFY(!window.portfolioRefreshCall.isPending());
}

QString settingsPath(const TempHome &home)
{
    // readSettings and loadingSavesNothing read the file by this path; it has to name the same
    // file that writeSettings writes, or those reads find nothing.
    return home.appConfigDir() + QStringLiteral("/local.json");
}

void writeSettings(const TempHome &home, const QJsonObject &object)
{
    // Writes the file by its path relative to the temporary home, before any MainWindow exists, so
    // the window reads it when it is built.
    home.writeFile(QStringLiteral(".config/Murvex/Terminal Murvex/local.json"),
                   QJsonDocument(object).toJson());
}

QJsonObject readSettings(const TempHome &home)
{
    // A missing or unparsable file gives a null document, and object() on that is an empty object,
    // so the test's value() checks fail instead of crashing.
    return QJsonDocument::fromJson(TempHome::readFile(settingsPath(home))).object();
}

QJsonArray parseArray(const char *json)
{
    // Takes a JSON text whose top level is an array; any other text gives an empty array.
    return QJsonDocument::fromJson(QByteArray(json)).array();
}

QStringList rowTexts(const QTableWidget *table, int row)
{
    // Reads one row, left to right, as the table shows it.
    QStringList out;
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem *item = table->item(row, column);
        out << (item ? item->text() : QStringLiteral("<none>"));
    }
    return out;
}

// Brasil (BRL) holds PETR4.SA at 100 × 20 and VALE3.SA at 10 × 60, a dividend of 10 and a cash
// flow of -50; US (USD) holds AAPL at 10 × 100 with no transactions. The numbers are written as
// integers, so a save that rewrote them in another form would fail the round-trip test.
const char *const kTwoPortfolios = R"({"active": "Brasil", "items": [
    {"name": "Brasil", "base_currency": "BRL",
     "positions": [{"symbol": "PETR4.SA", "quantity": 100, "average_price": 20},
                   {"symbol": "VALE3.SA", "quantity": 10, "average_price": 60}],
     "transactions": [{"timestamp": "2024-01-02T09:30:00", "type": "dividend", "symbol": "PETR4.SA",
                       "amount": 10, "currency": "BRL", "note": "jcp"},
                      {"timestamp": "2024-01-03T09:30:00", "type": "cash", "symbol": "",
                       "amount": -50, "currency": "BRL", "note": ""}]},
    {"name": "US", "base_currency": "USD",
     "positions": [{"symbol": "AAPL", "quantity": 10, "average_price": 100}], "transactions": []}]})";
// One quote fed to updateQuoteRow in quotesOfOneTurnEndAsQuotesOneByOne; a NaN price stands for a
// price that was lost.
struct FedQuote
{
    QString symbol;
    double price;
};

// What the portfolio page shows: every position row with its colors and sort keys, and the summary.
QStringList shownPortfolio(const MainWindow &window)
{
    // Builds one list with every detail the compared windows may differ in, so a single QCOMPARE
    // covers them all.
    QStringList out;
    const QTableWidget *table = window.positionsTable;
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem *item = table->item(row, column);
            // Each cell is "text|foreground color|UserRole data", so the colors and the sort keys
            // are compared together with the text.
            out << (item ? QStringLiteral("%1|%2|%3")
                               .arg(item->text(), item->foreground().color().name(),
                                    item->data(Qt::UserRole).toString())
                         : QStringLiteral("<none>"));
        }
    }
    // The summary's stylesheet carries its color, so a P&L that changes sign changes this entry.
    out << window.portfolioSummaryLabel->text() << window.portfolioSummaryLabel->styleSheet();
    // Adds the current row, so a selection that is lost or moved across a refresh also breaks the
    // comparison.
    out << QString::number(table->currentRow());
    return out;
}
} // namespace

// Every slot builds its own TempHome, services and windows, so no settings file or quote carries
// over from one test to the next.
class TestMainWindowPortfolio : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs the legacy test once per language, with the default portfolio name expected in each.
    void aLegacyFileOpensAsTheDefaultPortfolioAndIsSavedInTheNewForm_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::newRow("English") << "en"
                                 << "Main";
        QTest::newRow("Portuguese") << "pt_BR"
                                    << "Principal";
    }

    // The settings file holds the flat "portfolio" array with no "portfolios" object. It opens as
    // one portfolio carrying that language's default name and is saved back only in the
    // "portfolios" form.
    void aLegacyFileOpensAsTheDefaultPortfolioAndIsSavedInTheNewForm()
    {
        QFETCH(QString, language);
        QFETCH(QString, name);
        TempHome home;
        LoopbackServices services;
        // The second position's symbol is lower case and its quantity is negative: the row shows
        // the symbol upper-cased and is kept.
        writeSettings(home, QJsonObject{{"language", language}, {"portfolio", parseArray(R"([
                                             {"symbol": "PETR4.SA", "quantity": 100, "average_price": 20},
                                             {"symbol": "aapl", "quantity": -10, "average_price": 50}])")}});
        {
            // The scope ends this window before the file is read and a second window is built, so
            // the second one sees only what the first one saved.
            MainWindow window;
            QCOMPARE(comboTexts(window.portfolioCombo), QStringList{name});
            QCOMPARE(window.activePortfolio, name);
            QCOMPARE(columnTexts(window.positionsTable, 0), (QStringList{"PETR4.SA", "AAPL"}));
            // The currency combo shows BRL although the file names no currency.
            QCOMPARE(window.portfolioCurrencyCombo->currentText(), QStringLiteral("BRL"));
            // The save is called directly, so the test does not depend on when the window would
            // save on its own.
            window.saveLocalSettings();
        }
        const QJsonObject saved = readSettings(home);
        // The legacy key is gone from the saved file, while both of its positions are kept under
        // the single item of "portfolios.items".
        QVERIFY(!saved.contains("portfolio"));
        const QJsonArray items = saved.value("portfolios").toObject().value("items").toArray();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.at(0).toObject().value("name").toString(), name);
        QCOMPARE(items.at(0).toObject().value("positions").toArray().size(), 2);

        // And the next start reads them from the new form.
        MainWindow again;
        // Checks that the second window reads the new form: the same name and the same symbols, in
        // the same order.
        QCOMPARE(again.activePortfolio, name);
        QCOMPARE(columnTexts(again.positionsTable, 0), (QStringList{"PETR4.SA", "AAPL"}));
    }

    void aFileWrittenByThePreviousBuildKeepsItsPortfolios()
    {
        TempHome home;
        LoopbackServices services;
        // What the build before this one wrote back as it had read it, number forms included.
        const QJsonObject stored = parseObject(kTwoPortfolios);
        // Stores the fixture unchanged as the "portfolios" value.
        writeSettings(home, QJsonObject{{"portfolios", stored}});
        {
            MainWindow window;
            QCOMPARE(comboTexts(window.portfolioCombo), (QStringList{"Brasil", "US"}));
            QCOMPARE(window.portfolioCombo->currentText(), QStringLiteral("Brasil"));
            window.saveLocalSettings();
        }
        // QJsonObject equality compares every key and value, so the saved object has to match the
        // stored one exactly.
        QCOMPARE(readSettings(home).value("portfolios").toObject(), stored);
    }

    void loadingSavesNothing()
    {
        TempHome home;
        LoopbackServices services;
        writeSettings(home, QJsonObject{{"portfolios", parseObject(kTwoPortfolios)}});
        // Keeps the file's raw bytes, so that any rewrite at all is caught, even one that leaves
        // the same JSON.
        const QByteArray before = TempHome::readFile(settingsPath(home));
        MainWindow window;
        // Loads the same portfolios a second time after the window has started.
        window.loadPortfolios(parseObject(kTwoPortfolios), QJsonArray());
        // Compares the raw bytes, not the parsed JSON.
        QCOMPARE(TempHome::readFile(settingsPath(home)), before);
    }

    void aGoodSyncPayloadReplacesThePortfolios()
    {
        TempHome home;
        LoopbackServices services;
        MainWindow window;
        // A valid payload returns true and replaces the combo entries, the active name and both
        // tables at once.
        QVERIFY(window.applySyncPortfoliosPayload(parseObject(kTwoPortfolios)));
        QCOMPARE(comboTexts(window.portfolioCombo), (QStringList{"Brasil", "US"}));
        QCOMPARE(window.activePortfolio, QStringLiteral("Brasil"));
        QCOMPARE(window.positionsTable->rowCount(), 2);
        QCOMPARE(window.transactionsTable->rowCount(), 2);

        // An empty "items" array is a deliberate empty set: one empty default portfolio.
        QVERIFY(window.applySyncPortfoliosPayload(parseObject(R"({"active": "US", "items": []})")));
        // The empty items replace Brasil and US with one empty portfolio named "Main"; the
        // payload's "active" name, "US", is not kept.
        QCOMPARE(comboTexts(window.portfolioCombo), QStringList{"Main"});
        QCOMPARE(window.positionsTable->rowCount(), 0);
        // The new default portfolio gets BRL as its base currency.
        QCOMPARE(window.portfolioBaseCurrency.value("Main"), QStringLiteral("BRL"));
    }

    void aMalformedSyncPayloadChangesNothing_data()
    {
        QTest::addColumn<QJsonValue>("payload");
        // With no "items" key the payload is rejected, even though it is an object.
        QTest::newRow("no items") << QJsonValue(parseObject(R"({"active": "X"})"));
        // Here "items" exists but holds an object.
        QTest::newRow("items not an array") << QJsonValue(parseObject(R"({"items": {"name": "X"}})"));
        // These last three cases are not objects at all: an array, a string and null.
        QTest::newRow("an array") << QJsonValue(parseArray(R"([{"name": "X"}])"));
        QTest::newRow("a string") << QJsonValue("items");
        QTest::newRow("null") << QJsonValue();
    }

    void aMalformedSyncPayloadChangesNothing()
    {
        QFETCH(QJsonValue, payload);
        TempHome home;
        LoopbackServices services;
        MainWindow window;
        // Loads the fixture first, so there is real state that a wrong acceptance would overwrite.
        window.loadPortfolios(parseObject(kTwoPortfolios), QJsonArray());
        // portfoliosToJson before and after must be equal, and the combo must still list both
        // portfolios.
        const QJsonObject before = window.portfoliosToJson();
        // A rejected payload returns false.
        QVERIFY(!window.applySyncPortfoliosPayload(payload));
        QCOMPARE(window.portfoliosToJson(), before);
        QCOMPARE(comboTexts(window.portfolioCombo), (QStringList{"Brasil", "US"}));
    }

    void quotesAndTheRateValueThePositions()
    {
        TempHome home;
        LoopbackServices services;
        MainWindow window;
        window.loadPortfolios(parseObject(kTwoPortfolios), QJsonArray());
        // PETR4.SA at 25: 100 × 25 = 2500 market value against a cost of 100 × 20 = 2000, so the
        // P&L is 500 and the gain is 500 / 2000 = 25%.
        window.updateQuoteRow("PETR4.SA", 25.0, 1.0, "test", "1 ms", "ok");
        waitForPortfolioRefresh(window);
        // The columns are symbol, quantity (8 decimals), average price, last price (4 decimals),
        // market value, P&L and P&L percent.
        QCOMPARE(rowTexts(window.positionsTable, 0), (QStringList{"PETR4.SA", "100.00000000", "20.0000",
                                                                  "25.0000", "2500.00", "500.00", "25.00%"}));
        // A positive P&L is drawn green; the summary's stylesheet below uses the same color.
        QCOMPARE(window.positionsTable->item(0, 5)->foreground().color(), QColor("#20c878"));
        // The market value cell stores the number itself as its UserRole, which is the key it
        // sorts by.
        QCOMPARE(window.positionsTable->item(0, 4)->data(Qt::UserRole).toDouble(), 2500.0);
        // With no price yet, all four priced columns show "--".
        QCOMPARE(rowTexts(window.positionsTable, 1),
                 (QStringList{"VALE3.SA", "10.00000000", "60.0000", "--", "--", "--", "--"}));
        // VALE3.SA has no price yet: it counts neither its cost nor a market value.
        QCOMPARE(window.portfolioSummaryLabel->text(),
                 QStringLiteral("BRL Market 2500.00 | P&L 500.00 | Cash -40.00 | Div 10.00"));
        // The summary is green because the total P&L is positive.
        QCOMPARE(window.portfolioSummaryLabel->styleSheet(),
                 QStringLiteral("color:#20c878;font-weight:700;"));
        // VALE3.SA at 12: market 2500 + 120 = 2620 against a cost of 2000 + 600 = 2600, which
        // gives a P&L of 20. Cash is 10 - 50 = -40 and Div is the 10 of the dividend.
        window.updateQuoteRow("VALE3.SA", 12.0, 1.0, "test", "1 ms", "ok");
        waitForPortfolioRefresh(window);
        // The cash and dividend figures stay the same, since no transaction changed.
        QCOMPARE(window.portfolioSummaryLabel->text(),
                 QStringLiteral("BRL Market 2620.00 | P&L 20.00 | Cash -40.00 | Div 10.00"));
        // The -50 cash amount in the second transaction row is drawn red.
        QCOMPARE(window.transactionsTable->item(1, 3)->foreground().color(), QColor("#f45d5d"));

        // The US portfolio in USD needs no rate; switched to BRL it waits for one.
        window.portfolioCombo->setCurrentText("US");
        // AAPL at 110 gives 10 × 110 = 1100 against a cost of 1000.
        window.updateQuoteRow("AAPL", 110.0, 1.0, "test", "1 ms", "ok");
        waitForPortfolioRefresh(window);
        // The summary is in USD, the portfolio's own currency.
        QCOMPARE(window.portfolioSummaryLabel->text(),
                 QStringLiteral("USD Market 1100.00 | P&L 100.00 | Cash 0.00 | Div 0.00"));
        // Changing the currency combo changes the currency this portfolio is shown in.
        window.portfolioCurrencyCombo->setCurrentText("BRL");
        // There is no USD/BRL rate yet, so nothing can be converted: every figure is 0 and the
        // summary ends with "partial FX".
        QCOMPARE(window.portfolioSummaryLabel->text(),
                 QStringLiteral("BRL Market 0.00 | P&L 0.00 | Cash 0.00 | Div 0.00 | partial FX"));
        // With a rate of 5: 1100 × 5 = 5500, and 100 × 5 = 500 for the P&L.
        window.updateFxTicker(5.0, 0.1);
        // The refresh follows the rate at once, with no wait, and the "partial FX" note is gone.
        QCOMPARE(window.portfolioSummaryLabel->text(),
                 QStringLiteral("BRL Market 5500.00 | P&L 500.00 | Cash 0.00 | Div 0.00"));
    }

    // The user's report: a position in "usd/brl" and two B3 stocks, with the quote services down at
    // start. A quote not yet arrived is no loss, and USD/BRL's price is in reais already: the rate
    // must not multiply it a second time.
    void aPairQuotedInReaisIsValuedOnceAndAMissingPriceIsNoLoss_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("waiting");
        QTest::addColumn<QString>("valued");
        QTest::newRow("English") << "en"
                                 << "BRL Market 0.00 | P&L 0.00 | Cash 0.00 | Div 0.00"
                                 << "BRL Market 1113.10 | P&L 113.10 | Cash 0.00 | Div 0.00";
        QTest::newRow("Portuguese") << "pt_BR"
                                    << "BRL Valor 0.00 | Resultado 0.00 | Caixa 0.00 | Div 0.00"
                                    << "BRL Valor 1113.10 | Resultado 113.10 | Caixa 0.00 | Div 0.00";
    }

    // The legacy list holds "usd/brl", which is shown as "BRL=X", and VALE3.SA, for which no quote
    // ever comes.
    void aPairQuotedInReaisIsValuedOnceAndAMissingPriceIsNoLoss()
    {
        QFETCH(QString, language);
        QFETCH(QString, waiting);
        QFETCH(QString, valued);
        TempHome home;
        LoopbackServices services;
        writeSettings(home, QJsonObject{{"language", language}, {"portfolio", parseArray(R"([
                                             {"symbol": "usd/brl", "quantity": 1000, "average_price": 1},
                                             {"symbol": "VALE3.SA", "quantity": 50, "average_price": 60}])")}});
        MainWindow window;
        window.marketDataStarted = true; // no quote arrives but the ones below
        // The typed pair symbol is shown in its quote form, BRL=X.
        QCOMPARE(columnTexts(window.positionsTable, 0), (QStringList{"BRL=X", "VALE3.SA"}));
        // Before any price arrives, every figure is zero and the style stays green: a missing
        // price is counted neither as a loss nor as a cost.
        QCOMPARE(window.portfolioSummaryLabel->text(), waiting);
        QCOMPARE(window.portfolioSummaryLabel->styleSheet(),
                 QStringLiteral("color:#20c878;font-weight:700;"));

        // The rate and the pair's own row take the same price.
        window.updateFxTicker(1.1131, 0.2);
        // The same price goes to the pair's own row, right after it went to the rate.
        window.updateQuoteRow("BRL=X", 1.1131, 0.2, "test", "1 ms", "ok");
        waitForPortfolioRefresh(window);
        // 1000 × 1.1131 = 1113.10 against a cost of 1000, so the P&L is 113.10 and the gain
        // 11.31%. The rate is applied once; applied twice it would give about 1239.
        QCOMPARE(rowTexts(window.positionsTable, 0),
                 (QStringList{"BRL=X", "1000.00000000", "1.0000", "1.1131", "1113.10", "113.10", "11.31%"}));
        QCOMPARE(rowTexts(window.positionsTable, 1),
                 (QStringList{"VALE3.SA", "50.00000000", "60.0000", "--", "--", "--", "--"}));
        // VALE3.SA, still without a price, adds nothing to the totals.
        QCOMPARE(window.portfolioSummaryLabel->text(), valued);
    }

    void theSummarySaysWhatItLeavesOut_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("valued");
        // The two notes expected after AAPL alone is priced and then after NVDA too.
        QTest::addColumn<QStringList>("notes"); // two, then one position without a price
        QTest::addColumn<QString>("reason");
        // The figures are AAPL's alone: 10 × 134.85 = 1348.50 against a cost of 1000. NVDA's 1500
        // and BTCUSDT's 3000 make up the unpriced 4500.
        QTest::newRow("English") << "en"
                                 << "USD Market 1348.50 | P&L 348.50 | Cash 0.00 | Div 0.00"
                                 << QStringList{"2 positions left out: no price",
                                                "1 position left out: no price"}
                                 << "No price yet: left out of the totals";
        QTest::newRow("Portuguese") << "pt_BR"
                                    << "USD Valor 1348.50 | Resultado 348.50 | Caixa 0.00 | Div 0.00"
                                    << QStringList{QString::fromUtf8("2 posições fora: sem preço"),
                                                   QString::fromUtf8("1 posição fora: sem preço")}
                                    << QString::fromUtf8("Sem preço ainda: fora dos totais");
    }

    // The user's report: one priced position and others of 4,500 cost without a price. The figures are
    // those of the priced position; the header says how many positions it leaves out and their rows say
    // why, in the window's language, until their prices come.
    void theSummarySaysWhatItLeavesOut()
    {
        QFETCH(QString, language);
        QFETCH(QString, valued);
        QFETCH(QStringList, notes);
        QFETCH(QString, reason);
        TempHome home;
        LoopbackServices services;
        // Only the language is set in the file; the portfolios come from loadPortfolios below.
        writeSettings(home, QJsonObject{{"language", language}});
        MainWindow window;
        window.marketDataStarted = true; // only the quotes below reach the portfolio
        // Three positions; the AAPL, NVDA and BTCUSDT rows are 0, 1 and 2 in the table, as the
        // reasons below show.
        window.loadPortfolios(parseObject(R"({"active": "US", "items": [
            {"name": "US", "base_currency": "USD", "transactions": [],
             "positions": [{"symbol": "AAPL", "quantity": 10, "average_price": 100},
                           {"symbol": "NVDA", "quantity": 15, "average_price": 100},
                           {"symbol": "BTCUSDT", "quantity": 0.05, "average_price": 60000}]}]})"),
                              QJsonArray());
        window.mainTabs->setCurrentIndex(4); // the portfolio
        window.show();
        // The window is shown and exposed because the test checks isVisible on the note label,
        // which is true only when the window itself is visible.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Only AAPL is priced, so two positions are left out.
        window.updateQuoteRow("AAPL", 134.85, 1.0, "test", "1 ms", "ok");
        waitForPortfolioRefresh(window);
        // The summary is checked against the expected text for this language.
        QCOMPARE(window.portfolioSummaryLabel->text(), valued);
        // The note counts the positions left out, in the window's language.
        QCOMPARE(window.portfolioUnpricedLabel->text(), notes.at(0));
        QVERIFY(window.portfolioUnpricedLabel->isVisible());
        // Collects the tooltip of every column of one row, so one comparison checks the whole row.
        const auto reasonsOf = [&](int row) {
            QStringList reasons;
            for (int column = 0; column < window.positionsTable->columnCount(); ++column)
                reasons << window.positionsTable->item(row, column)->toolTip();
            return reasons;
        };
        // A priced row has empty tooltips in all 7 columns, and each unpriced row has the reason
        // in all 7.
        QCOMPARE(reasonsOf(0), QStringList(7, QString()));
        QCOMPARE(reasonsOf(1), QStringList(7, reason));
        QCOMPARE(reasonsOf(2), QStringList(7, reason));

        // Once NVDA is priced, its row loses the reason and the count drops to one.
        window.updateQuoteRow("NVDA", 90.0, 1.0, "test", "1 ms", "ok");
        waitForPortfolioRefresh(window);
        QCOMPARE(window.portfolioUnpricedLabel->text(), notes.at(1));
        QCOMPARE(reasonsOf(1), QStringList(7, QString()));
        QCOMPARE(reasonsOf(2), QStringList(7, reason));

        // Switched to the other language, the note and the reasons follow.
        const bool portuguese = language == QLatin1String("pt_BR");
        // Switches to the other language of the two.
        window.setLanguage(portuguese ? QStringLiteral("en") : QStringLiteral("pt_BR"));
        waitForPortfolioRefresh(window);
        // The flag passed is whether the new language is Portuguese, since !portuguese tells which
        // language was switched to.
        QCOMPARE(window.portfolioUnpricedLabel->text(), unpricedPositionsText(1, !portuguese));
        QCOMPARE(reasonsOf(2), QStringList(7, unpricedPositionReason(!portuguese)));

        // With the last price in, the note is empty and hidden, and no row carries a reason.
        window.updateQuoteRow("BTCUSDT", 61000.0, 1.0, "test", "1 ms", "ok");
        waitForPortfolioRefresh(window);
        QVERIFY(window.portfolioUnpricedLabel->text().isEmpty());
        QVERIFY(!window.portfolioUnpricedLabel->isVisible());
        QCOMPARE(reasonsOf(2), QStringList(7, QString()));
    }

    // A stream delivers many quotes before the portfolio refreshes; it refreshes once for them all and
    // must end exactly where a refresh after every quote would.
    void quotesOfOneTurnEndAsQuotesOneByOne_data()
    {
        // Each row feeds these quotes in order; the two windows have to agree only after the last
        // one.
        QTest::addColumn<QList<FedQuote>>("quotes");
        QTest::addColumn<QString>("lastShown"); // the last quoted symbol's price column
        QTest::newRow("one symbol, many prices")
            << QList<FedQuote>{{"PETR4.SA", 21.0}, {"PETR4.SA", 19.0}, {"PETR4.SA", 25.5}}
            << QStringLiteral("25.5000");
        QTest::newRow("both symbols trade places") << QList<FedQuote>{{"PETR4.SA", 25.0},
                                                                      {"VALE3.SA", 400.0},
                                                                      {"PETR4.SA", 30.0},
                                                                      {"VALE3.SA", 55.0}}
                                                   << QStringLiteral("55.0000");
        // The second quote is NaN, so VALE3.SA ends up with no price and its price column shows
        // "--".
        QTest::newRow("a price lost last")
            << QList<FedQuote>{{"VALE3.SA", 70.0}, {"VALE3.SA", qQNaN()}} << QStringLiteral("--");
    }

    void quotesOfOneTurnEndAsQuotesOneByOne()
    {
        QFETCH(QList<FedQuote>, quotes);
        QFETCH(QString, lastShown);
        TempHome home;
        LoopbackServices services;
        // Two windows get the same start: one is refreshed after every quote and one once for all
        // of them.
        MainWindow oneByOne;
        MainWindow inOneTurn;
        // Both are sorted by market value, descending, are priced and have VALE3.SA selected, so a
        // quote can reorder the rows under the selection.
        for (MainWindow *window : {&oneByOne, &inOneTurn}) {
            window->loadPortfolios(parseObject(kTwoPortfolios), QJsonArray());
            window->positionsTable->sortItems(4, Qt::DescendingOrder);
            window->updateQuoteRow("PETR4.SA", 22.0, 1.0, "test", "1 ms", "ok");
            window->updateQuoteRow("VALE3.SA", 61.0, 1.0, "test", "1 ms", "ok");
            waitForPortfolioRefresh(*window);
            // The selection is made by symbol, because the sort decides which row VALE3.SA is in.
            window->positionsTable->setCurrentCell(
                window->positionsTable->findItems("VALE3.SA", Qt::MatchExactly).first()->row(), 0);
        }
        // Here the window is refreshed after each quote.
        for (const FedQuote &quote : quotes) {
            oneByOne.updateQuoteRow(quote.symbol, quote.price, 1.0, "test", "1 ms", "ok");
            waitForPortfolioRefresh(oneByOne);
        }
        // Here all the quotes come before one wait, so they land in a single refresh.
        for (const FedQuote &quote : quotes)
            inOneTurn.updateQuoteRow(quote.symbol, quote.price, 1.0, "test", "1 ms", "ok");
        waitForPortfolioRefresh(inOneTurn);
        // Every cell's text, color and sort key, the summary and the current row must match.
        QCOMPARE(shownPortfolio(inOneTurn), shownPortfolio(oneByOne));
        const QTableWidget *table = inOneTurn.positionsTable;
        // The last quoted symbol's row shows that quote's price; it is found by symbol because the
        // sort can move it.
        QCOMPARE(
            table->item(table->findItems(quotes.last().symbol, Qt::MatchExactly).first()->row(), 3)->text(),
            lastShown);
        // The selection still follows VALE3.SA after all the reordering.
        QCOMPARE(inOneTurn.positionsTable->item(inOneTurn.positionsTable->currentRow(), 0)->text(),
                 QStringLiteral("VALE3.SA"));
    }

    // While quotes stream in, the portfolio is refreshed once for a burst of them; a quote after a quiet
    // spell is shown in the very next turn. Every refresh below shows PETR4.SA at a new price, which its
    // model reports even while the table's own signals are blocked: the prices its row has shown count
    // the refreshes.
    void aBurstOfQuotesRefreshesThePortfolioOnce()
    {
        TempHome home;
        LoopbackServices services;
        MainWindow window;
        // Nothing but these quotes can change PETR4.SA's price, so each new price seen is one
        // refresh.
        window.marketDataStarted = true; // only the quotes below reach the portfolio
        window.loadPortfolios(parseObject(kTwoPortfolios), QJsonArray());
        window.updateQuoteRow("PETR4.SA", 22.0, 1.0, "test", "1 ms", "ok");
        waitForPortfolioRefresh(window);
        // Distinct consecutive prices of row 0, the PETR4.SA row, in the price column; equal
        // prices in a row are dropped, so one refresh adds at most one entry.
        QStringList refreshes;
        // dataChanged fires for every cell changed; the lambda reads the price after each one and
        // records it only when it differs from the last recorded.
        connect(window.positionsTable->model(), &QAbstractItemModel::dataChanged, &window, [&] {
            const QString price = rowTexts(window.positionsTable, 0).at(3);
            if (refreshes.isEmpty() || refreshes.last() != price)
                refreshes.append(price);
        });

        // Waiting one whole interval after the last refresh lets the next quote refresh in the
        // very next turn, with no throttle.
        QTest::qWait(MainWindow::kQuoteRebuildIntervalMs); // a quiet spell
        window.updateQuoteRow("PETR4.SA", 25.0, 1.0, "test", "1 ms", "ok");
        // updateQuoteRow does not refresh the page in its own call.
        QCOMPARE(refreshes.count(), 0);
        QCoreApplication::processEvents();
        // One turn of the event loop later, the refresh has run.
        QCOMPARE(refreshes.count(), 1);
        QCOMPARE(window.positionsTable->item(0, 3)->text(), QStringLiteral("25.0000"));

        // Three PETR4.SA prices and a VALE3.SA price in one turn make a single refresh, so the
        // count grows by one and shows only 28.
        for (const double price : {26.0, 27.0, 28.0})
            window.updateQuoteRow("PETR4.SA", price, 1.0, "test", "1 ms", "ok");
        window.updateQuoteRow("VALE3.SA", 70.0, 1.0, "test", "1 ms", "ok");
        waitForPortfolioRefresh(window);
        QCOMPARE(refreshes.count(), 2);
        QCOMPARE(rowTexts(window.positionsTable, 0).at(3), QStringLiteral("28.0000"));
        QCOMPARE(rowTexts(window.positionsTable, 1).at(3), QStringLiteral("70.0000"));

        // A stream spreads its quotes over turns of the event loop: every one of them that comes within
        // the interval after a rebuild joins the next rebuild. The test relies on a few turns taking far
        // less than the interval; a machine stalled for longer cannot tell, and skips.
        QElapsedTimer burst;
        // Times the burst, so the test can tell whether the turns stayed inside the throttle
        // interval.
        burst.start();
        // Each quote is followed by a turn of the event loop, as from a stream; each comes within
        // the interval after the last rebuild, so none refreshes yet.
        for (const double price : {29.0, 30.0, 31.0}) {
            window.updateQuoteRow("PETR4.SA", price, 1.0, "test", "1 ms", "ok");
            QCoreApplication::processEvents();
        }
        window.updateQuoteRow("VALE3.SA", 71.0, 1.0, "test", "1 ms", "ok");
        QCoreApplication::processEvents();
        // Taken before the elapsed-time check: when the turns took longer than the interval, a
        // refresh may already have run.
        const int duringBurst = refreshes.count();
        if (burst.elapsed() >= MainWindow::kQuoteRebuildIntervalMs)
            QSKIP("the turns of the burst took longer than the throttle interval");
        // No refresh ran during the burst.
        QCOMPARE(duringBurst, 2);
        waitForPortfolioRefresh(window);
        // The one rebuild after the interval shows the burst's last prices, 31 and 71.
        QCOMPARE(refreshes.count(), 3);
        QCOMPARE(rowTexts(window.positionsTable, 0).at(3), QStringLiteral("31.0000"));
        QCOMPARE(rowTexts(window.positionsTable, 1).at(3), QStringLiteral("71.0000"));
    }

    // A position is valued at the price its quote cell stores, not at the decimals the cell shows; its
    // average and last prices show a coin below a cent with four significant digits.
    void positionsAreValuedAtTheStoredPrice_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("averagePrice");
        QTest::addColumn<double>("last");
        QTest::addColumn<QString>("market");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("averageText");
        QTest::addColumn<QString>("lastText");
        // 1e8 × 0.0000123 = 1230 against a cost of 1e8 × 0.00001 = 1000, so the P&L is 230. Both
        // prices are shown with four significant digits.
        QTest::newRow("below a cent") << "SHIBUSDT" << 100000000.0 << 0.00001 << 0.0000123 << "1230.00"
                                      << "USD Market 1230.00 | P&L 230.00 | Cash 0.00 | Div 0.00"
                                      << "0.00001000"
                                      << "0.00001230";
        // 1e6 × 0.123456 = 123456 against 120000, so the P&L is 3456. The price is shown rounded
        // to 0.1235 while the value uses all its decimals.
        QTest::newRow("more decimals than shown")
            << "ADAUSDT" << 1000000.0 << 0.12 << 0.123456 << "123456.00"
            << "USD Market 123456.00 | P&L 3456.00 | Cash 0.00 | Div 0.00"
            << "0.1200"
            << "0.1235";
        // 10 × 36.71 = 367.10, and 367.10 - 300 = 67.10.
        QTest::newRow("equity") << "AAPL" << 10.0 << 30.0 << 36.71 << "367.10"
                                << "USD Market 367.10 | P&L 67.10 | Cash 0.00 | Div 0.00"
                                << "30.0000"
                                << "36.7100";
        // 3 × 1234.5678 = 3703.70 and 3703.70 - 3000 = 703.70. The last price shows two decimals,
        // while the average of 1000 still shows four.
        QTest::newRow("two decimals from 1000 up") << "BTCUSDT" << 3.0 << 1000.0 << 1234.5678 << "3703.70"
                                                   << "USD Market 3703.70 | P&L 703.70 | Cash 0.00 | Div 0.00"
                                                   << "1000.0000"
                                                   << "1234.57";
    }

    void positionsAreValuedAtTheStoredPrice()
    {
        QFETCH(QString, symbol);
        QFETCH(double, quantity);
        QFETCH(double, averagePrice);
        QFETCH(double, last);
        QFETCH(QString, market);
        QFETCH(QString, summary);
        QFETCH(QString, averageText);
        QFETCH(QString, lastText);
        TempHome home;
        LoopbackServices services;
        MainWindow window;
        const QJsonObject portfolios{
            {"active", "Crypto"},
            {"items",
             QJsonArray{QJsonObject{{"name", "Crypto"},
                                    {"base_currency", "USD"},
                                    {"positions", QJsonArray{QJsonObject{{"symbol", symbol},
                                                                         {"quantity", quantity},
                                                                         {"average_price", averagePrice}}}},
                                    {"transactions", QJsonArray()}}}}};
        window.loadPortfolios(portfolios, QJsonArray());
        // When the symbol has no watchlist row, one is added before the quote comes.
        if (window.findSymbolRow(symbol) < 0)
            window.addWatchlistRow(symbol, window.classifySymbol(symbol), "Binance", "pending", false);
        window.updateQuoteRow(symbol, last, 1.0, "test", "1 ms", "ok");
        waitForPortfolioRefresh(window);
        // Market value, summary, average price and last price are each checked against this row's
        // expected text.
        QCOMPARE(window.positionsTable->item(0, 4)->text(), market);
        QCOMPARE(window.portfolioSummaryLabel->text(), summary);
        QCOMPARE(window.positionsTable->item(0, 2)->text(), averageText);
        QCOMPARE(window.positionsTable->item(0, 3)->text(), lastText);
    }

    void switchingPortfoliosShowsTheirOwnCurrency()
    {
        TempHome home;
        LoopbackServices services;
        MainWindow window;
        // Brasil is active at load, so the combo shows its BRL.
        window.loadPortfolios(parseObject(kTwoPortfolios), QJsonArray());
        QCOMPARE(window.portfolioCurrencyCombo->currentText(), QStringLiteral("BRL"));
        // Selecting US shows USD, and the currency map is left as it was.
        window.portfolioCombo->setCurrentText("US");
        QCOMPARE(window.activePortfolio, QStringLiteral("US"));
        QCOMPARE(window.portfolioCurrencyCombo->currentText(), QStringLiteral("USD"));
        // Showing it wrote nothing back to either portfolio.
        QCOMPARE(window.portfolioBaseCurrency, (PortfolioCurrencyMap{{"Brasil", "BRL"}, {"US", "USD"}}));
        // Switching portfolios saves the new active name to the settings file.
        QCOMPARE(readSettings(home).value("portfolios").toObject().value("active").toString(),
                 QStringLiteral("US"));

        // Choosing a currency in the combo stores it for the active portfolio, US, and Brasil
        // still shows BRL afterwards.
        window.portfolioCurrencyCombo->setCurrentText("BRL");
        QCOMPARE(window.portfolioBaseCurrency, (PortfolioCurrencyMap{{"Brasil", "BRL"}, {"US", "BRL"}}));
        window.portfolioCombo->setCurrentText("Brasil");
        QCOMPARE(window.portfolioCurrencyCombo->currentText(), QStringLiteral("BRL"));
    }

    void theSelectedPositionSurvivesAQuote()
    {
        TempHome home;
        LoopbackServices services;
        MainWindow window;
        window.loadPortfolios(parseObject(kTwoPortfolios), QJsonArray());
        // Sorted by market value, descending: a quote moves rows around.
        window.positionsTable->sortItems(4, Qt::DescendingOrder);
        // PETR4.SA's 2500 puts it first, and VALE3.SA has no price yet.
        window.updateQuoteRow("PETR4.SA", 25.0, 1.0, "test", "1 ms", "ok");
        waitForPortfolioRefresh(window);
        // The selection is made by symbol, because the sort decides the row.
        window.positionsTable->setCurrentCell(
            window.positionsTable->findItems("VALE3.SA", Qt::MatchExactly).first()->row(), 0);
        // 10 × 400 = 4000 is above PETR4.SA's 2500.
        window.updateQuoteRow("VALE3.SA", 400.0, 1.0, "test", "1 ms", "ok"); // VALE3 now first
        waitForPortfolioRefresh(window);
        // The two rows have traded places, and the current row is the one now showing VALE3.SA.
        QCOMPARE(columnTexts(window.positionsTable, 0), (QStringList{"VALE3.SA", "PETR4.SA"}));
        const int row = window.positionsTable->currentRow();
        QVERIFY(row >= 0);
        QCOMPARE(window.positionsTable->item(row, 0)->text(), QStringLiteral("VALE3.SA"));
    }

    void theScrollPositionSurvivesAQuote()
    {
        TempHome home;
        LoopbackServices services;
        MainWindow window;
        // 80 filler positions plus AAPL, which lands in row 80.
        QList<PortfolioPosition> many;
        for (int i = 0; i < 80; ++i)
            many.append({QStringLiteral("SYM%1").arg(i), 1.0, 1.0});
        many.append({"AAPL", 1.0, 1.0});
        // Inserted straight into the window's positions, which shows nothing until
        // refreshPortfolio is called below.
        window.portfolioPositions.insert(window.activePortfolio, many);
        // Sized, shown and exposed on the portfolio tab so the table has a real height and its
        // scroll bar a range.
        window.resize(1100, 700);
        window.show();
        window.mainTabs->setCurrentIndex(4);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.refreshPortfolio();
        QScrollBar *bar = window.positionsTable->verticalScrollBar();
        // The scroll range is set once the layout has run, so it is waited for; the message gives
        // the maximum seen.
        QTRY_VERIFY2(bar->maximum() > 10, qPrintable(QString::number(bar->maximum())));
        // Row 3 is selected and then the view is scrolled to half way, so the selected row is out
        // of sight.
        window.positionsTable->setCurrentCell(3, 0); // selected near the top, then scrolled away
        bar->setValue(bar->maximum() / 2);
        const int value = bar->value();
        window.updateQuoteRow("AAPL", 120.0, 1.0, "test", "1 ms", "ok");
        waitForPortfolioRefresh(window);
        // The quote reached row 80; the rows are not sorted, so AAPL is still in that row.
        QCOMPARE(window.positionsTable->item(80, 3)->text(), QStringLiteral("120.0000"));
        // Neither the scroll position nor the selection moved.
        QCOMPARE(bar->value(), value);
        QCOMPARE(window.positionsTable->currentRow(), 3);
    }

    // A sync that brings other positions, or the same in another order, shows each row with its own
    // position's values; one that brings the same positions updates their values.
    void positionsThatComeGoOrMoveShowTheirOwnValues_data()
    {
        QTest::addColumn<QString>("positions");
        QTest::addColumn<QStringList>("rows"); // symbol, quantity and last price of each row
        // Each data row is a new positions array for Brasil; the expected rows are "symbol
        // quantity last price".
        QTest::newRow("the same, one quantity changed")
            << R"([{"symbol": "PETR4.SA", "quantity": 200, "average_price": 20},
                   {"symbol": "VALE3.SA", "quantity": 10, "average_price": 60}])"
            << QStringList{"PETR4.SA 200.00000000 25.0000", "VALE3.SA 10.00000000 70.0000"};
        // AAPL has no quote, so its price shows "--".
        QTest::newRow("one added") << R"([{"symbol": "PETR4.SA", "quantity": 100, "average_price": 20},
                   {"symbol": "VALE3.SA", "quantity": 10, "average_price": 60},
                   {"symbol": "AAPL", "quantity": 3, "average_price": 100}])"
                                   << QStringList{"PETR4.SA 100.00000000 25.0000",
                                                  "VALE3.SA 10.00000000 70.0000", "AAPL 3.00000000 --"};
        QTest::newRow("one removed") << R"([{"symbol": "VALE3.SA", "quantity": 10, "average_price": 60}])"
                                     << QStringList{"VALE3.SA 10.00000000 70.0000"};
        QTest::newRow("one replaced") << R"([{"symbol": "PETR4.SA", "quantity": 100, "average_price": 20},
                   {"symbol": "AAPL", "quantity": 3, "average_price": 100}])"
                                      << QStringList{"PETR4.SA 100.00000000 25.0000", "AAPL 3.00000000 --"};
        QTest::newRow("the two trade places")
            << R"([{"symbol": "VALE3.SA", "quantity": 10, "average_price": 60},
                   {"symbol": "PETR4.SA", "quantity": 100, "average_price": 20}])"
            << QStringList{"VALE3.SA 10.00000000 70.0000", "PETR4.SA 100.00000000 25.0000"};
        // An empty array leaves the table with no rows.
        QTest::newRow("all gone") << "[]" << QStringList();
    }

    void positionsThatComeGoOrMoveShowTheirOwnValues()
    {
        QFETCH(QString, positions);
        QFETCH(QStringList, rows);
        TempHome home;
        LoopbackServices services;
        MainWindow window;
        // Only the two quotes below give prices: PETR4.SA at 25 and VALE3.SA at 70.
        window.marketDataStarted = true; // only the quotes below reach the portfolio
        window.loadPortfolios(parseObject(kTwoPortfolios), QJsonArray());
        window.updateQuoteRow("PETR4.SA", 25.0, 1.0, "test", "1 ms", "ok");
        window.updateQuoteRow("VALE3.SA", 70.0, 1.0, "test", "1 ms", "ok");
        waitForPortfolioRefresh(window);

        // The payload is the fixture with only Brasil's positions swapped out.
        QJsonObject payload = parseObject(kTwoPortfolios);
        QJsonArray items = payload.value("items").toArray();
        QJsonObject brasil = items.at(0).toObject();
        // QJsonArray::replace needs the edited object put back, and the changed array has to go
        // back into the payload too.
        brasil.insert("positions", parseArray(positions.toUtf8().constData()));
        items.replace(0, brasil);
        payload.insert("items", items);
        // The sync must be accepted for the table to show the new positions.
        QVERIFY(window.applySyncPortfoliosPayload(payload));

        QStringList shown;
        // Keeps each row's symbol, quantity and last price, so a price left behind in another
        // position's row is caught.
        for (int row = 0; row < window.positionsTable->rowCount(); ++row) {
            const QStringList cells = rowTexts(window.positionsTable, row);
            shown << QStringList{cells.at(0), cells.at(1), cells.at(3)}.join(QLatin1Char(' '));
        }
        QCOMPARE(shown, rows);
    }

    void theTransactionsTableIsRebuiltOnlyWhenItsContentChanges()
    {
        TempHome home;
        LoopbackServices services;
        MainWindow window;
        window.loadPortfolios(parseObject(kTwoPortfolios), QJsonArray());
        // The pointer of the first transaction cell tells whether the table was rebuilt.
        const QTableWidgetItem *first = window.transactionsTable->item(0, 0);
        // A quote and a rate change leave the transactions as they are, so the same item stays.
        window.updateQuoteRow("PETR4.SA", 25.0, 1.0, "test", "1 ms", "ok");
        waitForPortfolioRefresh(window);
        window.updateFxTicker(5.1, 0.0);
        QCOMPARE(window.transactionsTable->item(0, 0), first);

        // Setting the language field directly and refreshing relabels the transaction types, which
        // counts as a content change.
        window.settings.language = QStringLiteral("pt_BR");
        window.refreshPortfolio();
        QCOMPARE(window.transactionsTable->item(0, 1)->text(), QStringLiteral("Dividendo"));
        QCOMPARE(window.transactionsTable->item(1, 1)->text(), QStringLiteral("Fluxo de caixa"));

        // Removing a transaction directly from the window's data changes the rows shown after the
        // refresh.
        window.portfolioTransactions["Brasil"].removeFirst();
        window.refreshPortfolio();
        QCOMPARE(window.transactionsTable->rowCount(), 1);
        // US has no transactions, so the table empties as soon as the portfolio is switched.
        window.portfolioCombo->setCurrentText("US");
        QCOMPARE(window.transactionsTable->rowCount(), 0);
    }

    void namesAndNotesShowAsPlainText()
    {
        TempHome home;
        LoopbackServices services;
        MainWindow window;
        // Markup in the name, currency, timestamp and note; the sync is still accepted.
        QVERIFY(window.applySyncPortfoliosPayload(parseObject(R"({"active": "<b>x</b>", "items": [
            {"name": "<b>x</b>", "base_currency": "<i>BRL</i>", "transactions": [
             {"timestamp": "<img src=a>", "type": "cash", "amount": 1, "currency": "BRL", "note": "<u>n</u>"}]}]})")));
        // The combo shows the name with its tags as text.
        QCOMPARE(window.portfolioCombo->currentText(), QStringLiteral("<b>x</b>"));
        // The summary label is plain text, so the currency's tags are shown, not rendered.
        QCOMPARE(window.portfolioSummaryLabel->textFormat(), Qt::PlainText);
        QVERIFY(window.portfolioSummaryLabel->text().startsWith("<i>BRL</i> Market"));
        // The note column shows the note's tags as text.
        QCOMPARE(window.transactionsTable->item(0, 5)->text(), QStringLiteral("<u>n</u>"));
    }
};

MVX_TEST_MAIN(TestMainWindowPortfolio)
#include "test_main_window_portfolio.moc"
