/*
 * Places, edits, moves, hit-tests and stores the chart's horizontal, vertical and trend drawings.
 * New lines come from a click (horizontal, vertical) or a drag (trend), then pass through modal
 * dialogs before being appended to drawings. Every path that opens a dialog or menu first captures
 * drawingsGeneration and a QPointer to the chart, because the nested event loop can load another
 * list or destroy the widget. Afterwards it writes only if both still hold. Changes are reported
 * through emitStatus and emitChanged, and loadDrawings replaces the whole list and bumps the
 * generation.
 */
#include "chart/price_chart.h"

#include "shell/formats.h"
#include "shell/price_box.h"
#include "shell/themes.h"

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {
// Upper bound for every price the drawing dialogs accept; the suggested value is clamped into
// [kMinDrawingPrice, kMaxDrawingPrice] before a dialog shows it.
constexpr double kMaxDrawingPrice = 1e9;
// Eight decimals, the finest tick the crypto venues quote, so that a line can sit on a price below a cent.
constexpr double kMinDrawingPrice = 0.00000001;
// Decimals shown in the price boxes, matching kMinDrawingPrice's step in the eighth place.
constexpr int kDrawingPriceDecimals = 8;
// Pointer distance in pixels below which drawingAt counts a drawing as hit.
constexpr double kHitDistance = 7.0;
// A trend drag shorter than this straight-line pixel distance adds no line: a drag of (5, 6) px
// measures about 7.8 and is dropped.
constexpr double kMinTrendDrag = 8.0;

// The series' last close, which tells how a price typed with one separator and three digits after it
// is meant; 0 when there is no series.
double lastClose(const CandleList &candles)
{
    return candles.isEmpty() ? 0.0 : candles.last().close;
}
} // namespace

// Horizontal and Vertical have their own flags; every other type, Trend included, follows
// showTrend.
bool PriceChart::isDrawingTypeVisible(int type) const
{
    if (type == DrawingType::Horizontal)
        return showHLine;
    if (type == DrawingType::Vertical)
        return showVLine;
    return showTrend;
}

// Without candles the price passes through unchanged; otherwise the index is clamped to the
// series, so an index of -3 snaps against candle 0 and one past the end against the last candle.
double PriceChart::snapToOhlc(qint64 index, double price) const
{
    if (candles.isEmpty())
        return price;
    return snapPriceToCandle(candles.at(std::clamp<qint64>(index, 0, candles.size() - 1)), price);
}

double PriceChart::priceAtPoint(const QPointF &point, double low, double high) const
{
    // Price under the pointer's y within [low, high]; with the snap modifier held it is replaced
    // by a value taken from the candle under the pointer's x.
    const double price = priceAtY(plotRect(), point.y(), low, high);
    if (isSnapModifierHeld())
        return snapToOhlc(indexAtX(point.x()), price);
    // A snapped price is a candle's own, as sent; one from the pointer alone is written as the symbol's.
    return mousePrice(price, candles.isEmpty() ? 0.0 : candles.last().close);
}

QColor PriceChart::pickLineColor(const QColor &initial)
{
    return QColorDialog::getColor(initial, this, QStringLiteral("Line color"),
                                  QColorDialog::DontUseNativeDialog);
}

