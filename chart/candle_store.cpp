/*
 * Keeps the per-symbol candle lists: it parses Binance kline replies into candles, merges hourly
 * history into longer buckets, folds live and polled quotes into the last candle, and decides when
 * a live price opens a new bar. Timeframe words go through chartIntervalAndRange, which
 * timeframeBarSpansDay and lastBarKindFor also read, so changing that mapping also changes which
 * bars take a quote's day range. Callers run openLiveCandle before recordQuoteSample or
 * applyPriceToLastCandle, so a new period's bar exists before the sample folds in. Every function
 * gets its time as an argument, and no state is shared between calls.
 */
#include "chart/candle_store.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
bool isPositivePrice(double value)
{
    // NaN already fails value > 0; isfinite is what keeps +infinity out.
    return std::isfinite(value) && value > 0.0;
}

// Combiners that treat a value that is not finite as absent, so one bad field never turns a whole
// merged or folded candle into NaN. Two absent values give the first one back.
double finiteMax(double a, double b)
{
    // For example, finiteMax(NaN, 3) gives 3, finiteMax(2, inf) gives 2, and finiteMax(NaN, inf)
    // gives NaN, the first argument.
    if (!std::isfinite(a))
        return std::isfinite(b) ? b : a;
    if (!std::isfinite(b))
        return a;
    return std::max(a, b);
}

double finiteMin(double a, double b)
{
    if (!std::isfinite(a))
        return std::isfinite(b) ? b : a;
    if (!std::isfinite(b))
        return a;
    return std::min(a, b);
}

double finiteSum(double a, double b)
{
    if (!std::isfinite(a))
        return std::isfinite(b) ? b : a;
    if (!std::isfinite(b))
        return a;
    return a + b;
}

// A kline price or volume: decimal text as Binance sends it, or a plain JSON number; NaN when it is
// neither, so the caller decides what an unreadable field means.
double klineNumber(const QJsonValue &value)
{
    if (value.isString()) {
        bool ok = false;
        const double number = value.toString().toDouble(&ok);
        return ok ? number : std::numeric_limits<double>::quiet_NaN();
    }
    if (value.isDouble())
        return value.toDouble();
    return std::numeric_limits<double>::quiet_NaN();
}
} // namespace

QPair<QString, QString> chartIntervalAndRange(const QString &timeframe)
{
    // "4h" falls into the hourly branch with a 3mo range; historyCandlesForTimeframe merges those
    // bars afterwards.
    if (timeframe == QLatin1String("1m"))
        return {QStringLiteral("1m"), QStringLiteral("1d")};
    if (timeframe == QLatin1String("5m"))
        return {QStringLiteral("5m"), QStringLiteral("5d")};
    if (timeframe == QLatin1String("15m"))
        return {QStringLiteral("15m"), QStringLiteral("5d")};
    if (timeframe == QLatin1String("30m"))
        return {QStringLiteral("30m"), QStringLiteral("1mo")};
    if (timeframe == QLatin1String("1h") || timeframe == QLatin1String("4h"))
        return {QStringLiteral("1h"), QStringLiteral("3mo")};
    if (timeframe == QLatin1String("1d"))
        return {QStringLiteral("1d"), QStringLiteral("1y")};
    // Any unrecognised word lands here, so timeframeBarSpansDay reports it as spanning a day.
    return {QStringLiteral("1mo"), QStringLiteral("5y")};
}

QString binanceKlineInterval(const QString &timeframe)
{
    // Minute words such as "1m" pass unchanged, so only the month needs its own spelling.
    if (timeframe == QLatin1String("1mo"))
        return QStringLiteral("1M");
    return timeframe;
}

QDate candleDate(qint64 time, const QTimeZone &zone)
{
    return QDateTime::fromSecsSinceEpoch(candleSeconds(time), zone).date();
}

bool timeframeBarSpansDay(const QString &timeframe)
{
    // Decides by the history interval, not the word, so "4h" counts as hourly and therefore
    // intraday.
    const QString interval = chartIntervalAndRange(timeframe).first;
    return interval == QLatin1String("1d") || interval == QLatin1String("1mo");
}

LastBarKind lastBarKindFor(const QString *heldTimeframe)
{
    if (!heldTimeframe)
        return LastBarKind::QuoteBuilt;
    return timeframeBarSpansDay(*heldTimeframe) ? LastBarKind::SpansDay : LastBarKind::Intraday;
}

