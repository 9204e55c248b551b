/*
 * Decides when a price rule fires and converts rules and their history log to and from JSON, along
 * with the history table's cell texts and sort order. alertFires chains the sleeping check, an
 * exact symbol match, alertPriceHits and alertCoolingDown; the caller stamps lastTriggerMs after a
 * hit, and that stamp is what the cool-down reads next time. The readers pass each stored element
 * to a per-record lambda that builds the struct, or returns nullopt to drop it. readAlertsPayload
 * checks the sync payload's shape first, then runs both readers into one result.
 */
#include "alerts/price_alert.h"
#include "settings/stored_record.h"

#include "shell/formats.h"

#include <QHash>

#include <algorithm>
#include <cmath>

QString alertConditionSign(bool above)
{
    return above ? QStringLiteral(">=") : QStringLiteral("<=");
}

QString alertConditionText(bool above, double target)
{
    return alertConditionSign(above) + QLatin1Char(' ') + formatTypedPrice(target, 4);
}

double alertTargetStart(double current)
{
    if (!std::isfinite(current) || current <= 0.0)
        return 0.0;
    // Below 1 the price goes through the same fixed text the dialog shows and is parsed back, so
    // the starting target equals the number on screen.
    return current < 1.0 ? formatPriceFixed(current, 4).toDouble() : current;
}

bool alertPriceHits(const PriceAlert &alert, double last)
{
    if (!std::isfinite(last) || last <= 0.0)
        return false;
    // Both directions include equality: a last of 31.2 against a target of 31.2 fires an "above"
    // and a "below" alert alike.
    return alert.above ? last >= alert.target : alert.target >= last;
}

bool alertCoolingDown(const PriceAlert &alert, qint64 nowMs)
{
    // A one-shot alert never cools down, and a stamp of 0 or below means no cool-down. Worked:
    // last hit at 1000 and now 30000 gives 29000, still cooling; now 61000 gives 60000, so the
    // alert may fire again.
    if (!alert.repeating || alert.lastTriggerMs <= 0)
        return false;
    // Compared without subtracting: a far-past or far-future value must not overflow.
    return nowMs >= alert.lastTriggerMs && nowMs - alert.lastTriggerMs < kAlertCooldownMs;
}

// The cheap checks come first: a sleeping one-shot alert and a symbol mismatch return before any
// price test. The symbol compare is exact, so the caller must pass the normalized symbol.
bool alertFires(const PriceAlert &alert, const QString &symbol, double last, qint64 nowMs)
{
    if (!alert.repeating && alert.triggered)
        return false;
    if (alert.symbol != symbol)
        return false;
    return alertPriceHits(alert, last) && !alertCoolingDown(alert, nowMs);
}

qint64 jsonInt64(const QJsonValue &value)
{
    // A string is trimmed, so " 42 " reads 42, while "4.2", "1e3" or digits beyond the 64-bit
    // range fail toLongLong and read 0.
    if (value.isString()) {
        bool ok = false;
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok, 10);
        return ok ? parsed : 0;
    }
    if (value.isDouble()) {
        const double number = value.toDouble();
        // 2^63 itself is out of range; casting anything outside is undefined behaviour.
        constexpr double limit = 9223372036854775808.0;
        // NaN fails every comparison, so it is rejected by the finiteness test first. -limit
        // itself is the smallest qint64 and passes; the cast then truncates toward zero, so -3.7
        // reads -3.
        if (!std::isfinite(number) || number >= limit || number < -limit)
            return 0;
        return static_cast<qint64>(number);
    }
    return 0;
}

QJsonObject alertToJson(const PriceAlert &alert)
{
    return QJsonObject{{QStringLiteral("symbol"), alert.symbol},
                       {QStringLiteral("target"), alert.target},
                       {QStringLiteral("above"), alert.above},
                       {QStringLiteral("triggered"), alert.triggered},
                       {QStringLiteral("repeating"), alert.repeating},
                       {QStringLiteral("last_trigger_ms"), QString::number(alert.lastTriggerMs)}};
}

QJsonArray alertsToJson(const QList<PriceAlert> &alerts)
{
    QJsonArray array;
    for (const PriceAlert &alert : alerts)
        array.append(alertToJson(alert));
    return array;
}

