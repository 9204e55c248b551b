#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QList>
#include <QString>

#include <algorithm>
#include <optional>
#include <thread>
#include <vector>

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
    return readStoredRecords<T>(array, 0, array.size(), wrongForm, read);
}

// The same over the elements [first, last) of `array`.
template <typename T, typename Read>
QList<T> readStoredRecords(const QJsonArray &array, qsizetype first, qsizetype last, int *wrongForm,
                           Read read)
{
    QList<T> records;
    records.reserve(last - first);
    for (qsizetype index = first; index < last; ++index) {
        StoredRecord record(array.at(index));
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

// readStoredRecords for an array that grows with months of use (the alert history): cut into parts of
// at least kStoredRecordPartSize elements, one a core and at most kStoredRecordParts, read side by side
// and joined in the array's order, so that what is read and counted is what one pass would give.
// `makeRead` gives each part a reader of its own (it may keep a cache); whatever the readers share must
// bear being used from several threads at once. The array is only read, which its shared data allows
// from several threads.
constexpr qsizetype kStoredRecordPartSize = 2048;
constexpr unsigned kStoredRecordParts = 8;

template <typename T, typename MakeRead>
QList<T> readStoredRecordsInParts(const QJsonArray &array, int *wrongForm, MakeRead makeRead)
{
    const qsizetype size = array.size();
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const qsizetype parts =
        std::clamp<qsizetype>(size / kStoredRecordPartSize, 1, std::min(cores, kStoredRecordParts));
    if (parts == 1)
        return readStoredRecords<T>(array, 0, size, wrongForm, makeRead());
    std::vector<QList<T>> read(static_cast<size_t>(parts));
    std::vector<int> wrong(static_cast<size_t>(parts), 0);
    const auto readPart = [&](qsizetype part) {
        const qsizetype first = size * part / parts;
        const qsizetype last = size * (part + 1) / parts;
        read[size_t(part)] = readStoredRecords<T>(array, first, last, &wrong[size_t(part)], makeRead());
    };
    std::vector<std::thread> others;
    others.reserve(static_cast<size_t>(parts - 1));
    for (qsizetype part = 1; part < parts; ++part)
        others.emplace_back(readPart, part);
    readPart(0);
    for (std::thread &other : others)
        other.join();
    QList<T> records = std::move(read.front());
    qsizetype total = 0;
    for (const QList<T> &part : read)
        total += part.size();
    records.reserve(total);
    for (size_t part = 1; part < read.size(); ++part) {
        for (T &value : read[part])
            records.append(std::move(value));
    }
    if (wrongForm) {
        for (int count : wrong)
            *wrongForm += count;
    }
    return records;
}
