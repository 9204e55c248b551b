#pragma once

#include <QFont>
#include <QList>
#include <QStringList>

#include <optional>

class QTableView;

// The widths of a table's columns, the last one included (it stretches over whatever the others leave
// of the `available` pixels; its width here is the least it may take). The values come first: every
// column gets what its contents need; a column with no contents gets half its header, which still says
// what it will hold. Then, while room is left, the headers get the rest of what they need, in column
// order: each header that can still fit whole is whole, and only one that cannot is elided, with the
// table showing its whole text as a tooltip. A value is never cut: when the values alone are wider
// than the room, the columns keep their value widths and the table scrolls sideways.
// A negative header width marks a hidden column, which gets 0.
QList<int> fitColumns(const QList<int> &headerWidths, const QList<int> &contentWidths, int available);

// Keeps a table's columns fitted to its width, as above, whenever its width, header texts, style or rows
// change, or a cell gets a value wider than its column's values were at the last fit (once per turn of
// the event loop, however many cells a frame rewrites). A narrower value is weighed a second after the
// first of them, however many follow: when the values then need less than at the last fit, the table is
// fitted again, so a column widened by one large value gives its room back. A column the user sizes by
// hand stays as sized until the header texts change (a new mode or language), which fits the table
// again. Each header carries its text as a tooltip, for the narrow pane where it is elided.
void keepColumnsFitted(QTableView *table);

// Lets the cells of `column` of a table kept by keepColumnsFitted that carry their whole text as their
// tooltip be cut with an ellipsis: they do not count toward their column's width, which follows the
// column's other cells. For a column where some rows say something long (a quote's source and latency in
// the tape) beside rows whose short texts must read whole (a trade's side): the long ones would otherwise
// push the short ones' neighbours out of sight behind a sideways scroll bar. The table must not wrap its
// texts (setWordWrap(false)), or a cut text breaks at a space and loses its end without an ellipsis.
void letCellsBeCut(QTableView *table, int column);

// The least width of a table whose columns' headers need `headerWidths` and whose values need
// `valueWidths` (a missing or negative one counts as none), beside `extra` pixels of frame and scroll bar.
int wholeColumnsWidth(const QList<int> &headerWidths, const QList<int> &valueWidths, int extra);

// The width at which `table` shows every header of each of `headerSets` (one set per language or mode)
// whole beside every row of `sampleRows` (each a value per column, written as the table writes its
// values; an empty one for a column whose header alone counts), its frame, its vertical scroll bar, the
// focused cell's outline and its row numbers (where shown) included, all measured in the table's font and
// style. The samples are measured in `sampleFont` where the table writes its cells in a font of their
// own. It depends on nothing the table shows, so a pane sized by it once keeps that width whatever comes.
int wholeTableWidth(QTableView *table, const QList<QStringList> &headerSets,
                    const QList<QStringList> &sampleRows,
                    const std::optional<QFont> &sampleFont = std::nullopt);
