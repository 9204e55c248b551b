#pragma once

#include <QIcon>
#include <QSize>

#include <functional>

class QPainter;

// An icon drawn by code, painted afresh at every size and density it is shown at, as an SVG icon is: a
// pixmap painted once at 1x looked soft on a dense screen. `draw` paints the picture in a box of `box`
// logical pixels; the icon keeps that as its largest logical size, as a pixmap icon keeps its pixmap's.
QIcon paintedIcon(const QSize &box, std::function<void(QPainter &)> draw);
