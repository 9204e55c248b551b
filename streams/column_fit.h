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

// As keepColumnsFitted, and holds the table at least as wide as every column's header beside the wider
// of the values it holds now and its `sampleValues` entry (one per column, written as the table writes
// its values; an empty one for a column whose header and values alone count), the focused cell's outline,
// the frame and the vertical scroll bar included. The samples keep the width steady from the start for
// the usual values; a longer one (a coin quoted to eight decimals, traded by the hundred million) widens
// the table when it comes, and the table stays that wide until its headers (a mode, a language) or its
// style change, so that rows emptied for the next symbol do not narrow the pane between two. In a pane
// that follows what it holds (holdLeastWidth), nothing the table shows is then cut but a column the user
// narrowed.
// The samples are measured in `sampleFont` where the table writes its cells in a font of their own.
void keepColumnsWhole(QTableView *table, const QStringList &sampleValues,
                      const std::optional<QFont> &sampleFont = std::nullopt);

// Whether a table kept by keepColumnsWhole counts its values in its least width (as it starts) or only its
// headers and samples, its values scrolling sideways where they need more, as with keepColumnsFitted, each
// column still no wider than the table so that it is seen whole in its turn: for a table whose texts may run
// longer than its samples and must not move the pane's edge with each symbol (the book's sides, whose
// quote snapshot says "Broker/feed required").
void holdValuesWhole(QTableView *table, bool hold);

// Lets the cells of `column` of a table kept by keepColumnsFitted or keepColumnsWhole that carry their whole
// text as their tooltip be cut with an ellipsis: they count toward neither their column's width nor the
// table's least width, which follow the column's other cells. For a column where some rows say something
// long (a quote's source and latency in the tape) beside rows whose short texts must read whole (a trade's
// side): the long ones would otherwise hold the pane as wide as the widest of them ever was.
void letCellsBeCut(QTableView *table, int column);

// The least width of a table whose columns' headers need `headerWidths` and whose values need
// `valueWidths` (a missing or negative one counts as none), beside `extra` pixels of frame and scroll bar.
int wholeColumnsWidth(const QList<int> &headerWidths, const QList<int> &valueWidths, int extra);
