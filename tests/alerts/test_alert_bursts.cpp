// Many alerts crossed at once, as a user meets them: dozens of rules on one symbol hit by one price, a
// start with a settings file full of crossed rules, and a sync download that brings them. A few boxes
// open, the rest is counted in one gathering box, the burst sounds once, and every hit still reaches
// the history and the console.

#include "tests/account/account_window_fixture.h"
#include "tests/alerts/alert_window_fixture.h"
#include "tests/providers/quote_road_fixture.h"
#include "tests/support/loopback_services.h"
#include "tests/support/test_main.h"

#include <QTabWidget>

namespace {
const qint64 kT = 1700000000000;

// Hit boxes standing open, their titles and texts as "title|text", in the order they were opened.
QStringList shownHits(const MainWindow &window)
{
    QStringList shown;
    for (QMessageBox *box : window.findChildren<QMessageBox *>()) {
        if (box->isVisible() && box->objectName() != QLatin1String("alertGatherBox"))
            shown << box->windowTitle() + QLatin1Char('|') + box->text();
    }
    return shown;
}

QMessageBox *gatherBox(const MainWindow &window)
{
    auto *box = window.findChild<QMessageBox *>(QStringLiteral("alertGatherBox"));
    return box && box->isVisible() ? box : nullptr;
}

// The name the History tab shows, as the user reads it.
QString historyTabName(const MainWindow &window)
{
    for (int tab = 0; tab < window.bottomTabs->count(); ++tab) {
        if (window.bottomTabs->widget(tab)->isAncestorOf(window.alertHistoryTable))
            return window.bottomTabs->tabText(tab).replace(QStringLiteral("&&"), QStringLiteral("&"));
    }
    return QString();
}

QString gatheredText(const QString &language, int hits)
{
    return language == QLatin1String("pt_BR")
               ? QString::fromUtf8("Mais %1 alerta(s) disparado(s).\n\nTodos os disparos estão na aba "
                                   "Histórico.")
                     .arg(hits)
               : QStringLiteral("%1 more alert(s) triggered.\n\nEvery hit is listed in the History tab.")
                     .arg(hits);
}

// The user dismisses a box as a message box is dismissed: Enter on its OK button.
void pressOk(QMessageBox *box)
{
    QTest::keyClick(box, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void dismissEveryBox(MainWindow &window)
{
    for (QMessageBox *box : window.findChildren<QMessageBox *>()) {
        if (box->isVisible())
            QTest::keyClick(box, Qt::Key_Return);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QJsonArray crossedAlerts(const QStringList &symbols, int perSymbol)
{
    QJsonArray alerts;
    for (const QString &symbol : symbols)
        for (int i = 0; i < perSymbol; ++i)
            alerts.append(QJsonObject{{"symbol", symbol}, {"target", 10.0 + i * 0.25}, {"above", true}});
    return alerts;
}

// Every chart request, and so every quote the window asks for on Yahoo, answers `price`.
void answerChartsAt(FakeHttpServer &server, double price)
{
    server.setHandler([price](const RecordedRequest &request) {
        if (request.path.startsWith(QLatin1String("/v8/finance/chart/")))
            return FakeReply::json(RoadReply::yahoo(price));
        return FakeReply::text("not found", 404);
    });
}

bool allFired(const MainWindow &window)
{
    return std::all_of(window.alerts.cbegin(), window.alerts.cend(),
                       [](const PriceAlert &alert) { return alert.triggered; });
}

int consoleHits(const MainWindow &window)
{
    const QString text = window.eventConsole->toPlainText();
    return int(text.count(QStringLiteral("ALERT HIT: ")) + text.count(QStringLiteral("ALERTA DISPARADO: ")));
}

int triggeredRows(const MainWindow &window)
{
    return int(std::count_if(
        window.alertHistory.cbegin(), window.alertHistory.cend(),
        [](const AlertHistoryEntry &entry) { return entry.event == QLatin1String("Triggered"); }));
}

// Rules on `symbol` from 100 up, one per unit, all hit by one quote at 150: the gathering box they open.
QMessageBox *floodOf(AlertWindow &f, const QString &symbol, int rules)
{
    for (int i = 0; i < rules; ++i)
        f.arm(symbol, 100.0 + i, true);
    f.quote(symbol, 150.0);
    return gatherBox(f.window);
}

// After `hits` hits at one instant on the quote road: the first few boxes, one that counts the rest in
// `language`, one sound for them all, and every hit in the history and the console. The user then
// dismisses every box, and none stays behind.
void checkFloodAndDismiss(MainWindow &window, int beeps, const QString &language, int hits)
{
    QCOMPARE(shownHits(window).size(), kAlertBoxLimit);
    QMessageBox *gathered = gatherBox(window);
    QVERIFY(gathered);
    QCOMPARE(gathered->text(), gatheredText(language, hits - kAlertBoxLimit));
    QCOMPARE(beeps, 1);
    QCOMPARE(triggeredRows(window), hits);
    QCOMPARE(window.alertHistoryTable->model()->rowCount(), hits);
    QCOMPARE(consoleHits(window), hits);
    dismissEveryBox(window);
    QVERIFY(window.findChildren<QMessageBox *>().isEmpty());
}
} // namespace

class TestAlertBursts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void dozensOfRulesHitByOnePriceOpenAFewBoxes_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("hitTitle");
        QTest::addColumn<QString>("hitText");
        QTest::addColumn<QString>("gatherTitle");
        QTest::newRow("en") << "en"
                            << "Price Alert - AAPL"
                            << "AAPL alert triggered.\n\nLast: 150.0000\nCondition: >= %1"
                            << "Price Alerts";
        QTest::newRow("pt_BR") << "pt_BR" << QString::fromUtf8("Alerta de preço - AAPL")
                               << QString::fromUtf8(
                                      "Alerta de AAPL disparado.\n\nÚltimo: 150.0000\nCondição: >= %1")
                               << QString::fromUtf8("Alertas de preço");
    }

    void dozensOfRulesHitByOnePriceOpenAFewBoxes()
    {
        QFETCH(QString, language);
        QFETCH(QString, hitTitle);
        QFETCH(QString, hitText);
        QFETCH(QString, gatherTitle);
        AlertWindow f;
        f.window.setLanguage(language);
        f.addRow("AAPL");
        f.addRow("MSFT");
        f.window.eventConsole->clear();
        QMessageBox *gathered = floodOf(f, "AAPL", 40);

        QStringList first;
        for (int i = 0; i < kAlertBoxLimit; ++i)
            first << hitTitle + QLatin1Char('|') + hitText.arg(QString::number(100.0 + i, 'f', 4));
        QCOMPARE(shownHits(f.window), first);
        QVERIFY(gathered);
        QCOMPARE(gathered->windowTitle(), gatherTitle);
        QCOMPARE(gathered->text(), gatheredText(language, 40 - kAlertBoxLimit));
        QVERIFY(gathered->text().contains(historyTabName(f.window)));
        QCOMPARE(gathered->textFormat(), Qt::PlainText);
        QVERIFY(!gathered->isModal());
        // One price, one burst: one sound, not forty.
        QCOMPARE(f.beeps, 1);
        QVERIFY(allFired(f.window));
        QCOMPARE(triggeredRows(f.window), 40);
        QCOMPARE(f.historyRows(), 40);
        QCOMPARE(consoleHits(f.window), 40);

        // More hits while it stands open count on in the same box, without a sound or a new box.
        for (int i = 0; i < 5; ++i)
            f.arm("MSFT", 10.0 + i, false);
        f.quote("MSFT", 9.0);
        QCOMPARE(gatherBox(f.window), gathered);
        QCOMPARE(gathered->text(), gatheredText(language, 40 - kAlertBoxLimit + 5));
        QCOMPARE(shownHits(f.window).size(), kAlertBoxLimit);
        QCOMPARE(f.beeps, 1);
        QCOMPARE(f.historyRows(), 45);
        QCOMPARE(consoleHits(f.window), 45);

        // Dismissed, the boxes leave nothing behind, and the next hit opens a box of its own again.
        dismissEveryBox(f.window);
        QVERIFY(f.window.findChildren<QMessageBox *>().isEmpty());
        QVERIFY(f.window.findChildren<QDialog *>().isEmpty());
        f.arm("MSFT", 1.0, false);
        f.quote("MSFT", 0.5);
        QCOMPARE(shownHits(f.window).size(), 1);
        QVERIFY(!gatherBox(f.window));
        QCOMPARE(f.beeps, 2);
        dismissEveryBox(f.window);
    }

    // A burst lasts while its hits come less than a minute apart: closing boxes meanwhile opens no
    // new ones, a quiet minute ends it, and a gathering box closed in a flood starts again from one.
    void aBurstGoesOnInItsBoxUntilAQuietMinute()
    {
        AlertWindow f;
        f.now = kT;
        for (const char *symbol : {"AAPL", "MSFT", "TSLA", "NVDA"})
            f.addRow(symbol);
        QMessageBox *gathered = floodOf(f, "AAPL", 10);
        QVERIFY(gathered);
        QCOMPARE(gathered->text(), gatheredText("en", 7));
        QCOMPARE(f.beeps, 1);

        QList<QMessageBox *> own;
        for (QMessageBox *box : f.window.findChildren<QMessageBox *>())
            if (box->isVisible() && box != gathered)
                own << box;
        QCOMPARE(own.size(), 3);
        pressOk(own.at(0));
        pressOk(own.at(1));
        f.now += 30000;
        f.arm("MSFT", 10.0, true);
        f.arm("MSFT", 11.0, true);
        f.quote("MSFT", 12.0);
        QCOMPARE(shownHits(f.window).size(), 1);
        QCOMPARE(gathered->text(), gatheredText("en", 9));
        QCOMPARE(f.beeps, 1);

        // A minute after the last gathered hit: room for two boxes, then the third hit is gathered and
        // the fourth joins it; the four are a new burst and sound once.
        f.now += kAlertBurstQuietMs;
        for (int i = 0; i < 4; ++i)
            f.arm("TSLA", 200.0 + i, true);
        f.quote("TSLA", 250.0);
        QCOMPARE(shownHits(f.window).size(), 3);
        QCOMPARE(shownHits(f.window).filter("Price Alert - TSLA").size(), 2);
        QCOMPARE(gatherBox(f.window), gathered);
        QCOMPARE(gathered->text(), gatheredText("en", 11));
        QCOMPARE(f.beeps, 2);

        // The user closes the gathering box while the boxes are full: the next hits gather in a new
        // one that counts from one and sounds once.
        pressOk(gathered);
        QVERIFY(!gatherBox(f.window));
        f.arm("NVDA", 50.0, true);
        f.arm("NVDA", 51.0, true);
        f.quote("NVDA", 60.0);
        QMessageBox *again = gatherBox(f.window);
        QVERIFY(again);
        QCOMPARE(again->text(), gatheredText("en", 2));
        QCOMPARE(f.beeps, 3);
        QCOMPARE(f.historyRows(), 18);
        QCOMPARE(consoleHits(f.window), 18);
        dismissEveryBox(f.window);
        QVERIFY(f.window.findChildren<QMessageBox *>().isEmpty());
    }

    // A repeating rule's box stays its own in a burst: its next hit is shown there, not counted, and
    // makes no sound while the burst goes on.
    void aRepeatingRulesBoxShowsItsHitInABurst()
    {
        AlertWindow f;
        f.now = kT;
        f.addRow("AAPL");
        f.addRow("MSFT");
        f.arm("AAPL", 90.0, true, true);
        QMessageBox *gathered = floodOf(f, "AAPL", 6);
        QVERIFY(gathered);
        QCOMPARE(gathered->text(), gatheredText("en", 4));
        QCOMPARE(f.beeps, 1);

        f.now += 30000;
        f.arm("MSFT", 10.0, true);
        f.quote("MSFT", 11.0);
        QCOMPARE(gathered->text(), gatheredText("en", 5));

        f.now += 30000; // the rule's cool-down is over, the burst's last hit half a minute old
        f.quote("AAPL", 125.0);
        QCOMPARE(f.window.alertHistory.size(), 9);
        QCOMPARE(shownHits(f.window).filter("Last: 125.0000\nCondition: >= 90.0000\nMode: Repeat").size(), 1);
        QCOMPARE(shownHits(f.window).size(), 3);
        QCOMPARE(gathered->text(), gatheredText("en", 5));
        QCOMPARE(f.beeps, 1);
        dismissEveryBox(f.window);
    }

    // The window starts with a settings file full of rules the prices have crossed: its first quotes
    // fire them all, and the user meets a few boxes and one that counts the rest.
    void aStartWithManyCrossedRulesOpensAFewBoxes()
    {
        TempHome home;
        LoopbackServices services;
        QVERIFY(services.isRunning());
        answerChartsAt(services.server(), 150.0);
        home.writeFile(
            QStringLiteral(".config/Murvex/Terminal Murvex/local.json"),
            QJsonDocument(QJsonObject{{"language", "pt_BR"}, {"alerts", crossedAlerts({"AAPL", "NVDA"}, 31)}})
                .toJson());
        MainWindow window;
        int beeps = 0;
        window.alertBeep = [&beeps]() { ++beeps; };
        window.alertClock = []() { return kT; };
        QCOMPARE(window.alerts.size(), 62);

        // The data start asks for every row; each rule fires on its symbol's first quote.
        QTRY_VERIFY_WITH_TIMEOUT(allFired(window), 60000);
        checkFloodAndDismiss(window, beeps, "pt_BR", 62);
    }

    // A sync download brings two hundred rules already crossed here: the next poll fires them all.
    void aDownloadOfCrossedRulesOpensAFewBoxes()
    {
        LoopbackServices services; // first: the account service below takes its own address
        QVERIFY(services.isRunning());
        answerChartsAt(services.server(), 150.0);
        AccountWindow f;
        f.signIn();
        int beeps = 0;
        f.window.alertBeep = [&beeps]() { ++beeps; };
        f.window.alertClock = []() { return kT; };
        f.service.store(
            AccountWindow::kEmail, "alerts",
            QJsonObject{{"alerts", crossedAlerts({"AAPL", "NVDA"}, 100)}, {"history", QJsonArray()}}, 3);
        {
            ModalScript boxes({QMessageBox::Yes});
            f.window.pullAccountSync();
            QCOMPARE(f.window.settings.syncLastStatus, QStringLiteral("downloaded"));
        }
        QCOMPARE(f.window.alerts.size(), 200);

        f.window.refreshHttpQuotes();
        QTRY_VERIFY_WITH_TIMEOUT(allFired(f.window), 60000);
        checkFloodAndDismiss(f.window, beeps, "en", 200);
    }
};

MVX_TEST_MAIN(TestAlertBursts)
#include "test_alert_bursts.moc"
