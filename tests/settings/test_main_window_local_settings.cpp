/*
 * Tests how the main window keeps its local settings file: a full save and reload, per-key rules
 * for missing or odd values, corrupt, mistyped, unopenable and unreadable files, legacy locations,
 * owner-only permissions, removal of leftover temporaries, and what triggers a save. Each test
 * makes a TempHome so every path resolves under a scratch home. It writes the file through the
 * helpers below, then constructs MainWindow, whose construction reads the file, and checks the
 * window's fields and the bytes on disk. Saves may finish off the GUI thread, so tests call
 * flushSaves or waitForWindowSaves before looking at the file.
 */
#include "chart/price_chart.h"
#include "settings/atomic_file.h"
#include "shell/main_window.h"
#include "tests/support/loopback_services.h"
#include "tests/support/test_main.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QSplitter>

#include <unistd.h>

namespace {
// The single path the window reads and writes, local.json in the scratch home's config folder;
// every test goes through it so they all look at the same file.
QString settingsPath(const TempHome &home)
{
    return home.appConfigDir() + QStringLiteral("/local.json");
}

// Content that is not valid JSON gives an empty object, since fromJson returns a null document
// whose object() is empty; a check on a key then fails on the value, not on a parse error.
QJsonObject readJson(const QString &path)
{
    return QJsonDocument::fromJson(TempHome::readFile(path)).object();
}

// Replaces the settings file with the given bytes, as they are, even when they are not valid JSON.
// A failed QVERIFY here returns from this helper only; the calling test goes on.
void writeSettings(const TempHome &home, const QByteArray &content)
{
    waitForWindowSaves(); // a save still in flight would overwrite the file written here
    // The config folder may not exist yet in a fresh home; mkpath creates it and any parents, and
    // does nothing if it is already there.
    QDir().mkpath(home.appConfigDir());
    QFile file(settingsPath(home));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// findData matches the item's data key, not its shown text; an unknown key gives -1, which
// setCurrentIndex takes as no selection.
int comboIndex(const QComboBox *combo, const QString &key)
{
    return combo->findData(key);
}

// Every key the writer puts in the file, all of them away from their construction values.
void setEveryValue(MainWindow &window)
{
    // Language and theme are plain fields, so the file gets them only through the save below, not
    // through a change signal.
    window.settings.language = QStringLiteral("pt_BR");
    window.settings.theme = QStringLiteral("mvx_light");
    // The chart mode combo is matched by its data key, the timeframe combo by its shown text; the
    // reload test checks each the same way.
    window.chartModeCombo->setCurrentIndex(comboIndex(window.chartModeCombo, QStringLiteral("candle")));
    window.chartTimeframeCombo->setCurrentIndex(window.chartTimeframeCombo->findText(QStringLiteral("4h")));
    // The size goes into window_geometry; that key is left out of the final comparison, since its
    // value depends on the window being laid out.
    window.resize(1100, 760);
    // The same comma list the file stores; the save is expected to write it back as "3,14".
    window.parseHiddenColumns(QStringLiteral("3,14"));
    // The reload checks only sma_period, through smaPeriod() returning 50; the other flags must
    // still survive the final whole-object comparison.
    window.priceChart->applyIndicatorSettings(
        QJsonObject{{"sma20", true}, {"sma_period", 50}, {"macd", true}, {"draw_trend", false}});
    // Only two shortcuts are given; the rest keep their defaults, which the reload test checks
    // with book_raw still being Ctrl+1.
    window.loadShortcuts(QJsonObject{{"book_wide", "Ctrl+9"}, {"layout_chart", "Ctrl+Shift+C"}});
    // One alert, so that alertsToJsonArray() on the reloaded window must give exactly one record.
    window.loadAlerts(QJsonArray{QJsonObject{{"symbol", "AAPL"},
                                             {"target", 200.5},
                                             {"above", true},
                                             {"triggered", false},
                                             {"repeating", true},
                                             {"last_trigger_ms", "0"}}});
    // One history entry; the alert_history key must hold it through the save and reload.
    window.loadAlertHistory(QJsonArray{QJsonObject{{"timestamp", "2024-01-02 10:00:00"},
                                                   {"event", "hit"},
                                                   {"symbol", "AAPL"},
                                                   {"condition", "above"},
                                                   {"target", 200.5},
                                                   {"price", 201.0},
                                                   {"status", "fired"}}});
    // A single portfolio named as the active one, with no positions and no transactions.
    window.loadPortfolios(QJsonObject{{"active", "Main"},
                                      {"items", QJsonArray{QJsonObject{{"name", "Main"},
                                                                       {"base_currency", "USD"},
                                                                       {"positions", QJsonArray()},
                                                                       {"transactions", QJsonArray()}}}}},
                          QJsonArray());
    // Stored under the api_health key in the file, as the expected key list shows.
    window.loadProviderHealth(QJsonObject{{"finnhub", QJsonObject{{"state", "rate limited"}, {"ms", 812}}}});
    // The four auth fields are written together under the one "auth" key; the reload checks the
    // token.
    window.settings.authToken = QStringLiteral("session-token");
    window.settings.authEmail = QStringLiteral("ana@example.com");
    window.settings.authFirstName = QStringLiteral("Ana");
    window.settings.authTokenExpiration = QStringLiteral("2030-01-01T00:00:00Z");
    // Read back as a QMap from name to version, compared with {settings: 4, watchlists: 9}.
    window.loadSyncVersions(QJsonObject{{"settings", 4}, {"watchlists", 9}});
    window.settings.syncLastUnix = 1700000123;
    window.settings.syncLastStatus = QStringLiteral("pushed");
    // Filter spins and scope combos, each read back after the reload through the spin value or a
    // current-key getter.
    window.bookStepSpin->setValue(0.25);
    window.bookPresetKey = QStringLiteral("tight");
    window.moversMinVolumeSpin->setValue(150000);
    window.moversMinTurnoverSpin->setValue(2500000);
    // Each populate call fills its combo and selects the key it is given.
    window.populateMoversScopeCombo(QStringLiteral("us"));
    window.populateMoversIntervalCombo(QStringLiteral("week"));
    window.populateScreenerAssetCombo(QStringLiteral("crypto"));
    window.populateScreenerScopeCombo(QStringLiteral("universe"));
    window.screenerMinChangeSpin->setValue(2.5);
    // Three panes on the left, two in the workspace; what the file keeps for them is checked
    // further down.
    window.leftSplitter->setSizes({250, 330, 140});
    window.workspaceSplitter->setSizes({800, 260});
    // Drawings are keyed by the "AAPL|1m" string, each holding an array of shapes, here one locked
    // horizontal line.
    window.chartDrawings = QJsonObject{
        {"AAPL|1m", QJsonArray{QJsonObject{{"type", "hline"}, {"price1", 190.0}, {"locked", true}}}}};
}
} // namespace

// Each private slot is one QtTest test; a slot whose name ends in _data gives the rows its test
// runs once for each.
class TestMainWindowLocalSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Sets every key, saves, and builds a second window from the file to check that each value
    // comes back. The home and services outlive the first window so the second reads the same
    // file.
    void everyKeySurvivesASaveAndALoad()
    {
        TempHome home;
        LoopbackServices services;
        QJsonObject saved;
        QList<int> leftSizes;
        {
            // Shown and exposed so the splitters are laid out and their sizes are real, not
            // construction values.
            MainWindow window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            setEveryValue(window);
            window.saveLocalSettings();
            saved = readJson(settingsPath(home));
            // A window 760 px high holds the bottom pane at its least height: what it forces is not
            // kept, the sizes the panes were given (here the starting ones) are.
            QVERIFY(window.leftSplitter->sizes().at(2) <= window.bottomTabs->minimumSizeHint().height());
            // The expected left sizes differ from the 250/330/140 set above; both the file and the
            // reloaded window are compared with this list.
            leftSizes = {360, 300, 130};
        }
        // QJsonObject::keys() comes back sorted, so this compares the exact key set: a missing or
        // extra key fails. movers_sector is written even though setEveryValue never set it.
        QCOMPARE(saved.keys(), (QStringList{"alert_history",
                                            "alerts",
                                            "api_health",
                                            "auth",
                                            "book_preset",
                                            "book_step",
                                            "chart_mode",
                                            "chart_timeframe",
                                            "drawings",
                                            "hidden_columns",
                                            "indicators",
                                            "language",
                                            "left_splitter_sizes",
                                            "movers_interval",
                                            "movers_min_turnover",
                                            "movers_min_volume",
                                            "movers_scope",
                                            "movers_sector",
                                            "portfolios",
                                            "screener_asset",
                                            "screener_min_change",
                                            "screener_scope",
                                            "shortcuts",
                                            "sync_last_status",
                                            "sync_last_unix",
                                            "sync_versions",
                                            "theme",
                                            "window_geometry",
                                            "workspace_splitter_sizes"}));
        QCOMPARE(saved.value("chart_mode").toString(), QStringLiteral("candle"));
        QCOMPARE(saved.value("chart_timeframe").toString(), QStringLiteral("4h"));
        QCOMPARE(saved.value("book_step").toDouble(), 0.25);
        QCOMPARE(saved.value("hidden_columns").toString(), QStringLiteral("3,14"));
        // positiveIntsFromJson turns the saved array into a list of ints so it can be compared
        // with leftSizes.
        QCOMPARE(MainWindow::positiveIntsFromJson(saved.value("left_splitter_sizes").toArray()), leftSizes);
        // Byte snapshot taken after the first window is destroyed, so any save made on its way out
        // is already in it.
        const QByteArray before = TempHome::readFile(settingsPath(home));

        // Built at the outer scope after the first window is gone, so its construction reads the
        // file written above.
        MainWindow window;
        // Applying the file saved nothing: not even a save of the same values in between.
        QCOMPARE(TempHome::readFile(settingsPath(home)), before);
        QCOMPARE(window.settings.language, QStringLiteral("pt_BR"));
        // The title is the same fixed string even with the language set to pt_BR.
        QCOMPARE(window.windowTitle(), QStringLiteral("Terminal Murvex"));
        QCOMPARE(window.settings.theme, QStringLiteral("mvx_light"));
        QCOMPARE(window.chartModeCombo->currentData().toString(), QStringLiteral("candle"));
        QCOMPARE(window.chartTimeframeCombo->currentText(), QStringLiteral("4h"));
        QCOMPARE(window.settings.hiddenColumns, (QSet<int>{3, 14}));
        QCOMPARE(window.priceChart->smaPeriod(), 50);
        QCOMPARE(window.shortcutText(QStringLiteral("book_wide")), QStringLiteral("Ctrl+9"));
        // A shortcut the file does not name keeps its default binding.
        QCOMPARE(window.shortcutText(QStringLiteral("book_raw")), QStringLiteral("Ctrl+1"));
        QCOMPARE(window.settings.authToken, QStringLiteral("session-token"));
        QCOMPARE(window.settings.syncVersions, (QMap<QString, int>{{"settings", 4}, {"watchlists", 9}}));
        QCOMPARE(window.settings.syncLastUnix, qint64(1700000123));
        QCOMPARE(window.bookStepSpin->value(), 0.25);
        QCOMPARE(window.bookPresetKey, QStringLiteral("tight"));
        QCOMPARE(window.moversMinVolumeSpin->value(), 150000.0);
        QCOMPARE(window.currentMoversScope(), QStringLiteral("us"));
        QCOMPARE(window.currentMoversInterval(), QStringLiteral("week"));
        QCOMPARE(window.currentScreenerAsset(), QStringLiteral("crypto"));
        QCOMPARE(window.currentScreenerScope(), QStringLiteral("universe"));
        QCOMPARE(window.screenerMinChangeSpin->value(), 2.5);
        QCOMPARE(window.settings.leftSplitterSizes, leftSizes);
        QCOMPARE(window.settings.workspaceSplitterSizes,
                 MainWindow::positiveIntsFromJson(saved.value("workspace_splitter_sizes").toArray()));
        // The one alert from setEveryValue is there, neither dropped nor doubled.
        QCOMPARE(window.alertsToJsonArray().size(), 1);

        // Written back, every key reads as it was stored, the splitters' live sizes aside (they depend
        // on the window being laid out).
        window.saveLocalSettings();
        // Saved again from the reloaded window; the three layout-dependent keys are checked for
        // presence, then removed from both objects before the rest are compared.
        QJsonObject again = readJson(settingsPath(home));
        for (const char *key : {"left_splitter_sizes", "workspace_splitter_sizes", "window_geometry"}) {
            QVERIFY(again.contains(QLatin1String(key)));
            again.remove(QLatin1String(key));
            saved.remove(QLatin1String(key));
        }
        QCOMPARE(again, saved);
    }

