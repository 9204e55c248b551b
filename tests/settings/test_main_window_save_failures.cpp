#include "shell/main_window.h"
#include "tests/alerts/alert_window_fixture.h"
#include "tests/settings/saved_files.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/loopback_services.h"
#include "tests/support/plain_user.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTableWidget>

#include <cerrno>
#include <cstring>

namespace {
// Qt keeps up to 16 KiB of a write in its own buffer: a smaller file meets a full disk only when that
// buffer is flushed at the end, a larger one while it is being written.
constexpr int kQtWriteBuffer = 16384;

// A file as the console names it: by its path within the configuration folder.
QString shownName(const MainWindow &window, const QString &path)
{
    return QDir(window.configDir()).relativeFilePath(path);
}

// The console lines that tell a failed save of `path`, in either language.
int failureLines(const MainWindow &window, const QString &path)
{
    const QString shown = shownName(window, path);
    const QString console = window.eventConsole->toPlainText();
    return console.count(QStringLiteral("Could not save %1: ").arg(shown)) +
           console.count(QString::fromUtf8("Não foi possível salvar %1: ").arg(shown));
}

QString failureLine(const MainWindow &window, const QString &path, const QString &reason)
{
    return QStringLiteral("Could not save %1: %2; the changes are kept and written by the next save that "
                          "succeeds")
        .arg(shownName(window, path), reason);
}

void addSizeRows()
{
    QTest::addColumn<int>("seeded");
    // Few records: the whole file sits in Qt's buffer until the last flush. Many: the disk refuses it
    // while it is being written.
    QTest::newRow("fails at the last flush") << 2;
    QTest::newRow("fails in the middle") << 200;
}
} // namespace

