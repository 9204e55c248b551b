#include "shell/keyboard_reach.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>

void letTabLeaveViews(QWidget *root)
{
    if (!root)
        return;
    if (auto *view = qobject_cast<QAbstractItemView *>(root))
        view->setTabKeyNavigation(false);
    const QList<QAbstractItemView *> views = root->findChildren<QAbstractItemView *>();
    for (QAbstractItemView *view : views)
        view->setTabKeyNavigation(false);
}

void letTabReachEveryButton(QWidget *root)
{
    if (!root)
        return;
    const QList<QDialogButtonBox *> boxes = root->findChildren<QDialogButtonBox *>();
    for (QDialogButtonBox *box : boxes) {
        if (box->focusProxy() && box->isAncestorOf(box->focusProxy()))
            box->setFocusProxy(nullptr);
    }
}

bool isRowMenuKey(QKeyCombination key)
{
    // The keypad flag says nothing about the key itself.
    const Qt::KeyboardModifiers modifiers = key.keyboardModifiers() & ~Qt::KeypadModifier;
    if (key.key() == Qt::Key_Menu)
        return modifiers == Qt::NoModifier;
    return key.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier;
}

bool isRowActivationKey(QKeyCombination key)
{
    const Qt::KeyboardModifiers modifiers = key.keyboardModifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

std::optional<QPoint> rowMenuPoint(QAbstractItemView *view)
{
    if (!view || !view->model())
        return std::nullopt;
    const QModelIndex current = view->currentIndex();
    if (!current.isValid()) {
        if (view->model()->rowCount(view->rootIndex()) > 0)
            return std::nullopt;
        return QPoint(0, 0);
    }
    view->scrollTo(current);
    const QRect cell = view->visualRect(current);
    // A cell wider or taller than the viewport (or scrolled sideways out of it) is met where it shows.
    const QRect shown = cell.intersected(view->viewport()->rect());
    return shown.isEmpty() ? cell.center() : shown.center();
}

namespace {

class RowMenuKeys : public QObject
{
public:
    explicit RowMenuKeys(QAbstractItemView *view) : QObject(view), m_watched(view), m_view(view) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Compared as a plain object: the view's own destructor sends it events (its focus leaving) once
        // it is no longer a view, and a view pointer to it would then be a cast to what it no longer is.
        if (watched != m_watched)
            return false;
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // A window shortcut on the same key must not take it from the table that has the focus.
            if (isRowMenuKey(static_cast<QKeyEvent *>(event)->keyCombination())) {
                event->accept();
                return true;
            }
            return false;
        case QEvent::KeyPress:
            if (!isRowMenuKey(static_cast<QKeyEvent *>(event)->keyCombination()))
                return false;
            open();
            return true;
        case QEvent::ContextMenu:
            // The Menu key arrives this way on some platforms, at a point that need not be the current
            // row's (or at the pointer's).
            if (static_cast<QContextMenuEvent *>(event)->reason() != QContextMenuEvent::Keyboard)
                return false;
            open();
            return true;
        default:
            return false;
        }
    }

private:
    void open()
    {
        // A platform that sends both the key and a menu request for one press must not stack two menus.
        if (m_opening)
            return;
        const std::optional<QPoint> point = rowMenuPoint(m_view);
        if (!point)
            return;
        m_opening = true;
        const QPointer<RowMenuKeys> alive(this);
        Q_EMIT m_view->customContextMenuRequested(*point);
        if (alive)
            m_opening = false;
    }

    const QObject *m_watched;
    // The filter is the view's child, so it never outlives the view.
    QAbstractItemView *m_view;
    bool m_opening = false;
};

class RowEnterKey : public QObject
{
public:
    explicit RowEnterKey(QAbstractItemView *view) : QObject(view), m_watched(view), m_view(view) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A plain comparison, for the same reason as the row menu keys' filter.
        if (watched != m_watched || event->type() != QEvent::KeyPress)
            return false;
        if (!isRowActivationKey(static_cast<QKeyEvent *>(event)->keyCombination()))
            return false;
        // A cell editor holds the focus itself, so its Enter (which ends the edit) never comes here.
        if (!m_view->hasFocus())
            return false;
        const QModelIndex current = m_view->currentIndex();
        if (!current.isValid())
            return false;
        // The view's own Enter would send `activated`, which nothing here listens to; the row's
        // double-click handlers are what the user means.
        Q_EMIT m_view->doubleClicked(current);
        return true;
    }

private:
    const QObject *m_watched;
    QAbstractItemView *m_view;
};

} // namespace

void actOnRowWithEnter(QAbstractItemView *view)
{
    if (!view)
        return;
    view->installEventFilter(new RowEnterKey(view));
}

void openRowMenuFromKeyboard(QAbstractItemView *view)
{
    if (!view)
        return;
    view->installEventFilter(new RowMenuKeys(view));
}

void chainTabOrder(const QList<QWidget *> &order)
{
    QWidget *previous = nullptr;
    for (QWidget *widget : order) {
        if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
            // The tab widget hands the focus to its bar from its own place in the chain, which lies
            // after its pages: Tab from the last control of a page went back up to the bar, a loop it
            // never left. Placing the tab widget instead moves the controls of pages made after it
            // along with it, and Qt 6.4 splits the chain in two when two of them are then ordered. The
            // bar is placed on its own and the tab widget left out of the chain.
            tabs->setFocusProxy(nullptr);
            tabs->setFocusPolicy(Qt::NoFocus);
            widget = tabs->tabBar();
        }
        // Qt refuses to chain a widget that takes no focus, which would cut the chain in two there.
        if (!widget || widget->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}
