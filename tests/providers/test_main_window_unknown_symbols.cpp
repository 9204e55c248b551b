#include "providers/request_budget.h"
#include "tests/providers/quote_road_fixture.h"
#include "tests/streams/stream_window_fixture.h"
#include "tests/support/fake_websocket_server.h"
#include "tests/support/painted_texts.h"
#include "tests/support/test_main.h"

#include "chart/price_chart.h"
#include "shell/formats.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QWebSocket>

// A symbol the venue does not know, as the user meets it: Yahoo's 404 for a stock and Binance's -1121
// for a coin, from the loopback server, with the window's request clock set by hand. The row says the
// venue does not know the symbol (in both languages), its Source names nothing, the chart says there is
// no data, the console says it once, and the beat asks again only as the back-off allows.
namespace {
const QByteArray kYahooUnknown = R"({"chart":{"result":null,"error":{"code":"Not Found",)"
                                 R"("description":"No data found, symbol may be delisted"}}})";
const QByteArray kBinanceUnknown = R"({"code":-1121,"msg":"Invalid symbol."})";
const QByteArray kBrapiUnknown = R"({"error":true,"message":"Não encontramos a ação ZZZZ3"})";
constexpr qint64 kBeatMs = 15000;

// iTick's depth for AAPL, `levels` a side.
QByteArray itickDepth(int levels)
{
    QByteArray bids;
    QByteArray asks;
    for (int i = 0; i < levels; ++i) {
        const QByteArray comma = i ? "," : "";
        bids += comma + "{\"po\":" + QByteArray::number(i + 1) +
                ",\"p\":" + QByteArray::number(187.24 - 0.01 * i) + ",\"v\":100}";
        asks += comma + "{\"po\":" + QByteArray::number(i + 1) +
                ",\"p\":" + QByteArray::number(187.25 + 0.01 * i) + ",\"v\":100}";
    }
    return "{\"type\":\"depth\",\"data\":{\"s\":\"AAPL\",\"b\":[" + bids + "],\"a\":[" + asks + "]}}";
}

const QByteArray kItickQuote =
    R"({"type":"quote","data":{"s":"AAPL","ld":187.25,"o":186.1,"h":188,"l":185.9,)"
    R"("t":1718890000000,"v":1200,"tu":224700}})";

int stockHandshakes(const FakeWebSocketServer &streams)
{
    int count = 0;
    for (const auto &handshake : streams.handshakes())
        count += handshake.path == QLatin1String("/stock") ? 1 : 0;
    return count;
}

int linesWith(const QString &console, const QString &text)
{
    return int(console.split(QLatin1Char('\n')).filter(text).size());
}

// The window is never shown: the chart gets a size of its own to paint in.
QStringList chartTexts(MainWindow &w)
{
    w.priceChart->resize(640, 400);
    return PaintedTexts::of(*w.priceChart);
}

// The Source the quote snapshot beside the selected row names in each of its rows, but the Depth row's,
// which names what the depth takes, not where a value came from.
QStringList snapshotSources(const MainWindow &w)
{
    QStringList out;
    for (const QTableWidget *table : {w.askTable, w.bidTable}) {
        for (int row = 0; row < table->rowCount(); ++row) {
            const QTableWidgetItem *item = table->item(row, 2);
            out << (item ? item->text() : QStringLiteral("<none>"));
        }
    }
    if (!out.isEmpty())
        out.removeLast();
    return out;
}

// The Status row of the snapshot's STATS table.
QString snapshotStatus(const MainWindow &w)
{
    const QTableWidgetItem *item = w.bidTable->item(2, 1);
    return item ? item->text() : QStringLiteral("<none>");
}

// A B3 symbol that does not exist, typed by the user into a window whose request clock the test drives.
// brapi answers as the test says; Yahoo says it does not know the symbol.
struct TypedB3Symbol
{
    explicit TypedB3Symbol(const FakeReply &brapiReply)
    {
        road.w().requestClock = [this]() { return now; };
        // What the start-up's requests spent was on the platform's clock: the budget starts afresh on
        // the test's, whatever the machine's uptime.
        road.w().requestBudget = RequestBudget();
        road.server.setReply(brapiPath, brapiReply);
        road.server.setReply(yahooPath, FakeReply::json(kYahooUnknown, 404));
    }

    void type()
    {
        QTest::keyClicks(road.w().symbolInput, QStringLiteral("zzzz3.sa"));
        QTest::keyClick(road.w().symbolInput, Qt::Key_Return);
    }

    // What the poll's beats, every 15 s after the first walk up to `lastSecond`, asked of each host
    // (the seconds, 0 being the first walk) and the row's status after each.
    struct Beats
    {
        QList<qint64> brapi = {0};
        QList<qint64> yahoo = {0};
        QHash<qint64, QString> status;
    };
    void beat(qint64 lastSecond, Beats &beats)
    {
        MainWindow &w = road.w();
        const qint64 start = now;
        for (now = start + kBeatMs; now <= start + lastSecond * 1000; now += kBeatMs) {
            const qsizetype brapiBefore = road.server.requestsFor(brapiPath).size();
            const qsizetype yahooBefore = road.server.requestsFor(yahooPath).size();
            w.onQuotePollTimer();
            QTRY_VERIFY(w.quoteCascades.isEmpty() && road.unfinishedRequests() == 0);
            const qint64 second = (now - start) / 1000;
            if (road.server.requestsFor(brapiPath).size() > brapiBefore)
                beats.brapi << second;
            if (road.server.requestsFor(yahooPath).size() > yahooBefore)
                beats.yahoo << second;
            beats.status.insert(second, road.status(symbol));
        }
    }

    qint64 now = 6000000; // outlives the window, whose clock reads it
    const QString symbol = QStringLiteral("ZZZZ3.SA");
    const QString brapiPath = RoadPath::brapi(QStringLiteral("ZZZZ3"));
    const QString yahooPath = RoadPath::yahoo(symbol);
    QuoteRoad road;
};
} // namespace

