#include "shell/main_window.h"
#include "tests/streams/column_checks.h"
#include "tests/streams/right_pane.h"
#include "tests/support/cut_columns.h"
#include "tests/support/focused_cell.h"
#include "tests/support/shown_window.h"
#include "tests/support/splitter_drag.h"
#include "tests/support/test_main.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QUrlQuery>

namespace {

// A coin as its feeds write it: the best bid, the tick between levels, the sizes a level holds on each
// side, and one trade's price and size as the trade stream sends them.
struct Coin
{
    QString symbol;
    double bestBid = 0;
    double tick = 0;
    double bidSize = 0;
    double askSize = 0;
    QByteArray tradePrice;
    QByteArray tradeSize;
};

// The longest prices (eight decimals, traded by the ten and hundred million), the shortest (six digits
// before the point, a fraction of a coin traded) and one between them with sizes in the ten thousands.
const QList<Coin> kCoins = {
    {"SHIBUSDT", 0.00001234, 0.00000001, 98765432.12, 87654321.5, "0.00001234", "12345678.00"},
    {"PEPEUSDT", 0.00000987, 0.00000001, 456789012.0, 345678901.0, "0.00000987", "123456789.00"},
    {"BTCUSDT", 104250.5, 0.1, 0.1, 0.01234, "104250.50000000", "0.01234000"},
    {"DOGEUSDT", 0.12345, 0.00001, 12345.0, 23456.0, "0.12345000", "12345.00000000"}};

QString tradeFrame(const Coin &coin, bool buyerMaker)
{
    return QString::fromUtf8("{\"stream\":\"" + coin.symbol.toLower().toUtf8() +
                             "@trade\",\"data\":{\"e\":\"trade\",\"s\":\"" + coin.symbol.toUtf8() +
                             "\",\"p\":\"" + coin.tradePrice + "\",\"q\":\"" + coin.tradeSize +
                             "\",\"T\":1592591955765,\"m\":" + (buyerMaker ? "true" : "false") + "}}");
}

void addLanguageAndSizeColumns()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("size");
}

QString rowName(const QString &language, const QSize &size)
{
    return QStringLiteral("%1 at %2x%3").arg(language).arg(size.width()).arg(size.height());
}

// The window of a test row at the row's laptop size.
void resizeTo(ShownWindow &shown, const QSize &size)
{
    shown.window.resize(size);
    shown.settle();
    QTRY_COMPARE(shown.window.size(), size);
    shown.settle();
}

// The user clicks a tab of `tabs`.
void clickTab(QTabWidget *tabs, int index)
{
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier,
                      tabs->tabBar()->tabRect(index).center());
}

// What a user cannot read whole in a table of the pane: a header narrower than its label, a column
// narrower than its values, a column outside the table's visible width, or the table itself reaching
// past the pane that holds it. Empty when all of it reads whole.
QStringList unreadable(QTableView *table, const char *name, const QWidget *pane)
{
    QStringList faults = cutHeaders(table, name);
    const QString value = ColumnChecks::cutValue(table);
    if (!value.isEmpty())
        faults << QLatin1String(name) + QLatin1String(": ") + value;
    for (int column = 0; column < table->model()->columnCount(); ++column)
        if (!ColumnChecks::insideViewport(table, column))
            faults << QStringLiteral("%1: %2 at %3, %4 px wide, in %5 px")
                          .arg(QLatin1String(name), ColumnChecks::columnName(table, column))
                          .arg(table->horizontalHeader()->sectionViewportPosition(column))
                          .arg(table->horizontalHeader()->sectionSize(column))
                          .arg(table->viewport()->width());
    const QRect inPane(table->mapTo(pane, QPoint(0, 0)), table->size());
    if (!pane->rect().contains(inPane))
        faults << QStringLiteral("%1: %2 px wide from x %3 in a pane %4 px wide")
                      .arg(QLatin1String(name))
                      .arg(inPane.width())
                      .arg(inPane.x())
                      .arg(pane->width());
    return faults;
}

