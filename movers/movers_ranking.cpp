/*
 * Computes the movers screen's figures from lists of MoverEntry: the seconds an interval key
 * names, a percent change rebased on a local candle series, turnover, the volume, turnover and
 * sector filter, the gainers, losers and mosaic selections, and the breadth statistics. Every
 * function here is free and keeps no state. filterMovers and computeBreadth both take turnover
 * from moverTurnover. quoteTableMover sets the entry's turnover itself, so moverTurnover later
 * returns that value as it stands. rankMovers and computeBreadth both skip entries whose change is
 * not finite.
 */
#include "movers/movers_ranking.h"

#include "watchlist/symbol_rules.h"

#include <algorithm>
#include <cmath>

// 604800 is 7 × 86400 and 2592000 is 30 × 86400, so a month counts as thirty days.
qint64 moversIntervalSecondsFor(const QString &key)
{
    if (key == QLatin1String("hour"))
        return 3600;
    if (key == QLatin1String("week"))
        return 604800;
    if (key == QLatin1String("month"))
        return 2592000;
    return 86400;
}

double localSeriesChange(const CandleList &series, qint64 intervalSeconds, double fallback)
{
    if (series.size() < 2)
        return fallback;
    const Candle &last = series.last();
    if (!std::isfinite(last.close) || last.close <= 0.0)
        return fallback;
    // With the last candle at 10:00 and an interval of 3600, the cutoff is 9:00. The loop stops at
    // the first candle after 9:00, so the base is the last candle before that point in list order.
    const qint64 cutoff = candleSeconds(last.time) - intervalSeconds;
    const Candle *base = nullptr;
    for (const Candle &candle : series) {
        if (candleSeconds(candle.time) > cutoff)
            break;
        base = &candle;
    }
    // No candle is as old as the cutoff: the series spans less than the interval, so the change is
    // measured from the first candle.
    if (!base)
        base = &series.first();
    if (!std::isfinite(base->close) || base->close <= 0.0)
        return fallback;
    // A base close of 50 and a last close of 55 give (55 - 50) / 50 × 100 = 10.
    return (last.close - base->close) / base->close * 100.0;
}

double moverTurnover(const MoverEntry &entry)
{
    if (std::isfinite(entry.turnover) && entry.turnover > 0.0)
        return entry.turnover;
    // A stock priced at 2 with a volume of 100 gives 200. A crypto pair with a volume of 100 gives
    // 100 whatever its price.
    const double turnover =
        classifySymbol(entry.symbol) == QLatin1String("Crypto") ? entry.volume : entry.price * entry.volume;
    // A negative volume in a reply is no trade: it must not subtract from the TURNOVER card's sum.
    return std::isfinite(turnover) && turnover > 0.0 ? turnover : 0.0;
}

double candleVolumeTurnover(double price, double volume)
{
    const double turnover = price * volume;
    return std::isfinite(turnover) && turnover > 0.0 ? turnover : 0.0;
}

MoverEntry quoteTableMover(const QString &symbol, double price, double changePct, const CandleList &series)
{
    MoverEntry entry;
    entry.symbol = symbol;
    entry.price = price;
    entry.changePct = changePct;
    entry.volume = series.isEmpty() ? 0.0 : series.last().volume;
    // Set here, the turnover keeps the turnover rule from reading a coin count as dollars.
    entry.turnover = candleVolumeTurnover(entry.price, entry.volume);
    return entry;
}

bool compareMoverChangeDesc(const MoverEntry &a, const MoverEntry &b)
{
    return a.changePct > b.changePct;
}

bool compareMoverChangeAsc(const MoverEntry &a, const MoverEntry &b)
{
    return a.changePct < b.changePct;
}

bool compareMoverAbsChangeDesc(const MoverEntry &a, const MoverEntry &b)
{
    return std::abs(a.changePct) > std::abs(b.changePct);
}

QList<MoverEntry> filterMovers(const QList<MoverEntry> &entries, double minVolume, double minTurnover,
                               const QString &sector,
                               const std::function<QString(const QString &symbol)> &sectorOf)
{
    const bool anySector = sector == QLatin1String("all");
    // The test !(x > 0) is also true for a NaN minimum, so a NaN threshold counts as off, like
    // zero.
    if (!(minVolume > 0.0) && !(minTurnover > 0.0) && anySector)
        return entries;
    QList<MoverEntry> kept;
    for (const MoverEntry &entry : entries) {
        // With a sector chosen but no sectorOf given, every entry is dropped.
        if (!anySector && (!sectorOf || sectorOf(entry.symbol) != sector))
            continue;
        if (!std::isfinite(entry.volume) || entry.volume < minVolume)
            continue;
        if (moverTurnover(entry) < minTurnover)
            continue;
        kept.append(entry);
    }
    return kept;
}

MoversRanking rankMovers(const QList<MoverEntry> &entries)
{
    QList<MoverEntry> ranked;
    ranked.reserve(entries.size());
    for (const MoverEntry &entry : entries) {
        if (std::isfinite(entry.changePct))
            ranked.append(entry);
    }
    MoversRanking ranking;
    // Once sorted by descending change, the positive entries come first. The loop keeps taking
    // them until 50 are held. An entry with a change of exactly 0 ends up in neither list.
    std::sort(ranked.begin(), ranked.end(), compareMoverChangeDesc);
    for (const MoverEntry &entry : ranked) {
        if (ranking.gainers.size() >= kMoversTableLimit)
            break;
        if (entry.changePct > 0.0)
            ranking.gainers.append(entry);
    }
    // The same list is sorted again ascending, so the losers start with the most negative change.
    std::sort(ranked.begin(), ranked.end(), compareMoverChangeAsc);
    for (const MoverEntry &entry : ranked) {
        if (ranking.losers.size() >= kMoversTableLimit)
            break;
        if (entry.changePct < 0.0)
            ranking.losers.append(entry);
    }
    // Up to 15 gainers and 15 losers are merged, at most 30 in all. std::sort is not stable, so
    // the order of entries with equal absolute change is unspecified.
    ranking.mosaic = ranking.gainers.mid(0, kMosaicSideLimit);
    ranking.mosaic.append(ranking.losers.mid(0, kMosaicSideLimit));
    std::sort(ranking.mosaic.begin(), ranking.mosaic.end(), compareMoverAbsChangeDesc);
    return ranking;
}

BreadthStats computeBreadth(const QList<MoverEntry> &entries)
{
    BreadthStats stats;
    QList<double> changes;
    for (const MoverEntry &entry : entries) {
        const double change = entry.changePct;
        if (!std::isfinite(change))
            continue;
        changes.append(change);
        if (change > 0.0)
            ++stats.advancers;
        else if (change < 0.0)
            ++stats.decliners;
        stats.turnover += moverTurnover(entry);
        // The comparisons are strict, so among equal changes the first entry seen is kept. hasBest
        // is set only after both tests, so the first finite entry becomes both best and worst.
        if (!stats.hasBest || change > stats.best.changePct)
            stats.best = entry;
        if (!stats.hasBest || change < stats.worst.changePct)
            stats.worst = entry;
        stats.hasBest = true;
    }
    std::sort(changes.begin(), changes.end());
    // With changes [-1, 2, 3, 5], size / 2 is 2, which gives 3, the upper of the two middle
    // values.
    stats.median = changes.isEmpty() ? 0.0 : changes.at(changes.size() / 2);
    return stats;
}
