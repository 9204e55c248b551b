/*
 * Drives small pieces of the quote poller with millisecond times passed in, so no test waits on a
 * clock. A RequestBudget is asked with mayStart, told of each request with charge, and asked for
 * nextStartMs for each host. quoteProviderHost maps a provider key to the host whose budget it
 * draws on, and quotePollOrder ranks the rows to ask. updatedCellText and updatedCellShorterTexts
 * build the Updated cell and its narrower forms.
 */
#include "providers/request_budget.h"
#include "tests/support/test_main.h"
#include "watchlist/quote_age.h"

// The per-host budget of quote polls, the order a round asks its symbols in, and the age a stale row
// shows.
class TestRequestBudget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Requests started whenever the budget allows, one look every 50 ms: the burst goes at once, then
    // one at a time, evenly, and no 60 s ever holds more than the budget.
    void aBusyHostGetsItsBudgetSpreadEvenly()
    {
        RequestBudget budget;
        QList<qint64> starts;
        // Five simulated minutes in 50 ms steps. The inner loop starts everything the budget
        // allows at one instant, so a burst shows up as repeated equal times.
        for (qint64 now = 0; now < 5 * 60000; now += 50) {
            while (budget.mayStart(Endpoint::Yahoo, now)) {
                budget.charge(Endpoint::Yahoo, now);
                starts << now;
            }
        }
        // Taking burst + 1 entries catches a budget that lets one too many through at 0: exactly
        // burst of them may be 0.
        QCOMPARE(starts.mid(0, kYahooRequestBudget.burst + 1).count(0), kYahooRequestBudget.burst);
        for (qsizetype i = kYahooRequestBudget.burst + 1; i < starts.size(); ++i)
            QVERIFY2(starts.at(i) - starts.at(i - 1) >= 500, qPrintable(QString::number(starts.at(i))));
        // A sliding window: each start is counted with every later start less than 60000 ms after
        // it, so any 60 s that opens on a start is checked, not only clock minutes.
        for (qsizetype i = 0; i < starts.size(); ++i) {
            const qsizetype inMinute =
                std::count_if(starts.cbegin() + i, starts.cend(),
                              [from = starts.at(i)](qint64 at) { return at < from + 60000; });
            QVERIFY2(inMinute <= kYahooRequestBudget.perMinute, qPrintable(QString::number(starts.at(i))));
        }
        // The budget is used, not only kept: close to it in every minute after the first.
        QVERIFY(starts.size() >= 5 * (kYahooRequestBudget.perMinute - kYahooRequestBudget.burst) - 2);
    }

    // After burst charges at 1000 the Yahoo host is shut while Brapi, never charged, is open. The
    // next Yahoo start comes one 600 ms step later, at 1600.
    void hostsAreBudgetedApart()
    {
        RequestBudget budget;
        for (int i = 0; i < kYahooRequestBudget.burst; ++i)
            budget.charge(Endpoint::Yahoo, 1000);
        QVERIFY(!budget.mayStart(Endpoint::Yahoo, 1000));
        QVERIFY(budget.mayStart(Endpoint::Brapi, 1000));
        QCOMPARE(budget.nextStartMs(Endpoint::Yahoo, 1000), qint64(1000 + 600));
        QVERIFY(budget.mayStart(Endpoint::Yahoo, 1600));
        // Hosts with a gate of their own are not paced here.
        for (int i = 0; i < 1000; ++i)
            budget.charge(Endpoint::Finnhub, 1000);
        // Finnhub and BinanceRest are never held: a thousand charges leave Finnhub open, and
        // nextStartMs hands back the time it was given, 7.
        QVERIFY(budget.mayStart(Endpoint::Finnhub, 1000));
        QCOMPARE(budget.nextStartMs(Endpoint::BinanceRest, 7), qint64(7));
        // A fallback that had to go leaves a debt: the next start waits for it.
        budget.charge(Endpoint::Yahoo, 1600);
        budget.charge(Endpoint::Yahoo, 1600);
        QVERIFY(!budget.mayStart(Endpoint::Yahoo, 1600 + 600));
        QVERIFY(budget.mayStart(Endpoint::Yahoo, 1600 + 2 * 600));
    }

    // Both Yahoo keys draw on one host's budget, and so do the public and keyed brapi keys.
    void providerHosts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("host"); // -1: none
        QTest::newRow("yahoo us") << "yahoo_us" << int(Endpoint::Yahoo);
        QTest::newRow("yahoo fx") << "yahoo_fx" << int(Endpoint::Yahoo);
        QTest::newRow("brapi public") << "brapi_public" << int(Endpoint::Brapi);
        QTest::newRow("brapi keyed") << "brapi_keyed" << int(Endpoint::Brapi);
        QTest::newRow("binance") << "binance_public" << int(Endpoint::BinanceRest);
        QTest::newRow("finnhub") << "finnhub" << int(Endpoint::Finnhub);
        QTest::newRow("alpha") << "alpha_vantage" << int(Endpoint::AlphaVantage);
        QTest::newRow("unknown") << "nonsense" << -1;
    }

    void providerHosts()
    {
        QFETCH(QString, key);
        QFETCH(int, host);
        const std::optional<Endpoint> found = quoteProviderHost(key);
        // An empty optional for an unknown key is turned into -1, so one int column holds both
        // outcomes.
        QCOMPARE(found ? int(*found) : -1, host);
    }

    // Expected: the selected row, then the rows in view, then the rest. Among the rest,
    // never-asked rows come first in row order, then asked rows with the oldest ask first.
    void pollOrder_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("inView");
        QTest::addColumn<QStringList>("askedOrder"); // asked at 1, 2, 3 ... in this order
        QTest::addColumn<QStringList>("order");
        const QStringList rows = {"A", "B", "C", "D", "E", "F"};
        QTest::newRow("nothing known: row order") << rows << "" << QStringList() << QStringList() << rows;
        QTest::newRow("selected, then in view, then the rest")
            << rows << "E" << QStringList{"C", "D", "E"} << QStringList()
            << QStringList{"E", "C", "D", "A", "B", "F"};
        QTest::newRow("the rest by their last ask, never asked first")
            << rows << "" << QStringList() << QStringList{"A", "B", "C"}
            << QStringList{"D", "E", "F", "A", "B", "C"};
        QTest::newRow("in view even when just asked")
            << rows << "" << QStringList{"A"} << QStringList{"A", "B"}
            << QStringList{"A", "C", "D", "E", "F", "B"};
        // Z and Y are not among the rows, so neither appears; B, in view, leads.
        QTest::newRow("a selection or a view row no longer listed is left out")
            << QStringList{"A", "B"} << "Z" << QStringList{"Y", "B"} << QStringList()
            << QStringList{"B", "A"};
    }

    void pollOrder()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, selected);
        QFETCH(QStringList, inView);
        QFETCH(QStringList, askedOrder);
        QFETCH(QStringList, order);
        // The first name listed gets stamp 1 and the next gets 2, so a smaller stamp means asked
        // longer ago; names not listed have no stamp.
        QHash<QString, qint64> asked;
        for (qsizetype i = 0; i < askedOrder.size(); ++i)
            asked.insert(askedOrder.at(i), i + 1);
        QCOMPARE(quotePollOrder(rows, selected, inView, asked), order);
    }

    // Ages are measured against the 15000 ms beat that updatedCell passes. Up to 30000 ms the
    // stamp stands alone; past that, an age in whole seconds, minutes, hours or days is added,
    // e.g. 185000 ms gives 3 min and 2 h plus 5 ms gives 2 h.
    void updatedCell_data()
    {
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<bool>("portuguese");
        QTest::addColumn<QString>("text");
        const QString at = QStringLiteral("2026-01-05 10:00:00");
        QTest::newRow("fresh") << qint64(10000) << false << at;
        QTest::newRow("exactly twice the beat") << qint64(30000) << false << at;
        QTest::newRow("just past twice") << qint64(31000) << false << at + " (31 s ago)";
        QTest::newRow("minutes") << qint64(185000) << false << at + " (3 min ago)";
        QTest::newRow("minutes in Portuguese")
            << qint64(185000) << true << at + QString::fromUtf8(" (há 3 min)");
        QTest::newRow("hours") << qint64(2 * 3600000 + 5) << false << at + " (2 h ago)";
        QTest::newRow("days") << qint64(3 * 86400000LL) << true << at + QString::fromUtf8(" (há 3 d)");
    }

    void updatedCell()
    {
        QFETCH(qint64, ageMs);
        QFETCH(bool, portuguese);
        QFETCH(QString, text);
        QCOMPARE(updatedCellText(QStringLiteral("2026-01-05 10:00:00"), ageMs, 15000, portuguese), text);
    }

    void updatedCellShorter_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QStringList>("shorter");
        const QString cut = QString(QChar(0x2026));
        // Fresh or stale, the date gives way to an ellipsis while the time and any age stay.
        QTest::newRow("fresh") << "2026-01-05 10:00:00" << QStringList{cut + "10:00:00"};
        QTest::newRow("stale") << "2026-01-05 10:00:53 (1 min ago)"
                               << QStringList{cut + "10:00:53 (1 min ago)"};
        QTest::newRow("stale in Portuguese") << QString::fromUtf8("2026-01-05 10:00:53 (há 1 min)")
                                             << QStringList{cut + QString::fromUtf8("10:00:53 (há 1 min)")};
        // A cell that does not open with a date and a time, such as -- or a date alone, has no
        // shorter form and gives an empty list.
        QTest::newRow("never written") << "--" << QStringList{};
        QTest::newRow("a date alone") << "2026-01-05" << QStringList{};
        QTest::newRow("no date at the start") << "at 2026-01-05 10:00:00" << QStringList{};
    }

    // What the Updated cell gives way first when it is too narrow: the date, never the time or the age.
    void updatedCellShorter()
    {
        QFETCH(QString, cell);
        QFETCH(QStringList, shorter);
        QCOMPARE(updatedCellShorterTexts(cell), shorter);
    }
};

MVX_TEST_MAIN(TestRequestBudget)
#include "test_request_budget.moc"
