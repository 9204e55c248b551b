#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>

#include <optional>

// A reply's raw header pairs, name (as the server wrote it) to value.
using ProviderReplyHeaders = QHash<QByteArray, QByteArray>;

// What a provider's HTTP reply amounts to, before any fetcher reads it.
struct ProviderReplyCheck
{
    bool ok = false;            // the body holds a usable payload for this provider
    bool rateLimited = false;   // HTTP 429, or the provider's own message speaks of a limit
    int retryAfterSec = 0;      // from Retry-After, whatever the status; 0 when absent or unusable
    bool unknownSymbol = false; // the venue says it has no such symbol (see replySaysUnknownSymbol)
    QString message;            // why the reply is not usable; empty when ok
};

// Classifies one reply. `providerKey` is a catalogue key ("finnhub", "brapi_public") or a provider's
// display name ("Binance Public"); the payload test is chosen by lower-case words inside it. `httpStatus`
// is 0 when the reply carries none (network error, abort, time-out).
ProviderReplyCheck evaluateProviderReply(const QString &providerKey, int httpStatus,
                                         const ProviderReplyHeaders &headers, const QByteArray &body);

// Whether a reply is the venue's word that it does not know the symbol asked for, as opposed to a
// failure that may pass. Refusals (4xx, never 429): Binance's error code -1121 ("Invalid symbol."),
// Yahoo's 404 whose body carries its own error object ({"chart":{"result":null,"error":{...}}}), and
// brapi's 404 whose error body says it did not find the ticker ({"error":true,"message":"Não
// encontramos a ação ZZZZ3"}); a bare 404 without such a body (a proxy, a moved path) says nothing
// about the symbol, nor do brapi's 400, 401 and 402. The keyed providers answer with a success:
// Finnhub's quote of zeros whose time "t" is 0 (zeros with a real time are a symbol that has not
// traded), FMP's empty list, Alpha Vantage's empty "Global Quote" (or its "Invalid API call" for
// GLOBAL_QUOTE) alone, and Twelve Data's error status whose message says "**symbol** not found" (sent
// with 200 or a 4xx). A limit, a key refused or a note beside them is never this word.
bool replySaysUnknownSymbol(const QString &providerKey, int httpStatus, const QByteArray &body);

// The venue's own words in such a reply (Binance's "msg", Yahoo's error "description"), on one line, at
// most 120 characters, any echoed key "[redacted]"; empty when it gave none. They end up in the console.
QString unknownSymbolWords(const QByteArray &body);

// Whole seconds from the Retry-After header (name in any case), trimmed and read as a decimal int. The
// date form, a negative number, a number beyond int and a missing header all give 0. Callers that turn
// it into milliseconds must widen it first.
int retryAfterSeconds(const ProviderReplyHeaders &headers);

// The longest a host's Retry-After holds its requests back. A server may ask for hours, or send a date
// far ahead by a clock error; a few minutes keeps one answer from silencing a provider for the session.
inline constexpr int kRetryAfterCapSeconds = 300;

// The Retry-After header's value (name in any case; of a name sent twice in different cases, the
// smallest name's), or nothing when the reply has none.
std::optional<QByteArray> retryAfterValue(const ProviderReplyHeaders &headers);

// The wait a Retry-After value asks for, in whole seconds after `now`, rounded up and at most the cap:
// delta-seconds ("30", digits only; a number too large for any clock is the cap) or an HTTP-date in
// any of its three forms ("Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
// "Sun Nov  6 08:49:37 1994"). 0 when the value is empty or unreadable, or the date is not after `now`.
int retryAfterWaitSeconds(const QByteArray &value, const QDateTime &now);

// The wait a reply asks of its host: a 429 or a 503 that carries Retry-After holds the host back for
// `retryAfterWaitSeconds`; any other reply, or one without the header, asks for none (0).
int hostWaitSeconds(int httpStatus, const ProviderReplyHeaders &headers, const QDateTime &now);

// The first non-empty text among "Note", "Information", "Error Message", "message" and "error", at most
// 180 characters. A key the provider echoes back ("your API key as ...", "apikey=...") is replaced by
// "[redacted]": the text ends up in the event console.
QString providerApiMessage(const QJsonObject &object);

// True when both times are valid, the limit is not negative and `to` lies 0 to `limitSeconds` whole
// seconds after `from`.
bool isWithinSeconds(const QDateTime &from, const QDateTime &to, qint64 limitSeconds);
