// Arbitrary text through every reader of stream frames and depth replies, then through the depth
// arithmetic the book runs on what they return. Properties, not only the absence of crashes: a symbol
// is never invented, sums and counts stay finite and in range, aggregation yields finite positive
// levels in the side's order, the decimals a level price is shown with stay bounded and tell levels
// sent in plain decimals apart, an aggregated book's prices lie on the step's grid and on their side of
// the best prices at any step the step box can hold, every row of a frame sent in plain decimals is a
// price the venue could quote (on the grid of the decimals the frame carries) at any such step, the
// step box's arrows land on the grid of the unit they move by, an iTick side never holds more than
// five levels.
#include "streams/book_model.h"
#include "streams/stream_messages.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

// Last, as it defines the require() macro.
#include "fuzz_check.h"

namespace {

void checkSide(const QJsonArray &levels, bool isBid, double step)
{
    const int valid = countValidDepthEntries(levels);
    require(valid >= 0 && valid <= levels.size());
    const double sum = sumDepthQuantities(levels);
    require(std::isfinite(sum) && sum >= 0.0);
    const double first = firstDepthPrice(levels);
    require(std::isfinite(first));
    const AggregatedLevels aggregated = aggregateDepthArray(levels, isBid, step);
    require(aggregated.size() <= kAggregatedDepthEntries);
    double total = 0.0;
    for (qsizetype i = 0; i < aggregated.size(); ++i) {
        const AggregatedLevel &level = aggregated.at(i);
        require(std::isfinite(level.price) && level.price > 0.0);
        require(level.size > 0.0);
        total += level.size;
    }
    // Every aggregated size came out of the quantities the sum adds up.
    require(!std::isfinite(total) || total <= sum * (1.0 + 1e-9) + 1e-300);
}
// Whether every entry among the first ten that the book reads carries its price as text that the
// decimals it was sent with write back exactly ("0.14523000", "100"; not "1e-9", "0.000000001", 1.5).
bool sentInPlainDecimals(const QJsonArray &levels)
{
    const qsizetype count = std::min<qsizetype>(kAggregatedDepthEntries, levels.size());
    for (qsizetype i = 0; i < count; ++i) {
        const QJsonArray entry = levels.at(i).toArray();
        if (entry.size() < 2)
            continue;
        const QJsonValue sent = entry.at(0);
        const double price = depthItemNumber(sent);
        if (!sent.isString() || QString::number(price, 'f', sentPriceDecimals(sent)).toDouble() != price)
            return false;
    }
    return true;
}

// At Raw, two levels of different prices never read as one when the frame sent its prices in plain
// decimals: each shown as the book shows it (bookPriceDecimals with the frame's decimals).
void checkLevelsReadApart(const QJsonArray &levels, bool isBid, int levelDecimals)
{
    if (!sentInPlainDecimals(levels))
        return;
    const AggregatedLevels shown = aggregateDepthArray(levels, isBid, 0.0);
    QStringList texts;
    for (const AggregatedLevel &level : shown)
        texts << QString::number(level.price, 'f', bookPriceDecimals(level.price, levelDecimals));
    for (qsizetype i = 0; i < shown.size(); ++i) {
        for (qsizetype j = i + 1; j < shown.size(); ++j)
            require(shown.at(i).price == shown.at(j).price || texts.at(i) != texts.at(j));
    }
}
// Whole units of a price or step that a double still holds exactly, as the bucketing needs them.
constexpr double kExactUnits = 1125899906842624.0; // 2^50

bool inExactUnits(double price, double step)
{
    const int priceDecimals = carriedDecimals(price);
    const int stepDecimals = carriedDecimals(step);
    if (priceDecimals < 0 || stepDecimals < 0)
        return false;
    const double scale = std::pow(10.0, std::max(priceDecimals, stepDecimals));
    return std::round(price * scale) + std::round(step * scale) < kExactUnits;
}

// Whether a value is a whole number of `unit`s of 10^-decimals, as the double its text reads.
bool onGrid(double value, int decimals)
{
    return QString::number(value, 'f', decimals).toDouble() == value;
}

// As the window gathers a side at a step the box holds (8 decimals): by the nearest whole number of
// the frame's ticks, at least one, so every bucket is a price the venue could quote; no bucket is
// better than the side's best price, and, for prices a double holds to the unit of the finer decimals,
// each is exactly a multiple of the gathering step as its text reads.
void checkBuckets(const QJsonArray &levels, bool isBid, double boxStep, int frameDecimals)
{
    const double step = gatheringStep(boxStep, frameDecimals);
    const double tick = std::pow(10.0, -frameDecimals);
    require(boxStep > 0.0 ? step > 0.0 : step == 0.0);
    if (step == 0.0)
        return;
    require(onGrid(step, frameDecimals) && step >= tick * (1.0 - 1e-9));
    // The nearest whole number of ticks, or the one tick a finer step gathers by.
    // (Allowing for the binary spacing of steps up to the box's million.)
    require(std::abs(step - boxStep) <= tick / 2.0 + 1e-9 * std::max(1.0, boxStep) ||
            (boxStep < tick && std::abs(step - tick) <= tick * 1e-9));
    double best = 0.0;
    bool exact = true;
    const qsizetype count = std::min<qsizetype>(kAggregatedDepthEntries, levels.size());
    for (qsizetype i = 0; i < count; ++i) {
        const QJsonArray entry = levels.at(i).toArray();
        if (entry.size() < 2)
            continue;
        const double price = depthItemNumber(entry.at(0));
        const double size = depthItemNumber(entry.at(1));
        if (!(price > 0.0) || !(size > 0.0))
            continue;
        best = best == 0.0 ? price : isBid ? std::max(best, price) : std::min(best, price);
        exact = exact && inExactUnits(price, step);
    }
    const bool plain = sentInPlainDecimals(levels);
    const double stepUnits = std::round(step * 1e8);
    for (const AggregatedLevel &level : aggregateDepthArray(levels, isBid, step)) {
        require(isBid ? level.price <= best : level.price >= best);
        const double units = std::round(level.price * 1e8);
        if (!exact || units >= kExactUnits)
            continue;
        require(units / 1e8 == level.price);
        require(std::fmod(units, stepUnits) == 0.0);
        // A price the venue could quote: on the grid of the decimals the frame's prices carry.
        if (plain)
            require(onGrid(level.price, frameDecimals));
    }
}

// A step the box holds, held back from one coarser than the frame's prices: never coarser than the step
// itself, raw only when the step is, and, wherever the prices allow a step the box holds, one that keeps
// every level the book reads above zero as a bid (no side emptied); a step held is 1, 2 or 5 times a
// power of ten.
void checkHeldStep(const QJsonArray &bids, const QJsonArray &asks, double step)
{
    const double lowest = lowestDepthPrice(bids, asks);
    require(lowest >= 0.0 && std::isfinite(lowest));
    const double held = heldBookStep(step, lowest);
    require(held <= step && (held > 0.0) == (step > 0.0));
    if (held < step) {
        const double mantissa = held / std::pow(10.0, std::floor(std::log10(held) + 1e-9));
        require(std::abs(mantissa - 1.0) < 1e-6 || std::abs(mantissa - 2.0) < 1e-6 ||
                std::abs(mantissa - 5.0) < 1e-6);
    }
    bool seen = lowest == 0.0;
    for (const QJsonArray *side : {&bids, &asks}) {
        const qsizetype count = std::min<qsizetype>(kAggregatedDepthEntries, side->size());
        for (qsizetype i = 0; i < count; ++i) {
            const QJsonArray entry = side->at(i).toArray();
            if (entry.size() < 2)
                continue;
            const double price = depthItemNumber(entry.at(0));
            if (!(price > 0.0))
                continue;
            require(price >= lowest);
            seen = seen || price == lowest;
            if (step > 0.0 && lowest >= kLeastBookStep)
                require(roundToStep(price, held, true) > 0.0);
        }
    }
    require(seen);
}

// One press of the step box's arrows either way from a step the box holds, at the unit a price and the
// frame's decimals give: onto the unit's grid, the nearest point of it past the step, never below raw.
void checkArrows(double boxStep, double price, int frameDecimals)
{
    const double unit = bookStepIncrement(price, frameDecimals);
    const int unitDecimals = int(std::lround(-std::log10(unit)));
    require(unitDecimals >= 2 && unitDecimals <= kBookStepDecimals && onGrid(unit, unitDecimals));
    const double up = steppedBookStep(boxStep, 1, unit);
    const double down = steppedBookStep(boxStep, -1, unit);
    require(onGrid(up, unitDecimals) && onGrid(down, unitDecimals));
    // Within a unit, allowing for the binary spacing of steps up to the box's million.
    const double slack = 1e-9 * std::max(1.0, up);
    require(up > boxStep && up - boxStep <= unit + slack);
    require(down >= 0.0 && (down < boxStep || boxStep == 0.0) && boxStep - down <= unit + slack);
    require(steppedBookStep(up, -1, unit) == (onGrid(boxStep, unitDecimals) ? boxStep : down));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = fuzzcheck::inputBytes(data, size);
    const bool isObject = QJsonDocument::fromJson(text).isObject();

    const BinanceTrade trade = parseBinanceTrade(text);
    require(isObject || trade.symbol.isEmpty());
    require(std::isfinite(trade.price));
    require(!trade.hasTime || trade.timeMs > 0);

    const BinanceTicker ticker = parseBinanceTicker(text);
    require(isObject || ticker.symbol.isEmpty());
    require(std::isfinite(ticker.price));

    const BinanceDepth depth = parseBinanceDepth(text);
    require(isObject || (depth.symbol.isEmpty() && depth.bids.isEmpty() && depth.asks.isEmpty()));
    // A symbol taken from the stream name stops at its first "@"; only a given "s" may hold one.
    require(!depth.symbol.contains(QLatin1Char('@')) || text.contains("\"s\""));
    for (double step : {0.0, 0.01, 5.0}) {
        checkSide(depth.bids, true, step);
        checkSide(depth.asks, false, step);
    }
    // The decimals the book shows its prices with: at Raw those the frame's own texts carry, bounded
    // however the prices are written; aggregated, the step's alone, whatever the frame holds.
    for (double step : {0.0, 0.00001, 0.01, 5.0}) {
        const int decimals = bookLevelDecimals(depth.bids, depth.asks, step);
        require(decimals >= 0 && decimals <= kBookStepDecimals);
        require(step == 0.0 || decimals == bookLevelDecimals({}, {}, step));
    }
    const int rawDecimals = bookLevelDecimals(depth.bids, depth.asks, 0.0);
    // Steps the box holds: 0.00000001 to 1000000 in units of 0.00000001, a fine and a coarse one drawn
    // from the input beside the presets' kind and the steps the venues cannot quote.
    const size_t drawn = qHash(text);
    const double fine = double(1 + drawn % 100000) / 1e8;
    const double coarse = double(1 + (drawn / 100000) % 100000000000000ULL) / 1e8;
    // The prices an arrow takes its unit from: the frame's own best, and those of the kinds of symbol.
    const double prices[] = {firstDepthPrice(depth.bids), 0.0, 0.00001234, 0.14523, 0.99996, 1.0, 104532.18};
    for (double step : {0.0, 0.00000001, 0.00000003, 0.00001, 0.000025, 0.00001003, 0.00003, 0.005, 0.01,
                        0.03, 0.05, 5.0, 1000000.0, fine, coarse}) {
        checkBuckets(depth.bids, true, step, rawDecimals);
        checkBuckets(depth.asks, false, step, rawDecimals);
        for (double price : prices) {
            checkArrows(step, price, rawDecimals);
            // Wherever the arrows take the step, the rows stay on prices the venue could quote.
            const double arrowed = steppedBookStep(step, 1, bookStepIncrement(price, rawDecimals));
            checkBuckets(depth.bids, true, arrowed, rawDecimals);
            checkBuckets(depth.asks, false, arrowed, rawDecimals);
        }
    }
    for (double step : {0.0, 0.00000001, 0.01, 5.0, 1000.0, 1000000.0, fine, coarse})
        checkHeldStep(depth.bids, depth.asks, gatheringStep(step, rawDecimals));
    checkLevelsReadApart(depth.bids, true, rawDecimals);
    checkLevelsReadApart(depth.asks, false, rawDecimals);
    require(hasFullDepthArrays(depth.bids, depth.asks) ==
            (countValidDepthEntries(depth.bids) >= 5 && countValidDepthEntries(depth.asks) >= 5));

    const ItickMessage message = parseItickMessage(text);
    require(isObject || (message.type.isEmpty() && message.symbol.isEmpty()));
    const BookSnapshot snapshot = itickSnapshot(message.data);
    require(snapshot.bids.size() <= 5 && snapshot.asks.size() <= 5);
    for (const QList<BookLevel> *side : {&snapshot.bids, &snapshot.asks}) {
        for (const BookLevel &level : *side)
            require(level.price > 0.0 && std::isfinite(level.price));
    }
    const double volume = sumBookLevelSizes(snapshot.bids) + sumBookLevelSizes(snapshot.asks);
    require(!std::isnan(volume) && volume >= 0.0);
    return 0;
}
