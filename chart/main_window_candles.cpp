#include "chart/candle_store.h"
#include "chart/indicators.h"
#include "chart/price_chart.h"
#include "shell/main_window.h"

#include <QComboBox>
#include <QDateTime>

#include <cmath>

void MainWindow::recordQuoteSample(const QString &symbol, double open, double high, double low, double price,
                                   double volume)
{
    // A rejected sample must not leave an empty entry behind for a symbol that had none.
    if (!std::isfinite(price) || price <= 0.0)
        return;
    const qint64 now = candleNowSeconds();
    const auto heldFor = candleTimeframeBySymbol.constFind(symbol);
    const bool held = heldFor != candleTimeframeBySymbol.constEnd();
    const QString chartTimeframe = currentChartTimeframe();
    writeCandleTail(symbol, [&](CandleList &candles) {
        // The bar a price opens is the price alone: the quote's open, range and volume are the day's.
        if (openLiveCandleFor(candles, symbol, price, now))
            return;
        // Only the one bar the quotes built is the quote's own; bars opened after it by live prices are
        // as short as the chart's timeframe, and a minute's bar must not take the whole day's range.
        LastBarKind lastBar = lastBarKindFor(held ? &*heldFor : nullptr);
        if (!held && candles.size() > 1)
            lastBar = timeframeBarSpansDay(chartTimeframe) ? LastBarKind::SpansDay : LastBarKind::Intraday;
        ::recordQuoteSample(candles, open, high, low, price, volume, now, lastBar);
    });
}

bool MainWindow::openLiveCandleFor(CandleList &candles, const QString &symbol, double price,
                                   qint64 nowSeconds) const
{
    const auto heldFor = candleTimeframeBySymbol.constFind(symbol);
    const QString timeframe =
        heldFor != candleTimeframeBySymbol.constEnd() ? *heldFor : currentChartTimeframe();
    return ::openLiveCandle(candles, price, nowSeconds, timeframe);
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
    write(candlesBySymbol[symbol]);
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

double MainWindow::latestVwap(const CandleList &candles, bool sessionReset)
{
    return ::latestVwap(candles, sessionReset);
}
