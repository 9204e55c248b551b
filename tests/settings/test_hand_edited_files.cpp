/*
 * Loads hand-edited settings and watchlist files through a real `MainWindow` built inside a
 * `TempHome`, then checks what the window holds, what it keeps aside, and what it saves. Each test
 * writes files first and then constructs the window, which does the loading. Some tests then call
 * `saveLocalSettings` or close the window, and a few build a second window to see what a restart
 * finds. `copiesOf` lists the `.unreadable-*` copies beside a file, and `filesBelow` lists
 * everything in a tree. `killWriteHalfWay` runs a separate executable that dies mid-write.
 * `describe` flattens the window's records into one string, which each row of a data-driven test
 * compares.
 */
#include "chart/price_chart.h"
#include "settings/atomic_file.h"
#include "shell/main_window.h"
#include "tests/support/test_main.h"
#include "watchlist/quote_columns.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTableWidget>

namespace {
// The settings file inside the application's config directory.
QString settingsPath(const TempHome &home)
{
    return home.appConfigDir() + QStringLiteral("/local.json");
}

QString watchlistPath(const TempHome &home)
{
    return home.appConfigDir() + QStringLiteral("/watchlists/default.json");
}

QJsonObject readJson(const QString &path)
{
    return QJsonDocument::fromJson(TempHome::readFile(path)).object();
}

// `TempHome::writeFile` takes a path relative to the home, so the absolute config path is turned
// into a relative one first. The full path of the written file is returned.
QString writeConfigFile(const TempHome &home, const QString &name, const QByteArray &content)
{
    return home.writeFile(QDir(home.path()).relativeFilePath(home.appConfigDir() + QLatin1Char('/') + name),
                          content);
}

// The copies kept beside a file, with their full paths.
QStringList copiesOf(const QString &path)
{
    const QFileInfo info(path);
    QStringList copies;
    // For example, `local.json` matches `local.json.unreadable-20240506-070809`, but not another
    // file's copy.
    for (const QString &name : info.dir().entryList({info.fileName() + QStringLiteral(".unreadable-*")}))
        copies << info.dir().filePath(name);
    return copies;
}

// Every file below `directory`, by its path relative to it.
QStringList filesBelow(const QString &directory)
{
    QStringList files;
    // Hidden and system entries are included so that no leftover file escapes the count.
    QDirIterator it(directory, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(directory).relativeFilePath(it.next());
    // Sorted, so comparisons do not depend on the order the directory returns.
    files.sort();
    return files;
}

// Rewrites `path` through the program's writer in a process that the kernel kills half-way through,
// as a crash would; true when it died so.
bool killWriteHalfWay(const QString &path)
{
    QProcess child;
    child.start(QStringLiteral(MVX_KILLED_WRITE_EXECUTABLE),
                {path, QStringLiteral("100000"), QStringLiteral("4096")});
    // Waits with no timeout. `CrashExit` means the child died by a signal rather than exiting
    // normally, which is the only outcome counted as killed.
    return child.waitForFinished(-1) && child.exitStatus() == QProcess::CrashExit;
}

// A settings file as a user leaves it after editing it by hand: every record's numbers as the text of
// the number. Beside each record stands one the program wrote itself.
const char *const kNumbersAsText = R"({
    "alerts": [
        {"symbol": "PETR4.SA", "target": "40", "above": true, "triggered": false, "repeating": false,
         "last_trigger_ms": "0"},
        {"symbol": "AAPL", "target": 200.5, "above": false}
    ],
    "alert_history": [
        {"timestamp": "2024-01-02 10:00:00", "event": "Armed", "symbol": "PETR4.SA",
         "condition": ">= 40.0000", "target": "40", "price": "38.25", "status": "Active"}
    ],
    "portfolios": {"active": "Main", "items": [
        {"name": "Main", "base_currency": "BRL",
         "positions": [{"symbol": "PETR4.SA", "quantity": "100", "average_price": "25.5"},
                       {"symbol": "AAPL", "quantity": -3, "average_price": 150}],
         "transactions": [{"timestamp": "2024-03-01T10:00:00", "type": "cash", "symbol": "",
                           "amount": "5000", "currency": "BRL", "note": "deposit"},
                          {"timestamp": "2024-03-02T10:00:00", "type": "dividend", "symbol": "PETR4.SA",
                           "amount": "-0.5", "currency": "BRL", "note": ""}]}]},
    "drawings": {"PETR4.SA|1m": [{"type": "horizontal", "price1": "40", "price2": "40", "index1": "3",
                                   "index2": "3", "label": "", "locked": false, "color": "#f3b24a"}]}
})";
} // namespace

