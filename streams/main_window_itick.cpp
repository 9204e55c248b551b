/*
 * Runs the US order book from iTick's Level 2 websocket, with a Level 1 quote to fall back on.
 * startItickDepth resets the timers and retry count, bumps itickAttempt and then either connects
 * or, without a key, hands over at once. After connecting, the socket is authenticated and
 * subscribed. A full depth message fills the book. A thin message, a depth timeout, an error or a
 * drop before a live book schedules a retry whose delay doubles each time. Once the retries are
 * spent, the symbol is handed once to Finnhub, then Alpha Vantage, then the plain quote snapshot.
 * Handlers return early on a link that is no longer current, a symbol that is no longer selected,
 * or an older attempt.
 */
#include "app/endpoints.h"
#include "providers/reply_deadline.h"
#include "shell/main_window.h"
#include "streams/stream_messages.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

namespace {
// Reconnects allowed before the Level 1 hand-over; the event log text says "/3", so the two must
// change together.
constexpr int kItickRetries = 3;
} // namespace

void MainWindow::startItickDepth(const QString &symbol)
{
    itickRetryTimer.stop();
    itickDepthTimer.stop();
    itickRetryCount = 0;
    itickSymbol = symbol;
    // Each start makes Level 1 replies requested under earlier attempts stale (see
    // level1ReplyIsCurrent), so a late answer for an old selection is dropped.
    ++itickAttempt;
    // Cleared here so that this attempt may hand over to Level 1 once, and no more than once.
    level1Started = false;
    if (settings.itickApiKey.trimmed().isEmpty())
        startUsLevel1Fallback(symbol, QStringLiteral("iTick key missing"));
    else
        connectItickSocket(symbol);
}

void MainWindow::connectItickSocket(const QString &symbol)
{
    const QString key = settings.itickApiKey.trimmed();
    // A retry timer that fires after the user picked another symbol or cleared the key does
    // nothing.
    if (symbol.isEmpty() || symbol != selectedSymbol() || key.isEmpty())
        return;
    setupBookTables();
    // The first try shows no number; after one retry itickRetryCount is 1 and the title reads
    // "#2". The trim below drops the trailing space when the text is empty.
    const QString attemptText =
        itickRetryCount < 1 ? QString() : QStringLiteral("#%1").arg(itickRetryCount + 1);
    resetBookPanel([this, symbol, attemptText]() {
        const QString status =
            QStringLiteral("iTick %1 %2")
                .arg(localizedText(QStringLiteral("connecting"), QStringLiteral("conectando")), attemptText)
                .trimmed();
        return orderBookTitle(symbol, status);
    });
    // Not live until a full depth frame arrives; while bookLive is false, timeouts, errors and
    // drops may schedule retries.
    bookPending = true;
    bookLive = false;
    QNetworkRequest request(endpointUrl(Endpoint::ITick, QStringLiteral("/stock")));
    request.setRawHeader("token", key.toUtf8());
    reopenStream(itickSocket, itickLink, request);
    // If no depth message arrives before this timer fires, onItickDepthTimeout schedules a retry;
    // the first depth message stops it.
    itickDepthTimer.start();
}

void MainWindow::onItickSocketConnected()
{
    // Events on a link that no longer counts as current are ignored, so an abandoned socket cannot
    // restart or retry anything.
    if (!itickLink.isCurrent())
        return;
    itickLink.connected();
    itickRetryTimer.stop();
    sendItickSubscribe();
}

void MainWindow::sendItickSubscribe()
{
    const QString key = settings.itickApiKey.trimmed();
    if (key.isEmpty() || itickSymbol.isEmpty())
        return;
    // Authentication goes first, then the subscription, both on this socket. Pings start only
    // after them, and a disconnect or a retry stops them.
    itickSocket.sendTextMessage(QString::fromUtf8(itickAuthMessage(key)));
    itickSocket.sendTextMessage(QString::fromUtf8(itickSubscribeMessage(itickSymbol)));
    itickPingTimer.start();
    setBookTitle(
        [this, symbol = itickSymbol]() { return orderBookTitle(symbol, QStringLiteral("iTick Level 2")); });
}

void MainWindow::sendItickPing()
{
    if (itickSocket.state() == QAbstractSocket::ConnectedState)
        itickSocket.sendTextMessage(QString::fromUtf8(itickPingMessage(QDateTime::currentMSecsSinceEpoch())));
}

void MainWindow::parseItickLevels(const QJsonArray &array, QList<BookLevel> &out)
{
    out = parseItickSide(array);
}

