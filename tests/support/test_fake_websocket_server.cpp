/*
 * Checks the fake WebSocket server through real QWebSocket clients. It checks that the server
 * points the app's stream endpoints at itself and records each handshake's path, streams query and
 * headers. It also covers answering and forwarding messages, and dropping, refusing, closing on
 * accept or holding handshakes. Steps wait with waitForClients or QTRY macros rather than fixed
 * sleeps, since each lands on the event loop. The last slot shows the server sets MVX_ITICK_URL
 * while it lives and puts the earlier value back when destroyed.
 */
#include "app/endpoints.h"
#include "tests/support/fake_websocket_server.h"
#include "tests/support/test_main.h"

#include <QNetworkRequest>
#include <QSignalSpy>
#include <QWebSocket>

class TestFakeWebSocketServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordsHandshakesAnswersAndSends()
    {
        FakeWebSocketServer server;
        // Unlike the HTTP fake, this server is checked running straight after construction, with
        // no start call.
        QVERIFY(server.isRunning());
        // Both stream endpoints resolve to this server's url while it exists.
        QCOMPARE(endpointBase(Endpoint::BinanceStream), server.url());
        QCOMPARE(endpointBase(Endpoint::ITick), server.url());
        // Scripts the text sent back when the client's auth message arrives below.
        server.setAnswer(QStringLiteral("auth"), R"({"type":"auth","code":1})");

        QWebSocket client;
        QSignalSpy texts(&client, &QWebSocket::textMessageReceived);
        QNetworkRequest request(
            QUrl(server.url() + QStringLiteral("/stream?streams=btcusdt@ticker/ethusdt@ticker")));
        // Sent as lower-case token and looked up below as TOKEN, so the recorded header lookup
        // ignores case.
        request.setRawHeader("token", "secret");
        client.open(request);
        QVERIFY(server.waitForClients(1));
        QCOMPARE(server.handshakes().size(), 1);
        QCOMPARE(server.handshakes().at(0).path, QStringLiteral("/stream"));
        // streams is the streams query value kept whole, slashes and all, while path drops the
        // query.
        QCOMPARE(server.handshakes().at(0).streams, QStringLiteral("btcusdt@ticker/ethusdt@ticker"));
        QCOMPARE(server.handshakes().at(0).header("TOKEN"), QByteArray("secret"));

        // The server counts a client once it has answered the handshake; the client may not have
        // read that answer yet, and a message sent before it has would be dropped.
        QTRY_COMPARE(client.state(), QAbstractSocket::ConnectedState);
        client.sendTextMessage(QStringLiteral(R"({"ac":"auth","token":"secret"})"));
        // Waits until the server has the client's message, before checking the scripted answer
        // arrived.
        QVERIFY(server.waitForReceived(1));
        QTRY_COMPARE(texts.size(), 1);
        QCOMPARE(texts.at(0).at(0).toString(), QStringLiteral(R"({"type":"auth","code":1})"));

        server.sendToStream(QStringLiteral("ethusdt@ticker"), "one");
        server.sendToStream(QStringLiteral("solusdt@ticker"), "nobody");
        server.send("two");
        // The client subscribed to ethusdt@ticker gets one; solusdt@ticker has no subscriber and
        // is dropped; send goes to every client. The client therefore holds three texts: the
        // answer, one, two.
        QTRY_COMPARE(texts.size(), 3);
        QCOMPARE(texts.at(2).at(0).toString(), QStringLiteral("two"));
    }

    void dropsRefusesAndAcceptsAgain()
    {
        FakeWebSocketServer server;
        QWebSocket client;
        QSignalSpy disconnected(&client, &QWebSocket::disconnected);
        client.open(QUrl(server.url() + QStringLiteral("/stock")));
        QVERIFY(server.waitForClients(1));
        // Drops the connected client from the server side; the client must see exactly one
        // disconnect.
        server.dropClients();
        QTRY_COMPARE(disconnected.size(), 1);

        // While refusing, the next open ends in a second disconnect and no new handshake is
        // recorded.
        server.refuse();
        client.open(QUrl(server.url() + QStringLiteral("/stock")));
        QTRY_COMPARE(disconnected.size(), 2); // refused: the attempt ends
        QCOMPARE(server.handshakes().size(), 1);

        // accept reports whether listening resumed; the third open becomes the second recorded
        // handshake.
        QVERIFY(server.accept());
        client.open(QUrl(server.url() + QStringLiteral("/stock")));
        QVERIFY(server.waitForClients(1));
        QCOMPARE(server.handshakes().size(), 2);
    }

    void closeOnAcceptLetsTheHandshakeThroughThenCloses()
    {
        FakeWebSocketServer server;
        // The handshake completes, so connected fires once, then the server closes the connection
        // and keeps no client.
        server.setCloseOnAccept(true);
        QWebSocket client;
        QSignalSpy connected(&client, &QWebSocket::connected);
        QSignalSpy disconnected(&client, &QWebSocket::disconnected);
        client.open(QUrl(server.url() + QStringLiteral("/stream?streams=btcusdt@ticker")));
        QTRY_COMPARE(disconnected.size(), 1);
        QCOMPARE(connected.size(), 1);
        QCOMPARE(server.handshakes().size(), 1);
        QCOMPARE(server.clientCount(), 0);

        server.setCloseOnAccept(false);
        client.open(QUrl(server.url() + QStringLiteral("/stream?streams=btcusdt@ticker")));
        QVERIFY(server.waitForClients(1));
        QCOMPARE(client.state(), QAbstractSocket::ConnectedState);
    }

    // A held handshake hangs until it is released; the client then connects as usual.
    void aHeldHandshakeGoesThroughOnceReleased()
    {
        FakeWebSocketServer server;
        // A held handshake is not recorded as a handshake until released, and the client stays
        // unconnected.
        server.setHoldHandshakes(true);
        QWebSocket client;
        QSignalSpy connected(&client, &QWebSocket::connected);
        client.open(QUrl(server.url() + QStringLiteral("/stream?streams=shibusdt@depth20@100ms")));
        QTRY_COMPARE(server.heldHandshakes(), 1);
        QCOMPARE(server.handshakes().size(), 0);
        QCOMPARE(connected.size(), 0);

        server.releaseHeldHandshakes();
        QVERIFY(server.waitForClients(1));
        QTRY_COMPARE(connected.size(), 1);
        QCOMPARE(server.handshakes().at(0).streams, QStringLiteral("shibusdt@depth20@100ms"));

        // Released for good: the next one goes straight through.
        QWebSocket next;
        next.open(QUrl(server.url() + QStringLiteral("/stock")));
        // waitForClients counts all connected clients, so the earlier one and this one make 2.
        QVERIFY(server.waitForClients(2));
    }

    // Held handshakes are let through one at a time, by the streams they ask for, in the order the test
    // chooses; the others stay held until their turn.
    void heldHandshakesGoThroughOneAtATime()
    {
        FakeWebSocketServer server;
        server.setHoldHandshakes(true);
        QWebSocket book;
        QWebSocket tape;
        QSignalSpy bookConnected(&book, &QWebSocket::connected);
        QSignalSpy tapeConnected(&tape, &QWebSocket::connected);
        book.open(QUrl(server.url() + QStringLiteral("/stream?streams=shibusdt@depth20@100ms")));
        tape.open(QUrl(server.url() + QStringLiteral("/stream?streams=shibusdt@trade")));
        QTRY_COMPARE(server.heldStreams().size(), 2);
        QVERIFY(server.heldStreams().contains(QStringLiteral("shibusdt@depth20@100ms")));
        QVERIFY(server.heldStreams().contains(QStringLiteral("shibusdt@trade")));
        // Returns false when no held handshake asks for that stream, here one that was never
        // requested.
        QVERIFY(!server.releaseHeldHandshake(QStringLiteral("shibusdt@ticker")));

        QVERIFY(server.releaseHeldHandshake(QStringLiteral("shibusdt@trade")));
        QTRY_COMPARE(tapeConnected.size(), 1);
        QCOMPARE(server.handshakes().size(), 1);
        QCOMPARE(server.handshakes().at(0).streams, QStringLiteral("shibusdt@trade"));
        QCOMPARE(server.heldStreams(), QStringList{QStringLiteral("shibusdt@depth20@100ms")});
        QCOMPARE(bookConnected.size(), 0);
        // A released stream is no longer held, so releasing it again fails.
        QVERIFY(!server.releaseHeldHandshake(QStringLiteral("shibusdt@trade")));

        // Still holding: a newcomer waits beside the one left.
        QWebSocket ticker;
        ticker.open(QUrl(server.url() + QStringLiteral("/stream?streams=shibusdt@ticker")));
        QTRY_COMPARE(server.heldStreams().size(), 2);
        QVERIFY(server.releaseHeldHandshake(QStringLiteral("shibusdt@depth20@100ms")));
        QTRY_COMPARE(bookConnected.size(), 1);
        QCOMPARE(server.heldStreams(), QStringList{QStringLiteral("shibusdt@ticker")});
        // The newcomer still waits: each release lets through only the named handshake.
        QCOMPARE(ticker.state(), QAbstractSocket::ConnectingState);
    }

    void restoresTheVariables()
    {
        // Set before the server exists, so the test can see it replaced by the server's url and
        // restored afterwards.
        qputenv("MVX_ITICK_URL", "ws://before");
        {
            FakeWebSocketServer server;
            QCOMPARE(qgetenv("MVX_ITICK_URL"), server.url().toUtf8());
        }
        QCOMPARE(qgetenv("MVX_ITICK_URL"), QByteArray("ws://before"));
        qunsetenv("MVX_ITICK_URL");
    }
};

MVX_TEST_MAIN(TestFakeWebSocketServer)
#include "test_fake_websocket_server.moc"
