/*
 * Runs the main window's exchanges with the account service. A busy guard marks an account call in
 * progress and holds back a requested close until the outermost call ends. Every request passes
 * through exchangeWithAccountService, which holds that guard, sends nothing once a close was asked
 * for, waits in a loop the window can abandon, and parses large replies on a worker via
 * awaitSyncWork. The session steps (login, checking the stored token, refresh, logout) write the
 * outcome into settings through applyAuthReply. A check that gets no verdict keeps the token,
 * while a rejected one clears it.
 */
#include "account/account_busy.h"
#include "account/account_request.h"
#include "account/account_rules.h"
#include "app/endpoints.h"
#include "settings/local_settings_file.h"
#include "shell/main_window.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QStatusBar>
#include <QTimer>

#include <memory>
#include <utility>

// ---- the busy guard ------------------------------------------------------------------------------

AccountBusyScope::AccountBusyScope(MainWindow *window) : m_window(window), m_wasBusy(window->accountBusy)
{
    // m_wasBusy makes scopes nest. When exchangeWithAccountService runs inside startGoogleLogin's
    // scope, the inner destructor restores true, so the deferred close fires only when the
    // outermost scope ends.
    m_window->accountBusy = true;
    m_window->accountBusyChanged();
}

AccountBusyScope::~AccountBusyScope()
{
    m_window->accountBusy = m_wasBusy;
    m_window->accountBusyChanged();
}

void MainWindow::accountBusyChanged()
{
    // Reached on every change of accountBusy; the close is queued for the next event-loop turn so
    // it runs after the returning call has unwound.
    if (accountBusy || !closeAfterAccountWait)
        return;
    // The window was asked to close while a call waited; it closes now that the call has returned.
    QTimer::singleShot(0, this, [this]() { close(); });
}

// Callers return at once when this is true; the refusal is only a status bar message.
bool MainWindow::accountOperationRefused()
{
    if (!accountBusy)
        return false;
    statusBar()->showMessage(
        localizedText(QStringLiteral("An account operation is in progress; please wait."),
                      QString::fromUtf8("Uma operação da conta está em andamento; aguarde.")));
    return true;
}

// Quitting the current wait makes waitForReplyInLocalLoop find the reply unfinished, so the
// request ends as a time-out and the flag keeps later requests from being sent.
void MainWindow::abandonAccountWait()
{
    closeAfterAccountWait = true;
    if (accountWaitLoop)
        accountWaitLoop->quit();
}

// icon is a QMessageBox::Icon passed as int.
void MainWindow::showAccountMessage(int icon, const QString &text)
{
    // A window on its way out shows nothing more.
    if (closeAfterAccountWait)
        return;
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), appTitle(), text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// ---- the transport -------------------------------------------------------------------------------

QJsonObject MainWindow::sendAccountRequest(const QString &url, const QByteArray &method,
                                           const QJsonObject &body, const QString &token, int *httpStatus,
                                           QString *errorText)
{
    // Leaves rawBody empty and parseLimit at its default; exchangeWithAccountService sets the
    // limit itself.
    return exchangeWithAccountService(AccountRequest{url, method, body, token}, httpStatus, errorText);
}

