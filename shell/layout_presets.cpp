#include "shell/layout_geometry.h"
#include "shell/main_window.h"
#include "shell/splitter_choice.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>

LayoutPresetSizes layoutPresetSizes(const QString &presetKey)
{
    if (presetKey == QLatin1String("chart"))
        return {{1180, 240}, {230, 560, 150}};
    if (presetKey == QLatin1String("order_flow"))
        return {{930, 430}, {360, 360, 160}};
    if (presetKey == QLatin1String("dense"))
        return {{1080, 320}, {330, 390, 150}};
    return {{1080, 320}, {360, 420, 150}};
}

MonitorPlacement nextMonitorPlacement(const MonitorList &list, const QSize &windowSize)
{
    MonitorPlacement placement;
    const int count = list.monitors.size();
    if (count == 0)
        return placement;
    const int current = list.current >= 0 && list.current < count ? list.current : -1;
    placement.target = (current + 1 + count) % count;
    const QRect area = list.monitors.at(placement.target).available;
    const QSize size = windowSize.boundedTo(area.size());
    // Centred by the free space on each side: the toolkit's centre point rounds down, which would leave a
    // window as large as the area one pixel over its left and top edges, on the neighbouring monitor.
    const QPoint topLeft =
        area.topLeft() + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
    placement.geometry = QRect(topLeft, size);
    return placement;
}

namespace {
// One axis of windowGeometryWithinArea: the outer start that keeps [start, start + length) inside
// [areaStart, areaStart + areaLength), the start edge winning when the window is the longer.
int startWithinArea(int start, int length, int areaStart, int areaLength)
{
    start = qMin(start, areaStart + areaLength - length);
    return qMax(start, areaStart);
}
} // namespace

QRect windowGeometryWithinArea(const QRect &geometry, const QMargins &frame, const QRect &available,
                               const QSize &least)
{
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize inner = geometry.size().boundedTo(available.size() - frameSize).expandedTo(least);
    const QSize outer = inner + frameSize;
    const QPoint outerTopLeft = geometry.topLeft() - QPoint(frame.left(), frame.top());
    const int x = startWithinArea(outerTopLeft.x(), outer.width(), available.left(), available.width());
    const int y = startWithinArea(outerTopLeft.y(), outer.height(), available.top(), available.height());
    return QRect(QPoint(x + frame.left(), y + frame.top()), inner);
}

WindowArrangement windowArrangement(int windowWidth)
{
    WindowArrangement arrangement;
    arrangement.chartToolsInOneRow = windowWidth >= kChartToolsOneRowWidth;
    return arrangement;
}

std::function<QRect(const QScreen *)> MainWindow::screenAreaProvider;

QRect MainWindow::availableAreaOf(const QScreen *screen)
{
    return screenAreaProvider ? screenAreaProvider(screen) : screen->availableGeometry();
}

MonitorList MainWindow::currentMonitors() const
{
    if (monitorListProvider)
        return monitorListProvider();
    MonitorList list;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens)
        list.monitors.append({screen->name(), availableAreaOf(screen)});
    list.current = static_cast<int>(screens.indexOf(screen()));
    return list;
}

void MainWindow::applyLayoutPreset(const QString &presetKey)
{
    const LayoutPresetSizes sizes = layoutPresetSizes(presetKey);
    if (workspaceSplitterChoice)
        workspaceSplitterChoice->choose(sizes.workspace);
    if (leftSplitterChoice)
        leftSplitterChoice->choose(sizes.left);
    saveLocalSettings();
    appendEventLog(localizedText(QStringLiteral("Layout preset applied: %1"),
                                 QStringLiteral("Preset de layout aplicado: %1"))
                       .arg(layoutPresetTitle(presetKey)));
}

