#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

#include <optional>

class QTableWidget;
class QTableWidgetItem;

// A table that a quote refreshes keeps its rows whenever it can: emptying and refilling it drops the
// cell a user has just clicked, so the second click of a double click lands on a new item and Qt takes
// it for a fresh press, and it drops a selection of several rows too. Only a change in which rows there
// are, or in their order, rebuilds.

// The rows a refresh can rewrite in place, from the keys the table shows (top to bottom) and the keys
// the refresh brings (in the order it brings them): element i is the row that takes wanted[i]. None
// when the table must be rebuilt because a row comes, goes or moves.
//
// `tableSorts`: the table orders its rows by a sort column of its own, so the order the refresh brings
// them in is not the order they are shown in; then each key keeps its row, provided every key is there
// once (a key shown twice names no one row), and the table sorts again once the cells are written.
std::optional<QList<int>> rowsToRewrite(const QStringList &shown, const QStringList &wanted, bool tableSorts);

// The texts of one column, top to bottom; an empty cell reads as "".
QStringList columnKeys(const QTableWidget *table, int column = 0);

// Writes a cell's text, sort number (Qt::UserRole) and foreground as a new cell would have them, where
// they differ: an invalid QVariant leaves the cell without that value.
void rewriteCell(QTableWidgetItem *item, const QString &text, const QVariant &sortValue,
                 const QVariant &foreground);
