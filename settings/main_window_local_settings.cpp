#include "alerts/price_alert.h"
#include "chart/price_chart.h"
#include "portfolio/portfolio_model.h"
#include "settings/json_file.h"
#include "settings/local_settings_file.h"
#include "shell/main_window.h"
#include "shell/message_bar.h"
#include "shell/splitter_choice.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>

#include <utility>
#include <vector>

// The keys a workspace snapshot shares with the settings file, encoded once for both writers.
void MainWindow::insertWorkspaceKeys(QJsonObject &object)
{
    storeChartSelection();
    storeChartDrawings();
    object.insert(QStringLiteral("language"), settings.language);
    object.insert(QStringLiteral("theme"), settings.theme);
    object.insert(QStringLiteral("chart_mode"), settings.chartMode);
    object.insert(QStringLiteral("chart_timeframe"), settings.chartTimeframe);
    object.insert(QStringLiteral("window_geometry"), geometryToText(saveGeometry()));
    object.insert(QStringLiteral("hidden_columns"), hiddenColumnsText());
    object.insert(QStringLiteral("indicators"),
                  priceChart ? priceChart->indicatorSettingsToJson() : QJsonObject());
    object.insert(QStringLiteral("shortcuts"), shortcutsToJson());
    object.insert(QStringLiteral("drawings"), chartDrawings);
    if (bookStepSpin)
        object.insert(QStringLiteral("book_step"), savedBookStep());
    object.insert(QStringLiteral("book_preset"), bookPresetKey);
    if (moversMinVolumeSpin)
        object.insert(QStringLiteral("movers_min_volume"), moversMinVolumeSpin->value());
    if (moversMinTurnoverSpin)
        object.insert(QStringLiteral("movers_min_turnover"), moversMinTurnoverSpin->value());
    object.insert(QStringLiteral("movers_scope"), currentMoversScope());
    object.insert(QStringLiteral("movers_interval"), currentMoversInterval());
    object.insert(QStringLiteral("movers_sector"), currentMoversSector());
    if (screenerAssetCombo)
        object.insert(QStringLiteral("screener_asset"), currentScreenerAsset());
    if (screenerScopeCombo)
        object.insert(QStringLiteral("screener_scope"), currentScreenerScope());
    if (screenerMinChangeSpin)
        object.insert(QStringLiteral("screener_min_change"), screenerMinChangeSpin->value());
    if (leftSplitterChoice)
        object.insert(QStringLiteral("left_splitter_sizes"),
                      intsToJsonArray(leftSplitterChoice->sizesToKeep()));
    if (workspaceSplitterChoice)
        object.insert(QStringLiteral("workspace_splitter_sizes"),
                      intsToJsonArray(workspaceSplitterChoice->sizesToKeep()));
}

void MainWindow::saveLocalSettings()
{
    // Never a file without the history still being read.
    takeInAlertHistory();
    QJsonObject object;
    insertWorkspaceKeys(object);
    // The records that grow with months of use are copied as they are (implicitly shared: no record is
    // copied) and turned into the file on the writer's thread, with the file's bytes.
    const QList<PriceAlert> alertsNow = alerts;
    const QList<AlertHistoryEntry> historyNow = alertHistory;
    const PortfolioSet portfoliosNow{portfolioPositions, portfolioTransactions, portfolioBaseCurrency,
                                     activePortfolio};
    object.insert(QStringLiteral("api_health"), providerHealthToJson());
    object.insert(QStringLiteral("auth"), authToJson(settings));
    object.insert(QStringLiteral("sync_versions"), syncVersionsToJson());
    object.insert(QStringLiteral("sync_last_unix"), settings.syncLastUnix);
    object.insert(QStringLiteral("sync_last_status"), settings.syncLastStatus);
    // The file holds the account session: it is readable by its owner only. A failed write leaves the
    // previous file whole and is told once; everything stays in memory and the next save tries again.
    // A file held back at start is written once a whole copy of it is kept.
    const QString path = localSettingsWritePath();
    if (protectSettingsFile && keptHeldBackFileAside(path, true))
        protectSettingsFile = false;
    if (!protectSettingsFile) {
        saveWriter.write(path, true, [object, alertsNow, historyNow, portfoliosNow]() {
            QJsonObject file = object;
            file.insert(QStringLiteral("alerts"), alertsToJson(alertsNow));
            file.insert(QStringLiteral("alert_history"), alertHistoryToJson(historyNow));
            file.insert(QStringLiteral("portfolios"), ::portfoliosToJson(portfoliosNow));
            return jsonObjectFileBytes(file);
        });
    }
    retryFailedSaves();
}

