#pragma once

#include <QJsonValue>
#include <QString>
#include <QtGlobal>

#include <optional>

// Small readers shared by the fetchers and the reply check. Each one turns whatever a provider sent
// into a finite value, so no infinity or not-a-number ever leaves a parser.

// The value when it is a finite JSON number, else 0.
double finiteJsonDouble(const QJsonValue &value);

// Text read as a decimal number (surrounding blanks allowed); 0 when it does not parse or is not finite
// ("inf", "nan" and the like).
double decimalFromText(const QString &text);

// The value when it is a JSON string holding a decimal number, else 0 (a JSON number is not text).
double decimalFromJsonText(const QJsonValue &value);

// Whether the value is a number the provider sent, as a finite JSON number or as text holding one
// (a "%" sign allowed, as jsonNumber reads it), rather than something the readers above turn into 0
// because there was nothing to read: a missing field, null, or text that is no number.
bool jsonHoldsNumber(const QJsonValue &value);

// A JSON number as a whole number, the fraction dropped; 0 when it is not a number or lies outside
// the 64-bit range.
qint64 jsonInteger(const QJsonValue &value);

// A market time is a moment a provider stamps its quote with, in seconds since the epoch. Only a sane
// one counts: from 2000 to 2100. A provider's 0 ("no trade yet") and anything outside that range would
// open a bar decades away from every other, so they read as no time at all.
constexpr qint64 kEarliestMarketTime = 946684800; // 2000-01-01 00:00 UTC
constexpr qint64 kLatestMarketTime = 4102444800;  // 2100-01-01 00:00 UTC

// Whole seconds as a market time when they lie in the sane range.
std::optional<qint64> marketTimeFromSeconds(qint64 seconds);

// A JSON number of seconds (the fraction dropped), or ISO 8601 text ("2023-11-17T21:07:47.000Z"; text
// without an offset is read as UTC, never as the machine's zone).
std::optional<qint64> marketTimeFromJson(const QJsonValue &value);

// A JSON number of milliseconds, as Binance stamps its replies.
std::optional<qint64> marketTimeFromJsonMilliseconds(const QJsonValue &value);

// A calendar date as text ("2018-10-05"): 00:00 UTC of that day.
std::optional<qint64> marketDayFromJson(const QJsonValue &value);
