/*
 * Tests MainWindow::sendAccountRequest against a fake HTTP account service. It checks the method,
 * headers and JSON body the window sends, and how the status, the error text and the result are
 * filled for various answers. It also checks the localized timeout text when the wait gives up,
 * that the local wait ends at its limit and releases the held connection, and that refused or
 * disallowed addresses fail without any request reaching a server. Finally it checks that a
 * redirect to another origin is not followed and how endpoint URLs are joined. Each test builds
 * its service before its window, whose endpoints start from the service's base URL.
 */
#include "shell/main_window.h"
#include "tests/support/fake_account_service.h"
#include "tests/support/test_main.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QTimer>

namespace {
// Gathers sendAccountRequest's returned object and its two out-parameters, so each row can compare
// all three.
struct Exchange
{
    QJsonObject result;
    int status = -1;
    // A marker that no real answer writes, so a test can tell an error left alone from one set to
    // an empty text.
    QString error = QStringLiteral("<untouched>");
};

Exchange send(MainWindow &window, const QString &url, const QByteArray &method, const QJsonObject &body,
              const QString &token)
{
    Exchange out;
    // Passes pointers to the fields, which the call writes only in some cases. The starting values
    // show which cases it left alone.
    out.result = window.sendAccountRequest(url, method, body, token, &out.status, &out.error);
    return out;
}
} // namespace