std::optional<qint64> nextLiveCandleTime(qint64 lastTime, qint64 nowSeconds, const QString &timeframe)
{
    qint64 fixedSeconds = 0;
    bool monthly = false;
    // Only "1mo" has no fixed length; its periods are found on the UTC calendar instead.
    if (timeframe == QLatin1String("1m"))
        fixedSeconds = 60;
    else if (timeframe == QLatin1String("5m"))
        fixedSeconds = 5 * 60;
    else if (timeframe == QLatin1String("15m"))
        fixedSeconds = 15 * 60;
    else if (timeframe == QLatin1String("30m"))
        fixedSeconds = 30 * 60;
    else if (timeframe == QLatin1String("1h"))
        fixedSeconds = 3600;
    else if (timeframe == QLatin1String("4h"))
        fixedSeconds = 4 * 3600;
    else if (timeframe == QLatin1String("1d"))
        fixedSeconds = 86400;
    else if (timeframe == QLatin1String("1mo"))
        monthly = true;
    else
        return std::nullopt;

    const qint64 lastSeconds = candleSeconds(lastTime);
    qint64 lastStart = 0;
    qint64 nowStart = 0;
    if (monthly) {
        // A feed's time past the calendar's range has no month: no bar is opened after it.
        auto monthStart = [](qint64 seconds) -> std::optional<qint64> {
            const QDate day = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()).date();
            const QDateTime start(QDate(day.year(), day.month(), 1), QTime(0, 0), QTimeZone::utc());
            // An out-of-range time gives an invalid day and therefore an invalid start; both are
            // checked before the value is used.
            if (!day.isValid() || !start.isValid())
                return std::nullopt;
            return start.toSecsSinceEpoch();
        };
        const std::optional<qint64> lastMonth = monthStart(lastSeconds);
        const std::optional<qint64> nowMonth = monthStart(nowSeconds);
        if (!lastMonth || !nowMonth)
            return std::nullopt;
        lastStart = *lastMonth;
        nowStart = *nowMonth;
    } else {
        // Floor, not truncation: a time before the epoch still lands at its period's start.
        auto periodStart = [fixedSeconds](qint64 seconds) {
            // With fixedSeconds 300 and seconds -10, rest is -10, so the result is -10 - 290 =
            // -300; truncation would have given 0.
            const qint64 rest = seconds % fixedSeconds;
            return seconds - (rest < 0 ? rest + fixedSeconds : rest);
        };
        lastStart = periodStart(lastSeconds);
        nowStart = periodStart(nowSeconds);
    }
    // Equal starts mean the same period; a smaller now-start means the clock is behind the feed.
    if (nowStart <= lastStart)
        return std::nullopt;
    // A last time at or past kCandleMillisecondThreshold is read as milliseconds, so the start is
    // scaled to match. For example, on "1h" a last time of 7300 s floors to 7200, and now 11000
    // floors to 10800, so 10800 is returned.
    return lastTime >= kCandleMillisecondThreshold ? nowStart * 1000 : nowStart;
}

bool openLiveCandle(CandleList &candles, double price, qint64 nowSeconds, const QString &timeframe)
{
    if (candles.isEmpty() || !isPositivePrice(price))
        return false;
    const std::optional<qint64> start = nextLiveCandleTime(candles.constLast().time, nowSeconds, timeframe);
    if (!start)
        return false;
    Candle candle;
    candle.time = *start;
    candle.open = candle.high = candle.low = candle.close = price;
    candles.append(candle);
    return true;
}

QuoteBarMoment polledQuoteMoment(std::optional<qint64> marketTime, bool marketDayOnly, bool repeatsLastQuote,
                                 qint64 nowSeconds)
{
    // With no market time the clock stands in, and only a changed quote may open a bar.
    if (!marketTime)
        return {nowSeconds, !repeatsLastQuote};
    if (!marketDayOnly)
        return {*marketTime, true};
    // For a day stamped D at 00:00 UTC, now D+30000 stays D+30000, while a poll two days later is
    // held at D+86399 and so stays in D's daily period.
    constexpr qint64 kLastSecondOfDay = 86400 - 1;
    return {std::clamp(nowSeconds, *marketTime, *marketTime + kLastSecondOfDay), !repeatsLastQuote};
}

std::optional<double> shownBarVolume(const CandleList &candles, const QuoteMark *last)
{
    if (candles.isEmpty())
        return std::nullopt;
    const double volume = candles.constLast().volume;
    // Only an exact 0 paired with a provider that sent no volume is hidden; any nonzero volume
    // shows.
    if (volume == 0.0 && last && !last->volumeSent)
        return std::nullopt;
    return volume;
}

bool quoteRepeatsLast(const QuoteMark *last, double price, double volume, const CandleList &candles)
{
    // Comparison is exact, so a price differing in its last digit counts as a new quote.
    if (last)
        return last->price == price && last->volume == volume;
    return !candles.isEmpty() && candles.constLast().close == price;
}

QTimeZone candleLabelZone(const QString &timeframe, const QTimeZone &local)
{
    return timeframeBarSpansDay(timeframe) ? QTimeZone::utc() : local;
}

