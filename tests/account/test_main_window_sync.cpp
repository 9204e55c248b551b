/*
 * Covers account sync between the main window and a fake service: the first upload at version 0,
 * the question asked when remote namespaces are newer, version conflicts, failed pulls, unusable
 * or partly malformed downloads, unknown namespaces, a round trip between two homes, the status
 * dialog, and actions refused or deferred during a wait. Most tests sign in, seed the service with
 * store(email, namespace, payload, version) or script the next reply, run pullAccountSync, then
 * check what ModalScript recorded. They also check console lines, local state and the
 * per-namespace versions in settings.syncVersions. Answers given to ModalScript go to the question
 * boxes; result messages are read from texts() after them.
 */
#include "tests/account/account_window_fixture.h"
#include "tests/support/test_main.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

// Registers FakeReply so it can be a QTest data column.
Q_DECLARE_METATYPE(FakeReply)

namespace {
// The account under which the tests store, read and version namespaces in the fake service.
const QString kEmail = AccountWindow::kEmail;

// Builds an alerts payload of one alert, with only symbol and target set, and an empty history.
QJsonObject alertsPayloadWith(const QString &symbol, double target)
{
    return QJsonObject{{"alerts", QJsonArray{QJsonObject{{"symbol", symbol}, {"target", target}}}},
                       {"history", QJsonArray()}};
}

// Parses the body of the latest push request, so at least one upload must have been made before it
// is called.
QJsonObject pushBody(const FakeAccountService &service)
{
    return QJsonDocument::fromJson(service.requestsTo("push.php").last().body).object();
}
} // namespace

