#include "chart/candle_store.h"
#include "providers/quote.h"
#include "shell/formats.h"
#include "shell/main_window.h"
#include "shell/themes.h"
#include "watchlist/market_table_item.h"
#include "watchlist/quote_cell_item.h"
#include "watchlist/quote_columns.h"
#include "watchlist/quote_display.h"
#include "watchlist/quote_status.h"
#include "watchlist/sorting_pause.h"
#include "watchlist/symbol_rules.h"

#include <QComboBox>
#include <QDateTime>
#include <QFontDatabase>
#include <QHeaderView>
#include <QTableWidget>
#include <QTimeZone>

#include <cmath>
#include <utility>

namespace {

bool cellExists(const QTableWidget *table, int row, int column)
{
    return table && row >= 0 && row < table->rowCount() && column >= 0 && column < table->columnCount();
}
} // namespace

void MainWindow::applyQuote(const QString &symbol, const QString &providerKey, const Quote &quote,
                            qint64 latencyMs)
{
    // The ticker follows the rate whether or not the pair has a row.
    if (symbol == QLatin1String("BRL=X"))
        updateFxTicker(quote.price, quote.changePercent);
    // A symbol without a row keeps no candles: one that was removed must not come back.
    if (findSymbolRow(symbol) < 0)
        return;
    const QString timeframe = currentChartTimeframe();
    const CandleList candles = historyCandlesForTimeframe(quote.candles, timeframe);
    // A quote's few bars (one day of them, for some) never replace a longer history of the same
    // timeframe: the price is folded in as for a quote without bars, and only history replies replace
    // the series. A series held for another timeframe is replaced whatever its length, or the row and
    // chart would go on showing the old timeframe's bars.
    const auto heldFor = candleTimeframeBySymbol.constFind(symbol);
    const bool sameTimeframe = heldFor == candleTimeframeBySymbol.constEnd() || *heldFor == timeframe;
    const bool shorterThanHeld = sameTimeframe && candles.size() < candlesBySymbol.value(symbol).size();
    if (candles.isEmpty() || shorterThanHeld) {
        recordPolledQuote(symbol, quote);
        // brapi's quote carries no history, so the chart's series is fetched quietly beside it.
        // It is the first thing to wait when Yahoo's budget is spent: the next quote asks again.
        if (candles.isEmpty() && quoteWantsChartHistory(providerKey) &&
            requestBudget.mayStart(Endpoint::Yahoo, requestNowMs()))
            requestYahooChart(symbol, false);
    } else {
        storeHistoryCandles(symbol, candles, timeframe);
        applyPriceToFreshHistory(symbol, quote.price);
    }
    updateQuoteRow(symbol, quote.price, quote.changePercent, quote.source, quoteLatencyText(latencyMs),
                   quoteStatusForProvider(providerKey));
}

void MainWindow::applyPriceToLastCandle(const QString &symbol, double price)
{
    // A rejected price must not leave an empty entry behind for a symbol that had none.
    if (!std::isfinite(price) || price <= 0.0)
        return;
    const qint64 now = candleNowSeconds();
    writeCandleTail(symbol, [&](CandleList &candles) {
        // A price after the last bar's period opens the bar of its own period instead of stretching it.
        if (!openLiveCandleFor(candles, symbol, price, now))
            ::applyPriceToLastCandle(candles, price, now);
    });
}

void MainWindow::applyPriceToFreshHistory(const QString &symbol, double price)
{
    // No bar is opened here: a market that has closed answers with its last session's bars and
    // price, and a bar opened for that price would stand for a period that never traded.
    if (!std::isfinite(price) || price <= 0.0)
        return;
    const qint64 now = candleNowSeconds();
    writeCandleTail(symbol, [&](CandleList &candles) { ::applyPriceToLastCandle(candles, price, now); });
}

