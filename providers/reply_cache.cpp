/*
 * Keeps provider reply bodies in files and reads them back while they are still fresh. A symbol
 * maps to a file name, a body is written atomically, and a later read returns the bytes only when
 * the file's modification time is within the allowed age. A body read back can then be parsed into
 * a cached quote from its "Global Quote" object.
 */
#include "providers/reply_cache.h"

#include "settings/atomic_file.h"

#include "providers/json_readers.h"
#include "providers/reply_check.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <limits>

QString alphaVantageCacheFileName(const QString &symbol)
{
    // Lowercase letters are not in the kept set, so they become "_" too; for example "BRK/B" gives
    // "BRK_B.json" and "PETR4.SA" gives "PETR4.SA.json".
    static const QRegularExpression unsafe(QStringLiteral("[^A-Z0-9_.-]"));
    QString name = symbol;
    name.replace(unsafe, QStringLiteral("_"));
    return name + QStringLiteral(".json");
}

bool writeReplyCacheFile(const QString &path, const QByteArray &body)
{
    return writeFileAtomically(path, body, false);
}

std::optional<QByteArray> readFreshReplyCacheFile(const QString &path, const QDateTime &now,
                                                  int maxAgeSeconds)
{
    const QFileInfo info(path);
    // Freshness is judged from the file's modification time before it is opened; a missing path or
    // a directory gives nothing.
    if (!info.isFile() || !isWithinSeconds(info.lastModified(), now, maxAgeSeconds))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<CachedAlphaVantageQuote> readAlphaVantageCachedQuote(const QByteArray &body)
{
    // A body that is not a JSON object, or has no "Global Quote" object, leaves `global` empty,
    // and the price check below then rejects it.
    const QJsonObject global =
        QJsonDocument::fromJson(body).object().value(QLatin1String("Global Quote")).toObject();
    const auto field = [&global](const char *key) {
        return decimalFromJsonText(global.value(QLatin1String(key)));
    };
    CachedAlphaVantageQuote quote;
    quote.open = field("02. open");
    quote.high = field("03. high");
    quote.low = field("04. low");
    quote.price = field("05. price");
    quote.volume = field("06. volume");
    const QJsonValue volume = global.value(QLatin1String("06. volume"));
    // Volume counts as sent only when it is a string without "%" that holds a number.
    quote.volumeSent =
        volume.isString() && !volume.toString().contains(QLatin1Char('%')) && jsonHoldsNumber(volume);
    quote.tradingDay = marketDayFromJson(global.value(QLatin1String("07. latest trading day")));
    // Written as a negated comparison so that a NaN price is rejected along with zero and negative
    // ones.
    if (!(quote.price > 0.0))
        return std::nullopt;

    QString change = global.value(QLatin1String("10. change percent")).toString();
    change.remove(QLatin1Char('%'));
    bool ok = false;
    const double value = change.toDouble(&ok);
    // For example "1.2345%" gives 1.2345; text that does not parse, or parses to infinity, is
    // stored as NaN rather than 0.
    quote.changePercent = ok && std::isfinite(value) ? value : std::numeric_limits<double>::quiet_NaN();
    return quote;
}
