/*
 * Turns a chart reply body into a quote and a candle series. readYahooChartReply walks
 * "chart"/"result"[0] and reads the previous close, price and market time from its "meta". It
 * hands the parallel timestamp and price arrays of the first "indicators"/"quote" element to
 * yahooChartCandles. It then falls back to the last candle's close when the meta price is
 * unusable, and derives the percent change from the previous close.
 */
#include "providers/yahoo_chart_reply.h"

#include "providers/json_readers.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

QJsonValue member(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key));
}

// Rejects NaN, both infinities, zero and negative prices.
bool usablePrice(double price)
{
    return std::isfinite(price) && price > 0.0;
}

} // namespace

CandleList yahooChartCandles(const QJsonArray &timestamps, const QJsonArray &opens, const QJsonArray &highs,
                             const QJsonArray &lows, const QJsonArray &closes, const QJsonArray &volumes)
{
    // Volumes stay out of the minimum: with 10 timestamps and prices but 7 volumes, indices 7 to 9
    // still become candles with volume 0.
    const qsizetype n = std::min({timestamps.size(), opens.size(), highs.size(), lows.size(), closes.size()});
    CandleList candles;
    candles.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const QJsonValue open = opens.at(i);
        const QJsonValue high = highs.at(i);
        const QJsonValue low = lows.at(i);
        const QJsonValue close = closes.at(i);
        // A null or non-number price skips the whole index, so the list may hold fewer than n
        // candles, with gaps in time.
        if (!open.isDouble() || !high.isDouble() || !low.isDouble() || !close.isDouble())
            continue;
        Candle candle;
        candle.time = jsonInteger(timestamps.at(i));
        candle.open = open.toDouble();
        candle.high = high.toDouble();
        candle.low = low.toDouble();
        candle.close = close.toDouble();
        candle.volume = i < volumes.size() ? finiteJsonDouble(volumes.at(i)) : 0.0;
        // A second guard, so that no non-finite price reaches the list even after the number
        // check.
        if (std::isfinite(candle.open) && std::isfinite(candle.high) && std::isfinite(candle.low) &&
            std::isfinite(candle.close))
            candles.append(candle);
    }
    return candles;
}

YahooChartReading readYahooChartReply(const QByteArray &body)
{
    YahooChartReading reading;
    // A body that is not JSON, or not an object, gives an empty object, so every lookup below is
    // empty and the no-result branch is taken.
    const QJsonObject root = QJsonDocument::fromJson(body).object();
    const QJsonArray results = member(member(root, "chart").toObject(), "result").toArray();
    if (results.isEmpty()) {
        // All three are set to NaN so that a caller never reads the 0.0 defaults as real values.
        reading.price = kNaN;
        reading.previousClose = kNaN;
        reading.changePercent = kNaN;
        return reading;
    }
    reading.hasResult = true;

    const QJsonObject result = results.first().toObject();
    const QJsonObject meta = member(result, "meta").toObject();
    reading.previousClose = member(meta, "previousClose").toDouble(kNaN);
    reading.price = member(meta, "regularMarketPrice").toDouble(kNaN);
    reading.marketTime = marketTimeFromJson(member(meta, "regularMarketTime"));

    const QJsonArray quotes = member(member(result, "indicators").toObject(), "quote").toArray();
    // Without a quote element the candles stay empty, and the price then has no fallback.
    if (!quotes.isEmpty()) {
        const QJsonObject bars = quotes.first().toObject();
        reading.candles =
            yahooChartCandles(member(result, "timestamp").toArray(), member(bars, "open").toArray(),
                              member(bars, "high").toArray(), member(bars, "low").toArray(),
                              member(bars, "close").toArray(), member(bars, "volume").toArray());
    }

    // A price of 0 or below is no price: it would show as a quote and feed alerts and the portfolio.
    if (!usablePrice(reading.price))
        reading.price = reading.candles.isEmpty() ? kNaN : reading.candles.constLast().close;
    // Catches a last close that is itself 0 or negative.
    if (!usablePrice(reading.price))
        reading.price = kNaN;

    reading.changePercent = kNaN;
    // With price 105 and previous close 100 this gives 5.0. A previous close within epsilon of
    // zero leaves NaN instead of dividing by it.
    if (std::isfinite(reading.price) && std::isfinite(reading.previousClose) &&
        std::abs(reading.previousClose) > std::numeric_limits<double>::epsilon())
        reading.changePercent = (reading.price - reading.previousClose) / reading.previousClose * 100.0;
    return reading;
}
