/*
 * Converts between a chart's view fractions, candle indexes, prices and widget pixels, and works
 * out where the chart's boxes, labels and drawings go. visibleIndexRange picks the candles a view
 * shows and candlePriceRange gives their vertical scale. xForIndex, yForPrice, indexAtX and
 * priceAtY then map between those and a plot from chartPlotRect. Every view built by panning or
 * zooming passes through normalizedView. drawingGeometry places a drawing with the same mappings
 * that drawingDistance measures the mouse against.
 */
#include "chart/chart_model.h"

#include "chart/candle_store.h"

#include "shell/formats.h"

#include <QDateTime>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// 16384 px either side of the origin, the band boundedCoordinate clamps to.
constexpr double kCoordinateBound = 4096.0 * 4;
constexpr double kCrosshairBoxMinWidth = 160.0;
constexpr double kCrosshairBoxHeight = 74.0;
constexpr double kCrosshairBoxGap = 10.0; // from the line, and from the plot's top
constexpr double kTrendLabelMinWidth = 186.0;
} // namespace

QRectF chartPlotRect(const QSize &widgetSize)
{
    return QRectF(QRect(QPoint(0, 0), widgetSize).adjusted(18, 18, -18, -92));
}

QRectF chartVolumeRect(const QRectF &plot)
{
    return QRectF(plot.left(), plot.bottom() + 8, plot.width(), 34);
}

bool isUsablePlot(const QRectF &plot)
{
    return plot.width() >= 1.0 && plot.height() >= 1.0;
}

// QRect(0, 0, 0, 0) adjusted by the insets spans rows 18 .. -93, a height of -110, so the result
// is 60 + 110 = 170.
int chartMinimumHeight()
{
    // The insets of an empty widget come out as a negative plot height.
    return kMinimumPlotHeight - qRound(chartPlotRect(QSize(0, 0)).height());
}

// Example: 101 candles (n = 100) and a view of 0.25 .. 0.5 give first floor(25) = 25 and last
// ceil(50) = 50. A start or end that is not finite falls back to that edge of the full view.
IndexRange visibleIndexRange(qint64 count, const ChartView &view)
{
    if (count <= 0)
        return {0, 0};
    const qint64 n = count - 1;
    const double start = std::isfinite(view.start) ? view.start : 0.0;
    const double end = std::isfinite(view.end) ? view.end : 1.0;
    // Compared in doubles first: a fraction far outside 0 .. 1 must not overflow the conversion.
    const double firstValue = std::clamp(std::floor(start * double(n)), 0.0, double(n));
    const qint64 first = qint64(firstValue);
    // The lower bound `first` keeps last >= first even when a view has end before start.
    const double lastValue = std::clamp(std::ceil(end * double(n)), double(first), double(n));
    return {first, qint64(lastValue)};
}

// The bounds are cut to the series before the loop, so an empty series (last -1) or an inverted
// range reads no candle.
PriceRange candlePriceRange(const CandleList &candles, qint64 first, qint64 last)
{
    double low = std::numeric_limits<double>::max();
    double high = -std::numeric_limits<double>::max();
    first = std::max<qint64>(first, 0);
    last = std::min<qint64>(last, candles.size() - 1);
    for (qint64 i = first; i <= last; ++i) {
        const Candle &candle = candles.at(i);
        low = std::min(low, candle.low);
        high = std::max(high, candle.high);
    }
    // With no candle read, low and high still hold their sentinels; zeroing them lets the widening
    // below turn the empty case into -1 .. 1.
    if (first > last) {
        low = 0.0;
        high = 0.0;
    }
    // The test uses an absolute epsilon, so only an exactly or nearly equal low and high are
    // widened: candles all at 100 give 99 .. 101.
    if (std::fabs(high - low) < std::numeric_limits<double>::epsilon()) {
        high += 1.0;
        low -= 1.0;
    }
    return {low, high};
}

// `first` lands on the left edge and `last` on the right edge. Example: left 18, width 400, range
// 10 .. 20 and index 15 give 18 + 200 = 218. The divisor of at least 1 puts a one-candle range at
// the left edge.
double xForIndex(const QRectF &rect, qint64 index, qint64 first, qint64 last)
{
    return rect.left() + rect.width() * double(index - first) / double(std::max<qint64>(1, last - first));
}

// Divides by high - low, which must not be zero; candlePriceRange widens a flat range so its
// result meets that. `high` maps to the top, `low` to the bottom.
double yForPrice(const QRectF &rect, double price, double low, double high)
{
    return rect.bottom() - (price - low) / (high - low) * rect.height();
}

// Unlike xForIndex, this splits the width into one slot per candle. Example: width 300 and range 0
// .. 2 give 100 px slots, so index 1 sits at left + 150.
double slotCentreX(const QRectF &rect, qint64 index, qint64 first, qint64 last)
{
    const double slot = rect.width() / double(std::max<qint64>(1, last - first + 1));
    return rect.left() + slot * (double(index - first) + 0.5);
}