class TestMainWindowSync : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // With no versions recorded and nothing remote, one pull leads to one upload of all five
    // namespaces, each expected at version 0, after which each is recorded at version 1.
    void theFirstSyncUploadsEverythingAtVersionZero()
    {
        AccountWindow f;
        f.signIn();
        f.window.alerts.append(PriceAlert{"AAPL", 150.0, true, false, false, 0});
        ModalScript boxes;
        f.window.pullAccountSync();
        const QJsonObject body = pushBody(f.service);
        // QJsonObject keys come back sorted, so the expected list is alphabetical.
        QCOMPARE(body.value("items").toObject().keys(),
                 (QStringList{"alerts", "portfolios", "settings", "watchlists", "workspace"}));
        QCOMPARE(
            body.value("expected_versions").toObject(),
            (QJsonObject{
                {"alerts", 0}, {"portfolios", 0}, {"settings", 0}, {"watchlists", 0}, {"workspace", 0}}));
        QCOMPARE(body.value("items").toObject().value("alerts").toObject(), f.window.alertsJson());
        const QJsonObject settings = body.value("items").toObject().value("settings").toObject();
        // Only this fixed subset of settings is synced; the whole body is then searched to make
        // sure api_key never appears.
        QCOMPARE(settings.keys(), (QStringList{"chart_mode", "chart_timeframe", "hidden_columns", "language",
                                               "shortcuts", "theme"}));
        QVERIFY(!QJsonDocument(body).toJson().contains("api_key"));
        QCOMPARE(boxes.texts(), QStringList{"Initial local state was uploaded to your Murvex account."});
        QVERIFY(f.console().contains(QStringLiteral("Initial account sync uploaded")));
        // Every version rises from 0 to 1 after the upload, and the versions are saved in the file
        // as sync_versions.
        QCOMPARE(f.window.settings.syncVersions.value("alerts"), 1);
        QCOMPARE(f.window.settings.syncLastStatus, QStringLiteral("uploaded"));
        QCOMPARE(f.savedSettings().value("sync_versions").toObject().value("workspace").toInt(), 1);
    }

    // Yes applies the remote alert at version 3. No uploads the local alert over it, which moves
    // the remote version to 4. Cancel and NoButton, a box closed without a choice, change nothing,
    // record no version and leave the status empty.
    void newerRemoteDataAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("remoteVersion");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("yes downloads") << int(QMessageBox::Yes) << "NVDA" << 3 << "downloaded"
                                       << QStringList{"Remote account state was applied locally."};
        QTest::newRow("no uploads over it") << int(QMessageBox::No) << "AAPL" << 4 << "uploaded"
                                            << QStringList{"Local state was synced to your Murvex account."};
        QTest::newRow("cancel changes nothing")
            << int(QMessageBox::Cancel) << "AAPL" << 3 << "" << QStringList();
        QTest::newRow("escape is cancel") << int(QMessageBox::NoButton) << "AAPL" << 3 << "" << QStringList();
    }

    void newerRemoteDataAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(QString, symbol);
        QFETCH(int, remoteVersion);
        QFETCH(QString, status);
        QFETCH(QStringList, boxes);
        AccountWindow f;
        f.signIn();
        f.window.alerts.append(PriceAlert{"AAPL", 150.0, true, false, false, 0});
        f.service.store(kEmail, "alerts", alertsPayloadWith("NVDA", 5.0), 3);
        // The single answer goes to the question box; any later box is the result message.
        ModalScript script({QMessageBox::StandardButton(answer)});
        f.window.pullAccountSync();
        // Each seen entry is the box title and text joined by "|".
        QCOMPARE(script.seen.first(),
                 QStringLiteral(
                     "Murvex Terminal|Remote account data is newer for: alerts.\n\nDownload it and replace "
                     "local state? Choose No to keep local state and upload it."));
        // Everything after the question is the result message, none for a cancel.
        QCOMPARE(script.texts().mid(1), boxes);
        QCOMPARE(f.window.alerts.size(), 1);
        QCOMPARE(f.window.alerts.first().symbol, symbol);
        QCOMPARE(f.service.versions(kEmail).value("alerts"), remoteVersion);
        QCOMPARE(f.window.settings.syncLastStatus, status);
        // The local version follows the remote one only when something was synced; a cancel leaves
        // it at 0.
        QCOMPARE(f.window.settings.syncVersions.value("alerts"), status.isEmpty() ? 0 : remoteVersion);
        if (answer == QMessageBox::No) {
            // The upload expected what the pull reported, which the service's check accepts.
            QCOMPARE(pushBody(f.service).value("expected_versions").toObject(), (QJsonObject{{"alerts", 3}}));
            // After No, the service holds exactly the local alerts.
            QCOMPARE(f.service.payload(kEmail, "alerts"), f.window.alertsJson());
        }
        // Yes is a pure download with no upload after it.
        if (answer == QMessageBox::Yes)
            QCOMPARE(f.service.requestsTo("push.php").size(), 0);
    }

    // A 409 version_conflict on the upload tells the user to sync again, keeps the recorded
    // version at 3 and sets the status to failed.
    void aWriteInBetweenIsAVersionConflict()
    {
        AccountWindow f;
        f.signIn();
        f.service.store(kEmail, "alerts", alertsPayloadWith("NVDA", 5.0), 3);
        // The local version already matches the remote 3, so no question is asked and the pull
        // goes straight to the upload.
        f.window.settings.syncVersions.insert("alerts", 3);
        // Someone else writes between this pull and the upload.
        f.service.scriptNext("push.php", FakeReply::json(R"({"ok":false,"error":"version_conflict"})", 409));
        ModalScript boxes;
        f.window.pullAccountSync();
        QCOMPARE(boxes.texts(),
                 QStringList{"Remote account data changed before upload. Run Sync Now again and "
                             "choose whether to download or overwrite."});
        QVERIFY(
            f.console().contains(QStringLiteral("Account sync upload failed: HTTP 409 version_conflict")));
        QCOMPARE(f.window.settings.syncVersions.value("alerts"), 3);
        QCOMPARE(f.window.settings.syncLastStatus, QStringLiteral("failed"));
    }

    // Known codes map to fixed messages. An HTML page shows its first 160 characters in the box
    // and its first 80 on the console, and a 200 that is not JSON gets the generic text. An
    // unknown code holding markup puts the raw body in the box and the code on the console.
    void aFailedPullSaysWhy_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("line");
        QTest::newRow("missing token") << FakeReply::json(R"({"ok":false,"error":"missing_token"})", 401)
                                       << "Session token is missing. Log in again."
                                       << "Account sync failed: HTTP 401 missing_token";
        QTest::newRow("not ready") << FakeReply::json(R"({"ok":false,"error":"database_unavailable"})", 503)
                                   << "Account sync endpoint is not ready. Upload/test the site sync files."
                                   << "Account sync failed: HTTP 503 database_unavailable";
        QTest::newRow("expired") << FakeReply::json(R"({"ok":false,"error":"invalid_or_expired_token"})", 401)
                                 << "Session expired. Please log in again."
                                 << "Account sync failed: HTTP 401 invalid_or_expired_token";
        // The page is 12 + 200 + 14 = 226 bytes, longer than both cuts, so left(160) and left(80)
        // both end inside the run of 'e'.
        const QByteArray page = "<html><body>" + QByteArray(200, 'e') + "</body></html>";
        QTest::newRow("html page") << FakeReply::text(page, 502) << QString::fromUtf8(page.left(160))
                                   << "Account sync failed: HTTP 502 " + QString::fromUtf8(page.left(80));
        QTest::newRow("200 not JSON") << FakeReply::text("hello") << "Account sync failed."
                                      << "Account sync failed: HTTP 200 Account sync failed.";
        QTest::newRow("markup code") << FakeReply::json(R"({"ok":false,"error":"<b>x</b>"})", 400)
                                     << R"({"ok":false,"error":"<b>x</b>"})"
                                     << "Account sync failed: HTTP 400 <b>x</b>";
    }

    // A failed pull must show one box, log its line and save the failed status. It must keep the
    // token, even when the code says expired, and never reach the push endpoint.
    void aFailedPullSaysWhy()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        QFETCH(QString, line);
        AccountWindow f;
        f.signIn();
        const QString token = f.window.settings.authToken;
        f.service.scriptNext("pull.php", reply);
        ModalScript boxes;
        f.window.pullAccountSync();
        QCOMPARE(boxes.texts(), QStringList{message});
        QVERIFY(f.console().contains(line));
        QCOMPARE(f.window.settings.syncLastStatus, QStringLiteral("failed"));
        QCOMPARE(f.savedSettings().value("sync_last_status").toString(), QStringLiteral("failed"));
        QCOMPARE(f.window.settings.authToken, token);
        QVERIFY(f.service.requestsTo("push.php").isEmpty());
    }

    // Signed out, sync warns and then offers the sign-in dialog, which is rejected, and nothing is
    // sent.
    void syncingSignedOutAsksForASignIn()
    {
        AccountWindow f;
        ModalScript boxes;
        // A QMessageBox is a QDialog too, so the cast tells the warning apart from the sign-in
        // dialog and only the latter is rejected.
        NextWidget<QDialog> dialog([](QDialog *d) {
            // The warning box comes first, then the sign-in dialog.
            if (!qobject_cast<QMessageBox *>(d))
                d->reject();
        });
        f.window.pullAccountSync();
        QCOMPARE(boxes.texts().first(), QStringLiteral("Log in before syncing account data."));
        QVERIFY(f.service.server().requests().isEmpty());
    }

    // A namespace of the wrong shape is skipped whole. Alerts that are not an array and watchlists
    // without their list keep local state and version 0, while an empty settings object is applied
    // and takes version 2.
    void unusablePulledItemsLeaveLocalStateAlone()
    {
        AccountWindow f;
        f.signIn();
        f.window.alerts.append(PriceAlert{"AAPL", 150.0, true, false, false, 0});
        // The quote table's symbols in column 0 before the pull, compared afterwards to show the
        // watchlists were left alone.
        const QStringList symbolsBefore = [&]() {
            QStringList out;
            for (int row = 0; row < f.window.quoteTable->rowCount(); ++row)
                out << f.window.quoteTable->item(row, 0)->text();
            return out;
        }();
        f.service.store(kEmail, "alerts", QJsonObject{{"alerts", "not an array"}}, 2);
        f.service.store(kEmail, "watchlists", QJsonObject{{"name", "Default"}}, 2);
        f.service.store(kEmail, "settings", QJsonObject(), 2);
        // Yes accepts the download, so any skip comes from the data and not from the answer.
        ModalScript boxes({QMessageBox::Yes});
        f.window.pullAccountSync();
        QCOMPARE(f.window.alerts.size(), 1);
        QCOMPARE(f.window.alerts.first().symbol, QStringLiteral("AAPL"));
        QStringList symbolsAfter;
        for (int row = 0; row < f.window.quoteTable->rowCount(); ++row)
            symbolsAfter << f.window.quoteTable->item(row, 0)->text();
        QCOMPARE(symbolsAfter, symbolsBefore);
        QVERIFY(f.console().contains("Account sync skipped \"alerts\": its data is not usable"));
        QVERIFY(f.console().contains("Account sync skipped \"watchlists\": its data is not usable"));
        QCOMPARE(f.window.settings.syncVersions.value("alerts"), 0);
        QCOMPARE(f.window.settings.syncVersions.value("watchlists"), 0);
        QCOMPARE(f.window.settings.syncVersions.value("settings"), 2);
    }

    // A download is read as the user's own file is: a number written as its text is that number, and a
    // record with a member in any other form is left out, which the console says, as there is no file
    // to keep aside.
    void downloadedRecordsReadNumbersWrittenAsText_data()
    {
        // Only the language changes between rows. The counts stay the same: two alerts records
        // (one alert, one history entry), two portfolio records (one position, one transaction)
        // and one drawing.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("English") << "en"
                                 << QStringList{
                                        "Account sync left out 2 record(s) of \"alerts\": a value is "
                                        "in the wrong form",
                                        "Account sync left out 2 record(s) of \"portfolios\": a value "
                                        "is in the wrong form",
                                        "Account sync left out 1 record(s) of \"workspace\": a value "
                                        "is in the wrong form"};
        QTest::newRow("Portuguese")
            << "pt_BR"
            << QStringList{
                   QString::fromUtf8("Sync da conta deixou de fora 2 registro(s) de \"alerts\": um "
                                     "valor está no formato errado"),
                   QString::fromUtf8("Sync da conta deixou de fora 2 registro(s) de \"portfolios\": um "
                                     "valor está no formato errado"),
                   QString::fromUtf8("Sync da conta deixou de fora 1 registro(s) de \"workspace\": um "
                                     "valor está no formato errado")};
    }

    void downloadedRecordsReadNumbersWrittenAsText()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, lines);
        AccountWindow f;
        f.signIn();
        f.window.settings.language = language;
        // The first alert has its target and last trigger written as text, read as 40 and 17; the
        // second has a boolean target and is left out. The history entry whose price is "n/a" is
        // left out too, giving 2 alerts records.
        f.service.store(kEmail, "alerts",
                        QJsonDocument::fromJson(R"({
            "alerts": [{"symbol": "PETR4.SA", "target": "40", "above": false, "last_trigger_ms": "17"},
                       {"symbol": "VALE3.SA", "target": true}],
            "history": [{"timestamp": "2024-01-02 10:00:00", "event": "Armed", "symbol": "PETR4.SA",
                         "target": "40", "price": "38.5", "status": "Active"},
                        {"timestamp": "2024-01-02 10:00:01", "symbol": "VALE3.SA", "price": "n/a"}]})")
                            .object(),
                        3);
        // "abc" as quantity and "5,000" as amount are not numbers, as the comma is not read, so
        // one position and one transaction are left out: 2 portfolios records.
        f.service.store(kEmail, "portfolios",
                        QJsonDocument::fromJson(R"({"active": "Main", "items": [
            {"name": "Main", "base_currency": "BRL",
             "positions": [{"symbol": "PETR4.SA", "quantity": "100", "average_price": "25.5"},
                           {"symbol": "VALE3.SA", "quantity": "abc"}],
             "transactions": [{"timestamp": "2024-03-01T10:00:00", "type": "cash", "amount": "5000"},
                              {"type": "cash", "amount": "5,000"}]}]})")
                            .object(),
                        3);
        // price1 "31.5" as text is kept, and the drawing with "abc" is the one workspace record
        // left out.
        f.service.store(kEmail, "workspace",
                        QJsonObject{{"drawings", QJsonObject{{"PETR4.SA|1d",
                                                              QJsonArray{QJsonObject{{"price1", "31.5"}},
                                                                         QJsonObject{{"price1", "abc"}}}}}}},
                        3);
        ModalScript boxes({QMessageBox::Yes});
        f.window.pullAccountSync();
        QCOMPARE(f.window.settings.syncLastStatus, QStringLiteral("downloaded"));

        QCOMPARE(f.window.alerts.size(), 1);
        QCOMPARE(f.window.alerts.first().symbol, QStringLiteral("PETR4.SA"));
        // The text "40" became the number 40.0, and above false was read as written.
        QCOMPARE(f.window.alerts.first().target, 40.0);
        QVERIFY(!f.window.alerts.first().above);
        QCOMPARE(f.window.alerts.first().lastTriggerMs, qint64(17));
        QCOMPARE(f.window.alertHistory.size(), 1);
        QCOMPARE(f.window.alertHistory.first().target, 40.0);
        QCOMPARE(f.window.alertHistory.first().price, 38.5);

        QCOMPARE(f.window.portfolioPositions.value("Main"),
                 (QList<PortfolioPosition>{{"PETR4.SA", 100.0, 25.5}}));
        // Fields are in the struct's order; the fields absent from the download are empty, and the
        // currency is the portfolio's base_currency.
        QCOMPARE(f.window.portfolioTransactions.value("Main"),
                 (QList<PortfolioTransaction>{{"2024-03-01T10:00:00", "cash", "", 5000.0, "BRL", ""}}));

        for (const QString &line : lines)
            QVERIFY2(f.console().contains(line), qPrintable(f.console().join('\n')));
        // What was read is what the next upload sends.
        QCOMPARE(
            f.window.alertsJson().value("alerts").toArray().first().toObject().value("target").toDouble(),
            40.0);
    }

    // A download is read by the same readers as the file: a number that nothing can stand in for,
    // written null or left out, leaves its record out and is told, never read as 0.
    void downloadedRecordsWithNullNumbersAreLeftOut()
    {
        AccountWindow f;
        f.signIn();
        // The second alert has a null target and the third has none: two alerts records left out
        // rather than read with target 0.
        f.service.store(kEmail, "alerts",
                        QJsonDocument::fromJson(R"({
            "alerts": [{"symbol": "PETR4.SA", "target": 40}, {"symbol": "VALE3.SA", "target": null},
                       {"symbol": "ITUB4.SA", "above": true}],
            "history": []})")
                            .object(),
                        3);
        // A null quantity, a missing average price and a null amount leave out three portfolio
        // records.
        f.service.store(kEmail, "portfolios",
                        QJsonDocument::fromJson(R"({"active": "Main", "items": [
            {"name": "Main", "base_currency": "BRL",
             "positions": [{"symbol": "PETR4.SA", "quantity": 100, "average_price": 25.5},
                           {"symbol": "VALE3.SA", "quantity": null, "average_price": 60},
                           {"symbol": "ITUB4.SA", "quantity": 5}],
             "transactions": [{"type": "cash", "amount": 5000}, {"type": "cash", "amount": null}]}]})")
                            .object(),
                        3);
        // A null price1 and a vertical drawing with no price1 at all: the test expects both to be
        // left out, two workspace records.
        f.service.store(
            kEmail, "workspace",
            QJsonObject{
                {"drawings", QJsonObject{{"PETR4.SA|1d", QJsonArray{QJsonObject{{"price1", 31.5}},
                                                                    QJsonObject{{"price1", QJsonValue()}},
                                                                    QJsonObject{{"type", "vertical"}}}}}}},
            3);
        ModalScript boxes({QMessageBox::Yes});
        f.window.pullAccountSync();
        QCOMPARE(f.window.settings.syncLastStatus, QStringLiteral("downloaded"));

        QCOMPARE(f.window.alerts.size(), 1);
        QCOMPARE(f.window.alerts.first().symbol, QStringLiteral("PETR4.SA"));
        QCOMPARE(f.window.portfolioPositions.value("Main"),
                 (QList<PortfolioPosition>{{"PETR4.SA", 100.0, 25.5}}));
        QCOMPARE(f.window.portfolioTransactions.value("Main").size(), 1);
        QCOMPARE(f.window.portfolioTransactions.value("Main").first().amount, 5000.0);
        // Only the start of each line is matched; the wording of the reason is checked in the test
        // above.
        for (const QString &line : {QStringLiteral("Account sync left out 2 record(s) of \"alerts\""),
                                    QStringLiteral("Account sync left out 3 record(s) of \"portfolios\""),
                                    QStringLiteral("Account sync left out 2 record(s) of \"workspace\"")})
            QVERIFY2(f.console().join('\n').contains(line), qPrintable(f.console().join('\n')));
    }

    // A namespace this build does not know (another build's "drawings") is asked about once: after the
    // answer its version is recorded, so the next sync asks nothing, and the message says "applied" only
    // when a namespace was.
    void anUnknownNamespaceIsAskedAboutOnce_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("alertsToo");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("again");
        // The message of a sync with nothing newer, expected on the second run of every row.
        const QString synced = "Local state was synced to your Murvex account.";
        const QString syncedPt = "O estado local foi sincronizado com sua conta Murvex.";
        // With only the unknown namespace newer, Yes applies nothing, so the message says nothing
        // usable was pulled.
        QTest::newRow("yes, unknown only")
            << "en" << false << int(QMessageBox::Yes) << "Remote account data is newer for: drawings."
            << "Nothing usable was pulled from your Murvex account; local state was kept." << synced;
        QTest::newRow("yes, unknown only, Portuguese")
            << "pt_BR" << false << int(QMessageBox::Yes)
            << QString::fromUtf8("Os dados remotos da conta são mais novos em: drawings.")
            << QString::fromUtf8(
                   "Nada utilizável foi baixado da sua conta Murvex; o estado local foi mantido.")
            << syncedPt;
        QTest::newRow("yes, a known namespace too")
            << "en" << true << int(QMessageBox::Yes) << "Remote account data is newer for: alerts, drawings."
            << "Remote account state was applied locally." << synced;
        QTest::newRow("yes, a known namespace too, Portuguese")
            << "pt_BR" << true << int(QMessageBox::Yes)
            << QString::fromUtf8("Os dados remotos da conta são mais novos em: alerts, drawings.")
            << "O estado remoto da conta foi aplicado localmente." << syncedPt;
        // No uploads the local state, yet the unknown namespace's version is still recorded.
        QTest::newRow("no keeps the local state")
            << "en" << true << int(QMessageBox::No) << "Remote account data is newer for: alerts, drawings."
            << synced << synced;
    }

    // The first sync shows the question and one result, and the drawings version 5 is recorded and
    // saved whatever the answer. The second sync asks nothing and its upload leaves drawings out,
    // so the service keeps its copy at version 5.
    void anUnknownNamespaceIsAskedAboutOnce()
    {
        QFETCH(QString, language);
        QFETCH(bool, alertsToo);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(QString, message);
        QFETCH(QString, again);
        AccountWindow f;
        f.signIn();
        f.window.settings.language = language;
        f.window.alerts.append(PriceAlert{"AAPL", 150.0, true, false, false, 0});
        // drawings is not one of the five namespaces the first upload sends, so this window has no
        // reader for it.
        const QJsonObject drawings{{"BTCUSDT|1h", QJsonArray{QJsonObject{{"price1", 105}}}}};
        f.service.store(kEmail, "drawings", drawings, 5);
        if (alertsToo)
            f.service.store(kEmail, "alerts", alertsPayloadWith("NVDA", 5.0), 3);
        {
            // Scoped so its recording ends before the second sync.
            ModalScript first({QMessageBox::StandardButton(answer)});
            f.window.pullAccountSync();
            QCOMPARE(first.texts().size(), 2);
            // Only the question's first line is compared; section(..., 0, 0) is the text before
            // the first newline.
            QCOMPARE(first.texts().first().section('\n', 0, 0), question);
            QCOMPARE(first.texts().last(), message);
        }
        QCOMPARE(f.window.settings.syncVersions.value("drawings"), 5);
        QCOMPARE(f.savedSettings().value("sync_versions").toObject().value("drawings").toInt(), 5);
        // The remote alert replaces the local one only when alerts were newer and the answer was
        // Yes.
        QCOMPARE(f.window.alerts.first().symbol,
                 QString(alertsToo && answer == QMessageBox::Yes ? "NVDA" : "AAPL"));

        ModalScript second;
        f.window.pullAccountSync();
        QCOMPARE(second.texts(), QStringList{again});
        // It is never uploaded, so the service keeps what another build wrote.
        QVERIFY(!pushBody(f.service).value("items").toObject().contains("drawings"));
        QCOMPARE(f.service.payload(kEmail, "drawings"), drawings);
        QCOMPARE(f.service.versions(kEmail).value("drawings"), 5);
    }

    // Two homes share one service and token: the first uploads its alert and history, the second
    // downloads them, saves local.json, and then syncs with nothing newer.
    void twoMachinesShareTheirStateThroughTheService()
    {
        FakeAccountService service;
        service.addAccount(kEmail, "pw", "Ann");
        const QString token = service.issueToken(kEmail);
        {
            // Each window runs under its own TempHome, so the second has only what it downloads.
            TempHome first;
            MainWindow window;
            window.settings.authToken = token;
            // The one true flag in this record is the one read back as repeating after the
            // download.
            window.alerts.append(PriceAlert{"PETR4.SA", 31.2, false, false, true, 0});
            // One history entry, which the second window must show as one table row.
            window.appendAlertHistory(window.alerts.first(), "Armed", 30.0, "Active");
            ModalScript boxes;
            window.pullAccountSync();
            QCOMPARE(boxes.texts(), QStringList{"Initial local state was uploaded to your Murvex account."});
        }
        {
            TempHome second;
            MainWindow window;
            window.settings.authToken = token;
            ModalScript boxes({QMessageBox::Yes});
            window.pullAccountSync();
            QCOMPARE(window.alerts.size(), 1);
            QCOMPARE(window.alerts.first().symbol, QStringLiteral("PETR4.SA"));
            QVERIFY(window.alerts.first().repeating);
            QCOMPARE(window.alertHistoryTable->model()->rowCount(), 1);
            QCOMPARE(window.settings.syncLastStatus, QStringLiteral("downloaded"));
            // Downloaded and saved: the next start has it.
            window.flushSaves(); // the file is written off the GUI thread
            QFile file(second.appConfigDir() + "/local.json");
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(QJsonDocument::fromJson(file.readAll()).object().value("alerts").toArray().size(), 1);
            // Nothing newer now: the next sync uploads at the recorded versions.
            ModalScript again;
            window.pullAccountSync();
            QCOMPARE(again.texts(), QStringList{"Local state was synced to your Murvex account."});
        }
    }

    // The remote lines follow the local part, with items sorted by name. Version 1e12 shows as
    // 2147483647 and 1536 bytes as 1.5 KB. A negative time shows as --, and 1e300 seconds as the
    // qint64 maximum time. Missing fields show as 0 B and --.
    void theStatusDialogShowsLocalAndRemoteState_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QStringList>("remote");
        QTest::newRow("signed out") << false << FakeReply() << QStringList();
        QTest::newRow("nothing remote")
            << true << FakeReply::json(R"({"ok":true,"items":{}})")
            << QStringList{"", "Remote backend: reachable", "- no remote namespaces yet"};
        QTest::newRow("items") << true << FakeReply::json(R"({"ok":true,"items":{"watchlists":{"version":2},
                                   "alerts":{"version":1e12,"payload_bytes":1536,"updated_unix":-3},
                                   "settings":{"version":4,"payload_bytes":-5,"updated_unix":1e300}}})")
                               << QStringList{
                                      "", "Remote backend: reachable", "- alerts v2147483647 | 1.5 KB | --",
                                      "- settings v4 | -5 B | " +
                                          QDateTime::fromSecsSinceEpoch(std::numeric_limits<qint64>::max())
                                              .toString("yyyy-MM-dd HH:mm:ss"),
                                      "- watchlists v2 | 0 B | --"};
        // A failing status call shows "unavailable" with the HTTP status and either the body or
        // the error code.
        QTest::newRow("unavailable") << true << FakeReply::text("<p>down</p>", 503)
                                     << QStringList{"", "Remote backend: unavailable (503 <p>down</p>)"};
        QTest::newRow("expired") << true
                                 << FakeReply::json(R"({"ok":false,"error":"invalid_or_expired_token"})", 401)
                                 << QStringList{"",
                                                "Remote backend: unavailable (401 invalid_or_expired_token)"};
    }

    // The local versions, sorted by name, come first; the remote part is asked for and shown only
    // when signed in.
    void theStatusDialogShowsLocalAndRemoteState()
    {
        QFETCH(bool, signedIn);
        QFETCH(FakeReply, reply);
        QFETCH(QStringList, remote);
        AccountWindow f;
        if (signedIn) {
            f.signIn();
            f.service.scriptNext("status.php", reply);
        }
        // Set after signIn, so the listed versions are exactly these two.
        f.window.settings.syncVersions = {{"watchlists", 2}, {"alerts", 7}};
        ModalScript boxes;
        f.window.showSyncStatusDialog();
        QStringList expected{"Last sync: Never",
                             "Last status: --",
                             "",
                             "Synced namespaces:",
                             "- alerts v7",
                             "- watchlists v2",
                             "",
                             "API keys are local-only and are not included in account sync."};
        expected << remote;
        QCOMPARE(boxes.texts(), QStringList{expected.join('\n')});
        // In every row the box is an information box, even when the backend is unavailable.
        QCOMPARE(boxes.icons.first(), QMessageBox::Information);
        QCOMPARE(f.service.requestsTo("status.php").size(), signedIn ? 1 : 0);
    }

    // Never synced, in Portuguese: with no versions the list shows a single --; once a last-sync
    // time is set, it is formatted in local time as yyyy-MM-dd HH:mm:ss.
    void theStatusDialogWhenNeverSynced()
    {
        AccountWindow f;
        f.window.settings.language = "pt_BR";
        ModalScript boxes;
        f.window.showSyncStatusDialog();
        QCOMPARE(boxes.texts(),
                 QStringList{QString::fromUtf8("Último sync: Nunca\nÚltimo status: --\n\nNamespaces "
                                               "sincronizados:\n- --\n\nChaves de API ficam apenas "
                                               "locais e não entram no sync da conta.")});
        f.window.settings.syncLastUnix = 1700000000;
        QCOMPARE(f.window.formatSyncTime(),
                 QDateTime::fromSecsSinceEpoch(1700000000).toString("yyyy-MM-dd HH:mm:ss"));
    }

    // While a pull waits, Sync Now, Sync Status and Logout must be refused. The test expects one
    // pull, no status or logout request, the token kept, and the window not busy afterwards.
    void aSecondSyncDuringAWaitIsRefused()
    {
        AccountWindow f;
        f.signIn();
        // The second round of actions goes in once the service holds the pull, however slow the
        // machine, and the pull's answer waits long enough for them to be tried inside the wait.
        f.service.delayNext("pull.php", 1000);
        int pullsStartedInside = 0;
        QTimer poll;
        poll.setInterval(5);
        // Checks every 5 ms for the pull to reach the service, so the actions fire inside the wait
        // whatever the machine's speed.
        QObject::connect(&poll, &QTimer::timeout, &f.window, [&]() {
            if (f.service.requestsTo("pull.php").isEmpty())
                return;
            poll.stop();
            f.window.syncNowAction->trigger();
            f.window.syncStatusAction->trigger();
            f.window.logoutAction->trigger();
            // Counted straight after the triggers; a count still at 1 shows the nested sync was
            // refused at once.
            pullsStartedInside = f.service.requestsTo("pull.php").size();
        });
        poll.start();
        ModalScript boxes;
        f.window.pullAccountSync();
        QCOMPARE(pullsStartedInside, 1);
        QCOMPARE(f.service.requestsTo("pull.php").size(), 1);
        QVERIFY(f.service.requestsTo("status.php").isEmpty());
        QVERIFY(f.service.requestsTo("logout.php").isEmpty());
        QVERIFY(!f.window.settings.authToken.isEmpty());
        QVERIFY(!f.window.accountBusy);
    }

    // A close asked for during a hanging wait is held back until pullAccountSync returns, then
    // goes ahead and asks its question.
    void closingDuringAWaitClosesAfterTheCallReturns()
    {
        AccountWindow f;
        f.signIn();
        // Every request hangs, so only the window's own handling can end the wait; the clock bound
        // checks that it ends well within 5 seconds.
        f.service.server().setHandler([](const RecordedRequest &) { return FakeReply::hanging(); });
        f.window.show();
        bool closedDuring = true;
        QTimer::singleShot(100, &f.window, [&]() {
            f.window.close();
            // Read right after close(): the window still being visible shows the close was
            // deferred.
            closedDuring = !f.window.isVisible();
        });
        // The one scripted answer, NoButton, goes to the first box shown.
        ModalScript boxes({QMessageBox::NoButton});
        QElapsedTimer clock;
        clock.start();
        f.window.pullAccountSync();
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(!closedDuring);
        QVERIFY(f.window.isVisible());
        // The close comes back once the call has returned, and asks its question then.
        QTRY_VERIFY(!boxes.seen.isEmpty());
        QVERIFY(boxes.seen.first().contains("What do you want to do?"));
    }

    // Neither the password nor the token may appear in any box, console line, status bar message
    // or file other than the settings file.
    void neitherPasswordNorTokenLeaks()
    {
        AccountWindow f;
        const QString password = AccountWindow::kPassword;
        NextWidget<QDialog> dialog([&](QDialog *d) {
            d->findChild<QLineEdit *>("loginEmailEdit")->setText(AccountWindow::kEmail);
            d->findChild<QLineEdit *>("loginPasswordEdit")->setText(password);
            for (QPushButton *button : d->findChildren<QPushButton *>())
                if (button->text() == "Login")
                    button->click();
        });
        QCOMPARE(f.window.showLoginDialog(), 1);
        const QString token = f.window.settings.authToken;
        QVERIFY(!token.isEmpty());
        QStringList statusTexts;
        // Collects every status bar message from here on, to be searched along with the console.
        QObject::connect(f.window.statusBar(), &QStatusBar::messageChanged,
                         [&](const QString &text) { statusTexts << text; });
        {
            ModalScript boxes;
            f.window.pullAccountSync();
            f.window.showSyncStatusDialog();
            // The boxes of a full sync and of the status dialog must not show the token.
            QVERIFY(!boxes.seen.join('\n').contains(token));
        }
        f.window.logout();
        const QString seenText = f.window.eventConsole->toPlainText() + statusTexts.join('\n');
        QVERIFY(!seenText.contains(token));
        QVERIFY(!seenText.contains(password.trimmed()));
        // The settings file is left out, as the other tests expect it to hold the token under
        // auth.token.
        const QByteArray files = f.everyFileButSettings();
        QVERIFY(!files.contains(token.toUtf8()));
        QVERIFY(!files.contains(password.trimmed().toUtf8()));
    }
};

MVX_TEST_MAIN(TestMainWindowSync)
#include "test_main_window_sync.moc"
