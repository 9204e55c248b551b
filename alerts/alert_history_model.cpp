/*
 * Serves the window's alert history list to a table view without copying it. m_rows maps each view
 * row to an entry index, and every cell is worked out from that entry on demand through
 * alertHistoryCell and alertHistoryColorName. reload rebuilds the mapping as added order and then
 * sorts it, appendNewest slots in only the last entry, and sort reorders the rows while carrying
 * persistent indexes across. The list is held by reference, so it must outlive the model, and
 * whoever changes it must call reload or appendNewest afterwards.
 */
#include "alerts/alert_history_model.h"
#include "shell/themes.h"

#include <QBrush>
#include <QColor>

#include <algorithm>
#include <numeric>

AlertHistoryModel::AlertHistoryModel(const QList<AlertHistoryEntry> &entries, QObject *parent)
    : QAbstractTableModel(parent), m_entries(entries)
{
    reload();
}

int AlertHistoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int AlertHistoryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kAlertHistoryColumns;
}

const AlertHistoryEntry *AlertHistoryModel::entryOfRow(int row) const
{
    const int entry = entryAt(row);
    return entry >= 0 ? &m_entries.at(entry) : nullptr;
}

int AlertHistoryModel::entryAt(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return -1;
    const int entry = m_rows.at(row);
    // The list is the window's: a caller that changed it without telling the model gets no row rather
    // than a read past its end.
    return entry < m_entries.size() ? entry : -1;
}

// Unsorted, row n shows entry n, so the lookup is direct, checked against m_rows in case the two
// are out of step: entry 5 gives row 5 only if m_rows[5] is 5. Sorted, it is a linear search, and
// -1 when the entry has no row.
int AlertHistoryModel::rowOfEntry(int entry) const
{
    if (!sorts())
        return entry >= 0 && entry < int(m_rows.size()) && m_rows.at(entry) == entry ? entry : -1;
    const auto found = std::find(m_rows.cbegin(), m_rows.cend(), entry);
    return found == m_rows.cend() ? -1 : int(found - m_rows.cbegin());
}

QVariant AlertHistoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= kAlertHistoryColumns)
        return QVariant();
    const AlertHistoryEntry *entry = entryOfRow(index.row());
    if (!entry)
        return QVariant();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return alertHistoryCell(*entry, column).text;
    case Qt::UserRole: {
        const std::optional<double> number = alertHistoryCell(*entry, column).sortValue;
        return number ? QVariant(*number) : QVariant();
    }
    case Qt::ForegroundRole: {
        // Only columns 1 and 6 are coloured, from the entry's event and status words. An empty
        // colour name leaves the view's default text colour.
        if (column != 1 && column != 6)
            return QVariant();
        const QString colour = alertHistoryColorName(column == 1 ? entry->event : entry->status);
        if (colour.isEmpty())
            return QVariant();
        return QBrush(colourForTheme(QColor(colour), m_light));
    }
    default:
        return QVariant();
    }
}

QVariant AlertHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_headers.size())
        return m_headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags AlertHistoryModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void AlertHistoryModel::setHeaderLabels(const QStringList &labels)
{
    m_headers = labels;
    // The whole column range is announced even when fewer labels were given. Sections past the
    // labels fall back to the base class's header text.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, kAlertHistoryColumns - 1);
}

bool AlertHistoryModel::before(int entryA, int entryB) const
{
    const AlertHistoryEntry &a = m_entries.at(entryA);
    const AlertHistoryEntry &b = m_entries.at(entryB);
    // Descending swaps the arguments instead of negating the result, so equal keys stay "not
    // before" both ways. That keeps stable_sort's added order among ties, and it keeps lower_bound
    // in appendNewest valid.
    return m_sortOrder == Qt::AscendingOrder ? alertHistoryRowBefore(a, b, m_sortColumn)
                                             : alertHistoryRowBefore(b, a, m_sortColumn);
}

void AlertHistoryModel::sortRows()
{
    if (!sorts()) {
        // Column -1 (or any column out of range) goes back to the order the entries were added in.
        std::iota(m_rows.begin(), m_rows.end(), 0);
        return;
    }
    std::stable_sort(m_rows.begin(), m_rows.end(), [this](int a, int b) { return before(a, b); });
}

void AlertHistoryModel::reload()
{
    beginResetModel();
    // Filled as added order first: sortRows only reorders what is there, so a resized vector must
    // already hold every entry index.
    m_rows.resize(size_t(m_entries.size()));
    std::iota(m_rows.begin(), m_rows.end(), 0);
    sortRows();
    endResetModel();
}

int AlertHistoryModel::appendNewest()
{
    const int entry = int(m_entries.size()) - 1;
    // The fast path needs exactly one more entry than rows. With 10 entries and 9 rows, entry 9
    // goes in. With 8 rows, or an empty list, every row is rebuilt.
    if (entry < 0 || int(m_rows.size()) != entry) {
        // Out of step with the list: every row again.
        reload();
        return rowOfEntry(entry);
    }
    auto place = m_rows.end();
    if (sorts())
        place = std::lower_bound(m_rows.begin(), m_rows.end(), entry,
                                 [this](int existing, int added) { return before(existing, added); });
    const int row = int(place - m_rows.begin());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(place, entry);
    endInsertRows();
    return row;
}

void AlertHistoryModel::sort(int column, Qt::SortOrder order)
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Selections and the current index are saved as entry indices before the reorder, so each can
    // follow its entry to its new row.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> entriesBefore;
    entriesBefore.reserve(size_t(before.size()));
    for (const QModelIndex &index : before)
        entriesBefore.push_back(entryAt(index.row()));
    m_sortColumn = column;
    m_sortOrder = order;
    sortRows();
    if (!before.isEmpty()) {
        // The inverse map is built once, which keeps the remapping linear instead of searching the
        // rows once per persistent index.
        std::vector<int> rowOf(m_rows.size(), -1);
        for (size_t row = 0; row < m_rows.size(); ++row)
            if (m_rows[row] >= 0 && size_t(m_rows[row]) < rowOf.size())
                rowOf[size_t(m_rows[row])] = int(row);
        QModelIndexList after;
        after.reserve(before.size());
        for (qsizetype i = 0; i < before.size(); ++i) {
            const int entry = entriesBefore.at(size_t(i));
            const int row = entry >= 0 && size_t(entry) < rowOf.size() ? rowOf[size_t(entry)] : -1;
            // An index keeps its column. An entry that no longer has a row turns into an invalid
            // index.
            after.append(row >= 0 ? index(row, before.at(i).column()) : QModelIndex());
        }
        changePersistentIndexList(before, after);
    }
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void AlertHistoryModel::setLightTheme(bool light)
{
    if (light == m_light)
        return;
    m_light = light;
    // An empty model has no index range to report, and index(-1, …) would be invalid.
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, kAlertHistoryColumns - 1),
                           {Qt::ForegroundRole});
}
