#pragma once

#include "chart/candle.h"

#include <QByteArray>
#include <QDate>
#include <QPair>
#include <QString>
#include <QTimeZone>

#include <optional>

// How the per-symbol candle lists are written: live quotes folded into the last candle, history
// replies turned into candles, hourly candles merged into longer ones, and the timeframe words mapped
// to the parameters the history services expect. Times are passed in so results never depend on
// the clock.
//
// A value that is not finite never enters a candle through these functions: a field that would
// take one keeps what it had (or takes the sample's other prices), so one bad tick cannot spread
// NaN into the high, low or volume of a series.

// (interval, range) of a Yahoo or brapi history request for a timeframe word of the chart's
// timeframe box; "4h" asks for hourly candles, merged afterwards. Unknown words get monthly candles.
QPair<QString, QString> chartIntervalAndRange(const QString &timeframe);

// The Binance kline interval for a timeframe word: "1M" for "1mo", every other word as it is.
QString binanceKlineInterval(const QString &timeframe);

// The local calendar date of a candle time (seconds, or milliseconds by the candle time rule) in
// `zone`.
QDate candleDate(qint64 time, const QTimeZone &zone = QTimeZone::systemTimeZone());

// Whether one bar of a timeframe word spans at least a whole day: true for the words whose history is
// asked for in daily or monthly bars (unknown words included, which get monthly ones).
bool timeframeBarSpansDay(const QString &timeframe);

// The bar a live price at `nowSeconds` opens after a series' last bar stamped `lastTime` (seconds, or
// milliseconds by the candle time rule), for the bars of a timeframe word. Empty while the price still
// falls in the last bar's period (or in an earlier one: a clock behind the feed's never reorders a
// series). Otherwise the start of the period the price falls in, in the last bar's unit, so one list
// never mixes seconds and milliseconds. Periods are aligned as the exchanges stamp their bars: minutes
// and hours (4h included) on the epoch, days on midnight UTC, months on the first of the month UTC; a
// local clock change never moves a boundary. A gap of several periods opens one bar, not one per
// missed period. Words without a fixed period (none the chart offers) never open a bar.
std::optional<qint64> nextLiveCandleTime(qint64 lastTime, qint64 nowSeconds, const QString &timeframe);

// Adds the bar that a live `price` at `nowSeconds` opens after the last one (see nextLiveCandleTime):
// open, high, low and close at the price and no volume, since a quote's volume is the day's, not the
// new bar's. True when it added one; an empty series, a price that is not finite and above 0, or a
// price still in the last bar's period leave the list as it is.
bool openLiveCandle(CandleList &candles, double price, qint64 nowSeconds, const QString &timeframe);

// What a series keeps of the last polled quote folded into it: a quote with no time of its own is new
// only when its price or day volume differs from these.
struct QuoteMark
{
    double price = 0.0;
    double volume = 0.0;
    bool volumeSent = true; // the provider sent the volume (Quote::volumeSent)
};

// The volume of the series' last bar as the panels show it: none without a bar, and none when the bar
// holds 0 while the symbol's `last` polled quote came from a provider that sends no volume, as that 0
// was never counted by anyone. A bar with a volume of its own (a history's, an earlier quote's) keeps
// it, and a 0 a provider did send is a real 0.
std::optional<double> shownBarVolume(const CandleList &candles, const QuoteMark *last);

// Where a polled quote (a provider's answer to a poll, not a stream's price) stands among a series' bars.
struct QuoteBarMoment
{
    qint64 seconds = 0;   // the time it stands for: the stamp of a first bar, the period of a new one
    bool opensBar = true; // whether it may open a bar at all (by openLiveCandle's rule) or only folds in
};

