/*
 * Lists symbols from the watchlist or the symbol universe in the screener table, filtered by asset
 * class, a text filter and a minimum change. Each row's values are merged from the quote table,
 * mover snapshots and candles. refreshScreener coalesces rebuild requests and defers them while
 * the table is out of sight. rebuildScreener then either updates listed rows in place or rebuilds
 * from scratch, comparing a filter key, the sorted watchlist membership and the universe against
 * copies saved at the last full rebuild. screenerShown and screenerSymbolItems map each listed
 * symbol to its written values and its column-0 item, so a row can be found after sorting moves
 * it.
 */
#include "chart/price_chart.h"
#include "movers/screener_rules.h"
#include "shell/formats.h"
#include "shell/main_window.h"
#include "shell/themes.h"
#include "shell/widget_kit.h"
#include "watchlist/market_table_item.h"
#include "watchlist/quote_columns.h"
#include "watchlist/sorting_pause.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QHash>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>

// Each known asset key maps to a fixed label; any other key, the empty key included, yields the
// "All assets" label.
QString MainWindow::assetClassLabel(const QString &assetKey) const
{
    if (assetKey == QLatin1String("br"))
        return localizedText(QStringLiteral("Brazil"), QStringLiteral("Brasil"));
    if (assetKey == QLatin1String("us"))
        return localizedText(QStringLiteral("US"), QStringLiteral("EUA"));
    if (assetKey == QLatin1String("crypto"))
        return QStringLiteral("Crypto");
    if (assetKey == QLatin1String("forex"))
        return QStringLiteral("Forex");
    return localizedText(QStringLiteral("All assets"), QStringLiteral("Todos os ativos"));
}

bool MainWindow::screenerAssetMatches(const QString &symbol) const
{
    return ::screenerAssetMatches(currentScreenerAsset(), assetClassKey(symbol));
}

bool MainWindow::passesMinChange(double changePercent) const
{
    // Without the spin box there is no minimum, so every change passes.
    return !screenerMinChangeSpin || ::passesMinChange(changePercent, screenerMinChangeSpin->value());
}

// Flat breaks out of the switch and shares the final return, which also serves any value no case
// names.
QString MainWindow::trendSignalLabel(double changePercent) const
{
    switch (trendSignalFor(changePercent)) {
    case TrendSignal::StrongUp:
        return localizedText(QStringLiteral("Strong up"), QStringLiteral("Alta forte"));
    case TrendSignal::Up:
        return localizedText(QStringLiteral("Up"), QStringLiteral("Alta"));
    case TrendSignal::StrongDown:
        return localizedText(QStringLiteral("Strong down"), QStringLiteral("Baixa forte"));
    case TrendSignal::Down:
        return localizedText(QStringLiteral("Down"), QStringLiteral("Baixa"));
    case TrendSignal::Flat:
        break;
    }
    return localizedText(QStringLiteral("Flat"), QString::fromUtf8("Estável"));
}

QString MainWindow::marketSourceLabel(const QString &symbol) const
{
    return ::marketSourceLabel(symbol);
}

QString MainWindow::sectorLabel(const QString &symbol) const
{
    // A symbol missing from sectorBySymbol, or mapped to an empty sector, shows as unclassified.
    const QString sector = sectorBySymbol.value(symbol);
    return sector.isEmpty()
               ? localizedText(QStringLiteral("Unclassified"), QString::fromUtf8("Não classificado"))
               : sector;
}

// Each call creates a fresh item for the cell. The number is stored under Qt::UserRole only when
// hasNumber is set, so an unknown value leaves no number. An invalid colour keeps the default
// foreground; a valid one is adapted to the current theme first.
void MainWindow::setScreenerCell(int row, int column, const QString &text, double number, bool hasNumber,
                                 const QColor &color)
{
    if (!screenerTable)
        return;
    auto *item = new MarketTableItem(text);
    if (hasNumber)
        item->setData(Qt::UserRole, number);
    if (color.isValid())
        item->setForeground(colourForTheme(color, isLightThemeKey(settings.theme)));
    if (column == 0) {
        // Built once on the first call and shared by every symbol cell in column 0.
        static const QFont font = [] {
            QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            fixed.setBold(true);
            return fixed;
        }();
        item->setFont(font);
    }
    screenerTable->setItem(row, column, item);
}