QList<PriceAlert> alertsFromJson(const QJsonArray &array, const SymbolNormalizer &normalize, int *wrongForm)
{
    // Flags that are absent take their defaults, so an old record without "repeating" loads as a
    // one-shot "above"-less-specified alert only if its "above" is also absent.
    return readStoredRecords<PriceAlert>(array, wrongForm, [&](StoredRecord &record) {
        PriceAlert alert;
        alert.symbol = normalize(record.text(QLatin1String("symbol")));
        alert.target = record.requiredNumber(QLatin1String("target"));
        alert.above = record.flag(QLatin1String("above"), true);
        alert.triggered = record.flag(QLatin1String("triggered"), false);
        alert.repeating = record.flag(QLatin1String("repeating"), false);
        alert.lastTriggerMs = record.wholeNumber(QLatin1String("last_trigger_ms"), 0);
        // A NaN target would also fail this comparison and be dropped.
        return !alert.symbol.isEmpty() && alert.target > 0.0 ? std::optional<PriceAlert>(alert)
                                                             : std::nullopt;
    });
}

QJsonObject alertHistoryEntryToJson(const AlertHistoryEntry &entry)
{
    return QJsonObject{
        {QStringLiteral("timestamp"), entry.timestamp}, {QStringLiteral("event"), entry.event},
        {QStringLiteral("symbol"), entry.symbol},       {QStringLiteral("condition"), entry.condition},
        {QStringLiteral("target"), entry.target},       {QStringLiteral("price"), entry.price},
        {QStringLiteral("status"), entry.status}};
}

QJsonArray alertHistoryToJson(const QList<AlertHistoryEntry> &history)
{
    QJsonArray array;
    for (const AlertHistoryEntry &entry : history)
        array.append(alertHistoryEntryToJson(entry));
    return array;
}

QList<AlertHistoryEntry> alertHistoryFromJson(const QJsonArray &array, const SymbolNormalizer &normalize,
                                              int *wrongForm)
{
    // The factory is called once per part, so each part gets its own cache and no hash is shared
    // across threads; `normalize` is captured by reference and must outlive the read.
    return readStoredRecordsInParts<AlertHistoryEntry>(array, wrongForm, [&normalize]() {
        // Months of history name the same few hundred symbols again and again: each is normalized once
        // a part, and the entries share its text.
        return [&normalize, normalized = QHash<QString, QString>()](StoredRecord &record) mutable {
            AlertHistoryEntry entry;
            entry.timestamp = record.text(QLatin1String("timestamp"));
            entry.event = record.text(QLatin1String("event"));
            const QString written = record.text(QLatin1String("symbol"));
            auto known = normalized.constFind(written);
            // Every written form is cached, including one that normalizes to empty, whose entries
            // are then dropped below.
            if (known == normalized.cend())
                known = normalized.insert(written, normalize(written));
            entry.symbol = *known;
            entry.condition = record.text(QLatin1String("condition"));
            // An absent target or price reads 0; a price of 0 later shows as "--".
            entry.target = record.number(QLatin1String("target"), 0.0);
            entry.price = record.number(QLatin1String("price"), 0.0);
            entry.status = record.text(QLatin1String("status"));
            return !entry.timestamp.isEmpty() && !entry.symbol.isEmpty()
                       ? std::optional<AlertHistoryEntry>(std::move(entry))
                       : std::nullopt;
        };
    });
}

AlertHistoryEntry makeAlertHistoryEntry(const PriceAlert &alert, const QString &event, double price,
                                        const QString &status, const QString &timestamp)
{
    AlertHistoryEntry entry;
    entry.timestamp = timestamp;
    entry.event = event;
    entry.symbol = alert.symbol;
    entry.condition = alertConditionText(alert.above, alert.target);
    entry.target = alert.target;
    entry.price = price;
    // Only the exact word "Active" is widened; "Hit" or "Inactive" for a repeating alert stays as
    // given.
    entry.status =
        alert.repeating && status == QLatin1String("Active") ? QStringLiteral("Active / Repeat") : status;
    return entry;
}

QString alertHistoryColorName(const QString &word)
{
    // Matching is exact and case-sensitive; event and status words share one table, which is why
    // "Triggered" and "Hit" get the same colour.
    if (word == QLatin1String("Triggered") || word == QLatin1String("Hit"))
        return QStringLiteral("#f45d5d");
    if (word == QLatin1String("Removed") || word == QLatin1String("Inactive"))
        return QStringLiteral("#9aa0a6");
    if (word == QLatin1String("Armed") || word == QLatin1String("Rearmed") ||
        word == QLatin1String("Active") || word == QLatin1String("Active / Repeat"))
        return QStringLiteral("#20c878");
    return QString();
}

