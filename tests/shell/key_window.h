#pragma once

#include "chart/price_chart.h"
#include "movers/mover_entry.h"
#include "shell/main_window.h"
#include "tests/alerts/alert_window_fixture.h"
#include "tests/news/news_item_fixtures.h"
#include "tests/support/fake_websocket_server.h"
#include "tests/support/loopback_services.h"
#include "tests/support/modal_script.h"
#include "tests/support/tab_walk.h"
#include "tests/support/temp_home.h"
#include "tests/support/url_recorder.h"
#include "tests/support/window_replies.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkReply>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <algorithm>

// The window driven from the keyboard as a user drives it, and the checks of what the keys do there,
// shared by the tests on a desktop screen and on a laptop's.
namespace KeyDriving {

// The next dialog that opens, closed with Cancel once its title is read.
struct RejectedDialog
{
    QString title;
    NextWidget<QDialog> next{[this](QDialog *open) {
        title = open->windowTitle();
        open->reject();
    }};
    bool seen() const { return next.seen; }
};

// The real window, shown and active, with every outside service and stream on the loopback.
struct KeyWindow
{
    LoopbackServices services;
    FakeWebSocketServer streams; // after the REST services: the stream variables point here
    TempHome home;
    MainWindow window;

    // Shown on `screen` when given, fitted there as on a first start on it; else where it opens.
    explicit KeyWindow(QScreen *screen = nullptr)
    {
        if (screen) {
            window.move(screen->availableGeometry().topLeft() + QPoint(20, 40));
            window.keepWindowOnScreen();
        }
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("the window was never exposed");
        activate();
        // The data start opens the ticker on its own schedule; let it pass first.
        if (!QTest::qWaitFor([this]() { return window.marketDataStarted; }))
            qWarning("the data start did not run");
    }

    // The window active again, as after a dialog it opened has closed.
    void activate()
    {
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("the window never became active");
    }

    // The watchlist holds only these rows, in this order, none selected.
    void ownRows(const QStringList &symbols)
    {
        window.quoteTable->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        window.quoteTable->setRowCount(0);
        for (const QString &symbol : symbols)
            window.addWatchlistRow(symbol, window.classifySymbol(symbol), QStringLiteral("Yahoo"),
                                   QStringLiteral("pending"), false);
    }

    // The depth streams asked for since `from`, by symbol, in order.
    QStringList depthStreamsSince(int from) const
    {
        QStringList out;
        const auto &handshakes = streams.handshakes();
        for (int i = from; i < handshakes.size(); ++i) {
            const QString named = handshakes.at(i).streams;
            if (named.endsWith(QLatin1String("@depth20@100ms")))
                out << named.section(QLatin1Char('@'), 0, 0);
        }
        return out;
    }

    // Focuses `table` with the keyboard's reason at `row`, the pointer resting on `pointerRow`.
    void focusRow(QTableView *table, int row, int pointerRow)
    {
        table->setCurrentIndex(table->model()->index(row, 0));
        const QRect under = table->visualRect(table->model()->index(pointerRow, 0));
        pointer = table->viewport()->mapTo(table, under.center());
        QTest::mouseMove(table->viewport(), under.center());
        table->setFocus(Qt::TabFocusReason);
    }

