/*
 * Qt Test suite that drives the main window's API health checks against loopback fake services,
 * each test inside a temporary home. A test sets fake replies per path or a default reply, builds
 * a window, then starts probes with runApiHealthChecks or the dialog's run button. QTRY macros
 * poll until providerHealth records leave "testing". The tests cover which requests go out, how
 * replies map to status and error text, the transfer limit, keeping keys out of every output,
 * records surviving a restart, the dialog's cells in two languages, per-host waits and the
 * data-source summary lines. withDialog reaches the modal dialog by queuing its check before the
 * call that blocks.
 */
#include "app/endpoints.h"
#include "settings/json_file.h"
#include "shell/main_window.h"
#include "tests/support/cut_columns.h"
#include "tests/support/loopback_services.h"
#include "tests/support/test_main.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTimer>

namespace {
// Returns the table row for a provider key by scanning the window's coverage rows in order and
// comparing each row's key, or -1 if none matches. The dialog tests use this index directly, so
// they depend on the dialog listing rows in the same order as providerCoverageTable.
int rowOf(const MainWindow &window, const QString &key)
{
    const QList<ProviderCoverageRow> rows = window.providerCoverageTable();
    for (int i = 0; i < rows.size(); ++i) {
        if (window.coverageRowKey(rows.at(i)) == key)
            return i;
    }
    return -1;
}

QTableWidget *healthTable(MainWindow &window)
{
    auto *table = new QTableWidget(26, 13, &window);
    return table;
}

// Runs `check` on the open data-source dialog from inside its own event loop, then closes it.
void withDialog(MainWindow &window, const std::function<void(QDialog *, QTableWidget *)> &check)
{
    // Posted with zero delay before the blocking show call, so it runs only once
    // showApiHealthDialog has entered the dialog's own event loop. check is captured by value so
    // it stays alive until the timer fires.
    QTimer::singleShot(0, &window, [check]() {
        // The dialog just opened is the active modal widget; if it is missing, QVERIFY records the
        // failure and returns from the lambda.
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // The table is found by object name and may be null, which is why the dialog tests start
        // with QVERIFY(table).
        check(dialog, dialog->findChild<QTableWidget *>(QStringLiteral("apiHealthTable")));
        // Rejecting ends the modal loop, so showApiHealthDialog returns and the test goes on after
        // withDialog.
        dialog->reject();
    });
    window.showApiHealthDialog();
}
} // namespace