class TestMainWindowSaveFailures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void alertsOnAFullDiskLeaveTheSettingsFileAndAreToldOnce_data() { addSizeRows(); }

    void alertsOnAFullDiskLeaveTheSettingsFileAndAreToldOnce()
    {
        QFETCH(int, seeded);
        TempHome home;
        LoopbackServices services;
        const QString path = home.appConfigDir() + QStringLiteral("/local.json");
        {
            MainWindow first;
            first.loadAlerts(alerts(seeded));
            first.chartDrawings = QJsonObject{
                {"AAPL|1m", QJsonArray{QJsonObject{{"type", "hline"}, {"price1", 190.0}, {"locked", true}}}}};
            first.saveLocalSettings();
        }
        const QByteArray before = TempHome::readFile(path);
        QCOMPARE(before.size() > kQtWriteBuffer, seeded > 2);

        MainWindow window;
        FileSizeLimit full(before.size());
        QVERIFY(full.isActive());
        QVERIFY(armTypedTarget(window, QStringLiteral("AAPL"), QStringLiteral("321")));
        QVERIFY(armTypedTarget(window, QStringLiteral("AAPL"), QStringLiteral("654")));
        QCOMPARE(window.alerts.size(), seeded + 2);

        // The file is as it was, and the failure was told once, naming the file and the reason.
        QCOMPARE(TempHome::readFile(path), before);
        QCOMPARE(failureLines(window, path), 1);
        QVERIFY(window.eventConsole->toPlainText().contains(failureLine(window, path, tooLarge())));
        QVERIFY(window.saveFailureLabel && window.saveFailureLabel->isVisibleTo(&window));
        QCOMPARE(window.saveFailureLabel->text(),
                 QStringLiteral("Not saved: local.json (%1)").arg(tooLarge()));
        QCOMPARE(asideCopies(home.appConfigDir()), QStringList());

        // Space comes back: the next save writes everything the session changed.
        full.lift();
        window.close();
        const QJsonObject saved = readJson(path);
        QCOMPARE(saved.value(QStringLiteral("alerts")).toArray().size(), seeded + 2);
        QVERIFY(saved.value(QStringLiteral("drawings")).toObject().contains(QStringLiteral("AAPL|1m")));
        QVERIFY(!window.saveFailureLabel->isVisibleTo(&window));
    }

    void theMarkFollowsTheLanguage()
    {
        TempHome home;
        LoopbackServices services;
        MainWindow window;
        window.saveLocalSettings();
        const QString path = home.appConfigDir() + QStringLiteral("/local.json");
        FileSizeLimit full(TempHome::readFile(path).size() / 2);
        window.setLanguage(QStringLiteral("pt_BR"));
        window.flushSaves(); // the settings are written off the GUI thread
        QVERIFY(window.saveFailureLabel);
        QCOMPARE(window.saveFailureLabel->text(),
                 QString::fromUtf8("Não salvo: local.json (Arquivo grande demais)"));
        QVERIFY(window.eventConsole->toPlainText().contains(
            QString::fromUtf8("Não foi possível salvar local.json: Arquivo grande demais; as alterações são "
                              "mantidas")));
        QVERIFY(!window.eventConsole->toPlainText().contains(path));
        window.setLanguage(QStringLiteral("en"));
        QCOMPARE(window.saveFailureLabel->text(),
                 QStringLiteral("Not saved: local.json (%1)").arg(tooLarge()));
    }

    // With the settings file left alone for the run, a language switch saves nothing: the mark is put
    // in the new language all the same.
    void theMarkFollowsTheLanguageWithNoSaveBetween()
    {
        TempHome home;
        LoopbackServices services;
        home.writeFile(
            QDir(home.path()).relativeFilePath(home.appConfigDir() + QStringLiteral("/local.json")),
            "{\"alerts\": [" + QByteArray(9000, '['));
        FileSizeLimit full(4096);
        MainWindow window;
        QVERIFY(window.protectSettingsFile);
        // A snapshot is taken once, not saved again: its failure stays marked until another succeeds.
        // Drawings make it larger than the limit.
        QJsonObject drawings;
        for (int i = 0; i < 100; ++i)
            drawings.insert(QStringLiteral("S%1|1m").arg(i), QJsonArray{QJsonObject{{"type", "hline"}}});
        window.chartDrawings = drawings;
        {
            ModalScript boxes;
            window.saveWorkspaceSnapshot();
            QCOMPARE(boxes.seen.size(), 1);
        }
        // The settings file is held back for the run, and marked with the snapshot.
        QVERIFY(window.saveFailureLabel);
        QCOMPARE(window.saveFailureLabel->text(),
                 QStringLiteral("Not saved: local.json and workspace.default.json"));
        window.setLanguage(QStringLiteral("pt_BR"));
        QCOMPARE(window.saveFailureLabel->text(),
                 QString::fromUtf8("Não salvo: local.json e workspace.default.json"));
    }

    void aSymbolAddedOnAFullDiskLeavesTheWatchlistAndIsSavedLater_data() { addSizeRows(); }

    void aSymbolAddedOnAFullDiskLeavesTheWatchlistAndIsSavedLater()
    {
        QFETCH(int, seeded);
        TempHome home;
        LoopbackServices services;
        const QString path = home.appConfigDir() + QStringLiteral("/watchlists/default.json");
        QJsonArray symbols;
        for (int i = 0; i < seeded; ++i)
            symbols.append(QJsonObject{{"symbol", QStringLiteral("T%1.SA").arg(i)},
                                       {"asset_class", "equity_br"},
                                       {"provider", "yahoo"}});
        home.writeFile(QDir(home.path()).relativeFilePath(path),
                       QJsonDocument(QJsonObject{{"name", "Default"}, {"symbols", symbols}}).toJson());

        MainWindow window;
        QCOMPARE(window.quoteTable->rowCount(), seeded);
        const QByteArray before = TempHome::readFile(path);
        QCOMPARE(before.size() > kQtWriteBuffer, seeded > 2);
        FileSizeLimit full(before.size());
        QVERIFY(full.isActive());
        addThroughTheSymbolBox(window, QStringLiteral("msft"));
        addThroughTheSymbolBox(window, QStringLiteral("nvda"));
        QCOMPARE(window.quoteTable->rowCount(), seeded + 2);

        QCOMPARE(TempHome::readFile(path), before);
        QCOMPARE(failureLines(window, path), 1);
        QVERIFY(window.eventConsole->toPlainText().contains(failureLine(window, path, tooLarge())));

        // Space comes back: closing the window writes the list as the table holds it.
        full.lift();
        window.close();
        const QStringList saved = watchlistSymbols(path);
        QCOMPARE(saved.size(), seeded + 2);
        QCOMPARE(saved.mid(seeded), (QStringList{"MSFT", "NVDA"}));
    }

    void keysOnAFullDiskLeaveTheKeyFileAndAreSavedLater()
    {
        TempHome home;
        LoopbackServices services;
        MainWindow window;
        window.setApiKey(QStringLiteral("finnhub_api_key"), QStringLiteral("first"));
        QVERIFY(window.saveLocalApiKeys());
        const QString path = window.configFileWritePath();
        const QByteArray before = TempHome::readFile(path);
        {
            FileSizeLimit full(before.size());
            window.setApiKey(QStringLiteral("finnhub_api_key"), QStringLiteral("second-and-longer"));
            QVERIFY(!window.saveLocalApiKeys());
            window.setApiKey(QStringLiteral("finnhub_api_key"), QStringLiteral("third-and-even-longer"));
            QVERIFY(!window.saveLocalApiKeys());
            QCOMPARE(TempHome::readFile(path), before);
            QCOMPARE(failureLines(window, path), 1);
            QVERIFY(window.eventConsole->toPlainText().contains(failureLine(window, path, tooLarge())));
            QCOMPARE(window.apiKeyFor(QStringLiteral("finnhub_api_key")),
                     QStringLiteral("third-and-even-longer"));
        }
        // The next save of the settings writes the keys too; no key text reaches the console.
        window.saveLocalSettings();
        QVERIFY(TempHome::readFile(path).contains("third-and-even-longer"));
        QVERIFY(!window.eventConsole->toPlainText().contains(QStringLiteral("third-and-even-longer")));
    }

    void aSnapshotOnAFullDiskLeavesTheOldOne_data() { addSizeRows(); }

    void aSnapshotOnAFullDiskLeavesTheOldOne()
    {
        QFETCH(int, seeded);
        TempHome home;
        LoopbackServices services;
        MainWindow window;
        const QString path = window.workspaceSnapshotWritePath();
        const QByteArray old = QByteArray("{\"old\": true}\n");
        home.writeFile(QDir(home.path()).relativeFilePath(path), old);
        // Drawings make the snapshot as large as the row asks.
        QJsonObject drawings;
        for (int i = 0; i < seeded; ++i)
            drawings.insert(
                QStringLiteral("S%1|1m").arg(i),
                QJsonArray{QJsonObject{{"type", "hline"}, {"price1", 1.0 + i}, {"locked", false}}});
        window.chartDrawings = drawings;
        ModalScript boxes;
        {
            FileSizeLimit full(old.size());
            window.saveWorkspaceSnapshot();
        }
        QCOMPARE(TempHome::readFile(path), old);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Could not save the workspace snapshot.")});
        QVERIFY(window.eventConsole->toPlainText().contains(
            QStringLiteral("Could not save workspace.default.json: %1").arg(tooLarge())));
    }

    void theReplyCacheOnAFullDiskKeepsItsFiles_data() { addSizeRows(); }

    // A cache is no save of the user's: it fails silently, but never leaves a short reply behind.
    void theReplyCacheOnAFullDiskKeepsItsFiles()
    {
        QFETCH(int, seeded);
        TempHome home;
        LoopbackServices services;
        MainWindow window;
        const QByteArray old = "{\"Global Quote\": {\"05. price\": \"1.0\"}}";
        const QString aapl = window.alphaVantageCacheWritePath(QStringLiteral("AAPL"));
        home.writeFile(QDir(home.path()).relativeFilePath(aapl), old);
        const QByteArray reply =
            QJsonDocument(
                QJsonObject{{"Global Quote", QJsonObject{{"05. price", "190.0"},
                                                         {"pad", QString(seeded * 100, QLatin1Char('x'))}}}})
                .toJson();
        {
            FileSizeLimit full(old.size());
            window.writeAlphaVantageCache(QStringLiteral("AAPL"), reply);
            window.writeAlphaVantageCache(QStringLiteral("MSFT"), reply);
        }
        QCOMPARE(TempHome::readFile(aapl), old);
        QVERIFY(!QFile::exists(window.alphaVantageCacheWritePath(QStringLiteral("MSFT"))));
        QCOMPARE(QDir(QFileInfo(aapl).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("AAPL.json")});
    }

    // A hand-damaged file that no whole copy can be kept of: no copy is named, the console says the
    // file is left alone, and nothing of the run writes over it while no copy can be kept, a close
    // without saving included. (Once space is back it is copied, then written: see
    // test_main_window_unsaved_files.)
    void anUnreadableFileWithoutAWholeCopyIsLeftAlone_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("size");
        QTest::newRow("settings, copy fails at the last flush") << "local.json" << 9000;
        QTest::newRow("settings, copy fails in the middle") << "local.json" << 60000;
        QTest::newRow("watchlist, copy fails at the last flush") << "watchlists/default.json" << 9000;
        QTest::newRow("watchlist, copy fails in the middle") << "watchlists/default.json" << 60000;
    }

    void anUnreadableFileWithoutAWholeCopyIsLeftAlone()
    {
        QFETCH(QString, file);
        QFETCH(int, size);
        TempHome home;
        LoopbackServices services;
        const QString path = home.appConfigDir() + QLatin1Char('/') + file;
        const QByteArray damaged = "{\"alerts\": [" + QByteArray(size, '[');
        home.writeFile(QDir(home.path()).relativeFilePath(path), damaged);
        const QString folder = QFileInfo(path).absolutePath();
        {
            FileSizeLimit full(4096);
            MainWindow window;
            QVERIFY(window.eventConsole->toPlainText().contains(
                QStringLiteral("no copy could be kept, so it is left as it is until one can be kept")));
            QCOMPARE(asideCopies(folder), QStringList());
            addThroughTheSymbolBox(window, QStringLiteral("msft"));
            window.setLanguage(QStringLiteral("pt_BR"));
            ModalScript quit({QMessageBox::Discard});
            QVERIFY(window.close());
            QCOMPARE(quit.seen.size(), 1);
        }
        QCOMPARE(TempHome::readFile(path), damaged);
        QCOMPARE(asideCopies(folder), QStringList());
    }

    // Permissions do not hold for root, so as root the test takes a plain user's part for the run: the
    // home becomes that user's and the checks on the folder are made against it.
    void aReadOnlyConfigurationFolderIsTold()
    {
        TempHome home;
        LoopbackServices services;
        PlainUser user(home.path());
        QVERIFY2(user.isActive(), "cannot run as a plain user here");
        MainWindow window;
        window.saveLocalSettings();
        window.flushSaves(); // written off the GUI thread: written before the folder turns read-only
        const QString folder = home.appConfigDir();
        // The whole folder is read-only, as on a read-only mount: its watchlist folder too.
        const QStringList folders{folder, folder + QStringLiteral("/watchlists")};
        const QFileDevice::Permissions mode = QFile::permissions(folder);
        for (const QString &each : folders)
            QVERIFY(QFile::setPermissions(each, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        window.setLanguage(QStringLiteral("pt_BR"));
        window.setLanguage(QStringLiteral("en"));
        window.flushSaves(); // the settings are written off the GUI thread
        const QString path = folder + QStringLiteral("/local.json");
        QCOMPARE(failureLines(window, path), 1);
        QVERIFY(window.saveFailureLabel && window.saveFailureLabel->isVisibleTo(&window));
        QCOMPARE(readJson(path).value(QStringLiteral("language")).toString(), QStringLiteral("en"));
        QVERIFY(TempHome::readFile(path).size() > 0);
        addThroughTheSymbolBox(window, QStringLiteral("msft"));
        QVERIFY(!watchlistSymbols(home.appConfigDir() + QStringLiteral("/watchlists/default.json"))
                     .contains(QStringLiteral("MSFT")));
        for (const QString &each : folders)
            QVERIFY(QFile::setPermissions(each, mode));
        window.setLanguage(QStringLiteral("pt_BR"));
        window.close();
        QCOMPARE(readJson(path).value(QStringLiteral("language")).toString(), QStringLiteral("pt_BR"));
        QVERIFY(watchlistSymbols(home.appConfigDir() + QStringLiteral("/watchlists/default.json"))
                    .contains(QStringLiteral("MSFT")));
    }
};

MVX_TEST_MAIN(TestMainWindowSaveFailures)
#include "test_main_window_save_failures.moc"
