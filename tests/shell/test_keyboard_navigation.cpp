#include "tests/shell/key_window.h"
#include "tests/support/fake_websocket_server.h"
#include "tests/support/loopback_services.h"
#include "tests/support/modal_script.h"
#include "tests/support/tab_walk.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_main.h"
#include "tests/support/url_recorder.h"

#include "chart/price_chart.h"
#include "movers/mover_entry.h"
#include "shell/keyboard_reach.h"
#include "shell/main_window.h"
#include "watchlist/quote_columns.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkReply>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

namespace {

QList<QWidget *> reversedTail(const QList<QWidget *> &chain)
{
    QList<QWidget *> out;
    if (chain.isEmpty())
        return out;
    out << chain.first();
    for (qsizetype i = chain.size() - 1; i > 0; --i)
        out << chain.at(i);
    return out;
}

} // namespace

using namespace KeyDriving;

class TestKeyboardNavigation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowMenuKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("opens");
        QTest::newRow("Menu") << int(Qt::Key_Menu) << int(Qt::NoModifier) << true;
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true;
        QTest::newRow("keypad Shift+F10")
            << int(Qt::Key_F10) << int(Qt::ShiftModifier | Qt::KeypadModifier) << true;
        QTest::newRow("F10") << int(Qt::Key_F10) << int(Qt::NoModifier) << false;
        QTest::newRow("Ctrl+Shift+F10")
            << int(Qt::Key_F10) << int(Qt::ShiftModifier | Qt::ControlModifier) << false;
        QTest::newRow("Ctrl+Menu") << int(Qt::Key_Menu) << int(Qt::ControlModifier) << false;
        QTest::newRow("Shift+F9") << int(Qt::Key_F9) << int(Qt::ShiftModifier) << false;
    }
    void rowMenuKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, opens);
        QCOMPARE(isRowMenuKey(QKeyCombination(Qt::KeyboardModifiers(modifiers), Qt::Key(key))), opens);
    }

    // Tab from the search box walks the window as it reads, once round, and Shift+Tab walks it back.
    void tabFollowsTheScreen_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("bottomTab");
        QTest::addColumn<int>("rightTab");
        QTest::newRow("terminal, console and book") << 0 << 0 << 0;
        QTest::newRow("terminal, history and tape") << 0 << 1 << 1;
        QTest::newRow("movers") << 1 << 0 << 0;
        QTest::newRow("screener") << 2 << 0 << 0;
        QTest::newRow("news") << 3 << 0 << 0;
        QTest::newRow("portfolio") << 4 << 0 << 0;
    }
    void tabFollowsTheScreen()
    {
        QFETCH(int, page);
        QFETCH(int, bottomTab);
        QFETCH(int, rightTab);
        KeyWindow f;
        MainWindow &w = f.window;
        w.mainTabs->setCurrentIndex(page);
        w.bottomTabs->setCurrentIndex(bottomTab);
        w.rightTabs->setCurrentIndex(rightTab);
        QCoreApplication::processEvents();

        const QList<QWidget *> chain = TabWalk::walk(w.symbolInput, true);
        const QStringList missed = TabWalk::missedOrRepeated(chain, TabWalk::reachableControls(&w));
        QVERIFY2(missed.isEmpty(),
                 qPrintable(missed.join(QStringLiteral("; ")) + QStringLiteral("\nchain: ") +
                            TabWalk::names(chain).join(QStringLiteral(", "))));
        const QList<QWidget *> topBar = {w.symbolInput, w.addSymbolButton, w.refreshQuotesButton,
                                         w.mainTabs->tabBar()};
        QCOMPARE(TabWalk::names(chain.mid(0, topBar.size())), TabWalk::names(topBar));

        // The page under the main tabs, then the right pane where the page has one.
        qsizetype right = 0;
        while (right < chain.size() && !w.rightTabs->isAncestorOf(chain.at(right)))
            ++right;
        for (qsizetype i = right; i < chain.size(); ++i)
            QVERIFY2(w.rightTabs->isAncestorOf(chain.at(i)), qPrintable(TabWalk::nameOf(chain.at(i))));
        QCOMPARE(right == chain.size(), page != 0);
        QCOMPARE(TabWalk::outOfReadingOrder(chain.mid(0, 3)), QStringList());
        QCOMPARE(TabWalk::outOfReadingOrder(chain.mid(topBar.size(), right - topBar.size())), QStringList());
        QCOMPARE(TabWalk::outOfReadingOrder(chain.mid(right)), QStringList());

        const QList<QWidget *> back = TabWalk::walk(w.symbolInput, false);
        QCOMPARE(TabWalk::names(back), TabWalk::names(reversedTail(chain)));
    }

    void everyViewLetsTabLeave()
    {
        KeyWindow f;
        const QList<QAbstractItemView *> views = f.window.findChildren<QAbstractItemView *>();
        QVERIFY(views.contains(f.window.quoteTable));
        for (const QAbstractItemView *view : views)
            QVERIFY2(!view->tabKeyNavigation(), qPrintable(TabWalk::nameOf(view)));
    }

    // Tab and Shift+Tab leave the watchlist from a cell where the table's own walk would have moved to
    // another row: the row, its symbol and its streams stay.
    void tabLeavesTheWatchlistKeepingItsRow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("forward");
        QTest::newRow("Tab at the row's last cell") << 0 << int(QuoteColumnCount - 1) << true;
        QTest::newRow("Shift+Tab at the row's first cell") << 1 << 0 << false;
    }
    void tabLeavesTheWatchlistKeepingItsRow()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(bool, forward);
        KeyWindow f;
        MainWindow &w = f.window;
        f.ownRows({QStringLiteral("ADAUSDT"), QStringLiteral("XRPUSDT"), QStringLiteral("DOTUSDT")});
        const QString symbol = w.quoteTable->item(row, QuoteColumnSymbol)->text();
        w.quoteTable->setCurrentCell(row, column);
        QTRY_COMPARE(f.depthStreamsSince(0).value(f.depthStreamsSince(0).size() - 1), symbol.toLower());
        const int mark = int(f.streams.handshakes().size());

        w.quoteTable->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), w.quoteTable);
        f.pressOnFocus(forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        QWidget *next = TabWalk::controlOf(QApplication::focusWidget());
        QCOMPARE(TabWalk::nameOf(next),
                 TabWalk::nameOf(forward ? static_cast<QWidget *>(w.chartModeCombo) : w.mainTabs->tabBar()));
        QCOMPARE(w.quoteTable->currentRow(), row);
        QCOMPARE(w.quoteTable->currentColumn(), column);
        QCOMPARE(w.selectedSymbol(), symbol);

        // Back into the table the other way: still the same cell.
        f.pressOnFocus(forward ? Qt::Key_Backtab : Qt::Key_Tab, forward ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(QApplication::focusWidget(), w.quoteTable);
        QCOMPARE(w.quoteTable->currentRow(), row);
        QCOMPARE(w.quoteTable->currentColumn(), column);

        // A row the user does choose opens its streams; none other was asked for on the way.
        w.quoteTable->setCurrentCell(2, 0);
        QTRY_VERIFY(f.depthStreamsSince(mark).contains(QStringLiteral("dotusdt")));
        QCOMPARE(f.depthStreamsSince(mark), QStringList{QStringLiteral("dotusdt")});
    }

    void watchlistMenuFromKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
        QTest::newRow("keyboard menu request") << 0 << 0;
    }
    // The menu opens at the current row and "Create alert" is for its symbol, wherever the pointer is.
    void watchlistMenuFromKeyboard()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        KeyWindow f;
        MainWindow &w = f.window;
        f.ownRows({QStringLiteral("AAPL"), QStringLiteral("MSFT"), QStringLiteral("NVDA")});
        f.focusRow(w.quoteTable, 2, 0);
        QTRY_COMPARE(QApplication::focusWidget(), w.quoteTable);

        QStringList entries;
        QRect menuAt;
        RejectedDialog dialog;
        NextWidget<QMenu> menu([&](QMenu *open) {
            entries = entriesOf(open);
            menuAt = open->geometry();
            chooseEntry(QStringLiteral("Create alert"))(open);
        });
        f.askForMenu(key, modifiers);
        QTRY_VERIFY(menu.seen);
        QCOMPARE(entries.first(), QStringLiteral("Create alert"));
        QTRY_VERIFY(dialog.seen());
        QCOMPARE(dialog.title, QStringLiteral("Create alert - NVDA"));
        QCOMPARE(w.selectedSymbol(), QStringLiteral("NVDA"));
        // Opened at the row, not at the pointer: the current row's line holds the menu's corner.
        const QRect rowRect = w.quoteTable->visualItemRect(w.quoteTable->item(2, 0));
        const QPoint rowTop = w.quoteTable->viewport()->mapToGlobal(rowRect.topLeft());
        QVERIFY2(menuAt.top() >= rowTop.y() && menuAt.top() <= rowTop.y() + rowRect.height(),
                 qPrintable(QStringLiteral("menu at %1, row at %2").arg(menuAt.top()).arg(rowTop.y())));
    }

    void moversMenuFromKeyboard_data() { watchlistMenuFromKeyboard_data(); }
    void moversMenuFromKeyboard()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        KeyWindow f;
        MainWindow &w = f.window;
        f.ownRows({QStringLiteral("AAPL")});
        w.mainTabs->setCurrentIndex(1);
        w.moversTimer.stop();
        w.fillMoversTable(w.gainersTable,
                          {{QStringLiteral("SOLUSDT"), 150.0, 9.0, 1e6, 1e8},
                           {QStringLiteral("ADAUSDT"), 0.5, 7.0, 1e6, 5e5},
                           {QStringLiteral("DOTUSDT"), 6.0, 5.0, 1e6, 6e6}},
                          true);
        f.focusRow(w.gainersTable, 1, 2);
        QTRY_COMPARE(QApplication::focusWidget(), w.gainersTable);
        RejectedDialog dialog;
        NextWidget<QMenu> menu(chooseEntry(QStringLiteral("Create alert")));
        f.askForMenu(key, modifiers);
        QTRY_VERIFY(menu.seen);
        QTRY_VERIFY(dialog.seen());
        QCOMPARE(dialog.title, QStringLiteral("Create alert - ADAUSDT"));
        QCOMPARE(w.selectedSymbol(), QStringLiteral("ADAUSDT"));
    }

    void alertHistoryMenuFromKeyboard_data() { watchlistMenuFromKeyboard_data(); }
    void alertHistoryMenuFromKeyboard()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        KeyWindow f;
        MainWindow &w = f.window;
        f.showAlertHistory({100.0, 200.0});
        QCOMPARE(w.alertHistoryTable->model()->rowCount(), 2);
        f.focusRow(w.alertHistoryTable, 1, 0);
        QTRY_COMPARE(QApplication::focusWidget(), w.alertHistoryTable);

        NextWidget<QMenu> menu(chooseEntry(QStringLiteral("Remove alert")));
        f.askForMenu(key, modifiers);
        QTRY_VERIFY(menu.seen);
        QTRY_COMPARE(w.alerts.size(), 1);
        QCOMPARE(w.alerts.first().target, 100.0);
    }

    void transactionsMenuFromKeyboard_data() { watchlistMenuFromKeyboard_data(); }
    void transactionsMenuFromKeyboard()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        KeyWindow f;
        MainWindow &w = f.window;
        f.showTransactions({100.0, 250.0});
        QCOMPARE(w.transactionsTable->rowCount(), 2);
        f.focusRow(w.transactionsTable, 0, 1);
        QTRY_COMPARE(QApplication::focusWidget(), w.transactionsTable);

        ModalScript answers({QMessageBox::Yes});
        NextWidget<QMenu> menu(chooseEntry(QStringLiteral("Delete transaction")));
        f.askForMenu(key, modifiers);
        QTRY_VERIFY(menu.seen);
        QTRY_COMPARE(w.portfolioTransactions.value(w.activePortfolio).size(), 1);
        QCOMPARE(answers.texts(), QStringList{QStringLiteral("Delete Cash flow transaction of 100.00?")});
        QCOMPARE(w.portfolioTransactions.value(w.activePortfolio).first().amount, 250.0);
    }

    // Return, Enter and the keypad's Enter on a table's current row do what a double-click on it does.
    void enterOnARowDoesWhatADoubleClickDoes_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        for (const auto &[name, table] : rowTables()) {
            QTest::addRow("%s, Return", name) << int(table) << int(Qt::Key_Return) << int(Qt::NoModifier);
            QTest::addRow("%s, keypad Enter", name)
                << int(table) << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        }
    }
    void enterOnARowDoesWhatADoubleClickDoes()
    {
        QFETCH(int, table);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        KeyWindow f;
        f.settle();
        f.ownRows({QStringLiteral("AAPL"), QStringLiteral("MSFT"), QStringLiteral("NVDA")});
        checkEnterActsOnTheRow(f, RowTable(table), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    }

    // Enter acts only on a row the user chose, in the table that has the focus, and without a modifier.
    void enterWithoutAChosenRowDoesNothing_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("no current row") << "none";
        QTest::newRow("Shift+Return") << "shift";
        QTest::newRow("Ctrl+Enter") << "ctrl";
        QTest::newRow("focus elsewhere") << "elsewhere";
    }
    void enterWithoutAChosenRowDoesNothing()
    {
        QFETCH(QString, situation);
        KeyWindow f;
        MainWindow &w = f.window;
        f.settle();
        f.ownRows({QStringLiteral("AAPL")});
        f.showMovers();
        f.focusRow(w.gainersTable, 1, 1);
        QTRY_COMPARE(QApplication::focusWidget(), w.gainersTable);
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        if (situation == QLatin1String("none"))
            w.gainersTable->setCurrentIndex(QModelIndex());
        else if (situation == QLatin1String("shift"))
            modifiers = Qt::ShiftModifier;
        else if (situation == QLatin1String("ctrl"))
            modifiers = Qt::ControlModifier;
        if (situation == QLatin1String("elsewhere")) {
            w.moversRefreshButton->setFocus(Qt::TabFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), w.moversRefreshButton);
            QTest::keyClick(w.gainersTable, Qt::Key_Return);
        } else {
            f.pressOnFocus(situation == QLatin1String("ctrl") ? Qt::Key_Enter : Qt::Key_Return, modifiers);
        }
        QCOMPARE(w.findSymbolRow(QStringLiteral("ADAUSDT")), -1);
        QCOMPARE(w.quoteTable->rowCount(), 1);
    }

    // Shift+F10 opens the chart's menu as the Menu key does, over the chart, wherever the pointer is.
    void chartMenuFromKeyboard_data() { watchlistMenuFromKeyboard_data(); }
    void chartMenuFromKeyboard()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        KeyWindow f;
        checkChartMenuFromKeyboard(f, key, modifiers);
    }

    void openChartShowsTheTerminalPage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("from");
        for (const char *language : {"en", "pt_BR"})
            for (const char *from : {"gainers", "losers", "screener"})
                QTest::addRow("%s, %s", from, language) << language << from;
    }
    void openChartShowsTheTerminalPage()
    {
        QFETCH(QString, language);
        QFETCH(QString, from);
        KeyWindow f;
        f.settle();
        f.window.setLanguage(language);
        f.ownRows({QStringLiteral("AAPL"), QStringLiteral("MSFT"), QStringLiteral("NVDA")});
        checkOpenChartShowsTheTerminalPage(f, from);
    }

    void aTakenSuggestionLeavesTheBoxEmpty_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("pasted");
        QTest::newRow("typed, Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
        QTest::newRow("typed, keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false;
        QTest::newRow("pasted, Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
    }
    void aTakenSuggestionLeavesTheBoxEmpty()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, pasted);
        KeyWindow f;
        f.settle();
        f.ownRows({QStringLiteral("AAPL")});
        checkTakenSuggestionLeavesTheBoxEmpty(f, Qt::Key(key), Qt::KeyboardModifiers(modifiers), pasted);
    }

    // Tab and Shift+Tab leave each table from a cell where the table's own walk would have moved to
    // another row, and the table keeps that row and cell.
    void tabLeavesEachTableKeepingItsRow_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("forward");
        for (const char *table : {"watchlist", "gainers", "losers", "transactions", "alert history"}) {
            QTest::addRow("%s, Tab", table) << table << true;
            QTest::addRow("%s, Shift+Tab", table) << table << false;
        }
    }
    void tabLeavesEachTableKeepingItsRow()
    {
        QFETCH(QString, table);
        QFETCH(bool, forward);
        KeyWindow f;
        MainWindow &w = f.window;
        f.settle();
        f.ownRows({QStringLiteral("AAPL"), QStringLiteral("MSFT"), QStringLiteral("NVDA")});
        QTableView *view = nullptr;
        if (table == QLatin1String("watchlist")) {
            view = w.quoteTable;
        } else if (table == QLatin1String("gainers") || table == QLatin1String("losers")) {
            f.showMovers();
            view = table == QLatin1String("gainers") ? w.gainersTable : w.losersTable;
        } else if (table == QLatin1String("transactions")) {
            f.showTransactions({100.0, 250.0, 400.0});
            view = w.transactionsTable;
        } else {
            f.showAlertHistory({100.0, 200.0, 300.0});
            view = w.alertHistoryTable;
        }
        QVERIFY(view->model()->rowCount() >= 3);
        QCoreApplication::processEvents();
        // The last cell of a middle row for Tab, its first for Shift+Tab: the table's own walk would go
        // on to the next row or back to the one before.
        const int row = 1;
        const int column = forward ? view->model()->columnCount() - 1 : 0;
        view->setCurrentIndex(view->model()->index(row, column));
        view->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view));
        f.pressOnFocus(forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        QVERIFY2(QApplication::focusWidget() != view,
                 qPrintable(TabWalk::nameOf(QApplication::focusWidget())));
        QCOMPARE(view->currentIndex().row(), row);
        QCOMPARE(view->currentIndex().column(), column);
    }

    // A keyboard row menu asked for after the current row was scrolled out of view brings the row back
    // into view and opens on it, inside the table.
    void aKeyboardMenuBringsAScrolledAwayRowBack_data()
    {
        QTest::addColumn<bool>("scrolledDown");
        QTest::newRow("row above the view") << true;
        QTest::newRow("row below the view") << false;
    }
    void aKeyboardMenuBringsAScrolledAwayRowBack()
    {
        QFETCH(bool, scrolledDown);
        KeyWindow f;
        MainWindow &w = f.window;
        f.settle();
        QStringList symbols;
        for (int i = 0; i < 80; ++i)
            symbols << QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0'));
        f.ownRows(symbols);
        const int row = scrolledDown ? 1 : 78;
        f.focusRow(w.quoteTable, row, row);
        QTRY_COMPARE(QApplication::focusWidget(), w.quoteTable);
        QScrollBar *bar = w.quoteTable->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(scrolledDown ? bar->maximum() : 0);
        const QRect away = w.quoteTable->visualItemRect(w.quoteTable->item(row, 0));
        QVERIFY(!w.quoteTable->viewport()->rect().intersects(away));

        QRect menuAt;
        RejectedDialog dialog;
        NextWidget<QMenu> menu([&](QMenu *open) {
            menuAt = open->geometry();
            chooseEntry(QStringLiteral("Create alert"))(open);
        });
        f.pressOnFocus(Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(menu.seen);
        QTRY_VERIFY(dialog.seen());
        QCOMPARE(dialog.title, QStringLiteral("Create alert - %1").arg(symbols.at(row)));
        const QRect back = w.quoteTable->visualItemRect(w.quoteTable->item(row, 0));
        QVERIFY(w.quoteTable->viewport()->rect().contains(back.center()));
        const QRect viewport = TabWalk::globalRect(w.quoteTable->viewport());
        QVERIFY2(viewport.contains(menuAt.topLeft()),
                 qPrintable(QStringLiteral("menu at %1,%2, table at %3,%4 %5x%6")
                                .arg(menuAt.x())
                                .arg(menuAt.y())
                                .arg(viewport.x())
                                .arg(viewport.y())
                                .arg(viewport.width())
                                .arg(viewport.height())));
    }

    // A keyboard request for a menu in a table that has rows but no current row opens nothing: any
    // row it acted on would be one the user did not choose. An empty table still gets its menu.
    void keyboardMenuNeedsACurrentRow()
    {
        KeyWindow f;
        MainWindow &w = f.window;
        w.bottomTabs->setCurrentIndex(1);
        w.alertHistory.clear();
        w.refreshAlertHistoryTable();
        w.alertHistoryTable->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), w.alertHistoryTable);
        {
            QStringList entries;
            NextWidget<QMenu> menu([&](QMenu *open) {
                entries = entriesOf(open);
                open->close();
            });
            f.pressOnFocus(Qt::Key_F10, Qt::ShiftModifier);
            QTRY_VERIFY(menu.seen);
            QVERIFY(entries.contains(QStringLiteral("Clear history")));
        }
        PriceAlert alert;
        alert.symbol = QStringLiteral("AAPL");
        alert.target = 10.0;
        w.appendAlertHistory(alert, QStringLiteral("Armed"), 0.0, QStringLiteral("Active"));
        w.alertHistoryTable->setCurrentIndex(QModelIndex());
        QVERIFY(!rowMenuPoint(w.alertHistoryTable).has_value());
    }
};

MVX_TEST_MAIN(TestKeyboardNavigation)
#include "test_keyboard_navigation.moc"
