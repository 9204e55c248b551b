#include "settings/local_settings_file.h"

#include "alerts/price_alert.h"
#include "chart/drawing.h"
#include "portfolio/portfolio_model.h"
#include "settings/stored_record.h"
#include "shell/text_picker.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

namespace {
QString acceptedString(const QJsonValue &value, const QString &current, const QStringList &accepted)
{
    if (!value.isString())
        return current;
    const QString text = value.toString();
    return accepted.contains(text) ? text : current;
}

// The portfolio made when there is none is named in the language the file leaves the window in.
QString defaultPortfolioNameAfter(const QJsonObject &object, const QString &languageBefore)
{
    return defaultPortfolioName(
        isPortugueseLanguage(acceptedLanguage(object.value(QLatin1String("language")), languageBefore)));
}
} // namespace

QString acceptedLanguage(const QJsonValue &value, const QString &current)
{
    return acceptedString(value, current, {QStringLiteral("pt_BR"), QStringLiteral("en")});
}

QString acceptedTheme(const QJsonValue &value, const QString &current)
{
    return acceptedString(value, current, {QStringLiteral("mvx_light"), QStringLiteral("coffee_dark")});
}

QString acceptedChartMode(const QJsonValue &value, const QString &current)
{
    return acceptedString(value, current, {QStringLiteral("line"), QStringLiteral("candle")});
}

QString acceptedChartTimeframe(const QJsonValue &value, const QString &current, const QStringList &timeframes)
{
    return acceptedString(value, current, timeframes);
}

QString geometryToText(const QByteArray &geometry)
{
    return QString::fromLatin1(geometry.toBase64());
}

QByteArray geometryFromText(const QJsonValue &value)
{
    return QByteArray::fromBase64(value.toString().toLatin1());
}

QString hiddenColumnsText(const QSet<int> &columns)
{
    QList<int> sorted(columns.cbegin(), columns.cend());
    std::sort(sorted.begin(), sorted.end());
    QStringList parts;
    for (int column : sorted)
        parts << QString::number(column);
    return parts.join(QLatin1Char(','));
}

QList<int> positiveIntsFromJson(const QJsonArray &array)
{
    QList<int> values;
    for (const QJsonValue &value : array) {
        const int number = value.toInt(-1);
        if (number > 0)
            values << number;
    }
    return values;
}

QJsonArray intsToJsonArray(const QList<int> &values)
{
    QJsonArray array;
    for (int value : values)
        array.append(value);
    return array;
}

