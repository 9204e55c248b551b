#pragma once

#include "shell/main_window.h"
#include "tests/support/fake_websocket_server.h"
#include "tests/support/loopback_services.h"
#include "tests/support/temp_home.h"
#include "tests/support/window_replies.h"

#include <QDateTime>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <functional>

// A window in a private home whose coins stream from a loopback Binance ticker while the user works in
// it, every other service a loopback fake too. The watchlist is the default one (BTCUSDT and ETHUSDT
// among its rows).
struct TickerWindow
{
    LoopbackServices services;
    FakeWebSocketServer streams; // after the REST services: the stream variables point here
    TempHome home;
    MainWindow window;

    // Live prices are stamped with the time the window was built, so that ticks sent a moment apart
    // never open a new minute's bar by crossing a minute on the machine's clock: a series of two bars
    // would re-base the movers' change on the first tick's price, depending on the machine's speed.
    // A test that wants time to pass sets its own clock.
    TickerWindow()
    {
        const qint64 builtAt = QDateTime::currentSecsSinceEpoch();
        window.candleClock = [builtAt]() { return builtAt; };
    }

    // Shows the window with the main tab that holds `widget` in front, waits for the data start and
    // opens the ticker. False when any of it fails.
    bool start(QWidget *widget)
    {
        window.resize(1200, 800);
        window.show();
        for (int tab = 0; tab < window.mainTabs->count(); ++tab) {
            if (window.mainTabs->widget(tab)->isAncestorOf(widget))
                window.mainTabs->setCurrentIndex(tab);
        }
        if (!QTest::qWaitForWindowExposed(&window) || !widget->isVisible())
            return false;
        if (!QTest::qWaitFor([this]() { return window.marketDataStarted; }))
            return false;
        window.startTickerStream();
        // The data start's answers come from the loopback: a coin's candle history is refused there, and
        // its row reads "kline error" until its next price. They are let in before the test's prices.
        return streams.waitForClients(1) && waitForWindowReplies(window);
    }

    // One ticker frame: the coin's last price and 24 h change, as Binance writes them.
    void tick(const QString &symbol, const QString &last, const QString &changePercent)
    {
        streams.send(QStringLiteral(R"({"stream":"%1@ticker","data":{"s":"%2","c":"%3","P":"%4"}})")
                         .arg(symbol.toLower(), symbol, last, changePercent)
                         .toUtf8());
    }

    // One ticker frame, then the wait until `shown` (what the view under test shows of the coin) reads
    // otherwise. False when it never does.
    bool tickAndWait(const QString &symbol, const QString &last, const QString &changePercent,
                     const std::function<QString()> &shown)
    {
        const QString before = shown();
        tick(symbol, last, changePercent);
        return QTest::qWaitFor([&]() { return shown() != before; });
    }
};

// The text in `column` of the row whose first cell reads `key`, or "" while no row does.
inline QString cellOfRow(const QTableWidget *table, const QString &key, int column)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *first = table->item(row, 0);
        if (first && first->text() == key) {
            const QTableWidgetItem *cell = table->item(row, column);
            return cell ? cell->text() : QString();
        }
    }
    return QString();
}
