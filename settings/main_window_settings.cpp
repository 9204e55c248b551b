/*
 * Applies workspace snapshots and synced settings payloads to the main window, and runs the quote
 * table's column visibility and the keyboard shortcut dialog. Applying a snapshot or payload
 * silences the widgets whose signals would save or fetch, reads each key, restyles and
 * retranslates only when theme or language changed, then brings the combos, columns and shortcuts
 * in line with the settings; only a snapshot also refreshes the chart and screener and saves.
 * Column and shortcut changes go into the settings and are written by saveLocalSettings. Shortcuts
 * are kept as portable text and read back through shortcutSequence.
 */
#include "chart/price_chart.h"
#include "settings/hidden_columns.h"
#include "settings/json_file.h"
#include "settings/local_settings_file.h"
#include "settings/shortcut_editor.h"
#include "shell/main_window.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <vector>

namespace {
// Applying a snapshot must neither save nor fetch midway: the widgets whose handlers do either stay
// silent until the applier's own refreshes and its one save.
std::vector<QSignalBlocker> silence(std::initializer_list<QObject *> widgets)
{
    // Each blocker keeps its widget silent until the returned vector is destroyed, so the caller's
    // scope sets how long; null widgets, such as ones not built, are skipped.
    std::vector<QSignalBlocker> quiet;
    quiet.reserve(widgets.size());
    for (QObject *widget : widgets) {
        if (widget)
            quiet.emplace_back(widget);
    }
    return quiet;
}

QStringList comboTexts(const QComboBox *combo)
{
    QStringList texts;
    // The combo is checked before each count, so a null combo gives an empty list.
    for (int index = 0; combo && index < combo->count(); ++index)
        texts << combo->itemText(index);
    return texts;
}
} // namespace

// ---- workspace snapshots and the synced settings payload ------------------------------------------

QJsonObject MainWindow::buildWorkspaceJson()
{
    QJsonObject object;
    insertWorkspaceKeys(object);
    return object;
}

bool MainWindow::writeWorkspaceSnapshot(const QJsonObject &snapshot)
{
    // The snapshot the user asked for, not the workspace as it is at the retry, is what a retry writes.
    const QString path = workspaceSnapshotWritePath();
    // On failure the snapshot is kept in pendingWorkspaceSnapshot and a success clears it; the
    // result is whatever noteSaveResult returns for the outcome.
    QString reason;
    const bool saved = writeJsonObjectFile(path, snapshot, false, &reason);
    if (saved)
        pendingWorkspaceSnapshot.reset();
    else
        pendingWorkspaceSnapshot = snapshot;
    return noteSaveResult(path, saved, reason, true);
}

void MainWindow::saveWorkspaceSnapshot()
{
    // A failure warns in a dialog and logs nothing; only a success reaches the event log and the
    // status bar.
    if (!writeWorkspaceSnapshot(buildWorkspaceJson())) {
        QMessageBox::warning(
            this, appTitle(),
            localizedText(QStringLiteral("Could not save the workspace snapshot."),
                          QString::fromUtf8("Não foi possível salvar o snapshot do workspace.")));
        return;
    }
    const QString saved = localizedText(QStringLiteral("Workspace saved"), QStringLiteral("Workspace salvo"));
    appendEventLog(saved);
    statusBar()->showMessage(saved);
}

void MainWindow::loadWorkspaceSnapshot()
{
    const JsonFileRead read = readJsonObjectFile(workspaceSnapshotReadPath());
    // opened false means no file could be opened; parsed false means it opened but did not parse,
    // and then nothing is applied.
    if (!read.opened) {
        QMessageBox::information(
            this, appTitle(),
            localizedText(QStringLiteral("No saved workspace snapshot was found."),
                          QString::fromUtf8("Nenhum snapshot de workspace salvo foi encontrado.")));
        return;
    }
    // Applied as an empty object, a damaged file would clear the hidden columns, shortcuts and drawings
    // and save that over the settings file.
    if (!read.parsed) {
        QMessageBox::warning(
            this, appTitle(),
            localizedText(QStringLiteral("The workspace snapshot could not be read."),
                          QString::fromUtf8("Não foi possível ler o snapshot do workspace.")));
        return;
    }
    applyWorkspaceSnapshot(read.object);
    const QString loaded =
        localizedText(QStringLiteral("Workspace loaded"), QStringLiteral("Workspace carregado"));
    appendEventLog(loaded);
    statusBar()->showMessage(loaded);
}

