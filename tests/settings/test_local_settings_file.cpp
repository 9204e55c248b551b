/*
 * Tests the helpers that read and write the local settings file, and the read-ahead that loads
 * that file before the window is built. The pure helpers decide which enumerated values are
 * accepted and how hidden columns, positive int lists, sync versions, auth members, sync times,
 * numbers and window geometry are read and written, several of them checked by a write-then-read
 * round trip. The slots ending in _data fill a table, and QTest runs the slot of the same name
 * once per row, reading its columns with QFETCH. The read-ahead tests write a local.json into a
 * fresh QTemporaryDir through settingsFileHolding. They then call readLocalSettingsFile or
 * LocalSettingsReadAhead and compare the path, the open and parse flags, the unusable keys and the
 * normalised records.
 */
#include "settings/local_settings_file.h"
#include "settings/local_settings_read_ahead.h"
#include "tests/support/test_main.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <limits>

namespace {
// Text that is not valid JSON gives a null document whose array is empty, so at(0) returns an
// undefined value; callers pass "null" when they want a real JSON null.
QJsonValue jsonValue(const char *text)
{
    // Wrapped in an array so that any JSON value, a bare string or number included, can be written.
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

// A local.json in `dir` holding `content` ("absent": no file); its path, or empty when it cannot be
// written.
QString settingsFileHolding(const QTemporaryDir &dir, const QByteArray &content)
{
    // An empty path makes each caller's QVERIFY(!path.isEmpty()) fail, so a broken temporary
    // directory stops the test instead of reading some other file.
    if (!dir.isValid())
        return QString();
    const QString path = dir.filePath(QStringLiteral("local.json"));
    // The "absent" sentinel returns a path inside the directory without creating the file, so the
    // reader sees a missing file.
    if (content == "absent")
        return path;
    QFile file(path);
    // A short write counts as a failure as well as a failed open, so a test never reads a
    // half-written file.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}
} // namespace

// Each private slot is one test; the init-free slots share nothing, and every file-backed test
// owns its own temporary directory.
class TestLocalSettingsFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Columns: the settings key, its JSON text, the value currently in force and the one expected
    // back. A value is taken only on an exact match; a case change ("PT_br"), a hyphen, a number,
    // null or an unlisted timeframe keeps the current value.
    void enumeratedValuesAreTakenOnlyWhenExact_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("expected");
        QTest::newRow("portuguese") << "language"
                                    << "\"pt_BR\""
                                    << "en"
                                    << "pt_BR";
        QTest::newRow("english") << "language"
                                 << "\"en\""
                                 << "pt_BR"
                                 << "en";
        QTest::newRow("language case") << "language"
                                       << "\"PT_br\""
                                       << "en"
                                       << "en";
        QTest::newRow("language hyphen") << "language"
                                         << "\"pt-BR\""
                                         << "pt_BR"
                                         << "pt_BR";
        QTest::newRow("language number") << "language"
                                         << "7"
                                         << "pt_BR"
                                         << "pt_BR";
        QTest::newRow("light") << "theme"
                               << "\"mvx_light\""
                               << "coffee_dark"
                               << "mvx_light";
        QTest::newRow("dark") << "theme"
                              << "\"coffee_dark\""
                              << "mvx_light"
                              << "coffee_dark";
        QTest::newRow("theme unknown") << "theme"
                                       << "\"dark\""
                                       << "mvx_light"
                                       << "mvx_light";
        QTest::newRow("candle") << "chart_mode"
                                << "\"candle\""
                                << "line"
                                << "candle";
        QTest::newRow("mode case") << "chart_mode"
                                   << "\"Candle\""
                                   << "line"
                                   << "line";
        QTest::newRow("mode missing") << "chart_mode"
                                      << "null"
                                      << "candle"
                                      << "candle";
        QTest::newRow("timeframe listed") << "chart_timeframe"
                                          << "\"4h\""
                                          << "1m"
                                          << "4h";
        QTest::newRow("timeframe case") << "chart_timeframe"
                                        << "\"4H\""
                                        << "1m"
                                        << "1m";
        QTest::newRow("timeframe unlisted") << "chart_timeframe"
                                            << "\"2h\""
                                            << "5m"
                                            << "5m";
    }

