/*
 * Turns provider JSON into finite numbers and market times. A field that is missing, of the wrong
 * type, non-finite or out of range reads as 0 or no value instead of an error. Every market-time
 * reader ends in marketTimeFromSeconds, so each stamp it returns lies in the sane range.
 */
#include "providers/json_readers.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <limits>

double finiteJsonDouble(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0.0;
    const double number = value.toDouble();
    return std::isfinite(number) ? number : 0.0;
}

double decimalFromText(const QString &text)
{
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0.0;
}

double decimalFromJsonText(const QJsonValue &value)
{
    return value.isString() ? decimalFromText(value.toString()) : 0.0;
}

bool jsonHoldsNumber(const QJsonValue &value)
{
    if (value.isDouble())
        return std::isfinite(value.toDouble());
    if (!value.isString())
        return false;
    QString text = value.toString();
    // Every '%' is dropped wherever it stands, so "1.5%" counts as a number.
    text.remove(QLatin1Char('%'));
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok && std::isfinite(number);
}

qint64 jsonInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    // Whole numbers beyond 2^53 keep their exact value through toInteger; anything else goes through
    // the double, and only when the cast is defined.
    const qint64 exact = value.toInteger(std::numeric_limits<qint64>::min());
    // toInteger answers the sentinel when the number is not an exact whole qint64, which sends
    // fractions and huge values to the double path below.
    if (exact != std::numeric_limits<qint64>::min())
        return exact;
    const double number = std::trunc(value.toDouble());
    // The ±9.2e18 bounds stay inside qint64's range of about ±9.22e18, so the cast below is
    // defined, and 1e19 reads as 0.
    if (!std::isfinite(number) || number <= -9.2e18 || number >= 9.2e18)
        return 0;
    return static_cast<qint64>(number);
}

std::optional<qint64> marketTimeFromSeconds(qint64 seconds)
{
    if (seconds < kEarliestMarketTime || seconds > kLatestMarketTime)
        return std::nullopt;
    return seconds;
}

std::optional<qint64> marketTimeFromJson(const QJsonValue &value)
{
    if (value.isDouble())
        return marketTimeFromSeconds(jsonInteger(value));
    if (!value.isString())
        return std::nullopt;
    QDateTime moment = QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
    if (!moment.isValid())
        return std::nullopt;
    // Text without an offset parses as local time; switching the spec to UTC keeps the same clock
    // fields and reads them as UTC.
    if (moment.timeSpec() == Qt::LocalTime)
        moment.setTimeSpec(Qt::UTC);
    return marketTimeFromSeconds(moment.toSecsSinceEpoch());
}

std::optional<qint64> marketTimeFromJsonMilliseconds(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Integer division drops the sub-second part, so 1700000000999 ms gives 1700000000 s.
    return marketTimeFromSeconds(jsonInteger(value) / 1000);
}

std::optional<qint64> marketDayFromJson(const QJsonValue &value)
{
    const QDate day = QDate::fromString(value.toString().trimmed(), Qt::ISODate);
    if (!day.isValid())
        return std::nullopt;
    return marketTimeFromSeconds(QDateTime(day, QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch());
}