// Settings and watchlist files the user edited by hand, loaded by the real window and saved again.
class TestHandEditedFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Tests close windows and then build new ones. Without this, closing the last window would
    // quit the application before later windows are built.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    // "40" is forty: every record is there with its number, nothing is copied aside, and the next save
    // writes the numbers as numbers.
    void numbersWrittenAsTextAreReadAsThoseNumbers()
    {
        TempHome home;
        writeConfigFile(home, QStringLiteral("local.json"), kNumbersAsText);
        // Constructing the window loads the files written above.
        MainWindow window;

        QCOMPARE(window.alerts.size(), 2);
        QCOMPARE(window.alerts.at(0).symbol, QStringLiteral("PETR4.SA"));
        // The text "40" is read as the number 40.0.
        QCOMPARE(window.alerts.at(0).target, 40.0);
        QCOMPARE(window.alertHistory.size(), 1);
        QCOMPARE(window.alertHistory.at(0).target, 40.0);
        QCOMPARE(window.alertHistory.at(0).price, 38.25);
        const QList<PortfolioPosition> positions = window.portfolioPositions.value(QStringLiteral("Main"));
        QCOMPARE(positions.size(), 2);
        // "100" and "25.5" become 100.0 and 25.5. The position written with numbers is not checked
        // here.
        QCOMPARE(positions.at(0), (PortfolioPosition{"PETR4.SA", 100.0, 25.5}));
        const QList<PortfolioTransaction> transactions =
            window.portfolioTransactions.value(QStringLiteral("Main"));
        QCOMPARE(transactions.size(), 2);
        QCOMPARE(transactions.at(0).amount, 5000.0);
        QCOMPARE(transactions.at(1).amount, -0.5);
        // The first row's chart shows the hand-edited line where it was written.
        const QJsonArray shown = window.priceChart->drawingsToJson();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).toObject().value("price1").toDouble(), 40.0);
        QCOMPARE(shown.at(0).toObject().value("index1").toInteger(), qint64(3));
        // A file whose only difference is numbers written as text is not treated as unreadable.
        QVERIFY(copiesOf(settingsPath(home)).isEmpty());
        QVERIFY2(!window.eventConsole->toPlainText().contains("cannot be read"),
                 qPrintable(window.eventConsole->toPlainText()));

        window.saveLocalSettings();
        const QJsonObject saved = readJson(settingsPath(home));
        QCOMPARE(saved.value("alerts").toArray().size(), 2);
        // The comparison is against a number, so the save must have turned "40" into 40.
        QCOMPARE(saved.value("alerts").toArray().at(0).toObject().value("target"), QJsonValue(40.0));
        QCOMPARE(saved.value("alert_history").toArray().at(0).toObject().value("price"), QJsonValue(38.25));
        const QJsonObject main =
            saved.value("portfolios").toObject().value("items").toArray().at(0).toObject();
        QCOMPARE(main.value("positions").toArray().at(0).toObject().value("quantity"), QJsonValue(100.0));
        QCOMPARE(main.value("transactions").toArray().at(0).toObject().value("amount"), QJsonValue(5000.0));
        QCOMPARE(saved.value("drawings")
                     .toObject()
                     .value("PETR4.SA|1m")
                     .toArray()
                     .at(0)
                     .toObject()
                     .value("price1"),
                 QJsonValue(40.0));
    }

    // A member in any other form: the whole file is kept aside first, the console names the copy, the
    // record is left out (never loaded with a 0) and the next save writes the file without it, while
    // every other record stays.
    void aMemberInTheWrongFormKeepsACopyAndLeavesItsRecordOut_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("left"); // what is left of the records, as `describe` gives it

        // Each row gives the whole file, the member the console must name, and what `describe`
        // must show afterwards. In every row the second record is valid, so it must stay.
        QTest::newRow("alert target true")
            << QByteArray(R"({"alerts": [{"symbol": "PETR4.SA", "target": true},
                                         {"symbol": "AAPL", "target": 200.5}]})")
            << "alerts"
            << "alerts AAPL 200.5";
        // "forty" is rejected while "200.5" in the same member is accepted: text counts only when
        // it reads as a plain number.
        QTest::newRow("alert target in words")
            << QByteArray(R"({"alerts": [{"symbol": "PETR4.SA", "target": "forty"},
                                         {"symbol": "AAPL", "target": "200.5"}]})")
            << "alerts"
            << "alerts AAPL 200.5";
        QTest::newRow("alert direction as text")
            << QByteArray(R"({"alerts": [{"symbol": "PETR4.SA", "target": 40, "above": "no"},
                                         {"symbol": "AAPL", "target": 200.5}]})")
            << "alerts"
            << "alerts AAPL 200.5";
        // "1e3" is rejected, while a price of 0 in the next entry is kept.
        QTest::newRow("history price with an exponent") << QByteArray(R"({"alert_history": [
                   {"timestamp": "2024-01-02 10:00:00", "symbol": "PETR4.SA", "target": 40, "price": "1e3"},
                   {"timestamp": "2024-01-02 10:00:01", "symbol": "AAPL", "target": 200.5, "price": 0}]})")
                                                        << "alert_history"
                                                        << "history AAPL 200.5";
        QTest::newRow("position quantity in words")
            << QByteArray(R"({"portfolios": {"active": "Main", "items": [{"name": "Main", "positions": [
                   {"symbol": "PETR4.SA", "quantity": "abc", "average_price": 25},
                   {"symbol": "AAPL", "quantity": 3, "average_price": "150"}]}]}})")
            << "portfolios"
            << "positions AAPL 3 150";
        // "5,000" is rejected, while "-250" is kept.
        QTest::newRow("cash flow amount with a comma")
            << QByteArray(R"({"portfolios": {"active": "Main", "items": [{"name": "Main",
                   "transactions": [{"type": "cash", "amount": "5,000"}, {"type": "cash", "amount": "-250"}]}]}})")
            << "portfolios"
            << "transactions cash -250";
        // The wrong form may be in a field that is not a number: a note given as 7 rejects the
        // record.
        QTest::newRow("dividend note as a number")
            << QByteArray(R"({"portfolios": {"active": "Main", "items": [{"name": "Main",
                   "transactions": [{"type": "dividend", "amount": 12, "note": 7},
                                    {"type": "dividend", "amount": 3}]}]}})")
            << "portfolios"
            << "transactions dividend 3";
        // The older `portfolio` key is checked in the same way and named by that key.
        QTest::newRow("legacy position average price as text in words")
            << QByteArray(R"({"portfolio": [{"symbol": "PETR4.SA", "quantity": 1, "average_price": "n/a"},
                                            {"symbol": "AAPL", "quantity": "2", "average_price": 9}]})")
            << "portfolio"
            << "positions AAPL 2 9";
        QTest::newRow("drawing price in words")
            << QByteArray(R"({"drawings": {"PETR4.SA|1m": [{"type": "horizontal", "price1": "abc"},
                                                           {"type": "horizontal", "price1": "41.5"}]}})")
            << "drawings"
            << "drawings 41.5";
        // A candle index of 2.5 is rejected because an index must be whole.
        QTest::newRow("drawing index with a fraction")
            << QByteArray(R"({"drawings": {"PETR4.SA|1m": [{"type": "vertical", "index1": 2.5},
                                                           {"type": "horizontal", "price1": 41.5}]}})")
            << "drawings"
            << "drawings 41.5";
        // A number that nothing can stand in for, written null or left out, is in the wrong form too.
        QTest::newRow("position quantity null")
            << QByteArray(R"({"portfolios": {"active": "Main", "items": [{"name": "Main", "positions": [
                   {"symbol": "PETR4.SA", "quantity": null, "average_price": 25},
                   {"symbol": "AAPL", "quantity": 3, "average_price": "150"}]}]}})")
            << "portfolios"
            << "positions AAPL 3 150";
        QTest::newRow("position average price left out")
            << QByteArray(R"({"portfolios": {"active": "Main", "items": [{"name": "Main", "positions": [
                   {"symbol": "PETR4.SA", "quantity": 100},
                   {"symbol": "AAPL", "quantity": 3, "average_price": "150"}]}]}})")
            << "portfolios"
            << "positions AAPL 3 150";
        QTest::newRow("legacy position quantity null")
            << QByteArray(R"({"portfolio": [{"symbol": "PETR4.SA", "quantity": null, "average_price": 1},
                                            {"symbol": "AAPL", "quantity": "2", "average_price": 9}]})")
            << "portfolio"
            << "positions AAPL 2 9";
        QTest::newRow("cash flow amount null")
            << QByteArray(R"({"portfolios": {"active": "Main", "items": [{"name": "Main",
                   "transactions": [{"type": "cash", "amount": null}, {"type": "cash", "amount": "-250"}]}]}})")
            << "portfolios"
            << "transactions cash -250";
        QTest::newRow("alert target null")
            << QByteArray(R"({"alerts": [{"symbol": "PETR4.SA", "target": null, "above": true},
                                         {"symbol": "AAPL", "target": 200.5}]})")
            << "alerts"
            << "alerts AAPL 200.5";
        QTest::newRow("alert target left out")
            << QByteArray(R"({"alerts": [{"symbol": "PETR4.SA", "above": false},
                                         {"symbol": "AAPL", "target": 200.5}]})")
            << "alerts"
            << "alerts AAPL 200.5";
        QTest::newRow("horizontal line price null")
            << QByteArray(R"({"drawings": {"PETR4.SA|1m": [{"type": "horizontal", "price1": null},
                                                           {"type": "horizontal", "price1": "41.5"}]}})")
            << "drawings"
            << "drawings 41.5";
        // A vertical line with a price but no `index1` has no candle to stand on.
        QTest::newRow("vertical line without its candle")
            << QByteArray(R"({"drawings": {"PETR4.SA|1m": [{"type": "vertical", "price1": 3, "label": "x"},
                                                           {"type": "horizontal", "price1": 41.5}]}})")
            << "drawings"
            << "drawings 41.5";
        QTest::newRow("trend line start candle null")
            << QByteArray(R"({"drawings": {"PETR4.SA|1m": [{"type": "trend", "price1": 3, "index1": null,
                                                            "price2": 4, "index2": 5},
                                                           {"type": "horizontal", "price1": 41.5}]}})")
            << "drawings"
            << "drawings 41.5";
    }

    void aMemberInTheWrongFormKeepsACopyAndLeavesItsRecordOut()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, member);
        QFETCH(QString, left);
        TempHome home;
        writeConfigFile(home, QStringLiteral("local.json"), content);
        MainWindow window;

        // Exactly one copy is made, even though only one record is bad.
        const QStringList copies = copiesOf(settingsPath(home));
        QCOMPARE(copies.size(), 1);
        // The copy holds the file exactly as it was before the window touched it.
        QCOMPARE(TempHome::readFile(copies.first()), content);
        const QString console = window.eventConsole->toPlainText();
        // The console must name both the copy's path and the member at fault.
        QVERIFY2(console.contains(copies.first()) && console.contains(member), qPrintable(console));
        QCOMPARE(describe(window), left);

        // Saved without the record; the copy stays whole, and a restart finds nothing more to keep.
        QVERIFY(window.close());
        QCOMPARE(TempHome::readFile(copies.first()), content);
        MainWindow again;
        // The saved file now reads cleanly, so the restart adds no copy.
        QCOMPARE(copiesOf(settingsPath(home)), copies);
        QCOMPARE(describe(again), left);
    }

    // "-0" is zero: a position of zero shares is kept and saved as 0, and an alert at zero follows the
    // alert's own rule for a target not above 0 (dropped without a word); nothing is copied aside.
    void aNegativeZeroIsZero()
    {
        TempHome home;
        // "-0" is given as text for the alert and quantity, and as a number for the price.
        writeConfigFile(home, QStringLiteral("local.json"), R"({
            "alerts": [{"symbol": "PETR4.SA", "target": "-0"}, {"symbol": "AAPL", "target": 200.5}],
            "portfolios": {"active": "Main", "items": [{"name": "Main", "positions": [
                {"symbol": "PETR4.SA", "quantity": "-0", "average_price": -0.0}]}]}})");
        MainWindow window;
        // The zero-target alert is gone, and the position reads "0 0", not "-0".
        QCOMPARE(describe(window), QStringLiteral("alerts AAPL 200.5; positions PETR4.SA 0 0"));
        QVERIFY(copiesOf(settingsPath(home)).isEmpty());
        QVERIFY2(!window.eventConsole->toPlainText().contains("cannot be read"),
                 qPrintable(window.eventConsole->toPlainText()));
        window.saveLocalSettings();
        const QByteArray saved = TempHome::readFile(settingsPath(home));
        // No "-0" may remain anywhere in the saved file.
        QVERIFY2(saved.contains(R"("quantity": 0)") && !saved.contains("-0"), saved.constData());
    }

    // The start clears away what writes killed half-way left, and nothing else: a user's own copies
    // beside the terminal's files survive byte for byte, whatever their names look like.
    void theStartRemovesOnlyWhatKilledWritesLeft()
    {
        TempHome home;
        const QString config = home.appConfigDir();
        const QByteArray settings = R"({"theme": "mvx_light"})";
        const QByteArray watchlist = R"({"name": "Default", "symbols": [{"symbol": "AAPL"}]})";
        writeConfigFile(home, QStringLiteral("local.json"), settings);
        writeConfigFile(home, QStringLiteral("watchlists/default.json"), watchlist);
        // Files a user might keep beside the config files. Their suffixes look like copies or
        // temporaries, but none has the writer's exact form.
        const QList<std::pair<QString, QByteArray>> own = {
            {"local.json.BACKUP", "my settings, kept by hand"},
            {"local.json.Backup", "another copy"},
            {"config.txt.OLDKEY", "brapi_token=old\n"},
            {"watchlists/default.json.SAVEDX", R"({"symbols": ["PETR4.SA"]})"},
            {"local.json.kXqWbZ", "named like an older version's temporary"},
            {"workspace.default.json.unreadable-20240506-070809", "a copy kept aside earlier"}};
        for (const auto &[name, content] : own)
            writeConfigFile(home, name, content);
        // Each kill leaves a temporary beside its target, including the target named like an
        // earlier copy.
        for (const QString &name : {QStringLiteral("local.json"), QStringLiteral("watchlists/default.json"),
                                    QStringLiteral("local.json.unreadable-20240506-070809")})
            QVERIFY2(killWriteHalfWay(config + QLatin1Char('/') + name), qPrintable(name));
        // A leftover in the cache directory, named by the writer, which the start must also
        // remove.
        const QString cached = home.writeFile(
            QDir(home.path()).relativeFilePath(home.appCacheDir()) + QStringLiteral("/alpha_vantage/") +
                unfinishedWriteName(QStringLiteral("AAPL.json"), QStringLiteral("Zz09aB7q")),
            "{");
        // The killed writes left their temporaries and the files they were rewriting whole.
        QStringList known = {QStringLiteral("local.json"), QStringLiteral("watchlists/default.json")};
        for (const auto &[name, content] : own)
            known << name;
        QStringList leftovers = filesBelow(config);
        for (const QString &name : known)
            leftovers.removeOne(name);
        // Three leftovers, one from each killed write.
        QCOMPARE(leftovers.size(), 3);
        // A killed write leaves the target as it was.
        QCOMPARE(TempHome::readFile(settingsPath(home)), settings);

        MainWindow window;
        // Every file of the user's is still there byte for byte after the start.
        for (const auto &[name, content] : own)
            QCOMPARE(TempHome::readFile(config + QLatin1Char('/') + name), content);
        for (const QString &name : leftovers)
            QVERIFY2(!QFileInfo::exists(config + QLatin1Char('/') + name), qPrintable(name));
        QVERIFY(!QFileInfo::exists(cached));
        // The settings hold only a theme, so there are no records to show.
        QCOMPARE(describe(window), QString());
        // The watchlist survived the killed write and loads its one symbol.
        QCOMPARE(window.quoteTable->item(0, QuoteColumnSymbol)->text(), QStringLiteral("AAPL"));
    }

    // A watchlist file left as it was is kept aside once, not once per start; other bytes in the wrong
    // form get a copy of their own.
    void aWatchlistInTheWrongFormIsKeptOncePerContent()
    {
        TempHome home;
        const QByteArray first = R"({"name": "Default", "symbols": [{"symbol": "AAPL"}, {"symbol": 7}]})";
        const QString path = writeConfigFile(home, QStringLiteral("watchlists/default.json"), first);
        {
            MainWindow window;
            // Closing saves, which is where a second copy could have been made.
            QVERIFY(window.close());
        }
        const QStringList once = copiesOf(path);
        QCOMPARE(once.size(), 1);
        // The file in the wrong form is not rewritten, so the same bytes are found on the next
        // start.
        QCOMPARE(TempHome::readFile(path), first);
        {
            MainWindow again;
            // The second start still points the user to the existing copy.
            QVERIFY2(again.eventConsole->toPlainText().contains(once.first()),
                     qPrintable(again.eventConsole->toPlainText()));
            QVERIFY(again.close());
        }
        QCOMPARE(copiesOf(path), once);

        // One value differs from `first`, so these are new bytes and get their own copy.
        const QByteArray second = R"({"name": "Default", "symbols": [{"symbol": "AAPL"}, {"symbol": 8}]})";
        writeConfigFile(home, QStringLiteral("watchlists/default.json"), second);
        MainWindow third;
        const QStringList copies = copiesOf(path);
        QCOMPARE(copies.size(), 2);
        // The earlier copy keeps its own content and is not overwritten.
        QCOMPARE(TempHome::readFile(once.first()), first);
        QVERIFY(copies.contains(once.first()));
        for (const QString &copy : copies) {
            if (copy != once.first())
                QCOMPARE(TempHome::readFile(copy), second);
        }
    }

    // A watchlist entry in the wrong form is left out of the rows and the file is kept first.
    void aWatchlistEntryInTheWrongFormKeepsACopy()
    {
        TempHome home;
        const QByteArray content = R"({"name": "Default", "symbols": [
            {"symbol": "AAPL", "provider": "yahoo_us"}, {"symbol": 7}, "NVDA", {"symbol": "MSFT"}]})";
        writeConfigFile(home, QStringLiteral("watchlists/default.json"), content);
        MainWindow window;
        QStringList rows;
        for (int row = 0; row < window.quoteTable->rowCount(); ++row)
            rows << window.quoteTable->item(row, QuoteColumnSymbol)->text();
        // Only the well-formed entries become rows, in file order.
        QCOMPARE(rows, (QStringList{"AAPL", "MSFT"}));
        const QStringList copies = copiesOf(watchlistPath(home));
        QCOMPARE(copies.size(), 1);
        QCOMPARE(TempHome::readFile(copies.first()), content);
        QVERIFY2(window.eventConsole->toPlainText().contains(copies.first()),
                 qPrintable(window.eventConsole->toPlainText()));
    }