    // Without local.json, hidden columns come from the key-value config.txt and every other value
    // keeps its default.
    void aMissingFileLeavesTheDefaultsAndTheKeyFileColumns()
    {
        TempHome home;
        // The key file sits in its own folder under .config, apart from appConfigDir.
        home.writeFile(QStringLiteral(".config/Murvex/Terminal Murvex/config.txt"), "hidden_columns=4,5\n");
        MainWindow window;
        window.flushSaves(); // a save in flight would only show later
        // Construction alone must not create the settings file.
        QVERIFY(!QFile::exists(settingsPath(home)));
        QCOMPARE(window.settings.language, QStringLiteral("en"));
        QCOMPARE(window.settings.hiddenColumns, (QSet<int>{4, 5}));
        QCOMPARE(window.currentMoversInterval(), QStringLiteral("hour"));
    }

    // Each bad or missing key falls back on its own without throwing away the rest of the file.
    void missingKeysFollowTheirRules()
    {
        TempHome home;
        home.writeFile(QStringLiteral(".config/Murvex/Terminal Murvex/config.txt"), "hidden_columns=4,5\n");
        // "PT_BR" does not match in case and falls back to en. 12.9 is cut to 12. In " 0, 3,3, 16
        // ,5,x" spaces are trimmed, 0 and 16 and x are dropped and the second 3 merges, which
        // leaves {3, 5}. The 0 in the splitter sizes is dropped, leaving 300 and 500.
        writeSettings(home, R"({"language": "PT_BR", "sync_last_unix": 12.9,
                                "hidden_columns": " 0, 3,3, 16 ,5,x", "left_splitter_sizes": [300, 0, 500]})");
        MainWindow window;
        QCOMPARE(window.settings.language, QStringLiteral("en"));
        QCOMPARE(window.settings.syncLastUnix, qint64(12));
        QCOMPARE(window.settings.hiddenColumns, (QSet<int>{3, 5})); // the file wins over the key file
        QCOMPARE(window.settings.leftSplitterSizes, (QList<int>{300, 500}));
        // Keys absent from the file get their defaults: crypto scope, hour interval, watchlist
        // scope, 1m timeframe and no book preset.
        QCOMPARE(window.currentMoversScope(), QStringLiteral("crypto"));
        QCOMPARE(window.currentMoversInterval(), QStringLiteral("hour"));
        QCOMPARE(window.currentScreenerScope(), QStringLiteral("watchlist"));
        QCOMPARE(window.chartTimeframeCombo->currentText(), QStringLiteral("1m"));
        QCOMPARE(window.bookPresetKey, QString());
    }

    // Cut-off JSON is copied aside under a local.json.unreadable-* name before anything else
    // happens, and then the settings start empty.
    void aCorruptFileIsKeptAsideThenReadAsEmpty()
    {
        TempHome home;
        // Unterminated object with a trailing comma, so the parse fails.
        const QByteArray corrupt = R"({"language": "pt_BR", "auth": {"token": "abc"}, "book_step": 0.5,)";
        writeSettings(home, corrupt);
        MainWindow window;
        const QStringList copies =
            QDir(home.appConfigDir()).entryList({QStringLiteral("local.json.unreadable-*")}, QDir::Files);
        // Exactly one copy, byte for byte the same as the original.
        QCOMPARE(copies.size(), 1);
        const QString copy = home.appConfigDir() + QLatin1Char('/') + copies.first();
        QCOMPARE(TempHome::readFile(copy), corrupt);
        // The copy may hold a session token, so it must not be readable by group or others.
        QCOMPARE(QFile::permissions(copy) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        // The console names the copy's full path.
        QVERIFY(window.eventConsole->toPlainText().contains(copy));
        // Then the file counts as an empty object, not as missing.
        QCOMPARE(window.settings.language, QStringLiteral("en"));
        // The token and book step from the cut-off content are not used, so nothing is salvaged
        // from a partly parsed file.
        QCOMPARE(window.settings.authToken, QString());
        QCOMPARE(window.bookStepSpin->value(), 0.0);
        QCOMPARE(window.currentMoversInterval(), QStringLiteral("hour"));
    }

    // A settings file that is readable by group and others is tightened on save.
    void theFileIsOwnerOnly()
    {
        TempHome home;
        writeSettings(home, R"({"auth": {"token": "secret"}})");
        // Group and other read bits are turned on first, so the test shows that the save clears
        // them.
        QVERIFY(QFile::setPermissions(settingsPath(home), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                              QFileDevice::ReadGroup |
                                                              QFileDevice::ReadOther));
        MainWindow window;
        window.saveLocalSettings();
        window.flushSaves(); // the file is written off the GUI thread
        const QFileDevice::Permissions permissions = QFile::permissions(settingsPath(home));
        QVERIFY(permissions & QFileDevice::ReadOwner);
        QCOMPARE(permissions & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        // The token read at start is written back unchanged by the save.
        QCOMPARE(readJson(settingsPath(home)).value("auth").toObject().value("token").toString(),
                 QStringLiteral("secret"));
    }

    // When the new file is missing, the older app/data/settings/local.json is read. Once the new
    // file has been saved it wins, and the old file is left untouched.
    void theLegacyFileIsReadUntilTheNewOneExists()
    {
        TempHome home;
        home.writeFile(QStringLiteral("app/data/settings/local.json"), R"({"theme": "mvx_light"})");
        {
            MainWindow window;
            QCOMPARE(window.settings.theme, QStringLiteral("mvx_light"));
            window.settings.theme = QStringLiteral("coffee_dark");
            window.saveLocalSettings();
        }
        MainWindow again;
        QCOMPARE(again.settings.theme, QStringLiteral("coffee_dark"));
        // The legacy file still holds the first theme, so the save never wrote to it.
        QCOMPARE(readJson(home.path() + QStringLiteral("/app/data/settings/local.json")).value("theme"),
                 QJsonValue("mvx_light"));
    }

    // Files planted where the terminal is started from must not hand it keys, a news endpoint or an
    // account session; an older install's files beside the program are still read.
    void legacyFilesComeFromTheProgramFolderOnly_data()
    {
        // folder is where the legacy files are put: work for the working directory, app for the
        // program folder. read says whether their values must reach the window.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("read");
        QTest::newRow("working directory: ignored") << "work" << false;
        QTest::newRow("beside the program: read") << "app" << true;
    }

    // Puts a key file with an API key, news endpoint and token, plus a legacy settings file with a
    // session, in the row's folder. It then expects each value, or an empty string where the
    // folder must be ignored.
    void legacyFilesComeFromTheProgramFolderOnly()
    {
        QFETCH(QString, folder);
        QFETCH(bool, read);
        TempHome home;
        home.writeFile(folder + QStringLiteral("/config.txt"),
                       "finnhub_api_key=planted-key\nmurvex_news_endpoint=http://127.0.0.1:9/news.json\n"
                       "murvex_news_token=planted-token\n");
        home.writeFile(folder + QStringLiteral("/data/settings/local.json"),
                       R"({"auth": {"token": "planted-session", "email": "someone@example.com"}})");
        MainWindow window;
        // Gives the planted value when the row expects the folder to be read, otherwise an empty
        // string.
        const auto expected = [read](const char *value) {
            return read ? QString::fromLatin1(value) : QString();
        };
        QCOMPARE(window.apiKeyFor(QStringLiteral("finnhub_api_key")), expected("planted-key"));
        QCOMPARE(window.apiKeyFor(QStringLiteral("murvex_news_endpoint")),
                 expected("http://127.0.0.1:9/news.json"));
        QCOMPARE(window.apiKeyFor(QStringLiteral("murvex_news_token")), expected("planted-token"));
        QCOMPARE(window.settings.authToken, expected("planted-session"));
        QCOMPARE(window.settings.authEmail, expected("someone@example.com"));
    }

    // The legacy "portfolio" array becomes a portfolio of the new form at the first start: no start
    // and no save after that may drop a position.
    void theLegacyPortfolioSurvivesStartsAndSaves()
    {
        // The legacy form is a top-level "portfolio" array of positions; the note holds non-ASCII
        // text, and the second position has a whole-number price and a fractional quantity.
        TempHome home;
        writeSettings(home, R"({"theme": "mvx_light", "portfolio": [)"
                            R"({"avg_price":28.35,"note":"ação","quantity":100,"symbol":"PETR4.SA"},)"
                            R"({"avg_price":170,"quantity":1.5,"symbol":"AAPL"}]})");
        // Each round's window reads the file the previous round saved, so the conversion must give
        // the same single portfolio whether it starts from the legacy array or from an already
        // converted file.
        for (int start = 0; start < 3; ++start) {
            MainWindow window;
            window.saveLocalSettings();
            const QJsonObject saved = readJson(settingsPath(home));
            const QJsonArray items = saved.value("portfolios").toObject().value("items").toArray();
            QCOMPARE(items.size(), 1);
            QStringList symbols;
            // Positions must keep their file order: PETR4.SA first, then AAPL.
            for (const QJsonValue &position : items.at(0).toObject().value("positions").toArray())
                symbols << position.toObject().value("symbol").toString();
            QCOMPARE(symbols, (QStringList{"PETR4.SA", "AAPL"}));
            QCOMPARE(window.settings.theme, QStringLiteral("mvx_light"));
        }
    }

    // The records read ahead at start are taken as they are only when they were read by the window's own
    // symbol rules, and their default portfolio named in the window's language; otherwise the window
    // reads them again.
    void recordsReadByOtherRulesAreReadAgain_data()
    {
        // windowRules chooses between the window's own symbol normalization and a default-built
        // SymbolNormalization; languageBefore is the language the records were read for.
        QTest::addColumn<bool>("windowRules");
        QTest::addColumn<QString>("languageBefore");
        QTest::newRow("read by the default symbol rules") << false << "en";
        QTest::newRow("the default portfolio named in another language") << true << "pt_BR";
    }

    // Reads the file outside the window the way a read ahead at start would, under the row's rules
    // or language. It then checks that applyLocalSettings still gives the window's own result.
    void recordsReadByOtherRulesAreReadAgain()
    {
        QFETCH(bool, windowRules);
        QFETCH(QString, languageBefore);
        TempHome home;
        // Built before the file exists, so it starts in English with no alerts.
        MainWindow window;
        QCOMPARE(window.settings.language, QStringLiteral("en"));
        writeSettings(home, R"({"alerts": [{"symbol": "petr4", "target": 30}]})");
        // The lambda captures the window by reference and returns the rules the read uses.
        LocalSettingsFileRead read = readLocalSettingsFile(settingsPath(home), languageBefore, [&]() {
            return windowRules ? window.symbolNormalization() : SymbolNormalization();
        });
        window.applyLocalSettings(read);
        QCOMPARE(window.alerts.size(), 1);
        // Under the window's rules the lowercase "petr4" becomes "PETR4.SA"; a read made by other
        // rules must be redone to give this.
        QCOMPARE(window.alerts.first().symbol, QStringLiteral("PETR4.SA"));
        // The default portfolio has the English name, the window's language, not the one the row
        // read with.
        QCOMPARE(window.portfolioPositions.keys(), QStringList{QStringLiteral("Main")});
    }

    // A member of the user's records in a form its reader cannot take would be saved back empty: the
    // file is copied aside first and the console names the copy and the member.
    void mistypedRecordsAreCopiedAsideFirst_data()
    {
        // content is the whole file; member is the key the console must name.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("member"); // empty: no copy is made
        QTest::newRow("alerts as an object")
            << QByteArray(R"({"alerts": {"AAPL": {"above": 200}}})") << "alerts";
        QTest::newRow("portfolios as an array")
            << QByteArray(R"({"portfolios": [{"name": "Main", "positions": [1]}]})") << "portfolios";
        QTest::newRow("legacy portfolio as an object")
            << QByteArray(R"({"portfolio": {"AAPL": 3}})") << "portfolio";
        QTest::newRow("drawings as text") << QByteArray(R"({"drawings": "AAPL|1d"})") << "drawings";
        // A null alerts value and an empty portfolios object are accepted as holding nothing, so
        // no copy is made.
        QTest::newRow("null holds nothing") << QByteArray(R"({"alerts": null, "portfolios": {}})") << "";
    }

    void mistypedRecordsAreCopiedAsideFirst()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, member);
        TempHome home;
        writeSettings(home, content);
        MainWindow window;
        const QStringList copies =
            QDir(home.appConfigDir()).entryList({QStringLiteral("local.json.unreadable-*")}, QDir::Files);
        // Rows with no member only check that no copy exists.
        if (member.isEmpty()) {
            QVERIFY(copies.isEmpty());
            return;
        }
        QCOMPARE(copies.size(), 1);
        const QString copy = home.appConfigDir() + QLatin1Char('/') + copies.first();
        QCOMPARE(TempHome::readFile(copy), content);
        const QString console = window.eventConsole->toPlainText();
        // Both the copy's path and the member's name must appear; on failure the console text is
        // printed.
        QVERIFY2(console.contains(copy) && console.contains(member), qPrintable(console));
        // A save may now replace the original file, while the copy made at start must stay byte
        // for byte the same.
        window.saveLocalSettings(); // the original may now be replaced: the copy stays
        QCOMPARE(TempHome::readFile(copy), content);
    }

    // Something at the file's path that cannot be opened (here a directory, which no one can read as
    // a file, root included) is moved aside, not replaced by the defaults.
    void aFileThatCannotBeOpenedIsMovedAside()
    {
        // A directory is put at the settings path by writing a file inside it; writeFile takes a
        // path relative to the home.
        TempHome home;
        const QString inside = home.writeFile(
            QDir(home.path()).relativeFilePath(settingsPath(home)) + QStringLiteral("/keep.txt"), "mine");
        MainWindow window;
        const QStringList aside =
            QDir(home.appConfigDir()).entryList({QStringLiteral("local.json.unreadable-*")}, QDir::Dirs);
        QCOMPARE(aside.size(), 1);
        const QString moved = home.appConfigDir() + QLatin1Char('/') + aside.first();
        // The directory is moved whole, so its contents stay.
        QCOMPARE(TempHome::readFile(moved + QStringLiteral("/keep.txt")), QByteArray("mine"));
        QVERIFY(!QFileInfo::exists(inside));
        QVERIFY(window.eventConsole->toPlainText().contains(moved));
        // After a successful move the path is free, so the window is not kept from writing the
        // file.
        QVERIFY(!window.protectSettingsFile);
        window.saveLocalSettings();
        window.flushSaves(); // the file is written off the GUI thread
        // The save then puts a regular file where the directory was.
        QVERIFY(QFileInfo(settingsPath(home)).isFile());
    }

    // A file without read permission: moved aside; when it cannot be moved either (its folder is
    // read-only), this run never writes over it. Permissions do not hold for root.
    void anUnreadableFileIsNeverOverwritten_data()
    {
        // folderWritable says whether the config folder allows the file to be renamed aside.
        QTest::addColumn<bool>("folderWritable");
        QTest::newRow("moved aside") << true;
        QTest::newRow("cannot be moved") << false;
    }

    void anUnreadableFileIsNeverOverwritten()
    {
        QFETCH(bool, folderWritable);
        // Root ignores these permission bits, so neither case can be shown.
        if (::geteuid() == 0)
            QSKIP("file permissions do not hold for root");
        TempHome home;
        const QByteArray content = R"({"theme": "mvx_light", "alerts": [{"symbol": "AAPL"}]})";
        writeSettings(home, content);
        // Owner write only: the file exists but cannot be read.
        QVERIFY(QFile::setPermissions(settingsPath(home), QFileDevice::WriteOwner));
        const QFileDevice::Permissions folderMode = QFile::permissions(home.appConfigDir());
        // Without write on the folder the rename fails, while the folder can still be listed and
        // entered.
        if (!folderWritable)
            QVERIFY(
                QFile::setPermissions(home.appConfigDir(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        {
            MainWindow window;
            // protectSettingsFile is set only when the file could not be moved, so it is true
            // exactly in the read-only row.
            QCOMPARE(window.protectSettingsFile, !folderWritable);
            // The unreadable content is not used, so the theme is the default.
            QCOMPARE(window.settings.theme, QStringLiteral("coffee_dark"));
            // The save is made on purpose: the checks below show it never replaced the unreadable
            // content.
            window.saveLocalSettings();
            const QString console = window.eventConsole->toPlainText();
            QVERIFY2(console.contains(folderWritable ? QStringLiteral("it was moved to")
                                                     : QStringLiteral("it is left as it is")),
                     qPrintable(console));
        }
        // Folder permissions are restored before listing it and before changing the file's mode.
        QFile::setPermissions(home.appConfigDir(), folderMode);
        QString kept = settingsPath(home);
        if (folderWritable) {
            const QStringList aside =
                QDir(home.appConfigDir()).entryList({QStringLiteral("local.json.unreadable-*")}, QDir::Files);
            QCOMPARE(aside.size(), 1);
            kept = home.appConfigDir() + QLatin1Char('/') + aside.first();
        }
        // Owner read is given back so the bytes can be compared.
        QVERIFY(QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(TempHome::readFile(kept), content);
    }

    // A write killed half-way leaves the atomic writer's temporary beside the file; the next start
    // removes those of the terminal's own files and nothing else.
    void leftoverTemporariesAreRemovedAtStart()
    {
        // Relative paths, as writeFile takes them.
        TempHome home;
        const QString config = QDir(home.path()).relativeFilePath(home.appConfigDir());
        const QString cache = QDir(home.path()).relativeFilePath(home.appCacheDir());
        // The writer's temporaries carry a name of its own; names like the ones older versions' writer
        // gave ("local.json.kXqWbZ") cannot be told from a user's copies and stay.
        const auto temporary = [](const QString &name, const char *letters) {
            return unfinishedWriteName(name, QLatin1String(letters));
        };
        // Temporaries of the terminal's own files in config, watchlists and cache, including one
        // of an aside copy, which start must remove.
        const QStringList leftovers = {config + "/" + temporary("local.json", "kXqWbZ12"),
                                       config + "/" + temporary("config.txt", "AbCdEf34"),
                                       config + "/" + temporary("workspace.default.json", "QWERTY56"),
                                       config + "/" +
                                           temporary("local.json.unreadable-20240506-070809", "PqRsTu78"),
                                       config + "/watchlists/" + temporary("default.json", "ZyXwVu90"),
                                       cache + "/alpha_vantage/" + temporary("AAPL.json", "MnOpQr12")};
        // Backups, names that only look like temporaries, a temporary of a file the terminal does
        // not own (notes.txt, other.json) and a plain cache file, all of which must stay.
        const QStringList kept = {config + "/local.json.backup",
                                  config + "/notes.txt.AbCdEf",
                                  config + "/" + temporary("notes.txt", "AbCdEf34"),
                                  config + "/local.json.AbCdE",
                                  config + "/local.json.AbCd3f",
                                  config + "/local.json.kXqWbZ",
                                  config + "/config.txt.AbCdEf",
                                  config + "/watchlists/default.json.ZyXwVu",
                                  config + "/watchlists/" + temporary("other.json", "ZyXwVu90"),
                                  cache + "/alpha_vantage/AAPL.json"};
        // Every file is written before the window exists, so removal can only happen during
        // construction.
        for (const QString &file : leftovers + kept)
            home.writeFile(file, "{}");
        MainWindow window;
        for (const QString &file : leftovers)
            QVERIFY2(!QFileInfo::exists(home.path() + QLatin1Char('/') + file), qPrintable(file));
        for (const QString &file : kept)
            QVERIFY2(QFileInfo::exists(home.path() + QLatin1Char('/') + file), qPrintable(file));
    }

    // A splitter move starts a 450 ms single-shot wait, and a second move during it starts the
    // wait over, so one save follows the last move.
    void splitterMovesSaveOnceAfterTheyStop()
    {
        TempHome home;
        MainWindow window;
        QCOMPARE(window.settingsSaveTimer.interval(), 450);
        QVERIFY(window.settingsSaveTimer.isSingleShot());
        window.flushSaves(); // a save in flight would only show later
        // Construction wrote nothing, so a file showing up later can only come from the moves.
        QVERIFY(!QFile::exists(settingsPath(home)));
        // The second move must come while the first one's wait runs and past the part of it that a
        // restart would give back. A loaded machine can sleep through the whole wait; that round tells
        // nothing, so it is taken again.
        bool restartSeen = false;
        // At most 20 rounds; a round counts only if the second move lands while the first wait is
        // still running.
        for (int round = 0; round < 20 && !restartSeen; ++round) {
            QFile::remove(settingsPath(home));
            // Emitting the signal directly runs the same path as a drag.
            Q_EMIT window.leftSplitter->splitterMoved(100 + round, 1);
            QVERIFY(window.settingsSaveTimer.isActive());
            // Waits until over 150 ms of the 450 have passed, i.e. under 300 remain, or the wait
            // has ended.
            QTRY_VERIFY(!window.settingsSaveTimer.isActive() ||
                        window.settingsSaveTimer.remainingTime() < 300);
            // The wait ended or the file was written before the second move, so this round shows
            // nothing: wait for the write and try again.
            if (!window.settingsSaveTimer.isActive() || QFile::exists(settingsPath(home))) {
                QTRY_VERIFY(QFile::exists(settingsPath(home)));
                continue;
            }
            Q_EMIT window.workspaceSplitter->splitterMoved(700 + round, 1);
            // The second move restarted the wait: nothing is written yet.
            QVERIFY(window.settingsSaveTimer.isActive());
            // A restart brings the remaining time back near 450, above 300. Example: at 290
            // remaining, a second move gives about 450 instead of 290.
            QVERIFY(window.settingsSaveTimer.remainingTime() > 300);
            QVERIFY(!QFile::exists(settingsPath(home)));
            restartSeen = true;
        }
        QVERIFY(restartSeen);
        // After the moves stop, the restarted wait runs out and the file is written.
        QTRY_VERIFY(QFile::exists(settingsPath(home)));
        // Single-shot, so the timer does not run again after the save.
        QVERIFY(!window.settingsSaveTimer.isActive());
    }

    // Filter and timeframe changes save without the timer wait: the file is read straight after
    // each setter with no wait or flush.
    void changingAFilterSavesAtOnce()
    {
        TempHome home;
        MainWindow window;
        window.bookStepSpin->setValue(1.5);
        // The first change creates the file in a fresh home, so reading it directly is enough.
        QCOMPARE(readJson(settingsPath(home)).value("book_step").toDouble(), 1.5);
        window.screenerMinChangeSpin->setValue(3.0);
        QCOMPARE(readJson(settingsPath(home)).value("screener_min_change").toDouble(), 3.0);
        // A combo index change saves too, not only spin value changes.
        window.chartTimeframeCombo->setCurrentIndex(
            window.chartTimeframeCombo->findText(QStringLiteral("1d")));
        QCOMPARE(readJson(settingsPath(home)).value("chart_timeframe").toString(), QStringLiteral("1d"));
    }
};

MVX_TEST_MAIN(TestMainWindowLocalSettings)
#include "test_main_window_local_settings.moc"
