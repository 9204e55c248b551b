/*
 * Tests how MainWindow builds its symbol universe, the list of tickers the symbol input completes,
 * from four sources: a built-in list, list files beside the program, live search replies, and an
 * exchange pair list. It also tests how the completer shows that universe. Each test makes a
 * TempHome and usually a LoopbackServices server with a canned reply per path, then constructs
 * MainWindow, because construction loads the lists and may send the first requests. The helpers
 * walk the completer row by row, build JSON bodies for the search and pair-list endpoints, and
 * count the window's replies that are still running. The failure cases check that the universe
 * stays as it was and that hanging requests end at the quote transfer limit.
 */
#include "shell/main_window.h"
#include "tests/providers/quote_road_fixture.h"
#include "tests/support/loopback_services.h"
#include "tests/support/recorded_replies.h"
#include "tests/support/test_main.h"
#include "watchlist/builtin_universe.h"

#include <QCompleter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QStringListModel>
#include <QUrlQuery>

namespace {
// The loopback server keys its canned replies and recorded requests by these paths. The query
// string is recorded apart, as request.query.
const QString kSearchPath = QStringLiteral("/v1/finance/search");
const QString kExchangePath = QStringLiteral("/api/v3/exchangeInfo");

// Returns every entry the completer offers for `typed`, in model order. With MatchContains the
// text may match anywhere in an entry.
QStringList completions(MainWindow &window, const QString &typed)
{
    QCompleter *completer = window.symbolInput->completer();
    completer->setCompletionPrefix(typed);
    QStringList out;
    // setCurrentRow returns false once the row is past the last match, which ends the loop. When
    // nothing matches, row 0 already fails and the list stays empty.
    for (bool more = completer->setCurrentRow(0); more;
         more = completer->setCurrentRow(completer->currentRow() + 1))
        out << completer->currentCompletion();
    return out;
}

// Builds a pair-list body with `pairs` TRADING entries quoted in USDT. The first is BTCUSDT and
// the rest are COIN1USDT, COIN2USDT and so on. For example, pairs = 3 gives BTCUSDT, COIN1USDT and
// COIN2USDT.
QByteArray exchangeList(int pairs)
{
    QJsonArray symbols;
    for (int i = 0; i < pairs; ++i) {
        const QString base = i == 0 ? QStringLiteral("BTC") : QStringLiteral("COIN%1").arg(i);
        symbols.append(QJsonObject{
            {"symbol", base + "USDT"}, {"status", "TRADING"}, {"baseAsset", base}, {"quoteAsset", "USDT"}});
    }
    return QJsonDocument(QJsonObject{{"symbols", symbols}}).toJson();
}

// Every quote gets the same quoteType. An empty list gives {"quotes":[]}, a valid reply with no
// results.
QByteArray searchReply(const QStringList &symbols, const QString &type = QStringLiteral("EQUITY"))
{
    QJsonArray quotes;
    for (const QString &symbol : symbols)
        quotes.append(QJsonObject{{"symbol", symbol}, {"quoteType", type}});
    return QJsonDocument(QJsonObject{{"quotes", quotes}}).toJson();
}

bool consoleHas(const MainWindow &window, const QString &text)
{
    // Substring match over the whole console text, so the check still passes if other lines are
    // logged around it.
    return window.eventConsole->toPlainText().contains(text);
}

// The window's replies to `path` still running. Only that path's: the first row's quote and chart,
// asked for at construction, may still be running on a loaded machine.
int unfinishedReplies(MainWindow &window, const QString &path)
{
    // Only replies still parented to the manager are counted; of those, a reply counts only while
    // unfinished and only if its URL path equals `path`.
    const auto replies = window.networkManager.findChildren<QNetworkReply *>();
    return int(std::count_if(replies.cbegin(), replies.cend(), [&path](const QNetworkReply *reply) {
        return !reply->isFinished() && reply->url().path() == path;
    }));
}
} // namespace

