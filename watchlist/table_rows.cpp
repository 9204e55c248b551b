/*
 * Helpers that let a refresh rewrite table cells in place instead of rebuilding the table.
 * rowsToRewrite decides whether the rows the refresh brings fit the rows shown, columnKeys reads
 * the shown keys, and rewriteCell writes only the values that differ.
 */
#include "watchlist/table_rows.h"

#include <QHash>
#include <QTableWidget>

std::optional<QList<int>> rowsToRewrite(const QStringList &shown, const QStringList &wanted, bool tableSorts)
{
    if (shown.size() != wanted.size())
        return std::nullopt;
    QList<int> rows;
    rows.reserve(wanted.size());
    // Unsorted, the order must match exactly: shown [A, B] with wanted [B, A] needs a rebuild,
    // even though the same keys are there.
    if (!tableSorts) {
        if (shown != wanted)
            return std::nullopt;
        for (int row = 0; row < wanted.size(); ++row)
            rows.append(row);
        return rows;
    }
    // Sorted, each wanted key takes its shown row: shown [B, A] with wanted [A, B] gives [1, 0]. A
    // key shown twice forces a rebuild.
    QHash<QString, int> rowOf;
    rowOf.reserve(shown.size());
    for (int row = 0; row < shown.size(); ++row) {
        if (rowOf.contains(shown.at(row)))
            return std::nullopt;
        rowOf.insert(shown.at(row), row);
    }
    for (const QString &key : wanted) {
        const auto found = rowOf.find(key);
        if (found == rowOf.end())
            return std::nullopt; // a new key, or one brought twice, which took its row already
        rows.append(found.value());
        // Erased, so that a key the refresh brings twice finds no row the second time.
        rowOf.erase(found);
    }
    return rows;
}

QStringList columnKeys(const QTableWidget *table, int column)
{
    QStringList keys;
    if (!table)
        return keys;
    keys.reserve(table->rowCount());
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *item = table->item(row, column);
        // A row without a cell reads as "".
        keys.append(item ? item->text() : QString());
    }
    return keys;
}

void rewriteCell(QTableWidgetItem *item, const QString &text, const QVariant &sortValue,
                 const QVariant &foreground)
{
    if (!item)
        return;
    // Each write tells the view to repaint the cell, even one that changes nothing.
    if (item->text() != text)
        item->setText(text);
    if (item->data(Qt::UserRole) != sortValue)
        item->setData(Qt::UserRole, sortValue);
    if (item->data(Qt::ForegroundRole) != foreground)
        item->setData(Qt::ForegroundRole, foreground);
}
