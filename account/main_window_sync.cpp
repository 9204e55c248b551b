#include "account/account_busy.h"
#include "account/account_rules.h"
#include "account/sync_snapshot.h"
#include "chart/drawing.h"
#include "shell/main_window.h"
#include "watchlist/quote_columns.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QPromise>
#include <QSet>
#include <QTableWidget>
#include <QThreadPool>

#include <memory>
#include <tuple>
#include <type_traits>

namespace {
QString detailOrText(const QString &code, const QString &text)
{
    return code.isEmpty() ? text.left(80) : code;
}

// Frees what a sync leaves behind (a parsed pull of megabytes, the records a download replaced: tens of
// thousands of small blocks) on a worker, so that freeing them does not hold up the window. The caller
// hands over its last references.
template <typename... Doomed> void letGoOffGuiThread(Doomed &&...doomed)
{
    QThreadPool::globalInstance()->start([held = std::make_shared<std::tuple<std::decay_t<Doomed>...>>(
                                              std::forward<Doomed>(doomed)...)]() mutable { held.reset(); });
}

// Hands the pulled reply to letGoOffGuiThread whichever way the sync ends.
struct PulledReply
{
    QJsonObject reply;
    QJsonObject items;
    ~PulledReply() { letGoOffGuiThread(std::move(reply), std::move(items)); }
};
} // namespace

