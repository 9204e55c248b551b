#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// How far each alert box opens down and right of the one before: a title bar's height and a little more,
// so that the title of every box stays in sight above the next.
constexpr int kAlertBoxStep = 32;

// Where a new alert box of frame size `box` opens, as the top-left corner of its frame. The first stands
// centred over the window's frame `over`; each next one a step down and right of the one before, so that
// no open box stands exactly under another and hides it. A step that would carry the box past the right
// or bottom edge of `area` (the screen's available geometry) starts that side again at the area's left
// or top edge, and a box larger than the area keeps its top-left corner inside it. `open` holds the
// corners of the alert boxes standing open (a box the user moved counts where it stands): a place less
// than a step from one of them on both axes is passed over, and when a flood leaves no place free the
// first one is taken.
QPoint alertBoxCorner(QSize box, const QRect &over, const QRect &area, const QList<QPoint> &open);