void MainWindow::flushSaves()
{
    saveWriter.flush();
}

void MainWindow::retryFailedSaves()
{
    if (protectWatchlistFile || saveFailures.isFailing(watchlistWritePath()))
        saveWatchlist();
    if (saveFailures.isFailing(configFileWritePath()))
        writeApiKeyFile();
    if (pendingWorkspaceSnapshot)
        writeWorkspaceSnapshot(*pendingWorkspaceSnapshot);
}

bool MainWindow::noteSaveResult(const QString &path, bool saved, const QString &reason, bool keptInMemory)
{
    if (saved) {
        saveFailures.recordSuccess(path);
        refreshSaveFailureLabel();
        return true;
    }
    const bool starts = saveFailures.recordFailure(path, {path, reason, keptInMemory});
    refreshSaveFailureLabel();
    if (!starts)
        return false;
    // Named as the status bar's mark names it, with the reason in the window's language.
    const QString shown = shownSavePath(path, configDir());
    QString english = QStringLiteral("Could not save %1: %2").arg(shown, localizedSaveReason(reason, false));
    QString portuguese =
        QString::fromUtf8("Não foi possível salvar %1: %2").arg(shown, localizedSaveReason(reason, true));
    if (keptInMemory) {
        english += QStringLiteral("; the changes are kept and written by the next save that succeeds");
        portuguese +=
            QString::fromUtf8("; as alterações são mantidas e gravadas no próximo salvamento que der "
                              "certo");
    }
    appendEventLog(localizedText(english, portuguese));
    return false;
}

void MainWindow::refreshSaveFailureLabel()
{
    const QList<SaveFailure> unsaved = unsavedFiles();
    if (unsaved.isEmpty()) {
        if (saveFailureLabel)
            saveFailureLabel->hide();
        return;
    }
    if (!saveFailureLabel) {
        // Cut with "…" where a narrow window leaves it less than its text; the tooltip lists it all.
        saveFailureLabel = new BarLabel(this);
        saveFailureLabel->setObjectName(QStringLiteral("saveFailureLabel"));
        statusBar()->addPermanentWidget(saveFailureLabel);
    }
    // Paths within the configuration folder keep the bar short; the whole paths are one hover away.
    saveFailureLabel->setText(saveFailureMarkText(unsaved, configDir(), isPortuguese()));
    saveFailureLabel->setToolTip(saveFailureList(unsaved, QString(), isPortuguese()));
    saveFailureLabel->show();
}

LocalSettingsFileRead MainWindow::takeLocalSettingsRead(const QString &path)
{
    std::optional<LocalSettingsFileRead> readAhead = localSettingsReadAhead.take();
    // Read again where the file to read is not the one read ahead.
    if (readAhead && readAhead->path == path)
        return std::move(*readAhead);
    return readLocalSettingsFile(path, settings.language, [this]() { return symbolNormalization(); });
}

namespace {
const char *const kSettingsFileName = "Settings file";
const char *const kSettingsFileNamePortuguese = "arquivo de configurações";
} // namespace

void MainWindow::loadLocalSettings()
{
    LocalSettingsFileRead fileRead = takeLocalSettingsRead(localSettingsReadPath());
    applyLocalSettings(fileRead);
    // Months of history are read on while the window is shown; the panel fills when they are in.
    if (fileRead.laterHistory) {
        laterAlertHistoryPath = fileRead.path;
        laterAlertHistory = std::move(fileRead.laterHistory);
        laterAlertHistory->whenDone([this]() {
            QMetaObject::invokeMethod(
                this, [this]() { takeInAlertHistory(); }, Qt::QueuedConnection);
        });
    }
    localSettingsReadAhead.letGo(std::move(fileRead));
}

