/*
 * Qt Test cases for how the main window runs account sync (pull, upload build, reply parse,
 * download read) while its GUI stays responsive. HeldSyncWork installs the window's beforeSyncWork
 * hook, which records the thread each named stage ran on and parks the held stage on a semaphore.
 * Meanwhile a GUI-thread timer runs the test's user actions and then lets the stage go on. Each
 * test builds HeldSyncWork and a ModalScript before calling pullAccountSync, so the hook and the
 * scripted dialog answers are in place when the sync starts. Afterwards the tests check the fake
 * service's requests, the dialog texts, the window state and the per-namespace sync versions.
 */
#include "account/account_rules.h"
#include "chart/price_chart.h"
#include "tests/account/account_window_fixture.h"
#include "tests/alerts/alert_window_fixture.h"
#include "tests/support/test_main.h"
#include "watchlist/quote_columns.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QSemaphore>
#include <QTableView>
#include <QTableWidget>
#include <QThread>

namespace {
// The key under which every test stores and reads payloads in the fake account service.
const QString kEmail = AccountWindow::kEmail;

// Parses the body of the last push.php request as a JSON object; callers check that a push was
// sent before using it.
QJsonObject pushBody(const FakeAccountService &service)
{
    return QJsonDocument::fromJson(service.requestsTo("push.php").last().body).object();
}

// Returns the "symbol" of each alert in array order; an entry that is not an object, or has no
// symbol, gives an empty string.
QStringList symbolsOf(const QJsonArray &alerts)
{
    QStringList symbols;
    for (const QJsonValue &alert : alerts)
        symbols << alert.toObject().value("symbol").toString();
    return symbols;
}

// Reads the column-0 text of each quote row from top to bottom; every row is expected to have an
// item in column 0.
QStringList rowSymbols(const MainWindow &window)
{
    QStringList symbols;
    for (int row = 0; row < window.quoteTable->rowCount(); ++row)
        symbols << window.quoteTable->item(row, 0)->text();
    return symbols;
}

// Holds the window's sync work on its worker at the named stage, and while it is held runs `during` on
// the GUI thread (which shows that the window is still answering), then lets the work go on. It notes
// the thread each stage ran on.
struct HeldSyncWork
{
    // Released by the hook on the sync thread when the held stage begins; only the poll timer
    // takes it.
    QSemaphore entered;
    // Released by the poll timer after `during` has returned; the held stage waits on it.
    QSemaphore release;
    QString held;
    // Maps each stage name to the thread it last ran on. It is written from the sync thread and
    // read from the test thread, so every access goes through `mutex`.
    QHash<QString, QThread *> threads;
    QMutex mutex;
    std::function<void()> during;
    // Set only after `during` has returned, so it proves the GUI-side actions ran while the stage
    // was held.
    bool ranDuring = false;
    // Lives on the GUI thread. It can only fire, and so run `during`, if the GUI event loop keeps
    // spinning while the stage is held.
    QTimer poll;

    HeldSyncWork(MainWindow &window, const QString &stage, std::function<void()> act)
        : held(stage), during(std::move(act))
    {
        // Called with each stage's name before that stage runs. Stages other than `held` are only
        // recorded; the held one signals and then blocks.
        window.beforeSyncWork = [this](const QString &name) {
            {
                const QMutexLocker lock(&mutex);
                // insert overwrites, so a stage that runs twice keeps the thread of its latest
                // run.
                threads.insert(name, QThread::currentThread());
            }
            if (name != held)
                return;
            entered.release();
            // Ten seconds at most, so that work held on the GUI thread fails the test instead of hanging it.
            release.tryAcquire(1, 10000);
        };
        // Checks every 5 ms whether the held stage has been entered.
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [this]() {
            // A non-blocking try, so a tick that finds nothing returns at once and never stalls
            // the GUI thread.
            if (!entered.tryAcquire())
                return;
            // Stopped before `during` runs, so `during` runs at most once for this HeldSyncWork
            // even if it spins the event loop.
            poll.stop();
            if (during)
                during();
            ranDuring = true;
            // If the stage ran on the GUI thread, this timer could not fire while the hook
            // blocked. The ten-second wait then expires, and ranDuring stays false.
            release.release();
        });
        poll.start();
    }

