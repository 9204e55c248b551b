/*
 * Tests MainWindow's watchlist: seeding defaults on first start, loading and normalising the saved
 * JSON file, editing rows through the symbol box, moving, removing and sorting rows, and writing
 * the result back. Each test creates a TempHome before any MainWindow, because the window loads
 * its watchlist while it is constructed and writes under that home's config directory. Tests that
 * need a starting file write it before constructing the window. Tests that check a reload put the
 * first window in a block so it is gone before a second window reads the file. Data-driven cases
 * feed unusable files and unsafe symbols and check that they are refused, reported in the event
 * console and, where the file held content, kept aside under a "default.json.unreadable-*" name.
 */
#include "shell/main_window.h"
#include "tests/support/quote_request_log.h"
#include "tests/support/test_main.h"
#include "watchlist/quote_columns.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>

namespace {
// Most assertions about the stored watchlist go through this path, so a change to where the window
// saves it needs changing here as well.
QString watchlistPath(const TempHome &home)
{
    return home.appConfigDir() + QStringLiteral("/watchlists/default.json");
}

// Walks the table's row indices, so with sorting on it returns the order shown, not the order rows
// were inserted.
QStringList tableSymbols(const MainWindow &window)
{
    QStringList out;
    for (int row = 0; row < window.quoteTable->rowCount(); ++row)
        out << window.quoteTable->item(row, QuoteColumnSymbol)->text();
    return out;
}

QString cell(const MainWindow &window, const QString &symbol, int column)
{
    const int row = window.findSymbolRow(symbol);
    const QTableWidgetItem *item = row >= 0 ? window.quoteTable->item(row, column) : nullptr;
    return item ? item->text() : QStringLiteral("<none>");
}

// A missing or malformed file gives an empty object, because a null QJsonDocument's object() is
// empty, so later lookups just return empty values.
QJsonObject readJson(const QString &path)
{
    return QJsonDocument::fromJson(TempHome::readFile(path)).object();
}

// Keeps only each entry's "symbol" in file order; a missing file yields an empty list, and a
// non-object entry yields an empty string.
QStringList fileSymbols(const QString &path)
{
    QStringList out;
    for (const QJsonValue &value : readJson(path).value("symbols").toArray())
        out << value.toObject().value("symbol").toString();
    return out;
}

// Writes entries with symbol and provider only, leaving out asset_class, so loading must derive
// the class itself; provider strings are passed through as given, empty or unknown ones included.
QByteArray watchlistFile(const QList<QPair<QString, QString>> &rows)
{
    QJsonArray symbols;
    for (const auto &row : rows)
        symbols.append(QJsonObject{{"symbol", row.first}, {"provider", row.second}});
    return QJsonDocument(QJsonObject{{"name", "Default"}, {"symbols", symbols}}).toJson();
}

// Expected seeded order; the checks on the saved array at indices 0, 4 and 6 refer to PETR4.SA,
// BTCUSDT and BRL=X in this list.
const QStringList kDefaults = {"PETR4.SA", "VALE3.SA", "AAPL", "NVDA", "BTCUSDT", "ETHUSDT", "BRL=X"};
} // namespace

