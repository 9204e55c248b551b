#pragma once

class QAbstractScrollArea;
class QPlainTextEdit;

// Keeps a plain text log where the user left it: at its end, or on the line they scrolled up to read.
// A plain text view keeps its top line when it is laid out again: narrowed, its long lines wrap onto more
// lines and its end falls out of view; made shorter, or fed while hidden, the same; and shown again it
// scrolls to its text cursor, which appending leaves at the end. Here, after every change of its range
// and every resize, show or change of font, the view that stood at its end (its vertical scroll bar at
// the maximum) is put back at its end, so the newest line stays in view; and a view the user scrolled up
// is put back on the line first in view when they left it.
//
// Only the user moves the view away from its end or back to it: a scroll of theirs (wheel, keys, the
// scroll bar, a selection dragged past an edge). A change of the value that comes with a change of the
// range, or with a resize or a show, is the view's own relayout, not the user's.
void keepLogViewPlace(QPlainTextEdit *view);

// For a list of rows that grows at its end (the alert history unsorted or oldest first): a view the user
// left at its end (its vertical scroll bar at the maximum) is put back at its end when its viewport
// changes size, where it would keep its top row and let the newest rows fall below its edge. What comes
// in while it stands there is the caller's to follow.
void keepViewAtItsEndOnResize(QAbstractScrollArea *view);
