#include "shell/keyboard_reach.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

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

bool isRowJumpKey(QKeyCombination key)
{
    const Qt::KeyboardModifiers modifiers = key.keyboardModifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier && modifiers != Qt::ControlModifier)
        return false;
    switch (key.key()) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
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

class RowJumpKeys : public QObject
{
public:
    explicit RowJumpKeys(QTableView *view) : QObject(view), m_watched(view), m_view(view) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A plain comparison, for the same reason as the row menu keys' filter.
        if (watched != m_watched || event->type() != QEvent::KeyPress)
            return false;
        const auto *press = static_cast<QKeyEvent *>(event);
        if (!isRowJumpKey(press->keyCombination()) || !m_view->hasFocus() || !m_view->model())
            return false;
        const int row = targetRow(press->key());
        const int column = currentOrFirstColumn();
        if (row < 0 || column < 0)
            return true;
        const QModelIndex target = m_view->model()->index(row, column, m_view->rootIndex());
        QItemSelectionModel::SelectionFlags how = QItemSelectionModel::NoUpdate;
        if (m_view->selectionMode() != QAbstractItemView::NoSelection) {
            how = QItemSelectionModel::ClearAndSelect;
            if (m_view->selectionBehavior() == QAbstractItemView::SelectRows)
                how |= QItemSelectionModel::Rows;
        }
        QScrollBar *sideways = m_view->horizontalScrollBar();
        const int across = sideways->value();
        m_view->selectionModel()->setCurrentIndex(target, how);
        m_view->scrollTo(target);
        sideways->setValue(across);
        return true;
    }

private:
    // The row a press moves to, in the order shown, skipping hidden rows; -1 for an empty table.
    int targetRow(int key) const
    {
        const QHeaderView *rows = m_view->verticalHeader();
        const int count = m_view->model()->rowCount(m_view->rootIndex());
        const auto shownFrom = [&](int visual, int step) {
            for (; visual >= 0 && visual < count; visual += step) {
                const int logical = rows->logicalIndex(visual);
                if (!m_view->isRowHidden(logical))
                    return logical;
            }
            return -1;
        };
        const int first = shownFrom(0, 1);
        const int last = shownFrom(count - 1, -1);
        const QModelIndex current = m_view->currentIndex();
        if (key == Qt::Key_Home)
            return first;
        if (key == Qt::Key_End)
            return last;
        if (!current.isValid())
            return first;
        // A page as the view's own keys measure it: the row a viewport's height away from the current
        // one's far edge, or the end when none lies there.
        const QRect at = m_view->visualRect(current);
        const int height = m_view->viewport()->height();
        if (key == Qt::Key_PageDown) {
            const int row = m_view->rowAt(at.top() + height);
            return row >= 0 ? row : last;
        }
        const int row = m_view->rowAt(at.bottom() - height);
        return row >= 0 ? row : first;
    }

    int currentOrFirstColumn() const
    {
        const QModelIndex current = m_view->currentIndex();
        if (current.isValid() && !m_view->isColumnHidden(current.column()))
            return current.column();
        const QHeaderView *columns = m_view->horizontalHeader();
        for (int visual = 0; visual < columns->count(); ++visual) {
            const int logical = columns->logicalIndex(visual);
            if (!m_view->isColumnHidden(logical))
                return logical;
        }
        return -1;
    }

    const QObject *m_watched;
    QTableView *m_view;
};

bool takesTypedText(const QWidget *widget)
{
    for (const QWidget *up = widget; up; up = up->parentWidget())
        if (qobject_cast<const QKeySequenceEdit *>(up))
            return false;
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget))
        return true;
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    // A box's suggestion list holds the keys while it is open and hands the typed ones to the box
    // directly, past any filter on the box.
    return widget->isWindow() && widget->windowType() == Qt::Popup &&
           qobject_cast<const QAbstractItemView *>(widget) && widget->focusProxy() &&
           takesTypedText(widget->focusProxy());
}

// A list box that cannot be typed in picks the next entry that starts with a letter pressed on it (its
// own search takes any text, modifiers or not), so Alt with a letter would change it behind the user's back.
bool picksEntriesByLetter(const QWidget *widget)
{
    const auto *combo = qobject_cast<const QComboBox *>(widget);
    return combo && !combo->isEditable();
}

class AltLetters : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto *press = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = press->modifiers();
        // Ctrl+Alt is AltGr on some systems, which types the characters a keyboard puts there.
        if (!(modifiers & Qt::AltModifier) || (modifiers & (Qt::ControlModifier | Qt::MetaModifier)))
            return false;
        const QString text = press->text();
        if (text.isEmpty() || !text.at(0).isPrint())
            return false;
        const auto *widget = static_cast<QWidget *>(watched);
        return takesTypedText(widget) || picksEntriesByLetter(widget);
    }
};

} // namespace

void letRowKeysMoveTheSelection(QWidget *root)
{
    if (!root)
        return;
    QList<QTableView *> tables = root->findChildren<QTableView *>();
    if (auto *table = qobject_cast<QTableView *>(root))
        tables.prepend(table);
    for (QTableView *table : std::as_const(tables)) {
        // Found by name, as the current-row keeper is: applied twice, a press would move two pages.
        if (table->findChild<QObject *>(QStringLiteral("rowJumpKeys"), Qt::FindDirectChildrenOnly))
            continue;
        auto *keys = new RowJumpKeys(table);
        keys->setObjectName(QStringLiteral("rowJumpKeys"));
        table->installEventFilter(keys);
    }
}

void keepAltLettersOutOfBoxes(QObject *owner)
{
    if (owner && qApp)
        qApp->installEventFilter(new AltLetters(owner));
}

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
