#include "chart/candle_store.h"
#include "chart/indicators.h"
#include "chart/price_chart.h"
#include "providers/quote.h"
#include "shell/main_window.h"

#include <QComboBox>
#include <QDateTime>

#include <cmath>

void MainWindow::recordQuoteSample(const QString &symbol, double open, double high, double low, double price,
                                   double volume, std::optional<QuoteBarMoment> moment)
{
    // A rejected sample must not leave an empty entry behind for a symbol that had none.
    if (!std::isfinite(price) || price <= 0.0)
        return;
    const QuoteBarMoment at = moment.value_or(QuoteBarMoment{candleNowSeconds(), true});
    writeCandleTail(symbol, [&](CandleList &candles) {
        // The bar a price opens is the price alone: the quote's open, range and volume are the day's.
        if (at.opensBar && openLiveCandleFor(candles, symbol, price, at.seconds))
            return;
        const auto heldFor = candleTimeframeBySymbol.constFind(symbol);
        ::recordQuoteSample(
            candles, open, high, low, price, volume, at.seconds,
            lastBarKindFor(heldFor == candleTimeframeBySymbol.constEnd() ? nullptr : &*heldFor));
    });
}

void MainWindow::recordPolledQuote(const QString &symbol, const Quote &quote)
{
    if (!std::isfinite(quote.price) || quote.price <= 0.0)
        return;
    const auto last = lastPolledQuotes.constFind(symbol);
    const bool repeats = quoteRepeatsLast(last == lastPolledQuotes.constEnd() ? nullptr : &*last, quote.price,
                                          quote.volume, candlesBySymbol.value(symbol));
    lastPolledQuotes.insert(symbol, QuoteMark{quote.price, quote.volume, quote.volumeSent});
    recordQuoteSample(symbol, quote.open, quote.high, quote.low, quote.price, quote.volume,
                      polledQuoteMoment(quote.marketTime, quote.marketDayOnly, repeats, candleNowSeconds()));
}

std::optional<double> MainWindow::shownCandleVolume(const QString &symbol) const
{
    const auto last = lastPolledQuotes.constFind(symbol);
    return shownBarVolume(candlesBySymbol.value(symbol),
                          last == lastPolledQuotes.constEnd() ? nullptr : &*last);
}

void MainWindow::storeHistoryCandles(const QString &symbol, const CandleList &candles,
                                     const QString &timeframe)
{
    candlesBySymbol.insert(symbol, candles);
    candleTimeframeBySymbol.insert(symbol, timeframe);
    quoteBuiltSeries.remove(symbol);
}

void MainWindow::forgetSymbolCandles(const QString &symbol)
{
    candlesBySymbol.remove(symbol);
    candleTimeframeBySymbol.remove(symbol);
    quoteBuiltSeries.remove(symbol);
    lastPolledQuotes.remove(symbol);
}

bool MainWindow::openLiveCandleFor(CandleList &candles, const QString &symbol, double price,
                                   qint64 nowSeconds)
{
    const auto heldFor = candleTimeframeBySymbol.constFind(symbol);
    const bool held = heldFor != candleTimeframeBySymbol.constEnd();
    const QString timeframe = held ? *heldFor : currentChartTimeframe();
    if (!::openLiveCandle(candles, price, nowSeconds, timeframe))
        return false;
    // The series is now cut into bars of that timeframe: the next quotes treat its last bar as one of
    // them, so a minute's bar never takes the day's range or volume meant for the bar the quotes built.
    if (!held)
        candleTimeframeBySymbol.insert(symbol, timeframe);
    return true;
}

qint64 MainWindow::candleNowSeconds() const
{
    return candleClock ? candleClock() : QDateTime::currentSecsSinceEpoch();
}

void MainWindow::writeCandleTail(const QString &symbol, const std::function<void(CandleList &)> &write)
{
    // The chart shares the shown symbol's list; while it holds its share, writing the store's list
    // would first copy every candle. It lets go for the write and takes the list back after it.
    const bool shown = priceChart && priceChart->chartSymbol() == symbol;
    if (shown)
        priceChart->releaseSeries();
    CandleList &candles = candlesBySymbol[symbol];
    const bool wasEmpty = candles.isEmpty();
    write(candles);
    // A series started here holds no history until a history reply replaces it.
    if (wasEmpty && !candles.isEmpty())
        quoteBuiltSeries.insert(symbol);
    if (shown)
        priceChart->restoreSeries(candlesBySymbol.value(symbol));
}

CandleList MainWindow::aggregateCandlesByHours(const CandleList &candles, int hours)
{
    return ::aggregateCandlesByHours(candles, hours);
}

QPair<QString, QString> MainWindow::chartIntervalAndRange() const
{
    return ::chartIntervalAndRange(chartTimeframeCombo ? chartTimeframeCombo->currentText()
                                                       : settings.chartTimeframe);
}

double MainWindow::latestSma(const CandleList &candles, int period)
{
    return ::latestSma(candles, period);
}

double MainWindow::latestEma(const CandleList &candles, int period)
{
    return ::latestEma(candles, period);
}

QTimeZone MainWindow::shownTimeZone() const
{
    // The chart took the system's zone when it was built. Looking the system's zone up costs a read
    // of the zone files, far more than the rest of a cell; a price must not do it for each tooltip
    // and VWAP, and the list must not read a session or an hour otherwise than the chart beside it.
    if (priceChart)
        return priceChart->timeZone();
    return QTimeZone::systemTimeZone();
}