    // Any key other than the first three falls to the timeframe check with the list given here, so
    // "2h" is refused and the current "5m" is kept.
    void enumeratedValuesAreTakenOnlyWhenExact()
    {
        QFETCH(QString, key);
        QFETCH(QString, json);
        QFETCH(QString, current);
        QFETCH(QString, expected);
        const QJsonValue value = jsonValue(json.toUtf8().constData());
        QString got;
        if (key == QLatin1String("language"))
            got = acceptedLanguage(value, current);
        else if (key == QLatin1String("theme"))
            got = acceptedTheme(value, current);
        else if (key == QLatin1String("chart_mode"))
            got = acceptedChartMode(value, current);
        else
            got = acceptedChartTimeframe(value, current, {"1m", "5m", "1h", "4h", "1d"});
        QCOMPARE(got, expected);
    }

    // The set is written sorted ascending, comma-separated with no spaces: {14, 3, 5} gives
    // "3,5,14", and the empty set gives empty text.
    void hiddenColumnsAreWrittenAscending()
    {
        QCOMPARE(hiddenColumnsText({}), QString());
        QCOMPARE(hiddenColumnsText({14, 3, 5}), QStringLiteral("3,5,14"));
        QCOMPARE(hiddenColumnsText({7}), QStringLiteral("7"));
    }