// Each private slot is one test; a slot ending in _data supplies rows that the slot of the same
// name reads with QFETCH, running once per row.
class TestMainWindowHealth : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // With no keys set, exactly six keyless probes must go out, and keyed providers are recorded
    // as skipped or not implemented. The default 404 makes every probe fail.
    void withoutKeysSixProbesGoOut()
    {
        TempHome home;
        LoopbackServices services;
        services.server().setDefaultReply(FakeReply::json("{}", 404));
        MainWindow window;
        // Waits for the startup market-data fetch to begin so its own requests can be drained
        // before the probes are counted.
        QTRY_VERIFY(window.marketDataStarted);
        // The quote cascades walk their providers with the probes' own agent and the probes' own
        // requests: on a loaded machine one still walking would be counted as a probe.
        QTRY_VERIFY(window.quoteCascades.isEmpty());
        // Lets straggling startup requests land before clearRequests, so the recorded list holds
        // mostly probe traffic.
        QTest::qWait(200);
        services.server().clearRequests();
        window.runApiHealthChecks(nullptr);
        // waitForRequests(6) returns once six have arrived; the further wait lets a seventh show
        // up so the exact list comparison below would catch it.
        QVERIFY(services.server().waitForRequests(6));
        QTest::qWait(200);
        // The data start's movers and news walk their fallbacks on their own, and on a loaded machine a
        // step of theirs can land among the probes; they carry the direct requests' agent, the probes
        // the fetchers', so a probe sent with the wrong agent is missing from the list.
        QStringList targets;
        // Only requests carrying the probes' agent string are kept, which screens out the movers
        // and news fallbacks described above.
        for (const RecordedRequest &request : services.server().requests()) {
            if (request.header("User-Agent") == QByteArray("MurvexTerminal/1.0"))
                targets << QString::fromLatin1(request.method) + " " + request.rawTarget;
        }
        // Sorted because the probes run concurrently and can arrive in any order.
        targets.sort();
        QCOMPARE(targets, (QStringList{"GET /TERMINAL/NEWS.json", "GET /api/quote/PETR4",
                                       "GET /api/v3/ticker/price?symbol=BTCUSDT",
                                       "GET /v8/finance/chart/AAPL?range=1d&interval=1d",
                                       "GET /v8/finance/chart/BRL=X?range=1d&interval=1d",
                                       "GET /v8/finance/chart/PETR4.SA?range=1d&interval=1d"}));
        QCOMPARE(window.providerHealth.value("US/America|Finnhub").status, QStringLiteral("skipped: no key"));
        QCOMPARE(window.providerHealth.value("Crypto|Twelve Data").status, QStringLiteral("not implemented"));
        QCOMPARE(window.providerHealth.value("B3|Twelve Data").status, QStringLiteral("not implemented"));
        QCOMPARE(window.providerHealth.value("News|Yahoo Finance RSS").status,
                 QStringLiteral("not implemented"));
        // A provider skipped for lacking a key records no attempt at all.
        QCOMPARE(window.providerHealth.value("US/America|Finnhub").attempts, 0);
        // BrAPI's probe goes to /api/quote/PETR4, gets the default 404 and so ends as "error" with
        // one failure.
        QTRY_COMPARE(window.providerHealth.value("B3|BrAPI").status, QStringLiteral("error"));
        QCOMPARE(window.providerHealth.value("B3|BrAPI").failures, 1);
        QVERIFY(window.eventConsole->toPlainText().contains("API health verification started"));
    }

    // Each row maps a reply on the Binance ticker path to the expected status and lastError. For
    // example, 429 with Retry-After 30 must give "rate limited" and "HTTP 429 rate limit; retry in
    // 30s"; 500 gives "error" and "HTTP 500".
    void repliesSetTheirState_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("error");
        QTest::newRow("ok") << 200 << QByteArray()
                            << QByteArray("{\"price\":\"65000.1\",\"symbol\":\"BTCUSDT\"}") << "ok"
                            << "";
        QTest::newRow("429 retry 30") << 429 << QByteArray("30") << QByteArray("{}") << "rate limited"
                                      << "HTTP 429 rate limit; retry in 30s";
        QTest::newRow("500") << 500 << QByteArray() << QByteArray("oops") << "error"
                             << "HTTP 500";
    }

    void repliesSetTheirState()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, retryAfter);
        QFETCH(QByteArray, body);
        QFETCH(QString, state);
        QFETCH(QString, error);
        TempHome home;
        LoopbackServices services;
        FakeReply reply = FakeReply::json(body, status);
        // The header is added only when the row supplies one, so the 200 and 500 rows carry none.
        if (!retryAfter.isEmpty())
            reply.headers.append({"Retry-After", retryAfter});
        services.server().setReply(QStringLiteral("/api/v3/ticker/price"), reply);
        MainWindow window;
        window.runApiHealthChecks(nullptr);
        const QString key = QStringLiteral("Crypto|Binance Public");
        // The record is set to "testing" before runApiHealthChecks returns, before any reply can
        // arrive.
        QCOMPARE(window.providerHealth.value(key).status, QStringLiteral("testing"));
        QTRY_VERIFY(window.providerHealth.value(key).status != QLatin1String("testing"));
        const ProviderHealth health = window.providerHealth.value(key);
        QCOMPARE(health.status, state);
        QCOMPARE(health.lastError, error);
        QVERIFY(health.latencyMs >= 0);
        // lastSuccess is filled only by an ok result; for the 429 and 500 rows it must stay empty.
        QCOMPARE(health.lastSuccess.isEmpty(), state != QLatin1String("ok"));
        // Every reply saves; the save runs off the GUI thread.
        window.flushSaves();
        // Reads the written settings file and descends through api_health and the provider key, so
        // the stored state must match the in-memory record.
        const QJsonObject stored = readJsonObjectFile(window.localSettingsWritePath())
                                       .object.value("api_health")
                                       .toObject()
                                       .value(key)
                                       .toObject();
        QCOMPARE(stored.value("state").toString(), state);
    }

    // A probe whose reply never comes must be cut off by the transfer limit instead of staying in
    // "testing".
    void aHangingProbeEndsAtTheTransferLimit()
    {
        TempHome home;
        LoopbackServices services;
        services.server().setReply(QStringLiteral("/api/v3/ticker/price"), FakeReply::hanging());
        MainWindow window;
        // Lowered to 300 ms before the run starts, so the probe uses it and the test ends well
        // within the 5000 ms wait.
        window.healthTransferLimitMs = 300;
        window.runApiHealthChecks(nullptr);
        const QString key = QStringLiteral("Crypto|Binance Public");
        QTRY_COMPARE_WITH_TIMEOUT(window.providerHealth.value(key).status, QStringLiteral("error"), 5000);
        // Latency is measured up to the abort, so it must land near the 300 ms limit; the check
        // leaves some slack below it.
        QVERIFY(window.providerHealth.value(key).latencyMs >= 250);
        QVERIFY(!window.providerHealth.value(key).lastError.isEmpty());
    }

    void keysNeverReachTheRecords()
    {
        TempHome home;
        LoopbackServices services;
        // A marker string that is searched for in the record, the settings file, the console and
        // the dialog.
        const QString secret = QStringLiteral("SEKRETfinnhub123");
        // The provider echoes the key, and the reply is refused at once (its error string names the URL).
        services.server().setReply(QStringLiteral("/api/v1/quote"),
                                   FakeReply::json("{\"error\":\"Invalid API key " + secret.toUtf8() +
                                                       " for https://x/?token=" + secret.toUtf8() + "\"}",
                                                   401));
        // The Alpha Vantage path gets a reply whose transfer fails without an HTTP status, which
        // must be recorded as "HTTP 0".
        services.server().setReply(QStringLiteral("/query"), FakeReply{0, {}, {}, 0, false, true});
        MainWindow window;
        window.setApiKey(QStringLiteral("finnhub_api_key"), secret);
        window.setApiKey(QStringLiteral("alpha_vantage_api_key"), secret);
        window.runApiHealthChecks(nullptr);
        QTRY_COMPARE(window.providerHealth.value("US/America|Finnhub").status, QStringLiteral("error"));
        QTRY_COMPARE(window.providerHealth.value("US/America|Alpha Vantage").status, QStringLiteral("error"));
        // Finnhub's 401 body repeats the key twice, so the error text stored from it must have the
        // key removed.
        QVERIFY(!window.providerHealth.value("US/America|Finnhub").lastError.contains(secret));
        QCOMPARE(window.providerHealth.value("US/America|Alpha Vantage").lastError, QStringLiteral("HTTP 0"));
        window.flushSaves(); // the replies' saves run off the GUI thread
        // Passes either when no settings file was written or when the written file does not
        // contain the key.
        QVERIFY(!QFile(window.localSettingsWritePath()).open(QIODevice::ReadOnly) ||
                !TempHome::readFile(window.localSettingsWritePath()).contains(secret.toUtf8()));
        QVERIFY(!window.eventConsole->toPlainText().contains(secret));
        // Every cell of the dialog table is checked; each cell is expected to have an item.
        withDialog(window, [&secret](QDialog *, QTableWidget *table) {
            for (int row = 0; row < table->rowCount(); ++row)
                for (int column = 0; column < table->columnCount(); ++column)
                    QVERIFY(!table->item(row, column)->text().contains(secret));
        });
    }

    void recordsSurviveARestartAndClosingWithProbesPending()
    {
        TempHome home;
        LoopbackServices services;
        services.server().setReply(QStringLiteral("/api/v3/ticker/price"),
                                   FakeReply{200, {}, "{\"price\":\"1\",\"symbol\":\"BTCUSDT\"}", 300});
        {
            // The first window lives only in this block; its records are saved into the temporary
            // home when the reply arrives.
            MainWindow window;
            withDialog(window, [&window](QDialog *dialog, QTableWidget *) {
                // The click starts probes at once: the record reads "testing" right after it,
                // while the dialog is still open.
                dialog->findChild<QPushButton *>(QStringLiteral("runHealthChecksButton"))->click();
                QCOMPARE(window.providerHealth.value("Crypto|Binance Public").status,
                         QStringLiteral("testing"));
            });
            // The dialog is gone; the reply still updates and saves the record.
            QTRY_COMPARE(window.providerHealth.value("Crypto|Binance Public").status, QStringLiteral("ok"));
        }
        // A second window in the same home loads the saved record; counts of one attempt and one
        // success show it was read back, not probed again.
        MainWindow window;
        const ProviderHealth health = window.providerHealth.value("Crypto|Binance Public");
        QCOMPARE(health.status, QStringLiteral("ok"));
        QCOMPARE(health.attempts, 1);
        QCOMPARE(health.successes, 1);
    }

    void theDialog_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("headers");
        // In pt_BR, Rank, Provider, Cascade, Book/Depth and Fallback keep the English text; the
        // other headers are translated.
        QTest::newRow("en") << "en"
                            << QStringList{"Asset",
                                           "Rank",
                                           "Provider",
                                           "Key",
                                           "Cascade",
                                           "Coverage",
                                           "Book/Depth",
                                           "Fallback",
                                           "Health",
                                           "Latency",
                                           "Last Success",
                                           "Last Error",
                                           "Attempts / OK / Fail"};
        QTest::newRow("pt_BR") << "pt_BR"
                               << QStringList{"Ativo",
                                              "Rank",
                                              "Provider",
                                              "Chave",
                                              "Cascade",
                                              "Cobertura",
                                              "Book/Depth",
                                              "Fallback",
                                              QString::fromUtf8("Saúde"),
                                              QString::fromUtf8("Latência"),
                                              QString::fromUtf8("Último sucesso"),
                                              QString::fromUtf8("Último erro"),
                                              "Tentativas / OK / Falhas"};
    }

    void theDialog()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, headers);
        TempHome home;
        LoopbackServices services;
        services.server().setDefaultReply(FakeReply::json("{}", 500));
        MainWindow window;
        window.setLanguage(language);
        window.setApiKey(QStringLiteral("finnhub_api_key"), QStringLiteral("VALUE123"));
        withDialog(window, [&](QDialog *dialog, QTableWidget *table) {
            QVERIFY(table);
            // One row per provider coverage entry, 26 in all.
            QCOMPARE(table->rowCount(), 26);
            QStringList actual;
            for (int column = 0; column < table->columnCount(); ++column)
                actual << table->horizontalHeaderItem(column)->text();
            QCOMPARE(actual, headers);
            const int finnhub = rowOf(window, QStringLiteral("US/America|Finnhub"));
            QCOMPARE(table->item(finnhub, 3)->text(), QStringLiteral("finnhub_api_key"));
            QCOMPARE(table->item(finnhub, 4)->text(), QStringLiteral("enabled"));
            // Row 0 is a provider with no key setting, so its Key cell shows "-".
            QCOMPARE(table->item(0, 3)->text(), QStringLiteral("-"));
            // Before any run, every row shows the untested defaults, including the exact
            // foreground color of the Health cell.
            for (int row = 0; row < 26; ++row) {
                QCOMPARE(table->item(row, 8)->text(), QStringLiteral("not tested"));
                QCOMPARE(table->item(row, 8)->foreground().color().name(), QStringLiteral("#f45d5d"));
                QCOMPARE(table->item(row, 9)->text(), QStringLiteral("--"));
                QCOMPARE(table->item(row, 10)->text(), QStringLiteral("--"));
                QCOMPARE(table->item(row, 11)->text(), QStringLiteral("--"));
                QCOMPARE(table->item(row, 12)->text(), QStringLiteral("0 / 0 / 0"));
            }
            auto *run = dialog->findChild<QPushButton *>(QStringLiteral("runHealthChecksButton"));
            // Two clicks start two rounds; with the default 500 each probe fails, so a provider
            // probed in both rounds reaches 2 attempts, 0 OK, 2 failures.
            run->click();
            run->click();
            const int binance = rowOf(window, QStringLiteral("Crypto|Binance Public"));
            QTRY_COMPARE(table->item(binance, 12)->text(), QStringLiteral("2 / 0 / 2"));
            QTRY_COMPARE(table->item(finnhub, 12)->text(), QStringLiteral("2 / 0 / 2"));
            window.eventConsole->clear();
            // The log button writes the cascade to the console while the dialog stays open.
            dialog->findChild<QPushButton *>(QStringLiteral("logCascadeButton"))->click();
            QVERIFY(dialog->isVisible());
            QVERIFY(window.eventConsole->toPlainText().contains(QStringLiteral("Finnhub [enabled]")));
        });
    }

    // The patterns accept 1 to 3 seconds because the 3 s wait is already counting down by the time
    // the dialog opens.
    void aHostsWaitShowsInTheDialog_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("waiting"); // the Health cell, as a pattern
        QTest::newRow("en") << "en"
                            << "^waiting [1-3] s$";
        QTest::newRow("pt_BR") << "pt_BR"
                               << "^aguardando [1-3] s$";
    }

    // A probe told to wait holds its host back: the row shows the wait counting down, a new run sends
    // that host nothing, and once the wait is over the row shows its record again.
    void aHostsWaitShowsInTheDialog()
    {
        QFETCH(QString, language);
        QFETCH(QString, waiting);
        TempHome home;
        LoopbackServices services;
        services.server().setDefaultReply(FakeReply::json("{}", 500));
        // 429 with Retry-After 3 makes the Binance host wait three seconds.
        FakeReply asksToWait = FakeReply::json("{}", 429);
        asksToWait.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("3")));
        services.server().setReply(QStringLiteral("/api/v3/ticker/price"), asksToWait);
        MainWindow window;
        window.setLanguage(language);
        const QString binanceKey = QStringLiteral("Crypto|Binance Public");
        window.runApiHealthChecks(nullptr);
        QTRY_COMPARE(window.providerHealth.value(binanceKey).status, QStringLiteral("rate limited"));
        // The wait is tracked per endpoint, apart from the provider's record.
        QVERIFY(window.hostWaitRemainingMs(Endpoint::BinanceRest) > 0);
        withDialog(window, [&](QDialog *dialog, QTableWidget *table) {
            QVERIFY(table);
            const int binance = rowOf(window, binanceKey);
            const int yahoo = rowOf(window, QStringLiteral("US/America|Yahoo Public"));
            // On failure the cell text is printed, so a wrong language or a wrong count is
            // visible.
            QVERIFY2(table->item(binance, 8)->text().contains(QRegularExpression(waiting)),
                     qPrintable(table->item(binance, 8)->text()));
            QCOMPARE(table->item(binance, 8)->foreground().color().name(), QStringLiteral("#f3b24a"));
            QTRY_COMPARE(table->item(yahoo, 8)->text(), QStringLiteral("error"));

            dialog->findChild<QPushButton *>(QStringLiteral("runHealthChecksButton"))->click();
            // Yahoo at 2 / 0 / 2 shows the second run has finished; Binance still has one request
            // and 1 / 0 / 1, so the waiting host got no probe and no attempt was counted.
            QTRY_COMPARE(table->item(yahoo, 12)->text(), QStringLiteral("2 / 0 / 2"));
            QCOMPARE(services.server().requestsFor(QStringLiteral("/api/v3/ticker/price")).size(), 1);
            QCOMPARE(table->item(binance, 12)->text(), QStringLiteral("1 / 0 / 1"));

            // Once the wait runs out, the Health cell shows the stored status again; the 8 s
            // timeout is well past the 3 s wait.
            QTRY_COMPARE_WITH_TIMEOUT(table->item(binance, 8)->text(), QStringLiteral("rate limited"), 8000);
        });
    }

    // Only the language varies; the test checks layout, not values.
    void checkResultsShowWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("pt_BR") << "pt_BR";
    }

    // The table is sized to "not tested" when it opens; "skipped: no key" and the error texts a run
    // writes afterwards still show whole.
    void checkResultsShowWhole()
    {
        QFETCH(QString, language);
        TempHome home;
        LoopbackServices services;
        services.server().setDefaultReply(FakeReply::json("{}", 500));
        MainWindow window;
        window.setLanguage(language);
        withDialog(window, [&](QDialog *dialog, QTableWidget *table) {
            QVERIFY(table);
            dialog->findChild<QPushButton *>(QStringLiteral("runHealthChecksButton"))->click();
            const int binance = rowOf(window, QStringLiteral("Crypto|Binance Public"));
            // Waits for Binance's result, so error texts from the run are in the table before its
            // width is checked.
            QTRY_COMPARE(table->item(binance, 12)->text(), QStringLiteral("1 / 0 / 1"));
            // Polled because other results can still arrive; on failure the listed cells are
            // joined into the message.
            QTRY_VERIFY2(cutValues(table, "health").isEmpty(),
                         qPrintable(cutValues(table, "health").join("; ")));
        });
    }

    // usLine is the expected US/America cascade line for each key setting; a key made only of
    // spaces counts as no key, so Finnhub is left out.
    void summaryLines_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("usLine");
        QTest::newRow("no keys") << ""
                                 << ""
                                 << "API cascade US/America: Yahoo Public [public fallback]";
        QTest::newRow("finnhub")
            << "finnhub_api_key"
            << "k"
            << "API cascade US/America: Finnhub [enabled] -> Yahoo Public [public fallback]";
        QTest::newRow("blank finnhub") << "finnhub_api_key"
                                       << "   "
                                       << "API cascade US/America: Yahoo Public [public fallback]";
        QTest::newRow("twelve data")
            << "twelvedata_api_key"
            << "k"
            << "API cascade US/America: Twelve Data [enabled] -> Yahoo Public [public "
               "fallback]";
    }

    void summaryLines()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, usLine);
        TempHome home;
        MainWindow window;
        // The no-keys row passes an empty key and skips setApiKey.
        if (!key.isEmpty())
            window.setApiKey(key, value);
        // Cleared so that only the summary's lines are split below.
        window.eventConsole->clear();
        window.logDataSourceSummary();
        QStringList lines;
        // Each console line carries a prefix ending in "] "; mid cuts it off. On a line without
        // it, indexOf gives -1 and mid(1) drops only the first character.
        for (const QString &line : window.eventConsole->toPlainText().split('\n'))
            lines << line.mid(line.indexOf("] ") + 2);
        // Exactly six lines: crypto first, US/America second, the book/depth rule last.
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines.at(1), usLine);
        QVERIFY(lines.at(0).startsWith("API cascade Crypto: Binance Public [public fallback]"));
        QCOMPARE(lines.at(5),
                 QStringLiteral("Book/depth rule: show depth only with >5 valid bid levels and >5 "
                                "valid ask levels; otherwise show quote/stat fallback."));
    }
};

// The test class is declared in this .cpp with Q_OBJECT, so the moc output included after this
// line is needed for its slots to be found.
MVX_TEST_MAIN(TestMainWindowHealth)
#include "test_main_window_health.moc"
