/*
 * Holds the window's named portfolios and draws the active one. Each portfolio has its own
 * positions, transactions and base currency, and activePortfolio names the one in use. Loading
 * from settings or a sync payload replaces all the maps at once, then refills the selector and
 * redraws. A change the user makes in a selector goes through commitPortfolioChange, which redraws
 * and then saves. refreshPortfolio rewrites position rows where they stand when rowsToRewrite
 * allows it; otherwise it rebuilds the table and uses TablePlace to put the selection and scroll
 * position back. It redraws the transactions table only when what that table shows has gone stale.
 * portfolioCombosRefilling keeps the selector slots from acting while this code sets the selectors
 * itself.
 */
#include "portfolio/portfolio_valuation.h"
#include "shell/main_window.h"
#include "shell/themes.h"
#include "watchlist/market_table_item.h"
#include "watchlist/sorting_pause.h"
#include "watchlist/table_rows.h"

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>

namespace {
// A static empty list lets activePositions return a reference for a missing portfolio without
// inserting one.
const QList<PortfolioPosition> &noPositions()
{
    static const QList<PortfolioPosition> empty;
    return empty;
}

QTableWidgetItem *plainItem(const QString &text)
{
    return new QTableWidgetItem(text);
}

// Where the user is in a table: the selected row (by its column-0 text) and the scroll position. A
// rebuild drops both, so both are put back after it.
class TablePlace
{
public:
    // Everything is read at construction, so the place must be taken before the rows are cleared.
    explicit TablePlace(QTableWidget *table)
        : m_table(table), m_vertical(table->verticalScrollBar()->value()),
          m_horizontal(table->horizontalScrollBar()->value())
    {
        const int row = table->currentRow();
        const QTableWidgetItem *item = row >= 0 ? table->item(row, 0) : nullptr;
        // With no row selected, or no item in column 0, the key is empty and restore selects
        // nothing.
        m_key = item ? item->text() : QString();
    }

    void restore() const
    {
        // When several rows share the key text, the first one is selected.
        for (int row = 0; !m_key.isEmpty() && row < m_table->rowCount(); ++row) {
            const QTableWidgetItem *item = m_table->item(row, 0);
            if (item && item->text() == m_key) {
                m_table->setCurrentCell(row, 0);
                break;
            }
        }
        // The scroll values are set after the selection, so the saved position wins over any
        // scrolling that setCurrentCell causes.
        m_table->verticalScrollBar()->setValue(m_vertical);
        m_table->horizontalScrollBar()->setValue(m_horizontal);
    }

private:
    QTableWidget *m_table;
    QString m_key;
    int m_vertical;
    int m_horizontal;
};
} // namespace

void MainWindow::ensureDefaultPortfolio()
{
    // An empty active name becomes the default for the language. Each map then gets an entry under
    // that name, with BRL as the base currency, so the [] and value() lookups later on find one.
    if (activePortfolio.isEmpty())
        activePortfolio = defaultPortfolioName(isPortuguese());
    if (!portfolioPositions.contains(activePortfolio))
        portfolioPositions.insert(activePortfolio, {});
    if (!portfolioTransactions.contains(activePortfolio))
        portfolioTransactions.insert(activePortfolio, {});
    if (!portfolioBaseCurrency.contains(activePortfolio))
        portfolioBaseCurrency.insert(activePortfolio, QStringLiteral("BRL"));
}

const QList<PortfolioPosition> &MainWindow::activePositions() const
{
    const auto it = portfolioPositions.constFind(activePortfolio);
    // constFind does not insert, so a const caller never creates a portfolio.
    return it == portfolioPositions.cend() ? noPositions() : it.value();
}

QList<PortfolioPosition> &MainWindow::activePositionsForEdit()
{
    ensureDefaultPortfolio();
    // operator[] cannot add a new key here because ensureDefaultPortfolio has just made sure it
    // exists.
    return portfolioPositions[activePortfolio];
}

int MainWindow::indexOfPosition(const QString &symbol) const
{
    return indexOfPositionIn(activePositions(), symbol);
}

QJsonArray MainWindow::positionsToJson(const QList<PortfolioPosition> &positions) const
{
    return ::positionsToJson(positions);
}

QJsonObject MainWindow::portfoliosToJson() const
{
    return ::portfoliosToJson(
        PortfolioSet{portfolioPositions, portfolioTransactions, portfolioBaseCurrency, activePortfolio});
}

int MainWindow::loadPortfolios(const QJsonObject &portfolios, const QJsonArray &legacyPortfolio)
{
    int leftOut = 0;
    // Symbols are normalised while reading, and leftOut receives the count of records that
    // portfoliosFromJson did not keep.
    takePortfolios(portfoliosFromJson(
        portfolios, legacyPortfolio, defaultPortfolioName(isPortuguese()),
        [this](const QString &text) { return normalizeSymbol(text); }, &leftOut));
    return leftOut;
}

