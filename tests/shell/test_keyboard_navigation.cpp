/*
 * Drives the main window from the keyboard under Qt Test and checks what each key does. Tab and
 * Shift+Tab walk the controls in reading order and leave tables without moving their row. The Menu
 * key and Shift+F10 open row menus at the current row, Return acts as a double-click does, and
 * Home, End and the page keys move the selected row. Alt with a letter types nothing, while
 * Ctrl+Alt types the keyboard's character. Each slot builds a fresh KeyWindow, fills the tables it
 * needs, gives a widget the focus, then presses keys on whatever holds it; the free helpers find
 * boxes by their test names, bring a widget's tab page to the front and record what a list box
 * shows as letters are pressed.
 */
#include "tests/shell/key_window.h"
#include "tests/support/current_row.h"
#include "tests/support/fake_websocket_server.h"
#include "tests/support/loopback_services.h"
#include "tests/support/modal_script.h"
#include "tests/support/price_typing.h"
#include "tests/support/tab_walk.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_main.h"
#include "tests/support/url_recorder.h"

#include "chart/price_chart.h"
#include "movers/mover_entry.h"
#include "shell/keyboard_reach.h"
#include "shell/main_window.h"
#include "watchlist/quote_columns.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkReply>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include <memory>
#include <utility>

namespace {

// Builds the order Shift+Tab is expected to visit: the start first, then the rest of the forward
// chain back to front. A chain A, B, C, D gives A, D, C, B. An empty chain gives an empty list,
// and a chain of one gives just that widget, because the loop never runs.
QList<QWidget *> reversedTail(const QList<QWidget *> &chain)
{
    QList<QWidget *> out;
    if (chain.isEmpty())
        return out;
    // The start stays first because the backward walk it is compared with in tabFollowsTheScreen
    // begins on the same search box.
    out << chain.first();
    // Stops above index 0 so the start is not repeated at the end.
    for (qsizetype i = chain.size() - 1; i > 0; --i)
        out << chain.at(i);
    return out;
}

// Brings `widget` to the front of every tab widget it lies in.
void bringToFront(QWidget *widget)
{
    // Climbs from the widget to its top-level window, so a widget on a tab page that itself sits
    // on another tab page has both tab widgets switched, outer and inner.
    for (QWidget *page = widget; page && page->parentWidget(); page = page->parentWidget()) {
        // A tab widget's pages sit in its stack, one level below it.
        QWidget *stack = page->parentWidget();
        // The indexOf check keeps this to real pages: a widget whose grandparent is a tab widget,
        // but which is not one of its pages, changes nothing. A parent with no parent gives null
        // to qobject_cast, so that step is skipped.
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()); tabs && tabs->indexOf(page) >= 0)
            tabs->setCurrentWidget(page);
    }
}

// A box of the window as the tests name it: one that takes text, or a list box.
QWidget *boxNamed(MainWindow &w, const QString &name)
{
    // Maps the names used in data rows to widgets. Two names give the symbol input because one row
    // also opens its suggestion list. An unknown name gives nullptr, which altGrStillTypes uses to
    // fall back to its own editable QComboBox.
    const QList<std::pair<const char *, QWidget *>> boxes = {{"symbol", w.symbolInput},
                                                             {"symbol with suggestions", w.symbolInput},
                                                             {"screener filter", w.screenerFilterEdit},
                                                             {"news query", w.newsQueryEdit},
                                                             {"book step", w.bookStepSpin},
                                                             {"tape least size", w.tapeMinSizeSpin},
                                                             {"movers least volume", w.moversMinVolumeSpin},
                                                             {"currency", w.portfolioCurrencyCombo},
                                                             {"news source", w.newsSourceCombo},
                                                             {"movers market", w.moversScopeCombo},
                                                             {"screener universe", w.screenerScopeCombo},
                                                             {"asset class", w.screenerAssetCombo},
                                                             {"chart type", w.chartModeCombo},
                                                             {"tape side", w.tapeSideCombo}};
    for (const auto &[named, box] : boxes)
        if (name == QLatin1String(named))
            return box;
    return nullptr;
}

// Gives `box` the focus as Tab does, on its page in front; false when it never takes it.
bool focusBox(QWidget *box)
{
    // Must come first, since a widget on a tab page that is not in front is not visible and cannot
    // take the focus.
    bringToFront(box);
    // qWaitFor processes events while it polls. A box that never shows makes the helper return
    // false, so the caller's QVERIFY fails here and not on a later key.
    if (!QTest::qWaitFor([box]() { return box->isVisible(); }))
        return false;
    // TabFocusReason gives the box the focus as reaching it by Tab would.
    box->setFocus(Qt::TabFocusReason);
    // The result waits until the application's focus widget really is the box, since setFocus may
    // only take effect once events are processed.
    return QTest::qWaitFor([box]() { return QApplication::focusWidget() == box; });
}

// A row for each of `boxes` in each language.
void addBoxRows(std::initializer_list<const char *> boxes)
{
    // These column names must match the QFETCH names "box" and "language" in the slots that use
    // these rows.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("language");
    // Each box gets one row per language; three boxes give six rows, named like "symbol, en" and
    // "symbol, pt_BR".
    for (const char *box : boxes)
        for (const char *language : {"en", "pt_BR"})
            QTest::addRow("%s, %s", box, language) << box << language;
}

