#pragma once

#include "app/endpoints.h"

#include <QHash>
#include <QtGlobal>

// The hosts that asked to be left alone (a 429 or 503 with Retry-After) and until when. A host is one
// row of the endpoint table: every provider, symbol and request served from it waits together. Times
// are milliseconds on a monotonic clock, passed in, so that a wall-clock step neither ends a wait early
// nor stretches it past the cap, and a test drives them.
class HostWaits
{
public:
    // Holds the host back for `seconds` from `nowMs`. A longer wait already running stands; 0 or less
    // holds nothing.
    void hold(Endpoint host, qint64 nowMs, int seconds);
    // What is left of the host's wait; 0 when it has none or it has passed.
    qint64 remainingMs(Endpoint host, qint64 nowMs) const;
    // Whether the host has a wait on record, running or passed (a passed one until `forgetEnded`).
    bool hasRecord(Endpoint host) const { return m_untilMs.contains(int(host)); }
    void forgetEnded(qint64 nowMs);
    void release(Endpoint host) { m_untilMs.remove(int(host)); }

private:
    QHash<int, qint64> m_untilMs;
};

// Whole seconds of a remaining wait, rounded up: "1 s" until the very end, never "0 s" while it runs.
int waitSecondsLeft(qint64 remainingMs);

// The host's name as the console writes it ("Yahoo", "Binance", "brapi" ...); the same in both languages.
QString hostDisplayName(Endpoint host);
