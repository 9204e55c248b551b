#pragma once

#include <QStringList>

class QTableView;

// Holds `table` at least as wide as every column's header beside the widest value the column is meant
// to hold (`sampleValues`, one per column, written as the table writes them; an empty one for a column
// whose header alone counts), with room for the vertical scroll bar and the frame. A narrow pane that
// holds such a table is then never narrower than its headers whole, in whichever language and theme:
// the least width follows every change of header texts, style and font.
void keepHeadersWhole(QTableView *table, const QStringList &sampleValues);

// The least width of a table whose columns' headers need `headerWidths` and whose values need
// `valueWidths` (a missing or negative one counts as none), beside `extra` pixels of frame and scroll bar.
int wholeHeadersWidth(const QList<int> &headerWidths, const QList<int> &valueWidths, int extra);
