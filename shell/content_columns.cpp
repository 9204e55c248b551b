#include "shell/content_columns.h"
#include "shell/column_keeper.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QSet>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

QList<int> widenedColumnWidths(const QList<int> &current, const QList<int> &headers,
                               const QList<int> &contents, int available)
{
    QList<int> widths = current;
    const int cap = std::max(available, 0) / 2;
    const int last = int(std::min(current.size(), headers.size())) - 1;
    for (int column = 0; column <= last; ++column) {
        const int header = headers.at(column);
        if (header < 0)
            continue;
        // The stretching last column takes what the others leave, its label at least.
        const int content =
            column < last && column < contents.size() ? std::min(std::max(contents.at(column), 0), cap) : 0;
        widths[column] = std::max({current.at(column), header, content});
    }
    return widths;
}

namespace {

// After a sort moved rows, the sort column's cells are looked at again, as far as the view itself
// measures a column.
constexpr int kRowsScannedAfterASort = 1000;
// Beyond Latin, characters combine and shape: such a text is measured whole.
constexpr char16_t kLastLatinCharacter = 0x024f;

class ContentColumns : public ColumnKeeper
{
public:
    ContentColumns(QTableView *table, std::function<QString()> lastColumnLeast, bool shortTexts)
        : ColumnKeeper(table), m_lastColumnLeast(std::move(lastColumnLeast)), m_shortTexts(shortTexts)
    {
        // Columns of short texts start at what their labels need, not at Qt's even 100 px, which left the
        // stretching last column too little beside them in half a window.
        if (shortTexts)
            table->horizontalHeader()->setDefaultSectionSize(table->horizontalHeader()->minimumSectionSize());
        const QAbstractItemModel *model = table->model();
        connect(model, &QAbstractItemModel::dataChanged, this, &ContentColumns::onDataChanged);
        // A sorted table moves a row when a cell of its sort column is written, and then reports a new
        // layout instead of the cell.
        connect(model, &QAbstractItemModel::layoutChanged, this, &ContentColumns::onLayoutChanged);
        connect(model, &QAbstractItemModel::modelReset, this, &ContentColumns::measureAllSoon);
        // A model that inserts whole rows (a view over a list) reports no cell changes for them.
        connect(model, &QAbstractItemModel::rowsInserted, this, &ContentColumns::onRowsInserted);
        connect(model, &QAbstractItemModel::columnsInserted, this, &ContentColumns::measureAllSoon);
        // Columns of short texts follow what they hold narrower too, and a table refilled from scratch
        // (the screener at every quote, a language switch's rows) empties itself first: the texts it held
        // before, in the other language say, must not hold its columns wider than its rows now need.
        if (shortTexts)
            connect(model, &QAbstractItemModel::rowsRemoved, this, &ContentColumns::remeasureSoon);
        measureAllSoon();
    }

protected:
    // The style's padding and font change what every cell needs.
    void restyled() override { measureAllSoon(); }
    // New header texts mean a new language or mode, and new texts in the rows with them.
    void headersChanged() override
    {
        if (m_shortTexts)
            remeasureSoon();
        else
            fitSoon();
    }
    // A resize needs no measure: only the cap on one column's contents follows the table's width.

private:
    // The width a cell's text takes in its font as the style lays it out: the glyphs' advances, and the
    // overhang of a last glyph that reaches past its own (a "V", a "T"), rounded up; the style adds the
    // same padding to every plain text cell of a column. Latin text in the table's own font is summed
    // from a cache of character widths, which costs far less than laying it out (a streamed table
    // writes cells all the time). The widths are the font's own fractions of a pixel, whose sum is the
    // laid-out width unless neighbours kern or join: a text with such a pair is laid out whole.
    // Summing whole pixels instead would read a price a pixel or two wide or narrow, so a text that
    // fits would be measured again and one that does not might be taken as fitting.
    int textAdvance(const QString &text, const QModelIndex &index)
    {
        const QVariant font = index.data(Qt::FontRole);
        if (font.isValid())
            return int(std::ceil(laidOutWidth(text, qvariant_cast<QFont>(font).resolve(table()->font()))));
        if (!m_metrics)
            m_metrics.emplace(table()->font());
        qreal width = 0;
        char16_t previous = 0;
        for (const QChar character : text) {
            const char16_t code = character.unicode();
            if (code > kLastLatinCharacter || (previous && !plainPair(previous, code)))
                return int(std::ceil(laidOutWidth(text, table()->font())));
            width += characterWidth(code).advance;
            previous = code;
        }
        if (previous)
            width += characterWidth(previous).overhang;
        return int(std::ceil(width));
    }

