#include "tests/providers/quote_road_fixture.h"
#include "tests/support/test_main.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QSignalBlocker>
#include <QStatusBar>

// Every kind of request the window sends to a market-data or news host, beyond the quote cascade and
// the direct chart request: once the host has asked to wait, the window asks it nothing until then and
// takes the road it takes for a failed request of that kind.
namespace {
const QString kNewsApiPath = QStringLiteral("/v2/everything");
const QString kRssPath = QStringLiteral("/rss/2.0/headline");
const QString kSiteNewsPath = QStringLiteral("/TERMINAL/NEWS.json");
const QString kYahooMoversPath = QStringLiteral("/v7/finance/quote");

QString statusLine(QuoteRoad &road)
{
    return road.w().statusBar()->currentMessage();
}

QString bookTitle(QuoteRoad &road)
{
    return road.w().bookTitleLabel ? road.w().bookTitleLabel->text() : QString();
}

// The row the book and Level 1 requests are about, made current without starting what a user's click
// starts (its own quote, chart and book requests).
void selectQuietly(QuoteRoad &road, const QString &symbol)
{
    road.addRow(symbol);
    const QSignalBlocker table(road.w().quoteTable);
    const QSignalBlocker selection(road.w().quoteTable->selectionModel());
    road.w().quoteTable->setCurrentCell(road.w().findSymbolRow(symbol), QuoteColumnSymbol);
}

void prepare(QuoteRoad &road, const QString &kind)
{
    MainWindow &w = road.w();
    if (kind == QLatin1String("movers from Alpha Vantage"))
        w.settings.alphaVantageApiKey = QStringLiteral("av-secret-0001");
    if (kind.startsWith(QLatin1String("movers"))) {
        w.symbolUniverse = {QStringLiteral("AAPL"), QStringLiteral("MSFT"), QStringLiteral("PETR4.SA")};
        road.server.setReply(kYahooMoversPath, FakeReply::json(R"({"quoteResponse":{"result":[
            {"symbol":"AAPL","regularMarketPrice":200,"regularMarketChangePercent":1.5}]}})"));
    } else if (kind == QLatin1String("news from NewsAPI")) {
        w.settings.configValues.insert(QStringLiteral("newsapi_api_key"), QStringLiteral("news-secret-0001"));
    } else if (kind == QLatin1String("chart klines")) {
        road.addRow(QStringLiteral("BTCUSDT"));
    } else if (kind == QLatin1String("depth snapshot")) {
        w.bookSymbol = QStringLiteral("BTCUSDT");
        w.depthStreamDelivered = false;
    } else if (kind == QLatin1String("Level 1 from Alpha Vantage")) {
        w.settings.alphaVantageApiKey = QStringLiteral("av-secret-0001");
        selectQuietly(road, QStringLiteral("AAPL"));
    } else if (kind == QLatin1String("Level 1 from Finnhub")) {
        w.settings.configValues.insert(QStringLiteral("finnhub_api_key"), QStringLiteral("fh-secret-0001"));
        w.settings.alphaVantageApiKey = QStringLiteral("av-secret-0001");
        selectQuietly(road, QStringLiteral("AAPL"));
    }
}

void chooseNewsSource(MainWindow &w, const QString &key)
{
    const QSignalBlocker quiet(w.newsSourceCombo);
    w.newsSourceCombo->setCurrentIndex(w.newsSourceCombo->findData(key));
}

// Sends the kind's request the way the program does, after wiping what its last answer showed.
void send(QuoteRoad &road, const QString &kind)
{
    MainWindow &w = road.w();
    w.statusBar()->clearMessage();
    if (kind == QLatin1String("movers from Yahoo") || kind == QLatin1String("movers from Alpha Vantage")) {
        w.populateMoversScopeCombo(QStringLiteral("us"));
        w.refreshMarketMovers();
    } else if (kind == QLatin1String("movers from brapi")) {
        w.populateMoversScopeCombo(QStringLiteral("b3"));
        w.refreshMarketMovers();
    } else if (kind == QLatin1String("movers from Binance")) {
        w.populateMoversScopeCombo(QStringLiteral("crypto"));
        w.refreshMarketMovers();
    } else if (kind == QLatin1String("news from NewsAPI")) {
        chooseNewsSource(w, QStringLiteral("auto"));
        w.refreshNews();
    } else if (kind == QLatin1String("news from the maker's feed")) {
        chooseNewsSource(w, QStringLiteral("murvex"));
        w.refreshNews();
    } else if (kind == QLatin1String("news from Yahoo RSS")) {
        chooseNewsSource(w, QStringLiteral("public"));
        w.refreshNews();
    } else if (kind == QLatin1String("symbol search")) {
        w.requestSymbolSearch(QStringLiteral("PETR"));
    } else if (kind == QLatin1String("crypto universe")) {
        w.requestCryptoUniverse();
    } else if (kind == QLatin1String("chart klines")) {
        w.setQuoteCell(w.findSymbolRow(QStringLiteral("BTCUSDT")), QuoteColumnStatus,
                       QStringLiteral("pending"));
        w.requestBinanceKlines(QStringLiteral("BTCUSDT"));
    } else if (kind == QLatin1String("depth snapshot")) {
        w.bookTitleLabel->setText(QString());
        w.requestBinanceDepthSnapshot(QStringLiteral("BTCUSDT"));
    } else if (kind == QLatin1String("Level 1 from Alpha Vantage")) {
        w.bookTitleLabel->setText(QString());
        w.requestAlphaLevel1Quote(QStringLiteral("AAPL"), QStringLiteral("test"));
    } else if (kind == QLatin1String("Level 1 from Finnhub")) {
        w.bookTitleLabel->setText(QString());
        w.requestFinnhubLevel1Quote(QStringLiteral("AAPL"), QStringLiteral("test"));
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown kind ") + kind));
    }
}

