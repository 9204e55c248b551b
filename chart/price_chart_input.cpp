/*
 * Turns keyboard, mouse, wheel and context-menu events into chart actions. A left press picks one
 * gesture by setting a flag: trend preview, one-click drawing, drawing drag, Shift band zoom or
 * pan. Mouse moves feed whichever flag is set, and release finishes it. viewStart, viewEnd, the
 * drawing list and the show flags are the shared state these handlers change. The chart menu and
 * clearSchemes edit indicator and drawing settings and report through emitChanged.
 */
#include "chart/price_chart.h"
#include "shell/keyboard_reach.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>

namespace {
// With fewer candles than this, presses and wheel zoom are ignored; only focus still moves to the
// chart.
constexpr qsizetype kMinInteractiveCandles = 3;

// The pressed key with its modifiers as a one-key sequence.
QKeySequence pressedSequence(const QKeyEvent *event)
{
    return QKeySequence(event->keyCombination());
}

// Where a menu asked for from the keyboard opens. The pointer may rest anywhere, and a drawing under it
// is not what the keyboard chose: the chart's own menu opens over the chart's middle.
QPoint keyboardMenuPoint(const QWidget *chart)
{
    return chart->mapToGlobal(chart->rect().center());
}
} // namespace

void PriceChart::restoreToolCursor()
{
    // Arrow for select/zoom, cross for any drawing tool; restores the cursor after panning showed
    // the closed hand.
    setCursor(drawMode == SelectZoom ? Qt::ArrowCursor : Qt::CrossCursor);
}

bool PriceChart::event(QEvent *event)
{
    // The reset key is also the toolbar button's shortcut. Claiming it here while the chart has the
    // focus means one press resets once: the chart's own key handling acts, the shortcut does not.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Nor may a window shortcut on a menu key take it from the chart that has the focus.
        if (isRowMenuKey(key->keyCombination())) {
            event->accept();
            return true;
        }
        // An empty sequence is never compared, so no key counts as the reset key when none is set.
        if (!resetZoomShortcut.isEmpty() &&
            pressedSequence(key).matches(resetZoomShortcut) == QKeySequence::ExactMatch) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void PriceChart::keyPressEvent(QKeyEvent *event)
{
    // Shift+F10 reaches a widget as a plain key on most desktops; it opens the menu the Menu key does.
    if (isRowMenuKey(event->keyCombination())) {
        event->accept();
        showChartMenu(keyboardMenuPoint(this));
        return;
    }
    // Escape leaves any drawing tool and returns to select/zoom.
    if (event->key() == Qt::Key_Escape) {
        setChartTool(SelectZoom);
        event->accept();
        return;
    }
    if (!resetZoomShortcut.isEmpty() &&
        pressedSequence(event).matches(resetZoomShortcut) == QKeySequence::ExactMatch) {
        resetZoom();
        event->accept();
        return;
    }
    // Unhandled keys go to QWidget, which ignores them so they propagate to the parent.
    QWidget::keyPressEvent(event);
}

void PriceChart::mousePressEvent(QMouseEvent *event)
{
    // Focus is taken before the candle check, so the keyboard handling works even on a nearly
    // empty chart.
    setFocus(Qt::MouseFocusReason);
    if (candles.size() < kMinInteractiveCandles)
        return;
    const QPointF position = event->position();
    const Qt::MouseButton button = event->button();
    // Drawing tools consume left presses before hit testing, so an existing drawing cannot be
    // dragged while a tool is active.
    if (drawMode == TrendLine && button == Qt::LeftButton) {
        setTrendPreview(position);
        return;
    }
    if (drawMode != SelectZoom && button == Qt::LeftButton) {
        addDrawingAt(position);
        return;
    }
    // Buttons other than left and middle start nothing here.
    if (button != Qt::LeftButton && button != Qt::MiddleButton)
        return;
    if (button == Qt::LeftButton && !event->modifiers().testFlag(Qt::ShiftModifier)) {
        // A miss gives -1. A locked drawing, like a miss, falls through to panning, though
        // selectedDrawing keeps the hit index.
        selectedDrawing = drawingAt(position);
        if (selectedDrawing >= 0 && !drawings.at(selectedDrawing).locked) {
            draggingDrawing = true;
            lastDragPos = position;
            return;
        }
    }
    if (button == Qt::LeftButton && event->modifiers().testFlag(Qt::ShiftModifier)) {
        // A band on a plot without width could not map back to a view.
        if (!isUsablePlot(plotRect()))
            return;
        // The band starts with zero width at the press point.
        zoomSelecting = true;
        zoomStartX = zoomEndX = position.x();
        update();
        return;
    }
    // Reached by a middle press, or a left press without Shift that hit no movable drawing; the
    // press x and the view at that moment are stored for panTo.
    panning = true;
    panStartX = position.x();
    panStartViewStart = viewStart;
    panStartViewEnd = viewEnd;
    setCursor(Qt::ClosedHandCursor);
}

void PriceChart::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF position = event->position();
    // The checks run in this order, so each move serves one gesture; with none active, the move
    // only tracks hover.
    if (trendPreviewActive) {
        trendPreviewEnd = position;
    } else if (panning) {
        panTo(position.x());
    } else if (draggingDrawing && selectedDrawing >= 0) {
        moveDrawing(selectedDrawing, position, lastDragPos);
        // Advanced on every move because moveDrawing applies only the step since the previous
        // event.
        lastDragPos = position;
    } else if (zoomSelecting) {
        zoomEndX = position.x();
    } else {
        // Hovering repaints only when the crosshair moves to another candle.
        const qint64 index = indexAtX(position.x());
        if (index == hoverIndex)
            return;
        hoverIndex = index;
    }
    update();
}

