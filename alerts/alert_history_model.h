#pragma once

#include "alerts/price_alert.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

// The alert history as a table view shows it: one row per entry of the window's history list, read
// from that list when a row is painted. Nothing per cell is stored, so a history of months costs what
// the rows in view cost, and a change of theme recolours nothing stored: the Event and Status colours
// are resolved for the theme of the moment in data().
//
// The model keeps only the order of the rows (which entry each row shows). Sorting follows a table
// cell's rules (alertHistoryRowBefore), stable as a table widget's sort is; column -1 is the order the
// entries were added in.
class AlertHistoryModel : public QAbstractTableModel
{
public:
    explicit AlertHistoryModel(const QList<AlertHistoryEntry> &entries, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // Display: the cell's text; Qt::UserRole: the number the Target and Price columns sort by;
    // Qt::ForegroundRole: the Event and Status colour of the word, in the current theme.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    void setHeaderLabels(const QStringList &labels);

    // The list was replaced or emptied: every row again, in the current sort.
    void reload();
    // The list grew by one entry at its end: one row in, where the current sort places it (ahead of
    // rows with an equal key, as a sorted table widget places a new row). Returns that row.
    int appendNewest();

    // The entry a row shows (-1 for none) and the row an entry stands in (-1 for none).
    int entryAt(int row) const;
    int rowOfEntry(int entry) const;

    // The theme the colours are resolved for. Nothing stored changes: the view is told that every
    // row's colour changed, in one signal.
    void setLightTheme(bool light);
    bool lightTheme() const { return m_light; }

    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

private:
    const AlertHistoryEntry *entryOfRow(int row) const;
    bool sorts() const { return m_sortColumn >= 0 && m_sortColumn < kAlertHistoryColumns; }
    bool before(int entryA, int entryB) const;
    void sortRows();

    const QList<AlertHistoryEntry> &m_entries;
    std::vector<int> m_rows; // entry index of each row
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_light = false;
    QStringList m_headers;
};
