/*
 * Drives the main window's portfolio page end to end: creating, renaming and deleting portfolios,
 * adding and editing positions, recording cash flows and dividends, and deleting rows while quotes
 * keep rebuilding the tables. Most tests build a Fixture, which loads kStart into a window under a
 * temporary home with loopback services. Each then hands a DialogScript to Fixture::run; the
 * script answers the window's dialogs in the order they open and records what each one showed.
 * Results are checked in the window's in-memory maps and tables, and in the local.json the window
 * saves, read back through savedPortfolios. Data-driven tests cross system locale, window language
 * and the way an edit box is left, to pin down how a typed number is read.
 */
#include "shell/main_window.h"
#include "tests/portfolio/dialog_script.h"
#include "tests/portfolio/portfolio_readers.h"
#include "tests/support/default_locale.h"
#include "tests/support/loopback_services.h"
#include "tests/support/modal_script.h"
#include "tests/support/quote_request_log.h"
#include "tests/support/reason_room.h"
#include "tests/support/split_double_click.h"
#include "tests/support/test_main.h"
#include "tests/support/ticker_window.h"
#include "watchlist/quote_columns.h"
#include "watchlist/sorting_pause.h"

#include <QComboBox>
#include <QHeaderView>
#include <QJsonDocument>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>

#include <cmath>
#include <limits>
#include <memory>

// Registering PortfolioTransaction lets a QTest data column and QFETCH carry the struct whole. The
// PortfolioPosition registration serves the QList<PortfolioPosition> column in
// removesTheSelectedPositionAfterQuotesMoveItsRow_data.
Q_DECLARE_METATYPE(PortfolioTransaction)
Q_DECLARE_METATYPE(PortfolioPosition)

namespace {
// Returns the first visual row whose column-0 text equals `text` exactly, or -1. Rows are looked
// up this way, by symbol, because sorting and rebuilds move them. Every row must hold an item in
// column 0, since that item is read without a check.
int rowOf(const QTableWidget *table, const QString &text)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0)->text() == text)
            return row;
    }
    return -1;
}

// Fixture's starting state has one portfolio, "Main", in USD. Its two positions are stored with
// PETR4.SA first, so AAPL sits at index 1 of activePositions, as many tests assume. Its two cash
// transactions differ only in their note. Any transaction a test adds therefore becomes the third.
const char *const kStart = R"({"active": "Main", "items": [
    {"name": "Main", "base_currency": "USD",
     "positions": [{"symbol": "PETR4.SA", "quantity": 100, "average_price": 20},
                   {"symbol": "AAPL", "quantity": 10, "average_price": 150}],
     "transactions": [{"timestamp": "2024-01-02T09:30:00", "type": "cash", "symbol": "", "amount": 10,
                       "currency": "BRL", "note": "a"},
                      {"timestamp": "2024-01-02T09:30:00", "type": "cash", "symbol": "", "amount": 10,
                       "currency": "BRL", "note": "b"}]}]})";

const char *const kCoins = R"({"active": "Main", "items": [
    {"name": "Main", "base_currency": "USD",
     "positions": [{"symbol": "ETHUSDT", "quantity": 2, "average_price": 2500},
                   {"symbol": "BTCUSDT", "quantity": 0.5, "average_price": 50000}],
     "transactions": []}]})";

// Sends a tick for the coin and waits until the positions table shows its new last price.
bool tickAndWait(TickerWindow &live, const QString &symbol, const QString &last, const QString &change)
{
    const QTableWidget *table = live.window.positionsTable;
    // The table and symbol are captured by value, so the predicate stays valid however often
    // TickerWindow::tickAndWait polls it. Column 3 is the last-price column, the same one the
    // sort-by-last-price rows use.
    return live.tickAndWait(symbol, last, change, [table, symbol]() { return cellOfRow(table, symbol, 3); });
}

// A window with one portfolio "Main" (base USD), two positions and two identical-looking transactions,
// and the portfolio page in view.
struct Fixture
{
    // Members are built in declaration order and destroyed in reverse. The temporary home and the
    // loopback services therefore exist before the window is built and outlive it.
    TempHome home;
    LoopbackServices services;
    MainWindow window;

    // In the window's own language, or `language` ("en", "pt_BR") picked as the user picks it.
    explicit Fixture(const QString &language = QString())
    {
        // An empty language keeps the window's own. Otherwise the language is set before loading,
        // so every dialog the test later opens speaks it.
        if (!language.isEmpty())
            window.setLanguage(language);
        // The start document is loaded with an empty second array.
        window.loadPortfolios(parseObject(kStart), QJsonArray());
        window.show();
        // Tab index 4 is taken to be the portfolio page. Reordering the main tabs would leave the
        // tests acting on another page.
        window.mainTabs->setCurrentIndex(4);
        // Inside a constructor, QVERIFY records the failure and returns from the constructor only.
        // The calling test goes on with this object as it stands.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    QJsonObject savedPortfolios() const
    {
        // Reads what the window last saved. If the bytes do not parse as JSON, the document is
        // null and the result is an empty object, so later lookups fail their comparisons instead
        // of crashing.
        const QByteArray bytes = TempHome::readFile(home.appConfigDir() + QStringLiteral("/local.json"));
        return QJsonDocument::fromJson(bytes).object().value("portfolios").toObject();
    }

    // Runs `operation` with `script` answering its windows, then checks every answer was used.
    static void run(DialogScript &script, const std::function<void()> &operation)
    {
        // The operation runs synchronously, and the script answers each dialog it opens before it
        // returns.
        operation();
        // The failure check comes first, so a wrong dialog reports the script's own reason instead
        // of just an unused answer.
        QVERIFY2(!script.failed(), qPrintable(script.why()));
        QVERIFY2(script.finished(), "a scripted answer found no window to answer");
    }

    // Applies a quote to a row every few milliseconds while it lives, as a busy market does.
    std::unique_ptr<QTimer> streamQuotes(const QString &symbol)
    {
        // The timer belongs to the returned pointer, and quotes stop as soon as it is dropped.
        // Callers keep it in a local declared after the Fixture, so the timer dies before the
        // window it writes to.
        auto timer = std::make_unique<QTimer>();
        timer->setInterval(3);
        // The price starts at 20 and rises by 0.5 per tick: 20.5, 21, and so on up to 40.5. The
        // next tick, seeing more than 40, sends it back to 20. That gives a new price every 3 ms,
        // and the portfolio keeps refreshing for as long as the timer runs.
        QObject::connect(timer.get(), &QTimer::timeout, &window, [this, symbol, price = 20.0]() mutable {
            price = price > 40.0 ? 20.0 : price + 0.5;
            window.updateQuoteRow(symbol, price, 0.5, "test", "1 ms", "ok");
        });
        timer->start();
        return timer;
    }
};
} // namespace

