/*
 * Fetches market movers for the chosen scope and assembles the replies into one list for
 * loadMarketMovers. Each refresh bumps a generation that every reply handler compares, so answers
 * from an older refresh are dropped, and the older refresh's requests are cancelled. B3 goes
 * through Brapi in batches, US through Alpha Vantage or Yahoo, "all" through both, and the
 * watchlist is read from the quote table. Any other scope is a single Binance request.
 * beginMoversBatch sets how many replies to expect. Each reply appends to moversList and calls
 * finishMoversBatch, and the list is loaded when that count reaches zero. A fallback adds its own
 * request count before finishing the reply that triggered it.
 */
#include "movers/movers_ranking.h"
#include "movers/movers_sources.h"
#include "providers/provider_catalogue.h"
#include "providers/reply_check.h"
#include "providers/reply_deadline.h"
#include "providers/reply_drop.h"
#include "shell/main_window.h"
#include "watchlist/quote_columns.h"

#include <QComboBox>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

namespace {
// Keeps `reply` among the refresh's requests in flight; the ones already gone leave the list, and a
// request its host's wait held back (no reply) is not kept.
void tracked(QList<QPointer<QNetworkReply>> &replies, QNetworkReply *reply)
{
    // A QPointer turns null once its reply is deleted, so removing the null ones drops the
    // requests that already ended.
    replies.removeAll(QPointer<QNetworkReply>());
    if (reply)
        replies.append(reply);
}
} // namespace

// Every other key, "crypto" included, is labelled "Crypto 24h" in both languages.
QString MainWindow::moversScopeLabel(const QString &key) const
{
    if (key == QLatin1String("all"))
        return localizedText(QStringLiteral("All delayed"), QStringLiteral("Tudo com delay"));
    if (key == QLatin1String("b3"))
        return localizedText(QStringLiteral("B3 delayed"), QStringLiteral("B3 com delay"));
    if (key == QLatin1String("us"))
        return localizedText(QStringLiteral("US delayed"), QStringLiteral("EUA com delay"));
    if (key == QLatin1String("watchlist"))
        return localizedText(QStringLiteral("Watchlist"), QStringLiteral("Lista pessoal"));
    return QStringLiteral("Crypto 24h");
}

// These members forward to the free functions of the same name, applied to this window's symbol
// universe where one is needed.
QStringList MainWindow::universeB3Symbols() const
{
    return ::universeB3Symbols(symbolUniverse);
}

QStringList MainWindow::universeUsSymbols() const
{
    return ::universeUsSymbols(symbolUniverse);
}

int MainWindow::brapiBatchCount(const QStringList &symbols)
{
    return ::brapiBatchCount(symbols);
}

int MainWindow::yahooBatchCount(const QStringList &symbols)
{
    return ::yahooBatchCount(symbols);
}

bool MainWindow::isEligibleUsdtPair(const QString &symbol)
{
    return ::isEligibleUsdtPair(symbol);
}

