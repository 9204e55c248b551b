/*
 * Drives a whole MainWindow against loopback REST services and a fake WebSocket server, and checks
 * the live market streams end to end. Covered are the Binance order book (REST snapshot, then
 * depth frames), the trade tape, the combined ticker stream, the iTick Level 2 book with its
 * retries, and the Finnhub and Alpha Vantage Level 1 fallbacks. Also covered are back-off after
 * drops, silence drops, language-dependent titles and shutdown. Each test builds its own
 * LiveWindow, which waits for the window's data start before the test acts. The helpers count
 * handshakes by stream suffix and build Binance and iTick depth frames.
 */
#include "tests/streams/stream_window_fixture.h"
#include "tests/support/fake_websocket_server.h"
#include "tests/support/loopback_services.h"
#include "tests/support/quote_request_log.h"
#include "tests/support/recorded_replies.h"
#include "tests/support/test_main.h"

#include "app/endpoints.h"
#include "providers/data_fetcher.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>

#include <memory>

namespace {
// Five levels a side, with best bid 100 and best ask 101. That is enough for the book to go live
// in these tests, where one level a side is not.
const QByteArray kFullDepth = R"({"bids":[["100","1"],["99","1"],["98","1"],["97","1"],["96","1"]],
                                  "asks":[["101","2"],["102","1"],["103","1"],["104","1"],["105","1"]]})";

// Handshakes other than the ticker's, which the data start opens on its own schedule.
int bookHandshakes(const FakeWebSocketServer &server)
{
    int count = 0;
    for (const auto &handshake : server.handshakes())
        count += handshake.streams.contains(QLatin1String("@ticker")) ? 0 : 1;
    return count;
}

// Counts handshakes whose combined stream list contains suffix anywhere, so "@depth" matches
// "btcusdt@depth20@100ms". A handshake carrying the suffix more than once still counts once.
int handshakesOf(const FakeWebSocketServer &server, const QString &suffix)
{
    int count = 0;
    for (const auto &handshake : server.handshakes())
        count += handshake.streams.contains(suffix) ? 1 : 0;
    return count;
}

// Reads the preset buttons in list order, which the preset tests give as raw, tight, normal, wide.
QList<bool> checkedStates(const MainWindow &window)
{
    QList<bool> out;
    for (const QPushButton *button : window.bookPresetButtons)
        out << button->isChecked();
    return out;
}

// Wraps a payload in the combined-stream envelope named for BTCUSDT's depth stream; the stream
// name is what ties the frame to a symbol.
QByteArray depthFrame(const QByteArray &data)
{
    return "{\"stream\":\"btcusdt@depth20@100ms\",\"data\":" + data + "}";
}

QByteArray itickDepth(int levels, double bestBid = 187.24)
{
    QByteArray bids;
    QByteArray asks;
    for (int i = 0; i < levels; ++i) {
        // Positions count from 1, and every level carries a volume of 100.
        bids += (i ? "," : "") + QByteArray("{\"po\":") + QByteArray::number(i + 1) +
                ",\"p\":" + QByteArray::number(bestBid - 0.01 * i) + ",\"v\":100}";
        asks += (i ? "," : "") + QByteArray("{\"po\":") + QByteArray::number(i + 1) +
                ",\"p\":" + QByteArray::number(bestBid + 0.01 + 0.01 * i) + ",\"v\":100}";
    }
    return "{\"type\":\"depth\",\"data\":{\"s\":\"AAPL\",\"b\":[" + bids + "],\"a\":[" + asks + "]}}";
}

// A coin below a cent, ten levels a side one tick (0.00000001) apart: bids from 0.00001110 down, asks
// from 0.00001111 up.
QByteArray subCentDepthFrame()
{
    QByteArray bids;
    QByteArray asks;
    for (int level = 0; level < 10; ++level) {
        const QByteArray comma = level ? "," : "";
        // Level 0 gives "0.0000" followed by 1110, that is 0.00001110. Level 9 gives 0.00001101,
        // and the asks run from 0.00001111 to 0.00001120. Each level's size is 1000000, so a side
        // sums to 10000000.
        bids += comma + "[\"0.0000" + QByteArray::number(1110 - level) + "\",\"1000000\"]";
        asks += comma + "[\"0.0000" + QByteArray::number(1111 + level) + "\",\"1000000\"]";
    }
    return "{\"stream\":\"pepeusdt@depth20@100ms\",\"data\":{\"lastUpdateId\":1,\"bids\":[" + bids +
           "],\"asks\":[" + asks + "]}}";
}

// Loopback REST and WebSocket services and a window with only the rows a test adds.
struct LiveWindow
{
    // Members are built in declaration order and destroyed in reverse, so the window inside f goes
    // before both servers.
    LoopbackServices services;
    FakeWebSocketServer streams; // after the REST services: the stream variables point here
    StreamWindow f;
    MainWindow &window = f.window;
    // Construction returns only once marketDataStarted is set. Any handshake a test counts
    // afterwards is then either the ticker the data start opened or one the test caused.
    LiveWindow()
    {
        window.quoteTransferLimitMs = 1000;
        // The data start runs 250 ms after construction and opens the ticker on its own; let it pass first.
        if (!QTest::qWaitFor([this]() { return window.marketDataStarted; }))
            qWarning("the data start did not run");
    }
};
} // namespace

