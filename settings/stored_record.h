#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QList>
#include <QString>

#include <optional>

// The text of a number as a person editing a file by hand writes it: an optional minus, digits, and
// optionally a point followed by more digits ("40", "5000", "0.5", "-3"), in the C locale whatever the
// user's locale is. Nothing looser: no blanks, no plus sign, no exponent, no grouping, no comma, no
// "nan" or "inf". Empty when the text is not such a number or its value is not finite.
std::optional<double> plainDecimalNumber(const QString &text);

// Reads the members of one stored record of the user's (an alert, a position, a cash flow, a drawing).
// A member with a real default (a flag, a colour, a note) that is missing or null takes its fallback, as
// a member the program never wrote would. A member that is present in another form than its reader
// takes marks the whole record, and so does a member without a meaningful default (a quantity, a price,
// an amount) that is missing or null: the caller then leaves the record out instead of loading it with a
// made-up zero, and keeps the file aside before its next save. An element that is not an object is such
// a record too.
class StoredRecord
{
public:
    explicit StoredRecord(const QJsonValue &element);

    // A JSON number, or a string holding a plainDecimalNumber; finite either way. A negative zero
    // ("-0") is zero, equal to it in every rule and saved as "0".
    double number(QLatin1String key, double fallback);
    // The same for a number that nothing can stand in for: missing or null marks the record.
    double requiredNumber(QLatin1String key);
    // A whole number in the signed 64-bit range: a JSON number (truncated toward zero) or a string of
    // an optional minus and digits.
    qint64 wholeNumber(QLatin1String key, qint64 fallback);
    QString text(QLatin1String key, const QString &fallback = QString());
    bool flag(QLatin1String key, bool fallback);
    // Whether the member is there and not null.
    bool has(QLatin1String key) const { return member(key).has_value(); }
    // An array of further records; empty when missing or null.
    QJsonArray array(QLatin1String key);

    // For a value whose form is right but which the caller still cannot hold (an index beyond any
    // series).
    void markWrongForm() { m_wrongForm = true; }
    bool inWrongForm() const { return m_wrongForm; }

private:
    // The member, or nothing when it is missing or null.
    std::optional<QJsonValue> member(QLatin1String key) const;

    QJsonObject m_object;
    bool m_wrongForm = false;
};

// Reads every element of `array` as one record through `read`, which takes the StoredRecord and gives
// the value, or nothing when a rule of its own drops it (an alert without a symbol). A record in the
// wrong form is left out and counted in `wrongForm` when given.
template <typename T, typename Read>
QList<T> readStoredRecords(const QJsonArray &array, int *wrongForm, Read read)
{
    QList<T> records;
    records.reserve(array.size());
    for (const QJsonValue &element : array) {
        StoredRecord record(element);
        std::optional<T> value = read(record);
        if (record.inWrongForm()) {
            if (wrongForm)
                ++*wrongForm;
            continue;
        }
        if (value)
            records.append(std::move(*value));
    }
    return records;
}