void MainWindow::pullAccountSync()
{
    if (accountOperationRefused())
        return;
    if (settings.authToken.trimmed().isEmpty()) {
        showAccountMessage(QMessageBox::Warning,
                           localizedText(QStringLiteral("Log in before syncing account data."),
                                         QStringLiteral("Entre antes de sincronizar dados da conta.")));
        showLoginDialog();
        return;
    }
    int status = 0;
    QString errorText;
    PulledReply pulled;
    pulled.reply = sendAccountRequest(syncEndpointUrl(QStringLiteral("pull.php")), "GET", QJsonObject(),
                                      settings.authToken, &status, &errorText);
    const QJsonObject &reply = pulled.reply;
    if (reply.value(QLatin1String("ok")) != QJsonValue(true)) {
        const QString code = redactedText(reply.value(QLatin1String("error")).toString());
        const QString message = syncPullErrorText(code, redactedText(errorText), isPortuguese());
        appendEventLog(localizedText(QStringLiteral("Account sync failed: HTTP %1 %2"),
                                     QStringLiteral("Falha no sync da conta: HTTP %1 %2"))
                           .arg(QString::number(status), detailOrText(code, message)));
        setSyncStatus(QStringLiteral("failed"));
        saveLocalSettings();
        showAccountMessage(QMessageBox::Warning, message);
        return;
    }
    pulled.items = reply.value(QLatin1String("items")).toObject();
    const QJsonObject &items = pulled.items;
    if (items.isEmpty()) {
        const std::optional<QByteArray> body =
            buildSyncUploadBody(buildExpectedVersions(syncNamespaces(), true));
        if (body && pushSyncUpload(*body)) {
            appendEventLog(localizedText(QStringLiteral("Initial account sync uploaded"),
                                         QStringLiteral("Sync inicial da conta enviado")));
            showAccountMessage(
                QMessageBox::Information,
                localizedText(QStringLiteral("Initial local state was uploaded to your Murvex account."),
                              QStringLiteral("O estado local inicial foi enviado para sua conta Murvex.")));
        }
        return;
    }
    const QStringList newer = namespacesWithNewerVersion(items);
    QJsonObject expected;
    if (!newer.isEmpty()) {
        if (closeAfterAccountWait)
            return;
        const QString text =
            localizedText(
                QStringLiteral(
                    "Remote account data is newer for: %1.\n\nDownload it and replace local state? "
                    "Choose No to keep local state and upload it."),
                QString::fromUtf8("Os dados remotos da conta são mais novos em: %1.\n\nBaixar e substituir o "
                                  "estado local? Escolha Não para manter o local e enviar ao servidor."))
                .arg(redactedText(newer.join(QStringLiteral(", "))));
        QMessageBox question(QMessageBox::Question, appTitle(), text,
                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
        question.setDefaultButton(QMessageBox::Yes);
        question.setEscapeButton(QMessageBox::Cancel);
        question.setTextFormat(Qt::PlainText);
        const int answer = question.exec();
        if (answer == QMessageBox::Yes) {
            QStringList kept;
            const std::optional<bool> applied = downloadAccountSyncItems(items, &kept);
            if (!applied)
                return;
            saveLocalSettings();
            saveWatchlist();
            const QString keptText =
                kept.isEmpty()
                    ? QString()
                    : localizedText(QStringLiteral("Your changes made while the download was read were kept: "
                                                   "%1. Run Sync Now again to choose for them."),
                                    QString::fromUtf8("Suas alterações feitas enquanto o download era lido "
                                                      "foram mantidas: %1. Rode Sincronizar agora "
                                                      "novamente para escolher."))
                          .arg(kept.join(QStringLiteral(", ")));
            if (*applied) {
                appendEventLog(localizedText(QStringLiteral("Remote account state downloaded"),
                                             QStringLiteral("Estado remoto da conta baixado")));
                const QString done =
                    localizedText(QStringLiteral("Remote account state was applied locally."),
                                  QStringLiteral("O estado remoto da conta foi aplicado localmente."));
                showAccountMessage(QMessageBox::Information,
                                   keptText.isEmpty() ? done : done + QStringLiteral("\n\n") + keptText);
            } else if (!kept.isEmpty()) {
                showAccountMessage(QMessageBox::Information, keptText);
            } else {
                appendEventLog(
                    localizedText(QStringLiteral("Remote account state held nothing usable"),
                                  QString::fromUtf8("O estado remoto da conta não tinha nada utilizável")));
                showAccountMessage(
                    QMessageBox::Information,
                    localizedText(
                        QStringLiteral(
                            "Nothing usable was pulled from your Murvex account; local state was kept."),
                        QString::fromUtf8(
                            "Nada utilizável foi baixado da sua conta Murvex; o estado local foi mantido.")));
            }
            return;
        }
        if (answer != QMessageBox::No)
            return;
        // Keeping the local state means overwriting what the pull showed, so the upload expects
        // exactly those versions; a write by someone else in between still meets the service's check.
        expected = pulledVersions(items);
    } else {
        recordSyncVersions(items);
        expected = buildExpectedVersions(items.keys(), false);
    }
    const std::optional<QByteArray> body = buildSyncUploadBody(expected);
    if (body && pushSyncUpload(*body)) {
        // The upload answers only for what it carried; the pulled namespaces it cannot carry are settled
        // too, or keeping the local state would be asked about again on every sync.
        const QJsonObject unknown = unknownNamespaceItems(items);
        if (!unknown.isEmpty()) {
            recordSyncVersions(unknown);
            saveLocalSettings();
        }
        appendEventLog(localizedText(QStringLiteral("Account state synced"),
                                     QStringLiteral("Estado da conta sincronizado")));
        showAccountMessage(
            QMessageBox::Information,
            localizedText(QStringLiteral("Local state was synced to your Murvex account."),
                          QStringLiteral("O estado local foi sincronizado com sua conta Murvex.")));
    }
}

bool MainWindow::pushAccountSync(const QJsonObject &items, const QJsonObject &expectedVersions)
{
    int status = 0;
    QString errorText;
    const QJsonObject body{{QStringLiteral("items"), items},
                           {QStringLiteral("expected_versions"), expectedVersions}};
    const QJsonObject reply = sendAccountRequest(syncEndpointUrl(QStringLiteral("push.php")), "POST", body,
                                                 settings.authToken, &status, &errorText);
    return finishSyncPush(reply, status, errorText);
}

bool MainWindow::pushSyncUpload(const QByteArray &body)
{
    int status = 0;
    QString errorText;
    AccountRequest request{syncEndpointUrl(QStringLiteral("push.php")), "POST", QJsonObject(),
                           settings.authToken};
    request.rawBody = body;
    const QJsonObject reply = exchangeWithAccountService(request, &status, &errorText);
    return finishSyncPush(reply, status, errorText);
}

bool MainWindow::finishSyncPush(const QJsonObject &reply, int status, const QString &errorText)
{
    if (reply.value(QLatin1String("ok")) == QJsonValue(true)) {
        recordSyncVersions(reply.value(QLatin1String("items")).toObject());
        setSyncStatus(QStringLiteral("uploaded"));
        saveLocalSettings();
        return true;
    }
    const QString code = redactedText(reply.value(QLatin1String("error")).toString());
    const QString message =
        code == QLatin1String("version_conflict")
            ? localizedText(
                  QStringLiteral("Remote account data changed before upload. Run Sync Now again and choose "
                                 "whether to download or overwrite."),
                  QString::fromUtf8("Os dados remotos mudaram antes do envio. Rode Sincronizar agora "
                                    "novamente e escolha baixar ou sobrescrever."))
            : localizedText(QStringLiteral("Could not upload account sync data."),
                            QString::fromUtf8("Não foi possível enviar os dados de sync da conta."));
    appendEventLog(localizedText(QStringLiteral("Account sync upload failed: HTTP %1 %2"),
                                 QStringLiteral("Envio do sync da conta falhou: HTTP %1 %2"))
                       .arg(QString::number(status), detailOrText(code, redactedText(errorText))));
    setSyncStatus(QStringLiteral("failed"));
    saveLocalSettings();
    showAccountMessage(QMessageBox::Warning, message);
    return false;
}

QJsonObject MainWindow::buildSyncSnapshot()
{
    return syncSnapshotItems(syncedStateNow());
}

QStringList MainWindow::watchlistSymbols() const
{
    QStringList symbols;
    if (!quoteTable)
        return symbols;
    symbols.reserve(quoteTable->rowCount());
    // Row order is the order the user sees: a sorted table has its rows physically in sort order.
    for (int row = 0; row < quoteTable->rowCount(); ++row) {
        if (const QTableWidgetItem *item = quoteTable->item(row, QuoteColumnSymbol))
            symbols << item->text();
    }
    return symbols;
}

SyncedState MainWindow::syncedStateNow()
{
    takeInAlertHistory();
    SyncedState state;
    state.settings = buildSyncSettingsPayload();
    state.watchlistSymbols = watchlistSymbols();
    state.brapiToken = settings.brapiToken;
    state.alerts = alerts;
    state.history = alertHistory;
    state.workspace = buildWorkspaceJson();
    state.portfolios =
        PortfolioSet{portfolioPositions, portfolioTransactions, portfolioBaseCurrency, activePortfolio};
    return state;
}

bool MainWindow::awaitSyncWork(const QString &stage, std::function<void()> work)
{
    AccountBusyScope busy(this);
    if (closeAfterAccountWait)
        return false;
    const auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, stage, probe = beforeSyncWork, work = std::move(work)]() {
        if (probe)
            probe(stage);
        work();
        promise->finish();
    });
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished()) {
        accountWaitLoop = &loop;
        loop.exec(QEventLoop::AllEvents);
        accountWaitLoop = nullptr;
    }
    return future.isFinished() && !closeAfterAccountWait;
}