void PriceChart::addDrawingAt(const QPointF &point)
{
    // Only the two one-click tools add a drawing here; any other mode just repaints.
    if (drawMode != HorizontalLine && drawMode != VerticalLine) {
        update();
        return;
    }
    // No candle to take an index or a default label time from.
    if (candles.isEmpty())
        return;
    double low = 0.0;
    double high = 0.0;
    visiblePriceRange(low, high);
    const qint64 index = indexAtX(point.x());
    const double price = priceAtPoint(point, low, high);
    // Captured before the modal dialogs, whose nested event loops can load another list or destroy
    // the chart.
    const quint64 generation = drawingsGeneration;
    const QPointer<PriceChart> self(this);

    Drawing drawing;
    drawing.index1 = drawing.index2 = index;
    QString status;
    if (drawMode == HorizontalLine) {
        bool ok = false;
        const double value = askPrice(this, QStringLiteral("Horizontal line"), QStringLiteral("Price"),
                                      std::clamp(price, kMinDrawingPrice, kMaxDrawingPrice), kMinDrawingPrice,
                                      kMaxDrawingPrice, kDrawingPriceDecimals, &ok, lastClose(candles));
        // Cancelling, or the chart being destroyed while the dialog was open, adds nothing and
        // leaves the tool selected.
        if (!self || !ok)
            return;
        const QColor color = pickLineColor(colourForTheme(QColor(0xf3, 0xb2, 0x4a), lightTheme));
        if (!self || !color.isValid())
            return;
        drawing.type = DrawingType::Horizontal;
        drawing.price1 = drawing.price2 = value;
        drawing.label = formatTypedPrice(value, 4);
        drawing.color = color;
        status = QStringLiteral("Drawing added: horizontal %1").arg(formatTypedPrice(value, 4));
    } else {
        bool ok = false;
        const QString label =
            QInputDialog::getText(this, QStringLiteral("Vertical line"), QStringLiteral("Label"),
                                  QLineEdit::Normal, timeAxisLabel(candles.at(index).time), &ok);
        if (!self || !ok)
            return;
        const QColor color = pickLineColor(colourForTheme(QColor(0xf3, 0xb2, 0x4a), lightTheme));
        if (!self || !color.isValid())
            return;
        drawing.type = DrawingType::Vertical;
        // A vertical line still stores the price under the click in both price fields.
        drawing.price1 = drawing.price2 = price;
        drawing.label = label;
        drawing.color = color;
        status = QStringLiteral("Drawing added: vertical %1").arg(label);
    }
    // Another symbol or timeframe came in while the dialogs were open: the line belongs to none of
    // the drawings shown now.
    if (generation != drawingsGeneration)
        return;
    drawings.append(drawing);
    emitStatus(status);
    // After a line is added the chart returns to select/zoom, so each placement needs the tool
    // chosen again.
    setChartTool(SelectZoom);
    emitChanged();
    update();
}

void PriceChart::setTrendPreview(const QPointF &point)
{
    // Start and end both begin at the press point; moves update the end and the release calls
    // addTrendDrawing.
    trendPreviewStart = point;
    trendPreviewEnd = point;
    trendPreviewActive = true;
    update();
}

void PriceChart::setTrendPreviewEnd(const QPointF &point)
{
    trendPreviewEnd = point;
    update();
}

void PriceChart::addTrendDrawing(const QPointF &point)
{
    // The preview is switched off first, so it stops painting whichever path follows.
    trendPreviewActive = false;
    trendPreviewEnd = point;
    const QPointF delta = point - trendPreviewStart;
    // A short drag or an empty series returns before setChartTool, so the trend tool stays active
    // for another try.
    if (std::hypot(delta.x(), delta.y()) < kMinTrendDrag || candles.isEmpty()) {
        update();
        return;
    }
    double low = 0.0;
    double high = 0.0;
    visiblePriceRange(low, high);
    Drawing drawing;
    drawing.type = DrawingType::Trend;
    // Both ends are read from pixels against the same visible price range; with the snap modifier
    // each end snaps to its own candle.
    drawing.index1 = indexAtX(trendPreviewStart.x());
    drawing.index2 = indexAtX(point.x());
    drawing.price1 = priceAtPoint(trendPreviewStart, low, high);
    drawing.price2 = priceAtPoint(point, low, high);
    drawing.label = QStringLiteral("Trend");
    const quint64 generation = drawingsGeneration;
    const QPointer<PriceChart> self(this);
    // The dialog may change label, both prices and colour; index1 and index2 stay as dragged.
    const bool accepted = showTrendLineDialog(drawing);
    if (!self)
        return;
    if (accepted && generation == drawingsGeneration) {
        drawings.append(drawing);
        emitStatus(QStringLiteral("Drawing added: trend"));
        emitChanged();
    }
    // Unlike the short-drag case, a cancelled dialog still switches back to select/zoom.
    setChartTool(SelectZoom);
    update();
}