void MainWindow::updateQuoteRow(const QString &symbol, double last, double changePercent,
                                const QString &source, const QString &latencyText, const QString &status)
{
    int row = findSymbolRow(symbol);
    if (row < 0)
        return;
    // A quote walk that fails later must not mark this price as failed; a symbol a venue refused is
    // known after all.
    if (std::isfinite(last)) {
        quoteRowPriceWrites[symbol] += 1;
        unknownSymbols.priced(symbol);
    }
    {
        // A sorted table is not re-sorted whole for one row: the cells are written with the rows where
        // they stand, and the cell of the sort column last, which the table moves into place itself
        // (and not at all when it did not change).
        const SortColumnLast sortLast(*this);
        writeQuoteOhlc(symbol, row);
        updateIndicatorColumns(symbol, row);
        // A price that is not a number shows as missing and carries no sort value.
        if (std::isfinite(last))
            setQuoteNumberCell(row, QuoteColumnLast, formatPrice(last), last);
        else
            setQuoteCell(row, QuoteColumnLast, QStringLiteral("--"));
        if (std::isfinite(changePercent))
            setQuoteNumberCell(row, QuoteColumnChange, formatChangePercent(changePercent), changePercent);
        else
            setQuoteCell(row, QuoteColumnChange, QStringLiteral("--"));
        setQuoteCell(row, QuoteColumnSource, source);
        setQuoteCell(row, QuoteColumnLatency, latencyText);
        setQuoteCell(row, QuoteColumnStatus, status);
        const QString updated = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        setQuoteCell(row, QuoteColumnUpdated, updated);
        // Its age is shown once the quote has grown stale (refreshQuoteAges).
        quoteUpdatedAt.insert(symbol, {requestNowMs(), updated});
    }
    // Placing the sort column's cell may have moved the row.
    const int rowBefore = row;
    row = findSymbolRow(symbol);
    colorQuoteRow(row, changePercent);
    setRowToolTip(symbol);

    // A missing price is no price to alert on; the portfolio reads the row's "--" as no price.
    if (std::isfinite(last))
        checkAlerts(symbol, last);
    appendQuoteTapeRow(symbol, last, changePercent, redactedText(source), redactedText(latencyText),
                       redactedText(status));
    refreshScreener();
    refreshPortfolioSoon();
    // The tiles show the list's first rows: a row that was not among them and has not moved among
    // them changes none, and a move below them shifts only rows below them too.
    const int tiles = int(quoteTileLabels.size());
    if (rowBefore < tiles || row < tiles)
        updateQuoteTiles();
    if (symbol == selectedSymbol()) {
        refreshChart();
        followBookReferencePrice();
        const QString assetClass = ::classifySymbol(symbol);
        if (assetClass == QLatin1String("BR Equity"))
            showB3BookFallback(symbol);
        else if (assetClass != QLatin1String("Crypto") && !bookPending && !bookLive)
            showQuoteSnapshot(symbol);
    }
    if (moversScopeCombo && currentMoversScope() == QLatin1String("watchlist"))
        loadWatchlistMovers();
}

void MainWindow::setQuoteCell(int row, int column, const QString &text)
{
    if (!cellExists(quoteTable, row, column))
        return;
    // Provider texts end up here; a provider that echoes the caller's key must not get it shown.
    const QString shown = redactedText(text);
    writeQuoteItem(row, column,
                   column == QuoteColumnStatus ? providerStatusText(statusKeyFromText(shown)) : shown,
                   std::nullopt);
}

void MainWindow::setQuoteNumberCell(int row, int column, const QString &text, double value)
{
    if (!cellExists(quoteTable, row, column))
        return;
    writeQuoteItem(row, column, text, value);
}

