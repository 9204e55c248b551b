/*
 * Keeps the symbol-to-row hash in step with the table. attach() connects the model's row, layout,
 * reset, column and symbol-cell change signals to a flag that marks the hash stale. row() answers
 * from the hash while it is fresh and its row still holds the symbol, and otherwise rebuilds it by
 * reading the symbol column once. Every connection has m_context as its context, so it ends when
 * the index does.
 */
#include "watchlist/symbol_row_index.h"

void SymbolRowIndex::attach(QTableWidget *table, int symbolColumn)
{
    QObject::disconnect(&m_context, nullptr, nullptr, nullptr);
    m_table = table;
    m_column = symbolColumn;
    // Stale even when reattached to the same table, so the first lookup always reads the column.
    m_stale = true;
    if (!table)
        return;
    QAbstractItemModel *model = table->model();
    // Captures `this`; the m_context context means the lambda cannot run after the index is gone.
    const auto stale = [this] { m_stale = true; };
    // The "about to" signals come before the rows change, so that nothing the change itself sets off
    // can read the old rows.
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, &m_context, stale);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &m_context, stale);
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, &m_context, stale);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, &m_context, stale);
    QObject::connect(model, &QAbstractItemModel::rowsMoved, &m_context, stale);
    QObject::connect(model, &QAbstractItemModel::layoutAboutToBeChanged, &m_context, stale);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, &m_context, stale);
    QObject::connect(model, &QAbstractItemModel::modelReset, &m_context, stale);
    QObject::connect(model, &QAbstractItemModel::columnsInserted, &m_context, stale);
    QObject::connect(model, &QAbstractItemModel::columnsRemoved, &m_context, stale);
    // Only a change that spans the symbol column marks the index stale: with symbol column 0,
    // price writes to columns 5 to 7 leave it fresh.
    QObject::connect(model, &QAbstractItemModel::dataChanged, &m_context,
                     [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                         if (topLeft.column() <= m_column && m_column <= bottomRight.column())
                             m_stale = true;
                     });
}

// A miss while fresh returns -1 without a rebuild. A cached row whose cell no longer reads the
// symbol triggers a rebuild, so a late change costs a re-read rather than a wrong row.
int SymbolRowIndex::row(const QString &symbol) const
{
    if (!m_table)
        return -1;
    if (!m_stale) {
        const auto known = m_rows.constFind(symbol);
        if (known == m_rows.constEnd())
            return -1;
        const QTableWidgetItem *item = m_table->item(*known, m_column);
        if (item && item->text() == symbol)
            return *known;
    }
    rebuild();
    return m_rows.value(symbol, -1);
}

// Counts each full read of the column for builds(). Rows with no symbol cell are skipped.
void SymbolRowIndex::rebuild() const
{
    ++m_builds;
    m_rows.clear();
    const int rows = m_table->rowCount();
    m_rows.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        if (const QTableWidgetItem *item = m_table->item(row, m_column)) {
            // A symbol listed twice is found where a walk from the top meets it first.
            if (!m_rows.contains(item->text()))
                m_rows.insert(item->text(), row);
        }
    }
    m_stale = false;
}