class TestPortfolioOperations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Without this, closing a dialog or window in one test could quit the application before the
    // later slots run.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    // Shows three rules: the name is trimmed ("  Growth  " becomes "Growth"), a new portfolio
    // becomes the active one and starts empty, and its currency combo shows BRL. The saved
    // "active" key proves the change was written, not just shown.
    void createsAPortfolio()
    {
        Fixture f;
        DialogScript script;
        script.text("  Growth  ");
        Fixture::run(script, [&]() { f.window.portfolioNewButton->click(); });
        QCOMPARE(script.seen.at(0).title, QStringLiteral("New portfolio"));
        QCOMPARE(script.seen.at(0).label, QStringLiteral("Name"));
        QCOMPARE(script.seen.at(0).preset, QString());
        QCOMPARE(comboTexts(f.window.portfolioCombo), (QStringList{"Growth", "Main"}));
        QCOMPARE(f.window.portfolioCombo->currentText(), QStringLiteral("Growth"));
        QCOMPARE(f.window.portfolioCurrencyCombo->currentText(), QStringLiteral("BRL"));
        QCOMPARE(f.window.positionsTable->rowCount(), 0);
        QCOMPARE(f.savedPortfolios().value("active").toString(), QStringLiteral("Growth"));
    }

    void refusesOrSkipsACreation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("box");
        // " Main" is refused as a duplicate of "Main", so the name is trimmed before the duplicate
        // check. "   " trims to nothing and is dropped silently, with no box.
        QTest::newRow("duplicate") << " Main" << false << "A portfolio with this name already exists.";
        QTest::newRow("blank") << "   " << false << "";
        QTest::newRow("cancelled") << "Other" << true << "";
    }

    void refusesOrSkipsACreation()
    {
        QFETCH(QString, name);
        QFETCH(bool, cancel);
        QFETCH(QString, box);
        Fixture f;
        // A snapshot of the whole portfolio JSON. Comparing it afterwards proves that no map
        // changed at all, not just the combo.
        const QJsonObject before = f.window.portfoliosToJson();
        DialogScript script;
        if (cancel)
            script.cancel();
        else
            script.text(name);
        // When an error box is expected, it is the script's second answer. OK closes it, so that
        // Fixture::run sees every answer used.
        if (!box.isEmpty())
            script.button(QMessageBox::Ok);
        Fixture::run(script, [&]() { f.window.createPortfolio(); });
        QCOMPARE(f.window.portfoliosToJson(), before);
        if (!box.isEmpty()) {
            // Index 0 is the name dialog, and index 1 is the message box it led to, titled with
            // the application's name.
            QCOMPARE(script.seen.at(1).label, box);
            QCOMPARE(script.seen.at(1).title, QStringLiteral("Murvex Terminal"));
        }
    }

    // A rename must move every map keyed by the portfolio name at once: currency, positions and
    // transactions. The name dialog presets the current name, and the saved file shows the new
    // one.
    void renameKeepsEverythingUnderTheNewName()
    {
        Fixture f;
        DialogScript script;
        script.text("Long term");
        Fixture::run(script, [&]() { f.window.portfolioRenameButton->click(); });
        QCOMPARE(script.seen.at(0).title, QStringLiteral("Rename portfolio"));
        QCOMPARE(script.seen.at(0).preset, QStringLiteral("Main"));
        QCOMPARE(comboTexts(f.window.portfolioCombo), QStringList{"Long term"});
        QCOMPARE(f.window.activePortfolio, QStringLiteral("Long term"));
        QCOMPARE(f.window.portfolioBaseCurrency, (PortfolioCurrencyMap{{"Long term", "USD"}}));
        QCOMPARE(f.window.activePositions().size(), 2);
        QCOMPARE(f.window.portfolioTransactions.value("Long term").size(), 2);
        QCOMPARE(f.window.portfolioCurrencyCombo->currentText(), QStringLiteral("USD"));
        QCOMPARE(f.savedPortfolios().value("items").toArray().at(0).toObject().value("name").toString(),
                 QStringLiteral("Long term"));
    }

    void renameToAnExistingNameChangesNothing()
    {
        Fixture f;
        // "Other" goes straight into portfolioPositions, without rebuilding the combo. The rename
        // must still refuse it, so the duplicate check finds the name even when the combo does not
        // list it.
        f.window.portfolioPositions.insert("Other", {});
        const QJsonObject before = f.window.portfoliosToJson();
        DialogScript script;
        script.text("Other").button(QMessageBox::Ok);
        Fixture::run(script, [&]() { f.window.renamePortfolio(); });
        QCOMPARE(script.seen.at(1).label, QStringLiteral("A portfolio with this name already exists."));
        QCOMPARE(f.window.portfoliosToJson(), before);
    }

    // With one portfolio left, Delete shows an informational box answered with OK, and "Main"
    // stays the only key.
    void theLastPortfolioCannotBeDeleted()
    {
        Fixture f;
        DialogScript script;
        script.button(QMessageBox::Ok);
        Fixture::run(script, [&]() { f.window.portfolioDeleteButton->click(); });
        QCOMPARE(script.seen.at(0).label, QStringLiteral("At least one portfolio must remain."));
        QCOMPARE(f.window.portfolioPositions.keys(), QStringList{"Main"});
    }

    void deletesOneOfTwoAfterAsking_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void deletesOneOfTwoAfterAsking()
    {
        QFETCH(bool, yes);
        Fixture f;
        // The second portfolio's name holds markup on purpose. The confirmation must show it
        // literally, which is why the message box's text format is checked as PlainText.
        // Rebuilding the combo and selecting the name makes it the active portfolio.
        f.window.portfolioPositions.insert("<b>Zeta</b>", {{"AAPL", 1, 1}});
        f.window.populatePortfolioCombo();
        f.window.portfolioCombo->setCurrentText("<b>Zeta</b>");
        DialogScript script;
        script.button(yes ? QMessageBox::Yes : QMessageBox::No);
        Fixture::run(script, [&]() { f.window.deletePortfolio(); });
        QCOMPARE(script.seen.at(0).label,
                 QStringLiteral("Delete portfolio '<b>Zeta</b>' and all its positions?"));
        QCOMPARE(script.seen.at(0).textFormat, Qt::PlainText);
        // Two items are the two answers offered, Yes and No. On Yes the window falls back to
        // "Main" and its USD currency; on No, "<b>Zeta</b>" stays active.
        QCOMPARE(script.seen.at(0).items.size(), 2);
        if (yes) {
            QCOMPARE(comboTexts(f.window.portfolioCombo), QStringList{"Main"});
            QCOMPARE(f.window.activePortfolio, QStringLiteral("Main"));
            QCOMPARE(f.window.portfolioCurrencyCombo->currentText(), QStringLiteral("USD"));
        } else {
            QCOMPARE(comboTexts(f.window.portfolioCombo), (QStringList{"<b>Zeta</b>", "Main"}));
            QCOMPARE(f.window.activePortfolio, QStringLiteral("<b>Zeta</b>"));
        }
    }

    void addsASymbolTheWatchlistLacks()
    {
        Fixture f;
        QVERIFY(f.window.findSymbolRow("MSFT") < 0);
        // The request log is created and the server's record cleared before the click. Only
        // requests caused by this add are then counted.
        const QuoteRequestLog log(f.window);
        f.services.server().clearRequests();
        DialogScript script;
        // " msft " is trimmed and upper-cased to MSFT. The quantity box spans -1e12 to 1e12, so a
        // short position can be entered. The price box presets 0 because no quote for MSFT exists
        // yet.
        script.text(" msft ").number(3).number(410.25);
        Fixture::run(script, [&]() { f.window.portfolioAddPositionButton->click(); });
        QCOMPARE(script.seen.at(0).title, QStringLiteral("Add position"));
        QCOMPARE(script.seen.at(1).title, QStringLiteral("Position quantity"));
        QCOMPARE(script.seen.at(1).preset, QStringLiteral("0.00000000"));
        QCOMPARE(script.seen.at(1).minimum, -1e12);
        QCOMPARE(script.seen.at(1).maximum, 1e12);
        QCOMPARE(script.seen.at(2).title, QStringLiteral("Average price"));
        QCOMPARE(script.seen.at(2).preset, QStringLiteral("0.00000000")); // no price known yet
        QCOMPARE(script.seen.at(2).maximum, 1e15);

        // A new position is appended after the two loaded ones, in stored order.
        QCOMPARE(columnTexts(f.window.positionsTable, 0), (QStringList{"PETR4.SA", "AAPL", "MSFT"}));
        const int row = f.window.findSymbolRow("MSFT");
        QVERIFY(row >= 0);
        // Added as "pending", and its quote request is under way at once.
        QCOMPARE(f.window.quoteTable->item(row, QuoteColumnStatus)->text(), QStringLiteral("loading"));
        // The symbol joins the watchlist table without becoming its current row, and is written to
        // the default watchlist file.
        QVERIFY(f.window.quoteTable->currentRow() != row);
        QVERIFY(TempHome::readFile(f.home.appConfigDir() + "/watchlists/default.json").contains("MSFT"));
        QVERIFY(log.count("MSFT") >= 1);
        const auto askedForMsft = [&]() {
            for (const RecordedRequest &request : f.services.server().requests()) {
                if (request.rawTarget.contains("MSFT"))
                    return true;
            }
            return false;
        };
        // The loopback server receives the request asynchronously, so it is polled for up to five
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(askedForMsft(), 5000);
        const QJsonArray saved =
            f.savedPortfolios().value("items").toArray().at(0).toObject().value("positions").toArray();
        QCOMPARE(saved.last().toObject().value("average_price").toDouble(), 410.25);
    }

    void addingAHeldSymbolReplacesItsPosition()
    {
        Fixture f;
        // A quote of 170 is given, yet the price dialog below presets 150. For a held symbol, the
        // average price of the position comes before the last price.
        f.window.updateQuoteRow("AAPL", 170.0, 1.0, "test", "1 ms", "ok");
        // processEvents lets that deferred refresh run before the dialogs open.
        QCoreApplication::processEvents(); // a quote refreshes the portfolio once per turn
        f.window.quoteTable->setCurrentCell(f.window.findSymbolRow("AAPL"), 0);
        const int watchlistRows = f.window.quoteTable->rowCount();
        DialogScript script;
        script.text("AAPL").number(12).number(155);
        Fixture::run(script, [&]() { f.window.addPortfolioPosition(); });
        QCOMPARE(script.seen.at(0).preset, QStringLiteral("AAPL")); // the quote table's symbol
        QCOMPARE(script.seen.at(1).preset, QStringLiteral("10.00000000"));
        QCOMPARE(script.seen.at(2).preset, QStringLiteral("150.00000000"));
        // Still two positions: AAPL is replaced in place at index 1 with 12 at 155, not appended.
        // The watchlist row count is unchanged, since the symbol was already there.
        QCOMPARE(f.window.activePositions().size(), 2);
        QCOMPARE(f.window.activePositions().at(1), (PortfolioPosition{"AAPL", 12, 155}));
        QCOMPARE(f.window.quoteTable->rowCount(), watchlistRows);
    }

    // The price the quote cell stores, not the 4 or 2 decimals it shows.
    void aNewPositionStartsAtTheLastPrice_data()
    {
        QTest::addColumn<double>("last");
        QTest::addColumn<QString>("preset");
        // Each preset is the stored double written with eight decimals. For example, 0.0000123
        // becomes "0.00001230" and 1234.5678 becomes "1234.56780000", whatever the quote cell
        // shows.
        QTest::newRow("as shown") << 880.5 << "880.50000000";
        QTest::newRow("more decimals than shown") << 0.123456 << "0.12345600";
        QTest::newRow("a price that shows as zero") << 0.0000123 << "0.00001230";
        QTest::newRow("two decimals from 1000 up") << 1234.5678 << "1234.56780000";
    }

    void aNewPositionStartsAtTheLastPrice()
    {
        QFETCH(double, last);
        QFETCH(QString, preset);
        Fixture f;
        f.window.updateQuoteRow("NVDA", last, 1.0, "test", "1 ms", "ok");
        QCoreApplication::processEvents(); // a quote refreshes the portfolio once per turn
        DialogScript script;
        // "nvda" is upper-cased to match the NVDA quote. The script cancels the price dialog after
        // reading its preset.
        script.text("nvda").number(1).cancel();
        Fixture::run(script, [&]() { f.window.addPortfolioPosition(); });
        QCOMPARE(script.seen.at(2).preset, preset);
        QCOMPARE(f.window.indexOfPosition("NVDA"), -1); // cancelled at the price: nothing stored
    }

    // Numbers typed key by key into the portfolio's dialogs: a comma is the decimal point, in either
    // locale, and what is saved is what was written. "0,14523" was once saved as 14523.
    void numbersTypedWithACommaAreSavedAsWritten_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<double>("savedQuantity");
        QTest::addColumn<double>("savedPrice");
        // Every row is repeated under the C and pt_BR system locales, because the reading must not
        // depend on the machine's locale.
        for (const char *locale : {"C", "pt_BR"}) {
            const QString name = QString::fromLatin1(locale);
            QTest::newRow(qPrintable(name + ", a coin to five decimals")) << name << "1000"
                                                                          << "0,14523" << 1000.0 << 0.14523;
            QTest::newRow(qPrintable(name + ", a part of a coin")) << name << "0,5"
                                                                   << "104532,18" << 0.5 << 104532.18;
            QTest::newRow(qPrintable(name + ", with points")) << name << "1.5"
                                                              << "36.71" << 1.5 << 36.71;
            // A negative quantity with a comma decimal, -2,25, is stored as -2.25, a short
            // position.
            QTest::newRow(qPrintable(name + ", a short position")) << name << "-2,25"
                                                                   << "20,5" << -2.25 << 20.5;
        }
    }

    void numbersTypedWithACommaAreSavedAsWritten()
    {
        QFETCH(QString, locale);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(double, savedQuantity);
        QFETCH(double, savedPrice);
        // DefaultLocale is constructed before the Fixture, so the window is built under that
        // locale.
        DefaultLocale system(locale);
        Fixture f;
        DialogScript script;
        // Symbol, then the quantity, then the average price, each typed key by key rather than set
        // as a number.
        script.text("DOGEUSDT").typed(quantity).typed(price);
        Fixture::run(script, [&]() { f.window.portfolioAddPositionButton->click(); });
        const QJsonObject saved = f.savedPortfolios()
                                      .value("items")
                                      .toArray()
                                      .at(0)
                                      .toObject()
                                      .value("positions")
                                      .toArray()
                                      .last()
                                      .toObject();
        QCOMPARE(saved.value("symbol").toString(), QStringLiteral("DOGEUSDT"));
        QCOMPARE(saved.value("quantity").toDouble(), savedQuantity);
        QCOMPARE(saved.value("average_price").toDouble(), savedPrice);

        // And edited the same way.
        DialogScript edit;
        edit.typed(QStringLiteral("3,75")).typed(QStringLiteral("0,1452"));
        // Editing a position asks for quantity, then price, with no symbol dialog. The row is
        // found by symbol, since the appended DOGEUSDT is not at a fixed row.
        Fixture::run(edit, [&]() { f.window.editPositionRow(rowOf(f.window.positionsTable, "DOGEUSDT")); });
        QCOMPARE(f.window.activePositions().last(), (PortfolioPosition{"DOGEUSDT", 3.75, 0.1452}));
    }

    // An average price typed with more decimals than four is shown in the positions table with all of
    // them, up to eight, when the position is added and when it is edited.
    void aTypedAveragePriceIsShownWhole_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        for (const char *locale : {"C", "pt_BR"}) {
            const QString name = QString::fromLatin1(locale);
            QTest::newRow(qPrintable(name + ", five decimals below 1"))
                << name << "DOGEUSDT" << "0,14523" << "0.14523";
            QTest::newRow(qPrintable(name + ", eight decimals above 1000"))
                << name << "BTCUSDT" << "104532,12345678" << "104532.12345678";
            QTest::newRow(qPrintable(name + ", fewer decimals than four"))
                << name << "MSFT" << "410,5" << "410.5000";
        }
    }

    void aTypedAveragePriceIsShownWhole()
    {
        QFETCH(QString, locale);
        QFETCH(QString, symbol);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        DefaultLocale system(locale);
        Fixture f;
        DialogScript script;
        script.text(symbol).typed("2").typed(typed);
        Fixture::run(script, [&]() { f.window.portfolioAddPositionButton->click(); });
        // A missing row or item yields an empty string, so the comparison fails instead of
        // dereferencing null.
        const auto average = [&f, &symbol]() {
            const QTableWidgetItem *item = f.window.positionsTable->item(rowOf(f.window.positionsTable, symbol), 2);
            return item ? item->text() : QString();
        };
        QCOMPARE(average(), shown);

        DialogScript edit;
        // The edit types quantity "3" and then the same price, so the table must show the price
        // whole again after the edit.
        edit.typed("3").typed(typed);
        Fixture::run(edit, [&]() { f.window.editPositionRow(rowOf(f.window.positionsTable, symbol)); });
        QCOMPARE(average(), shown);
    }

    void aCashFlowTypedWithACommaIsSavedAsWritten_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("amount");
        for (const char *locale : {"C", "pt_BR"}) {
            const QString name = QString::fromLatin1(locale);
            QTest::newRow(qPrintable(name + ", cash flow")) << name << "cash"
                                                            << "1000,50" << 1000.5;
            QTest::newRow(qPrintable(name + ", withdrawal")) << name << "cash"
                                                             << "-1000,5" << -1000.5;
            QTest::newRow(qPrintable(name + ", with a point")) << name << "cash"
                                                               << "1000.50" << 1000.5;
            QTest::newRow(qPrintable(name + ", dividend")) << name << "dividend"
                                                           << "12,34" << 12.34;
            // The amount keeps two decimals, so separators are read by that limit. "1.234,56"
            // becomes 1234.56 and "-1,234.5" becomes -1234.5, in either locale.
            QTest::newRow(qPrintable(name + ", cash flow in thousands")) << name << "cash"
                                                                         << "1.234,56" << 1234.56;
            QTest::newRow(qPrintable(name + ", withdrawal in thousands")) << name << "cash"
                                                                          << "-1,234.5" << -1234.5;
            QTest::newRow(qPrintable(name + ", dividend in thousands")) << name << "dividend"
                                                                        << "1.234,00" << 1234.0;
        }
    }

    void aCashFlowTypedWithACommaIsSavedAsWritten()
    {
        QFETCH(QString, locale);
        QFETCH(QString, type);
        QFETCH(QString, typed);
        QFETCH(double, amount);
        DefaultLocale system(locale);
        Fixture f;
        DialogScript script;
        // Only a dividend asks for its symbol first. Both then take the amount, the currency BRL
        // and an empty note.
        if (type == QLatin1String("dividend"))
            script.text("VALE3");
        script.typed(typed).text("BRL").text("");
        Fixture::run(script, [&]() { f.window.addPortfolioCashFlow(type); });
        const QJsonArray saved =
            f.savedPortfolios().value("items").toArray().at(0).toObject().value("transactions").toArray();
        // Three: kStart's two transactions plus this one.
        QCOMPARE(saved.size(), 3);
        QCOMPARE(saved.last().toObject().value("amount").toDouble(), amount);
    }

    // Types `typed` into the quantity and the average price of a new position: each dialog waits, and
    // nothing is stored.
    static void positionDialogsWait(const QString &typed, const QString &language = QString())
    {
        Fixture f(language);
        const QList<PortfolioPosition> positions = f.window.activePositions();
        DialogScript quantity;
        // The first add types `typed` as the quantity and cancels it. The second gives 10 as the
        // quantity and cancels at the price, so each dialog is tried on its own.
        quantity.text("DOGEUSDT").typedAndCancelled(typed);
        Fixture::run(quantity, [&]() { f.window.addPortfolioPosition(); });
        DialogScript price;
        price.text("DOGEUSDT").typed("10").typedAndCancelled(typed);
        Fixture::run(price, [&]() { f.window.addPortfolioPosition(); });
        // Each script records whether its typed dialog waited. Joined, the two lists must be
        // exactly two trues.
        QCOMPARE(quantity.waited + price.waited, (QList<bool>{true, true}));
        QCOMPARE(f.window.activePositions(), positions);
    }

    // Types `typed` into the quantity and the average price of a new position and into the amount of a
    // cash flow of `type` ("cash" or "dividend"): each dialog waits, and nothing is stored. With `stored`
    // a number, the amount's dialog takes that number instead, and the cash flow is stored.
    static void everyDialogWaits(const QString &typed, const QString &type,
                                 double stored = std::numeric_limits<double>::quiet_NaN(),
                                 const QString &language = QString())
    {
        // A NaN cannot be compared with ==, so isnan picks the branch where the amount is taken.
        if (!std::isnan(stored)) {
            positionDialogsWait(typed, language);
            // A fresh window, so that the attempts made by positionDialogsWait cannot affect the
            // transaction count below.
            Fixture f(language);
            DialogScript taken;
            if (type == QLatin1String("dividend"))
                taken.text("VALE3");
            // Left with Return, so that a dialog that goes on waiting is closed and stores nothing.
            taken.typedAndLeft(typed, Leaving::Return).text("BRL").text("");
            Fixture::run(taken, [&]() { f.window.addPortfolioCashFlow(type); });
            // Three transactions: the two loaded ones plus the one taken, whose amount must equal
            // `stored` exactly.
            QCOMPARE(f.window.portfolioTransactions.value("Main").size(), 3);
            QCOMPARE(f.window.portfolioTransactions.value("Main").last().amount, stored);
            return;
        }
        Fixture f(language);
        const QList<PortfolioPosition> positions = f.window.activePositions();
        DialogScript quantity;
        quantity.text("DOGEUSDT").typedAndCancelled(typed);
        Fixture::run(quantity, [&]() { f.window.addPortfolioPosition(); });
        DialogScript price;
        price.text("DOGEUSDT").typed("10").typedAndCancelled(typed);
        Fixture::run(price, [&]() { f.window.addPortfolioPosition(); });
        DialogScript amount;
        if (type == QLatin1String("dividend"))
            amount.text("VALE3");
        amount.typedAndCancelled(typed);
        Fixture::run(amount, [&]() { f.window.addPortfolioCashFlow(type); });
        // Three attempts, three waits. Positions and the two loaded transactions stay untouched.
        QCOMPARE(quantity.waited + price.waited + amount.waited, (QList<bool>{true, true, true}));
        QCOMPARE(f.window.activePositions(), positions);
        QCOMPARE(f.window.portfolioTransactions.value("Main").size(), 2);
    }

    // Two decimal points are no number: every dialog of the portfolio waits, and nothing is stored.
    void twoPointsAreNoNumber_data() { addTwoPointRows(); }

    // Rows come from addTwoPointRows and carry a locale and a typed text. Every row expects all
    // three dialogs to wait.
    void twoPointsAreNoNumber()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        DefaultLocale system(locale);
        everyDialogWaits(typed, QStringLiteral("cash"));
    }

    // A text no box can take exactly as written, or read two ways that both fit a box with no last price
    // to tell them apart, is no number either: every dialog of the portfolio waits, and nothing is
    // stored. "1.234" was once stored as a dividend of 1.23, and "25,000" as a quantity of 25. A dividend
    // keeps two decimals, so "1.234" can only be 1234 there, and is stored as such in a Portuguese window;
    // in an English one a point separates no thousands, and it is a decimal too many. The quantity and
    // the price, of eight decimals, still wait.
    void textsTakenNoWayWait_data()
    {
        const double none = std::numeric_limits<double>::quiet_NaN();
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("dividend"); // NaN: waits too
        for (const char *locale : {"C", "pt_BR"}) {
            for (const char *language : {"en", "pt_BR"}) {
                const bool english = QLatin1String(language) == QLatin1String("en");
                // Trace: "1.234" in a Portuguese window reads the point as a thousands separator,
                // giving 1234 as a dividend. In English it is three decimals, NaN, so it waits.
                // "25,000", "1e5", "1 234,56" and "0,123456789" wait in every combination. System
                // locale and window language are crossed, giving 24 rows.
                for (const auto &[typed, dividend] :
                     QList<QPair<const char *, double>>{{"1.234", english ? none : 1234.0},
                                                        {"25,000", none},
                                                        {"12.346", english ? none : 12346.0},
                                                        {"1e5", none},
                                                        {"1 234,56", none},
                                                        {"0,123456789", none}}) {
                    QTest::addRow("%s, %s, %s", locale, language, typed)
                        << QString::fromLatin1(locale) << QString::fromLatin1(language)
                        << QString::fromLatin1(typed) << dividend;
                }
            }
        }
    }

    void textsTakenNoWayWait()
    {
        QFETCH(QString, locale);
        QFETCH(QString, language);
        QFETCH(QString, typed);
        QFETCH(double, dividend);
        DefaultLocale system(locale);
        // The dividend value is passed as `stored`. NaN means the amount dialog must wait too; a
        // number means it is stored.
        everyDialogWaits(typed, QStringLiteral("dividend"), dividend, language);
    }

    // A dividend's net amount and a cash flow's amount keep two decimals: "85.123" or "85,123" can only be
    // 85123 there, which is taken as a plain number is where the window's language separates thousands
    // that way (a comma in English, a point in Portuguese), however the edit ends, with no question beside
    // the box. Where the language reads the separator as its decimal point, the text is a decimal too
    // many, and the dialog says so and waits: a Brazilian's "85,123" was once stored as 85123. "85.120"
    // fits both ways (85120 or 85.12) and is asked about.
    void aDividendReadTwoWaysTakesTheReadingThatFits_data()
    {
        const double none = std::numeric_limits<double>::quiet_NaN();
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("leaving");
        QTest::addColumn<double>("amount"); // NaN: asked or refused, and nothing stored
        QTest::addColumn<QString>("reason");
        for (const char *type : {"dividend", "cash"}) {
            for (const char *language : {"en", "pt_BR"}) {
                const bool english = QLatin1String(language) == QLatin1String("en");
                const QString tooMany = english ? QStringLiteral("At most 2 decimals")
                                                : QStringLiteral("No máximo 2 casas decimais");
                for (Leaving way : {Leaving::Return, Leaving::Tab}) {
                    // Builds a named row and returns it, so each call below appends the expected
                    // amount and reason.
                    const auto row = [&](const char *typed) -> QTestData & {
                        return QTest::addRow("%s, %s, %s, %s", type, language, typed, leavingName(way))
                               << QString::fromLatin1(type) << QString::fromLatin1(language)
                               << QString::fromLatin1(typed) << int(way);
                    };
                    // Trace: in English, "85.123" reads the point as decimal, three decimals
                    // against a limit of two, so it is refused with the reason. In Portuguese the
                    // point separates thousands, giving 85123. "85,123" is the mirror case.
                    row("85.123") << (english ? none : 85123.0) << (english ? tooMany : QString());
                    row("85,123") << (english ? 85123.0 : none) << (english ? QString() : tooMany);
                    row("1,255") << (english ? 1255.0 : none) << (english ? QString() : tooMany);
                    row("85.120") << none
                                  << (english ? QStringLiteral("85120 or 85.12?")
                                              : QStringLiteral("85120 ou 85,12?"));
                }
            }
        }
    }

    void aDividendReadTwoWaysTakesTheReadingThatFits()
    {
        QFETCH(QString, type);
        QFETCH(QString, language);
        QFETCH(QString, typed);
        QFETCH(int, leaving);
        QFETCH(double, amount);
        QFETCH(QString, reason);
        // A NaN amount means the dialog must refuse or ask, and store nothing.
        const bool taken = !std::isnan(amount);
        const bool dividend = type == QLatin1String("dividend");
        Fixture f;
        f.window.setLanguage(language);
        DialogScript script;
        if (dividend)
            script.text("VALE3");
        script.typedAndLeft(typed, Leaving(leaving));
        // Currency and note are scripted only when the amount is taken, since otherwise those
        // dialogs never open.
        if (taken)
            script.text("BRL").text("");
        Fixture::run(script, [&]() {
            (dividend ? f.window.portfolioDividendButton : f.window.portfolioCashFlowButton)->click();
        });
        const bool english = language == QLatin1String("en");
        // The amount dialog is the second for a dividend, after the symbol, and the first for a
        // cash flow. Its label is checked in the chosen language.
        QCOMPARE(script.seen.at(dividend ? 1 : 0).label,
                 dividend ? (english ? QStringLiteral("Net amount") : QString::fromUtf8("Valor líquido"))
                          : (english ? QStringLiteral("Amount (negative for withdrawal)")
                                     : QStringLiteral("Valor (negativo para retirada)")));
        QCOMPARE(script.left.size(), 1);
        const LeftBox &left = script.left.first();
        QCOMPARE(left.reason, reason);
        const QList<PortfolioTransaction> transactions = f.window.portfolioTransactions.value("Main");
        if (!taken) {
            // When refused, the box still shows exactly what was typed, the dialog stays open with
            // OK off, and the count stays at two.
            QCOMPARE(left.shown, typed);
            QVERIFY(left.open);
            QVERIFY(!left.okOn);
            QCOMPARE(transactions.size(), 2);
            return;
        }
        // Return takes it at once; after Tab, OK is on and takes it.
        QCOMPARE(left.open, Leaving(leaving) == Leaving::Tab);
        QVERIFY(left.okOn);
        QCOMPARE(transactions.size(), 3);
        QCOMPARE(transactions.last().type, type);
        QCOMPARE(transactions.last().amount, amount);
        const QJsonArray saved =
            f.savedPortfolios().value("items").toArray().at(0).toObject().value("transactions").toArray();
        QCOMPARE(saved.last().toObject().value("amount").toDouble(), amount);
    }

    // A cash flow's dialog grows to show why it waits, and gives the room back once a number is typed in
    // its place: no gap is left below OK and Cancel.
    void aCashFlowDialogGivesBackTheRoomOfItsReason_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("reason");
        QTest::newRow("en") << "en"
                            << "85.123"
                            << "At most 2 decimals";
        QTest::newRow("pt_BR") << "pt_BR"
                               << "85,123"
                               << "No máximo 2 casas decimais";
    }

    void aCashFlowDialogGivesBackTheRoomOfItsReason()
    {
        QFETCH(QString, language);
        QFETCH(QString, refused);
        QFETCH(QString, reason);
        Fixture f(language);
        ReasonCameAndWent seen;
        // The callback runs for the next dialog to open. It types the refused text so the reason
        // appears, replaces it with "85,12" so the reason goes, and then rejects the dialog.
        NextWidget<QDialog> dialog([&](QDialog *open) {
            if (QAbstractSpinBox *box = numberDialogBox(open))
                seen = letAReasonComeAndGo(open, box, refused, QStringLiteral("85,12"));
            open->reject();
        });
        f.window.portfolioCashFlowButton->click();
        QVERIFY(dialog.seen);
        compareRoomGivenBack(seen, reason);
        // compareRoomGivenBack's own failures return only from that helper. This check stops the
        // test before the count is compared.
        if (QTest::currentTestFailed())
            return;
        // Rejecting the dialog must store nothing, so the two loaded transactions remain.
        QCOMPARE(f.window.portfolioTransactions.value("Main").size(), 2);
    }

    // However the edit of a position's quantity or average price ends, a text that is no number stays as
    // typed and OK waits: the position stays as it was. A number is stored and saved.
    void leavingAnEditedPosition_data()
    {
        const double none = std::numeric_limits<double>::quiet_NaN();
        const QList<Leaving> ways{Leaving::Tab, Leaving::Backtab, Leaving::OtherWindow, Leaving::Return,
                                  Leaving::Enter};
        QTest::addColumn<bool>("price"); // the average price's dialog, else the quantity's
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("leaving");
        QTest::addColumn<double>("value");
        for (bool price : {false, true}) {
            for (const char *locale : {"C", "pt_BR"}) {
                // Traces: "1.234,56" reads as 1234.56 and "0,5" as 0.5. "5,000" is NaN because,
                // with eight decimals allowed, both 5000 and 5 fit. "1e5" and "1,2,3" are no
                // numbers. Two dialogs, two locales, five texts and five ways of leaving make 100
                // rows.
                for (const auto &[typed, value] : QList<QPair<QString, double>>{{"1.234,56", 1234.56},
                                                                                {"5,000", none},
                                                                                {"1e5", none},
                                                                                {"1,2,3", none},
                                                                                {"0,5", 0.5}}) {
                    for (Leaving way : ways)
                        QTest::addRow("%s, %s, %s, %s", price ? "average price" : "quantity", locale,
                                      qPrintable(typed), leavingName(way))
                            << price << QString::fromLatin1(locale) << typed << int(way) << value;
                }
            }
        }
    }

    void leavingAnEditedPosition()
    {
        QFETCH(bool, price);
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(int, leaving);
        QFETCH(double, value);
        const Leaving way = Leaving(leaving);
        const bool number = !std::isnan(value);
        DefaultLocale system(locale);
        Fixture f;
        const PortfolioPosition before{"AAPL", 10, 150};
        QCOMPARE(f.window.activePositions().at(1), before);
        DialogScript script;
        if (price)
            script.number(10);
        script.typedAndLeft(typed, way);
        if (!price)
            script.number(150); // the average price's dialog, which opens only once a quantity is taken
        // Called directly instead of through Fixture::run. When a quantity is refused, the
        // scripted 150 is never used, and finished() would wrongly fail.
        f.window.editPositionRow(rowOf(f.window.positionsTable, "AAPL"));
        QVERIFY2(!script.failed(), qPrintable(script.why()));
        // Dialogs seen: two when the price is edited, two when a quantity is taken, and one when a
        // quantity is refused.
        QCOMPARE(script.seen.size(), price || number ? 2 : 1);
        QCOMPARE(script.left.size(), 1);
        const LeftBox &left = script.left.first();
        // Return and Enter accept the dialog. The other ways only move focus, so the box must have
        // lost focus with nothing selected.
        const bool byEnter = way == Leaving::Return || way == Leaving::Enter;
        if (!byEnter)
            QVERIFY(left.focusLeft);
        if (!byEnter) // nothing stays selected in a box left
            QVERIFY(!left.selected);
        if (number) {
            QCOMPARE(left.open, !byEnter);
            // Example: quantity "0,5" leaves AAPL at 0.5 with an average price of 150. Price
            // "1.234,56" leaves it at quantity 10 with a price of 1234.56.
            const PortfolioPosition after{"AAPL", price ? 10 : value, price ? value : 150};
            QCOMPARE(f.window.activePositions().at(1), after);
            const QJsonObject saved = f.savedPortfolios()
                                          .value("items")
                                          .toArray()
                                          .at(0)
                                          .toObject()
                                          .value("positions")
                                          .toArray()
                                          .at(1)
                                          .toObject();
            QCOMPARE(saved.value(price ? "average_price" : "quantity").toDouble(), value);
            return;
        }
        // A refused text keeps the dialog open with OK off and the text as typed, and the position
        // stays unchanged.
        QVERIFY(left.open);
        QVERIFY(!left.okOn);
        QCOMPARE(left.shown, typed);
        QCOMPARE(f.window.activePositions().at(1), before);
    }

    void recordsACashFlow()
    {
        Fixture f;
        DialogScript script;
        // -250 is a withdrawal. A note of only spaces is trimmed to empty.
        script.number(-250).text("BRL").text("   ");
        Fixture::run(script, [&]() { f.window.portfolioCashFlowButton->click(); });
        QCOMPARE(script.seen.at(0).title, QStringLiteral("Add cash flow"));
        QCOMPARE(script.seen.at(0).label, QStringLiteral("Amount (negative for withdrawal)"));
        // The amount box allows two decimals. The currency list offers BRL and USD and presets
        // BRL, even though the portfolio's base is USD.
        QCOMPARE(script.seen.at(0).decimals, 2);
        QCOMPARE(script.seen.at(1).items, (QStringList{"BRL", "USD"}));
        QCOMPARE(script.seen.at(1).preset, QStringLiteral("BRL"));
        QCOMPARE(script.seen.at(2).label, QStringLiteral("Optional note"));
        const PortfolioTransaction added = f.window.portfolioTransactions.value("Main").last();
        QCOMPARE(added.type, QStringLiteral("cash"));
        QCOMPARE(added.amount, -250.0);
        QCOMPARE(added.note, QString());
        QCOMPARE(added.symbol, QString());
        QVERIFY(QDateTime::fromString(added.timestamp, Qt::ISODate).isValid());
        // The 19 characters are an ISO date and time to the second, with no fraction and no zone.
        QCOMPARE(added.timestamp.size(), 19);
        // The new transaction fills row 2 of the transactions table. Its amount shows two
        // decimals, in the color given to negative amounts.
        QCOMPARE(f.window.transactionsTable->item(2, 3)->text(), QStringLiteral("-250.00"));
        QCOMPARE(f.window.transactionsTable->item(2, 3)->foreground().color(), QColor("#f45d5d"));
        QCOMPARE(f.savedPortfolios()
                     .value("items")
                     .toArray()
                     .at(0)
                     .toObject()
                     .value("transactions")
                     .toArray()
                     .size(),
                 3);
    }

    // A zero amount ends the flow at once: no currency or note dialog opens, and nothing is added.
    void aZeroAmountCreatesNothing()
    {
        Fixture f;
        DialogScript script;
        script.number(0);
        Fixture::run(script, [&]() { f.window.addPortfolioCashFlow("cash"); });
        QCOMPARE(script.seen.size(), 1); // no currency or note asked
        QCOMPARE(f.window.portfolioTransactions.value("Main").size(), 2);
    }

    void recordsADividend()
    {
        Fixture f;
        // The quote table's current row, PETR4.SA, becomes the symbol dialog's preset.
        f.window.quoteTable->setCurrentCell(f.window.findSymbolRow("PETR4.SA"), 0);
        DialogScript script;
        script.text("vale3").number(12.34).text("USD").text("  jcp  ");
        Fixture::run(script, [&]() { f.window.portfolioDividendButton->click(); });
        QCOMPARE(script.seen.at(0).title, QStringLiteral("Add dividend"));
        QCOMPARE(script.seen.at(0).preset, QStringLiteral("PETR4.SA"));
        QCOMPARE(script.seen.at(1).label, QStringLiteral("Net amount"));
        const PortfolioTransaction added = f.window.portfolioTransactions.value("Main").last();
        QCOMPARE(added.type, QStringLiteral("dividend"));
        // "vale3" is upper-cased and given the ".SA" suffix. The chosen USD and the trimmed note
        // "jcp" are stored as given.
        QCOMPARE(added.symbol, QStringLiteral("VALE3.SA"));
        QCOMPARE(added.amount, 12.34);
        QCOMPARE(added.currency, QStringLiteral("USD"));
        QCOMPARE(added.note, QStringLiteral("jcp"));
    }

    void editsAPosition()
    {
        Fixture f;
        DialogScript script;
        script.number(7).number(33.5);
        Fixture::run(script, [&]() { f.window.editPositionRow(rowOf(f.window.positionsTable, "AAPL")); });
        QCOMPARE(script.seen.at(0).title, QStringLiteral("Edit quantity"));
        // The quantity preset is the held 10 written with eight decimals.
        QCOMPARE(script.seen.at(0).preset, QStringLiteral("10.00000000"));
        QCOMPARE(script.seen.at(1).title, QStringLiteral("Edit average price"));
        QCOMPARE(f.window.activePositions().at(1), (PortfolioPosition{"AAPL", 7, 33.5}));

        DialogScript cancelled;
        // Cancelling the price dialog also discards the quantity of 99 already answered; the
        // position keeps 7 at 33.5.
        cancelled.number(99).cancel();
        Fixture::run(cancelled, [&]() { f.window.editPositionRow(rowOf(f.window.positionsTable, "AAPL")); });
        QCOMPARE(f.window.activePositions().at(1), (PortfolioPosition{"AAPL", 7, 33.5}));
    }

    // The average price steps as every price box does: below 1 by one unit of its last shown digit,
    // so a coin below a cent keeps its price, and from 1 up by 1; whether the position is added again
    // or edited.
    void averagePriceStepsFromItsOwnDigits_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<double>("average");
        QTest::addColumn<int>("key");
        QTest::addColumn<double>("stepped");
        // Traces: 0.0000125 shows eight decimals, so one step is 0.00000001 and Up gives
        // 0.00001251. 0.5 shows four decimals, so Down gives 0.4999. 150 steps by 1 to 151.
        QTest::newRow("edited below a cent, up") << true << 0.0000125 << int(Qt::Key_Up) << 0.00001251;
        QTest::newRow("edited below a cent, down") << true << 0.0000125 << int(Qt::Key_Down) << 0.00001249;
        QTest::newRow("edited equity, up") << true << 150.0 << int(Qt::Key_Up) << 151.0;
        QTest::newRow("added again below a cent, up") << false << 0.0000125 << int(Qt::Key_Up) << 0.00001251;
        QTest::newRow("added again below 1, down") << false << 0.5 << int(Qt::Key_Down) << 0.4999;
        // Down from 1 goes to the prices below it, never to 0.
        QTest::newRow("edited at 1, down") << true << 1.0 << int(Qt::Key_Down) << 0.9999;
        QTest::newRow("added again at 1, down") << false << 1.0 << int(Qt::Key_Down) << 0.9999;
    }

    void averagePriceStepsFromItsOwnDigits()
    {
        QFETCH(bool, edit);
        QFETCH(double, average);
        QFETCH(int, key);
        QFETCH(double, stepped);
        Fixture f;
        // AAPL's stored price is changed directly, then the table is refreshed, so the dialog
        // presets the new price.
        f.window.portfolioPositions["Main"][1].averagePrice = average; // AAPL
        f.window.refreshPortfolio();
        DialogScript script;
        // Adding the held symbol again needs the symbol dialog first. Editing opens straight at
        // the quantity.
        if (!edit)
            script.text("AAPL");
        // The quantity of 10 is unchanged, so the stepped price is the only difference checked.
        script.number(10).stepped(Qt::Key(key));
        Fixture::run(script, [&]() {
            if (edit)
                f.window.editPositionRow(rowOf(f.window.positionsTable, "AAPL"));
            else
                f.window.portfolioAddPositionButton->click();
        });
        QCOMPARE(f.window.activePositions().at(1), (PortfolioPosition{"AAPL", 10, stepped}));
    }

    // An average price typed key by key over the selected text is the price stored and saved, whether
    // the position is added or edited, each accepted with OK.
    void aTypedAveragePriceIsStored_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("price");
        // Two modes times six prices make twelve rows. They include two sub-cent prices of
        // different digits and one above 100000.
        const QList<std::pair<QString, double>> prices{{"0.0000125", 0.0000125}, {"0.0000123", 0.0000123},
                                                       {"36.71", 36.71},         {"1.25", 1.25},
                                                       {"104532.18", 104532.18}, {"0.5", 0.5}};
        for (bool edit : {false, true}) {
            for (const auto &[typed, price] : prices)
                QTest::addRow("%s %s", edit ? "edited" : "added", qPrintable(typed))
                    << edit << typed << price;
        }
    }

    void aTypedAveragePriceIsStored()
    {
        QFETCH(bool, edit);
        QFETCH(QString, typed);
        QFETCH(double, price);
        Fixture f;
        // The coin is appended, so it is last both in memory and in the saved file. Its stored
        // sub-cent price is what gets typed over.
        f.window.portfolioPositions["Main"].append({"SHIBUSDT", 1000000, 0.00001234});
        f.window.refreshPortfolio();
        DialogScript script;
        if (!edit)
            script.text("SHIBUSDT");
        script.number(1000000).typed(typed);
        Fixture::run(script, [&]() {
            if (edit)
                f.window.editPositionRow(rowOf(f.window.positionsTable, "SHIBUSDT"));
            else
                f.window.portfolioAddPositionButton->click();
        });
        QCOMPARE(f.window.activePositions().last(), (PortfolioPosition{"SHIBUSDT", 1000000, price}));
        const QJsonArray saved =
            f.savedPortfolios().value("items").toArray().at(0).toObject().value("positions").toArray();
        QCOMPARE(saved.last().toObject().value("symbol").toString(), QStringLiteral("SHIBUSDT"));
        QCOMPARE(saved.last().toObject().value("average_price").toDouble(), price);
    }

    void removesTheSelectedPositionAfterQuotesMoveItsRow_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QList<PortfolioPosition>>("left");
        // PETR4.SA passes AAPL's price: the two rows swap.
        QTest::newRow("selected row moves up")
            << QStringLiteral("AAPL") << QList<PortfolioPosition>{{"PETR4.SA", 100, 20}};
        QTest::newRow("selected row moves down")
            << QStringLiteral("PETR4.SA") << QList<PortfolioPosition>{{"AAPL", 10, 150}};
    }

    // Quotes rebuild the table under the selection (throttled, so the rebuild is called here directly):
    // Remove must still take the position the user selected, not the one now on its old row.
    void removesTheSelectedPositionAfterQuotesMoveItsRow()
    {
        QFETCH(QString, selected);
        QFETCH(QList<PortfolioPosition>, left);
        Fixture f;
        // Column 3 is the last price. The window keeps this sort through its rebuilds.
        f.window.positionsTable->sortItems(3, Qt::AscendingOrder); // by last price
        f.window.updateQuoteRow("PETR4.SA", 20.0, 0.5, "test", "1 ms", "ok");
        f.window.updateQuoteRow("AAPL", 30.0, 0.5, "test", "1 ms", "ok");
        // Quote refreshes are deferred, so the rebuild is forced here for each step.
        f.window.refreshPortfolio();
        const int before = rowOf(f.window.positionsTable, selected);
        f.window.positionsTable->setCurrentCell(before, 0);
        f.window.updateQuoteRow("PETR4.SA", 40.0, 0.5, "test", "1 ms", "ok");
        f.window.refreshPortfolio();
        // This guards the premise: if the row did not move, the check below would prove nothing.
        QVERIFY2(rowOf(f.window.positionsTable, selected) != before, "the quote did not move the row");
        f.window.portfolioRemoveButton->click();
        QCOMPARE(f.window.activePositions(), left);
    }

    void editsTheRowItWasOpenedForAfterARebuild()
    {
        Fixture f;
        // The row index is taken before the edit opens. Only that index is passed to
        // editPositionRow.
        const int row = rowOf(f.window.positionsTable, "AAPL");
        // Quotes keep rebuilding the table while the dialogs are open.
        const auto quotes = f.streamQuotes("PETR4.SA");
        DialogScript script;
        // Meanwhile a position is put in front and the table rebuilt: the row index now shows another.
        script.number(5)
            .meanwhile([&]() {
                // Prepending NVDA pushes AAPL from row 1 to row 2. An edit by row index alone
                // would now hit PETR4.SA.
                f.window.portfolioPositions["Main"].prepend({"NVDA", 1, 1});
                f.window.refreshPortfolio();
            })
            .number(44);
        Fixture::run(script, [&]() { f.window.editPositionRow(row); });
        // AAPL gets 5 at 44, and PETR4.SA is untouched.
        QCOMPARE(f.window.activePositions(),
                 (QList<PortfolioPosition>{{"NVDA", 1, 1}, {"PETR4.SA", 100, 20}, {"AAPL", 5, 44}}));
    }

    // The user's report: while a held coin streams, a double click on its position must open the editor
    // even when a tick refreshes the table between the two clicks.
    void aDoubleClickOpensTheEditorWhileTheCoinStreams()
    {
        TickerWindow live;
        live.window.loadPortfolios(parseObject(kCoins), QJsonArray());
        QTableWidget *table = live.window.positionsTable;
        QVERIFY(live.start(table));
        QVERIFY(tickAndWait(live, "BTCUSDT", "60000.00", "2.0"));

        // The click lands on column 2, the average price, of BTCUSDT's row.
        SplitDoubleClick click(table, table->model()->index(rowOf(table, "BTCUSDT"), 2));
        click.firstClick();
        // A tick falls between the two halves of the double click, refreshing the table under the
        // pointer.
        QVERIFY(tickAndWait(live, "BTCUSDT", "60100.00", "2.1"));
        DialogScript script;
        // The script is prepared before the second click, because that click opens the editor
        // synchronously. Cancelling it stores nothing.
        script.cancel();
        click.secondClick();
        QVERIFY2(script.finished(), "no editor opened");
        QCOMPARE(script.seen.at(0).title, QStringLiteral("Edit quantity"));
        QCOMPARE(script.seen.at(0).preset, QStringLiteral("0.50000000"));
    }

    // The same with the table sorted by a header the user clicked: a tick that leaves the order as it was
    // still rewrites the rows where they stand, so the double click between two ticks is not lost.
    void aDoubleClickOpensTheEditorWhileTheCoinStreamsInASortedTable_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("sortColumn");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("title");
        const QStringList bySymbol{"BTCUSDT", "ETHUSDT"};
        // Sorting ascending by last price puts Ether first, since it has not ticked yet.
        const QStringList byLast{"ETHUSDT", "BTCUSDT"}; // Ether has no price yet
        QTest::newRow("by symbol") << "en" << 0 << bySymbol << "Edit quantity";
        QTest::newRow("by last price") << "en" << 3 << byLast << "Edit quantity";
        QTest::newRow("by symbol, Portuguese") << "pt_BR" << 0 << bySymbol << "Editar quantidade";
        QTest::newRow("by last price, Portuguese") << "pt_BR" << 3 << byLast << "Editar quantidade";
    }

    void aDoubleClickOpensTheEditorWhileTheCoinStreamsInASortedTable()
    {
        QFETCH(QString, language);
        QFETCH(int, sortColumn);
        QFETCH(QStringList, order);
        QFETCH(QString, title);
        TickerWindow live;
        live.window.setLanguage(language);
        live.window.loadPortfolios(parseObject(kCoins), QJsonArray());
        QTableWidget *table = live.window.positionsTable;
        QVERIFY(live.start(table));
        QHeaderView *header = table->horizontalHeader();
        // Clicks the middle of the header section, as a user does, instead of calling sortItems.
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, Qt::NoModifier,
            QPoint(header->sectionViewportPosition(sortColumn) + header->sectionSize(sortColumn) / 2,
                   header->height() / 2));
        QVERIFY(sortsByAColumn(table));
        QCOMPARE(header->sortIndicatorSection(), sortColumn);
        QVERIFY(tickAndWait(live, "BTCUSDT", "60000.00", "2.0"));
        QCOMPARE(columnTexts(table, 0), order);

        const int row = rowOf(table, "BTCUSDT");
        SplitDoubleClick click(table, table->model()->index(row, 2));
        click.firstClick();
        QVERIFY(tickAndWait(live, "BTCUSDT", "60100.00", "2.1"));
        // This tick changes no order, so the row must stay where the first click landed.
        QCOMPARE(rowOf(table, "BTCUSDT"), row); // the tick left it where it was clicked
        DialogScript script;
        script.cancel();
        click.secondClick();
        QVERIFY2(script.finished(), "no editor opened");
        QCOMPARE(script.seen.at(0).title, title);
        QCOMPARE(script.seen.at(0).preset, QStringLiteral("0.50000000"));
    }

    // A tick keeps the rows the user picked (the second with Ctrl) and where the table was scrolled to.
    void aTickKeepsTheSelectedRowsAndTheScrollPosition()
    {
        TickerWindow live;
        QList<PortfolioPosition> many;
        // The symbols are zero-padded to two digits, SYM00 to SYM59, so they sort by text in
        // number order. BTCUSDT, appended last, is the only one that ticks.
        for (int i = 0; i < 60; ++i)
            many.append({QStringLiteral("SYM%1").arg(i, 2, 10, QLatin1Char('0')), 1.0, 1.0});
        many.append({"BTCUSDT", 0.5, 50000.0});
        // Inserting under the active name replaces the loaded positions.
        live.window.portfolioPositions.insert(live.window.activePortfolio, many);
        live.window.refreshPortfolio();
        QTableWidget *table = live.window.positionsTable;
        QVERIFY(live.start(table));

        const auto spot = [table](int row) {
            return table->visualRect(table->model()->index(row, 1)).center();
        };
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, spot(2));
        // The plain click selects row 2, SYM02. The Ctrl-click adds row 4, SYM04.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, spot(4));
        QScrollBar *bar = table->verticalScrollBar();
        // The scroll range exists only after layout, so it is polled for.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd); // a click on the bar below its handle
        const int scrolled = bar->value();
        QVERIFY(scrolled > 0);

        QVERIFY(tickAndWait(live, "BTCUSDT", "60000.00", "2.0"));
        QStringList selected;
        for (const QModelIndex &index : table->selectionModel()->selectedRows())
            selected << table->item(index.row(), 0)->text();
        // Sorting makes the check independent of selection order.
        selected.sort();
        QCOMPARE(selected, (QStringList{"SYM02", "SYM04"}));
        QCOMPARE(bar->value(), scrolled);
    }

    // Adding a position makes the rows anew: the row the user picked stays picked, and the table stays
    // where it was scrolled to, sorted or not.
    void addingAPositionKeepsTheSelectedRowAndTheScrollPosition_data()
    {
        QTest::addColumn<bool>("sorted");
        QTest::newRow("in stored order") << false;
        QTest::newRow("sorted by symbol") << true;
    }

    void addingAPositionKeepsTheSelectedRowAndTheScrollPosition()
    {
        QFETCH(bool, sorted);
        Fixture f;
        QList<PortfolioPosition> many;
        for (int i = 0; i < 60; ++i)
            many.append({QStringLiteral("SYM%1").arg(i, 2, 10, QLatin1Char('0')), 1.0, 1.0});
        f.window.portfolioPositions.insert("Main", many);
        f.window.refreshPortfolio();
        QTableWidget *table = f.window.positionsTable;
        if (sorted) {
            QHeaderView *header = table->horizontalHeader();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(header->sectionViewportPosition(0) + header->sectionSize(0) / 2,
                                     header->height() / 2));
            QVERIFY(sortsByAColumn(table));
        }
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          table->visualRect(table->model()->index(rowOf(table, "SYM03"), 1)).center());
        QScrollBar *bar = table->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd); // a click on the bar below its handle
        const int scrolled = bar->value();
        QVERIFY(scrolled > 0);

        DialogScript script;
        script.text("XOM").number(3).number(110);
        Fixture::run(script, [&]() { f.window.portfolioAddPositionButton->click(); });
        QCOMPARE(table->rowCount(), 61);
        // XOM lands at row 60 either way: appended in stored order, and after every "SYM" name
        // when sorted by symbol.
        QCOMPARE(rowOf(table, "XOM"), 60); // after every SYM, in either order
        QVERIFY(table->currentRow() >= 0);
        QCOMPARE(table->item(table->currentRow(), 0)->text(), QStringLiteral("SYM03"));
        const QModelIndexList selected = table->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(table->item(selected.first().row(), 0)->text(), QStringLiteral("SYM03"));
        QCOMPARE(bar->value(), scrolled);

        // And Remove takes the position the user picked.
        f.window.portfolioRemoveButton->click();
        // Remove must take SYM03, the picked row, leaving 60 positions.
        QCOMPARE(f.window.indexOfPosition("SYM03"), -1);
        QCOMPARE(f.window.activePositions().size(), 60);
    }

    void anEditOfAPositionThatWentStoresNothing()
    {
        Fixture f;
        DialogScript script;
        script.number(5)
            .meanwhile([&]() {
                // AAPL, the last position, is removed between the two dialogs. Its edit must then
                // store nothing rather than write over another row.
                f.window.portfolioPositions["Main"].removeLast();
                f.window.refreshPortfolio();
            })
            .number(44);
        Fixture::run(script, [&]() { f.window.editPositionRow(rowOf(f.window.positionsTable, "AAPL")); });
        QCOMPARE(f.window.activePositions(), (QList<PortfolioPosition>{{"PETR4.SA", 100, 20}}));
    }

    void deletesTheClickedOfTwoLookalikeTransactions_data()
    {
        QTest::addColumn<PortfolioTransaction>("second");
        QTest::addColumn<bool>("rebuildWhileOpen");
        QTest::addColumn<QString>("question");
        const PortfolioTransaction first{"2024-01-02T09:30:00", "cash", "", 10, "BRL", "a"};
        PortfolioTransaction currency = first;
        currency.currency = QStringLiteral("USD");
        PortfolioTransaction type = first;
        type.type = QStringLiteral("dividend");
        PortfolioTransaction note = first;
        note.note = QStringLiteral("b");
        // The question names the type and the amount with two decimals. Only the dividend row
        // changes its wording.
        const QString cashQuestion = QStringLiteral("Delete Cash flow transaction of 10.00?");
        QTest::newRow("another currency") << currency << false << cashQuestion;
        QTest::newRow("another type")
            << type << false << QStringLiteral("Delete Dividend transaction of 10.00?");
        QTest::newRow("another note") << note << false << cashQuestion;
        QTest::newRow("another currency, rebuilt while the menu is open") << currency << true << cashQuestion;
        // When both are identical, removing either leaves exactly `first`.
        QTest::newRow("identical: one of them goes") << first << false << cashQuestion;
        QTest::newRow("identical, rebuilt while the menu is open") << first << true << cashQuestion;
    }

    void deletesTheClickedOfTwoLookalikeTransactions()
    {
        QFETCH(PortfolioTransaction, second);
        QFETCH(bool, rebuildWhileOpen);
        QFETCH(QString, question);
        Fixture f;
        const PortfolioTransaction first{"2024-01-02T09:30:00", "cash", "", 10, "BRL", "a"};
        // Row 1 of the table is `second`. Deleting it must leave `first` however alike the two
        // are.
        f.window.portfolioTransactions["Main"] = {first, second};
        f.window.refreshPortfolio();
        f.window.portfolioTabs->setCurrentIndex(1);
        // The short wait lets the transactions tab lay out, so visualItemRect gives a real cell.
        QTest::qWait(10);
        // Quotes keep the page refreshing while the menu and the question are open.
        const auto quotes = f.streamQuotes("PETR4.SA");
        const PortfolioTransaction other{"2024-02-01T10:00:00", "dividend", "AAPL", 3, "USD", "other"};
        DialogScript script;
        if (rebuildWhileOpen)
            script.meanwhile([&]() {
                // Prepending shifts every row down by one while the menu is open. The entry chosen
                // must still delete the transaction that was clicked.
                f.window.portfolioTransactions["Main"].prepend(other);
                f.window.refreshPortfolio();
            });
        script.menuEntry("Delete transaction").button(QMessageBox::Yes);
        const QRect cell = f.window.transactionsTable->visualItemRect(f.window.transactionsTable->item(1, 0));
        // The menu handler is called directly with the cell's center, which is in viewport
        // coordinates as the handler's position expects.
        Fixture::run(script, [&]() { f.window.onTransactionsContextMenu(cell.center()); });
        QCOMPARE(script.seen.at(0).label, QStringLiteral("Delete transaction"));
        QCOMPARE(script.seen.at(1).label, question);
        QList<PortfolioTransaction> left = f.window.portfolioTransactions.value("Main");
        // After a rebuild, the prepended transaction must be the one still at the front.
        if (rebuildWhileOpen)
            QCOMPARE(left.takeFirst(), other);
        QCOMPARE(left, QList<PortfolioTransaction>{first});
    }

    void aDeclinedTransactionDeletionKeepsIt()
    {
        Fixture f;
        f.window.portfolioTabs->setCurrentIndex(1);
        QTest::qWait(10);
        DialogScript script;
        // Answering No to the question keeps both loaded transactions.
        script.menuEntry("Delete transaction").button(QMessageBox::No);
        const QRect cell = f.window.transactionsTable->visualItemRect(f.window.transactionsTable->item(0, 0));
        Fixture::run(script, [&]() { f.window.onTransactionsContextMenu(cell.center()); });
        QCOMPARE(f.window.portfolioTransactions.value("Main").size(), 2);
    }
};

// The .moc include that follows supplies the meta-object code for the Q_OBJECT test class declared
// in this source file.
MVX_TEST_MAIN(TestPortfolioOperations)
#include "test_portfolio_operations.moc"
