/*
 * Builds the account sync's upload from a copy of the window's state, and reads a downloaded
 * "items" object back into what the window can apply. The five keys below name the namespaces in
 * both directions. syncSnapshotItems packs one payload per key, syncUploadBody wraps them with the
 * expected versions, and changedSyncNamespaces compares two copies key by key. readSyncDownload
 * checks each present namespace, reads its payload against the local copy and records whether it
 * differs. Settings and workspace are read before portfolios because the language they leave
 * decides the default portfolio's name.
 */
#include "account/sync_snapshot.h"

#include "account/account_rules.h"
#include "chart/drawing.h"
#include "providers/quote_routing.h"
#include "settings/local_settings_file.h"
#include "shell/text_picker.h"
#include "watchlist/quote_status.h"

#include <QJsonDocument>
#include <QSet>

namespace {
const QString kSettings = QStringLiteral("settings");
const QString kWatchlists = QStringLiteral("watchlists");
const QString kAlerts = QStringLiteral("alerts");
const QString kWorkspace = QStringLiteral("workspace");
const QString kPortfolios = QStringLiteral("portfolios");

// Compares the active name and all three per-portfolio maps. Both the upload's change check and
// the download's unchanged flag rely on it, so a field added to PortfolioSet must be added here
// too.
bool samePortfolios(const PortfolioSet &a, const PortfolioSet &b)
{
    return a.active == b.active && a.positions == b.positions && a.transactions == b.transactions &&
           a.baseCurrency == b.baseCurrency;
}

// The rows a "watchlists" payload makes, as the window's list takes a file's entries: each symbol
// normalised, listed once, refused when the watchlist's rule refuses it; none usable gives the defaults.
SyncDownloadRead::Watchlist watchlistRowsFrom(const QJsonObject &payload,
                                              const SymbolNormalization &normalization,
                                              const QString &brapiToken)
{
    SyncDownloadRead::Watchlist read;
    const auto rowFor = [&brapiToken](const QString &symbol, const QString &provider) {
        return WatchlistRow{symbol, classifySymbol(symbol),
                            providerDisplayNameForTag(
                                provider.isEmpty() ? defaultProviderTag(symbol, brapiToken) : provider)};
    };
    // Holds normalised symbols, so of two entries that normalise to the same symbol only the first
    // becomes a row.
    QSet<QString> present;
    for (const WatchlistFileEntry &entry : watchlistEntriesFromJson(payload)) {
        const QString symbol = normalization(entry.symbol);
        // An empty or repeated symbol is dropped silently; only a refusal by the rule below adds
        // to `refused`.
        if (symbol.isEmpty() || present.contains(symbol))
            continue;
        if (!isAcceptableSymbol(entry.symbol, symbol)) {
            ++read.refused;
            continue;
        }
        present.insert(symbol);
        read.rows.append(rowFor(symbol, entry.provider));
    }
    // The default rows get an empty provider, so rowFor gives each one its default provider tag.
    if (read.rows.isEmpty()) {
        for (const QString &symbol : defaultWatchlistSymbols())
            read.rows.append(rowFor(symbol, QString()));
    }
    return read;
}
} // namespace

QJsonObject watchlistPayload(const QStringList &symbols, const QString &brapiToken)
{
    QList<WatchlistFileEntry> entries;
    entries.reserve(symbols.size());
    // The provider written is always the default for the symbol and token, not one kept per row.
    for (const QString &symbol : symbols)
        entries.append({symbol, assetClassKey(symbol), defaultProviderTag(symbol, brapiToken)});
    return watchlistFileJson(entries);
}

QJsonObject syncSnapshotItems(const SyncedState &state)
{
    return QJsonObject{{kSettings, state.settings},
                       {kWatchlists, watchlistPayload(state.watchlistSymbols, state.brapiToken)},
                       {kAlerts, alertsPayload(state.alerts, state.history)},
                       {kWorkspace, state.workspace},
                       {kPortfolios, portfoliosToJson(state.portfolios)}};
}