    // True only when the stage was recorded and its thread differs from the caller's. Tests call
    // it from the GUI thread, and a stage that never ran gives false.
    bool ranOffTheGuiThread(const QString &name)
    {
        const QMutexLocker lock(&mutex);
        return threads.contains(name) && threads.value(name) != QThread::currentThread();
    }
};

// A payload of every namespace unlike a new window's.
void storeRemoteState(FakeAccountService &service, int version)
{
    // All five namespaces get the same version. A window holding lower versions for them sees
    // every namespace as newer on the server.
    service.store(kEmail, "settings", QJsonObject{{"chart_timeframe", "1h"}}, version);
    service.store(kEmail, "watchlists", QJsonObject{{"symbols", QJsonArray{QJsonObject{{"symbol", "MSFT"}}}}},
                  version);
    service.store(kEmail, "alerts",
                  QJsonObject{{"alerts", QJsonArray{QJsonObject{{"symbol", "NVDA"}, {"target", 5.0}}}},
                              {"history", QJsonArray()}},
                  version);
    service.store(kEmail, "workspace", QJsonObject{{"book_preset", "wide"}, {"movers_interval", "day"}},
                  version);
    service.store(
        kEmail, "portfolios",
        QJsonObject{{"active", "Remote"},
                    {"items", QJsonArray{QJsonObject{{"name", "Remote"}, {"base_currency", "USD"}}}}},
        version);
}

// Right-clicks the alert history's first row and chooses `entry` in the menu that opens.
bool chooseInHistoryMenu(MainWindow &window, const QString &entry)
{
    // The returned `seen` flag reports whether a menu opened for this click; callers check it.
    NextWidget<QMenu> menu(chooseEntry(entry));
    QWidget *viewport = window.alertHistoryTable->viewport();
    // visualRect is in viewport coordinates, so the event position is the centre of row 0, column
    // 0 within the viewport.
    const QPoint pos =
        window.alertHistoryTable->visualRect(window.alertHistoryTable->model()->index(0, 0)).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos));
    // sendEvent delivers the click synchronously, so the menu has been handled before `seen` is
    // read.
    QApplication::sendEvent(viewport, &click);
    return menu.seen;
}

// Returns each history entry's "event" in order, so saved history can be compared with the
// expected event list.
QStringList historyEvents(const QJsonArray &history)
{
    QStringList events;
    for (const QJsonValue &entry : history)
        events << entry.toObject().value("event").toString();
    return events;
}

// Entries differ only in minute and price. The minute is i % 60 padded to two digits, and the
// price is 5.5 + i; e.g. i = 61 gives minute "01" and price 66.5.
QJsonArray longHistory(int entries)
{
    QJsonArray history;
    for (int i = 0; i < entries; ++i)
        history.append(
            QJsonObject{{"timestamp", QStringLiteral("2026-01-02 10:%1:00").arg(i % 60, 2, 10, QChar('0'))},
                        {"event", "Triggered"},
                        {"symbol", "NVDA"},
                        {"condition", ">= 5.0000"},
                        {"target", 5.0},
                        {"price", 5.5 + i},
                        {"status", "Hit"}});
    return history;
}
} // namespace

