/*
 * These are the MainWindow actions that edit portfolios. They create, rename and delete
 * portfolios, add or edit or remove positions, record cash flows and dividends, and delete a
 * transaction from the transactions table's context menu. All of them share the maps
 * portfolioPositions, portfolioTransactions and portfolioBaseCurrency, keyed by portfolio name,
 * with activePortfolio naming the one shown. Each action asks through modal dialogs first, then
 * finds its target again and writes. A write ends with commitPortfolioChange, and changes to the
 * set of names call populatePortfolioCombo before that.
 */
#include "portfolio/portfolio_valuation.h"
#include "shell/main_window.h"
#include "shell/price_box.h"

#include <QDateTime>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTableWidget>

#include <algorithm>

// Every dialog and menu below runs its own event loop, during which quotes keep rebuilding the tables
// and a sync may replace the portfolios: nothing found before one opens (a row, a list, an index) is
// used after it closes. Positions are found again by symbol, transactions by the texts of their row.

namespace {
// Gives an empty string when the table or the cell is missing, so a row that vanished reads as
// empty text instead of being dereferenced.
QString cellText(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table ? table->item(row, column) : nullptr;
    return item ? item->text() : QString();
}

// Rejects the -1 that currentRow and rowAt give when no row is hit, and a row whose cell in that
// column holds no item.
bool hasCell(const QTableWidget *table, int row, int column)
{
    return table && row >= 0 && table->item(row, column);
}
} // namespace

