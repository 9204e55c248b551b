#include "streams/book_model.h"

#include "shell/formats.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
constexpr double kRelativeTolerance = 1e-9;

bool finitePositive(double value)
{
    return std::isfinite(value) && value > 0.0;
}

bool isDepthEntry(const QJsonValue &entry)
{
    return entry.isArray() && entry.toArray().size() >= 2;
}

template <typename Level, typename Reader>
AggregatedLevels aggregate(const QList<Level> &levels, qsizetype count, bool isBid, double step, Reader read)
{
    AggregatedLevels out;
    const double mergeTolerance = std::max(1e-9, step * 1e-9);
    for (qsizetype i = 0; i < count; ++i) {
        double price = 0.0;
        double size = 0.0;
        if (!read(levels.at(i), &price, &size))
            continue;
        price = roundToStep(price, step, isBid);
        if (!finitePositive(price) || !finitePositive(size))
            continue;
        if (!out.isEmpty() && std::abs(out.last().price - price) <= mergeTolerance)
            out.last().size += size;
        else
            out.append({price, size});
    }
    return out;
}
} // namespace

double bookPresetFraction(const QString &preset)
{
    if (preset == QLatin1String("raw"))
        return 0.0;
    if (preset == QLatin1String("tight"))
        return 0.0001;
    if (preset == QLatin1String("wide"))
        return 0.0025;
    return 0.0005;
}

double bookStepForPreset(const QString &preset, double lastPrice)
{
    const double fraction = bookPresetFraction(preset);
    if (fraction <= 0.0)
        return 0.0;
    // The coin's own price: a floor under it would give a sub-cent coin a step the box cannot hold.
    if (!finitePositive(lastPrice))
        return kLeastBookStep;
    const double rawStep = lastPrice * fraction;
    const double power = std::pow(10.0, std::floor(std::log10(rawStep)));
    const double mantissa = rawStep / power;
    const double slack = 1.0 + kRelativeTolerance;
    double multiplier = 10.0;
    if (mantissa <= 1.0 * slack)
        multiplier = 1.0;
    else if (mantissa <= 2.0 * slack)
        multiplier = 2.0;
    else if (mantissa <= 5.0 * slack)
        multiplier = 5.0;
    return std::max(kLeastBookStep, multiplier * power);
}

namespace {
// Powers of ten a double holds exactly.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kExactPowers = int(std::size(kPowersOfTen));
// Whole units a double scaled by a power of ten still rounds to exactly: far enough below 2^53 that a
// price's own rounding error, scaled, stays well under half a unit.
constexpr double kExactUnits = 1125899906842624.0; // 2^50
} // namespace

int carriedDecimals(double value)
{
    if (!finitePositive(value))
        return -1;
    // The digits after the point that 15 significant digits reach (fewer below 1e-8, where that would
    // pass the finest exact power), then the zeros that end them.
    int decimals = 14 - int(std::floor(std::log10(value)));
    if (decimals < 0)
        return 0;
    decimals = std::min(decimals, kExactPowers - 1);
    double digits = std::round(value * kPowersOfTen[decimals]);
    if (digits == 0.0)
        return -1;
    if (digits >= 1e15) { // log10 a hair under a power of ten: one digit too many
        digits = std::round(digits / 10.0);
        --decimals;
    }
    while (decimals > 0 && std::fmod(digits, 10.0) == 0.0) {
        digits /= 10.0;
        --decimals;
    }
    return decimals;
}

double roundToStep(double price, double step, bool isBid)
{
    if (!finitePositive(step) || !finitePositive(price))
        return price;
    const int priceDecimals = carriedDecimals(price);
    const int stepDecimals = carriedDecimals(step);
    const int decimals = std::max(priceDecimals, stepDecimals);
    if (priceDecimals >= 0 && stepDecimals >= 0 && decimals < kExactPowers) {
        const double scale = kPowersOfTen[decimals];
        const double priceUnits = std::round(price * scale);
        const double stepUnits = std::round(step * scale);
        if (priceUnits + stepUnits < kExactUnits && stepUnits >= 1.0) {
            const auto units = qint64(priceUnits);
            const auto width = qint64(stepUnits);
            qint64 buckets = units / width;
            if (!isBid && units % width != 0)
                ++buckets;
            // A whole number of units divided by an exact power of ten: the double nearest the decimal,
            // the one its text reads as, and so the price itself when the price is on the grid.
            double bucket = double(buckets * width) / scale;
            // A price written with more digits than a double holds (10666600000.000008 read as a whole
            // number) can round to the next unit on the wrong side: its bucket is then the one before.
            if (isBid ? bucket > price : bucket < price)
                bucket = double((isBid ? buckets - 1 : buckets + 1) * width) / scale;
            return bucket;
        }
    }
    // Beyond exact units: binary arithmetic. Where its rounding crosses the price (a step below the
    // price's own precision, say), the price itself is its bucket as nearly as a double tells.
    const double bucket = (isBid ? std::floor(price / step) : std::ceil(price / step)) * step;
    return (isBid ? bucket > price : bucket < price) ? price : bucket;
}