// Every column of a page table whole, the stretching last one included: its header and each of its
// cells (a sector's name, a signal); and in view without scrolling sideways wherever the table has the
// room for all of them.
QStringList cutCells(const QTableView *table, const char *name)
{
    QStringList faults = cutHeaders(table, name);
    faults << narrowerColumns(
        table, name,
        [table](int column) {
            return static_cast<const QAbstractItemView *>(table)->sizeHintForColumn(column);
        },
        true);
    const QString out = ColumnChecks::columnOutWithRoom(table);
    if (!out.isEmpty())
        faults << QLatin1String(name) + QLatin1String(": ") + out;
    return faults;
}

// The Binance day tickers of a market, as "/api/v3/ticker/24hr" lists them: the coins above among the
// usual pairs, half rising and half falling, so that each movers table fills past its height.
QJsonObject ticker(const QString &symbol, double price, double change)
{
    const QString text = QString::number(price, 'f', 8);
    return {{"symbol", symbol},
            {"lastPrice", text},
            {"priceChangePercent", QString::number(change, 'f', 3)},
            {"openPrice", text},
            {"highPrice", text},
            {"lowPrice", text},
            {"prevClosePrice", text},
            {"volume", "1234567890.12000000"},
            {"quoteVolume", "98765432101.12000000"},
            {"closeTime", 1765600000000.0}};
}

QList<QJsonObject> dayTickers()
{
    QList<QJsonObject> tickers;
    for (int i = 0; i < kCoins.size(); ++i)
        tickers << ticker(kCoins.at(i).symbol, kCoins.at(i).bestBid, i % 2 ? -12.345 : 23.456);
    const char *pairs[] = {"ETHUSDT", "BNBUSDT",  "SOLUSDT",  "XRPUSDT",   "ADAUSDT",  "TRXUSDT",  "AVAXUSDT",
                           "DOTUSDT", "LINKUSDT", "LTCUSDT",  "BCHUSDT",   "NEARUSDT", "UNIUSDT",  "APTUSDT",
                           "FILUSDT", "ATOMUSDT", "ARBUSDT",  "OPUSDT",    "INJUSDT",  "SUIUSDT",  "SEIUSDT",
                           "TIAUSDT", "WIFUSDT",  "BONKUSDT", "FLOKIUSDT", "ETCUSDT",  "AAVEUSDT", "ICPUSDT"};
    int i = 0;
    for (const char *pair : pairs) {
        tickers << ticker(QString::fromLatin1(pair), 3.5 + i, i % 2 ? -(1.5 + i) : 1.5 + i);
        ++i;
    }
    return tickers;
}

// Answers the movers' list and each pair's own quote from the tickers.
FakeReply binanceDayTickers(const RecordedRequest &request)
{
    if (request.path != QLatin1String("/api/v3/ticker/24hr"))
        return FakeReply::json("{}", 404);
    const QString symbol = QUrlQuery(request.query).queryItemValue(QStringLiteral("symbol"));
    QJsonArray list;
    for (const QJsonObject &entry : dayTickers()) {
        if (symbol.isEmpty())
            list.append(entry);
        else if (entry.value(QLatin1String("symbol")).toString() == symbol)
            return FakeReply::json(QJsonDocument(entry).toJson());
    }
    if (!symbol.isEmpty())
        return FakeReply::json(R"({"code":-1121,"msg":"Invalid symbol."})", 400);
    return FakeReply::json(QJsonDocument(list).toJson());
}

void addThroughTheSymbolBox(MainWindow &window, const QString &typed)
{
    window.symbolInput->setFocus(Qt::MouseFocusReason);
    window.symbolInput->clear();
    QTest::keyClicks(window.symbolInput, typed);
    QAbstractItemView *suggestions = window.symbolInput->completer()->popup();
    if (suggestions->isVisible())
        QTest::keyClick(suggestions, Qt::Key_Escape);
    QTest::keyClick(window.symbolInput, Qt::Key_Return);
}

} // namespace