    // A text's width laid out on one line, as the style lays out a cell's text.
    static qreal laidOutWidth(const QString &text, const QFont &font)
    {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::ManualWrap);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        qreal width = 0;
        if (line.isValid()) {
            line.setLineWidth(std::numeric_limits<int>::max() / 256);
            width = line.naturalTextWidth();
        }
        layout.endLayout();
        return width;
    }

    struct CharacterWidth
    {
        qreal advance = 0;  // to the next character
        qreal overhang = 0; // what the character reaches past its advance when it ends a text
    };

    CharacterWidth characterWidth(char16_t code)
    {
        auto known = m_characterWidths.constFind(code);
        if (known == m_characterWidths.cend()) {
            // Shaped as a text of its own, so a character the font lacks has the width of the font
            // that shows it.
            const QString alone(QChar{code});
            const qreal advance = m_metrics->horizontalAdvance(alone);
            const qreal laidOut = laidOutWidth(alone, table()->font());
            known = m_characterWidths.insert(code, {advance, std::max<qreal>(0, laidOut - advance)});
        }
        return *known;
    }

    // Whether two neighbours shape to their two widths side by side: no kerning, no ligature.
    bool plainPair(char16_t first, char16_t second)
    {
        const quint32 key = (quint32(first) << 16) | second;
        auto known = m_plainPairs.constFind(key);
        if (known == m_plainPairs.cend()) {
            const QChar pair[] = {QChar(first), QChar(second)};
            const qreal shaped = m_metrics->horizontalAdvance(QString(pair, 2));
            known = m_plainPairs.insert(key, shaped == characterWidth(first).advance +
                                                           characterWidth(second).advance);
        }
        return *known;
    }

