/*
 * Converts watchlist entries to and from the file's JSON object, and supplies the symbols that a
 * new watchlist starts with.
 */
#include "watchlist/watchlist_file.h"

#include "settings/stored_record.h"

#include <QJsonArray>

// asset_class is written for each entry even though reading leaves it empty.
QJsonObject watchlistFileJson(const QList<WatchlistFileEntry> &entries)
{
    QJsonArray symbols;
    for (const WatchlistFileEntry &entry : entries) {
        QJsonObject item;
        item.insert(QStringLiteral("symbol"), entry.symbol);
        item.insert(QStringLiteral("asset_class"), entry.assetClass);
        item.insert(QStringLiteral("provider"), entry.provider);
        symbols.append(item);
    }
    QJsonObject object;
    object.insert(QStringLiteral("name"), QStringLiteral("Default"));
    object.insert(QStringLiteral("symbols"), symbols);
    return object;
}

QList<WatchlistFileEntry> watchlistEntriesFromJson(const QJsonObject &object, int *wrongForm)
{
    QList<WatchlistFileEntry> entries;
    const QJsonArray symbols = object.value(QStringLiteral("symbols")).toArray();
    for (const QJsonValue &value : symbols) {
        // Each element is read through StoredRecord whether or not it is an object.
        StoredRecord record(value);
        WatchlistFileEntry entry;
        entry.symbol = record.text(QLatin1String("symbol"));
        entry.provider = record.text(QLatin1String("provider"));
        if (record.inWrongForm()) {
            if (wrongForm)
                ++*wrongForm;
            // A malformed element still yields one entry, so the count stays aligned. Three
            // elements whose second "symbol" is 42 give three entries with the middle one empty,
            // and wrongForm grows by one.
            entry = WatchlistFileEntry();
        }
        entries.append(entry);
    }
    return entries;
}

// Seven symbols in table order, one or more from each market form.
QStringList defaultWatchlistSymbols()
{
    return {QStringLiteral("PETR4.SA"), QStringLiteral("VALE3.SA"), QStringLiteral("AAPL"),
            QStringLiteral("NVDA"),     QStringLiteral("BTCUSDT"),  QStringLiteral("ETHUSDT"),
            QStringLiteral("BRL=X")};
}
