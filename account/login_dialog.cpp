/*
 * Builds the window's modal sign-in dialog and runs its two ways in: an e-mail and password POST,
 * and a browser sign-in that the window polls for until the service reports it complete. Each
 * click goes through runLoginAttempt. It shows a waiting text, disables the create, Google and
 * login buttons, and runs the attempt, which waits in nested event loops. On success it saves the
 * settings and accepts the dialog; otherwise it shows the error. loginDialog and
 * loginDialogButtons are set only while exec() runs, and the Google poll reads loginDialog to stop
 * once the dialog closes.
 */
#include "account/account_busy.h"
#include "account/account_rules.h"
#include "app/endpoints.h"
#include "app/startup_log.h"
#include "shell/main_window.h"
#include "shell/painted_icon.h"
#include "shell/widget_kit.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>
#include <QVBoxLayout>

// Returns what exec() returns: Accepted only after runLoginAttempt succeeds, Rejected on Cancel or
// close. The dialog lives on this stack frame and the lambdas capture it by reference, so they are
// only meaningful while exec() runs, which is the only time its buttons can be clicked.
int MainWindow::showLoginDialog()
{
    writeStartupLog(QStringLiteral("showLoginDialog: enter"));
    QDialog dialog(this);
    dialog.setModal(true);
    dialog.setWindowTitle(localizedText(QStringLiteral("Murvex Login"), QStringLiteral("Login Murvex")));
    dialog.resize(560, 280);

    auto *layout = new QVBoxLayout(&dialog);
    auto *header = new QLabel(QStringLiteral("Murvex"), &dialog);
    header->setObjectName(QStringLiteral("terminalTitle"));
    header->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    layout->addWidget(header);

    auto *form = new QFormLayout();
    // Prefilled with the last e-mail kept in settings; clearSession leaves that field alone, so it
    // survives a logout or a rejected session.
    auto *emailEdit = new QLineEdit(settings.authEmail, &dialog);
    emailEdit->setObjectName(QStringLiteral("loginEmailEdit"));
    emailEdit->setPlaceholderText(QStringLiteral("name@example.com"));
    auto *passwordEdit = new QLineEdit(&dialog);
    passwordEdit->setObjectName(QStringLiteral("loginPasswordEdit"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    form->addRow(localizedText(QStringLiteral("Email"), QStringLiteral("E-mail")), emailEdit);
    form->addRow(localizedText(QStringLiteral("Password"), QStringLiteral("Senha")), passwordEdit);
    layout->addLayout(form);

    auto *status = new QLabel(&dialog);
    status->setObjectName(QStringLiteral("loginStatusLabel"));
    status->setTextFormat(Qt::PlainText); // service texts are never markup
    status->setWordWrap(true);
    layout->addWidget(status);

    auto *buttonRow = new QWidget(&dialog);
    auto *buttons = new QHBoxLayout(buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto *createButton = new QPushButton(
        localizedText(QStringLiteral("Create account"), QStringLiteral("Criar conta")), buttonRow);
    auto *googleButton = new QPushButton(
        localizedText(QStringLiteral("Sign in with Google"), QStringLiteral("Entrar com Google")), buttonRow);
    googleButton->setIcon(googleSignInIcon());
    googleButton->setIconSize(QSize(18, 18));
    auto *cancelButton =
        new QPushButton(localizedText(QStringLiteral("Cancel"), QStringLiteral("Cancelar")), buttonRow);
    auto *loginButton =
        new QPushButton(localizedText(QStringLiteral("Login"), QStringLiteral("Entrar")), buttonRow);
    // As the default button, Login is what Enter in either line edit triggers.
    loginButton->setDefault(true);
    // The widths are floors: a longer text (Portuguese, an icon, the theme's padding) widens its button.
    holdWidthForText(createButton, 112);
    holdWidthForText(googleButton, 156);
    holdWidthForText(cancelButton, 112);
    holdWidthForText(loginButton, 112);
    buttons->addWidget(createButton);
    buttons->addWidget(googleButton);
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);
    buttons->addWidget(loginButton);
    layout->addWidget(buttonRow);
    writeStartupLog(QStringLiteral("showLoginDialog: widgets created"));

    // While a request or the browser sign-in waits, a second click would start a nested attempt; Cancel
    // stays usable and ends the browser wait.
    loginDialogButtons = {createButton, googleButton, loginButton};
    connect(createButton, &QPushButton::clicked, this, [this]() { onCreateAccountClicked(); });
    // Cancel during an attempt only hides the dialog while the attempt's nested loop still runs;
    // runLoginAttempt then sees it invisible and stays silent, and pauseForGooglePoll quits on the
    // dialog's finished signal.
    connect(cancelButton, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(loginButton, &QPushButton::clicked, this, [this, &dialog, emailEdit, passwordEdit, status]() {
        onLoginClicked(&dialog, emailEdit, passwordEdit, status);
    });
    connect(googleButton, &QPushButton::clicked, this,
            [this, &dialog, status]() { onGoogleLoginClicked(&dialog, status); });

    // Published for the duration of exec() so the Google poll can tell whether the dialog it
    // started from is still open; cleared straight after, before the stack dialog is destroyed.
    loginDialog = &dialog;
    writeStartupLog(QStringLiteral("showLoginDialog: before exec"));
    fitDialogToScreen(&dialog);
    const int result = dialog.exec();
    writeStartupLog(QStringLiteral("showLoginDialog: after exec %1").arg(result));
    loginDialog = nullptr;
    loginDialogButtons.clear();
    return result;
}

// The entries are QPointers, so a button already destroyed is null and skipped rather than
// touched.
void MainWindow::setLoginButtonsEnabled(bool enabled)
{
    for (const QPointer<QPushButton> &button : loginDialogButtons)
        if (button)
            button->setEnabled(enabled);
}

// Refuses to start while accountBusy is set, so an attempt cannot begin inside another account
// operation. The attempt fills errorText on failure and returns whether it succeeded.
void MainWindow::runLoginAttempt(QDialog *dialog, QLabel *status, const QString &waitingText,
                                 const std::function<bool(QString *)> &attempt, const QString &successLine)
{
    if (accountBusy)
        return;
    // The attempt runs nested event loops in which Cancel can reject the dialog; the QPointer
    // notices a dialog that was deleted, and isVisible below catches one that was rejected but
    // still exists.
    QPointer<QDialog> alive(dialog);
    status->setText(waitingText);
    // Lets the waiting text repaint before the attempt starts, since a refused request can return
    // without ever entering an event loop.
    QCoreApplication::processEvents();
    setLoginButtonsEnabled(false);
    QString errorText;
    const bool ok = attempt(&errorText);
    setLoginButtonsEnabled(true);
    // Saved even when the dialog has gone away meanwhile, so a session that applyAuthReply wrote
    // into settings is not lost.
    if (ok)
        saveLocalSettings();
    // Cancelled while it waited: the dialog is gone or going, and says nothing more.
    if (!alive || !alive->isVisible())
        return;
    if (!ok) {
        status->setText(errorText);
        return;
    }
    appendEventLog(successLine);
    // Ends exec() in showLoginDialog with Accepted, which is its return value.
    dialog->accept();
}

void MainWindow::onLoginClicked(QDialog *dialog, QLineEdit *emailEdit, QLineEdit *passwordEdit,
                                QLabel *status)
{
    runLoginAttempt(
        dialog, status, localizedText(QStringLiteral("Logging in..."), QStringLiteral("Entrando...")),
        [this, emailEdit, passwordEdit](QString *errorText) {
            // The e-mail is trimmed; the password goes exactly as typed.
            return submitLogin(emailEdit->text().trimmed(), passwordEdit->text(), errorText);
        },
        localizedText(QStringLiteral("Login successful"), QStringLiteral("Login realizado com sucesso")));
}

void MainWindow::onGoogleLoginClicked(QDialog *dialog, QLabel *status)
{
    runLoginAttempt(
        dialog, status,
        localizedText(QStringLiteral("Opening Google login in your browser..."),
                      QStringLiteral("Abrindo login Google no navegador...")),
        [this](QString *errorText) {
            const bool ok = startGoogleLogin(errorText);
            // Whatever the outcome, the window minimised for the browser comes back.
            showNormal();
            raise();
            activateWindow();
            return ok;
        },
        localizedText(QStringLiteral("Google login successful"),
                      QStringLiteral("Login Google realizado com sucesso")));
}

// Returns true only when the whole interval passed with no close requested and, if a dialog was
// watched, the dialog still visible. Example: with loginDialogWatched false, only
// closeAfterAccountWait can make it return false.
bool MainWindow::pauseForGooglePoll(int ms)
{
    // Waits in a local loop that ends early when the sign-in dialog closes or the window is closing.
    if (closeAfterAccountWait || (loginDialogWatched && (!loginDialog || !loginDialog->isVisible())))
        return false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Without this connection a Cancel would end the pause only when the timer fires, up to `ms`
    // later.
    if (loginDialog)
        connect(loginDialog, &QDialog::finished, &loop, &QEventLoop::quit);
    // Published so abandonAccountWait can quit this loop when the window is asked to close.
    accountWaitLoop = &loop;
    timer.start(ms);
    loop.exec(QEventLoop::AllEvents);
    accountWaitLoop = nullptr;
    if (closeAfterAccountWait)
        return false;
    return !loginDialogWatched || (loginDialog && loginDialog->isVisible());
}

// The device id is a fresh UUID without braces or hyphens, 32 hex digits, passed both to the start
// page opened in the browser and to every poll, so both requests name the same sign-in. Polls are
// GETs without a token, spaced by googlePollIntervalMs, until the reply's status is "complete",
// the deadline passes, or the dialog or window closes.
bool MainWindow::startGoogleLogin(QString *errorText)
{
    // Holds accountBusy for the whole poll, not just each request, so other account operations are
    // refused and a requested window close waits until the poll returns.
    AccountBusyScope busy(this);
    // Fixed at the start: when no dialog was open, a closed dialog can never end the poll; only
    // the deadline or a window close can.
    loginDialogWatched = !loginDialog.isNull();
    const QString device = QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-'));
    QUrl start(authEndpointUrl(QStringLiteral("google_start.php")));
    QUrlQuery startQuery;
    startQuery.addQueryItem(QStringLiteral("device"), device);
    startQuery.addQueryItem(QStringLiteral("lang"), accountLanguageCode());
    start.setQuery(startQuery);
    if (openInBrowser(start))
        QTimer::singleShot(250, this, [this]() { onGoogleLoginMinimize(); });

    QUrl poll(authEndpointUrl(QStringLiteral("google_poll.php")));
    QUrlQuery pollQuery;
    pollQuery.addQueryItem(QStringLiteral("device"), device);
    poll.setQuery(pollQuery);
    const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + googleLoginLimitMs;
    for (;;) {
        if (QDateTime::currentMSecsSinceEpoch() >= deadline) {
            if (errorText)
                *errorText = localizedText(
                    QStringLiteral("Google login expired or timed out. Try again."),
                    QStringLiteral("Login Google expirou ou passou do tempo. Tente novamente."));
            return false;
        }
        // Closed or cancelled: stop at once and say nothing.
        if (!pauseForGooglePoll(googlePollIntervalMs))
            return false;
        int status = 0;
        // A failed poll writes its error text but the loop goes on; the text is shown only if
        // nothing overwrites it before the loop ends.
        const QJsonObject reply = sendAccountRequest(poll.toString(QUrl::FullyEncoded), "GET", QJsonObject(),
                                                     QString(), &status, errorText);
        // Checked again after the request because the request's nested wait gave the user and the
        // window time to close.
        if (closeAfterAccountWait || (loginDialogWatched && (!loginDialog || !loginDialog->isVisible())))
            return false;
        // A 410 reply is not read for completion; the loop polls again until the deadline.
        if (status == 410)
            continue;
        if (reply.value(QLatin1String("status")).toString() == QLatin1String("complete"))
            return applyAuthReply(reply, errorText);
    }
}

void MainWindow::onGoogleLoginMinimize()
{
    showMinimized();
}

// Opens the service's login page in the browser on its registration form, in the window's
// language; nothing waits for the result.
void MainWindow::onCreateAccountClicked()
{
    QUrl url = kLoginPageUrl.toUrl();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("lang"), accountLanguageCode());
    query.addQueryItem(QStringLiteral("form"), QStringLiteral("register"));
    url.setQuery(query);
    openInBrowser(url);
}

// Paints a white disc with four bold G letters: three coloured ones shifted one pixel up, down and
// not at all from a left inset of 7, then a blue one centred on top.
QIcon MainWindow::googleSignInIcon() const
{
    return paintedIcon(QSize(24, 24), [](QPainter &painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRect(1, 1, 22, 22));
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(16);
        painter.setFont(font);
        const QRect text(0, 1, 24, 22);
        const int left = Qt::AlignLeft | Qt::AlignVCenter;
        painter.setPen(QColor(QStringLiteral("#4285F4")));
        painter.drawText(text.adjusted(7, 0, 0, 0), left, QStringLiteral("G"));
        painter.setPen(QColor(QStringLiteral("#EA4335")));
        painter.drawText(text.adjusted(7, -1, 0, 0), left, QStringLiteral("G"));
        painter.setPen(QColor(QStringLiteral("#34A853")));
        painter.drawText(text.adjusted(7, 1, 0, 0), left, QStringLiteral("G"));
        painter.setPen(QColor(QStringLiteral("#4285F4")));
        painter.drawText(text, Qt::AlignCenter, QStringLiteral("G"));
    });
}