void MainWindow::refreshMarketMovers()
{
    // Every reply callback captures this number and drops its answer once it differs.
    ++moversGeneration;
    // The older refresh's answers would be thrown away on arrival: its requests end now instead of
    // holding connections to the hosts until they finish.
    for (const QPointer<QNetworkReply> &reply : std::as_const(moversReplies))
        dropReply(reply, this);
    moversReplies.clear();
    const QString scope = currentMoversScope();
    // Without a scope combo the watchlist is what gets loaded.
    if (!moversScopeCombo || scope == QLatin1String("watchlist")) {
        loadWatchlistMoversNow();
        return;
    }
    const QStringList usProviders =
        providersFor(ProviderMarket::UsEquities, ProviderDataKind::Movers, effectiveApiKeys());
    // Alpha Vantage is used only when it is the first US movers provider on the list.
    const bool alphaFirst = !usProviders.isEmpty() && usProviders.first() == QLatin1String("alpha_vantage");

    if (scope == QLatin1String("b3")) {
        const QStringList b3 = universeB3Symbols();
        // With an empty B3 universe the count is zero and the watchlist is loaded directly
        // instead.
        beginMoversBatch(scope, brapiBatchCount(b3));
        if (!b3.isEmpty())
            fetchBrapiQuotesBatched(b3, scope);
        else
            loadWatchlistMoversNow();
        return;
    }
    if (scope == QLatin1String("us")) {
        const QStringList us = universeUsSymbols();
        // Alpha Vantage answers top movers in a single request, so it holds one slot in the count
        // however many US symbols there are.
        const int count = alphaFirst ? 1 : yahooBatchCount(us);
        beginMoversBatch(scope, count);
        if (alphaFirst)
            fetchAlphaTopMovers(scope, us);
        else if (count >= 1)
            fetchYahooMoversQuotes(us, scope);
        else
            loadWatchlistMoversNow();
        return;
    }
    if (scope == QLatin1String("all")) {
        const QStringList b3 = universeB3Symbols();
        const QStringList us = universeUsSymbols();
        const int usCount = alphaFirst ? 1 : yahooBatchCount(us);
        const int b3Count = brapiBatchCount(b3);
        // The expected count covers both providers, so the list is loaded only after the last B3
        // or US reply.
        beginMoversBatch(scope, b3Count + usCount);
        if (b3Count > 0)
            fetchBrapiQuotesBatched(b3, scope);
        if (alphaFirst)
            fetchAlphaTopMovers(scope, us);
        else if (usCount > 0)
            fetchYahooMoversQuotes(us, scope);
        // With nothing to fetch, moversList has just been cleared by beginMoversBatch, so an empty
        // list is loaded under the fallback label.
        if (b3Count + usCount == 0)
            loadMarketMovers(moversList, moversScopeLabel(scope) + QStringLiteral(" fallback"));
        return;
    }

    // The crypto scope is a single request that bypasses the batch count; its reply loads the list
    // directly.
    const quint64 generation = moversGeneration;
    tracked(moversReplies, getFromHost(Endpoint::BinanceRest, binanceMoversRequest(quoteTransferLimitMs),
                                       replyDeadlines.feedMs, [this, generation](const ReplyAnswer &answer) {
                                           onBinanceMoversReply(answer, generation);
                                       }));
}

// A negative count is clamped to zero.
void MainWindow::beginMoversBatch(const QString &scope, int count)
{
    pendingMoversScope = scope;
    moversList.clear();
    pendingMoversReplies = std::max(0, count);
}

// A reply for a scope that is no longer pending is ignored. The count never falls below zero, and
// the list is loaded only when it reaches zero.
void MainWindow::finishMoversBatch(const QString &scope)
{
    if (scope != pendingMoversScope)
        return;
    pendingMoversReplies = std::max(pendingMoversReplies - 1, 0);
    if (pendingMoversReplies != 0)
        return;
    // When every provider came back empty, the quote table's rows of the scope's asset classes
    // stand in, BR Equity for B3, US Equity for US, both for "all".
    if (moversList.isEmpty()) {
        if (scope == QLatin1String("b3") || scope == QLatin1String("all"))
            appendMoversFromQuoteTable(QStringLiteral("BR Equity"));
        if (scope == QLatin1String("us") || scope == QLatin1String("all"))
            appendMoversFromQuoteTable(QStringLiteral("US Equity"));
    }
    loadMarketMovers(moversList, moversScopeLabel(scope));
}

void MainWindow::fetchBrapiQuotesBatched(const QStringList &symbols, const QString &scope)
{
    // With a Brapi token set, each batch is first tried keyed.
    const bool keyed = !settings.brapiToken.isEmpty();
    for (QStringList chunk : moversChunks(symbols, kBrapiMoversBatch)) {
        // Brapi takes the bare ticker, so the ".SA" suffix is removed here; the Yahoo fallback
        // adds it back.
        for (QString &symbol : chunk)
            symbol.remove(QStringLiteral(".SA"));
        requestBrapiQuoteBatch(chunk, scope, keyed);
    }
}

void MainWindow::requestBrapiQuoteBatch(const QStringList &chunk, const QString &scope, bool keyed)
{
    const quint64 generation = moversGeneration;
    const QString token = keyed ? settings.brapiToken : QString();
    tracked(moversReplies,
            getFromHost(Endpoint::Brapi, brapiMoversRequest(chunk, token, quoteTransferLimitMs),
                        replyDeadlines.feedMs,
                        [this, chunk, scope, keyed, generation](const ReplyAnswer &answer) {
                            // The chunk and the keyed flag travel with the reply so that it can
                            // retry the same symbols.
                            onBrapiMoversReply(answer, chunk, scope, keyed, generation);
                        }));
}

