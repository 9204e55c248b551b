/*
 * Exercises the main window's lifecycle: the startup log, the console greeting, when quotes are
 * first requested and when market data starts, timer settings, the question asked on close while a
 * session exists, close requests that arrive while that question is open, sign-out, and deletion
 * while sockets and requests are still live. Each test first creates a TempHome, and most also
 * create LoopbackServices, so settings, logs and network traffic stay in a temporary home and on
 * local endpoints. QuestionAnswerer must be built just before the call that may open a message
 * box. Its timer only fires inside that box's modal event loop, and it gives up after about a
 * second.
 */
#include "app/startup_log.h"
#include "shell/main_window.h"
#include "tests/support/loopback_services.h"
#include "tests/support/quote_request_log.h"
#include "tests/support/startup_log_lines.h"
#include "tests/support/test_main.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>
#include <QWebSocketServer>

namespace {
// Tests check whether this file exists to tell whether the window saved its settings.
QString settingsPath(const TempHome &home)
{
    return home.appConfigDir() + QStringLiteral("/local.json");
}

// Called before the window is constructed, so that construction loads the given language and
// alerts from it.
void writeSettings(const TempHome &home, const QJsonObject &object)
{
    home.writeFile(QStringLiteral(".config/Murvex/Terminal Murvex/local.json"),
                   QJsonDocument(object).toJson());
}

// Answers the next question box, if one opens within a second, with the button of the given text
// (an empty text presses Escape), and remembers what the box showed.
class QuestionAnswerer
{
public:
    // Polling starts at once, every 10 ms. The answer is captured by value, so the caller's string
    // need not outlive this object.
    explicit QuestionAnswerer(const QString &answer)
    {
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [this, answer]() {
            // qobject_cast yields null for any modal widget that is not a QMessageBox, and for no
            // modal widget at all, so both count as no box yet.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) {
                // At 10 ms per poll, 100 empty tries is about a second. After that polling stops
                // and seen stays false, which tests use to prove that no question appeared.
                if (++tries > 100)
                    poll.stop();
                return;
            }
            // Polling stops before any button is pressed. Pressing can end the modal loop, and a
            // later box, such as a second close question, must not be answered by this same
            // object.
            poll.stop();
            seen = true;
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            // Roles are keyed by button text so they can be compared with an expected map. Two
            // buttons with the same text would collapse into one entry.
            for (QAbstractButton *button : box->buttons())
                roles.insert(button->text(), box->buttonRole(button));
            // Escape goes to the box itself, so the box decides which button it means. The close
            // tests expect that to act like the reject-role Cancel.
            if (answer.isEmpty()) {
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
            // Every button whose text equals the answer is clicked. If no text matches, nothing is
            // pressed and the box stays open.
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == answer)
                    button->click();
            }
        });
        poll.start();
    }

    // The fields are public so the test can read, after the box closes, what it showed.
    QTimer poll;
    int tries = 0;
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMap<QString, QMessageBox::ButtonRole> roles;
};
} // namespace