void MainWindow::takeInAlertHistory()
{
    if (!laterAlertHistory)
        return;
    const std::unique_ptr<LaterAlertHistory> later = std::move(laterAlertHistory);
    AlertHistoryRead read = later->take(symbolNormalization());
    // The file's history is older than anything written to the list since the start.
    read.history.append(alertHistory);
    alertHistory = std::move(read.history);
    if (!read.readable || read.wrongForm) {
        // As for a file unusable at the start: its bytes are kept before a save replaces them.
        JsonFileRead file;
        file.exists = file.opened = file.parsed = true;
        file.content = later->content();
        if (!keepUnusableFileAside(laterAlertHistoryPath, file, QString::fromUtf8(kSettingsFileName),
                                   QString::fromUtf8(kSettingsFileNamePortuguese),
                                   {QStringLiteral("alert_history")}, true) &&
            laterAlertHistoryPath == localSettingsWritePath()) {
            protectSettingsFile = true;
            refreshSaveFailureLabel();
        }
    }
    refreshAlertHistoryTable();
}

void MainWindow::applyLocalSettings(LocalSettingsFileRead &fileRead)
{
    const QString &path = fileRead.path;
    const JsonFileRead &read = fileRead.file;
    const QString englishName = QString::fromUtf8(kSettingsFileName);
    const QString portugueseName = QString::fromUtf8(kSettingsFileNamePortuguese);
    // Where the rest of a large file is to be kept aside already, its history's verdict is waited for,
    // so that one copy and one line tell them all.
    const bool historyReadApart = read.leftOut.has_value();
    if (fileRead.laterHistory && !fileRead.unusableKeys.isEmpty()) {
        AlertHistoryRead history = fileRead.laterHistory->take(symbolNormalization());
        fileRead.unusableKeys = unusableKeysWithHistory(fileRead, history);
        fileRead.records.history = std::move(history.history);
        fileRead.laterHistory.reset();
    }
    // A legacy file is never written, so only the file at the write path needs keeping from the saves.
    const bool written = path == localSettingsWritePath();
    if (!read.opened) {
        // A file that exists but cannot be opened (its permissions) would be replaced by the defaults.
        if (read.exists && written)
            protectSettingsFile = !keepUnusableFileAside(path, read, englishName, portugueseName, {}, true);
        return;
    }
    // What follows reads an unparseable file as empty, and a mistyped member of the user's records as
    // empty, and the next save replaces the file: keep the user's bytes first.
    const QStringList &mistyped = fileRead.unusableKeys;
    if ((!read.parsed && !read.content.trimmed().isEmpty()) || !mistyped.isEmpty()) {
        if (!keepUnusableFileAside(path, read, englishName, portugueseName, mistyped, true) && written)
            protectSettingsFile = true;
    }
    const QJsonObject object = read.object;

    // Applying the file must neither save (a save now would write keys not yet applied with their
    // construction values) nor fetch: the widgets whose handlers do either stay silent meanwhile.
    std::vector<QSignalBlocker> quiet;
    for (QObject *widget : std::initializer_list<QObject *>{
             bookStepSpin, moversMinVolumeSpin, moversMinTurnoverSpin, screenerMinChangeSpin,
             moversScopeCombo, moversIntervalCombo, moversSectorCombo, screenerAssetCombo, screenerScopeCombo,
             chartModeCombo, chartTimeframeCombo, leftSplitter, workspaceSplitter}) {
        if (widget)
            quiet.emplace_back(widget);
    }

    settings.language = acceptedLanguage(object.value(QStringLiteral("language")), settings.language);
    settings.theme = acceptedTheme(object.value(QStringLiteral("theme")), settings.theme);
    const QByteArray geometry = geometryFromText(object.value(QStringLiteral("window_geometry")));
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    settings.chartMode = acceptedChartMode(object.value(QStringLiteral("chart_mode")), settings.chartMode);
    if (chartTimeframeCombo) {
        QStringList timeframes;
        for (int index = 0; index < chartTimeframeCombo->count(); ++index)
            timeframes << chartTimeframeCombo->itemText(index);
        settings.chartTimeframe = acceptedChartTimeframe(object.value(QStringLiteral("chart_timeframe")),
                                                         settings.chartTimeframe, timeframes);
    }
    parseHiddenColumns(object.value(QStringLiteral("hidden_columns")).toString());
    if (priceChart)
        priceChart->applyIndicatorSettings(object.value(QStringLiteral("indicators")).toObject());
    chartDrawings = object.value(QStringLiteral("drawings")).toObject();
    loadShortcuts(object.value(QStringLiteral("shortcuts")).toObject());
    // The records were read with the file, each once; read again only if the rules they were read by
    // are not the window's now.
    StoredUserRecords &records = fileRead.records;
    const SymbolNormalization normalization = symbolNormalization();
    const QString portfolioName = defaultPortfolioName(isPortuguese());
    if (fileRead.normalization != normalization || fileRead.defaultPortfolioName != portfolioName) {
        QList<AlertHistoryEntry> apart = std::move(records.history);
        records = readStoredUserRecords(object, normalization, portfolioName);
        if (historyReadApart)
            records.history = std::move(apart);
    }
    alerts = std::move(records.alerts);
    alertHistory = std::move(records.history);
    takePortfolios(std::move(records.portfolios));
    loadProviderHealth(object.value(QStringLiteral("api_health")).toObject());
    readAuthJson(object.value(QStringLiteral("auth")), settings);
    loadSyncVersions(object.value(QStringLiteral("sync_versions")).toObject());
    settings.syncLastUnix = syncLastUnixFromJson(object.value(QStringLiteral("sync_last_unix")));
    settings.syncLastStatus = object.value(QStringLiteral("sync_last_status")).toString();
    if (bookStepSpin)
        bookStepSpin->setValue(numberSetting(object.value(QStringLiteral("book_step"))));
    bookPresetKey = object.value(QStringLiteral("book_preset")).toString();
    if (moversMinVolumeSpin)
        moversMinVolumeSpin->setValue(numberSetting(object.value(QStringLiteral("movers_min_volume"))));
    if (moversMinTurnoverSpin)
        moversMinTurnoverSpin->setValue(numberSetting(object.value(QStringLiteral("movers_min_turnover"))));
    populateMoversScopeCombo(object.value(QStringLiteral("movers_scope")).toString(QStringLiteral("crypto")));
    populateMoversIntervalCombo(
        object.value(QStringLiteral("movers_interval")).toString(QStringLiteral("hour")));
    populateMoversSectorCombo(object.value(QStringLiteral("movers_sector")).toString(QStringLiteral("all")));
    if (screenerAssetCombo)
        populateScreenerAssetCombo(
            object.value(QStringLiteral("screener_asset")).toString(QStringLiteral("all")));
    if (screenerScopeCombo)
        populateScreenerScopeCombo(
            object.value(QStringLiteral("screener_scope")).toString(QStringLiteral("watchlist")));
    if (screenerMinChangeSpin)
        screenerMinChangeSpin->setValue(numberSetting(object.value(QStringLiteral("screener_min_change"))));
    settings.leftSplitterSizes =
        positiveIntsFromJson(object.value(QStringLiteral("left_splitter_sizes")).toArray());
    settings.workspaceSplitterSizes =
        positiveIntsFromJson(object.value(QStringLiteral("workspace_splitter_sizes")).toArray());

    syncChartCombos();
    restoreSplitterSizes();
    applyConfiguredShortcuts();
}