QJsonObject syncVersionsToJson(const QMap<QString, int> &versions)
{
    QJsonObject object;
    for (auto it = versions.constBegin(); it != versions.constEnd(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

QMap<QString, int> syncVersionsFromJson(const QJsonObject &object)
{
    QMap<QString, int> versions;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const int version = it.value().toInt();
        if (version > 0)
            versions.insert(it.key(), version);
    }
    return versions;
}

QJsonObject authToJson(const LocalSettings &settings)
{
    QJsonObject auth;
    auth.insert(QStringLiteral("token"), settings.authToken);
    auth.insert(QStringLiteral("email"), settings.authEmail);
    auth.insert(QStringLiteral("first_name"), settings.authFirstName);
    auth.insert(QStringLiteral("token_expiration"), settings.authTokenExpiration);
    return auth;
}

void readAuthJson(const QJsonValue &value, LocalSettings &settings)
{
    const QJsonObject auth = value.toObject();
    settings.authToken = auth.value(QStringLiteral("token")).toString();
    settings.authEmail = auth.value(QStringLiteral("email")).toString();
    settings.authFirstName = auth.value(QStringLiteral("first_name")).toString();
    settings.authTokenExpiration = auth.value(QStringLiteral("token_expiration")).toString();
}

qint64 syncLastUnixFromJson(const QJsonValue &value)
{
    const double number = std::trunc(value.toDouble(0.0));
    if (!std::isfinite(number))
        return 0;
    // 2^63 is exactly representable; anything at or beyond it would overflow the conversion.
    constexpr double limit = 9223372036854775808.0;
    if (number >= limit)
        return std::numeric_limits<qint64>::max();
    if (number < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(number);
}

QStringList mistypedUserDataKeys(const QJsonObject &object)
{
    static const QStringList arrays = {QStringLiteral("alerts"), QStringLiteral("alert_history"),
                                       QStringLiteral("portfolio")};
    static const QStringList objects = {QStringLiteral("portfolios"), QStringLiteral("drawings"),
                                        QStringLiteral("shortcuts")};
    QStringList keys;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (it.value().isNull()) // holds nothing that could be lost
            continue;
        if ((arrays.contains(it.key()) && !it.value().isArray()) ||
            (objects.contains(it.key()) && !it.value().isObject()))
            keys << it.key();
    }
    return keys;
}

StoredUserRecords readStoredUserRecords(const QJsonObject &object, const SymbolNormalizer &normalize,
                                        const QString &defaultPortfolioName)
{
    StoredUserRecords records;
    // Months of history are most of a heavy user's file: read beside the other records.
    const QJsonArray history = object.value(QLatin1String("alert_history")).toArray();
    int historyWrongForm = 0;
    const auto readHistory = [&]() {
        records.history = alertHistoryFromJson(history, normalize, &historyWrongForm);
    };
    std::thread historyReader;
    if (history.size() >= 2 * kStoredRecordPartSize)
        historyReader = std::thread(readHistory);
    else
        readHistory();
    int alertsWrongForm = 0;
    records.alerts =
        alertsFromJson(object.value(QLatin1String("alerts")).toArray(), normalize, &alertsWrongForm);
    // The legacy array is folded into the portfolios, but its records are counted under its own key.
    const QJsonArray legacy = object.value(QLatin1String("portfolio")).toArray();
    int legacyWrongForm = 0;
    positionsFromJson(legacy, normalize, &legacyWrongForm);
    int portfoliosWrongForm = 0;
    records.portfolios = portfoliosFromJson(object.value(QLatin1String("portfolios")).toObject(), legacy,
                                            defaultPortfolioName, normalize, &portfoliosWrongForm);
    portfoliosWrongForm -= legacyWrongForm;
    const int drawingsWrongForm = wrongFormDrawings(object.value(QLatin1String("drawings")).toObject());
    if (historyReader.joinable())
        historyReader.join();
    const QHash<QString, int> wrongForm{{QStringLiteral("alerts"), alertsWrongForm},
                                        {QStringLiteral("alert_history"), historyWrongForm},
                                        {QStringLiteral("portfolios"), portfoliosWrongForm},
                                        {QStringLiteral("portfolio"), legacyWrongForm},
                                        {QStringLiteral("drawings"), drawingsWrongForm}};
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (wrongForm.value(it.key()) > 0)
            records.wrongFormKeys << it.key();
    }
    return records;
}

LocalSettingsFileRead readLocalSettingsFile(const QString &path, const QString &languageBefore,
                                            const std::function<SymbolNormalization()> &normalization)
{
    LocalSettingsFileRead read;
    read.path = path;
    read.file = readJsonObjectFile(path, QLatin1String("alert_history"));
    if (!read.file.opened)
        return read;
    if (read.file.leftOut)
        read.laterHistory = std::make_unique<LaterAlertHistory>(read.file.content, *read.file.leftOut);
    read.normalization = normalization();
    if (read.laterHistory)
        read.laterHistory->giveRules(read.normalization);
    read.defaultPortfolioName = defaultPortfolioNameAfter(read.file.object, languageBefore);
    read.records = readStoredUserRecords(read.file.object, read.normalization, read.defaultPortfolioName);
    read.unusableKeys = mistypedUserDataKeys(read.file.object);
    for (const QString &key : std::as_const(read.records.wrongFormKeys)) {
        if (!read.unusableKeys.contains(key))
            read.unusableKeys << key;
    }
    return read;
}

QStringList unusableKeysWithHistory(const LocalSettingsFileRead &read, const AlertHistoryRead &history)
{
    const QString key = QStringLiteral("alert_history");
    // Both lists are in the object's order of keys, which is their sorted order.
    QStringList mistyped = mistypedUserDataKeys(read.file.object);
    QStringList wrongForm = read.records.wrongFormKeys;
    if (!history.readable)
        mistyped << key;
    else if (history.wrongForm)
        wrongForm << key;
    std::sort(mistyped.begin(), mistyped.end());
    std::sort(wrongForm.begin(), wrongForm.end());
    QStringList keys = mistyped;
    for (const QString &wrong : std::as_const(wrongForm)) {
        if (!keys.contains(wrong))
            keys << wrong;
    }
    return keys;
}

double numberSetting(const QJsonValue &value)
{
    const double number = value.toDouble(0.0);
    return std::isfinite(number) ? number : 0.0;
}