// The text a box that takes text shows: a line edit's, an editable list box's or a spin box's.
QString textIn(const QWidget *box)
{
    // Checked in this order. An editable QComboBox is not a QLineEdit, so it reports currentText,
    // which follows what is typed into it.
    if (const auto *edit = qobject_cast<const QLineEdit *>(box))
        return edit->text();
    if (const auto *combo = qobject_cast<const QComboBox *>(box))
        return combo->currentText();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(box))
        return spin->text();
    // Any other widget gives an empty string, so the text checks in the tests see no change for
    // it.
    return {};
}

// The first letter of an entry of `combo` that does not start as the current one does, lower-cased;
// none when every entry starts alike (or with no letter a key types).
char letterOfAnotherEntry(const QComboBox *combo)
{
    const QString current = combo->currentText();
    // An empty current text gives a null QChar, which no entry's first letter equals, so any entry
    // starting with a letter qualifies.
    const QChar own = current.isEmpty() ? QChar() : current.front().toLower();
    for (int i = 0; i < combo->count(); ++i) {
        const QString text = combo->itemText(i);
        // An empty entry has no first letter to press.
        if (text.isEmpty())
            continue;
        const QChar first = text.front().toLower();
        // Only a to z qualifies, because QTest::keyClick with a char presses that key. With
        // entries BRL, USD and EUR and BRL current, 'u' is returned, the first entry in list order
        // that starts differently.
        if (first != own && first >= QLatin1Char('a') && first <= QLatin1Char('z'))
            return first.toLatin1();
    }
    // 0 means no usable letter; pressLetters then presses nothing, and the test's QVERIFY2 on the
    // letter fails, showing the current text.
    return 0;
}

// What a list box showed as letters were pressed on it: Alt with the letter of another entry, Alt+Shift
// with it, then the letter alone.
struct LetteredListBox
{
    // 0 when no entry qualified; then only before is filled and the three texts after it stay
    // empty.
    char letter = 0;
    // The current text before any key, which the two Alt presses must leave unchanged.
    QString before;
    QString withAlt;
    QString withAltShift;
    QString alone;
};

// Presses the keys on the combo in a fixed order and records its current text after each, so each
// press starts from what the earlier ones left. The plain letter goes last, so the entry it picks
// cannot hide an Alt press that had already changed the entry.
LetteredListBox pressLetters(QComboBox *combo)
{
    LetteredListBox seen;
    seen.letter = letterOfAnotherEntry(combo);
    seen.before = combo->currentText();
    // Without a letter nothing is pressed, so no key reaches a list box whose entries all start
    // alike.
    if (!seen.letter)
        return seen;
    QTest::keyClick(combo, seen.letter, Qt::AltModifier);
    seen.withAlt = combo->currentText();
    QTest::keyClick(combo, seen.letter, Qt::AltModifier | Qt::ShiftModifier);
    seen.withAltShift = combo->currentText();
    QTest::keyClick(combo, seen.letter);
    seen.alone = combo->currentText();
    return seen;
}

// True when the left edge of the column shown first lies inside the viewport's width. The first
// visual index is mapped to its logical column, so moved columns are handled. A column scrolled
// off to the left has a negative position; one pushed past the right edge has a position at or
// beyond the width.
bool firstColumnInView(const QTableView *table)
{
    const int left = table->columnViewportPosition(table->horizontalHeader()->logicalIndex(0));
    return left >= 0 && left < table->viewport()->width();
}

} // namespace

using namespace KeyDriving;