// The inverse of xForIndex. Example: left 0, width 100, range 10 .. 20 and x 25 give t 0.25,
// round(2.5) = 3, so index 13.
qint64 indexAtX(const QRectF &plot, double x, qint64 count, const IndexRange &range)
{
    if (count <= 0)
        return -1;
    if (plot.width() < 1.0 || !std::isfinite(x))
        return range.first;
    const double t = std::clamp((x - plot.left()) / plot.width(), 0.0, 1.0);
    const qint64 index = range.first + qint64(std::round(t * double(range.last - range.first)));
    return std::clamp(index, range.first, range.last);
}

// The inverse of yForPrice, with y clamped to the plot before the scale is applied.
double priceAtY(const QRectF &rect, double y, double low, double high)
{
    if (rect.height() < 1.0 || !std::isfinite(y))
        return low;
    return low + std::clamp((rect.bottom() - y) / rect.height(), 0.0, 1.0) * (high - low);
}

// A price that is not finite is returned unchanged rather than formatted.
double mousePrice(double price, double symbolPrice)
{
    if (!std::isfinite(price))
        return price;
    const double reference = std::isfinite(symbolPrice) && symbolPrice > 0.0 ? symbolPrice : price;
    // Rounded as the text is written, so the value stored is the one the text reads.
    return QString::number(price, 'f', formatPriceDecimals(reference)).toDouble();
}

// Only the exact texts "1d" and "1mo" get the date form.
QString chartTimeLabel(qint64 time, const QString &timeframe, const QTimeZone &zone)
{
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(candleSeconds(time), candleLabelZone(timeframe, zone));
    if (timeframe == QLatin1String("1d") || timeframe == QLatin1String("1mo"))
        return moment.toString(QStringLiteral("dd/MM"));
    return moment.toString(QStringLiteral("HH:mm"));
}

// Shifting keeps the span: {-0.2, 0.3} becomes {0, 0.5} and {0.9, 1.2} becomes {0.7, 1}. A span
// over 1, such as {-0.5, 1.5}, ends as the full view. Clamping start to 0.96 leaves room for the
// 0.04 minimum span before 1.
ChartView normalizedView(ChartView view)
{
    if (!std::isfinite(view.start) || !std::isfinite(view.end))
        return ChartView{};
    if (view.start < 0.0) {
        view.end -= view.start;
        view.start = 0.0;
    }
    if (view.end > 1.0) {
        view.start -= view.end - 1.0;
        view.end = 1.0;
    }
    view.start = std::clamp(view.start, 0.0, kMaxViewStart);
    view.end = std::clamp(view.end, view.start + kMinViewSpan, 1.0);
    return view;
}

// Computed from the view at the drag's start, so each move gives the whole drag's result. Example:
// view 0.2 .. 0.6, a 100 px drag right on a 400 px plot gives shift 0.25 × span 0.4 = 0.1, so the
// view becomes 0.1 .. 0.5.
ChartView pannedView(const ChartView &startView, double startX, double x, const QRectF &plot)
{
    if (plot.width() < 1.0 || !std::isfinite(x))
        return startView;
    const double shift = (x - startX) / plot.width();
    const double span = startView.end - startView.start;
    return normalizedView({startView.start - shift * span, startView.end - shift * span});
}

// The fraction f is kept at x, so the candle under the mouse stays there. Example: full view, x in
// the middle, zoom in: span 0.78, start 0.5 - 0.39 = 0.11, so 0.11 .. 0.89.
ChartView wheelZoomedView(const ChartView &view, double x, bool zoomOut, const QRectF &plot)
{
    if (plot.width() < 1.0 || !std::isfinite(x))
        return view;
    const double f = std::clamp((x - plot.left()) / plot.width(), 0.0, 1.0);
    const double anchor = view.start + (view.end - view.start) * f;
    const double span = std::clamp((view.end - view.start) * (zoomOut ? 1.28 : 0.78), kMinViewSpan, 1.0);
    const double start = anchor - span * f;
    return normalizedView({start, start + span});
}

// The band may be dragged either way. Example: view 0.2 .. 0.6 and a band over 25 % .. 75 % of the
// plot give 0.3 .. 0.5.
ChartView bandZoomedView(const ChartView &view, double x1, double x2, const QRectF &plot)
{
    if (plot.width() < 1.0 || !std::isfinite(x1) || !std::isfinite(x2))
        return view;
    const double a = std::clamp((std::min(x1, x2) - plot.left()) / plot.width(), 0.0, 1.0);
    const double b = std::clamp((std::max(x1, x2) - plot.left()) / plot.width(), 0.0, 1.0);
    if (b - a <= 0.03)
        return view;
    const double span = view.end - view.start;
    return normalizedView({view.start + span * a, view.start + span * b});
}

double snapPriceToCandle(const Candle &candle, double price)
{
    const double levels[] = {candle.open, candle.high, candle.low, candle.close};
    double best = levels[0];
    double bestDistance = std::fabs(levels[0] - price);
    for (double level : levels) {
        const double distance = std::fabs(level - price);
        if (distance < bestDistance) {
            best = level;
            bestDistance = distance;
        }
    }
    return best;
}