void MainWindow::restyleAndRetranslate(const QString &themeBefore, const QString &languageBefore)
{
    // Styling and translating every widget again is most of what applying settings costs; a theme or a
    // language left as it was is already on every widget.
    if (settings.theme != themeBefore) {
        applyTheme();
        updateThemedWidgets();
    }
    if (settings.language != languageBefore)
        retranslateUi();
}

void MainWindow::applyWorkspaceSnapshot(const QJsonObject &snapshot)
{
    // Captured before the snapshot overwrites them, so restyleAndRetranslate can tell what
    // changed.
    const QString themeBefore = settings.theme;
    const QString languageBefore = settings.language;
    {
        // The blockers, the splitters among them, last until the inner block closes, so the
        // resizes and combo refills below fire no handler; the refreshes and the one save after
        // the block are made by hand.
        const auto quiet = silence({bookStepSpin, moversMinVolumeSpin, moversMinTurnoverSpin,
                                    screenerMinChangeSpin, moversScopeCombo, moversIntervalCombo,
                                    moversSectorCombo, screenerAssetCombo, screenerScopeCombo, chartModeCombo,
                                    chartTimeframeCombo, leftSplitter, workspaceSplitter});
        // Each accepted* helper is given the current value beside the snapshot's, which it can
        // keep.
        settings.language = acceptedLanguage(snapshot.value(QStringLiteral("language")), settings.language);
        settings.theme = acceptedTheme(snapshot.value(QStringLiteral("theme")), settings.theme);
        const QByteArray geometry = geometryFromText(snapshot.value(QStringLiteral("window_geometry")));
        // An empty result, as from an absent key, leaves the window where it is;
        // keepWindowOnScreen runs only after a restore.
        if (!geometry.isEmpty()) {
            restoreGeometry(geometry);
            keepWindowOnScreen();
        }
        settings.chartMode =
            acceptedChartMode(snapshot.value(QStringLiteral("chart_mode")), settings.chartMode);
        // The timeframe is taken only when its combo exists, its item texts passed as the choices
        // allowed.
        if (chartTimeframeCombo)
            settings.chartTimeframe =
                acceptedChartTimeframe(snapshot.value(QStringLiteral("chart_timeframe")),
                                       settings.chartTimeframe, comboTexts(chartTimeframeCombo));
        // An absent key gives an empty text here, not the current columns as in
        // applySyncSettingsPayload; likewise an absent shortcuts key gives an empty object.
        parseHiddenColumns(snapshot.value(QStringLiteral("hidden_columns")).toString());
        if (priceChart)
            priceChart->applyIndicatorSettings(snapshot.value(QStringLiteral("indicators")).toObject());
        loadShortcuts(snapshot.value(QStringLiteral("shortcuts")).toObject());
        // The snapshot's drawings win: with no current key, the chart refresh below cannot store the
        // drawings on screen over the snapshot's entry.
        currentDrawingsKey.clear();
        // An absent key gives an empty object, so every stored drawing is dropped.
        chartDrawings = snapshot.value(QStringLiteral("drawings")).toObject();
        if (bookStepSpin) {
            bookStepSpin->setValue(snapshot.value(QStringLiteral("book_step")).toDouble(savedBookStep()));
            bookStepGathered = false;
        }
        // toString with a default works likewise: an absent preset keeps bookPresetKey.
        bookPresetKey = snapshot.value(QStringLiteral("book_preset")).toString(bookPresetKey);
        if (moversMinVolumeSpin)
            moversMinVolumeSpin->setValue(
                snapshot.value(QStringLiteral("movers_min_volume")).toDouble(moversMinVolumeSpin->value()));
        if (moversMinTurnoverSpin)
            moversMinTurnoverSpin->setValue(snapshot.value(QStringLiteral("movers_min_turnover"))
                                                .toDouble(moversMinTurnoverSpin->value()));
        // Each combo is populated given the snapshot's key, or the current one when the key is
        // absent or not a string.
        populateMoversScopeCombo(
            snapshot.value(QStringLiteral("movers_scope")).toString(currentMoversScope()));
        populateMoversIntervalCombo(
            snapshot.value(QStringLiteral("movers_interval")).toString(currentMoversInterval()));
        populateMoversSectorCombo(
            snapshot.value(QStringLiteral("movers_sector")).toString(currentMoversSector()));
        if (screenerAssetCombo)
            populateScreenerAssetCombo(
                snapshot.value(QStringLiteral("screener_asset")).toString(currentScreenerAsset()));
        if (screenerScopeCombo)
            populateScreenerScopeCombo(
                snapshot.value(QStringLiteral("screener_scope")).toString(currentScreenerScope()));
        if (screenerMinChangeSpin)
            screenerMinChangeSpin->setValue(snapshot.value(QStringLiteral("screener_min_change"))
                                                .toDouble(screenerMinChangeSpin->value()));
        // An absent key hands an empty array to positiveIntsFromJson rather than keeping the sizes
        // in use.
        settings.leftSplitterSizes =
            positiveIntsFromJson(snapshot.value(QStringLiteral("left_splitter_sizes")).toArray());
        settings.workspaceSplitterSizes =
            positiveIntsFromJson(snapshot.value(QStringLiteral("workspace_splitter_sizes")).toArray());

        // Still inside the silenced block, so what these change in the combos and splitters saves
        // and fetches nothing.
        restyleAndRetranslate(themeBefore, languageBefore);
        syncChartCombos();
        applyColumnVisibilityConfig();
        restoreSplitterSizes();
    }
    // Past the blockers: the refreshes run once each, then one save writes the applied snapshot.
    refreshChart();
    refreshScreener();
    applyConfiguredShortcuts();
    saveLocalSettings();
}

