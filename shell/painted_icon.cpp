/*
 * Paints an icon by calling a stored drawing function, scaled from its fixed logical box into
 * whatever rectangle or pixmap is asked for. Both paint and scaledPixmap go through drawIn, which
 * maps the box onto the target. fitted caps every size at the box, shrinking it with its aspect
 * kept. Disabled and Selected icons are first painted into a pixmap so the application style can
 * alter them.
 */
#include "shell/painted_icon.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QtMath>

namespace {
class PaintedIconEngine : public QIconEngine
{
public:
    PaintedIconEngine(const QSize &box, std::function<void(QPainter &)> draw)
        : m_box(box), m_draw(std::move(draw))
    {
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return fitted(size); }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Normal and Active draw straight through the caller's painter, at that device's own
        // resolution; the other modes need a pixmap the style can tint.
        if (mode == QIcon::Normal || mode == QIcon::Active) {
            drawIn(*painter, rect);
            return;
        }
        // A painter with no device is treated as 1x.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `size` is in device pixels, `scale` the density they are for.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        const qreal ratio = scale > 0 ? scale : 1.0;
        // Example: 33x33 device pixels at scale 2 with a 16x16 box gives logical 16x16 and device
        // min(33, 32) = 32x32, so the pixmap never exceeds the size asked for.
        const QSize logical = fitted(QSize(qFloor(size.width() / ratio), qFloor(size.height() / ratio)));
        const QSize device(qMin(size.width(), qRound(logical.width() * ratio)),
                           qMin(size.height(), qRound(logical.height() * ratio)));
        if (device.isEmpty())
            return QPixmap();
        QPixmap out(device);
        out.fill(Qt::transparent);
        {
            QPainter painter(&out);
            drawIn(painter, out.rect());
        }
        // Marks the pixmap as high-density, so its logical size is device pixels divided by ratio.
        out.setDevicePixelRatio(ratio);
        if (mode == QIcon::Disabled || mode == QIcon::Selected) {
            // Dimmed or marked the way the style treats any other icon.
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            out = QApplication::style()->generatedIconPixmap(mode, out, &option);
        }
        return out;
    }

    QIconEngine *clone() const override { return new PaintedIconEngine(m_box, m_draw); }

private:
    // The box scaled down to fit `size`, never up, as a pixmap icon keeps to its pixmap.
    QSize fitted(const QSize &size) const
    {
        if (m_box.width() <= size.width() && m_box.height() <= size.height())
            return m_box;
        return m_box.scaled(size, Qt::KeepAspectRatio);
    }

    void drawIn(QPainter &painter, const QRect &rect) const
    {
        if (m_box.isEmpty() || rect.isEmpty())
            return;
        painter.save();
        painter.translate(rect.topLeft());
        // A 32x32 rect over a 16x16 box scales by 2, so draw always works in box coordinates.
        painter.scale(qreal(rect.width()) / m_box.width(), qreal(rect.height()) / m_box.height());
        m_draw(painter);
        painter.restore();
    }

    QSize m_box;
    std::function<void(QPainter &)> m_draw;
};
} // namespace

QIcon paintedIcon(const QSize &box, std::function<void(QPainter &)> draw)
{
    return QIcon(new PaintedIconEngine(box, std::move(draw)));
}