void MainWindow::onBrapiMoversReply(const ReplyAnswer &answer, const QStringList &chunk, const QString &scope,
                                    bool keyed, quint64 generation)
{
    if (generation != moversGeneration)
        return;
    // A failed request is handled like a reply with no results.
    const MoversReply parsed = answer.failed ? MoversReply() : parseBrapiMovers(answer.body);
    if (parsed.resultCount == 0) {
        // A keyed batch with no results is asked again without the token; the retry takes this
        // reply's slot, so the count is left as it is.
        if (keyed) {
            requestBrapiQuoteBatch(chunk, scope, false);
            return;
        }
        QStringList yahooList;
        for (const QString &symbol : chunk)
            yahooList.append(symbol + QStringLiteral(".SA"));
        // The Yahoo batches are added to the count before this reply finishes its own slot, so the
        // total cannot reach zero early: with one Brapi reply pending and two Yahoo batches, the
        // count goes 1, 3, 2.
        const int extra = yahooBatchCount(yahooList);
        pendingMoversReplies += extra;
        if (extra > 0)
            fetchYahooMoversQuotes(yahooList, scope);
        finishMoversBatch(scope);
        return;
    }
    // Sectors are kept per symbol for the sector labels and the sector filter.
    for (const auto &[symbol, sector] : parsed.sectors)
        sectorBySymbol.insert(symbol, sector);
    moversList.append(parsed.entries);
    finishMoversBatch(scope);
}

void MainWindow::fetchYahooMoversQuotes(const QStringList &symbols, const QString &scope)
{
    const QList<QStringList> chunks = moversChunks(symbols, kYahooMoversBatch);
    // With no chunk to send, the one slot reserved for this fetch is finished here, so the count
    // still falls.
    if (chunks.isEmpty()) {
        finishMoversBatch(scope);
        return;
    }
    const quint64 generation = moversGeneration;
    for (const QStringList &chunk : chunks) {
        tracked(moversReplies,
                getFromHost(Endpoint::Yahoo, yahooMoversRequest(chunk, quoteTransferLimitMs),
                            replyDeadlines.feedMs, [this, scope, generation](const ReplyAnswer &answer) {
                                onYahooMoversReply(answer, scope, generation);
                            }));
    }
}

void MainWindow::onYahooMoversReply(const ReplyAnswer &answer, const QString &scope, quint64 generation)
{
    if (generation != moversGeneration)
        return;
    // A failed reply adds nothing but still finishes its slot.
    if (!answer.failed) {
        const MoversReply parsed = parseYahooMovers(answer.body);
        for (const auto &[symbol, sector] : parsed.sectors)
            sectorBySymbol.insert(symbol, sector);
        moversList.append(parsed.entries);
    }
    finishMoversBatch(scope);
}

void MainWindow::fetchAlphaTopMovers(const QString &scope, const QStringList &usSymbols)
{
    // Without a key, or while a rate-limit cooldown lasts, no Alpha Vantage request is made; Yahoo
    // batches are counted instead and Alpha's reserved slot is finished at once.
    if (!settings.alphaVantageApiKey.isEmpty() &&
        QDateTime::currentMSecsSinceEpoch() >= alphaVantageCooldownUntilMs) {
        const quint64 generation = moversGeneration;
        tracked(moversReplies,
                getFromHost(Endpoint::AlphaVantage,
                            alphaTopMoversRequest(settings.alphaVantageApiKey, quoteTransferLimitMs),
                            replyDeadlines.feedMs,
                            [this, scope, usSymbols, generation](const ReplyAnswer &answer) {
                                onAlphaMoversReply(answer, scope, usSymbols, generation);
                            }));
        return;
    }
    const int extra = yahooBatchCount(usSymbols);
    pendingMoversReplies += extra;
    if (extra > 0)
        fetchYahooMoversQuotes(usSymbols, scope);
    finishMoversBatch(scope);
}

