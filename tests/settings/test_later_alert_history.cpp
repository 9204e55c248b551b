#include "alerts/alert_history_model.h"
#include "settings/json_file.h"
#include "shell/main_window.h"
#include "tests/support/heavy_profile.h"
#include "tests/support/loopback_services.h"
#include "tests/support/modal_script.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>

#include <future>
#include <utility>

namespace {
// Months of history make the settings file megabytes; this many entries pass a megabyte.
constexpr int kEntries = 6000;
const QString kSettingsPath = QStringLiteral(".config/Murvex/Terminal Murvex/local.json");

QList<AlertHistoryEntry> storedHistory(int entries = kEntries)
{
    QList<AlertHistoryEntry> history;
    for (int i = 0; i < entries; ++i)
        history.append(heavyProfileHistoryEntry(i));
    return history;
}

PriceAlert storedAlert()
{
    PriceAlert alert;
    alert.symbol = QStringLiteral("AAPL");
    alert.target = 1000.0;
    alert.above = true;
    return alert;
}

// A settings file with the user's language and theme, one alert, and `history` written where the
// history stands (the stored entries when empty); `pad` makes it large without a long history.
QByteArray settingsFile(const QString &language, const QByteArray &history = QByteArray(), bool pad = false,
                        const QByteArray &portfolios = QByteArray())
{
    QJsonObject object{{"language", language},
                       {"theme", "mvx_light"},
                       {"alerts", alertsToJson({storedAlert()})},
                       {"alert_history", "@history@"},
                       {"portfolios", "@portfolios@"}};
    if (pad)
        object.insert(QStringLiteral("note"), QString(1200 * 1024, QLatin1Char('n')));
    QByteArray text = jsonObjectFileBytes(object);
    text.replace("\"@history@\"",
                 history.isEmpty()
                     ? QJsonDocument(alertHistoryToJson(storedHistory())).toJson(QJsonDocument::Indented)
                     : history);
    text.replace("\"@portfolios@\"", portfolios.isEmpty() ? QByteArray("{}") : portfolios);
    return text;
}

QJsonArray savedHistory(const TempHome &home)
{
    return QJsonDocument::fromJson(TempHome::readFile(home.appConfigDir() + QStringLiteral("/local.json")))
        .object()
        .value(QLatin1String("alert_history"))
        .toArray();
}

// Holds every history read apart at its start until released (at the latest as it goes).
class HeldRead
{
public:
    HeldRead()
    {
        const std::shared_future<void> held = m_release.get_future().share();
        LaterAlertHistory::beforeRead = [held]() { held.wait(); };
    }
    ~HeldRead()
    {
        release();
        LaterAlertHistory::beforeRead = nullptr;
    }
    void release()
    {
        if (!std::exchange(m_released, true))
            m_release.set_value();
    }

private:
    std::promise<void> m_release;
    bool m_released = false;
};

QStringList keptCopies(const TempHome &home)
{
    return QDir(home.appConfigDir()).entryList({QStringLiteral("local.json.unreadable-*")}, QDir::Files);
}
} // namespace