QJsonObject MainWindow::exchangeWithAccountService(AccountRequest request, int *httpStatus,
                                                   QString *errorText)
{
    AccountBusyScope busy(this);
    const QString timeoutText =
        localizedText(QStringLiteral("Network timeout."), QStringLiteral("Tempo de rede esgotado."));
    // The response every abandoned call ends with: failed, timed out, status 0, empty result.
    const AccountResponse timedOut{0, true, true, timeoutText, QJsonObject(), QByteArray()};
    AccountResponse response = timedOut;
    // Once a close was requested no request is sent, and the caller sees the time-out response.
    if (!closeAfterAccountWait) {
        QNetworkAccessManager manager;
        // An installed accountWait replaces the default, which publishes its loop in
        // accountWaitLoop so abandonAccountWait can end it.
        const AccountWait wait =
            accountWait ? accountWait : AccountWait([this](QNetworkReply *reply, int limitMs) {
                return waitForReplyInLocalLoop(reply, limitMs, &accountWaitLoop);
            });
        // Bodies longer than this come back unparsed and are parsed below on a worker.
        request.parseLimit = kAccountReplyParseInlineBytes;
        response = performAccountRequest(manager, request, wait, accountRequestLimitMs, timeoutText);
    }
    if (!response.unparsedBody.isEmpty()) {
        // Megabytes of JSON take a good part of a second to parse: the window keeps painting meanwhile.
        const auto parsed = std::make_shared<QJsonObject>();
        if (awaitSyncWork(QStringLiteral("reply"), [bytes = std::exchange(response.unparsedBody, {}),
                                                    parsed]() { *parsed = jsonObjectFromBytes(bytes); }))
            response.result = *parsed;
        else
            response = timedOut; // the window is closing: the call ends as an abandoned wait does
    }
    // The status is always written (0 when nothing came back); errorText is touched only on
    // failure, so a caller's earlier text survives a success.
    if (httpStatus)
        *httpStatus = response.httpStatus;
    if (response.failed && errorText)
        *errorText = response.errorText;
    return response.result;
}

QString MainWindow::authEndpointUrl(const QString &endpoint) const
{
    // Joins the configured base and the endpoint with one slash, so a base that ends in "/" yields
    // a double slash.
    return QStringLiteral("%1/%2").arg(kAuthBaseUrl.toString(), endpoint);
}

QString MainWindow::syncEndpointUrl(const QString &endpoint) const
{
    return QStringLiteral("%1/%2").arg(kSyncBaseUrl.toString(), endpoint);
}

QString MainWindow::accountLanguageCode() const
{
    return isPortuguese() ? QStringLiteral("pt") : QStringLiteral("en");
}

bool MainWindow::openInBrowser(const QUrl &url)
{
    // browserOpener, when set, takes the place of the desktop's URL handler.
    return browserOpener ? browserOpener(url) : QDesktopServices::openUrl(url);
}

// ---- the session ---------------------------------------------------------------------------------

QString MainWindow::authErrorMessage(const QString &code) const
{
    return authErrorText(code, isPortuguese());
}

// On failure the text comes from the code applyAuthReplyTo reports, and it replaces any transport
// error text already in errorText.
bool MainWindow::applyAuthReply(const QJsonObject &reply, QString *errorText)
{
    QString code;
    if (applyAuthReplyTo(settings, reply, &code))
        return true;
    if (errorText)
        *errorText = authErrorMessage(code);
    return false;
}

bool MainWindow::submitLogin(const QString &email, const QString &password, QString *errorText)
{
    const QJsonObject body{{QStringLiteral("email"), email},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("lang"), accountLanguageCode()}};
    const QJsonObject reply = sendAccountRequest(authEndpointUrl(QStringLiteral("login.php")), "POST", body,
                                                 QString(), nullptr, errorText);
    // A transport failure gives an empty reply, so applyAuthReply fails too and its message is the
    // one the dialog shows.
    return applyAuthReply(reply, errorText);
}

namespace {
// %2 of the session lines: the service's code, else the error text cut short.
QString failureDetail(const QJsonObject &reply, const QString &errorText)
{
    const QString code = reply.value(QLatin1String("error")).toString();
    return code.isEmpty() ? errorText.left(120) : code;
}
} // namespace

