#pragma once

#include "app/endpoints.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// How many requests a minute the quote polling may send to a free host. Real hosts answer a faster
// rate with 429s, and then, by their waits, every row of the host waits. The keyed providers keep
// their own gates (provider_limits.h); the others are not paced.
struct HostRequestBudget
{
    int perMinute = 0; // never more than this in any 60 s
    int burst = 0;     // sent at once after a quiet spell: a default watchlist's refresh goes unpaced
};

inline constexpr HostRequestBudget kYahooRequestBudget{120, 20};
inline constexpr HostRequestBudget kBrapiRequestBudget{120, 20};

// The budget of a host, or none for a host that is not paced.
std::optional<HostRequestBudget> hostRequestBudget(Endpoint host);

// The host a quote provider of the catalogue asks ("yahoo_us" -> Yahoo, "brapi_public" -> brapi, ...);
// none for a key it does not know.
std::optional<Endpoint> quoteProviderHost(const QString &providerKey);

// A token bucket per paced host: it holds up to `burst` tokens and gains (perMinute - burst) a minute,
// evenly, so that no 60 s ever sees more than perMinute requests and, once the burst is spent, requests
// go one every 60 s / (perMinute - burst), spread over the beat instead of all at its start. Times are
// milliseconds on a monotonic clock, passed in. Unpaced hosts always may.
class RequestBudget
{
public:
    // Whether a request to the host may start now (a whole token is there).
    bool mayStart(Endpoint host, qint64 nowMs) const;
    // A request to the host left: it takes a token. One that had to go without (the next provider of a
    // walk whose first failed) leaves a debt the next starts wait for, so the minute's count evens out.
    void charge(Endpoint host, qint64 nowMs);
    // The earliest time from `nowMs` on at which a request to the host may start.
    qint64 nextStartMs(Endpoint host, qint64 nowMs) const;

private:
    struct Bucket
    {
        double tokens = 0.0;
        qint64 atMs = 0;
    };
    double tokensAt(Endpoint host, const HostRequestBudget &budget, qint64 nowMs) const;
    QHash<int, Bucket> m_buckets;
};

// The order a round of quote polls asks its symbols in: the selected symbol, then the rows in view
// (top to bottom), then the others, those asked longest ago (or never) first, ties in row order. Only
// symbols of `rows` are listed, each once.
QStringList quotePollOrder(const QStringList &rows, const QString &selected, const QStringList &inView,
                           const QHash<QString, qint64> &lastAskedMs);
