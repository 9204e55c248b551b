#pragma once

#include <QPoint>
#include <QSplitter>
#include <QTest>

// The user drags a splitter's handle by the given distance, in a few steps.
inline void dragSplitterHandle(QSplitter *splitter, int index, const QPoint &distance)
{
    QWidget *handle = splitter->handle(index);
    const QPoint start = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(handle, start + distance * step / 4);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, start + distance);
}
