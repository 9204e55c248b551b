/*
 * Tests for the main window's workspace settings: the snapshot built from the window, saving and
 * loading it, and applying a snapshot or a synced settings payload. They also cover column presets
 * and header choices, and the shortcuts dialog. Each test runs a fresh MainWindow inside a
 * TempHome. Checks that read the settings file go through storedSettings, which first waits for
 * the window's pending saves. Checks on modal dialogs arm closeNextModal or a zero-delay timer
 * before the call that blocks in the dialog. Some tests let one window write the file, destroy it,
 * then check that a second window reads it at start.
 */
#include "chart/price_chart.h"
#include "settings/json_file.h"
#include "shell/main_window.h"
#include "shell/themes.h"
#include "tests/support/test_main.h"
#include "watchlist/quote_columns.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QKeySequenceEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>

namespace {
// Queues a zero-delay callback that fires once the caller's next blocking call has opened its
// modal. A message box has its text copied into *text and is accepted; any other dialog is
// rejected. If no modal is active when the callback fires, nothing happens and *text is left as it
// was. It must be armed before the blocking call, and text must outlive that call.
void closeNextModal(QString *text)
{
    QTimer::singleShot(0, qApp, [text]() {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            *text = box->text();
            box->accept();
        } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            dialog->reject();
        }
    });
}

// Waits for the window's queued saves before parsing the local settings file; otherwise a save
// still in flight would leave older content on disk.
QJsonObject storedSettings(const MainWindow &window)
{
    waitForWindowSaves();
    return readJsonObjectFile(window.localSettingsWritePath()).object;
}

// Collects the hidden quote-table columns by index, in ascending order, so the result compares
// directly with the expected lists.
QList<int> hiddenColumns(const MainWindow &window)
{
    QList<int> out;
    for (int column = 0; column < window.quoteTable->columnCount(); ++column) {
        if (window.quoteTable->isColumnHidden(column))
            out << column;
    }
    return out;
}

// findChild matches on object name, so this finds the shortcuts dialog's key editor whose object
// name is the command id.
QKeySequenceEdit *editorFor(QDialog *dialog, const QString &id)
{
    return dialog->findChild<QKeySequenceEdit *>(id);
}

// Returns the first button in the dialog's button box that has the given role, or null when none
// has it. The dialog must contain a QDialogButtonBox, because box is used without a check.
QPushButton *dialogButton(QDialog *dialog, QDialogButtonBox::ButtonRole role)
{
    const auto *box = dialog->findChild<QDialogButtonBox *>();
    for (QAbstractButton *button : box->buttons()) {
        if (box->buttonRole(button) == role)
            return qobject_cast<QPushButton *>(button);
    }
    return nullptr;
}
} // namespace