void MainWindow::onItickMessage(const QString &message)
{
    const ItickMessage parsed = parseItickMessage(message.toUtf8());
    // Messages with no symbol, or for a symbol no longer followed, are dropped before any state
    // changes.
    if (parsed.symbol.isEmpty() || parsed.symbol != itickSymbol)
        return;
    if (parsed.type == QLatin1String("depth")) {
        // Depth for the symbol, full or thin: the title that said none came is replaced below.
        itickLink.symbolData();
        itickLink.setNoDataShown(false);
        itickDepthTimer.stop();
        const BookSnapshot snapshot = itickSnapshot(parsed.data);
        // A thin frame still counts as data for the link, but it is retried like a missing one, so
        // five levels are needed before the book goes live.
        if (!hasFullDepth(snapshot)) {
            scheduleItickRetry(QStringLiteral("iTick depth below 5 levels"));
            return;
        }
        // A full frame resets the count, so a later failure starts again from the base delay.
        itickRetryCount = 0;
        itickRetryTimer.stop();
        bookPending = false;
        bookLive = true;
        updateBookMetrics(snapshot, [this, symbol = parsed.symbol]() {
            return localizedText(QStringLiteral("US: Level 2 (5 levels)  %1"),
                                 QString::fromUtf8("EUA: Level 2 (5 níveis)  %1"))
                .arg(symbol);
        });
    } else if (parsed.type == QLatin1String("quote")) {
        // A quote is no depth: once the title says no depth came, quotes leave it so.
        if (parsed.symbol == selectedSymbol() && !itickLink.noDataShown()) {
            setBookTitle([this, symbol = parsed.symbol]() {
                return orderBookTitle(symbol, QStringLiteral("iTick quote/depth"));
            });
        }
    }
}

void MainWindow::scheduleItickRetry(const QString &reason)
{
    // Once a live book is shown no retry is made; a drop only retitles it (see
    // onItickSocketDisconnected).
    if (itickSymbol.isEmpty() || itickSymbol != selectedSymbol() || bookLive)
        return;
    itickDepthTimer.stop();
    itickPingTimer.stop();
    if (itickRetryCount < kItickRetries) {
        // The delay doubles per retry. With a base of 1000 ms, the three retries wait 1000, 2000
        // and 4000 ms.
        const int delay = itickRetryBaseMs << itickRetryCount;
        ++itickRetryCount;
        setBookTitle([this, symbol = itickSymbol, delay]() {
            return orderBookTitle(symbol, localizedText(QStringLiteral("iTick retry in %1 ms"),
                                                        QStringLiteral("nova tentativa iTick em %1 ms"))
                                              .arg(delay));
        });
        appendEventLog(localizedText(QStringLiteral("iTick retry %1/3 scheduled for %2"),
                                     QStringLiteral("Nova tentativa iTick %1/3 agendada para %2"))
                           .arg(itickRetryCount)
                           .arg(itickSymbol));
        itickRetryTimer.start(delay);
        return;
    }
    // The retries are spent from here on.
    itickRetryTimer.stop();
    // One hand-over per attempt: later thin messages, errors or drops must not send a request each.
    if (!level1Started)
        startUsLevel1Fallback(itickSymbol, reason + QStringLiteral("; retries exhausted"));
}

void MainWindow::onItickRetryTimer()
{
    if (!itickSymbol.isEmpty() && itickSymbol == selectedSymbol() && !bookLive)
        connectItickSocket(itickSymbol);
}

void MainWindow::onItickDepthTimeout()
{
    if (!bookLive && !itickSymbol.isEmpty() && itickSymbol == selectedSymbol())
        scheduleItickRetry(QStringLiteral("iTick depth timeout"));
}

void MainWindow::onItickSocketDisconnected()
{
    if (!itickLink.isCurrent())
        return;
    itickPingTimer.stop();
    if (itickSymbol.isEmpty() || itickSymbol != selectedSymbol())
        return;
    // The depth already shown is kept rather than retried; only its title changes.
    if (bookLive) {
        // The depth on the panel has stopped moving; the title must not keep calling it live.
        setBookTitle([this, symbol = itickSymbol]() {
            return orderBookTitle(
                symbol, localizedText(QStringLiteral("disconnected"), QStringLiteral("desconectado")));
        });
        return;
    }
    scheduleItickRetry(QStringLiteral("iTick disconnected"));
}

void MainWindow::onItickSocketError(QAbstractSocket::SocketError error)
{
    // Every socket error is treated alike: a retry while no live book is shown.
    Q_UNUSED(error);
    if (!itickLink.isCurrent())
        return;
    if (!bookLive && !itickSymbol.isEmpty() && itickSymbol == selectedSymbol())
        scheduleItickRetry(QStringLiteral("iTick error"));
}

void MainWindow::onItickSocketMessage(const QString &message)
{
    if (!itickLink.isCurrent())
        return;
    itickLink.heard();
    onItickMessage(message);
}