// Each private slot is a test. A slot named X_data fills the rows that Qt Test runs X once for,
// and X reads each row back with QFETCH by column name and type.
class TestKeyboardNavigation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only the Menu key alone and Shift+F10 count as row menu keys, Shift+F10 with or without the
    // keypad flag. A bare F10, an added Control, Ctrl+Menu and Shift with a neighbouring function
    // key do not.
    void rowMenuKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("opens");
        QTest::newRow("Menu") << int(Qt::Key_Menu) << int(Qt::NoModifier) << true;
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true;
        // The keypad flag alone must not stop Shift+F10 from counting.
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
        // The ints from the data row are cast back to Qt's enums to build the combination that
        // isRowMenuKey judges.
        QCOMPARE(isRowMenuKey(QKeyCombination(Qt::KeyboardModifiers(modifiers), Qt::Key(key))), opens);
    }

    // Tab from the search box walks the window as it reads, once round, and Shift+Tab walks it back.
    void tabFollowsTheScreen_data()
    {
        // Indexes of the main, bottom and right tab widgets to show before walking; a widget on a
        // page that is not in front is hidden and cannot take the focus, so each row walks a
        // different set of controls.
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("bottomTab");
        QTest::addColumn<int>("rightTab");
        // Page 0 gets two rows, with different bottom and right tabs, so both pages of each pane
        // are walked. The other pages keep those panes at their first tab.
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
        // Lets the tab switches take effect so the widgets now in front are shown before the walk
        // starts.
        QCoreApplication::processEvents();

        // Walks forward from the search box; the flag sets the direction, and false below walks
        // back.
        const QList<QWidget *> chain = TabWalk::walk(w.symbolInput, true);
        // Every reachable control must appear once and only once in the chain. The failure message
        // lists the problems, then the whole chain in order.
        const QStringList missed = TabWalk::missedOrRepeated(chain, TabWalk::reachableControls(&w));
        QVERIFY2(missed.isEmpty(),
                 qPrintable(missed.join(QStringLiteral("; ")) + QStringLiteral("\nchain: ") +
                            TabWalk::names(chain).join(QStringLiteral(", "))));
        // The chain must open with these four in this order, ending on the main tabs' bar.
        const QList<QWidget *> topBar = {w.symbolInput, w.addSymbolButton, w.refreshQuotesButton,
                                         w.mainTabs->tabBar()};
        // Names are compared so that a failure prints readable names and not pointers.
        QCOMPARE(TabWalk::names(chain.mid(0, topBar.size())), TabWalk::names(topBar));

        // The page under the main tabs, then the right pane where the page has one.
        qsizetype right = 0;
        // Ends on the index of the first widget inside the right tab widget, or on chain.size()
        // when the chain never enters it.
        while (right < chain.size() && !w.rightTabs->isAncestorOf(chain.at(right)))
            ++right;
        // From there on every widget must be in the right pane: once Tab enters it, the walk never
        // returns to the page.
        for (qsizetype i = right; i < chain.size(); ++i)
            QVERIFY2(w.rightTabs->isAncestorOf(chain.at(i)), qPrintable(TabWalk::nameOf(chain.at(i))));
        // Only page 0 enters a right pane. On the movers page, for example, right must equal the
        // chain size.
        QCOMPARE(right == chain.size(), page != 0);
        // Only the first three are checked for reading order; the tab bar, fourth, is left out of
        // this check.
        QCOMPARE(TabWalk::outOfReadingOrder(chain.mid(0, 3)), QStringList());
        // The page's own controls run from just after the top bar up to the right pane's first
        // widget.
        QCOMPARE(TabWalk::outOfReadingOrder(chain.mid(topBar.size(), right - topBar.size())), QStringList());
        QCOMPARE(TabWalk::outOfReadingOrder(chain.mid(right)), QStringList());

        // Shift+Tab from the search box must visit the same controls in exact reverse, after the
        // search box itself, as reversedTail builds.
        const QList<QWidget *> back = TabWalk::walk(w.symbolInput, false);
        QCOMPARE(TabWalk::names(back), TabWalk::names(reversedTail(chain)));
    }

    // Every item view in the window must have tab key navigation off, so Tab moves the focus out
    // of the view and not to the next cell.
    void everyViewLetsTabLeave()
    {
        KeyWindow f;
        const QList<QAbstractItemView *> views = f.window.findChildren<QAbstractItemView *>();
        // The quote table must be among the views found, so an empty search cannot pass the loop
        // below.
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
        // Row 0 at the last column for Tab, and row 1 at column 0 for Shift+Tab: the cells where
        // stepping by cell would wrap onto another row.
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
        // Three rows, so a row exists both before and after each tested one.
        f.ownRows({QStringLiteral("ADAUSDT"), QStringLiteral("XRPUSDT"), QStringLiteral("DOTUSDT")});
        const QString symbol = w.quoteTable->item(row, QuoteColumnSymbol)->text();
        w.quoteTable->setCurrentCell(row, column);
        // Choosing the cell asks for the depth stream of its symbol. Waiting until that is the
        // latest one asked for means later stream requests are counted from after it.
        QTRY_COMPARE(f.depthStreamsSince(0).value(f.depthStreamsSince(0).size() - 1), symbol.toLower());
        // Handshakes seen so far; streams asked for after this mark come from the key presses
        // below.
        const int mark = int(f.streams.handshakes().size());

        w.quoteTable->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), w.quoteTable);
        f.pressOnFocus(forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        QWidget *next = TabWalk::controlOf(QApplication::focusWidget());
        // Tab from the watchlist lands on the chart type list box and Shift+Tab on the main tab
        // bar; the row, column and selected symbol must stay the same.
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
        // The list since the mark must be that one stream alone. Had Tab or Shift+Tab moved the
        // row, another symbol would come first.
        QCOMPARE(f.depthStreamsSince(mark), QStringList{QStringLiteral("dotusdt")});
    }

    void watchlistMenuFromKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
        // A key of 0 with no modifiers sends no key: this row asks for the menu as a keyboard
        // request on its own, as its name says.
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
        // Row 2 (NVDA), so the menu has to be for the last row, not for whatever lies under the
        // pointer.
        f.focusRow(w.quoteTable, 2, 0);
        QTRY_COMPARE(QApplication::focusWidget(), w.quoteTable);

        QStringList entries;
        QRect menuAt;
        RejectedDialog dialog;
        // Runs on the next menu that appears: it records the entries and the geometry, then
        // chooses Create alert, which opens the dialog that RejectedDialog records.
        NextWidget<QMenu> menu([&](QMenu *open) {
            entries = entriesOf(open);
            menuAt = open->geometry();
            chooseEntry(QStringLiteral("Create alert"))(open);
        });
        f.askForMenu(key, modifiers);
        QTRY_VERIFY(menu.seen);
        // Create alert must be the menu's first entry.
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

    // Reuses the same three ways of asking for the menu.
    void moversMenuFromKeyboard_data() { watchlistMenuFromKeyboard_data(); }
    void moversMenuFromKeyboard()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        KeyWindow f;
        MainWindow &w = f.window;
        f.ownRows({QStringLiteral("AAPL")});
        w.mainTabs->setCurrentIndex(1);
        // Stops the movers timer so a refresh cannot replace the rows filled below while the test
        // runs.
        w.moversTimer.stop();
        w.fillMoversTable(w.gainersTable,
                          {{QStringLiteral("SOLUSDT"), 150.0, 9.0, 1e6, 1e8},
                           {QStringLiteral("ADAUSDT"), 0.5, 7.0, 1e6, 5e5},
                           {QStringLiteral("DOTUSDT"), 6.0, 5.0, 1e6, 6e6}},
                          true);
        // Row 1 is ADAUSDT. Column 2 shows the menu acts on the row whatever its cell.
        f.focusRow(w.gainersTable, 1, 2);
        QTRY_COMPARE(QApplication::focusWidget(), w.gainersTable);
        RejectedDialog dialog;
        NextWidget<QMenu> menu(chooseEntry(QStringLiteral("Create alert")));
        f.askForMenu(key, modifiers);
        QTRY_VERIFY(menu.seen);
        QTRY_VERIFY(dialog.seen());
        QCOMPARE(dialog.title, QStringLiteral("Create alert - ADAUSDT"));
        // Choosing Create alert on a gainer also makes it the selected symbol.
        QCOMPARE(w.selectedSymbol(), QStringLiteral("ADAUSDT"));
    }

    void alertHistoryMenuFromKeyboard_data() { watchlistMenuFromKeyboard_data(); }
    void alertHistoryMenuFromKeyboard()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        KeyWindow f;
        MainWindow &w = f.window;
        // Two alerts, with targets 100 and 200.
        f.showAlertHistory({100.0, 200.0});
        QCOMPARE(w.alertHistoryTable->model()->rowCount(), 2);
        // Row 1 is the one the removal must take.
        f.focusRow(w.alertHistoryTable, 1, 0);
        QTRY_COMPARE(QApplication::focusWidget(), w.alertHistoryTable);

        NextWidget<QMenu> menu(chooseEntry(QStringLiteral("Remove alert")));
        f.askForMenu(key, modifiers);
        QTRY_VERIFY(menu.seen);
        // One alert must remain, with target 100, so removing row 1 took the alert with target
        // 200.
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
        // Two transactions, with amounts 100 and 250.
        f.showTransactions({100.0, 250.0});
        QCOMPARE(w.transactionsTable->rowCount(), 2);
        f.focusRow(w.transactionsTable, 0, 1);
        QTRY_COMPARE(QApplication::focusWidget(), w.transactionsTable);

        // Answers Yes to the confirmation that deleting asks for.
        ModalScript answers({QMessageBox::Yes});
        NextWidget<QMenu> menu(chooseEntry(QStringLiteral("Delete transaction")));
        f.askForMenu(key, modifiers);
        QTRY_VERIFY(menu.seen);
        // One transaction must remain, with amount 250, so row 0 held the 100 one; the
        // confirmation shows that amount with two decimals.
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
        // Two rows per table from rowTables: Return alone, and Enter with the keypad flag, which
        // is how the keypad's Enter arrives.
        for (const auto &[name, table] : rowTables()) {
            // The table is carried as an int through the data column and cast back to RowTable in
            // the test.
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
        // Each situation changes one thing from a plain Return on a chosen row of the focused
        // table.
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
        // Row 1 of the gainers table, so a plain Return with the focus here would act on it.
        f.focusRow(w.gainersTable, 1, 1);
        QTRY_COMPARE(QApplication::focusWidget(), w.gainersTable);
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        // "none" clears the current index while the table keeps the focus.
        if (situation == QLatin1String("none"))
            w.gainersTable->setCurrentIndex(QModelIndex());
        else if (situation == QLatin1String("shift"))
            modifiers = Qt::ShiftModifier;
        else if (situation == QLatin1String("ctrl"))
            modifiers = Qt::ControlModifier;
        // "elsewhere" sends Return straight to the gainers table while the focus stays on the
        // refresh button, so a table that acts on a key without holding the focus fails the test.
        if (situation == QLatin1String("elsewhere")) {
            w.moversRefreshButton->setFocus(Qt::TabFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), w.moversRefreshButton);
            QTest::keyClick(w.gainersTable, Qt::Key_Return);
        } else {
            // Ctrl is tried with Enter, Shift with Return.
            f.pressOnFocus(situation == QLatin1String("ctrl") ? Qt::Key_Enter : Qt::Key_Return, modifiers);
        }
        // Acting on the row would have added its symbol: ADAUSDT must have no row, and the
        // watchlist must still hold only AAPL.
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
        // The same three ways of asking for the menu, checked on the chart.
        checkChartMenuFromKeyboard(f, key, modifiers);
    }

    void openChartShowsTheTerminalPage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("from");
        // Six rows, each source in both languages. The row names put the source first, while the
        // columns hold the language, then the source.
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
        // Both Return and keypad Enter are tried on typed text; only Return is tried on pasted
        // text.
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
        // Each table gets a row for Tab and one for Shift+Tab, ten rows in all.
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
        // At least three rows, so row 1 has a row on each side for the table's own walk to move
        // to.
        QVERIFY(view->model()->rowCount() >= 3);
        QCoreApplication::processEvents();
        // The last cell of a middle row for Tab, its first for Shift+Tab: the table's own walk would go
        // on to the next row or back to the one before.
        const int row = 1;
        // The last column for Tab; a five-column table gives column 4.
        const int column = forward ? view->model()->columnCount() - 1 : 0;
        view->setCurrentIndex(view->model()->index(row, column));
        view->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view));
        f.pressOnFocus(forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        // The focus must have left the view; the message names the widget that has it.
        QVERIFY2(QApplication::focusWidget() != view,
                 qPrintable(TabWalk::nameOf(QApplication::focusWidget())));
        // Row and column must be those set before the key.
        QCOMPARE(view->currentIndex().row(), row);
        QCOMPARE(view->currentIndex().column(), column);
    }

    void rowKeysMoveTheWatchlistSelection_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // The four ends a key can reach.
        QTest::addColumn<QString>("to"); // "first", "last", "page down", "page up"
        // Kept as ints so the keypad flag can be or-ed with Control below.
        const int none = int(Qt::NoModifier);
        const int ctrl = int(Qt::ControlModifier);
        QTest::newRow("Home") << "en" << int(Qt::Key_Home) << none << "first";
        QTest::newRow("End") << "en" << int(Qt::Key_End) << none << "last";
        QTest::newRow("Ctrl+Home") << "en" << int(Qt::Key_Home) << ctrl << "first";
        QTest::newRow("Ctrl+End") << "en" << int(Qt::Key_End) << ctrl << "last";
        QTest::newRow("Ctrl+End, Portuguese") << "pt_BR" << int(Qt::Key_End) << ctrl << "last";
        // Keypad flag and Control together must still go to the first row.
        QTest::newRow("keypad Ctrl+Home")
            << "pt_BR" << int(Qt::Key_Home) << (ctrl | int(Qt::KeypadModifier)) << "first";
        QTest::newRow("Page Down") << "en" << int(Qt::Key_PageDown) << none << "page down";
        QTest::newRow("Page Up") << "en" << int(Qt::Key_PageUp) << none << "page up";
        QTest::newRow("Ctrl+Page Down") << "pt_BR" << int(Qt::Key_PageDown) << ctrl << "page down";
    }

    // In an 80-row watchlist with the middle row chosen, the key moves the highlighted row itself: the
    // chart and the book follow it, the Symbol column stays in view, and the keyboard menu then acts on
    // that row.
    void rowKeysMoveTheWatchlistSelection()
    {
        QFETCH(QString, language);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, to);
        KeyWindow f;
        MainWindow &w = f.window;
        f.settle();
        w.setLanguage(language);
        QStringList symbols;
        // Eighty symbols, S00 to S79; the field width 2 and the '0' fill give "S05" for 5.
        for (int i = 0; i < 80; ++i)
            symbols << QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0'));
        f.ownRows(symbols);
        // Row 40 is mid-table, so Page Up and Page Down both have room to move more than one row.
        const int from = 40;
        f.focusRow(w.quoteTable, from, from);
        QTRY_COMPARE(QApplication::focusWidget(), w.quoteTable);
        QTRY_COMPARE(w.selectedSymbol(), symbols.at(from));
        QVERIFY(firstColumnInView(w.quoteTable));

        f.pressOnFocus(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        const int row = w.quoteTable->currentRow();
        // End keys must reach row 0 or row 79. A page key must move past the next row: above 41
        // going down, below 39 going up.
        if (to == QLatin1String("first"))
            QCOMPARE(row, 0);
        else if (to == QLatin1String("last"))
            QCOMPARE(row, symbols.size() - 1);
        else if (to == QLatin1String("page down"))
            QVERIFY2(row > from + 1, qPrintable(QString::number(row)));
        else
            QVERIFY2(row < from - 1, qPrintable(QString::number(row)));
        // One selected row only, and it is the current one, so the highlight moved with the key
        // instead of growing.
        const QModelIndexList selected = w.quoteTable->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().row(), row);
        const QString symbol = symbols.at(row);
        QCOMPARE(w.selectedSymbol(), symbol);
        // The chart and the book follow the new row after events run, hence the waits.
        QTRY_COMPARE(w.priceChart->chartSymbol(), symbol);
        QTRY_COMPARE(w.bookSymbol, symbol);
        // The moved-to row must be wholly visible, and scrolling down must not have pushed the
        // Symbol column out to the side.
        QVERIFY(currentRowWhollyInView(w.quoteTable));
        QVERIFY(firstColumnInView(w.quoteTable));

        RejectedDialog dialog;
        NextWidget<QMenu> menu(
            chooseEntry(w.localizedText(QStringLiteral("Create alert"), QStringLiteral("Criar alerta"))));
        f.pressOnFocus(Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(menu.seen);
        QTRY_VERIFY(dialog.seen());
        QCOMPARE(dialog.title,
                 w.localizedText(QStringLiteral("Create alert - %1"), QStringLiteral("Criar alerta - %1"))
                     .arg(symbol));
    }

    void rowKeysMoveEveryTablesSelection_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("toFirst");
        // Each key says whether it ends on the first row or the last. With only three rows, a page
        // key also reaches an end.
        const QList<std::tuple<const char *, int, int, bool>> keys = {
            {"Home", Qt::Key_Home, Qt::NoModifier, true},
            {"End", Qt::Key_End, Qt::NoModifier, false},
            {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, true},
            {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, false},
            {"Page Up", Qt::Key_PageUp, Qt::NoModifier, true},
            {"Page Down", Qt::Key_PageDown, Qt::NoModifier, false}};
        // Nine tables times six keys give fifty-four rows.
        for (const char *table : {"gainers", "losers", "screener", "alert history", "positions",
                                  "transactions", "news", "tape", "asks"})
            for (const auto &[name, key, modifiers, toFirst] : keys)
                QTest::addRow("%s, %s", table, name) << table << key << modifiers << toFirst;
    }

    // Every table of rows, at its middle row of three: the key moves the row chosen (the selection with
    // it where the table selects), and the first column stays in view.
    void rowKeysMoveEveryTablesSelection()
    {
        QFETCH(QString, table);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, toFirst);
        KeyWindow f;
        MainWindow &w = f.window;
        f.settle();
        f.ownRows({QStringLiteral("AAPL"), QStringLiteral("MSFT"), QStringLiteral("NVDA")});
        QTableView *view = nullptr;
        if (table == QLatin1String("gainers") || table == QLatin1String("losers")) {
            f.showMovers();
            view = table == QLatin1String("gainers") ? w.gainersTable : w.losersTable;
        } else if (table == QLatin1String("screener")) {
            showScreener(f);
            view = w.screenerTable;
        } else if (table == QLatin1String("alert history")) {
            f.showAlertHistory({100.0, 200.0, 300.0});
            view = w.alertHistoryTable;
        } else if (table == QLatin1String("positions")) {
            // Three positions for the active portfolio; refreshPortfolio then fills the table from
            // them.
            w.portfolioPositions[w.activePortfolio] = {{QStringLiteral("AAPL"), 10.0, 150.0},
                                                       {QStringLiteral("MSFT"), 5.0, 300.0},
                                                       {QStringLiteral("NVDA"), 2.0, 900.0}};
            w.refreshPortfolio();
            view = w.positionsTable;
        } else if (table == QLatin1String("transactions")) {
            f.showTransactions({100.0, 250.0, 400.0});
            view = w.transactionsTable;
        } else if (table == QLatin1String("news")) {
            w.refreshNewsTable({newsItem(QStringLiteral("First"), QStringLiteral("us"),
                                         QStringLiteral("https://n.example/1")),
                                newsItem(QStringLiteral("Second"), QStringLiteral("us"),
                                         QStringLiteral("https://n.example/2")),
                                newsItem(QStringLiteral("Third"), QStringLiteral("us"),
                                         QStringLiteral("https://n.example/3"))},
                               QStringLiteral("NewsAPI"));
            view = w.newsTable;
        } else if (table == QLatin1String("tape")) {
            // Three tape rows, with times ending in 0, 1 and 2 and prices 100, 101 and 102.
            for (int i = 0; i < 3; ++i)
                w.insertTapeRow(QStringLiteral("10:00:0%1").arg(i), 100.0 + i, 1.0, QStringLiteral("Buy"),
                                Qt::green);
            view = w.tapeTable;
        } else {
            // Three ask levels, each a pair of price and size strings.
            w.fillBookSide(
                w.askTable,
                QJsonArray{QJsonArray{"101.0", "1"}, QJsonArray{"102.0", "2"}, QJsonArray{"103.0", "3"}},
                false, 0, 0.0);
            view = w.askTable;
        }
        // The view's tab pages must be in front, since a hidden view cannot take the focus.
        bringToFront(view);
        QCOMPARE(view->model()->rowCount(), 3);
        QTRY_VERIFY(view->isVisible());
        // Starts on the middle row, at column 1.
        f.focusRow(view, 1, 1);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view));
        QCOMPARE(view->currentIndex().row(), 1);
        QVERIFY(firstColumnInView(view));

        f.pressOnFocus(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // With three rows, keys to the first row end at 0 and the others at 2.
        const int row = toFirst ? 0 : 2;
        QCOMPARE(view->currentIndex().row(), row);
        // A table that selects nothing skips the selection check; its current index must still
        // move.
        if (view->selectionMode() != QAbstractItemView::NoSelection) {
            const QModelIndexList selected = view->selectionModel()->selectedRows();
            QCOMPARE(selected.size(), 1);
            QCOMPARE(selected.first().row(), row);
        }
        QVERIFY(firstColumnInView(view));
    }

    void altWithALetterTypesNothing_data()
    {
        // Seven boxes that take text, each in both languages.
        addBoxRows({"symbol", "symbol with suggestions", "screener filter", "news query", "book step",
                    "tape least size", "movers least volume"});
    }

    // Alt with a letter, in any box of the window, writes nothing and opens no suggestions: the menus
    // have no mnemonics for it to reach. A shortcut on Alt still works from a box.
    void altWithALetterTypesNothing()
    {
        QFETCH(QString, box);
        QFETCH(QString, language);
        KeyWindow f;
        MainWindow &w = f.window;
        f.settle();
        w.setLanguage(language);
        // The name must be one boxNamed knows.
        QWidget *target = boxNamed(w, box);
        QVERIFY(target);
        QVERIFY(focusBox(target));
        // Reads the box's text afresh on each call.
        const auto textOf = [target]() { return textIn(target); };
        // The symbol input's suggestion popup, watched in both symbol rows.
        QAbstractItemView *popup = w.symbolInput->completer()->popup();
        QWidget *receiver = target;
        // For the suggestions row, typing "a" opens the popup, and the Alt letters are then sent
        // to the popup, not to the box.
        if (box == QLatin1String("symbol with suggestions")) {
            QTest::keyClicks(w.symbolInput, QStringLiteral("a"));
            QTRY_VERIFY(popup->isVisible());
            receiver = popup;
        }
        // V, A and Z with Alt must each leave the text as it was; checking after each press shows
        // which letter changed it.
        const QString before = textOf();
        for (const Qt::Key letter : {Qt::Key_V, Qt::Key_A, Qt::Key_Z}) {
            QTest::keyClick(receiver, letter, Qt::AltModifier);
            QCOMPARE(textOf(), before);
        }
        // With the plain symbol box, no Alt press may have opened the suggestions.
        if (box == QLatin1String("symbol"))
            QVERIFY(!popup->isVisible());
        // Closes the popup so the keys below reach the box itself.
        if (popup->isVisible())
            QTest::keyClick(popup, Qt::Key_Escape);
        // Beside the chart, its shortcut on Alt+2 takes the horizontal line tool from the box too.
        if (w.chartHLineButton->isVisible()) {
            QVERIFY(!w.chartHLineButton->isChecked());
            // Alt+2 goes to the box itself; the tool must come on while the box's text stays the
            // same.
            QTest::keyClick(target, Qt::Key_2, Qt::AltModifier);
            QTRY_VERIFY(w.chartHLineButton->isChecked());
            QCOMPARE(textOf(), before);
        }
        // Plain letters still type.
        if (auto *edit = qobject_cast<QLineEdit *>(target)) {
            QTest::keyClick(edit, Qt::Key_B);
            QCOMPARE(edit->text(), before + QLatin1Char('b'));
        }
    }

    // Alt with a letter picks no entry of a list box that cannot be typed in (BRL stays BRL, Auto stays
    // Auto), in the window or in a dialog; the letter alone still picks the entry it starts, and the
    // chart's Alt shortcut still works from a list box beside it.
    void altWithALetterLeavesAListBox_data()
    {
        // "cash flow currency" has no entry in boxNamed; its list is reached through the cash flow
        // dialogs.
        addBoxRows({"currency", "cash flow currency", "news source", "movers market", "screener universe",
                    "asset class", "chart type", "tape side"});
    }
    void altWithALetterLeavesAListBox()
    {
        QFETCH(QString, box);
        QFETCH(QString, language);
        KeyWindow f;
        MainWindow &w = f.window;
        f.settle();
        w.setLanguage(language);
        LetteredListBox seen;
        if (box == QLatin1String("cash flow currency")) {
            QVERIFY(focusBox(w.portfolioCashFlowButton));
            // Transactions before, to count the one the dialogs add.
            const qsizetype transactions = w.portfolioTransactions.value(w.activePortfolio).size();
            // The amount, then the currency list with the keys pressed on it, then the note, each
            // answered from the keyboard as it opens.
            bool focused = false;
            // Each watcher is made only once the dialog before it has been answered, so it catches
            // the next dialog, not one already open. The unique_ptrs live in this scope, past the
            // callbacks that fill them.
            std::unique_ptr<NextWidget<QInputDialog>> currency, note;
            // The first dialog asks for the amount; without a spin box it is rejected, the chain
            // stops, and the wait below fails.
            NextWidget<QDialog> amount([&](QDialog *open) {
                QAbstractSpinBox *number = numberDialogBox(open);
                if (!number) {
                    open->reject();
                    return;
                }
                // Types 100 and takes it with Return, which leads on to the currency list.
                typeIntoBox(number, QStringLiteral("100"));
                QTest::keyClick(number, Qt::Key_Return);
                currency = std::make_unique<NextWidget<QInputDialog>>([&](QInputDialog *list) {
                    auto *combo = list->findChild<QComboBox *>();
                    // The list must hold the focus when it opens, so the keys go where a user's
                    // would; otherwise the dialog is rejected and focused stays false.
                    focused = combo && QTest::qWaitFor([combo]() { return combo->hasFocus(); });
                    if (!focused) {
                        list->reject();
                        return;
                    }
                    // Presses the letters, then Return takes the entry the plain letter chose, and
                    // a watcher for the note dialog is set up.
                    seen = pressLetters(combo);
                    QTest::keyClick(combo, Qt::Key_Return);
                    note = std::make_unique<NextWidget<QInputDialog>>(
                        [](QInputDialog *text) { QTest::keyClick(text, Qt::Key_Return); });
                });
            });
            // Space on the focused button opens the first dialog.
            QTest::keyClick(w.portfolioCashFlowButton, Qt::Key_Space);
            // Waits until the note dialog, the last of the three, was seen.
            QTRY_VERIFY(note && note->seen);
            QVERIFY(focused);
            const QList<PortfolioTransaction> now = w.portfolioTransactions.value(w.activePortfolio);
            QCOMPARE(now.size(), transactions + 1);
            // One more transaction, in the currency the plain letter picked.
            QCOMPARE(now.last().currency, seen.alone);
        } else {
            auto *combo = qobject_cast<QComboBox *>(boxNamed(w, box));
            QVERIFY(combo);
            QVERIFY(focusBox(combo));
            // Beside the chart, its shortcut on Alt+2 takes the horizontal line tool from the list box.
            if (w.chartHLineButton->isVisible()) {
                // Alt+2 from the list box must turn the tool on and leave its entry as it was.
                const QString shown = combo->currentText();
                QVERIFY(!w.chartHLineButton->isChecked());
                QTest::keyClick(combo, Qt::Key_2, Qt::AltModifier);
                QTRY_VERIFY(w.chartHLineButton->isChecked());
                QCOMPARE(combo->currentText(), shown);
            }
            seen = pressLetters(combo);
        }
        // A letter must have been found; Alt and Alt+Shift left the entry as it was, and the plain
        // letter changed it.
        QVERIFY2(seen.letter, qPrintable(seen.before));
        QCOMPARE(seen.withAlt, seen.before);
        QCOMPARE(seen.withAltShift, seen.before);
        QVERIFY(seen.alone != seen.before);
        // Compared ignoring case, since the recorded letter is lower-case and the entries need not
        // be.
        QVERIFY2(seen.alone.startsWith(QLatin1Char(seen.letter), Qt::CaseInsensitive),
                 qPrintable(seen.alone));
    }

    // Ctrl+Alt is AltGr on some systems: with a letter it types what the keyboard puts there ("@" on a
    // German Q, "ą" on a Polish A), into every box that takes text, its suggestion list open or not.
    void altGrStillTypes_data()
    {
        QTest::addColumn<QString>("box");
        // "editable list box" has no entry in boxNamed, so the test makes its own.
        for (const char *box : {"symbol", "symbol with suggestions", "screener filter", "news query",
                                "book step", "tape least size", "editable list box"})
            QTest::newRow(box) << box;
    }
    void altGrStillTypes()
    {
        QFETCH(QString, box);
        KeyWindow f;
        MainWindow &w = f.window;
        f.settle();
        QComboBox editable;
        editable.setEditable(true);
        editable.addItems({QStringLiteral("BRL"), QStringLiteral("USD")});
        QWidget *target = boxNamed(w, box);
        // An unknown name: shows the list box as its own window and waits until it is active, so
        // it can take the focus.
        if (!target) {
            // A box of another window of the application's, as a dialog's.
            editable.show();
            editable.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&editable));
            target = &editable;
        }
        QVERIFY(focusBox(target));
        QWidget *receiver = target;
        // As in altWithALetterTypesNothing, the keys go to the open popup for this row.
        if (box == QLatin1String("symbol with suggestions")) {
            QTest::keyClicks(w.symbolInput, QStringLiteral("a"));
            QAbstractItemView *popup = w.symbolInput->completer()->popup();
            QTRY_VERIFY(popup->isVisible());
            receiver = popup;
        }
        QString typed;
        // Each press carries both the key and the character it yields, as a keyboard with AltGr
        // reports them; typed collects every character so far.
        for (const auto &[key, character] :
             {std::pair{Qt::Key_Q, QStringLiteral("@")}, std::pair{Qt::Key_A, QString::fromUtf8("ą")},
              std::pair{Qt::Key_E, QString::fromUtf8("€")}}) {
            // sendKeyEvent sets the event's text itself; Ctrl+Alt is the pair of modifiers the
            // press arrives with.
            QTest::sendKeyEvent(QTest::Click, receiver, key, character,
                                Qt::ControlModifier | Qt::AltModifier);
            typed += character;
            // Contains, not equals, because the box may already hold text, such as the "a" typed
            // to open suggestions; after two presses it must hold "@" then "ą" together.
            QVERIFY2(textIn(target).contains(typed), qPrintable(textIn(target)));
        }
    }

    // A keyboard row menu asked for after the current row was scrolled out of view brings the row back
    // into view and opens on it, inside the table.
    void aKeyboardMenuBringsAScrolledAwayRowBack_data()
    {
        // true scrolls to the bottom so row 1 lies above the view; false scrolls to the top so row
        // 78 lies below it.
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
        // Focusing the row first scrolls to it; the scroll bar then moves it away.
        const int row = scrolledDown ? 1 : 78;
        f.focusRow(w.quoteTable, row, row);
        QTRY_COMPARE(QApplication::focusWidget(), w.quoteTable);
        QScrollBar *bar = w.quoteTable->verticalScrollBar();
        // The 80 rows must overflow the view, or nothing can be scrolled away.
        QVERIFY(bar->maximum() > 0);
        bar->setValue(scrolledDown ? bar->maximum() : 0);
        const QRect away = w.quoteTable->visualItemRect(w.quoteTable->item(row, 0));
        // The row must be wholly out of the viewport before the key is pressed.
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
        // The menu must act on the scrolled-away row's symbol.
        QCOMPARE(dialog.title, QStringLiteral("Create alert - %1").arg(symbols.at(row)));
        const QRect back = w.quoteTable->visualItemRect(w.quoteTable->item(row, 0));
        // The row's centre must be back inside the viewport.
        QVERIFY(w.quoteTable->viewport()->rect().contains(back.center()));
        const QRect viewport = TabWalk::globalRect(w.quoteTable->viewport());
        // The menu's corner must lie inside the viewport, in global coordinates; the message gives
        // both places.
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
        // Switches the bottom tabs so the alert history table can take the focus.
        w.bottomTabs->setCurrentIndex(1);
        // An empty history gives an empty table.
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
            // The empty table still offers its table-wide entries.
            QVERIFY(entries.contains(QStringLiteral("Clear history")));
        }
        PriceAlert alert;
        alert.symbol = QStringLiteral("AAPL");
        alert.target = 10.0;
        // One row now, but below it the current index is cleared.
        w.appendAlertHistory(alert, QStringLiteral("Armed"), 0.0, QStringLiteral("Active"));
        w.alertHistoryTable->setCurrentIndex(QModelIndex());
        // rowMenuPoint gives no point for a table with rows but no current row, so no menu opens
        // on a row the user did not choose.
        QVERIFY(!rowMenuPoint(w.alertHistoryTable).has_value());
    }
};

MVX_TEST_MAIN(TestKeyboardNavigation)
#include "test_keyboard_navigation.moc"
