#pragma once

#include "alerts/price_alert.h"
#include "portfolio/portfolio_model.h"
#include "watchlist/symbol_rules.h"
#include "watchlist/watchlist_file.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What an account sync carries of the window, copied as it is at one moment. The records that grow with
// months of use are Qt's shared containers, so the copy costs the GUI thread a reference count; the
// payloads are built from it, and a download read against it, on a worker.
struct SyncedState
{
    QJsonObject settings;         // the "settings" payload (six small values)
    QStringList watchlistSymbols; // the rows' symbols in the order shown
    QString brapiToken;           // names each row's default provider in the "watchlists" payload
    QList<PriceAlert> alerts;
    QList<AlertHistoryEntry> history;
    QJsonObject workspace; // the "workspace" payload
    PortfolioSet portfolios;
};

// The "watchlists" payload of a list of symbols: each with its asset class and default provider.
QJsonObject watchlistPayload(const QStringList &symbols, const QString &brapiToken);

// The items of an upload: the five namespaces with their payloads.
QJsonObject syncSnapshotItems(const SyncedState &state);

// The upload's whole body, {"items", "expected_versions"}, serialised compactly as the request sends it.
QByteArray syncUploadBody(const SyncedState &state, const QJsonObject &expectedVersions);

// The namespaces whose synced content differs between two copies, in upload order. Records that were
// not touched still share their data with the older copy, so an unchanged namespace is told at once.
QStringList changedSyncNamespaces(const SyncedState &before, const SyncedState &now);

// A pulled "items" object read into what the window takes, namespace by namespace, against the local
// state it would replace (`local`), with the symbol rules `normalization`. Touches nothing but its
// arguments, so it runs on a worker while the window keeps painting.
struct SyncDownloadRead
{
    QJsonObject items;
    QStringList unusable; // present known namespaces that cannot be applied, in apply order

    std::optional<QJsonObject> settings;

    struct Watchlist
    {
        QList<WatchlistRow> rows; // the rows the list is made of (the default symbols when none is usable)
        int refused = 0;          // entries refused by the watchlist's rule
        bool unchanged = false;   // the same symbols in the same order as the local list
    };
    std::optional<Watchlist> watchlist;

    std::optional<AlertsPayload> alerts;
    bool alertsUnchanged = false;

    std::optional<QJsonObject> workspace;
    int workspaceLeftOut = 0; // drawings in the wrong form
    bool workspaceUnchanged = false;

    std::optional<PortfolioSet> portfolios; // with the default portfolio made valid
    int portfoliosLeftOut = 0;
    bool portfoliosUnchanged = false;

    // What the records were read with: read again when the window's differ by the time they are taken.
    SymbolNormalization normalization;
    QString defaultPortfolioName;
};

// `languageBefore`: the window's language before the download; the default portfolio is named in the
// language the download's settings and workspace leave the window in.
SyncDownloadRead readSyncDownload(const QJsonObject &items, const SyncedState &local,
                                  const SymbolNormalization &normalization, const QString &languageBefore);

// The portfolios of a "portfolios" payload as the window keeps them: the active one made valid (its
// entries in all three maps), as the sync's apply step does after loading them.
PortfolioSet syncPortfoliosFrom(const QJsonObject &payload, const QString &defaultName,
                                const SymbolNormalization &normalization, int *leftOut);