class TestMainWindowSyncWork : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Keeps the application running when a test closes its window, so later tests still run.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    // Sync Now uploads the state of the press: its body is built elsewhere while the window answers, and
    // what the user does meanwhile stays for the next sync. No other account operation starts meanwhile.
    void theUploadIsBuiltOffTheGuiThreadFromTheStateAtThePress_data()
    {
        QTest::addColumn<bool>("firstSync");
        QTest::addColumn<QString>("message");
        // The first sync uploads the whole local state; when the server already holds an equal
        // version, the sync only reports the local state as synced.
        QTest::newRow("first sync") << true << "Initial local state was uploaded to your Murvex account.";
        QTest::newRow("nothing newer") << false << "Local state was synced to your Murvex account.";
    }

    void theUploadIsBuiltOffTheGuiThreadFromTheStateAtThePress()
    {
        QFETCH(bool, firstSync);
        QFETCH(QString, message);
        AccountWindow f;
        f.signIn();
        f.window.alerts.append(PriceAlert{"AAPL", 150.0, true, false, false, 0});
        // The local alerts are stored at version 4 and the window records version 4, so the pull
        // finds nothing newer and goes straight to the upload.
        if (!firstSync) {
            f.service.store(kEmail, "alerts", f.window.alertsJson(), 4);
            f.window.settings.syncVersions.insert("alerts", 4);
        }
        // While the upload is built, the user adds an alert and triggers Sync Now and Log Out. The
        // asserts below show that none of these reaches the request already in flight.
        HeldSyncWork work(f.window, "upload", [&f]() {
            f.window.alerts.append(PriceAlert{"MSFT", 300.0, true, false, false, 0});
            f.window.syncNowAction->trigger();
            f.window.logoutAction->trigger();
        });
        ModalScript boxes;
        f.window.pullAccountSync();
        QVERIFY(work.ranDuring);
        QVERIFY(work.ranOffTheGuiThread("upload"));
        QCOMPARE(boxes.texts(), QStringList{message});
        // Exactly one pull and one push, and the token is still set, so the second Sync Now and
        // the logout started nothing.
        QCOMPARE(f.service.requestsTo("pull.php").size(), 1);
        QCOMPARE(f.service.requestsTo("push.php").size(), 1);
        QVERIFY(!f.window.settings.authToken.isEmpty());
        // The pushed alerts hold only AAPL: the upload is the snapshot from the press, not the
        // MSFT added while it was built.
        QCOMPARE(symbolsOf(pushBody(f.service)
                               .value("items")
                               .toObject()
                               .value("alerts")
                               .toObject()
                               .value("alerts")
                               .toArray()),
                 QStringList{"AAPL"});
        // MSFT is still local and waits for the next sync.
        QCOMPARE(f.window.alerts.size(), 2);
        QVERIFY(!f.window.accountBusy);
    }

    // A close while the upload is built: nothing is sent, and the window closes once the call returned.
    void closingWhileTheUploadIsBuiltSendsNothing()
    {
        AccountWindow f;
        f.signIn();
        // Shown so that close() and isVisible() have an effect to observe.
        f.window.show();
        // Starts true, so the test fails if `during` never runs and never records the result.
        bool closedDuring = true;
        HeldSyncWork work(f.window, "upload", [&]() {
            f.window.close();
            // The window is still visible here; the close is put off until the sync call returns.
            closedDuring = !f.window.isVisible();
        });
        ModalScript boxes({QMessageBox::NoButton});
        f.window.pullAccountSync();
        QVERIFY(work.ranDuring);
        QVERIFY(!closedDuring);
        QVERIFY(f.service.requestsTo("push.php").isEmpty());
        // Nothing was sent, so no sync status was recorded.
        QCOMPARE(f.window.settings.syncLastStatus, QString());
        // The dialog is expected only after pullAccountSync has returned, so QTRY_VERIFY spins the
        // event loop until it is seen.
        QTRY_VERIFY(!boxes.seen.isEmpty());
        QVERIFY(boxes.seen.first().contains("What do you want to do?"));
    }

    // Months of alerts come down as megabytes: the reply is parsed, and its records read, elsewhere.
    void aLongPullIsParsedAndReadOffTheGuiThread_data()
    {
        // The name of the hook stage to hold; both stages are checked for their thread whichever
        // one is held.
        QTest::addColumn<QString>("stage");
        QTest::newRow("the reply parsed") << "reply";
        QTest::newRow("its records read") << "download";
    }

    void aLongPullIsParsedAndReadOffTheGuiThread()
    {
        QFETCH(QString, stage);
        AccountWindow f;
        f.signIn();
        const QJsonArray history = longHistory(1500);
        // Ensures the history is larger than MainWindow::kAccountReplyParseInlineBytes once
        // serialized, so this reply exceeds that limit.
        QVERIFY(QJsonDocument(history).toJson(QJsonDocument::Compact).size() >
                MainWindow::kAccountReplyParseInlineBytes);
        f.service.store(kEmail, "alerts",
                        QJsonObject{{"alerts", QJsonArray{QJsonObject{{"symbol", "NVDA"}, {"target", 5.0}}}},
                                    {"history", history}},
                        3);
        // A 1 ms timer that counts ticks; ticks advance only while the GUI event loop runs.
        int ticks = 0;
        QTimer clock;
        clock.setInterval(1);
        QObject::connect(&clock, &QTimer::timeout, [&ticks]() { ++ticks; });
        HeldSyncWork work(f.window, stage, [&]() {
            clock.start();
            // QTRY_VERIFY spins the event loop until more than three ticks have passed, or fails
            // at its timeout.
            QTRY_VERIFY(ticks > 3); // the window's loop runs while the work is held
            clock.stop();
        });
        // Yes accepts the newer remote state so that the download is read and applied.
        ModalScript boxes({QMessageBox::Yes});
        f.window.pullAccountSync();
        QVERIFY(work.ranDuring);
        QVERIFY(work.ranOffTheGuiThread("reply"));
        QVERIFY(work.ranOffTheGuiThread("download"));
        QCOMPARE(boxes.texts().last(), QStringLiteral("Remote account state was applied locally."));
        // All 1500 entries reach the model and the table, and the alerts namespace takes the
        // stored version 3.
        QCOMPARE(f.window.alertHistory.size(), 1500);
        QCOMPARE(f.window.alertHistoryTable->model()->rowCount(), 1500);
        QCOMPARE(f.window.settings.syncVersions.value("alerts"), 3);
    }

    // Yes was answered, then the user changed something while the download was read: that change is
    // newer than the download, so it stays, its namespace keeps its old version (the next sync asks
    // again), and the rest of the download is applied.
    void aChangeMadeWhileTheDownloadIsReadIsKept_data()
    {
        QTest::addColumn<QString>("change");
        // The namespaces expected to keep the local change; the rest should take the download.
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("an alert armed") << "alert" << QStringList{"alerts"};
        QTest::newRow("a symbol added") << "symbol" << QStringList{"watchlists"};
        QTest::newRow("a cash flow") << "cash" << QStringList{"portfolios"};
        // Changing the chart style keeps two namespaces, settings and workspace.
        QTest::newRow("the chart style") << "chart style" << QStringList{"settings", "workspace"};
        QTest::newRow("the movers scope") << "movers scope" << QStringList{"workspace"};
    }

    void aChangeMadeWhileTheDownloadIsReadIsKept()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, kept);
        AccountWindow f;
        f.signIn();
        storeRemoteState(f.service, 3);
        // Captured before the download can make "Remote" the active portfolio.
        const QString portfolio = f.window.activePortfolio;
        const PortfolioTransaction flow{"2026-01-02T10:00:00", "cash", "", 500.0, "BRL", "mine"};
        HeldSyncWork work(f.window, "download", [&]() {
            if (change == "alert") {
                f.window.alerts.append(PriceAlert{"AAPL", 150.0, true, false, false, 0});
            } else if (change == "symbol") {
                f.window.symbolInput->setText("TSLA");
                f.window.addSymbolFromInput();
            } else if (change == "cash") {
                f.window.portfolioTransactions[portfolio].append(flow);
            } else if (change == "chart style") {
                f.window.chartModeCombo->setCurrentIndex(f.window.chartModeCombo->findData("candle"));
            } else if (change == "movers scope") {
                f.window.moversScopeCombo->setCurrentIndex(f.window.moversScopeCombo->findData("us"));
            }
        });
        {
            ModalScript boxes({QMessageBox::Yes});
            f.window.pullAccountSync();
            QVERIFY(work.ranDuring);
            // The final message names each kept namespace, joined in the order of the `kept`
            // column.
            QCOMPARE(boxes.texts().last(),
                     "Remote account state was applied locally.\n\nYour changes made while the download was "
                     "read were kept: " +
                         kept.join(", ") + ". Run Sync Now again to choose for them.");
        }
        // The console has one line for each kept namespace.
        for (const QString &name : kept)
            QVERIFY(f.console().contains("Account sync kept the local \"" + name +
                                         "\": it changed while the download was read"));

        // Each namespace: the user's change where it was kept, the download elsewhere.
        const auto isKept = [&kept](const char *name) { return kept.contains(QString::fromLatin1(name)); };
        // With alerts kept, the first alert is the local AAPL; otherwise it is NVDA from the
        // download.
        QCOMPARE(f.window.alerts.first().symbol, QString(isKept("alerts") ? "AAPL" : "NVDA"));
        QCOMPARE(rowSymbols(f.window).contains("TSLA"), isKept("watchlists"));
        // The watchlist matches the download exactly only when it was not kept.
        QCOMPARE(rowSymbols(f.window) == QStringList{"MSFT"}, !isKept("watchlists"));
        QCOMPARE(f.window.portfolioTransactions.value(portfolio).contains(flow), isKept("portfolios"));
        QCOMPARE(f.window.activePortfolio, QString(isKept("portfolios") ? portfolio : "Remote"));
        // With settings kept, the window keeps the timeframe "1m" instead of the downloaded "1h".
        QCOMPARE(f.window.settings.chartTimeframe, QString(isKept("settings") ? "1m" : "1h"));
        QCOMPARE(f.window.bookPresetKey == "wide", !isKept("workspace"));
        if (change == "chart style")
            QCOMPARE(f.window.settings.chartMode, QStringLiteral("candle"));
        if (change == "movers scope")
            QCOMPARE(f.window.currentMoversScope(), QStringLiteral("us"));
        // Kept namespaces stay at version 0, so the next sync sees them as newer on the server;
        // all others take 3.
        for (const QString &name : syncNamespaces())
            QCOMPARE(f.window.settings.syncVersions.value(name), kept.contains(name) ? 0 : 3);

        // The next sync asks about what was kept, and only that.
        ModalScript again({QMessageBox::Cancel});
        f.window.pullAccountSync();
        QCOMPARE(again.texts().first().section('\n', 0, 0),
                 "Remote account data is newer for: " + kept.join(", ") + ".");
    }

    // What the user did while the download was read touched the alert history alone (a rule that was
    // armed rearmed, or the history cleared, from the history's menu): the history is the alerts' own, so
    // the local alerts and their history stay whole, on screen and in the settings file.
    void aChangeToTheAlertHistoryAloneWhileTheDownloadIsReadIsKept_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("keptText");
        QTest::addColumn<QString>("keptLine");
        // The kept-changes message in each language. The namespace name "alerts" stays
        // untranslated in both.
        const QString english = "Remote account state was applied locally.\n\nYour changes made while the "
                                "download was read were kept: alerts. Run Sync Now again to choose for them.";
        const QString portuguese = QString::fromUtf8(
            "O estado remoto da conta foi aplicado localmente.\n\nSuas alterações feitas enquanto o download "
            "era lido foram mantidas: alerts. Rode Sincronizar agora novamente para escolher.");
        const QString englishLine =
            "Account sync kept the local \"alerts\": it changed while the download was read";
        const QString portugueseLine =
            QString::fromUtf8("Sync da conta manteve \"alerts\" local: mudou enquanto o download era lido");
        // Rearming adds a "Rearmed" entry after "Armed"; clearing leaves the history empty.
        QTest::newRow("rearmed") << "en"
                                 << "Rearm alert" << QStringList{"Armed", "Rearmed"} << english
                                 << englishLine;
        QTest::newRow("cleared") << "en"
                                 << "Clear history" << QStringList() << english << englishLine;
        QTest::newRow("rearmed, in Portuguese")
            << "pt_BR"
            << "Rearmar alerta" << QStringList{"Armed", "Rearmed"} << portuguese << portugueseLine;
        QTest::newRow("cleared, in Portuguese") << "pt_BR" << QString::fromUtf8("Limpar histórico")
                                                << QStringList() << portuguese << portugueseLine;
    }

    void aChangeToTheAlertHistoryAloneWhileTheDownloadIsReadIsKept()
    {
        QFETCH(QString, language);
        QFETCH(QString, entry);
        QFETCH(QStringList, events);
        QFETCH(QString, keptText);
        QFETCH(QString, keptLine);
        AccountWindow f;
        f.signIn();
        f.window.setLanguage(language);
        // The armed alert and its "Armed" entry are saved before the sync, so the saved file shows
        // whether the download overwrote them.
        const PriceAlert armed{"AAPL", 150.0, true, false, false, 0};
        f.window.alerts.append(armed);
        f.window.appendAlertHistory(armed, "Armed", 0.0, "Active");
        f.window.saveLocalSettings();
        storeRemoteState(f.service, 3);
        bool chosen = false;
        // The history menu is used while the download is held, so the change falls between the
        // download and its being applied.
        HeldSyncWork work(f.window, "download", [&]() { chosen = chooseInHistoryMenu(f.window, entry); });
        {
            // Yes to the download, and Yes to clearing the history when the user asks for that.
            ModalScript boxes({QMessageBox::Yes, QMessageBox::Yes});
            f.window.pullAccountSync();
            QVERIFY(work.ranDuring);
            QVERIFY(chosen);
            QCOMPARE(boxes.texts().last(), keptText);
        }
        QVERIFY(f.console().contains(keptLine));

        // The local alert list is unchanged, even though the download held NVDA.
        QCOMPARE(f.window.alerts, QList<PriceAlert>{armed});
        QStringList shown;
        // as_const keeps the range loop from detaching the shared list.
        for (const AlertHistoryEntry &line : std::as_const(f.window.alertHistory))
            shown << line.event;
        QCOMPARE(shown, events);
        QCOMPARE(f.window.alertHistoryTable->model()->rowCount(), events.size());
        // The saved settings must hold the same alerts and history as the screen.
        const QJsonObject saved = f.savedSettings();
        QCOMPARE(symbolsOf(saved.value("alerts").toArray()), QStringList{"AAPL"});
        QCOMPARE(historyEvents(saved.value("alert_history").toArray()), events);
        // The rest of the download is applied; the alerts keep their old version, so the next sync asks.
        QCOMPARE(f.window.settings.syncVersions.value("alerts"), 0);
        QCOMPARE(f.window.settings.syncVersions.value("watchlists"), 3);
        // The download's watchlist is applied, so the rest of the download was not held back.
        QCOMPARE(rowSymbols(f.window), QStringList{"MSFT"});
    }

    // Another machine uploaded the same list, workspace and settings with newer alerts: only the alerts
    // change. The rows keep their quotes and a trend line being drawn is still being drawn.
    void whatTheDownloadLeavesAsItWasIsNotAppliedAgain()
    {
        AccountWindow f;
        f.signIn();
        // A sized, exposed window gives the chart a real rect for the mouse events below.
        f.window.resize(1200, 800);
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        const QString symbol = f.window.selectedSymbol();
        CandleList candles;
        // Eleven one-minute candles with the same prices, enough for the chart to draw.
        for (int i = 0; i < 11; ++i)
            candles << Candle{1700000000 + i * 60, 104, 110, 100, 106, 10};
        f.window.candlesBySymbol.insert(symbol, candles);
        f.window.refreshChart();
        {
            ModalScript first;
            // The first sync uploads every namespace, so the service has a payload for each of
            // them.
            f.window.pullAccountSync();
            QCOMPARE(first.texts(), QStringList{"Initial local state was uploaded to your Murvex account."});
        }
        // Every namespace is re-stored unchanged at version 2, as if another machine uploaded the
        // same state.
        for (const QString &name : syncNamespaces())
            f.service.store(kEmail, name, f.service.payload(kEmail, name), 2);
        // Only the alerts differ from the local state.
        f.service.store(kEmail, "alerts",
                        QJsonObject{{"alerts", QJsonArray{QJsonObject{{"symbol", "NVDA"}, {"target", 5.0}}}},
                                    {"history", QJsonArray()}},
                        2);
        // A quote the rows would lose if the watchlist were rebuilt; the test expects it to
        // survive.
        f.window.setQuoteCell(0, QuoteColumnLast, "123.45");
        f.window.priceChart->setChartTool(PriceChart::TrendLine);
        const QPoint from = f.window.priceChart->rect().center();
        // A press without a release leaves the trend line mid-drawing, with its preview active.
        QTest::mousePress(f.window.priceChart, Qt::LeftButton, Qt::NoModifier, from);
        QVERIFY(f.window.priceChart->isTrendPreviewActive());

        ModalScript boxes({QMessageBox::Yes});
        f.window.pullAccountSync();
        QCOMPARE(boxes.texts().last(), QStringLiteral("Remote account state was applied locally."));
        QCOMPARE(f.window.alerts.first().symbol, QStringLiteral("NVDA"));
        QCOMPARE(f.window.quoteTable->item(0, QuoteColumnLast)->text(), QStringLiteral("123.45"));
        QVERIFY(f.window.priceChart->isTrendPreviewActive());
        // Every namespace takes version 2, including those whose content did not change.
        for (const QString &name : syncNamespaces())
            QCOMPARE(f.window.settings.syncVersions.value(name), 2);
        // The recorded status shows that this sync downloaded.
        QCOMPARE(f.window.settings.syncLastStatus, QStringLiteral("downloaded"));
        // Escape and the release end the drawing, so the window is not left mid-drag when the test
        // ends.
        QTest::keyClick(f.window.priceChart, Qt::Key_Escape);
        QTest::mouseRelease(f.window.priceChart, Qt::LeftButton, Qt::NoModifier, from);
    }
};

MVX_TEST_MAIN(TestMainWindowSyncWork)
#include "test_main_window_sync_work.moc"
