/*
 * Draws the brand logo at the density of the screen its window is on, and draws it again when that
 * density changes. brandLogoPixmap scales the resource to device pixels and tags the result with
 * the ratio. BrandLogo fits itself at construction and on show, screen change or density change,
 * rescaling only when the density differs.
 */
#include "shell/brand_logo.h"

#include "app/app_identity.h"

#include <QEvent>
#include <QtGlobal>

QPixmap brandLogoPixmap(qreal devicePixelRatio)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // At ratio 1.5, the side is qRound(34 × 1.5) = 51 device pixels.
    const int side = qRound(kBrandLogoSide * ratio);
    QPixmap logo = QPixmap(QString::fromLatin1(kWindowIconResource))
                       .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    logo.setDevicePixelRatio(ratio);
    return logo;
}

BrandLogo::BrandLogo(QWidget *parent) : QLabel(parent)
{
    fitToScreen();
}

bool BrandLogo::event(QEvent *event)
{
    switch (event->type()) {
    // A window is placed on its screen only when it is first shown, and moves to another one later.
    case QEvent::Show:
    case QEvent::ScreenChangeInternal:
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    case QEvent::DevicePixelRatioChange:
#endif
        fitToScreen();
        break;
    default:
        break;
    }
    return QLabel::event(event);
}

void BrandLogo::fitToScreen()
{
    const qreal ratio = devicePixelRatioF();
    // A logo already drawn for this density is kept, so a repeated Show scales nothing.
    if (!pixmap().isNull() && qFuzzyCompare(pixmap().devicePixelRatio(), ratio))
        return;
    setPixmap(brandLogoPixmap(ratio));
}
