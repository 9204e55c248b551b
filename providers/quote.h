#pragma once

#include "chart/candle.h"

#include <QString>

#include <optional>

// One quote as a provider's fetcher returns it. Volume stays 0 when the provider gives none, and
// `volumeSent` then tells that 0 from a real one; candles come only with providers that send history
// alongside the quote.
struct Quote
{
    QString symbol;
    QString source;
    double price = 0.0;
    double changePercent = 0.0;
    double open = 0.0;
    double high = 0.0;
    double low = 0.0;
    double prevClose = 0.0;
    double volume = 0.0;
    // Whether the provider sent a volume at all (Finnhub's quote never does). A quote put together by
    // hand carries the volume it was given.
    bool volumeSent = true;
    // When the quote was true by the provider's own clock (seconds since the epoch, within the sane range
    // of json_readers.h), when it says. A polled quote opens a bar only for the period this falls in: a
    // market that has closed keeps answering with its last trade's time.
    std::optional<qint64> marketTime;
    // The provider names only the trading day, not the moment: `marketTime` is 00:00 UTC of that day.
    bool marketDayOnly = false;
    CandleList candles;
};
