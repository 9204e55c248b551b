/*
 * MainWindow's handling of the watchlist table: finding a symbol's row, reordering rows by drag or
 * context menu, removing a symbol, and filling the indicator columns from stored candles. A drag
 * starts in handleQuoteTableMouse on the press, which records the source row, and ends on the
 * release, which calls moveWatchlistRow. Every move and removal saves the watchlist and refreshes
 * the screener, chart and streams afterwards. Indicator writes run under a SortingPause, so a row
 * index stays valid while its cells are written.
 */
#include "chart/indicators.h"
#include "chart/price_chart.h"
#include "shell/formats.h"
#include "shell/main_window.h"
#include "watchlist/market_table_item.h"
#include "watchlist/quote_columns.h"
#include "watchlist/quote_display.h"
#include "watchlist/sorting_pause.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

// A hash probe through quoteRows rather than a walk over the rows; -1 before the table exists or
// when no row holds the symbol.
int MainWindow::findSymbolRow(const QString &symbol) const
{
    return quoteTable ? quoteRows.row(symbol) : -1;
}

// Empty when there is no table, no current row or no symbol cell in that row.
QString MainWindow::selectedSymbol() const
{
    if (!quoteTable)
        return QString();
    const int row = quoteTable->currentRow();
    if (row < 0)
        return QString();
    const QTableWidgetItem *item = quoteTable->item(row, QuoteColumnSymbol);
    return item ? item->text() : QString();
}

// Out-of-range indices and a move onto itself do nothing. Because removeRow shifts the rows below
// `from` up by one, inserting at `to` puts the row at final index `to` in either direction: with 5
// rows, moving row 1 to 3 leaves 4 rows, and the insert at 3 puts the row fourth.
void MainWindow::moveWatchlistRow(int from, int to)
{
    if (!quoteTable)
        return;
    const int rows = quoteTable->rowCount();
    if (from < 0 || from >= rows || to < 0 || to >= rows || from == to)
        return;
    // Once the user orders rows by hand, a header click must not undo that order.
    quoteTable->setSortingEnabled(false);
    const int columns = quoteTable->columnCount();
    QList<QTableWidgetItem *> items;
    items.reserve(columns);
    for (int column = 0; column < columns; ++column)
        items.append(quoteTable->takeItem(from, column));
    quoteTable->removeRow(from);
    quoteTable->insertRow(to);
    for (int column = 0; column < columns; ++column) {
        // A cell that was empty stays empty in the new row.
        if (items.at(column))
            quoteTable->setItem(to, column, items.at(column));
    }
    quoteTable->selectRow(to);
    saveWatchlist();
    refreshScreener();
    refreshChart();
    startBookStream();
    appendEventLog(
        localizedText(QStringLiteral("Watchlist row moved"), QStringLiteral("Linha da lista movida")));
}

void MainWindow::removeSelectedSymbol()
{
    if (!quoteTable)
        return;
    const int row = quoteTable->currentRow();
    if (row < 0)
        return;
    const QTableWidgetItem *item = quoteTable->item(row, QuoteColumnSymbol);
    if (!item)
        return;
    const QString symbol = item->text();
    // The symbol's pending requests and candles are dropped before its row goes away.
    forgetSymbolRequests(symbol);
    forgetSymbolCandles(symbol);
    quoteTable->removeRow(row);
    // When the removed symbol fed the order book, its depth stream is closed and the panel is
    // reset with an empty title.
    if (symbol == bookSymbol) {
        bookSymbol.clear();
        closeStream(depthSocket, depthLink);
        resetBookPanel(orderBookTitle(QString(), QString()));
    }
    startTickerStream();
    startBookStream();
    refreshChart();
    saveWatchlist();
    refreshScreener();
}

// Only Delete and Backspace are consumed; true tells the caller that the event is handled.
bool MainWindow::handleQuoteTableKey(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Delete && event->key() != Qt::Key_Backspace)
        return false;
    removeSelectedSymbol();
    return true;
}

// The press only records the source row and position. Every other left-button event is taken as
// the end of the drag and clears dragSourceRow, so the next event starts fresh.
bool MainWindow::handleQuoteTableMouse(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    const QPointF position = event->position();
    if (event->type() == QEvent::MouseButtonPress) {
        dragSourceRow = quoteTable->rowAt(static_cast<int>(position.y()));
        dragPressPos = position.toPoint();
        return false; // the press still selects the row as usual
    }
    const int from = dragSourceRow;
    dragSourceRow = -1;
    const int releaseY = static_cast<int>(position.y());
    int to = quoteTable->rowAt(releaseY);
    // rowAt gives -1 below the last row and above the viewport; only the first counts, so a
    // release above the top moves nothing. On an empty table rowCount() - 1 is -1 too, so `to`
    // stays invalid.
    if (to < 0 && releaseY >= 0)
        to = quoteTable->rowCount() - 1; // released below the last row: the row goes to the end
    // A release closer to the press than the platform's drag distance is a plain click, so it
    // moves nothing.
    const int distance = (position.toPoint() - dragPressPos).manhattanLength();
    if (distance < QApplication::startDragDistance() || from < 0 || to < 0 || from == to)
        return false;
    moveWatchlistRow(from, to);
    // Accepted, so that the view does not also act on this release.
    event->accept();
    return true;
}

void MainWindow::onWatchlistContextMenu(const QPoint &pos)
{
    showWatchlistMenu(pos);
}

