/*
 * Exercises the scripted HTTP fake end to end through a real QNetworkAccessManager. Each slot
 * starts its own server and scripts replies per path: standing, queued, delayed, hanging, held,
 * dripping, refused, or decided by a handler. It then fetches and checks both what the client got
 * and what the server recorded. Every slot calls start() before scripting any reply or sending any
 * request. The fetch helper blocks on a local event loop until the reply finishes, so each test
 * compares plain copied values.
 */
#include "tests/support/fake_http_server.h"
#include "tests/support/test_main.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
// Plain copy of a finished reply's outcome, taken before the reply is scheduled for deletion;
// status stays 0 when no HTTP status came back, as for a refused or cancelled request.
struct Fetched
{
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray retryAfter;
};

// Sends a GET and spins a nested event loop until finished fires. The transfer timeout (5000 ms
// unless given) has Qt abort a transfer that stays silent, so a request the server never answers
// still ends.
Fetched fetch(QNetworkAccessManager &manager, const QUrl &url, int transferTimeoutMs = 5000)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs);
    // Marker header so a test can check that the server records request headers; the test looks it
    // up in lower case as x-probe.
    request.setRawHeader("X-Probe", "yes");
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    // Connected before exec so the finished signal cannot be missed; the reply only finishes from
    // inside the event loop.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Fetched out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    out.error = reply->error();
    out.retryAfter = reply->rawHeader("Retry-After");
    // Every field is read before this; deleteLater frees the reply once control returns to an
    // event loop.
    reply->deleteLater();
    return out;
}
} // namespace

class TestFakeHttpServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void servesScriptedRepliesAndRecordsRequests()
    {
        FakeHttpServer server;
        QVERIFY(server.start());
        FakeReply limited = FakeReply::json(R"({"error":"slow down"})", 429);
        // Reply scripts carry extra headers beside status and body, here a Retry-After the client
        // must receive unchanged.
        limited.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("30")));
        server.setReply(QStringLiteral("/api/v3/ticker/24hr"), limited);

        QNetworkAccessManager manager;
        const Fetched got = fetch(
            manager, QUrl(server.baseUrl() + QStringLiteral("/api/v3/ticker/24hr?symbol=BTCUSDT&a=%3F%23")));
        QCOMPARE(got.status, 429);
        QCOMPARE(got.body, QByteArray(R"({"error":"slow down"})"));
        QCOMPARE(got.retryAfter, QByteArray("30"));

        // One request recorded, split into method, path without query, raw query, and headers
        // whose lookup ignores case.
        QCOMPARE(server.requests().size(), 1);
        const RecordedRequest &seen = server.requests().first();
        QCOMPARE(seen.method, QByteArray("GET"));
        QCOMPARE(seen.path, QStringLiteral("/api/v3/ticker/24hr"));
        QCOMPARE(seen.query, QStringLiteral("symbol=BTCUSDT&a=%3F%23"));
        QCOMPARE(seen.header("x-probe"), QByteArray("yes"));
    }

    void unknownPathGetsTheDefault()
    {
        FakeHttpServer server;
        QVERIFY(server.start());
        QNetworkAccessManager manager;
        // With nothing scripted for a path the server answers 404 until a default reply is set;
        // the default body need not be valid, as garbage{ shows.
        QCOMPARE(fetch(manager, QUrl(server.baseUrl() + QStringLiteral("/nothing"))).status, 404);
        server.setDefaultReply(FakeReply::text("garbage{", 200));
        QCOMPARE(fetch(manager, QUrl(server.baseUrl() + QStringLiteral("/nothing"))).body,
                 QByteArray("garbage{"));
    }

    void queuedRepliesComeFirstThenTheStandingOne()
    {
        FakeHttpServer server;
        QVERIFY(server.start());
        server.setReply(QStringLiteral("/q"), FakeReply::text("standing"));
        // Queued replies for a path go first, oldest first, each used once; the standing reply
        // from setReply answers only when the queue is empty.
        server.enqueueReply(QStringLiteral("/q"), FakeReply::text("first", 500));
        server.enqueueReply(QStringLiteral("/q"), FakeReply::text("second"));
        QNetworkAccessManager manager;
        const QUrl url(server.baseUrl() + QStringLiteral("/q"));
        const Fetched a = fetch(manager, url);
        QCOMPARE(a.status, 500);
        QCOMPARE(a.body, QByteArray("first"));
        QCOMPARE(fetch(manager, url).body, QByteArray("second"));
        QCOMPARE(fetch(manager, url).body, QByteArray("standing"));
        // requestsFor filters the record by path: all three fetches count, whichever script
        // answered them.
        QCOMPARE(server.requestsFor(QStringLiteral("/q")).size(), 3);
    }

    void delayedReplyArrivesLate()
    {
        FakeHttpServer server;
        QVERIFY(server.start());
        FakeReply slow = FakeReply::text("late");
        slow.delayMs = 150;
        server.setReply(QStringLiteral("/slow"), slow);
        QNetworkAccessManager manager;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(fetch(manager, QUrl(server.baseUrl() + QStringLiteral("/slow"))).body, QByteArray("late"));
        // 150 ms delay checked against 140, leaving 10 ms of slack.
        QVERIFY(clock.elapsed() >= 140);
    }

    void hangingReplyLeavesTheClientToGiveUp()
    {
        FakeHttpServer server;
        QVERIFY(server.start());
        server.setReply(QStringLiteral("/hang"), FakeReply::hanging());
        QNetworkAccessManager manager;
        // Transfer timeout cut to 200 ms: the hanging reply never answers, so Qt aborts with
        // OperationCanceledError, and the server still records the request once.
        const Fetched got = fetch(manager, QUrl(server.baseUrl() + QStringLiteral("/hang")), 200);
        QCOMPARE(got.error, QNetworkReply::OperationCanceledError);
        QCOMPARE(server.requests().size(), 1);
    }

    // A held reply waits for the test, whatever the time, and comes whole once released; the next one is
    // held again only if the script says so.
    void aHeldReplyComesOnceReleased()
    {
        FakeHttpServer server;
        QVERIFY(server.start());
        FakeReply refusal = FakeReply::json(R"({"code":-1121,"msg":"Invalid symbol."})", 400);
        refusal.held = true;
        server.setReply(QStringLiteral("/held"), refusal);
        QNetworkAccessManager manager;
        // Issued without fetch so the test can inspect the reply while the server still holds it.
        QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(server.baseUrl() + QStringLiteral("/held"))));
        // Polls with the event loop running until the server has the request parked.
        QTRY_COMPARE(server.heldReplies(), 1);
        QVERIFY(!reply->isFinished());

        server.releaseHeldReplies();
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 400);
        QCOMPARE(reply->readAll(), QByteArray(R"({"code":-1121,"msg":"Invalid symbol."})"));
        QCOMPARE(server.heldReplies(), 0);
        reply->deleteLater();

        refusal.held = false;
        server.setReply(QStringLiteral("/held"), refusal);
        // With held cleared and the reply set again, the same path answers at once, so a blocking
        // fetch returns.
        QCOMPARE(fetch(manager, QUrl(server.baseUrl() + QStringLiteral("/held"))).status, 400);
    }

    // A dripping body keeps coming and never ends, so the client's silence limit never fires; the
    // connection counts as held until the client closes it.
    void drippingBodyNeverEndsUntilTheClientCloses()
    {
        FakeHttpServer server;
        QVERIFY(server.start());
        server.setReply(QStringLiteral("/drip"), FakeReply::dripping(40));
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(server.baseUrl() + QStringLiteral("/drip")));
        // A 300 ms silence limit, far shorter than the 1200 ms wait below, so only a steady drip
        // keeps the reply alive.
        request.setTransferTimeout(300);
        QNetworkReply *reply = manager.get(request);
        qint64 received = 0;
        // The reply is the context object, so the lambda goes with it; it counts bytes to show the
        // drip keeps arriving.
        QObject::connect(reply, &QNetworkReply::readyRead, reply,
                         [reply, &received] { received += reply->readAll().size(); });
        QTest::qWait(1200);
        QVERIFY(!reply->isFinished());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        // At least 5 bytes over 1200 ms; on failure the message carries the count.
        QVERIFY2(received >= 5, QByteArray::number(received).constData());
        QCOMPARE(server.openHeldConnections(), 1);
        // Deleting the reply closes the connection; the server must notice and drop its held count
        // to 0.
        delete reply;
        QTRY_COMPARE(server.openHeldConnections(), 0);
    }

    void refusesConnectionsAndAcceptsAgainOnTheSamePort()
    {
        FakeHttpServer server;
        QVERIFY(server.start());
        server.setReply(QStringLiteral("/ok"), FakeReply::text("ok"));
        // Port kept to show that refusing and then accepting again reuses the same port.
        const quint16 port = server.port();
        QNetworkAccessManager manager;
        const QUrl url(server.baseUrl() + QStringLiteral("/ok"));
        QCOMPARE(fetch(manager, url).body, QByteArray("ok"));

        server.setRefuseConnections(true);
        QCOMPARE(fetch(manager, url).error, QNetworkReply::ConnectionRefusedError);

        server.setRefuseConnections(false);
        QCOMPARE(server.port(), port);
        QCOMPARE(fetch(manager, url).body, QByteArray("ok"));
    }

    void handlerDecidesEveryReply()
    {
        FakeHttpServer server;
        QVERIFY(server.start());
        // The handler answers every request from its recorded form, here echoing the raw query in
        // the order it was sent.
        server.setHandler(
            [](const RecordedRequest &request) { return FakeReply::text(request.query.toUtf8()); });
        QNetworkAccessManager manager;
        QCOMPARE(fetch(manager, QUrl(server.baseUrl() + QStringLiteral("/echo?b=2&a=1"))).body,
                 QByteArray("b=2&a=1"));
    }
};

// Runs the slots inside MVX_TEST_MAIN's private home on a desktop-sized offscreen screen; the moc
// include supplies the Q_OBJECT code for a class defined in a .cpp.
MVX_TEST_MAIN(TestFakeHttpServer)
#include "test_fake_http_server.moc"