void MainWindow::refreshScreener()
{
    // Every applied quote asks for a rebuild; all that arrive meanwhile share it, and while the
    // screener is not in front it waits for the screener to come to front.
    screenerRebuildCall.request([this] {
        if (panelOutOfSight(screenerTable))
            screenerRebuildWaiting = true;
        else
            rebuildScreener();
    });
}

namespace {
// Negative known changes use the red and every other row the green, in both the change and signal
// columns.
const QColor kScreenerGreen(0x20, 0xc8, 0x78);
const QColor kScreenerRed(0xf4, 0x5d, 0x5d);

void sortCaseInsensitive(QStringList &symbols)
{
    // removeDuplicates compares case-sensitively, so symbols that differ only in case both stay
    // and then sit next to each other after the sort.
    symbols.removeDuplicates();
    std::sort(symbols.begin(), symbols.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

// The texts, numbers and colours of one row's eight cells.
struct ScreenerCell
{
    QString text;
    // Meaningful only when hasNumber is set; otherwise the cell gets no number.
    double number;
    bool hasNumber;
    QColor color;
};
} // namespace

// The fields are joined with the 0x1f control character to keep them apart, and a missing spin box
// or edit contributes an empty field. Any change to the key forces a full rebuild.
QString MainWindow::screenerFilterKey() const
{
    // Besides the filters, whatever every listed row shows alike: the language, and the default provider
    // that names the Source of a row known neither from the watchlist nor from the movers (a brapi
    // token moves the B3 symbols off Yahoo). Only whether a token is set is kept, never the token.
    return QStringList{currentScreenerScope(),
                       currentScreenerAsset(),
                       screenerMinChangeSpin ? QString::number(screenerMinChangeSpin->value()) : QString(),
                       screenerFilterEdit ? screenerFilterEdit->text().trimmed() : QString(),
                       settings.language,
                       settings.brapiToken.isEmpty() ? QString() : QStringLiteral("brapi keyed")}
        .join(QLatin1Char('\x1f'));
}

// Each value has its own chain of fallbacks. The quote table row (quoteRow >= 0) comes first, then
// the movers snapshot; asset and source fall back to classification and the provider name.
ScreenerRowValues MainWindow::screenerRowValues(const QString &symbol, int quoteRow) const
{
    ScreenerRowValues values;
    const auto snapshot = moverSnapshots.constFind(symbol);
    const bool inSnapshot = snapshot != moverSnapshots.constEnd();
    if (quoteRow >= 0) {
        // tableNumber reports through the flag whether the cell held a number, which decides if
        // the snapshot is consulted.
        values.price = tableNumber(quoteRow, QuoteColumnLast, &values.priceKnown);
        values.change = tableNumber(quoteRow, QuoteColumnChange, &values.changeKnown);
    }
    if (!values.priceKnown && inSnapshot) {
        values.price = snapshot->price;
        // A snapshot price counts only when finite and positive, but a snapshot change of zero or
        // below is still known as long as it is finite.
        values.priceKnown = std::isfinite(values.price) && values.price > 0.0;
    }
    if (!values.changeKnown && inSnapshot) {
        values.change = snapshot->changePct;
        values.changeKnown = std::isfinite(values.change);
    }
    const auto candles = candlesBySymbol.constFind(symbol);
    const bool hasCandles = candles != candlesBySymbol.constEnd() && !candles->isEmpty();
    // A volume from the symbol's last candle beats the snapshot's; with neither, the volume is 0.
    values.volume = hasCandles ? candles->last().volume : inSnapshot ? snapshot->volume : 0.0;
    // A watchlist row counts as having a volume even without candles or a snapshot, so it shows a
    // formatted 0 instead of "--".
    values.volumeKnown = quoteRow >= 0 || inSnapshot || hasCandles;

    // The mere presence of a Source cell decides this, so an empty Source cell still wins over the
    // snapshot label.
    bool hasSourceCell = false;
    if (quoteRow >= 0) {
        if (const QTableWidgetItem *assetItem = quoteTable->item(quoteRow, QuoteColumnAsset))
            values.asset = assetItem->text();
        if (const QTableWidgetItem *sourceItem = quoteTable->item(quoteRow, QuoteColumnSource)) {
            values.source = sourceItem->text();
            hasSourceCell = true;
        }
    }
    if (values.asset.isEmpty())
        values.asset = classifySymbol(symbol);
    if (!hasSourceCell) {
        // Snapshot symbols take their recorded mover source, or the generic snapshot label if none
        // was kept.
        values.source =
            inSnapshot ? moverSourceLabels.value(symbol, localizedText(QStringLiteral("Movers snapshot"),
                                                                       QStringLiteral("Snapshot oscilações")))
                       : providerDisplayName(symbol, QString());
    }
    return values;
}

bool MainWindow::screenerListsSymbol(const ScreenerRowValues &values) const
{
    // A minimum of 0 lets every row through; any other drops the rows without a known change.
    if (!screenerMinChangeSpin || screenerMinChangeSpin->value() == 0.0)
        return true;
    // With a nonzero minimum, e.g. 2.0, a row with an unknown change is dropped before the
    // comparison is even made.
    return values.changeKnown && ::passesMinChange(values.change, screenerMinChangeSpin->value());
}

// Writes all eight cells of a new row: symbol, asset, price, change, volume, market source, data
// source and trend signal.
void MainWindow::writeScreenerRow(int row, const QString &symbol, const ScreenerRowValues &values)
{
    // An unknown change is coloured green, like a rise.
    const QColor changeColor = values.changeKnown && values.change < 0.0 ? kScreenerRed : kScreenerGreen;
    setScreenerCell(row, 0, symbol, 0.0, false, QColor());
    setScreenerCell(row, 1, values.asset, 0.0, false, QColor());
    // For example, a change of -1.234 shows "-1.23%" in red, and its sort number stays -1.234.
    setScreenerCell(row, 2, values.priceKnown ? formatPriceFixed(values.price, 4) : QStringLiteral("--"),
                    values.price, values.priceKnown, QColor());
    setScreenerCell(row, 3,
                    values.changeKnown ? QStringLiteral("%1%").arg(QString::number(values.change, 'f', 2))
                                       : QStringLiteral("--"),
                    values.change, values.changeKnown, changeColor);
    setScreenerCell(row, 4, values.volumeKnown ? formatCompactNumber(values.volume) : QStringLiteral("--"),
                    values.volume, values.volumeKnown, QColor());
    setScreenerCell(row, 5, ::marketSourceLabel(symbol), 0.0, false, QColor());
    setScreenerCell(row, 6, values.source, 0.0, false, QColor());
    setScreenerCell(row, 7,
                    values.changeKnown
                        ? trendSignalLabel(values.change)
                        : localizedText(QStringLiteral("Not loaded"), QString::fromUtf8("Não carregado")),
                    values.change, values.changeKnown, changeColor);
}

// Rewrites columns 1 to 7 of an already listed row in place, finding it through its column-0 item.
// Column 0 holds the symbol that keys the row, so it never changes. A missing anchor, or one no
// longer in screenerTable, leaves the table untouched.
void MainWindow::updateScreenerRow(const QString &symbol, const ScreenerRowValues &values)
{
    QTableWidgetItem *anchor = screenerSymbolItems.value(symbol);
    if (!anchor || anchor->tableWidget() != screenerTable)
        return;
    const int row = anchor->row();
    const QColor changeColor = values.changeKnown && values.change < 0.0 ? kScreenerRed : kScreenerGreen;
    const ScreenerCell cells[] = {
        {values.asset, 0.0, false, QColor()},
        {values.priceKnown ? formatPriceFixed(values.price, 4) : QStringLiteral("--"), values.price,
         values.priceKnown, QColor()},
        {values.changeKnown ? QStringLiteral("%1%").arg(QString::number(values.change, 'f', 2))
                            : QStringLiteral("--"),
         values.change, values.changeKnown, changeColor},
        {values.volumeKnown ? formatCompactNumber(values.volume) : QStringLiteral("--"), values.volume,
         values.volumeKnown, QColor()},
        {::marketSourceLabel(symbol), 0.0, false, QColor()},
        {values.source, 0.0, false, QColor()},
        {values.changeKnown ? trendSignalLabel(values.change)
                            : localizedText(QStringLiteral("Not loaded"), QString::fromUtf8("Não carregado")),
         values.change, values.changeKnown, changeColor},
    };
    // Taken before any write: a write to the sort column moves the row.
    QTableWidgetItem *items[7];
    // Index 0 of items and cells stands for column 1.
    for (int column = 1; column < 8; ++column)
        items[column - 1] = screenerTable->item(row, column);
    for (int column = 1; column < 8; ++column) {
        QTableWidgetItem *item = items[column - 1];
        const ScreenerCell &cell = cells[column - 1];
        // A cell with no item is skipped, not created.
        if (!item)
            continue;
        // Each property is written only when it differs, so unchanged cells trigger no item
        // change.
        if (item->text() != cell.text)
            item->setText(cell.text);
        // An unknown value compares as an empty QVariant, which clears a number written earlier.
        const QVariant number = cell.hasNumber ? QVariant(cell.number) : QVariant();
        if (item->data(Qt::UserRole) != number)
            item->setData(Qt::UserRole, number);
        const QColor colour = colourForTheme(cell.color, isLightThemeKey(settings.theme));
        // An invalid colour leaves the current foreground as it is.
        if (cell.color.isValid() && item->foreground().color() != colour)
            item->setForeground(colour);
    }
}

// Runs a full rebuild when forced or when the filters, watchlist membership or universe changed.
// Otherwise it checks only candidate symbols; if any would join or leave the list it falls back to
// a full rebuild, and if not it updates the changed rows in place.
void MainWindow::rebuildScreener()
{
    // Cleared first, because this rebuild serves the request that was deferred.
    screenerRebuildWaiting = false;
    if (!screenerTable || !quoteTable)
        return;

    // One pass over the quote table instead of one search per listed symbol.
    QHash<QString, int> watchlistRows;
    QStringList watchlistSymbols;
    for (int row = 0; row < quoteTable->rowCount(); ++row) {
        // Rows without a symbol item are ignored.
        const QTableWidgetItem *item = quoteTable->item(row, QuoteColumnSymbol);
        if (!item)
            continue;
        // A symbol listed twice keeps its first row for lookups, while watchlistSymbols keeps
        // both; sortCaseInsensitive later drops the duplicate.
        if (!watchlistRows.contains(item->text()))
            watchlistRows.insert(item->text(), row);
        watchlistSymbols.append(item->text());
    }
    const bool universeScope = currentScreenerScope() == QLatin1String("universe");
    const QString filterKey = screenerFilterKey();
    // Compared in a fixed order: a quote that moves rows in a sorted quote table changes no membership.
    QStringList watchlistMembers = watchlistSymbols;
    watchlistMembers.sort();
    // The universe is compared only in universe scope, so universe changes while showing the
    // watchlist cause no full rebuild.
    bool full = screenerFullRebuild || filterKey != screenerFilterSeen ||
                watchlistMembers != screenerWatchlistSeen ||
                (universeScope && symbolUniverse != screenerUniverseSeen);

    if (!full) {
        // Only the watchlist rows (quotes, candles) and the changed snapshot entries can have moved.
        QSet<QString> candidates = screenerDirtySymbols;
        for (const QString &symbol : watchlistSymbols)
            candidates.insert(symbol);
        const QString filter = screenerFilterEdit ? screenerFilterEdit->text().trimmed() : QString();
        QList<QPair<QString, ScreenerRowValues>> updates;
        for (const QString &symbol : std::as_const(candidates)) {
            const bool listed = screenerShown.contains(symbol);
            // An unlisted symbol outside the scope, asset class or text filter could not join the
            // list anyway, so it is skipped.
            if (!listed) {
                const bool inScope =
                    universeScope ? symbolUniverse.contains(symbol) : watchlistRows.contains(symbol);
                if (!inScope || !screenerAssetMatches(symbol) ||
                    (!filter.isEmpty() && !symbol.contains(filter, Qt::CaseInsensitive)))
                    continue;
            }
            const ScreenerRowValues values = screenerRowValues(symbol, watchlistRows.value(symbol, -1));
            // One symbol whose listing would change is enough to abandon the partial pass.
            if (screenerListsSymbol(values) != listed) {
                full = true; // a row joins or leaves the list
                break;
            }
            // Only listed rows whose values differ from those last written are updated.
            if (listed && values != screenerShown.value(symbol))
                updates.append({symbol, values});
        }
        if (!full && !updates.isEmpty()) {
            // Re-sorted once at the end instead of once per row whose sort cell changes; the writes
            // reach their cells through items, so rows cannot move under them meanwhile.
            SortingPause pause(screenerTable);
            for (const auto &[symbol, values] : updates) {
                updateScreenerRow(symbol, values);
                screenerShown.insert(symbol, values);
            }
        }
    }
    if (full) {
        // The universe or the watchlist, depending on scope, then deduplicated and sorted
        // case-insensitively.
        QStringList symbols = universeScope ? symbolUniverse : watchlistSymbols;
        sortCaseInsensitive(symbols);
        rebuildScreenerFromScratch(symbols, watchlistRows);
        // The compared state is saved only after a full rebuild, so a partial pass never hides a
        // membership change from the next call.
        screenerWatchlistSeen = watchlistMembers;
        screenerUniverseSeen = symbolUniverse;
        screenerFilterSeen = filterKey;
    }
    // Both are reset even after a partial pass, since either path has covered the dirty symbols.
    screenerDirtySymbols.clear();
    screenerFullRebuild = false;
}

// Clears the table and writes one row per symbol that passes the asset, text and minimum-change
// filters, in the order given, while sorting is paused. It records each row's values and its
// column-0 item.
void MainWindow::rebuildScreenerFromScratch(const QStringList &symbols,
                                            const QHash<QString, int> &watchlistRows)
{
    // What the user is looking at survives the rebuild.
    const QTableWidgetItem *current =
        screenerTable->currentRow() >= 0 ? screenerTable->item(screenerTable->currentRow(), 0) : nullptr;
    // The selection is remembered by symbol text, because the row numbers change with the rebuild.
    const QString selectedScreenerSymbol = current ? current->text() : QString();
    const int scrollPosition = screenerTable->verticalScrollBar()->value();
    const QString filter = screenerFilterEdit ? screenerFilterEdit->text().trimmed() : QString();
    const QString assetKey = currentScreenerAsset();

    // Both maps are cleared before the rows go, so neither keeps an entry for a removed row.
    screenerShown.clear();
    screenerSymbolItems.clear();
    QTableWidgetItem *keep = nullptr;
    {
        SortingPause pause(screenerTable);
        screenerTable->setRowCount(0);
        for (const QString &symbol : symbols) {
            // The cheap key filters run before screenerRowValues, which gathers values from
            // several sources.
            if (!::screenerAssetMatches(assetKey, assetClassKey(symbol)))
                continue;
            if (!filter.isEmpty() && !symbol.contains(filter, Qt::CaseInsensitive))
                continue;
            const ScreenerRowValues values = screenerRowValues(symbol, watchlistRows.value(symbol, -1));
            if (!screenerListsSymbol(values))
                continue;
            const int row = screenerTable->rowCount();
            screenerTable->insertRow(row);
            writeScreenerRow(row, symbol, values);
            screenerShown.insert(symbol, values);
            // The column-0 item is the anchor that updateScreenerRow later uses to find the row
            // wherever sorting puts it.
            screenerSymbolItems.insert(symbol, screenerTable->item(row, 0));
            if (symbol == selectedScreenerSymbol)
                keep = screenerTable->item(row, 0);
        }
    } // sorting resumes: rows move with their items
    // Restored through the item, which stays correct after sorting has moved its row.
    if (keep)
        screenerTable->setCurrentItem(keep);
    if (scrollPosition > 0) {
        // Without this, a saved position beyond the old scroll range would be clamped.
        screenerTable->doItemsLayout(); // the scroll range follows the new rows now, not at the next paint
        screenerTable->verticalScrollBar()->setValue(scrollPosition);
    }
}

// Opens the symbol in column 0 of the given row on the Terminal page. A symbol not on the
// watchlist is first added as pending, saved and sent a quote request. If the lookup still finds
// no row, it stops before selecting anything.
void MainWindow::activateScreenerRow(int row)
{
    if (!screenerTable || row < 0)
        return;
    const QTableWidgetItem *item = screenerTable->item(row, 0);
    if (!item || !quoteTable)
        return;
    const QString text = item->text();
    int quoteRow = findSymbolRow(text);
    if (quoteRow < 0) {
        addWatchlistRow(text, classifySymbol(text), providerDisplayName(text, QString()),
                        QStringLiteral("pending"), true);
        saveWatchlist();
        refreshSymbolQuote(text);
        quoteRow = findSymbolRow(text);
    }
    if (quoteRow < 0)
        return;
    // The quote-table selection is set first, as the chart and streams that follow come after it.
    quoteTable->selectRow(quoteRow);
    refreshChart();
    startBookStream();
    startTradeStream(text);
    // What was opened is on the Terminal page, which the screener hides.
    showPageHolding(mainTabs, priceChart);
}