// Every slot builds its own LiveWindow, so sockets, timers and back-off state start fresh in each
// test.
class TestStreams : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Selecting a Binance pair opens its depth and trade streams and asks REST for a snapshot. The
    // snapshot makes the book live first, and stream frames then replace it.
    void cryptoBookFromSnapshotThenStream()
    {
        LiveWindow live;
        live.services.server().setReply(QStringLiteral("/api/v3/depth"), FakeReply::json(kFullDepth));
        live.f.addRow(QStringLiteral("BTCUSDT"));
        live.f.select(QStringLiteral("BTCUSDT"));
        // Two clients are the depth and trade streams, on top of the ticker the data start opened.
        QVERIFY(live.streams.waitForClients(2));
        QStringList streams;
        for (const auto &handshake : live.streams.handshakes())
            streams << handshake.path + QLatin1Char('?') + handshake.streams;
        QVERIFY(streams.contains(QStringLiteral("/stream?btcusdt@depth20@100ms")));
        QVERIFY(streams.contains(QStringLiteral("/stream?btcusdt@trade")));
        QTRY_COMPARE(live.services.server().requestsFor(QStringLiteral("/api/v3/depth")).size(), 1);
        const auto rest = live.services.server().requestsFor(QStringLiteral("/api/v3/depth"));
        // One snapshot request for the selected symbol, with limit 20 to match the depth20 stream.
        QCOMPARE(rest.at(0).query, QStringLiteral("symbol=BTCUSDT&limit=20"));
        QTRY_VERIFY(live.window.bookLive);
        // The snapshot's best ask of 101 shows in the second card, with four decimals.
        QCOMPARE(live.f.cards().at(1), QStringLiteral("ASK\n101.0000"));

        // Real frames carry no "s": the stream name says whose book it is.
        live.streams.sendToStream(
            QStringLiteral("btcusdt@depth20@100ms"),
            depthFrame(R"({"bids":[["200","1"],["199","1"],["198","1"],["197","1"],["196","1"]],
                          "asks":[["201","1"],["202","1"],["203","1"],["204","1"],["205","1"]]})"));
        QTRY_COMPARE(live.f.cards().at(0), QStringLiteral("BID\n200.0000"));
        QVERIFY(live.f.bookTitle().startsWith(QStringLiteral("ORDER BOOK  BTCUSDT  ")));

        // One level a side is too thin: the book falls back to the quote snapshot and stops being
        // live.
        live.streams.sendToStream(QStringLiteral("btcusdt@depth20@100ms"),
                                  depthFrame(R"({"bids":[["200","1"]],"asks":[["201","1"]]})"));
        QTRY_COMPARE(live.f.bookTitle(),
                     QStringLiteral("QUOTE SNAPSHOT  BTCUSDT  Binance depth insufficient"));
        QVERIFY(!live.window.bookLive);
        // This frame's bids and asks are empty and its levels come only through b and a. They are
        // enough to make the book live again, at 300.
        live.streams.sendToStream(
            QStringLiteral("btcusdt@depth20@100ms"),
            depthFrame(
                R"({"bids":[],"asks":[],"b":[["300","1"],["299","1"],["298","1"],["297","1"],["296","1"]],
                          "a":[["301","1"],["302","1"],["303","1"],["304","1"],["305","1"]]})"));
        QTRY_VERIFY(live.window.bookLive);
        QCOMPARE(live.f.cards().at(0), QStringLiteral("BID\n300.0000"));
        QCOMPARE(live.window.askCaptionLabel->text(), QStringLiteral("ASK"));

        // Another symbol's frame and an upper/lower case mismatch change nothing.
        live.streams.sendToStream(
            QStringLiteral("btcusdt@depth20@100ms"),
            "{\"stream\":\"btcusdt@depth20@100ms\",\"data\":{\"s\":\"btcusdt\",\"bids\":[],"
            "\"asks\":[]}}");
        // A frame named for ethusdt's stream carries a full book; it must not reach BTCUSDT's
        // book.
        live.streams.send("{\"stream\":\"ethusdt@depth20@100ms\",\"data\":" + kFullDepth + "}");
        // A fixed wait, since nothing is expected to change and no QTRY condition could show it.
        QTest::qWait(100);
        QCOMPARE(live.f.cards().at(0), QStringLiteral("BID\n300.0000"));

        // Reselecting the connected symbol neither asks REST again nor reopens.
        const int handshakes = bookHandshakes(live.streams);
        live.window.startBookStream();
        QTest::qWait(100);
        QCOMPARE(live.services.server().requestsFor(QStringLiteral("/api/v3/depth")).size(), 1);
        // Only book handshakes are compared, so the ticker opened by the data start cannot disturb
        // the count.
        QCOMPARE(bookHandshakes(live.streams), handshakes);
    }

    // The REST snapshot is held back 600 ms while a stream frame arrives first. When the snapshot
    // lands, it must not replace the newer stream book at 200 with its own 100.
    void aLateSnapshotChangesNothing()
    {
        LiveWindow live;
        FakeReply slow = FakeReply::json(kFullDepth);
        slow.delayMs = 600;
        live.services.server().setReply(QStringLiteral("/api/v3/depth"), slow);
        live.f.addRow(QStringLiteral("BTCUSDT"));
        live.f.select(QStringLiteral("BTCUSDT"));
        QVERIFY(live.streams.waitForClients(2));
        live.streams.sendToStream(
            QStringLiteral("btcusdt@depth20@100ms"),
            depthFrame(R"({"bids":[["200","1"],["199","1"],["198","1"],["197","1"],["196","1"]],
                          "asks":[["201","1"],["202","1"],["203","1"],["204","1"],["205","1"]]})"));
        QTRY_COMPARE(live.f.cards().at(0), QStringLiteral("BID\n200.0000"));
        // Waits until the snapshot request has been seen, then well past its 600 ms delay before
        // checking.
        QVERIFY(live.services.server().waitForRequests(1));
        QTest::qWait(900);
        QCOMPARE(live.f.cards().at(0), QStringLiteral("BID\n200.0000"));
    }

    // A thin stream frame judged before the REST reply marks depth insufficient. The snapshot is
    // still free to make the book live when it comes.
    void aThinFrameLeavesRoomForAFullSnapshot()
    {
        LiveWindow live;
        live.services.server().setReply(QStringLiteral("/api/v3/depth"), FakeReply::json(kFullDepth));
        {
            // The blocker sets a step of 1.0 without the spin box emitting signals.
            const QSignalBlocker quiet(live.window.bookStepSpin);
            live.window.bookStepSpin->setValue(1.0);
        }
        live.f.addRow(QStringLiteral("BTCUSDT"));
        live.f.select(QStringLiteral("BTCUSDT"));
        // Straight after the request went out, so the thin frame is judged before any reply can be.
        live.window.onBinanceDepth(
            QString::fromLatin1(depthFrame(R"({"bids":[["200","1"]],"asks":[["201","1"]]})")));
        QCOMPARE(live.f.bookTitle(), QStringLiteral("QUOTE SNAPSHOT  BTCUSDT  Binance depth insufficient"));
        QTRY_VERIFY(live.window.bookLive);
        // The snapshot's best ask of 101 shows: the insufficient frame did not hold it back.
        QCOMPARE(live.f.cards().at(1), QStringLiteral("ASK\n101.0000"));

        // Once the stream's own "live" title is in place, a snapshot reply titles the book with the bare
        // word: the step is no part of it.
        QTRY_COMPARE(live.window.depthSocket.state(), QAbstractSocket::ConnectedState);
        // Asked for by hand, once the depth socket is connected; the selection has already made
        // its own single request.
        live.window.requestBinanceDepthSnapshot(QStringLiteral("BTCUSDT"));
        QTRY_COMPARE(live.f.bookTitle(), QStringLiteral("ORDER BOOK  BTCUSDT  snapshot"));
    }

    void aFailedConnectIsLoggedAndOurOwnCloseIsNot_data()
    {
        QTest::addColumn<bool>("refused");
        // Refused means the fake server turns connections away before the pair is selected.
        QTest::addColumn<int>("lines"); // "Order book stream disconnected" before the pair is left
        QTest::newRow("refused connect") << true << 1;
        QTest::newRow("connected stream") << false << 0;
    }

    // A connect that fails leaves the book as stale as a drop and is logged as one; leaving the pair
    // closes the stream ourselves, which is no drop, whether or not it had connected.
    void aFailedConnectIsLoggedAndOurOwnCloseIsNot()
    {
        QFETCH(bool, refused);
        QFETCH(int, lines);
        LiveWindow live;
        // Refused before the selection, so the depth socket's very first connect fails.
        if (refused)
            live.streams.refuse();
        live.f.addRow(QStringLiteral("BTCUSDT"));
        live.f.select(QStringLiteral("BTCUSDT"));
        if (refused) {
            // A failed connect arms the depth reconnect timer, as a drop does.
            QTRY_VERIFY(live.window.depthReconnectTimer.isActive());
        } else {
            QTRY_COMPARE(live.window.depthSocket.state(), QAbstractSocket::ConnectedState);
            QVERIFY(live.window.eventConsole->toPlainText().contains(
                QStringLiteral("Order book stream connected: BTCUSDT")));
        }
        // Counts matches across the whole console, so one more logged drop would show as a count
        // above lines.
        const auto dropLines = [&live]() {
            return live.window.eventConsole->toPlainText().count(
                QStringLiteral("Order book stream disconnected"));
        };
        QCOMPARE(dropLines(), lines);

        // Selecting a non-Binance pair closes the book stream on purpose. That close must neither
        // log a drop nor arm a reconnect.
        live.f.addRow(QStringLiteral("EURUSD=X"));
        live.f.select(QStringLiteral("EURUSD=X"));
        // Checked straight after the selection: leaving the pair has already stopped any pending
        // reconnect.
        QVERIFY(!live.window.depthReconnectTimer.isActive());
        // The socket reports its end as it turns unconnected, so by then any line would be written.
        QTRY_COMPARE(live.window.depthSocket.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(dropLines(), lines);
        // Checked again once the socket has settled, so the disconnect handling did not rearm the
        // timer.
        QVERIFY(!live.window.depthReconnectTimer.isActive());
    }

    void presetButtonsFollowTheSelectedPrice_data()
    {
        QTest::addColumn<QString>("preset"); // the stored choice
        QTest::addColumn<double>("step");
        QTest::addColumn<bool>("priceFirst"); // the price is in before the row is selected
        QTest::addColumn<QByteArray>("price");
        QTest::addColumn<QList<bool>>("checked"); // raw, tight, normal, wide
        // With no stored preset and a step of 0, raw is the checked button whether the price comes
        // before or after the selection.
        QTest::newRow("price after the selection")
            << "" << 0.0 << false << QByteArray("65000") << QList<bool>{true, false, false, false};
        QTest::newRow("priced row selected")
            << "" << 0.0 << true << QByteArray("65000") << QList<bool>{true, false, false, false};
        // A stored normal preset with step 50 checks the normal button once 65000 is the price.
        QTest::newRow("stored preset, price after the selection")
            << "normal" << 50.0 << false << QByteArray("65000") << QList<bool>{false, false, true, false};
        // The price's normal step is 100 now: no button matches 50, yet the choice stays.
        QTest::newRow("a price off the preset's step")
            << "normal" << 50.0 << false << QByteArray("100010") << QList<bool>{false, false, false, false};
    }

    void presetButtonsFollowTheSelectedPrice()
    {
        QFETCH(QString, preset);
        QFETCH(double, step);
        QFETCH(bool, priceFirst);
        QFETCH(QByteArray, price);
        QFETCH(QList<bool>, checked);
        LiveWindow live;
        // The stored key and the step are set directly, the step without spin box signals.
        live.window.bookPresetKey = preset;
        {
            const QSignalBlocker quiet(live.window.bookStepSpin);
            live.window.bookStepSpin->setValue(step);
        }
        live.f.addRow(QStringLiteral("BTCUSDT"));
        // Only the ticker stream is started, so the price comes as a ticker frame.
        live.window.startTickerStream();
        QVERIFY(live.streams.waitForClients(1));
        // Sends a ticker frame with c as the last price, and waits until the window records it so
        // later checks see that price.
        const auto sendPrice = [&]() {
            live.streams.sendToStream(QStringLiteral("btcusdt@ticker"),
                                      R"({"stream":"btcusdt@ticker","data":{"s":"BTCUSDT","c":")" + price +
                                          R"(","P":"1.5"}})");
            QTRY_COMPARE(live.window.lastPriceForSymbol(QStringLiteral("BTCUSDT")), price.toDouble());
        };
        if (priceFirst)
            sendPrice();
        live.f.select(QStringLiteral("BTCUSDT"));
        if (!priceFirst) {
            // Without a price only raw gives step 0; the others give the least step.
            if (step == 0.0)
                QCOMPARE(checkedStates(live.window), (QList<bool>{true, false, false, false}));
            else
                QCOMPARE(checkedStates(live.window), (QList<bool>{false, false, false, false}));
            sendPrice();
        }
        // The step and the stored key survive the price's arrival, even where no button matches
        // the step any more.
        QCOMPARE(live.window.bookStep(), step);
        QCOMPARE(checkedStates(live.window), checked);
        QCOMPARE(live.window.bookPresetKey, preset);
    }

    void presetsGatherASubCentBook_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<double>("step");
        QTest::addColumn<QString>("stepText"); // what the title ends with
        QTest::addColumn<QStringList>("bids");
        QTest::addColumn<QStringList>("asks");
        // With step 0 the book shows each frame level as it is: ten prices a side, eight decimals.
        const QStringList rawBids{"0.00001110", "0.00001109", "0.00001108", "0.00001107", "0.00001106",
                                  "0.00001105", "0.00001104", "0.00001103", "0.00001102", "0.00001101"};
        const QStringList rawAsks{"0.00001111", "0.00001112", "0.00001113", "0.00001114", "0.00001115",
                                  "0.00001116", "0.00001117", "0.00001118", "0.00001119", "0.00001120"};
        QTest::newRow("raw") << "raw" << 0.0 << "" << rawBids << rawAsks;
        // The least step keeps levels one tick apart apart.
        QTest::newRow("tight") << "tight" << 0.00000001 << "  Step 0.00000001" << rawBids << rawAsks;
        QTest::newRow("normal") << "normal" << 0.00000001 << "  Step 0.00000001" << rawBids << rawAsks;
        // A 0.00000005 step rounds bids down to a multiple of the step and asks up. So bids
        // 0.00001101 to 0.00001110 land on 0.00001110, 0.00001105 and 0.00001100, and asks
        // 0.00001111 to 0.00001120 land on 0.00001115 and 0.00001120.
        QTest::newRow("wide") << "wide" << 0.00000005 << "  Step 0.00000005"
                              << QStringList{"0.00001110", "0.00001105", "0.00001100"}
                              << QStringList{"0.00001115", "0.00001120"};
    }

    // A coin at 0.0000111: each preset button gives a step the book uses (none falls back to raw), and
    // the wide one gathers levels one tick apart into fewer rows.
    void presetsGatherASubCentBook()
    {
        QFETCH(QString, preset);
        QFETCH(double, step);
        QFETCH(QString, stepText);
        QFETCH(QStringList, bids);
        QFETCH(QStringList, asks);
        LiveWindow live;
        live.f.addRow(QStringLiteral("PEPEUSDT"));
        // A last price of 0.0000111 is in before the selection, so the presets derive their steps
        // from a sub-cent price.
        live.f.quote(QStringLiteral("PEPEUSDT"), 0.0000111, 1.5);
        live.f.select(QStringLiteral("PEPEUSDT"));
        QTRY_COMPARE(live.window.depthSocket.state(), QAbstractSocket::ConnectedState);
        // Finds the preset's button by its bookPreset property and clicks it, so the click's own
        // handlers set the step and the key.
        for (QPushButton *button : std::as_const(live.window.bookPresetButtons)) {
            if (button->property("bookPreset").toString() == preset)
                button->click();
        }
        QCOMPARE(live.window.bookStep(), step);
        QCOMPARE(live.window.bookPresetKey, preset);
        // A QDoubleSpinBox shows its special value text only at its minimum, so a number here
        // means a real step was taken.
        if (preset != QLatin1String("raw")) {
            QVERIFY(live.window.bookStep() >= 0.00000001);
            QVERIFY(live.window.bookStepSpin->text() != live.window.bookStepSpin->specialValueText());
        }
        live.streams.sendToStream(QStringLiteral("pepeusdt@depth20@100ms"), subCentDepthFrame());
        QTRY_VERIFY(live.window.bookLive);
        QCOMPARE(StreamWindow::column(live.window.bidTable, 0), bids);
        QCOMPARE(StreamWindow::column(live.window.askTable, 0), asks);
        // The last bucket holds every level's size: nothing was lost in the gathering.
        QCOMPARE(StreamWindow::column(live.window.bidTable, 2).constLast(), QStringLiteral("10000000.00000"));
        QCOMPARE(StreamWindow::column(live.window.askTable, 2).constLast(), QStringLiteral("10000000.00000"));
        // The title ends with a clock time and, for a non-raw step, the step text; for raw nothing
        // follows the time.
        const QRegularExpression title(QStringLiteral("^ORDER BOOK  PEPEUSDT  [0-9]{2}:[0-9]{2}:[0-9]{2}") +
                                       QRegularExpression::escape(stepText) + QLatin1Char('$'));
        QVERIFY2(title.match(live.f.bookTitle()).hasMatch(), qPrintable(live.f.bookTitle()));
    }

    // A host that accepts every handshake and drops at once: each stream backs off step by step instead
    // of starting over at every handshake.
    void acceptThenCloseBacksOff()
    {
        LiveWindow live;
        // A 20 ms first step with a 60 s ceiling lets each stream reach five drops quickly.
        for (StreamBackoff *backoff :
             {&live.window.tickerBackoff, &live.window.depthBackoff, &live.window.tradeBackoff})
            backoff->setTiming(20, 60000);
        // The fake server accepts every handshake and closes the connection straight after.
        live.streams.setCloseOnAccept(true);
        for (const char *symbol : {"BTCUSDT", "ETHUSDT", "SOLUSDT"})
            live.f.addRow(QString::fromLatin1(symbol));
        // Records, per symbol, the quote requests the window makes from here on.
        QuoteRequestLog asked(live.window);
        live.f.select(QStringLiteral("BTCUSDT"));
        live.window.startTickerStream();
        // Five drops each: the next delay has climbed to the fifth step (20, 40, 80, 160, 320 ms).
        const QList<QPair<QString, QTimer *>> streams = {
            {QStringLiteral("@ticker"), &live.window.tickerReconnectTimer},
            {QStringLiteral("@depth"), &live.window.depthReconnectTimer},
            {QStringLiteral("@trade"), &live.window.tradeReconnectTimer}};
        for (const auto &[suffix, timer] : streams) {
            QTRY_VERIFY2_WITH_TIMEOUT(handshakesOf(live.streams, suffix) >= 5, qPrintable(suffix), 10000);
            // streamReconnectDelayMs(4, 20) is the fifth step from a 20 ms base. A delay that went
            // back to its first step on every accepted handshake would never reach it.
            QTRY_VERIFY2_WITH_TIMEOUT(timer->interval() >= streamReconnectDelayMs(4, 20), qPrintable(suffix),
                                      10000);
        }
        // Every ticker drop got through its handshake, yet no drop refreshed the rows twice.
        const int tickerDrops = handshakesOf(live.streams, QStringLiteral("@ticker"));
        // Each ticker drop triggers at most one quote request per row, and the drops together
        // trigger at least one.
        for (const char *symbol : {"BTCUSDT", "ETHUSDT", "SOLUSDT"}) {
            QVERIFY(asked.count(QString::fromLatin1(symbol)) >= 1);
            QVERIFY(asked.count(QString::fromLatin1(symbol)) <= tickerDrops);
        }
    }

    // A poll that reopens the ticker stream inside a back-off step refreshes the rows itself. The
    // drop that follows in the same step adds no second refresh, and it doubles the delay.
    void aDropRefreshesOncePerBackoffStep()
    {
        LiveWindow live;
        // A step longer than the test: only the drops the test causes happen.
        live.window.tickerBackoff.setTiming(60000, 600000);
        live.streams.setCloseOnAccept(true);
        for (const char *symbol : {"BTCUSDT", "ETHUSDT", "SOLUSDT"})
            live.f.addRow(QString::fromLatin1(symbol));
        QuoteRequestLog asked(live.window);
        live.window.startTickerStream();
        QVERIFY(live.streams.waitForHandshakes(1));
        QTRY_VERIFY(live.window.tickerReconnectTimer.isActive());
        // The first drop refreshes BTCUSDT once over HTTP.
        QCOMPARE(asked.count(QStringLiteral("BTCUSDT")), 1);
        QVERIFY(live.window.eventConsole->toPlainText().contains(
            QStringLiteral("Binance ticker stream disconnected")));

        // The poll fetches the rows itself while the stream is down and reopens it at once; the drop
        // that follows, inside the same step, adds no second burst.
        asked.restart();
        live.window.refreshAllQuotes();
        // The poll stops the pending reconnect and opens the stream at once.
        QVERIFY(!live.window.tickerReconnectTimer.isActive());
        QVERIFY(live.streams.waitForHandshakes(2));
        QTRY_VERIFY(live.window.tickerReconnectTimer.isActive());
        for (const char *symbol : {"BTCUSDT", "ETHUSDT", "SOLUSDT"})
            QCOMPARE(asked.count(QString::fromLatin1(symbol)), 1);
        // The second drop doubles the 60000 ms first step to 120000.
        QCOMPARE(live.window.tickerReconnectTimer.interval(), 120000);
    }

    // Logging out closes the book and shows it as disconnected. The data start that follows brings
    // back the selected pair's snapshot, depth stream and tape.
    void signingOutLeavesNoFrozenLiveBook()
    {
        LiveWindow live;
        live.services.server().setReply(QStringLiteral("/api/v3/depth"), FakeReply::json(kFullDepth));
        live.f.addRow(QStringLiteral("BTCUSDT"));
        live.f.select(QStringLiteral("BTCUSDT"));
        QVERIFY(live.streams.waitForClients(2));
        QTRY_VERIFY(live.window.bookLive);
        QTRY_COMPARE(live.f.tapeTitle(), QStringLiteral("TIME & SALES  BTCUSDT  live"));
        live.streams.sendToStream(QStringLiteral("btcusdt@depth20@100ms"), depthFrame(kFullDepth));
        // A clock time in the title marks a book built from a stream frame rather than from the
        // snapshot.
        QTRY_VERIFY(live.f.bookTitle().contains(QLatin1Char(':')));
        const int depthOpens = handshakesOf(live.streams, QStringLiteral("@depth"));

        live.window.logout();
        // The disconnected title is already in place when logout returns.
        QCOMPARE(live.f.bookTitle(), QStringLiteral("ORDER BOOK  BTCUSDT  disconnected"));
        QCOMPARE(live.window.depthSocket.state(), QAbstractSocket::UnconnectedState);

        // The data start brings the selected symbol's book and tape back as a selection would.
        QTRY_COMPARE(live.services.server().requestsFor(QStringLiteral("/api/v3/depth")).size(), 2);
        // Exactly one new depth handshake: the book reopens once.
        QTRY_COMPARE(handshakesOf(live.streams, QStringLiteral("@depth")), depthOpens + 1);
        QTRY_VERIFY(live.window.bookLive);
        QVERIFY(!live.f.bookTitle().contains(QStringLiteral("disconnected")));
        QTRY_COMPARE(live.f.tapeTitle(), QStringLiteral("TIME & SALES  BTCUSDT  live"));
        live.streams.sendToStream(
            QStringLiteral("btcusdt@depth20@100ms"),
            depthFrame(R"({"bids":[["200","1"],["199","1"],["198","1"],["197","1"],["196","1"]],
                          "asks":[["201","1"],["202","1"],["203","1"],["204","1"],["205","1"]]})"));
        QTRY_COMPARE(live.f.cards().at(0), QStringLiteral("BID\n200.0000"));
    }

    void tradesDropsAndReconnects()
    {
        LiveWindow live;
        live.f.addRow(QStringLiteral("BTCUSDT"));
        live.f.select(QStringLiteral("BTCUSDT"));
        QVERIFY(live.streams.waitForClients(2));
        QTRY_COMPARE(live.f.tapeTitle(), QStringLiteral("TIME & SALES  BTCUSDT  live"));
        live.streams.sendToStream(
            QStringLiteral("btcusdt@trade"),
            R"({"stream":"btcusdt@trade","data":{"s":"BTCUSDT","p":"9302.0","q":"0.5","T":1592591955765,"m":true}})");
        QTRY_COMPARE(live.window.tapeTable->rowCount(), 1);
        QCOMPARE(live.window.tapeTable->item(0, 3)->text(), QStringLiteral("Sell"));

        // Closing every client drops the book and the tape together.
        live.streams.dropClients();
        QTRY_COMPARE(live.f.tapeTitle(), QStringLiteral("TIME & SALES  BTCUSDT  disconnected"));
        // The book may show either its disconnected title or the quote snapshot it falls back to.
        QTRY_VERIFY(live.f.bookTitle().contains(QStringLiteral("disconnected")) ||
                    live.f.bookTitle().startsWith(QStringLiteral("QUOTE SNAPSHOT")));
        // Back after the first back-off step, with no restart.
        QVERIFY(live.streams.waitForClients(2, 6000));
        QTRY_COMPARE(live.f.tapeTitle(), QStringLiteral("TIME & SALES  BTCUSDT  live"));

        // Leaving the pair is a planned close: no "disconnected", no reconnect.
        const int handshakes = bookHandshakes(live.streams);
        live.f.addRow(QStringLiteral("EURUSD=X"));
        live.f.select(QStringLiteral("EURUSD=X"));
        // 2500 ms leaves time for any reconnect a back-off step would have made.
        QTest::qWait(2500);
        QCOMPARE(live.f.tapeTitle(), QStringLiteral("QUOTE TAPE  EURUSD=X  delayed fallback"));
        QCOMPARE(live.f.bookTitle(), QStringLiteral("QUOTE SNAPSHOT  EURUSD=X  delayed"));
        // Both panes show the delayed fallback for a non-Binance pair, and no book stream was
        // reopened.
        QCOMPARE(bookHandshakes(live.streams), handshakes);
    }

    void titlesOfStreamsDownFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("from");
        QTest::newRow("English to Portuguese and back") << "en";
        QTest::newRow("Portuguese to English and back") << "pt_BR";
    }

    // The book's and the tape's streams drop and the server refuses them: the titles say so, and a change
    // of language from the menu writes both again at once, either way round, rather than at the next
    // reconnect a minute later.
    void titlesOfStreamsDownFollowTheLanguage()
    {
        QFETCH(QString, from);
        LiveWindow live;
        MainWindow &w = live.window;
        // No reconnect within the test: the titles stay those of streams that are down.
        w.depthBackoff.setTiming(60000, 600000);
        w.tradeBackoff.setTiming(60000, 600000);
        live.services.server().setReply(QStringLiteral("/api/v3/depth"), FakeReply::json(kFullDepth));
        QAction *english = w.languageEnglishAction;
        QAction *portuguese = w.languagePortugueseAction;
        (from == QLatin1String("en") ? english : portuguese)->trigger();
        // Index 0 holds the English title and index 1 the Portuguese one; first picks the starting
        // language's titles.
        const QString tapeDown[] = {QStringLiteral("TIME & SALES  DOGEUSDT  disconnected"),
                                    QString::fromUtf8("NEGÓCIOS  DOGEUSDT  desconectado")};
        const QString bookDown[] = {QStringLiteral("ORDER BOOK  DOGEUSDT  disconnected"),
                                    QStringLiteral("LIVRO DE OFERTAS  DOGEUSDT  desconectado")};
        const int first = from == QLatin1String("en") ? 0 : 1;

        live.f.addRow(QStringLiteral("DOGEUSDT"));
        live.f.select(QStringLiteral("DOGEUSDT"));
        QTRY_VERIFY(w.depthSocket.state() == QAbstractSocket::ConnectedState &&
                    w.tradeSocket.state() == QAbstractSocket::ConnectedState);
        QTRY_VERIFY(w.bookLive); // the REST snapshot
        // Refusing before dropping makes any reconnect fail as well, so both streams stay down.
        live.streams.refuse();
        live.streams.dropClients();
        QTRY_COMPARE(live.f.tapeTitle(), tapeDown[first]);
        QTRY_COMPARE(live.f.bookTitle(), bookDown[first]);

        (first == 0 ? portuguese : english)->trigger();
        // QCOMPARE rather than QTRY: the switch must rewrite both titles before trigger returns.
        QCOMPARE(live.f.tapeTitle(), tapeDown[1 - first]);
        QCOMPARE(live.f.bookTitle(), bookDown[1 - first]);
        (first == 0 ? english : portuguese)->trigger();
        QCOMPARE(live.f.tapeTitle(), tapeDown[first]);
        QCOMPARE(live.f.bookTitle(), bookDown[first]);
        // The tape stream is still down after both switches, so the language change did not
        // reconnect it.
        QCOMPARE(w.tradeSocket.state(), QAbstractSocket::UnconnectedState);
    }

    // A ticker stream whose server stops answering (it keeps the connection, sends nothing and answers no
    // ping) is dropped after the silence limit: the rows say so, HTTP takes over at once, and the stream
    // comes back with the back-off.
    void aSilentTickerIsDropped()
    {
        LiveWindow live;
        // A 600 ms silence limit, which the console message states as 1 s.
        live.window.streamSilenceLimitMs = 600;
        // A 500 ms back-off lets the stream come back within the test.
        live.window.tickerBackoff.setTiming(500, 60000);
        // The HTTP fallback's answer would overwrite the status the drop shows.
        live.services.server().setReply(QStringLiteral("/api/v3/ticker/24hr"), FakeReply::hanging());
        live.f.addRow(QStringLiteral("BTCUSDT"));
        live.window.startTickerStream();
        QVERIFY(live.streams.waitForClients(1));
        // The frame has no stream name; the data's s still finds the row.
        live.streams.send(R"({"data":{"s":"BTCUSDT","c":"9400","P":"1"}})");
        const int row = live.window.findSymbolRow(QStringLiteral("BTCUSDT"));
        QTRY_COMPARE(live.window.tableText(row, QuoteColumnStatus), QStringLiteral("realtime"));
        // Logs only the requests made after the stream was live.
        QuoteRequestLog asked(live.window);

        // The server keeps the connection but stops sending and stops answering pings.
        live.streams.silenceClients();
        QTRY_COMPARE(live.window.tableText(row, QuoteColumnStatus), QStringLiteral("ws disconnected"));
        QVERIFY(live.window.eventConsole->toPlainText().contains(
            QStringLiteral("Binance ticker stream silent for 1 s; treated as a drop")));
        // The drop itself asks for BTCUSDT's quote over HTTP.
        QTRY_VERIFY(asked.count(QStringLiteral("BTCUSDT")) >= 1);
        QVERIFY(live.streams.waitForHandshakes(2));
        live.streams.send(R"({"data":{"s":"BTCUSDT","c":"9500","P":"1"}})");
        QTRY_COMPARE(live.window.tableText(row, QuoteColumnStatus), QStringLiteral("realtime"));
        // The reopened stream's price of 9500 is applied, not only its status.
        QCOMPARE(live.window.tableText(row, QuoteColumnLast), QStringLiteral("9500.00"));
    }

    // A stream that is only quiet answers the pings, and every answer counts as heard: it stays.
    void aQuietStreamThatAnswersPingsStays()
    {
        LiveWindow live;
        live.window.streamSilenceLimitMs = 600;
        live.f.addRow(QStringLiteral("BTCUSDT"));
        live.window.startTickerStream();
        QVERIFY(live.streams.waitForClients(1));
        // Counts the pongs the window's ticker socket receives, one for each ping answered.
        int pongs = 0;
        QObject::connect(&live.window.tickerSocket, &QWebSocket::pong, &live.window, [&pongs]() { ++pongs; });
        QElapsedTimer quiet;
        quiet.start();
        // Enough pongs that the quiet has lasted well past the limit.
        QTRY_VERIFY_WITH_TIMEOUT(pongs >= 5 && quiet.elapsed() > 1200, 10000);
        QCOMPARE(live.window.tickerSocket.state(), QAbstractSocket::ConnectedState);
        // Still the first handshake: the stream was never dropped and reopened.
        QCOMPARE(live.streams.handshakes().size(), 1);
        QVERIFY(!live.window.eventConsole->toPlainText().contains(QStringLiteral("silent")));
    }

    // The book's and the tape's streams of the selected pair fall silent together: each shows the drop
    // where a drop shows and comes back.
    void silentBookAndTradesAreDropped()
    {
        LiveWindow live;
        live.window.streamSilenceLimitMs = 600;
        live.window.depthBackoff.setTiming(500, 60000);
        live.window.tradeBackoff.setTiming(500, 60000);
        live.f.addRow(QStringLiteral("BTCUSDT"));
        live.f.select(QStringLiteral("BTCUSDT"));
        QVERIFY(live.streams.waitForClients(2));
        QTRY_COMPARE(live.f.tapeTitle(), QStringLiteral("TIME & SALES  BTCUSDT  live"));
        // Counts taken before the silence, so a higher count later shows that each stream
        // reopened.
        const int depthOpens = handshakesOf(live.streams, QStringLiteral("@depth"));
        const int tradeOpens = handshakesOf(live.streams, QStringLiteral("@trade"));

        live.streams.silenceClients();
        QTRY_COMPARE(live.f.tapeTitle(), QStringLiteral("TIME & SALES  BTCUSDT  disconnected"));
        QTRY_VERIFY(live.f.bookTitle().contains(QStringLiteral("disconnected")) ||
                    live.f.bookTitle().startsWith(QStringLiteral("QUOTE SNAPSHOT")));
        const QString console = live.window.eventConsole->toPlainText();
        QVERIFY(console.contains(QStringLiteral("Order book stream silent for 1 s; treated as a drop")));
        QVERIFY(console.contains(QStringLiteral("Trade tape stream silent for 1 s; treated as a drop")));
        QTRY_VERIFY(handshakesOf(live.streams, QStringLiteral("@depth")) > depthOpens);
        QTRY_VERIFY(handshakesOf(live.streams, QStringLiteral("@trade")) > tradeOpens);
        QTRY_COMPARE(live.f.tapeTitle(), QStringLiteral("TIME & SALES  BTCUSDT  live"));
    }

    // A server that takes the connection and never answers the handshake is silence too.
    void aHandshakeThatNeverEndsIsDropped()
    {
        LiveWindow live;
        live.window.streamSilenceLimitMs = 600;
        live.window.tickerBackoff.setTiming(60000, 600000);
        // The server takes each connection but never answers the WebSocket handshake.
        live.streams.setHoldHandshakes(true);
        live.f.addRow(QStringLiteral("BTCUSDT"));
        live.window.startTickerStream();
        const int row = live.window.findSymbolRow(QStringLiteral("BTCUSDT"));
        // Straight after the start the row says ws connecting, before any silence can have passed.
        QCOMPARE(live.window.tableText(row, QuoteColumnStatus), QStringLiteral("ws connecting"));
        QTRY_COMPARE(live.window.tableText(row, QuoteColumnStatus), QStringLiteral("ws disconnected"));
        // The reconnect waits on the 60 s step, so the socket stays unconnected for the next
        // check.
        QVERIFY(live.window.tickerReconnectTimer.isActive());
        QCOMPARE(live.window.tickerSocket.state(), QAbstractSocket::UnconnectedState);
    }

    void tickerRows()
    {
        LiveWindow live;
        live.f.addRow(QStringLiteral("BTCUSDT"));
        live.f.addRow(QStringLiteral("AAPL"));
        live.f.addRow(QStringLiteral("ETHUSDT"));
        // A symbol with non-ASCII characters gets no ticker stream, and the console names it once.
        live.f.addRow(QString::fromUtf8("币安USDT"));
        live.window.startTickerStream();
        QVERIFY(live.streams.waitForClients(1));
        // Only the two Binance pairs go into the combined list, lower-cased with @ticker and
        // joined by a slash. AAPL and the non-ASCII symbol are left out.
        QCOMPARE(live.streams.handshakes().last().streams, QStringLiteral("btcusdt@ticker/ethusdt@ticker"));
        QCOMPARE(live.window.eventConsole->toPlainText().count(QString::fromUtf8("币安USDT")), 1);
        // A recorded Binance frame is used when a real-data directory is set, and an inline frame
        // otherwise; either way the checks below expect 9318.48 and -0.69%.
        const QByteArray frame =
            realDataDirectory().isEmpty()
                ? QByteArray(
                      R"({"stream":"btcusdt@ticker","data":{"s":"BTCUSDT","c":"9318.48000000","P":"-0.693"}})")
                : recordedBody(QStringLiteral("binance/ws_combined_ticker_btcusdt_2020-06-19_live.json"));
        live.streams.send(frame);
        const int row = live.window.findSymbolRow(QStringLiteral("BTCUSDT"));
        // Last shows two decimals, and the change is rounded to -0.69%.
        QTRY_COMPARE(live.window.tableText(row, QuoteColumnLast), QStringLiteral("9318.48"));
        QCOMPARE(live.window.tableText(row, QuoteColumnChange), QStringLiteral("-0.69%"));
        QCOMPARE(live.window.tableText(row, QuoteColumnSource), QStringLiteral("Binance WS"));
        QCOMPARE(live.window.tableText(row, QuoteColumnLatency), QStringLiteral("stream"));
        QCOMPARE(live.window.tableText(row, QuoteColumnStatus), QStringLiteral("realtime"));

        // Odd prices are dropped; a missing change shows "--"; a symbol without a row only gets candles.
        live.streams.send(R"({"data":{"s":"BTCUSDT","c":"0","P":"1"}})");
        // SOLUSDT has no row yet; its price still feeds candlesBySymbol.
        live.streams.send(R"({"data":{"s":"SOLUSDT","c":"150","P":"1"}})");
        // A P that is not a number shows as --, while the price is still applied.
        live.streams.send(R"({"data":{"s":"ETHUSDT","c":"2000","P":"x"}})");
        const int eth = live.window.findSymbolRow(QStringLiteral("ETHUSDT"));
        QTRY_COMPARE(live.window.tableText(eth, QuoteColumnLast), QStringLiteral("2000.00"));
        QCOMPARE(live.window.tableText(eth, QuoteColumnChange), QStringLiteral("--"));
        QCOMPARE(live.window.tableText(row, QuoteColumnLast), QStringLiteral("9318.48"));
        QVERIFY(live.window.candlesBySymbol.contains(QStringLiteral("SOLUSDT")));
        QCOMPARE(live.window.findSymbolRow(QStringLiteral("SOLUSDT")), -1);

        // Unchanged and connected: nothing. A new set of rows reopens without a drop.
        live.window.startTickerStream();
        QCOMPARE(live.streams.handshakes().size(), 1);
        // From here on, reopening for a changed row set must not refresh any row over HTTP.
        QuoteRequestLog asked(live.window);
        live.f.addRow(QStringLiteral("SOLUSDT"));
        live.window.startTickerStream();
        QVERIFY(live.streams.waitForHandshakes(2));
        // Gives any drop handling time to run before the status is checked.
        QTest::qWait(200);
        QVERIFY(live.window.tableText(row, QuoteColumnStatus) != QStringLiteral("ws disconnected"));
        QCOMPARE(asked.count(QStringLiteral("BTCUSDT")), 0);

        // A real drop: rows say so, HTTP takes over at once, the stream comes back by itself.
        QVERIFY(live.streams.waitForClients(1));
        live.streams.dropClients();
        QTRY_COMPARE(live.window.tableText(row, QuoteColumnStatus), QStringLiteral("ws disconnected"));
        QTRY_VERIFY(asked.count(QStringLiteral("BTCUSDT")) >= 1);
        // 6000 ms covers the first back-off step.
        QVERIFY(live.streams.waitForHandshakes(3, 6000));
        QVERIFY(live.streams.waitForClients(1));
        live.streams.send(R"({"data":{"s":"BTCUSDT","c":"9400","P":"1"}})");
        QTRY_COMPARE(live.window.tableText(row, QuoteColumnStatus), QStringLiteral("realtime"));
    }

    void itickLevelTwo()
    {
        LiveWindow live;
        // With an iTick key set, selecting a US stock opens an iTick connection.
        live.window.settings.itickApiKey = QStringLiteral("ITICKKEY");
        live.f.addRow(QStringLiteral("AAPL"));
        live.f.select(QStringLiteral("AAPL"));
        // Two received messages: the auth message, then the subscribe message.
        QVERIFY(live.streams.waitForReceived(2));
        const auto &handshake = live.streams.handshakes().last();
        QCOMPARE(handshake.path, QStringLiteral("/stock"));
        // The key goes both as a token header on the handshake and in the auth message.
        QCOMPARE(handshake.header("token"), QByteArray("ITICKKEY"));
        QCOMPARE(live.streams.received().at(0), QStringLiteral(R"({"ac":"auth","token":"ITICKKEY"})"));
        QCOMPARE(live.streams.received().at(1),
                 QStringLiteral(R"({"ac":"subscribe","params":"AAPL$US","types":"depth,quote"})"));
        // Before any depth arrives, the title names iTick Level 2.
        QTRY_COMPARE(live.f.bookTitle(), QStringLiteral("ORDER BOOK  AAPL  iTick Level 2"));
        // Sent by hand; the ping's params must be digits only.
        live.window.sendItickPing();
        QVERIFY(live.streams.waitForReceived(3));
        QVERIFY(live.streams.received().at(2).contains(
            QRegularExpression(R"(^\{"ac":"ping","params":"\d+"\}$)")));

        // Five levels a side make the book live. The title then gives the level count, the 0.01
        // spread from itickDepth and the mid price.
        live.streams.send(itickDepth(5));
        QTRY_VERIFY(live.window.bookLive);
        QVERIFY(live.f.bookTitle().startsWith(
            QStringLiteral("US: Level 2 (5 levels)  AAPL  Spread 0.01000  Mid ")));
        QCOMPARE(live.f.cards().at(0), QStringLiteral("BID\n187.2400"));
        // The key never reaches the console.
        QVERIFY(!live.window.eventConsole->toPlainText().contains(QStringLiteral("ITICKKEY")));
        // A live book whose socket drops says so.
        live.streams.dropClients();
        QTRY_COMPARE(live.f.bookTitle(), QStringLiteral("ORDER BOOK  AAPL  disconnected"));
    }

    // A live iTick book whose server falls silent is shown as a dropped one.
    void aSilentItickBookShowsTheDrop()
    {
        LiveWindow live;
        live.window.settings.itickApiKey = QStringLiteral("ITICKKEY");
        // A 600 ms limit, shown in the console as 1 s.
        live.window.streamSilenceLimitMs = 600;
        live.f.addRow(QStringLiteral("AAPL"));
        live.f.select(QStringLiteral("AAPL"));
        QVERIFY(live.streams.waitForReceived(2));
        live.streams.send(itickDepth(5));
        QTRY_VERIFY(live.window.bookLive);
        live.streams.silenceClients();
        QTRY_COMPARE(live.f.bookTitle(), QStringLiteral("ORDER BOOK  AAPL  disconnected"));
        QVERIFY(live.window.eventConsole->toPlainText().contains(
            QStringLiteral("iTick stream silent for 1 s; treated as a drop")));
        // The silent socket is closed, not left open.
        QCOMPARE(live.window.itickSocket.state(), QAbstractSocket::UnconnectedState);
    }

    void itickRetriesThenLevelOne()
    {
        LiveWindow live;
        live.window.settings.itickApiKey = QStringLiteral("ITICKKEY");
        // A 20 ms retry base and a 150 ms depth watchdog let the four time-outs pass well inside
        // the 5 s wait.
        live.window.itickRetryBaseMs = 20;
        live.window.itickDepthTimer.setInterval(150);
        live.f.addRow(QStringLiteral("AAPL"));
        live.f.select(QStringLiteral("AAPL"));
        // Four watchdog time-outs: three retries, each its own connection, then Level 1 once.
        QTRY_VERIFY_WITH_TIMEOUT(live.f.bookTitle().startsWith(QStringLiteral("QUOTE SNAPSHOT")), 5000);
        QCOMPARE(
            live.f.bookTitle(),
            QStringLiteral("QUOTE SNAPSHOT  AAPL  US Level 1 fallback snapshot (iTick depth timeout; retries "
                           "exhausted)"));
        QCOMPARE(live.streams.handshakes().size(), 4);
        QVERIFY(live.window.eventConsole->toPlainText().contains(
            QStringLiteral("iTick retry 3/3 scheduled for AAPL")));
        // Thin depth after the hand-over starts nothing new; a full depth still makes the book live.
        live.streams.send(itickDepth(3));
        QTest::qWait(100);
        // The thin depth leaves the retry count at its exhausted value of 3.
        QCOMPARE(live.window.itickRetryCount, 3);
        live.streams.send(itickDepth(5));
        QTRY_VERIFY(live.window.bookLive);
        // A live book puts the retry count back to 0.
        QCOMPARE(live.window.itickRetryCount, 0);
    }

    void levelOne_data()
    {
        QTest::addColumn<QString>("finnhubKey");
        QTest::addColumn<QString>("alphaKey");
        QTest::addColumn<QByteArray>("finnhubReply");
        QTest::addColumn<bool>("finnhubHangs");
        QTest::addColumn<QByteArray>("alphaReply");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("cards");
        // Finnhub quote: c, 261.74, becomes the ask and pc, 259.45, the bid, giving a spread of
        // 2.29.
        const QByteArray finnhub =
            R"({"c":261.74,"h":263.31,"l":260.68,"o":261.07,"pc":259.45,"t":1582641000})";
        // Alpha Vantage: the price, 112.13, becomes the ask and price minus change, 111.47, the
        // bid, with the change of 0.66 as the spread.
        const QByteArray alpha =
            R"({"Global Quote":{"01. symbol":"MSFT","05. price":"112.1300","09. change":"0.6600"}})";
        // The cards with no figures, shown whenever no Level 1 source gave a price.
        const QStringList empty = {"BID\n--", "ASK\n--", "SPR\n--", "IMB\n--"};
        QTest::newRow("finnhub") << "FINNKEY"
                                 << "" << finnhub << false << QByteArray()
                                 << "US: Level 1 Finnhub fallback (iTick key missing)  snapshot fallback"
                                 << QStringList{"BID\n259.4500", "ASK\n261.7400", "SPR\n2.2900", "IMB\n--"};
        // A zero Finnhub price falls through to Alpha Vantage when its key is set.
        QTest::newRow("zero price goes to alpha")
            << "FINNKEY"
            << "ALPHAKEY" << QByteArray(R"({"c":0,"pc":0})") << false << alpha
            << "US: Level 1 Alpha fallback (iTick key missing)  snapshot fallback"
            << QStringList{"BID\n111.4700", "ASK\n112.1300", "SPR\n0.6600", "IMB\n--"};
        // Without an Alpha key, the zero price ends in the plain delayed snapshot.
        QTest::newRow("zero price without alpha key")
            << "FINNKEY"
            << "" << QByteArray(R"({"c":0})") << false << QByteArray() << "QUOTE SNAPSHOT  AAPL  delayed"
            << empty;
        // With no keys at all, the title names the missing iTick key.
        QTest::newRow("no keys") << ""
                                 << "" << QByteArray() << false << QByteArray()
                                 << "QUOTE SNAPSHOT  AAPL  US Level 1 fallback snapshot (iTick key missing)"
                                 << empty;
        // A Note reply with no Global Quote is treated as no price.
        QTest::newRow("alpha throttled") << ""
                                         << "ALPHAKEY" << QByteArray() << false
                                         << QByteArray(R"({"Note":"Thank you for using Alpha Vantage"})")
                                         << "QUOTE SNAPSHOT  AAPL  delayed" << empty;
        // A Finnhub request that never answers also ends in the delayed snapshot.
        QTest::newRow("hanging host")
            << "FINNKEY"
            << "" << QByteArray() << true << QByteArray() << "QUOTE SNAPSHOT  AAPL  delayed" << empty;
    }

    void levelOne()
    {
        QFETCH(QString, finnhubKey);
        QFETCH(QString, alphaKey);
        QFETCH(QByteArray, finnhubReply);
        QFETCH(bool, finnhubHangs);
        QFETCH(QByteArray, alphaReply);
        QFETCH(QString, title);
        QFETCH(QStringList, cards);
        LiveWindow live;
        // Shortened from the fixture's 1000 ms for the hanging-host row.
        live.window.quoteTransferLimitMs = 300;
        live.window.settings.configValues.insert(QStringLiteral("finnhub_api_key"), finnhubKey);
        live.window.settings.alphaVantageApiKey = alphaKey;
        auto &http = live.services.server();
        // The row's own quote walk asks the same Finnhub and Alpha Vantage paths; a quote it applied
        // would rightly turn the Level 1 view into the plain snapshot. Its requests (they carry the
        // fetchers' user agent) are refused, so only the Level 1 requests get the replies under test.
        http.setHandler([=](const RecordedRequest &request) {
            if (request.header("User-Agent") == QByteArray(kFetcherUserAgent))
                return FakeReply::json("{}", 503);
            if (request.path == QLatin1String("/api/v1/quote"))
                return finnhubHangs ? FakeReply::hanging() : FakeReply::json(finnhubReply);
            if (request.path == QLatin1String("/query"))
                return FakeReply::json(alphaReply);
            return FakeReply::json("{}", 404);
        });
        live.f.addRow(QStringLiteral("AAPL"));
        live.f.select(QStringLiteral("AAPL"));
        QTRY_COMPARE(live.f.bookTitle(), title);
        QCOMPARE(live.f.cards(), cards);
        // Level 1 opens no stream.
        QVERIFY(live.streams.handshakes().isEmpty());
        if (!finnhubKey.isEmpty()) {
            // Requests without the fetchers' user agent are the Level 1 ones: exactly one, with
            // symbol and token in its query.
            QStringList levelOneQueries;
            for (const RecordedRequest &request : http.requestsFor(QStringLiteral("/api/v1/quote"))) {
                if (request.header("User-Agent") != QByteArray(kFetcherUserAgent))
                    levelOneQueries << request.query;
            }
            QCOMPARE(levelOneQueries, QStringList{QStringLiteral("symbol=AAPL&token=") + finnhubKey});
        }
        // Neither key may appear in the console.
        for (const QString &key : {finnhubKey, alphaKey}) {
            if (!key.isEmpty())
                QVERIFY(!live.window.eventConsole->toPlainText().contains(key));
        }
    }

    // The Finnhub Level 1 reply is delayed 400 ms, and EURUSD=X is selected before it lands. The
    // late AAPL reply must not fill EURUSD=X's book.
    void aLateLevelOneReplyChangesNothing()
    {
        LiveWindow live;
        live.window.settings.configValues.insert(QStringLiteral("finnhub_api_key"),
                                                 QStringLiteral("FINNKEY"));
        FakeReply slow = FakeReply::json(R"({"c":261.74,"pc":259.45})");
        slow.delayMs = 400;
        live.services.server().setReply(QStringLiteral("/api/v1/quote"), slow);
        live.f.addRow(QStringLiteral("AAPL"));
        live.f.addRow(QStringLiteral("EURUSD=X"));
        live.f.select(QStringLiteral("AAPL"));
        QVERIFY(live.services.server().waitForRequests(1));
        live.f.select(QStringLiteral("EURUSD=X"));
        // 700 ms is well past the 400 ms delay.
        QTest::qWait(700);
        QCOMPARE(live.f.bookTitle(), QStringLiteral("QUOTE SNAPSHOT  EURUSD=X  delayed"));
        QCOMPARE(live.f.cards().at(1), QStringLiteral("ASK\n--"));
    }

    void closingWithAllFourStreamsOpen()
    {
        // Held in a unique_ptr so the whole fixture can be destroyed at a chosen moment inside the
        // test.
        auto live = std::make_unique<LiveWindow>();
        live->f.addRow(QStringLiteral("BTCUSDT"));
        live->f.select(QStringLiteral("BTCUSDT"));
        live->window.startTickerStream();
        // Opens the iTick socket directly through reopenStream, with a request to the iTick /stock
        // endpoint.
        QNetworkRequest request(endpointUrl(Endpoint::ITick, QStringLiteral("/stock")));
        live->window.reopenStream(live->window.itickSocket, live->window.itickLink, request);
        QVERIFY(live->streams.waitForClients(4));
        // The server counts a client once it has answered the handshake; the window's side may not have
        // read that answer yet.
        MainWindow &window = live->window;
        for (const QWebSocket *socket :
             {&window.tickerSocket, &window.depthSocket, &window.itickSocket, &window.tradeSocket})
            QTRY_COMPARE(socket->state(), QAbstractSocket::ConnectedState);
        // The window goes first, with every socket open and frames on their way.
        live->streams.send(depthFrame(kFullDepth));
        QTest::qWait(20);
        // Resetting destroys the window first and the servers after, the reverse of member
        // declaration.
        live.reset();
    }

    void stopAllStreamsClosesEverything()
    {
        LiveWindow live;
        live.window.settings.itickApiKey = QStringLiteral("ITICKKEY");
        // A 300 ms retry base keeps the retry pending through the checks below.
        live.window.itickRetryBaseMs = 300;
        live.f.addRow(QStringLiteral("BTCUSDT"));
        live.f.addRow(QStringLiteral("AAPL"));
        live.window.startTickerStream();
        live.f.select(QStringLiteral("AAPL"));
        QVERIFY(live.streams.waitForClients(2));
        // A retry is pending before the stop, to see what stopAllStreams leaves of it.
        live.window.scheduleItickRetry(QStringLiteral("test"));
        QVERIFY(live.window.itickRetryTimer.isActive());
        live.window.stopAllStreams();
        QVERIFY(!live.window.itickPingTimer.isActive());
        QVERIFY(!live.window.itickDepthTimer.isActive());
        QVERIFY(!live.window.quotePollTimer.isActive());
        QVERIFY(!live.window.tickerReconnectTimer.isActive());
        QVERIFY(live.window.itickRetryTimer.isActive()); // left to its own guard
        // Every connection has closed on the server side as well.
        QTRY_COMPARE(live.streams.clientCount(), 0);
        for (QWebSocket *socket : {&live.window.tickerSocket, &live.window.depthSocket,
                                   &live.window.itickSocket, &live.window.tradeSocket})
            QCOMPARE(socket->state(), QAbstractSocket::UnconnectedState);
        // The pending retry still runs, for the still selected symbol only.
        live.f.addRow(QStringLiteral("EURUSD=X"));
        live.f.select(QStringLiteral("EURUSD=X"));
        // After the pending retry fires, with a non-US pair selected, no new book handshake
        // appears.
        const int handshakes = bookHandshakes(live.streams);
        // 500 ms is past the 300 ms retry base.
        QTest::qWait(500);
        QCOMPARE(bookHandshakes(live.streams), handshakes);
    }
};

MVX_TEST_MAIN(TestStreams)
#include "test_streams.moc"
