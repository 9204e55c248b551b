// What a live price does to the window, counted rather than timed: the cells it writes, the sorts and
// the rebuilds it sets off. Each price must still show everywhere it is looked at: a row out of view
// when scrolled to, a panel when brought to front, the alerts on every price.

#include "chart/indicators.h"
#include "chart/price_chart.h"
#include "shell/formats.h"
#include "shell/main_window.h"
#include "tests/support/fake_websocket_server.h"
#include "tests/support/heavy_profile.h"
#include "tests/support/loopback_services.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_main.h"
#include "tests/support/ticker_window.h"
#include "watchlist/quote_columns.h"
#include "watchlist/symbol_row_index.h"

#include <QDir>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimeZone>

#include <memory>

namespace {
// A cell's shown text and the number it sorts by, if any.
using CellState = QPair<QString, QVariant>;

QList<CellState> rowState(const QTableWidget *table, int row)
{
    QList<CellState> cells;
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem *item = table->item(row, column);
        cells.append(item ? CellState{item->text(), item->data(Qt::UserRole)} : CellState{});
    }
    return cells;
}

int linearRowOf(const QTableWidget *table, const QString &symbol)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0) && table->item(row, 0)->text() == symbol)
            return row;
    }
    return -1;
}

// Every change notice of a table's model while it lives: the cells and the roles named.
struct ChangeNotices
{
    QList<QPair<QModelIndex, QList<int>>> cells;
    int layouts = 0;
    QMetaObject::Connection data;
    QMetaObject::Connection layout;

    explicit ChangeNotices(const QAbstractItemModel *model)
    {
        data =
            QObject::connect(model, &QAbstractItemModel::dataChanged,
                             [this](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                                 for (int row = from.row(); row <= to.row(); ++row) {
                                     for (int column = from.column(); column <= to.column(); ++column)
                                         cells.append({from.sibling(row, column), roles});
                                 }
                             });
        layout = QObject::connect(model, &QAbstractItemModel::layoutChanged, [this]() { ++layouts; });
    }
    ~ChangeNotices()
    {
        QObject::disconnect(data);
        QObject::disconnect(layout);
    }
    QList<int> columnsOfRow(int row) const
    {
        QList<int> columns;
        for (const auto &cell : cells) {
            if (cell.first.row() == row)
                columns.append(cell.first.column());
        }
        return columns;
    }
};

// A window whose list is `symbols` long with its last `coins` rows coins, streaming from a loopback
// ticker; the quote table in front.
struct LongTickerWindow
{
    LoopbackServices services;
    FakeWebSocketServer streams;
    TempHome home;
    std::unique_ptr<MainWindow> window;

    LongTickerWindow(int symbols, int coins)
    {
        HeavyProfileSize size;
        size.symbols = symbols;
        size.coins = coins;
        home.writeFile(
            QDir(home.path())
                .relativeFilePath(home.appConfigDir() + QStringLiteral("/watchlists/default.json")),
            heavyWatchlistFile(size));
        window = std::make_unique<MainWindow>();
        const qint64 builtAt = QDateTime::currentSecsSinceEpoch();
        window->candleClock = [builtAt]() { return builtAt; };
    }

    bool start()
    {
        window->resize(1200, 800);
        window->show();
        window->mainTabs->setCurrentIndex(0);
        if (!QTest::qWaitForWindowExposed(window.get()))
            return false;
        if (!QTest::qWaitFor([this]() { return window->marketDataStarted; }))
            return false;
        window->startTickerStream();
        return streams.waitForClients(1) && waitForWindowReplies(*window);
    }

    void tick(const QString &symbol, const QString &last, const QString &changePercent)
    {
        streams.send(QStringLiteral(R"({"stream":"%1@ticker","data":{"s":"%2","c":"%3","P":"%4"}})")
                         .arg(symbol.toLower(), symbol, last, changePercent)
                         .toUtf8());
    }

    QString cell(const QString &symbol, int column) const
    {
        return cellOfRow(window->quoteTable, symbol, column);
    }
};