double gatheringStep(double step, int priceDecimals)
{
    if (!(step > 0.0))
        return 0.0;
    if (priceDecimals < 0 || priceDecimals >= kExactPowers || !std::isfinite(step))
        return step;
    const double tickScale = kPowersOfTen[priceDecimals];
    double ticks = std::round(step * tickScale);
    // Counted in whole units of the finer of the step's decimals and the tick's, so that a half tick
    // typed as such (0.000025 at 0.00001) is a half and goes up, whatever its binary tail.
    const int stepDecimals = carriedDecimals(step);
    const int decimals = std::max(priceDecimals, stepDecimals);
    if (stepDecimals >= 0 && decimals < kExactPowers) {
        const double stepUnits = std::round(step * kPowersOfTen[decimals]);
        if (stepUnits < kExactUnits) {
            const auto perTick = qint64(kPowersOfTen[decimals - priceDecimals]);
            ticks = double((qint64(stepUnits) + perTick / 2) / perTick);
        }
    }
    return std::max(1.0, ticks) / tickScale;
}

double lowestDepthPrice(const QJsonArray &bids, const QJsonArray &asks)
{
    double lowest = 0.0;
    for (const QJsonArray *side : {&bids, &asks}) {
        const qsizetype count = std::min<qsizetype>(kAggregatedDepthEntries, side->size());
        for (qsizetype i = 0; i < count; ++i) {
            const QJsonValue entry = side->at(i);
            if (!isDepthEntry(entry))
                continue;
            const double price = depthItemNumber(entry.toArray().at(0));
            if (finitePositive(price) && (lowest == 0.0 || price < lowest))
                lowest = price;
        }
    }
    return lowest;
}

double lowestLevelPrice(const QList<BookLevel> &bids, const QList<BookLevel> &asks)
{
    double lowest = 0.0;
    for (const QList<BookLevel> *side : {&bids, &asks}) {
        for (const BookLevel &level : *side) {
            if (finitePositive(level.price) && (lowest == 0.0 || level.price < lowest))
                lowest = level.price;
        }
    }
    return lowest;
}

double heldBookStep(double step, double lowestPrice)
{
    if (!finitePositive(step) || !finitePositive(lowestPrice))
        return step;
    const auto keepsAboveZero = [lowestPrice](double candidate) {
        return roundToStep(lowestPrice, candidate, true) > 0.0;
    };
    if (keepsAboveZero(step))
        return step;
    // From the power of ten above the price down, so that a log10 a hair off a power misses no notch.
    // Each candidate is a whole number over an exact power of ten: the double its text reads as.
    const int top = int(std::floor(std::log10(lowestPrice))) + 1;
    for (int exponent = std::min(top, kExactPowers - 1); exponent >= -kBookStepDecimals; --exponent) {
        for (const double multiplier : {5.0, 2.0, 1.0}) {
            const double candidate =
                exponent >= 0 ? multiplier * kPowersOfTen[exponent] : multiplier / kPowersOfTen[-exponent];
            if (candidate < step && keepsAboveZero(candidate))
                return candidate;
        }
    }
    return kLeastBookStep;
}

int carriedLevelDecimals(const QList<BookLevel> &bids, const QList<BookLevel> &asks)
{
    int decimals = 0;
    for (const QList<BookLevel> *side : {&bids, &asks}) {
        for (const BookLevel &level : *side)
            decimals = std::max(decimals, carriedDecimals(level.price));
    }
    return std::min(decimals, kBookStepDecimals);
}