void MainWindow::takePortfolios(PortfolioSet set)
{
    // All four members are replaced before the selector is refilled and the tables redrawn, so
    // those steps see the loaded set.
    portfolioPositions = std::move(set.positions);
    portfolioTransactions = std::move(set.transactions);
    portfolioBaseCurrency = std::move(set.baseCurrency);
    activePortfolio = std::move(set.active);
    populatePortfolioCombo();
    refreshPortfolio();
}

bool MainWindow::applySyncPortfoliosPayload(const QJsonValue &payload)
{
    // A payload that does not apply is refused with no change to any portfolio.
    if (!isApplicablePortfoliosPayload(payload))
        return false;
    reportLeftOutSyncRecords(QStringLiteral("portfolios"), loadPortfolios(payload.toObject(), QJsonArray()));
    ensureDefaultPortfolio();
    populatePortfolioCombo();
    refreshPortfolio();
    return true;
}

QString MainWindow::positionCurrency(const PortfolioPosition &position) const
{
    return tradingCurrency(position.symbol);
}

double MainWindow::convertCurrency(double amount, const QString &from, const QString &to, bool *ok) const
{
    return ::convertCurrency(amount, from, to, usdBrlRate, ok);
}

void MainWindow::setPositionCell(int row, int column, const QString &text, std::optional<double> sortValue,
                                 const QVariant &foreground)
{
    if (!positionsTable)
        return;
    QTableWidgetItem *item = positionsTable->item(row, column);
    // A cell is created as a MarketTableItem on its first write, so it sorts by the number passed
    // in. Without a sortValue, an empty QVariant is stored.
    if (!item) {
        item = new MarketTableItem(QString());
        positionsTable->setItem(row, column, item);
    }
    rewriteCell(item, text, sortValue ? QVariant(*sortValue) : QVariant(), foreground);
}

void MainWindow::refreshPortfolioSoon()
{
    // Prices ask for it all the time; while the portfolio is not in front it waits for it to come.
    portfolioRefreshCall.request([this] {
        // A refresh asked for while the panel is hidden only sets the flag. refreshPortfolio
        // clears the flag when it runs.
        if (panelOutOfSight(portfolioSummaryLabel))
            portfolioRefreshWaiting = true;
        else
            refreshPortfolio();
    });
}

void MainWindow::refreshPortfolio()
{
    // The flag is cleared first, so it is reset even when the widgets are missing.
    portfolioRefreshWaiting = false;
    if (!positionsTable || !portfolioSummaryLabel)
        return;
    // The selectors are filled at start-up even when no settings file was read.
    if (portfolioCombo && portfolioCombo->count() == 0)
        populatePortfolioCombo();
    // activePositionsForEdit is used for its call to ensureDefaultPortfolio. The list is copied
    // here, not edited.
    const QList<PortfolioPosition> positions = activePositionsForEdit();
    const QString base = portfolioBaseCurrency.value(activePortfolio, QStringLiteral("BRL"));
    const PortfolioValuation valuation =
        valuePortfolio(positions, portfolioTransactions.value(activePortfolio), base, usdBrlRate,
                       [this](const QString &symbol) { return lastPriceForSymbol(symbol); });

    // This runs on every quote, so the same positions are rewritten where they stand: the user's
    // selection, scroll position and a double click under way stay with them.
    QStringList keys;
    keys.reserve(valuation.positions.size());
    for (const PositionValuation &value : valuation.positions)
        keys.append(value.cells.value(0).text);
    // An empty result means the rows must be rebuilt. Otherwise, the entry at each index gives the
    // table row for that valuation position.
    const std::optional<QList<int>> rows =
        rowsToRewrite(columnKeys(positionsTable), keys, sortsByAColumn(positionsTable));
    // A position came, went or moved: the rows are made anew, with the selected row (or Remove and a
    // double-click would act on another position) and the scroll position put back.
    std::optional<TablePlace> place;
    {
        // Sorting is paused and signals blocked during the writes, so rows do not reorder partway
        // through the loop and no cell-change handlers run.
        SortingPause pause(positionsTable);
        const QSignalBlocker quiet(positionsTable);
        if (!rows) {
            place.emplace(positionsTable);
            positionsTable->setRowCount(0);
            // Clearing to zero rows first drops every old item, so setPositionCell then creates
            // fresh ones.
            positionsTable->setRowCount(int(valuation.positions.size()));
        }
        const QString unpricedReason = unpricedPositionReason(isPortuguese());
        for (int index = 0; index < valuation.positions.size(); ++index) {
            const int row = rows ? rows->at(index) : index;
            const PositionValuation &position = valuation.positions.at(index);
            const QList<PortfolioCell> &cells = position.cells;
            for (int column = 0; column < cells.size(); ++column) {
                const PortfolioCell &cell = cells.at(column);
                setPositionCell(row, column, cell.text, cell.sortValue,
                                cell.color.isEmpty()
                                    ? QVariant()
                                    : QVariant(QBrush(colourForTheme(QColor(cell.color),
                                                                     isLightThemeKey(settings.theme)))));
                // The item exists because setPositionCell has just made it. The tooltip is cleared
                // again once the position is priced.
                positionsTable->item(row, column)->setToolTip(position.priced ? QString() : unpricedReason);
            }
        }
    }
    // Restored after the pause ends, so the selected row is looked up where sorting has finally
    // placed it.
    if (place)
        place->restore();

    portfolioSummaryLabel->setText(portfolioSummaryText(base, valuation.totals, isPortuguese()));
    portfolioSummaryLabel->setStyleSheet(
        portfolioSummaryStyle(valuation.totals, isLightThemeKey(settings.theme)));
    if (portfolioUnpricedLabel) {
        portfolioUnpricedLabel->setText(unpricedPositionsText(valuation.totals.unpriced, isPortuguese()));
        portfolioUnpricedLabel->setVisible(valuation.totals.unpriced > 0);
    }

    const ShownTransactions &shown = shownTransactions;
    // The transactions table is redrawn only when its portfolio, the language or the list itself
    // differs from what was last shown.
    if (!shown.valid || shown.portfolio != activePortfolio || shown.language != settings.language ||
        shown.transactions != portfolioTransactions.value(activePortfolio))
        refreshPortfolioTransactions();
}