void MainWindow::applySyncSettingsPayload(const QJsonObject &payload)
{
    // Only the chart combos are silenced, and nothing here saves or refreshes the chart or
    // screener.
    const auto quiet = silence({chartModeCombo, chartTimeframeCombo});
    const QString themeBefore = settings.theme;
    const QString languageBefore = settings.language;
    settings.language = acceptedLanguage(payload.value(QStringLiteral("language")), settings.language);
    settings.theme = acceptedTheme(payload.value(QStringLiteral("theme")), settings.theme);
    // Unlike a snapshot, an absent hidden_columns or shortcuts key falls back to the current text
    // or object, leaving that setting as it is.
    parseHiddenColumns(payload.value(QStringLiteral("hidden_columns")).toString(hiddenColumnsText()));
    loadShortcuts(payload.value(QStringLiteral("shortcuts")).toObject(shortcutsToJson()));
    settings.chartMode = acceptedChartMode(payload.value(QStringLiteral("chart_mode")), settings.chartMode);
    if (chartTimeframeCombo)
        settings.chartTimeframe =
            acceptedChartTimeframe(payload.value(QStringLiteral("chart_timeframe")), settings.chartTimeframe,
                                   comboTexts(chartTimeframeCombo));
    restyleAndRetranslate(themeBefore, languageBefore);
    syncChartCombos();
    applyColumnVisibilityConfig();
    applyConfiguredShortcuts();
}

// ---- column presets and hidden columns -------------------------------------------------------------

void MainWindow::applyColumnPreset(const QString &presetKey)
{
    // The preset replaces the whole hidden set rather than adding to it.
    settings.hiddenColumns = hiddenColumnsForPreset(presetKey);
    applyColumnVisibilityConfig();
    saveLocalSettings();
    appendEventLog(localizedText(QStringLiteral("Column preset applied: %1"),
                                 QStringLiteral("Preset de colunas aplicado: %1"))
                       .arg(presetKey));
}

void MainWindow::applyColumnVisibilityConfig()
{
    if (!quoteTable)
        return;
    // Indexes in the set at or past columnCount are never reached; column 0 is shown after the
    // loop even if the set names it, so a stored {0, 3} hides only column 3.
    for (int column = 0; column < quoteTable->columnCount(); ++column)
        quoteTable->setColumnHidden(column, settings.hiddenColumns.contains(column));
    quoteTable->setColumnHidden(0, false);
}

