#include "streams/column_fit.h"
#include "shell/column_keeper.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QStandardItemModel>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <optional>

QList<int> fitColumns(const QList<int> &headerWidths, const QList<int> &contentWidths, int available)
{
    const int count = int(headerWidths.size());
    QList<int> widths;
    QList<int> wants; // what each header asks beyond its column's floor
    int used = 0;
    for (int column = 0; column < count; ++column) {
        const int header = headerWidths.at(column);
        if (header < 0) { // hidden
            widths << 0;
            wants << 0;
            continue;
        }
        const int contents = column < contentWidths.size() ? std::max(contentWidths.at(column), 0) : 0;
        // A column with nothing in it yet keeps half its header, which still says what it will hold.
        const int floor = contents > 0 ? contents : (header + 1) / 2;
        widths << floor;
        wants << std::max(header - floor, 0);
        used += floor;
    }
    int spare = std::max(available - used, 0);
    // Whole headers first, in column order, wherever one fits what is left; then the headers that do
    // not fit whole take the rest, in the same order, so they show as much of their text as they can.
    for (const bool wholeOnly : {true, false}) {
        for (int column = 0; column < count && spare > 0; ++column) {
            const int want = wants.at(column);
            if (want == 0 || (wholeOnly && want > spare))
                continue;
            const int given = std::min(want, spare);
            widths[column] += given;
            wants[column] -= given;
            spare -= given;
        }
    }
    return widths;
}

int wholeColumnsWidth(const QList<int> &headerWidths, const QList<int> &valueWidths, int extra)
{
    int width = std::max(extra, 0);
    for (qsizetype column = 0; column < headerWidths.size(); ++column) {
        const int value = column < valueWidths.size() ? valueWidths.at(column) : 0;
        width += std::max({headerWidths.at(column), value, 0});
    }
    return width;
}

namespace {

// A header that elides a label its section cannot hold. Qt 6.4's style-sheet style drops the header's
// elide mode, so a cut label was simply clipped ("man" for "Tamanho"); the cut is measured through the
// style, which knows the sheet's font and padding.
class ElidingHeader : public QHeaderView
{
public:
    using QHeaderView::QHeaderView;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        m_paintWidth = rect.width();
        QHeaderView::paintSection(painter, rect, logicalIndex);
        m_paintWidth = -1;
    }

    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        // Only while painting: the section's size hint must go on measuring the whole label.
        if (m_paintWidth < 0 || fits(*option, option->text))
            return;
        const QString full = option->text;
        const QString ellipsis(QChar(0x2026));
        int low = 0;
        int high = int(full.size()) - 1;
        while (low < high) { // the longest start of the label that fits with the ellipsis
            const int middle = (low + high + 1) / 2;
            if (fits(*option, full.left(middle) + ellipsis))
                low = middle;
            else
                high = middle - 1;
        }
        option->text = full.left(low) + ellipsis;
    }

private:
    bool fits(const QStyleOptionHeader &option, const QString &text) const
    {
        QStyleOptionHeader probe = option;
        probe.text = text;
        return style()->sizeFromContents(QStyle::CT_HeaderSection, &probe, QSize(), this).width() <=
               m_paintWidth;
    }

    mutable int m_paintWidth = -1;
};

// Puts an eliding header in place of the table's own, keeping the settings the table gave it.
void useElidingHeader(QTableView *table)
{
    QHeaderView *old = table->horizontalHeader();
    auto *header = new ElidingHeader(Qt::Horizontal, table);
    header->setStretchLastSection(old->stretchLastSection());
    header->setSectionResizeMode(old->count() > 0 ? old->sectionResizeMode(0) : QHeaderView::Interactive);
    header->setDefaultAlignment(old->defaultAlignment());
    header->setSectionsClickable(old->sectionsClickable());
    header->setHighlightSections(old->highlightSections());
    header->setVisible(!old->isHidden());
    table->setHorizontalHeader(header);
}

class ColumnFitter : public ColumnKeeper
{
public:
    explicit ColumnFitter(QTableView *table) : ColumnKeeper(table)
    {
        // Rows arrive before their cells are set: the fit waits for the event loop, which also makes one
        // fit of a whole batch of rows, or of a depth frame that rewrites every cell. Rows dropped may
        // take the widest value with them, which gives the headers room again.
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                            &QAbstractItemModel::columnsInserted})
            connect(table->model(), signal, this, &ColumnFitter::fitSoon);
        connect(table->model(), &QAbstractItemModel::modelReset, this, &ColumnFitter::fitSoon);
        connect(table->model(), &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                    if (!changesWidth(roles))
                        return;
                    switch (measureChange(topLeft, bottomRight)) {
                    case Change::Wider:
                        fitSoon();
                        break;
                    case Change::Narrower:
                        if (!m_narrowCheck.isActive())
                            m_narrowCheck.start();
                        break;
                    case Change::None:
                        break;
                    }
                });
        // Started by the first narrower value and never restarted by the next, so a book rewritten ten
        // times a second is measured whole once a second at most, and still gives its room back.
        m_narrowCheck.setSingleShot(true);
        m_narrowCheck.setInterval(kNarrowCheckMs);
        connect(&m_narrowCheck, &QTimer::timeout, this, &ColumnFitter::fitIfNarrowed);
    }

    void letCellsBeCut(int column)
    {
        if (m_cuttable.contains(column))
            return;
        m_cuttable.insert(column);
        fitSoon();
    }

