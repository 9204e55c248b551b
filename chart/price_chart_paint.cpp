/*
 * Paints the whole chart on each repaint. It draws background, frame and header, then a quarter
 * grid, candles or a close line, overlay indicators, the user's drawings, a volume pane with a
 * time axis, and finally the crosshair and zoom band, each drawn over the last. When the view
 * holds at least as many candles as pixel columns (or as needsDecimation decides), candles and
 * indicator series are merged per column through cache. SegmentBuilder then reduces each merged
 * column of a line to two segments. Paths and rectangles are gathered into vectors and drawn in
 * few calls, and every coordinate passes through boundedCoordinate first.
 */
#include "chart/chart_cache.h"
#include "chart/price_chart.h"
#include "shell/formats.h"
#include "shell/themes.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// Rising and falling colours; the volume bars use the same RGB values with alpha 120, and the MACD
// line uses kRising.
const QColor kRising(0x20, 0xc8, 0x78);
const QColor kFalling(0xf4, 0x5d, 0x5d);
const QColor kSmaColor(0x5e, 0xa1, 0xff);
const QColor kAmber(0xf3, 0xb2, 0x4a);
const QColor kVwapColor(0xd5, 0x6b, 0xff);

QPointF bounded(double x, double y)
{
    return {boundedCoordinate(x), boundedCoordinate(y)};
}

QRectF boundedRect(double x, double y, double width, double height)
{
    return {boundedCoordinate(x), boundedCoordinate(y), boundedCoordinate(width), boundedCoordinate(height)};
}
} // namespace

namespace {
// Turns the points of a series, in time order, into the segments that draw it. Within one merged
// pixel column the points only span the column's lowest and highest value, so a column is drawn
// as that one vertical stroke plus the segment that joins it to the column before: two segments
// a column instead of a zigzag of four, which a wide antialiased pen strokes many times faster.
class SegmentBuilder
{
public:
    explicit SegmentBuilder(QVector<QLineF> &out) : m_out(out) {}

    void point(const QPointF &p)
    {
        if (m_have)
            m_out.append(QLineF(m_last, p));
        m_last = p;
        m_have = true;
    }

    // One column's points: joined to the previous column at its first point, then its extent.
    void column(const QPointF *points, int count)
    {
        // An empty column adds nothing and keeps the previous point as the join.
        if (count <= 0)
            return;
        point(points[0]);
        double low = points[0].y();
        double high = points[0].y();
        for (int k = 1; k < count; ++k) {
            low = std::min(low, points[k].y());
            high = std::max(high, points[k].y());
        }
        const double x = points[0].x();
        // A column whose points share one y adds only its join.
        if (high > low)
            m_out.append(QLineF(x, low, x, high));
        // The next join starts from the column's last point, not its extreme: ys 10, 40, 25 at x 5
        // give a join to (5, 10), a stroke 10..40, and the next join from (5, 25).
        m_last = points[count - 1];
    }

    bool isEmpty() const { return !m_have; }

private:
    // Segments go into the caller's vector, which must outlive the builder.
    QVector<QLineF> &m_out;
    QPointF m_last;
    bool m_have = false;
};
} // namespace

int PriceChart::pixelColumns(const QRectF &plot)
{
    // Whole pixels across the plot, so 300.7 gives 300; below one pixel there are none, and
    // decimation is off.
    return plot.width() >= 1.0 ? int(std::floor(plot.width())) : 0;
}

bool PriceChart::decimates(const IndexRange &range, int columns) const
{
    if (columns < 1 || decimation == Decimation::Never)
        return false;
    // Always merges once candles fill every column: 300 visible candles over 300 columns merge,
    // 299 do not; any other setting defers to needsDecimation.
    return decimation == Decimation::Always ? range.last - range.first + 1 >= columns
                                            : needsDecimation(range, columns);
}