bool MainWindow::keepUnusableFileAside(const QString &path, const JsonFileRead &read,
                                       const QString &englishName, const QString &portugueseName,
                                       const QStringList &mistypedKeys, bool ownerOnly)
{
    const QDateTime now = QDateTime::currentDateTime();
    // A file the saves write is held back and tried again by every later save (keptHeldBackFileAside);
    // a legacy file is only ever read.
    const bool written = path == localSettingsWritePath() || path == watchlistWritePath();
    if (!read.opened) {
        const QString moved = moveUnreadableFileAside(path, now);
        if (moved.isEmpty()) {
            // Held back: named as the status bar's mark and the close question name it.
            const QString shown = shownSavePath(path, configDir());
            appendEventLog(localizedText(
                QStringLiteral(
                    "%1 %2 could not be opened nor moved aside; it is left as it is until it can be "
                    "moved aside; the session's changes are then written in its place")
                    .arg(englishName, shown),
                QString::fromUtf8(
                    "Não foi possível abrir nem mover o %1 %2; ele fica como está até que possa "
                    "ser movido; as alterações da sessão são então gravadas no lugar dele")
                    .arg(portugueseName, shown)));
            return false;
        }
        appendEventLog(localizedText(
            QStringLiteral("%1 %2 could not be opened; it was moved to %3").arg(englishName, path, moved),
            QString::fromUtf8("Não foi possível abrir o %1 %2; ele foi movido para %3")
                .arg(portugueseName, path, moved)));
        return true;
    }
    const QString copy = preserveUnreadableFile(path, read.content, now, ownerOnly);
    const QString keys = mistypedKeys.join(QStringLiteral(", "));
    const auto english = [&](const QString &named) {
        return mistypedKeys.isEmpty() ? QStringLiteral("%1 %2 could not be read").arg(englishName, named)
                                      : QStringLiteral("%1 %2 holds %3 in a form that cannot be read")
                                            .arg(englishName, named, keys);
    };
    const auto portuguese = [&](const QString &named) {
        return mistypedKeys.isEmpty()
                   ? QString::fromUtf8("Não foi possível ler o %1 %2").arg(portugueseName, named)
                   : QString::fromUtf8("O %1 %2 traz %3 em uma forma que não pode ser lida")
                         .arg(portugueseName, named, keys);
    };
    if (copy.isEmpty()) {
        if (!written) {
            appendEventLog(
                localizedText(english(path) + QStringLiteral("; no copy could be kept; it is left as it is"),
                              portuguese(path) + QString::fromUtf8("; não foi possível guardar uma cópia; "
                                                                   "ele fica como está")));
            return false;
        }
        // Held back: named as the status bar's mark and the close question name it.
        const QString shown = shownSavePath(path, configDir());
        appendEventLog(localizedText(
            english(shown) +
                QStringLiteral("; no copy could be kept, so it is left as it is until one can be kept; the "
                               "session's changes are then written to it"),
            portuguese(shown) +
                QString::fromUtf8("; não foi possível guardar uma cópia, então ele fica como está até "
                                  "que uma possa ser guardada; as alterações da sessão são então "
                                  "gravadas nele")));
        return false;
    }
    appendEventLog(
        localizedText(english(path) + QStringLiteral("; a copy was kept at %1").arg(copy),
                      portuguese(path) + QString::fromUtf8("; uma cópia foi mantida em %1").arg(copy)));
    return true;
}