// Edits drawing only on OK; on cancel it returns false and leaves every field as it was. The
// dialog lives on this stack frame and owns all its widgets.
bool PriceChart::showTrendLineDialog(Drawing &drawing)
{
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Trend line"));
    auto *form = new QFormLayout(&dialog);
    auto *labelEdit = new QLineEdit(drawing.label, &dialog);
    auto *startSpin = new PriceBox(&dialog);
    auto *endSpin = new PriceBox(&dialog);
    for (PriceBox *spin : {startSpin, endSpin}) {
        spin->setDecimals(kDrawingPriceDecimals);
        spin->setRange(kMinDrawingPrice, kMaxDrawingPrice);
        spin->setLastPrice(lastClose(candles));
    }
    startSpin->setValue(drawing.price1);
    endSpin->setValue(drawing.price2);
    // The colour button changes this local copy, captured by reference; it reaches drawing only
    // after acceptance.
    QColor color = drawing.color;
    auto *colorButton = new QPushButton(color.name(QColor::HexRgb), &dialog);
    form->addRow(QStringLiteral("Label"), labelEdit);
    form->addRow(QStringLiteral("Start price"), startSpin);
    form->addRow(QStringLiteral("End price"), endSpin);
    form->addRow(QStringLiteral("Color"), colorButton);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    holdOkForNumbers(buttons, {startSpin, endSpin});
    QObject::connect(colorButton, &QPushButton::clicked, &dialog, [&dialog, &color, colorButton] {
        const QColor chosen = QColorDialog::getColor(color, &dialog, QStringLiteral("Trend color"),
                                                     QColorDialog::DontUseNativeDialog);
        if (chosen.isValid()) {
            color = chosen;
            colorButton->setText(color.name(QColor::HexRgb));
        }
    });
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QString label = labelEdit->text();
    // An emptied label falls back to "Trend".
    drawing.label = label.isEmpty() ? QStringLiteral("Trend") : label;
    drawing.price1 = startSpin->value();
    drawing.price2 = endSpin->value();
    drawing.color = color;
    return true;
}

int PriceChart::drawingAt(const QPointF &point) const
{
    if (candles.isEmpty())
        return -1;
    const QRectF plot = plotRect();
    const IndexRange range = currentRange();
    const PriceRange prices = currentPriceRange();
    // Walks from the end of the list, so where drawings overlap, the one appended last (painted on
    // top) wins; hidden types cannot be hit.
    for (int i = int(drawings.size()) - 1; i >= 0; --i) {
        const Drawing &drawing = drawings.at(i);
        if (!isDrawingTypeVisible(drawing.type))
            continue;
        if (drawingDistance(drawing, point, plot, range, prices) < kHitDistance)
            return i;
    }
    return -1;
}

// Applies the pointer's movement from previous to point, not its absolute position, so a drawing
// grabbed away from its anchor keeps that offset.
void PriceChart::moveDrawing(int index, const QPointF &point, const QPointF &previous)
{
    if (index < 0 || index >= drawings.size() || candles.isEmpty())
        return;
    const QRectF plot = plotRect();
    const IndexRange range = currentRange();
    const PriceRange prices = currentPriceRange();
    // Both deltas are measured in the current view: 20 px upward on a 200 px plot spanning 100
    // price units moves the line by +10.
    const double deltaPrice = priceAtY(plot, point.y(), prices.low, prices.high) -
                              priceAtY(plot, previous.y(), prices.low, prices.high);
    const qint64 indexNow = indexAtX(point.x());
    const qint64 deltaIndex = indexNow - indexAtX(previous.x());
    const bool snap = isSnapModifierHeld();
    const qint64 lastIndex = candles.size() - 1;
    // A price the pointer moved is written as the symbol's price is, as one it placed.
    const double symbolPrice = candles.last().close;
    Drawing &drawing = drawings[index];
    if (drawing.type == DrawingType::Horizontal) {
        // A horizontal line snaps against the candle under the pointer, and its label is rewritten
        // to the new price.
        drawing.price1 = snap ? snapToOhlc(indexNow, drawing.price1 + deltaPrice)
                              : mousePrice(drawing.price1 + deltaPrice, symbolPrice);
        drawing.price2 = drawing.price1;
        drawing.label = formatTypedPrice(drawing.price1, 4);
    } else if (drawing.type == DrawingType::Vertical) {
        // A vertical line cannot be dragged out of the visible index range, while a trend's ends
        // are only kept inside the whole series.
        drawing.index1 = std::clamp(drawing.index1 + deltaIndex, range.first, range.last);
        drawing.index2 = drawing.index1;
    } else {
        drawing.price1 += deltaPrice;
        drawing.price2 += deltaPrice;
        // Each end is clamped on its own, so a trend pushed past the series edge shortens instead
        // of keeping its span.
        drawing.index1 = std::clamp<qint64>(drawing.index1 + deltaIndex, 0, lastIndex);
        drawing.index2 = std::clamp<qint64>(drawing.index2 + deltaIndex, 0, lastIndex);
        if (snap) {
            drawing.price1 = snapToOhlc(drawing.index1, drawing.price1);
            drawing.price2 = snapToOhlc(drawing.index2, drawing.price2);
        } else {
            drawing.price1 = mousePrice(drawing.price1, symbolPrice);
            drawing.price2 = mousePrice(drawing.price2, symbolPrice);
        }
    }
}