void recordQuoteSample(CandleList &candles, double open, double high, double low, double price, double volume,
                       qint64 nowSeconds, LastBarKind lastBar)
{
    if (!isPositivePrice(price))
        return;
    if (!isPositivePrice(open))
        open = price;
    if (!isPositivePrice(high))
        high = std::max(open, price);
    if (!isPositivePrice(low))
        low = std::min(open, price);
    // A negative volume is treated like a missing one and becomes 0.
    if (!std::isfinite(volume) || volume < 0.0)
        volume = 0.0;

    if (candles.isEmpty()) {
        Candle candle;
        candle.time = nowSeconds;
        candle.open = open;
        // Taking max and min over all three keeps the bar valid when the reported high sits below
        // the price or the low sits above it.
        candle.high = std::max({open, high, price});
        candle.low = std::min({open, low, price});
        candle.close = price;
        candle.volume = volume;
        candles.append(candle);
        return;
    }

    Candle &last = candles.last();
    // QuoteBuilt and SpansDay bars both take the quote's day range; only Intraday bars are
    // stretched by the price alone.
    const bool takesDayRange = lastBar != LastBarKind::Intraday;
    last.high = finiteMax(last.high, takesDayRange ? std::max(high, price) : price);
    last.low = finiteMin(last.low, takesDayRange ? std::min(low, price) : price);
    last.close = price;
    // The volume is assigned, not added, because a quote's volume is cumulative for the day;
    // summing it on every poll would count it again each time.
    if (volume > 0.0 && lastBar == LastBarKind::QuoteBuilt && candles.size() == 1)
        last.volume = volume;
}

void applyPriceToLastCandle(CandleList &candles, double price, qint64 nowSeconds)
{
    if (!isPositivePrice(price))
        return;
    if (candles.isEmpty()) {
        Candle candle;
        candle.time = nowSeconds;
        candle.open = candle.high = candle.low = candle.close = price;
        candles.append(candle);
        return;
    }
    Candle &last = candles.last();
    last.close = price;
    last.high = finiteMax(last.high, price);
    last.low = finiteMin(last.low, price);
}

CandleList aggregateCandlesByHours(const CandleList &candles, int hours)
{
    // Returns before any restamping, so millisecond times stay as they are here.
    if (candles.isEmpty() || hours <= 1)
        return candles;

    const qint64 bucket = qint64(hours) * 3600;
    CandleList merged;
    Candle open;
    qint64 openKey = 0;
    bool haveOpen = false;
    for (const Candle &candle : candles) {
        // For hours 4 the bucket is 14400: a candle at 18000 gets key 1 and the stamp 14400, and
        // one at 28800 gets key 2 and opens a new candle.
        const qint64 key = candleSeconds(candle.time) / bucket;
        if (haveOpen && key == openKey) {
            // A first candle with a non-finite open takes the next one's open, so the merged bar
            // still gets a usable open.
            if (!std::isfinite(open.open))
                open.open = candle.open;
            open.high = finiteMax(open.high, candle.high);
            open.low = finiteMin(open.low, candle.low);
            // A non-finite close keeps the last good close instead of erasing it.
            if (std::isfinite(candle.close))
                open.close = candle.close;
            open.volume = finiteSum(open.volume, candle.volume);
            continue;
        }
        if (haveOpen)
            merged.append(open);
        // Copies the whole candle, volume included, then restamps it with the bucket's start in
        // seconds.
        open = candle;
        open.time = key * bucket;
        openKey = key;
        haveOpen = true;
    }
    if (haveOpen)
        merged.append(open);
    return merged;
}

CandleList historyCandlesForTimeframe(const CandleList &history, const QString &timeframe)
{
    if (timeframe == QLatin1String("4h"))
        return aggregateCandlesByHours(history, 4);
    return history;
}

CandleList parseBinanceKlines(const QByteArray &body)
{
    // A body that is not a JSON array gives an empty array, so the loop adds nothing.
    const QJsonArray rows = QJsonDocument::fromJson(body).array();
    CandleList candles;
    candles.reserve(rows.size());
    for (const QJsonValue &rowValue : rows) {
        const QJsonArray row = rowValue.toArray();
        if (row.size() < 6)
            continue;
        // A row without a usable time or price is dropped whole: a candle of zeros would pull the
        // price range down to 0 and bend every indicator through it.
        Candle candle;
        // A time that is not an integer reads as 0 and is then dropped by the time <= 0 check.
        candle.time = row.at(0).toInteger(0);
        candle.open = klineNumber(row.at(1));
        candle.high = klineNumber(row.at(2));
        candle.low = klineNumber(row.at(3));
        candle.close = klineNumber(row.at(4));
        if (candle.time <= 0 || !isPositivePrice(candle.open) || !isPositivePrice(candle.high) ||
            !isPositivePrice(candle.low) || !isPositivePrice(candle.close))
            continue;
        const double volume = klineNumber(row.at(5));
        // A volume that cannot be read does not cost the row, whose prices are already valid.
        candle.volume = std::isfinite(volume) && volume >= 0.0 ? volume : 0.0;
        candles.append(candle);
    }
    return candles;
}
