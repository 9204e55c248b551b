/*
 * Drives the main window's account sign-in paths against a scripted fake service: the password
 * dialog, its button widths in each theme and language, the mapping of error codes to translated
 * messages, the browser sign-in that polls a device until it completes, stored-session checks and
 * refreshes, and sign-out. Each slot builds a fresh AccountWindow, sets window settings or scripts
 * the next reply of an endpoint with scriptNext, then drives the window. It then checks the
 * requests the service recorded, the in-memory settings, the saved settings file and the console
 * lines. NextWidget callbacks act on a dialog while it is open, so they run inside the modal call
 * and must close the dialog for that call to return.
 */
#include "tests/account/account_window_fixture.h"
#include "tests/support/test_main.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Registers FakeReply with the meta-type system so it can be a QTest data column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(FakeReply)

namespace {
// Finds a button by its visible text rather than its object name, so the translated texts of each
// language pick the buttons; returns the first match, or null when no button has that text.
QPushButton *buttonNamed(QDialog *dialog, const QString &text)
{
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Builds a failure body with ok false and the given code, e.g. failure("rate_limited", 400) gives
// {"ok":false,"error":"rate_limited"} with HTTP 400; the code is pasted in unescaped, so it must
// not contain a quote.
FakeReply failure(const char *code, int status)
{
    return FakeReply::json(QByteArray(R"({"ok":false,"error":")") + code + "\"}", status);
}
} // namespace

class TestMainWindowAccount : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The dialog must open with the saved email, mask the password and trim the spaces around the
    // typed email before sending. A good login must store the token and first name, save the token
    // to the file and log success.
    void theDialogSignsInWithTheTrimmedEmailAndTheTypedPassword()
    {
        AccountWindow f;
        f.window.settings.authEmail = "old@example.com";
        QString shownEmail, status;
        NextWidget<QDialog> dialog([&](QDialog *d) {
            auto *email = d->findChild<QLineEdit *>("loginEmailEdit");
            shownEmail = email->text();
            QCOMPARE(d->findChild<QLineEdit *>("loginPasswordEdit")->echoMode(), QLineEdit::Password);
            QCOMPARE(d->windowTitle(), QStringLiteral("Murvex Login"));
            // The spaces on both sides test the trimming, while the password is set as the
            // constant stands and must arrive unchanged.
            email->setText(QStringLiteral("  ann@example.com "));
            d->findChild<QLineEdit *>("loginPasswordEdit")->setText(AccountWindow::kPassword);
            buttonNamed(d, "Login")->click();
        });
        // The result 1 means the dialog was accepted through Login; the callback above ran while
        // it was open.
        QCOMPARE(f.window.showLoginDialog(), 1);
        QVERIFY(dialog.seen);
        // Captured before the callback overwrote the field, so this is the value the dialog was
        // opened with.
        QCOMPARE(shownEmail, QStringLiteral("old@example.com"));
        const QJsonObject sent =
            QJsonDocument::fromJson(f.service.requestsTo("login.php").last().body).object();
        QCOMPARE(sent.value("email").toString(), QStringLiteral("ann@example.com"));
        QCOMPARE(sent.value("password").toString(), QString(AccountWindow::kPassword));
        // With English as the language, the request carries lang "en".
        QCOMPARE(sent.value("lang").toString(), QStringLiteral("en"));
        // tokenValid asks the fake service whether it issued the stored token and still accepts
        // it.
        QVERIFY(f.service.tokenValid(f.window.settings.authToken));
        QCOMPARE(f.window.settings.authFirstName, QStringLiteral("Ann"));
        // The token must reach the saved settings file under auth.token, not only memory.
        QCOMPARE(f.savedSettings().value("auth").toObject().value("token").toString(),
                 f.window.settings.authToken);
        QVERIFY(f.console().contains("Login successful"));
    }

