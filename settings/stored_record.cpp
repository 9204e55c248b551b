/*
 * Reads stored JSON records tolerantly. Each accessor returns the member's value or the caller's
 * fallback. A member that is missing or null is treated as absent, with no flag set. A member of
 * the wrong type sets m_wrongForm, which the caller can check after reading. Numbers may also come
 * as plain decimal strings, parsed by plainDecimalNumber.
 */
#include "settings/stored_record.h"

#include <QRegularExpression>

#include <cmath>

// Accepts "12" and "-0.5", and refuses "1e3", "+1", ".5", "1." and any surrounding spaces.
std::optional<double> plainDecimalNumber(const QString &text)
{
    // Anchored on the whole text: a plain "$" would also let a line break at the end through.
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]+(\\.[0-9]+)?")));
    if (!plain.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    // QString::toDouble reads the C locale whatever the process's locale is.
    const double value = text.toDouble(&ok);
    // A string of digits too large for a double is refused rather than returned.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A non-object element reads as an empty object and is marked wrong from the start, so every
// accessor gives its fallback.
StoredRecord::StoredRecord(const QJsonValue &element)
    : m_object(element.toObject()), m_wrongForm(!element.isObject())
{
}

std::optional<QJsonValue> StoredRecord::member(QLatin1String key) const
{
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

double StoredRecord::number(QLatin1String key, double fallback)
{
    const std::optional<QJsonValue> value = member(key);
    if (!value)
        return fallback;
    // A JSON number or a string such as "2.5" is accepted; anything else, such as true or "2,5",
    // sets the flag.
    if (value->isDouble() && std::isfinite(value->toDouble()))
        return value->toDouble();
    if (value->isString()) {
        if (const std::optional<double> parsed = plainDecimalNumber(value->toString()))
            return *parsed;
    }
    m_wrongForm = true;
    return fallback;
}

double StoredRecord::requiredNumber(QLatin1String key)
{
    // Unlike number(), a missing member here counts as wrong form, and the result is 0.
    if (!member(key)) {
        m_wrongForm = true;
        return 0.0;
    }
    return number(key, 0.0);
}

qint64 StoredRecord::wholeNumber(QLatin1String key, qint64 fallback)
{
    const std::optional<QJsonValue> value = member(key);
    if (!value)
        return fallback;
    if (value->isDouble()) {
        const double number = value->toDouble();
        // 2^63 itself is out of range; casting anything outside is undefined behaviour.
        constexpr double limit = 9223372036854775808.0;
        // The limit is 2^63, so -2^63 is allowed. The cast truncates toward zero, turning 3.9 into
        // 3 and -3.9 into -3.
        if (std::isfinite(number) && number < limit && number >= -limit)
            return static_cast<qint64>(number);
    } else if (value->isString()) {
        static const QRegularExpression digits(QStringLiteral("^-?[0-9]+$"));
        const QString text = value->toString();
        bool ok = false;
        // Digits too many for qint64 leave ok false, so "99999999999999999999" sets the flag and
        // gives the fallback.
        const qint64 parsed = digits.match(text).hasMatch() ? text.toLongLong(&ok, 10) : 0;
        if (ok)
            return parsed;
    }
    m_wrongForm = true;
    return fallback;
}

QString StoredRecord::text(QLatin1String key, const QString &fallback)
{
    const std::optional<QJsonValue> value = member(key);
    if (!value)
        return fallback;
    if (value->isString())
        return value->toString();
    m_wrongForm = true;
    return fallback;
}

bool StoredRecord::flag(QLatin1String key, bool fallback)
{
    const std::optional<QJsonValue> value = member(key);
    if (!value)
        return fallback;
    if (value->isBool())
        return value->toBool();
    m_wrongForm = true;
    return fallback;
}

QJsonArray StoredRecord::array(QLatin1String key)
{
    const std::optional<QJsonValue> value = member(key);
    // A missing array gives an empty one without setting the flag.
    if (!value)
        return QJsonArray();
    if (value->isArray())
        return value->toArray();
    m_wrongForm = true;
    return QJsonArray();
}