void MainWindow::onAlphaMoversReply(const ReplyAnswer &answer, const QString &scope,
                                    const QStringList &usSymbols, quint64 generation)
{
    if (generation != moversGeneration)
        return;
    const QByteArray &body = answer.body;
    const ProviderReplyCheck check =
        evaluateProviderReply(QStringLiteral("alpha_vantage"), answer.status, answer.headers, body);
    if (check.rateLimited) {
        // The cooldown lasts at least a minute: a retry-after of 0 gives 60 seconds and 120 gives
        // 120.
        alphaVantageCooldownUntilMs = QDateTime::currentMSecsSinceEpoch() +
                                      static_cast<qint64>(std::max(60, check.retryAfterSec)) * 1000;
    }
    // The size before parsing shows whether Alpha Vantage added anything; an error, a rate limit
    // or two empty arrays all lead to the Yahoo fallback.
    const qsizetype before = moversList.size();
    if (check.ok) {
        const QJsonObject root = QJsonDocument::fromJson(body).object();
        appendAlphaMovers(root.value(QLatin1String("top_gainers")).toArray());
        appendAlphaMovers(root.value(QLatin1String("top_losers")).toArray());
    }
    if (moversList.size() == before) {
        const int extra = yahooBatchCount(usSymbols);
        pendingMoversReplies += extra;
        if (extra > 0)
            fetchYahooMoversQuotes(usSymbols, scope);
    }
    finishMoversBatch(scope);
}

void MainWindow::appendAlphaMovers(const QJsonArray &array)
{
    moversList.append(parseAlphaMoversArray(array));
}

void MainWindow::onBinanceMoversReply(const ReplyAnswer &answer, quint64 generation)
{
    if (generation != moversGeneration)
        return;
    const QByteArray &body = answer.body;
    // A failed Binance request shows the watchlist movers instead.
    if (answer.failed) {
        appendEventLog(
            localizedText(QStringLiteral("Market movers error: Binance 24h request failed"),
                          QString::fromUtf8("Erro nas oscilações: falha na requisição Binance 24h")));
        loadWatchlistMoversNow();
        return;
    }
    loadMarketMovers(parseBinanceMovers(body), moversScopeLabel(QStringLiteral("crypto")));
}

// Quotes arrive one by one, so loads go through the throttled call, with the generation fixed at
// request time.
void MainWindow::loadWatchlistMovers()
{
    // Quotes arrive one by one; the list is rebuilt once for all that arrived meanwhile.
    const quint64 generation = moversGeneration;
    watchlistMoversCall.request([this, generation] {
        // By the time the throttle lets it run, the scope may have changed: a refresh since then has
        // loaded its own list (the watchlist's too, quotes included), and a combo refilled by the
        // settings or a workspace starts none, so the scope itself is asked again.
        if (generation != moversGeneration ||
            (moversScopeCombo && currentMoversScope() != QLatin1String("watchlist")))
            return;
        // A panel out of sight is not rebuilt; the generation is remembered in
        // watchlistMoversWaiting instead.
        if (panelOutOfSight(moversScopeCombo)) {
            watchlistMoversWaiting = generation;
            return;
        }
        loadWatchlistMoversNow();
    });
}

void MainWindow::loadWatchlistMoversNow()
{
    // Any load held back while the panel was hidden is covered by this one.
    watchlistMoversWaiting.reset();
    const QString label = QStringLiteral("%1 %2").arg(moversScopeLabel(QStringLiteral("watchlist")),
                                                      currentMoversIntervalLabel());
    // An empty asset class takes every row of the quote table.
    loadMarketMovers(moversFromQuoteTable(QString()), label);
}

QList<MoverEntry> MainWindow::moversFromQuoteTable(const QString &assetClass) const
{
    QList<MoverEntry> entries;
    if (!quoteTable)
        return entries;
    for (int row = 0; row < quoteTable->rowCount(); ++row) {
        // A row without a symbol item is skipped.
        const QTableWidgetItem *item = quoteTable->item(row, QuoteColumnSymbol);
        if (!item)
            continue;
        const QString symbol = item->text();
        if (!assetClass.isEmpty() && classifySymbol(symbol) != assetClass)
            continue;
        bool priceOk = false;
        bool changeOk = false;
        const double price = tableNumber(row, QuoteColumnLast, &priceOk);
        const double change = tableNumber(row, QuoteColumnChange, &changeOk);
        // The local change replaces the entry's change only when the change cell read as a number,
        // and the entry is kept only when both price and change read and isUsableMover accepts it.
        MoverEntry entry = quoteTableMover(symbol, price, change, candlesBySymbol.value(symbol));
        if (changeOk)
            entry.changePct = localSeriesChange(symbol, entry.changePct);
        if (priceOk && changeOk && isUsableMover(entry))
            entries.append(entry);
    }
    return entries;
}

// Returns how many entries were added; finishMoversBatch does not use the count.
int MainWindow::appendMoversFromQuoteTable(const QString &assetClass)
{
    const QList<MoverEntry> entries = moversFromQuoteTable(assetClass);
    moversList.append(entries);
    return static_cast<int>(entries.size());
}