protected:
    // The narrow pane shows the new width at once.
    void resized() override { fit(); }

private:
    // A new colour changes no width; a new text or font may.
    static bool changesWidth(const QList<int> &roles)
    {
        if (roles.isEmpty())
            return true;
        for (int role :
             {int(Qt::DisplayRole), int(Qt::FontRole), int(Qt::SizeHintRole), int(Qt::DecorationRole)}) {
            if (roles.contains(role))
                return true;
        }
        return false;
    }

    enum class Change
    {
        None,     // no cell needs more or less than its column's values did at the last fit
        Narrower, // a cell needs less: its column's values may now need less
        Wider     // a cell needs more than its column's values did
    };

    // How the cells rewritten in place compare with what their column's values needed at the last fit,
    // measuring those cells alone: a depth frame rewrites the book's cells ten times a second, and
    // measuring every cell of the table each time costs. A wider value fits the table on the next turn
    // of the event loop; a narrower one only within a second (fitIfNarrowed), every value still whole
    // meanwhile. Rows added or dropped, new headers, a new style or width fit the table anew.
    Change measureChange(const QModelIndex &topLeft, const QModelIndex &bottomRight)
    {
        if (fitPending() || anySizedByHand())
            return Change::None;
        const QTableView *view = table();
        // As the view counts a column's values, and the outline the focused one is drawn with.
        const int grid = (view->showGrid() ? 1 : 0) + focusOutline();
        Change change = Change::None;
        for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
            if (column >= m_valueWidths.size())
                return Change::Wider;
            for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
                const QModelIndex index = view->model()->index(row, column, topLeft.parent());
                if (mayBeCut(index))
                    continue;
                const int width = view->sizeHintForIndex(index).width() + grid;
                if (width > m_valueWidths.at(column))
                    return Change::Wider;
                if (width < m_valueWidths.at(column))
                    change = Change::Narrower;
            }
        }
        return change;
    }

    // What each column's values need now, the focused cell's outline included (the user may step onto
    // any cell with the keys); an empty table has none, whatever its grid line asks for.
    QList<int> contentWidths()
    {
        const QTableView *view = table();
        const int count = view->horizontalHeader()->count();
        const int outline = focusOutline();
        QList<int> widths;
        for (int column = 0; column < count; ++column) {
            if (view->model()->rowCount() == 0)
                widths << 0;
            else if (m_cuttable.contains(column))
                widths << widthOfWholeCells(column) + outline;
            else
                // Through the base class, where the view's own answer is public.
                widths << static_cast<const QAbstractItemView *>(view)->sizeHintForColumn(column) + outline;
        }
        return widths;
    }

    // A cell that says its whole text as its tooltip, in a column whose cells may be cut (letCellsBeCut).
    bool mayBeCut(const QModelIndex &index) const
    {
        if (!m_cuttable.contains(index.column()))
            return false;
        const QVariant tip = index.data(Qt::ToolTipRole);
        return tip.isValid() && tip == index.data(Qt::DisplayRole);
    }

    // What a column's cells that may not be cut need, as the view measures a column (each cell's size
    // hint and the grid line); none when every cell may be cut, whatever the grid asks for.
    int widthOfWholeCells(int column) const
    {
        const QTableView *view = table();
        const QAbstractItemModel *model = view->model();
        int widest = -1;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, column);
            if (view->isRowHidden(row) || mayBeCut(index))
                continue;
            widest = std::max(widest, view->sizeHintForIndex(index).width());
        }
        return widest < 0 ? 0 : widest + (view->showGrid() ? 1 : 0);
    }

    // A column whose widest value gave way to narrower ones stands wider than its values need, and at
    // the pane's width pushes the last column out of sight behind a sideways scroll bar: the room goes
    // back once what the values need has shrunk.
    void fitIfNarrowed()
    {
        if (fitPending() || anySizedByHand())
            return;
        const QList<int> widths = contentWidths();
        for (int column = 0; column < widths.size(); ++column) {
            if (column >= m_valueWidths.size() || widths.at(column) < m_valueWidths.at(column)) {
                fitTo(widths);
                return;
            }
        }
    }

    void fit() override
    {
        if (anySizedByHand())
            return;
        fitTo(contentWidths());
    }

    void fitTo(const QList<int> &contentWidths)
    {
        // Every value is measured anew here: a narrowing seen before this fit needs no check of its own.
        m_narrowCheck.stop();
        QTableView *view = table();
        QHeaderView *header = view->horizontalHeader();
        QAbstractItemModel *model = view->model();
        const int count = header->count();
        QList<int> headerWidths;
        for (int column = 0; column < count; ++column)
            headerWidths << (header->isSectionHidden(column) ? -1 : header->sectionSizeHint(column));
        m_valueWidths = contentWidths;
        const QList<int> widths = fitColumns(headerWidths, contentWidths, view->viewport()->width());
        resizeOwnSections([&]() {
            // The stretched last section never shrinks below the size it was last given (Qt's 100 px at
            // first), which would push its header out of the narrow table: it is sized too, as its floor.
            for (int column = 0; column < widths.size(); ++column) {
                if (!header->isSectionHidden(column))
                    header->resizeSection(column, widths.at(column));
                const QVariant text = model->headerData(column, Qt::Horizontal);
                if (model->headerData(column, Qt::Horizontal, Qt::ToolTipRole) != text)
                    model->setHeaderData(column, Qt::Horizontal, text, Qt::ToolTipRole);
            }
        });
    }

    static constexpr int kNarrowCheckMs = 1000;
    QSet<int> m_cuttable;     // columns whose cells may be cut (letCellsBeCut)
    QList<int> m_valueWidths; // what each column's values needed at the last fit
    QTimer m_narrowCheck;
};
} // namespace

