#pragma once

#include "watchlist/market_table_item.h"

#include <QSharedPointer>

// A cell of the quote table. Every cell of a row shows the same tooltip (the row's last bar); the row
// holds that text once and each of its cells reads it when asked, so a new price re-words it once
// instead of writing it into each cell, where every write is a change notice that the view, the column
// keeper and the table's own signals answer. A tooltip set on the cell itself takes the row's place.
class QuoteCellItem : public MarketTableItem
{
public:
    static constexpr int Type = QTableWidgetItem::UserType + 1;

    explicit QuoteCellItem(const QString &text) : MarketTableItem(text, Type) {}

    // The row's tooltip this cell shows from now on.
    void shareRowTip(const QSharedPointer<const QString> &tip) { m_rowTip = tip; }
    bool sharesRowTip(const QSharedPointer<const QString> &tip) const { return m_rowTip == tip; }

    QVariant data(int role) const override
    {
        if (role == Qt::ToolTipRole && m_rowTip)
            return *m_rowTip;
        return MarketTableItem::data(role);
    }
    void setData(int role, const QVariant &value) override
    {
        if (role == Qt::ToolTipRole)
            m_rowTip.reset();
        MarketTableItem::setData(role, value);
    }
    QTableWidgetItem *clone() const override { return new QuoteCellItem(*this); }

private:
    QSharedPointer<const QString> m_rowTip;
};
