#pragma once

#include "tests/support/temp_home.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

// A heavy user's watchlist: `count` US symbols, with the well-known `listed` among them far down the
// list, written where the window reads its watchlist. Returns the symbols in their order.
inline QStringList writeLongWatchlist(const TempHome &home, int count, const QString &listed, int listedAt)
{
    QStringList symbols;
    QJsonArray entries;
    for (int index = 0; index < count; ++index) {
        // "WLAA", "WLAB", ...: letters only, as US tickers are, and none a real symbol the universe holds.
        const QString symbol =
            index == listedAt
                ? listed
                : QStringLiteral("WL%1%2").arg(QChar(u'A' + index / 26 % 26)).arg(QChar(u'A' + index % 26));
        symbols << symbol;
        entries.append(QJsonObject{{"symbol", symbol}, {"provider", "yahoo"}});
    }
    home.writeFile(
        QDir(home.path()).relativeFilePath(home.appConfigDir() + QStringLiteral("/watchlists/default.json")),
        QJsonDocument(QJsonObject{{"name", "Default"}, {"symbols", entries}}).toJson());
    return symbols;
}
