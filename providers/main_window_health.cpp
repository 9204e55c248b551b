/*
 * Builds and runs the data-source health view. A coverage table lists providers per market, and
 * each row gets a status derived from the configured keys, while probe results live in
 * providerHealth under coverageRowKey. runApiHealthChecks sends one probe per eligible row and
 * marks it "testing". onApiHealthReply records the latency and the success or error, redraws that
 * row if the table still exists, and saves settings. showApiHealthDialog lays out the table, wires
 * the run and log buttons, and ticks a one-second clock so host-wait countdowns stay current; a
 * wait overrides the shown health state without touching the stored record.
 */
#include "providers/provider_health.h"
#include "providers/reply_check.h"
#include "providers/reply_deadline.h"
#include "shell/content_columns.h"
#include "shell/keyboard_reach.h"
#include "shell/main_window.h"
#include "shell/themes.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

// ---- the coverage table ---------------------------------------------------------------------------

QList<ProviderCoverageRow> MainWindow::providerCoverageTable() const
{
    return providerCoverageRows();
}

QString MainWindow::providerCoverageStatus(const ProviderCoverageRow &row) const
{
    return coverageStatus(row, [this](const QString &key) { return apiKeyFor(key); });
}

QColor MainWindow::coverageStatusColor(const QString &status) const
{
    return coverageStatusColour(status, isLightThemeKey(settings.theme));
}

QString MainWindow::coverageRowKey(const ProviderCoverageRow &row) const
{
    return coverageKey(row);
}

void MainWindow::logDataSourceSummary()
{
    const QList<ProviderCoverageRow> rows = providerCoverageTable();
    // One status per row, appended in row order, so statuses lines up index for index with rows.
    QStringList statuses;
    for (const ProviderCoverageRow &row : rows)
        statuses.append(providerCoverageStatus(row));
    for (const auto &[market, entries] : cascadeGroups(rows, statuses))
        logCascadeGroup(market, entries);
    appendEventLog(localizedText(
        QStringLiteral("Book/depth rule: show depth only with >5 valid bid levels and >5 valid ask levels; "
                       "otherwise show quote/stat fallback."),
        QString::fromUtf8("Regra de livro/depth: exibir depth apenas com >5 níveis válidos de compra e >5 de "
                          "venda; caso contrário, exibir fallback de cotação/dados.")));
}

void MainWindow::logCascadeGroup(const QString &market, const QStringList &entries)
{
    // A group with no market name or no providers writes no line at all, rather than an empty
    // cascade.
    if (market.isEmpty() || entries.isEmpty())
        return;
    appendEventLog(
        localizedText(QStringLiteral("API cascade %1: %2"), QStringLiteral("Cascata de APIs %1: %2"))
            .arg(market, entries.join(QStringLiteral(" -> "))));
}

// ---- provider health ------------------------------------------------------------------------------

std::optional<QNetworkRequest> MainWindow::buildHealthCheckRequest(const ProviderCoverageRow &row) const
{
    return healthCheckRequest(row, [this](const QString &key) { return apiKeyFor(key); });
}

QColor MainWindow::healthStateColor(const QString &state) const
{
    return healthStateColour(state, isLightThemeKey(settings.theme));
}

QJsonObject MainWindow::providerHealthToJson() const
{
    return providerHealthJson(providerHealth);
}

void MainWindow::loadProviderHealth(const QJsonObject &object)
{
    providerHealth = providerHealthFromJson(object);
}

