/*
 * Remembers, for each endpoint's integer value, the monotonic millisecond at which its wait ends.
 * hold only ever pushes a deadline later, and remainingMs reads it clamped at zero. A passed
 * deadline stays on record until forgetEnded or release drops it. waitSecondsLeft and
 * hostDisplayName turn a wait into console text.
 */
#include "providers/host_waits.h"

#include <algorithm>

void HostWaits::hold(Endpoint host, qint64 nowMs, int seconds)
{
    if (seconds <= 0)
        return;
    const qint64 until = nowMs + qint64(seconds) * 1000;
    // Indexing inserts 0 for a host with no record, and max then keeps the later deadline: a 10 s
    // hold at 5000 sets 15000, and a 2 s hold at 6000 leaves 15000.
    qint64 &current = m_untilMs[int(host)];
    current = std::max(current, until);
}

qint64 HostWaits::remainingMs(Endpoint host, qint64 nowMs) const
{
    const auto it = m_untilMs.constFind(int(host));
    if (it == m_untilMs.constEnd())
        return 0;
    return std::max<qint64>(0, *it - nowMs);
}

void HostWaits::forgetEnded(qint64 nowMs)
{
    for (auto it = m_untilMs.begin(); it != m_untilMs.end();) {
        if (*it <= nowMs)
            it = m_untilMs.erase(it);
        else
            ++it;
    }
}

int waitSecondsLeft(qint64 remainingMs)
{
    if (remainingMs <= 0)
        return 0;
    // Rounds up, so 1 ms gives 1, 1000 gives 1 and 1001 gives 2.
    return int((remainingMs + 999) / 1000);
}

QString hostDisplayName(Endpoint host)
{
    switch (host) {
    case Endpoint::BinanceRest:
        return QStringLiteral("Binance");
    case Endpoint::BinanceStream:
        return QStringLiteral("Binance streams");
    case Endpoint::Yahoo:
        return QStringLiteral("Yahoo");
    case Endpoint::YahooRss:
        return QStringLiteral("Yahoo RSS");
    case Endpoint::Brapi:
        return QStringLiteral("brapi");
    case Endpoint::AlphaVantage:
        return QStringLiteral("Alpha Vantage");
    case Endpoint::Finnhub:
        return QStringLiteral("Finnhub");
    case Endpoint::TwelveData:
        return QStringLiteral("Twelve Data");
    case Endpoint::Fmp:
        return QStringLiteral("Financial Modeling Prep");
    case Endpoint::NewsApi:
        return QStringLiteral("NewsAPI");
    case Endpoint::ITick:
        return QStringLiteral("iTick");
    case Endpoint::Service:
        return QStringLiteral("Murvex");
    }
    return QString();
}