class TestAccountRequest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void methodsHeadersAndBody_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QByteArray>("sentMethod");
        QTest::addColumn<QByteArray>("sentBody");
        QTest::addColumn<QByteArray>("authorization");
        // A GET is sent as GET with no body, even though a body is given.
        QTest::newRow("GET") << QByteArray("GET") << "abc" << QByteArray("GET") << QByteArray()
                             << QByteArray("Bearer abc");
        // Only the upper-case method counts as GET. A lower-case "get" goes out as POST with the
        // JSON body, and an empty token adds no Authorization header.
        QTest::newRow("lower-case get posts") << QByteArray("get") << "" << QByteArray("POST")
                                              << QByteArray(R"({"a":1,"b":"x y"})") << QByteArray();
        QTest::newRow("POST") << QByteArray("POST") << "t" << QByteArray("POST")
                              << QByteArray(R"({"a":1,"b":"x y"})") << QByteArray("Bearer t");
        // A token made only of blanks still counts as a token, so the header is sent.
        QTest::newRow("blank token still sent")
            << QByteArray("POST") << "  " << QByteArray("POST") << QByteArray(R"({"a":1,"b":"x y"})")
            << QByteArray("Bearer"); // the server trims the blanks
    }

    void methodsHeadersAndBody()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, token);
        QFETCH(QByteArray, sentMethod);
        QFETCH(QByteArray, sentBody);
        QFETCH(QByteArray, authorization);
        FakeAccountService service;
        // Every path gets the same JSON answer, so any request the window makes at start-up is
        // answered as well.
        service.server().setHandler(
            [](const RecordedRequest &) { return FakeReply::json(R"({"ok":true,"n":7})"); });
        MainWindow window;
        const Exchange out = send(window, window.authEndpointUrl("me.php"), method,
                                  QJsonObject{{"a", 1}, {"b", "x y"}}, token);
        QCOMPARE(out.status, 200);
        // A successful answer leaves the error text as it was.
        QCOMPARE(out.error, QStringLiteral("<untouched>"));
        QCOMPARE(out.result.value("n").toInt(), 7);
        // The window's own start may ask the same service for its news; only the account call counts.
        const QList<RecordedRequest> calls =
            service.server().requestsFor(QStringLiteral("/TERMINAL/auth/me.php"));
        QCOMPARE(calls.size(), 1);
        const RecordedRequest request = calls.last();
        QCOMPARE(request.method, sentMethod);
        QCOMPARE(request.path, QStringLiteral("/TERMINAL/auth/me.php"));
        // The fixed user agent and the JSON content type are sent with every method, the token or
        // none.
        QCOMPARE(request.header("User-Agent"), QByteArray("MURVEX_TERMINAL/0.1 Qt"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.header("Authorization"), authorization);
        // The body is the object as compact JSON, with no spaces between its members.
        QCOMPARE(request.body, sentBody);
    }

    void anEmptyBodyIsSentAsAnEmptyObject()
    {
        FakeAccountService service;
        service.server().setHandler([](const RecordedRequest &) { return FakeReply::json("{}"); });
        MainWindow window;
        // An empty object is still written out, so the service receives "{}" rather than an empty
        // body.
        send(window, window.authEndpointUrl("refresh.php"), "POST", QJsonObject(), "t");
        const QList<RecordedRequest> calls =
            service.server().requestsFor(QStringLiteral("/TERMINAL/auth/refresh.php"));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.last().body, QByteArray("{}"));
    }

    void statusAndErrorText_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QJsonObject>("result");
        const QByteArray expired = R"({"ok":false,"error":"invalid_or_expired_token"})";
        // On a 401 with a JSON body, the whole body becomes the error text and the parsed object
        // becomes the result.
        QTest::newRow("401 with JSON") << 401 << expired << QString::fromUtf8(expired)
                                       << QJsonObject{{"ok", false}, {"error", "invalid_or_expired_token"}};
        // The page is 6 characters of "<html>" plus 294 "x", 300 in all. The expected error keeps
        // only the first 240 of them.
        const QByteArray page = "<html>" + QByteArray(294, 'x');
        QTest::newRow("500 page of 300 characters")
            << 500 << page << QString::fromUtf8(page.left(240)) << QJsonObject();
        // A 200 whose body is not JSON, or is JSON but not an object, gives an empty result and
        // leaves the error untouched.
        QTest::newRow("200 not JSON")
            << 200 << QByteArray("<html>fine</html>") << "<untouched>" << QJsonObject();
        QTest::newRow("200 JSON array") << 200 << QByteArray("[1]") << "<untouched>" << QJsonObject();
        // A 404 with no body writes an empty error text rather than keeping the marker.
        QTest::newRow("404 empty body") << 404 << QByteArray() << "" << QJsonObject();
    }

    void statusAndErrorText()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(QJsonObject, result);
        FakeAccountService service;
        // Every request, the window's own included, gets this row's status and body.
        service.server().setHandler([&](const RecordedRequest &) { return FakeReply::text(body, status); });
        MainWindow window;
        const Exchange out = send(window, window.syncEndpointUrl("pull.php"), "GET", QJsonObject(), "t");
        QCOMPARE(out.status, status);
        QCOMPARE(out.error, error);
        QCOMPARE(out.result, result);
    }

    void aWaitThatGivesUpIsATimeout_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("en") << "en"
                            << "Network timeout.";
        QTest::newRow("pt_BR") << "pt_BR"
                               << "Tempo de rede esgotado.";
    }

    void aWaitThatGivesUpIsATimeout()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        FakeAccountService service;
        service.server().setHandler([](const RecordedRequest &) { return FakeReply::hanging(); });
        MainWindow window;
        window.settings.language = language;
        // Stays at -1 unless the wait hook is called, so the compare below also proves that the
        // hook ran.
        int limit = -1;
        // Stands in for the real wait. Returning false is a wait that ended without an answer, and
        // the hook returns at once instead of spending the limit.
        window.accountWait = [&limit](QNetworkReply *, int limitMs) {
            limit = limitMs;
            return false;
        };
        const Exchange out = send(window, window.syncEndpointUrl("pull.php"), "GET", QJsonObject(), "t");
        // The limit the window hands its wait when the test sets none.
        QCOMPARE(limit, 15000);
        // Giving up yields status 0, an error text in the window's language, and no result.
        QCOMPARE(out.status, 0);
        QCOMPARE(out.error, text);
        QVERIFY(out.result.isEmpty());
    }

    // The limit is for the whole answer: one that keeps dripping in ends there as well, and so does a
    // wait the window abandons. Either way the service must see the connection go, not find it held
    // until the process ends.
    void theLocalLoopGivesUpAtItsLimit_data()
    {
        QTest::addColumn<int>("dripEveryMs"); // 0: no answer at all
        QTest::addColumn<bool>("abandoned");  // the window ends the wait instead of the limit
        // No answer at all, and the 50 ms limit set below must end the call.
        QTest::newRow("no answer") << 0 << false;
        // A byte every 50 ms keeps data arriving, so only a limit on the whole answer, 300 ms
        // here, can end it.
        QTest::newRow("an answer that drips") << 50 << false;
        // With the limit raised to 60 s, the only thing that ends the call is the abandon after
        // three drips.
        QTest::newRow("a drip the window abandons") << 50 << true;
    }

    void theLocalLoopGivesUpAtItsLimit()
    {
        QFETCH(int, dripEveryMs);
        QFETCH(bool, abandoned);
        const QString accountPath = QStringLiteral("/TERMINAL/sync/pull.php");
        FakeAccountService service;
        // The window's own start fetches its news from the same host; answered at once, it holds no
        // connection, so whatever is still held belongs to the account call.
        service.server().setHandler([dripEveryMs, accountPath](const RecordedRequest &request) {
            // Other paths get an immediate 404, so they hold no connection that could be counted
            // below.
            if (request.path != accountPath)
                return FakeReply::text("", 404);
            return dripEveryMs > 0 ? FakeReply::dripping(dripEveryMs) : FakeReply::hanging();
        });
        MainWindow window;
        // 50 ms when nothing will arrive; 300 ms for a drip, so that several drips arrive before
        // the limit.
        window.accountRequestLimitMs = dripEveryMs > 0 ? 300 : 50;
        if (abandoned)
            window.accountRequestLimitMs = 60000;
        // The limit, or the window's giving up, must come only once the service holds the call: on a
        // busy machine a 50 ms limit can otherwise end the call before it has even connected, and the
        // test would check nothing. So the real wait starts when the service has seen the request.
        window.accountWait = [&](QNetworkReply *reply, int limitMs) {
            // Waits up to 30 s for the service to record the call. If it never does, the hook
            // returns false without starting the real wait.
            if (!QTest::qWaitFor([&] { return !service.server().requestsFor(accountPath).isEmpty(); }, 30000))
                return false;
            if (abandoned)
                QTimer::singleShot(dripEveryMs * 3, &window, [&window] { window.abandonAccountWait(); });
            return waitForReplyInLocalLoop(reply, limitMs, &window.accountWaitLoop);
        };
        const Exchange out = send(window, window.syncEndpointUrl("pull.php"), "GET", QJsonObject(), "t");
        // A limit and an abandon end the same way: status 0 and the English timeout text.
        QCOMPARE(out.status, 0);
        QCOMPARE(out.error, QStringLiteral("Network timeout."));
        // The busy flag must be cleared even when the wait ends without an answer.
        QVERIFY(!window.accountBusy);
        // Exactly one request, so ending the wait sends no second try.
        QCOMPARE(service.server().requestsFor(accountPath).size(), 1);
        // Polls for up to 5 s until the fake server holds no connection at all.
        QTRY_COMPARE_WITH_TIMEOUT(service.server().openHeldConnections(), 0, 5000);
    }

    void refusedAndForbiddenAddressesFailAtOnce_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("reachesServer");
        // An empty base stands for the fake server refusing connections, rather than for a changed
        // service URL.
        QTest::newRow("refused") << "" << false;
        // Plain http to a host that is not local, an ftp URL and a host under .invalid are each
        // expected to fail before any request is made.
        QTest::newRow("plain http elsewhere") << "http://192.0.2.10" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1" << false;
        QTest::newRow("placeholder") << "https://murvex-service.invalid" << false;
    }

    void refusedAndForbiddenAddressesFailAtOnce()
    {
        QFETCH(QString, base);
        FakeAccountService service;
        MainWindow window;
        if (base.isEmpty())
            service.server().setRefuseConnections(true);
        else
            qputenv("MVX_SERVICE_URL", base.toUtf8());
        const Exchange out = send(window, window.authEndpointUrl("login.php"), "POST",
                                  QJsonObject{{"password", "secret"}}, "");
        QCOMPARE(out.status, 0);
        // These failures write no error text at all, unlike a timeout.
        QCOMPARE(out.error, QString());
        QVERIFY(out.result.isEmpty());
        // The fake server saw no request, the window's own start-up requests included.
        QVERIFY(service.server().requests().isEmpty());
    }

    void aRedirectToAnotherOriginIsNotFollowed()
    {
        FakeAccountService service;
        FakeHttpServer elsewhere;
        QVERIFY(elsewhere.start());
        // Any request that reaches this server is answered with success, so only its empty request
        // list shows that the redirect was not followed.
        elsewhere.setDefaultReply(FakeReply::json(R"({"ok":true})"));
        // Only the sign-in moves: the window's own news request, sent to the same service once the data
        // start runs, follows redirects as a feed reader should, and must not be counted here.
        service.server().setHandler([&](const RecordedRequest &request) {
            // Only the sign-in is redirected; every other path gets a plain 404.
            if (!request.path.endsWith(QLatin1String("/login.php")))
                return FakeReply::text("not found", 404);
            FakeReply reply = FakeReply::text("moved", 302);
            // The Location points at a path on the other server, which is a different origin from
            // the service.
            reply.headers.append({"Location", (elsewhere.baseUrl() + "/steal").toUtf8()});
            return reply;
        });
        MainWindow window;
        const Exchange out = send(window, window.authEndpointUrl("login.php"), "POST",
                                  QJsonObject{{"password", "secret"}}, "tok");
        QVERIFY(elsewhere.requests().isEmpty());
        QVERIFY(out.result.isEmpty());
        // The call may end with no status or report the 302 as it is; in both cases the result is
        // empty.
        QVERIFY(out.status == 0 || out.status == 302);
    }

    void endpointsJoinWithoutNormalising()
    {
        FakeAccountService service;
        MainWindow window;
        // The name is appended after "/TERMINAL/auth/".
        QCOMPARE(window.authEndpointUrl("login.php"), service.baseUrl() + "/TERMINAL/auth/login.php");
        // A leading slash in the name is kept, so the URL has a double slash: the join adds the
        // name as it is and does no normalising.
        QCOMPARE(window.syncEndpointUrl("/push.php"), service.baseUrl() + "/TERMINAL/sync//push.php");
    }
};

MVX_TEST_MAIN(TestAccountRequest)
#include "test_account_request.moc"