void MainWindow::showColumnMenu(const QPoint &pos)
{
    if (!quoteTable)
        return;
    QMenu menu(this);
    for (int column = 0; column < quoteTable->columnCount(); ++column) {
        const QTableWidgetItem *header = quoteTable->horizontalHeaderItem(column);
        // Labelled by the header text, or by the index when the column has no header item.
        QAction *action = menu.addAction(header ? header->text() : QString::number(column));
        action->setCheckable(true);
        action->setChecked(!quoteTable->isColumnHidden(column));
        // The column rides in the action's data; exec returns the triggered action, already
        // toggled, or null when the menu is dismissed.
        action->setData(column);
    }
    const QAction *chosen = menu.exec(quoteTable->horizontalHeader()->viewport()->mapToGlobal(pos));
    if (chosen)
        applyColumnVisibilityChoice(chosen->data().toInt(), chosen->isChecked());
}

void MainWindow::applyColumnVisibilityChoice(int column, bool visible)
{
    // Out-of-range columns are ignored; column 0 is refused with a log line, the set left as it
    // was and nothing saved.
    if (!quoteTable || column < 0 || column >= quoteTable->columnCount())
        return;
    if (column == 0) {
        appendEventLog(localizedText(QStringLiteral("Symbol column cannot be hidden"),
                                     QString::fromUtf8("A coluna Símbolo não pode ser ocultada")));
        return;
    }
    quoteTable->setColumnHidden(column, !visible);
    if (visible)
        settings.hiddenColumns.remove(column);
    else
        settings.hiddenColumns.insert(column);
    saveLocalSettings();
}

void MainWindow::onQuoteHeaderContextMenu(const QPoint &pos)
{
    showColumnMenu(pos);
}

void MainWindow::parseHiddenColumns(const QString &text)
{
    settings.hiddenColumns = parseHiddenColumnsText(text);
}

// ---- keyboard shortcuts ---------------------------------------------------------------------------

// Stored texts are in the portable form, whatever the system's language; the native form differs on a
// non-English system and would read back as another key.
QKeySequence MainWindow::shortcutSequence(const QString &id) const
{
    return QKeySequence::fromString(shortcutText(id), QKeySequence::PortableText);
}

void MainWindow::setActionShortcut(QAction *action, const QString &id)
{
    if (action)
        action->setShortcut(shortcutSequence(id));
}

void MainWindow::applyConfiguredShortcuts()
{
    setActionShortcut(layoutBalancedAction, QStringLiteral("layout_balanced"));
    setActionShortcut(layoutDenseAction, QStringLiteral("layout_dense"));
    setActionShortcut(layoutChartAction, QStringLiteral("layout_chart"));
    setActionShortcut(layoutOrderFlowAction, QStringLiteral("layout_order_flow"));
    setActionShortcut(moveToNextMonitorAction, QStringLiteral("layout_next_monitor"));

    const QList<QPair<QPushButton *, const char *>> tools = {{chartSelectButton, "chart_select"},
                                                             {chartResetButton, "chart_reset"},
                                                             {chartHLineButton, "chart_hline"},
                                                             {chartVLineButton, "chart_vline"},
                                                             {chartTrendButton, "chart_trend"}};
    // Buttons not built are skipped; the reset key also goes to the chart's own zoom reset, only
    // when both exist.
    for (const auto &[button, id] : tools) {
        if (button)
            button->setShortcut(shortcutSequence(QString::fromLatin1(id)));
    }
    if (chartResetButton && priceChart)
        priceChart->setResetZoomShortcut(shortcutSequence(QStringLiteral("chart_reset")));

    // Index i maps to book_ plus presets[i], e.g. index 2 to book_normal; at most four are set, so
    // further entries in bookPresetShortcuts keep their key.
    static const char *const presets[] = {"raw", "tight", "normal", "wide"};
    for (int i = 0; i < bookPresetShortcuts.size() && i < 4; ++i)
        bookPresetShortcuts.at(i)->setKey(
            shortcutSequence(QStringLiteral("book_%1").arg(QLatin1String(presets[i]))));

    // Called once every key is set.
    updateChartToolTips();
}