    // Whether a cell widened what its column needs. The style's measure of a cell is costly next to
    // the font's, so a cell whose text with the column's padding fits what the column needs is not
    // measured again: on a streamed table that is nearly every cell. The text's width is the one the
    // style lays out, so the padding learned from a measured cell is the style's own, and a text
    // judged to fit does fit. A control character (a tab) is laid out by rules of its own: such a
    // text is always measured.
    bool considerCell(const QModelIndex &index)
    {
        if (!index.isValid())
            return false;
        const int column = index.column();
        const int need = m_needs.value(column);
        const QString text = index.data(Qt::DisplayRole).toString();
        const bool plain =
            std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20; }) &&
            !index.data(Qt::DecorationRole).isValid();
        const int advance = plain ? textAdvance(text, index) : 0;
        const auto padding = m_paddings.constFind(column);
        if (plain && padding != m_paddings.cend() && advance + *padding <= need)
            return false;
        const int width =
            table()->sizeHintForIndex(index).width() + (table()->showGrid() ? 1 : 0) + focusOutline();
        if (plain)
            m_paddings.insert(column, std::max(m_paddings.value(column, width - advance), width - advance));
        if (width <= need)
            return false;
        m_needs.insert(column, width);
        return true;
    }

    // Measured as the cells arrive, one at a time: a quote writes a few cells of a long table, and the
    // columns only widen, so the rest of the table need not be measured again.
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
    {
        if (!topLeft.isValid() || !bottomRight.isValid())
            return;
        // A change of colour alone (a theme switch over a long table) widens nothing: no cell is read.
        const bool sized = roles.isEmpty() || roles.contains(Qt::DisplayRole) ||
                           roles.contains(Qt::FontRole) || roles.contains(Qt::DecorationRole) ||
                           roles.contains(Qt::SizeHintRole);
        if (!sized)
            return;
        // A column of short texts follows its cells narrower too, and a cell written over in place (a
        // signal or a source settling after a language switch) may have been the one that held it wide:
        // its column is measured again at the next fit, once however many of its cells a turn writes.
        if (m_shortTexts) {
            for (int column = topLeft.column(); column <= bottomRight.column(); ++column)
                m_staleColumns.insert(column);
            fitSoon();
            return;
        }
        const QAbstractItemModel *model = table()->model();
        bool wider = false;
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
            for (int column = topLeft.column(); column <= bottomRight.column(); ++column)
                wider |= considerCell(model->index(row, column));
        if (wider)
            fitSoon();
    }

    void onRowsInserted(const QModelIndex &parent, int first, int last)
    {
        if (parent.isValid())
            return;
        if (last - first >= kRowsScannedAfterASort) {
            measureAllSoon();
            return;
        }
        const QAbstractItemModel *model = table()->model();
        const int columns = model->columnCount();
        bool wider = false;
        for (int row = first; row <= last; ++row)
            for (int column = 0; column < columns; ++column)
                wider |= considerCell(model->index(row, column));
        if (wider)
            fitSoon();
    }

    void onLayoutChanged()
    {
        const int column = table()->horizontalHeader()->sortIndicatorSection();
        if (!table()->isSortingEnabled() || column < 0)
            return;
        const QAbstractItemModel *model = table()->model();
        const int rows = std::min(model->rowCount(), kRowsScannedAfterASort);
        bool wider = false;
        for (int row = 0; row < rows; ++row)
            wider |= considerCell(model->index(row, column));
        if (wider)
            fitSoon();
    }

    // The width a plain cell showing `text` takes, the style's padding and the focus outline included.
    int cellWidthFor(const QString &text)
    {
        QStyleOptionViewItem option;
        option.initFrom(table());
        option.features = QStyleOptionViewItem::HasDisplay;
        option.text = text;
        option.font = table()->font();
        option.fontMetrics = QFontMetrics(option.font);
        const int width =
            table()->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), table()).width();
        return width + (table()->showGrid() ? 1 : 0) + focusOutline();
    }

    // Every row measured again at the next fit, the font's measures kept.
    void remeasureSoon()
    {
        m_measureAll = true;
        fitSoon();
    }

    void measureAllSoon()
    {
        m_measureAll = true;
        m_metrics.reset();
        m_characterWidths.clear();
        m_plainPairs.clear();
        fitSoon();
    }

    // The rows the view itself would measure for a column: from the first row in view down to the
    // last (to the end while the table is hidden), then alternately above and below, up to the
    // header's precision, hidden rows left out. Logical rows.
    QList<int> rowsToMeasure() const
    {
        const QTableView *view = table();
        const QHeaderView *vertical = view->verticalHeader();
        const int maximum = view->horizontalHeader()->resizeContentsPrecision();
        const int last = view->model()->rowCount() - 1;
        QList<int> rows;
        int top = std::max(0, vertical->visualIndexAt(0));
        int bottom = vertical->visualIndexAt(view->viewport()->height());
        if (!view->isVisible() || bottom == -1)
            bottom = last;
        int row = top;
        for (; row <= bottom; ++row) {
            const int logical = vertical->logicalIndex(row);
            if (vertical->isSectionHidden(logical))
                continue;
            rows << logical;
            if (rows.size() == maximum)
                break;
        }
        if (maximum == 0)
            return rows;
        // Each turn moves one way or ends the walk: up while rows remain above, else down.
        while (rows.size() != maximum && (top > 0 || row < last)) {
            int logical = -1;
            if ((rows.size() % 2 && top > 0) || row >= last) {
                while (top > 0 && logical < 0) {
                    --top;
                    if (!vertical->isSectionHidden(vertical->logicalIndex(top)))
                        logical = vertical->logicalIndex(top);
                }
            } else {
                while (row < last && logical < 0) {
                    ++row;
                    if (!vertical->isSectionHidden(vertical->logicalIndex(row)))
                        logical = vertical->logicalIndex(row);
                }
            }
            if (logical >= 0)
                rows << logical;
        }
        return rows;
    }

    // Every column measured over the rows the view would measure, but through the estimate of
    // considerCell: a long table (months of alert history) is measured at start before the first
    // paint, and the style's measure of each of its cells would hold the window back.
    void measureAll()
    {
        QList<int> columns;
        for (int column = 0; column < table()->model()->columnCount(); ++column)
            columns << column;
        measureColumns(columns);
    }

    void measureColumns(const QList<int> &columns)
    {
        const QTableView *view = table();
        const QAbstractItemModel *model = view->model();
        const int empty = (view->showGrid() ? 1 : 0) + focusOutline();
        for (const int column : columns)
            m_needs.insert(column, empty);
        for (const int row : rowsToMeasure()) {
            for (const int column : columns)
                considerCell(model->index(row, column));
        }
    }

    void fit() override
    {
        QTableView *view = table();
        QHeaderView *header = view->horizontalHeader();
        const int count = header->count();
        view->ensurePolished();
        header->ensurePolished();
        if (m_measureAll) {
            m_needs.clear();
            m_paddings.clear();
        }
        QList<int> current;
        QList<int> headers;
        QList<int> contents;
        if (m_measureAll) {
            measureAll();
        } else if (!m_staleColumns.isEmpty()) {
            QList<int> stale;
            for (const int column : std::as_const(m_staleColumns))
                if (column < count)
                    stale << column;
            measureColumns(stale);
        }
        m_staleColumns.clear();
        const int last = count - 1;
        for (int column = 0; column < count; ++column) {
            current << header->sectionSize(column);
            const bool keep = header->isSectionHidden(column) || sizedByHand(column);
            headers << (keep ? -1 : header->sectionSizeHint(column));
            contents << m_needs.value(column);
        }
        m_measureAll = false;
        const int available = view->viewport()->width();
        // A column of short texts still as wide as this keeper last made it follows what it needs now,
        // narrower too ("Giro" after "Turnover"); one sized by anyone else only widens.
        QList<int> from = current;
        if (m_shortTexts)
            for (int column = 0; column < last; ++column)
                if (headers.at(column) >= 0 && m_ownWidths.value(column, -1) == current.at(column))
                    from[column] = 0;
        QList<int> widths = widenedColumnWidths(from, headers, contents, available);
        if (m_lastColumnLeast && last >= 0 && headers.at(last) >= 0)
            widths[last] = std::max(widths.at(last), cellWidthFor(m_lastColumnLeast()));
        // The stretching last column holds its widest cell too (a sector, a signal), up to half the table
        // as any column's contents: what the others leave it in half a window cut "Não classificado".
        if (m_shortTexts && last >= 0 && headers.at(last) >= 0)
            widths[last] = std::max(widths.at(last), std::min(contents.at(last), std::max(available, 0) / 2));
        if (m_shortTexts) {
            const QList<int> needs = widenedColumnWidths(QList<int>(count, 0), headers, contents, available);
            for (int column = 0; column < last; ++column) {
                if (headers.at(column) >= 0 && widths.at(column) == needs.at(column))
                    m_ownWidths.insert(column, widths.at(column));
                else
                    m_ownWidths.remove(column);
            }
        }
        resizeOwnSections([&]() {
            for (int column = 0; column < count; ++column)
                if (widths.at(column) != current.at(column))
                    header->resizeSection(column, widths.at(column));
        });
    }

    std::function<QString()> m_lastColumnLeast;
    const bool m_shortTexts;
    QHash<int, int> m_ownWidths;            // per column of short texts, the width this keeper last gave it
    QHash<int, int> m_paddings;             // per column, what the style adds to a plain text's width
    std::optional<QFontMetricsF> m_metrics; // of the table's font, until the style or font changes
    QHash<char16_t, CharacterWidth> m_characterWidths;
    QHash<quint32, bool> m_plainPairs; // two neighbouring characters: shaped to their two widths
    QHash<int, int> m_needs;           // the widest cell seen per column since the last full measure
    QSet<int> m_staleColumns;          // of short texts: a cell written over since the last fit
    bool m_measureAll = false;
};

} // namespace

void keepColumnsWideForContents(QTableView *table)
{
    keepColumnsWideWithLastColumnLeast(table, {});
}

void keepColumnsWideWithLastColumnLeast(QTableView *table, std::function<QString()> lastColumnLeast)
{
    if (!table || !table->model() || !table->horizontalHeader())
        return;
    new ContentColumns(table, std::move(lastColumnLeast), false);
}

void keepColumnsOfShortTexts(QTableView *table)
{
    if (!table || !table->model() || !table->horizontalHeader())
        return;
    new ContentColumns(table, {}, true);
}
