#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QSize>
#include <QStringList>
#include <QTextItem>
#include <QWidget>

// The texts a widget paints, in the order it paints them: a paint device whose engine keeps every
// text item and draws nothing. Comparing texts instead of pixels keeps a test independent of the
// machine's fonts. A text of several lines arrives as one item per line.
class PaintedTexts : public QPaintDevice
{
public:
    explicit PaintedTexts(const QSize &size) : size(size) {}

    QPaintEngine *paintEngine() const override { return &engine; }

    // One text as painted: where its line lies in the widget, whether the painter's clip cut it (a text
    // laid out wider than the box it was given is clipped to that box), and its colour.
    struct Item
    {
        QString text;
        QRectF rect;
        bool cut = false;
        QColor colour; // the painter's pen
    };

    QStringList texts() const
    {
        QStringList out;
        for (const Item &item : engine.items)
            out << item.text;
        return out;
    }
    QList<Item> items() const { return engine.items; }

    // What `widget` paints at its current size.
    static QStringList of(QWidget &widget)
    {
        PaintedTexts device(widget.size());
        widget.render(&device);
        return device.texts();
    }
    static QList<Item> itemsOf(QWidget &widget)
    {
        PaintedTexts device(widget.size());
        widget.render(&device);
        return device.items();
    }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return size.width();
        case PdmHeight:
            return size.height();
        case PdmWidthMM:
            return size.width() * 254 / 960;
        case PdmHeightMM:
            return size.height() * 254 / 960;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    // Claims every feature, so that the painter hands text to it instead of emulating it as paths.
    struct Engine : QPaintEngine
    {
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        // The base class draws shapes through each other; with nothing drawn they end here.
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
        // The engine transforms nothing itself, so the position and the painter's clip are both in the
        // painter's coordinates: the widget's, when nothing is translated.
        void drawTextItem(const QPointF &position, const QTextItem &item) override
        {
            const QRectF rect(position.x(), position.y() - item.ascent(), item.width(),
                              item.ascent() + item.descent());
            bool cut = false;
            if (const QPainter *p = painter(); p && p->hasClipping()) {
                const QRectF clip = p->clipBoundingRect();
                cut = rect.left() < clip.left() - 0.5 || rect.right() > clip.right() + 0.5;
            }
            items << Item{item.text(), rect, cut, painter() ? painter()->pen().color() : QColor()};
        }
        Type type() const override { return User; }
        QList<Item> items;
    };

    QSize size;
    mutable Engine engine;
};