void PriceChart::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF position = event->position();
    // Only a left release ends a trend preview; other buttons fall through.
    if (trendPreviewActive && event->button() == Qt::LeftButton) {
        addTrendDrawing(position);
        return;
    }
    // Pan and drag end on any button's release.
    if (panning) {
        panning = false;
        restoreToolCursor();
        return;
    }
    if (draggingDrawing) {
        draggingDrawing = false;
        selectedDrawing = -1;
        // A drag reports one change at release, not one per move.
        emitChanged();
        return;
    }
    if (event->button() != Qt::LeftButton || !zoomSelecting)
        return;
    zoomSelecting = false;
    zoomEndX = position.x();
    // The band's start and end x are mapped to a new view over the old one.
    const ChartView view = bandZoomedView({viewStart, viewEnd}, zoomStartX, zoomEndX, plotRect());
    viewStart = view.start;
    viewEnd = view.end;
    update();
}

void PriceChart::wheelEvent(QWheelEvent *event)
{
    const QRectF plot = plotRect();
    if (candles.size() < kMinInteractiveCandles || plot.width() < 1.0) {
        // The ignored event is left for the parent to handle.
        event->ignore();
        return;
    }
    // Any vertical delta below 1, including the 0 of a purely horizontal wheel, zooms out.
    const bool zoomOut = event->angleDelta().y() < 1;
    const ChartView view = wheelZoomedView({viewStart, viewEnd}, event->position().x(), zoomOut, plot);
    viewStart = view.start;
    viewEnd = view.end;
    update();
    event->accept();
}

void PriceChart::leaveEvent(QEvent *)
{
    // -1 lies outside every index range, so paintChart draws no crosshair.
    hoverIndex = -1;
    update();
}

void PriceChart::contextMenuEvent(QContextMenuEvent *event)
{
    if (event->reason() == QContextMenuEvent::Keyboard) {
        showChartMenu(keyboardMenuPoint(this));
        return;
    }
    // A drawing under the pointer gets its own menu; hidden drawings are not hit, so the chart
    // menu opens over them.
    const int hit = drawingAt(event->pos());
    if (hit >= 0) {
        showDrawingMenu(hit, event->globalPos());
        return;
    }
    showChartMenu(event->globalPos());
}