class TestColumnsOnLaptop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bookAndTapeReadWhole_data()
    {
        addLanguageAndSizeColumns();
        QTest::addColumn<int>("coin");
        for (const char *language : {"en", "pt_BR"})
            for (const QSize &size : {QSize(1366, 768), QSize(1280, 720)})
                for (int coin = 0; coin < kCoins.size(); ++coin)
                    QTest::addRow("%s, %s", qPrintable(rowName(language, size)),
                                  qPrintable(kCoins.at(coin).symbol))
                        << language << size << coin;
    }

    // "Pre…" over DOGEUSDT's book, "Horá…" over SHIBUSDT's tape and its sizes cut at the pane's edge, a
    // focused price "0.…": on a laptop, in either language, the book and the tape of the coins with the
    // longest and the shortest prices show every header and every value whole inside the pane, and so
    // does the cell the user steps onto with the keys.
    void bookAndTapeReadWhole()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(int, coin);
        const Coin &c = kCoins.at(coin);
        ShownWindow shown(QStringLiteral("coffee_dark"), language);
        MainWindow &window = shown.window;
        resizeTo(shown, size);

        QVERIFY(RightPane::showDepth(
            shown, c.symbol,
            RightPane::depthFrame(c.symbol, c.bestBid, c.bestBid + c.tick, c.tick, c.bidSize, c.askSize)));
        for (const auto &[name, table] :
             {std::pair("asks", window.askTable), std::pair("bids", window.bidTable)})
            QTRY_VERIFY2(unreadable(table, name, window.rightTabs).isEmpty(),
                         qPrintable(unreadable(table, name, window.rightTabs).join("; ")));

        clickTab(window.rightTabs, 1);
        QTRY_VERIFY(window.tapeTable->isVisible());
        QTableWidget *tape = window.tapeTable;
        for (int trade = 0; trade < 40; ++trade)
            window.onBinanceTrade(tradeFrame(c, trade % 2 == 1));
        QCOMPARE(tape->rowCount(), 40);
        QTRY_VERIFY2(unreadable(tape, "tape", window.rightTabs).isEmpty(),
                     qPrintable(unreadable(tape, "tape", window.rightTabs).join("; ")));

        // Tab from the least size box onto the tape, then right along the newest trade.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.tapeMinSizeSpin->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(window.tapeMinSizeSpin, Qt::Key_Tab);
        QTRY_VERIFY(tape->hasFocus());
        tape->setCurrentIndex(tape->model()->index(0, 0));
        for (int column = 0; column < tape->columnCount(); ++column) {
            QCOMPARE(tape->currentIndex().column(), column);
            QVERIFY2(cutFocusedCell(tape).isEmpty(), qPrintable(cutFocusedCell(tape)));
            QTest::keyClick(tape, Qt::Key_Right);
        }
    }

    void tapeHeadersWholeAfterALanguageSwitch_data()
    {
        addLanguageAndSizeColumns();
        for (const char *language : {"en", "pt_BR"})
            for (const QSize &size : {QSize(1366, 768), QSize(1280, 720)})
                QTest::addRow("to %s", qPrintable(rowName(language, size))) << language << size;
    }

    // The tape shown and filled with trades when the user picks the other language from the menu: its
    // new headers read whole beside the trades, inside the pane.
    void tapeHeadersWholeAfterALanguageSwitch()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        const QString other =
            language == QLatin1String("en") ? QStringLiteral("pt_BR") : QStringLiteral("en");
        ShownWindow shown(QStringLiteral("coffee_dark"), other);
        MainWindow &window = shown.window;
        resizeTo(shown, size);
        QVERIFY(RightPane::fillTapeWithTrades(shown));
        const QString before = window.tapeTable->horizontalHeaderItem(0)->text();
        QTRY_VERIFY2(unreadable(window.tapeTable, "tape", window.rightTabs).isEmpty(),
                     qPrintable(unreadable(window.tapeTable, "tape", window.rightTabs).join("; ")));

        window.languageMenu->actions().at(language == QLatin1String("en") ? 0 : 1)->trigger();
        QVERIFY(window.tapeTable->horizontalHeaderItem(0)->text() != before);
        QTRY_VERIFY2(unreadable(window.tapeTable, "tape", window.rightTabs).isEmpty(),
                     qPrintable(unreadable(window.tapeTable, "tape", window.rightTabs).join("; ")));
    }

    void moversAndScreenerReadWhole_data()
    {
        addLanguageAndSizeColumns();
        QTest::addColumn<bool>("beforeShow"); // the language of the saved settings, or one picked later
        for (const char *language : {"en", "pt_BR"})
            for (const QSize &size : {QSize(1366, 768), QSize(1280, 720)})
                for (const bool beforeShow : {true, false})
                    QTest::addRow("%s, %s", qPrintable(rowName(language, size)),
                                  beforeShow ? "chosen before the window shows" : "switched while shown")
                        << language << size << beforeShow;
    }

    // "Não …" in the movers' sector: on a laptop, in either language, the gainers and losers of a day with
    // SHIB, PEPE and BTC among them show every header and every cell whole, the sector included, and so
    // does the screener of a watchlist that holds those coins.
    void moversAndScreenerReadWhole()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(bool, beforeShow);
        ShownWindow shown(QStringLiteral("coffee_dark"), language,
                          beforeShow ? ShownWindow::Choice::BeforeShow : ShownWindow::Choice::WhileShown);
        MainWindow &window = shown.window;
        shown.services.server().setHandler(binanceDayTickers);
        resizeTo(shown, size);

        clickTab(window.mainTabs, 1);
        QTest::mouseClick(window.moversRefreshButton, Qt::LeftButton);
        QTRY_VERIFY(window.gainersTable->rowCount() >= 10 && window.losersTable->rowCount() >= 10);
        const QString unclassified =
            window.localizedText(QStringLiteral("Unclassified"), QString::fromUtf8("Não classificado"));
        QCOMPARE(window.gainersTable->item(0, 5)->text(), unclassified);
        for (const auto &[name, table] :
             {std::pair("gainers", window.gainersTable), std::pair("losers", window.losersTable)}) {
            QTRY_VERIFY(table->verticalScrollBar()->isVisible());
            QTRY_VERIFY2(cutCells(table, name).isEmpty(), qPrintable(cutCells(table, name).join("; ")));
        }

        // The user narrows the gainers, dragging the handle between the two tables: the table scrolls
        // sideways rather than cut a sector or a header.
        auto *halves = qobject_cast<QSplitter *>(window.gainersTable->parentWidget()->parentWidget());
        QVERIFY(halves);
        dragSplitterHandle(halves, 1, QPoint(360 - halves->sizes().at(0), 0));
        QTRY_VERIFY(window.gainersTable->width() < 400);
        const auto cutInGainers = [table = window.gainersTable]() {
            return cutHeaders(table, "gainers") +
                   narrowerColumns(
                       table, "gainers",
                       [table](int column) {
                           return static_cast<const QAbstractItemView *>(table)->sizeHintForColumn(column);
                       },
                       true);
        };
        QTRY_VERIFY2(cutInGainers().isEmpty(), qPrintable(cutInGainers().join("; ")));

        for (const Coin &coin : kCoins)
            if (window.findSymbolRow(coin.symbol) < 0)
                addThroughTheSymbolBox(window, coin.symbol);
        for (const Coin &coin : kCoins)
            QVERIFY2(window.findSymbolRow(coin.symbol) >= 0, qPrintable(coin.symbol));
        clickTab(window.mainTabs, 2);
        QTRY_VERIFY(window.screenerTable->isVisible());
        QTRY_VERIFY(window.screenerTable->rowCount() >= kCoins.size());
        QTRY_VERIFY2(cutCells(window.screenerTable, "screener").isEmpty(),
                     qPrintable(cutCells(window.screenerTable, "screener").join("; ")));
    }

    void screenerReadsWholeInHalfTheWindowAfterALanguageSwitch_data()
    {
        addLanguageAndSizeColumns();
        for (const char *language : {"en", "pt_BR"})
            for (const QSize &size : {QSize(1366, 768), QSize(1280, 720)})
                QTest::addRow("to %s", qPrintable(rowName(language, size))) << language << size;
    }

    // The screener of a watchlist holding SHIB, PEPE, BTC and DOGE, in a window the user narrowed to half
    // a laptop's width (or as near as the window goes), when the user picks the other language from the
    // menu: its columns follow their new headers and what they hold, every header and cell whole and in
    // view, where Qt's even 100 px columns would push the last ones out of sight.
    void screenerReadsWholeInHalfTheWindowAfterALanguageSwitch()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        const QString other =
            language == QLatin1String("en") ? QStringLiteral("pt_BR") : QStringLiteral("en");
        ShownWindow shown(QStringLiteral("coffee_dark"), other);
        MainWindow &window = shown.window;
        resizeTo(shown, size);
        for (const Coin &coin : kCoins)
            if (window.findSymbolRow(coin.symbol) < 0)
                addThroughTheSymbolBox(window, coin.symbol);
        clickTab(window.mainTabs, 2);
        QTRY_VERIFY(window.screenerTable->isVisible());
        QTRY_VERIFY(window.screenerTable->rowCount() >= kCoins.size());
        // Every coin's change is known, so its signal is a word of the language and not the wait's "Not
        // loaded": the columns are weighed against what the filled screener holds, whenever the machine
        // would have brought the day's tickers.
        for (const Coin &coin : kCoins)
            window.updateQuoteRow(QString(coin.symbol), coin.bestBid, 1.25, QStringLiteral("Binance"),
                                  QStringLiteral("13 ms"), QStringLiteral("ok"));
        const auto signalsLoaded = [&window]() {
            for (int row = 0; row < window.screenerTable->rowCount(); ++row) {
                const QTableWidgetItem *symbol = window.screenerTable->item(row, 0);
                if (!symbol || std::none_of(kCoins.cbegin(), kCoins.cend(), [symbol](const Coin &coin) {
                        return symbol->text() == QString(coin.symbol);
                    }))
                    continue;
                const QTableWidgetItem *signal = window.screenerTable->item(row, 7);
                if (!signal || signal->text() == QLatin1String("Not loaded") ||
                    signal->text() == QString::fromUtf8("Não carregado"))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY(signalsLoaded());

        window.resize(size.width() / 2, size.height());
        shown.settle();
        QTRY_VERIFY(window.width() < size.width());
        QTableWidget *screener = window.screenerTable;
        const QString before = screener->horizontalHeaderItem(0)->text();
        window.languageMenu->actions().at(language == QLatin1String("en") ? 0 : 1)->trigger();
        QVERIFY(screener->horizontalHeaderItem(0)->text() != before);
        shown.settle();
        // Half a laptop leaves the screener less than Qt's 100 px for each of its columns.
        QVERIFY2(screener->viewport()->width() < 100 * screener->columnCount(),
                 qPrintable(QString::number(screener->viewport()->width())));
        // A busy machine lays out the narrowed window and the new headers slowly.
        QTRY_VERIFY2_WITH_TIMEOUT(cutCells(screener, "screener").isEmpty(),
                                  qPrintable(cutCells(screener, "screener").join("; ")), 20000);
    }
};

MVX_TEST_MAIN(TestColumnsOnLaptop)
#include "test_columns_on_laptop.moc"
