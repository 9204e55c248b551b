/*
 * Drives the main window's market-movers panel against loopback fake HTTP services. It checks the
 * request batches each scope sends, the fallbacks when a provider answers empty, rate-limited,
 * failing or hanging, and that a late reply for an abandoned scope changes nothing. The
 * MoversWindow fixture wraps a MainWindow whose data start is marked done, keeps only the movers'
 * status lines, and offers helpers to refresh a scope and to pick out the movers' requests. Other
 * tests call loadMarketMovers directly to check the tables, mosaic, breadth cards, filters and
 * candle rebasing, or stream ticks through a TickerWindow to check how rows track their coins. The
 * last tests cover how movers reach the watchlist, the context menu, the typed filter boxes and
 * the filter choices kept across a restart.
 */
#include "movers/movers_mosaic.h"
#include "shell/main_window.h"
#include "tests/support/default_locale.h"
#include "tests/support/loopback_services.h"
#include "tests/support/modal_script.h"
#include "tests/support/price_typing.h"
#include "tests/support/recorded_replies.h"
#include "tests/support/split_double_click.h"
#include "tests/support/test_main.h"
#include "tests/support/ticker_window.h"
#include "watchlist/quote_columns.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStringListModel>
#include <QTableWidget>
#include <QTimer>
#include <QUrlQuery>

namespace {
// A window whose one-time data start never runs, so only the test's refreshes reach the fake services.
struct MoversWindow
{
    // Declared before window, so the home directory and services are built before the MainWindow
    // and destroyed after it.
    TempHome home;
    LoopbackServices services;
    MainWindow window;
    // Filled by the status-bar hook set up in the constructor, and cleared by refresh so that each
    // load starts from an empty list.
    QStringList moversMessages; // the status lines of the movers loads, oldest first

    MoversWindow()
    {
        window.marketDataStarted = true;
        // The quote walks of the watchlist write their own status lines; only the movers' are kept.
        QObject::connect(window.statusBar(), &QStatusBar::messageChanged, [this](const QString &message) {
            // The three prefixes cover the English and Portuguese loader lines and the "Mover
            // ready" line of the menu's add/select action. Every other status line is ignored.
            if (message.startsWith(QLatin1String("Market movers updated")) ||
                message.startsWith(QString::fromUtf8("Oscilações atualizadas")) ||
                message.startsWith(QLatin1String("Mover ready")))
                moversMessages.append(message);
        });
    }
    FakeHttpServer &server() { return services.server(); }
    // Empty until a movers line has arrived, so a startsWith check against a non-empty prefix
    // fails instead of matching text from an earlier load.
    QString status() const { return moversMessages.isEmpty() ? QString() : moversMessages.last(); }
    // True once any movers line has been captured since the last clear, which is what the QTRY
    // waits poll.
    bool loaded() const { return !moversMessages.isEmpty(); }
    // Sets the scope, then clears both the bar and the captured lines before starting the load.
    // loaded() therefore turns true only on this refresh's own status line.
    void refresh(const QString &scope)
    {
        window.populateMoversScopeCombo(scope);
        window.statusBar()->clearMessage(); // an identical line would not count as a change
        moversMessages.clear();
        window.refreshMarketMovers();
    }
    // The movers' brapi requests: the quote walks' own brapi requests carry a query.
    QList<RecordedRequest> brapiMoversRequests()
    {
        // Keeps only quote-path requests without a query string. For B3 symbols this separates the
        // movers' chunked calls from the watchlist's own brapi calls.
        QList<RecordedRequest> out;
        for (const RecordedRequest &request : services.server().requests()) {
            if (request.path.startsWith(QLatin1String("/api/quote/")) && request.query.isEmpty())
                out.append(request);
        }
        return out;
    }
    // Returns every request on the Yahoo quote path. The movers' calls are not separated from any
    // others here.
    QList<RecordedRequest> yahooMoversRequests()
    {
        return services.server().requestsFor(QStringLiteral("/v7/finance/quote"));
    }
};

QStringList numbered(const QString &pattern, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(pattern.arg(i, 3, 10, QLatin1Char('0')));
    return out;
}

// Strips the prefix, percent-decodes the rest and splits it on commas. For example,
// /api/quote/PETR4%2CVALE3 with prefix /api/quote/ gives PETR4 and VALE3. An empty remainder
// yields a single empty string.
QStringList pathSymbols(const RecordedRequest &request, const QString &prefix)
{
    return QUrl::fromPercentEncoding(request.path.mid(prefix.size()).toLatin1()).split(QLatin1Char(','));
}

// Reads the decoded symbols query item and splits it on commas, so symbols=AAPL,MSFT gives AAPL
// and MSFT.
QStringList yahooSymbols(const RecordedRequest &request)
{
    return QUrlQuery(request.query).queryItemValue(QStringLiteral("symbols"), QUrl::FullyDecoded).split(',');
}

// A brapi or Yahoo quote object.
QJsonObject quoteObject(const QString &symbol, double price, double change)
{
    // Volume is fixed at 1000 for every quote; only symbol, price and change vary between calls.
    return {{"symbol", symbol},
            {"regularMarketPrice", price},
            {"regularMarketChangePercent", change},
            {"regularMarketVolume", 1000}};
}

// Echoes every requested symbol back with a change from its position, so each chunk's reply is real.
FakeReply brapiEcho(const RecordedRequest &request)
{
    QJsonArray results;
    const QStringList symbols = pathSymbols(request, QStringLiteral("/api/quote/"));
    for (int i = 0; i < symbols.size(); ++i)
        results.append(quoteObject(symbols.at(i), 10.0 + i, i % 2 ? -1.0 - i : 1.0 + i));
    return FakeReply::json(QJsonDocument(QJsonObject{{"results", results}}).toJson());
}

// Answers with the Yahoo layout: quotes nested under quoteResponse.result, priced 20+i, with
// changes alternating +0.5 and -0.5 from position 0.
FakeReply yahooEcho(const RecordedRequest &request)
{
    QJsonArray results;
    const QStringList symbols = yahooSymbols(request);
    for (int i = 0; i < symbols.size(); ++i)
        results.append(quoteObject(symbols.at(i), 20.0 + i, i % 2 ? -0.5 : 0.5));
    return FakeReply::json(
        QJsonDocument(QJsonObject{{"quoteResponse", QJsonObject{{"result", results}}}}).toJson());
}

// Writes the Binance 24h ticker layout as a top-level array. The change is passed as a string, and
// every entry shares one last price and quote volume.
QByteArray binanceList(const QList<QPair<QString, QString>> &pairs)
{
    QJsonArray list;
    for (const auto &[symbol, change] : pairs)
        list.append(QJsonObject{{"symbol", symbol},
                                {"lastPrice", "100.5"},
                                {"priceChangePercent", change},
                                {"quoteVolume", "2500000"}});
    return QJsonDocument(list).toJson();
}

// A cell without an item reads as an empty string, so the list always has one entry per table row.
QStringList column(const QTableWidget *table, int col)
{
    QStringList out;
    for (int row = 0; row < table->rowCount(); ++row)
        out.append(table->item(row, col) ? table->item(row, col)->text() : QString());
    return out;
}

// With the default price and volume, each entry's turnover is 10 × 1000 = 10000. That is why three
// default movers total 30.00K on the turnover card.
MoverEntry mover(const QString &symbol, double change, double price = 10.0, double volume = 1000.0)
{
    MoverEntry entry;
    entry.symbol = symbol;
    entry.changePct = change;
    entry.price = price;
    entry.volume = volume;
    return entry;
}

// A zero-delay timer fires only once control returns to an event loop. While showMoversMenu waits
// in the open menu, that loop is the menu's own, so act runs against the menu that is showing.
void whenMenuOpens(std::function<void(QMenu *)> act)
{
    QTimer::singleShot(0, [act]() {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        act(menu);
    });
}

// Makes the matching action current and presses Return on the menu, as a keyboard user would.
// Returns false when no action has exactly that text.
bool choose(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text) {
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
            return true;
        }
    }
    return false;
}

