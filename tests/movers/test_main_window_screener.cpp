/*
 * Qt Test cases drive a MainWindow's screener table through its public members and check scopes,
 * filters, cell values, sorting, in-place rewrites, coalesced rebuilds and activation. Most tests
 * build a ScreenerWindow fixture, seed it through the symbol universe, updateQuoteRow or movers
 * snapshots, then call show(), which sets every filter with signals blocked and runs a single
 * rebuildScreener. Results are read back by symbol through column(), rowOf() and cell(), so the
 * checks hold whatever row a symbol lands on. Several tests keep a QTableWidgetItem pointer across
 * a rebuild and compare it afterwards: the same pointer shows the row was rewritten in place
 * rather than recreated.
 */
#include "settings/api_keys_dialog.h"
#include "shell/main_window.h"
#include "tests/support/default_locale.h"
#include "tests/support/loopback_services.h"
#include "tests/support/modal_script.h"
#include "tests/support/price_typing.h"
#include "tests/support/split_double_click.h"
#include "tests/support/test_main.h"
#include "tests/support/ticker_window.h"
#include "watchlist/market_table_item.h"
#include "watchlist/quote_columns.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>

namespace {
// Members are built in declaration order, so the window starts after the temporary home and
// loopback services exist, and C++ destroys it before them.
struct ScreenerWindow
{
    TempHome home;
    LoopbackServices services;
    MainWindow window;

    ScreenerWindow()
    {
        // Every fixture window starts with this flag set; the two tests that build a MainWindow by
        // hand set it themselves too.
        window.marketDataStarted = true;
        // With column 0 ascending, column(0) returns symbols in symbol order, which is the order
        // the QStringList expectations below are written in.
        window.screenerTable->sortItems(0, Qt::AscendingOrder); // as a user who clicked the Symbol header
    }

    // Filters set without their signals, then one rebuild.
    void show(const QString &scope, const QString &asset, double minimum = 0.0,
              const QString &filter = QString())
    {
        // Scope and asset go through the window's own populate calls, with the wanted key passed
        // as the value to select.
        window.populateScreenerScopeCombo(scope);
        window.populateScreenerAssetCombo(asset);
        // Signals come back on right after, so later edits made by a test, such as typing into the
        // box, go through the box's normal signals.
        window.screenerMinChangeSpin->blockSignals(true);
        window.screenerMinChangeSpin->setValue(minimum);
        window.screenerMinChangeSpin->blockSignals(false);
        window.screenerFilterEdit->blockSignals(true);
        window.screenerFilterEdit->setText(filter);
        window.screenerFilterEdit->blockSignals(false);
        window.rebuildScreener();
    }

    // Reads one column top to bottom; item(row, col) is dereferenced unchecked, so every listed
    // row must hold an item in that column.
    QStringList column(int col) const
    {
        QStringList out;
        for (int row = 0; row < window.screenerTable->rowCount(); ++row)
            out.append(window.screenerTable->item(row, col)->text());
        return out;
    }

    // First match in the symbol column, or -1 when the symbol is not listed; cell() then returns
    // an empty string, not "--", for a filtered-out symbol.
    int rowOf(const QString &symbol) const { return static_cast<int>(column(0).indexOf(symbol)); }
    QString cell(const QString &symbol, int col) const
    {
        const int row = rowOf(symbol);
        return row >= 0 ? window.screenerTable->item(row, col)->text() : QString();
    }

    // Volume is always 2e6, which the screener shows as "2.00M". A label is stored only when one
    // is given, so an unlabelled entry such as TSLA shows "Movers snapshot" as its source.
    void snapshot(const QString &symbol, double price, double change, const QString &label = QString())
    {
        MoverEntry entry;
        entry.symbol = symbol;
        entry.price = price;
        entry.changePct = change;
        entry.volume = 2e6;
        window.moverSnapshots.insert(symbol, entry);
        if (!label.isEmpty())
            window.moverSourceLabels.insert(symbol, label);
    }
};
// Null-guarded wrapper: a missing item yields false without calling marketItemNumber.
bool marketItemNumberOf(const QTableWidgetItem *item, double *value)
{
    return item && marketItemNumber(*item, value);
}
} // namespace

