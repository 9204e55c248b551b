#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

// Symbols a venue said it does not know (replySaysUnknownSymbol), and when each may be asked again.
// One refusal may be the venue's passing fault (Yahoo answers a known symbol's chart with 404 now and
// then), so a symbol is taken as unknown at its second refusal in a row; from the first on it is asked
// again only after a wait that doubles with every refusal, from `firstRetryMs` up to
// kUnknownSymbolLongestRetryMs. A price from anywhere ends it all. Times are milliseconds on a monotonic
// clock, passed in, so a test drives them.

inline constexpr qint64 kUnknownSymbolFirstRetryMs = 30 * 1000;
inline constexpr qint64 kUnknownSymbolLongestRetryMs = 15 * 60 * 1000;

// The wait after `refusals` refusals in a row: `firstMs`, then twice the one before, at most
// kUnknownSymbolLongestRetryMs (and never below `firstMs`); 0 for no refusal.
qint64 unknownSymbolRetryMs(int refusals, qint64 firstMs = kUnknownSymbolFirstRetryMs);

class UnknownSymbols
{
public:
    enum class Refusal
    {
        FirstWord,    // noted; the symbol is not taken as unknown yet
        NowUnknown,   // this refusal makes it unknown: the one time to say so
        StillUnknown, // already unknown; nothing new to say
    };

    // A venue refused the symbol at `nowMs`. Several refusals within one wait (the quote and the
    // history of one refresh, a refresh pressed twice) count as one.
    Refusal refused(const QString &symbol, qint64 nowMs);
    // A price came for the symbol: it is known after all. True when it had been taken as unknown.
    bool priced(const QString &symbol);
    void forget(const QString &symbol) { m_entries.remove(symbol); }

    bool isUnknown(const QString &symbol) const;
    // Whether the symbol has been refused at all (its asks follow the back-off).
    bool isRefused(const QString &symbol) const { return m_entries.contains(symbol); }
    // Whether a timer's beat may ask for the symbol now: always, unless a refusal's wait still runs.
    bool mayAsk(const QString &symbol, qint64 nowMs) const;
    // When the current wait ends; 0 for a symbol never refused.
    qint64 nextAskMs(const QString &symbol) const;
    int refusals(const QString &symbol) const;

    qint64 firstRetryMs = kUnknownSymbolFirstRetryMs;

private:
    struct Entry
    {
        int refusals = 0;
        qint64 nextAskMs = 0;
    };
    QHash<QString, Entry> m_entries;
};