void MainWindow::writeQuoteItem(int row, int column, const QString &text, std::optional<double> value)
{
    // A cell that would show the same text and sort by the same value is left as it is: a stream writes
    // the same source, latency and status, and often the same bar, with every price, and each
    // replaced cell is a change notice and a repaint.
    if (const QTableWidgetItem *held = quoteTable->item(row, column); held && held->text() == text) {
        const QVariant number = held->data(Qt::UserRole);
        if (value ? number.isValid() && number.toDouble() == *value : !number.isValid())
            return;
    }
    // The snapshot beside a selected row shows its Source and Status too, and no quote may come to
    // refresh it (a failed walk, an unknown symbol).
    if (column == QuoteColumnStatus || column == QuoteColumnSource)
        followSnapshotRow(row);
    auto *item = new QuoteCellItem(text);
    if (value)
        item->setData(Qt::UserRole, *value);
    // Coloured before it is placed: colouring it in place would notify the same cell twice.
    if (column == QuoteColumnChange)
        item->setForeground(changeForeground(value ? *value : std::nan("")));
    if (column == QuoteColumnSymbol) {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setBold(true);
        item->setFont(font);
    } else if (const QTableWidgetItem *symbolItem = quoteTable->item(row, QuoteColumnSymbol)) {
        // The row's tooltip carries over to the new cell, as it did to the one replaced.
        if (const auto tip = quoteRowTips.constFind(symbolItem->text()); tip != quoteRowTips.constEnd())
            item->shareRowTip(*tip);
    }
    if (column == quoteSortColumnHeld) {
        // Placed when the row's writes are done (SortColumnLast): placing it moves the row.
        delete quoteHeldSortItem.second;
        quoteHeldSortItem = {row, item};
        return;
    }
    quoteTable->setItem(row, column, item);
}

MainWindow::SortColumnLast::SortColumnLast(MainWindow &window) : m_window(window)
{
    QTableWidget *table = window.quoteTable;
    if (sortsByAColumn(table))
        m_window.quoteSortColumnHeld = table->horizontalHeader()->sortIndicatorSection();
}

MainWindow::SortColumnLast::~SortColumnLast()
{
    const int column = std::exchange(m_window.quoteSortColumnHeld, -1);
    const auto [row, item] = std::exchange(m_window.quoteHeldSortItem, {-1, nullptr});
    if (item && column >= 0)
        m_window.quoteTable->setItem(row, column, item);
}

void MainWindow::setQuoteStatus(const QString &symbol, const QString &status)
{
    const int row = findSymbolRow(symbol);
    if (row >= 0)
        setQuoteCell(row, QuoteColumnStatus, status);
}

void MainWindow::setQuoteLatency(const QString &symbol, const QString &latencyText)
{
    const int row = findSymbolRow(symbol);
    if (row >= 0)
        setQuoteCell(row, QuoteColumnLatency, latencyText);
}

void MainWindow::clearSourceOfUnpricedRow(const QString &symbol)
{
    // The Source names where the row's price came from. A new row names the provider it will ask; once
    // asking has failed, or the venue refused the symbol, a row no price has reached names nothing.
    if (quoteRowPriceWrites.value(symbol) != 0)
        return;
    const int row = findSymbolRow(symbol);
    if (row >= 0)
        setQuoteCell(row, QuoteColumnSource, QString());
}

void MainWindow::setCryptoRowsStatus(const QString &status)
{
    if (!quoteTable)
        return;
    // Sorted by Status, each write would move its row under the loop's index.
    SortingPause pause(quoteTable);
    for (int row = 0; row < quoteTable->rowCount(); ++row) {
        const QTableWidgetItem *item = quoteTable->item(row, QuoteColumnSymbol);
        // A pair the venue does not know keeps saying so: the stream's state is no news of it.
        if (item && ::classifySymbol(item->text()) == QLatin1String("Crypto") &&
            !unknownSymbols.isUnknown(item->text()))
            setQuoteCell(row, QuoteColumnStatus, status);
    }
}