    // Four rows cross both themes with both languages; texts are listed in button order, so index
    // i lines up with floors[i] in the test.
    void theDialogsButtonsShowTheirTexts_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("texts"); // Create account, Google, Cancel, Login
        const QStringList english = {"Create account", "Sign in with Google", "Cancel", "Login"};
        const QStringList portuguese = {"Criar conta", "Entrar com Google", "Cancelar", "Entrar"};
        for (const char *theme : {"coffee_dark", "mvx_light"}) {
            QTest::addRow("%s en", theme) << theme << "en" << english;
            QTest::addRow("%s pt_BR", theme) << theme << "pt_BR" << portuguese;
        }
    }

    // "Sign in with Google" is no longer cut to "Sign in with Goog": no button of the row is narrower
    // than its text, its icon and the theme's padding, and the set widths stay as floors.
    void theDialogsButtonsShowTheirTexts()
    {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        QFETCH(QStringList, texts);
        AccountWindow f;
        f.window.setTheme(theme);
        f.window.setLanguage(language);
        // Minimum widths in the same order as texts; the second, for the browser sign-in button
        // with the longest text, is the widest.
        const QList<int> floors = {112, 156, 112, 112};
        QStringList narrow;
        NextWidget<QDialog> dialog([&](QDialog *d) {
            // A zero wait lets the pending layout events run, so the widths read are those of the
            // shown dialog.
            QTest::qWait(0); // laid out as shown
            for (int i = 0; i < texts.size(); ++i) {
                QPushButton *button = buttonNamed(d, texts.at(i));
                // A missing button is recorded rather than failing at once, so every problem of
                // the row shows in one failure message.
                if (!button) {
                    narrow << texts.at(i) + QStringLiteral(": missing");
                    continue;
                }
                // A null icon takes no room; otherwise its set icon width is added to the text's
                // advance.
                const int iconWidth = button->icon().isNull() ? 0 : button->iconSize().width();
                const int content = button->fontMetrics().horizontalAdvance(button->text()) + iconWidth;
                // Three ways to fail: narrower than its own size hint, a hint that cannot hold
                // text plus icon, or narrower than its floor. E.g. a text of 100 px with a 16 px
                // icon gives 116, so a hint of 112 fails even when the width equals the hint.
                if (button->width() < button->sizeHint().width() || button->sizeHint().width() < content ||
                    button->width() < floors.at(i))
                    narrow << QStringLiteral("%1: %2 wide, hint %3, text and icon %4")
                                  .arg(button->text())
                                  .arg(button->width())
                                  .arg(button->sizeHint().width())
                                  .arg(content);
            }
            // Index 2 is the cancel text in both languages, so the dialog is rejected and
            // showLoginDialog returns 0.
            buttonNamed(d, texts.at(2))->click();
        });
        QCOMPARE(f.window.showLoginDialog(), 0);
        QVERIFY(dialog.seen);
        QVERIFY2(narrow.isEmpty(), qPrintable(narrow.join("; ")));
    }

    // A wrong password in Portuguese must show the translated error in the status label and leave
    // the dialog open; the request's lang is "pt", the language without its region.
    void aFailedSignInKeepsTheDialogOpenWithItsMessage()
    {
        AccountWindow f;
        f.window.settings.language = "pt_BR";
        QString status;
        NextWidget<QDialog> dialog([&](QDialog *d) {
            d->findChild<QLineEdit *>("loginEmailEdit")->setText(AccountWindow::kEmail);
            d->findChild<QLineEdit *>("loginPasswordEdit")->setText("wrong");
            buttonNamed(d, "Entrar")->click();
            // The label is read straight after the click, so the test relies on the login having
            // finished before click() returns.
            status = d->findChild<QLabel *>("loginStatusLabel")->text();
            QVERIFY(d->isVisible());
            buttonNamed(d, "Cancelar")->click();
        });
        QCOMPARE(f.window.showLoginDialog(), 0);
        QCOMPARE(status, QString::fromUtf8("E-mail ou senha inválidos."));
        QCOMPARE(
            QJsonDocument::fromJson(f.service.requestsTo("login.php").last().body).object().value("lang"),
            QJsonValue("pt"));
        // A failed attempt leaves no token behind.
        QVERIFY(f.window.settings.authToken.isEmpty());
    }

    // Each known code has an English row with HTTP 400 and a Portuguese row with HTTP 200, so the
    // message must follow the code and not the status. An unknown code, an HTML page and an ok
    // reply all fall back to the generic text.
    void everySignInFailureHasItsMessage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        const struct
        {
            const char *code;
            const char *english;
            const char *portuguese;
        } codes[] = {
            {"invalid_credentials", "Invalid email or password.", "E-mail ou senha inválidos."},
            {"invalid_or_expired_token", "Session expired. Please log in again.",
             "Sessão expirada. Entre novamente."},
            {"missing_credentials", "Fill email and password.", "Preencha e-mail e senha."},
            {"rate_limited", "Too many attempts. Wait a few minutes and try again.",
             "Muitas tentativas. Aguarde alguns minutos e tente novamente."},
            {"refresh_failed", "Session refresh failed. Try again later.",
             "Falha ao renovar sessão. Tente novamente mais tarde."},
            {"something_else", "Login failed. Please try again.", "Falha no login. Tente novamente."},
        };
        for (const auto &code : codes) {
            QTest::addRow("%s en", code.code)
                << "en" << failure(code.code, 400) << QString::fromUtf8(code.english);
            QTest::addRow("%s pt", code.code)
                << "pt_BR" << failure(code.code, 200) << QString::fromUtf8(code.portuguese);
        }
        QTest::newRow("html 500") << "en" << FakeReply::text("<html>down</html>", 500)
                                  << "Login failed. Please try again.";
        // ok true on its own is not a success: without a token the login counts as failed.
        QTest::newRow("ok without token")
            << "en" << FakeReply::json(R"({"ok":true})") << "Login failed. Please try again.";
    }

    // Calls submitLogin directly, without the dialog; it must return false and fill error with the
    // message for the scripted reply.
    void everySignInFailureHasItsMessage()
    {
        QFETCH(QString, language);
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        AccountWindow f;
        f.window.settings.language = language;
        f.service.scriptNext("login.php", reply);
        QString error;
        QVERIFY(!f.window.submitLogin(AccountWindow::kEmail, AccountWindow::kPassword, &error));
        QCOMPARE(error, message);
    }

    // The window opens the start URL with a random device id, then polls until the service marks
    // the device complete. A 410 reply counts as not done, even with a complete body and a token
    // in it.
    void theBrowserSignInPollsUntilTheDeviceIsComplete()
    {
        AccountWindow f;
        bool timerRan = false;
        // This timer can only fire if the event loop runs during the wait, which shows the polling
        // does not block the GUI thread.
        QTimer::singleShot(5, [&timerRan]() { timerRan = true; });
        int polls = 0;
        // The device completes on the third poll; the first two get 410 even with a "complete" body.
        FakeAccountService &service = f.service;
        // accountWait replaces how each reply is awaited: the hook counts polls, completes the
        // device just before the third one is waited on, then hands over to the local-loop wait.
        f.window.accountWait = [&](QNetworkReply *reply, int limitMs) {
            if (++polls == 3 && !service.devices().isEmpty())
                service.completeDevice(service.devices().first(), AccountWindow::kEmail);
            return waitForReplyInLocalLoop(reply, limitMs);
        };
        // The first poll's body claims completion with token "X", which must be ignored because of
        // its 410 status.
        f.service.scriptNext("google_poll.php",
                             FakeReply::json(R"({"ok":true,"status":"complete","token":"X"})", 410));
        QString error;
        QVERIFY(f.window.startGoogleLogin(&error));
        QVERIFY(timerRan);
        QCOMPARE(f.opened.size(), 1);
        const QUrl start = f.opened.first();
        QCOMPARE(start.path(), QStringLiteral("/TERMINAL/auth/google_start.php"));
        const QString device = QUrlQuery(start).queryItemValue("device");
        // The device id must be 32 lowercase hex characters.
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(device).hasMatch());
        // lang must be the last query item of the start URL.
        QCOMPARE(QUrlQuery(start).queryItems().last().first, QStringLiteral("lang"));
        QCOMPARE(f.service.requestsTo("google_poll.php").size(), 3);
        // Polls name the device in the query string and nothing else.
        QCOMPARE(f.service.requestsTo("google_poll.php").first().query, "device=" + device);
        QVERIFY(f.service.tokenValid(f.window.settings.authToken));
        // The token comes from the completed device, never from the ignored body of the 410 reply.
        QVERIFY(f.window.settings.authToken != "X");
    }

    // A poll that says complete with ok false ends the sign-in at once with that error's message.
    // With a limit of 0, the next attempt must fail with the timeout message instead.
    void aCompleteReplyThatIsNotOkEndsTheBrowserSignIn()
    {
        AccountWindow f;
        f.service.scriptNext("google_poll.php",
                             FakeReply::json(R"({"ok":false,"status":"complete","error":"rate_limited"})"));
        QString error;
        QVERIFY(!f.window.startGoogleLogin(&error));
        QCOMPARE(error, QStringLiteral("Too many attempts. Wait a few minutes and try again."));
        // With no time allowed, the second attempt ends on its limit before any poll can complete
        // it.
        f.window.googleLoginLimitMs = 0;
        QVERIFY(!f.window.startGoogleLogin(&error));
        QCOMPARE(error, QStringLiteral("Google login expired or timed out. Try again."));
    }

    void cancellingTheDialogEndsTheBrowserWait()
    {
        AccountWindow f;
        // A 200 ms interval keeps the polls before the cancel to at most two, the bound checked
        // below.
        f.window.googlePollIntervalMs = 200;
        QString status;
        bool disabledDuringWait = false;
        NextWidget<QDialog> dialog([&](QDialog *d) {
            // Cancelled once the wait is seen polling, however late a loaded machine runs the timer.
            auto *watch = new QTimer(d);
            // d and watch are captured by value, as the lambda runs after the NextWidget callback
            // has returned; the timer is parented to the dialog and goes with it.
            QObject::connect(watch, &QTimer::timeout, d, [&, d, watch]() {
                if (f.service.requestsTo("google_poll.php").isEmpty())
                    return;
                watch->stop();
                // Login must be disabled while the browser wait runs.
                disabledDuringWait = !buttonNamed(d, "Login")->isEnabled();
                status = d->findChild<QLabel *>("loginStatusLabel")->text();
                buttonNamed(d, "Cancel")->click();
            });
            watch->start(5);
            // The click starts the wait inside the dialog; the watch timer then acts from within
            // that wait.
            buttonNamed(d, "Sign in with Google")->click();
        });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(f.window.showLoginDialog(), 0);
        // A wait that the cancel did not end would run to its limit.
        QVERIFY(clock.elapsed() < f.window.googleLoginLimitMs);
        QVERIFY(disabledDuringWait);
        QCOMPARE(status, QStringLiteral("Opening Google login in your browser..."));
        // After the cancel no poll may follow: a 450 ms wait, over two intervals, must add no
        // request.
        const int polls = f.service.requestsTo("google_poll.php").size();
        QVERIFY(polls <= 2);
        QTest::qWait(450);
        QCOMPARE(f.service.requestsTo("google_poll.php").size(), polls);
        QVERIFY(f.window.settings.authToken.isEmpty());
        // accountBusy must be cleared after a cancel, or later account actions would be refused.
        QVERIFY(!f.window.accountBusy);
    }

    // Only a rejection by code, under HTTP 401 or 200, clears the token. A server page, a non-JSON
    // body, a timeout and a refused connection keep it, and the last two log HTTP 0 since no
    // response arrived.
    void onlyARejectedSessionIsCleared_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("line");
        QTest::newRow("401") << failure("invalid_or_expired_token", 401) << false << false
                             << "Saved session rejected by server: HTTP 401 invalid_or_expired_token";
        QTest::newRow("200 expired") << failure("invalid_or_expired_token", 200) << false << false
                                     << "Saved session rejected by server: HTTP 200 invalid_or_expired_token";
        QTest::newRow("503 page")
            << FakeReply::text("<html>maintenance</html>", 503) << false << true
            << "Saved session could not be checked: HTTP 503 Login failed. Please try again.";
        QTest::newRow("200 not JSON")
            << FakeReply::text("oops") << false << true
            << "Saved session could not be checked: HTTP 200 Login failed. Please try again.";
        QTest::newRow("time-out")
            << FakeReply::hanging() << false << true
            << "Saved session could not be checked: HTTP 0 Login failed. Please try again.";
        // A default FakeReply is not sent in this row; with refuse set, the server turns the
        // connection away instead.
        QTest::newRow("refused")
            << FakeReply() << true << true
            << "Saved session could not be checked: HTTP 0 Login failed. Please try again.";
    }

    void onlyARejectedSessionIsCleared()
    {
        QFETCH(FakeReply, reply);
        QFETCH(bool, refuse);
        QFETCH(bool, kept);
        QFETCH(QString, line);
        AccountWindow f;
        // signIn leaves a valid token in settings to be checked.
        f.signIn();
        const QString token = f.window.settings.authToken;
        // Only the hanging reply needs a short wait; a short one for the others would let a slow
        // machine's answer come too late and turn a rejection into a failed check.
        if (reply.hang)
            f.window.accountRequestLimitMs = 100;
        if (refuse)
            f.service.server().setRefuseConnections(true);
        else
            f.service.scriptNext("me.php", reply);
        // validateStoredSession returns false in every row; only what happens to the token
        // differs.
        QVERIFY(!f.window.validateStoredSession());
        QCOMPARE(f.window.settings.authToken, kept ? token : QString());
        QVERIFY(f.console().contains(line));
        // The email stays even when the token is cleared.
        QCOMPARE(f.window.settings.authEmail, QString(AccountWindow::kEmail));
    }

    // A valid session is refreshed into a new token that is also saved. A later failed refresh,
    // even with a token in its body, must change nothing.
    void aGoodSessionIsRefreshedAndAFailedRefreshKeepsIt()
    {
        AccountWindow f;
        f.signIn();
        const QString first = f.window.settings.authToken;
        QVERIFY(f.window.validateStoredSession());
        QVERIFY(f.window.settings.authToken != first);
        QVERIFY(f.service.tokenValid(f.window.settings.authToken));
        QVERIFY(f.console().contains(QStringLiteral("Session refreshed")));
        QCOMPARE(f.savedSettings().value("auth").toObject().value("token").toString(),
                 f.window.settings.authToken);

        const QString second = f.window.settings.authToken;
        // The body carries token "N", which must not be taken, as the status is 500 and ok is
        // false.
        f.service.scriptNext("refresh.php",
                             FakeReply::json(R"({"ok":false,"error":"refresh_failed","token":"N"})", 500));
        f.window.refreshSession();
        QCOMPARE(f.window.settings.authToken, second);
        QCOMPARE(f.window.settings.authEmail, QString(AccountWindow::kEmail));
        QCOMPARE(f.window.settings.authFirstName, QStringLiteral("Ann"));
        QVERIFY(f.console().contains(QStringLiteral("Session refresh skipped: HTTP 500 refresh_failed")));
    }

    // Without a token nothing reaches the server. The console asks for a login only while an email
    // is saved.
    void noTokenSendsNothing()
    {
        AccountWindow f;
        f.window.settings.authEmail = AccountWindow::kEmail;
        QVERIFY(!f.window.validateStoredSession());
        QVERIFY(f.console().contains(QStringLiteral("No saved session token found; login is required.")));
        f.window.settings.authEmail.clear();
        // Clearing the console lets the second check see only its own lines.
        f.window.eventConsole->clear();
        QVERIFY(!f.window.validateStoredSession());
        QVERIFY(!f.console().join('\n').contains("No saved session"));
        f.window.refreshSession();
        f.window.logoutRemote();
        // refreshSession and logoutRemote must also send nothing without a token.
        QVERIFY(f.service.server().requests().isEmpty());
    }

    void signingOutTellsTheServiceStopsAndStartsAgain_data()
    {
        QTest::addColumn<bool>("withToken");
        QTest::newRow("signed in") << true;
        QTest::newRow("no token") << false;
    }

    // Logout must stop market data and quote polling before logging its line and tell the service
    // only when there is a token. It must clear the token in memory and in the file, and market
    // data must start again afterwards.
    void signingOutTellsTheServiceStopsAndStartsAgain()
    {
        QFETCH(bool, withToken);
        AccountWindow f;
        if (withToken)
            f.signIn();
        const QString token = f.window.settings.authToken;
        f.window.startMarketData();
        QVERIFY(f.window.marketDataStarted);
        bool streamsStoppedBeforeLine = false;
        // The handler reads the state at the moment the "Logged out" line is written, so the order
        // is tested and not just the end state.
        QObject::connect(f.window.eventConsole, &QPlainTextEdit::textChanged, [&]() {
            if (f.window.eventConsole->toPlainText().contains("Logged out"))
                streamsStoppedBeforeLine = !f.window.marketDataStarted && !f.window.quotePollTimer.isActive();
        });
        f.window.logout();
        QVERIFY(streamsStoppedBeforeLine);
        QCOMPARE(f.service.requestsTo("logout.php").size(), withToken ? 1 : 0);
        if (withToken)
            QVERIFY(!f.service.tokenValid(token));
        QVERIFY(f.window.settings.authToken.isEmpty());
        QCOMPARE(f.savedSettings().value("auth").toObject().value("token").toString(), QString());
        QVERIFY(f.console().contains(QStringLiteral("Logged out")));
        // QTRY retries until its timeout, so the restart may come after logout() has returned.
        QTRY_VERIFY(f.window.marketDataStarted);
    }
};

MVX_TEST_MAIN(TestMainWindowAccount)
#include "test_main_window_account.moc"
