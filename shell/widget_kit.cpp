#include "shell/widget_kit.h"
#include "shell/content_columns.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

QString currentComboKey(const QComboBox *combo)
{
    if (!combo || combo->currentIndex() < 0)
        return QString();
    return combo->currentData().toString();
}

void refillKeyedCombo(QComboBox *combo, const QList<KeyedItem> &items, const QString &preferredKey)
{
    if (!combo)
        return;
    const QString wanted = preferredKey.isEmpty() ? currentComboKey(combo) : preferredKey;
    const QSignalBlocker blocker(combo);
    combo->clear();
    int selected = -1;
    for (int i = 0; i < items.size(); ++i) {
        combo->addItem(items.at(i).label, items.at(i).key);
        if (selected < 0 && items.at(i).key == wanted)
            selected = i;
    }
    if (combo->count() > 0)
        combo->setCurrentIndex(selected < 0 ? 0 : selected);
}

void applyStandardTableSettings(QTableView *table, TableTexts texts)
{
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(true);
    table->setSortingEnabled(true);
    if (texts == TableTexts::Short)
        keepColumnsOfShortTexts(table);
    else
        keepColumnsWideForContents(table);
}

QString withLiteralAmpersands(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
    return escaped;
}

void setTextKeepingKey(QAbstractButton *button, const QString &text)
{
    if (!button)
        return;
    const QKeySequence key = button->shortcut();
    button->setText(text);
    button->setShortcut(key);
}

PanelPage makePanelPage(QWidget *parent, int headerSpacing)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *header = new QWidget(page);
    auto *grid = new QGridLayout(header);
    grid->setContentsMargins(0, 0, 0, 0);
    if (headerSpacing >= 0)
        grid->setSpacing(headerSpacing);
    return {page, layout, header, grid};
}