private:
    // The records of the kinds the rows above touch, one line for what is left of them.
    static QString describe(const MainWindow &window)
    {
        QStringList parts;
        for (const PriceAlert &alert : window.alerts)
            parts << QStringLiteral("alerts %1 %2").arg(alert.symbol).arg(alert.target);
        for (const AlertHistoryEntry &entry : window.alertHistory)
            parts << QStringLiteral("history %1 %2").arg(entry.symbol).arg(entry.target);
        // Covers every portfolio, not just the active one.
        for (const QList<PortfolioPosition> &positions : window.portfolioPositions) {
            for (const PortfolioPosition &position : positions)
                parts << QStringLiteral("positions %1 %2 %3")
                             .arg(position.symbol)
                             .arg(position.quantity)
                             .arg(position.averagePrice);
        }
        for (const QList<PortfolioTransaction> &transactions : window.portfolioTransactions) {
            for (const PortfolioTransaction &transaction : transactions)
                parts << QStringLiteral("transactions %1 %2").arg(transaction.type).arg(transaction.amount);
        }
        // Only the chart's shown drawings are listed, identified by their `price1`.
        for (const QJsonValue &drawing : window.priceChart->drawingsToJson())
            parts << QStringLiteral("drawings %1").arg(drawing.toObject().value("price1").toDouble());
        // Joined with "; ", for example "alerts AAPL 200.5; positions PETR4.SA 0 0". With no
        // records, the result is an empty string.
        return parts.join(QStringLiteral("; "));
    }
};

MVX_TEST_MAIN(TestHandEditedFiles)
#include "test_hand_edited_files.moc"