// Runs edit on a copy, since the edit may open dialogs during which drawings can be reassigned.
// The result is written back only if the chart still exists, no new list arrived and the index is
// still in range.
template <typename Edit> bool PriceChart::editDrawingCopy(int index, Edit edit)
{
    if (index < 0 || index >= drawings.size())
        return false;
    const quint64 generation = drawingsGeneration;
    const QPointer<PriceChart> self(this);
    Drawing copy = drawings.at(index);
    edit(copy);
    if (!self || generation != drawingsGeneration || index >= drawings.size())
        return false;
    drawings[index] = copy;
    return true;
}

void PriceChart::editDrawing(int index)
{
    if (index < 0 || index >= drawings.size())
        return;
    const QPointer<PriceChart> self(this);
    const bool written = editDrawingCopy(index, [this, &self](Drawing &drawing) {
        if (drawing.type == DrawingType::Horizontal || drawing.type == DrawingType::Vertical) {
            bool ok = false;
            if (drawing.type == DrawingType::Horizontal) {
                const double value =
                    askPrice(this, QStringLiteral("Edit horizontal line"), QStringLiteral("Price"),
                             std::clamp(drawing.price1, kMinDrawingPrice, kMaxDrawingPrice), kMinDrawingPrice,
                             kMaxDrawingPrice, kDrawingPriceDecimals, &ok, lastClose(candles));
                if (ok) {
                    drawing.price1 = drawing.price2 = value;
                    drawing.label = formatTypedPrice(value, 4);
                }
            } else {
                const QString text =
                    QInputDialog::getText(this, QStringLiteral("Edit vertical line"), QStringLiteral("Label"),
                                          QLineEdit::Normal, drawing.label, &ok);
                if (ok)
                    drawing.label = text;
            }
            // The first dialog may have destroyed the chart; the colour picker is then not opened.
            if (!self)
                return;
            // The colour picker follows whether or not the first dialog was accepted.
            const QColor color = pickLineColor(drawing.color);
            if (color.isValid())
                drawing.color = color;
        } else {
            // A trend's whole edit, colour included, goes through its own dialog; its return value
            // is ignored here.
            showTrendLineDialog(drawing);
        }
    });
    // An edit is reported and handed to the listener even when every dialog was cancelled: the
    // listener stores and saves what the chart holds, which is right either way. Only an edit that
    // could not be written back, because other drawings replaced the list meanwhile, is not reported.
    if (!self || !written)
        return;
    emitStatus(QStringLiteral("Drawing edited"));
    emitChanged();
}

void PriceChart::showDrawingMenu(int index, const QPoint &globalPos)
{
    if (index < 0 || index >= drawings.size())
        return;
    const QPointer<PriceChart> self(this);
    QMenu menu(this);
    QAction *editAction = menu.addAction(QStringLiteral("Edit"));
    // The Lock entry's text reflects the state when the menu opens.
    QAction *lockAction =
        menu.addAction(drawings.at(index).locked ? QStringLiteral("Unlock") : QStringLiteral("Lock"));
    QAction *removeAction = menu.addAction(QStringLiteral("Remove"));
    const quint64 generation = drawingsGeneration;
    // exec runs a nested event loop: the chart may be deleted or its list replaced before it
    // returns.
    QAction *chosen = menu.exec(globalPos);
    if (!self)
        return;
    // The menu works on the drawing it was opened for: when another list came in meanwhile, or the
    // drawing is gone, the choice has nothing left to act on.
    const bool stillThere = generation == drawingsGeneration && index < drawings.size();
    if (chosen == editAction && stillThere) {
        // editDrawing checks the index again and reports on its own.
        editDrawing(index);
    } else if (chosen == lockAction && stillThere) {
        drawings[index].locked = !drawings.at(index).locked;
        emitStatus(drawings.at(index).locked ? QStringLiteral("Drawing locked")
                                             : QStringLiteral("Drawing unlocked"));
        emitChanged();
    } else if (chosen == removeAction && stillThere) {
        drawings.removeAt(index);
        emitStatus(QStringLiteral("Drawing removed"));
        emitChanged();
    }
    // Also reached when the menu was dismissed without a choice.
    if (self)
        update();
}

QJsonArray PriceChart::drawingsToJson() const
{
    return ::drawingsToJson(drawings);
}

void PriceChart::loadDrawings(const QJsonArray &array)
{
    // Replaces the list outright. The generation bump makes any dialog or menu still open for the
    // old list discard its result; unlike clearSchemes, nothing is emitted.
    drawings = drawingsFromJson(array, nullptr);
    ++drawingsGeneration;
    endDrawingInteraction();
    update();
}
