// Arbitrary bytes as a stored or downloaded "alerts" payload (and as the settings file's two arrays).
#include "alerts/price_alert.h"
#include "stored_form.h"

#include <QByteArray>
#include <QJsonDocument>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

// Last, as it defines the require() macro.
#include "fuzz_check.h"

namespace {

QString normalize(const QString &text)
{
    return text.trimmed().toUpper();
}

// The user's own alerts and history: each element is either read with its numbers exactly as written
// (as a number or as the plain text of one) or left out and counted; none is read with a made-up 0.
void checkStoredRecords(const QJsonArray &array)
{
    int wrongForm = 0;
    const QList<PriceAlert> alerts = alertsFromJson(array, normalize, &wrongForm);
    require(wrongForm == storedform::wrongIn(array, storedform::alertMembers()));
    qsizetype next = 0;
    for (const QJsonValue &element : array) {
        const storedform::Reading reading = storedform::read(element, storedform::alertMembers());
        const QString symbol = normalize(reading.texts.value(QStringLiteral("symbol")));
        const double target = reading.numbers.value(QStringLiteral("target"), 0.0);
        if (reading.wrong || symbol.isEmpty() || !(target > 0.0))
            continue;
        require(next < alerts.size());
        const PriceAlert &alert = alerts.at(next++);
        require(alert.symbol == symbol && alert.target == target);
        require(alert.lastTriggerMs == reading.wholes.value(QStringLiteral("last_trigger_ms"), 0));
    }
    require(next == alerts.size());
    const QJsonArray written = alertsToJson(alerts);
    require(alertsToJson(alertsFromJson(written, normalize, nullptr)) == written);

    wrongForm = 0;
    const QList<AlertHistoryEntry> history = alertHistoryFromJson(array, normalize, &wrongForm);
    require(wrongForm == storedform::wrongIn(array, storedform::historyMembers()));
    next = 0;
    for (const QJsonValue &element : array) {
        const storedform::Reading reading = storedform::read(element, storedform::historyMembers());
        if (reading.wrong || reading.texts.value(QStringLiteral("timestamp")).isEmpty() ||
            normalize(reading.texts.value(QStringLiteral("symbol"))).isEmpty())
            continue;
        require(next < history.size());
        const AlertHistoryEntry &entry = history.at(next++);
        require(entry.target == reading.numbers.value(QStringLiteral("target"), 0.0));
        require(entry.price == reading.numbers.value(QStringLiteral("price"), 0.0));
    }
    require(next == history.size());
}

// The history's view sorts what was read by each column: the order must be strict (never a row before
// itself, never two rows each before the other) and agree with what the rows show, or a sort reads past
// its range.
void checkHistoryOrder(const QList<AlertHistoryEntry> &history)
{
    const qsizetype count = std::min<qsizetype>(history.size(), 12);
    for (int column = -1; column <= kAlertHistoryColumns; ++column) {
        for (qsizetype i = 0; i < count; ++i) {
            const AlertHistoryEntry &a = history.at(i);
            require(!alertHistoryRowBefore(a, a, column));
            for (qsizetype j = 0; j < count; ++j) {
                const AlertHistoryEntry &b = history.at(j);
                const bool ab = alertHistoryRowBefore(a, b, column);
                require(!(ab && alertHistoryRowBefore(b, a, column)));
                // Text columns order as their texts do.
                if (column >= 0 && column < kAlertHistoryColumns && column != 4 && column != 5)
                    require(ab == (alertHistoryCell(a, column).text < alertHistoryCell(b, column).text));
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzzcheck::inputBytes(data, size);
    const QJsonDocument document = QJsonDocument::fromJson(input);
    const QJsonValue value =
        document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());

    const std::optional<AlertsPayload> read = readAlertsPayload(value, normalize);
    if (document.isArray()) {
        require(!read);
        const QList<PriceAlert> alerts = alertsFromJson(document.array(), normalize);
        for (const PriceAlert &alert : alerts)
            require(!alert.symbol.isEmpty() && alert.target > 0.0);
        // What was kept reads back unchanged.
        const QJsonArray written = alertsToJson(alerts);
        require(alertsToJson(alertsFromJson(written, normalize)) == written);
        const QList<AlertHistoryEntry> history = alertHistoryFromJson(document.array(), normalize);
        for (const AlertHistoryEntry &entry : history)
            require(!entry.timestamp.isEmpty() && !entry.symbol.isEmpty());
        const QJsonArray historyWritten = alertHistoryToJson(history);
        require(alertHistoryToJson(alertHistoryFromJson(historyWritten, normalize)) == historyWritten);
        checkHistoryOrder(history);
        // Reading normalised is reading as written and normalising each symbol after, an entry whose
        // symbol normalises to nothing left out (the history reader normalises each symbol once).
        QList<AlertHistoryEntry> normalizedAfter;
        for (AlertHistoryEntry entry :
             alertHistoryFromJson(document.array(), [](const QString &text) { return text; })) {
            entry.symbol = normalize(entry.symbol);
            if (!entry.symbol.isEmpty())
                normalizedAfter << entry;
        }
        require(alertHistoryToJson(normalizedAfter) == historyWritten);
        for (const QJsonValue &element : document.array())
            (void)jsonInt64(element.toObject().value(QLatin1String("last_trigger_ms")));
        checkStoredRecords(document.array());
        return 0;
    }
    if (!read)
        return 0;
    // A download is read by the same readers as the file, and says how many records it left out.
    const QJsonObject object = document.object();
    require(read->leftOut ==
            storedform::wrongIn(object.value(QLatin1String("alerts")).toArray(), storedform::alertMembers()) +
                storedform::wrongIn(object.value(QLatin1String("history")).toArray(),
                                    storedform::historyMembers()));
    const QJsonObject payload = alertsPayload(read->alerts, read->history);
    const std::optional<AlertsPayload> again = readAlertsPayload(payload, normalize);
    require(again && again->alerts.size() == read->alerts.size() &&
            again->history.size() == read->history.size());
    require(alertsPayload(again->alerts, again->history) == payload);
    for (const PriceAlert &alert : read->alerts) {
        require(!alert.symbol.isEmpty() && alert.target > 0.0);
        require(!alertFires(alert, alert.symbol, 0.0, 0));
    }
    return 0;
}