void PriceChart::showChartMenu(const QPoint &globalPos)
{
    const QPointer<PriceChart> self(this);
    QMenu menu(this);
    QAction *reset = menu.addAction(QStringLiteral("Reset zoom to latest"));
    menu.addSeparator();
    QMenu *indicators = menu.addMenu(QStringLiteral("Indicators"));
    // Adds a checkable entry whose tick shows the current flag.
    const auto checkable = [](QMenu *owner, const QString &text, bool checked) {
        QAction *action = owner->addAction(text);
        action->setCheckable(true);
        action->setChecked(checked);
        return action;
    };
    QAction *sma = checkable(indicators, QStringLiteral("SMA %1").arg(smaLength), showSma);
    QAction *ema = checkable(indicators, QStringLiteral("EMA %1").arg(emaLength), showEma);
    QAction *vwap = checkable(indicators, QStringLiteral("VWAP"), showVwap);
    QAction *macd = checkable(
        indicators, QStringLiteral("MACD %1/%2/%3").arg(macdFast).arg(macdSlow).arg(macdSignal), showMacd);
    indicators->addSeparator();
    QAction *configureSma = indicators->addAction(QStringLiteral("Configure SMA"));
    QAction *configureEma = indicators->addAction(QStringLiteral("Configure EMA"));
    QAction *session = checkable(indicators, QStringLiteral("VWAP session reset"), vwapSessionFlag);
    QAction *configureMacd = indicators->addAction(QStringLiteral("Configure MACD"));
    QMenu *drawingsMenu = menu.addMenu(QStringLiteral("Drawings"));
    QAction *hline = checkable(drawingsMenu, QStringLiteral("Show HLine"), showHLine);
    QAction *vline = checkable(drawingsMenu, QStringLiteral("Show VLine"), showVLine);
    QAction *trend = checkable(drawingsMenu, QStringLiteral("Show Trend"), showTrend);
    menu.addSeparator();
    QAction *clear = menu.addAction(QStringLiteral("Clear schemes"));

    // A dismissed menu returns null and nothing changes.
    QAction *chosen = menu.exec(globalPos);
    if (!self || !chosen)
        return;
    // Clearing reports on its own and skips the common summary and change report below.
    if (chosen == clear) {
        clearSchemes();
        return;
    }
    if (chosen == reset)
        resetZoom();
    else if (chosen == sma)
        showSma = !showSma;
    else if (chosen == ema)
        showEma = !showEma;
    else if (chosen == vwap)
        showVwap = !showVwap;
    else if (chosen == macd)
        showMacd = !showMacd;
    else if (chosen == configureSma)
        askIndicatorPeriod(QStringLiteral("SMA period"), smaLength);
    else if (chosen == configureEma)
        askIndicatorPeriod(QStringLiteral("EMA period"), emaLength);
    else if (chosen == session)
        vwapSessionFlag = !vwapSessionFlag;
    else if (chosen == configureMacd)
        showMacdDialog();
    else if (chosen == hline)
        showHLine = !showHLine;
    else if (chosen == vline)
        showVLine = !showVLine;
    else if (chosen == trend)
        showTrend = !showTrend;
    // The period and MACD dialogs run event loops that may have destroyed the chart.
    if (!self)
        return;
    // Every choice, a zoom reset included, refreshes the summary and emits a change.
    updateIndicatorSummary();
    emitChanged();
    update();
}

void PriceChart::clearSchemes()
{
    const QPointer<PriceChart> self(this);
    const auto answer =
        QMessageBox::question(this, QStringLiteral("Clear chart schemes"),
                              QStringLiteral("Remove all indicators and drawings for this chart?"),
                              QMessageBox::Yes | QMessageBox::No);
    if (!self || answer != QMessageBox::Yes)
        return;
    // Defaults restored: SMA and EMA 20, MACD 12/26/9, session reset off, every drawing type
    // visible again.
    showSma = showEma = showVwap = showMacd = false;
    smaLength = 20;
    emaLength = 20;
    macdFast = 12;
    macdSlow = 26;
    macdSignal = 9;
    vwapSessionFlag = false;
    showHLine = showVLine = showTrend = true;
    drawings.clear();
    // The bump voids the results of dialogs or menus opened for the old drawings.
    ++drawingsGeneration;
    endDrawingInteraction();
    emitChanged();
    update();
}
