#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// How far each alert box opens down and right of the one before: a title bar's height and a little more,
// so that the title of every box stays in sight above the next. It is also the height taken as a box's
// title bar: the top kAlertBoxStep rows of its frame.
constexpr int kAlertBoxStep = 32;

// What a new alert box must find its place among, all in screen coordinates.
struct AlertBoxRoom
{
    QRect window;          // the frame of the window the box belongs to
    QRect screen;          // the available geometry of the screen the window stands on
    QList<QRect> boxes;    // the frames of the alert boxes standing open, where they stand (moved or not)
    QList<QRect> dialogs;  // the frames of the dialogs standing open, which the user may be typing in
};

// Where a new alert box of frame size `box` opens, as the top-left corner of its frame.
//
// Each box opens over the part of its window that is on the screen, so that it is seen as the window's
// even when the window stands partly past the screen's edge: the first centred there, each next one a
// step down and right of the one before, a side that would run past that part starting again at its
// first edge. A box wider or taller than that part takes the screen's room beside it, and a box larger
// than the screen keeps its top-left corner on it. Boxes that find no place there stand on the rest of
// the screen, as near their window as they can: there the cascade never starts over at the screen's
// far edges.
//
// A box never hides a dialog the user may be typing in: while one stands over the window, the boxes
// cascade beside it, in the widest room the window's part on the screen leaves, else in the screen's
// room beside the dialog nearest the window. Only where the screen leaves no room beside a dialog does
// a box stand over it.
//
// A box opens in front of the others and never hides another's title bar: a place whose frame would
// cover the title bar of an open box is passed over, through the cascade and then through every place
// a whole number of steps from its start, nearest first. When a flood leaves no such place, the box
// takes the one that hides least: the fewest title bars, and no box nearly under it where it can.
QPoint alertBoxCorner(QSize box, const AlertBoxRoom &room);
