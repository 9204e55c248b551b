#include "shell/main_window.h"
#include "shell/splitter_choice.h"
#include "shell/two_line_label.h"
#include "tests/streams/right_pane.h"
#include "tests/support/cut_columns.h"
#include "tests/support/fake_websocket_server.h"
#include "tests/support/loopback_services.h"
#include "tests/support/painted_texts.h"
#include "tests/support/screens.h"
#include "tests/support/splitter_drag.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_main.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include <memory>

namespace {

// The two laptops the window meets, side by side.
const char *const kLaptops = R"({"screens":[
    {"name":"1280x720","x":0,"y":0,"width":1280,"height":720,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1},
    {"name":"1366x768","x":1280,"y":0,"width":1366,"height":768,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";

// The window opened on a laptop in a language, as a saved profile opens it: placed on that screen and
// fitted there, with every outside service on the loopback.
struct LaptopWindow
{
    enum class Streams
    {
        None,
        Served // the depth and trade streams served by a loopback socket server
    };

    LoopbackServices services;
    std::unique_ptr<FakeWebSocketServer> streams; // after the REST services: the stream variables point here
    TempHome home;
    MainWindow window;

    LaptopWindow(QScreen *screen, const QString &language, Streams served = Streams::None)
        : streams(served == Streams::Served ? std::make_unique<FakeWebSocketServer>() : nullptr)
    {
        window.setTheme(QStringLiteral("coffee_dark"));
        window.setLanguage(language);
        window.move(screen->availableGeometry().topLeft() + QPoint(20, 40));
        window.keepWindowOnScreen();
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("the window was never exposed");
        settle();
    }

    // Lets the layouts and the queued work that follow a change run.
    void settle()
    {
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            if (QLayout *layout = window.centralWidget()->layout())
                layout->activate();
        }
    }
};

void addLanguageAndScreenColumns()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("screen");
}

void addLanguageAndScreenRows()
{
    for (const char *language : {"en", "pt_BR"})
        for (const char *screen : {"1280x720", "1366x768"})
            QTest::addRow("%s on %s", language, screen) << language << screen;
}

// The user clicks a tab of `tabs`.
void clickTab(QTabWidget *tabs, int index)
{
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier,
                      tabs->tabBar()->tabRect(index).center());
}

// Where a widget lies on the screens.
QRect globalRect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// A crypto pair as its depth stream writes it: best bid, tick, and the size on each level of a side.
struct Coin
{
    const char *symbol;
    double bid;
    double tick;
    double bidSize;
    double askSize;
};

const Coin kCoins[] = {{"BTCUSDT", 104250.5, 0.1, 0.1, 0.01234},
                       {"ETHUSDT", 3456.78, 0.01, 12.3456, 8.765},
                       {"DOGEUSDT", 0.12345, 0.00001, 12345.0, 23456.0},
                       {"SHIBUSDT", 0.00001234, 0.00000001, 98765432.12, 87654321.5},
                       {"PEPEUSDT", 0.00000987, 0.00000001, 456789012.0, 345678901.0},
                       {"SOLUSDT", 187.45, 0.01, 234.567, 198.4}};

const Coin *coinNamed(const QString &symbol)
{
    for (const Coin &coin : kCoins)
        if (symbol == QLatin1String(coin.symbol))
            return &coin;
    return nullptr;
}

double lastPriceOf(const QString &symbol)
{
    if (const Coin *coin = coinNamed(symbol))
        return coin->bid;
    if (symbol == QLatin1String("BRL=X"))
        return 5.4321;
    if (symbol.endsWith(QLatin1String(".SA")))
        return 36.71;
    return 187.23;
}

// A trade of `symbol` as the venue's trade stream writes it.
QByteArray tradeOf(const QString &symbol, const QByteArray &price, const QByteArray &quantity,
                   bool buyerMaker)
{
    return "{\"stream\":\"" + symbol.toLower().toUtf8() + "@trade\",\"data\":{\"e\":\"trade\",\"s\":\"" +
           symbol.toUtf8() + "\",\"p\":\"" + price + "\",\"q\":\"" + quantity +
           "\",\"T\":1592591955765,\"m\":" + (buyerMaker ? "true" : "false") + "}}";
}