// The row under the pointer is selected first because the alert and remove entries act on the
// current row. Its symbol is kept so that the row can be found again after the menu closes.
void MainWindow::showWatchlistMenu(const QPoint &pos)
{
    if (!quoteTable)
        return;
    int row = quoteTable->rowAt(pos.y());
    const QTableWidgetItem *rowItem = row >= 0 ? quoteTable->item(row, QuoteColumnSymbol) : nullptr;
    const QString rowSymbol = rowItem ? rowItem->text() : QString();
    if (row >= 0)
        quoteTable->selectRow(row);

    QMenu menu(this);
    QAction *createAlert =
        menu.addAction(localizedText(QStringLiteral("Create alert"), QStringLiteral("Criar alerta")));
    menu.addSeparator();
    QAction *moveUp =
        menu.addAction(localizedText(QStringLiteral("Move up"), QStringLiteral("Mover para cima")));
    QAction *moveDown =
        menu.addAction(localizedText(QStringLiteral("Move down"), QStringLiteral("Mover para baixo")));
    QAction *moveTop =
        menu.addAction(localizedText(QStringLiteral("Move to top"), QStringLiteral("Mover para o topo")));
    QAction *moveBottom =
        menu.addAction(localizedText(QStringLiteral("Move to bottom"), QStringLiteral("Mover para o fim")));
    menu.addSeparator();
    QAction *remove =
        menu.addAction(localizedText(QStringLiteral("Remove symbol"), QString::fromUtf8("Remover símbolo")));

    // exec blocks until the menu closes; the position is in viewport coordinates, hence the
    // mapping from the viewport.
    QAction *chosen = menu.exec(quoteTable->viewport()->mapToGlobal(pos));
    if (!chosen)
        return;
    // Quotes keep arriving while the menu is open and a sorted table may have moved the row.
    if (row >= 0 && !rowSymbol.isEmpty())
        row = findSymbolRow(rowSymbol);
    // Read after the menu closes, so the clamps below use the current row count. Moving row 0 up
    // becomes moveWatchlistRow(0, 0), which returns at once.
    const int lastRow = quoteTable->rowCount() - 1;
    if (chosen == createAlert) {
        // Acts on the current row, which may not be the clicked one when the menu opened below the
        // rows.
        showCreateAlertDialog(selectedSymbol());
    } else if (chosen == remove) {
        removeSelectedSymbol();
    } else if (row >= 0) {
        // A menu opened below the rows has no row to move: the move entries then do nothing.
        if (chosen == moveUp)
            moveWatchlistRow(row, std::max(row - 1, 0));
        else if (chosen == moveDown)
            moveWatchlistRow(row, std::min(row + 1, lastRow));
        else if (chosen == moveTop)
            moveWatchlistRow(row, 0);
        else if (chosen == moveBottom)
            moveWatchlistRow(row, lastRow);
    }
}

// The rows cannot reorder while the loop writes them; sorting returns once, when `pause` ends.
void MainWindow::refreshAllIndicatorColumns()
{
    if (!quoteTable)
        return;
    const SortingPause pause(quoteTable);
    for (int row = 0; row < quoteTable->rowCount(); ++row) {
        const QTableWidgetItem *item = quoteTable->item(row, QuoteColumnSymbol);
        if (item)
            updateIndicatorColumns(item->text(), row);
    }
}

// A symbol with no candles keeps whatever its cells showed. Without a chart, the periods are 20,
// 20, 12 and 26 and the VWAP does not reset per session. MACD is taken as the fast EMA minus the
// slow EMA, and the last close goes along to format it.
void MainWindow::updateIndicatorColumns(const QString &symbol, int row)
{
    const CandleList candles = candlesBySymbol.value(symbol);
    if (candles.isEmpty())
        return;
    const int smaPeriod = priceChart ? priceChart->smaPeriod() : 20;
    const int emaPeriod = priceChart ? priceChart->emaPeriod() : 20;
    const int macdFast = priceChart ? priceChart->macdFastPeriod() : 12;
    const int macdSlow = priceChart ? priceChart->macdSlowPeriod() : 26;
    const bool sessionReset = priceChart ? priceChart->vwapSessionReset() : false;
    setIndicatorCell(row, QuoteColumnSma, latestSma(candles, smaPeriod));
    setIndicatorCell(row, QuoteColumnEma, latestEma(candles, emaPeriod));
    setIndicatorCell(row, QuoteColumnVwap, latestVwap(candles, sessionReset, shownTimeZone()));
    setIndicatorCell(row, QuoteColumnMacd, latestEma(candles, macdFast) - latestEma(candles, macdSlow),
                     candles.constLast().close);
}

// Nothing happens before the table exists. A non-finite value such as NaN shows as "--". MACD gets
// 2 decimals from 1000 upward and 4 below, so 1500.5 gets 2, and 0.0123 and -1500 get 4.
void MainWindow::setIndicatorCell(int row, int column, double value, double lastPrice)
{
    if (!quoteTable)
        return;
    if (std::isfinite(value)) {
        const QString text = column == QuoteColumnMacd
                                 ? formatMacdValue(value, lastPrice, value >= 1000.0 ? 2 : 4)
                                 : formatPrice(value);
        setQuoteNumberCell(row, column, text, value);
    } else {
        setQuoteCell(row, column, QStringLiteral("--"));
    }
}