class TestMainWindowUnknownSymbols : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Yahoo answers MSFT with its 404 every time. The first refusal fails the row as any failure does;
    // the second, 30 s later, makes it unknown; from then on the beat asks only after 60, 120, 240,
    // 480 and then every 900 s, while AAPL beside it is asked at every beat.
    void aStockYahooDoesNotKnow()
    {
        QuoteRoad road;
        MainWindow &w = road.w();
        qint64 now = 5000000;
        w.requestClock = [&now]() { return now; };
        // What the start-up's requests spent was on the platform's clock: the budget starts afresh on
        // the test's, whatever the machine's uptime.
        w.requestBudget = RequestBudget();
        road.server.setReply(RoadPath::yahoo("MSFT"), FakeReply::json(kYahooUnknown, 404));
        road.server.setReply(RoadPath::yahoo("AAPL"), FakeReply::json(RoadReply::yahoo(10)));
        road.addRow("AAPL");
        road.addRow("MSFT");
        const qint64 start = now;

        w.requestQuote("MSFT");
        QTRY_COMPARE(road.status("MSFT"), QStringLiteral("all providers failed"));
        QCOMPARE(road.source("MSFT"), QString());

        QList<qint64> asked = {0};
        int aaplAsks = 0;
        int beats = 0;
        for (now = start + kBeatMs; now <= start + 2000 * 1000; now += kBeatMs) {
            const qsizetype before = road.server.requestsFor(RoadPath::yahoo("MSFT")).size();
            const qsizetype aaplBefore = road.server.requestsFor(RoadPath::yahoo("AAPL")).size();
            w.onQuotePollTimer();
            ++beats;
            QTRY_VERIFY(w.quoteCascades.isEmpty() && road.unfinishedRequests() == 0);
            if (road.server.requestsFor(RoadPath::yahoo("MSFT")).size() > before)
                asked << (now - start) / 1000;
            aaplAsks += road.server.requestsFor(RoadPath::yahoo("AAPL")).size() > aaplBefore ? 1 : 0;
            if (now - start == 30000) {
                QCOMPARE(road.status("MSFT"), QStringLiteral("unknown symbol"));
                QCOMPARE(road.source("MSFT"), QString());
            }
        }
        QCOMPARE(asked, (QList<qint64>{0, 30, 90, 210, 450, 930, 1830}));
        QCOMPARE(aaplAsks, beats);
        QCOMPARE(road.status("MSFT"), QStringLiteral("unknown symbol"));
        QCOMPARE(road.source("MSFT"), QString());

        const QString console = road.console();
        QCOMPARE(linesWith(console, "All quote providers failed for MSFT"), 1);
        QCOMPARE(linesWith(console, "Yahoo does not know MSFT (No data found, symbol may be delisted); "
                                    "asking again in 60 s"),
                 1);
        QCOMPARE(linesWith(console, "MSFT"), 2);

        // Selected, the chart says the symbol has no data; its history request is refused as well, and
        // says nothing more.
        road.server.setReply(RoadPath::yahoo("MSFT"), FakeReply::json(kYahooUnknown, 404));
        w.quoteTable->selectRow(w.findSymbolRow("MSFT"));
        QTRY_VERIFY(w.quoteCascades.isEmpty() && road.unfinishedRequests() == 0);
        QVERIFY2(chartTexts(w).contains(QStringLiteral("No data for MSFT")),
                 qPrintable(chartTexts(w).join('|')));
        QVERIFY(!chartTexts(w).contains(QStringLiteral("Waiting for market data")));
        QCOMPARE(linesWith(road.console(), "All quote providers failed for MSFT"), 1);
        QCOMPARE(linesWith(road.console(), "does not know MSFT"), 1);

        w.setLanguage(QStringLiteral("pt_BR"));
        QCOMPARE(road.status("MSFT"), QString::fromUtf8("símbolo desconhecido"));
        QVERIFY(chartTexts(w).contains(QStringLiteral("Sem dados para MSFT")));
        w.setLanguage(QStringLiteral("en"));
        QCOMPARE(road.status("MSFT"), QStringLiteral("unknown symbol"));

        // The symbol is listed after all: its next ask brings a price, and everything is as for any row.
        road.server.setReply(RoadPath::yahoo("MSFT"), FakeReply::json(RoadReply::yahoo(321)));
        now += kUnknownSymbolLongestRetryMs;
        w.onQuotePollTimer();
        QTRY_COMPARE(road.status("MSFT"), QStringLiteral("free/delayed"));
        QVERIFY(!road.source("MSFT").isEmpty());
        QVERIFY(!w.unknownSymbols.isRefused("MSFT"));
        QTRY_VERIFY(!chartTexts(w).contains(QStringLiteral("No data for MSFT")));
    }

    void aSymbolAKeyedProviderDoesNotKnow_data()
    {
        QTest::addColumn<QString>("keyName");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body"); // the keyed provider's answer, HTTP 200
        QTest::addColumn<bool>("verdict");
        QTest::newRow("finnhub zeros without a time")
            << "finnhub_api_key" << RoadPath::finnhub
            << QByteArray(R"({"c":0,"d":null,"dp":null,"h":0,"l":0,"o":0,"pc":0,"t":0})") << true;
        QTest::newRow("fmp empty list")
            << "financial_modeling_prep_api_key" << RoadPath::fmp("ZZZZQ") << QByteArray("[]") << true;
        QTest::newRow("alpha vantage empty Global Quote")
            << "alpha_vantage_api_key" << RoadPath::alpha << QByteArray(R"({"Global Quote": {}})") << true;
        QTest::newRow("twelve data symbol not found")
            << "twelvedata_api_key" << RoadPath::twelve
            << QByteArray("{\"code\":404,\"message\":\"**symbol** not found: ZZZZQ. Please specify it"
                          " correctly according to API Documentation.\",\"status\":\"error\"}")
            << true;
        QTest::newRow("finnhub zeros with a real time: no verdict")
            << "finnhub_api_key" << RoadPath::finnhub
            << QByteArray(R"({"c":0,"d":null,"dp":null,"h":0,"l":0,"o":0,"pc":0,"t":1718890000})") << false;
        QTest::newRow("twelve data key refused: no verdict")
            << "twelvedata_api_key" << RoadPath::twelve
            << QByteArray("{\"code\":401,\"message\":\"**apikey** parameter is incorrect or not specified.\","
                          "\"status\":\"error\"}")
            << false;
    }

    // With a key, a symbol neither the keyed provider nor Yahoo knows: the keyed provider's own word
    // counts as Yahoo's 404 does. The row reads "unknown symbol" from the second walk on, the console
    // says so once, and both hosts are asked less and less often. A near miss (a limit, a key refused,
    // a symbol known but not traded) is no word: both are asked at every beat and the row fails.
    void aSymbolAKeyedProviderDoesNotKnow()
    {
        QFETCH(QString, keyName);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(bool, verdict);
        QuoteRoad road;
        MainWindow &w = road.w();
        qint64 now = 9000000;
        w.requestClock = [&now]() { return now; };
        // What the start-up's requests spent was on the platform's clock: the budget starts afresh on
        // the test's, whatever the machine's uptime.
        w.requestBudget = RequestBudget();
        w.setApiKey(keyName, QStringLiteral("key-0001"));
        road.server.setReply(path, FakeReply::json(body));
        road.server.setReply(RoadPath::yahoo("ZZZZQ"), FakeReply::json(kYahooUnknown, 404));
        road.addRow("ZZZZQ");

        const qint64 start = now;
        QList<qint64> keyedAsked;
        QList<qint64> yahooAsked;
        QList<qint64> beats;
        for (; now <= start + 500 * 1000; now += kBeatMs) {
            // The keyed providers' own spacing runs on the wall clock, which barely moves here: only
            // the back-off may hold a request back.
            w.providerLastRequestMs.clear();
            w.alphaVantageLastCallMs = 0;
            const qsizetype keyedBefore = road.server.requestsFor(path).size();
            const qsizetype yahooBefore = road.server.requestsFor(RoadPath::yahoo("ZZZZQ")).size();
            w.onQuotePollTimer();
            QTRY_VERIFY(w.quoteCascades.isEmpty() && road.unfinishedRequests() == 0);
            const qint64 second = (now - start) / 1000;
            beats << second;
            if (road.server.requestsFor(path).size() > keyedBefore)
                keyedAsked << second;
            if (road.server.requestsFor(RoadPath::yahoo("ZZZZQ")).size() > yahooBefore)
                yahooAsked << second;
            if (verdict && second == 30)
                QCOMPARE(road.status("ZZZZQ"), QStringLiteral("unknown symbol"));
        }

        const QString console = road.console();
        QVERIFY(!console.contains(QStringLiteral("key-0001")));
        if (!verdict) {
            QCOMPARE(keyedAsked, beats);
            QCOMPARE(yahooAsked, beats);
            QCOMPARE(road.status("ZZZZQ"), QStringLiteral("all providers failed"));
            QVERIFY(!w.unknownSymbols.isRefused("ZZZZQ"));
            QCOMPARE(linesWith(console, "does not know ZZZZQ"), 0);
            return;
        }
        const QList<qint64> backOff = {0, 30, 90, 210, 450};
        QCOMPARE(keyedAsked, backOff);
        QCOMPARE(yahooAsked, backOff);
        QCOMPARE(road.status("ZZZZQ"), QStringLiteral("unknown symbol"));
        QCOMPARE(road.source("ZZZZQ"), QString());
        QCOMPARE(linesWith(console, "All quote providers failed for ZZZZQ"), 1);
        QCOMPARE(linesWith(console, "does not know ZZZZQ"), 1);
        QCOMPARE(linesWith(console, "ZZZZQ"), 2);

        w.setLanguage(QStringLiteral("pt_BR"));
        QCOMPARE(road.status("ZZZZQ"), QString::fromUtf8("símbolo desconhecido"));
    }

    void aB3SymbolNeitherBrapiNorYahooKnows_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("unknown");     // the row's status once the symbol is taken as unknown
        QTest::addColumn<QString>("failedLine");  // the first walk's console line
        QTest::addColumn<QString>("refusalLine"); // the console's one line about the symbol
        QTest::newRow("English")
            << "en"
            << "unknown symbol"
            << "All B3 providers failed for ZZZZ3.SA: brapi_public: HTTP 404 | yahoo_b3: HTTP 404"
            << "Yahoo does not know ZZZZ3.SA (No data found, symbol may be delisted); asking again in 60 s, "
               "then less and less often";
        QTest::newRow("Portuguese")
            << "pt_BR" << QString::fromUtf8("símbolo desconhecido")
            << "Todos os provedores B3 falharam para ZZZZ3.SA: brapi_public: HTTP 404 | yahoo_b3: HTTP 404"
            << QString::fromUtf8("Yahoo não conhece ZZZZ3.SA (No data found, symbol may be delisted); nova "
                                 "consulta em 60 s, depois cada vez mais espaçada");
    }

    // A B3 symbol that does not exist, typed with its suffix: brapi answers its 404 "Não encontramos a
    // ação ZZZZ3" and Yahoo its own 404. brapi's word counts as Yahoo's: the first walk fails as any
    // does, the second (30 s later) makes the row read "unknown symbol", the console says so once, and
    // both hosts are asked again only as the back-off allows. No price ever came, so the row names no
    // source after its first walk.
    void aB3SymbolNeitherBrapiNorYahooKnows()
    {
        QFETCH(QString, language);
        QFETCH(QString, unknown);
        QFETCH(QString, failedLine);
        QFETCH(QString, refusalLine);
        TypedB3Symbol b3(FakeReply::json(kBrapiUnknown, 404));
        QuoteRoad &road = b3.road;
        MainWindow &w = road.w();
        const QString &symbol = b3.symbol;
        w.setLanguage(language);

        b3.type();
        QCOMPARE(w.findSymbolRow(symbol), 0);
        QCOMPARE(road.source(symbol), QStringLiteral("Yahoo")); // the provider a new row will ask
        QTRY_VERIFY(w.quoteCascades.isEmpty() && road.unfinishedRequests() == 0);
        QVERIFY(!road.server.requestsFor(b3.brapiPath).isEmpty());
        QVERIFY(!road.server.requestsFor(b3.yahooPath).isEmpty());
        QCOMPARE(road.status(symbol), QStringLiteral("all providers failed"));
        QCOMPARE(road.source(symbol), QString());

        TypedB3Symbol::Beats beats;
        b3.beat(500, beats);
        QVERIFY(!QTest::currentTestFailed());
        const QList<qint64> backOff = {0, 30, 90, 210, 450};
        QCOMPARE(beats.brapi, backOff);
        QCOMPARE(beats.yahoo, backOff);
        QCOMPARE(beats.status.value(15), QStringLiteral("all providers failed"));
        QCOMPARE(beats.status.value(30), unknown);
        QCOMPARE(road.status(symbol), unknown);
        QCOMPARE(road.source(symbol), QString());

        const QString console = road.console();
        QCOMPARE(linesWith(console, failedLine), 1);
        QCOMPARE(linesWith(console, refusalLine), 1);
        QCOMPARE(linesWith(console, symbol), 2);

        // The status follows the language both ways.
        const bool english = language == QLatin1String("en");
        w.setLanguage(english ? QStringLiteral("pt_BR") : QStringLiteral("en"));
        QCOMPARE(road.status(symbol),
                 english ? QString::fromUtf8("símbolo desconhecido") : QStringLiteral("unknown symbol"));
        w.setLanguage(language);
        QCOMPARE(road.status(symbol), unknown);
    }

    void theSnapshotBesideTheRowFollowsIt_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("loading");
        QTest::addColumn<QString>("unknown");
        QTest::newRow("English") << "en"
                                 << "loading"
                                 << "unknown symbol";
        QTest::newRow("Portuguese") << "pt_BR"
                                    << "carregando" << QString::fromUtf8("símbolo desconhecido");
    }

    // The same unknown B3 symbol, selected: the quote snapshot beside its row reads the row's Status and
    // names the row's Source at every beat, failed walks and the verdict included, without the row
    // being clicked again; no price ever comes to refresh it.
    void theSnapshotBesideTheRowFollowsIt()
    {
        QFETCH(QString, language);
        QFETCH(QString, loading);
        QFETCH(QString, unknown);
        TypedB3Symbol b3(FakeReply::json(kBrapiUnknown, 404));
        QuoteRoad &road = b3.road;
        MainWindow &w = road.w();
        const QString &symbol = b3.symbol;
        (language == QLatin1String("en") ? w.languageEnglishAction : w.languagePortugueseAction)->trigger();
        // The Status row of the STATS table, and the Source of every row the quote table fills.
        const auto shownStatus = [&w]() { return snapshotStatus(w); };
        const auto shownSources = [&w]() { return snapshotSources(w); };
        const auto rowSources = [&road, &symbol]() { return QStringList(10, road.source(symbol)); };

        b3.type();
        QCOMPARE(w.selectedSymbol(), symbol);
        QCOMPARE(w.bookSnapshotSymbol, symbol);
        QCOMPARE(road.status(symbol), loading);
        QCOMPARE(road.source(symbol), QStringLiteral("Yahoo"));
        QTRY_COMPARE(shownStatus(), road.status(symbol));
        QTRY_COMPARE(shownSources(), rowSources());

        QTRY_VERIFY(w.quoteCascades.isEmpty() && road.unfinishedRequests() == 0);
        QCOMPARE(road.status(symbol), QStringLiteral("all providers failed"));
        QTRY_COMPARE(shownStatus(), road.status(symbol));
        QTRY_COMPARE(shownSources(), rowSources());
        QCOMPARE(shownSources(), QStringList(10, QString()));

        for (qint64 second = 15; second <= 90; second += 15) {
            b3.now += kBeatMs;
            w.onQuotePollTimer();
            QTRY_VERIFY(w.quoteCascades.isEmpty() && road.unfinishedRequests() == 0);
            QTRY_COMPARE(shownStatus(), road.status(symbol));
            QTRY_COMPARE(shownSources(), rowSources());
            if (second == 30)
                QCOMPARE(road.status(symbol), unknown);
        }
        QCOMPARE(shownStatus(), unknown);
        QCOMPARE(w.bookTitleLabel->text(),
                 w.quoteSnapshotTitle(symbol, language == QLatin1String("en") ? QStringLiteral("delayed")
                                                                              : QStringLiteral("com delay")));
    }

    void aB3SymbolBrapiFailsOtherwise_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body"); // brapi's answer; Yahoo says it does not know the symbol
        QTest::newRow("404 that names no ticker")
            << 404 << QByteArray(R"({"error":true,"message":"Rota não encontrada"})");
        QTest::newRow("404 from a proxy") << 404 << QByteArray("<html>Not Found</html>");
        QTest::newRow("400 bad range")
            << 400 << QByteArray(R"({"error":true,"message":"Campo 'range' inválido"})");
        QTest::newRow("401 token refused")
            << 401 << QByteArray(R"({"error":true,"message":"Token inválido"})");
        QTest::newRow("402 plan limit")
            << 402 << QByteArray(R"({"error":true,"message":"Você atingiu o limite de requisições"})");
        QTest::newRow("429 slow down")
            << 429 << QByteArray(R"({"error":true,"message":"Muitas requisições"})");
    }

    // brapi failing for any other reason proves nothing about the symbol, though Yahoo says it does not
    // know it: both are asked at every beat, the row reads "all providers failed" and the console never
    // calls the symbol unknown. The row, never priced, names no source.
    void aB3SymbolBrapiFailsOtherwise()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        TypedB3Symbol b3(status == 404 && !body.startsWith('{') ? FakeReply::text(body, 404)
                                                                : FakeReply::json(body, status));
        QuoteRoad &road = b3.road;
        MainWindow &w = road.w();
        const QString &symbol = b3.symbol;
        b3.type();
        QTRY_VERIFY(w.quoteCascades.isEmpty() && road.unfinishedRequests() == 0);

        TypedB3Symbol::Beats beats;
        b3.beat(60, beats);
        QVERIFY(!QTest::currentTestFailed());
        const QList<qint64> everyBeat = {0, 15, 30, 45, 60};
        QCOMPARE(beats.brapi, everyBeat);
        QCOMPARE(beats.yahoo, everyBeat);
        QCOMPARE(road.status(symbol), QStringLiteral("all providers failed"));
        QCOMPARE(road.source(symbol), QString());
        QVERIFY(!w.unknownSymbols.isRefused(symbol));
        QCOMPARE(linesWith(road.console(), "does not know"), 0);
    }

    void aFailedWalkEmptiesTheSourceOfARowNeverPriced_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QStringList>("paths"); // every provider the walk asks
        QTest::addColumn<QString>("newSource"); // what the new row names before any answer
        QTest::addColumn<QByteArray>("price");  // a reply of the last provider that prices the row
        QTest::addColumn<QString>("pricedSource");
        QTest::newRow("B3") << "petr4.sa"
                            << "PETR4.SA"
                            << QStringList{RoadPath::brapi("PETR4"), RoadPath::yahoo("PETR4.SA")} << "Yahoo"
                            << RoadReply::yahoo(38.5) << "Yahoo Public";
        QTest::newRow("US") << "aapl"
                            << "AAPL" << QStringList{RoadPath::yahoo("AAPL")} << "Yahoo"
                            << RoadReply::yahoo(190) << "Yahoo Public";
        QTest::newRow("forex") << "eurusd=x"
                               << "EURUSD=X" << QStringList{RoadPath::yahoo("EURUSD%3DX")} << "Yahoo"
                               << RoadReply::yahoo(1.08) << "Yahoo Public";
        QTest::newRow("crypto, ticker stream down")
            << "foousdt"
            << "FOOUSDT" << QStringList{RoadPath::binance} << "Binance WS" << RoadReply::binance(2.5)
            << "Binance Public";
    }

    // A walk in which every provider failed (a server error, nothing about the symbol) leaves a row that
    // never had a price naming no source; once a price has come, a failed walk keeps the source that
    // priced it.
    void aFailedWalkEmptiesTheSourceOfARowNeverPriced()
    {
        QFETCH(QString, typed);
        QFETCH(QString, symbol);
        QFETCH(QStringList, paths);
        QFETCH(QString, newSource);
        QFETCH(QByteArray, price);
        QFETCH(QString, pricedSource);
        qint64 now = 6000000; // outlives the window, whose clock reads it
        QuoteRoad road;
        MainWindow &w = road.w();
        w.requestClock = [&now]() { return now; };
        w.requestBudget = RequestBudget();
        for (const QString &path : paths)
            road.server.setReply(path, FakeReply::json("{}", 500));
        // The pair's candles are asked of the same host; they fail too.
        road.server.setReply(QStringLiteral("/api/v3/klines"), FakeReply::json("{}", 500));

        QTest::keyClicks(w.symbolInput, typed);
        QTest::keyClick(w.symbolInput, Qt::Key_Return);
        QCOMPARE(road.source(symbol), newSource);
        QTRY_VERIFY(w.quoteCascades.isEmpty() && road.unfinishedRequests() == 0);
        QVERIFY(!road.server.requestsFor(paths.last()).isEmpty());
        QCOMPARE(road.source(symbol), QString());

        road.server.setReply(paths.last(), FakeReply::json(price));
        now += kBeatMs;
        w.onQuotePollTimer();
        QTRY_COMPARE(road.source(symbol), pricedSource);
        QTRY_VERIFY(w.quoteCascades.isEmpty() && road.unfinishedRequests() == 0);

        road.server.setReply(paths.last(), FakeReply::json("{}", 500));
        const qsizetype asked = road.server.requestsFor(paths.last()).size();
        now += kBeatMs;
        w.onQuotePollTimer();
        QTRY_VERIFY(road.server.requestsFor(paths.last()).size() > asked);
        QTRY_VERIFY(w.quoteCascades.isEmpty() && road.unfinishedRequests() == 0);
        QCOMPARE(road.source(symbol), pricedSource);
    }

    // A symbol in Portuguese from the start: the row's status, and the console's one line, in Portuguese.
    void theRefusalInPortuguese()
    {
        QuoteRoad road;
        MainWindow &w = road.w();
        w.setLanguage(QStringLiteral("pt_BR"));
        qint64 now = 100000;
        w.requestClock = [&now]() { return now; };
        // What the start-up's requests spent was on the platform's clock: the budget starts afresh on
        // the test's, whatever the machine's uptime.
        w.requestBudget = RequestBudget();
        road.server.setReply(RoadPath::yahoo("ZZZZ"), FakeReply::json(kYahooUnknown, 404));
        road.addRow("ZZZZ");
        w.requestQuote("ZZZZ");
        QTRY_VERIFY(w.quoteCascades.isEmpty());
        now += 30000;
        w.onQuotePollTimer();
        QTRY_COMPARE(road.status("ZZZZ"), QString::fromUtf8("símbolo desconhecido"));
        QCOMPARE(
            linesWith(road.console(), QString::fromUtf8("Yahoo não conhece ZZZZ (No data found, symbol may "
                                                        "be delisted); nova consulta em 60 s")),
            1);
    }

    // One refusal among other failures proves nothing about the symbol: a provider that was limited may
    // well know it. The row fails as before and is asked at every beat.
    void aRefusalBesideOtherFailuresIsNoVerdict()
    {
        QuoteRoad road;
        MainWindow &w = road.w();
        qint64 now = 100000;
        w.requestClock = [&now]() { return now; };
        // What the start-up's requests spent was on the platform's clock: the budget starts afresh on
        // the test's, whatever the machine's uptime.
        w.requestBudget = RequestBudget();
        w.setApiKey("finnhub_api_key", "fh-secret-0001");
        road.server.setReply(RoadPath::finnhub, FakeReply::json("{}", 500));
        road.server.setReply(RoadPath::yahoo("MSFT"), FakeReply::json(kYahooUnknown, 404));
        road.addRow("MSFT");
        for (int beat = 0; beat < 3; ++beat) {
            w.onQuotePollTimer();
            QTRY_VERIFY(w.quoteCascades.isEmpty() && road.unfinishedRequests() == 0);
            now += kBeatMs;
        }
        QCOMPARE(road.server.requestsFor(RoadPath::yahoo("MSFT")).size(), 3);
        QCOMPARE(road.status("MSFT"), QStringLiteral("all providers failed"));
        QVERIFY(!w.unknownSymbols.isRefused("MSFT"));
    }

    // A host wait is news once, when it starts: the beats during the wait add nothing to the console.
    void aHostWaitIsLoggedOnceWhenItStarts()
    {
        QuoteRoad road;
        MainWindow &w = road.w();
        FakeReply asksToWait = FakeReply::json("{}", 429);
        asksToWait.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("120")));
        const QStringList symbols = {"AAPL", "MSFT", "NVDA", "AMZN", "META"};
        for (const QString &symbol : symbols) {
            road.server.setReply(RoadPath::yahoo(symbol), asksToWait);
            road.addRow(symbol);
        }
        w.onQuotePollTimer();
        QTRY_VERIFY(w.quoteCascades.isEmpty() && road.unfinishedRequests() == 0);
        QVERIFY(w.hostWaitRemainingMs(Endpoint::Yahoo) > 0);
        const QString afterFirst = road.console();
        QCOMPARE(linesWith(afterFirst, "Yahoo asked to wait 120 s; nothing is sent to it until then"), 1);

        road.server.clearRequests();
        for (int beat = 0; beat < 4; ++beat) {
            w.onQuotePollTimer();
            QTRY_VERIFY(w.quoteCascades.isEmpty());
        }
        QuoteRoad::settle();
        QVERIFY(road.server.requests().isEmpty());
        const QString console = road.console();
        QCOMPARE(linesWith(console, "asked to wait"), 1);
        // Each symbol says once that it waits; four more beats say nothing.
        for (const QString &symbol : symbols)
            QCOMPARE(linesWith(console, QStringLiteral("failed for %1:").arg(symbol)), 1);
        for (const QString &symbol : symbols)
            QCOMPARE(road.status(symbol), QStringLiteral("all providers failed"));
    }

    // A coin Binance does not know: every REST request for it answers -1121, and the streams, whose
    // pongs keep them up, send nothing for it.
    void aCoinBinanceDoesNotKnow()
    {
        LoopbackServices services;
        FakeWebSocketServer streams;
        StreamWindow f;
        MainWindow &w = f.window;
        QVERIFY(QTest::qWaitFor([&w]() { return w.marketDataStarted; }));
        qint64 now = 7000000;
        w.requestClock = [&now]() { return now; };
        // What the start-up's requests spent was on the platform's clock: the budget starts afresh on
        // the test's, whatever the machine's uptime.
        w.requestBudget = RequestBudget();
        w.streamSilenceLimitMs = 600; // pinged often, and every ping answered
        w.streamNoDataLimitMs = 900;
        FakeHttpServer &server = services.server();
        server.setHandler([](const RecordedRequest &request) {
            if (request.path.startsWith(QLatin1String("/api/v3/")))
                return FakeReply::json(kBinanceUnknown, 400);
            return FakeReply::json("{}", 404);
        });
        // The pair's own quote requests (the movers ask the same path for every pair).
        const auto quoteAsks = [&server]() {
            int count = 0;
            for (const RecordedRequest &request : server.requestsFor(QStringLiteral("/api/v3/ticker/24hr")))
                count += request.query.contains(QLatin1String("symbol=FOOUSDT")) ? 1 : 0;
            return count;
        };

        w.symbolInput->setText(QStringLiteral("FOOUSDT"));
        w.addSymbolFromInput();
        const int row = w.findSymbolRow(QStringLiteral("FOOUSDT"));
        QCOMPARE(w.selectedSymbol(), QStringLiteral("FOOUSDT"));
        QVERIFY(streams.waitForClients(3));

        // Connected, pinged and answered, yet nothing for the pair: the book and the tape say so.
        QTRY_COMPARE(f.tapeTitle(), QStringLiteral("TIME & SALES  FOOUSDT  no data for this symbol"));
        QTRY_COMPARE(f.bookTitle(), QStringLiteral("ORDER BOOK  FOOUSDT  no data for this symbol"));
        QCOMPARE(w.tradeSocket.state(), QAbstractSocket::ConnectedState);
        QCOMPARE(w.depthSocket.state(), QAbstractSocket::ConnectedState);

        // The first refusals (quote, history, depth) are one word; no price came, so no Source.
        QTRY_VERIFY(quoteAsks() == 1 && !server.requestsFor(QStringLiteral("/api/v3/klines")).isEmpty());
        QTRY_COMPARE(w.unknownSymbols.refusals(QStringLiteral("FOOUSDT")), 1);
        QCOMPARE(w.tableText(row, QuoteColumnSource), QString());
        QVERIFY(w.tableText(row, QuoteColumnStatus) != QLatin1String("unknown symbol"));

        // The ticker stream is up, but the pair is asked again over HTTP when its back-off allows.
        w.onQuotePollTimer();
        QuoteRoad::settle();
        QCOMPARE(quoteAsks(), 1);
        now += 30000;
        w.onQuotePollTimer();
        QTRY_COMPARE(w.tableText(row, QuoteColumnStatus), QStringLiteral("unknown symbol"));
        QCOMPARE(quoteAsks(), 2);
        QCOMPARE(w.tableText(row, QuoteColumnSource), QString());
        QVERIFY(chartTexts(w).contains(QStringLiteral("No data for FOOUSDT")));
        QCOMPARE(linesWith(w.eventConsole->toPlainText(),
                           "Binance does not know FOOUSDT (Invalid symbol.); asking again in 60 s"),
                 1);

        w.setLanguage(QStringLiteral("pt_BR"));
        QCOMPARE(w.tableText(row, QuoteColumnStatus), QString::fromUtf8("símbolo desconhecido"));
        QCOMPARE(f.tapeTitle(), QString::fromUtf8("NEGÓCIOS  FOOUSDT  sem dados para este símbolo"));
        QCOMPARE(f.bookTitle(), QString::fromUtf8("LIVRO DE OFERTAS  FOOUSDT  sem dados para este símbolo"));
        QVERIFY(chartTexts(w).contains(QStringLiteral("Sem dados para FOOUSDT")));

        // The pair trades after all: the tape is live again and the row takes the stream's price.
        streams.sendToStream(
            QStringLiteral("foousdt@trade"),
            R"({"stream":"foousdt@trade","data":{"s":"FOOUSDT","p":"1.25","q":"3","T":1592591955765,"m":false}})");
        QTRY_COMPARE(f.tapeTitle(), QString::fromUtf8("NEGÓCIOS  FOOUSDT  ao vivo"));
        streams.sendToStream(QStringLiteral("foousdt@ticker"),
                             R"({"stream":"foousdt@ticker","data":{"s":"FOOUSDT","c":"1.25","P":"2"}})");
        QTRY_COMPARE(w.tableText(row, QuoteColumnSource), QStringLiteral("Binance WS"));
        QVERIFY(!w.unknownSymbols.isRefused(QStringLiteral("FOOUSDT")));
    }

    void aCoinRefusedWhileTheTickerStreamIsUpNamesNoSource_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("unknown");
        QTest::newRow("english") << "en"
                                 << "unknown symbol";
        QTest::newRow("portuguese") << "pt_BR" << QString::fromUtf8("símbolo desconhecido");
    }

    // A coin typed in while the ticker stream is up, which the venue refuses before any price has reached
    // it: the stream being up makes its HTTP failures no news, but a refusal is, and the Source it named
    // when new ("Binance WS") goes, as it goes when the stream is down. The coin the stream prices
    // keeps its own.
    void aCoinRefusedWhileTheTickerStreamIsUpNamesNoSource()
    {
        QFETCH(QString, language);
        QFETCH(QString, unknown);
        // Both outlive the window, whose clock and whose server read them.
        qint64 now = 8000000;
        bool holdRefusals = true;
        LoopbackServices services;
        FakeWebSocketServer streams;
        StreamWindow f;
        MainWindow &w = f.window;
        const QString btc = QStringLiteral("BTCUSDT");
        const QString foo = QStringLiteral("FOOUSDT");
        w.addWatchlistRow(btc, QStringLiteral("Crypto"), QStringLiteral("Binance WS"),
                          QStringLiteral("pending"), false);
        w.setLanguage(language);
        QVERIFY(QTest::qWaitFor([&w]() { return w.marketDataStarted; }));
        w.requestClock = [&now]() { return now; };
        // What the start-up's requests spent was on the platform's clock: the budget starts afresh on
        // the test's, whatever the machine's uptime.
        w.requestBudget = RequestBudget();
        // Binance knows every pair but the new one; what it says of the new one waits until the test
        // lets it through.
        FakeHttpServer &server = services.server();
        server.setHandler([&holdRefusals](const RecordedRequest &request) {
            if (!request.path.startsWith(QLatin1String("/api/v3/")))
                return FakeReply::json("{}", 404);
            if (!request.query.contains(QLatin1String("FOOUSDT")))
                return FakeReply::json("{}", 500);
            FakeReply refusal = FakeReply::json(kBinanceUnknown, 400);
            refusal.held = holdRefusals;
            return refusal;
        });
        const QByteArray btcTicker =
            R"({"stream":"btcusdt@ticker","data":{"e":"24hrTicker","E":1592593727005,"s":"BTCUSDT",)"
            R"("p":"-65.00000000","P":"-0.693","c":"9318.48000000","o":"9383.48000000",)"
            R"("h":"9438.30000000","l":"9215.79000000","v":"48745.36667100"}})";
        const auto tickerStreamUpFor = [&w](const QString &stream) {
            return w.tickerSocket.state() == QAbstractSocket::ConnectedState &&
                   QUrlQuery(w.tickerSocket.request().url())
                       .queryItemValue(QStringLiteral("streams"), QUrl::FullyDecoded)
                       .split(QLatin1Char('/'))
                       .contains(stream);
        };
        QTRY_VERIFY(tickerStreamUpFor(QStringLiteral("btcusdt@ticker")));
        streams.sendToStream(QStringLiteral("btcusdt@ticker"), btcTicker);
        QTRY_COMPARE(w.tableText(w.findSymbolRow(btc), QuoteColumnLast), formatPrice(9318.48));

        QTest::keyClicks(w.symbolInput, QStringLiteral("foousdt"));
        QTest::keyClick(w.symbolInput, Qt::Key_Return);
        const int row = w.findSymbolRow(foo);
        QVERIFY(row >= 0);
        QCOMPARE(w.tableText(row, QuoteColumnSource), QStringLiteral("Binance WS"));
        // The stream takes the new pair in and is up again before Binance's word on it comes.
        QTRY_VERIFY(tickerStreamUpFor(QStringLiteral("foousdt@ticker")));
        QTRY_VERIFY(std::any_of(server.requests().cbegin(), server.requests().cend(), [](const auto &asked) {
            return asked.path == RoadPath::binance && asked.query.contains(QLatin1String("symbol=FOOUSDT"));
        }));
        streams.sendToStream(QStringLiteral("btcusdt@ticker"), btcTicker);
        holdRefusals = false;
        server.releaseHeldReplies();

        // The first refusal is one word: the row fails, but no price came, so it names no Source.
        QTRY_COMPARE(w.unknownSymbols.refusals(foo), 1);
        QTRY_VERIFY(w.quoteCascades.isEmpty());
        QVERIFY(tickerStreamUpFor(QStringLiteral("foousdt@ticker")));
        QCOMPARE(w.tableText(row, QuoteColumnSource), QString());

        // The second, when the back-off allows: unknown, and still no Source.
        now += 30000;
        w.onQuotePollTimer();
        QTRY_COMPARE(w.tableText(row, QuoteColumnStatus), unknown);
        QVERIFY(tickerStreamUpFor(QStringLiteral("foousdt@ticker")));
        QCOMPARE(w.tableText(row, QuoteColumnSource), QString());
        QCOMPARE(w.tableText(w.findSymbolRow(btc), QuoteColumnSource), QStringLiteral("Binance WS"));
    }

    void theSnapshotFollowsASourceClearedAlone_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("english") << "en";
        QTest::newRow("portuguese") << "pt_BR";
    }

    // The coin of the test above, selected, its depth failing for no word about it: the book shows the
    // quote snapshot beside its row. Binance's first refusal then clears the row's Source while the
    // stream being up leaves its Status as it was, and the snapshot names no Source either, though no
    // other cell of the row changed and no price came to refresh it.
    void theSnapshotFollowsASourceClearedAlone()
    {
        QFETCH(QString, language);
        // Both outlive the window, whose clock and whose server read them.
        qint64 now = 8000000;
        bool holdRefusals = true;
        LoopbackServices services;
        FakeWebSocketServer streams;
        StreamWindow f;
        MainWindow &w = f.window;
        const QString foo = QStringLiteral("FOOUSDT");
        w.addWatchlistRow(QStringLiteral("BTCUSDT"), QStringLiteral("Crypto"), QStringLiteral("Binance WS"),
                          QStringLiteral("pending"), false);
        (language == QLatin1String("en") ? w.languageEnglishAction : w.languagePortugueseAction)->trigger();
        QVERIFY(QTest::qWaitFor([&w]() { return w.marketDataStarted; }));
        w.requestClock = [&now]() { return now; };
        w.requestBudget = RequestBudget();
        // The new pair's depth and candles fail at once, saying nothing of it; its quote is refused, once
        // the test lets the refusal through.
        FakeHttpServer &server = services.server();
        server.setHandler([&holdRefusals](const RecordedRequest &request) {
            if (!request.path.startsWith(QLatin1String("/api/v3/")))
                return FakeReply::json("{}", 404);
            if (!request.query.contains(QLatin1String("FOOUSDT")) || request.path != RoadPath::binance)
                return FakeReply::json("{}", 500);
            FakeReply refusal = FakeReply::json(kBinanceUnknown, 400);
            refusal.held = holdRefusals;
            return refusal;
        });
        const auto tickerStreamUpFor = [&w](const QString &stream) {
            return w.tickerSocket.state() == QAbstractSocket::ConnectedState &&
                   QUrlQuery(w.tickerSocket.request().url())
                       .queryItemValue(QStringLiteral("streams"), QUrl::FullyDecoded)
                       .split(QLatin1Char('/'))
                       .contains(stream);
        };
        QTRY_VERIFY(tickerStreamUpFor(QStringLiteral("btcusdt@ticker")));

        QTest::keyClicks(w.symbolInput, QStringLiteral("foousdt"));
        QTest::keyClick(w.symbolInput, Qt::Key_Return);
        const int row = w.findSymbolRow(foo);
        QVERIFY(row >= 0);
        QCOMPARE(w.selectedSymbol(), foo);
        QTRY_VERIFY(tickerStreamUpFor(QStringLiteral("foousdt@ticker")));
        QTRY_VERIFY(server.heldReplies() > 0);
        QTRY_COMPARE(w.bookSnapshotSymbol, foo);
        QTRY_VERIFY(!w.bookPending && !w.bookLive);
        // All but the held refusal has come: the snapshot reads the row as it stands.
        QTRY_COMPARE(unfinishedReplies(w), server.heldReplies());
        QTRY_COMPARE(snapshotStatus(w), w.tableText(row, QuoteColumnStatus));
        QCOMPARE(w.tableText(row, QuoteColumnSource), QStringLiteral("Binance WS"));
        QTRY_COMPARE(snapshotSources(w), QStringList(10, QStringLiteral("Binance WS")));
        const QString status = w.tableText(row, QuoteColumnStatus);

        holdRefusals = false;
        server.releaseHeldReplies();
        QTRY_COMPARE(w.unknownSymbols.refusals(foo), 1);
        QTRY_VERIFY(w.quoteCascades.isEmpty());
        QCOMPARE(w.tableText(row, QuoteColumnSource), QString());
        QCOMPARE(w.tableText(row, QuoteColumnStatus), status);
        QTRY_COMPARE(snapshotSources(w), QStringList(10, QString()));
        QCOMPARE(snapshotStatus(w), status);
        QCOMPARE(w.bookSnapshotSymbol, foo);
    }

    void aStockItickSendsNoDepthFor_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("quotes"); // the stream sends the symbol's quotes, never its depth
        QTest::addColumn<QString>("noData");
        QTest::addColumn<QString>("noDataSwitched"); // the same title in the other language
        QTest::addColumn<QString>("live");
        const QString english = QStringLiteral("ORDER BOOK  AAPL  no data for this symbol");
        const QString portuguese = QString::fromUtf8("LIVRO DE OFERTAS  AAPL  sem dados para este símbolo");
        QTest::newRow("nothing at all, English")
            << "en" << false << english << portuguese << QStringLiteral("US: Level 2 (5 levels)  AAPL  ");
        QTest::newRow("quotes only, Portuguese") << "pt_BR" << true << portuguese << english
                                                 << QString::fromUtf8("EUA: Level 2 (5 níveis)  AAPL  ");
    }

    // A US stock whose iTick stream is up, answers its pings and its messages, yet sends no depth for the
    // symbol: the book says so instead of the subscribed stream's word, until the first depth comes.
    void aStockItickSendsNoDepthFor()
    {
        QFETCH(QString, language);
        QFETCH(bool, quotes);
        QFETCH(QString, noData);
        QFETCH(QString, noDataSwitched);
        QFETCH(QString, live);
        LoopbackServices services;
        FakeWebSocketServer streams;
        streams.setAnswer(QStringLiteral("auth"), R"({"code":1,"resAc":"auth","msg":"authenticated"})");
        streams.setAnswer(QStringLiteral("subscribe"),
                          R"({"code":1,"resAc":"subscribe","msg":"subscribed"})");
        StreamWindow f;
        MainWindow &w = f.window;
        QVERIFY(QTest::qWaitFor([&w]() { return w.marketDataStarted; }));
        w.setLanguage(language);
        w.settings.itickApiKey = QStringLiteral("ITICKKEY");
        w.streamSilenceLimitMs = 600; // pinged often, and every ping answered
        w.streamNoDataLimitMs = 900;
        QSignalSpy frames(&w.itickSocket, &QWebSocket::textMessageReceived);

        f.addRow(QStringLiteral("AAPL"));
        f.select(QStringLiteral("AAPL"));
        QVERIFY(streams.waitForReceived(2)); // authentication and subscription
        if (quotes)
            streams.send(kItickQuote);
        QTRY_COMPARE(f.bookTitle(), noData);
        QCOMPARE(w.itickSocket.state(), QAbstractSocket::ConnectedState);
        QCOMPARE(stockHandshakes(streams), 1);
        QVERIFY(!w.bookLive);
        if (quotes) {
            // A later quote is still no depth.
            const qsizetype before = frames.size();
            streams.send(kItickQuote);
            QTRY_COMPARE(frames.size(), before + 1);
            QCOMPARE(f.bookTitle(), noData);
        }

        w.setLanguage(language == QLatin1String("en") ? QStringLiteral("pt_BR") : QStringLiteral("en"));
        QCOMPARE(f.bookTitle(), noDataSwitched);
        w.setLanguage(language);
        QCOMPARE(f.bookTitle(), noData);

        // The first depth for the symbol: the book is live.
        streams.send(itickDepth(5));
        QTRY_VERIFY2(f.bookTitle().startsWith(live), qPrintable(f.bookTitle()));
        QVERIFY(w.bookLive);
        QVERIFY2(f.cards().at(0).endsWith(QStringLiteral("\n187.2400")), qPrintable(f.cards().at(0)));
        QVERIFY(!w.eventConsole->toPlainText().contains(QStringLiteral("ITICKKEY")));
        // Depth came on this connection: its quotes name the stream again.
        if (quotes) {
            streams.send(kItickQuote);
            QTRY_COMPARE(f.bookTitle(),
                         noData.section(QStringLiteral("  "), 0, 1) + QStringLiteral("  iTick quote/depth"));
        }
    }

    void aRetryWaitOrTheFallbackKeepsItsTitle_data()
    {
        QTest::addColumn<int>("retryBaseMs");
        QTest::addColumn<QString>("title");
        // The first retry waits longer than the no-data limit, on the connection that brought nothing.
        QTest::newRow("retry wait") << 60000 << QStringLiteral("ORDER BOOK  AAPL  iTick retry in 60000 ms");
        // The retries are used up; the last connection stays up without depth.
        QTest::newRow("Level 1 fallback")
            << 20
            << QStringLiteral("QUOTE SNAPSHOT  AAPL  US Level 1 fallback snapshot "
                              "(iTick depth timeout; retries exhausted)");
    }

    // While the US book waits for its next iTick attempt, or shows the Level 1 fallback, its title says
    // so, not that the stream brings no data.
    void aRetryWaitOrTheFallbackKeepsItsTitle()
    {
        QFETCH(int, retryBaseMs);
        QFETCH(QString, title);
        LoopbackServices services;
        FakeWebSocketServer streams;
        StreamWindow f;
        MainWindow &w = f.window;
        QVERIFY(QTest::qWaitFor([&w]() { return w.marketDataStarted; }));
        w.settings.itickApiKey = QStringLiteral("ITICKKEY");
        w.itickRetryBaseMs = retryBaseMs;
        // Each attempt's wait for depth is ended by hand once its connection is up: a short timer could
        // end it while the socket still connects on a loaded machine, and the late handshake would
        // subscribe and retitle the book, which is not the case here. Likewise the no-data watch starts
        // counting only once the retry wait or the fallback is shown, so it meets that title and no
        // other; pings come seldom enough that a stalled machine does not take the stream for silent.
        w.itickDepthTimer.setInterval(24 * 60 * 60 * 1000);
        w.streamSilenceLimitMs = 6000;
        w.streamNoDataLimitMs = 24 * 60 * 60 * 1000;
        f.addRow(QStringLiteral("AAPL"));
        f.select(QStringLiteral("AAPL"));
        quint64 ended = ~quint64(0); // the connection whose depth wait was ended last
        for (int attempt = 0; attempt < 4 && f.bookTitle() != title; ++attempt) {
            QTRY_VERIFY(w.itickLink.generation() != ended && w.itickLink.isCurrent() &&
                        w.itickLink.wasConnected());
            ended = w.itickLink.generation();
            w.onItickDepthTimeout();
        }
        QTRY_COMPARE(f.bookTitle(), title);
        QVERIFY(!w.itickLink.noDataShown());
        w.streamNoDataLimitMs = 900;
        QTRY_VERIFY_WITH_TIMEOUT(w.itickLink.noDataShown(), 30000);
        QCOMPARE(w.itickSocket.state(), QAbstractSocket::ConnectedState);
        QCOMPARE(f.bookTitle(), title);
        w.setLanguage(QStringLiteral("pt_BR"));
        QVERIFY2(!f.bookTitle().contains(QString::fromUtf8("sem dados")), qPrintable(f.bookTitle()));
    }
};

MVX_TEST_MAIN(TestMainWindowUnknownSymbols)
#include "test_main_window_unknown_symbols.moc"