AlertHistoryCell alertHistoryCell(const AlertHistoryEntry &entry, int column)
{
    switch (column) {
    case 0:
        return {entry.timestamp, std::nullopt};
    case 1:
        return {entry.event, std::nullopt};
    case 2:
        return {entry.symbol, std::nullopt};
    case 3:
        return {entry.condition, std::nullopt};
    case 4:
        return {formatTypedPrice(entry.target, 4), entry.target};
    case 5:
        // The sort value keeps the raw price even when the text is "--", so a price of 0 still
        // sorts as the number 0.
        return {entry.price > 0.0 ? formatPriceFixed(entry.price, 4) : QStringLiteral("--"), entry.price};
    case 6:
        return {entry.status, std::nullopt};
    default:
        return {};
    }
}

QList<AlertHistoryCell> alertHistoryCells(const AlertHistoryEntry &entry)
{
    QList<AlertHistoryCell> cells;
    cells.reserve(kAlertHistoryColumns);
    for (int column = 0; column < kAlertHistoryColumns; ++column)
        cells.append(alertHistoryCell(entry, column));
    return cells;
}

bool alertHistoryRowBefore(const AlertHistoryEntry &a, const AlertHistoryEntry &b, int column)
{
    switch (column) {
    case 0:
        return a.timestamp < b.timestamp;
    case 1:
        return a.event < b.event;
    case 2:
        return a.symbol < b.symbol;
    case 3:
        return a.condition < b.condition;
    case 6:
        return a.status < b.status;
    case 4:
    case 5: {
        const double mine = column == 4 ? a.target : a.price;
        const double theirs = column == 4 ? b.target : b.price;
        // A number that is not finite counts as absent, as in any other table cell.
        if (std::isfinite(mine) && std::isfinite(theirs))
            return mine < theirs;
        return alertHistoryCell(a, column).text < alertHistoryCell(b, column).text;
    }
    default:
        // For an unknown column no row comes before another, so the sort treats all rows as equal.
        return false;
    }
}

bool isUsersOwnAlertEvent(const QString &event)
{
    return event == QLatin1String("Armed") || event == QLatin1String("Rearmed") ||
           event == QLatin1String("Removed");
}

QString alertPopupKey(const PriceAlert &alert)
{
    // Seventeen significant digits let any double round-trip, so targets differing only in their
    // last bits give different keys; the three parts are joined with newlines.
    return QStringLiteral("%1\n%2\n%3")
        .arg(alert.symbol, alertConditionSign(alert.above), QString::number(alert.target, 'g', 17));
}

AlertRowKey alertRowKey(const QString &symbolText, const QString &conditionText, double target,
                        const SymbolNormalizer &normalize)
{
    AlertRowKey key;
    key.symbol = normalize(symbolText);
    // Leading spaces are ignored; "<=" or any other text means "below".
    key.above = conditionText.trimmed().startsWith(QLatin1String(">="));
    key.target = target;
    return key;
}

int findMatchingAlert(const QList<PriceAlert> &alerts, const AlertRowKey &key)
{
    for (int i = 0; i < alerts.size(); ++i) {
        const PriceAlert &alert = alerts.at(i);
        // A sub-cent coin's alerts can lie a few hundred-millionths apart, so the margin shrinks with
        // the price below 1 and one alert is never taken for its neighbour.
        if (alert.symbol == key.symbol && alert.above == key.above &&
            std::fabs(alert.target - key.target) < 1e-6 * std::min(1.0, std::fabs(key.target)))
            return i;
    }
    return -1;
}

QJsonObject alertsPayload(const QList<PriceAlert> &alerts, const QList<AlertHistoryEntry> &history)
{
    return QJsonObject{{QStringLiteral("alerts"), alertsToJson(alerts)},
                       {QStringLiteral("history"), alertHistoryToJson(history)}};
}

std::optional<AlertsPayload> readAlertsPayload(const QJsonValue &payload, const SymbolNormalizer &normalize)
{
    if (!payload.isObject())
        return std::nullopt;
    const QJsonObject object = payload.toObject();
    const bool hasAlerts = object.contains(QLatin1String("alerts"));
    const bool hasHistory = object.contains(QLatin1String("history"));
    if (!hasAlerts && !hasHistory)
        return std::nullopt;
    // A present member of the wrong type rejects the whole payload instead of reading as empty.
    if ((hasAlerts && !object.value(QLatin1String("alerts")).isArray()) ||
        (hasHistory && !object.value(QLatin1String("history")).isArray()))
        return std::nullopt;
    AlertsPayload read;
    // A missing member reads as an undefined value, whose toArray() is empty. Both readers are
    // handed the same counter.
    read.alerts = alertsFromJson(object.value(QLatin1String("alerts")).toArray(), normalize, &read.leftOut);
    read.history =
        alertHistoryFromJson(object.value(QLatin1String("history")).toArray(), normalize, &read.leftOut);
    return read;
}