QByteArray syncUploadBody(const SyncedState &state, const QJsonObject &expectedVersions)
{
    const QJsonObject body{{QStringLiteral("items"), syncSnapshotItems(state)},
                           {QStringLiteral("expected_versions"), expectedVersions}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QStringList changedSyncNamespaces(const SyncedState &before, const SyncedState &now)
{
    QStringList changed;
    if (before.settings != now.settings)
        changed << kSettings;
    if (before.watchlistSymbols != now.watchlistSymbols)
        changed << kWatchlists;
    // The "alerts" payload carries both the alerts and their history, so a change to either marks
    // the namespace.
    if (before.alerts != now.alerts || before.history != now.history)
        changed << kAlerts;
    if (before.workspace != now.workspace)
        changed << kWorkspace;
    if (!samePortfolios(before.portfolios, now.portfolios))
        changed << kPortfolios;
    return changed;
}

PortfolioSet syncPortfoliosFrom(const QJsonObject &payload, const QString &defaultName,
                                const SymbolNormalization &normalization, int *leftOut)
{
    PortfolioSet set = portfoliosFromJson(payload, QJsonArray(), defaultName, normalization, leftOut);
    // After loading, the active portfolio is made valid. A missing name becomes `defaultName`, and
    // any of the three maps lacking it gets an empty entry, or "BRL" for the base currency.
    // Entries already present are kept.
    if (set.active.isEmpty())
        set.active = defaultName;
    if (!set.positions.contains(set.active))
        set.positions.insert(set.active, {});
    if (!set.transactions.contains(set.active))
        set.transactions.insert(set.active, {});
    if (!set.baseCurrency.contains(set.active))
        set.baseCurrency.insert(set.active, QStringLiteral("BRL"));
    return set;
}

SyncDownloadRead readSyncDownload(const QJsonObject &items, const SyncedState &local,
                                  const SymbolNormalization &normalization, const QString &languageBefore)
{
    SyncDownloadRead read;
    read.items = items;
    read.normalization = normalization;
    const auto payloadOf = [&items](const QString &name) {
        return items.value(name).toObject().value(QLatin1String("payload"));
    };
    // An absent namespace is skipped without being listed. A present one with a reason is appended
    // to `unusable`, so the list follows this function's order: settings, watchlists, alerts,
    // workspace, portfolios.
    const auto usable = [&](const QString &name) {
        if (!items.contains(name))
            return false;
        if (!unusableSyncItemReason(name, items.value(name)).isEmpty()) {
            read.unusable << name;
            return false;
        }
        return true;
    };
    // The settings payload may replace the language, then the workspace payload may replace it
    // again, so the workspace wins when both carry an accepted one.
    QString language = languageBefore;
    if (usable(kSettings)) {
        read.settings = payloadOf(kSettings).toObject();
        language = acceptedLanguage(read.settings->value(QLatin1String("language")), language);
    }
    if (usable(kWatchlists)) {
        read.watchlist =
            watchlistRowsFrom(payloadOf(kWatchlists).toObject(), normalization, local.brapiToken);
        QStringList symbols;
        for (const WatchlistRow &row : std::as_const(read.watchlist->rows))
            symbols << row.symbol;
        // Order counts: the same symbols in another order leave `unchanged` false.
        read.watchlist->unchanged = symbols == local.watchlistSymbols;
    }
    if (usable(kAlerts)) {
        read.alerts = readAlertsPayload(payloadOf(kAlerts), normalization);
        // A payload that passes the generic check but cannot be read as alerts is still listed as
        // unusable.
        if (!read.alerts)
            read.unusable << kAlerts;
        else
            read.alertsUnchanged =
                read.alerts->alerts == local.alerts && read.alerts->history == local.history;
    }
    if (usable(kWorkspace)) {
        read.workspace = payloadOf(kWorkspace).toObject();
        read.workspaceLeftOut =
            wrongFormDrawings(read.workspace->value(QLatin1String("drawings")).toObject());
        read.workspaceUnchanged = *read.workspace == local.workspace;
        language = acceptedLanguage(read.workspace->value(QLatin1String("language")), language);
    }
    // Set even when no portfolios arrive, so the window can name a default portfolio with the
    // language the download leaves.
    read.defaultPortfolioName = defaultPortfolioName(isPortugueseLanguage(language));
    if (usable(kPortfolios)) {
        // As with alerts, a payload can pass the generic check yet be refused here, and it is then
        // listed as unusable.
        if (!isApplicablePortfoliosPayload(payloadOf(kPortfolios))) {
            read.unusable << kPortfolios;
        } else {
            // Entries the loader leaves out are counted into portfoliosLeftOut through the
            // pointer.
            read.portfolios = syncPortfoliosFrom(payloadOf(kPortfolios).toObject(), read.defaultPortfolioName,
                                                 normalization, &read.portfoliosLeftOut);
            read.portfoliosUnchanged = samePortfolios(*read.portfolios, local.portfolios);
        }
    }
    return read;
}
