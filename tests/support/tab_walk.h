#pragma once

#include <QApplication>
#include <QList>
#include <QRect>
#include <QStringList>
#include <QTest>
#include <QWidget>

// Walking a window's focus chain with the keyboard, as a user does, and reading where it went.
namespace TabWalk {

// The control a focus widget belongs to: the inner line edit of a spin box, a key editor or a tab
// widget's bar stands for the box around it, whichever of the two names the other its focus proxy.
inline QWidget *controlOf(QWidget *widget)
{
    while (widget) {
        QWidget *parent = widget->parentWidget();
        if (parent && parent->focusProxy() == widget)
            widget = parent;
        else if (widget->focusProxy() && widget->focusProxy()->isAncestorOf(widget))
            widget = widget->focusProxy();
        else
            break;
    }
    return widget;
}

// Every control below `root` that Tab should reach: shown, enabled and taking focus from Tab.
inline QList<QWidget *> reachableControls(QWidget *root)
{
    QList<QWidget *> out;
    const QList<QWidget *> widgets = root->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (widget->window() != root->window() || !widget->isVisible() || !widget->isEnabled() ||
            !(widget->focusPolicy() & Qt::TabFocus))
            continue;
        QWidget *control = controlOf(widget);
        if (!out.contains(control))
            out << control;
    }
    return out;
}

// Presses Tab (or Shift+Tab) on the focus widget until the focus comes back to `start` or `limit`
// presses have been made, and lists the controls met in order, `start` first.
inline QList<QWidget *> walk(QWidget *start, bool forward, int limit = 200)
{
    QList<QWidget *> met;
    start->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    if (!QTest::qWaitFor([start]() { return controlOf(QApplication::focusWidget()) == start; }))
        return met;
    met << start;
    for (int press = 0; press < limit; ++press) {
        QWidget *focus = QApplication::focusWidget();
        if (!focus)
            break;
        QTest::keyClick(focus, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                        forward ? Qt::NoModifier : Qt::ShiftModifier);
        QWidget *next = controlOf(QApplication::focusWidget());
        if (next == start || !next)
            break;
        met << next;
    }
    return met;
}

inline QRect globalRect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// True when `later` is seen before `earlier` when reading the screen: wholly above it, or on the same
// line (their heights overlap) and to its left.
inline bool readsBefore(const QWidget *later, const QWidget *earlier)
{
    const QRect a = globalRect(later);
    const QRect b = globalRect(earlier);
    if (a.bottom() < b.top())
        return true;
    if (b.bottom() < a.top())
        return false;
    return a.left() < b.left();
}

inline QString nameOf(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("<none>");
    const QString name = widget->objectName();
    return QString::fromLatin1(widget->metaObject()->className()) +
           (name.isEmpty() ? QString() : QLatin1Char('#') + name) +
           QStringLiteral("@%1,%2").arg(globalRect(widget).x()).arg(globalRect(widget).y());
}

inline QStringList names(const QList<QWidget *> &widgets)
{
    QStringList out;
    for (const QWidget *widget : widgets)
        out << nameOf(widget);
    return out;
}

// The pairs of neighbours in `chain` that the screen reads the other way round, as text; empty when
// the chain follows the screen.
inline QStringList outOfReadingOrder(const QList<QWidget *> &chain)
{
    QStringList out;
    for (int i = 1; i < chain.size(); ++i) {
        if (readsBefore(chain.at(i), chain.at(i - 1)))
            out << nameOf(chain.at(i - 1)) + QStringLiteral(" -> ") + nameOf(chain.at(i));
    }
    return out;
}

// Controls Tab should reach that the chain misses or meets twice.
inline QStringList missedOrRepeated(const QList<QWidget *> &chain, const QList<QWidget *> &expected)
{
    QStringList out;
    for (QWidget *widget : expected) {
        const qsizetype count = chain.count(widget);
        if (count != 1)
            out << nameOf(widget) + QStringLiteral(" met %1 times").arg(count);
    }
    for (QWidget *widget : chain) {
        if (!expected.contains(widget))
            out << nameOf(widget) + QStringLiteral(" is not a reachable control");
    }
    return out;
}

} // namespace TabWalk