double depthItemNumber(const QJsonValue &value)
{
    if (!value.isString())
        return 0.0;
    bool ok = false;
    const double number = value.toString().toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0.0;
}

AggregatedLevels aggregateDepthArray(const QJsonArray &levels, bool isBid, double step)
{
    const QList<QJsonValue> entries(levels.begin(), levels.end());
    return aggregate(entries, std::min<qsizetype>(kAggregatedDepthEntries, entries.size()), isBid, step,
                     [](const QJsonValue &entry, double *price, double *size) {
                         if (!isDepthEntry(entry))
                             return false;
                         const QJsonArray pair = entry.toArray();
                         *price = depthItemNumber(pair.at(0));
                         *size = depthItemNumber(pair.at(1));
                         return true;
                     });
}

AggregatedLevels aggregateBookLevels(const QList<BookLevel> &levels, bool isBid, double step)
{
    return aggregate(levels, levels.size(), isBid, step,
                     [](const BookLevel &level, double *price, double *size) {
                         *price = level.price;
                         *size = level.size;
                         return true;
                     });
}

namespace {
// Digits after the point with the zeros that end them dropped, at most kBookStepDecimals; 0 unless the
// text is digits with at most one point among them.
int plainDecimals(QStringView text)
{
    qsizetype point = -1;
    bool digit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('.') && point < 0)
            point = i;
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = true;
        else
            return 0;
    }
    if (!digit || point < 0)
        return 0;
    qsizetype end = text.size();
    while (end > point + 1 && text.at(end - 1) == QLatin1Char('0'))
        --end;
    return int(std::min<qsizetype>(end - point - 1, kBookStepDecimals));
}

int sentSideDecimals(const QJsonArray &levels)
{
    int decimals = 0;
    const qsizetype count = std::min<qsizetype>(kAggregatedDepthEntries, levels.size());
    for (qsizetype i = 0; i < count; ++i) {
        const QJsonValue entry = levels.at(i);
        if (isDepthEntry(entry))
            decimals = std::max(decimals, sentPriceDecimals(entry.toArray().at(0)));
    }
    return decimals;
}
} // namespace

int sentPriceDecimals(const QJsonValue &value)
{
    return value.isString() ? plainDecimals(value.toString()) : 0;
}

int bookLevelDecimals(const QJsonArray &bids, const QJsonArray &asks, double step)
{
    if (step > 0.0)
        return plainDecimals(QString::number(step, 'f', kBookStepDecimals));
    return std::max(sentSideDecimals(bids), sentSideDecimals(asks));
}

QString bookSizeText(double size, int decimals)
{
    // Judged on the fixed text: 10000000.000004 at five decimals reads 10000000.00000.
    const QString fixed = QString::number(size, 'f', decimals);
    const double shown = fixed.toDouble();
    if (std::isfinite(size) && std::abs(shown) > 10000000.0)
        return formatCompactNumber(shown);
    return fixed;
}

int bookPriceDecimals(double price, int levelDecimals)
{
    return std::max(formatPriceDecimals(price), levelDecimals);
}

int countValidDepthEntries(const QJsonArray &levels)
{
    int count = 0;
    for (const QJsonValue &entry : levels) {
        if (isDepthEntry(entry) && depthItemNumber(entry.toArray().at(0)) > 0.0)
            ++count;
    }
    return count;
}

bool hasFullDepthArrays(const QJsonArray &bids, const QJsonArray &asks)
{
    return countValidDepthEntries(bids) >= kFullDepthLevels &&
           countValidDepthEntries(asks) >= kFullDepthLevels;
}

bool hasFullDepthSnapshot(const BookSnapshot &snapshot)
{
    return snapshot.bids.size() >= kFullDepthLevels && snapshot.asks.size() >= kFullDepthLevels;
}

double sumDepthQuantities(const QJsonArray &levels)
{
    double sum = 0.0;
    const qsizetype count = std::min<qsizetype>(kAggregatedDepthEntries, levels.size());
    for (qsizetype i = 0; i < count; ++i) {
        const QJsonValue entry = levels.at(i);
        if (!isDepthEntry(entry))
            continue;
        const double quantity = depthItemNumber(entry.toArray().at(1));
        if (finitePositive(quantity))
            sum += quantity;
    }
    return sum;
}

