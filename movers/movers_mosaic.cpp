/*
 * Draws market movers as a grid of tiles, each filled by the size and sign of its change, and maps
 * double-clicks back to symbols. mosaicTileRects lays the tiles out for the widget size and caps
 * how many are shown; mosaicTileColor shades each tile. paintEvent rebuilds tileRects on every
 * paint, and mouseDoubleClickEvent hit-tests against them, so a click is matched to the tiles of
 * the last paint.
 */
#include "movers/movers_mosaic.h"

#include "shell/formats.h"
#include "shell/themes.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// Pixels of margin around the grid and between tiles.
constexpr double kGap = 5.0;

QColor themed(bool light, const char *dark, const char *lightColor)
{
    return QColor(QString::fromLatin1(light ? lightColor : dark));
}
} // namespace

// Up to 3 or 4 columns and 4 or 5 rows by widget size; entries past cols * maxRows get no tile.
// For example, 500x300 with 7 entries gives 4 columns and 2 rows. The inner area is 490x290, so
// each tile is (490 - 15) / 4 = 118.75 wide and (290 - 5) / 2 = 142.5 high.
QList<QRectF> mosaicTileRects(const QSizeF &size, int entryCount)
{
    QList<QRectF> tiles;
    if (entryCount <= 0)
        return tiles;
    const QRectF inner(kGap, kGap, size.width() - 2 * kGap, size.height() - 2 * kGap);
    const int cols = size.width() < 471 ? 3 : 4;
    const int maxRows = size.height() < 256 ? 4 : 5;
    const int count = std::min(entryCount, cols * maxRows);
    const int rows = (count + cols - 1) / cols;
    const double tileWidth = (inner.width() - kGap * (cols - 1)) / cols;
    const double tileHeight = (inner.height() - kGap * (rows - 1)) / std::max(1, rows);
    // Written negated so NaN sizes also return no tiles, as do widgets too small for the gaps.
    if (!(tileWidth > 0.0) || !(tileHeight > 0.0))
        return tiles;
    for (int i = 0; i < count; ++i) {
        const int row = i / cols;
        const int column = i % cols;
        tiles.append(QRectF(inner.left() + column * (tileWidth + kGap),
                            inner.top() + row * (tileHeight + kGap), tileWidth, tileHeight));
    }
    return tiles;
}

QColor mosaicTileColor(double changePercent)
{
    // The strength is |change| / 18, clamped to 0.18..1. A 9% rise gives 0.5, so the green channel
    // is 0.28 + 0.42 * 0.5 = 0.49. A 1% move is lifted to the 0.18 floor, and a zero change counts
    // as green.
    const double t = std::clamp(std::abs(changePercent) / 18.0, 0.18, 1.0);
    if (changePercent >= 0.0)
        return QColor::fromRgbF(0.05f, static_cast<float>(0.28 + 0.42 * t), 0.19f, 1.0f);
    return QColor::fromRgbF(static_cast<float>(0.34 + 0.34 * t), 0.08f, 0.10f, 1.0f);
}

MoversMosaic::MoversMosaic(QWidget *parent) : QWidget(parent)
{
    setMinimumHeight(210);
    setMouseTracking(true);
}

void MoversMosaic::setMovers(const QList<MoverEntry> &movers)
{
    entries = movers;
    update();
}

void MoversMosaic::setLightTheme(bool lightTheme)
{
    light = lightTheme;
    update();
}

void MoversMosaic::setActivationCallback(std::function<void(const QString &)> callback)
{
    onActivate = std::move(callback);
}

// The loop is bounded by both lists, so before the first paint, or with no entries, a double-click
// activates nothing. The event is accepted either way.
void MoversMosaic::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPointF position = event->position();
    for (qsizetype i = 0; i < tileRects.size() && i < entries.size(); ++i) {
        if (tileRects.at(i).contains(position)) {
            if (onActivate)
                onActivate(entries.at(i).symbol);
            break;
        }
    }
    event->accept();
}

void MoversMosaic::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(rect(), themed(light, "#080d0f", "#ffffff"));
    // Cleared before the early return, so an empty mosaic leaves no clickable tiles.
    tileRects.clear();

    if (entries.isEmpty()) {
        painter.setPen(themed(light, "#5f7973", "#4e6174"));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Waiting for market movers"));
        return;
    }

    QFont symbolFont = painter.font();
    symbolFont.setBold(true);
    // The symbol font is kept at least 8 pt and the detail font 2 pt smaller but not below 7 pt.
    symbolFont.setPointSizeF(std::max(8.0, symbolFont.pointSizeF()));
    QFont detailFont = painter.font();
    detailFont.setPointSizeF(std::max(7.0, detailFont.pointSizeF() - 2.0));
    const QFontMetrics symbolMetrics(symbolFont);
    const QFontMetrics detailMetrics(detailFont);
    const QColor border = themed(light, "#15282c", "#d8e5f2");

    // Tile i shows entry i, and tileRects grows in the same order, keeping double-click indexes
    // aligned with entries.
    const QList<QRectF> tiles = mosaicTileRects(QSizeF(size()), static_cast<int>(entries.size()));
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        const QRectF &tile = tiles.at(i);
        const MoverEntry &entry = entries.at(i);
        tileRects.append(tile);
        // A change that is not finite has neither a colour nor a text: the tile stays an outline.
        const bool known = std::isfinite(entry.changePct);
        // An outline tile shows the mosaic's own background under its symbol. Pale text sits at about
        // 2.6:1 on the brightest greens, which take it darker.
        const QColor under = known ? mosaicTileColor(entry.changePct) : themed(light, "#080d0f", "#ffffff");
        if (known)
            painter.fillRect(tile, under);
        painter.setPen(border);
        painter.drawRect(tile);

        // The width left after the 5-pixel insets on each side, used for eliding.
        const int textWidth = static_cast<int>(tile.width() - 10.0);
        painter.setFont(symbolFont);
        // Dark text is the base colour only for an outline tile in the light theme; every other
        // tile starts from pale text. The chosen colour is passed through readableTextColour
        // against what lies under it.
        painter.setPen(readableTextColour(themed(light && !known, "#f1f7f5", "#1a1a1a"), under));
        painter.drawText(tile.adjusted(5, 3, -5, -3), Qt::AlignLeft | Qt::AlignTop,
                         symbolMetrics.elidedText(entry.symbol, Qt::ElideRight, textWidth));
        if (!known)
            continue;

        painter.setFont(detailFont);
        painter.setPen(readableTextColour(
            QColor(entry.changePct >= 0.0 ? QStringLiteral("#caffdf") : QStringLiteral("#ffd2d2")), under));
        painter.drawText(tile.adjusted(5, 2, -5, -2), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("%1%").arg(QString::number(entry.changePct, 'f', 2)));
        // The price and volume line is drawn only when the tile is at least 42 pixels high.
        if (tile.height() >= 42.0) {
            painter.setPen(readableTextColour(QColor(QStringLiteral("#d8e6e3")), under));
            const QString detail =
                QStringLiteral("%1  Vol %2").arg(formatPrice(entry.price), formatCompactNumber(entry.volume));
            painter.drawText(tile.adjusted(5, 2, -5, -3), Qt::AlignLeft | Qt::AlignBottom,
                             detailMetrics.elidedText(detail, Qt::ElideRight, textWidth));
        }
    }
}