// A heavy user's months of alert history are read while the window is already shown. Whatever reads or
// writes the history before it is in sees it whole, and a history that cannot be used is kept aside as
// an unusable file is at the start.
class TestLaterAlertHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theHistoryComesInAfterTheRest_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("later");
        QTest::newRow("a large file") << kEntries << true;
        QTest::newRow("a small file") << 20 << false;
    }

    void theHistoryComesInAfterTheRest()
    {
        QFETCH(int, entries);
        QFETCH(bool, later);
        LoopbackServices services;
        TempHome home;
        QJsonObject object{{"theme", "mvx_light"},
                           {"alert_history", alertHistoryToJson(storedHistory(entries))}};
        home.writeFile(kSettingsPath, jsonObjectFileBytes(object));
        MainWindow window;
        // The rest of the file is applied as the window is built.
        QCOMPARE(window.settings.theme, QStringLiteral("mvx_light"));
        QCOMPARE(window.alertHistory.isEmpty(), later);
        QTRY_COMPARE(window.alertHistory, storedHistory(entries));
        QTRY_COMPARE(window.alertHistoryModel->rowCount(), entries);
        QVERIFY(keptCopies(home).isEmpty());
    }

    // The records are read by the rules the window has when it takes them: a symbol the window's list
    // names as a B3 ticker reads as one, even if the reader had older rules.
    void theRecordsAreReadByTheRulesTheyAreTakenWith_data()
    {
        QTest::addColumn<QStringList>("readerRules");
        QTest::addColumn<QStringList>("windowRules");
        QTest::newRow("the same rules") << QStringList{"PETR4"} << QStringList{"PETR4"};
        QTest::newRow("newer rules") << QStringList() << QStringList{"PETR4"};
        QTest::newRow("older rules") << QStringList{"PETR4"} << QStringList();
    }

    void theRecordsAreReadByTheRulesTheyAreTakenWith()
    {
        QFETCH(QStringList, readerRules);
        QFETCH(QStringList, windowRules);
        AlertHistoryEntry entry = heavyProfileHistoryEntry(1);
        entry.symbol = QStringLiteral("petr4");
        const QByteArray text =
            "{\"alert_history\": " + QJsonDocument(alertHistoryToJson({entry})).toJson() + "}";
        const std::optional<JsonMemberSpan> span = jsonMemberCut(text, QLatin1String("alert_history"));
        QVERIFY(span);
        LaterAlertHistory later(text, *span);
        later.giveRules(SymbolNormalization{{}, readerRules});
        bool told = false;
        later.whenDone([&told]() { told = true; });
        const SymbolNormalization window{{}, windowRules};
        const AlertHistoryRead read = later.take(window);
        QVERIFY(told);
        QVERIFY(read.readable);
        QCOMPARE(read.history.size(), 1);
        QCOMPARE(read.history.first().symbol, window(QStringLiteral("petr4")));
        QCOMPARE(read.history.first().symbol,
                 windowRules.isEmpty() ? QStringLiteral("PETR4") : QStringLiteral("PETR4.SA"));
    }

    // Each reader and writer of the history, used before it is in.
    void whatComesBeforeTheHistoryKeepsIt_data()
    {
        QTest::addColumn<QString>("first");
        for (const char *first : {"a save", "an alert event", "clearing it", "the alerts' sync payload",
                                  "the state Sync Now uploads", "a download", "closing the window"})
            QTest::newRow(first) << QString::fromLatin1(first);
    }

    void whatComesBeforeTheHistoryKeepsIt()
    {
        QFETCH(QString, first);
        LoopbackServices services;
        TempHome home;
        home.writeFile(kSettingsPath, settingsFile(QStringLiteral("en")));
        const QList<AlertHistoryEntry> stored = storedHistory();
        QList<AlertHistoryEntry> expected = stored;
        HeldRead held;
        {
            MainWindow window;
            QVERIFY(window.alertHistory.isEmpty());
            QVERIFY(window.laterAlertHistory);
            // Whatever comes first waits for the read where it needs it; the question's own event loop
            // would take the read in if it were done, so it is held until the answer.
            if (first != QLatin1String("clearing it"))
                held.release();
            if (first == QLatin1String("a save")) {
                window.saveLocalSettings();
                window.flushSaves();
                QCOMPARE(savedHistory(home), alertHistoryToJson(stored));
            } else if (first == QLatin1String("an alert event")) {
                window.appendAlertHistory(window.alerts.first(), QStringLiteral("Triggered"), 1001.0,
                                          QStringLiteral("Hit"));
                expected.append(window.alertHistory.last());
                QCOMPARE(window.alertHistory.size(), kEntries + 1);
            } else if (first == QLatin1String("clearing it")) {
                NextWidget<QMessageBox> answer([&held](QMessageBox *box) {
                    held.release();
                    box->button(QMessageBox::Yes)->click();
                });
                window.clearAlertHistory();
                QVERIFY(answer.seen);
                expected.clear();
            } else if (first == QLatin1String("the alerts' sync payload")) {
                QCOMPARE(window.alertsJson().value(QLatin1String("history")).toArray(),
                         alertHistoryToJson(stored));
            } else if (first == QLatin1String("the state Sync Now uploads")) {
                QCOMPARE(window.syncedStateNow().history, stored);
            } else if (first == QLatin1String("a download")) {
                expected = storedHistory(2);
                QVERIFY(window.applyAlertsJson(
                    QJsonObject{{"alerts", QJsonArray()}, {"history", alertHistoryToJson(expected)}}));
            } else {
                window.show();
                QVERIFY(QTest::qWaitForWindowExposed(&window));
                QVERIFY(window.close());
                window.flushSaves();
                QCOMPARE(savedHistory(home), alertHistoryToJson(stored));
            }
            // Once the read is done, whatever came first stands.
            QTRY_VERIFY(!window.laterAlertHistory);
            QCoreApplication::processEvents();
            QCOMPARE(window.alertHistory, expected);
            QTRY_COMPARE(window.alertHistoryModel->rowCount(), int(expected.size()));
            window.saveLocalSettings();
            window.flushSaves();
        }
        QCOMPARE(savedHistory(home), alertHistoryToJson(expected));
        QVERIFY(keptCopies(home).isEmpty());
    }

    // A history that cannot be used is told once it is read: the file is copied aside before the next
    // save replaces it, and the rest of the file is the user's meanwhile.
    void aHistoryThatCannotBeUsedIsKeptAside_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QByteArray>("history");
        const QByteArray wrongForm =
            "[{\"timestamp\": \"2026-01-01 00:00:00\", \"symbol\": \"AAPL\", \"target\": "
            "{\"price\": 40}}]";
        for (const char *language : {"en", "pt_BR"}) {
            QTest::addRow("%s, not JSON", language)
                << language << QByteArray("[{\"symbol\": \"AAPL\" \"x\": 1}]");
            QTest::addRow("%s, not an array", language) << language << QByteArray("{\"symbol\": \"AAPL\"}");
            QTest::addRow("%s, a text", language) << language << QByteArray("\"lost\"");
            QTest::addRow("%s, a record in the wrong form", language) << language << wrongForm;
        }
    }

    void aHistoryThatCannotBeUsedIsKeptAside()
    {
        QFETCH(QString, language);
        QFETCH(QByteArray, history);
        LoopbackServices services;
        TempHome home;
        const QByteArray file = settingsFile(language, history, true);
        const QString path = home.writeFile(kSettingsPath, file);
        MainWindow window;
        QCOMPARE(window.settings.language, language);
        QCOMPARE(window.settings.theme, QStringLiteral("mvx_light"));
        QTRY_COMPARE(keptCopies(home).size(), 1);
        QVERIFY(!window.laterAlertHistory);
        QCOMPARE(TempHome::readFile(home.appConfigDir() + QLatin1Char('/') + keptCopies(home).first()), file);
        const QString told =
            language == QLatin1String("en")
                ? QStringLiteral("Settings file %1 holds alert_history in a form that cannot be "
                                 "read; a copy was kept at ")
                : QString::fromUtf8("O arquivo de configurações %1 traz alert_history em uma "
                                    "forma que não pode ser lida; uma cópia foi mantida em ");
        QVERIFY2(window.eventConsole->toPlainText().contains(told.arg(path)),
                 qPrintable(window.eventConsole->toPlainText()));
        QVERIFY(window.alertHistory.isEmpty());
        QCOMPARE(window.alerts.size(), 1);
        // The next save writes the session in its place; the copy stays as it was.
        window.saveLocalSettings();
        window.flushSaves();
        const QJsonObject saved = QJsonDocument::fromJson(TempHome::readFile(path)).object();
        QCOMPARE(saved.value(QLatin1String("theme")).toString(), QStringLiteral("mvx_light"));
        QCOMPARE(saved.value(QLatin1String("alert_history")).toArray(), QJsonArray());
        QCOMPARE(keptCopies(home).size(), 1);
    }

    // Where the rest of a large file cannot be used either, the history's verdict is waited for: one copy
    // and one line name every key, in the order reading the whole file names them.
    void anUnusableRestIsToldWithTheHistory_data()
    {
        QTest::addColumn<QByteArray>("history"); // empty: the stored entries
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("entries");
        QTest::newRow("a usable history") << QByteArray() << "portfolios" << kEntries;
        QTest::newRow("a history that is not JSON")
            << QByteArray("[{\"symbol\": \"AAPL\" \"x\": 1}]") << "alert_history, portfolios" << 0;
        QTest::newRow("a history record in the wrong form")
            << QByteArray("[{\"timestamp\": \"t\", \"symbol\": \"AAPL\", \"price\": [1]}]")
            << "portfolios, alert_history" << 0;
    }

    void anUnusableRestIsToldWithTheHistory()
    {
        QFETCH(QByteArray, history);
        QFETCH(QString, keys);
        QFETCH(int, entries);
        LoopbackServices services;
        TempHome home;
        const QByteArray file = settingsFile(QStringLiteral("en"), history, true, QByteArray("5"));
        const QString path = home.writeFile(kSettingsPath, file);
        MainWindow window;
        QVERIFY(!window.laterAlertHistory);
        QCOMPARE(window.alertHistory.size(), entries);
        QCOMPARE(keptCopies(home).size(), 1);
        const QString console = window.eventConsole->toPlainText();
        QVERIFY2(
            console.contains(QStringLiteral("Settings file %1 holds %2 in a form that cannot be read; a copy "
                                            "was kept at ")
                                 .arg(path, keys)),
            qPrintable(console));
        QCOMPARE(console.count(QStringLiteral("a copy was kept")), 1);
    }
};

MVX_TEST_MAIN(TestLaterAlertHistory)
#include "test_later_alert_history.moc"
