#include "tests/providers/quote_road_fixture.h"
#include "tests/support/test_main.h"

#include "providers/request_budget.h"

#include <QItemSelectionModel>
#include <QRegularExpression>
#include <QSignalBlocker>

// A long watchlist polled within what each host allows, as the loopback Yahoo and brapi see it: the
// window's request clock is set by hand, and each request is stamped with the clock's time when it
// arrives. The selected symbol and the rows in view are asked first, the others in turn; no minute
// sees more than the budget, and after the first few the requests come one at a time, evenly.
namespace {
struct Arrival
{
    qint64 atMs;
    QString host; // "yahoo" or "brapi"
    QString symbol;
};

// 200 US stocks and 100 B3 stocks, every third row a B3 one.
QStringList generatedWatchlist()
{
    QStringList symbols;
    for (int i = 0; i < 300; ++i) {
        const QString letters = QString(QChar('A' + i / 26 % 26)) + QChar('A' + i % 26);
        symbols << (i % 3 == 2 ? QStringLiteral("QX%13.SA").arg(letters)
                               : QStringLiteral("UX%1").arg(letters));
    }
    return symbols;
}

FakeReply answer(const RecordedRequest &request)
{
    const QString path = request.path;
    if (path.startsWith(QLatin1String("/v8/finance/chart/")))
        return FakeReply::json(RoadReply::yahoo(10));
    if (path.startsWith(QLatin1String("/api/quote/"))) {
        const QByteArray ticker = path.mid(11).toLatin1();
        // With bars of its own, a brapi quote asks Yahoo for no chart history.
        return FakeReply::json("{\"results\":[{\"symbol\":\"" + ticker +
                               "\",\"regularMarketPrice\":20,\"regularMarketChangePercent\":1,"
                               "\"historicalDataPrice\":[{\"date\":1700000000,\"open\":20,\"high\":20,"
                               "\"low\":20,\"close\":20,\"volume\":5}]}]}");
    }
    return FakeReply::json("{}", 404);
}

class PacedRoad
{
public:
    PacedRoad()
    {
        road.server.setHandler(answer);
        road.w().requestClock = [this]() { return now; };
        // What the start-up's requests spent was on the platform's clock: the budget starts afresh on
        // the test's.
        road.w().requestBudget = RequestBudget();
    }

    // Lets what the window started finish, and stamps what reached the server with the clock's time.
    void collect()
    {
        QTRY_VERIFY(road.w().quoteCascades.isEmpty() && road.unfinishedRequests() == 0);
        const QList<RecordedRequest> requests = road.server.requests();
        for (qsizetype i = seen; i < requests.size(); ++i) {
            const QString &path = requests.at(i).path;
            if (path.startsWith(QLatin1String("/v8/finance/chart/")))
                arrivals.append(
                    {now, QStringLiteral("yahoo"), QUrl::fromPercentEncoding(path.mid(18).toLatin1())});
            else if (path.startsWith(QLatin1String("/api/quote/")))
                arrivals.append({now, QStringLiteral("brapi"), path.mid(11) + QStringLiteral(".SA")});
        }
        seen = requests.size();
    }

    // Runs the clock on in steps, with a beat every 15 s and the pacer's look in between.
    void runUntil(qint64 endMs, qint64 stepMs = 100)
    {
        while (now + stepMs <= endMs) {
            now += stepMs;
            if ((now - startMs) % 15000 == 0)
                road.w().onQuotePollTimer();
            else
                road.w().dispatchQuoteQueue();
            collect();
        }
    }

    QList<Arrival> of(const QString &host) const
    {
        QList<Arrival> out;
        for (const Arrival &arrival : arrivals) {
            if (arrival.host == host)
                out << arrival;
        }
        return out;
    }

    QuoteRoad road;
    const qint64 startMs = 1000000;
    qint64 now = startMs;
    qsizetype seen = 0;
    QList<Arrival> arrivals;
};

QStringList symbolsOf(const QList<Arrival> &arrivals)
{
    QStringList out;
    for (const Arrival &arrival : arrivals)
        out << arrival.symbol;
    return out;
}

// Requests sent at the same instant travel on parallel connections and may reach the server in any
// order: within one instant the symbols are compared in `order`'s order.
QStringList inSendOrder(const QList<Arrival> &arrivals, const QStringList &order)
{
    QList<Arrival> sorted = arrivals;
    std::stable_sort(sorted.begin(), sorted.end(), [&order](const Arrival &a, const Arrival &b) {
        if (a.atMs != b.atMs)
            return a.atMs < b.atMs;
        // What the order does not name came after all it names.
        const auto rank = [&order](const QString &symbol) {
            const qsizetype at = order.indexOf(symbol);
            return at < 0 ? order.size() : at;
        };
        return rank(a.symbol) < rank(b.symbol);
    });
    return symbolsOf(sorted);
}
} // namespace

