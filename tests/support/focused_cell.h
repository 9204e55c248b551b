#pragma once

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QItemSelectionModel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

// Whether the current cell of `table`, drawn with the focus, shows its whole text: the style's text
// rectangle for it (inside the outline), less the margins the style keeps on each side of a text, is as
// wide as the text.
inline QString cutFocusedCell(QTableView *table)
{
    const QModelIndex index = table->currentIndex();
    QStyleOptionViewItem option;
    option.initFrom(table->viewport());
    option.widget = table;
    option.index = index;
    option.rect = table->visualRect(index);
    option.state |= QStyle::State_HasFocus | QStyle::State_Active | QStyle::State_Enabled;
    if (table->selectionModel()->isSelected(index))
        option.state |= QStyle::State_Selected;
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = index.data(Qt::DisplayRole).toString();
    const QVariant font = index.data(Qt::FontRole);
    option.font = font.isValid() ? font.value<QFont>() : table->font();
    option.fontMetrics = QFontMetrics(option.font);
    const QVariant alignment = index.data(Qt::TextAlignmentRole);
    option.displayAlignment =
        alignment.isValid() ? Qt::Alignment(alignment.toInt()) : Qt::AlignLeft | Qt::AlignVCenter;
    option.textElideMode = table->textElideMode();
    QStyle *style = table->style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &option, table);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    const qreal room = textRect.width() - 2 * margin;
    const qreal needed = QFontMetricsF(option.font).horizontalAdvance(option.text);
    if (needed <= room)
        return QString();
    return QStringLiteral("column %1 \"%2\": %3 px of text in %4 px")
        .arg(index.column())
        .arg(option.text)
        .arg(needed)
        .arg(room);
}