// Every symbol a test walks through: the starting watchlist with every coin of kCoins added, each quoted.
QStringList quoteEverySymbol(MainWindow &window)
{
    for (const Coin &coin : kCoins)
        if (window.findSymbolRow(QString::fromLatin1(coin.symbol)) < 0)
            window.addWatchlistRow(QString::fromLatin1(coin.symbol), QStringLiteral("Crypto"),
                                   QStringLiteral("Binance"), QStringLiteral("pending"), false);
    QStringList symbols;
    for (int row = 0; row < window.quoteTable->rowCount(); ++row)
        symbols << window.quoteTable->item(row, 0)->text();
    for (const QString &symbol : symbols)
        window.updateQuoteRow(symbol, lastPriceOf(symbol), 1.25, QStringLiteral("Binance"),
                              QStringLiteral("13 ms"), QStringLiteral("ok"));
    return symbols;
}

// Selects PEPEUSDT and sends its trades, a sub-cent price traded by the hundred million, on its trade
// stream once the window has it open; true once the tape shows them.
bool showPepeTrades(LaptopWindow &f, int trades = 20)
{
    MainWindow &window = f.window;
    const QString pepe = QStringLiteral("PEPEUSDT");
    window.quoteTable->setCurrentCell(window.findSymbolRow(pepe), 0);
    if (!QTest::qWaitFor([&]() {
            return window.tapeSymbol == pepe && window.tradeSocket.state() == QAbstractSocket::ConnectedState;
        }))
        return false;
    const int before = window.tapeTable->rowCount();
    for (int trade = 0; trade < trades; ++trade)
        f.streams->sendToStream(
            QStringLiteral("pepeusdt@trade"),
            tradeOf(pepe, "0.00000987", trade % 2 ? "123456789.00" : "98765432.10", trade % 2 == 1));
    const bool shown =
        QTest::qWaitFor([&]() { return window.tapeTable->rowCount() >= std::min(before + trades, 200); });
    f.settle();
    return shown;
}

// The pane's edge as the user sees it: where the splitter's handle stands in the window, and the pane's
// width beside it.
QString paneEdge(const MainWindow &window)
{
    const QWidget *handle = window.workspaceSplitter->handle(1);
    return QStringLiteral("handle at %1, pane %2 px")
        .arg(handle->mapTo(&window, QPoint(0, 0)).x())
        .arg(window.rightTabs->width());
}

// The window's least width as the layouts and the platform hold it.
QString leastWidth(const MainWindow &window)
{
    return QStringLiteral("least %1 (hint %2)")
        .arg(window.minimumWidth())
        .arg(window.minimumSizeHint().width());
}

// Where the tape's controls and rows stand in the window, and how tall its title is.
QString tapeLayout(const MainWindow &window)
{
    QStringList places;
    for (const QWidget *widget : {static_cast<const QWidget *>(window.tapeSideCombo),
                                  static_cast<const QWidget *>(window.tapeMinSizeSpin),
                                  static_cast<const QWidget *>(window.tapeClearButton),
                                  static_cast<const QWidget *>(window.tapeTable)})
        places << QString::number(widget->mapTo(&window, QPoint(0, 0)).y());
    return QStringLiteral("title %1 px high; side, min, clear, rows at y %2")
        .arg(window.tapeTitleLabel->height())
        .arg(places.join(QStringLiteral(", ")));
}

// The other language's item of the Language menu.
QAction *otherLanguageAction(const MainWindow &window, const QString &language)
{
    return window.languageMenu->actions().at(language == QLatin1String("en") ? 1 : 0);
}

} // namespace