QString MainWindow::hiddenColumnsText() const
{
    return ::hiddenColumnsText(settings.hiddenColumns);
}

QList<int> MainWindow::positiveIntsFromJson(const QJsonArray &array)
{
    return ::positiveIntsFromJson(array);
}

QJsonArray MainWindow::intsToJsonArray(const QList<int> &values)
{
    return ::intsToJsonArray(values);
}

QJsonObject MainWindow::syncVersionsToJson() const
{
    return ::syncVersionsToJson(settings.syncVersions);
}

QJsonObject MainWindow::shortcutsToJson() const
{
    return shortcutOverridesToJson(settings.shortcutOverrides);
}

void MainWindow::loadShortcuts(const QJsonObject &object)
{
    settings.shortcutOverrides = shortcutOverridesFromJson(object);
}

QList<ShortcutDefinition> MainWindow::defaultShortcutDefinitions() const
{
    return ::defaultShortcutDefinitions();
}

QString MainWindow::shortcutText(const QString &id) const
{
    return shortcutKeyText(settings.shortcutOverrides, id);
}

void MainWindow::restoreSplitterSizes()
{
    if (leftSplitterChoice)
        leftSplitterChoice->choose(settings.leftSplitterSizes);
    if (workspaceSplitterChoice)
        workspaceSplitterChoice->choose(settings.workspaceSplitterSizes);
}

void MainWindow::syncChartCombos()
{
    if (chartModeCombo) {
        const QSignalBlocker quiet(chartModeCombo);
        const int index = chartModeCombo->findData(settings.chartMode);
        chartModeCombo->setCurrentIndex(index >= 0 ? index : 0);
    }
    if (chartTimeframeCombo) {
        const QSignalBlocker quiet(chartTimeframeCombo);
        const int index =
            chartTimeframeCombo->findText(settings.chartTimeframe, Qt::MatchExactly | Qt::MatchCaseSensitive);
        chartTimeframeCombo->setCurrentIndex(index >= 0 ? index : 0);
    }
}

void MainWindow::onSplitterMoved()
{
    settingsSaveTimer.start();
}

void MainWindow::onSaveSettingsTimeout()
{
    saveLocalSettings();
}