    void pressOnFocus(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    // A row menu asked for with `key`, or, for no key, as X11 delivers the Menu key: a keyboard menu
    // request to the focus widget, here carrying the pointer's place.
    void askForMenu(int key, int modifiers)
    {
        if (key != 0) {
            pressOnFocus(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            return;
        }
        QWidget *focus = QApplication::focusWidget();
        QContextMenuEvent request(QContextMenuEvent::Keyboard, pointer, focus->mapToGlobal(pointer));
        QApplication::sendEvent(focus, &request);
    }

    // Lets the replies of the data start land and stops the timers that would refill the movers and
    // news tables under a test.
    void settle()
    {
        if (!waitForWindowReplies(window, 5000))
            qWarning("the data start's replies never ended");
        window.moversTimer.stop();
        window.newsTimer.stop();
        window.quotePollTimer.stop();
    }

    // Three gainers and three losers, the Movers page in front.
    void showMovers()
    {
        window.mainTabs->setCurrentIndex(1);
        window.fillMoversTable(window.gainersTable,
                               {{QStringLiteral("SOLUSDT"), 150.0, 9.0, 1e6, 1e8},
                                {QStringLiteral("ADAUSDT"), 0.5, 7.0, 1e6, 5e5},
                                {QStringLiteral("DOTUSDT"), 6.0, 5.0, 1e6, 6e6}},
                               true);
        window.fillMoversTable(window.losersTable,
                               {{QStringLiteral("XRPUSDT"), 0.6, -9.0, 1e6, 1e8},
                                {QStringLiteral("LTCUSDT"), 80.0, -7.0, 1e6, 5e5},
                                {QStringLiteral("TRXUSDT"), 0.2, -5.0, 1e6, 6e6}},
                               false);
    }

    // The active portfolio's transactions: one cash flow in BRL per amount, a day apart from 2 January
    // 2026, unsorted, the Portfolio page's transactions tab in front.
    void showTransactions(const QList<double> &amounts)
    {
        window.transactionsTable->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        QList<PortfolioTransaction> transactions;
        for (qsizetype day = 0; day < amounts.size(); ++day)
            transactions.append({QStringLiteral("2026-01-%1T10:00:00").arg(day + 2, 2, 10, QLatin1Char('0')),
                                 QStringLiteral("cash"), QString(), amounts.at(day), QStringLiteral("BRL"),
                                 QString()});
        window.portfolioTransactions[window.activePortfolio] = transactions;
        window.refreshPortfolioTransactions();
        window.mainTabs->setCurrentIndex(4);
        window.portfolioTabs->setCurrentIndex(1);
    }

    // An armed "above" alert on AAPL per target, each in the history in that order, unsorted, the
    // history tab in front.
    void showAlertHistory(const QList<double> &targets)
    {
        window.alertHistoryTable->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        window.bottomTabs->setCurrentIndex(1);
        for (const double target : targets) {
            PriceAlert alert;
            alert.symbol = QStringLiteral("AAPL");
            alert.target = target;
            alert.above = true;
            window.alerts.append(alert);
            window.appendAlertHistory(alert, QStringLiteral("Armed"), 0.0, QStringLiteral("Active"));
        }
    }

    bool terminalInFront() const
    {
        return window.mainTabs->currentWidget()->isAncestorOf(window.priceChart) &&
               window.priceChart->isVisible();
    }

    QPoint pointer; // where the pointer rests, in the focused table's coordinates
};

inline QStringList entriesOf(const QMenu *menu)
{
    QStringList out;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            out << action->text();
    }
    return out;
}

// The tables Enter acts on, as a test row names them.
enum class RowTable
{
    Screener,
    News,
    Gainers,
    Losers,
    Positions
};

inline const QList<std::pair<const char *, RowTable>> &rowTables()
{
    static const QList<std::pair<const char *, RowTable>> tables = {{"screener", RowTable::Screener},
                                                                    {"news", RowTable::News},
                                                                    {"gainers", RowTable::Gainers},
                                                                    {"losers", RowTable::Losers},
                                                                    {"positions", RowTable::Positions}};
    return tables;
}

// The watchlist's symbols AAPL, MSFT and NVDA listed by the screener, its page in front.
inline void showScreener(KeyWindow &f)
{
    MainWindow &w = f.window;
    w.mainTabs->setCurrentIndex(2);
    w.populateScreenerScopeCombo(QStringLiteral("watchlist"));
    w.populateScreenerAssetCombo(QStringLiteral("all"));
    w.rebuildScreener();
}

inline int rowOf(const QTableWidget *table, const QString &text)
{
    const QList<QTableWidgetItem *> found = table->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? -1 : found.first()->row();
}

// Return or Enter (`key` with `modifiers`) on the current row of `table` does what a double-click on
// that row does. The watchlist holds AAPL, MSFT and NVDA, none selected.
inline void checkEnterActsOnTheRow(KeyWindow &f, RowTable table, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    MainWindow &w = f.window;
    f.activate();
    UrlRecorder browser;
    RejectedDialog dialog;
    const auto press = [&f, key, modifiers]() { f.pressOnFocus(key, modifiers); };

    switch (table) {
    case RowTable::Screener: {
        showScreener(f);
        const int row = rowOf(w.screenerTable, QStringLiteral("MSFT"));
        QVERIFY(row >= 0);
        f.focusRow(w.screenerTable, row, row == 0 ? 1 : 0);
        QTRY_COMPARE(QApplication::focusWidget(), w.screenerTable);
        press();
        // The chart, the book and the tape of that symbol, shown.
        QCOMPARE(w.selectedSymbol(), QStringLiteral("MSFT"));
        QCOMPARE(w.tapeSymbol, QStringLiteral("MSFT"));
        QVERIFY(f.terminalInFront());
        break;
    }
    case RowTable::News: {
        w.mainTabs->setCurrentIndex(3);
        w.refreshNewsTable({newsItem(QStringLiteral("First"), QStringLiteral("us"),
                                     QStringLiteral("https://n.example/first")),
                            newsItem(QStringLiteral("Second"), QStringLiteral("us"),
                                     QStringLiteral("https://n.example/second"))},
                           QStringLiteral("NewsAPI"));
        QCOMPARE(w.newsTable->rowCount(), 2);
        const int row = rowOf(w.newsTable, QStringLiteral("Second"));
        f.focusRow(w.newsTable, row, 1 - row);
        QTRY_COMPARE(QApplication::focusWidget(), w.newsTable);
        press();
        QCOMPARE(browser.urls, QList<QUrl>{QUrl(QStringLiteral("https://n.example/second"))});
        break;
    }
    case RowTable::Gainers:
    case RowTable::Losers: {
        f.showMovers();
        QTableWidget *movers = table == RowTable::Gainers ? w.gainersTable : w.losersTable;
        const QString symbol = movers->item(1, 0)->text();
        f.focusRow(movers, 1, 2);
        QTRY_COMPARE(QApplication::focusWidget(), movers);
        press();
        QVERIFY(w.findSymbolRow(symbol) >= 0);
        QCOMPARE(w.selectedSymbol(), symbol);
        // A second Enter selects the row it added rather than adding another.
        const int rows = w.quoteTable->rowCount();
        w.quoteTable->setCurrentCell(0, 0);
        press();
        QCOMPARE(w.quoteTable->rowCount(), rows);
        QCOMPARE(w.selectedSymbol(), symbol);
        break;
    }
    case RowTable::Positions: {
        w.portfolioPositions[w.activePortfolio] = {{QStringLiteral("AAPL"), 10.0, 150.0},
                                                   {QStringLiteral("MSFT"), 5.0, 300.0}};
        w.refreshPortfolio();
        w.mainTabs->setCurrentIndex(4);
        w.portfolioTabs->setCurrentIndex(0);
        QCOMPARE(w.positionsTable->rowCount(), 2);
        const int row = rowOf(w.positionsTable, QStringLiteral("MSFT"));
        f.focusRow(w.positionsTable, row, 1 - row);
        QTRY_COMPARE(QApplication::focusWidget(), w.positionsTable);
        press();
        QTRY_VERIFY(dialog.seen());
        QCOMPARE(dialog.title,
                 w.localizedText(QStringLiteral("Edit quantity"), QStringLiteral("Editar quantidade")));
        break;
    }
    }
}

// The chart's menu asked for with `key` (0: the keyboard menu request of the Menu key) opens over the
// chart, whatever the pointer rests on.
inline void checkChartMenuFromKeyboard(KeyWindow &f, int key, int modifiers)
{
    MainWindow &w = f.window;
    f.activate();
    w.mainTabs->setCurrentIndex(0);
    w.priceChart->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.priceChart));
    f.pointer = QPoint(2, 2);
    QStringList entries;
    QRect menuAt;
    NextWidget<QMenu> menu([&](QMenu *open) {
        entries = entriesOf(open);
        menuAt = open->geometry();
        open->close();
    });
    f.askForMenu(key, modifiers);
    QTRY_VERIFY(menu.seen);
    QCOMPARE(entries.value(0), QStringLiteral("Reset zoom to latest"));
    QVERIFY(entries.contains(QStringLiteral("Clear schemes")));
    QVERIFY2(TabWalk::globalRect(w.priceChart).contains(menuAt.topLeft()),
             qPrintable(QStringLiteral("menu at %1,%2").arg(menuAt.x()).arg(menuAt.y())));
}

