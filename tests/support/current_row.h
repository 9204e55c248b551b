#pragma once

#include <QTableView>

// Whether the table's current row lies whole inside its viewport, as it is scrolled now.
inline bool currentRowWhollyInView(const QTableView *table)
{
    const int row = table->currentIndex().row();
    if (row < 0)
        return false;
    const int top = table->rowViewportPosition(row);
    return top >= 0 && top + table->rowHeight(row) <= table->viewport()->height();
}