void MainWindow::moveToNextMonitor()
{
    const MonitorList list = currentMonitors();
    if (list.monitors.size() < 2) {
        statusBar()->showMessage(localizedText(QStringLiteral("Only one monitor detected"),
                                               QStringLiteral("Apenas um monitor detectado")),
                                 3000);
        return;
    }
    // The size is read before a maximised window is restored: it arrives with its maximised extent,
    // bounded by the target area.
    const MonitorPlacement placement = nextMonitorPlacement(list, size());
    if (isMaximized())
        showNormal();
    resize(placement.geometry.size());
    move(placement.geometry.topLeft());
    saveLocalSettings();
    statusBar()->showMessage(
        localizedText(QStringLiteral("Moved to monitor: %1"), QStringLiteral("Movido para o monitor: %1"))
            .arg(list.monitors.at(placement.target).name),
        3000);
}

namespace {
struct GridCell
{
    QWidget *widget;
    int row;
    int column;
    int rowSpan;
    int columnSpan;
};

// Moves the widgets of a grid to new cells; `stretchColumn` alone takes the spare width.
void placeInGrid(QGridLayout *grid, const QList<GridCell> &cells, int stretchColumn)
{
    for (const GridCell &cell : cells)
        grid->removeWidget(cell.widget);
    for (const GridCell &cell : cells)
        grid->addWidget(cell.widget, cell.row, cell.column, cell.rowSpan, cell.columnSpan);
    // The stretch column may be an empty one past the widgets, which pushes them to the left.
    const int columns = qMax(grid->columnCount(), stretchColumn + 1);
    for (int column = 0; column < columns; ++column)
        grid->setColumnStretch(column, column == stretchColumn ? 1 : 0);
}
} // namespace

namespace {
// The width the chart's tools need side by side: each at its least width, with the grid's spacing
// between them and its margins around.
int chartToolsOneRowNeed(QGridLayout *grid, const QList<QWidget *> &tools)
{
    int need = grid->contentsMargins().left() + grid->contentsMargins().right();
    for (QWidget *tool : tools)
        need += tool->minimumSizeHint().expandedTo(tool->minimumSize()).width();
    return need + grid->horizontalSpacing() * int(tools.size() - 1);
}
} // namespace

void MainWindow::arrangeForWindowSize()
{
    WindowArrangement wanted = windowArrangement(width());
    QWidget *toolbar = chartTitleLabel ? chartTitleLabel->parentWidget() : nullptr;
    auto *grid = toolbar ? qobject_cast<QGridLayout *>(toolbar->layout()) : nullptr;
    const QList<QWidget *> tools{chartTitleLabel,  chartModeCombo,   chartTimeframeCombo, chartSelectButton,
                                 chartResetButton, chartHLineButton, chartVLineButton,    chartTrendButton};
    // A book pane widened by hand leaves the chart less than the window's width suggests: the tools
    // then fold into two rows rather than hold the chart's side as wide as one row of them.
    if (grid && wanted.chartToolsInOneRow && toolbar->width() < chartToolsOneRowNeed(grid, tools))
        wanted.chartToolsInOneRow = false;
    if (arrangement == wanted)
        return;
    const bool first = !arrangement.has_value();
    arrangement = wanted;

    if (first) {
        arrangeTopBarAndSpacing();
        if (toolbar)
            toolbar->installEventFilter(this);
    }

    if (grid) {
        if (wanted.chartToolsInOneRow) {
            // One row asks for more width than two: the chart's side keeps the least width of the two
            // rows, so the splitter can still hand the book its room, and the tools fold when it does.
            const int twoRowLeast = grid->minimumSize().width();
            placeInGrid(grid,
                        {{chartTitleLabel, 0, 0, 1, 1},
                         {chartModeCombo, 0, 1, 1, 1},
                         {chartTimeframeCombo, 0, 2, 1, 1},
                         {chartSelectButton, 0, 3, 1, 1},
                         {chartResetButton, 0, 4, 1, 1},
                         {chartHLineButton, 0, 5, 1, 1},
                         {chartVLineButton, 0, 6, 1, 1},
                         {chartTrendButton, 0, 7, 1, 1}},
                        8);
            toolbar->setMinimumWidth(twoRowLeast);
        } else {
            placeInGrid(grid,
                        {{chartTitleLabel, 0, 0, 1, 1},
                         {chartModeCombo, 0, 1, 1, 1},
                         {chartTimeframeCombo, 0, 2, 1, 1},
                         {chartSelectButton, 1, 0, 1, 2},
                         {chartResetButton, 1, 2, 1, 2},
                         {chartHLineButton, 1, 4, 1, 1},
                         {chartVLineButton, 1, 5, 1, 1},
                         {chartTrendButton, 1, 6, 1, 2}},
                        3);
            // Two rows: the layout sets the least width again.
            toolbar->setMinimumWidth(0);
        }
    }
}