class TestMainWindowUniverse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutDirectoriesTheUniverseIsTheBuiltInList()
    {
        TempHome home;
        MainWindow window;
        QStringList expected = builtinSymbolUniverse();
        // The universe is kept sorted case-insensitively, so the expected list is sorted the same
        // way before the full comparison.
        std::sort(expected.begin(), expected.end(),
                  [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        // 295 is the size of the built-in list. Later tests count new symbols on top of it.
        QCOMPARE(window.symbolUniverse.size(), 295);
        QCOMPARE(window.symbolUniverse, expected);
        QCOMPARE(window.completerModel->stringList().size(), 295);
        // Completer entries are display labels, the symbol followed by two spaces and a bracketed
        // market, not bare symbols.
        QVERIFY(window.completerModel->stringList().contains(QStringLiteral("USD/BRL  (Forex)")));
        QCOMPARE(window.b3BaseSymbols.size(), 122);
        // Contains-matching and case-insensitivity are what let lowercase "petr" or "brl" find
        // entries.
        QCOMPARE(window.symbolInput->completer()->filterMode(), Qt::MatchContains);
        QCOMPARE(window.symbolInput->completer()->caseSensitivity(), Qt::CaseInsensitive);
    }

    void typingPetrOffersBothTickers()
    {
        TempHome home;
        MainWindow window;
        const QStringList offered = completions(window, QStringLiteral("petr"));
        // Exactly two entries match, and they come back in the model's sorted order.
        QCOMPARE(offered, (QStringList{"PETR3.SA  (B3)", "PETR4.SA  (B3)"}));
        // "contains": the typed text may stand anywhere in the entry.
        QVERIFY(completions(window, QStringLiteral("brl")).contains(QStringLiteral("USD/BRL  (Forex)")));
    }

    // Lists are taken beside the program only: a folder the terminal is started from must not plant
    // symbols or sectors.
    void universeFilesAndSectorsBesideTheProgram_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("read");
        QTest::newRow("program directory") << "app" << true;
        // The same files are planted in both folders; only the program-directory row expects them
        // to be read.
        QTest::newRow("working directory") << "work" << false;
    }

    void universeFilesAndSectorsBesideTheProgram()
    {
        QFETCH(QString, folder);
        QFETCH(bool, read);
        TempHome home;
        // The comment line, the "Symbol" header and the blank line are skipped. Symbols are
        // upper-cased and text after ';' is dropped. VALE3.SA merges with its existing entry
        // instead of being added again.
        home.writeFile(folder + QStringLiteral("/data/universe/extra.txt"),
                       "# local list\nSymbol\n^bvsp\nvale3.sa;Vale\nabev3.sa\nxpto11.sa\n\n");
        // The header row is skipped, " Energy " is trimmed to "Energy" and the third column is
        // ignored. NEWCO3.SA is in no list file, yet it still joins the universe.
        home.writeFile(folder + QStringLiteral("/data/universe/classification.csv"),
                       "symbol,sector\npetr4.sa, Energy ,x\nNEWCO3.SA,Utilities\n");
        MainWindow window;
        // When nothing is read, the universe stays at the built-in 295 and no sectors are known.
        if (!read) {
            QCOMPARE(window.symbolUniverse.size(), 295);
            QVERIFY(!window.b3BaseSymbols.contains(QStringLiteral("XPTO11")));
            QVERIFY(window.sectorBySymbol.isEmpty());
            return;
        }
        QCOMPARE(window.symbolUniverse.first(), QStringLiteral("^BVSP"));
        // Worked count: ^BVSP, XPTO11.SA and NEWCO3.SA are new, while VALE3.SA and ABEV3.SA add
        // nothing, so 295 + 3 = 298.
        QCOMPARE(window.symbolUniverse.size(), 295 + 3); // ^BVSP, XPTO11.SA and NEWCO3.SA are new
        QCOMPARE(window.symbolUniverse.count(QStringLiteral("VALE3.SA")), 1);
        QVERIFY(window.symbolUniverse.contains(QStringLiteral("NEWCO3.SA")));
        QVERIFY(window.b3BaseSymbols.contains(QStringLiteral("XPTO11")));
        // XPTO11 is now a known B3 base, so a bare lower-case entry is normalized by upper-casing
        // it and appending ".SA".
        QCOMPARE(window.normalizeSymbol(QStringLiteral("xpto11")), QStringLiteral("XPTO11.SA"));
        QCOMPARE(window.sectorBySymbol.value(QStringLiteral("PETR4.SA")), QStringLiteral("Energy"));
        QCOMPARE(window.sectorBySymbol.value(QStringLiteral("NEWCO3.SA")), QStringLiteral("Utilities"));
    }

    void universeFileLinesKeepTheWatchlistRule()
    {
        TempHome home;
        // Four lines: one with an invisible direction-control character, one with a zero-width
        // character, one of 65 X's, and GOODCO. Only GOODCO passes, giving 295 + 1.
        home.writeFile(
            QStringLiteral("app/data/universe/planted.txt"),
            QString::fromUtf8("\u202eLPAA\nTS\u200bLA\n%1\nGOODCO\n").arg(QString(65, 'X')).toUtf8());
        MainWindow window;
        QCOMPARE(window.symbolUniverse.size(), 295 + 1);
        QVERIFY(window.symbolUniverse.contains(QStringLiteral("GOODCO")));
    }

    void pausedTypingSendsOneSearchForTheLastText()
    {
        TempHome home;
        LoopbackServices services;
        // A hanging reply keeps the search open, so a second search could not hide behind a
        // finished one.
        services.server().setReply(kSearchPath, FakeReply::hanging());
        MainWindow window;
        // Clearing drops whatever construction sent, so the counts below cover only the edits made
        // here.
        services.server().clearRequests();
        window.onSymbolSearchEdited(QStringLiteral("ab"));
        // The second edit arrives before the pause ends. Only its text, trimmed to "abcd3", is
        // searched.
        window.onSymbolSearchEdited(QStringLiteral(" abcd3 "));
        QTRY_COMPARE(services.server().requestsFor(kSearchPath).size(), 1);
        const RecordedRequest request = services.server().requestsFor(kSearchPath).first();
        // The exact query: the trimmed text, 20 quotes and no news.
        QCOMPARE(request.query, QStringLiteral("q=abcd3&quotesCount=20&newsCount=0"));
        QCOMPARE(request.header("User-Agent"), QByteArray("MURVEX_TERMINAL/0.1 Qt"));
        // The guess is offered at once, before any reply.
        QVERIFY(window.completerModel->stringList().contains(QStringLiteral("ABCD3.SA  (B3)")));
        // The extra wait shows that no second search follows the first.
        QTest::qWait(450);
        QCOMPARE(services.server().requestsFor(kSearchPath).size(), 1);
    }

    void shortOrUnguessableTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("requests");
        // After trimming, both of the first two rows are one character long and send nothing. The
        // other rows are long enough to search, but none can be guessed as a B3 ticker.
        QTest::newRow("one character") << "a" << 0;
        QTest::newRow("blanks around one") << "  a  " << 0;
        QTest::newRow("no final digit") << "abcd" << 1;
        QTest::newRow("has a dot") << "abc3.sa" << 1;
        QTest::newRow("guess with an override") << QString::fromUtf8("ab\u202ec3") << 1;
    }

    void shortOrUnguessableTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, requests);
        TempHome home;
        LoopbackServices services;
        services.server().setReply(kSearchPath, FakeReply::json(searchReply({})));
        MainWindow window;
        services.server().clearRequests();
        window.requestSymbolSearch(text);
        if (requests)
            QTRY_COMPARE(services.server().requestsFor(kSearchPath).size(), requests);
        else
            QTest::qWait(100);
        QCOMPARE(services.server().requestsFor(kSearchPath).size(), requests);
        // The reply is empty, so the universe keeps its 295 built-in entries in every row.
        QCOMPARE(window.symbolUniverse.size(), 295);
    }

    void searchResultsAreMergedByType()
    {
        TempHome home;
        LoopbackServices services;
        // ETF is kept, while the mutual fund and the future are dropped. "aapl" is upper-cased and
        // merges with the existing AAPL. The two look-alike symbols fail the same rule that
        // list-file lines must keep.
        QJsonArray quotes = {
            QJsonObject{{"symbol", "NEWETF"}, {"quoteType", "ETF"}},
            QJsonObject{{"symbol", "FUND1"}, {"quoteType", "MUTUALFUND"}},
            QJsonObject{{"symbol", "ESM25.CME"}, {"quoteType", "FUTURE"}},
            QJsonObject{{"symbol", "aapl"}, {"quoteType", "EQUITY"}},
            QJsonObject{{"symbol", QString::fromUtf8("\u202eLPAA")}, {"quoteType", "EQUITY"}},
            QJsonObject{{"symbol", QString::fromUtf8("TS\u200bLA")}, {"quoteType", "EQUITY"}}};
        services.server().setReply(kSearchPath,
                                   FakeReply::json(QJsonDocument(QJsonObject{{"quotes", quotes}}).toJson()));
        MainWindow window;
        window.requestSymbolSearch(QStringLiteral("new"));
        QTRY_VERIFY(window.symbolUniverse.contains(QStringLiteral("NEWETF")));
        QVERIFY(!window.symbolUniverse.contains(QStringLiteral("FUND1")));
        QVERIFY(!window.symbolUniverse.contains(QStringLiteral("ESM25.CME")));
        QCOMPARE(window.symbolUniverse.count(QStringLiteral("AAPL")), 1);
        // Search results in the universe are labelled "(US)" in the completer.
        QVERIFY(window.completerModel->stringList().contains(QStringLiteral("NEWETF  (US)")));
        // Look-alikes of AAPL and TSLA are not offered: only NEWETF was new.
        QCOMPARE(window.symbolUniverse.size(), 295 + 1);
        QCOMPARE(window.completerModel->stringList().size(), 295 + 1);
    }

    void recordedSearchReplyReachesTheCompleter()
    {
        // The recorded reply file lives outside the tests, so the test is skipped where it is
        // absent.
        if (realDataDirectory().isEmpty())
            QSKIP("recorded replies are not available");
        TempHome home;
        LoopbackServices services;
        services.server().setReply(kSearchPath,
                                   recordedReply(QStringLiteral("yahoo/search_v1_q_apple_raw.json")));
        MainWindow window;
        const int before = window.symbolUniverse.size();
        window.onSymbolSearchEdited(QStringLiteral("apple"));
        QTRY_VERIFY(window.symbolUniverse.size() > before);
        // However many symbols the reply adds, the completer model and the universe stay
        // one-to-one.
        QVERIFY(window.completerModel->stringList().size() == window.symbolUniverse.size());
    }

    // The search shares its host with the Yahoo quotes: searches typed against a search that hangs must
    // not hold every connection to it.
    void aHangingSearchDoesNotDelayAQuote()
    {
        QuoteRoad road;
        road.server.setReply(kSearchPath, FakeReply::hanging());
        road.server.setReply(RoadPath::yahoo(QStringLiteral("AAPL")),
                             FakeReply::json(RoadReply::yahoo(187.5)));
        road.addRow(QStringLiteral("AAPL"));
        for (const char *typed : {"ap", "app", "appl", "apple", "apple i", "apple in", "apple inc", "aapl"})
            road.w().requestSymbolSearch(QString::fromLatin1(typed));
        // Waiting for at least one search to reach the server makes sure the searches are already
        // open when the quote is asked for.
        QTRY_VERIFY(!road.server.requestsFor(kSearchPath).isEmpty());
        road.w().requestQuote(QStringLiteral("AAPL"));
        QTRY_COMPARE(road.server.requestsFor(RoadPath::yahoo(QStringLiteral("AAPL"))).size(), 1);
        // The row's source and status show that the quote reply was applied, even though searches
        // to the same host were still hanging.
        QTRY_COMPARE(road.source(QStringLiteral("AAPL")), QStringLiteral("Yahoo Public"));
        QCOMPARE(road.status(QStringLiteral("AAPL")), QStringLiteral("free/delayed"));
    }

    void aNewerSearchEndsTheOlderOne()
    {
        TempHome home;
        LoopbackServices services;
        services.server().setReply(kSearchPath, FakeReply::hanging());
        MainWindow window;
        window.marketDataStarted = true; // only the searches below reach the server
        window.requestSymbolSearch(QStringLiteral("first"));
        // The first search must be held open before the second starts; otherwise "ends the older
        // one" would test nothing.
        QTRY_COMPARE(services.server().openHeldConnections(), 1);
        window.requestSymbolSearch(QStringLiteral("second"));
        QTRY_COMPARE(services.server().requestsFor(kSearchPath).size(), 2);
        // Both reached the server, but only one reply is still running, so the window ended the
        // first.
        QCOMPARE(unfinishedReplies(window, kSearchPath), 1);
        // The server sees the first connection close, leaving only the second held.
        QTRY_COMPARE(services.server().openHeldConnections(), 1);
        QVERIFY(
            services.server().requestsFor(kSearchPath).last().query.startsWith(QLatin1String("q=second")));
    }

    // Neither request waits forever on a host that never answers: each ends at the quotes' limit and
    // gives its connection back, changing nothing.
    void hangingSearchAndPairListEndAtTheTransferLimit_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("symbol search") << kSearchPath;
        QTest::newRow("pair list") << kExchangePath;
    }

    void hangingSearchAndPairListEndAtTheTransferLimit()
    {
        QFETCH(QString, path);
        TempHome home;
        LoopbackServices services;
        services.server().setReply(path, FakeReply::hanging());
        MainWindow window;
        window.marketDataStarted = true;
        // Lowering the limit to 200 ms lets the test see the timeout quickly.
        window.quoteTransferLimitMs = 200;
        const QStringList universe = window.symbolUniverse;
        if (path == kSearchPath)
            window.requestSymbolSearch(QStringLiteral("zz"));
        else
            window.requestCryptoUniverse();
        QTRY_COMPARE(services.server().requestsFor(path).size(), 1);
        // The reply finishes at the limit and its connection is given back. Both are checked
        // before the universe is compared.
        QTRY_COMPARE(unfinishedReplies(window, path), 0);
        QTRY_COMPARE(services.server().openHeldConnections(), 0);
        QCOMPARE(window.symbolUniverse, universe);
        // A pair list that timed out must not be logged as loaded.
        QVERIFY(!consoleHas(window, QStringLiteral("Crypto universe loaded")));
    }

    void failedSearchesChangeNothing()
    {
        TempHome home;
        LoopbackServices services;
        // The body is valid, but status 500 means it must be ignored.
        services.server().setReply(kSearchPath, FakeReply::json(searchReply({"ZZZZ"}), 500));
        MainWindow window;
        window.requestSymbolSearch(QStringLiteral("zz"));
        QTRY_COMPARE(services.server().requestsFor(kSearchPath).size(), 1);
        // The wait gives a late merge time to show up before the check.
        QTest::qWait(100);
        QVERIFY(!window.symbolUniverse.contains(QStringLiteral("ZZZZ")));
    }

    void exchangeListLoadsPairsAndBases()
    {
        TempHome home;
        LoopbackServices services;
        services.server().setReply(kExchangePath, FakeReply::json(exchangeList(400)));
        MainWindow window;
        QTRY_VERIFY(consoleHas(window, QStringLiteral("Crypto universe loaded: 400 Binance USDT pairs")));
        QCOMPARE(window.symbolUniverse.count(QStringLiteral("BTCUSDT")), 1);
        // 400 pairs add 399 symbols because one pair adds nothing new, and BTCUSDT still appears
        // only once. All 400 bases are recorded.
        QCOMPARE(window.symbolUniverse.size(), 295 + 399);
        QCOMPARE(window.cryptoBaseAssets.size(), 400);
        QCOMPARE(window.completerModel->stringList().count(QStringLiteral("BTCUSDT  (Crypto)")), 1);
        QVERIFY(
            completions(window, QStringLiteral("coin399")).contains(QStringLiteral("COIN399USDT  (Crypto)")));
        // COIN7 is a known crypto base, so the bare text is normalized by appending "USDT".
        QCOMPARE(window.normalizeSymbol(QStringLiteral("coin7")), QStringLiteral("COIN7USDT"));
    }

    void badExchangeListsKeepTheGoodOne_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("logged"); // empty: nothing is logged
        // An empty array, a JSON array instead of an object, and a body that is not JSON all count
        // as zero pairs. They log "0 pairs" yet keep the earlier list. An HTTP error logs nothing
        // at all.
        QTest::newRow("no pairs") << QByteArray("{\"symbols\":[]}") << 200
                                  << "Crypto universe loaded: 0 Binance USDT pairs";
        QTest::newRow("not an object")
            << QByteArray("[1,2]") << 200 << "Crypto universe loaded: 0 Binance USDT pairs";
        QTest::newRow("garbage") << QByteArray("\x00\xff<html>") << 200
                                 << "Crypto universe loaded: 0 Binance USDT pairs";
        QTest::newRow("http error") << exchangeList(3) << 503 << QString();
    }

    void badExchangeListsKeepTheGoodOne()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, logged);
        TempHome home;
        LoopbackServices services;
        services.server().setReply(kExchangePath, FakeReply::json(exchangeList(5)));
        MainWindow window;
        // A good five-pair list is loaded at construction, and it is what every later bad reply
        // must leave in place.
        QTRY_VERIFY(consoleHas(window, QStringLiteral("Crypto universe loaded: 5 Binance USDT pairs")));
        const QStringList bases = window.cryptoBaseAssets;
        const QStringList universe = window.symbolUniverse;
        // Clearing the console makes the later checks see only lines from the new request.
        window.eventConsole->clear();
        services.server().setReply(kExchangePath, FakeReply::json(body, status));
        // The requests from construction are dropped, so exactly one new request is awaited below.
        services.server().clearRequests();
        window.requestCryptoUniverse();
        QTRY_COMPARE(services.server().requestsFor(kExchangePath).size(), 1);
        if (logged.isEmpty())
            QTest::qWait(150);
        else
            QTRY_VERIFY(consoleHas(window, logged));
        // Even when zero pairs are logged, the bases and the universe keep the earlier five-pair
        // values.
        QCOMPARE(window.cryptoBaseAssets, bases);
        QCOMPARE(window.symbolUniverse, universe);
        if (logged.isEmpty())
            QVERIFY(!consoleHas(window, QStringLiteral("Crypto universe loaded")));
    }

    void portugueseLogLine()
    {
        TempHome home;
        LoopbackServices services;
        services.server().setReply(kExchangePath, FakeReply::json(exchangeList(2)));
        MainWindow window;
        // After the language switch, the load line is logged in Portuguese, with the same pair
        // count of 2.
        window.setLanguage(QStringLiteral("pt_BR"));
        window.requestCryptoUniverse();
        QTRY_VERIFY(consoleHas(window, QStringLiteral("Universo crypto carregado: 2 pares USDT Binance")));
    }
};

MVX_TEST_MAIN(TestMainWindowUniverse)
#include "test_main_window_universe.moc"