    // Only whole numbers above zero that fit in an int survive, in their original order: 0, 2.5,
    // -3, the string "7", true, null and 1e12 are all dropped.
    void positiveIntsKeepOnlyWholePositiveNumbers_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("zero dropped") << "[300, 0, 500]" << QList<int>{300, 500};
        QTest::newRow("fraction dropped") << "[2.5, 4]" << QList<int>{4};
        QTest::newRow("negative dropped") << "[-3, 9]" << QList<int>{9};
        QTest::newRow("text dropped") << "[\"7\", true, null, 8]" << QList<int>{8};
        QTest::newRow("beyond int dropped") << "[1e12, 5]" << QList<int>{5};
        QTest::newRow("order kept") << "[3, 1, 2]" << QList<int>{3, 1, 2};
        QTest::newRow("empty") << "[]" << QList<int>{};
    }

    void positiveIntsKeepOnlyWholePositiveNumbers()
    {
        QFETCH(QString, json);
        QFETCH(QList<int>, expected);
        const QJsonArray array = QJsonDocument::fromJson(json.toUtf8()).array();
        QCOMPARE(positiveIntsFromJson(array), expected);
        // Feeding the expected list back through intsToJsonArray must return it unchanged, so the
        // writer emits only values the reader keeps.
        QCOMPARE(positiveIntsFromJson(intsToJsonArray(expected)), expected);
    }

    // Only numeric versions above zero are kept: 0, -2 and the string "4" are dropped, leaving
    // settings 3 and watchlists 12.
    void syncVersionsKeepOnlyPositiveVersions()
    {
        const QJsonObject stored =
            QJsonDocument::fromJson(R"({"settings": 3, "alerts": 0, "workspace": -2, "portfolios": "4",
                                        "watchlists": 12})")
                .object();
        const QMap<QString, int> versions = syncVersionsFromJson(stored);
        QCOMPARE(versions, (QMap<QString, int>{{"settings", 3}, {"watchlists", 12}}));
        QCOMPARE(syncVersionsFromJson(syncVersionsToJson(versions)), versions);
    }

    // Each auth member is overwritten from the object on its own: a member the object lacks
    // becomes empty instead of keeping its old value.
    void authMembersAreReadOneByOne()
    {
        LocalSettings settings;
        settings.authToken = QStringLiteral("old");
        settings.authEmail = QStringLiteral("old@example.com");
        readAuthJson(jsonValue(R"({"token": "tok", "first_name": "Ana"})"), settings);
        QCOMPARE(settings.authToken, QStringLiteral("tok"));
        // The email had a value before the read; its absence from the object clears it.
        QCOMPARE(settings.authEmail, QString()); // missing member: ""
        QCOMPARE(settings.authFirstName, QStringLiteral("Ana"));
        QCOMPARE(settings.authTokenExpiration, QString());

        // A null value, not an object, clears every auth member, including the token read just
        // above.
        readAuthJson(QJsonValue(), settings); // no "auth" at all ends the session
        QCOMPARE(settings.authToken, QString());
        QCOMPARE(settings.authFirstName, QString());

        settings.authToken = QStringLiteral("t");
        settings.authEmail = QStringLiteral("e");
        settings.authFirstName = QStringLiteral("f");
        settings.authTokenExpiration = QStringLiteral("2030-01-01");
        LocalSettings read;
        // Writing all four members with authToJson and reading them into a fresh LocalSettings
        // must give each one back.
        readAuthJson(authToJson(settings), read);
        QCOMPARE(read.authToken, settings.authToken);
        QCOMPARE(read.authEmail, settings.authEmail);
        QCOMPARE(read.authFirstName, settings.authFirstName);
        QCOMPARE(read.authTokenExpiration, settings.authTokenExpiration);
    }

    // Numbers are truncated toward zero (1700000000.9 gives 1700000000, -5.7 gives -5). Anything
    // that is not a number gives 0, and values beyond qint64 are clamped to its limits instead of
    // overflowing.
    void syncLastUnixIsTruncatedAndBounded_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("whole") << "1700000000" << qint64(1700000000);
        QTest::newRow("fraction") << "1700000000.9" << qint64(1700000000);
        QTest::newRow("negative fraction") << "-5.7" << qint64(-5);
        QTest::newRow("missing") << "null" << qint64(0);
        QTest::newRow("text") << "\"1700000000\"" << qint64(0);
        QTest::newRow("huge") << "1e300" << std::numeric_limits<qint64>::max();
        QTest::newRow("huge negative") << "-1e300" << std::numeric_limits<qint64>::min();
    }

    void syncLastUnixIsTruncatedAndBounded()
    {
        QFETCH(QString, json);
        QFETCH(qint64, expected);
        QCOMPARE(syncLastUnixFromJson(jsonValue(json.toUtf8().constData())), expected);
    }

    // Only finite numbers pass: null, a numeric string and infinity all read as 0.
    void numberSettingsFallBackToZero()
    {
        QCOMPARE(numberSetting(jsonValue("0.25")), 0.25);
        QCOMPARE(numberSetting(jsonValue("null")), 0.0);
        QCOMPARE(numberSetting(jsonValue("\"3\"")), 0.0);
        QCOMPARE(numberSetting(QJsonValue(std::numeric_limits<double>::infinity())), 0.0);
    }

    void geometryRoundTripsThroughBase64()
    {
        // The explicit length of 9 keeps the embedded zero bytes, which the single-argument
        // constructor would cut the array at.
        const QByteArray blob("\x01\xd9\xd0\xcb\x00\x03\x00\x00\xff", 9);
        const QString text = geometryToText(blob);
        QCOMPARE(text, QStringLiteral("AdnQywADAAD/")); // standard alphabet with "/", no URL-safe form
        QCOMPARE(geometryFromText(QJsonValue(text)), blob);
        QVERIFY(geometryFromText(QJsonValue()).isEmpty());
        // A missing value and a non-string value both give an empty array instead of a decoding
        // attempt.
        QVERIFY(geometryFromText(QJsonValue(42)).isEmpty());
    }

    // What start-up reads ahead of applying the file: the file itself, every key whose records could be
    // lost (mistyped members first, then records in a wrong form, each key once, in file order) and
    // the records as the loader takes them, their symbols normalised.
    void theFileIsReadAheadWithItsUnusableKeys_data()
    {
        // Each row gives the file bytes, whether the file opened, whether it parsed, the keys
        // reported as unusable and the symbols of the history records that survive.
        QTest::addColumn<QByteArray>("content"); // "absent" for no file
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("historySymbols");
        QTest::newRow("no file") << QByteArray("absent") << false << false << QStringList() << QStringList();
        // Truncated JSON opens but does not parse, and no keys are reported, since nothing could
        // be looked at.
        QTest::newRow("not JSON") << QByteArray("{\"alerts\": [") << true << false << QStringList()
                                  << QStringList();
        // The unknown theme "dark" is not reported: only record keys are. The one sound history
        // record survives with "aapl" upper-cased by the default rules.
        QTest::newRow("sound records") << QByteArray(R"({"theme": "dark", "alert_history": [
                   {"timestamp": "2024-01-02 10:00:00", "event": "Hit", "symbol": "aapl", "target": 1}]})")
                                       << true << true << QStringList() << QStringList{"AAPL"};
        // "alerts" is an object where an array is expected, so it is listed first. The history
        // record whose target is a string is dropped and its key listed, and only the "msft"
        // record survives. The drawing entry holding a bare number is a record in a wrong form.
        QTest::newRow("a mistyped member and wrong-form records")
            << QByteArray(R"({"alerts": {"a": 1}, "alert_history": [
                   {"timestamp": "2024-01-02 10:00:00", "event": "Hit", "symbol": "aapl", "target": "x"},
                   {"timestamp": "2024-01-02 10:00:01", "event": "Hit", "symbol": "msft", "target": 2}],
                   "drawings": {"AAPL|1d": 7}})")
            << true << true << QStringList{"alerts", "alert_history", "drawings"} << QStringList{"MSFT"};
        // The legacy array is folded into the portfolios, but its records are counted under its own key.
        QTest::newRow("a wrong-form legacy position beside sound portfolios")
            << QByteArray(R"({"portfolios": {"active": "B3", "items": [{"name": "B3", "positions": [
                   {"symbol": "PETR4.SA", "quantity": 1, "average_price": 30}]}]},
                   "portfolio": [{"symbol": "AAPL", "quantity": null, "average_price": 100}]})")
            << true << true << QStringList{"portfolio"} << QStringList();
        // A position whose quantity is text is reported under "portfolios", while the sound legacy
        // array beside it adds no key.
        QTest::newRow("a wrong-form position beside a sound legacy array")
            << QByteArray(R"({"portfolios": {"active": "B3", "items": [{"name": "B3", "positions": [
                   {"symbol": "PETR4.SA", "quantity": "one", "average_price": 30}]}]},
                   "portfolio": [{"symbol": "AAPL", "quantity": 2, "average_price": 100}]})")
            << true << true << QStringList{"portfolios"} << QStringList();
        // A history that is an object instead of an array is reported once and yields no records.
        QTest::newRow("a mistyped history") << QByteArray(R"({"alert_history": {"a": 1}})") << true << true
                                            << QStringList{"alert_history"} << QStringList();
    }

    void theFileIsReadAheadWithItsUnusableKeys()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, opened);
        QFETCH(bool, parsed);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, historySymbols);
        QTemporaryDir dir;
        const QString path = settingsFileHolding(dir, content);
        QVERIFY(!path.isEmpty());
        // The last argument is called to get the symbol rules; here it returns the defaults, which
        // only upper-case symbols.
        const LocalSettingsFileRead read =
            readLocalSettingsFile(path, QStringLiteral("en"), []() { return SymbolNormalization(); });
        QCOMPARE(read.path, path);
        QCOMPARE(read.file.opened, opened);
        QCOMPARE(read.file.parsed, parsed);
        if (opened)
            QCOMPARE(read.file.content, content);
        QCOMPARE(read.unusableKeys, keys);
        QStringList symbols;
        for (const AlertHistoryEntry &entry : read.records.history)
            symbols << entry.symbol;
        QCOMPARE(symbols, historySymbols);
    }

    // The records read ahead are the loader's: alerts, history and portfolios normalised by the rules
    // handed over, a portfolio made from none named in the language the file leaves the window in, and
    // the rules and the name kept beside them so that the loader can tell whether they still hold.
    void theRecordsAreReadAheadAsTheLoaderTakesThem_data()
    {
        // languageBefore is the window's language before the file is applied, and defaultName is
        // the portfolio name expected when the file names none. portfolioNames are compared as map
        // keys, which come out sorted.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("languageBefore");
        QTest::addColumn<QString>("defaultName");
        QTest::addColumn<QStringList>("portfolioNames");
        QTest::addColumn<QStringList>("positionSymbols"); // of the active portfolio
        // The file's "en" decides the name even though the window was in pt_BR, so the made
        // portfolio is "Main".
        QTest::newRow("English file, no portfolios")
            << QByteArray(R"({"language": "en", "alerts": [{"symbol": "petr4", "target": 30}]})") << "pt_BR"
            << "Main" << QStringList{"Main"} << QStringList();
        // The file's pt_BR gives "Principal", and the legacy position vale3 is folded into it as
        // VALE3.SA.
        QTest::newRow("Portuguese file, a legacy array")
            << QByteArray(R"({"language": "pt_BR", "portfolio": [
                   {"symbol": "vale3", "quantity": 2, "average_price": 60}]})")
            << "en"
            << "Principal" << QStringList{"Principal"} << QStringList{"VALE3.SA"};
        // With no language in the file, the window's pt_BR stays, giving "Principal".
        QTest::newRow("no language: the window's stays")
            << QByteArray(R"({"alerts": [{"symbol": "btc", "target": 1}]})") << "pt_BR"
            << "Principal" << QStringList{"Principal"} << QStringList();
        // "fr" is not an accepted language, so the window's "en" stays and the name is "Main".
        QTest::newRow("a language the window does not take")
            << QByteArray(R"({"language": "fr"})") << "en"
            << "Main" << QStringList{"Main"} << QStringList();
        // The named portfolio B3 stays active with PETR4.SA, and the legacy array is placed in a
        // separate "Main" portfolio beside it.
        QTest::newRow("portfolios and a legacy array beside them")
            << QByteArray(R"({"portfolios": {"active": "B3", "items": [{"name": "B3", "positions": [
                   {"symbol": "petr4", "quantity": 1, "average_price": 30}], "transactions": []}]},
                   "portfolio": [{"symbol": "aapl", "quantity": 2, "average_price": 100}]})")
            << "en"
            << "Main" << QStringList{"B3", "Main"} << QStringList{"PETR4.SA"};
    }

    void theRecordsAreReadAheadAsTheLoaderTakesThem()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, languageBefore);
        QFETCH(QString, defaultName);
        QFETCH(QStringList, portfolioNames);
        QFETCH(QStringList, positionSymbols);
        QTemporaryDir dir;
        const QString path = settingsFileHolding(dir, content);
        QVERIFY(!path.isEmpty());
        // Per these rows, btc in the first list comes out as BTCUSDT, and petr4 or vale3 in the
        // second gain ".SA".
        const SymbolNormalization rules{{QStringLiteral("BTC")},
                                        {QStringLiteral("PETR4"), QStringLiteral("VALE3")}};
        const LocalSettingsFileRead read =
            readLocalSettingsFile(path, languageBefore, [&]() { return rules; });
        // The rules used are stored with the records so a later caller can compare them with the
        // rules then in force.
        QVERIFY(read.normalization == rules);
        QCOMPARE(read.defaultPortfolioName, defaultName);
        QCOMPARE(read.records.portfolios.positions.keys(), portfolioNames);
        QStringList symbols;
        for (const PortfolioPosition &position :
             read.records.portfolios.positions.value(read.records.portfolios.active))
            symbols << position.symbol;
        QCOMPARE(symbols, positionSymbols);
        // Any alert still holding a raw lower-case symbol fails here, whichever row it came from.
        for (const PriceAlert &alert : read.records.alerts)
            QVERIFY(alert.symbol == QLatin1String("PETR4.SA") || alert.symbol == QLatin1String("BTCUSDT"));
    }

    // The window's read-ahead: started before anything else is built, it reads the records by the rules
    // handed over while it runs; taken before they are handed over, or dropped untaken, it still ends.
    void theReadAheadReadsByTheRulesHandedOver_data()
    {
        QTest::addColumn<bool>("rulesGiven");
        QTest::addColumn<QString>("alertSymbol");
        QTest::newRow("rules handed over") << true << "PETR4.SA";
        QTest::newRow("taken before the rules: the defaults") << false << "PETR4";
    }

    // Built with the window's "en" while the file says pt_BR, the read-ahead must still name the
    // default portfolio "Principal". Without rules handed over it uses the defaults, which leave
    // "PETR4" without a suffix.
    void theReadAheadReadsByTheRulesHandedOver()
    {
        QFETCH(bool, rulesGiven);
        QFETCH(QString, alertSymbol);
        QTemporaryDir dir;
        const QString path = settingsFileHolding(
            dir, R"({"language": "pt_BR", "alerts": [{"symbol": "petr4", "target": 30}]})");
        QVERIFY(!path.isEmpty());
        const SymbolNormalization rules{{}, {QStringLiteral("PETR4")}};
        LocalSettingsReadAhead readAhead(path, QStringLiteral("en"));
        if (rulesGiven)
            readAhead.giveSymbolRules(rules);
        // take() hands over the optional result; it is empty only once the result has already been
        // taken.
        std::optional<LocalSettingsFileRead> read = readAhead.take();
        QVERIFY(read);
        QCOMPARE(read->path, path);
        QVERIFY(read->normalization == (rulesGiven ? rules : SymbolNormalization()));
        QCOMPARE(read->defaultPortfolioName, QStringLiteral("Principal"));
        QCOMPARE(read->records.alerts.size(), 1);
        QCOMPARE(read->records.alerts.at(0).symbol, alertSymbol);
        // Handed over once.
        QVERIFY(!readAhead.take());
        readAhead.letGo(std::move(*read));
    }

    // Each block destroys a read-ahead without taking its result: one with a readable file and one
    // with no file. The test passes when both destructors return.
    void aReadAheadDroppedUntakenEnds()
    {
        QTemporaryDir dir;
        const QString path = settingsFileHolding(dir, R"({"alerts": []})");
        QVERIFY(!path.isEmpty());
        {
            LocalSettingsReadAhead untaken(path, QStringLiteral("en"));
        }
        {
            LocalSettingsReadAhead noFile(dir.filePath(QStringLiteral("absent.json")), QStringLiteral("en"));
        }
    }
};

MVX_TEST_MAIN(TestLocalSettingsFile)
#include "test_local_settings_file.moc"