// The screener table: scopes, filters, the values it takes from the rows, candles and movers snapshot,
// signals, sorting, keeping the user's place, coalesced rebuilds and activation.
class TestMainWindowScreener : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The least change typed key by key, with its prefix and "%" suffix: a comma is the decimal point in
    // either locale; a text with two, or with a digit past the box's two decimals, is no number, and the
    // box keeps its value.
    void theLeastChangeIsTypedAsWritten_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        // Each case runs under both system locales with the same expected value, so the result
        // must not depend on the locale.
        for (const char *locale : {"C", "pt_BR"}) {
            const QString name = QString::fromLatin1(locale);
            QTest::newRow(qPrintable(name + ", a comma")) << name << "1,5" << 1.5;
            QTest::newRow(qPrintable(name + ", a fall with a comma")) << name << "-2,25" << -2.25;
            QTest::newRow(qPrintable(name + ", a point")) << name << "0.75" << 0.75;
            // 3.0 is the minimum the test sets with show() before typing, so an expected 3.0 means
            // the box refused the text and kept its earlier value.
            QTest::newRow(qPrintable(name + ", two commas")) << name << "1,2,5" << 3.0;
            QTest::newRow(qPrintable(name + ", a point and a comma")) << name << "1.2,5" << 3.0;
            // Every key stays, and a text the box cannot take as written brings the last value back.
            QTest::newRow(qPrintable(name + ", a third decimal")) << name << "0,125" << 3.0;
            QTest::newRow(qPrintable(name + ", an exponent")) << name << "1e1" << 3.0;
            QTest::newRow(qPrintable(name + ", a letter")) << name << "5x" << 3.0;
            QTest::newRow(qPrintable(name + ", read two ways")) << name << "-1,000" << 3.0;
            // Read two ways, one of which the box holds: 1500 is past its top, 1.255 keeps a decimal too
            // many, and 1255 does both. The window is in English, where a point is the decimal point and
            // a comma separates thousands: "-1,250" is -1250, past the bottom, and never -1.25 unasked.
            QTest::newRow(qPrintable(name + ", one and a half, or past the top")) << name << "1.500" << 1.5;
            QTest::newRow(qPrintable(name + ", a fall of one and a quarter")) << name << "-1.250" << -1.25;
            QTest::newRow(qPrintable(name + ", a fall past the bottom")) << name << "-1,250" << 3.0;
            QTest::newRow(qPrintable(name + ", neither reading")) << name << "1,255" << 3.0;
            // Read with points grouping thousands and the comma as the decimal point, this gives
            // -1000 with exactly two decimals, which the box takes.
            QTest::newRow(qPrintable(name + ", a fall in thousands")) << name << "-1.000,00" << -1000.0;
        }
    }

    void theLeastChangeIsTypedAsWritten()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(double, value);
        // Made before the window, so the window is built while this row's locale is in place.
        DefaultLocale system(locale);
        ScreenerWindow f;
        f.snapshot("AAA", 10.0, 1.0);
        f.snapshot("BBB", 10.0, 2.0);
        // Both snapshot changes, 1.0 and 2.0, lie below the 3.0 minimum set here.
        f.show("universe", "all", 3.0);
        QDoubleSpinBox *box = f.window.screenerMinChangeSpin;
        typeIntoBox(box, typed);
        // Return commits the typed text; the value and the shown text are read only after it.
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->value(), value);
        // The box shows the prefix, two decimals and the "%" suffix: 1.5 reads "Min Change 1.50%",
        // and -1000 reads "Min Change -1000.00%".
        QCOMPARE(shownBoxText(box), QStringLiteral("Min Change %1%").arg(value, 0, 'f', 2));
    }

    void universeCryptoListsPairsNotLoaded()
    {
        ScreenerWindow f;
        f.window.symbolUniverse = {"BTCUSDT", "ETHUSDT", "AAPL", "PETR4.SA", "SOLUSDT"};
        // The crypto asset keeps the three USDT pairs and drops AAPL and PETR4.SA, in symbol
        // order.
        f.show("universe", "crypto");
        QStringList expected = {"BTCUSDT", "ETHUSDT", "SOLUSDT"};
        QCOMPARE(f.column(0), expected);
        const int sol = f.rowOf("SOLUSDT");
        // These cell checks run only while SOLUSDT has no watchlist row; otherwise the test ends
        // after the listing check.
        if (f.window.findSymbolRow("SOLUSDT") < 0) {
            QCOMPARE(f.cell("SOLUSDT", 2), QStringLiteral("--"));
            QCOMPARE(f.cell("SOLUSDT", 3), QStringLiteral("--"));
            QCOMPARE(f.cell("SOLUSDT", 4), QStringLiteral("--"));
            QCOMPARE(f.cell("SOLUSDT", 7), QStringLiteral("Not loaded"));
            QCOMPARE(f.cell("SOLUSDT", 5), QStringLiteral("Binance"));
            QCOMPARE(f.cell("SOLUSDT", 6), f.window.providerDisplayName("SOLUSDT", QString()));
            // The expected change colour is green even though the cell reads "--".
            QCOMPARE(f.window.screenerTable->item(sol, 3)->foreground().color(), QColor("#20c878"));
        }
    }

    // Until the user picks a sort, the rows come in symbol order, whatever the case of the letters.
    void rowsComeInSymbolOrderUntilTheUserSorts()
    {
        // Built without the fixture, so no user sort has been applied to the table and the default
        // order is what is tested.
        TempHome home;
        LoopbackServices services;
        MainWindow window;
        window.marketDataStarted = true;
        window.symbolUniverse = {"cccx", "AAPL", "BBAS3.SA", "btcusdt"};
        window.populateScreenerScopeCombo("universe");
        window.rebuildScreener();
        QStringList shown;
        for (int row = 0; row < window.screenerTable->rowCount(); ++row)
            shown.append(window.screenerTable->item(row, 0)->text());
        // Case is ignored: "btcusdt" falls between "BBAS3.SA" and "cccx" rather than after every
        // uppercase symbol.
        QCOMPARE(shown, (QStringList{"AAPL", "BBAS3.SA", "btcusdt", "cccx"}));
    }

    void minimumChange_data()
    {
        QTest::addColumn<double>("minimum");
        QTest::addColumn<QStringList>("listed");
        // A positive minimum compares the size of the move: DDD at 2.5 and EEE at -3.1 pass, while
        // CCC at 1.9 and FFF at -1.9 do not.
        QTest::newRow("2 keeps both directions") << 2.0 << QStringList{"DDD", "EEE"};
        // A negative minimum keeps only falls at least that deep: EEE at -3.1 passes and FFF at
        // -1.9 does not.
        QTest::newRow("-2 keeps falls only") << -2.0 << QStringList{"EEE"};
        // NNN has no snapshot and no quote, and a zero minimum still lists it.
        QTest::newRow("0 keeps rows without a change")
            << 0.0 << QStringList{"CCC", "DDD", "EEE", "FFF", "NNN"};
    }

    void minimumChange()
    {
        QFETCH(double, minimum);
        QFETCH(QStringList, listed);
        ScreenerWindow f;
        f.window.symbolUniverse = {"CCC", "DDD", "EEE", "FFF", "NNN"};
        f.snapshot("CCC", 10, 1.9);
        f.snapshot("DDD", 10, 2.5);
        f.snapshot("EEE", 10, -3.1);
        f.snapshot("FFF", 10, -1.9);
        f.show("universe", "us", minimum);
        QCOMPARE(f.column(0), listed);
    }

    void valuesComeFromTheRowsThenTheSnapshot()
    {
        ScreenerWindow f;
        // AAPL has a quote; NVDA's Last still reads "--" and takes the snapshot's price and label.
        f.window.updateQuoteRow("AAPL", 210.5, -0.75, "Yahoo", "5 ms", "ok");
        f.snapshot("NVDA", 120.25, 3.5, "US delayed");
        f.snapshot("TSLA", 0.0, 1.0); // no usable price: stays "--"
        // AAPL appears twice in the universe to check that a duplicate yields one row.
        f.window.symbolUniverse = {"AAPL", "NVDA", "TSLA", "AAPL"};
        f.show("universe", "us");
        QCOMPARE(f.column(0), (QStringList{"AAPL", "NVDA", "TSLA"})); // a duplicate is listed once
        // Prices from 1 up show four decimals: 210.5 becomes "210.5000".
        QCOMPARE(f.cell("AAPL", 2), QStringLiteral("210.5000"));
        QCOMPARE(f.cell("AAPL", 3), QStringLiteral("-0.75%"));
        // A change of -0.75 is labelled "Down"; 3.5 below is "Strong up", and -2.25 in a later
        // test is "Strong down".
        QCOMPARE(f.cell("AAPL", 7), QStringLiteral("Down"));
        QCOMPARE(f.cell("AAPL", 6), QStringLiteral("Yahoo"));
        QCOMPARE(f.window.screenerTable->item(f.rowOf("AAPL"), 7)->foreground().color(), QColor("#f45d5d"));
        QCOMPARE(f.cell("NVDA", 2), QStringLiteral("120.2500"));
        QCOMPARE(f.cell("NVDA", 7), QStringLiteral("Strong up"));
        // NVDA has no watchlist row, so its volume comes from the snapshot's fixed 2e6.
        QCOMPARE(f.cell("NVDA", 4), QStringLiteral("2.00M"));
        QCOMPARE(f.cell("TSLA", 2), QStringLiteral("--"));
        QCOMPARE(f.cell("TSLA", 6), QStringLiteral("Movers snapshot"));
        QCOMPARE(f.cell("TSLA", 5), QStringLiteral("US"));
    }

    // The Price column keeps 4 decimals, from 1000 up too, and widens below 1 to four significant
    // digits, whether the row is written afresh or rewritten in place.
    void thePriceKeepsItsDigitsAtEveryScale_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("shown");
        // Below 1 the decimals widen to keep four significant digits: 0.00001234 needs eight.
        QTest::newRow("below a cent") << "SHIBUSDT" << 0.00001234 << "0.00001234";
        QTest::newRow("equity") << "PETR4.SA" << 36.71 << "36.7100";
        QTest::newRow("from a thousand up") << "BTCUSDT" << 104532.18 << "104532.1800";
    }

    void thePriceKeepsItsDigitsAtEveryScale()
    {
        QFETCH(QString, symbol);
        QFETCH(double, price);
        QFETCH(QString, shown);
        ScreenerWindow f;
        // The symbol is added only when missing, so the "watchlist" scope always lists it.
        if (f.window.findSymbolRow(symbol) < 0)
            f.window.addWatchlistRow(symbol, f.window.classifySymbol(symbol), "Yahoo", "pending", false);
        f.window.updateQuoteRow(symbol, price, 1.0, "Yahoo", "1 ms", "ok");
        f.show("watchlist", "all");
        QCOMPARE(f.cell(symbol, 2), shown);
        // Kept to compare pointers after the second quote: the same item proves the row was
        // rewritten rather than recreated.
        QTableWidgetItem *anchor = f.window.screenerTable->item(f.rowOf(symbol), 0);
        f.window.updateQuoteRow(symbol, price, -1.0, "Yahoo", "1 ms", "ok");
        f.window.rebuildScreener();
        QCOMPARE(f.window.screenerTable->item(f.rowOf(symbol), 0), anchor); // rewritten in place
        QCOMPARE(f.cell(symbol, 3), QStringLiteral("-1.00%"));
        QCOMPARE(f.cell(symbol, 2), shown);
    }

    void watchlistScopeAndTextFilter()
    {
        ScreenerWindow f;
        // The lowercase filter "sa" must still match symbols ending in ".SA".
        f.show("watchlist", "all", 0.0, "sa");
        for (const QString &symbol : f.column(0))
            QVERIFY(symbol.endsWith(".SA"));
        QVERIFY(f.column(0).contains("PETR4.SA"));
        f.show("watchlist", "br");
        QCOMPARE(f.column(0), (QStringList{"PETR4.SA", "VALE3.SA"}));
        // The screener's column 1 is copied from the watchlist row's column 1.
        QCOMPARE(f.cell("PETR4.SA", 1),
                 f.window.quoteTable->item(f.window.findSymbolRow("PETR4.SA"), 1)->text());
    }

    void changeSortsByNumber()
    {
        ScreenerWindow f;
        f.window.symbolUniverse = {"AAA", "BBB", "CCC", "DDD"};
        f.snapshot("AAA", 1, 1.2);
        f.snapshot("BBB", 1, -0.5);
        f.snapshot("CCC", 1, -3.1);
        // Sorting by column 3 ascending before the rebuild: as text "-0.50%" would come before
        // "-3.10%", while by number -3.10 comes first.
        f.window.screenerTable->sortItems(3, Qt::AscendingOrder);
        f.show("universe", "us");
        QStringList known = f.column(3);
        known.removeAll(QStringLiteral("--")); // DDD has none: it sorts by text among the rest
        QCOMPARE(known, (QStringList{"-3.10%", "-0.50%", "1.20%"}));
    }

    void aRebuildKeepsTheSelectionAndTheScrollPosition()
    {
        ScreenerWindow f;
        f.window.resize(1200, 800);
        // Shown at a fixed size, with the screener tab current, so the table is laid out and its
        // scroll bar has a range.
        f.window.show();
        f.window.mainTabs->setCurrentWidget(f.window.screenerTable->parentWidget());
        QStringList universe;
        for (int i = 0; i < 300; ++i)
            universe.append(QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')));
        f.window.symbolUniverse = universe;
        f.show("universe", "us");
        const int row = f.rowOf("S150");
        f.window.screenerTable->setCurrentCell(row, 0);
        f.window.screenerTable->verticalScrollBar()->setValue(120);
        // Read back because the scroll bar can clamp the value it was given.
        const int scroll = f.window.screenerTable->verticalScrollBar()->value();
        QVERIFY(scroll > 0);
        f.window.symbolUniverse.prepend("A000"); // the row moves down by one
        f.window.rebuildScreener();
        // The selection follows the symbol, now one row lower, while the scroll value stays at its
        // old number.
        QCOMPARE(f.window.screenerTable->item(f.window.screenerTable->currentRow(), 0)->text(),
                 QStringLiteral("S150"));
        QCOMPARE(f.window.screenerTable->verticalScrollBar()->value(), scroll);
    }

    void quotesInOneTurnShareOneRebuild()
    {
        ScreenerWindow f;
        int rebuilds = 0;
        connect(f.window.screenerTable->model(), &QAbstractItemModel::rowsInserted, &f.window,
                [&](const QModelIndex &, int first) { rebuilds += first == 0 ? 1 : 0; });
        f.window.updateQuoteRow("AAPL", 200.0, 1.0, "Yahoo", "1 ms", "ok");
        f.window.updateQuoteRow("NVDA", 100.0, 2.0, "Yahoo", "1 ms", "ok");
        f.window.refreshScreener();
        // refreshScreener does not rebuild at once; the rebuild happens later in the event loop.
        QCOMPARE(rebuilds, 0);
        QTRY_COMPARE(rebuilds, 1);
        // The extra wait shows the two quotes and the refresh did not bring a second rebuild.
        QTest::qWait(20);
        QCOMPARE(rebuilds, 1);
        QCOMPARE(f.cell("NVDA", 3), QStringLiteral("2.00%"));
    }

    void aQuoteRewritesOnlyItsRowAndAMinimumCrossingRebuilds()
    {
        ScreenerWindow f;
        f.window.symbolUniverse = {"AAPL", "NVDA", "ZZZ"};
        f.snapshot("ZZZ", 5.0, 4.0, "US delayed");
        f.window.updateQuoteRow("AAPL", 200.0, 3.0, "Yahoo", "1 ms", "ok");
        f.window.updateQuoteRow("NVDA", 100.0, 2.5, "Yahoo", "1 ms", "ok");
        // Minimum 2.0: AAPL at 3.0, NVDA at 2.5 and ZZZ at 4.0 all pass.
        f.show("universe", "us", 2.0);
        QCOMPARE(f.column(0), (QStringList{"AAPL", "NVDA", "ZZZ"}));
        QTableWidgetItem *aaplSignal = f.window.screenerTable->item(f.rowOf("AAPL"), 7);

        // A new quote: the same row, new values.
        f.window.updateQuoteRow("AAPL", 201.0, -2.25, "Yahoo", "1 ms", "ok");
        f.window.rebuildScreener();
        QCOMPARE(f.window.screenerTable->item(f.rowOf("AAPL"), 7), aaplSignal);
        QCOMPARE(f.cell("AAPL", 2), QStringLiteral("201.0000"));
        QCOMPARE(f.cell("AAPL", 3), QStringLiteral("-2.25%"));
        QCOMPARE(f.cell("AAPL", 7), QStringLiteral("Strong down"));
        QCOMPARE(aaplSignal->foreground().color(), QColor("#f45d5d"));
        double number = 0.0;
        // Beside its text, the change cell holds the number -2.25, which numeric sorting reads.
        QVERIFY(marketItemNumberOf(f.window.screenerTable->item(f.rowOf("AAPL"), 3), &number));
        QCOMPARE(number, -2.25);

        // A snapshot entry that moves: rewritten in place too.
        MoverEntry zzz;
        zzz.symbol = "ZZZ";
        zzz.price = 6.0;
        zzz.changePct = 5.0;
        // A new movers load with a changed ZZZ must reach the existing row.
        f.window.loadMarketMovers({zzz}, "US delayed");
        f.window.rebuildScreener();
        QCOMPARE(f.cell("ZZZ", 2), QStringLiteral("6.0000"));

        // Below the minimum now: the row leaves the list.
        f.window.updateQuoteRow("NVDA", 100.0, 1.0, "Yahoo", "1 ms", "ok");
        f.window.rebuildScreener();
        QCOMPARE(f.column(0), (QStringList{"AAPL", "ZZZ"}));
        // A change equal to the minimum, 2.0, brings NVDA back: the bound counts as kept.
        f.window.updateQuoteRow("NVDA", 100.0, 2.0, "Yahoo", "1 ms", "ok");
        f.window.rebuildScreener();
        QCOMPARE(f.column(0), (QStringList{"AAPL", "NVDA", "ZZZ"}));
    }

    void aQuoteThatMovesItsWatchlistRowIsRewrittenInPlace()
    {
        ScreenerWindow f;
        f.window.updateQuoteRow("AAPL", 200.0, 1.0, "Yahoo", "1 ms", "ok");
        f.window.updateQuoteRow("NVDA", 100.0, 2.0, "Yahoo", "1 ms", "ok");
        f.window.quoteTable->setSortingEnabled(true);
        // Sorting the watchlist by change lets a quote move a symbol's watchlist row, so its row
        // index no longer points to the same symbol.
        f.window.quoteTable->sortByColumn(QuoteColumnChange, Qt::AscendingOrder); // as a user would
        f.show("watchlist", "us");
        QCOMPARE(f.column(0), (QStringList{"AAPL", "NVDA"}));
        QTableWidgetItem *aaplChange = f.window.screenerTable->item(f.rowOf("AAPL"), 3);
        QTableWidgetItem *nvdaChange = f.window.screenerTable->item(f.rowOf("NVDA"), 3);

        const int aaplRow = f.window.findSymbolRow("AAPL");
        f.window.updateQuoteRow("AAPL", 210.0, 3.0, "Yahoo", "1 ms", "ok");
        QVERIFY(f.window.findSymbolRow("AAPL") != aaplRow); // the quote moved past NVDA
        // The screener must find AAPL's data by symbol, not by the watchlist row index it had
        // before.
        f.window.rebuildScreener();

        // Rewritten in place: a full rebuild would have made new items.
        QCOMPARE(f.window.screenerTable->item(f.rowOf("AAPL"), 3), aaplChange);
        QCOMPARE(f.window.screenerTable->item(f.rowOf("NVDA"), 3), nvdaChange);
        QCOMPARE(f.cell("AAPL", 2), QStringLiteral("210.0000"));
        QCOMPARE(f.cell("AAPL", 3), QStringLiteral("3.00%"));
        QCOMPARE(f.cell("NVDA", 3), QStringLiteral("2.00%"));
    }

    // Rows that must move when the screener sorts by a numeric column: each keeps its own symbol's values.
    void quotesThatReorderASortedScreenerKeepTheirRows_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::newRow("change ascending") << 3 << Qt::AscendingOrder;
        QTest::newRow("change descending") << 3 << Qt::DescendingOrder;
        QTest::newRow("price ascending") << 2 << Qt::AscendingOrder;
    }

    void quotesThatReorderASortedScreenerKeepTheirRows()
    {
        QFETCH(int, column);
        QFETCH(Qt::SortOrder, order);
        ScreenerWindow f;
        // Every watchlist row quoted: a row without a number sorts by its text among the rest.
        const QStringList symbols{"AAPL", "NVDA", "PETR4.SA", "VALE3.SA", "BTCUSDT", "ETHUSDT", "BRL=X"};
        // Starting prices 10 + i and changes 1 + i both rise with the index.
        for (int i = 0; i < symbols.size(); ++i)
            f.window.updateQuoteRow(symbols[i], 10.0 + i, 1.0 + i, "Yahoo", "1 ms", "ok");
        f.window.screenerTable->sortItems(column, order);
        f.show("watchlist", "all");

        // The order turns around: every row has to move.
        QHash<QString, double> price;
        QHash<QString, double> change;
        for (int i = 0; i < symbols.size(); ++i) {
            // New prices 50 - i and changes -1 - i fall with the index, so AAPL goes from 10 to 50
            // and BRL=X from 16 to 44, turning both orders around.
            price.insert(symbols[i], 50.0 - i);
            change.insert(symbols[i], -1.0 - i);
            f.window.updateQuoteRow(symbols[i], price[symbols[i]], change[symbols[i]], "Yahoo", "1 ms", "ok");
        }
        int sorts = 0;
        // Connected after show(), so only the rebuild below is counted.
        connect(f.window.screenerTable->model(), &QAbstractItemModel::layoutChanged, &f.window,
                [&] { ++sorts; });
        f.window.rebuildScreener();

        QCOMPARE(sorts, 1); // the table re-sorts once, not once per changed row
        QList<double> sortValues;
        for (int row = 0; row < f.window.screenerTable->rowCount(); ++row) {
            const QString symbol = f.window.screenerTable->item(row, 0)->text();
            QVERIFY2(price.contains(symbol), qPrintable(symbol));
            // Each row's cells must match its own symbol's new values: a row left behind while the
            // values moved would carry another symbol's numbers.
            QCOMPARE(f.window.screenerTable->item(row, 2)->text(), QString::number(price[symbol], 'f', 4));
            QCOMPARE(f.window.screenerTable->item(row, 3)->text(),
                     QStringLiteral("%1%").arg(QString::number(change[symbol], 'f', 2)));
            sortValues.append(column == 2 ? price[symbol] : change[symbol]);
        }
        QCOMPARE(sortValues.size(), symbols.size());
        QList<double> sorted = sortValues;
        // The expected order is the same values sorted, then reversed for descending.
        std::sort(sorted.begin(), sorted.end());
        if (order == Qt::DescendingOrder)
            std::reverse(sorted.begin(), sorted.end());
        QCOMPARE(sortValues, sorted);
    }

    void doubleClickAddsAUniverseSymbolAndOpensIt()
    {
        ScreenerWindow f;
        f.window.symbolUniverse = {"MSFT"};
        f.show("universe", "all");
        const int rows = f.window.quoteTable->rowCount();
        // Activating any column of a universe row not on the watchlist adds it, selects it, sets
        // the tape symbol and writes it to the saved watchlist file.
        f.window.onScreenerCellActivated(f.rowOf("MSFT"), 4);
        QCOMPARE(f.window.quoteTable->rowCount(), rows + 1);
        QCOMPARE(f.window.selectedSymbol(), QStringLiteral("MSFT"));
        QCOMPARE(f.window.tapeSymbol, QStringLiteral("MSFT"));
        QVERIFY(TempHome::readFile(f.window.watchlistWritePath()).contains("MSFT"));

        // Already on the watchlist: selected, not added again.
        f.window.quoteTable->clearSelection();
        f.show("universe", "all");
        // Now that MSFT is on the watchlist, activation only selects it; the row count stays one
        // above the start.
        f.window.onScreenerCellActivated(f.rowOf("MSFT"), 0);
        QCOMPARE(f.window.quoteTable->rowCount(), rows + 1);
        QCOMPARE(f.window.selectedSymbol(), QStringLiteral("MSFT"));
        // Rows outside the table; the test only requires these calls to return.
        f.window.activateScreenerRow(-1);
        f.window.activateScreenerRow(10000);
    }

    // While a coin streams, a double click on its screener row opens it even when a tick rewrites the
    // row between the two clicks.
    void aDoubleClickOpensItsRowWhileTheCoinStreams()
    {
        TickerWindow live;
        live.window.populateScreenerScopeCombo("watchlist");
        live.window.populateScreenerAssetCombo("all");
        QTableWidget *table = live.window.screenerTable;
        // The streaming helper is started on the screener table before any tick is sent.
        QVERIFY(live.start(table));
        const auto price = [table]() { return cellOfRow(table, "BTCUSDT", 2); };
        // Waits until the BTCUSDT price cell changes after the tick.
        QVERIFY(live.tickAndWait("BTCUSDT", "60000.00", "2.0", price));
        // BTCUSDT must not be selected yet, so a selection afterwards comes from the double click.
        QVERIFY(live.window.selectedSymbol() != QLatin1String("BTCUSDT"));

        const int row = table->findItems("BTCUSDT", Qt::MatchExactly).first()->row();
        // The double click is split, so a tick can rewrite the row between its two clicks.
        SplitDoubleClick click(table, table->model()->index(row, 3));
        click.firstClick();
        QVERIFY(live.tickAndWait("BTCUSDT", "60100.00", "2.0", price));
        click.secondClick();
        QCOMPARE(live.window.selectedSymbol(), QStringLiteral("BTCUSDT"));
        QCOMPARE(live.window.tapeSymbol, QStringLiteral("BTCUSDT"));
    }

    void filtersPersistAcrossARestart()
    {
        TempHome home;
        LoopbackServices services;
        {
            MainWindow window;
            window.marketDataStarted = true;
            // Set through the widgets with their signals, unlike show(), so the change reaches
            // whatever stores it.
            window.screenerScopeCombo->setCurrentIndex(window.screenerScopeCombo->findData("universe"));
            window.screenerAssetCombo->setCurrentIndex(window.screenerAssetCombo->findData("crypto"));
            window.screenerMinChangeSpin->setValue(1.5);
        }
        MainWindow restarted;
        restarted.marketDataStarted = true;
        QCOMPARE(restarted.currentScreenerScope(), QStringLiteral("universe"));
        QCOMPARE(restarted.currentScreenerAsset(), QStringLiteral("crypto"));
        QCOMPARE(restarted.screenerMinChangeSpin->value(), 1.5);
    }

    // A universe row known neither from the watchlist nor from the movers names its symbol's default
    // provider, which a brapi token changes for B3 symbols: saving the keys must rewrite it, although
    // no filter, row or snapshot entry changed.
    void savedKeysRenameTheDefaultSource_data()
    {
        QTest::addColumn<QString>("tokenBefore");
        QTest::addColumn<QString>("tokenSaved");
        QTest::addColumn<QString>("sourceBefore");
        QTest::addColumn<QString>("sourceAfter");
        QTest::newRow("token set") << QString() << "brapi-token-0123"
                                   << "Yahoo"
                                   << "BrAPI";
        QTest::newRow("token cleared") << "brapi-token-0123" << QString() << "BrAPI"
                                       << "Yahoo";
    }

    void savedKeysRenameTheDefaultSource()
    {
        QFETCH(QString, tokenBefore);
        QFETCH(QString, tokenSaved);
        QFETCH(QString, sourceBefore);
        QFETCH(QString, sourceAfter);
        ScreenerWindow f;
        f.window.settings.brapiToken = tokenBefore;
        f.window.symbolUniverse = {"ITUB4.SA", "AAPL"};
        // ITUB4.SA has no watchlist row and no snapshot entry, so its source is its symbol's
        // default provider.
        QVERIFY(f.window.findSymbolRow("ITUB4.SA") < 0);
        f.show("universe", "all");
        QCOMPARE(f.cell("ITUB4.SA", 6), sourceBefore);

        // Scripts the next ApiKeysDialog: set the brapi token field, then press Save.
        NextWidget<ApiKeysDialog> keys([&tokenSaved](ApiKeysDialog *dialog) {
            dialog->fieldFor(QStringLiteral("brapi_token"))->setText(tokenSaved);
            dialog->buttonBox()->button(QDialogButtonBox::Save)->click();
        });
        f.window.showApiKeysDialog();
        QVERIFY(keys.seen);
        QCOMPARE(f.window.settings.brapiToken, tokenSaved);
        // Polled, since the rewrite after saving may come later in the event loop.
        QTRY_COMPARE(f.cell("ITUB4.SA", 6), sourceAfter);
        // AAPL, on the watchlist, keeps the source shown in its watchlist row whatever the token.
        QCOMPARE(f.cell("AAPL", 6),
                 f.window.quoteTable->item(f.window.findSymbolRow("AAPL"), QuoteColumnSource)->text());
    }

    void labels()
    {
        ScreenerWindow f;
        QCOMPARE(f.window.assetClassLabel("br"), QStringLiteral("Brazil"));
        // Unknown keys fall back: an unknown asset class reads "All assets" and an unknown sector
        // "Unclassified".
        QCOMPARE(f.window.assetClassLabel("whatever"), QStringLiteral("All assets"));
        QCOMPARE(f.window.sectorLabel("NOPE"), QStringLiteral("Unclassified"));
        // After switching the language setting, the same calls return Portuguese labels: 0.1
        // counts as stable and -5 as a strong fall.
        f.window.settings.language = QStringLiteral("pt_BR");
        QCOMPARE(f.window.trendSignalLabel(0.1), QString::fromUtf8("Estável"));
        QCOMPARE(f.window.trendSignalLabel(-5), QStringLiteral("Baixa forte"));
        QCOMPARE(f.window.sectorLabel("NOPE"), QString::fromUtf8("Não classificado"));
    }
};

MVX_TEST_MAIN(TestMainWindowScreener)
#include "test_main_window_screener.moc"
