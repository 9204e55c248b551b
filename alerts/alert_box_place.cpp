#include "alerts/alert_box_place.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>

namespace {

// The left (or top) edge that keeps a box of `length` inside [start, start + span): as near to `wanted` as
// fits, the start itself for a box longer than the span.
int fitInside(int wanted, int length, int start, int span)
{
    return std::max(start, std::min(wanted, start + span - length));
}

bool fits(QSize box, const QRect &room)
{
    return box.width() <= room.width() && box.height() <= room.height();
}

// The part of the window on the screen, widened on a side where the box is longer than it (centred on
// it, within the screen), so that the box still stands as much over the window as it can.
QRect windowPart(QSize box, const AlertBoxRoom &room)
{
    QRect part = room.window & room.screen;
    if (part.isEmpty())
        return room.screen;
    if (part.width() < box.width()) {
        const int width = std::min(box.width(), room.screen.width());
        part.setLeft(fitInside(part.center().x() - width / 2, width, room.screen.x(), room.screen.width()));
        part.setWidth(width);
    }
    if (part.height() < box.height()) {
        const int height = std::min(box.height(), room.screen.height());
        part.setTop(fitInside(part.center().y() - height / 2, height, room.screen.y(), room.screen.height()));
        part.setHeight(height);
    }
    return part;
}

// The rooms of `area` beside `clear`: the whole of `area` to its left, right, top and bottom, each that
// holds the box.
QList<QRect> roomsBeside(const QRect &clear, const QRect &area, QSize box)
{
    const QList<QRect> sides{
        QRect(QPoint(clear.right() + 1, area.top()), area.bottomRight()),  // right
        QRect(QPoint(area.left(), clear.bottom() + 1), area.bottomRight()), // below
        QRect(area.topLeft(), QPoint(clear.left() - 1, area.bottom())),     // left
        QRect(area.topLeft(), QPoint(area.right(), clear.top() - 1)),       // above
    };
    QList<QRect> rooms;
    for (const QRect &side : sides) {
        const QRect room = side & area;
        if (!room.isEmpty() && fits(box, room))
            rooms << room;
    }
    return rooms;
}

// The dialogs' frames that reach into `area`, as one rectangle to keep clear.
QRect dialogsIn(const QRect &area, const QList<QRect> &dialogs)
{
    QRect clear;
    for (const QRect &dialog : dialogs) {
        if (dialog.intersects(area))
            clear |= dialog;
    }
    return clear;
}

// How many places of the cascade a room holds: more of them, fewer boxes that start over.
int cascadePlaces(QSize box, const QRect &room)
{
    return ((room.width() - box.width()) / kAlertBoxStep + 1) * ((room.height() - box.height()) / kAlertBoxStep + 1);
}

// The place in `room` nearest to where the box would stand over the window part.
QPoint startIn(const QRect &room, QSize box, QPoint wanted)
{
    return QPoint(fitInside(wanted.x(), box.width(), room.x(), room.width()),
                  fitInside(wanted.y(), box.height(), room.y(), room.height()));
}

// The rooms the boxes may stand in, each with its cascade's start, in the order they are tried: the
// window's part, then the screen; either less what the dialogs standing there cover.
struct Room
{
    QRect area;
    QPoint start;
    // Whether the cascade starts over at the room's first edges past its last: over the window's part,
    // which is near the window all over; not on the screen at large, whose far edges are not.
    bool wraps = true;
};

QList<Room> roomsFor(QSize box, const AlertBoxRoom &room)
{
    const QRect part = windowPart(box, room);
    // A window with no part on the screen has its boxes as near it as the screen allows.
    const QPoint middle = (room.window & room.screen).isEmpty() ? room.window.center() : part.center();
    const QPoint centred = middle - QPoint(box.width() / 2, box.height() / 2);
    QList<Room> rooms;

    const QRect clearOfPart = dialogsIn(part, room.dialogs);
    if (clearOfPart.isNull()) {
        rooms.append({part, startIn(part, box, centred)});
    } else {
        // The widest room first: it holds the most boxes before they start over.
        QList<QRect> beside = roomsBeside(clearOfPart, part, box);
        std::stable_sort(beside.begin(), beside.end(), [box](const QRect &a, const QRect &b) {
            return cascadePlaces(box, a) > cascadePlaces(box, b);
        });
        for (const QRect &area : beside)
            rooms.append({area, startIn(area, box, centred)});
    }

    const QRect clearOfScreen = dialogsIn(room.screen, room.dialogs);
    if (clearOfScreen.isNull()) {
        rooms.append({room.screen, startIn(room.screen, box, centred), false});
    } else {
        // The room nearest the window first.
        QList<Room> beside;
        for (const QRect &area : roomsBeside(clearOfScreen, room.screen, box))
            beside.append({area, startIn(area, box, centred), false});
        std::stable_sort(beside.begin(), beside.end(), [centred](const Room &a, const Room &b) {
            return (a.start - centred).manhattanLength() < (b.start - centred).manhattanLength();
        });
        rooms += beside;
    }
    // No room beside the dialogs holds the box: it stands over them rather than off the screen.
    if (rooms.isEmpty())
        rooms.append({room.screen, startIn(room.screen, box, centred), false});
    return rooms;
}

// The next place of the cascade after `corner`: a step on, each side that would leave the room starting
// again at its first edge; none past the room's last edges where the cascade does not start over.
std::optional<QPoint> stepOn(QPoint corner, QSize box, const QRect &room, bool wraps)
{
    QPoint next = corner + QPoint(kAlertBoxStep, kAlertBoxStep);
    const bool pastRight = next.x() + box.width() > room.x() + room.width();
    const bool pastBottom = next.y() + box.height() > room.y() + room.height();
    if (!wraps && (pastRight || pastBottom))
        return std::nullopt;
    if (pastRight)
        next.setX(room.x());
    if (pastBottom)
        next.setY(room.y());
    return next;
}

// The edges a whole number of steps from `start` within [first, last], and those from the room's first
// edge, where the wrapped cascade stands.
QList<int> edgesOnSteps(int start, int first, int last)
{
    QList<int> edges;
    for (int edge = start; edge >= first; edge -= kAlertBoxStep)
        edges << edge;
    for (int edge = start + kAlertBoxStep; edge <= last; edge += kAlertBoxStep)
        edges << edge;
    for (int edge = first; edge <= last; edge += kAlertBoxStep)
        edges << edge;
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    return edges;
}

// The places of a room in the order they are tried: the cascade from its start until it comes round
// again, then every place on its steps, nearest to the start first.
QList<QPoint> placesIn(const Room &room, QSize box)
{
    const int lastX = room.area.x() + room.area.width() - box.width();
    const int lastY = room.area.y() + room.area.height() - box.height();
    const QList<int> xs = edgesOnSteps(room.start.x(), room.area.x(), std::max(lastX, room.area.x()));
    const QList<int> ys = edgesOnSteps(room.start.y(), room.area.y(), std::max(lastY, room.area.y()));

    QList<QPoint> places;
    std::optional<QPoint> place = room.start;
    const qsizetype cycle = xs.size() * ys.size();
    for (qsizetype i = 0; i < cycle && place && !places.contains(*place); ++i) {
        places << *place;
        place = stepOn(*place, box, room.area, room.wraps);
    }
    QList<QPoint> grid;
    for (int y : ys)
        for (int x : xs)
            grid << QPoint(x, y);
    const QPoint start = room.start;
    std::stable_sort(grid.begin(), grid.end(), [start](QPoint a, QPoint b) {
        return (a - start).manhattanLength() < (b - start).manhattanLength();
    });
    for (const QPoint &spot : grid)
        if (!places.contains(spot))
            places << spot;
    return places;
}

// How much of the open boxes a place would hide: each title bar it covers counts, and a box it would
// stand nearly on (within a step on both axes), hidden whole, counts twice.
int hiddenAt(const QRect &frame, const QList<QRect> &boxes)
{
    int hidden = 0;
    for (const QRect &open : boxes) {
        const QRect title(open.topLeft(), QSize(open.width(), std::min(kAlertBoxStep, open.height())));
        if (!frame.intersects(title))
            continue;
        const QPoint apart = frame.topLeft() - open.topLeft();
        hidden += std::abs(apart.x()) < kAlertBoxStep && std::abs(apart.y()) < kAlertBoxStep ? 2 : 1;
    }
    return hidden;
}

} // namespace

QPoint alertBoxCorner(QSize box, const AlertBoxRoom &room)
{
    QPoint least;
    int leastHidden = std::numeric_limits<int>::max();
    for (const Room &area : roomsFor(box, room)) {
        for (const QPoint &place : placesIn(area, box)) {
            const int hidden = hiddenAt(QRect(place, box), room.boxes);
            if (hidden == 0)
                return place;
            if (hidden < leastHidden) {
                leastHidden = hidden;
                least = place;
            }
        }
    }
    return least;
}