// A card's text is a title line followed by its value. Section 1 onward drops the title: "ADV /
// DEC\n1 / 2" gives "1 / 2".
QString cardValue(const QLabel *card)
{
    return card->text().section(QLatin1Char('\n'), 1);
}
} // namespace

// The movers panel on loopback services: the batch protocol of every scope, late and hanging replies,
// the loader's tables, cards and status line, and the ways a mover reaches the watchlist.
class TestMainWindowMovers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only the 45 symbols with the B3 suffix go to brapi; AAPL is left out. At twenty per request,
    // 45 splits into 20, 20 and 5.
    void b3ScopeAsksBrapiInChunksOfTwenty()
    {
        MoversWindow f;
        f.window.symbolUniverse = numbered(QStringLiteral("B%1.SA"), 45) + QStringList{"AAPL"};
        f.server().setHandler(brapiEcho);
        f.refresh("b3");
        QTRY_VERIFY(f.loaded());
        QList<int> sizes;
        for (const RecordedRequest &request : f.brapiMoversRequests()) {
            sizes.append(static_cast<int>(pathSymbols(request, QStringLiteral("/api/quote/")).size()));
            // No brapi token is set in this window, so no Authorization header may be sent.
            QVERIFY(request.header("Authorization").isEmpty());
            QCOMPARE(request.header("User-Agent"), QByteArray("MURVEX_TERMINAL/0.1 Qt"));
        }
        // Chunks may be recorded in any order, so the sizes are sorted before they are compared.
        std::sort(sizes.begin(), sizes.end());
        QCOMPARE(sizes, (QList<int>{5, 20, 20}));
        QVERIFY(f.status().startsWith(QLatin1String("Market movers updated: B3 delayed (")));
        // Every one of the 45 echoed symbols lands in exactly one of the two tables.
        QCOMPARE(f.window.gainersTable->rowCount() + f.window.losersTable->rowCount(), 45);
        QVERIFY(column(f.window.gainersTable, 0).contains("B000.SA")); // brapi answers without the suffix
        // The counter of outstanding chunk replies must be back to zero once the status line is
        // written.
        QCOMPARE(f.window.pendingMoversReplies, 0);
    }

    // With a token set, an empty brapi answer triggers a second brapi call and then a Yahoo call,
    // all for the same two symbols.
    void keyedEmptyBrapiIsRetriedBareThenYahooWithSuffix()
    {
        MoversWindow f;
        f.window.settings.brapiToken = QStringLiteral("secret-brapi-token");
        f.window.symbolUniverse = {"PETR4.SA", "VALE3.SA"};
        // Every brapi call gets an empty results list, so the chain has to reach Yahoo before any
        // row can appear.
        f.server().setHandler([](const RecordedRequest &request) {
            if (request.path.startsWith(QLatin1String("/v7/finance/quote")))
                return yahooEcho(request);
            return FakeReply::json("{\"results\":[]}");
        });
        f.refresh("b3");
        QTRY_VERIFY(f.loaded());
        const QList<RecordedRequest> brapi = f.brapiMoversRequests();
        const QList<RecordedRequest> yahoo = f.yahooMoversRequests();
        // Exactly two brapi calls: the first carries the bearer token, and the retry carries no
        // header and uses symbols without the suffix.
        QCOMPARE(brapi.size(), 2);
        QCOMPARE(brapi.at(0).header("Authorization"), QByteArray("Bearer secret-brapi-token"));
        QVERIFY(brapi.at(1).header("Authorization").isEmpty());
        QCOMPARE(pathSymbols(brapi.at(1), "/api/quote/"), (QStringList{"PETR4", "VALE3"}));
        QCOMPARE(yahoo.size(), 1);
        QCOMPARE(yahooSymbols(yahoo.first()), (QStringList{"PETR4.SA", "VALE3.SA"}));
        // Yahoo's echo makes position 0 gain and position 1 lose, so PETR4.SA ends up a gainer and
        // VALE3.SA a loser.
        QCOMPARE(column(f.window.gainersTable, 0), QStringList{"PETR4.SA"});
        QCOMPARE(column(f.window.losersTable, 0), QStringList{"VALE3.SA"});
        // The token may reach neither the event console nor the status line.
        QVERIFY(!f.window.eventConsole->toPlainText().contains("secret-brapi-token"));
        QVERIFY(!f.status().contains("secret-brapi-token"));
    }

    void usScopeAsksYahooInChunksOfEighty()
    {
        MoversWindow f;
        // Only the 81 plain US tickers go to Yahoo; the B3 and crypto symbols are excluded. At
        // eighty per request, 81 splits into 80 and 1.
        f.window.symbolUniverse = numbered(QStringLiteral("U%1"), 81) + QStringList{"PETR4.SA", "BTCUSDT"};
        f.server().setHandler(yahooEcho);
        f.refresh("us");
        QTRY_VERIFY(f.loaded());
        QList<int> sizes;
        for (const RecordedRequest &request : f.server().requestsFor(QStringLiteral("/v7/finance/quote")))
            sizes.append(static_cast<int>(yahooSymbols(request).size()));
        std::sort(sizes.begin(), sizes.end());
        QCOMPARE(sizes, (QList<int>{1, 80}));
        // No Alpha Vantage key is set, so the /query endpoint is never asked.
        QVERIFY(f.server().requestsFor(QStringLiteral("/query")).isEmpty());
        QVERIFY(f.status().startsWith(QLatin1String("Market movers updated: US delayed (")));
    }

    void alphaVantageComesFirstWithAKey()
    {
        // The recorded reply file is read from a directory that may be absent, in which case the
        // test is skipped rather than failed.
        if (realDataDirectory().isEmpty())
            QSKIP("recorded replies not available");
        MoversWindow f;
        f.window.settings.alphaVantageApiKey = QStringLiteral("AVKEY123");
        f.window.symbolUniverse = {"AAPL", "MSFT"};
        f.server().setReply(
            QStringLiteral("/query"),
            recordedReply("alphavantage/top_gainers_losers_2024-07-12_recorded_keys_sorted.json"));
        f.refresh("us");
        QTRY_VERIFY(f.loaded());
        const QList<RecordedRequest> alpha = f.server().requestsFor(QStringLiteral("/query"));
        // With a key set, one Alpha Vantage call answers the whole US scope and Yahoo is never
        // asked.
        QCOMPARE(alpha.size(), 1);
        QCOMPARE(alpha.first().query, QStringLiteral("function=TOP_GAINERS_LOSERS&apikey=AVKEY123"));
        QVERIFY(f.server().requestsFor(QStringLiteral("/v7/finance/quote")).isEmpty());
        // The recorded reply yields 20 rows in each table.
        QCOMPARE(f.window.gainersTable->rowCount(), 20);
        QCOMPARE(f.window.losersTable->rowCount(), 20);
        // The key appears in the request query string but must reach neither the console nor the
        // status line.
        QVERIFY(!f.window.eventConsole->toPlainText().contains("AVKEY123"));
        QVERIFY(!f.status().contains("AVKEY123"));
    }

    void alphaRateLimitStartsTheCooldown_data()
    {
        // Each row pairs a Retry-After header value with the cooldown it should produce. Without
        // the header the cooldown is 60 seconds, and shorter values are raised to 60, so "5" gives
        // 60 and "120" stays 120.
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<int>("cooldownSeconds");
        QTest::newRow("retry after 120") << QByteArray("120") << 120;
        QTest::newRow("no header") << QByteArray() << 60;
        QTest::newRow("retry after 5 (at least 60)") << QByteArray("5") << 60;
    }

    void alphaRateLimitStartsTheCooldown()
    {
        QFETCH(QByteArray, retryAfter);
        QFETCH(int, cooldownSeconds);
        MoversWindow f;
        f.window.settings.alphaVantageApiKey = QStringLiteral("AVKEY");
        f.window.symbolUniverse = {"AAPL", "MSFT"};
        // A 429 status with a rate-limit note in the body. The header is attached only in the rows
        // that supply one.
        FakeReply limited = FakeReply::json("{\"Note\":\"call frequency is 5 calls per minute\"}", 429);
        if (!retryAfter.isEmpty())
            limited.headers.append({"Retry-After", retryAfter});
        f.server().setReply(QStringLiteral("/query"), limited);
        f.server().setHandler({});
        f.server().setReply(QStringLiteral("/v7/finance/quote"),
                            FakeReply::json(R"({"quoteResponse":{"result":[
                                {"symbol":"AAPL","regularMarketPrice":200,"regularMarketChangePercent":1.5}]}})"));
        // The window sets its deadline as the current time plus the cooldown at some moment during
        // the refresh. The deadline must therefore fall between the two clock readings, each
        // shifted by the same number of seconds.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        f.refresh("us");
        QTRY_VERIFY(f.loaded());
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(f.window.alphaVantageCooldownUntilMs >= before + cooldownSeconds * 1000LL);
        QVERIFY(f.window.alphaVantageCooldownUntilMs <= after + cooldownSeconds * 1000LL);
        QCOMPARE(f.server().requestsFor(QStringLiteral("/v7/finance/quote")).size(),
                 1); // the US set went to Yahoo
        // Yahoo's single quote for AAPL, up 1.5 percent, is the only gainer shown.
        QCOMPARE(column(f.window.gainersTable, 0), QStringList{"AAPL"});

        // During the cooldown the US set goes straight to Yahoo.
        f.server().clearRequests();
        f.refresh("us");
        QTRY_VERIFY(f.loaded());
        QVERIFY(f.server().requestsFor(QStringLiteral("/query")).isEmpty());
        QCOMPARE(f.server().requestsFor(QStringLiteral("/v7/finance/quote")).size(), 1);
    }

    // Alpha Vantage answers with both lists empty and the universe has no US ticker. The US scope
    // then falls back to the US rows of the quote table.
    void alphaWithAnEmptyUsSetFallsBackToTheUsRows()
    {
        MoversWindow f;
        f.window.settings.alphaVantageApiKey = QStringLiteral("AVKEY");
        f.window.symbolUniverse = {"PETR4.SA"};
        f.server().setReply(QStringLiteral("/query"),
                            FakeReply::json("{\"top_gainers\":[],\"top_losers\":[]}"));
        // AAPL must already have a quote-table row. Giving it a 1.25 percent change makes it the
        // one fallback gainer.
        const int aapl = f.window.findSymbolRow("AAPL");
        QVERIFY(aapl >= 0);
        f.window.updateQuoteRow("AAPL", 210.0, 1.25, "Yahoo", "12 ms", "ok");
        f.refresh("us");
        QTRY_VERIFY(f.loaded());
        QCOMPARE(f.server().requestsFor(QStringLiteral("/query")).size(), 1);
        QCOMPARE(column(f.window.gainersTable, 0), QStringList{"AAPL"});
        QVERIFY(
            f.status().startsWith(QLatin1String("Market movers updated: US delayed (1 gainers, 0 losers)")));
    }

    void emptySetsAndTheFallbackLabel_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("label");
        QTest::newRow("all, English") << "en"
                                      << "all"
                                      << "All delayed fallback";
        QTest::newRow("all, Portuguese") << "pt_BR"
                                         << "all"
                                         << "Tudo com delay fallback";
        QTest::newRow("b3 shows the watchlist") << "en"
                                                << "b3"
                                                << "Watchlist Hour";
        QTest::newRow("b3 shows the watchlist, Portuguese") << "pt_BR"
                                                            << "b3"
                                                            << "Lista pessoal Hora";
    }

    void emptySetsAndTheFallbackLabel()
    {
        QFETCH(QString, language);
        QFETCH(QString, scope);
        QFETCH(QString, label);
        MoversWindow f;
        f.window.settings.language = language;
        // An empty interval leaves the combo at its default, which the expected labels name Hour.
        f.window.populateMoversIntervalCombo(QString());
        f.window.symbolUniverse.clear();
        f.refresh(scope);
        // Picks the prefix in the window's language, with the label inserted before the opening
        // parenthesis of the counts.
        const QString expected = language == QLatin1String("en")
                                     ? QStringLiteral("Market movers updated: %1 (").arg(label)
                                     : QStringLiteral("Oscilações atualizadas: %1 (").arg(label);
        QVERIFY2(f.status().startsWith(expected), qPrintable(f.status())); // loaded at once, nothing sent
        QVERIFY(f.server().requestsFor(QStringLiteral("/v7/finance/quote")).isEmpty());
    }

    // The B3 reply is held back 400 ms while the scope moves to crypto. The late reply must
    // neither touch the tables nor leave any snapshot behind.
    void lateBatchReplyChangesNothing()
    {
        MoversWindow f;
        f.window.symbolUniverse = {"PETR4.SA"};
        f.server().setHandler([](const RecordedRequest &request) {
            if (request.path.startsWith(QLatin1String("/api/quote/"))) {
                FakeReply reply = brapiEcho(request);
                reply.delayMs = 400;
                return reply;
            }
            // Every request other than a brapi quote gets the Binance list: BTCUSDT up 4.5 and
            // ETHUSDT down 2, hence 1 gainer and 1 loser.
            return FakeReply::json(binanceList({{"BTCUSDT", "4.5"}, {"ETHUSDT", "-2"}}));
        });
        f.refresh("b3");
        // Switching scopes only after the B3 request is on the wire makes its reply truly late.
        QVERIFY(f.server().waitForRequests(1));
        f.refresh("crypto");
        QTRY_VERIFY(f.loaded());
        QVERIFY(
            f.status().startsWith(QLatin1String("Market movers updated: Crypto 24h (1 gainers, 1 losers)")));
        QTest::qWait(700); // the b3 reply arrives now
        QVERIFY(f.status().startsWith(QLatin1String("Market movers updated: Crypto 24h")));
        QCOMPARE(column(f.window.gainersTable, 0), QStringList{"BTCUSDT"});
        // No snapshot for PETR4.SA proves the dropped B3 reply was not merged into the stored
        // movers either.
        QVERIFY(!f.window.moverSnapshots.contains("PETR4.SA"));
        QVERIFY(f.window.moversList.isEmpty());
    }

    // The same check with the roles swapped: a delayed Binance reply against a watchlist scope
    // that loads at once.
    void lateCryptoReplyChangesNothing()
    {
        MoversWindow f;
        FakeReply slow = FakeReply::json(binanceList({{"BTCUSDT", "4.5"}}));
        slow.delayMs = 400;
        f.server().setReply(QStringLiteral("/api/v3/ticker/24hr"), slow);
        f.refresh("crypto");
        QVERIFY(f.server().waitForRequests(1));
        f.refresh("watchlist");
        // The watchlist scope loads synchronously, so no QTRY is needed here.
        QVERIFY(f.status().startsWith(QLatin1String("Market movers updated: Watchlist Hour")));
        QTest::qWait(700);
        QVERIFY(f.status().startsWith(QLatin1String("Market movers updated: Watchlist Hour")));
        QVERIFY(!f.window.moverSnapshots.contains("BTCUSDT"));
    }

    // Every host hangs. With a 300 ms transfer limit, brapi and then Yahoo are abandoned, and the
    // batch still finishes from the quote table's B3 rows.
    void aHangingHostStillFinishesTheBatch()
    {
        MoversWindow f;
        f.window.quoteTransferLimitMs = 300;
        f.window.symbolUniverse = {"PETR4.SA", "VALE3.SA"};
        f.server().setDefaultReply(FakeReply::hanging());
        // PETR4.SA's row carries a 2 percent loss, so it becomes the one loser. VALE3.SA has no
        // quote and shows nowhere.
        f.window.updateQuoteRow("PETR4.SA", 36.5, -2.0, "brapi", "9 ms", "ok");
        f.refresh("b3");
        // Both providers must time out in turn, so the wait is longer than the default QTRY
        // timeout.
        QTRY_VERIFY_WITH_TIMEOUT(f.loaded(), 5000);
        // brapi gave up, then Yahoo did: the batch took the B3 rows of the quote table.
        QVERIFY(!f.server().requestsFor(QStringLiteral("/v7/finance/quote")).isEmpty());
        QCOMPARE(column(f.window.losersTable, 0), QStringList{"PETR4.SA"});
        QCOMPARE(f.window.pendingMoversReplies, 0);
    }

    // An HTTP 500 from Binance is logged as an error, and the panel falls back to the watchlist
    // rows.
    void binanceFailureShowsTheWatchlist()
    {
        MoversWindow f;
        f.server().setReply(QStringLiteral("/api/v3/ticker/24hr"), FakeReply::json("{}", 500));
        f.refresh("crypto");
        QTRY_VERIFY(f.loaded());
        QVERIFY(
            f.window.eventConsole->toPlainText().contains("Market movers error: Binance 24h request failed"));
        QVERIFY(f.status().startsWith(QLatin1String("Market movers updated: Watchlist Hour")));
    }

    // A body that is not JSON is treated as an empty list, not as a failure: the crypto label is
    // kept with zero counts and an empty mosaic.
    void binanceGarbageLoadsAnEmptyList()
    {
        MoversWindow f;
        f.server().setReply(QStringLiteral("/api/v3/ticker/24hr"), FakeReply::text("\x01\xffnot json"));
        f.refresh("crypto");
        QTRY_VERIFY(f.loaded());
        QVERIFY(
            f.status().startsWith(QLatin1String("Market movers updated: Crypto 24h (0 gainers, 0 losers)")));
        QCOMPARE(f.window.moversMosaic->movers().size(), 0);
    }

    // Each row pairs an interval and language with the exact status line. In the day interval AAA
    // keeps its source change of -3, giving 1 gainer and 2 losers. In the week interval AAA is
    // rebased to +10 from its candles, giving 2 gainers and 1 loser, and only AAA counts as an
    // adjusted local series.
    void loaderStatusAndRebasing_data()
    {
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("status");
        QTest::newRow("day: no suffix") << "day"
                                        << "en"
                                        << "Market movers updated: SRC (1 gainers, 2 losers)";
        QTest::newRow("week counts series of 2+")
            << "week"
            << "en"
            << "Market movers updated: SRC (2 gainers, 1 losers) | 1 local "
               "series adjusted, others provider daily";
        QTest::newRow("week, Portuguese")
            << "week"
            << "pt_BR"
            << "Oscilações atualizadas: SRC (2 altas, 1 baixas) | 1 séries locais "
               "ajustadas, demais no diário do provedor";
    }

    void loaderStatusAndRebasing()
    {
        QFETCH(QString, interval);
        QFETCH(QString, language);
        QFETCH(QString, status);
        MoversWindow f;
        f.window.settings.language = language;
        f.window.populateMoversIntervalCombo(interval);
        // Any fixed time works here; only the order of the two AAA candles and their closes, 100
        // then 110, matter.
        const qint64 t = 1700000000;
        // Two candles: re-based to +10 % whatever the source said; one candle: left alone.
        f.window.candlesBySymbol["AAA"] = {{t, 100, 100, 100, 100, 5}, {t + 60, 110, 110, 110, 110, 5}};
        // A single candle is not a series, so BBB keeps its source change of +2 in every interval.
        f.window.candlesBySymbol["BBB"] = {{t, 1, 1, 1, 1, 1}};
        // CCC has no candles at all and always keeps its -1.
        f.window.loadMarketMovers({mover("AAA", -3.0), mover("BBB", 2.0), mover("CCC", -1.0)}, "SRC");
        QCOMPARE(f.status(), status);
        const double aaa = f.window.moverSnapshots.value("AAA").changePct;
        // The day interval uses the source's -3; any other interval uses (110 - 100) / 100 = +10
        // percent.
        QCOMPARE(aaa, interval == QLatin1String("day") ? -3.0 : 10.0);
        // The source label is recorded per symbol alongside its snapshot.
        QCOMPARE(f.window.moverSourceLabels.value("AAA"), QStringLiteral("SRC"));
    }

    // Sixty gainers from +0.5 to +30 and sixty losers from -0.25 to -15 are cut to fifty per
    // table. The mosaic then takes thirty entries ranked by absolute change.
    void loaderCutsFiftyAndFillsTheMosaic()
    {
        MoversWindow f;
        f.window.populateMoversIntervalCombo("day");
        QList<MoverEntry> list;
        for (int i = 1; i <= 60; ++i) {
            list.append(mover(QStringLiteral("G%1").arg(i), i * 0.5));
            list.append(mover(QStringLiteral("L%1").arg(i), -i * 0.25));
        }
        // Comparisons with NaN are false, so the ordering check below would fail if the NaN entry
        // reached the mosaic. It is also not counted in the status.
        list.append(mover("NAN", std::numeric_limits<double>::quiet_NaN()));
        f.window.loadMarketMovers(list, "SRC");
        QCOMPARE(f.window.gainersTable->rowCount(), 50);
        QCOMPARE(f.window.losersTable->rowCount(), 50);
        const QList<MoverEntry> mosaic = f.window.moversMosaic->movers();
        QCOMPARE(mosaic.size(), 30);
        // G60 at +30 outranks L60, whose loss is only 15, so a gainer leads the mosaic.
        QCOMPARE(mosaic.first().symbol, QStringLiteral("G60"));
        for (qsizetype i = 1; i < mosaic.size(); ++i)
            QVERIFY(std::abs(mosaic.at(i - 1).changePct) >= std::abs(mosaic.at(i).changePct));
        QVERIFY(f.status().startsWith(QLatin1String("Market movers updated: SRC (50 gainers, 50 losers)")));
    }

    // Snapshots merge across loads: a symbol present in both takes the later change and label, and
    // a symbol seen only once keeps its first label.
    void snapshotsAccumulateOverScopes()
    {
        MoversWindow f;
        f.window.loadMarketMovers({mover("BTCUSDT", 1.0), mover("PETR4.SA", 2.0)}, "Crypto 24h");
        f.window.loadMarketMovers({mover("PETR4.SA", -4.0), mover("VALE3.SA", 1.0)}, "B3 delayed");
        // The keys come back in sorted order, which the expected list relies on.
        QCOMPARE(f.window.moverSnapshots.keys(), (QStringList{"BTCUSDT", "PETR4.SA", "VALE3.SA"}));
        QCOMPARE(f.window.moverSnapshots.value("PETR4.SA").changePct, -4.0);
        QCOMPARE(f.window.moverSourceLabels.value("PETR4.SA"), QStringLiteral("B3 delayed"));
        QCOMPARE(f.window.moverSourceLabels.value("BTCUSDT"), QStringLiteral("Crypto 24h"));
    }

    // A sector filter keeps only movers in that sector, and a minimum volume drops movers below
    // it.
    void filtersAndSectors()
    {
        MoversWindow f;
        f.window.populateMoversIntervalCombo("day");
        // Only PETR4.SA gets a sector; VALE3.SA stays unclassified and is filtered out of the
        // Energy view.
        f.window.sectorBySymbol["PETR4.SA"] = QStringLiteral("Energy");
        f.window.populateMoversSectorCombo("Energy");
        f.window.loadMarketMovers({mover("PETR4.SA", 2.0), mover("VALE3.SA", 3.0)}, "SRC");
        QCOMPARE(column(f.window.gainersTable, 0), QStringList{"PETR4.SA"});
        QCOMPARE(column(f.window.gainersTable, 5), QStringList{"Energy"});
        QCOMPARE(f.window.currentMoversSector(), QStringLiteral("Energy")); // kept across the sector refill

        f.window.populateMoversSectorCombo("all");
        // Blocking signals lets the minimum be set without the box starting a refresh of its own.
        f.window.moversMinVolumeSpin->blockSignals(true);
        f.window.moversMinVolumeSpin->setValue(5000);
        // PETR4.SA's volume of 6000 passes the 5000 minimum; VALE3.SA's 100 does not. The breadth
        // card counts only what passed: 1 up, 0 down.
        f.window.loadMarketMovers({mover("PETR4.SA", 2.0, 10, 6000), mover("VALE3.SA", 3.0, 10, 100)}, "SRC");
        QCOMPARE(column(f.window.gainersTable, 0), QStringList{"PETR4.SA"});
        QCOMPARE(cardValue(f.window.breadthCards.at(0)), QStringLiteral("1 / 0"));
    }

    void tableFormatsAndColours()
    {
        MoversWindow f;
        f.window.populateMoversIntervalCombo("day");
        f.window.gainersTable->sortItems(0, Qt::AscendingOrder);
        // AAA prices at 2500 with volume 1000. BBB prices at 0.25 with volume 2e6, so its turnover
        // is 0.25 × 2e6 = 500000.
        f.window.loadMarketMovers({mover("AAA", 1.0, 2500, 1000), mover("BBB", -3.456, 0.25, 2e6)}, "SRC");
        // A price of at least one shows two decimals, while 0.25 shows four. A change of -3.456
        // rounds to -3.46%.
        QCOMPARE(column(f.window.gainersTable, 1), QStringList{"2500.00"});
        QCOMPARE(column(f.window.losersTable, 1), QStringList{"0.2500"});
        QCOMPARE(column(f.window.losersTable, 2), QStringList{"-3.46%"});
        QCOMPARE(f.window.losersTable->item(0, 2)->foreground().color(), QColor("#f45d5d"));
        QCOMPARE(f.window.gainersTable->item(0, 2)->foreground().color(), QColor("#20c878"));
        // Volume 2e6 reads 2.00M and turnover 500000 reads 500.00K. A symbol without a sector
        // reads Unclassified.
        QCOMPARE(column(f.window.losersTable, 3), QStringList{"2.00M"});
        QCOMPARE(column(f.window.losersTable, 4), QStringList{"500.00K"});
        QCOMPARE(column(f.window.losersTable, 5), QStringList{"Unclassified"});
        QVERIFY(f.window.gainersTable->item(0, 0)->font().bold());

        // A coin below a cent keeps four significant digits.
        f.window.loadMarketMovers({mover("SHIBUSDT", 4.0, 0.00001234, 1e9)}, "SRC");
        QCOMPARE(column(f.window.gainersTable, 1), QStringList{"0.00001234"});
    }

    // Until the user picks a sort, each table shows the loader's ranking: the largest move on top.
    void tablesShowTheRankingUntilTheUserSorts()
    {
        MoversWindow f;
        f.window.populateMoversIntervalCombo("day");
        f.window.loadMarketMovers({mover("AAA", 1.0), mover("BBB", 5.0), mover("CCC", 3.0),
                                   mover("DDD", -4.0), mover("EEE", -0.5), mover("FFF", -2.0)},
                                  "SRC");
        // Gainers run BBB +5, CCC +3, AAA +1, and losers run DDD -4, FFF -2, EEE -0.5. In both
        // tables the largest move comes first.
        QCOMPARE(column(f.window.gainersTable, 0), (QStringList{"BBB", "CCC", "AAA"}));
        QCOMPARE(column(f.window.losersTable, 0), (QStringList{"DDD", "FFF", "EEE"}));
    }

    // A volume sort set before the load is kept. The expected order BBB, CCC, AAA follows volumes
    // 1e9, 1e5 and 10, not the change ranking AAA, CCC, BBB.
    void aUserSortSurvivesTheNextLoad()
    {
        MoversWindow f;
        f.window.populateMoversIntervalCombo("day");
        f.window.gainersTable->sortItems(3, Qt::DescendingOrder); // by volume, largest first
        f.window.loadMarketMovers(
            {mover("AAA", 5.0, 10, 10), mover("BBB", 1.0, 10, 1e9), mover("CCC", 3.0, 10, 1e5)}, "SRC");
        QCOMPARE(column(f.window.gainersTable, 0), (QStringList{"BBB", "CCC", "AAA"}));
    }

    void breadthCardsAfterALoadAndALanguageChange()
    {
        MoversWindow f;
        f.window.populateMoversIntervalCombo("day");
        f.window.loadMarketMovers({mover("AAA", -1.0), mover("BBB", -2.0), mover("CCC", 4.0)}, "SRC");
        // One advancer against two decliners; the card takes the loss colour when decliners
        // outnumber advancers.
        QCOMPARE(f.window.breadthCards.at(0)->text(), QStringLiteral("ADV / DEC\n1 / 2"));
        QVERIFY(f.window.breadthCards.at(0)->styleSheet().contains("#f45d5d"));
        // The -1.00% shown matches the middle value of -2, -1 and 4, not their mean of 0.33.
        QCOMPARE(cardValue(f.window.breadthCards.at(1)), QStringLiteral("-1.00%"));
        QCOMPARE(cardValue(f.window.breadthCards.at(2)), QStringLiteral("CCC 4.00%"));
        QCOMPARE(cardValue(f.window.breadthCards.at(3)), QStringLiteral("BBB -2.00%"));
        // Three default movers at 10 × 1000 each give 30000, shown as 30.00K.
        QCOMPARE(cardValue(f.window.breadthCards.at(4)), QStringLiteral("30.00K"));

        f.window.setLanguage("pt_BR");
        QCOMPARE(f.window.breadthCards.at(0)->text(), QStringLiteral("ALTAS / BAIXAS\n1 / 2")); // value kept
        QVERIFY(f.window.breadthCards.at(0)->styleSheet().contains("#20c878")); // neutral colour
        QCOMPARE(f.window.breadthCards.at(3)->text(), QStringLiteral("MAIOR BAIXA\nBBB -2.00%"));

        // An empty load resets every card: counts to 0 / 0, the top-mover cards to --, and
        // turnover to 0.00.
        f.window.loadMarketMovers({}, "SRC");
        QCOMPARE(cardValue(f.window.breadthCards.at(0)), QStringLiteral("0 / 0"));
        QCOMPARE(cardValue(f.window.breadthCards.at(2)), QStringLiteral("--"));
        QCOMPARE(cardValue(f.window.breadthCards.at(4)), QStringLiteral("0.00"));
    }

    // In the watchlist scope, quote updates queue a load rather than running it. The load takes
    // its changes from the quote rows: AAPL +1.5 and NVDA -2.5.
    void watchlistMoversRebaseAndCoalesce()
    {
        MoversWindow f;
        f.window.populateMoversScopeCombo("watchlist");
        f.window.populateMoversIntervalCombo("day");
        f.window.updateQuoteRow("AAPL", 210.0, 1.5, "Yahoo", "1 ms", "ok");
        f.window.updateQuoteRow("NVDA", 120.0, -2.5, "Yahoo", "1 ms", "ok");
        // Lines captured while the scope and interval were being set are dropped, so only the
        // queued load counts.
        f.moversMessages.clear();
        QTRY_VERIFY(f.loaded()); // queued from the quotes, loaded on the next turn
        QCOMPARE(column(f.window.gainersTable, 0), QStringList{"AAPL"});
        QCOMPARE(column(f.window.losersTable, 0), QStringList{"NVDA"});
        QVERIFY(f.status().startsWith(
            QLatin1String("Market movers updated: Watchlist Day (1 gainers, 1 losers)")));
    }

    // A quote-table entry's volume is its last candle's, which for a crypto pair counts coins: its
    // turnover is that volume at the price, in the tables and on the TURNOVER card alike.
    void watchlistTurnoverIsTheCandleVolumeAtItsPrice()
    {
        MoversWindow f;
        f.window.populateMoversScopeCombo("watchlist");
        f.window.populateMoversIntervalCombo("day");
        // SHIBUSDT is given a watchlist row first, so its quote has a row to land in.
        f.window.addWatchlistRow("SHIBUSDT", f.window.classifySymbol("SHIBUSDT"), "Binance", "pending",
                                 false);
        Candle shib;
        shib.time = 1700000000;
        shib.open = shib.high = shib.low = shib.close = 0.00002;
        shib.volume = 1245.55e9;
        Candle btc = shib;
        btc.open = btc.high = btc.low = btc.close = 60000.0;
        btc.volume = 677.0;
        Candle aapl = shib;
        aapl.open = aapl.high = aapl.low = aapl.close = 200.0;
        aapl.volume = 1500.0;
        f.window.candlesBySymbol.insert("SHIBUSDT", CandleList{shib});
        f.window.candlesBySymbol.insert("BTCUSDT", CandleList{btc});
        f.window.candlesBySymbol.insert("AAPL", CandleList{aapl});
        f.window.updateQuoteRow("SHIBUSDT", 0.00002, 5.0, "Binance", "1 ms", "ok");
        f.window.updateQuoteRow("BTCUSDT", 60000.0, 2.0, "Binance", "1 ms", "ok");
        f.window.updateQuoteRow("AAPL", 200.0, -1.0, "Yahoo", "1 ms", "ok");
        // Earlier loads may have run with only some of the quotes, so the wait is for the load
        // that counts all three.
        QTRY_VERIFY(f.status().contains(QLatin1String("(2 gainers, 1 losers)")));
        QCOMPARE(column(f.window.gainersTable, 0), (QStringList{"SHIBUSDT", "BTCUSDT"}));
        // The volume column shows the raw candle volume, in coins for the crypto pairs.
        QCOMPARE(column(f.window.gainersTable, 3), (QStringList{"1245.55B", "677.00"})); // coins
        QCOMPARE(column(f.window.gainersTable, 4), (QStringList{"24.91M", "40.62M"}));
        QCOMPARE(column(f.window.losersTable, 4), QStringList{"300.00K"});
        QCOMPARE(cardValue(f.window.breadthCards.at(4)), QStringLiteral("65.83M"));
    }

    // A watchlist load queued by a quote belongs to the scope it was asked under: once the scope has
    // changed, whether by the user (a new load of its own) or by a refill of the combo (settings or a
    // workspace), the queued load must not put the watchlist back over the tables.
    void aQueuedWatchlistLoadYieldsToANewScope_data()
    {
        QTest::addColumn<bool>("byUser");
        QTest::newRow("user picks crypto") << true;
        QTest::newRow("combo refilled with crypto") << false;
    }

    void aQueuedWatchlistLoadYieldsToANewScope()
    {
        // True switches the scope through the combo as a user would; false refills the combo under
        // code control.
        QFETCH(bool, byUser);
        MoversWindow f;
        f.server().setReply(QStringLiteral("/api/v3/ticker/24hr"),
                            FakeReply::json(binanceList({{"BTCUSDT", "4.5"}, {"ETHUSDT", "-2"}})));
        f.window.populateMoversScopeCombo("watchlist");
        f.window.updateQuoteRow("AAPL", 210.0, 1.5, "Yahoo", "1 ms", "ok");
        QTRY_VERIFY(f.loaded()); // the first load runs at once and starts the throttle's quiet gap
        QVERIFY(f.status().startsWith(QLatin1String("Market movers updated: Watchlist Hour")));
        // A second quote inside the throttle's quiet gap stays queued instead of loading.
        f.window.updateQuoteRow("AAPL", 211.0, 1.6, "Yahoo", "1 ms", "ok");
        QVERIFY(f.window.watchlistMoversCall.isPending());

        f.moversMessages.clear();
        // A user's pick starts a crypto load of its own; the refill starts none.
        if (byUser) {
            f.window.moversScopeCombo->setCurrentIndex(f.window.moversScopeCombo->findData("crypto"));
            QTRY_VERIFY(f.loaded());
        } else {
            f.window.populateMoversScopeCombo("crypto");
        }
        // Waits until the queued call has fired or been dropped. Any line it may have written must
        // then carry the crypto label.
        QTRY_VERIFY(!f.window.watchlistMoversCall.isPending());
        for (const QString &message : std::as_const(f.moversMessages))
            QVERIFY2(message.startsWith(QLatin1String("Market movers updated: Crypto 24h")),
                     qPrintable(message));
        if (byUser)
            QCOMPARE(column(f.window.gainersTable, 0), QStringList{"BTCUSDT"});
        else
            QVERIFY(f.moversMessages.isEmpty()); // the refill loads nothing, and nor may the queued call
    }

    // Double-clicking a mover already in the watchlist only selects it. One not yet there is
    // added, persisted and then selected.
    void doubleClickSelectsOrAdds()
    {
        MoversWindow f;
        f.window.populateMoversIntervalCombo("day");
        f.window.loadMarketMovers({mover("AAPL", 2.0), mover("TSLA", 3.0)}, "SRC");
        const int aaplRow = column(f.window.gainersTable, 0).indexOf("AAPL");
        // The column clicked does not matter; the symbol is read from the row.
        f.window.onGainersDoubleClicked(aaplRow, 2);
        QCOMPARE(f.window.selectedSymbol(), QStringLiteral("AAPL"));
        QVERIFY(f.window.eventConsole->toPlainText().contains("Market mover selected: AAPL"));

        const int rows = f.window.quoteTable->rowCount();
        f.window.onGainersDoubleClicked(column(f.window.gainersTable, 0).indexOf("TSLA"), 0);
        QCOMPARE(f.window.quoteTable->rowCount(), rows + 1);
        QCOMPARE(f.window.selectedSymbol(), QStringLiteral("TSLA"));
        QVERIFY(f.window.symbolUniverse.contains("TSLA"));
        QVERIFY(f.window.eventConsole->toPlainText().contains("Market mover added to watchlist: TSLA"));
        // The added symbol is written to the watchlist file at once.
        QVERIFY(TempHome::readFile(f.window.watchlistWritePath()).contains("TSLA"));

        // The mosaic path upper-cases the symbol, so tsla finds the existing TSLA row. A blank
        // symbol is ignored.
        f.window.onMosaicTileActivated("tsla"); // normalised: already there, only selected
        QCOMPARE(f.window.quoteTable->rowCount(), rows + 1);
        f.window.onMosaicTileActivated("   ");
        QCOMPARE(f.window.quoteTable->rowCount(), rows + 1);
    }

    // The watchlist movers reload on every quote: while a coin streams, a double click on its row still
    // selects it when a tick that keeps the ranking rewrites the row between the two clicks.
    void aDoubleClickSelectsItsMoverWhileTheCoinStreams()
    {
        TickerWindow live;
        live.window.populateMoversScopeCombo("watchlist");
        live.window.populateMoversIntervalCombo("day");
        QTableWidget *table = live.window.gainersTable;
        QVERIFY(live.start(table));
        // Reads BTCUSDT's price cell wherever its row sits, so each tick can be awaited until the
        // table shows it.
        const auto price = [table]() { return cellOfRow(table, "BTCUSDT", 1); };
        live.tick("ETHUSDT", "3000.00", "1.0");
        QVERIFY(live.tickAndWait("BTCUSDT", "60000.00", "2.0", price));
        // BTCUSDT must not already be selected, so the final check proves the double click did the
        // selecting.
        QVERIFY(live.window.selectedSymbol() != QLatin1String("BTCUSDT"));

        const int row = static_cast<int>(column(table, 0).indexOf("BTCUSDT"));
        // The two halves of the double click are sent separately so that a tick can land between
        // them.
        SplitDoubleClick click(table, table->model()->index(row, 2));
        click.firstClick();
        // The price moves while the change stays at 2.0, so the ranking and BTCUSDT's row index
        // stay put.
        QVERIFY(live.tickAndWait("BTCUSDT", "60100.00", "2.0", price));
        QCOMPARE(column(table, 0).indexOf("BTCUSDT"), row); // still ranked where it was clicked
        click.secondClick();
        QCOMPARE(live.window.selectedSymbol(), QStringLiteral("BTCUSDT"));
    }

    // Two streaming coins that swap ranks swap rows: the rows a tick rewrites in place are only those that
    // keep their places, whether the table shows the loader's ranking or a sort the user clicked.
    void watchlistMoversFollowTwoCoinsThatSwapRanks_data()
    {
        QTest::addColumn<bool>("gainers");
        QTest::addColumn<bool>("userSort");
        QTest::addColumn<QString>("language");
        QTest::newRow("gainers") << true << false << "en";
        QTest::newRow("losers") << false << false << "en";
        QTest::newRow("gainers, Portuguese") << true << false << "pt_BR";
        QTest::newRow("losers, Portuguese") << false << false << "pt_BR";
        QTest::newRow("gainers sorted by the user's click") << true << true << "en";
    }

    void watchlistMoversFollowTwoCoinsThatSwapRanks()
    {
        QFETCH(bool, gainers);
        QFETCH(bool, userSort);
        QFETCH(QString, language);
        TickerWindow live;
        // The language is set before the tables fill, so the rows run under each translation.
        live.window.setLanguage(language);
        live.window.populateMoversScopeCombo("watchlist");
        live.window.populateMoversIntervalCombo("day");
        QTableWidget *table = gainers ? live.window.gainersTable : live.window.losersTable;
        QVERIFY(live.start(table));
        if (userSort) {
            // The change header clicked until the largest change is on top, as the ranking has it.
            QHeaderView *header = table->horizontalHeader();
            const QPoint spot(header->sectionViewportPosition(2) + header->sectionSize(2) / 2,
                              header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, spot);
            if (header->sortIndicatorOrder() != Qt::DescendingOrder)
                QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, spot);
            QCOMPARE(header->sortIndicatorSection(), 2);
            QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        }
        // Losers get negative changes of the same sizes, so ranking by magnitude puts the same
        // coin on top in either table.
        const QString sign = gainers ? QString() : QStringLiteral("-");
        const auto change = [table](const QString &symbol) {
            return [=]() { return cellOfRow(table, symbol, 2); };
        };
        // Ether at 1 and Bitcoin at 2 percent: Bitcoin ranks first.
        QVERIFY(live.tickAndWait("ETHUSDT", "3000.00", sign + "1.0", change("ETHUSDT")));
        QVERIFY(live.tickAndWait("BTCUSDT", "60000.00", sign + "2.0", change("BTCUSDT")));
        const auto rank = [table](const QString &symbol) { return column(table, 0).indexOf(symbol); };
        QVERIFY(rank("BTCUSDT") >= 0 && rank("ETHUSDT") >= 0);
        // The largest move first.
        QVERIFY2(rank("BTCUSDT") < rank("ETHUSDT"), qPrintable(column(table, 0).join(' ')));

        // Ether moves past Bitcoin: the two trade places.
        QVERIFY(live.tickAndWait("ETHUSDT", "3100.00", sign + "3.0", change("ETHUSDT")));
        QVERIFY2(rank("ETHUSDT") < rank("BTCUSDT"), qPrintable(column(table, 0).join(' ')));
        // Each row shows its own coin's figures.
        QCOMPARE(cellOfRow(table, "ETHUSDT", 2), sign + QStringLiteral("3.00%"));
        QCOMPARE(cellOfRow(table, "BTCUSDT", 2), sign + QStringLiteral("2.00%"));
        // The price moved along with the row, not just the change.
        QCOMPARE(cellOfRow(table, "ETHUSDT", 1), QStringLiteral("3100.00"));
    }

    // Whatever slipped into a table or the mosaic, a symbol the watchlist refuses is not added by any of
    // the ways a mover reaches the watchlist.
    void aRefusedSymbolIsNotAdded_data()
    {
        // Each row is a symbol that the watchlist refuses.
        QTest::addColumn<QString>("symbol");
        QTest::newRow("right-to-left override") << QString::fromUtf8("\u202eLPAA");
        // One override character followed by 86 letters makes 87 characters.
        QTest::newRow("87 with an override") << QString::fromUtf8("\u202e") + QString(86, 'M');
        // A plain 65-character symbol, with no special characters, is also refused.
        QTest::newRow("65 characters") << QString(65, 'M');
    }

    void aRefusedSymbolIsNotAdded()
    {
        QFETCH(QString, symbol);
        MoversWindow f;
        const int rows = f.window.quoteTable->rowCount();
        const int universe = f.window.symbolUniverse.size();
        // The refused symbol is written straight into a table row, as if it had slipped through
        // the loader.
        f.window.gainersTable->setRowCount(1);
        f.window.gainersTable->setItem(0, 0, new QTableWidgetItem(symbol));
        f.window.onGainersDoubleClicked(0, 0);
        f.window.onMosaicTileActivated(symbol);
        f.window.addMoverToWatchlist(symbol);
        QCOMPARE(f.window.quoteTable->rowCount(), rows);
        QCOMPARE(f.window.symbolUniverse.size(), universe);
        // Each of the three routes logs its own refusal, and none adds a row or a universe entry.
        QCOMPARE(f.window.eventConsole->toPlainText().count(QStringLiteral("Symbol refused")), 3);
        QVERIFY(!f.window.eventConsole->toPlainText().contains(QStringLiteral("Market mover added")));
    }

    // A mover added to the watchlist joins the universe once: a search that later returns it does not
    // offer it a second time.
    void anAddedMoverJoinsTheUniverseOnce()
    {
        MoversWindow f;
        // The lower-case name is stored upper-cased and appended as the last quote-table row.
        f.window.addMoverToWatchlist(QStringLiteral("newmover"));
        QCOMPARE(f.window.findSymbolRow(QStringLiteral("NEWMOVER")), f.window.quoteTable->rowCount() - 1);
        QCOMPARE(f.window.symbolUniverse.count(QStringLiteral("NEWMOVER")), 1);
        // Merging a symbol that is already present adds no second copy, either to the universe or
        // to the completer's list.
        f.window.mergeIntoUniverse({QStringLiteral("NEWMOVER")});
        QCOMPARE(f.window.symbolUniverse.count(QStringLiteral("NEWMOVER")), 1);
        QCOMPARE(f.window.completerModel->stringList().count(QStringLiteral("NEWMOVER  (US)")), 1);
    }

    void moversMenu_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("added");
        QTest::addColumn<QString>("status");
        QTest::newRow("open chart") << "Open chart" << true << "";
        QTest::newRow("add or select") << "Add/select watchlist" << true << "Mover ready: TSLA";
        QTest::newRow("create alert") << "Create alert" << true << "";
        QTest::newRow("closed without a choice") << "" << false << "";
    }

    void moversMenu()
    {
        QFETCH(QString, entry);
        QFETCH(bool, added);
        QFETCH(QString, status);
        MoversWindow f;
        // The window is shown with the movers tab current, so the table has laid-out rows and a
        // real row position to click on.
        f.window.resize(1400, 900);
        f.window.show();
        f.window.mainTabs->setCurrentWidget(f.window.moversMosaic->parentWidget());
        f.window.populateMoversIntervalCombo("day");
        f.window.loadMarketMovers({mover("TSLA", 3.0)}, "SRC");
        QTableWidget *table = f.window.gainersTable;
        // A point inside the first row, which holds TSLA.
        const QPoint pos(5, table->rowViewportPosition(0) + 2);
        // Runs inside the menu's event loop. The reload there puts ZZZZ in the row, so the checks
        // show the menu keeps the symbol it opened for.
        whenMenuOpens([&](QMenu *menu) {
            QCOMPARE(menu->actions().size(), 3);
            // A load while the menu is open replaces the rows; the menu acts on the symbol it opened for.
            f.window.loadMarketMovers({mover("ZZZZ", 9.0)}, "SRC");
            if (entry.isEmpty())
                menu->close();
            else
                QVERIFY(choose(menu, entry));
        });
        // Drops any line from the load above, so status() reflects only the menu's action.
        f.moversMessages.clear();
        // "Create alert" opens its dialog for the mover's symbol; it is cancelled here.
        QString alertDialogTitle;
        // Takes the next dialog opened, records its title and cancels it, so the create-alert path
        // does not block the test.
        NextWidget<QDialog> alertDialog([&](QDialog *dialog) {
            alertDialogTitle = dialog->windowTitle();
            dialog->reject();
        });
        // Returns only after the menu has closed.
        f.window.showMoversMenu(table, pos);
        QCOMPARE(alertDialogTitle,
                 entry == QLatin1String("Create alert") ? QStringLiteral("Create alert - TSLA") : QString());
        QCOMPARE(f.window.findSymbolRow("TSLA") >= 0, added);
        // ZZZZ was only loaded while the menu was open and is never added.
        QCOMPARE(f.window.findSymbolRow("ZZZZ"), -1);
        if (added)
            QCOMPARE(f.window.selectedSymbol(), QStringLiteral("TSLA"));
        if (!status.isEmpty())
            QCOMPARE(f.status(), status);
    }

    void rightClickBelowTheRowsShowsNoMenu()
    {
        MoversWindow f;
        f.window.loadMarketMovers({mover("TSLA", 3.0)}, "SRC");
        // A point far below the last row hits no row.
        f.window.showMoversMenu(f.window.gainersTable, QPoint(5, 5000)); // would block if a menu opened
        // A null table shows no menu either.
        f.window.showMoversMenu(nullptr, QPoint(5, 5));
        // Neither call added the mover.
        QCOMPARE(f.window.findSymbolRow("TSLA"), -1);
    }

    // The least volume and turnover typed key by key: they hold whole numbers, so a decimal point makes no
    // number, and a separator before three digits, or two or more of one kind, separate thousands. What
    // is no number leaves the box at its value, in either locale.
    void leastVolumeAndTurnoverAreTypedAsWritten_data()
    {
        // Each row gives a locale, which box to type into, the text typed and the value expected.
        // Text that is not a whole number leaves the preset 5000.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("turnover");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        for (const char *locale : {"C", "pt_BR"}) {
            const QString name = QString::fromLatin1(locale);
            QTest::newRow(qPrintable(name + ", volume")) << name << false << "150000" << 150000.0;
            QTest::newRow(qPrintable(name + ", volume with a comma")) << name << false << "1,000" << 1000.0;
            QTest::newRow(qPrintable(name + ", volume with a point")) << name << false << "1.000" << 1000.0;
            QTest::newRow(qPrintable(name + ", volume in thousands with a point"))
                << name << false << "25.000" << 25000.0;
            QTest::newRow(qPrintable(name + ", volume in thousands with a comma"))
                << name << false << "25,000" << 25000.0;
            // One separator followed by exactly three digits is a thousands group, so "1.500"
            // reads 1500 in either locale.
            QTest::newRow(qPrintable(name + ", fifteen hundred")) << name << false << "1.500" << 1500.0;
            QTest::newRow(qPrintable(name + ", two digits after a comma"))
                << name << false << "25,00" << 5000.0;
            QTest::newRow(qPrintable(name + ", turnover")) << name << true << "2500000" << 2500000.0;
            QTest::newRow(qPrintable(name + ", turnover in thousands"))
                << name << true << "2,500,000" << 2500000.0;
            QTest::newRow(qPrintable(name + ", turnover in thousands with points"))
                << name << true << "2.500.000" << 2500000.0;
            // A decimal, an exponent and a group of two digits are all rejected, leaving 5000.
            QTest::newRow(qPrintable(name + ", turnover with a decimal")) << name << true << "7,5" << 5000.0;
            QTest::newRow(qPrintable(name + ", turnover with an exponent"))
                << name << true << "1e6" << 5000.0;
            QTest::newRow(qPrintable(name + ", a short group")) << name << true << "2,500,00" << 5000.0;
        }
    }

    void leastVolumeAndTurnoverAreTypedAsWritten()
    {
        QFETCH(QString, locale);
        QFETCH(bool, turnover);
        QFETCH(QString, typed);
        QFETCH(double, value);
        // Sets the default locale for this row, so the same typed text is tried under both
        // locales.
        DefaultLocale system(locale);
        MoversWindow f;
        QDoubleSpinBox *box = turnover ? f.window.moversMinTurnoverSpin : f.window.moversMinVolumeSpin;
        // The preset is set with signals blocked, so it starts no refresh and gives rejected input
        // a known value to fall back on.
        box->blockSignals(true);
        box->setValue(5000);
        box->blockSignals(false);
        typeIntoBox(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->value(), value);
        // The shown text is the prefix followed by the whole number, with no group separators.
        QCOMPARE(shownBoxText(box), box->prefix() + QString::number(qint64(value)));
    }

    // Keyboard tracking off means a typed value is applied only when editing finishes, not on
    // every keystroke.
    void spinBoxesApplyWhenEditingFinishes()
    {
        MoversWindow f;
        QVERIFY(!f.window.moversMinVolumeSpin->keyboardTracking());
        QVERIFY(!f.window.moversMinTurnoverSpin->keyboardTracking());
        QVERIFY(!f.window.screenerMinChangeSpin->keyboardTracking());
    }

    void aFilterChangeRefreshesOnceAndIsKeptAfterARestart()
    {
        TempHome home;
        LoopbackServices services;
        {
            // The first window lives only inside this block, so it is destroyed before the
            // restarted one reads the same home directory.
            MainWindow window;
            window.marketDataStarted = true;
            services.server().clearRequests();
            // An interval change triggers a refresh of its own.
            window.moversIntervalCombo->setCurrentIndex(window.moversIntervalCombo->findData("week"));
            QVERIFY(services.server().waitForRequests(1));
            // The short wait gives any second refresh time to reach the server before the count is
            // checked.
            QTest::qWait(100);
            // Exactly one Binance request shows the interval change refreshed once.
            QCOMPARE(services.server().requestsFor(QStringLiteral("/api/v3/ticker/24hr")).size(), 1);
            // The scope is changed just before the window goes away; the restart must still find
            // it.
            window.moversScopeCombo->setCurrentIndex(window.moversScopeCombo->findData("us"));
        }
        MainWindow restarted;
        restarted.marketDataStarted = true;
        // The restarted window reads back both the interval and the scope.
        QCOMPARE(restarted.currentMoversInterval(), QStringLiteral("week"));
        QCOMPARE(restarted.currentMoversScope(), QStringLiteral("us"));
    }
};

MVX_TEST_MAIN(TestMainWindowMovers)
#include "test_main_window_movers.moc"
