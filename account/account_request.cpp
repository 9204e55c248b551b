#include "account/account_request.h"

#include "app/endpoints.h"
#include "providers/reply_drop.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <utility>

namespace {
// How much of a reply the transfer holds unread before it waits for the window to take it.
constexpr qint64 kAccountReadBufferBytes = 256 * 1024;
} // namespace

bool accountUrlAllowed(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

QJsonObject jsonObjectFromBytes(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    return document.isObject() ? document.object() : QJsonObject();
}

QString clippedText(const QString &text, int limit)
{
    return text.left(limit);
}

bool waitForReplyInLocalLoop(QNetworkReply *reply, int limitMs, QEventLoop **loopOut)
{
    if (reply->isFinished())
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(limitMs);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (loopOut)
        *loopOut = &loop;
    timer.start();
    loop.exec(QEventLoop::AllEvents);
    if (loopOut)
        *loopOut = nullptr;
    return reply->isFinished();
}

AccountResponse performAccountRequest(QNetworkAccessManager &manager, const AccountRequest &request,
                                      const AccountWait &wait, int limitMs, const QString &timeoutText)
{
    AccountResponse response;
    const QUrl url(request.url);
    // The placeholder service address never resolves anyway; refusing here keeps e-mail and password
    // off the wire altogether. A scheme that would carry them in the clear is refused the same way.
    if (!serviceEndpointConfigured() || !accountUrlAllowed(url)) {
        response.failed = true;
        return response;
    }
    QNetworkRequest networkRequest(url);
    networkRequest.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("MURVEX_TERMINAL/0.1 Qt"));
    networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::SameOriginRedirectPolicy);
    if (!request.token.isEmpty())
        networkRequest.setRawHeader(QByteArrayLiteral("Authorization"),
                                    QByteArrayLiteral("Bearer ") + request.token.toUtf8());

    QNetworkReply *reply =
        request.method == "GET"
            ? manager.get(networkRequest)
            : manager.post(networkRequest, !request.rawBody.isEmpty()
                                               ? request.rawBody
                                               : QJsonDocument(request.body).toJson(QJsonDocument::Compact));
    // A reply of megabytes (a pull carrying months of records) comes in as many pieces: taken as they
    // arrive, with the reply's own buffer kept small, each turn of the window's loop handles a few of
    // them instead of all that piled up while it waited.
    QByteArray received;
    reply->setReadBufferSize(kAccountReadBufferBytes);
    QObject::connect(reply, &QIODevice::readyRead, reply,
                     [reply, &received]() { received += reply->readAll(); });
    const bool finished = wait ? wait(reply, limitMs) : waitForReplyInLocalLoop(reply, limitMs);
    QObject::disconnect(reply, &QIODevice::readyRead, reply, nullptr);
    if (!finished || !reply->isFinished()) {
        // Abandoned: dropped rather than aborted, as an error already queued would make abort()
        // report a second one on stderr.
        dropReply(reply, nullptr);
        response.failed = true;
        response.timedOut = true;
        response.errorText = timeoutText;
        return response;
    }
    response.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    received += reply->readAll();
    const QByteArray body = std::move(received);
    const QNetworkReply::NetworkError error = reply->error();
    reply->deleteLater();
    if (error != QNetworkReply::NoError) {
        response.failed = true;
        response.errorText = clippedText(QString::fromUtf8(body), 240);
    }
    if (request.parseLimit >= 0 && body.size() > request.parseLimit) {
        response.unparsedBody = body;
        return response;
    }
    response.result = jsonObjectFromBytes(body);
    return response;
}