void keepColumnsFitted(QTableView *table)
{
    if (!table || !table->model() || !table->horizontalHeader())
        return;
    useElidingHeader(table);
    new ColumnFitter(table);
}

void letCellsBeCut(QTableView *table, int column)
{
    if (!table)
        return;
    for (QObject *child : table->children())
        if (auto *fitter = dynamic_cast<ColumnFitter *>(child))
            fitter->letCellsBeCut(column);
}

namespace {
// A header label's width as `table`'s header sizes a section for it: a header of the table's own kind,
// inside the table so that the window's style sheet reaches it, given the label alone.
int headerLabelWidth(QTableView *table, const QString &label)
{
    const QHeaderView *own = table->horizontalHeader();
    QStandardItemModel model(0, 1);
    model.setHeaderData(0, Qt::Horizontal, label);
    QHeaderView probe(Qt::Horizontal, table);
    probe.hide();
    probe.setModel(&model);
    probe.setSortIndicatorShown(own->isSortIndicatorShown());
    probe.setFont(own->font());
    return probe.sectionSizeHint(0);
}

// A sample measured as the view measures a cell of its column: its delegate's size for the text in the
// view's font and style (or `font`), the grid line beside it and the focused cell's outline.
int sampleWidth(QTableView *table, int column, const QString &sample, const std::optional<QFont> &font)
{
    QAbstractItemDelegate *delegate = table->itemDelegateForColumn(column);
    if (!delegate)
        delegate = table->itemDelegate();
    if (sample.isEmpty() || !delegate)
        return 0;
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), sample);
    if (font)
        model.setData(model.index(0, 0), *font, Qt::FontRole);
    QStyleOptionViewItem option;
    option.initFrom(table);
    option.font = table->font();
    option.fontMetrics = table->fontMetrics();
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    return delegate->sizeHint(option, model.index(0, 0)).width() + (table->showGrid() ? 1 : 0) +
           focusOutlineWidth(table);
}
} // namespace

int wholeTableWidth(QTableView *table, const QList<QStringList> &headerSets,
                    const QList<QStringList> &sampleRows, const std::optional<QFont> &sampleFont)
{
    if (!table)
        return 0;
    table->ensurePolished();
    table->horizontalHeader()->ensurePolished();
    QList<int> values;
    for (const QStringList &samples : sampleRows) {
        for (int column = 0; column < samples.size(); ++column) {
            const int width = sampleWidth(table, column, samples.at(column), sampleFont);
            if (column < values.size())
                values[column] = std::max(values.at(column), width);
            else
                values << width;
        }
    }
    const QHeaderView *rowHeader = table->verticalHeader();
    const int extra = 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width() +
                      (rowHeader && !rowHeader->isHidden() ? rowHeader->sizeHint().width() : 0);
    int widest = 0;
    for (const QStringList &headers : headerSets) {
        QList<int> headerWidths;
        for (const QString &label : headers)
            headerWidths << headerLabelWidth(table, label);
        widest = std::max(widest, wholeColumnsWidth(headerWidths, values, extra));
    }
    return widest;
}
