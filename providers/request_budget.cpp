/*
 * Paces quote polling per host with token buckets and orders each round's symbols.
 * quoteProviderHost maps a provider key to its host, and hostRequestBudget gives that host's
 * budget or none. RequestBudget is asked mayStart or nextStartMs before a request and is told
 * charge when one leaves, all with the caller's monotonic milliseconds. A host's bucket is created
 * on its first charge; until then it counts as holding its full burst.
 */
#include "providers/request_budget.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

std::optional<HostRequestBudget> hostRequestBudget(Endpoint host)
{
    switch (host) {
    case Endpoint::Yahoo:
        return kYahooRequestBudget;
    case Endpoint::Brapi:
        return kBrapiRequestBudget;
    default:
        return std::nullopt;
    }
}

// Yahoo, brapi and Binance keys match by prefix, so "yahoo_us" and "brapi_public" both qualify;
// the keyed providers must match exactly.
std::optional<Endpoint> quoteProviderHost(const QString &providerKey)
{
    const QString key = providerKey.toLower();
    if (key.startsWith(QLatin1String("yahoo")))
        return Endpoint::Yahoo;
    if (key.startsWith(QLatin1String("brapi")))
        return Endpoint::Brapi;
    if (key.startsWith(QLatin1String("binance")))
        return Endpoint::BinanceRest;
    if (key == QLatin1String("finnhub"))
        return Endpoint::Finnhub;
    if (key == QLatin1String("twelvedata"))
        return Endpoint::TwelveData;
    if (key == QLatin1String("fmp"))
        return Endpoint::Fmp;
    if (key == QLatin1String("alpha_vantage"))
        return Endpoint::AlphaVantage;
    return std::nullopt;
}

namespace {
// Tokens gained per millisecond.
double ratePerMs(const HostRequestBudget &budget)
{
    // At least one token a minute, even when burst reaches perMinute. With 120 and 20 this is 100
    // / 60000, one token every 600 ms.
    return std::max(1, budget.perMinute - budget.burst) / 60000.0;
}
} // namespace

// A host with no bucket has never been charged and holds a full burst; otherwise the stored tokens
// plus the refill since atMs, capped at burst.
double RequestBudget::tokensAt(Endpoint host, const HostRequestBudget &budget, qint64 nowMs) const
{
    const auto it = m_buckets.constFind(int(host));
    if (it == m_buckets.constEnd())
        return budget.burst;
    // A clock that went back gains nothing (the monotonic clock never does; a test's might).
    const qint64 elapsed = std::max<qint64>(0, nowMs - it->atMs);
    return std::min<double>(budget.burst, it->tokens + double(elapsed) * ratePerMs(budget));
}

bool RequestBudget::mayStart(Endpoint host, qint64 nowMs) const
{
    const std::optional<HostRequestBudget> budget = hostRequestBudget(host);
    // A hair below one whole token counts as one: the sum of many small gains may fall short by a
    // rounding error.
    return !budget || tokensAt(host, *budget, nowMs) >= 1.0 - 1e-9;
}

void RequestBudget::charge(Endpoint host, qint64 nowMs)
{
    const std::optional<HostRequestBudget> budget = hostRequestBudget(host);
    if (!budget)
        return;
    const double tokens = tokensAt(host, *budget, nowMs);
    Bucket &bucket = m_buckets[int(host)];
    // This may fall below zero: a charge made without a whole token leaves a debt that later
    // refill must cover first.
    bucket.tokens = tokens - 1.0;
    // atMs never moves back: when nowMs is earlier, tokensAt counted no elapsed time, so the
    // stored tokens stay valued at the later stamp.
    bucket.atMs = std::max(nowMs, bucket.atMs);
}

qint64 RequestBudget::nextStartMs(Endpoint host, qint64 nowMs) const
{
    const std::optional<HostRequestBudget> budget = hostRequestBudget(host);
    if (!budget)
        return nowMs;
    const double missing = 1.0 - tokensAt(host, *budget, nowMs);
    if (missing <= 1e-9)
        return nowMs;
    // Waits until the refill covers the missing part, rounded up. With 120/20 and 0.4 tokens, 0.6
    // is missing: 0.6 × 600 = 360 ms. A debt of -1 needs 2 tokens: 1200 ms.
    return nowMs + qint64(std::ceil(missing / ratePerMs(*budget)));
}

// A selected or in-view symbol that is not in rows is skipped. A symbol listed twice in rows
// appears once, at its first placement.
QStringList quotePollOrder(const QStringList &rows, const QString &selected, const QStringList &inView,
                           const QHash<QString, qint64> &lastAskedMs)
{
    QStringList order;
    QSet<QString> placed;
    const QSet<QString> present(rows.cbegin(), rows.cend());
    const auto place = [&](const QString &symbol) {
        if (present.contains(symbol) && !placed.contains(symbol)) {
            order << symbol;
            placed.insert(symbol);
        }
    };
    place(selected);
    for (const QString &symbol : inView)
        place(symbol);
    QStringList rest;
    for (const QString &symbol : rows) {
        if (!placed.contains(symbol))
            rest << symbol;
    }
    // Never asked counts as asked longest ago.
    std::stable_sort(rest.begin(), rest.end(), [&lastAskedMs](const QString &a, const QString &b) {
        const auto at = [&lastAskedMs](const QString &symbol) {
            const auto it = lastAskedMs.constFind(symbol);
            return it == lastAskedMs.constEnd() ? std::numeric_limits<qint64>::min() : *it;
        };
        return at(a) < at(b);
    });
    for (const QString &symbol : rest)
        place(symbol);
    return order;
}