// "Open chart" from a mover's menu ("gainers", "losers"), or a screener row opened with a double-click
// ("screener"), shows the Terminal page with that symbol's chart and book. The watchlist holds AAPL,
// MSFT and NVDA.
inline void checkOpenChartShowsTheTerminalPage(KeyWindow &f, const QString &from)
{
    MainWindow &w = f.window;
    f.activate();
    QString symbol;
    if (from == QLatin1String("screener")) {
        showScreener(f);
        symbol = QStringLiteral("MSFT");
        const int row = rowOf(w.screenerTable, symbol);
        QVERIFY(row >= 0);
        const QRect cell = w.screenerTable->visualItemRect(w.screenerTable->item(row, 0));
        QTest::mouseClick(w.screenerTable->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(w.screenerTable->viewport(), Qt::LeftButton, {}, cell.center());
    } else {
        f.showMovers();
        QTableWidget *movers = from == QLatin1String("gainers") ? w.gainersTable : w.losersTable;
        symbol = movers->item(1, 0)->text();
        f.focusRow(movers, 1, 0);
        QTRY_COMPARE(QApplication::focusWidget(), movers);
        NextWidget<QMenu> menu(
            chooseEntry(w.localizedText(QStringLiteral("Open chart"), QString::fromUtf8("Abrir gráfico"))));
        f.pressOnFocus(Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(menu.seen);
    }
    QTRY_VERIFY(f.terminalInFront());
    QCOMPARE(w.selectedSymbol(), symbol);
    QCOMPARE(w.bookSymbol, symbol);
    QCOMPARE(w.priceChart->chartSymbol(), symbol);
}

// A suggestion taken with Down and `key` is added and leaves the box empty, as a typed symbol does; a
// second press then has nothing to add, and the next typed symbol is added. What the suggestions are for
// is typed key by key, or pasted when `pasted`. The watchlist holds AAPL.
inline void checkTakenSuggestionLeavesTheBoxEmpty(KeyWindow &f, Qt::Key key, Qt::KeyboardModifiers modifiers,
                                                  bool pasted = false)
{
    MainWindow &w = f.window;
    f.activate();
    w.mainTabs->setCurrentIndex(0);
    w.symbolInput->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), w.symbolInput);
    if (pasted) {
        QGuiApplication::clipboard()->setText(QStringLiteral("amzn"));
        QTest::keyClick(w.symbolInput, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(w.symbolInput, QStringLiteral("amzn"));
    }
    QAbstractItemView *popup = w.symbolInput->completer()->popup();
    QTRY_VERIFY(popup->isVisible());
    QTest::keyClick(popup, Qt::Key_Down);
    QCOMPARE(w.symbolInput->text(), QStringLiteral("AMZN  (US)"));
    QTest::keyClick(popup, key, modifiers);
    QCOMPARE(w.findSymbolRow(QStringLiteral("AMZN")), 1);
    QCOMPARE(w.selectedSymbol(), QStringLiteral("AMZN"));
    QCOMPARE(w.symbolInput->text(), QString());
    QVERIFY(!popup->isVisible());

    QTest::keyClick(w.symbolInput, key, modifiers);
    QCOMPARE(w.quoteTable->rowCount(), 2);
    QTest::keyClicks(w.symbolInput, QStringLiteral("nvda"));
    if (popup->isVisible())
        QTest::keyClick(popup, Qt::Key_Escape);
    QCOMPARE(w.symbolInput->text(), QStringLiteral("nvda"));
    QTest::keyClick(w.symbolInput, key, modifiers);
    QCOMPARE(w.findSymbolRow(QStringLiteral("NVDA")), 2);
    QCOMPARE(w.symbolInput->text(), QString());
}

} // namespace KeyDriving