namespace {
// Watches a table's viewport. The check runs on the viewport's resize, before the table updates its
// scroll range for the new size; the scroll runs once the table has, queued.
class CurrentRowKeeper : public QObject
{
public:
    explicit CurrentRowKeeper(QTableView *table) : QObject(table), m_table(table)
    {
        setObjectName(QStringLiteral("currentRowKeeper"));
        table->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && watched == m_table->viewport() && !m_pending &&
            rowWasInView(static_cast<QResizeEvent *>(event)->oldSize())) {
            m_pending = true;
            QMetaObject::invokeMethod(
                this, [this]() { bringCurrentRowIntoView(); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool rowWasInView(const QSize &oldViewport) const
    {
        const QModelIndex current = m_table->currentIndex();
        if (!current.isValid() || !oldViewport.isValid() || m_table->isRowHidden(current.row()))
            return false;
        const int top = m_table->rowViewportPosition(current.row());
        return top < oldViewport.height() && top + m_table->rowHeight(current.row()) > 0;
    }

    void bringCurrentRowIntoView()
    {
        m_pending = false;
        const QModelIndex current = m_table->currentIndex();
        if (!current.isValid())
            return;
        const int top = m_table->rowViewportPosition(current.row());
        if (top >= 0 && top + m_table->rowHeight(current.row()) <= m_table->viewport()->height())
            return;
        QScrollBar *across = m_table->horizontalScrollBar();
        const int acrossValue = across->value();
        m_table->scrollTo(current, QAbstractItemView::EnsureVisible);
        across->setValue(acrossValue);
    }

    QTableView *m_table;
    bool m_pending = false;
};
} // namespace

namespace {
class StartElidingDelegate : public QStyledItemDelegate
{
public:
    StartElidingDelegate(QObject *parent, std::function<QStringList(const QString &)> shorterTexts)
        : QStyledItemDelegate(parent), m_shorterTexts(std::move(shorterTexts))
    {
    }

    // The text is cut here, to the room the style leaves it in the cell: a style sheet's item rule
    // draws through a path that cuts every text at its end, whatever the option asks.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QWidget *widget = cell.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const int room =
            style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget).width() - 2 * margin;
        if (cell.fontMetrics.horizontalAdvance(cell.text) > room) {
            const QStringList shorter = m_shorterTexts ? m_shorterTexts(cell.text) : QStringList();
            const auto fitting = std::find_if(shorter.cbegin(), shorter.cend(), [&](const QString &text) {
                return cell.fontMetrics.horizontalAdvance(text) <= room;
            });
            if (fitting != shorter.cend())
                cell.text = *fitting;
            else
                cell.text = cell.fontMetrics.elidedText(shorter.isEmpty() ? cell.text : shorter.last(),
                                                        Qt::ElideLeft, qMax(room, 0));
        }
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    }

private:
    std::function<QStringList(const QString &)> m_shorterTexts;
};
} // namespace

void elideColumnAtStart(QTableView *table, int column,
                        std::function<QStringList(const QString &)> shorterTexts)
{
    if (table)
        table->setItemDelegateForColumn(column, new StartElidingDelegate(table, std::move(shorterTexts)));
}

void keepCurrentRowInView(QTableView *table)
{
    // Found by name: the keeper is a plain object without meta-object of its own.
    if (table && !table->findChild<QObject *>(QStringLiteral("currentRowKeeper"), Qt::FindDirectChildrenOnly))
        new CurrentRowKeeper(table);
}

int tableHeightForRows(const QTableView *table, int rows)
{
    // Measured in the final look: the theme's padding sizes the header and the rows.
    table->ensurePolished();
    // The table reserves the header's height the same way above its rows; the frame is part of the
    // contents margins.
    const QHeaderView *header = table->horizontalHeader();
    const int headerHeight =
        header->isHidden() ? 0 : qMax(header->minimumHeight(), header->sizeHint().height());
    const QMargins margins = table->contentsMargins();
    return margins.top() + margins.bottom() + headerHeight +
           rows * table->verticalHeader()->defaultSectionSize();
}

void holdWidthForText(QWidget *control, int floor)
{
    if (!control)
        return;
    control->ensurePolished();
    const int needed = qMax(floor, control->sizeHint().width());
    control->setMinimumWidth(needed);
    if (control->maximumWidth() < needed)
        control->setMaximumWidth(needed);
}

void showPageHolding(QTabWidget *tabs, const QWidget *inner)
{
    if (!tabs || !inner)
        return;
    for (int index = 0; index < tabs->count(); ++index) {
        QWidget *page = tabs->widget(index);
        if (page && (page == inner || page->isAncestorOf(inner))) {
            tabs->setCurrentIndex(index);
            return;
        }
    }
}

namespace {
// Asks for the whole height of what it holds, where the toolkit's scroll area asks for a few lines:
// a dialog on a screen with room shows its whole form, and only a short screen makes it scroll.
class WholeFormArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override
    {
        if (!widget())
            return QScrollArea::sizeHint();
        const QMargins margins = contentsMargins();
        return widget()->sizeHint() +
               QSize(margins.left() + margins.right() + verticalScrollBar()->sizeHint().width(),
                     margins.top() + margins.bottom());
    }
};
} // namespace

QScrollArea *scrollingArea(QWidget *contents, QWidget *parent)
{
    auto *area = new WholeFormArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    // The fields are reached through the area, not the area itself.
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidget(contents);
    // Only the height gives way: the area stays as wide as its fields beside a vertical scroll bar.
    contents->ensurePolished();
    area->setMinimumWidth(contents->minimumSizeHint().width() +
                          area->verticalScrollBar()->sizeHint().width());
    return area;
}

int titleBarWidth(const QString &title, const QFont &font)
{
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int square = metrics.height() + 12;
    return metrics.horizontalAdvance(title) + 4 * square;
}

void keepTitleWhole(QMessageBox *box)
{
    auto *grid = box ? qobject_cast<QGridLayout *>(box->layout()) : nullptr;
    if (!grid)
        return;
    // A spacer across the box's rows: the box takes its least width from its layout when it is shown,
    // its margins around it.
    const int width = titleBarWidth(box->windowTitle(), box->font());
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0,
                  1, grid->columnCount());
}
