// A second, independent reading of the form of the user's stored records, for the fuzz targets to hold
// the readers to: a record is either read with its numbers exactly as written, or left out and counted.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QMap>
#include <QString>

#include <cmath>
#include <initializer_list>

namespace storedform {

enum Kind
{
    Number, // a JSON number or the plain decimal text of one
    Whole,  // a 64-bit whole number or its digits
    Text,
    Flag,
    List,
};

struct Member
{
    const char *key;
    Kind kind;
    // Nothing can stand in for it: missing or null, the record is in the wrong form.
    bool required = false;
};

// What a record holds when it is in the right form; `wrong` otherwise.
struct Reading
{
    bool wrong = false;
    QMap<QString, double> numbers;
    QMap<QString, qint64> wholes;
    QMap<QString, QString> texts;
};

inline bool plainDigits(const QString &text, bool fraction)
{
    qsizetype at = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    const auto digitsFrom = [&]() {
        const qsizetype start = at;
        while (at < text.size() && text.at(at) >= QLatin1Char('0') && text.at(at) <= QLatin1Char('9'))
            ++at;
        return at > start;
    };
    if (!digitsFrom())
        return false;
    if (fraction && at < text.size() && text.at(at) == QLatin1Char('.')) {
        ++at;
        if (!digitsFrom())
            return false;
    }
    return at == text.size();
}

inline Reading read(const QJsonValue &element, std::initializer_list<Member> members)
{
    Reading reading;
    if (!element.isObject()) {
        reading.wrong = true;
        return reading;
    }
    const QJsonObject object = element.toObject();
    for (const Member &member : members) {
        const QString key = QString::fromLatin1(member.key);
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull()) {
            reading.wrong = reading.wrong || member.required;
            continue;
        }
        bool ok = false;
        switch (member.kind) {
        case Number:
            if (value.isDouble()) {
                ok = std::isfinite(value.toDouble());
                reading.numbers.insert(key, value.toDouble());
            } else if (value.isString() && plainDigits(value.toString(), true)) {
                const double number = QLocale::c().toDouble(value.toString(), &ok);
                ok = ok && std::isfinite(number);
                reading.numbers.insert(key, number);
            }
            break;
        case Whole:
            if (value.isDouble()) {
                const double number = value.toDouble();
                ok = std::isfinite(number) && number < 9223372036854775808.0 &&
                     number >= -9223372036854775808.0;
                if (ok)
                    reading.wholes.insert(key, qint64(number));
            } else if (value.isString() && plainDigits(value.toString(), false)) {
                reading.wholes.insert(key, QLocale::c().toLongLong(value.toString(), &ok));
            }
            break;
        case Text:
            ok = value.isString();
            reading.texts.insert(key, value.toString());
            break;
        case Flag:
            ok = value.isBool();
            break;
        case List:
            ok = value.isArray();
            break;
        }
        if (!ok)
            reading.wrong = true;
    }
    return reading;
}

// How many elements of `array` are in the wrong form.
inline int wrongIn(const QJsonArray &array, std::initializer_list<Member> members)
{
    int wrong = 0;
    for (const QJsonValue &element : array)
        wrong += read(element, members).wrong ? 1 : 0;
    return wrong;
}

inline std::initializer_list<Member> alertMembers()
{
    static const std::initializer_list<Member> members = {{"symbol", Text},    {"target", Number, true},
                                                          {"above", Flag},     {"triggered", Flag},
                                                          {"repeating", Flag}, {"last_trigger_ms", Whole}};
    return members;
}

inline std::initializer_list<Member> historyMembers()
{
    static const std::initializer_list<Member> members = {
        {"timestamp", Text}, {"event", Text},   {"symbol", Text}, {"condition", Text},
        {"target", Number},  {"price", Number}, {"status", Text}};
    return members;
}

inline std::initializer_list<Member> positionMembers()
{
    static const std::initializer_list<Member> members = {
        {"symbol", Text}, {"quantity", Number, true}, {"average_price", Number}};
    return members;
}

inline std::initializer_list<Member> transactionMembers()
{
    static const std::initializer_list<Member> members = {{"timestamp", Text}, {"type", Text},
                                                          {"symbol", Text},    {"amount", Number, true},
                                                          {"currency", Text},  {"note", Text}};
    return members;
}

inline std::initializer_list<Member> portfolioItemMembers()
{
    static const std::initializer_list<Member> members = {
        {"name", Text}, {"positions", List}, {"base_currency", Text}, {"transactions", List}};
    return members;
}

inline std::initializer_list<Member> drawingMembers()
{
    static const std::initializer_list<Member> members = {
        {"type", Text},     {"price1", Number}, {"price2", Number}, {"index1", Number},
        {"index2", Number}, {"label", Text},    {"locked", Flag},   {"color", Text}};
    return members;
}

// A position's average price is under "avg_price" in older versions' files, read when "average_price"
// is missing or null; one of them must be there.
inline Reading readPosition(const QJsonValue &element)
{
    Reading reading = read(element, positionMembers());
    const QJsonObject object = element.toObject();
    const auto there = [&](const char *key) {
        const QJsonValue value = object.value(QLatin1String(key));
        return !value.isUndefined() && !value.isNull();
    };
    if (!element.isObject() || there("average_price"))
        return reading;
    const Reading older = read(element, {{"avg_price", Number, true}});
    reading.wrong = reading.wrong || older.wrong;
    reading.numbers.insert(QStringLiteral("average_price"), older.numbers.value(QStringLiteral("avg_price")));
    return reading;
}

inline int wrongPositionsIn(const QJsonArray &array)
{
    int wrong = 0;
    for (const QJsonValue &element : array)
        wrong += readPosition(element).wrong ? 1 : 0;
    return wrong;
}

// A drawing also needs whole indexes within any series' reach, and the members its place is drawn
// from: the price of a horizontal line (any type but "vertical" and "trend"), the index of a vertical
// one, both of a trend line's start.
inline Reading readDrawing(const QJsonValue &element)
{
    Reading reading = read(element, drawingMembers());
    if (reading.wrong)
        return reading;
    const QString type = reading.texts.value(QStringLiteral("type"));
    const bool vertical = type == QLatin1String("vertical");
    const bool trend = type == QLatin1String("trend");
    if ((!vertical && !reading.numbers.contains(QStringLiteral("price1"))) ||
        ((vertical || trend) && !reading.numbers.contains(QStringLiteral("index1")))) {
        reading.wrong = true;
        return reading;
    }
    const double index1 = reading.numbers.value(QStringLiteral("index1"), 0.0);
    const double index2 = reading.numbers.value(QStringLiteral("index2"), index1);
    for (const double index : {index1, index2}) {
        if (std::floor(index) != index || std::fabs(index) > 1e15)
            reading.wrong = true;
    }
    return reading;
}

} // namespace storedform
