/*
 * Keeps, per symbol, how many refusals in a row a venue gave and when the symbol may next be
 * asked. refused counts a refusal only once the current wait has run out and reports the call at
 * which the symbol turns unknown. priced and forget drop the entry. The const queries read a
 * default Entry (no refusals, next ask 0) for a symbol never refused.
 */
#include "providers/unknown_symbols.h"

#include <algorithm>

qint64 unknownSymbolRetryMs(int refusals, qint64 firstMs)
{
    if (refusals <= 0)
        return 0;
    // A firstMs of 0 or below is raised to 1 so that doubling always grows the wait.
    const qint64 first = std::max<qint64>(firstMs, 1);
    qint64 wait = first;
    // Doubling stops at the cap long before the count could overflow anything.
    for (int i = 1; i < refusals && wait < kUnknownSymbolLongestRetryMs; ++i)
        wait *= 2;
    // With the default 30000: refusals 3 gives 120000, and refusals 6 doubles to 960000, which is
    // cut to the 900000 cap. The outer max keeps firstMs when firstMs alone exceeds the cap.
    return std::max(first, std::min(wait, kUnknownSymbolLongestRetryMs));
}

UnknownSymbols::Refusal UnknownSymbols::refused(const QString &symbol, qint64 nowMs)
{
    // operator[] inserts a zeroed entry at a symbol's first refusal.
    Entry &entry = m_entries[symbol];
    const bool wasUnknown = entry.refusals >= 2;
    // A first refusal always counts; a later one counts only after the deadline, so repeats within
    // one wait leave both count and deadline unchanged.
    if (entry.refusals == 0 || nowMs >= entry.nextAskMs) {
        entry.refusals = std::min(entry.refusals + 1, 64);
        entry.nextAskMs = nowMs + unknownSymbolRetryMs(entry.refusals, firstRetryMs);
    }
    if (entry.refusals < 2)
        return Refusal::FirstWord;
    // wasUnknown is read before counting, so NowUnknown comes only from the call that takes the
    // count from 1 to 2.
    return wasUnknown ? Refusal::StillUnknown : Refusal::NowUnknown;
}

bool UnknownSymbols::priced(const QString &symbol)
{
    const auto it = m_entries.constFind(symbol);
    if (it == m_entries.constEnd())
        return false;
    const bool wasUnknown = it->refusals >= 2;
    // The whole entry goes, so a later refusal starts again at FirstWord.
    m_entries.erase(it);
    return wasUnknown;
}

bool UnknownSymbols::isUnknown(const QString &symbol) const
{
    return m_entries.value(symbol).refusals >= 2;
}

bool UnknownSymbols::mayAsk(const QString &symbol, qint64 nowMs) const
{
    const auto it = m_entries.constFind(symbol);
    return it == m_entries.constEnd() || nowMs >= it->nextAskMs;
}

qint64 UnknownSymbols::nextAskMs(const QString &symbol) const
{
    return m_entries.value(symbol).nextAskMs;
}

int UnknownSymbols::refusals(const QString &symbol) const
{
    return m_entries.value(symbol).refusals;
}