void MainWindow::runApiHealthChecks(QTableWidget *table)
{
    // The table belongs to the dialog, which can close before replies arrive; the QPointer turns
    // null when the widget is destroyed, and fillProviderHealthColumns returns early on null.
    const QPointer<QTableWidget> guard(table);
    const QList<ProviderCoverageRow> rows = providerCoverageTable();
    for (int i = 0; i < rows.size(); ++i) {
        const ProviderCoverageRow &row = rows.at(i);
        const QString key = coverageRowKey(row);
        const QString status = providerCoverageStatus(row);
        const std::optional<QNetworkRequest> probe = buildHealthCheckRequest(row);
        // operator[] creates a default record the first time a key is seen, so every row has an
        // entry after a run, probed or not.
        ProviderHealth &health = providerHealth[key];
        // The order of checks matters. A "not implemented" status, or a missing probe on a row
        // whose status is not a skip, counts as not implemented. A skipped row with no probe
        // therefore reaches the second branch, not the first.
        if (status == QLatin1String("not implemented") ||
            (!probe && !status.startsWith(QLatin1String("skipped")))) {
            health.status = QStringLiteral("not implemented");
            health.latencyMs = -1;
        } else if (status.startsWith(QLatin1String("skipped"))) {
            health.status = QStringLiteral("skipped: no key");
            health.latencyMs = -1;
        } else if (const std::optional<Endpoint> host = healthCheckHost(row);
                   host && hostWaitRemainingMs(*host) > 0) {
            // The host asked to be left alone: no probe until its time has passed, and the row shows
            // the wait instead of a result.
        } else {
            health.status = QStringLiteral("testing");
            health.lastError.clear();
            // Attempts are counted when the probe is sent and successes or failures when it
            // answers, so while probes are in flight attempts exceeds their sum.
            ++health.attempts;
            QNetworkRequest request = *probe;
            request.setTransferTimeout(healthTransferLimitMs);
            // A monotonic clock: a wall-clock step while the probe runs cannot make its latency negative.
            QElapsedTimer sent;
            sent.start();
            awaitReply(networkManager.get(request), this, replyDeadlines.quoteMs,
                       [this, guard, row, i, key, sent](const ReplyAnswer &answer) {
                           onApiHealthReply(answer, guard, row, i, key, sent);
                       });
        }
        // Every branch redraws its row at once, so "testing", the skip or the wait text is visible
        // before any reply.
        fillProviderHealthColumns(guard, i, row);
    }
    appendEventLog(localizedText(QStringLiteral("API health verification started"),
                                 QString::fromUtf8("Verificação de saúde das APIs iniciada")));
}

void MainWindow::onApiHealthReply(const ReplyAnswer &answer, const QPointer<QTableWidget> &table,
                                  const ProviderCoverageRow &row, int rowIndex, const QString &key,
                                  const QElapsedTimer &sent)
{
    const QByteArray &body = answer.body;
    const int status = answer.status;
    const ProviderReplyHeaders &headers = answer.headers;
    const QNetworkReply::NetworkError networkError = answer.error;

    // Success is judged from the provider's status, headers and body, not only from the network
    // error, so an HTTP 200 carrying an error body can still count as a failure.
    const ProviderReplyCheck check = evaluateProviderReply(row.name, status, headers, body);
    // The wait is noted before the record is redrawn. A rate-limited reply that asks for a wait
    // therefore shows the countdown on its row straight away, since fillProviderHealthColumns
    // checks the wait first.
    if (const std::optional<Endpoint> host = healthCheckHost(row))
        noteHostWait(*host, answer);
    ProviderHealth &health = providerHealth[key];
    // Clamped at zero so the latency column never shows a negative value.
    health.latencyMs = std::max<qint64>(0, sent.elapsed());
    if (check.ok) {
        health.status = QStringLiteral("ok");
        health.lastSuccess = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        health.lastError.clear();
        ++health.successes;
    } else {
        health.status = check.rateLimited ? QStringLiteral("rate limited") : QStringLiteral("error");
        // The record is stored and shown: whatever the provider echoed, no configured key stays in it.
        QString error = redactedText(check.message);
        // For example, a message "limit reached" with retryAfterSec 60 becomes "limit reached;
        // retry in 60s". An empty message falls back to the network error text, which gets no
        // retry suffix.
        if (!error.isEmpty() && check.retryAfterSec > 0)
            error += localizedText(QStringLiteral("; retry in %1s"), QStringLiteral("; tentar em %1s"))
                         .arg(check.retryAfterSec);
        if (error.isEmpty())
            error = healthNetworkErrorText(networkError);
        health.lastError = error;
        ++health.failures;
    }
    // With the dialog closed the record is still updated and saved; only the redraw is skipped.
    if (table)
        fillProviderHealthColumns(table, rowIndex, row);
    saveLocalSettings();
}