// What the window shows once the kind's request has failed: the next source's or feed's answer, the
// last data kept, or the kind's own failure mark.
bool fellBack(QuoteRoad &road, const QString &kind)
{
    MainWindow &w = road.w();
    if (road.unfinishedRequests() != 0)
        return false;
    if (kind == QLatin1String("movers from Yahoo"))
        return statusLine(road).startsWith(QLatin1String("Market movers updated: US delayed"));
    if (kind == QLatin1String("movers from Alpha Vantage")) // on to Yahoo for the universe's symbols
        return statusLine(road).startsWith(QLatin1String("Market movers updated: US delayed")) &&
               !road.server.requestsFor(kYahooMoversPath).isEmpty();
    if (kind == QLatin1String("movers from brapi")) // on to Yahoo for the same symbols
        return statusLine(road).startsWith(QLatin1String("Market movers updated: B3 delayed")) &&
               !road.server.requestsFor(kYahooMoversPath).isEmpty();
    if (kind == QLatin1String("movers from Binance"))
        return statusLine(road).startsWith(QLatin1String("Market movers updated: Watchlist"));
    if (kind == QLatin1String("news from NewsAPI")) // on to the maker's feed, then RSS
        return statusLine(road).startsWith(QLatin1String("News updated")) &&
               !road.server.requestsFor(kSiteNewsPath).isEmpty() &&
               !road.server.requestsFor(kRssPath).isEmpty();
    if (kind == QLatin1String("news from the maker's feed")) // an empty table, no other feed asked
        return statusLine(road).startsWith(QLatin1String("News updated: Murvex JSON"));
    if (kind == QLatin1String("news from Yahoo RSS"))
        return statusLine(road).contains(QLatin1String("Public RSS error"));
    if (kind == QLatin1String("symbol search"))
        return !w.symbolSearchReply && w.symbolUniverse.contains(QStringLiteral("PETR4.SA"));
    if (kind == QLatin1String("crypto universe"))
        return true;
    if (kind == QLatin1String("chart klines"))
        return road.status(QStringLiteral("BTCUSDT")) == QLatin1String("kline error");
    if (kind == QLatin1String("depth snapshot"))
        return bookTitle(road).contains(QLatin1String("Binance depth unavailable"));
    if (kind == QLatin1String("Level 1 from Alpha Vantage")) // the quote snapshot the book had
        return !bookTitle(road).isEmpty();
    if (kind == QLatin1String("Level 1 from Finnhub")) // on to Alpha Vantage
        return !road.server.requestsFor(RoadPath::alpha).isEmpty() && !bookTitle(road).isEmpty();
    return false;
}
} // namespace

Q_DECLARE_METATYPE(Endpoint)