class TestPaneOnLaptop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theScreensAreTheLaptops()
    {
        QVERIFY(screenNamed(QStringLiteral("1280x720")));
        QCOMPARE(screenNamed(QStringLiteral("1280x720"))->geometry().size(), QSize(1280, 720));
        QVERIFY(screenNamed(QStringLiteral("1366x768")));
        QCOMPARE(screenNamed(QStringLiteral("1366x768"))->geometry().size(), QSize(1366, 768));
    }

    void aStocksQuotesNeitherWidenTheTapeNorTheWindow_data()
    {
        addLanguageAndScreenColumns();
        addLanguageAndScreenRows();
    }

    // A window left at 900 px on a laptop, a stock's quote rows in its tape ("Cotação  BrAPI 13 ms
    // free/delayed"): clicking the Tape tab moves neither the pane's edge nor the window, which stays where
    // the user left it with Refresh and Clear on the screen. The quote's source is cut, whole in its tooltip;
    // the trades of a coin after it read whole.
    void aStocksQuotesNeitherWidenTheTapeNorTheWindow()
    {
        QFETCH(QString, language);
        QFETCH(QString, screen);
        QScreen *laptop = screenNamed(screen);
        QVERIFY(laptop);
        LaptopWindow f(laptop, language);
        MainWindow &window = f.window;
        window.resize(900, laptop->availableGeometry().height() - 80);
        f.settle();
        QTRY_COMPARE(window.width(), 900);
        QCOMPARE(window.screen(), laptop);
        QTableWidget *tape = window.tapeTable;
        f.settle();
        const QString edge = paneEdge(window);

        const int row = window.findSymbolRow(QStringLiteral("PETR4.SA"));
        QVERIFY(row >= 0);
        window.quoteTable->setCurrentCell(row, 0);
        f.settle();
        for (int quote = 0; quote < 5; ++quote)
            window.updateQuoteRow(QStringLiteral("PETR4.SA"), 36.71 + quote * 0.01, -1.25,
                                  QStringLiteral("BrAPI"), QStringLiteral("13 ms"),
                                  QStringLiteral("free/delayed"));
        f.settle();
        QVERIFY(tape->rowCount() >= 5);

        clickTab(window.rightTabs, 1);
        QTRY_VERIFY(tape->isVisible());
        f.settle();
        QCOMPARE(window.width(), 900);
        QVERIFY2(laptop->availableGeometry().contains(window.frameGeometry()),
                 qPrintable(QDebug::toString(window.frameGeometry())));
        for (const QWidget *button : {static_cast<QWidget *>(window.refreshQuotesButton),
                                      static_cast<QWidget *>(window.tapeClearButton)})
            QVERIFY2(laptop->availableGeometry().contains(globalRect(button)),
                     qPrintable(QDebug::toString(globalRect(button))));
        QCOMPARE(paneEdge(window), edge);

        // The quote's source is cut inside the tape, whole in its tooltip; every header stays whole and
        // every column inside the tape.
        const QString quote = tape->item(0, 3)->text();
        QVERIFY2(quote.contains(QLatin1String("BrAPI 13 ms")), qPrintable(quote));
        QCOMPARE(tape->item(0, 3)->toolTip(), quote);
        QHeaderView *header = tape->horizontalHeader();
        QVERIFY(tape->sizeHintForIndex(tape->model()->index(0, 3)).width() > header->sectionSize(3));
        QVERIFY2(cutHeaders(tape, "tape").isEmpty(), qPrintable(cutHeaders(tape, "tape").join("; ")));
        for (int column = 0; column < tape->columnCount(); ++column)
            QVERIFY2(header->sectionViewportPosition(column) + header->sectionSize(column) <=
                         tape->viewport()->width(),
                     qPrintable(QString::number(column)));
        QVERIFY(window.rightTabs->rect().contains(
            QRect(tape->mapTo(window.rightTabs, QPoint(0, 0)), tape->size())));

        // A coin's trades after the stock's quotes read whole in the same width.
        window.quoteTable->setCurrentCell(window.findSymbolRow(QStringLiteral("BTCUSDT")), 0);
        f.settle();
        for (int trade = 0; trade < 10; ++trade)
            window.onBinanceTrade(RightPane::tradeFrame("104250.50000000", "0.01234000", trade % 2 == 1));
        f.settle();
        QCOMPARE(tape->rowCount(), 10);
        QCOMPARE(paneEdge(window), edge);
        QCOMPARE(window.width(), 900);
        for (int column = 0; column < tape->columnCount(); ++column)
            QVERIFY2(header->sectionSize(column) >= ColumnChecks::valueWidth(tape, column) &&
                         ColumnChecks::insideViewport(tape, column),
                     qPrintable(QString::number(column)));
    }

    void theBookKeepsItsEdgeAcrossSymbols_data()
    {
        addLanguageAndScreenColumns();
        addLanguageAndScreenRows();
    }

    // The book in front at the window's starting width, every symbol of the watchlist quoted and each
    // coin's book filled as it is selected: stepping down the watchlist with the keys and back up moves
    // neither the pane's edge nor the chart beside it, stocks, forex and coins of every price alike.
    void theBookKeepsItsEdgeAcrossSymbols()
    {
        QFETCH(QString, language);
        QFETCH(QString, screen);
        QScreen *laptop = screenNamed(screen);
        QVERIFY(laptop);
        LaptopWindow f(laptop, language);
        MainWindow &window = f.window;
        const QStringList symbols = quoteEverySymbol(window);
        window.rightTabs->setCurrentIndex(0);
        window.quoteTable->setFocus(Qt::MouseFocusReason);
        window.quoteTable->setCurrentCell(0, 0);
        f.settle();

        const auto fillBook = [&]() {
            const QString symbol = window.selectedSymbol();
            if (const Coin *coin = coinNamed(symbol)) {
                window.onBinanceDepth(RightPane::depthFrame(symbol, coin->bid, coin->bid + coin->tick,
                                                            coin->tick, coin->bidSize, coin->askSize));
                QTRY_VERIFY2(window.bookLive, qPrintable(symbol));
            }
            f.settle();
        };
        const auto edge = [&]() { return window.rightTabs->mapTo(&window, QPoint(0, 0)).x(); };
        fillBook();
        const int first = edge();
        const QString firstSymbol = window.selectedSymbol();
        QStringList moved;
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up}) {
            for (int step = 1; step < symbols.size(); ++step) {
                QTest::keyClick(window.quoteTable, key);
                fillBook();
                if (edge() != first)
                    moved << QStringLiteral("%1 at %2").arg(window.selectedSymbol()).arg(edge());
            }
        }
        QCOMPARE(window.selectedSymbol(), firstSymbol);
        QVERIFY2(moved.isEmpty(), qPrintable(QStringLiteral("%1 at %2; ").arg(firstSymbol).arg(first) +
                                             moved.join(QStringLiteral("; "))));
    }

    void thePaneStaysStillAsTheUserGoes_data()
    {
        addLanguageAndScreenColumns();
        addLanguageAndScreenRows();
    }

    // A fresh window on a laptop, every symbol quoted: the pane's edge and the window's least width stay
    // where they started as the user clicks Tape and Book (a click back where the other tab was lands on
    // it), steps through stocks and coins with the keys with either page in front, PEPEUSDT's sub-cent
    // trades come on its stream, and the other language is picked from the menu, trades coming again.
    void thePaneStaysStillAsTheUserGoes()
    {
        QFETCH(QString, language);
        QFETCH(QString, screen);
        QScreen *laptop = screenNamed(screen);
        QVERIFY(laptop);
        LaptopWindow f(laptop, language, LaptopWindow::Streams::Served);
        MainWindow &window = f.window;
        const QStringList symbols = quoteEverySymbol(window);
        window.quoteTable->setFocus(Qt::MouseFocusReason);
        window.quoteTable->setCurrentCell(0, 0);
        f.settle();

        // The pane starts at the width it was measured for, whatever it shows.
        QVERIFY(window.workspaceSplitterChoice->startingWidth() >= 250);
        QCOMPARE(window.rightTabs->width(), window.workspaceSplitterChoice->startingWidth());
        const QString edge = paneEdge(window);
        const QString least = leastWidth(window);
        QStringList moved;
        const auto check = [&](const QString &step) {
            f.settle();
            if (paneEdge(window) != edge || leastWidth(window) != least)
                moved << QStringLiteral("%1: %2, %3").arg(step, paneEdge(window), leastWidth(window));
        };

        QTabBar *bar = window.rightTabs->tabBar();
        const QPoint bookTab = bar->tabRect(0).center();
        const QPoint tapeTab = bar->tabRect(1).center();
        for (int round = 0; round < 3; ++round) {
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, tapeTab);
            QCOMPARE(window.rightTabs->currentIndex(), 1);
            check(QStringLiteral("Tape clicked"));
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bookTab);
            QCOMPARE(window.rightTabs->currentIndex(), 0);
            check(QStringLiteral("Book clicked"));
        }

        for (const int page : {0, 1}) {
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, page == 0 ? bookTab : tapeTab);
            QCOMPARE(window.rightTabs->currentIndex(), page);
            window.quoteTable->setFocus(Qt::MouseFocusReason);
            for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up}) {
                for (int step = 1; step < symbols.size(); ++step) {
                    QTest::keyClick(window.quoteTable, key);
                    check(QStringLiteral("%1 with the %2 in front")
                              .arg(window.selectedSymbol(), page == 0 ? "book" : "tape"));
                }
            }
        }

        QVERIFY(showPepeTrades(f));
        check(QStringLiteral("PEPEUSDT's trades"));
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bookTab);
        QCOMPARE(window.rightTabs->currentIndex(), 0);
        check(QStringLiteral("Book clicked after PEPEUSDT's trades"));
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, tapeTab);
        QCOMPARE(window.rightTabs->currentIndex(), 1);
        check(QStringLiteral("Tape clicked after PEPEUSDT's trades"));

        const QString before = window.tapeTable->horizontalHeaderItem(0)->text();
        otherLanguageAction(window, language)->trigger();
        QVERIFY(window.tapeTable->horizontalHeaderItem(0)->text() != before);
        check(QStringLiteral("the other language"));
        QVERIFY(showPepeTrades(f));
        check(QStringLiteral("PEPEUSDT's trades in the other language"));
        window.quoteTable->setCurrentCell(window.findSymbolRow(QStringLiteral("PETR4.SA")), 0);
        check(QStringLiteral("PETR4.SA after them"));
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bookTab);
        QCOMPARE(window.rightTabs->currentIndex(), 0);
        check(QStringLiteral("Book clicked in the other language"));

        QVERIFY2(moved.isEmpty(), qPrintable(QStringLiteral("started with %1, %2; ").arg(edge, least) +
                                             moved.join(QStringLiteral("; "))));
    }

    void aWidenedWindowNarrowsBack_data()
    {
        addLanguageAndScreenColumns();
        addLanguageAndScreenRows();
    }

    // The tape in front with PEPEUSDT's trades in a window of 880 px: the user widens the window to 905
    // px and narrows it back to 880, and the window's least width is the one it had before.
    void aWidenedWindowNarrowsBack()
    {
        QFETCH(QString, language);
        QFETCH(QString, screen);
        QScreen *laptop = screenNamed(screen);
        QVERIFY(laptop);
        LaptopWindow f(laptop, language, LaptopWindow::Streams::Served);
        MainWindow &window = f.window;
        quoteEverySymbol(window);
        const int height = laptop->availableGeometry().height() - 80;
        window.resize(880, height);
        QTRY_COMPARE(window.width(), 880);
        clickTab(window.rightTabs, 1);
        QTRY_VERIFY(window.tapeTable->isVisible());
        f.settle();
        const QString least = leastWidth(window);
        QVERIFY(showPepeTrades(f));
        QCOMPARE(leastWidth(window), least);

        window.resize(905, height);
        QTRY_COMPARE(window.width(), 905);
        f.settle();
        QVERIFY(showPepeTrades(f));
        QCOMPARE(leastWidth(window), least);
        window.resize(880, height);
        f.settle();
        QTRY_COMPARE(window.width(), 880);
        QCOMPARE(leastWidth(window), least);
    }

    void theTapeReadsInAPaneNarrowedByHand_data()
    {
        addLanguageAndScreenColumns();
        addLanguageAndScreenRows();
    }

    // The user drags the pane as narrow as it goes, the tape in front: PEPEUSDT's trades, wider than the
    // pane, scroll sideways with both scroll bars in sight, every column reachable whole and every header
    // whole or cut with an ellipsis and its tooltip; a stock's quote row is cut on one line with an
    // ellipsis, whole in its tooltip. Nothing lies past the pane's edge.
    void theTapeReadsInAPaneNarrowedByHand()
    {
        QFETCH(QString, language);
        QFETCH(QString, screen);
        QScreen *laptop = screenNamed(screen);
        QVERIFY(laptop);
        LaptopWindow f(laptop, language, LaptopWindow::Streams::Served);
        MainWindow &window = f.window;
        quoteEverySymbol(window);
        clickTab(window.rightTabs, 1);
        QTRY_VERIFY(window.tapeTable->isVisible());
        dragSplitterHandle(window.workspaceSplitter, 1, QPoint(window.rightTabs->width(), 0));
        f.settle();
        QTRY_COMPARE(window.rightTabs->width(), window.rightTabs->minimumWidth());
        QCOMPARE(window.rightTabs->minimumWidth(), 250);
        QTableWidget *tape = window.tapeTable;
        const auto inPane = [&window](const QWidget *widget) {
            return window.rightTabs->rect().contains(
                QRect(widget->mapTo(window.rightTabs, QPoint(0, 0)), widget->size()));
        };

        QVERIFY(showPepeTrades(f, 60));
        QVERIFY(inPane(tape));
        QTRY_VERIFY(tape->verticalScrollBar()->isVisible());
        QVERIFY(inPane(tape->verticalScrollBar()));
        QTRY_VERIFY(tape->horizontalScrollBar()->isVisible());
        QVERIFY(inPane(tape->horizontalScrollBar()));
        QVERIFY2(ColumnChecks::cutValue(tape).isEmpty(), qPrintable(ColumnChecks::cutValue(tape)));
        for (int column = 0; column < tape->columnCount(); ++column)
            QVERIFY2(ColumnChecks::reachableWhole(tape, column), qPrintable(QString::number(column)));
        QHeaderView *header = tape->horizontalHeader();
        for (int column = 0; column < tape->columnCount(); ++column)
            if (header->sectionSize(column) < header->sectionSizeHint(column))
                QCOMPARE(tape->model()->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString(),
                         ColumnChecks::columnName(tape, column));
        // What the header paints: every label whole or ending in an ellipsis, none clipped unseen.
        for (const PaintedTexts::Item &label : PaintedTexts::itemsOf(*header->viewport())) {
            QVERIFY2(!label.cut, qPrintable(label.text));
            bool whole = false;
            for (int column = 0; column < tape->columnCount(); ++column)
                whole = whole || label.text == ColumnChecks::columnName(tape, column);
            QVERIFY2(whole || label.text.endsWith(QChar(0x2026)), qPrintable(label.text));
        }

        // A stock's quote row, its source longer than the narrow tape.
        const int petr = window.findSymbolRow(QStringLiteral("PETR4.SA"));
        window.quoteTable->setCurrentCell(petr, 0);
        f.settle();
        window.updateQuoteRow(QStringLiteral("PETR4.SA"), 36.72, -1.25, QStringLiteral("BrAPI"),
                              QStringLiteral("10 ms"), QStringLiteral("free/delayed"));
        f.settle();
        QTRY_VERIFY(tape->rowCount() >= 1 && tape->item(0, 3));
        f.settle();
        const QString quote = tape->item(0, 3)->text();
        QVERIFY2(quote.contains(QLatin1String("BrAPI 10 ms")), qPrintable(quote));
        QCOMPARE(tape->item(0, 3)->toolTip(), quote);
        QVERIFY(inPane(tape));
        // What the tape paints of the quote row's source, at the narrow pane's width and as the user widens
        // the pane again step by step: one line, whole, or cut with an ellipsis at the cell's end; never
        // broken at a space and clipped.
        for (int widening = 0; widening <= 8; ++widening) {
            if (widening > 0) {
                dragSplitterHandle(window.workspaceSplitter, 1, QPoint(-20, 0));
                f.settle();
            }
            const QString at = QStringLiteral("pane %1 px").arg(window.rightTabs->width());
            QVERIFY2(inPane(tape), qPrintable(at));
            // Where the columns need more than the tape, the user scrolls to its end with the scroll bar
            // in sight.
            if (header->length() > tape->viewport()->width()) {
                QVERIFY2(tape->horizontalScrollBar()->isVisible() && inPane(tape->horizontalScrollBar()),
                         qPrintable(at));
                tape->horizontalScrollBar()->setValue(tape->horizontalScrollBar()->maximum());
                f.settle();
            }
            const QRect cell = tape->visualRect(tape->model()->index(0, 3));
            QVERIFY2(cell.left() >= 0 && cell.right() < tape->viewport()->width(),
                     qPrintable(at + QStringLiteral(": ") + QDebug::toString(cell)));
            QStringList painted;
            for (const PaintedTexts::Item &item : PaintedTexts::itemsOf(*tape->viewport()))
                if (cell.contains(item.rect.center().toPoint())) {
                    painted << item.text;
                    QVERIFY2(!item.cut, qPrintable(at + QStringLiteral(": ") + item.text));
                }
            QVERIFY2(painted.size() == 1,
                     qPrintable(at + QStringLiteral(": ") + painted.join(QStringLiteral(" | "))));
            const QString shown = painted.constFirst();
            if (shown != quote) {
                QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(at + QStringLiteral(": ") + shown));
                const QString kept = shown.chopped(1);
                QVERIFY2(quote.startsWith(kept), qPrintable(at + QStringLiteral(": ") + shown));
                // Cut where the cell ends, not at the last space before it: one more character would not
                // fit beside the ellipsis in the room the cell gives its text (its width less what the
                // cell puts around a text, as its size for the whole text tells).
                const QFontMetrics metrics(tape->font());
                const int around = tape->sizeHintForIndex(tape->model()->index(0, 3)).width() -
                                   metrics.horizontalAdvance(quote);
                const int longer = metrics.horizontalAdvance(quote.left(kept.size() + 1) + QChar(0x2026));
                QVERIFY2(longer > cell.width() - around - 2,
                         qPrintable(QStringLiteral("%1: \"%2\" leaves room; \"%3\" needs %4 of %5")
                                        .arg(at, shown, quote.left(kept.size() + 1))
                                        .arg(longer)
                                        .arg(cell.width() - around)));
            }
        }

        // Every control of either page lies inside the narrow pane.
        QList<QWidget *> controls = {window.tapeTitleLabel, window.tapeSideCombo, window.tapeMinSizeSpin,
                                     window.tapeClearButton};
        for (QWidget *control : controls)
            QVERIFY2(inPane(control), control->metaObject()->className());
        clickTab(window.rightTabs, 0);
        QTRY_VERIFY(window.askTable->isVisible());
        f.settle();
        controls = {window.bookTitleLabel, window.bookStepSpin, window.askTable, window.bidTable};
        for (QPushButton *button : window.bookPresetButtons)
            controls << button;
        for (QLabel *card : window.bookMetricCards)
            controls << card;
        for (QWidget *control : controls)
            QVERIFY2(inPane(control), qPrintable(QStringLiteral("%1 at %2")
                                                     .arg(control->metaObject()->className())
                                                     .arg(QDebug::toString(control->geometry()))));
    }

    void theTapeTitleKeepsItsHeight_data()
    {
        addLanguageAndScreenColumns();
        addLanguageAndScreenRows();
    }

    // The tape in front, the user goes from a stock (its quote tape: "FITA DE COTAÇÕES PETR4.SA fallback
    // com delay") to a coin (its trades) and back, picks the other language, and narrows the pane by
    // hand: the title keeps its height, the side filter, the size box, Clear and the rows stay where they
    // were, and a title longer than two lines is cut with an ellipsis, whole in its tooltip.
    void theTapeTitleKeepsItsHeight()
    {
        QFETCH(QString, language);
        QFETCH(QString, screen);
        QScreen *laptop = screenNamed(screen);
        QVERIFY(laptop);
        LaptopWindow f(laptop, language);
        MainWindow &window = f.window;
        quoteEverySymbol(window);
        clickTab(window.rightTabs, 1);
        QTRY_VERIFY(window.tapeTable->isVisible());
        f.settle();
        QStringList moved;
        QStringList titles;
        QString current = language;
        // From a stock to a coin and back, in one language and then the other, at the pane's width now:
        // everything stays where it stood at the start, whatever the title says and however wide the pane.
        const QString layout = tapeLayout(window);
        const auto walk = [&](const QString &width) {
            const auto check = [&](const QString &step) {
                f.settle();
                titles << window.tapeTitleLabel->text();
                if (tapeLayout(window) != layout)
                    moved << QStringLiteral("%1, %2 (\"%3\"): %4 where it was %5")
                                 .arg(width, step, window.tapeTitleLabel->text(), tapeLayout(window), layout);
            };
            for (int pass = 0; pass < 2; ++pass) {
                for (const char *symbol : {"PETR4.SA", "BTCUSDT", "PETR4.SA"}) {
                    const QString name = QString::fromLatin1(symbol);
                    window.quoteTable->setCurrentCell(window.findSymbolRow(name), 0);
                    window.updateQuoteRow(name, lastPriceOf(name) + 0.01 * titles.size(), -1.25,
                                          QStringLiteral("BrAPI"), QStringLiteral("10 ms"),
                                          QStringLiteral("free/delayed"));
                    check(QStringLiteral("%1 in %2").arg(name, current));
                }
                otherLanguageAction(window, current)->trigger();
                current = current == QLatin1String("en") ? QStringLiteral("pt_BR") : QStringLiteral("en");
                check(QStringLiteral("switched to %1").arg(current));
            }
        };
        const int starting = window.rightTabs->width();
        walk(QStringLiteral("at the starting width"));
        // The pane as narrow as it goes, then widened by hand step by step: at some widths the quote
        // tape's title needs a line more than the trades' title.
        dragSplitterHandle(window.workspaceSplitter, 1, QPoint(window.rightTabs->width(), 0));
        f.settle();
        QTRY_COMPARE(window.rightTabs->width(), window.rightTabs->minimumWidth());
        while (window.rightTabs->width() < starting) {
            walk(QStringLiteral("pane %1 px").arg(window.rightTabs->width()));
            const int before = window.rightTabs->width();
            dragSplitterHandle(window.workspaceSplitter, 1, QPoint(-40, 0));
            f.settle();
            QVERIFY(window.rightTabs->width() > before);
        }
        QVERIFY2(moved.isEmpty(), qPrintable(moved.join(QStringLiteral("; "))));
        QVERIFY2(titles.filter(QStringLiteral("PETR4.SA")).size() >= 4, qPrintable(titles.join("; ")));

        // Narrowed again, as narrow as it goes.
        dragSplitterHandle(window.workspaceSplitter, 1, QPoint(window.rightTabs->width(), 0));
        f.settle();
        QTRY_COMPARE(window.rightTabs->width(), window.rightTabs->minimumWidth());

        // A title longer than two lines of the narrow pane.
        window.tapeTitleLabel->setText(window.tapeTitleLabel->text() + QStringLiteral("  ") +
                                       window.tapeTitleLabel->text());
        f.settle();
        auto *title = dynamic_cast<TwoLineLabel *>(window.tapeTitleLabel);
        QVERIFY(title);
        const WrappedText shown = title->shownText();
        QCOMPARE(shown.lines.size(), 2);
        QVERIFY(shown.elided);
        QVERIFY2(shown.lines.constLast().endsWith(QChar(0x2026)), qPrintable(shown.lines.constLast()));
        QCOMPARE(tapeLayout(window), layout);
    }
};

MVX_TEST_MAIN_ON_SCREENS(TestPaneOnLaptop, kLaptops)
#include "test_pane_on_laptop.moc"
