#pragma once

#include "alerts/price_alert.h"
#include "portfolio/portfolio_model.h"
#include "settings/json_file.h"
#include "settings/later_alert_history.h"
#include "settings/local_settings.h"
#include "watchlist/symbol_rules.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Readers and writers of single keys of the local settings file. A reader given a value of the wrong
// type, or a value outside the ones it accepts, keeps what it is given as the current value.

// "pt_BR" or "en", exactly; anything else keeps `current`.
QString acceptedLanguage(const QJsonValue &value, const QString &current);
// "mvx_light" or "coffee_dark", exactly; anything else keeps `current`.
QString acceptedTheme(const QJsonValue &value, const QString &current);
// "line" or "candle", exactly; anything else keeps `current`.
QString acceptedChartMode(const QJsonValue &value, const QString &current);
// One of `timeframes` (the chart's items), compared exactly; anything else keeps `current`.
QString acceptedChartTimeframe(const QJsonValue &value, const QString &current,
                               const QStringList &timeframes);

// The window geometry blob as stored: standard Base64 of the toolkit's bytes, and back from a stored
// string's Latin-1 bytes (empty when the value is no string or decodes to nothing).
QString geometryToText(const QByteArray &geometry);
QByteArray geometryFromText(const QJsonValue &value);

// The hidden columns ascending, joined by "," ("" for none).
QString hiddenColumnsText(const QSet<int> &columns);

// The values above 0 of an array, in order; anything that is not a whole number in int range is
// dropped. And a list of integers as a JSON array of numbers.
QList<int> positiveIntsFromJson(const QJsonArray &array);
QJsonArray intsToJsonArray(const QList<int> &values);

// Sync versions: namespace to last known version. Reading keeps only members whose integer value is
// above 0.
QJsonObject syncVersionsToJson(const QMap<QString, int> &versions);
QMap<QString, int> syncVersionsFromJson(const QJsonObject &object);

// The account session under "auth": "token", "email", "first_name", "token_expiration". Reading sets all
// four fields, "" for each member that is missing (or when "auth" itself is missing).
QJsonObject authToJson(const LocalSettings &settings);
void readAuthJson(const QJsonValue &value, LocalSettings &settings);

// "sync_last_unix": a number truncated toward zero, 0 when missing; a number beyond the 64-bit range is
// held at the nearest end rather than overflowing.
qint64 syncLastUnixFromJson(const QJsonValue &value);

// The members holding the user's own records whose value has a type their readers cannot take: "alerts",
// "alert_history" and the legacy "portfolio" that are not arrays, "portfolios", "drawings" and "shortcuts"
// that are not objects. Read as their neutral value they would be saved back empty. A missing or null
// member is fine. In file order of the keys.
QStringList mistypedUserDataKeys(const QJsonObject &object);

// The user's records of a settings file as the loader takes them, each read once: the alerts, the alert
// history and the portfolios (the legacy "portfolio" array folded in), their symbols through `normalize`,
// and a portfolio made when there is none named `defaultPortfolioName`. `wrongFormKeys` names the members
// ("alerts", "alert_history", "portfolios", the legacy "portfolio", "drawings") in which a record has a
// member in the wrong form, so that the record is left out and the next save would write the file
// without it, in file order. A long history is read beside the rest: `normalize` may be called from
// several threads at once.
struct StoredUserRecords
{
    QList<PriceAlert> alerts;
    QList<AlertHistoryEntry> history;
    PortfolioSet portfolios;
    QStringList wrongFormKeys;
};
StoredUserRecords readStoredUserRecords(const QJsonObject &object, const SymbolNormalizer &normalize,
                                        const QString &defaultPortfolioName);

// What start-up reads of the settings file before applying it: the file, the keys whose records are
// mistyped or in a wrong form (mistypedUserDataKeys first, then the wrong-form keys, each key once), and
// the user's records (readStoredUserRecords, with `normalization` and the default portfolio name the
// file leaves a window in `languageBefore`), with what they were read with. `normalization` is asked for
// only once the file is parsed, so that the caller may still be making it meanwhile. Touches nothing but
// the file, so it may run on a worker thread while the window is built. A file that could not be opened
// gives only `file`. A large file's alert history is left out of all this and read on by `laterHistory`
// (its verdict, "alert_history" unusable or not, comes with it); `file.object` holds it as null.
struct LocalSettingsFileRead
{
    QString path;
    JsonFileRead file;
    QStringList unusableKeys;
    StoredUserRecords records;
    SymbolNormalization normalization;
    QString defaultPortfolioName;
    std::unique_ptr<LaterAlertHistory> laterHistory;
};
LocalSettingsFileRead readLocalSettingsFile(const QString &path, const QString &languageBefore,
                                            const std::function<SymbolNormalization()> &normalization);

// The unusable keys of a file whose history was read apart, with the history's verdict among them where
// reading the whole file would have named it: "alert_history" with the mistyped keys when it is not an
// array (or not JSON at all), with the wrong-form keys when a record of it is in the wrong form.
QStringList unusableKeysWithHistory(const LocalSettingsFileRead &read, const AlertHistoryRead &history);

// A number setting ("book_step", the movers and screener minimums): the number, 0 when missing, not a
// number or not finite.
double numberSetting(const QJsonValue &value);