std::optional<QByteArray> MainWindow::buildSyncUploadBody(const QJsonObject &expectedVersions)
{
    // The upload carries the state of the moment it was asked for; what the user does while its body is
    // built goes with the next sync.
    const auto body = std::make_shared<QByteArray>();
    if (!awaitSyncWork(QStringLiteral("upload"), [state = syncedStateNow(), expectedVersions, body]() {
            *body = syncUploadBody(state, expectedVersions);
        }))
        return std::nullopt;
    return *body;
}

QJsonObject MainWindow::buildSyncSettingsPayload() const
{
    return QJsonObject{{QStringLiteral("language"), settings.language},
                       {QStringLiteral("theme"), settings.theme},
                       {QStringLiteral("hidden_columns"), hiddenColumnsText()},
                       {QStringLiteral("shortcuts"), shortcutsToJson()},
                       {QStringLiteral("chart_mode"), settings.chartMode},
                       {QStringLiteral("chart_timeframe"), settings.chartTimeframe}};
}

QJsonObject MainWindow::syncItemPayload(const QJsonObject &items, const QString &name) const
{
    return items.value(name).toObject().value(QLatin1String("payload")).toObject();
}

bool MainWindow::applyAccountSyncItems(const QJsonObject &items)
{
    SyncDownloadRead read =
        readSyncDownload(items, syncedStateNow(), symbolNormalization(), settings.language);
    return applySyncDownload(read, std::nullopt, nullptr);
}