void MainWindow::writeQuoteOhlc(const QString &symbol, int row)
{
    const CandleList candles = candlesBySymbol.value(symbol);
    if (candles.isEmpty() || !quoteTable)
        return;
    const Candle &last = candles.constLast();
    // The caller holds a SortingPause or a SortColumnLast: `row` is only good while no write moves it.
    setQuoteNumberCell(row, QuoteColumnOpen, formatPrice(last.open), last.open);
    setQuoteNumberCell(row, QuoteColumnHigh, formatPrice(last.high), last.high);
    setQuoteNumberCell(row, QuoteColumnLow, formatPrice(last.low), last.low);
    setQuoteNumberCell(row, QuoteColumnClose, formatPrice(last.close), last.close);
}

void MainWindow::colorQuoteRow(int row, double changePercent)
{
    if (!cellExists(quoteTable, row, QuoteColumnChange))
        return;
    if (QTableWidgetItem *item = quoteTable->item(row, QuoteColumnChange))
        item->setForeground(changeForeground(changePercent));
}

QColor MainWindow::changeForeground(double changePercent) const
{
    return colourForTheme(QColor(changeColorName(changePercent)), isLightThemeKey(settings.theme));
}

void MainWindow::setRowToolTip(const QString &symbol)
{
    const int row = findSymbolRow(symbol);
    if (row < 0)
        return;
    // Tooltips never change the order, so the row stays put even while the table sorts.
    QSharedPointer<QString> &tip = quoteRowTips[symbol];
    if (!tip)
        tip.reset(new QString);
    *tip = chartTooltipText(symbol);
    const QSharedPointer<const QString> shared = tip;
    for (int column = 0; column < quoteTable->columnCount(); ++column) {
        QTableWidgetItem *item = quoteTable->item(row, column);
        if (!item)
            continue;
        if (item->type() == QuoteCellItem::Type) {
            auto *cell = static_cast<QuoteCellItem *>(item);
            if (!cell->sharesRowTip(shared))
                cell->shareRowTip(shared);
        } else if (item->toolTip() != *tip) {
            item->setToolTip(*tip);
        }
    }
}

QString MainWindow::chartTooltipText(const QString &symbol) const
{
    const QString timeframe =
        chartTimeframeCombo ? chartTimeframeCombo->currentText() : settings.chartTimeframe;
    return candleTooltipText(symbol, timeframe, candlesBySymbol.value(symbol), shownTimeZone(),
                             shownCandleVolume(symbol).has_value());
}

QString MainWindow::providerStatusText(const QString &key) const
{
    return quoteStatusText(key, isPortuguese());
}

QString MainWindow::statusKeyFromText(const QString &text) const
{
    return quoteStatusKey(text);
}

void MainWindow::retranslateStatusColumn()
{
    if (!quoteTable)
        return;
    // Sorted by Status, a re-worded cell would move its row under the loop's index.
    SortingPause pause(quoteTable);
    for (int row = 0; row < quoteTable->rowCount(); ++row) {
        if (QTableWidgetItem *item = quoteTable->item(row, QuoteColumnStatus))
            item->setText(providerStatusText(statusKeyFromText(item->text())));
    }
}

QString MainWindow::providerDisplayName(const QString &symbol, const QString &providerKey) const
{
    return providerDisplayNameForTag(providerKey.isEmpty() ? defaultProviderForSymbol(symbol) : providerKey);
}

double MainWindow::lastPriceForSymbol(const QString &symbol) const
{
    // The cell's own number, not its text: the text is rounded for reading (four significant digits
    // below 1), and every valuation, pre-fill and step built on it would carry that rounding.
    const int row = findSymbolRow(symbol);
    return row < 0 ? 0.0 : tableNumber(row, QuoteColumnLast);
}

double MainWindow::tableNumber(int row, int column, bool *ok) const
{
    if (ok)
        *ok = false;
    const QTableWidgetItem *item = quoteTable ? quoteTable->item(row, column) : nullptr;
    if (!item)
        return 0.0;
    // Only a finite sort value counts, as in the cells' own ordering; anything else falls back to the
    // shown text.
    double value = 0.0;
    if (marketItemNumber(*item, &value)) {
        if (ok)
            *ok = true;
        return value;
    }
    return displayedNumber(item->text(), ok);
}