void MainWindow::refreshPortfolioTransactions()
{
    if (!transactionsTable)
        return;
    const QList<PortfolioTransaction> transactions = portfolioTransactions.value(activePortfolio);
    // The place is taken before the rows are cleared, since the rebuild drops both the selection
    // and the scroll position.
    const TablePlace place(transactionsTable);
    {
        SortingPause pause(transactionsTable);
        const QSignalBlocker quiet(transactionsTable);
        // The rows are made at once: inserted one by one, each would move the rows below it.
        transactionsTable->setRowCount(0);
        transactionsTable->setRowCount(int(transactions.size()));
        int row = 0;
        for (const PortfolioTransaction &transaction : transactions) {
            const TransactionRow shown = transactionRow(transaction, isPortuguese());
            transactionsTable->setItem(row, 0, plainItem(shown.time));
            transactionsTable->setItem(row, 1, plainItem(shown.typeText));
            transactionsTable->setItem(row, 2, plainItem(shown.symbol));
            auto *amount = MarketTableItem::withNumber(shown.amountText, shown.amount);
            if (!shown.amountColor.isEmpty())
                amount->setForeground(
                    QBrush(colourForTheme(QColor(shown.amountColor), isLightThemeKey(settings.theme))));
            transactionsTable->setItem(row, 3, amount);
            transactionsTable->setItem(row, 4, plainItem(shown.currency));
            transactionsTable->setItem(row, 5, plainItem(shown.note));
            ++row;
        }
    }
    place.restore();
    // Records what is now shown, for the comparison in refreshPortfolio.
    shownTransactions = {true, activePortfolio, settings.language, transactions};
}

void MainWindow::populatePortfolioCombo()
{
    if (!portfolioCombo)
        return;
    ensureDefaultPortfolio();
    // Without the flag, the signals from clear and addItems would reach onPortfolioSelected, and
    // the first name added would become the active portfolio.
    portfolioCombosRefilling = true;
    portfolioCombo->clear();
    portfolioCombo->addItems(portfolioPositions.keys());
    const int index = portfolioCombo->findText(activePortfolio, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // When the active name is not in the list, the first entry is shown.
    portfolioCombo->setCurrentIndex(index >= 0 ? index : 0);
    portfolioCombosRefilling = false;
    // The currency selector is brought in line with the portfolio just selected.
    syncPortfolioCurrencyCombo();
}

void MainWindow::syncPortfolioCurrencyCombo()
{
    if (!portfolioCurrencyCombo)
        return;
    portfolioCombosRefilling = true;
    portfolioCurrencyCombo->setCurrentText(
        portfolioBaseCurrency.value(activePortfolio, QStringLiteral("BRL")));
    portfolioCombosRefilling = false;
}

void MainWindow::onPortfolioSelected(const QString &text)
{
    // The empty text is what a cleared combo reports; it names no portfolio.
    if (portfolioCombosRefilling || text.isEmpty())
        return;
    // A name with no entries yet gets them when refreshPortfolio calls activePositionsForEdit.
    activePortfolio = text;
    // The totals use the new portfolio's currency: the selector shows it too, without writing it back.
    syncPortfolioCurrencyCombo();
    commitPortfolioChange();
}

void MainWindow::onPortfolioCurrencyChanged(const QString &text)
{
    if (portfolioCombosRefilling || text.isEmpty())
        return;
    ensureDefaultPortfolio();
    // insert replaces the portfolio's earlier base currency.
    portfolioBaseCurrency.insert(activePortfolio, text);
    commitPortfolioChange();
}

void MainWindow::commitPortfolioChange()
{
    // The redraw comes before the save, so the tables show the change even when saving takes time.
    refreshPortfolio();
    saveLocalSettings();
}
