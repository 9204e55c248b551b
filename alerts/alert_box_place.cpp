#include "alerts/alert_box_place.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The left (or top) edge that keeps a box of `length` inside [start, start + span): as near to `wanted` as
// fits, the start itself for a box longer than the span.
int fitInside(int wanted, int length, int start, int span)
{
    return std::max(start, std::min(wanted, start + span - length));
}

// The next place of the cascade after `corner`: a step on, each side that would leave the area starting
// again at its first edge.
QPoint stepOn(QPoint corner, QSize box, const QRect &area)
{
    QPoint next = corner + QPoint(kAlertBoxStep, kAlertBoxStep);
    if (next.x() + box.width() > area.x() + area.width())
        next.setX(area.x());
    if (next.y() + box.height() > area.y() + area.height())
        next.setY(area.y());
    return next;
}

bool covered(QPoint place, const QList<QPoint> &open)
{
    return std::any_of(open.cbegin(), open.cend(), [place](QPoint corner) {
        return std::abs(corner.x() - place.x()) < kAlertBoxStep &&
               std::abs(corner.y() - place.y()) < kAlertBoxStep;
    });
}

} // namespace

QPoint alertBoxCorner(QSize box, const QRect &over, const QRect &area, const QList<QPoint> &open)
{
    const QPoint centred = over.center() - QPoint(box.width() / 2, box.height() / 2);
    const QPoint first(fitInside(centred.x(), box.width(), area.x(), area.width()),
                       fitInside(centred.y(), box.height(), area.y(), area.height()));
    // Each open box can cover a few places of the cascade, and the wrapped cascade meets itself again in
    // a small area: the walk is bounded, as a flood of boxes must still open somewhere.
    const int tries = 4 * (int(open.size()) + 1);
    QPoint place = first;
    for (int i = 0; i < tries; ++i) {
        if (!covered(place, open))
            return place;
        place = stepOn(place, box, area);
    }
    return first;
}