std::optional<bool> MainWindow::downloadAccountSyncItems(const QJsonObject &items, QStringList *kept)
{
    auto read = std::make_shared<SyncDownloadRead>();
    SyncedState before = syncedStateNow();
    if (!awaitSyncWork(QStringLiteral("download"),
                       [items, local = before, rules = symbolNormalization(), language = settings.language,
                        read]() { *read = readSyncDownload(items, local, rules, language); }))
        return std::nullopt;
    const bool applied = applySyncDownload(*read, before, kept);
    // `before` holds the last references to the records the download replaced.
    letGoOffGuiThread(std::move(before), std::move(read));
    return applied;
}

bool MainWindow::applySyncDownload(SyncDownloadRead &read, const std::optional<SyncedState> &before,
                                   QStringList *kept)
{
    const QJsonObject items = read.items;
    // Records read by other symbol rules than the window's now are read again (the exchange's coin list
    // may have come meanwhile).
    if (read.normalization != symbolNormalization())
        read = readSyncDownload(items, before ? *before : syncedStateNow(), symbolNormalization(),
                                settings.language);
    // While a download is applied the window is busy with the account, as it is while the download is
    // read: a close waits for the end, and no other account operation starts.
    AccountBusyScope busy(this);
    // A change made while the download was read is newer than the download: it is never replaced. The
    // settings and the workspace share keys, so theirs are told before either is applied; the others are
    // told again just before each is applied, since the window has had turns in between (a quote may
    // have hit an alert).
    const QStringList changedFirst =
        before ? changedSyncNamespaces(*before, syncedStateNow()) : QStringList();
    const auto changedNow = [&](const QString &name) {
        if (!before)
            return false;
        if (name == QLatin1String("settings") || name == QLatin1String("workspace"))
            return changedFirst.contains(name);
        return changedSyncNamespaces(*before, syncedStateNow()).contains(name);
    };
    // Between namespaces the window paints and its timers run, so that the stall is the longest of them
    // rather than their sum; what the user types or clicks waits for the end.
    const auto yieldToWindow = [&before]() {
        if (before)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    QJsonObject applied;
    const auto take = [&](const QString &name) {
        if (!items.contains(name))
            return false;
        if (read.unusable.contains(name)) {
            reportSkippedNamespace(name);
            return false;
        }
        if (changedNow(name)) {
            if (kept)
                *kept << name;
            appendEventLog(
                localizedText(QStringLiteral("Account sync kept the local \"%1\": it changed while the "
                                             "download was read"),
                              QString::fromUtf8("Sync da conta manteve \"%1\" local: mudou enquanto o "
                                                "download era lido"))
                    .arg(name));
            return false;
        }
        applied.insert(name, items.value(name));
        return true;
    };
    if (take(QStringLiteral("settings")))
        applySyncSettingsPayload(*read.settings);
    yieldToWindow();
    if (take(QStringLiteral("watchlists"))) {
        if (read.watchlist->refused > 0)
            logRefusedWatchlistEntries(read.watchlist->refused);
        if (!read.watchlist->unchanged)
            applySyncWatchlistRows(read.watchlist->rows);
    }
    yieldToWindow();
    if (take(QStringLiteral("alerts"))) {
        if (!read.alertsUnchanged) {
            takeInAlertHistory();
            alerts = std::move(read.alerts->alerts);
            alertHistory = std::move(read.alerts->history);
            refreshAlertHistoryTable();
        }
        reportLeftOutSyncRecords(QStringLiteral("alerts"), read.alerts->leftOut);
    }
    yieldToWindow();
    if (take(QStringLiteral("workspace"))) {
        if (!read.workspaceUnchanged)
            applyWorkspaceSnapshot(*read.workspace);
        // The drawings are read when their chart is shown, and the next save writes what was read.
        reportLeftOutSyncRecords(QStringLiteral("workspace"), read.workspaceLeftOut);
    }
    yieldToWindow();
    if (take(QStringLiteral("portfolios"))) {
        // The portfolio made when there is none is named in the language the window is in by now.
        const QString defaultName = defaultPortfolioName(isPortuguese());
        if (read.defaultPortfolioName != defaultName) {
            read.portfoliosLeftOut = 0;
            read.portfolios = syncPortfoliosFrom(syncItemPayload(items, QStringLiteral("portfolios")),
                                                 defaultName, read.normalization, &read.portfoliosLeftOut);
            read.portfoliosUnchanged = false;
        }
        reportLeftOutSyncRecords(QStringLiteral("portfolios"), read.portfoliosLeftOut);
        if (!read.portfoliosUnchanged)
            takePortfolios(std::move(*read.portfolios));
    }
    // A skipped namespace keeps its old version, so the next sync asks about it again; one this build
    // does not know can never be applied, so asking again would change nothing.
    recordSyncVersions(applied);
    recordSyncVersions(unknownNamespaceItems(items));
    setSyncStatus(QStringLiteral("downloaded"));
    return !applied.isEmpty();
}

void MainWindow::applySyncWatchlistRows(const QList<WatchlistRow> &rows)
{
    if (!quoteTable)
        return;
    const QStringList before = watchlistSymbols();
    quoteTable->setRowCount(0);
    appendWatchlistRows(rows);
    // The symbols that left stop being fetched; their candles stay, as for the others.
    const QStringList after = watchlistSymbols();
    const QSet<QString> staying(after.cbegin(), after.cend());
    for (const QString &symbol : before) {
        if (!staying.contains(symbol))
            forgetSymbolRequests(symbol);
    }
    saveWatchlist();
    refreshAllQuotes();
}

void MainWindow::reportSkippedNamespace(const QString &name)
{
    appendEventLog(
        localizedText(QStringLiteral("Account sync skipped \"%1\": its data is not usable"),
                      QString::fromUtf8("Sync da conta ignorou \"%1\": os dados não são utilizáveis"))
            .arg(redactedText(name)));
}

void MainWindow::reportLeftOutSyncRecords(const QString &name, int count)
{
    // A download has no file of the user's to keep aside: the console line is all that is left of them.
    if (count <= 0)
        return;
    appendEventLog(
        localizedText(QStringLiteral("Account sync left out %1 record(s) of \"%2\": a value is in "
                                     "the wrong form"),
                      QString::fromUtf8("Sync da conta deixou de fora %1 registro(s) de \"%2\": um "
                                        "valor está no formato errado"))
            .arg(count)
            .arg(redactedText(name)));
}

void MainWindow::recordSyncVersions(const QJsonObject &items)
{
    recordVersions(settings.syncVersions, items);
}

QStringList MainWindow::namespacesWithNewerVersion(const QJsonObject &items) const
{
    return newerNamespaces(settings.syncVersions, items);
}

QJsonObject MainWindow::buildExpectedVersions(const QStringList &names, bool allZero) const
{
    return expectedVersions(settings.syncVersions, names, allZero);
}

void MainWindow::setSyncStatus(const QString &status)
{
    settings.syncLastUnix = QDateTime::currentSecsSinceEpoch();
    settings.syncLastStatus = status;
}