void MainWindow::showShortcutsDialog()
{
    QDialog dialog(this);
    dialog.setWindowTitle(localizedText(QStringLiteral("Shortcuts"), QStringLiteral("Atalhos")));
    auto *layout = new QVBoxLayout(&dialog);
    auto *intro = new QLabel(
        localizedText(QStringLiteral("Review and customise the keyboard shortcuts. A field left empty "
                                     "gives its command the default key back."),
                      QString::fromUtf8("Revise e personalize os atalhos de teclado. Um campo deixado vazio "
                                        "devolve ao comando a tecla padrão.")),
        &dialog);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    // The rows scroll, so that the dialog still fits, buttons and all, on a short screen beside a task
    // bar; where there is room it opens with every row in view.
    auto *scroll = new QScrollArea(&dialog);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The editors take the focus; the rows scroll to the one that has it.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *rows = new QWidget;
    auto *form = new QFormLayout(rows);
    form->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(rows);
    layout->addWidget(scroll, 1);
    // shortcutEditors is a member so onRestoreDefaultShortcuts, run from the Restore button while
    // the dialog is open, can reach the editors; it is emptied again before this method returns,
    // as the editors go with the stack-held dialog.
    shortcutEditors.clear();
    const QList<ShortcutDefinition> definitions = defaultShortcutDefinitions();
    for (const ShortcutDefinition &definition : definitions) {
        auto *editor = new ShortcutEditor(shortcutSequence(definition.id), rows);
        editor->setObjectName(definition.id);
        editor->setClearButtonEnabled(true);
        form->addRow(localizedText(definition.labelEn, definition.labelPt), editor);
        shortcutEditors.append({definition.id, editor});
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, &dialog);
    QPushButton *restore = buttons->addButton(
        localizedText(QStringLiteral("Restore defaults"), QString::fromUtf8("Restaurar padrões")),
        QDialogButtonBox::ResetRole);
    connect(restore, &QPushButton::clicked, this, [this]() { onRestoreDefaultShortcuts(); });
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Activated now so the size hints read below reflect every row and the buttons.
    layout->activate();
    // Width 620; the height is the dialog's hint with the scroll area's hint swapped for the rows'
    // full height, e.g. 400 − 150 + 520 = 770, so every row shows where the screen allows;
    // fitDialogToScreen then gets the dialog.
    dialog.resize(620, dialog.sizeHint().height() - scroll->sizeHint().height() + rows->sizeHint().height());

    fitDialogToScreen(&dialog);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Copied before the member is cleared below.
    const QList<QPair<QString, QKeySequenceEdit *>> editors = shortcutEditors;
    if (accepted) {
        // Overrides are rebuilt from nothing: only an editor holding a non-empty sequence other
        // than its default stores one, so an emptied field or the default key gives the command
        // its default back.
        settings.shortcutOverrides.clear();
        for (const ShortcutDefinition &definition : definitions) {
            for (const auto &[id, editor] : editors) {
                if (id != definition.id)
                    continue;
                // Compared as key sequences: a text spelt otherwise but meaning the default stores nothing.
                const QKeySequence chosen = editor->keySequence();
                // With a default of Ctrl+1, an editor showing Ctrl+1 stores nothing and one
                // showing Ctrl+2 stores Ctrl+2 in portable text.
                if (!chosen.isEmpty() &&
                    chosen != QKeySequence::fromString(definition.defaultKey, QKeySequence::PortableText))
                    settings.shortcutOverrides.insert(id, chosen.toString(QKeySequence::PortableText));
            }
        }
    }
    shortcutEditors.clear();
    // A cancelled dialog leaves the settings untouched, the shortcuts as they were and nothing
    // saved.
    if (!accepted)
        return;
    applyConfiguredShortcuts();
    saveLocalSettings();
    appendEventLog(localizedText(QStringLiteral("Shortcuts updated"), QStringLiteral("Atalhos atualizados")));
}

void MainWindow::onRestoreDefaultShortcuts()
{
    // Only the editors change; nothing is stored until Save is pressed.
    const QList<ShortcutDefinition> definitions = defaultShortcutDefinitions();
    for (const ShortcutDefinition &definition : definitions) {
        for (const auto &[id, editor] : std::as_const(shortcutEditors)) {
            if (id == definition.id)
                editor->setKeySequence(
                    QKeySequence::fromString(definition.defaultKey, QKeySequence::PortableText));
        }
    }
}