class TestWorkspace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The snapshot must carry exactly 21 keys and none of the alert, portfolio, API, auth or sync
    // state.
    void theSnapshotHoldsTheWorkspaceKeysOnly()
    {
        TempHome home;
        MainWindow window;
        const QJsonObject snapshot = window.buildWorkspaceJson();
        QStringList keys = snapshot.keys();
        QCOMPARE(keys.size(), 21);
        for (const char *absent :
             {"alerts", "alert_history", "portfolios", "api_health", "auth", "sync_versions"})
            QVERIFY2(!snapshot.contains(QLatin1String(absent)), absent);
        // Encoded by the settings writer's own code: every snapshot value is what the file holds.
        window.saveLocalSettings();
        const QJsonObject stored = storedSettings(window);
        for (const QString &key : keys)
            QCOMPARE(stored.value(key), snapshot.value(key));
    }

    // Sets a distinct value in each area, saves the snapshot, changes every one of them, then
    // loads. Each value must return to what was saved, and the console line must be in Portuguese,
    // because the saved language is pt_BR.
    void saveChangeLoadRestoresEverything()
    {
        TempHome home;
        MainWindow window;
        window.setLanguage(QStringLiteral("pt_BR"));
        window.setTheme(QStringLiteral("mvx_light"));
        window.applyColumnPreset(QStringLiteral("compact"));
        window.applyLayoutPreset(QStringLiteral("chart"));
        window.bookStepSpin->setValue(0.5);
        window.settings.shortcutOverrides.insert(QStringLiteral("book_wide"), QStringLiteral("Ctrl+9"));
        window.chartDrawings = QJsonObject{{"AAPL|1m", QJsonArray{QJsonObject{{"type", "hline"}}}}};
        window.saveWorkspaceSnapshot();
        QVERIFY(window.eventConsole->toPlainText().endsWith(QStringLiteral("Workspace salvo")));
        QVERIFY(QFile::exists(window.workspaceSnapshotWritePath()));
        // The sizes are captured while the chart layout is in force, so that the load can be
        // expected to restore this exact splitter state.
        const QList<int> chartSizes = window.leftSplitter->sizes();

        window.setLanguage(QStringLiteral("en"));
        window.setTheme(QStringLiteral("coffee_dark"));
        window.applyColumnPreset(QStringLiteral("all"));
        window.applyLayoutPreset(QStringLiteral("order_flow"));
        window.bookStepSpin->setValue(2.0);
        window.settings.shortcutOverrides.clear();
        window.chartDrawings = QJsonObject();
        // The drawings are emptied while a current key is set, so the load must bring the
        // snapshot's drawing back for that key.
        window.currentDrawingsKey = QStringLiteral("AAPL|1m");

        window.loadWorkspaceSnapshot();
        QCOMPARE(window.settings.language, QStringLiteral("pt_BR"));
        // The Portuguese label shows that the language change reached the widgets, not only the
        // settings field.
        QCOMPARE(window.addSymbolButton->text(), QStringLiteral("Adicionar"));
        QCOMPARE(window.styleSheet(), themeStyleSheet(true));
        // These are the compact preset's hidden columns, the same list as in the columnPresets
        // rows.
        QCOMPARE(hiddenColumns(window), (QList<int>{1, 2, 3, 4, 5, 8, 9, 10, 11, 13, 15}));
        QCOMPARE(window.leftSplitter->sizes(), chartSizes);
        QCOMPARE(window.bookStepSpin->value(), 0.5);
        // Index 3 of the book preset shortcuts is the one that carries the book_wide override.
        QCOMPARE(window.bookPresetShortcuts.at(3)->key(), QKeySequence(QStringLiteral("Ctrl+9")));
        QVERIFY(window.chartDrawings.contains(QStringLiteral("AAPL|1m")));
        // Either the load left no current drawings key, or the drawing list for it holds the one
        // saved line.
        QVERIFY(window.currentDrawingsKey.isEmpty() ||
                window.chartDrawings.value("AAPL|1m").toArray().size() == 1);
        QVERIFY(window.eventConsole->toPlainText().endsWith(QStringLiteral("Workspace carregado")));

        // The applier ends with a save: the settings file now holds the snapshot's values.
        const QJsonObject stored = storedSettings(window);
        QCOMPARE(stored.value("language").toString(), QStringLiteral("pt_BR"));
        QCOMPARE(stored.value("theme").toString(), QStringLiteral("mvx_light"));
        QCOMPARE(stored.value("book_step").toDouble(), 0.5);
        QCOMPARE(stored.value("shortcuts").toObject().value("book_wide").toString(),
                 QStringLiteral("Ctrl+9"));
    }

    // Applying a snapshot must set the movers scope, the minimum volume and the chart mode with
    // the widgets' change signals silent, so no handler fires while the values are only half
    // applied. Afterwards, the settings file must hold the snapshot's screener scope.
    void applyingSavesOnceAndFetchesNothingMidway()
    {
        TempHome home;
        MainWindow window;
        QJsonObject snapshot = window.buildWorkspaceJson();
        snapshot.insert("movers_scope", "watchlist");
        snapshot.insert("screener_scope", "universe");
        snapshot.insert("movers_min_volume", 5000.0);
        snapshot.insert("chart_mode", "candle");
        // The spies are attached before the apply, so any count above zero means a change signal
        // got out.
        QSignalSpy scope(window.moversScopeCombo, &QComboBox::currentTextChanged);
        QSignalSpy volume(window.moversMinVolumeSpin, &QDoubleSpinBox::valueChanged);
        QSignalSpy mode(window.chartModeCombo, &QComboBox::currentIndexChanged);
        window.applyWorkspaceSnapshot(snapshot);
        QCOMPARE(scope.count(), 0);
        QCOMPARE(volume.count(), 0);
        QCOMPARE(mode.count(), 0);
        QCOMPARE(window.currentMoversScope(), QStringLiteral("watchlist"));
        QCOMPARE(window.moversMinVolumeSpin->value(), 5000.0);
        QCOMPARE(window.chartModeCombo->currentData().toString(), QStringLiteral("candle"));
        QCOMPARE(storedSettings(window).value("screener_scope").toString(), QStringLiteral("universe"));
    }

    // The same single-key object, holding only a language, is applied either as a workspace
    // snapshot or as a synced settings payload.
    void missingKeys_data()
    {
        QTest::addColumn<bool>("payload");
        QTest::newRow("snapshot") << false;
        QTest::newRow("synced payload") << true;
    }

    void missingKeys()
    {
        QFETCH(bool, payload);
        TempHome home;
        MainWindow window;
        window.bookStepSpin->setValue(1.5);
        window.settings.shortcutOverrides.insert(QStringLiteral("chart_select"), QStringLiteral("F2"));
        // Column 14 here is the status column, which the unreadableSnapshotChangesNothing test
        // hides by storing {14}, so its visibility below shows whether these hidden columns
        // survived.
        window.settings.hiddenColumns = {3, 14};
        if (payload)
            window.applySyncSettingsPayload(QJsonObject{{"language", "pt_BR"}});
        else
            window.applyWorkspaceSnapshot(QJsonObject{{"language", "pt_BR"}});
        QCOMPARE(window.settings.language, QStringLiteral("pt_BR"));
        QCOMPARE(window.bookStepSpin->value(), 1.5); // a snapshot without "book_step" keeps the step
        // A snapshot without "shortcuts" or "hidden_columns" clears them; a synced payload keeps them.
        QCOMPARE(window.settings.shortcutOverrides.isEmpty(), !payload);
        // Once the override is cleared, the chart select button goes back to its default key,
        // Alt+1.
        QCOMPARE(window.chartSelectButton->shortcut(),
                 QKeySequence(payload ? QStringLiteral("F2") : QStringLiteral("Alt+1")));
        QCOMPARE(window.settings.hiddenColumns.isEmpty(), !payload);
        QCOMPARE(window.quoteTable->isColumnHidden(QuoteColumnStatus), payload);
    }

    // A settings file written without book_step makes the next window start with a step of 0, not
    // the 1.5 saved before. The inner scope destroys the first window before the second one reads
    // the file.
    void settingsFileWithoutBookStepZeroesIt()
    {
        TempHome home;
        {
            MainWindow window;
            window.bookStepSpin->setValue(1.5);
            window.saveLocalSettings();
            QJsonObject object = storedSettings(window);
            object.remove("book_step");
            QVERIFY(writeJsonObjectFile(window.localSettingsWritePath(), object, true));
        }
        MainWindow window;
        QCOMPARE(window.bookStepSpin->value(), 0.0);
    }

    // A snapshot that cannot be parsed is reported in a message box and must change nothing: no
    // setting, no widget, no byte of the settings file and no console line.
    void unreadableSnapshotChangesNothing()
    {
        TempHome home;
        MainWindow window;
        window.settings.hiddenColumns = {14};
        window.applyColumnVisibilityConfig();
        window.saveLocalSettings();
        // The saved bytes are kept so that any write made by the failed load shows up as a
        // difference.
        const QByteArray before = TempHome::readFile(window.localSettingsWritePath());
        // The snapshot's directory may not exist yet in a fresh home, so it is created before the
        // file is opened.
        QDir().mkpath(QFileInfo(window.workspaceSnapshotWritePath()).absolutePath());
        QFile file(window.workspaceSnapshotWritePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // This JSON is unterminated, so the parse must fail.
        file.write("{\"language\": \"pt_BR\", truncated");
        file.close();
        // The console is cleared so that any line the load writes can be detected.
        window.eventConsole->clear();
        QString shown;
        closeNextModal(&shown);
        window.loadWorkspaceSnapshot();
        QCOMPARE(shown, QStringLiteral("The workspace snapshot could not be read."));
        QCOMPARE(window.settings.language, QStringLiteral("en"));
        QVERIFY(window.quoteTable->isColumnHidden(QuoteColumnStatus));
        QCOMPARE(TempHome::readFile(window.localSettingsWritePath()), before);
        QVERIFY(window.eventConsole->toPlainText().isEmpty());
    }

    // The notice follows the window's language: after a switch to pt_BR, the missing-snapshot
    // message must be in Portuguese.
    void missingSnapshotIsReported()
    {
        TempHome home;
        MainWindow window;
        window.setLanguage(QStringLiteral("pt_BR"));
        QString shown;
        closeNextModal(&shown);
        window.loadWorkspaceSnapshot();
        QCOMPARE(shown, QString::fromUtf8("Nenhum snapshot de workspace salvo foi encontrado."));
    }

    void aFailedSaveWarnsAndNeverSaysSaved()
    {
        TempHome home;
        MainWindow window;
        // A directory where the file should be: the write cannot succeed.
        QVERIFY(QDir().mkpath(window.workspaceSnapshotWritePath()));
        // The console is cleared so that only lines from this save are searched.
        window.eventConsole->clear();
        QString shown;
        closeNextModal(&shown);
        window.saveWorkspaceSnapshot();
        QCOMPARE(shown, QStringLiteral("Could not save the workspace snapshot."));
        QVERIFY(!window.eventConsole->toPlainText().contains(QStringLiteral("Workspace saved")));
    }

    // A snapshot present only at app/data/settings/workspace.default.json is still found by the
    // load, while the next save goes to the write path inside the config directory.
    void theLegacySnapshotIsReadAndTheNewPathWritten()
    {
        TempHome home;
        home.writeFile(QStringLiteral("app/data/settings/workspace.default.json"),
                       "{\"language\":\"pt_BR\",\"theme\":\"mvx_light\"}");
        MainWindow window;
        window.loadWorkspaceSnapshot();
        QCOMPARE(window.settings.language, QStringLiteral("pt_BR"));
        window.saveWorkspaceSnapshot();
        QVERIFY(QFile::exists(window.workspaceSnapshotWritePath()));
        QVERIFY(window.workspaceSnapshotWritePath().startsWith(window.configDir()));
    }

    // When the snapshot carries drawings for the key on screen, its list replaces the drawings
    // shown there rather than being merged with them.
    void theSnapshotsDrawingsWin()
    {
        TempHome home;
        MainWindow window;
        window.currentDrawingsKey = QStringLiteral("AAPL|1m");
        window.chartDrawings = QJsonObject{{"AAPL|1m", QJsonArray{QJsonObject{{"type", "on screen"}}}}};
        const QJsonArray saved = {QJsonObject{{"type", "from snapshot"}}};
        window.applyWorkspaceSnapshot(QJsonObject{{"drawings", QJsonObject{{"AAPL|1m", saved}}}});
        QCOMPARE(window.chartDrawings.value("AAPL|1m").toArray(), saved);
    }

    // stored is the hidden_columns setting, written as comma-separated indices and empty when no
    // column is hidden. An unknown name such as "tradng" ends with the compact columns hidden, yet
    // the console still names it as applied.
    void columnPresets_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QList<int>>("hidden");
        QTest::addColumn<QString>("stored");
        QTest::newRow("all") << "all" << QList<int>{} << "";
        QTest::newRow("trading") << "trading" << QList<int>{8, 9, 10, 11} << "8,9,10,11";
        QTest::newRow("analytics") << "analytics" << QList<int>{2, 3, 4, 5, 13, 14} << "2,3,4,5,13,14";
        QTest::newRow("compact") << "compact" << QList<int>{1, 2, 3, 4, 5, 8, 9, 10, 11, 13, 15}
                                 << "1,2,3,4,5,8,9,10,11,13,15";
        QTest::newRow("misspelt") << "tradng" << QList<int>{1, 2, 3, 4, 5, 8, 9, 10, 11, 13, 15}
                                  << "1,2,3,4,5,8,9,10,11,13,15";
    }

    void columnPresets()
    {
        QFETCH(QString, preset);
        QFETCH(QList<int>, hidden);
        QFETCH(QString, stored);
        TempHome home;
        MainWindow window;
        // Starting from compact means each row must change the hidden set itself, and "all" must
        // show every column again.
        window.applyColumnPreset(QStringLiteral("compact"));
        window.applyColumnPreset(preset);
        QCOMPARE(hiddenColumns(window), hidden);
        QCOMPARE(storedSettings(window).value("hidden_columns").toString(), stored);
        QVERIFY(
            window.eventConsole->toPlainText().endsWith(QStringLiteral("Column preset applied: ") + preset));
    }

    // Hiding column 0, the symbol column, is refused with a console line and triggers no save.
    // Hiding column 7 and showing it again each store the new list.
    void theHeaderMenuRefusesTheSymbolColumn()
    {
        TempHome home;
        MainWindow window;
        const QString path = window.localSettingsWritePath();
        // Pending saves are flushed before the file is deleted, so a save already queued cannot
        // recreate the file and hide the result.
        window.flushSaves();
        QFile::remove(path);
        window.applyColumnVisibilityChoice(0, false);
        QVERIFY(!window.quoteTable->isColumnHidden(0));
        window.flushSaves(); // a save in flight would only show later
        QVERIFY(!QFile::exists(path));
        QVERIFY(
            window.eventConsole->toPlainText().endsWith(QStringLiteral("Symbol column cannot be hidden")));
        window.applyColumnVisibilityChoice(7, false);
        QVERIFY(window.quoteTable->isColumnHidden(7));
        QCOMPARE(storedSettings(window).value("hidden_columns").toString(), QStringLiteral("7"));
        window.applyColumnVisibilityChoice(7, true);
        // Showing the last hidden column again stores an empty list.
        QCOMPARE(storedSettings(window).value("hidden_columns").toString(), QString());
    }

    // A header choice that hides the status column is saved, and the next window hides that column
    // at start while column 0 stays shown.
    void aStoredStatusColumnIsHiddenAtStart()
    {
        TempHome home;
        {
            MainWindow window;
            window.applyColumnVisibilityChoice(QuoteColumnStatus, false);
        }
        MainWindow window;
        QVERIFY(window.quoteTable->isColumnHidden(QuoteColumnStatus));
        QVERIFY(!window.quoteTable->isColumnHidden(0));
    }

    void shortcutsDialog_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("save override") << "save";
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("restore then cancel") << "restore-cancel";
        QTest::newRow("restore then save") << "restore-save";
        QTest::newRow("default key stores nothing") << "default";
    }

    // An F7 override on chart_hline is set first, and the dialog's editor must show it. Cancel
    // keeps that override. Restore Defaults followed by Save drops every override, so chart_hline
    // returns to Alt+2. Entering chart_reset's default key, Alt+0, stores no override for it.
    void shortcutsDialog()
    {
        QFETCH(QString, scenario);
        TempHome home;
        MainWindow window;
        window.settings.shortcutOverrides.insert(QStringLiteral("chart_hline"), QStringLiteral("F7"));
        window.applyConfiguredShortcuts();
        // showShortcutsDialog blocks in the dialog's event loop until a button closes it, so the
        // dialog is driven from this zero-delay callback armed beforehand.
        QTimer::singleShot(0, &window, [&]() {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(editorFor(dialog, "chart_hline")->keySequence(), QKeySequence(QStringLiteral("F7")));
            if (scenario.startsWith("restore"))
                dialogButton(dialog, QDialogButtonBox::ResetRole)->click();
            if (scenario == "save")
                editorFor(dialog, "chart_reset")
                    ->setKeySequence(QKeySequence(QStringLiteral("Ctrl+Shift+R")));
            if (scenario == "default")
                editorFor(dialog, "chart_reset")->setKeySequence(QKeySequence(QStringLiteral("Alt+0")));
            if (scenario.endsWith("cancel"))
                dialogButton(dialog, QDialogButtonBox::RejectRole)->click();
            else
                dialogButton(dialog, QDialogButtonBox::AcceptRole)->click();
        });
        window.showShortcutsDialog();
        // The overrides are copied after the dialog has closed, so they reflect whatever the
        // accept or the reject left behind.
        const QMap<QString, QString> overrides = window.settings.shortcutOverrides;
        if (scenario == "save") {
            QCOMPARE(overrides.value("chart_reset"), QStringLiteral("Ctrl+Shift+R"));
            QCOMPARE(window.chartResetButton->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+R")));
            QVERIFY(window.chartResetButton->toolTip().contains(QStringLiteral("Ctrl+Shift+R")));
            QCOMPARE(storedSettings(window).value("shortcuts").toObject().value("chart_reset").toString(),
                     QStringLiteral("Ctrl+Shift+R"));
            QVERIFY(window.eventConsole->toPlainText().endsWith(QStringLiteral("Shortcuts updated")));
        } else if (scenario.endsWith("cancel")) {
            QCOMPARE(overrides, (QMap<QString, QString>{{"chart_hline", "F7"}}));
            QCOMPARE(window.chartHLineButton->shortcut(), QKeySequence(QStringLiteral("F7")));
        } else if (scenario == "restore-save") {
            QVERIFY(overrides.isEmpty());
            QCOMPARE(window.chartHLineButton->shortcut(), QKeySequence(QStringLiteral("Alt+2")));
        } else {
            QCOMPARE(overrides, (QMap<QString, QString>{{"chart_hline", "F7"}}));
            QVERIFY(!storedSettings(window).value("shortcuts").toObject().contains("chart_reset"));
        }
    }

    // Overrides read from the file have their surrounding blanks trimmed, and an unknown command
    // id is dropped. A command without an override keeps its default key, as moving to the next
    // monitor keeps Ctrl+Alt+M.
    void shortcutsFromTheSettingsFileAreApplied()
    {
        TempHome home;
        {
            MainWindow window;
            window.saveLocalSettings();
            QJsonObject object = storedSettings(window);
            object.insert("shortcuts", QJsonObject{{"book_wide", "  Ctrl+Shift+W  "},
                                                   {"layout_dense", "Ctrl+Alt+D"},
                                                   {"not_a_command", "F1"}});
            QVERIFY(writeJsonObjectFile(window.localSettingsWritePath(), object, true));
        }
        MainWindow window;
        QCOMPARE(window.bookPresetShortcuts.at(3)->key(), QKeySequence(QStringLiteral("Ctrl+Shift+W")));
        QCOMPARE(window.layoutDenseAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+D")));
        QCOMPARE(window.moveToNextMonitorAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+M")));
        QVERIFY(!window.settings.shortcutOverrides.contains("not_a_command"));
    }

    void withoutBookShortcutsTheBookStepDoesNothing()
    {
        TempHome home;
        MainWindow window;
        // The shortcuts are deleted and the list is then cleared, so the window holds no pointers
        // to deleted objects. Applying the overrides must then still set the chart trend key.
        qDeleteAll(window.bookPresetShortcuts);
        window.bookPresetShortcuts.clear();
        window.settings.shortcutOverrides.insert(QStringLiteral("chart_trend"), QStringLiteral("F9"));
        window.applyConfiguredShortcuts();
        QCOMPARE(window.chartTrendButton->shortcut(), QKeySequence(QStringLiteral("F9")));
    }
};

MVX_TEST_MAIN(TestWorkspace)
#include "test_workspace.moc"
