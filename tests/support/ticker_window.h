#pragma once

#include "shell/main_window.h"
#include "tests/support/fake_websocket_server.h"
#include "tests/support/loopback_services.h"
#include "tests/support/temp_home.h"

#include <QDateTime>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <functional>

// Waits until the candle history the window has asked for is answered and taken in. The data start asks
// it for every coin, and the loopback refuses it: the coin's row reads "kline error" until its next
// price. Landing between two steps a test compares, that answer would be a change the test did not
// make, and where it lands depends on the machine's speed.
inline bool waitForCandleHistory(const MainWindow &window)
{
    return QTest::qWaitFor([&window]() { return window.klineReplies.isEmpty(); }, 20000);
}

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
        return streams.waitForClients(1) && waitForCandleHistory(window);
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
