#pragma once

#include <QCoreApplication>
#include <QLayout>
#include <QMainWindow>
#include <QPoint>
#include <QSplitter>
#include <QTest>

// The user drags a splitter's handle by the given distance, in a few steps. The pointer's positions are
// taken against the splitter, which stays still: the handle follows the pointer, so a position against
// the handle would add each step's distance to the steps before it.
inline void dragSplitterHandle(QSplitter *splitter, int index, const QPoint &distance)
{
    QWidget *handle = splitter->handle(index);
    const QPoint start = handle->mapTo(splitter, handle->rect().center());
    QTest::mousePress(handle, Qt::LeftButton, {}, handle->mapFrom(splitter, start));
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(handle, handle->mapFrom(splitter, start + distance * step / 4));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFrom(splitter, start + distance));
}

// A splitter's sizes once the window is laid out: a few passes, as one layout can post another.
inline QList<int> laidOutSizes(QMainWindow &window, const QSplitter *splitter)
{
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        window.centralWidget()->layout()->activate();
    }
    return splitter->sizes();
}
