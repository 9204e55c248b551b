#pragma once

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// The splitter sizes of a layout preset: the workspace splitter's (left splitter, right tabs) and the
// left splitter's (quote table, chart, bottom tabs). Keys compare exactly; an unknown key is "balanced".
struct LayoutPresetSizes
{
    QList<int> workspace;
    QList<int> left;
};
LayoutPresetSizes layoutPresetSizes(const QString &presetKey);

// One monitor as the window sees it.
struct MonitorInfo
{
    QString name;
    QRect available; // the area without task bars and docks
};

// The monitors and which of them holds the window (-1 when none of the list does).
struct MonitorList
{
    QList<MonitorInfo> monitors;
    int current = -1;
};

// Where the window goes on the next monitor: the monitor after `current` in list order (wrapping; a
// window on no listed monitor goes to the first), its size bounded by that monitor's available area
// and centred in it. Only meaningful with two monitors or more.
struct MonitorPlacement
{
    int target = 0;
    QRect geometry;
};
MonitorPlacement nextMonitorPlacement(const MonitorList &list, const QSize &windowSize);

// Where a window goes so that it lies whole on a monitor's available area. `geometry` is the window's
// inner geometry, `frame` what its title bar and borders add around it, `least` its least inner size.
// A window that fits stays as it is. A larger one shrinks to the area, never below its least size; one
// that reaches past an edge moves back onto the area. A window that cannot fit even at its least size
// keeps its top-left corner on the area, so its title bar stays in reach.
QRect windowGeometryWithinArea(const QRect &geometry, const QMargins &frame, const QRect &available,
                               const QSize &least);

// How the panels sit on a window too short for their full arrangement, as on a laptop screen under its
// title bar and task bar. Each saving is taken only where the window has the width it needs, so the
// compact arrangement never makes the window wider than the user made it.
struct ShortWindowArrangement
{
    bool topBarInOneRow = false;     // brand, symbol box, ticker and buttons side by side
    bool chartToolsInOneRow = false; // the chart's title, combos and tools side by side
    bool tightSpacing = false;       // the window's margins and the order book's rows closer together
    bool operator==(const ShortWindowArrangement &other) const
    {
        return topBarInOneRow == other.topBarInOneRow && chartToolsInOneRow == other.chartToolsInOneRow &&
               tightSpacing == other.tightSpacing;
    }
};
// Windows this high or higher keep the full arrangement.
constexpr int kFullArrangementHeight = 720;
// The least window width at which the chart's tools fit in one row beside the order book.
constexpr int kChartToolsOneRowWidth = 1100;
ShortWindowArrangement shortWindowArrangement(const QSize &windowSize);