// The list's twelve coins (its last rows), each priced once in rising order: 100, 110 ... 210, with
// changes from -6 to 5. Empty when the last price never showed.
QStringList pricedCoins(LongTickerWindow &live)
{
    QStringList coins;
    for (int i = 48; i < 60; ++i)
        coins << heavyProfileCoin(i);
    for (int i = 0; i < coins.size(); ++i)
        live.tick(coins.at(i), QString::number(100 + 10 * i), QString::number(i - 6));
    const bool shown = QTest::qWaitFor(
        [&] { return live.cell(coins.last(), QuoteColumnLast) == QStringLiteral("210.0000"); }, 30000);
    return shown ? coins : QStringList();
}

} // namespace

class TestLivePriceWork : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The cells a price notifies are exactly those whose text or sort value it changed, each once: the
    // source, latency and status a stream repeats are not written again, and the row's tooltip is no
    // notice of any cell.
    void aPriceNotifiesOnlyTheCellsItChanges_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("change");
        QTest::newRow("a new price") << "60100.00"
                                     << "2.5";
        QTest::newRow("the same price again") << "60000.00"
                                              << "2.0";
        QTest::newRow("a new change only") << "60000.00"
                                           << "-1.0";
    }
    void aPriceNotifiesOnlyTheCellsItChanges()
    {
        QFETCH(QString, last);
        QFETCH(QString, change);
        TickerWindow live;
        QTableWidget *table = live.window.quoteTable;
        QVERIFY(live.start(table));
        const auto btc = [&live]() { return cellOfRow(live.window.quoteTable, "BTCUSDT", QuoteColumnLast); };
        QVERIFY(live.tickAndWait("BTCUSDT", "60000.00", "2.0", btc));
        const int row = live.window.findSymbolRow("BTCUSDT");
        const QString tipBefore = table->item(row, QuoteColumnSymbol)->toolTip();
        const QList<CellState> before = rowState(table, row);

        ChangeNotices notices(table->model());
        live.tick("BTCUSDT", last, change);
        // The stream keeps its order: once the other coin shows its price, the first frame was handled.
        const auto eth = [&live]() { return cellOfRow(live.window.quoteTable, "ETHUSDT", QuoteColumnLast); };
        QVERIFY(live.tickAndWait("ETHUSDT", "3000.00", "1.0", eth));
        QCOMPARE(live.window.findSymbolRow("BTCUSDT"), row);
        const QList<CellState> after = rowState(table, row);

        QList<int> changed;
        for (int column = 0; column < after.size(); ++column) {
            if (after.at(column) != before.at(column))
                changed.append(column);
        }
        QList<int> notified = notices.columnsOfRow(row);
        std::sort(notified.begin(), notified.end());
        QCOMPARE(notified, changed);
        for (const auto &cell : notices.cells)
            QVERIFY(!cell.second.contains(Qt::ToolTipRole));
        // Every cell of the row still shows the row's tooltip, the new bar's when the price moved it.
        const QString tip = live.window.chartTooltipText("BTCUSDT");
        for (int column = 0; column < table->columnCount(); ++column)
            QCOMPARE(table->item(row, column)->toolTip(), tip);
        QCOMPARE(tip == tipBefore, last == QLatin1String("60000.00"));
    }

    // A list sorted by a column the price does not write is not sorted again; one sorted by a column it
    // writes moves that row alone, to where a sort puts it.
    void aSortedListMovesOnlyTheRowAPriceMoves_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<bool>("moves");
        QTest::newRow("by symbol") << int(QuoteColumnSymbol) << int(Qt::AscendingOrder) << false;
        QTest::newRow("by source") << int(QuoteColumnSource) << int(Qt::DescendingOrder) << false;
        QTest::newRow("by last, rising") << int(QuoteColumnLast) << int(Qt::AscendingOrder) << true;
        QTest::newRow("by change, falling") << int(QuoteColumnChange) << int(Qt::DescendingOrder) << true;
    }
    void aSortedListMovesOnlyTheRowAPriceMoves()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(bool, moves);
        LongTickerWindow live(60, 12);
        QVERIFY(live.start());
        QTableWidget *table = live.window->quoteTable;
        const QStringList coins = pricedCoins(live);
        QVERIFY(!coins.isEmpty());
        if (column == QuoteColumnSource) {
            // The stocks, which the loopback never prices, name no source once their first walk has
            // failed; those failures, paced by the host budgets, would move them in a list sorted by
            // Source while the tick is measured. Their later failures write the same empty Source.
            QTRY_VERIFY_WITH_TIMEOUT(
                [&]() {
                    for (int row = 0; row < table->rowCount(); ++row) {
                        const QString symbol = table->item(row, QuoteColumnSymbol)->text();
                        if (!coins.contains(symbol) && !live.cell(symbol, QuoteColumnSource).isEmpty())
                            return false;
                    }
                    return true;
                }(),
                120000);
        }
        table->sortByColumn(column, Qt::SortOrder(order));

        ChangeNotices notices(table->model());
        // The first coin's price and change go past every other's.
        live.tick(coins.first(), QStringLiteral("500"), QStringLiteral("9"));
        QTRY_COMPARE(live.cell(coins.first(), QuoteColumnLast), QStringLiteral("500.0000"));
        QCOMPARE(notices.layouts, moves ? 1 : 0);
        // The table is in the order the sort asks, the moved row where a sort of all rows puts it.
        const QList<QString> shown = [&]() {
            QList<QString> symbols;
            for (int row = 0; row < table->rowCount(); ++row)
                symbols << table->item(row, QuoteColumnSymbol)->text();
            return symbols;
        }();
        table->sortByColumn(column, Qt::SortOrder(order));
        for (int row = 0; row < table->rowCount(); ++row)
            QCOMPARE(table->item(row, QuoteColumnSymbol)->text(), shown.at(row));
        QCOMPARE(live.window->findSymbolRow(coins.first()), linearRowOf(table, coins.first()));
    }

    // The tiles show the list's first rows: a price for a row below them leaves every tile alone, and
    // one that moves a row into or out of them shows on the tiles as the list now stands.
    void theTilesFollowOnlyTheRowsTheyShow_data()
    {
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<int>("coin");
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("firstTileCoin");
        QTest::addColumn<bool>("touched");
        // Unsorted, the coins are the list's last rows, far below the tiles.
        QTest::newRow("a row below the tiles") << false << 0 << "500" << -1 << false;
        // Sorted by price, highest first: the highest coin heads the list.
        QTest::newRow("a row moved into the tiles") << true << 0 << "500" << 0 << true;
        QTest::newRow("a row moved out of the tiles") << true << 11 << "1" << 10 << true;
        QTest::newRow("a row below the tiles, sorted") << true << 2 << "115" << 11 << false;
    }
    void theTilesFollowOnlyTheRowsTheyShow()
    {
        QFETCH(bool, sorted);
        QFETCH(int, coin);
        QFETCH(QString, last);
        QFETCH(int, firstTileCoin);
        QFETCH(bool, touched);
        LongTickerWindow live(60, 12);
        QVERIFY(live.start());
        QTableWidget *table = live.window->quoteTable;
        const QStringList coins = pricedCoins(live);
        QVERIFY(!coins.isEmpty());
        if (sorted) {
            table->sortByColumn(QuoteColumnLast, Qt::DescendingOrder);
            QCOMPARE(table->item(0, QuoteColumnSymbol)->text(), coins.last());
        }
        live.window->updateQuoteTiles();
        QStringList before;
        for (const QLabel *tile : live.window->quoteTileLabels)
            before << tile->text();

        // Every rewrite of a tile tells the tile its tooltip changed, even to the same text.
        struct TileWrites : QObject
        {
            int count = 0;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::ToolTipChange)
                    ++count;
                return QObject::eventFilter(watched, event);
            }
        } writes;
        for (QLabel *tile : live.window->quoteTileLabels)
            tile->installEventFilter(&writes);
        live.tick(coins.at(coin), last, QStringLiteral("1"));
        QTRY_COMPARE(live.cell(coins.at(coin), QuoteColumnLast), QStringLiteral("%1.0000").arg(last));
        for (QLabel *tile : live.window->quoteTileLabels)
            tile->removeEventFilter(&writes);

        QCOMPARE(writes.count > 0, touched);
        // What each tile shows is what a full rewrite of the tiles shows.
        QStringList shown;
        for (const QLabel *tile : live.window->quoteTileLabels)
            shown << tile->text();
        live.window->updateQuoteTiles();
        for (int i = 0; i < shown.size(); ++i)
            QCOMPARE(shown.at(i), live.window->quoteTileLabels.at(i)->text());
        if (firstTileCoin >= 0)
            QVERIFY2(shown.first().startsWith(coins.at(firstTileCoin) + QLatin1Char(' ')),
                     qPrintable(shown.first()));
        else
            QCOMPARE(shown, before);
    }

    // A price for a row far below the view is written at once and shows when the user scrolls to it;
    // its alert fires though the row was never in view.
    void aPriceOutOfViewShowsWhenScrolledTo()
    {
        LongTickerWindow live(300, 40);
        QVERIFY(live.start());
        QTableWidget *table = live.window->quoteTable;
        const QString coin = heavyProfileCoin(299);
        PriceAlert alert;
        alert.symbol = coin;
        alert.target = 150.0;
        alert.above = true;
        live.window->alertBeep = []() {};
        live.window->alerts.append(alert);
        const int row = live.window->findSymbolRow(coin);
        QVERIFY(!table->viewport()->rect().intersects(table->visualItemRect(table->item(row, 0))));

        live.tick(coin, QStringLiteral("151.5"), QStringLiteral("1.25"));
        QTRY_VERIFY(live.window->alerts.at(0).triggered);
        table->scrollToItem(table->item(row, 0));
        QVERIFY(table->viewport()->rect().intersects(table->visualItemRect(table->item(row, 0))));
        QCOMPARE(live.cell(coin, QuoteColumnLast), QStringLiteral("151.5000"));
        QCOMPARE(live.cell(coin, QuoteColumnChange), QStringLiteral("1.25%"));
        QCOMPARE(live.cell(coin, QuoteColumnSource), QStringLiteral("Binance WS"));
        QCOMPARE(table->item(row, QuoteColumnLast)->toolTip(), live.window->chartTooltipText(coin));
    }

    // A panel that is not in front is not rebuilt for each price; brought to front, it shows the latest
    // price before it is painted.
    void aPanelNotInFrontCatchesUpWhenBroughtToFront_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::newRow("screener") << "screener";
        QTest::newRow("portfolio") << "portfolio";
        QTest::newRow("movers") << "movers";
    }
    void aPanelNotInFrontCatchesUpWhenBroughtToFront()
    {
        QFETCH(QString, panel);
        TickerWindow live;
        live.window.loadPortfolios(QJsonDocument::fromJson(R"({"active": "Main", "items": [
            {"name": "Main", "base_currency": "USD",
             "positions": [{"symbol": "BTCUSDT", "quantity": 0.5, "average_price": 50000}],
             "transactions": []}]})")
                                       .object(),
                                   QJsonArray());
        live.window.populateMoversScopeCombo("watchlist");
        live.window.populateMoversIntervalCombo("day");
        QTableWidget *table = panel == "screener"    ? live.window.screenerTable
                              : panel == "portfolio" ? live.window.positionsTable
                                                     : live.window.gainersTable;
        const int priceColumn = panel == "screener" ? 2 : panel == "portfolio" ? 3 : 1;
        const auto shown = [&]() { return cellOfRow(table, "BTCUSDT", priceColumn); };
        QVERIFY(live.start(table));
        QVERIFY(live.tickAndWait("BTCUSDT", "60000.00", "2.0", shown));
        const QString first = shown();

        live.window.mainTabs->setCurrentIndex(0);
        QVERIFY(!table->isVisible());
        live.tick("BTCUSDT", "61000.00", "3.0");
        QTRY_VERIFY(panel == "screener"    ? live.window.screenerRebuildWaiting
                    : panel == "portfolio" ? live.window.portfolioRefreshWaiting
                                           : live.window.watchlistMoversWaiting.has_value());
        QCOMPARE(cellOfRow(live.window.quoteTable, "BTCUSDT", QuoteColumnLast), QStringLiteral("61000.00"));
        QCOMPARE(shown(), first);

        for (int tab = 0; tab < live.window.mainTabs->count(); ++tab) {
            if (live.window.mainTabs->widget(tab)->isAncestorOf(table))
                live.window.mainTabs->setCurrentIndex(tab);
        }
        QVERIFY(table->isVisible());
        QVERIFY(shown() != first);
        QVERIFY(shown().contains(QLatin1String("61")));
    }

    // The selected coin's chart follows every price while the list streams.
    void theSelectedCoinsChartFollows()
    {
        LongTickerWindow live(60, 12);
        QVERIFY(live.start());
        const QString coin = heavyProfileCoin(59);
        live.window->quoteTable->setCurrentCell(live.window->findSymbolRow(coin), 0);
        QCOMPARE(live.window->selectedSymbol(), coin);
        live.tick(coin, QStringLiteral("42.5"), QStringLiteral("0.5"));
        QTRY_VERIFY(!live.window->priceChart->series().isEmpty() &&
                    live.window->priceChart->series().constLast().close == 42.5);
        live.tick(coin, QStringLiteral("43.25"), QStringLiteral("0.7"));
        QTRY_COMPARE(live.window->priceChart->series().constLast().close, 43.25);
    }

    // A price reads its bar's time and the VWAP's sessions in the chart's zone, the one the window took
    // when it was built, not in a zone looked up again for each price: the list never reads an hour or
    // a session otherwise than the chart beside it.
    void aPriceReadsTimesInTheChartsZone()
    {
        TickerWindow live;
        QVERIFY(live.start(live.window.quoteTable));
        const QTimeZone system = QTimeZone::systemTimeZone();
        const qint64 midnight = QDateTime(QDate(2026, 6, 15), QTime(0, 0), system).toSecsSinceEpoch();
        const int systemOffset = system.offsetFromUtc(QDateTime::fromSecsSinceEpoch(midnight));
        const QTimeZone chartZone(systemOffset > 0 ? systemOffset - 9 * 3600 : systemOffset + 9 * 3600);
        live.window.priceChart->setTimeZone(chartZone);
        live.window.priceChart->applyIndicatorSettings(QJsonObject{{QStringLiteral("vwap_session"), true}});
        // A bar either side of the system's midnight: two sessions there, one in the chart's zone. The
        // price lands in the second bar.
        const qint64 second = midnight + 3600;
        live.window.candlesBySymbol.insert(
            QStringLiteral("BTCUSDT"),
            CandleList{{midnight - 3600, 100, 100, 100, 100, 10}, {second, 200, 200, 200, 200, 30}});
        live.window.candleClock = [second]() { return second + 10; };
        const auto btc = [&live]() { return cellOfRow(live.window.quoteTable, "BTCUSDT", QuoteColumnLast); };
        QVERIFY(live.tickAndWait("BTCUSDT", "220.00", "1.0", btc));
        const CandleList candles = live.window.candlesBySymbol.value(QStringLiteral("BTCUSDT"));
        QCOMPARE(candles.size(), 2);

        const double vwap = latestVwap(candles, true, chartZone);
        QVERIFY(formatPrice(vwap) != formatPrice(latestVwap(candles, true, system)));
        QCOMPARE(cellOfRow(live.window.quoteTable, "BTCUSDT", QuoteColumnVwap), formatPrice(vwap));
        const QString time = QDateTime::fromSecsSinceEpoch(second, chartZone).toString("yyyy-MM-dd HH:mm");
        QVERIFY(time != QDateTime::fromSecsSinceEpoch(second, system).toString("yyyy-MM-dd HH:mm"));
        const int row = live.window.findSymbolRow("BTCUSDT");
        const QString tip = live.window.quoteTable->item(row, QuoteColumnLast)->toolTip();
        QVERIFY2(tip.contains(QStringLiteral("Time: ") + time), qPrintable(tip));
    }

    // A stream's texts pass the key hiding with every price; the keys' forms are not built again for
    // them, and a key set while the stream runs is hidden from the very next price.
    void aStreamHidesKeysWithoutBuildingTheirFormsAgain()
    {
        TickerWindow live;
        QVERIFY(live.start(live.window.quoteTable));
        const auto btc = [&live]() { return cellOfRow(live.window.quoteTable, "BTCUSDT", QuoteColumnLast); };
        QVERIFY(live.tickAndWait("BTCUSDT", "60000.00", "2.0", btc));
        QCOMPARE(cellOfRow(live.window.quoteTable, "BTCUSDT", QuoteColumnSource),
                 QStringLiteral("Binance WS"));
        const quint64 builds = live.window.secretRedactor.builds();
        for (int i = 1; i <= 20; ++i)
            live.tick("BTCUSDT", QString::number(60000 + i), QStringLiteral("2.0"));
        QTRY_COMPARE(btc(), QStringLiteral("60020.00"));
        QCOMPARE(live.window.secretRedactor.builds(), builds);

        // A key whose value a provider's text holds (here the stream's own name).
        live.window.setApiKey(QStringLiteral("polygon_api_key"), QStringLiteral("Binance WS"));
        QVERIFY(live.tickAndWait("BTCUSDT", "61000.00", "2.5", btc));
        QCOMPARE(cellOfRow(live.window.quoteTable, "BTCUSDT", QuoteColumnSource), QStringLiteral("***"));
    }

    // A stream of prices finds its rows without reading the whole symbol column again; a change of the
    // rows (a move) has it read once more, and the rows are still found where they are.
    void pricesFindTheirRowsWithoutWalkingTheList()
    {
        LongTickerWindow live(120, 30);
        QVERIFY(live.start());
        QTableWidget *table = live.window->quoteTable;
        const QString firstCoin = heavyProfileCoin(90);
        const QString lastCoin = heavyProfileCoin(119);
        live.tick(firstCoin, QStringLiteral("10"), QStringLiteral("1"));
        QTRY_COMPARE(live.cell(firstCoin, QuoteColumnLast), QStringLiteral("10.0000"));
        const quint64 builds = live.window->quoteRows.builds();
        for (int i = 90; i < 120; ++i)
            live.tick(heavyProfileCoin(i), QStringLiteral("20"), QStringLiteral("2"));
        QTRY_COMPARE(live.cell(lastCoin, QuoteColumnLast), QStringLiteral("20.0000"));
        QCOMPARE(live.window->quoteRows.builds(), builds);

        // A move changes the rows: the column is read again, once the move is done, and no more for
        // the prices that follow.
        live.window->moveWatchlistRow(table->rowCount() - 1, 0);
        live.tick(lastCoin, QStringLiteral("30"), QStringLiteral("3"));
        QTRY_COMPARE(live.cell(lastCoin, QuoteColumnLast), QStringLiteral("30.0000"));
        QCOMPARE(live.window->findSymbolRow(lastCoin), 0);
        QCOMPARE(table->item(0, QuoteColumnLast)->text(), QStringLiteral("30.0000"));
        const quint64 afterMove = live.window->quoteRows.builds();
        QVERIFY(afterMove > builds);
        for (int i = 90; i < 120; ++i)
            live.tick(heavyProfileCoin(i), QStringLiteral("40"), QStringLiteral("4"));
        QTRY_COMPARE(live.cell(heavyProfileCoin(118), QuoteColumnLast), QStringLiteral("40.0000"));
        QCOMPARE(live.window->quoteRows.builds(), afterMove);
    }
};

MVX_TEST_MAIN(TestLivePriceWork)

#include "test_live_price_work.moc"
