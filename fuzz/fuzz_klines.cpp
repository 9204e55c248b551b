// Arbitrary bodies through the Binance klines reader. Every candle it gives must be usable by the
// chart as it stands: a positive time, finite prices above 0, a finite volume of at least 0.
#include "chart/candle_store.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>

// Last, as it defines the require() macro.
#include "fuzz_check.h"

namespace {

bool positive(double value)
{
    return std::isfinite(value) && value > 0.0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzzcheck::inputBytes(data, size);
    const CandleList candles = parseBinanceKlines(body);
    for (const Candle &candle : candles) {
        require(candle.time > 0);
        require(positive(candle.open) && positive(candle.high) && positive(candle.low) &&
                positive(candle.close));
        require(std::isfinite(candle.volume) && candle.volume >= 0.0);
    }
    // A live price after the feed's last bar, at a clock before, inside or past it, opens at most one
    // bar: later than the last bar's own period start, not after the clock, in the last bar's unit.
    if (!candles.isEmpty()) {
        const qint64 lastTime = candles.constLast().time;
        const qint64 lastSeconds = candleSeconds(lastTime);
        const bool millis = lastTime >= kCandleMillisecondThreshold;
        for (const char *word : {"1m", "5m", "15m", "30m", "1h", "4h", "1d", "1mo", "1w"}) {
            const QString timeframe = QString::fromLatin1(word);
            for (qint64 now : {qint64(1781481600), lastSeconds, lastSeconds + 59, lastSeconds + 86400 * 40}) {
                // Clocks of this calendar's era: a clock near the millisecond threshold is no clock.
                if (now <= 0 || now >= kCandleMillisecondThreshold / 2)
                    continue;
                CandleList live = candles;
                const bool opened = openLiveCandle(live, 42.0, now, timeframe);
                require(live.size() == candles.size() + (opened ? 1 : 0));
                if (!opened)
                    continue;
                const Candle &fresh = live.constLast();
                require((fresh.time >= kCandleMillisecondThreshold) == millis);
                require(candleSeconds(fresh.time) <= now);
                require(candleSeconds(fresh.time) > lastSeconds - 31 * 86400);
                require(fresh.open == 42.0 && fresh.close == 42.0 && fresh.volume == 0.0);
            }
        }
    }
    // The merge for "4h" keeps what it is given usable.
    for (const Candle &candle : aggregateCandlesByHours(candles, 4))
        require(positive(candle.close) && std::isfinite(candle.volume));
    return 0;
}
