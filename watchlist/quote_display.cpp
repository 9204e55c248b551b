/*
 * Pure helpers, with no shared state, that turn change percentages, rates, cell texts and candles
 * into the texts and colours the quote table and tiles show.
 */
#include "watchlist/quote_display.h"

#include "chart/candle_store.h"
#include "shell/formats.h"

#include <QDateTime>

#include <cmath>

QString changeDirection(double changePercent)
{
    // NaN fails both comparisons, so a non-finite change other than an infinity falls through to
    // "flat".
    if (changePercent > 0.0)
        return QStringLiteral("up");
    if (changePercent < 0.0)
        return QStringLiteral("down");
    return QStringLiteral("flat");
}

int quoteTileColumns(int windowWidth)
{
    // A width of exactly 1050 already gets four tiles.
    return windowWidth >= 1050 ? 4 : 2;
}

QString fxTickerText(double rate, double changePercent)
{
    // A change that is not known shows as missing, as in the Change column, rather than vanishing.
    const QString suffix = std::isfinite(changePercent)
                               ? QStringLiteral(" %1%").arg(QString::number(changePercent, 'f', 2))
                               : QStringLiteral(" --");
    return QStringLiteral("USD/BRL %1%2").arg(QString::number(rate, 'f', 4), suffix);
}

QString formatChangePercent(double changePercent)
{
    if (!std::isfinite(changePercent))
        return QStringLiteral("--");
    return QStringLiteral("%1%").arg(QString::number(changePercent, 'f', 2));
}

QString changeColorName(double changePercent)
{
    if (!std::isfinite(changePercent))
        return QStringLiteral("#d8e6e3");
    // Zero, including negative zero, passes ">= 0.0" and shows green.
    return changePercent >= 0.0 ? QStringLiteral("#20c878") : QStringLiteral("#f45d5d");
}

double displayedNumber(const QString &text, bool *ok)
{
    QString number = text;
    // Every "%" goes, not only a trailing one, so "1.50%" reads as 1.5.
    number.remove(QLatin1Char('%'));
    bool parsed = false;
    double value = number.toDouble(&parsed);
    // "nan" and "inf" parse, but a cell showing them holds no usable number.
    if (parsed && !std::isfinite(value))
        parsed = false;
    if (ok)
        *ok = parsed;
    // A failed read returns 0.0, which is indistinguishable from a real zero unless the caller
    // checks `ok`.
    return parsed ? value : 0.0;
}

QString candleTooltipText(const QString &symbol, const QString &timeframe, const CandleList &candles,
                          const QTimeZone &zone, bool volumeKnown)
{
    if (candles.isEmpty())
        return QStringLiteral("%1\nNo OHLC data yet").arg(symbol);
    const Candle &last = candles.constLast();
    // The last candle's time is read through candleSeconds and shown in the zone candleLabelZone
    // picks for this timeframe.
    const QString time =
        QDateTime::fromSecsSinceEpoch(candleSeconds(last.time), candleLabelZone(timeframe, zone))
            .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // Prices use four fixed decimals; volume reads "--" when `volumeKnown` is false.
    return QStringLiteral("%1  %2\nTime: %3\nOpen: %4\nHigh: %5\nLow: %6\nClose: %7\nVolume: %8")
        .arg(symbol, timeframe, time, formatPriceFixed(last.open, 4), formatPriceFixed(last.high, 4),
             formatPriceFixed(last.low, 4), formatPriceFixed(last.close, 4),
             volumeKnown ? formatCompactNumber(last.volume) : QStringLiteral("--"));
}