PriceRange PriceChart::paintPriceRange(const IndexRange &range, int columns)
{
    // Undecimated views take the range straight from the candles; decimated ones from the merged
    // columns, which the drawing methods request again with the same arguments.
    if (!decimates(range, columns))
        return candlePriceRange(candles, range.first, range.last);
    const DecimatedCandles &merged = cache.candleColumns(candles, range, columns);
    PriceRange prices{std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
    for (const CandleColumn &column : merged.candles) {
        prices.low = std::min(prices.low, column.low);
        prices.high = std::max(prices.high, column.high);
    }
    // A flat view, say every column at 100, is widened to 99..101 so the price-to-y mapping has a
    // span.
    if (std::fabs(prices.high - prices.low) < std::numeric_limits<double>::epsilon()) {
        prices.high += 1.0;
        prices.low -= 1.0;
    }
    return prices;
}

void PriceChart::paintEvent(QPaintEvent *)
{
    ++paints;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    paintChart(painter);
    // The focus line is drawn last, over the chart.
    if (hasFocus())
        drawFocusFrame(painter);
}

// The chart has no frame of the style's to mark the focus on, so it draws the line the sheet gives every
// focused control round its own edge.
void PriceChart::drawFocusFrame(QPainter &painter)
{
    drawFocusLine(painter, rect(), focusFrameColor());
}

void PriceChart::paintChart(QPainter &painter)
{
    painter.fillRect(rect(), backgroundColor());
    const QRectF plot = plotRect();
    painter.setPen(frameColor());
    painter.setBrush(Qt::NoBrush);
    if (plot.width() > 0 && plot.height() > 0)
        painter.drawRect(plot);
    painter.setPen(mutedTextColor());
    QFont font = painter.font();
    font.setPointSize(9);
    painter.setFont(font);
    const QString header = symbol.isEmpty() ? QStringLiteral("Select a symbol")
                                            : QStringLiteral("%1  %2").arg(symbol, timeframe);
    painter.drawText(QRectF(rect().adjusted(18, 4, -18, -4)), Qt::AlignLeft | Qt::AlignTop, header);
    // With no candles only the frame, header and placeholder text show.
    if (candles.isEmpty()) {
        painter.drawText(plot, Qt::AlignCenter,
                         emptyText.isEmpty() ? QStringLiteral("Waiting for market data") : emptyText);
        return;
    }
    // A plot without a pixel to draw in shows its frame and header only: every mapping below would
    // divide by nothing.
    if (!isUsablePlot(plot))
        return;

    const IndexRange range = currentRange();
    const QRectF volume = volumeRect(plot);
    const int columns = pixelColumns(plot);
    // The scale comes from the same column count the candle and line drawing use, so merged
    // extremes and scale agree.
    const PriceRange prices = paintPriceRange(range, columns);
    const double low = prices.low;
    const double high = prices.high;

    painter.setPen(gridLineColor());
    // Three grid lines, at a quarter, half and three quarters of the plot height.
    for (int k = 1; k <= 3; ++k) {
        const double y = plot.top() + plot.height() * k / 4.0;
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    // Later calls paint over earlier ones: the series, then indicators, drawings, volume and axis,
    // then crosshair and band on top.
    if (chartStyle == 1)
        drawCandles(painter, plot, low, high, range.first, range.last);
    else
        drawLineChart(painter, plot, low, high, range.first, range.last);
    drawIndicators(painter, plot, low, high, range.first, range.last);
    drawDrawings(painter, plot, low, high, range.first, range.last);
    drawVolumePane(painter, volume, range.first, range.last);
    drawTimeAxis(painter, volume, range.first, range.last);
    // hoverIndex -1, or a candle scrolled out of view, draws no crosshair.
    if (hoverIndex >= range.first && hoverIndex <= range.last)
        drawCrosshair(painter, plot, volume, low, high, range.first, range.last);
    if (zoomSelecting)
        drawZoomSelection(painter, plot.united(volume));

    painter.setPen(mutedTextColor());
    // The scale's min and max at two decimals, bottom left and bottom right.
    const QRectF labels(plot.left(), rect().bottom() - 18, plot.width(), 16);
    painter.drawText(labels, Qt::AlignLeft | Qt::AlignBottom,
                     QStringLiteral("min %1").arg(formatPriceFixed(low, 2)));
    painter.drawText(labels, Qt::AlignRight | Qt::AlignBottom,
                     QStringLiteral("max %1").arg(formatPriceFixed(high, 2)));
}

void PriceChart::drawCandles(QPainter &painter, const QRectF &plot, double low, double high, qint64 first,
                             qint64 last)
{
    const IndexRange range{first, last};
    const int columns = pixelColumns(plot);
    // Gathered by colour and drawn in four calls: per-candle calls cost more than the pixels.
    QVector<QLineF> wicks[2];
    QVector<QRectF> bodies[2];
    const auto addOne = [&](double x, double slot, double open, double candleHigh, double candleLow,
                            double close) {
        // Body is 62% of the slot within 2..12 px: a 10 px slot gives 6.2, a 40 px slot 12.
        const double bodyWidth = std::clamp(slot * 0.62, 2.0, 12.0);
        const double yOpen = yForPrice(plot, open, low, high);
        const double yClose = yForPrice(plot, close, low, high);
        // Open equal to close counts as rising.
        const int side = open <= close ? 0 : 1;
        wicks[side].append(QLineF(bounded(x, yForPrice(plot, candleHigh, low, high)),
                                  bounded(x, yForPrice(plot, candleLow, low, high))));
        // Bodies are at least 1 px tall, so an unchanged candle still shows a line.
        bodies[side].append(boundedRect(x - bodyWidth / 2, std::min(yOpen, yClose), bodyWidth,
                                        std::max(1.0, std::fabs(yClose - yOpen))));
    };
    if (decimates(range, columns)) {
        const DecimatedCandles &merged = cache.candleColumns(candles, range, columns);
        // Columns split the plot evenly, and each is drawn at its centre with the column width as
        // slot.
        const double width = plot.width() / columns;
        for (int column = 0; column < columns; ++column) {
            const CandleColumn &c = merged.candles.at(column);
            addOne(plot.left() + width * (column + 0.5), width, c.open, c.high, c.low, c.close);
        }
    } else {
        // Unmerged slots: 100 candles over 500 px give 5 px each, candle i centred at left + 5 ×
        // (i − first + 0.5).
        const double slot = plot.width() / double(std::max<qint64>(1, last - first + 1));
        for (qint64 i = first; i <= last; ++i) {
            const Candle &c = candles.at(i);
            addOne(plot.left() + slot * (double(i - first) + 0.5), slot, c.open, c.high, c.low, c.close);
        }
    }
    for (int side = 0; side < 2; ++side) {
        const QColor color = side == 0 ? kRising : kFalling;
        painter.setPen(QPen(color, 1.2));
        painter.drawLines(wicks[side]);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRects(bodies[side]);
    }
    painter.setBrush(Qt::NoBrush);
}

void PriceChart::drawLineChart(QPainter &painter, const QRectF &plot, double low, double high, qint64 first,
                               qint64 last)
{
    // A single visible candle cannot make a segment, so it gets a 3 px dot.
    if (first == last) {
        painter.setPen(QPen(kRising, 2));
        painter.setBrush(kRising);
        painter.drawEllipse(
            bounded(xForIndex(plot, first, first, last), yForPrice(plot, candles.at(first).close, low, high)),
            3, 3);
        painter.setBrush(Qt::NoBrush);
        return;
    }
    // The whole line is red when the last visible close is below the first, green otherwise.
    const QColor color = candles.at(last).close < candles.at(first).close ? kFalling : kRising;
    QVector<QLineF> segments;
    SegmentBuilder builder(segments);
    const IndexRange range{first, last};
    const int columns = pixelColumns(plot);
    const auto map = [&](qint64 i) {
        return bounded(xForIndex(plot, i, first, last), yForPrice(plot, candles.at(i).close, low, high));
    };
    if (decimates(range, columns)) {
        QPointF points[4];
        // Each merged column's indices are mapped to pixels and collapsed by the builder into a
        // join and an extent.
        for (const ColumnPoints &column : cache.candleColumns(candles, range, columns).closes) {
            for (int k = 0; k < column.count; ++k)
                points[k] = map(column.index[k]);
            builder.column(points, column.count);
        }
    } else {
        for (qint64 i = first; i <= last; ++i)
            builder.point(map(i));
    }
    painter.setPen(QPen(color, 2));
    painter.drawLines(segments);
}

void PriceChart::drawVolumePane(QPainter &painter, const QRectF &pane, qint64 first, qint64 last)
{
    painter.setPen(frameColor());
    painter.drawRect(pane);
    const IndexRange range{first, last};
    // The volume pane counts its own columns from its own width.
    const int columns = pixelColumns(pane);
    const bool merged = decimates(range, columns);
    const DecimatedCandles *columnsData = merged ? &cache.candleColumns(candles, range, columns) : nullptr;
    double largest = 0.0;
    if (merged) {
        for (const CandleColumn &column : columnsData->candles)
            largest = std::max(largest, column.volume);
    } else {
        for (qint64 i = first; i <= last; ++i)
            largest = std::max(largest, candles.at(i).volume);
    }
    // A maximum that is not positive or not finite draws neither bars nor label, leaving only the
    // frame.
    if (!(largest > 0.0) || !std::isfinite(largest))
        return;
    QVector<QRectF> bars[2];
    const auto bar = [&](double centre, double slot, double volume, bool falling) {
        // Width is 62% of the slot within 1..10 px; height scales to largest, at least 1 px:
        // volume 50 of 200 in an 80 px pane gives 20 px.
        const double width = std::clamp(slot * 0.62, 1.0, 10.0);
        const double height = std::max(1.0, volume / largest * pane.height());
        bars[falling ? 1 : 0].append(boundedRect(centre - width / 2, pane.bottom() - height, width, height));
    };
    if (merged) {
        const double width = pane.width() / columns;
        for (int column = 0; column < columns; ++column) {
            const CandleColumn &c = columnsData->candles.at(column);
            // Close below open is falling, so an unchanged candle counts as rising.
            bar(pane.left() + width * (column + 0.5), width, c.volume, c.close < c.open);
        }
    } else {
        const double slot = pane.width() / double(std::max<qint64>(1, last - first + 1));
        for (qint64 i = first; i <= last; ++i) {
            const Candle &c = candles.at(i);
            bar(pane.left() + slot * (double(i - first) + 0.5), slot, c.volume, c.close < c.open);
        }
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(32, 200, 120, 120));
    painter.drawRects(bars[0]);
    painter.setBrush(QColor(244, 93, 93, 120));
    painter.drawRects(bars[1]);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(mutedTextColor());
    painter.drawText(QRectF(pane.left() + 4, pane.top() + 2, 180, 14), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Volume max %1").arg(formatCompactNumber(largest)));
}

void PriceChart::drawTimeAxis(QPainter &painter, const QRectF &pane, qint64 first, qint64 last)
{
    painter.setPen(frameColor());
    painter.drawLine(QPointF(pane.left(), pane.bottom()), QPointF(pane.right(), pane.bottom()));
    painter.setPen(mutedTextColor());
    for (int k = 0; k <= 5; ++k) {
        // Six ticks at fifths of the index span: first 100 and last 149 give 100, 110, 120, 129,
        // 139, 149; a single candle puts all six on it.
        const qint64 index = first + qint64(std::round(k / 5.0 * double(last - first)));
        const double x = xForIndex(pane, index, first, last);
        painter.drawLine(QPointF(x, pane.bottom()), QPointF(x, pane.bottom() + 4));
        painter.drawText(QRectF(x - 42, pane.bottom() + 6, 84, 16), Qt::AlignCenter,
                         timeAxisLabel(candles.at(index).time));
    }
}

void PriceChart::drawIndicators(QPainter &painter, const QRectF &plot, double low, double high, qint64 first,
                                qint64 last)
{
    // Reset on each paint, so legends stack downward from the plot top in drawing order.
    legendOffset = 0;
    if (showSma) {
        cache.sma(candles, smaLength);
        drawSeriesPath(painter, plot, ChartSeriesCache::SmaSlot, low, high, first, last, kSmaColor,
                       QStringLiteral("SMA%1").arg(smaLength));
    }
    if (showEma) {
        cache.ema(candles, emaLength);
        drawSeriesPath(painter, plot, ChartSeriesCache::EmaSlot, low, high, first, last, kAmber,
                       QStringLiteral("EMA%1").arg(emaLength));
    }
    if (showVwap) {
        cache.vwap(candles, vwapSessionFlag, zone);
        drawSeriesPath(painter, plot, ChartSeriesCache::VwapSlot, low, high, first, last, kVwapColor,
                       QStringLiteral("VWAP"));
    }
    if (showMacd)
        drawMacdPane(painter, plot, first, last);
}

const IndicatorSeries &PriceChart::cachedSeries(int slot)
{
    switch (slot) {
    case ChartSeriesCache::SmaSlot:
        return cache.sma(candles, smaLength);
    case ChartSeriesCache::EmaSlot:
        return cache.ema(candles, emaLength);
    case ChartSeriesCache::VwapSlot:
        return cache.vwap(candles, vwapSessionFlag, zone);
    case ChartSeriesCache::MacdLineSlot:
        return cache.macdLine(candles, macdFast, macdSlow);
    // Also serves MacdSignalSlot.
    default:
        return cache.macdSignal(candles, macdFast, macdSlow, macdSignal);
    }
}

double PriceChart::cachedLastFinite(int slot) const
{
    switch (slot) {
    case ChartSeriesCache::SmaSlot:
        return cache.smaLast();
    case ChartSeriesCache::EmaSlot:
        return cache.emaLast();
    case ChartSeriesCache::VwapSlot:
        return cache.vwapLast();
    case ChartSeriesCache::MacdLineSlot:
        return cache.macdLineLast();
    default:
        return cache.macdSignalLast();
    }
}

bool PriceChart::seriesSegments(int slot, const IndexRange &range, int columns,
                                const std::function<QPointF(qint64, double)> &map, QVector<QLineF> &segments)
{
    // Returns whether any point was placed. The map callback decides what a point is, so
    // drawMacdPane also uses this only to scan values.
    const IndicatorSeries &series = cachedSeries(slot);
    SegmentBuilder builder(segments);
    if (decimates(range, columns)) {
        const DecimatedSeries &decimated = cache.seriesColumns(ChartSeriesCache::Slot(slot), range, columns);
        QPointF points[4];
        for (const ColumnPoints &column : decimated.points) {
            for (int k = 0; k < column.count; ++k)
                points[k] = map(column.index[k], series.at(column.index[k]));
            builder.column(points, column.count);
        }
        return !builder.isEmpty();
    }
    // Unmerged, the loop stops at the series' end if that is shorter than the range and skips
    // non-finite values; the next finite point joins across the gap.
    const qint64 end = std::min<qint64>(range.last, series.size() - 1);
    for (qint64 i = range.first; i <= end; ++i) {
        const double value = series.at(i);
        if (std::isfinite(value))
            builder.point(map(i, value));
    }
    return !builder.isEmpty();
}

void PriceChart::drawSeriesPath(QPainter &painter, const QRectF &plot, int slot, double low, double high,
                                qint64 first, qint64 last, const QColor &color, const QString &label)
{
    QVector<QLineF> segments;
    const bool any = seriesSegments(
        slot, {first, last}, pixelColumns(plot),
        [&](qint64 i, double value) {
            return bounded(xForIndex(plot, i, first, last), yForPrice(plot, value, low, high));
        },
        segments);
    // With nothing drawn, no legend row is used, so the next legend takes this row.
    if (!any)
        return;
    painter.setPen(QPen(color, 1.6));
    painter.drawLines(segments);
    painter.setPen(readableTextColour(colourForTheme(color, lightTheme), backgroundColor()));
    painter.drawText(QRectF(plot.right() - 160, plot.top() + 4 + legendOffset, 156, 16),
                     Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("%1 %2").arg(label, formatPriceFixed(cachedLastFinite(slot), 2)));
    legendOffset += 16;
}

void PriceChart::drawMacdPane(QPainter &painter, const QRectF &plot, qint64 first, qint64 last)
{
    const IndicatorSeries &line = cache.macdLine(candles, macdFast, macdSlow);
    const IndicatorSeries &signal = cache.macdSignal(candles, macdFast, macdSlow, macdSignal);
    // Fixed 240×68 box inset near the plot's bottom-left corner.
    const QRectF box(plot.left() + 6, plot.bottom() - 76, 240, 68);
    painter.fillRect(box, overlayBoxFill());
    painter.setPen(frameColor());
    painter.drawRect(box);

    const IndexRange range{first, last};
    // Column count for the box's 228 px inner width.
    const int columns = int(box.width()) - 12;
    // The decimated points hold every column's extremes, so their range is the range of the view.
    double lo = std::numeric_limits<double>::max();
    double hi = -std::numeric_limits<double>::max();
    // Scan pass: records each value and returns a throwaway point, so lo and hi cover exactly the
    // points later drawn.
    const auto widen = [&](qint64, double value) {
        lo = std::min(lo, value);
        hi = std::max(hi, value);
        return QPointF();
    };
    QVector<QLineF> unused;
    seriesSegments(ChartSeriesCache::MacdLineSlot, range, columns, widen, unused);
    seriesSegments(ChartSeriesCache::MacdSignalSlot, range, columns, widen, unused);
    Q_UNUSED(line);
    Q_UNUSED(signal);
    // No values, or a span under 1e-12, leaves the box empty, without lines or labels.
    if (lo == std::numeric_limits<double>::max() || std::fabs(hi - lo) < 1e-12)
        return;
    const auto macdValueToY = [&](double value) {
        // lo maps 18 px above the box bottom and hi 40 px above that, leaving room for the title
        // and the value labels.
        return box.bottom() - 18 - (value - lo) / (hi - lo) * (box.height() - 28);
    };
    const auto xOf = [&](qint64 i) {
        // Position across the 228 px inner width; a single-candle view puts it at the left edge.
        const double t = first == last ? 0.0 : double(i - first) / double(last - first);
        return box.left() + 6 + t * (box.width() - 12);
    };
    const auto drawMacdSeriesPath = [&](int slot, const QColor &color) {
        QVector<QLineF> segments;
        seriesSegments(
            slot, range, columns,
            [&](qint64 i, double value) { return bounded(xOf(i), macdValueToY(value)); }, segments);
        painter.setPen(QPen(color, 1.2));
        painter.drawLines(segments);
    };
    drawMacdSeriesPath(ChartSeriesCache::MacdLineSlot, kRising);
    drawMacdSeriesPath(ChartSeriesCache::MacdSignalSlot, kAmber);
    painter.setPen(mutedTextColor());
    painter.drawText(QRectF(box.left() + 6, box.top() + 3, box.width() - 12, 14),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("MACD %1/%2/%3").arg(macdFast).arg(macdSlow).arg(macdSignal));
    const double lastPrice = candles.constLast().close;
    painter.setPen(readableTextColour(colourForTheme(kRising, lightTheme), backgroundColor()));
    painter.drawText(QRectF(box.left() + 6, box.bottom() - 18, 108, 14), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("M %1").arg(formatMacdValue(cache.macdLineLast(), lastPrice, 3)));
    painter.setPen(readableTextColour(colourForTheme(kAmber, lightTheme), backgroundColor()));
    painter.drawText(QRectF(box.left() + 120, box.bottom() - 18, 108, 14), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("S %1").arg(formatMacdValue(cache.macdSignalLast(), lastPrice, 3)));
}

void PriceChart::drawHandleBox(QPainter &painter, const QPointF &centre, const QColor &color, bool locked)
{
    // save and restore keep the caller's pen and brush.
    painter.save();
    painter.setPen(QPen(color, 1));
    painter.setBrush(locked ? QColor(40, 40, 40, 180) : labelBoxFill());
    // A 7 px square centred on the point.
    painter.drawRect(QRectF(centre.x() - 3.5, centre.y() - 3.5, 7, 7));
    painter.restore();
}

void PriceChart::drawDrawings(QPainter &painter, const QRectF &plot, double low, double high, qint64 first,
                              qint64 last)
{
    const IndexRange range{first, last};
    const PriceRange prices{low, high};
    for (const Drawing &drawing : std::as_const(drawings)) {
        if (!isDrawingTypeVisible(drawing.type))
            continue;
        const DrawingGeometry geometry = drawingGeometry(drawing, plot, range, prices);
        if (!geometry.visible)
            continue;
        // Locked drawings are drawn darker.
        const QColor color = drawing.locked ? drawing.color.darker(135) : drawing.color;
        QPen pen(color, 1.5, Qt::DashLine);
        // A label in the line's own colour may not read on the chart: the theme's shade, darkened or
        // lightened as far as it needs.
        const QPen labelPen(readableTextColour(colourForTheme(color, lightTheme), backgroundColor()));
        painter.setPen(pen);
        const QPointF p1 = bounded(geometry.p1.x(), geometry.p1.y());
        const QPointF p2 = bounded(geometry.p2.x(), geometry.p2.y());
        painter.drawLine(p1, p2);
        if (drawing.type == DrawingType::Horizontal) {
            // A horizontal line gets handles at both plot edges and its price as label; a vertical
            // one gets them at top and bottom.
            drawHandleBox(painter, QPointF(plot.left() + 4, p1.y()), color, drawing.locked);
            drawHandleBox(painter, QPointF(plot.right() - 4, p1.y()), color, drawing.locked);
            painter.setPen(labelPen);
            painter.drawText(QRectF(plot.right() - 150, p1.y() - 18, 146, 16),
                             Qt::AlignRight | Qt::AlignVCenter, formatTypedPrice(drawing.price1, 4));
        } else if (drawing.type == DrawingType::Vertical) {
            drawHandleBox(painter, QPointF(p1.x(), plot.top() + 4), color, drawing.locked);
            drawHandleBox(painter, QPointF(p1.x(), plot.bottom() - 4), color, drawing.locked);
            painter.setPen(labelPen);
            painter.drawText(QRectF(plot.right() - 150, plot.top() + 20, 146, 16),
                             Qt::AlignRight | Qt::AlignVCenter, drawing.label);
        } else {
            drawHandleBox(painter, p1, color, drawing.locked);
            drawHandleBox(painter, p2, color, drawing.locked);
            painter.setPen(labelPen);
            const QString text = QStringLiteral("%1  %2 -> %3")
                                     .arg(drawing.label, formatPriceFixed(drawing.price1, 4),
                                          formatPriceFixed(drawing.price2, 4));
            // The trend label is placed by trendLabelRect at the end point's height.
            painter.drawText(
                trendLabelRect(plot, p2.y(), text, QFontMetricsF(painter.font(), painter.device())),
                Qt::AlignRight | Qt::AlignVCenter, text);
        }
    }
    // The live preview is drawn after all saved drawings, on top.
    if (trendPreviewActive) {
        painter.setPen(QPen(kAmber, 1.4, Qt::DashLine));
        painter.drawLine(bounded(trendPreviewStart.x(), trendPreviewStart.y()),
                         bounded(trendPreviewEnd.x(), trendPreviewEnd.y()));
    }
}

void PriceChart::drawCrosshair(QPainter &painter, const QRectF &plot, const QRectF &volume, double low,
                               double high, qint64 first, qint64 last)
{
    // The caller draws this only when hoverIndex lies in the visible range.
    const Candle &c = candles.at(hoverIndex);
    const double x = xForIndex(plot, hoverIndex, first, last);
    // The horizontal hair marks the hovered candle's close, not the pointer's y.
    const double y = boundedCoordinate(yForPrice(plot, c.close, low, high));
    painter.setPen(QPen(crosshairColor(), 1, Qt::DashLine));
    // The vertical hair runs down through the volume pane.
    painter.drawLine(QPointF(x, plot.top()), QPointF(x, volume.bottom()));
    painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    const QString text =
        QStringLiteral("%1\nO %2  H %3\nL %4  C %5\nV %6")
            .arg(timeAxisLabel(c.time), formatPriceFixed(c.open, 2), formatPriceFixed(c.high, 2),
                 formatPriceFixed(c.low, 2), formatPriceFixed(c.close, 2), formatCompactNumber(c.volume));
    const QRectF box = crosshairBoxRect(plot, x, text.split(QLatin1Char('\n')),
                                        QFontMetricsF(painter.font(), painter.device()));
    painter.fillRect(box, overlayBoxFill());
    painter.setPen(frameColor());
    painter.drawRect(box);
    painter.setPen(crosshairTextColor());
    painter.drawText(box.adjusted(kCrosshairBoxMarginX, kCrosshairBoxMarginY, -kCrosshairBoxMarginX,
                                  -kCrosshairBoxMarginY),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
}

void PriceChart::drawZoomSelection(QPainter &painter, const QRectF &area)
{
    // Clamped to the area in either drag direction, so a drag past the plot still draws inside it.
    const double x1 = std::clamp(std::min(zoomStartX, zoomEndX), area.left(), area.right());
    const double x2 = std::clamp(std::max(zoomStartX, zoomEndX), area.left(), area.right());
    const QRectF band(QPointF(x1, area.top()), QPointF(x2, area.bottom()));
    painter.fillRect(band, selectionFillColor());
    painter.setPen(QPen(zoomBandOutlineColor(), 1, Qt::DashLine));
    painter.drawRect(band);
}