class TestMainWindowLifecycle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Closing a test window must not end the test process's event handling.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    // The window lives only in the inner scope, so all of its construction and destruction are
    // done before the log file is compared.
    void startupLogHoldsEveryStageInOrder()
    {
        TempHome home;
        LoopbackServices services;
        {
            MainWindow window;
        }
        QCOMPARE(startupLogTexts(home), expectedStartupLogTexts());
    }

    // Each row gives the saved language, how many alerts to store, and the console lines expected
    // once each line's bracketed prefix is removed.
    void theConsoleGreetsAndCountsSavedAlerts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("alerts");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("none") << "en" << 0 << QStringList{"Terminal initialized"};
        QTest::newRow("three") << "en" << 3 << QStringList{"Terminal initialized", "Loaded 3 saved alert(s)"};
        QTest::newRow("portuguese") << "pt_BR" << 1
                                    << QStringList{"Terminal inicializado",
                                                   "1 alerta(s) salvo(s) carregado(s)"};
    }

    void theConsoleGreetsAndCountsSavedAlerts()
    {
        QFETCH(QString, language);
        QFETCH(int, alerts);
        QFETCH(QStringList, lines);
        TempHome home;
        LoopbackServices services;
        QJsonArray stored;
        // The stored alerts differ only in target: for three alerts the targets are 100, 101 and
        // 102, all on AAPL and above.
        for (int i = 0; i < alerts; ++i)
            stored.append(QJsonObject{{"symbol", "AAPL"}, {"target", 100 + i}, {"above", true}});
        writeSettings(home, QJsonObject{{"language", language}, {"alerts", stored}});
        MainWindow window;
        QStringList texts;
        // Each line is cut after the first "] ", so "[10:00:00] Terminal initialized" becomes
        // "Terminal initialized". A line with no "] " gets indexOf -1, and only its first
        // character is dropped.
        for (const QString &line : window.eventConsole->toPlainText().split('\n'))
            texts << line.mid(line.indexOf(QLatin1String("] ")) + 2);
        QCOMPARE(texts, lines);
        // This checks that the prefix that was cut is really there: the console text starts with a
        // bracket.
        QVERIFY(window.eventConsole->toPlainText().startsWith(QLatin1Char('[')));
    }

    void theFirstRowIsFetchedDuringConstructionAndTheRestLater()
    {
        TempHome home;
        LoopbackServices services;
        MainWindow window;
        // The log is given From::Construction, and the count of 1 for PETR4.SA that follows is a
        // request made while the window was being built.
        QuoteRequestLog asked(window, QuoteRequestLog::From::Construction);
        QCOMPARE(window.quoteTable->currentRow(), 0);
        QCOMPARE(window.selectedSymbol(), QStringLiteral("PETR4.SA"));
        QCOMPARE(asked.counts(), (QHash<QString, int>{{"PETR4.SA", 1}}));
        // Right after construction only the first row has been fetched. The data start and its
        // timers come later, from the event loop.
        QVERIFY(!window.marketDataStarted);
        QVERIFY(!window.quotePollTimer.isActive());

        // QTRY_VERIFY keeps processing events until the start happens or the default timeout runs
        // out.
        QTRY_VERIFY(window.marketDataStarted);
        // After the start PETR4.SA has been asked twice: once at construction and once more with
        // the rest of the watchlist. BRL=X is asked three times.
        const QHash<QString, int> afterStart{
            {"PETR4.SA", 2},
            {"VALE3.SA", 1},
            {"AAPL", 1},
            {"NVDA", 1},
            {"BRL=X", 3},
            // With the ticker stream down, the crypto rows are fetched over HTTP at the data start.
            {"BTCUSDT", 1},
            {"ETHUSDT", 1}};
        QCOMPARE(asked.counts(), afterStart);
        for (const QTimer *timer :
             {&window.quotePollTimer, &window.moversTimer, &window.newsTimer, &window.usdBrlTimer})
            QVERIFY(timer->isActive());

        // A second call must issue no requests, so the counts stay exactly as they were after the
        // first start.
        window.startMarketData(); // once per run
        QCOMPARE(asked.counts(), afterStart);
    }

    // No services are started here. The timers are read right after construction, before the event
    // loop has run the data start, so none of them is active yet.
    void theNineTimers()
    {
        TempHome home;
        MainWindow window;
        // Each tuple holds a timer, its interval in ms, and whether it is single-shot. The retry
        // timer is left out of this list and checked for single-shot only.
        const QList<std::tuple<const QTimer *, int, bool>> timers = {
            {&window.quotePollTimer, 15000, false}, {&window.moversTimer, 60000, false},
            {&window.newsTimer, 60000, false},      {&window.symbolSearchTimer, 350, true},
            {&window.settingsSaveTimer, 450, true}, {&window.usdBrlTimer, 60000, false},
            {&window.itickPingTimer, 30000, false}, {&window.itickDepthTimer, 7000, true},
        };
        for (const auto &[timer, interval, singleShot] : timers) {
            QCOMPARE(timer->interval(), interval);
            QCOMPARE(timer->isSingleShot(), singleShot);
            QVERIFY(!timer->isActive());
        }
        QVERIFY(window.itickRetryTimer.isSingleShot());
    }

    void closingWithoutASessionSavesWithoutAsking()
    {
        TempHome home;
        LoopbackServices services;
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Pending saves are waited for first, so a file that is still missing really means nothing
        // has been saved yet.
        window.flushSaves(); // a save in flight would only show later
        QVERIFY(!QFile::exists(settingsPath(home)));
        // A token of spaces must be treated as no session. A close question would appear
        // otherwise, and the answerer would see it.
        window.settings.authToken = QStringLiteral("   "); // blank counts as no session
        QuestionAnswerer answerer(QStringLiteral("Cancel"));
        // close() returns true here because nothing was asked. The settings file then appears,
        // which shows the close saved them.
        QVERIFY(window.close());
        QVERIFY(!answerer.seen);
        QVERIFY(QFile::exists(settingsPath(home)));
        QVERIFY(!window.isVisible());
    }

    // Rows pair a language and an answer with three expected results: whether close() returned
    // true, whether the settings file was written, and whether the token was cleared.
    void theCloseQuestionWithASession_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("answer"); // "" presses Escape
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("signedOut");
        QTest::newRow("cancel") << "en"
                                << "Cancel" << false << false << false;
        QTest::newRow("escape") << "en"
                                << "" << false << false << false;
        QTest::newRow("close app") << "en"
                                   << "Close app" << true << true << false;
        QTest::newRow("logout") << "en"
                                << "Logout" << false << true << true;
        QTest::newRow("cancelar") << "pt_BR"
                                  << "Cancelar" << false << false << false;
        QTest::newRow("fechar") << "pt_BR"
                                << "Fechar aplicativo" << true << true << false;
        QTest::newRow("sair") << "pt_BR"
                              << "Sair" << false << true << true;
    }

    void theCloseQuestionWithASession()
    {
        QFETCH(QString, language);
        QFETCH(QString, answer);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        QFETCH(bool, signedOut);
        TempHome home;
        LoopbackServices services;
        MainWindow window;
        window.settings.language = language;
        // A non-empty token is what makes close ask the question. Language and email are set so
        // the saved auth data and the texts can be checked.
        window.settings.authToken = QStringLiteral("session-token");
        window.settings.authEmail = QStringLiteral("ana@example.com");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The test waits for the data start, so that a logout answer can later be seen stopping it
        // and starting it again.
        QTRY_VERIFY(window.marketDataStarted);
        // The file is removed, so its presence afterwards shows only a save caused by the answer.
        QFile::remove(settingsPath(home));

        QuestionAnswerer answerer(answer);
        // close() returns true only when the window actually closed. That happens only for the
        // close-app answer, in either language.
        QCOMPARE(window.close(), closed);
        QVERIFY(answerer.seen);
        const bool portuguese = language == QLatin1String("pt_BR");
        QCOMPARE(answerer.title,
                 portuguese ? QStringLiteral("Terminal Murvex") : QStringLiteral("Murvex Terminal"));
        QCOMPARE(answerer.text, portuguese ? QString::fromUtf8("O que você quer fazer?")
                                           : QStringLiteral("What do you want to do?"));
        QCOMPARE(answerer.icon, QMessageBox::Question);
        // Expected roles: logout is ActionRole, closing is AcceptRole, and cancel is RejectRole,
        // which Escape also triggers.
        const QMap<QString, QMessageBox::ButtonRole> roles =
            portuguese
                ? QMap<QString, QMessageBox::ButtonRole>{{"Sair", QMessageBox::ActionRole},
                                                         {"Fechar aplicativo", QMessageBox::AcceptRole},
                                                         {"Cancelar", QMessageBox::RejectRole}}
                : QMap<QString, QMessageBox::ButtonRole>{{"Logout", QMessageBox::ActionRole},
                                                         {"Close app", QMessageBox::AcceptRole},
                                                         {"Cancel", QMessageBox::RejectRole}};
        QCOMPARE(answerer.roles, roles);

        QCOMPARE(window.isVisible(), !closed);
        // quitting is set only when closing was chosen. The later close in this test depends on
        // that flag.
        QCOMPARE(window.quitting, closed);
        window.flushSaves(); // the file is written off the GUI thread
        QCOMPARE(QFile::exists(settingsPath(home)), saved);
        QCOMPARE(window.settings.authToken.isEmpty(), signedOut);
        if (signedOut) {
            // The saved file's auth object must have a blank token but keep the email, so the next
            // sign-in can offer it.
            const QJsonObject auth = QJsonDocument::fromJson(TempHome::readFile(settingsPath(home)))
                                         .object()
                                         .value("auth")
                                         .toObject();
            QCOMPARE(auth.value("token").toString(), QString());
            QCOMPARE(auth.value("email").toString(), QStringLiteral("ana@example.com"));
            // Logout stops the data at once. The start comes back later, on its own, through the
            // event loop.
            QVERIFY(!window.marketDataStarted); // stopped; the data start comes back from the event loop
            QTRY_VERIFY(window.marketDataStarted);
        }
        if (closed) {
            // Once closing was chosen, a later close asks nothing.
            window.show();
            // This answerer would press Cancel. If the second close returns true and seen stays
            // false, no question was asked at all.
            QuestionAnswerer again(QStringLiteral("Cancel"));
            QVERIFY(window.close());
            QVERIFY(!again.seen);
        }
    }

    // A second close request while the question is open (another click on the close button, the
    // session ending) asks nothing more and closes nothing; once answered, the question comes again.
    void aSecondCloseRequestWhileTheQuestionIsOpenIsIgnored()
    {
        TempHome home;
        LoopbackServices services;
        MainWindow window;
        window.settings.authToken = QStringLiteral("session-token");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // questions counts the boxes open when the inner timer fires. secondClosed starts true, so
        // the test fails unless the extra event was sent and then ignored.
        qsizetype questions = 0;
        bool secondClosed = true;
        // Fired 50 ms after close() opens the question. By then this runs inside the box's modal
        // event loop.
        QTimer::singleShot(50, &window, [&]() {
            // Runs inside the first question's event loop; the inner timer answers whatever is open.
            QTimer::singleShot(300, &window, [&]() {
                // Only boxes that are children of the window are counted. Expecting exactly one
                // shows that the extra close request opened no second question.
                const QList<QMessageBox *> boxes = window.findChildren<QMessageBox *>();
                questions = boxes.size();
                for (QMessageBox *box : boxes)
                    box->reject();
            });
            // As the platform or a session ending delivers it: straight to the window, past the guard
            // that QWidget::close() keeps for its own re-entrant calls.
            QCloseEvent request;
            QApplication::sendEvent(&window, &request);
            // The window must ignore this request while its question is open. Accepting it would
            // close the window under the open box.
            secondClosed = request.isAccepted();
        });
        // The first close returns false because the inner timer rejected the box, which stands for
        // Cancel.
        QVERIFY(!window.close());
        QVERIFY(!secondClosed);
        QCOMPARE(questions, qsizetype(1));
        QVERIFY(window.isVisible());
        // The open-question flag must be cleared once the box is answered, or every later close
        // would be ignored.
        QVERIFY(!window.closeQuestionOpen);

        // Once the first question is answered, a new close asks again.
        QuestionAnswerer answerer(QStringLiteral("Cancel"));
        QVERIFY(!window.close());
        QVERIFY(answerer.seen);
    }

    void signingOutStopsTheDataAndStartsItAgain()
    {
        TempHome home;
        LoopbackServices services;
        MainWindow window;
        QTRY_VERIFY(window.marketDataStarted);
        window.settings.authToken = QStringLiteral("tok");
        window.settings.authTokenExpiration = QStringLiteral("2030");
        window.settings.authFirstName = QStringLiteral("Ana");
        // The retry timer is started by hand, to show that logout leaves it running.
        window.itickRetryTimer.start(60000);
        // These stream flags are set by hand so the test can see logout clear them.
        window.bookPending = true;
        window.tradeStreamActive = true;
        // The log is created after the start, so it counts only requests made from the logout
        // onward.
        QuoteRequestLog asked(window);

        window.logout();
        QCOMPARE(window.settings.authToken, QString());
        QCOMPARE(window.settings.authTokenExpiration, QString());
        // Logout clears the token and its expiration but keeps the first name.
        QCOMPARE(window.settings.authFirstName, QStringLiteral("Ana"));
        for (const QTimer *timer : {&window.quotePollTimer, &window.moversTimer, &window.newsTimer,
                                    &window.usdBrlTimer, &window.itickPingTimer, &window.itickDepthTimer})
            QVERIFY(!timer->isActive());
        QVERIFY(window.itickRetryTimer.isActive()); // left to its own guard
        QVERIFY(!window.marketDataStarted);
        QVERIFY(!window.bookPending);
        QVERIFY(!window.tradeStreamActive);
        QVERIFY(window.eventConsole->toPlainText().endsWith(QLatin1String("] Logged out")));
        // Logout itself issues no quote requests. Any new requests come only after the restart.
        QVERIFY(asked.counts().isEmpty());

        QTRY_VERIFY(window.marketDataStarted);
        QVERIFY(window.quotePollTimer.isActive());
        // After the restart BRL=X is asked three times, as at the first start.
        QCOMPARE(asked.count(QStringLiteral("BRL=X")), 3);
    }

    void destroyingTheWindowWithOpenStreamsAndRequestsIsClean()
    {
        TempHome home;
        LoopbackServices services;
        // The /hang reply never finishes, so its request is still pending when the window is
        // deleted.
        services.server().setReply(QStringLiteral("/hang"), FakeReply::hanging());
        // A local WebSocket server is the far end for the window's four sockets. Each accepted
        // socket is kept in a QPointer, which becomes null if the socket is deleted.
        QWebSocketServer streams(QStringLiteral("streams"), QWebSocketServer::NonSecureMode);
        QVERIFY(streams.listen(QHostAddress::LocalHost));
        QList<QPointer<QWebSocket>> accepted;
        connect(&streams, &QWebSocketServer::newConnection, &streams,
                [&]() { accepted << streams.nextPendingConnection(); });

        auto *window = new MainWindow;
        // The data start and a stream's reconnect reopen the window's sockets on their own endpoints; on
        // a loaded machine they come late, and would take a socket from under the test's far end.
        QTRY_VERIFY(window->marketDataStarted);
        // The window's own streams are stopped first, so it does not reconnect them to their usual
        // endpoints while the sockets are pointed at this server.
        window->stopAllStreams();
        const QUrl url(QStringLiteral("ws://127.0.0.1:%1").arg(streams.serverPort()));
        for (QWebSocket *socket :
             {&window->tickerSocket, &window->depthSocket, &window->itickSocket, &window->tradeSocket})
            socket->open(url);
        // The test waits until all four connections are accepted, and the ticker socket is
        // connected, before the window is deleted.
        QTRY_COMPARE(accepted.size(), 4);
        QTRY_VERIFY(window->tickerSocket.state() == QAbstractSocket::ConnectedState);

        // Late reports that would touch the window's members once they are gone. Only what arrives once
        // the deletion has begun counts: the window's own stream start may reopen a socket before it.
        bool armed = false;
        // reached records whether a late handler ran after deletion began. Before armed is set,
        // any handler run writes false.
        bool reached = false;
        QNetworkReply *pending = window->networkManager.get(
            QNetworkRequest(QUrl(services.server().baseUrl() + QStringLiteral("/hang"))));
        // Each handler uses the window as its context object and writes to a window member. The
        // test expects none of them to run once deletion has begun.
        connect(pending, &QNetworkReply::finished, window, [&armed, &reached, window]() {
            reached = armed;
            window->settings.syncLastStatus = QStringLiteral("late");
        });
        for (QWebSocket *socket :
             {&window->tickerSocket, &window->depthSocket, &window->itickSocket, &window->tradeSocket})
            connect(socket, &QWebSocket::disconnected, window, [&armed, &reached, window]() {
                reached = armed;
                window->bookSymbol = QStringLiteral("late");
            });
        // The settings-save timer is started with a zero interval, so its timeout is due during
        // the wait that follows.
        window->settingsSaveTimer.start(0);
        // The test waits until the hanging request has reached the server, so it is truly in
        // flight at deletion.
        QTRY_VERIFY(services.server().requestsFor(QStringLiteral("/hang")).size() == 1);

        armed = true;
        delete window;
        // Deletion must not fire the reply's finished handler or any socket's disconnected
        // handler.
        QVERIFY(!reached);
        // The far ends see the connections go.
        for (const QPointer<QWebSocket> &socket : accepted)
            QTRY_VERIFY(!socket || socket->state() != QAbstractSocket::ConnectedState);
        // A further 50 ms lets queued events arrive. None of them may reach a handler either.
        QTest::qWait(50);
        QVERIFY(!reached);
        // The server-side sockets are freed here. A QPointer whose socket is already gone yields
        // null, and deleting null does nothing.
        for (const QPointer<QWebSocket> &socket : accepted)
            delete socket.data();
    }
};

MVX_TEST_MAIN(TestMainWindowLifecycle)
#include "test_main_window_lifecycle.moc"
