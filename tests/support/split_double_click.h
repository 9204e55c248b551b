#pragma once

#include <QAbstractItemView>
#include <QTest>
#include <QWidget>
#include <QWindow>

// A double click on a cell of an item view in two halves, so that a test can let the window refresh the
// view between them, as a quote does while the user double-clicks. The clicks go in where the platform
// delivers them (the window), so Qt itself pairs them as it pairs a user's: of the second click the view
// gets the double-click event and the release, not the press, and it emits its double click only when
// the cell under that event is the very one the first press hit. The mouse stays where the first click
// put it, whatever the refresh does to the rows.
//
// The view's window must be shown and exposed.
class SplitDoubleClick
{
public:
    SplitDoubleClick(QAbstractItemView *view, const QModelIndex &index)
        : m_view(view), m_spot(view->visualRect(index).center())
    {
        // Far enough after every click sent before that the first press pairs with none of them.
        m_time = QTest::lastMouseTimestamp + 10 * QTest::mouseDoubleClickInterval;
    }

    // Press and release.
    void firstClick()
    {
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
    }

    // Press (which Qt turns into the double click) and release, a moment after the first.
    void secondClick()
    {
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        // The clicks that follow in the test are no part of this one.
        QTest::lastMouseTimestamp = m_time + 10 * QTest::mouseDoubleClickInterval;
    }

private:
    void send(QEvent::Type type, Qt::MouseButtons buttons)
    {
        QWidget *viewport = m_view->viewport();
        QWindow *window = viewport->window()->windowHandle();
        const QPointF global = viewport->mapToGlobal(QPointF(m_spot));
        ++m_time; // one millisecond apart: the pairing reads these times, never the clock
        qt_handleMouseEvent(window, window->mapFromGlobal(global), global, buttons, Qt::LeftButton, type,
                            Qt::NoModifier, m_time);
    }

    QAbstractItemView *m_view;
    QPoint m_spot;
    int m_time;
};
