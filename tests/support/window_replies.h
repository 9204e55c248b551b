#pragma once

#include "shell/main_window.h"

#include <QNetworkReply>
#include <QTest>

#include <algorithm>

// The window's requests whose answer has not come in yet. A reply's handler runs as it finishes, so
// once none is left every answer has been taken in.
inline int unfinishedReplies(const MainWindow &window)
{
    const auto replies = window.networkManager.findChildren<QNetworkReply *>();
    return int(std::count_if(replies.cbegin(), replies.cend(),
                             [](const QNetworkReply *reply) { return !reply->isFinished(); }));
}

// Waits until every request the window has sent is answered and taken in: what the answers write (a
// row's status, a console line, a table refilled) then lies behind the test instead of landing between
// two steps it compares, wherever the machine's speed would have put it. False when some never is.
inline bool waitForWindowReplies(const MainWindow &window, int timeoutMs = 20000)
{
    return QTest::qWaitFor([&window]() { return unfinishedReplies(window) == 0; }, timeoutMs);
}
