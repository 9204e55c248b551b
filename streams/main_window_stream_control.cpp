#include "shell/main_window.h"
#include "watchlist/symbol_rules.h"

#include <QLabel>
#include <QNetworkRequest>

#include <algorithm>

void MainWindow::closeStream(QWebSocket &socket, StreamLink &link)
{
    link.closedByUs();
    // A planned close is no drop: whatever reconnect a drop had scheduled is off.
    if (QTimer *timer = reconnectTimerFor(socket))
        timer->stop();
    socket.close(QWebSocketProtocol::CloseCodeNormal, QString());
}

void MainWindow::reopenStream(QWebSocket &socket, StreamLink &link, const QNetworkRequest &request)
{
    closeStream(socket, link);
    socket.open(request);
    link.opened();
    const int interval =
        std::min(streamWatchIntervalMs(streamSilenceLimitMs), streamWatchIntervalMs(streamNoDataLimitMs));
    if (!streamWatchTimer.isActive() || streamWatchTimer.interval() != interval)
        streamWatchTimer.start(interval);
}

StreamLink *MainWindow::linkFor(const QWebSocket &socket)
{
    if (&socket == &tickerSocket)
        return &tickerLink;
    if (&socket == &depthSocket)
        return &depthLink;
    if (&socket == &itickSocket)
        return &itickLink;
    if (&socket == &tradeSocket)
        return &tradeLink;
    return nullptr;
}

void MainWindow::onStreamPong(QWebSocket &socket)
{
    StreamLink *link = linkFor(socket);
    if (link && link->isCurrent())
        link->heard();
}

void MainWindow::onStreamWatchTimer()
{
    bool watching = false;
    for (QWebSocket *socket : {&tickerSocket, &depthSocket, &itickSocket, &tradeSocket}) {
        StreamLink *link = linkFor(*socket);
        // A stream we closed, or one whose drop has been handled and waits for its reconnect, is not
        // silent: there is nothing to hear.
        if (!link || !link->isCurrent() || socket->state() == QAbstractSocket::UnconnectedState)
            continue;
        watching = true;
        // Only the books' and the tape's streams carry one symbol each.
        if (socket != &tickerSocket && !link->noDataShown() &&
            socket->state() == QAbstractSocket::ConnectedState &&
            streamLacksSymbolData(link->upForMs(), link->hasSymbolData(), streamNoDataLimitMs)) {
            link->setNoDataShown(true);
            showStreamWithoutSymbolData(*socket);
        }
        switch (streamSilenceStep(link->quietForMs(), link->sincePingMs(), streamSilenceLimitMs)) {
        case StreamSilenceStep::Wait:
            break;
        case StreamSilenceStep::Ping:
            if (socket->state() == QAbstractSocket::ConnectedState) {
                socket->ping();
                link->pinged();
            }
            break;
        case StreamSilenceStep::Drop:
            dropSilentStream(*socket, *link);
            break;
        }
    }
    if (!watching)
        streamWatchTimer.stop();
}

void MainWindow::showStreamWithoutSymbolData(const QWebSocket &socket)
{
    const auto status = [this]() {
        return localizedText(QStringLiteral("no data for this symbol"),
                             QString::fromUtf8("sem dados para este símbolo"));
    };
    if (&socket == &depthSocket) {
        // A book filled by the REST snapshot shows those levels; only the stream's own word changes.
        if (!bookSymbol.isEmpty() && !bookLive)
            setBookTitle([this, symbol = bookSymbol, status]() { return orderBookTitle(symbol, status()); });
    } else if (&socket == &tradeSocket) {
        if (tradeStreamActive && !tapeSymbol.isEmpty())
            setTapeTitle(
                [this, symbol = tapeSymbol, status]() { return timeAndSalesTitle(symbol, status()); });
    } else if (&socket == &itickSocket) {
        // Only the subscribed US book's word changes: a retry wait says when it tries again, and the
        // Level 1 fallback says what the panel shows instead.
        if (!itickSymbol.isEmpty() && itickSymbol == bookSymbol && itickSymbol == selectedSymbol() &&
            !bookLive && !level1Started && !itickRetryTimer.isActive())
            setBookTitle([this, symbol = itickSymbol, status]() { return orderBookTitle(symbol, status()); });
    }
}

void MainWindow::dropSilentStream(QWebSocket &socket, StreamLink &link)
{
    QPair<QString, QString> name;
    if (&socket == &tickerSocket)
        name = {QStringLiteral("Binance ticker stream"), QStringLiteral("Stream de tickers Binance")};
    else if (&socket == &depthSocket)
        name = {QStringLiteral("Order book stream"), QStringLiteral("Stream do livro")};
    else if (&socket == &tradeSocket)
        name = {QStringLiteral("Trade tape stream"), QString::fromUtf8("Stream de negócios")};
    else
        name = {QStringLiteral("iTick stream"), QStringLiteral("Stream iTick")};
    appendEventLog(localizedText(QStringLiteral("%1 silent for %2 s; treated as a drop"),
                                 QString::fromUtf8("%1 sem dados há %2 s; tratado como queda"))
                       .arg(localizedText(name.first, name.second))
                       .arg((streamSilenceLimitMs + 999) / 1000));
    // The stream's own handler of a drop, while the connection is still the current one: it shows the
    // drop, falls back and schedules the reconnect with the back-off, as for any drop.
    const quint64 generation = link.generation();
    if (&socket == &tickerSocket)
        onTickerSocketDisconnected();
    else if (&socket == &depthSocket)
        onDepthSocketDisconnected();
    else if (&socket == &tradeSocket)
        onTradeSocketDisconnected();
    else
        onItickSocketDisconnected();
    // Then the dead connection goes without a second word: its closing tail belongs to a past generation.
    // A handler that already reopened the stream has replaced it, and that connection stays.
    if (link.generation() == generation) {
        link.closedByUs();
        socket.abort();
    }
}

void MainWindow::stopAllStreams()
{
    quotePollTimer.stop();
    quotePaceTimer.stop();
    quoteQueue.clear();
    moversTimer.stop();
    newsTimer.stop();
    usdBrlTimer.stop();
    itickPingTimer.stop();
    itickDepthTimer.stop();
    tickerReconnectTimer.stop();
    depthReconnectTimer.stop();
    tradeReconnectTimer.stop();
    streamWatchTimer.stop();
    closeStream(tickerSocket, tickerLink);
    closeStream(depthSocket, depthLink);
    closeStream(itickSocket, itickLink);
    closeStream(tradeSocket, tradeLink);
    marketDataStarted = false;
    bookPending = false;
    tradeStreamActive = false;
    // Our own close is no drop, so no handler says it: without this a streamed book would keep its last
    // levels under a "live" title until the data start reopens it. Snapshot views stream nothing.
    const bool streamedBook = ::classifySymbol(bookSymbol) == QLatin1String("Crypto") || bookLive;
    if (!bookSymbol.isEmpty() && streamedBook)
        showBookDisconnected();
}

void MainWindow::showBookDisconnected()
{
    setBookTitle([this, symbol = bookSymbol]() {
        return orderBookTitle(symbol,
                              localizedText(QStringLiteral("disconnected"), QStringLiteral("desconectado")));
    });
}

void MainWindow::onItickPingTimer()
{
    sendItickPing();
}