void MainWindow::arrangeTopBarAndSpacing()
{
    if (symbolInput) {
        QWidget *topBar = symbolInput->parentWidget();
        auto *grid = qobject_cast<QGridLayout *>(topBar->layout());
        auto *brand = topBar->findChild<QWidget *>(QStringLiteral("terminalBrand"));
        if (grid && brand) {
            if (auto *brandLayout = qobject_cast<QBoxLayout *>(brand->layout()))
                brandLayout->setDirection(QBoxLayout::LeftToRight);
            placeInGrid(grid,
                        {{brand, 0, 0, 1, 1},
                         {symbolInput, 0, 1, 1, 1},
                         {fxTickerLabel, 0, 2, 1, 1},
                         {addSymbolButton, 0, 3, 1, 1},
                         {refreshQuotesButton, 0, 4, 1, 1}},
                        1);
        }
    }
    if (askTable && askTable->parentWidget()) {
        if (auto *bookLayout = qobject_cast<QBoxLayout *>(askTable->parentWidget()->layout()))
            bookLayout->setSpacing(3);
    }
    if (QWidget *root = centralWidget()) {
        if (QLayout *rootLayout = root->layout()) {
            // The menu bar above and the status bar below already part the window's edges from it.
            rootLayout->setContentsMargins(12, 2, 12, 2);
            rootLayout->setSpacing(4);
        }
    }
}

void MainWindow::keepWindowOnScreen()
{
    // A maximised or full-screen window is fitted by the platform; its normal geometry was checked by
    // the toolkit when it was restored.
    if (isMaximized() || isFullScreen())
        return;
    QScreen *target = QGuiApplication::screenAt(geometry().center());
    if (!target)
        target = screen();
    if (!target)
        return;
    const QSize least = minimumSizeHint().expandedTo(minimumSize());
    const QRect fitted =
        windowGeometryWithinArea(geometry(), frameAround(this), availableAreaOf(target), least);
    if (fitted != geometry())
        setGeometry(fitted);
}

QMargins MainWindow::frameAround(const QWidget *window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                   outer.bottom() - inner.bottom());
    // Before the first show the platform has told nothing of the title bar and borders: reserve what
    // the style would draw for them, or the window's edges would open under the task bar.
    if (!window->testAttribute(Qt::WA_WState_Created) && frame.isNull()) {
        const int border = window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
        const int titleBar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
        frame = QMargins(border, titleBar + border, border, border);
    }
    return frame;
}

void MainWindow::fitDialogToScreen(QDialog *dialog) const
{
    const QScreen *target = screen();
    if (!target)
        return;
    // The size a dialog asks for at construction, bounded to the free area of the screen it opens on,
    // title bar included, and centred over the window there. The toolkit's own centring keeps a dialog
    // only on the whole screen, so a tall one would reach under a task bar.
    const QRect area = availableAreaOf(target);
    dialog->ensurePolished();
    if (QLayout *layout = dialog->layout())
        layout->activate();
    const QSize least = dialog->minimumSizeHint().expandedTo(dialog->minimumSize());
    // A dialog nobody sized takes its size hint when it shows.
    const bool sized = dialog->testAttribute(Qt::WA_Resized);
    const QSize wanted = sized ? dialog->size() : dialog->sizeHint();
    QRect centred(QPoint(), wanted);
    centred.moveCenter(isVisible() ? frameGeometry().center() : area.center());
    dialog->setGeometry(windowGeometryWithinArea(centred, frameAround(dialog), area, least));
}