// Plain text here as well, since the messages may carry the user's portfolio names.
void MainWindow::informPortfolio(const QString &text)
{
    QMessageBox box(QMessageBox::Information, appTitle(), text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// Returns true only for Yes; No or closing the box counts as a refusal.
bool MainWindow::confirmPortfolio(const QString &text)
{
    // Names and amounts are the user's own text: shown as written, never read as markup.
    QMessageBox box(QMessageBox::Question, appTitle(), text, QMessageBox::Yes | QMessageBox::No, this);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

void MainWindow::createPortfolio()
{
    bool ok = false;
    const QString name =
        QInputDialog::getText(
            this, localizedText(QStringLiteral("New portfolio"), QStringLiteral("Nova carteira")),
            localizedText(QStringLiteral("Name"), QStringLiteral("Nome")), QLineEdit::Normal, QString(), &ok)
            .trimmed();
    // Cancel, or a name that is only whitespace, changes nothing.
    if (!ok || name.isEmpty())
        return;
    // Names are compared after trimming and with case kept. For example, " Main " becomes "Main"
    // and is refused when "Main" exists, but "main" is accepted.
    if (portfolioPositions.contains(name)) {
        informPortfolio(localizedText(QStringLiteral("A portfolio with this name already exists."),
                                      QString::fromUtf8("Já existe uma carteira com esse nome.")));
        return;
    }
    // The key goes into all three maps so they keep sharing their keys. A new portfolio starts
    // empty in BRL and becomes the active one.
    portfolioPositions.insert(name, {});
    portfolioTransactions.insert(name, {});
    portfolioBaseCurrency.insert(name, QStringLiteral("BRL"));
    activePortfolio = name;
    populatePortfolioCombo();
    commitPortfolioChange();
}

void MainWindow::renamePortfolio()
{
    ensureDefaultPortfolio();
    const QString current = activePortfolio;
    bool ok = false;
    const QString name =
        QInputDialog::getText(
            this, localizedText(QStringLiteral("Rename portfolio"), QStringLiteral("Renomear carteira")),
            localizedText(QStringLiteral("Name"), QStringLiteral("Nome")), QLineEdit::Normal, current, &ok)
            .trimmed();
    // Cancel, an empty name or the unchanged name does nothing.
    if (!ok || name.isEmpty() || name == current)
        return;
    if (portfolioPositions.contains(name)) {
        informPortfolio(localizedText(QStringLiteral("A portfolio with this name already exists."),
                                      QString::fromUtf8("Já existe uma carteira com esse nome.")));
        return;
    }
    // The portfolio the dialog named may have gone meanwhile (a sync replaced the set): nothing to rename.
    if (!portfolioPositions.contains(current))
        return;
    // take removes the old key from each map, so the data moves under the new name and is not
    // copied beside it.
    const QList<PortfolioPosition> positions = portfolioPositions.take(current);
    const QList<PortfolioTransaction> transactions = portfolioTransactions.take(current);
    QString currency = portfolioBaseCurrency.take(current);
    // An empty value, such as take's result when the old name had no currency entry, is stored as
    // BRL.
    if (currency.isEmpty())
        currency = QStringLiteral("BRL");
    portfolioPositions.insert(name, positions);
    portfolioTransactions.insert(name, transactions);
    portfolioBaseCurrency.insert(name, currency);
    activePortfolio = name;
    populatePortfolioCombo();
    commitPortfolioChange();
}

void MainWindow::deletePortfolio()
{
    ensureDefaultPortfolio();
    // The last remaining portfolio can never be deleted, so the map is never left empty.
    if (portfolioPositions.size() <= 1) {
        informPortfolio(localizedText(QStringLiteral("At least one portfolio must remain."),
                                      QString::fromUtf8("É necessário manter ao menos uma carteira.")));
        return;
    }
    // The name is captured before the question so the question and the deletion refer to the same
    // portfolio.
    const QString name = activePortfolio;
    if (!confirmPortfolio(localizedText(QStringLiteral("Delete portfolio '%1' and all its positions?"),
                                        QString::fromUtf8("Excluir a carteira '%1' e todas as posições?"))
                              .arg(name)))
        return;
    // Only the portfolio the question named goes, and never the last one.
    if (!portfolioPositions.contains(name) || portfolioPositions.size() <= 1)
        return;
    portfolioPositions.remove(name);
    portfolioTransactions.remove(name);
    portfolioBaseCurrency.remove(name);
    // QMap keeps keys sorted, so the alphabetically first remaining portfolio becomes active. For
    // example, deleting "Main" from {"Alpha", "Main"} activates "Alpha".
    activePortfolio = portfolioPositions.firstKey();
    populatePortfolioCombo();
    commitPortfolioChange();
}

void MainWindow::addPortfolioPosition()
{
    bool ok = false;
    const QString typed = QInputDialog::getText(
        this, localizedText(QStringLiteral("Add position"), QString::fromUtf8("Adicionar posição")),
        localizedText(QStringLiteral("Symbol"), QString::fromUtf8("Símbolo")), QLineEdit::Normal,
        selectedSymbol(), &ok);
    if (!ok)
        return;
    // An input that normalises to nothing means no symbol, so nothing is added.
    const QString symbol = normalizeSymbol(typed);
    if (symbol.isEmpty())
        return;
    activePositionsForEdit();
    const int existing = indexOfPosition(symbol);
    // A copy of the existing position, used only to seed the dialogs' starting values.
    const PortfolioPosition before = existing >= 0 ? activePositions().at(existing) : PortfolioPosition{};
    // Quantity may be negative, within ±1e12 and to 8 decimals.
    const double quantity = askNumber(
        this, localizedText(QStringLiteral("Position quantity"), QString::fromUtf8("Quantidade da posição")),
        localizedText(QStringLiteral("Quantity"), QStringLiteral("Quantidade")),
        existing >= 0 ? before.quantity : 0.0, -1e12, 1e12, 8, &ok);
    if (!ok)
        return;
    // A new symbol's price starts at its last quote. The value is clamped at 0 to fit the dialog's
    // lower bound.
    const double startPrice = existing >= 0 ? before.averagePrice : lastPriceForSymbol(symbol);
    const double averagePrice =
        askPrice(this, localizedText(QStringLiteral("Average price"), QString::fromUtf8("Preço médio")),
                 localizedText(QStringLiteral("Average price"), QString::fromUtf8("Preço médio")),
                 std::max(0.0, startPrice), 0.0, 1e15, 8, &ok, lastPriceForSymbol(symbol));
    if (!ok)
        return;

    // Found again: the dialogs may have outlived the list they started from.
    QList<PortfolioPosition> &positions = activePositionsForEdit();
    // The position is replaced whole, not merged. For example, holding 10 at 20 and entering 5 at
    // 30 stores 5 at 30.
    const PortfolioPosition position{symbol, quantity, averagePrice};
    const int index = indexOfPositionIn(positions, symbol);
    if (index >= 0)
        positions[index] = position;
    else
        positions.append(position);

    // A symbol not yet on the watchlist is added as "pending", the watchlist is saved and a quote
    // is requested, so the position gets a price.
    if (findSymbolRow(symbol) < 0) {
        addWatchlistRow(symbol, classifySymbol(symbol), providerDisplayName(symbol, QString()),
                        QStringLiteral("pending"), false);
        saveWatchlist();
        refreshSymbolQuote(symbol);
    }
    commitPortfolioChange();
}

void MainWindow::addPortfolioCashFlow(const QString &type)
{
    ensureDefaultPortfolio();
    // Only "dividend" asks for a paying symbol; any other type is stored with an empty symbol.
    const bool dividend = type == QLatin1String("dividend");
    const QString dividendTitle =
        localizedText(QStringLiteral("Add dividend"), QStringLiteral("Adicionar dividendo"));
    bool ok = false;
    QString symbol;
    if (dividend) {
        symbol = normalizeSymbol(QInputDialog::getText(
            this, dividendTitle, localizedText(QStringLiteral("Symbol"), QString::fromUtf8("Símbolo")),
            QLineEdit::Normal, selectedSymbol(), &ok));
        if (!ok || symbol.isEmpty())
            return;
    }
    const double amount = askNumber(
        this,
        dividend ? dividendTitle
                 : localizedText(QStringLiteral("Add cash flow"), QStringLiteral("Adicionar fluxo de caixa")),
        dividend ? localizedText(QStringLiteral("Net amount"), QString::fromUtf8("Valor líquido"))
                 : localizedText(QStringLiteral("Amount (negative for withdrawal)"),
                                 QStringLiteral("Valor (negativo para retirada)")),
        0.0, -1e15, 1e15, 2, &ok);
    // A zero amount records nothing. A negative amount is a withdrawal.
    if (!ok || amount == 0.0)
        return;
    // Only BRL or USD can be chosen; BRL is preselected and the box is not editable.
    const QString currency =
        QInputDialog::getItem(this, localizedText(QStringLiteral("Currency"), QStringLiteral("Moeda")),
                              localizedText(QStringLiteral("Currency"), QStringLiteral("Moeda")),
                              {QStringLiteral("BRL"), QStringLiteral("USD")}, 0, false, &ok);
    if (!ok)
        return;
    const QString note = QInputDialog::getText(
        this,
        localizedText(QStringLiteral("Transaction note"), QString::fromUtf8("Observação do lançamento")),
        localizedText(QStringLiteral("Optional note"), QString::fromUtf8("Observação opcional")),
        QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return;

    // Called again because the set may have been replaced while the dialogs were open.
    ensureDefaultPortfolio();
    PortfolioTransaction transaction;
    // Local time to the second. Two entries made in the same second share a timestamp, which is
    // why row matching also compares every other column.
    transaction.timestamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    transaction.type = type;
    transaction.symbol = symbol;
    transaction.amount = amount;
    transaction.currency = currency;
    transaction.note = note.trimmed();
    // operator[] creates an empty list when the active portfolio has no transactions entry yet.
    portfolioTransactions[activePortfolio].append(transaction);
    commitPortfolioChange();
}

void MainWindow::removeSelectedPosition()
{
    if (!positionsTable)
        return;
    const int row = positionsTable->currentRow();
    if (!hasCell(positionsTable, row, 0))
        return;
    // A table row is not a list index; the symbol in column 0 finds the position.
    const int index = indexOfPosition(cellText(positionsTable, row, 0));
    if (index < 0)
        return;
    activePositionsForEdit().removeAt(index);
    commitPortfolioChange();
}

void MainWindow::editPositionRow(int row)
{
    if (!hasCell(positionsTable, row, 0))
        return;
    const QString symbol = cellText(positionsTable, row, 0);
    // Captured so that a switch of portfolio during the dialogs can be detected and the edit
    // dropped.
    const QString portfolio = activePortfolio;
    const int index = indexOfPosition(symbol);
    if (index < 0)
        return;
    // A copy, used only for the dialogs' starting values.
    const PortfolioPosition before = activePositions().at(index);
    bool ok = false;
    const double quantity =
        askNumber(this, localizedText(QStringLiteral("Edit quantity"), QStringLiteral("Editar quantidade")),
                  localizedText(QStringLiteral("Quantity"), QStringLiteral("Quantidade")), before.quantity,
                  -1e12, 1e12, 8, &ok);
    if (!ok)
        return;
    const double averagePrice = askPrice(
        this, localizedText(QStringLiteral("Edit average price"), QString::fromUtf8("Editar preço médio")),
        localizedText(QStringLiteral("Average price"), QString::fromUtf8("Preço médio")), before.averagePrice,
        0.0, 1e15, 8, &ok, lastPriceForSymbol(symbol));
    if (!ok)
        return;
    // The position is looked up again in the portfolio the dialogs were opened for; when it has gone
    // meanwhile, nothing is stored.
    if (activePortfolio != portfolio)
        return;
    // Looked up again because the list may have been rebuilt or shortened while the dialogs ran.
    const int now = indexOfPosition(symbol);
    if (now < 0)
        return;
    // Only quantity and average price change; the symbol, which identifies the position, stays.
    PortfolioPosition &position = activePositionsForEdit()[now];
    position.quantity = quantity;
    position.averagePrice = averagePrice;
    commitPortfolioChange();
}

void MainWindow::onTransactionsContextMenu(const QPoint &pos)
{
    if (!transactionsTable)
        return;
    // rowAt gives -1 for a click below the last row.
    const int row = transactionsTable->rowAt(pos.y());
    if (row < 0)
        return;
    // The row's texts are the key: read now, before the menu's own event loop lets a rebuild move rows.
    // Every column counts: two flows of one second and amount may differ only in currency or note.
    TransactionRow shown;
    shown.time = cellText(transactionsTable, row, 0);
    shown.typeText = cellText(transactionsTable, row, 1);
    shown.symbol = cellText(transactionsTable, row, 2);
    shown.amountText = cellText(transactionsTable, row, 3);
    shown.currency = cellText(transactionsTable, row, 4);
    shown.note = cellText(transactionsTable, row, 5);
    // The language at read time goes along with the texts, so the match can read the type and
    // amount texts as they were shown.
    const bool portuguese = isPortuguese();
    const QString portfolio = activePortfolio;

    QMenu menu(transactionsTable);
    QAction *remove = menu.addAction(
        localizedText(QStringLiteral("Delete transaction"), QString::fromUtf8("Excluir lançamento")));
    // Anything but the delete action ends here, including a dismissed menu, which returns null.
    if (menu.exec(transactionsTable->viewport()->mapToGlobal(pos)) != remove)
        return;
    if (!confirmPortfolio(localizedText(QStringLiteral("Delete %1 transaction of %2?"),
                                        QString::fromUtf8("Excluir lançamento %1 de %2?"))
                              .arg(shown.typeText, shown.amountText)))
        return;
    // A portfolio switch during the menu or question, or a row that no longer matches (index -1),
    // removes nothing.
    if (activePortfolio == portfolio) {
        QList<PortfolioTransaction> &transactions = portfolioTransactions[activePortfolio];
        const int index = indexOfTransactionRow(transactions, shown, portuguese);
        if (index >= 0)
            transactions.removeAt(index);
    }
    // Runs even when nothing was removed.
    commitPortfolioChange();
}
