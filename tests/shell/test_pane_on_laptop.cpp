#include "shell/main_window.h"
#include "tests/streams/right_pane.h"
#include "tests/support/cut_columns.h"
#include "tests/support/loopback_services.h"
#include "tests/support/screens.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_main.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

namespace {

// The two laptops the window meets, side by side.
const char *const kLaptops = R"({"screens":[
    {"name":"1280x720","x":0,"y":0,"width":1280,"height":720,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1},
    {"name":"1366x768","x":1280,"y":0,"width":1366,"height":768,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";

// The window opened on a laptop in a language, as a saved profile opens it: placed on that screen and
// fitted there, with every outside service on the loopback.
struct LaptopWindow
{
    LoopbackServices services;
    TempHome home;
    MainWindow window;

    LaptopWindow(QScreen *screen, const QString &language)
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
    // free/delayed"): clicking the Tape tab grows neither the tape, held as wide as its headers and a
    // trade need, nor the window, which stays where the user left it with Refresh and Clear on the screen.
    // The quote's source is cut, whole in its tooltip; the trades of a coin after it read whole.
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
        const int tapeLeast = tape->minimumWidth();
        QVERIFY(tapeLeast > 0);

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
        QCOMPARE(tape->minimumWidth(), tapeLeast);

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
        QVERIFY(window.rightTabs->rect().contains(QRect(tape->mapTo(window.rightTabs, QPoint(0, 0)),
                                                        tape->size())));

        // A coin's trades after the stock's quotes read whole in the same width.
        window.quoteTable->setCurrentCell(window.findSymbolRow(QStringLiteral("BTCUSDT")), 0);
        f.settle();
        for (int trade = 0; trade < 10; ++trade)
            window.onBinanceTrade(RightPane::tradeFrame("104250.50000000", "0.01234000", trade % 2 == 1));
        f.settle();
        QCOMPARE(tape->rowCount(), 10);
        QCOMPARE(tape->minimumWidth(), tapeLeast);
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
};

MVX_TEST_MAIN_ON_SCREENS(TestPaneOnLaptop, kLaptops)
#include "test_pane_on_laptop.moc"
