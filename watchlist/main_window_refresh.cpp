#include "providers/provider_catalogue.h"
#include "providers/request_budget.h"
#include "shell/main_window.h"
#include "watchlist/quote_age.h"
#include "watchlist/quote_columns.h"
#include "watchlist/sorting_pause.h"

#include <QComboBox>
#include <QTableWidget>

#include <algorithm>
#include <utility>

namespace {
bool isCrypto(const MainWindow &window, const QString &symbol)
{
    return window.classifySymbol(symbol) == QLatin1String("Crypto");
}

// The rows' symbols of one kind, read before any request goes out: a request may answer at once and
// re-sort the rows under a loop that walked the table while asking.
QStringList rowSymbols(const MainWindow &window, bool crypto)
{
    QStringList symbols;
    if (!window.quoteTable)
        return symbols;
    for (int row = 0; row < window.quoteTable->rowCount(); ++row) {
        const QTableWidgetItem *item = window.quoteTable->item(row, QuoteColumnSymbol);
        if (item && isCrypto(window, item->text()) == crypto)
            symbols << item->text();
    }
    return symbols;
}
} // namespace

void MainWindow::onQuoteSelectionChanged()
{
    const QString symbol = selectedSymbol();
    // Crypto rows follow the ticker stream; only the chart and the book move to them.
    if (!symbol.isEmpty() && !isCrypto(*this, symbol))
        requestQuote(symbol);
    // A series the quotes built has no history for the chart's averages: it is asked for as Refresh does.
    if (quoteBuiltSeries.contains(symbol))
        requestChartHistory(symbol);
    refreshChart();
    startBookStream();
}

void MainWindow::onQuotePollTimer()
{
    // A beat leaves a row's walk that is still running alone; the refreshes the user asks for replace it.
    scheduleQuoteRound(rowSymbols(*this, false), false);
    // While the ticker stream is down, the crypto rows are kept fresh by HTTP on the same beat. While it
    // is up, a pair the venue refused streams nothing: it is asked again over HTTP as its back-off allows.
    const bool tickerUp = tickerSocket.state() == QAbstractSocket::ConnectedState;
    for (const QString &symbol : rowSymbols(*this, true)) {
        if (!tickerUp || unknownSymbols.isRefused(symbol))
            pollQuote(symbol);
    }
    refreshQuoteAges();
}

void MainWindow::scheduleQuoteRound(const QStringList &symbols, bool replaceRunning)
{
    // The round replaces whatever the last one left: those symbols come first again by their age.
    quoteQueue.clear();
    for (const QString &symbol :
         quotePollOrder(symbols, selectedSymbol(), quoteSymbolsInView(), quoteLastAskedMs))
        quoteQueue.append({symbol, replaceRunning});
    dispatchQuoteQueue();
}

void MainWindow::dispatchQuoteQueue()
{
    quotePaceTimer.stop();
    const QMap<QString, QString> keys = effectiveApiKeys();
    // The paced host a market's walk asks first decides its start. A fallback to another paced host (Yahoo
    // when brapi fails) goes only while that host has room (startQuoteCascade), so a failing host cannot
    // send its walks' traffic on past the next one's budget.
    QHash<int, QList<Endpoint>> pacedHostsOfMarket;
    const auto pacedHosts = [&](const QString &symbol) {
        const int market = historySourceForClass(symbol);
        const auto known = pacedHostsOfMarket.constFind(market);
        if (known != pacedHostsOfMarket.constEnd())
            return *known;
        QList<Endpoint> hosts;
        for (const QString &key : providersFor(market, ProviderDataKind::Quote, keys)) {
            const std::optional<Endpoint> asked = quoteProviderHost(key);
            if (asked && hostRequestBudget(*asked) && !hosts.contains(*asked))
                hosts << *asked;
        }
        pacedHostsOfMarket.insert(market, hosts);
        return hosts;
    };

    const QList<QPair<QString, bool>> queued = std::exchange(quoteQueue, {});
    qint64 wakeMs = -1;
    for (const auto &[symbol, replaceRunning] : queued) {
        // A request answered at once may have removed rows, or started a walk, since the queue was made.
        if (findSymbolRow(symbol) < 0)
            continue;
        const qint64 now = requestNowMs();
        if (!replaceRunning && (quoteWalkRunning(symbol) || !unknownSymbols.mayAsk(symbol, now)))
            continue;
        const QList<Endpoint> hosts = pacedHosts(symbol);
        const qint64 startsAt = hosts.isEmpty() ? now : requestBudget.nextStartMs(hosts.first(), now);
        if (startsAt > now) {
            quoteQueue.append({symbol, replaceRunning});
            wakeMs = wakeMs < 0 ? startsAt : std::min(wakeMs, startsAt);
            continue;
        }
        quoteLastAskedMs.insert(symbol, now);
        if (replaceRunning)
            requestQuote(symbol);
        else
            pollQuote(symbol);
    }
    if (!quoteQueue.isEmpty())
        quotePaceTimer.start(int(std::clamp<qint64>(wakeMs - requestNowMs(), 1, 60000)));
}