// QtTest runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name.
class TestMainWindowWatchlist : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // No file exists, so the defaults are seeded and saved at once; the table shows display names
    // ("BR Equity", "Yahoo") while the file stores identifiers ("equity_br", "yahoo").
    void firstStartSeedsTheDefaultsAndWritesTheFile()
    {
        TempHome home;
        MainWindow window;
        QCOMPARE(tableSymbols(window), kDefaults);
        QCOMPARE(cell(window, "PETR4.SA", QuoteColumnAsset), QStringLiteral("BR Equity"));
        QCOMPARE(cell(window, "PETR4.SA", QuoteColumnSource), QStringLiteral("Yahoo"));
        QCOMPARE(cell(window, "BTCUSDT", QuoteColumnSource), QStringLiteral("Binance WS"));
        QCOMPARE(cell(window, "BRL=X", QuoteColumnAsset), QStringLiteral("Forex"));
        for (const QString &symbol : kDefaults) {
            // The first row is selected at the end of start-up, and selecting a row asks for its quote.
            QCOMPARE(cell(window, symbol, QuoteColumnStatus),
                     symbol == kDefaults.first() ? QStringLiteral("loading") : QStringLiteral("pending"));
            QCOMPARE(cell(window, symbol, QuoteColumnLast), QStringLiteral("--"));
            QCOMPARE(cell(window, symbol, QuoteColumnLatency), QStringLiteral("--"));
        }
        const QJsonObject file = readJson(watchlistPath(home));
        QCOMPARE(file.value("name").toString(), QStringLiteral("Default"));
        QCOMPARE(fileSymbols(watchlistPath(home)), kDefaults);
        const QJsonArray symbols = file.value("symbols").toArray();
        QCOMPARE(symbols.at(0).toObject().value("asset_class").toString(), QStringLiteral("equity_br"));
        QCOMPARE(symbols.at(0).toObject().value("provider").toString(), QStringLiteral("yahoo"));
        QCOMPARE(symbols.at(4).toObject().value("provider").toString(), QStringLiteral("binance"));
        QCOMPARE(symbols.at(6).toObject().value("asset_class").toString(), QStringLiteral("forex"));
    }

    void aBrapiTokenMakesB3RowsBrapiRows()
    {
        TempHome home;
        // The token is read while the window is constructed and unset straight after, so no later
        // test in the process sees it.
        qputenv("MVX_BRAPI_TOKEN", "token-for-test");
        MainWindow window;
        qunsetenv("MVX_BRAPI_TOKEN");
        QCOMPARE(cell(window, "PETR4.SA", QuoteColumnSource), QStringLiteral("BrAPI"));
        QCOMPARE(cell(window, "AAPL", QuoteColumnSource), QStringLiteral("Yahoo"));
        // Index 1 is VALE3.SA, so the token changes a stored provider as well as PETR4.SA's
        // displayed source.
        QCOMPARE(readJson(watchlistPath(home)).value("symbols").toArray().at(1).toObject().value("provider"),
                 QJsonValue("brapi"));
        // Typed in, a B3 symbol reads Yahoo until its first quote, whatever the token.
        window.symbolInput->setText(QStringLiteral("itub4"));
        // "itub4" is uppercased and given the ".SA" suffix, which is why the row is looked up as
        // ITUB4.SA.
        window.addSymbolFromInput();
        QCOMPARE(cell(window, "ITUB4.SA", QuoteColumnSource), QStringLiteral("Yahoo"));
    }

    void loadingKeepsTheFileOrderNormalisesAndSkipsDuplicates()
    {
        TempHome home;
        // QFile does not create parent directories, so the watchlists folder is made first.
        QDir().mkpath(QFileInfo(watchlistPath(home)).absolutePath());
        QFile file(watchlistPath(home));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(watchlistFile({{"vale3.sa", "yahoo"},
                                  {"petr4", "brapi"},
                                  {"PETR4.SA", "yahoo"},
                                  {"  ", "yahoo"},
                                  {"BTCUSDT", "BINANCE"},
                                  {"usd/brl", ""},
                                  {"AAPL", "nonsense"},
                                  {"ETH/USDT", "twelvedata"}}));
        file.close();

        // Eight entries give six rows: the blank one is dropped and the second PETR4.SA is a
        // duplicate, so the first occurrence wins and keeps its brapi provider; "usd/brl" with an
        // empty provider becomes BRL=X on Yahoo, and "nonsense" falls back to Yahoo.
        MainWindow window;
        // Not re-sorted by any column: the rows stand as the file lists them.
        QCOMPARE(tableSymbols(window),
                 (QStringList{"VALE3.SA", "PETR4.SA", "BTCUSDT", "BRL=X", "AAPL", "ETH/USDT"}));
        QCOMPARE(cell(window, "PETR4.SA", QuoteColumnSource), QStringLiteral("BrAPI"));
        QCOMPARE(cell(window, "BTCUSDT", QuoteColumnSource), QStringLiteral("Binance WS"));
        QCOMPARE(cell(window, "BRL=X", QuoteColumnSource), QStringLiteral("Yahoo"));
        QCOMPARE(cell(window, "BRL=X", QuoteColumnAsset), QStringLiteral("Forex"));
        QCOMPARE(cell(window, "AAPL", QuoteColumnSource), QStringLiteral("Yahoo"));
        // ETH/USDT keeps the twelvedata provider written in the file while loaded, although its
        // saved default is binance.
        QCOMPARE(cell(window, "ETH/USDT", QuoteColumnSource), QStringLiteral("Twelve Data"));
        QCOMPARE(window.quoteTable->currentRow(), 0); // the first row is selected at the end of start-up
        // Saved again, each row gets its class and default provider, whatever the file said.
        window.saveWatchlist();
        const QJsonArray saved = readJson(watchlistPath(home)).value("symbols").toArray();
        QCOMPARE(saved.at(5).toObject(),
                 (QJsonObject{{"symbol", "ETH/USDT"}, {"asset_class", "crypto"}, {"provider", "binance"}}));
        // Index 1 is PETR4.SA, loaded as brapi but written back as yahoo because this test sets no
        // token.
        QCOMPARE(saved.at(1).toObject().value("provider").toString(), QStringLiteral("yahoo"));
    }

    // Each edit is followed by a file read with no saveWatchlist or flushSaves call, so the test
    // expects adds, moves and removes to be on disk when they return.
    void addingMovingAndRemovingRowsIsSavedAndReloaded()
    {
        TempHome home;
        {
            MainWindow window;
            // The surrounding spaces are trimmed and the text uppercased, giving the row MSFT.
            window.symbolInput->setText(QStringLiteral(" msft "));
            window.addSymbolFromInput();
            QVERIFY(window.symbolInput->text().isEmpty());
            // Added as "pending" and selected, which asks for its quote at once.
            QCOMPARE(cell(window, "MSFT", QuoteColumnStatus), QStringLiteral("loading"));
            QCOMPARE(window.selectedSymbol(), QStringLiteral("MSFT"));
            QCOMPARE(fileSymbols(watchlistPath(home)), kDefaults + QStringList{"MSFT"});

            window.symbolInput->setText(QStringLiteral("msft")); // already a row: not added again
            window.addSymbolFromInput();
            // The box is emptied as after an add, so the next symbol typed does not run on from this one.
            QVERIFY(window.symbolInput->text().isEmpty());
            // Seven defaults plus MSFT; the repeated "msft" added no row.
            QCOMPARE(window.quoteTable->rowCount(), 8);

            // MSFT sits in row 7, the last of eight, and moves to row 0; every other row shifts
            // down one.
            window.moveWatchlistRow(7, 0);
            QCOMPARE(fileSymbols(watchlistPath(home)).first(), QStringLiteral("MSFT"));

            // removeSelectedSymbol acts on the selection, so NVDA is selected first; it is found
            // by symbol because the move shifted the indices.
            window.quoteTable->selectRow(window.findSymbolRow(QStringLiteral("NVDA")));
            window.removeSelectedSymbol();
            QCOMPARE(fileSymbols(watchlistPath(home)),
                     (QStringList{"MSFT", "PETR4.SA", "VALE3.SA", "AAPL", "BTCUSDT", "ETHUSDT", "BRL=X"}));
        }
        MainWindow again;
        QCOMPARE(tableSymbols(again),
                 (QStringList{"MSFT", "PETR4.SA", "VALE3.SA", "AAPL", "BTCUSDT", "ETHUSDT", "BRL=X"}));
    }

    void aHeaderSortIsSavedAsTheOrderShown()
    {
        TempHome home;
        {
            MainWindow window;
            // The expected order that follows only holds if quoteTable has sorting turned on,
            // since a sort indicator alone does not reorder a table otherwise.
            window.quoteTable->horizontalHeader()->setSortIndicator(QuoteColumnSymbol, Qt::AscendingOrder);
            window.saveWatchlist();
            QCOMPARE(fileSymbols(watchlistPath(home)),
                     (QStringList{"AAPL", "BRL=X", "BTCUSDT", "ETHUSDT", "NVDA", "PETR4.SA", "VALE3.SA"}));
            // A row added while sorted lands where the sort puts it, and is saved there.
            window.symbolInput->setText(QStringLiteral("msft"));
            window.addSymbolFromInput();
            QCOMPARE(window.selectedSymbol(), QStringLiteral("MSFT"));
            // Index 4 is after ETHUSDT and before NVDA in ascending order, so the added row was
            // placed by the sort, not appended.
            QCOMPARE(fileSymbols(watchlistPath(home)).indexOf(QStringLiteral("MSFT")), 4);
        }
        MainWindow again;
        QCOMPARE(tableSymbols(again), (QStringList{"AAPL", "BRL=X", "BTCUSDT", "ETHUSDT", "MSFT", "NVDA",
                                                   "PETR4.SA", "VALE3.SA"}));
    }

    // keptAside is false where the content holds no entries to lose (empty array, no array, empty
    // file) and true where something would be discarded by the replacement.
    void aFileWithoutUsableRowsGivesTheDefaults_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("keptAside");
        QTest::newRow("empty array") << QByteArray(R"({"name": "Default", "symbols": []})") << false;
        QTest::newRow("no array") << QByteArray(R"({"name": "Default"})") << false;
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("not json") << QByteArray("PETR4.SA\nAAPL\n") << true;
        QTest::newRow("entries without symbols")
            << QByteArray(R"({"symbols": [{"ticker": "AAPL"}, 3]})") << true;
        QTest::newRow("symbols as text") << QByteArray(R"({"symbols": "MSFT,TSLA"})") << true;
        QTest::newRow("symbols as an object")
            << QByteArray(R"({"symbols": {"MSFT": {"provider": "yahoo"}}})") << true;
    }

    void aFileWithoutUsableRowsGivesTheDefaults()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, keptAside);
        TempHome home;
        QDir().mkpath(QFileInfo(watchlistPath(home)).absolutePath());
        QFile file(watchlistPath(home));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        MainWindow window;
        QCOMPARE(tableSymbols(window), kDefaults);
        QCOMPARE(fileSymbols(watchlistPath(home)), kDefaults); // the unusable file is replaced at once
        // Only the prefix is matched, because the name after "unreadable-" is not fixed; exactly
        // one match is required when the file was kept.
        const QStringList copies = QDir(QFileInfo(watchlistPath(home)).absolutePath())
                                       .entryList({QStringLiteral("default.json.unreadable-*")}, QDir::Files);
        QCOMPARE(copies.size(), keptAside ? 1 : 0);
        if (keptAside) {
            const QString copy =
                QFileInfo(watchlistPath(home)).absolutePath() + QLatin1Char('/') + copies.first();
            // The kept copy must match the original bytes exactly, and the console names its full
            // path so a user can find it.
            QCOMPARE(TempHome::readFile(copy), content);
            QVERIFY(window.eventConsole->toPlainText().contains(copy));
        }
    }

    // Something at the file's path that cannot be opened (a directory: no one can read it as a file,
    // root included) is moved aside before the defaults take its place.
    void aFileThatCannotBeOpenedIsMovedAside()
    {
        TempHome home;
        // Writing mine.txt inside a folder named default.json makes the watchlist path a
        // directory.
        const QString inside = home.writeFile(
            QDir(home.path()).relativeFilePath(watchlistPath(home)) + QStringLiteral("/mine.txt"), "AAPL");
        MainWindow window;
        QCOMPARE(tableSymbols(window), kDefaults);
        const QString folder = QFileInfo(watchlistPath(home)).absolutePath();
        // QDir::Dirs, because what was moved aside is the directory itself.
        const QStringList aside =
            QDir(folder).entryList({QStringLiteral("default.json.unreadable-*")}, QDir::Dirs);
        QCOMPARE(aside.size(), 1);
        const QString moved = folder + QLatin1Char('/') + aside.first();
        QCOMPARE(TempHome::readFile(moved + QStringLiteral("/mine.txt")), QByteArray("AAPL"));
        // The whole directory was renamed, so the old inner path is gone while its contents
        // survive intact in the moved copy.
        QVERIFY(!QFileInfo::exists(inside));
        QVERIFY(window.eventConsole->toPlainText().contains(moved));
        QCOMPARE(fileSymbols(watchlistPath(home)), kDefaults);
    }

    // Entries that would show as another symbol (control and format characters) or flood the console
    // and the status bar (longer than 64 characters) get no row; the console says how many went. The
    // next save drops them from the file, so the file as it was is kept aside and named first.
    void unsafeEntriesAreSkipped_data()
    {
        // The 100,000-character row also checks that the console stays short, since the entry
        // itself must not be echoed.
        QTest::addColumn<QString>("entry");
        QTest::newRow("NUL inside") << QStringLiteral("AA") + QChar(0) + QStringLiteral("PL");
        QTest::newRow("escape sequence") << QStringLiteral("\x1b[2JAAPL");
        QTest::newRow("right-to-left override") << QString(QChar(0x202E)) + QStringLiteral("LPAA");
        QTest::newRow("zero-width space") << QStringLiteral("AA") + QChar(0x200B) + QStringLiteral("PL");
        QTest::newRow("65 characters") << QString(65, QLatin1Char('B'));
        QTest::newRow("100,000 characters") << QString(100000, QLatin1Char('A'));
    }

    void unsafeEntriesAreSkipped()
    {
        QFETCH(QString, entry);
        TempHome home;
        const QString longest(64, QLatin1Char('C'));
        // The 64-character entry sits exactly at the limit and must load, so the limit admits 64
        // and refuses 65.
        const QByteArray original = watchlistFile({{"MSFT", "yahoo"}, {entry, "yahoo"}, {longest, "yahoo"}});
        home.writeFile(QDir(home.path()).relativeFilePath(watchlistPath(home)), original);
        MainWindow window;
        QCOMPARE(tableSymbols(window), (QStringList{QStringLiteral("MSFT"), longest}));
        const QString console = window.eventConsole->toPlainText();
        // Only the bad entry counts: MSFT and the 64-character one both load.
        QVERIFY2(console.contains(QStringLiteral("1 watchlist entries skipped")), qPrintable(console));
        QVERIFY(console.size() < 2000);
        window.saveWatchlist();
        // The save drops the skipped entry, which is why the original must already have been kept
        // aside.
        QCOMPARE(fileSymbols(watchlistPath(home)), (QStringList{QStringLiteral("MSFT"), longest}));

        const QString folder = QFileInfo(watchlistPath(home)).absolutePath();
        const QStringList copies =
            QDir(folder).entryList({QStringLiteral("default.json.unreadable-*")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        const QString copy = folder + QLatin1Char('/') + copies.first();
        QCOMPARE(TempHome::readFile(copy), original);
        QVERIFY2(console.contains(copy), qPrintable(console));
    }

    void theSymbolBoxRefusesUnsafeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("right-to-left override") << QString(QChar(0x202E)) + QStringLiteral("LPAA");
        QTest::newRow("escape") << QStringLiteral("\x1b") + QStringLiteral("MSFT");
        QTest::newRow("too long") << QString(5000, QLatin1Char('Z'));
    }

    // A refused symbol adds no row, and the console reports the refusal without quoting the text,
    // so a 5000-character or control-laden input cannot flood it.
    void theSymbolBoxRefusesUnsafeText()
    {
        QFETCH(QString, text);
        TempHome home;
        MainWindow window;
        window.symbolInput->setText(text);
        window.addSymbolFromInput();
        QCOMPARE(tableSymbols(window), kDefaults);
        const QString console = window.eventConsole->toPlainText();
        QVERIFY2(console.contains(QStringLiteral("Symbol refused")), qPrintable(console));
        QVERIFY(!console.contains(text));
    }

    void theLegacyFileIsReadUntilTheNewOneExists()
    {
        TempHome home;
        // Written under the legacy location relative to the home path, not under the config
        // directory that watchlistPath uses.
        home.writeFile(QStringLiteral("app/data/watchlists/default.json"),
                       watchlistFile({{"NVDA", "yahoo"}, {"AAPL", "yahoo"}}));
        {
            MainWindow window;
            QCOMPARE(tableSymbols(window), (QStringList{"NVDA", "AAPL"}));
            window.flushSaves();                          // a save in flight would only show later
            // Nothing has changed yet, so reading from the legacy file must not create the new
            // one.
            QVERIFY(!QFile::exists(watchlistPath(home))); // loading alone writes nothing
            window.moveWatchlistRow(1, 0);
            // The first edit writes the new file; from then on it is the one read, and the legacy
            // file keeps its old order.
            QCOMPARE(fileSymbols(watchlistPath(home)), (QStringList{"AAPL", "NVDA"}));
        }
        MainWindow again;
        QCOMPARE(tableSymbols(again), (QStringList{"AAPL", "NVDA"}));
        QCOMPARE(fileSymbols(home.path() + QStringLiteral("/app/data/watchlists/default.json")),
                 (QStringList{"NVDA", "AAPL"})); // the legacy file is never written
    }

    void aDownloadedWatchlistReplacesTheRows()
    {
        TempHome home;
        MainWindow window;
        // A single default Candle for AAPL; AAPL is in both the old and new lists, so its candles
        // must survive the replacement.
        window.candlesBySymbol[QStringLiteral("AAPL")] = {Candle{}};
        QuoteRequestLog asked(window);
        window.applyWatchlistJson(
            QJsonDocument::fromJson(watchlistFile({{"btcusdt", "binance"}, {"aapl", ""}})).object());
        QCOMPARE(tableSymbols(window), (QStringList{"BTCUSDT", "AAPL"}));
        QCOMPARE(fileSymbols(watchlistPath(home)), (QStringList{"BTCUSDT", "AAPL"}));
        QCOMPARE(window.candlesBySymbol.value(QStringLiteral("AAPL")).size(), 1); // candles are kept
        QCOMPARE(asked.count(QStringLiteral("AAPL")), 1);                         // and a full refresh runs

        // An empty symbols array falls back to the defaults, as an empty file does on start-up,
        // and they are saved.
        window.applyWatchlistJson(QJsonObject{{"symbols", QJsonArray()}});
        QCOMPARE(tableSymbols(window), kDefaults);
        QCOMPARE(fileSymbols(watchlistPath(home)), kDefaults);
    }

    void theSyncPayloadIsTheFileObject()
    {
        TempHome home;
        MainWindow window;
        // After first start, the object built for sync equals the saved file, so both share one
        // layout.
        QCOMPARE(window.buildWatchlistJson(), readJson(watchlistPath(home)));
    }
};

MVX_TEST_MAIN(TestMainWindowWatchlist)
#include "test_main_window_watchlist.moc"