class TestMainWindowQuotePacing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void threeHundredSymbolsWithinTheBudget()
    {
        PacedRoad paced;
        MainWindow &w = paced.road.w();
        const QStringList symbols = generatedWatchlist();
        for (const QString &symbol : symbols)
            paced.road.addRow(symbol);
        w.resize(1320, 820);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The user has scrolled to row 120 and selected row 250, without the requests a click starts.
        w.quoteTable->scrollToItem(w.quoteTable->item(120, 0), QAbstractItemView::PositionAtTop);
        {
            const QSignalBlocker table(w.quoteTable);
            const QSignalBlocker selection(w.quoteTable->selectionModel());
            w.quoteTable->setCurrentCell(250, 0);
        }
        const QString selected = symbols.at(250);
        QCOMPARE(w.selectedSymbol(), selected);
        const QStringList inView = w.quoteSymbolsInView();
        QVERIFY2(inView.size() >= 4 && inView.first() == symbols.at(120), qPrintable(inView.join(' ')));
        // What the rows' arrival started (the first row became current and was asked for) ends first.
        QTRY_VERIFY(w.quoteCascades.isEmpty() && paced.road.unfinishedRequests() == 0);
        paced.road.server.clearRequests();
        w.requestBudget = RequestBudget();

        w.onQuotePollTimer();
        paced.collect();
        paced.runUntil(paced.startMs + 75000);

        for (const QString host : {QStringLiteral("yahoo"), QStringLiteral("brapi")}) {
            const QList<Arrival> arrivals = paced.of(host);
            const HostRequestBudget budget =
                host == QLatin1String("yahoo") ? kYahooRequestBudget : kBrapiRequestBudget;
            // At the beat only the burst goes; then one at a time, never two within half a second.
            const qsizetype atBeat = std::count_if(arrivals.cbegin(), arrivals.cend(),
                                                   [&](const Arrival &a) { return a.atMs == paced.startMs; });
            QVERIFY2(atBeat > 0 && atBeat <= budget.burst, qPrintable(host + QString::number(atBeat)));
            for (qsizetype i = atBeat + 1; i < arrivals.size(); ++i)
                QVERIFY2(arrivals.at(i).atMs - arrivals.at(i - 1).atMs >= 500,
                         qPrintable(host + QString::number(arrivals.at(i).atMs - paced.startMs)));
            // No 60 s holds more than the budget, and the budget is used.
            for (qsizetype i = 0; i < arrivals.size(); ++i) {
                const qsizetype inMinute =
                    std::count_if(arrivals.cbegin() + i, arrivals.cend(),
                                  [&](const Arrival &a) { return a.atMs < arrivals.at(i).atMs + 60000; });
                QVERIFY2(inMinute <= budget.perMinute, qPrintable(host + QString::number(inMinute)));
            }
            QVERIFY2(arrivals.size() >= 120, qPrintable(host + QString::number(arrivals.size())));
        }

        // The selected symbol first, then the rows in view from the top, for each host.
        QStringList firstOrder = {selected};
        firstOrder += inView;
        const auto expectedFirst = [&](const QString &host) {
            QStringList out;
            for (const QString &symbol : firstOrder) {
                if (symbol.endsWith(QLatin1String(".SA")) == (host == QLatin1String("brapi")) &&
                    !out.contains(symbol))
                    out << symbol;
            }
            return out;
        };
        for (const QString host : {QStringLiteral("yahoo"), QStringLiteral("brapi")}) {
            const QStringList first = expectedFirst(host);
            QCOMPARE(inSendOrder(paced.of(host), first).mid(0, first.size()), first);
        }

        // The others in turn, from the top in row order: none is asked twice before every other row of
        // its host has been asked once.
        for (const QString host : {QStringLiteral("yahoo"), QStringLiteral("brapi")}) {
            const bool b3 = host == QLatin1String("brapi");
            QStringList waiting; // the host's rows that are neither selected nor in view, in row order
            for (const QString &symbol : symbols) {
                if (symbol.endsWith(QLatin1String(".SA")) == b3 && symbol != selected &&
                    !inView.contains(symbol))
                    waiting << symbol;
            }
            QStringList others;
            for (const QString &symbol : inSendOrder(paced.of(host), waiting)) {
                if (waiting.contains(symbol))
                    others << symbol;
            }
            const qsizetype firstRound = std::min(others.size(), waiting.size());
            QCOMPARE(others.mid(0, firstRound), waiting.mid(0, firstRound));
        }
        // Yahoo's 200 rows take longer than the 75 s; brapi's 100 are all asked, and asked again.
        QVERIFY(paced.of(QStringLiteral("yahoo")).size() < 200);
        QVERIFY(paced.of(QStringLiteral("brapi")).size() > 100);

        // A row asked once at the start and not since shows how old its quote is; a row in view, asked
        // at every beat, does not.
        const QString early = symbols.at(0);
        const QRegularExpression stale(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \(1 min ago\)$)"));
        QVERIFY2(stale.match(paced.road.cell(early, QuoteColumnUpdated)).hasMatch(),
                 qPrintable(paced.road.cell(early, QuoteColumnUpdated)));
        QVERIFY(!paced.road.cell(inView.first(), QuoteColumnUpdated).contains(QLatin1Char('(')));
        w.setLanguage(QStringLiteral("pt_BR"));
        QVERIFY2(paced.road.cell(early, QuoteColumnUpdated).endsWith(QString::fromUtf8(" (há 1 min)")),
                 qPrintable(paced.road.cell(early, QuoteColumnUpdated)));
        // A row never asked yet shows no time at all.
        QCOMPARE(paced.road.cell(symbols.at(297), QuoteColumnUpdated), QStringLiteral("--"));
    }

    // brapi fails: its walk's fallback to Yahoo goes while Yahoo has room in its budget, and not once the
    // budget is spent, so a failing host cannot pass its rows' traffic on to the next one.
    void aFallbackWaitsForItsHostsBudget()
    {
        PacedRoad paced;
        MainWindow &w = paced.road.w();
        paced.road.server.setHandler([](const RecordedRequest &request) {
            if (request.path.startsWith(QLatin1String("/api/quote/")))
                return FakeReply::json(R"({"error":true,"message":"Internal error"})", 500);
            return answer(request);
        });
        paced.road.addRow("PETR4.SA");
        paced.road.server.clearRequests();
        w.onQuotePollTimer();
        paced.collect();
        QCOMPARE(paced.road.paths(), (QStringList{RoadPath::brapi("PETR4"), RoadPath::yahoo("PETR4.SA")}));
        QCOMPARE(paced.road.status("PETR4.SA"), QStringLiteral("free/delayed"));

        // Other rows have spent Yahoo's budget by the next beat.
        paced.now += 15000;
        for (int i = 0; i < kYahooRequestBudget.burst; ++i)
            w.requestBudget.charge(Endpoint::Yahoo, paced.now);
        paced.road.server.clearRequests();
        paced.seen = 0;
        w.onQuotePollTimer();
        paced.collect();
        QCOMPARE(paced.road.paths(), QStringList{RoadPath::brapi("PETR4")});
        QCOMPARE(paced.road.status("PETR4.SA"), QStringLiteral("all providers failed"));
        QVERIFY(paced.road.console().contains(QStringLiteral("yahoo_b3: request budget spent")));
    }

    // The seven default symbols: the beat asks every one of them at once, every 15 s.
    void theDefaultWatchlistIsAskedAtOnce()
    {
        PacedRoad paced;
        MainWindow &w = paced.road.w();
        for (const char *symbol : {"PETR4.SA", "VALE3.SA", "AAPL", "NVDA", "BTCUSDT", "ETHUSDT", "BRL=X"})
            paced.road.addRow(symbol);
        for (int beat = 0; beat < 3; ++beat) {
            w.onQuotePollTimer();
            paced.collect();
            QCOMPARE(w.quoteQueue.size(), 0);
            paced.now += 15000;
        }
        const QStringList once = {"PETR4.SA", "VALE3.SA", "AAPL", "NVDA", "BRL=X"};
        QCOMPARE(paced.arrivals.size(), 3 * once.size());
        for (int beat = 0; beat < 3; ++beat) {
            QStringList asked;
            for (const Arrival &arrival : paced.arrivals.mid(beat * once.size(), once.size())) {
                QCOMPARE(arrival.atMs, paced.startMs + beat * 15000);
                asked << arrival.symbol;
            }
            asked.sort();
            QStringList expected = once;
            expected.sort();
            QCOMPARE(asked, expected);
        }
    }
};

MVX_TEST_MAIN(TestMainWindowQuotePacing)
#include "test_main_window_quote_pacing.moc"
