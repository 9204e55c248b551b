#pragma once

#include <QtGlobal>

// A stream that has brought nothing, not even the answer to a ping, for this long is treated as
// dropped. A Wi-Fi or VPN change, a NAT time-out or a stalled server can leave a connection open that
// will never carry data again, and nothing at the socket level says so.
inline constexpr int kStreamSilenceLimitMs = 30000;

enum class StreamSilenceStep
{
    Wait, // heard lately enough
    Ping, // quiet for a while: ask the server, whose answer counts as heard
    Drop, // quiet for the whole limit: the connection is gone
};

// What the watch does about one connection. `quietMs` is the time since anything was last heard on it
// (its open counts as heard, so a handshake that never completes is silence too); `sincePingMs` the
// time since our last ping of this quiet spell, -1 when none was sent. A stream that is merely quiet
// (a pair nobody trades) is pinged at a third of the limit and again at two thirds, and stays as long
// as the pings are answered.
StreamSilenceStep streamSilenceStep(qint64 quietMs, qint64 sincePingMs, int limitMs = kStreamSilenceLimitMs);

// How often the watch looks: a sixth of the limit, so a silent stream is dropped at most that late.
int streamWatchIntervalMs(int limitMs = kStreamSilenceLimitMs);

// A book's or tape's stream that is up (its pongs keep it so) but has brought nothing for its symbol
// this long after its handshake says so: a pair the venue does not know streams nothing at all.
inline constexpr int kStreamNoDataLimitMs = 10000;

// Whether a connection up for `upForMs` (-1 before its handshake) without a frame for its symbol has
// waited long enough to say that no data comes.
bool streamLacksSymbolData(qint64 upForMs, bool symbolDataCame, int limitMs = kStreamNoDataLimitMs);
