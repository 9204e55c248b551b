#pragma once

// A heavy user's files, generated: months of alert history, hundreds of armed alerts, a long watchlist,
// portfolios with thousands of transactions and hundreds of chart drawings, written through the
// program's own writers into a configuration folder. Shared by the tests and the benchmarks, so that
// both meet the window with the same data. Header only: a benchmark links no test library.

#include "alerts/price_alert.h"
#include "chart/drawing.h"
#include "portfolio/portfolio_model.h"
#include "watchlist/watchlist_file.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>

struct HeavyProfileSize
{
    int symbols = 300;
    int alerts = 500;
    int history = 20000;
    int portfolios = 5;
    int transactions = 2000; // across all portfolios
    int drawings = 300;
    int coins = 0; // the last `coins` rows of the watchlist are crypto pairs (quoted by the ticker stream)
};

// Six months of a heavy user's use: twice the months of data, with a fifth of the list in coins.
inline HeavyProfileSize monthsOfUseProfileSize()
{
    HeavyProfileSize size;
    size.symbols = 600;
    size.alerts = 1000;
    size.history = 40000;
    size.portfolios = 10;
    size.transactions = 5000;
    size.drawings = 600;
    size.coins = 120;
    return size;
}

inline QString heavyProfileSymbol(int i)
{
    // US tickers of letters only, so every one classifies as a US equity whatever its number.
    QString symbol;
    int n = i;
    for (int k = 0; k < 4; ++k) {
        symbol.prepend(QChar(u'A' + n % 26));
        n /= 26;
    }
    return symbol;
}

// The history's events in the order a repeating alert's life writes them, with their status words.
inline AlertHistoryEntry heavyProfileHistoryEntry(int i)
{
    static const char *const kEvents[][2] = {
        {"Armed", "Active / Repeat"}, {"Triggered", "Hit"}, {"Rearmed", "Active"}, {"Removed", "Inactive"}};
    AlertHistoryEntry entry;
    // One event every ten minutes from the start of the year: 20,000 of them span about four months.
    const qint64 seconds = qint64(i) * 600;
    const int day = int(seconds / 86400);
    entry.timestamp = QStringLiteral("2026-%1-%2 %3:%4:%5")
                          .arg(1 + day / 28, 2, 10, QLatin1Char('0'))
                          .arg(1 + day % 28, 2, 10, QLatin1Char('0'))
                          .arg(int(seconds % 86400 / 3600), 2, 10, QLatin1Char('0'))
                          .arg(int(seconds % 3600 / 60), 2, 10, QLatin1Char('0'))
                          .arg(int(seconds % 60), 2, 10, QLatin1Char('0'));
    const auto &kind = kEvents[i % 4];
    entry.event = QString::fromLatin1(kind[0]);
    entry.status = QString::fromLatin1(kind[1]);
    entry.symbol = heavyProfileSymbol(i % 300);
    entry.target = 10.0 + (i % 997) * 0.25;
    entry.condition = alertConditionText(i % 2 == 0, entry.target);
    entry.price = i % 4 == 1 ? entry.target + 0.5 : 0.0;
    return entry;
}

inline QJsonObject heavyLocalSettings(const HeavyProfileSize &size = {})
{
    QList<PriceAlert> alerts;
    for (int i = 0; i < size.alerts; ++i) {
        PriceAlert alert;
        alert.symbol = heavyProfileSymbol(i % size.symbols);
        alert.target = 1000.0 + i; // far above any price a test or benchmark quotes
        alert.above = true;
        alert.repeating = i % 3 == 0;
        alerts.append(alert);
    }
    QList<AlertHistoryEntry> history;
    history.reserve(size.history);
    for (int i = 0; i < size.history; ++i)
        history.append(heavyProfileHistoryEntry(i));

    PortfolioSet portfolios;
    for (int p = 0; p < size.portfolios; ++p) {
        const QString name = QStringLiteral("Portfolio %1").arg(p + 1);
        QList<PortfolioPosition> positions;
        for (int i = 0; i < 20; ++i)
            positions.append({heavyProfileSymbol(p * 20 + i), 10.0 + i, 20.0 + i});
        QList<PortfolioTransaction> transactions;
        for (int i = p; i < size.transactions; i += size.portfolios) {
            PortfolioTransaction transaction;
            transaction.timestamp = QStringLiteral("2026-%1-%2T10:00:00")
                                        .arg(1 + i / 250 % 12, 2, 10, QLatin1Char('0'))
                                        .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
            transaction.type = i % 2 ? QStringLiteral("dividend") : QStringLiteral("cash");
            transaction.symbol = i % 2 ? heavyProfileSymbol(p * 20 + i % 20) : QString();
            transaction.amount = 100.0 + i;
            transaction.currency = QStringLiteral("USD");
            transaction.note = QStringLiteral("generated %1").arg(i);
            transactions.append(transaction);
        }
        portfolios.positions.insert(name, positions);
        portfolios.transactions.insert(name, transactions);
        portfolios.baseCurrency.insert(name, QStringLiteral("USD"));
    }
    portfolios.active = QStringLiteral("Portfolio 1");

    QJsonObject drawings;
    const int perSymbol = 10;
    for (int start = 0; start < size.drawings; start += perSymbol) {
        DrawingList list;
        for (int i = start; i < std::min(size.drawings, start + perSymbol); ++i) {
            Drawing drawing;
            drawing.type = i % 3;
            drawing.price1 = 100.0 + i;
            drawing.price2 = 110.0 + i;
            drawing.index1 = i % 50;
            drawing.index2 = i % 50 + 10;
            drawing.label = QStringLiteral("level %1").arg(i);
            list.append(drawing);
        }
        drawings.insert(heavyProfileSymbol(start / perSymbol) + QStringLiteral("|1m"), drawingsToJson(list));
    }

    return QJsonObject{{QStringLiteral("alerts"), alertsToJson(alerts)},
                       {QStringLiteral("alert_history"), alertHistoryToJson(history)},
                       {QStringLiteral("portfolios"), portfoliosToJson(portfolios)},
                       {QStringLiteral("drawings"), drawings}};
}

// A coin of the profile: a pair on USDT, so the symbol rules take it for crypto.
inline QString heavyProfileCoin(int i)
{
    return heavyProfileSymbol(i) + QStringLiteral("USDT");
}

inline QByteArray heavyWatchlistFile(const HeavyProfileSize &size = {})
{
    QList<WatchlistFileEntry> entries;
    const int equities = size.symbols - std::clamp(size.coins, 0, size.symbols);
    for (int i = 0; i < equities; ++i)
        entries.append({heavyProfileSymbol(i), QStringLiteral("equity_us"), QStringLiteral("yahoo")});
    for (int i = equities; i < size.symbols; ++i)
        entries.append({heavyProfileCoin(i), QStringLiteral("crypto"), QStringLiteral("binance")});
    return QJsonDocument(watchlistFileJson(entries)).toJson();
}

// Writes "local.json" and the watchlist into `configDir` (the program's configuration folder, made
// when missing); false when a file could not be written.
inline bool writeHeavyProfile(const QString &configDir, const HeavyProfileSize &size = {})
{
    if (!QDir().mkpath(configDir + QStringLiteral("/watchlists")))
        return false;
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    };
    return write(configDir + QStringLiteral("/local.json"),
                 QJsonDocument(heavyLocalSettings(size)).toJson()) &&
           write(configDir + QStringLiteral("/watchlists/default.json"), heavyWatchlistFile(size));
}
