#include "shell/message_bar.h"

#include <QChildEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSizeGrip>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace {
// The widgets that stand beside a passing message: Qt hides the others while one shows. The size grip
// keeps its own corner, which the message area leaves out anyway.
QList<QWidget *> lastingWidgets(const QStatusBar *bar)
{
    QList<QWidget *> lasting;
    for (QWidget *child : bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible() && !child->isWindow() && !qobject_cast<QSizeGrip *>(child))
            lasting << child;
    }
    return lasting;
}
} // namespace

MessageBar::MessageBar(QWidget *parent) : QStatusBar(parent) {}

QRect MessageBar::messageArea() const
{
    // Qt's own margins; then a gap of two blanks before the first lasting widget, so the two never read
    // as one text.
    const int left = 6;
    int right = width() - 12;
    const int gap = fontMetrics().horizontalAdvance(QStringLiteral("  "));
    for (const QWidget *widget : lastingWidgets(this))
        right = std::min(right, widget->x() - gap);
    return QRect(left, 0, std::max(right - left, 0), height());
}

QString MessageBar::shownMessage() const
{
    return fontMetrics().elidedText(currentMessage(), Qt::ElideRight, messageArea().width());
}

void MessageBar::paintEvent(QPaintEvent *event)
{
    if (currentMessage().isEmpty()) {
        QStatusBar::paintEvent(event);
        return;
    }
    // As Qt paints the bar with a message, but the message's own text.
    QPainter painter(this);
    QStyleOption panel;
    panel.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &panel, &painter, this);
    for (QWidget *widget : lastingWidgets(this)) {
        const QRect frame = widget->geometry().adjusted(-2, -1, 2, 1);
        if (!event->rect().intersects(frame))
            continue;
        QStyleOption item(0);
        item.rect = frame;
        item.palette = palette();
        item.state = QStyle::State_None;
        style()->drawPrimitive(QStyle::PE_FrameStatusBarItem, &item, &painter, widget);
    }
    painter.setPen(palette().windowText().color());
    painter.drawText(messageArea(), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, shownMessage());
}

void MessageBar::holdToHalf(QWidget *widget) const
{
    if (widget && !widget->isWindow() && !qobject_cast<QSizeGrip *>(widget))
        widget->setMaximumWidth(std::max(width() / 2, 1));
}

void MessageBar::resizeEvent(QResizeEvent *event)
{
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        holdToHalf(child);
    QStatusBar::resizeEvent(event);
}

void MessageBar::childEvent(QChildEvent *event)
{
    QStatusBar::childEvent(event);
    if (event->polished() && event->child()->isWidgetType())
        holdToHalf(static_cast<QWidget *>(event->child()));
}

BarLabel::BarLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

QSize BarLabel::minimumSizeHint() const
{
    // Room for a few letters and the "…": the message beside it gives way first, as the layout gives
    // the label its whole width while there is room.
    QSize least = QLabel::minimumSizeHint();
    const QMargins margins = contentsMargins();
    least.setWidth(std::min(least.width(), fontMetrics().horizontalAdvance(QStringLiteral("Não…")) +
                                               margins.left() + margins.right() + 2 * margin()));
    return least;
}

QString BarLabel::shownText() const
{
    const int room = contentsRect().width() - 2 * margin() - indent() * (indent() > 0 ? 1 : 0);
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(room, 0));
}

void BarLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, area, int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(),
                          shownText(), foregroundRole());
}