double sumBookLevelSizes(const QList<BookLevel> &levels)
{
    double sum = 0.0;
    for (const BookLevel &level : levels) {
        if (finitePositive(level.size))
            sum += level.size;
    }
    return sum;
}

double firstDepthPrice(const QJsonArray &levels)
{
    if (levels.isEmpty())
        return 0.0;
    const QJsonArray first = levels.at(0).toArray();
    return first.isEmpty() ? 0.0 : depthItemNumber(first.at(0));
}

namespace {
QString bookStepText(double step)
{
    // The step as the box holds it, then the zeros after its last digit dropped down to the usual count.
    QString text = QString::number(step, 'f', kBookStepDecimals);
    const int fewest = step >= 1.0 ? 2 : 6;
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    while (text.size() - point - 1 > fewest && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}
} // namespace

QString bookStepSuffixText(double step, const QString &word)
{
    if (!(step > 0.0))
        return QString();
    return QStringLiteral("  %1 %2").arg(word, bookStepText(step));
}

bool stepMatchesPreset(double step, double presetStep)
{
    return std::abs(step - presetStep) <= std::max(presetStep * 0.000001, 0.000000001);
}

QString litBookPreset(const QStringList &matching, const QString &chosen)
{
    if (matching.contains(chosen))
        return chosen;
    if (chosen.isEmpty() && matching.contains(QLatin1String("raw")))
        return QStringLiteral("raw");
    return QString();
}

double bookStepIncrement(double price, int levelDecimals)
{
    if (!finitePositive(price) || price >= 1.0)
        return 0.01;
    const int decimals = std::min(bookPriceDecimals(price, levelDecimals), kBookStepDecimals);
    return 1.0 / kPowersOfTen[decimals];
}

double steppedBookStep(double step, int steps, double unit)
{
    const double scale = kPowersOfTen[kBookStepDecimals];
    const double stepUnits = std::isfinite(step) ? std::round(std::max(0.0, step) * scale) : 0.0;
    const double unitUnits = std::isfinite(unit) ? std::round(unit * scale) : 0.0;
    // Beyond what the box holds, or a unit finer than its last decimal: plain arithmetic, as nothing
    // here is on the box's grid anyway.
    if (steps == 0 || stepUnits >= kExactUnits || unitUnits < 1.0 || unitUnits >= kExactUnits)
        return std::max(0.0, step + steps * unit);
    const auto width = qint64(unitUnits);
    const auto units = qint64(stepUnits);
    // The multiple at or below the step; from off the grid, a press down first lands on it.
    qint64 multiple = units / width;
    if (steps < 0 && units % width != 0)
        ++multiple;
    const qint64 target = std::max<qint64>(0, multiple + steps);
    return double(target * width) / scale;
}

double bookStepInUse(double step, int priceDecimals, double lowestPrice)
{
    return heldBookStep(gatheringStep(step, priceDecimals), lowestPrice);
}

double arrowedBookStep(double from, int steps, double unit, int priceDecimals, double lowestPrice)
{
    if (steps == 0 || !std::isfinite(from))
        return from;
    const bool up = steps > 0;
    const auto beyond = [from, up](double step) { return up ? step > from : step < from; };
    const double pressed = bookStepInUse(steppedBookStep(from, steps, unit), priceDecimals, lowestPrice);
    if (beyond(pressed))
        return pressed;
    // Gathered back to `from` or past it: more presses of the unit would gather to the same step until
    // they reach half a tick past the next one, so the next tick on that side is the step they reach.
    if (priceDecimals < 0 || priceDecimals > kBookStepDecimals)
        return from;
    const double scale = kPowersOfTen[kBookStepDecimals];
    const double fromUnits = std::round(std::max(0.0, from) * scale);
    if (fromUnits >= kExactUnits)
        return from;
    const auto tick = qint64(kPowersOfTen[kBookStepDecimals - priceDecimals]);
    const auto units = qint64(fromUnits);
    const qint64 next = up ? (units / tick + 1) * tick : (units > 0 ? (units - 1) / tick * tick : 0);
    // Below the least tick the presses reach 0, which stays raw.
    const double reached = next > 0 ? bookStepInUse(double(next) / scale, priceDecimals, lowestPrice) : 0.0;
    return beyond(reached) ? reached : from;
}