// Returns true only when the stored token is accepted; the refresh then runs within this check. An
// empty token ends here and logs only when an e-mail is kept, that is, after a real sign-in.
bool MainWindow::validateStoredSession()
{
    if (settings.authToken.trimmed().isEmpty()) {
        if (!settings.authEmail.trimmed().isEmpty())
            appendEventLog(localizedText(
                QStringLiteral("No saved session token found; login is required."),
                QString::fromUtf8("Nenhum token de sessão salvo encontrado; login é necessário.")));
        return false;
    }
    int status = 0;
    QString errorText;
    const QJsonObject reply = sendAccountRequest(authEndpointUrl(QStringLiteral("me.php")), "GET",
                                                 QJsonObject(), settings.authToken, &status, &errorText);
    // Decided from the status and reply before applyAuthReply can change settings or errorText.
    const bool rejected = sessionRejected(status, reply);
    if (applyAuthReply(reply, &errorText)) {
        refreshSession();
        return true;
    }
    const QString detail = redactedText(failureDetail(reply, errorText));
    if (!rejected) {
        // No answer about the token is no verdict on it: the session stays for the next try.
        appendEventLog(
            localizedText(QStringLiteral("Saved session could not be checked: HTTP %1 %2"),
                          QString::fromUtf8("Não foi possível verificar a sessão salva: HTTP %1 %2"))
                .arg(QString::number(status), detail));
        return false;
    }
    appendEventLog(localizedText(QStringLiteral("Saved session rejected by server: HTTP %1 %2"),
                                 QString::fromUtf8("Sessão salva recusada pelo servidor: HTTP %1 %2"))
                       .arg(QString::number(status), detail));
    // Only token and expiration go; the e-mail stays to prefill the next login dialog.
    clearSession();
    saveLocalSettings();
    return false;
}

void MainWindow::refreshSession()
{
    // Returns quietly when there is no token to refresh.
    if (settings.authToken.trimmed().isEmpty())
        return;
    int status = 0;
    QString errorText;
    const QJsonObject reply = sendAccountRequest(authEndpointUrl(QStringLiteral("refresh.php")), "POST",
                                                 QJsonObject(), settings.authToken, &status, &errorText);
    // A failed refresh must not lose the token the check just accepted.
    const QString token = settings.authToken, expiration = settings.authTokenExpiration,
                  email = settings.authEmail, firstName = settings.authFirstName;
    if (applyAuthReply(reply, &errorText)) {
        saveLocalSettings();
        appendEventLog(
            localizedText(QStringLiteral("Session refreshed"), QString::fromUtf8("Sessão renovada")));
        return;
    }
    // Puts back the four fields exactly as they were before the call, whatever the failed apply
    // left in them.
    settings.authToken = token;
    settings.authTokenExpiration = expiration;
    settings.authEmail = email;
    settings.authFirstName = firstName;
    appendEventLog(localizedText(QStringLiteral("Session refresh skipped: HTTP %1 %2"),
                                 QString::fromUtf8("Renovação de sessão ignorada: HTTP %1 %2"))
                       .arg(QString::number(status), redactedText(failureDetail(reply, errorText))));
}

void MainWindow::logoutRemote()
{
    // Without a token there is nothing to end remotely; logout still clears and saves locally.
    if (settings.authToken.isEmpty())
        return;
    sendAccountRequest(authEndpointUrl(QStringLiteral("logout.php")), "POST", QJsonObject(),
                       settings.authToken, nullptr, nullptr);
}

void MainWindow::clearSession()
{
    settings.authToken.clear();
    settings.authTokenExpiration.clear();
}

void MainWindow::logout()
{
    if (accountOperationRefused())
        return;
    // Runs while the token is still in settings, since the call carries it; its outcome is ignored
    // and the local logout proceeds regardless.
    logoutRemote();
    clearSession();
    saveLocalSettings();
    stopAllStreams();
    appendEventLog(localizedText(QStringLiteral("Logged out"), QString::fromUtf8("Sessão encerrada")));
    // The data start reopens the ticker only; the book and tape of the selected symbol come back
    // through the same dispatch a selection runs.
    QTimer::singleShot(0, this, [this]() {
        startMarketData();
        startBookStream();
    });
}

void MainWindow::loadSyncVersions(const QJsonObject &object)
{
    // Replaces the stored versions wholesale rather than merging them.
    settings.syncVersions = syncVersionsFromJson(object);
}