// The moment of a polled quote. A market that has closed keeps answering with its last trade, so the
// clock alone would open a flat bar on every poll all night and a daily bar dated Saturday:
// - a quote with its own exact `marketTime` stands at that time, so it opens a bar only for the period
//   its market time falls in, and one within or before the last bar's period folds into that bar;
// - a quote naming only its trading day (`marketDayOnly`, `marketTime` at 00:00 UTC of it) stands at
//   `nowSeconds` held within that UTC day, and opens a bar only when it does not repeat the last quote;
// - a quote with no time stands at `nowSeconds` and opens a bar only when it does not repeat the last one.
QuoteBarMoment polledQuoteMoment(std::optional<qint64> marketTime, bool marketDayOnly, bool repeatsLastQuote,
                                 qint64 nowSeconds);

// Whether a quote's `price` and day `volume` repeat the `last` polled quote's. Before any quote is kept
// (`last` null) only the price counts, against the series' last close; an empty series is repeated by
// nothing.
bool quoteRepeatsLast(const QuoteMark *last, double price, double volume, const CandleList &candles);

// The zone a candle's time is written in for a timeframe word: a bar of a day or longer is labelled by
// its own (UTC) date, so the 00:00 UTC daily bar of 15 June reads 15/06 in São Paulo and in Tokyo alike;
// shorter bars read in `local`, the user's clock.
QTimeZone candleLabelZone(const QString &timeframe, const QTimeZone &local = QTimeZone::systemTimeZone());

// What a series' last bar is to a live quote, whose high, low and volume are the day's (or 24 hours').
enum class LastBarKind
{
    QuoteBuilt, // the one bar the quotes built: the day's range and volume are its own
    SpansDay,   // a history's bar of a day or longer: the day's range widens it, its volume stays
    Intraday,   // a history's shorter bar: the price alone stretches it, its volume stays
};

// The kind of a series' last bar from the timeframe its history was fetched for. Every history put
// into the store names its timeframe, so a series without one (`heldTimeframe` null) is the bar the
// quotes built.
LastBarKind lastBarKindFor(const QString *heldTimeframe);

// Folds one live quote into a series. Does nothing unless `price` is finite and above 0. Missing
// (non-finite or non-positive) open, high and low are filled from the price; a missing or negative
// volume counts as 0. An empty series gets its first candle stamped `nowSeconds`, spanning the quote's
// range and taking its volume; otherwise only the last candle's high, low and close change, and its
// volume only when it is the one bar the quotes built. Starting a bar for a new period is
// openLiveCandle's, which callers run first.
// The quote's high and low widen the last candle unless it is `Intraday`, which the price alone
// stretches, or one minute's candle would take the whole day's wick. The quote's volume never enters a
// history's bar, even the only one (a coin listed today, a minute history at the session's start): it
// would swamp that bar's own volume, VWAP and the volume pane.
void recordQuoteSample(CandleList &candles, double open, double high, double low, double price, double volume,
                       qint64 nowSeconds, LastBarKind lastBar);

// Moves the last candle's close to `price`, widening its high and low; an empty series gets a flat
// candle stamped `nowSeconds` with no volume. A price that is not finite and above 0 is ignored.
void applyPriceToLastCandle(CandleList &candles, double price, qint64 nowSeconds);

// Merges consecutive candles of one `hours`-long bucket (aligned to the epoch, in UTC) into one
// candle stamped with the bucket's start in seconds: first open, highest high, lowest low, last close,
// summed volume. An empty list or hours of 1 or less comes back unchanged (millisecond times
// included). The input is taken to be in time order: a candle whose bucket differs from the one
// before always opens a new merged candle.
CandleList aggregateCandlesByHours(const CandleList &candles, int hours);

// The list a history reply puts into the store for the chart's timeframe: hourly replies are merged
// into 4-hour candles for "4h", every other timeframe keeps the reply as it came.
CandleList historyCandlesForTimeframe(const CandleList &history, const QString &timeframe);

// Candles of a Binance "/api/v3/klines" body: one per row of at least six items (open time, then
// open, high, low, close and volume as decimal strings; plain JSON numbers are taken as they are).
// Shorter rows are skipped, and so is a row whose open time is not a positive integer or whose open,
// high, low or close is not a finite number above 0. A volume that cannot be read, is not finite or is
// negative is 0. A body that is not an array gives no candles.
CandleList parseBinanceKlines(const QByteArray &body);