// ---- the data-source dialog -------------------------------------------------------------------------

void MainWindow::showApiHealthDialog()
{
    // A modal dialog on the stack: the table, the buttons and the timer are its children and are
    // destroyed when this method returns, which is why probes hold only a guarded pointer to the
    // table.
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("apiHealthDialog"));
    dialog.setWindowTitle(localizedText(QStringLiteral("Verify APIs"), QStringLiteral("Verificar APIs")));
    dialog.resize(1180, 620);
    auto *layout = new QVBoxLayout(&dialog);
    auto *goal = new QLabel(
        localizedText(
            QStringLiteral(
                "Goal: obtain the maximum market data possible for free. User-provided API keys have "
                "priority by capability; the app tries each implemented configured provider until one "
                "works, then continues through public fallbacks. Secrets are never displayed or "
                "logged."),
            QString::fromUtf8(
                "Objetivo: obter o máximo possível de dados de mercado gratuitamente. APIs "
                "inseridas pelo usuário têm prioridade por capacidade; o app tenta cada provedor "
                "configurado e implementado até funcionar, seguindo depois pelos fallbacks "
                "públicos. Chaves nunca são exibidas nem registradas.")),
        &dialog);
    goal->setWordWrap(true);
    layout->addWidget(goal);

    const QList<ProviderCoverageRow> rows = providerCoverageTable();
    // Thirteen columns: 0 to 7 are coverage facts filled once below, and 8 to 12 are health
    // columns refilled on each reply and clock tick.
    auto *table = new QTableWidget(static_cast<int>(rows.size()), 13, &dialog);
    table->setObjectName(QStringLiteral("apiHealthTable"));
    table->setHorizontalHeaderLabels(
        {localizedText(QStringLiteral("Asset"), QStringLiteral("Ativo")), QStringLiteral("Rank"),
         QStringLiteral("Provider"), localizedText(QStringLiteral("Key"), QStringLiteral("Chave")),
         QStringLiteral("Cascade"), localizedText(QStringLiteral("Coverage"), QStringLiteral("Cobertura")),
         QStringLiteral("Book/Depth"), QStringLiteral("Fallback"),
         localizedText(QStringLiteral("Health"), QString::fromUtf8("Saúde")),
         localizedText(QStringLiteral("Latency"), QString::fromUtf8("Latência")),
         localizedText(QStringLiteral("Last Success"), QString::fromUtf8("Último sucesso")),
         localizedText(QStringLiteral("Last Error"), QString::fromUtf8("Último erro")),
         localizedText(QStringLiteral("Attempts / OK / Fail"), QStringLiteral("Tentativas / OK / Falhas"))});
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setAlternatingRowColors(true);
    for (int i = 0; i < rows.size(); ++i) {
        const ProviderCoverageRow &row = rows.at(i);
        const QString status = providerCoverageStatus(row);
        setHealthTableItem(table, i, 0, row.market, QColor());
        setHealthTableItem(table, i, 1, QString::number(row.order), QColor());
        setHealthTableItem(table, i, 2, row.name, QColor());
        setHealthTableItem(table, i, 3, row.keyName.isEmpty() ? QStringLiteral("-") : row.keyName, QColor());
        setHealthTableItem(table, i, 4, status, coverageStatusColor(status));
        setHealthTableItem(table, i, 5, row.coverage, QColor());
        setHealthTableItem(table, i, 6, row.book, QColor());
        setHealthTableItem(table, i, 7, row.fallback, QColor());
        fillProviderHealthColumns(table, i, row);
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    // Health checks write their results after the sizing above.
    keepColumnsWideForContents(table);
    layout->addWidget(table, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    QPushButton *run = buttons->addButton(
        localizedText(QStringLiteral("Run Health Checks"), QStringLiteral("Executar testes")),
        QDialogButtonBox::ActionRole);
    run->setObjectName(QStringLiteral("runHealthChecksButton"));
    QPushButton *log =
        buttons->addButton(localizedText(QStringLiteral("Log Cascade"), QStringLiteral("Registrar Cascata")),
                           QDialogButtonBox::ActionRole);
    log->setObjectName(QStringLiteral("logCascadeButton"));
    // The lambdas hold the raw table pointer. The buttons are children of the same dialog, so
    // their connections end with it and no click can reach a destroyed table.
    connect(run, &QPushButton::clicked, this, [this, table]() { onRunHealthChecksClicked(table); });
    connect(log, &QPushButton::clicked, this, [this]() { onLogCascadeClicked(); });
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // A host's wait counts down while the dialog is open, and its row shows the record again once over.
    auto *waitClock = new QTimer(&dialog);
    waitClock->setInterval(1000);
    connect(waitClock, &QTimer::timeout, this, [this, table]() { onHealthWaitClock(table); });
    waitClock->start();
    letTabLeaveViews(&dialog);
    letRowKeysMoveTheSelection(&dialog);
    letTabReachEveryButton(&dialog);
    fitDialogToScreen(&dialog);
    // exec runs a nested event loop, so probe replies and clock ticks are handled while the dialog
    // is open.
    dialog.exec();
}

// An invalid colour keeps the default foreground. setItem takes ownership and deletes any item
// already in that cell, so repeated fills do not pile up items.
void MainWindow::setHealthTableItem(QTableWidget *table, int row, int column, const QString &text,
                                    const QColor &colour)
{
    auto *item = new QTableWidgetItem(text);
    if (colour.isValid())
        item->setForeground(colourForTheme(colour, isLightThemeKey(settings.theme)));
    table->setItem(row, column, item);
}

void MainWindow::fillProviderHealthColumns(QTableWidget *table, int row, const ProviderCoverageRow &coverage)
{
    // Late replies and clock ticks may name a null table or an index past its rows; both are
    // ignored.
    if (!table || row < 0 || row >= table->rowCount())
        return;
    const ProviderHealth health = providerHealth.value(coverageRowKey(coverage));
    const std::optional<Endpoint> host = healthCheckHost(coverage);
    const qint64 waitMs = host ? hostWaitRemainingMs(*host) : 0;
    // While the host's wait runs, the health cell shows the countdown in the rate-limited colour.
    // The latency, last success, last error and counts columns keep showing the stored record.
    if (waitMs > 0)
        setHealthTableItem(table, row, 8, hostWaitText(waitMs),
                           healthStateColor(QStringLiteral("rate limited")));
    else
        setHealthTableItem(table, row, 8, health.status, healthStateColor(health.status));
    setHealthTableItem(table, row, 9,
                       health.latencyMs < 0 ? QStringLiteral("--")
                                            : QStringLiteral("%1 ms").arg(health.latencyMs),
                       QColor());
    setHealthTableItem(table, row, 10,
                       health.lastSuccess.isEmpty() ? QStringLiteral("--") : health.lastSuccess, QColor());
    setHealthTableItem(table, row, 11, health.lastError.isEmpty() ? QStringLiteral("--") : health.lastError,
                       health.lastError.isEmpty() ? QColor() : QColor(QStringLiteral("#f45d5d")));
    setHealthTableItem(
        table, row, 12,
        QStringLiteral("%1 / %2 / %3").arg(health.attempts).arg(health.successes).arg(health.failures),
        QColor());
}

// Only rows whose host still has a wait record are redrawn, so rows with no wait are left
// untouched each second.
void MainWindow::onHealthWaitClock(QTableWidget *table)
{
    const QList<ProviderCoverageRow> rows = providerCoverageTable();
    for (int i = 0; i < rows.size(); ++i) {
        const std::optional<Endpoint> host = healthCheckHost(rows.at(i));
        if (host && hostWaits.hasRecord(*host))
            fillProviderHealthColumns(table, i, rows.at(i));
    }
    // Forgetting runs after the redraw: a wait that has just ended still has its record during
    // this tick, so its row is redrawn once more with the stored health before the record is
    // dropped.
    hostWaits.forgetEnded(QDeadlineTimer::current().deadline());
}

void MainWindow::onRunHealthChecksClicked(QTableWidget *table)
{
    runApiHealthChecks(table);
}

void MainWindow::onLogCascadeClicked()
{
    logDataSourceSummary();
}