void MainWindow::startUsLevel1Fallback(const QString &symbol, const QString &reason)
{
    if (symbol.isEmpty() || symbol != selectedSymbol())
        return;
    level1Started = true;
    bookPending = false;
    bookLive = false;
    // The order is Finnhub when its key is set, otherwise Alpha Vantage, otherwise the quote
    // snapshot. A failed Finnhub reply also falls through to Alpha.
    if (!settings.configValues.value(QStringLiteral("finnhub_api_key")).trimmed().isEmpty()) {
        requestFinnhubLevel1Quote(symbol, reason);
        return;
    }
    if (!settings.alphaVantageApiKey.trimmed().isEmpty()) {
        requestAlphaLevel1Quote(symbol, reason);
        return;
    }
    showQuoteSnapshot(symbol);
    setBookTitle([this, symbol, reason]() {
        return quoteSnapshotTitle(symbol, localizedText(QStringLiteral("US Level 1 fallback snapshot (%1)"),
                                                        QStringLiteral("EUA Level 1 fallback (%1)"))
                                              .arg(reason));
    });
}

bool MainWindow::level1ReplyIsCurrent(const QString &symbol, quint64 attempt) const
{
    // A late answer must not replace a live book or a newer attempt's view.
    return symbol == selectedSymbol() && attempt == itickAttempt && !bookLive;
}

void MainWindow::requestFinnhubLevel1Quote(const QString &symbol, const QString &reason)
{
    QUrl url = endpointUrl(Endpoint::Finnhub, QStringLiteral("/api/v1/quote"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("symbol"), symbol);
    query.addQueryItem(QStringLiteral("token"),
                       settings.configValues.value(QStringLiteral("finnhub_api_key")).trimmed());
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setTransferTimeout(quoteTransferLimitMs);
    // The attempt is captured when the request is sent, so the reply can be matched against the
    // attempt current when it lands.
    const quint64 attempt = itickAttempt;
    getFromHost(Endpoint::Finnhub, request, replyDeadlines.quoteMs,
                [this, symbol, reason, attempt](const ReplyAnswer &answer) {
                    onFinnhubLevel1Reply(answer, symbol, reason, attempt);
                });
}

void MainWindow::onFinnhubLevel1Reply(const ReplyAnswer &answer, const QString &symbol, const QString &reason,
                                      quint64 attempt)
{
    const QByteArray &body = answer.body;
    const bool failed = answer.failed;
    // A stale reply is dropped before its body is read, whether or not it failed.
    if (!level1ReplyIsCurrent(symbol, attempt))
        return;
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    // A missing "c" reads as 0.0, which fails the positive-price check below just like a failed
    // reply or a non-finite value.
    const double price = object.value(QStringLiteral("c")).toDouble(0.0);
    if (failed || !std::isfinite(price) || !(price > 0.0)) {
        requestAlphaLevel1Quote(symbol, reason);
        return;
    }
    // Finnhub's "pc" fills the slot that the Alpha path fills with price minus change.
    showSnapshotFallback(symbol, price, object.value(QStringLiteral("pc")).toDouble(0.0), [this, reason]() {
        return localizedText(QStringLiteral("US: Level 1 Finnhub fallback (%1)"),
                             QStringLiteral("EUA: Level 1 Finnhub fallback (%1)"))
            .arg(reason);
    });
}

void MainWindow::requestAlphaLevel1Quote(const QString &symbol, const QString &reason)
{
    const QString key = settings.alphaVantageApiKey.trimmed();
    if (key.isEmpty()) {
        showQuoteSnapshot(symbol);
        return;
    }
    QUrl url = endpointUrl(Endpoint::AlphaVantage, QStringLiteral("/query"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("function"), QStringLiteral("GLOBAL_QUOTE"));
    query.addQueryItem(QStringLiteral("symbol"), symbol);
    query.addQueryItem(QStringLiteral("apikey"), key);
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setTransferTimeout(quoteTransferLimitMs);
    const quint64 attempt = itickAttempt;
    getFromHost(Endpoint::AlphaVantage, request, replyDeadlines.quoteMs,
                [this, symbol, reason, attempt](const ReplyAnswer &answer) {
                    onAlphaLevel1Reply(answer, symbol, reason, attempt);
                });
}

void MainWindow::onAlphaLevel1Reply(const ReplyAnswer &answer, const QString &symbol, const QString &reason,
                                    quint64 attempt)
{
    const QByteArray &body = answer.body;
    const bool failed = answer.failed;
    if (!level1ReplyIsCurrent(symbol, attempt))
        return;
    const QJsonObject quote =
        QJsonDocument::fromJson(body).object().value(QStringLiteral("Global Quote")).toObject();
    const double price = depthItemNumber(quote.value(QStringLiteral("05. price")));
    const double change = depthItemNumber(quote.value(QStringLiteral("09. change")));
    // Alpha is the last service in the chain: on failure or a missing price, only the quote
    // snapshot is shown.
    if (failed || !(price > 0.0)) {
        showQuoteSnapshot(symbol);
        return;
    }
    showSnapshotFallback(symbol, price, price - change, [this, reason]() {
        return localizedText(QStringLiteral("US: Level 1 Alpha fallback (%1)"),
                             QStringLiteral("EUA: Level 1 Alpha fallback (%1)"))
            .arg(reason);
    });
}
