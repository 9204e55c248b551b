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

// How the panels sit in the window. The top bar stands in one row and the window's margins and the
// order book's rows are close together at every size: an arrangement chosen by the window's height
// would hand the panes less room just where the window grew past the switch. Only the chart's tools
// follow the width, in one row where it holds them beside the order book.
struct WindowArrangement
{
    bool chartToolsInOneRow = false; // the chart's title, combos and tools side by side
    bool operator==(const WindowArrangement &other) const
    {
        return chartToolsInOneRow == other.chartToolsInOneRow;
    }
};
// The least window width at which the chart's tools fit in one row beside the order book; a book pane
// widened by hand folds them into two rows again (MainWindow::arrangeForWindowSize).
constexpr int kChartToolsOneRowWidth = 1100;
WindowArrangement windowArrangement(int windowWidth);
