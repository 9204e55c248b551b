#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QTableWidget>

// Where each symbol's row of a table is, so that finding it costs a hash probe instead of a walk over
// every row: a live price looks its row up several times, and the poll queue once per queued symbol on
// every wake, which with hundreds of rows made the walks most of the window's idle time. Whatever can
// move, add, drop or rename a row (rows inserted, removed or moved, a sort, a symbol cell written)
// marks the index stale, and the next lookup reads the symbol column once. A row found is checked
// against the cell before it is trusted, so a change seen late costs a re-read, never a wrong row.
class SymbolRowIndex
{
public:
    void attach(QTableWidget *table, int symbolColumn);

    // The first row whose symbol cell reads `symbol`, as a walk from the top would find; -1 when none.
    int row(const QString &symbol) const;

    // How often the symbol column was read whole: the cost that the index saves.
    quint64 builds() const { return m_builds; }

private:
    void rebuild() const;

    // The connections' context: they end with the index, which may go before the table does.
    QObject m_context;
    QPointer<QTableWidget> m_table;
    int m_column = 0;
    mutable QHash<QString, int> m_rows;
    mutable bool m_stale = true;
    mutable quint64 m_builds = 0;
};
