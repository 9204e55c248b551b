/*
 * Decides from elapsed times whether the stream watch waits, pings or drops a connection, how
 * often it looks, and when a connection up past its handshake has gone too long without a frame
 * for its symbol.
 */
#include "streams/stream_silence.h"

#include <algorithm>

StreamSilenceStep streamSilenceStep(qint64 quietMs, qint64 sincePingMs, int limitMs)
{
    if (quietMs >= limitMs)
        return StreamSilenceStep::Drop;
    const qint64 pingAfterMs = limitMs / 3;
    if (quietMs >= pingAfterMs && (sincePingMs < 0 || sincePingMs >= pingAfterMs))
        return StreamSilenceStep::Ping;
    return StreamSilenceStep::Wait;
}

int streamWatchIntervalMs(int limitMs)
{
    return std::max(1, limitMs / 6);
}

bool streamLacksSymbolData(qint64 upForMs, bool symbolDataCame, int limitMs)
{
    return !symbolDataCame && upForMs >= 0 && upForMs >= limitMs;
}