QStringList MainWindow::quoteSymbolsInView() const
{
    QStringList symbols;
    if (!quoteTable || !quoteTable->isVisible() || quoteTable->rowCount() == 0)
        return symbols;
    const int top = quoteTable->rowAt(0);
    if (top < 0)
        return symbols;
    int bottom = quoteTable->rowAt(quoteTable->viewport()->height() - 1);
    if (bottom < 0)
        bottom = quoteTable->rowCount() - 1;
    for (int row = top; row <= bottom; ++row) {
        if (const QTableWidgetItem *item = quoteTable->item(row, QuoteColumnSymbol))
            symbols << item->text();
    }
    return symbols;
}

void MainWindow::refreshQuoteAges()
{
    if (!quoteTable || quoteUpdatedAt.isEmpty())
        return;
    const qint64 now = requestNowMs();
    // Sorted by Updated, each write would move its row under the loop's index.
    SortingPause pause(quoteTable);
    for (int row = 0; row < quoteTable->rowCount(); ++row) {
        const QTableWidgetItem *symbolItem = quoteTable->item(row, QuoteColumnSymbol);
        const auto written =
            symbolItem ? quoteUpdatedAt.constFind(symbolItem->text()) : quoteUpdatedAt.constEnd();
        if (written == quoteUpdatedAt.constEnd())
            continue;
        const QString text =
            updatedCellText(written->second, now - written->first, quotePollTimer.interval(), isPortuguese());
        const QTableWidgetItem *cell = quoteTable->item(row, QuoteColumnUpdated);
        if (!cell || cell->text() != text)
            setQuoteCell(row, QuoteColumnUpdated, text);
    }
}

void MainWindow::onRefreshQuotesClicked()
{
    refreshAllQuotes();
}

void MainWindow::refreshAllQuotes()
{
    refreshHttpQuotes();
    refreshCryptoCandles();
    requestQuote(QStringLiteral("BRL=X"));
    if (tickerSocket.state() != QAbstractSocket::ConnectedState)
        refreshCryptoRestQuotes();
    const QString selected = selectedSymbol();
    if (!selected.isEmpty() && !isCrypto(*this, selected))
        requestChartHistory(selected);
    startTickerStream();
    if (moversScopeCombo && currentMoversScope() == QLatin1String("watchlist"))
        loadWatchlistMovers();
    refreshScreener();
}

void MainWindow::refreshHttpQuotes()
{
    scheduleQuoteRound(rowSymbols(*this, false), true);
}

void MainWindow::refreshCryptoCandles()
{
    const QStringList symbols = rowSymbols(*this, true);
    for (const QString &symbol : symbols)
        requestBinanceKlines(symbol);
}

void MainWindow::refreshCryptoRestQuotes()
{
    const QStringList symbols = rowSymbols(*this, true);
    for (const QString &symbol : symbols)
        fetchCryptoHttpQuote(symbol);
}

void MainWindow::refreshSymbolQuote(const QString &symbol)
{
    if (isCrypto(*this, symbol)) {
        fetchCryptoHttpQuote(symbol);
        requestBinanceKlines(symbol);
        startTickerStream();
        return;
    }
    requestQuote(symbol);
    requestChartHistory(symbol);
}

void MainWindow::onSymbolSearchEdited(const QString &text)
{
    symbolSearchText = text.trimmed();
    symbolSearchTimer.start();
}

void MainWindow::onSymbolSearchTimer()
{
    requestSymbolSearch(symbolSearchText);
}