// A horizontal line is placed whatever its price, so its y can lie far outside the plot. A
// vertical line is shown only when its candle is visible. Any other type is placed as a trend
// line.
DrawingGeometry drawingGeometry(const Drawing &drawing, const QRectF &plot, const IndexRange &range,
                                const PriceRange &prices)
{
    DrawingGeometry geometry;
    if (drawing.type == DrawingType::Horizontal) {
        const double y = yForPrice(plot, drawing.price1, prices.low, prices.high);
        geometry.visible = true;
        geometry.p1 = {plot.left(), y};
        geometry.p2 = {plot.right(), y};
        return geometry;
    }
    if (drawing.type == DrawingType::Vertical) {
        if (drawing.index1 < range.first || drawing.index1 > range.last)
            return geometry;
        const double x = xForIndex(plot, drawing.index1, range.first, range.last);
        geometry.visible = true;
        geometry.p1 = {x, plot.top()};
        geometry.p2 = {x, plot.bottom()};
        return geometry;
    }
    // A trend line with both ends on one side outside the view is not shown, so it cannot be hit.
    const bool reachesFirst = range.first <= drawing.index1 || range.first <= drawing.index2;
    const bool reachesLast = drawing.index1 <= range.last || drawing.index2 <= range.last;
    if (!reachesFirst || !reachesLast)
        return geometry;
    // Only x is clamped to the view; both ends keep their stored prices for y.
    const qint64 i1 = std::clamp(drawing.index1, range.first, range.last);
    const qint64 i2 = std::clamp(drawing.index2, range.first, range.last);
    geometry.visible = true;
    geometry.p1 = {xForIndex(plot, i1, range.first, range.last),
                   yForPrice(plot, drawing.price1, prices.low, prices.high)};
    geometry.p2 = {xForIndex(plot, i2, range.first, range.last),
                   yForPrice(plot, drawing.price2, prices.low, prices.high)};
    return geometry;
}

// For a trend line this is the distance to the nearest point of the segment. Example: p1 (0, 0),
// p2 (10, 0) and point (15, 3) give t 1.5, clamped to 1, so hypot(5, 3).
double drawingDistance(const Drawing &drawing, const QPointF &point, const QRectF &plot,
                       const IndexRange &range, const PriceRange &prices)
{
    constexpr double kFar = std::numeric_limits<double>::infinity();
    const DrawingGeometry geometry = drawingGeometry(drawing, plot, range, prices);
    if (!geometry.visible)
        return kFar;
    double distance = kFar;
    if (drawing.type == DrawingType::Horizontal) {
        distance = std::fabs(point.y() - geometry.p1.y());
    } else if (drawing.type == DrawingType::Vertical) {
        distance = std::fabs(point.x() - geometry.p1.x());
    } else {
        const double dx = geometry.p2.x() - geometry.p1.x();
        const double dy = geometry.p2.y() - geometry.p1.y();
        const double lengthSquared = dx * dx + dy * dy;
        // Written as a negation so a NaN length is rejected too; a segment of a pixel or less
        // cannot be hit.
        if (!(lengthSquared > 1.0))
            return kFar;
        const double t = std::clamp(
            ((point.x() - geometry.p1.x()) * dx + (point.y() - geometry.p1.y()) * dy) / lengthSquared, 0.0,
            1.0);
        distance = std::hypot(point.x() - (geometry.p1.x() + t * dx), point.y() - (geometry.p1.y() + t * dy));
    }
    // A NaN from a coordinate turns into +inf, so it never wins a nearest-drawing comparison.
    return std::isfinite(distance) ? distance : kFar;
}

double boundedCoordinate(double value)
{
    // An infinity goes to the bound on its own side.
    if (!std::isfinite(value))
        return std::isnan(value) ? 0.0 : std::copysign(kCoordinateBound, value);
    return std::clamp(value, -kCoordinateBound, kCoordinateBound);
}

// Example: a widest line of 190.3 px gives ceil 191 + 16 = 207 px, wider than the 160 px least
// width.
QRectF crosshairBoxRect(const QRectF &plot, double x, const QStringList &lines, const QFontMetricsF &metrics)
{
    double widest = 0.0;
    for (const QString &line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // Whole pixels: a text laid out a fraction wider than its box is clipped at the last glyph.
    const double width = std::max(kCrosshairBoxMinWidth, std::ceil(widest) + 2 * kCrosshairBoxMarginX);
    QRectF box(x + kCrosshairBoxGap, plot.top() + kCrosshairBoxGap, width, kCrosshairBoxHeight);
    if (box.right() > plot.right())
        box.moveRight(x - kCrosshairBoxGap);
    return box;
}

QRectF trendLabelRect(const QRectF &plot, double y, const QString &text, const QFontMetricsF &metrics)
{
    // Whole pixels, as for the crosshair's box: a fraction short and the first glyph is clipped.
    const double width = std::max(kTrendLabelMinWidth, std::ceil(metrics.horizontalAdvance(text)));
    const double right = plot.right() - 4;
    return QRectF(right - width, y - 18, width, 16);
}
