/*
 * Keeps a table view at least as wide as its visible headers and sample values set side by side.
 * keepHeadersWhole attaches a HeaderRoom that the table owns. It listens for style, font, polish
 * and show events on the table and on its header, and for header-data and inserted-column signals
 * from the model. Each trigger queues one zero-delay measurement, and a flag merges a burst of
 * triggers into one. The measurement takes each column's header size hint and its sample's width
 * through the column's delegate, then sets their sum as the table's minimum width.
 */
#include "streams/whole_headers.h"

#include <QAbstractItemDelegate>
#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimer>

#include <algorithm>

int wholeHeadersWidth(const QList<int> &headerWidths, const QList<int> &valueWidths, int extra)
{
    // A negative extra counts as none, so the width never starts below zero.
    int width = std::max(extra, 0);
    for (qsizetype column = 0; column < headerWidths.size(); ++column) {
        const int value = column < valueWidths.size() ? valueWidths.at(column) : 0;
        // Each column adds the larger of its header and value. With headers {40, 60}, values {55}
        // and extra 20, column 0 adds 55, column 1 adds 60 because its value is missing, and the
        // width is 135.
        width += std::max({headerWidths.at(column), value, 0});
    }
    return width;
}

namespace {
class HeaderRoom : public QObject
{
public:
    // The table is the parent, so Qt deletes the watcher together with the table.
    HeaderRoom(QTableView *table, const QStringList &samples) : QObject(table), table(table), samples(samples)
    {
        table->installEventFilter(this);
        table->horizontalHeader()->installEventFilter(this);
        connect(table->model(), &QAbstractItemModel::headerDataChanged, this, &HeaderRoom::schedule);
        connect(table->model(), &QAbstractItemModel::columnsInserted, this, &HeaderRoom::schedule);
        schedule();
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::StyleChange:
        case QEvent::FontChange:
        case QEvent::Polish:
        case QEvent::Show:
            schedule();
            break;
        default:
            break;
        }
        // Returning false leaves every event for the table and its header to handle as usual.
        return false;
    }

private:
    // Once the change has settled: a style sheet reaches the header and the cells one widget at a time.
    void schedule()
    {
        if (waiting)
            return;
        // Stays set until the queued call runs, so any trigger that comes before it adds nothing.
        waiting = true;
        QTimer::singleShot(0, this, [this]() {
            waiting = false;
            hold();
        });
    }

    // Each sample measured as the view measures a cell of its column: its delegate's size for the text
    // in the view's font and style, and the grid line beside it.
    int valueWidth(int column) const
    {
        const QString sample = samples.value(column);
        if (sample.isEmpty())
            return 0;
        // A throwaway one-cell model gives the delegate an index that holds the sample, so the
        // table's own model is never touched.
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), sample);
        QStyleOptionViewItem option;
        option.initFrom(table);
        option.font = table->font();
        option.fontMetrics = table->fontMetrics();
        option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        QAbstractItemDelegate *delegate = table->itemDelegateForColumn(column);
        if (!delegate)
            delegate = table->itemDelegate();
        // One pixel for the grid line, and only while the grid is drawn.
        const int grid = table->showGrid() ? 1 : 0;
        return delegate ? delegate->sizeHint(option, model.index(0, 0)).width() + grid : 0;
    }

    void hold()
    {
        // The table is held through a QPointer, so this check stops the call once the table has
        // been destroyed.
        if (!table)
            return;
        QHeaderView *header = table->horizontalHeader();
        QList<int> headers, values;
        for (int column = 0; column < header->count(); ++column) {
            const bool hidden = header->isSectionHidden(column);
            // A hidden column adds nothing to either list.
            headers << (hidden ? 0 : header->sectionSizeHint(column));
            values << (hidden ? 0 : valueWidth(column));
        }
        // The frame on both sides plus the vertical scroll bar's hinted width. These are counted
        // whether or not the bar is showing, so rows that arrive later cannot squeeze the columns.
        const int extra = 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
        table->setMinimumWidth(wholeHeadersWidth(headers, values, extra));
    }

    QPointer<QTableView> table;
    QStringList samples;
    bool waiting = false;
};
} // namespace

void keepHeadersWhole(QTableView *table, const QStringList &sampleValues)
{
    // Without a model or a header there is nothing to watch or measure, so no watcher is made.
    if (table && table->model() && table->horizontalHeader())
        new HeaderRoom(table, sampleValues);
}