class TestMainWindowHostWaits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aWaitingHostIsAskedNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Endpoint>("host");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("movers from Yahoo")
            << "movers from Yahoo" << Endpoint::Yahoo << kYahooMoversPath << 429;
        // A 503: a 429 also starts Alpha Vantage's own, longer cooldown, which would hide the host's wait.
        QTest::newRow("movers from Alpha Vantage")
            << "movers from Alpha Vantage" << Endpoint::AlphaVantage << RoadPath::alpha << 503;
        QTest::newRow("movers from brapi")
            << "movers from brapi" << Endpoint::Brapi << "/api/quote/PETR4" << 429;
        QTest::newRow("movers from Binance")
            << "movers from Binance" << Endpoint::BinanceRest << RoadPath::binance << 503;
        QTest::newRow("news from NewsAPI") << "news from NewsAPI" << Endpoint::NewsApi << kNewsApiPath << 429;
        QTest::newRow("news from the maker's feed")
            << "news from the maker's feed" << Endpoint::Service << kSiteNewsPath << 503;
        QTest::newRow("news from Yahoo RSS")
            << "news from Yahoo RSS" << Endpoint::YahooRss << kRssPath << 503;
        QTest::newRow("symbol search") << "symbol search" << Endpoint::Yahoo << "/v1/finance/search" << 429;
        QTest::newRow("crypto universe")
            << "crypto universe" << Endpoint::BinanceRest << "/api/v3/exchangeInfo" << 429;
        QTest::newRow("chart klines") << "chart klines" << Endpoint::BinanceRest << "/api/v3/klines" << 429;
        QTest::newRow("depth snapshot")
            << "depth snapshot" << Endpoint::BinanceRest << "/api/v3/depth" << 429;
        QTest::newRow("Level 1 from Finnhub")
            << "Level 1 from Finnhub" << Endpoint::Finnhub << RoadPath::finnhub << 429;
        QTest::newRow("Level 1 from Alpha Vantage")
            << "Level 1 from Alpha Vantage" << Endpoint::AlphaVantage << RoadPath::alpha << 429;
    }

    // The host answers once with a wait: that answer takes the kind's failure road and starts the
    // wait; the next request of the kind sends nothing to the host and takes the same road; once the
    // wait is over the host is asked again.
    void aWaitingHostIsAskedNothing()
    {
        QFETCH(QString, kind);
        QFETCH(Endpoint, host);
        QFETCH(QString, path);
        QFETCH(int, status);
        QuoteRoad road;
        prepare(road, kind);
        FakeReply asksToWait = FakeReply::json("{}", status);
        asksToWait.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("30")));
        road.server.enqueueReply(path, asksToWait);

        send(road, kind);
        QTRY_VERIFY(fellBack(road, kind));
        QCOMPARE(road.server.requestsFor(path).size(), 1);
        const qint64 left = road.w().hostWaitRemainingMs(host);
        QVERIFY2(left > 25000 && left <= 30000, qPrintable(QString::number(left)));

        road.server.clearRequests();
        send(road, kind);
        QTRY_VERIFY(fellBack(road, kind));
        QuoteRoad::settle();
        QVERIFY(road.server.requestsFor(path).isEmpty());

        road.w().hostWaits.release(host);
        send(road, kind);
        QTRY_COMPARE(road.server.requestsFor(path).size(), 1);
        QTRY_VERIFY(road.unfinishedRequests() == 0);
    }

    // A search held back answers in a later turn; by then the wait may have ended and a newer search
    // be on its way, which the held-back one's failure must not forget: the next keystroke ends it.
    void aHeldBackSearchKeepsTheNewerOneInFlight()
    {
        QuoteRoad road;
        MainWindow &w = road.w();
        const QString path = QStringLiteral("/v1/finance/search");
        road.server.setReply(path, FakeReply::hanging());
        w.hostWaits.hold(Endpoint::Yahoo, QDeadlineTimer::current().deadline(), 30);
        w.requestSymbolSearch(QStringLiteral("first"));
        w.hostWaits.release(Endpoint::Yahoo);
        w.requestSymbolSearch(QStringLiteral("second"));
        QVERIFY(road.server.waitForRequests(1));
        QuoteRoad::settle();
        QVERIFY(w.symbolSearchReply);
        w.requestSymbolSearch(QStringLiteral("third"));
        QVERIFY(road.server.waitForRequests(2));
        // Only the newest search holds a connection: the second was ended when the third left.
        QTRY_COMPARE(road.server.openHeldConnections(), 1);
    }

    // The wait is the host's, not the request's: one kind's answer holds back the others on that host.
    void aWaitHoldsEveryRequestToTheHost()
    {
        QuoteRoad road;
        prepare(road, QStringLiteral("chart klines"));
        prepare(road, QStringLiteral("depth snapshot"));
        FakeReply asksToWait = FakeReply::json("{}", 429);
        asksToWait.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("30")));
        road.server.enqueueReply(QStringLiteral("/api/v3/klines"), asksToWait);
        send(road, QStringLiteral("chart klines"));
        QTRY_VERIFY(fellBack(road, QStringLiteral("chart klines")));

        road.server.clearRequests();
        send(road, QStringLiteral("depth snapshot"));
        send(road, QStringLiteral("crypto universe"));
        QTRY_VERIFY(fellBack(road, QStringLiteral("depth snapshot")));
        QuoteRoad::settle();
        QVERIFY(road.server.requests().isEmpty());
    }

    // A wait given as an HTTP-date is read in UTC, whatever the machine's zone (the test runs again under
    // zones west and east of UTC): two minutes ahead is a wait of about two minutes, not hours off.
    void aWaitGivenAsADateIsReadInUtc()
    {
        QuoteRoad road;
        const QString kind = QStringLiteral("chart klines");
        prepare(road, kind);
        const QDateTime until = QDateTime::currentDateTimeUtc().addSecs(120);
        FakeReply asksToWait = FakeReply::json("{}", 429);
        asksToWait.headers.append(qMakePair(
            QByteArray("Retry-After"),
            QLocale::c().toString(until, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1()));
        road.server.enqueueReply(QStringLiteral("/api/v3/klines"), asksToWait);
        send(road, kind);
        QTRY_VERIFY(fellBack(road, kind));
        const qint64 left = road.w().hostWaitRemainingMs(Endpoint::BinanceRest);
        QVERIFY2(left > 60000 && left <= 121000, qPrintable(QString::number(left)));
    }
};

MVX_TEST_MAIN(TestMainWindowHostWaits)
#include "test_main_window_host_waits.moc"
