/*
 * Drives the main window's price alerts end to end. Each slot builds an AlertWindow, adds
 * watchlist rows, arms rules and feeds quotes, then checks the console lines, beeps, popup boxes,
 * history table and saved settings that result. Data-driven slots pair a _data method, which
 * declares columns and rows, with a body that fetches them by the same names and types, so the two
 * must change together. Dialogs and menus that the window opens are handled by NextWidget
 * callbacks, which are set up before the call that opens them. The scrolling checks share
 * showLongHistory, showReadableHistory, loadOlderHistory and rowsInView, which size the view, fill
 * it and read what it shows.
 */
#include "shell/widget_kit.h"
#include "tests/alerts/alert_window_fixture.h"
#include "tests/support/default_locale.h"
#include "tests/support/price_typing.h"
#include "tests/support/reason_room.h"
#include "tests/support/splitter_drag.h"
#include "tests/support/test_main.h"
#include "watchlist/quote_columns.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>

#include <cmath>
#include <limits>
#include <memory>
#include <tuple>

namespace {
QString background(const MainWindow &window, const QString &symbol)
{
    const int row = window.findSymbolRow(symbol);
    const QTableWidgetItem *item = row >= 0 ? window.quoteTable->item(row, QuoteColumnSymbol) : nullptr;
    if (!item)
        return QStringLiteral("<none>");
    const QBrush brush = item->background();
    // The brush style is checked before the colour because a default QBrush still reports a
    // colour. Checking the style first keeps rows that were never touched apart from rows whose
    // flash was reset.
    if (brush.style() == Qt::NoBrush)
        return QStringLiteral("none");
    // A colour with alpha 0 gets its own name rather than the #rrggbb of a colour nobody sees. The
    // flash test expects this name once the flash has ended.
    return brush.color().alpha() == 0 ? QStringLiteral("transparent") : brush.color().name();
}

// Builds one saved-history object with a fixed timestamp and a condition written as ">= " followed
// by the target at four decimals, so a target of 31.2 gives ">= 31.2000". Tests that need entries
// ordered by time overwrite "timestamp" after the call.
QJsonObject historyEntry(const QString &event, const QString &symbol, double target, double price,
                         const QString &status)
{
    return QJsonObject{{"timestamp", "2024-01-02 10:00:00"},
                       {"event", event},
                       {"symbol", symbol},
                       {"condition", ">= " + QString::number(target, 'f', 4)},
                       {"target", target},
                       {"price", price},
                       {"status", status}};
}
// Types `typed` over the target of USDCUSDT at 1.0037, clicks OK and presses Enter: OK waits, the
// dialog stays open with the text as typed, and nothing is armed. The reason beside the box is returned.
QString targetArmsNothing(AlertWindow &f, const QString &typed)
{
    // The row and the quote come first so that the dialog opens with a known last price of 1.0037.
    // The typed-target tests read ambiguous numbers against that price.
    f.addRow("USDCUSDT");
    f.quote("USDCUSDT", 1.0037);
    // okOn starts true and stillOpen starts false. If the callback never finds the box, the checks
    // below then fail instead of passing on their starting values.
    bool okOn = true, stillOpen = false;
    QString left, reason;
    // The callback is registered before showCreateAlertDialog is called and gets the dialog while
    // it is open. Every value checked later has to be captured inside it, before the dialog is
    // dismissed.
    NextWidget<QDialog> dialog([&](QDialog *d) {
        auto *box = d->findChild<PriceBox *>("alertTargetSpin");
        if (box) {
            typeIntoBox(box, typed);
            okOn = okEnabled(d);
            // The text is tried with both OK and Return, so a refused target has to be refused by
            // either way of accepting. Visibility, the shown text and the reason are read only
            // after both attempts.
            clickOk(d);
            QTest::keyClick(box, Qt::Key_Return);
            stillOpen = d->isVisible();
            left = shownBoxText(box);
            reason = reasonBeside(box);
        }
        // The dialog is rejected only if it is still visible, so a dialog that was wrongly
        // accepted is not closed a second time, and the callback never leaves a dialog open for
        // the rest of the test.
        if (d->isVisible())
            d->reject();
    });
    f.window.showCreateAlertDialog("USDCUSDT");
    // The checks run inside a lambda that is called at once. On failure QVERIFY and QCOMPARE
    // return from the enclosing function, and a bare return is not allowed in a function that
    // returns QString. The lambda takes that return, the failure stays recorded, and the reason is
    // still handed back.
    [&]() {
        QVERIFY(dialog.seen);
        QVERIFY(!okOn);
        QVERIFY(stillOpen);
        QCOMPARE(left, typed);
        QVERIFY(f.window.alerts.isEmpty());
    }();
    return reason;
}
} // namespace

// A Q_OBJECT class defined in a .cpp file needs the moc include at the bottom of the file. Each
// private slot is one QtTest case, and a slot ending in _data supplies the rows for the slot of
// the same name.
class TestMainWindowAlerts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the window language and the expected console lines, popup titles and popup
    // texts for the two hits below, in the order the rules were armed. In the pt_BR row the "Mode:
    // Repeat" line of the popup stays in English while the rest is translated.
    void oneQuoteFiresEveryMatchingAlertInListOrder_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("en") << "en"
                            << QStringList{"ALERT HIT: AAPL last 150.0000 target 100.0000",
                                           "ALERT HIT: AAPL last 150.0000 target 200.0000 repeat"}
                            << QStringList{"Price Alert - AAPL", "Price Alert - AAPL"}
                            << QStringList{"AAPL alert triggered.\n\nLast: 150.0000\nCondition: >= 100.0000",
                                           "AAPL alert triggered.\n\nLast: 150.0000\nCondition: <= "
                                           "200.0000\nMode: Repeat"};
        QTest::newRow("pt_BR")
            << "pt_BR"
            << QStringList{QString::fromUtf8("ALERTA DISPARADO: AAPL último 150.0000 alvo 100.0000"),
                           QString::fromUtf8("ALERTA DISPARADO: AAPL último 150.0000 alvo "
                                             "200.0000 repetido")}
            << QStringList{QString::fromUtf8("Alerta de preço - AAPL"),
                           QString::fromUtf8("Alerta de preço - AAPL")}
            << QStringList{QString::fromUtf8("Alerta de AAPL disparado.\n\nÚltimo: "
                                             "150.0000\nCondição: >= 100.0000"),
                           QString::fromUtf8("Alerta de AAPL disparado.\n\nÚltimo: "
                                             "150.0000\nCondição: <= 200.0000\nMode: Repeat")};
    }

    // Four rules on two symbols, then one AAPL quote at 150. The one-shot >= 100 rule and the
    // repeating <= 200 rule both match and fire in list order. MSFT's rule gets no quote, and 150
    // does not reach the >= 300 rule.
    void oneQuoteFiresEveryMatchingAlertInListOrder()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, texts);
        AlertWindow f;
        f.window.settings.language = language;
        f.addRow("AAPL");
        f.addRow("MSFT");
        f.arm("AAPL", 100.0, true);
        f.arm("MSFT", 1.0, true);
        f.arm("AAPL", 200.0, false, true);
        f.arm("AAPL", 300.0, true);
        // The console is cleared after arming, so only the lines written by the quote are compared
        // with the expected hit lines.
        f.window.eventConsole->clear();

        f.quote("AAPL", 150.0);

        QCOMPARE(f.console(), lines);
        // There are two beeps, one per hit. The two alerts that did not match make no sound.
        QCOMPARE(f.beeps, 2);
        const QList<QMessageBox *> boxes = f.popups();
        QCOMPARE(boxes.size(), 2);
        QStringList shownTitles, shownTexts;
        // Every box must be non-modal, delete itself on close, use a warning icon and show plain
        // text. A hit then never blocks the window, and the symbol in the text is never read as
        // markup.
        for (QMessageBox *box : boxes) {
            shownTitles << box->windowTitle();
            shownTexts << box->text();
            QVERIFY(!box->isModal());
            QCOMPARE(box->windowModality(), Qt::NonModal);
            QCOMPARE(box->icon(), QMessageBox::Warning);
            QCOMPARE(box->textFormat(), Qt::PlainText);
            QVERIFY(box->testAttribute(Qt::WA_DeleteOnClose));
        }
        QCOMPARE(shownTitles, titles);
        QCOMPARE(shownTexts, texts);
        // historyColumn reads one column of the history table by index. Across these tests column
        // 0 is the time, 1 the event, 2 the symbol, 3 the condition, 4 the target, 5 the price and
        // 6 the status.
        QCOMPARE(f.historyColumn(1), (QStringList{"Triggered", "Triggered"}));
        QCOMPARE(f.historyColumn(3), (QStringList{">= 100.0000", "<= 200.0000"}));
        QCOMPARE(f.historyColumn(5), (QStringList{"150.0000", "150.0000"}));
        QCOMPARE(f.historyColumn(6), (QStringList{"Hit", "Hit"}));

        // The one-shot >= 100 rule is marked triggered. The repeating <= 200 rule stays
        // untriggered but records the hit time in lastTriggerMs, which is where its cooldown
        // counts from.
        QVERIFY(f.window.alerts[0].triggered);
        QVERIFY(!f.window.alerts[2].triggered);
        QCOMPARE(f.window.alerts[2].lastTriggerMs, f.now);
        QVERIFY(!f.window.alerts[1].triggered);
        QVERIFY(!f.window.alerts[3].triggered);
        // The hits are written together a moment later, not the whole file once per hit.
        QVERIFY(f.window.settingsSaveTimer.isActive());
        // Right after the hits nothing has been written yet: the save waits on settingsSaveTimer.
        // QTRY_COMPARE then polls until both history rows are on disk.
        QVERIFY(f.savedSettings().value("alert_history").toArray().isEmpty());
        QTRY_COMPARE(f.savedSettings().value("alert_history").toArray().size(), 2);
        const QJsonArray saved = f.savedSettings().value("alerts").toArray();
        QCOMPARE(saved.size(), 4);
        QCOMPARE(saved[0].toObject().value("triggered"), QJsonValue(true));
        // last_trigger_ms is saved as the decimal string of the millisecond count rather than as a
        // JSON number, so the repeating rule's hit time is stored as the digits of the
        // AlertWindow's now value.
        QCOMPARE(saved[2].toObject().value("last_trigger_ms"), QJsonValue(QString::number(f.now)));
        QCOMPARE(f.savedSettings().value("alert_history").toArray().size(), 2);

        // Closing a box deletes it; the others stay.
        boxes[0]->close();
        // Closing a box with WA_DeleteOnClose only schedules a deferred delete. Sending the posted
        // DeferredDelete events deletes it at once, so popups() then counts the one box left.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(f.popups().size(), 1);
    }

    // Every text of a hit shows the prices of a coin below a cent with four significant digits, and
    // prices from 1 up with 4 decimals as always, also from 1000 up.
    void aHitShowsItsPricesAtEveryScale_data()
    {
        // Three scales are covered. Below a cent the text keeps four significant digits and so
        // needs eight decimals, e.g. 0.0000123 becomes 0.00001230. The equity and the thousands
        // rows keep four decimals, so 104000 reads 104000.0000.
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("target");
        QTest::addColumn<double>("last");
        QTest::addColumn<QString>("targetText");
        QTest::addColumn<QString>("lastText");
        QTest::newRow("below a cent") << "SHIBUSDT" << 0.0000123 << 0.00001234 << "0.00001230"
                                      << "0.00001234";
        QTest::newRow("equity") << "PETR4.SA" << 36.5 << 36.71 << "36.5000"
                                << "36.7100";
        QTest::newRow("from a thousand up") << "BTCUSDT" << 104000.0 << 104532.18 << "104000.0000"
                                            << "104532.1800";
    }

    // One one-shot above rule is crossed by one quote. The same target and last texts must then
    // appear in the console line, in the history's condition, target and price columns, and in the
    // popup text.
    void aHitShowsItsPricesAtEveryScale()
    {
        QFETCH(QString, symbol);
        QFETCH(double, target);
        QFETCH(double, last);
        QFETCH(QString, targetText);
        QFETCH(QString, lastText);
        AlertWindow f;
        f.addRow(symbol);
        f.arm(symbol, target, true);
        f.window.eventConsole->clear();
        f.quote(symbol, last);

        // filter keeps only the lines that contain "ALERT HIT", so other console output written
        // during the quote cannot break the comparison.
        QCOMPARE(
            f.console().filter("ALERT HIT"),
            QStringList{QStringLiteral("ALERT HIT: %1 last %2 target %3").arg(symbol, lastText, targetText)});
        QCOMPARE(f.historyColumn(3), QStringList{">= " + targetText});
        QCOMPARE(f.historyColumn(4), QStringList{targetText});
        QCOMPARE(f.historyColumn(5), QStringList{lastText});
        const QList<QMessageBox *> boxes = f.popups();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first()->text(), QStringLiteral("%1 alert triggered.\n\nLast: %2\nCondition: >= %3")
                                            .arg(symbol, lastText, targetText));
        f.closePopups();
    }

    // A one-shot >= 100 rule and a repeating >= 90 rule are both crossed at 120, giving two beeps.
    // At 59999 ms after that hit the repeating rule stays silent. One more millisecond, 60000 ms
    // in all, lets it fire, while the one-shot rule stays quiet because it is already triggered.
    // The history ends with the three hit rows in that order.
    void aOneShotSleepsAndARepeatWaitsOutItsCooldown()
    {
        AlertWindow f;
        f.addRow("AAPL");
        f.arm("AAPL", 100.0, true);
        f.arm("AAPL", 90.0, true, true);
        f.quote("AAPL", 120.0);
        QCOMPARE(f.beeps, 2);
        f.now += 59999;
        f.quote("AAPL", 121.0);
        QCOMPARE(f.beeps, 2);
        f.now += 1;
        f.quote("AAPL", 122.0);
        QCOMPARE(f.beeps, 3);
        QCOMPARE(f.historyColumn(3), (QStringList{">= 100.0000", ">= 90.0000", ">= 90.0000"}));
        f.closePopups();
    }

    // A repeating rule beyond its level fires every minute: its open box shows the latest hit instead
    // of a new box piling up each time. Another rule keeps its own box, and a closed box is opened anew.
    void aRepeatingAlertUpdatesItsOpenBox()
    {
        AlertWindow f;
        f.addRow("AAPL");
        // Two repeating rules are crossed by every quote, so each hit has to update its own rule's
        // box and never another rule's.
        f.arm("AAPL", 90.0, true, true);
        f.arm("AAPL", 95.0, true, true);
        const auto shownLasts = [&f]() {
            QStringList lasts;
            for (QMessageBox *box : f.popups())
                lasts << box->text().section(QLatin1Char('\n'), 2, 2) + QLatin1Char(' ') +
                             box->text().section(QLatin1Char('\n'), 3, 3);
            lasts.sort();
            return lasts;
        };
        f.quote("AAPL", 120.0);
        QCOMPARE(shownLasts(), (QStringList{"Last: 120.0000 Condition: >= 90.0000",
                                            "Last: 120.0000 Condition: >= 95.0000"}));

        // Moving the clock on by exactly kAlertCooldownMs is enough for both rules to fire again.
        // Two lines with 121 and no third box show that the open boxes were rewritten in place.
        f.now += kAlertCooldownMs;
        f.quote("AAPL", 121.0);
        QCOMPARE(shownLasts(), (QStringList{"Last: 121.0000 Condition: >= 90.0000",
                                            "Last: 121.0000 Condition: >= 95.0000"}));

        // Only the >= 90 box is closed. The >= 95 box stays open and must be updated by the next
        // hit rather than duplicated.
        for (QMessageBox *box : f.popups()) {
            if (box->text().contains(">= 90.0000"))
                box->close();
        }
        f.now += kAlertCooldownMs;
        f.quote("AAPL", 122.0); // before the closed box is deleted
        // The deferred deletes run only after the quote. The box that was closed but not yet
        // deleted must therefore not be reused, because two boxes can remain only if the >= 90
        // rule opened a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(shownLasts(), (QStringList{"Last: 122.0000 Condition: >= 90.0000",
                                            "Last: 122.0000 Condition: >= 95.0000"}));
        // Six beeps and six history rows: three quotes times two rules, each quote coming after
        // the cooldown.
        QCOMPARE(f.beeps, 6);
        QCOMPARE(f.window.alertHistory.size(), 6);
        f.closePopups();
    }

    // A hit adds its row to the table: the rows already there, and the one the user selected, stay.
    void aHitAddsOneRowAndKeepsTheSelection()
    {
        AlertWindow f;
        f.addRow("AAPL");
        // Two loaded rows, MSFT at 10 and PETR4.SA at 30, are sorted by target in descending
        // order, so the AAPL hit at 20 has to land between them.
        f.window.loadAlertHistory(QJsonArray{historyEntry("Armed", "MSFT", 10, 0, "Active"),
                                             historyEntry("Armed", "PETR4.SA", 30, 0, "Active")});
        f.window.refreshAlertHistoryTable();
        QTableView *table = f.window.alertHistoryTable;
        table->sortByColumn(4, Qt::DescendingOrder);
        // Under this sort row 1 is MSFT, because 30 comes before 10. The persistent index follows
        // that row as rows are inserted.
        table->selectRow(1);
        const QPersistentModelIndex selected = f.historyCell(1, 2);
        QCOMPARE(selected.data().toString(), QStringLiteral("MSFT"));
        f.arm("AAPL", 20.0, true);
        f.quote("AAPL", 25.0);
        QCOMPARE(f.historyColumn(4), (QStringList{"30.0000", "20.0000", "10.0000"}));
        // The hit row goes in at row 1 and pushes MSFT from row 1 to row 2. The persistent index
        // and the selection both moving to row 2 show that the model inserted one row and kept its
        // existing rows.
        QCOMPARE(selected.row(), 2);
        QCOMPARE(f.historyText(2, 2), QStringLiteral("MSFT"));
        QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(table->selectionModel()->selectedRows().first().row(), 2);
        f.closePopups();
    }

    // After an arm, a hit or a removal, and after a rebuild, the newest event is in view, wherever the
    // table's sort puts it: Qt's first sort is by time, newest first, so it is the top row there.
    void theNewestEventIsInView_data()
    {
        QTest::addColumn<int>("column"); // -1: no sort column
        QTest::addColumn<int>("order");
        QTest::addColumn<bool>("rebuild");
        // The table narrower than its columns and scrolled sideways into their middle, away from both
        // the first and the last column.
        QTest::addColumn<bool>("scrolledAcross");
        // Four sorts, crossed with appended or rebuilt and with or without sideways scrolling,
        // give sixteen rows. A column of -1 means no sort indicator.
        const QList<std::tuple<const char *, int, Qt::SortOrder>> sorts = {
            {"time, newest first", 0, Qt::DescendingOrder},
            {"time, oldest first", 0, Qt::AscendingOrder},
            {"symbol", 2, Qt::AscendingOrder},
            {"unsorted", -1, Qt::AscendingOrder}};
        for (const auto &[name, column, order] : sorts)
            for (bool rebuild : {false, true})
                for (bool across : {false, true})
                    QTest::addRow("%s, %s%s", name, rebuild ? "rebuilt" : "appended",
                                  across ? ", scrolled sideways" : "")
                        << column << int(order) << rebuild << across;
    }

    void theNewestEventIsInView()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(bool, rebuild);
        QFETCH(bool, scrolledAcross);
        AlertWindow f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.window.bottomTabs->setCurrentWidget(f.window.alertHistoryTable);
        QTableView *table = f.window.alertHistoryTable;
        // With thirty older rows in a view a few rows high, the new row is visible only if the
        // window moves the view to it.
        table->setFixedHeight(tableHeightForRows(table, 3)); // a few rows in view
        // 260 pixels is narrower than the columns. The checks after the sideways scroll confirm
        // this rather than assume it.
        if (scrolledAcross)
            table->setFixedWidth(260);
        table->horizontalHeader()->setSortIndicator(column, Qt::SortOrder(order));
        QJsonArray older;
        // Minutes 10 to 39 give thirty timestamps, all earlier than the 08:45 of the rebuilt
        // newest row. Their symbols S10 to S39 all sort after MM.
        for (int minute = 10; minute < 40; ++minute) {
            QJsonObject entry = historyEntry("Armed", QStringLiteral("S%1").arg(minute), minute, 0, "Active");
            entry["timestamp"] = QStringLiteral("2026-12-11 08:%1:00").arg(minute);
            older.append(entry);
        }
        f.window.loadAlertHistory(older);
        f.window.refreshAlertHistoryTable();
        QScrollBar *sideways = table->horizontalScrollBar();
        int across = sideways->value();
        if (scrolledAcross) {
            // processEvents lets the layout give the horizontal bar its range before its maximum
            // is read.
            QCoreApplication::processEvents();
            QVERIFY(sideways->maximum() >= 2);
            // Half the maximum puts the view between the first and the last column. The next two
            // checks confirm that column 0 starts left of the viewport and that the last column
            // ends right of it.
            across = sideways->maximum() / 2;
            sideways->setValue(across);
            const int last = table->model()->columnCount() - 1;
            QVERIFY(table->columnViewportPosition(0) < 0);
            QVERIFY(table->columnViewportPosition(last) + table->columnWidth(last) >
                    table->viewport()->width());
        }
        // A rebuild appends the newest entry to the JSON and reloads the whole list. The other
        // branch arms MM and appends one history row directly. These are the two ways a row can
        // arrive.
        if (rebuild) {
            QJsonObject newest = historyEntry("Triggered", "MM", 12, 12, "Hit");
            newest["timestamp"] = QStringLiteral("2026-12-11 08:45:00");
            older.append(newest);
            f.window.loadAlertHistory(older);
            f.window.refreshAlertHistoryTable();
        } else {
            f.arm("MM", 12.0, true);
            f.window.appendAlertHistory(f.window.alerts[0], "Triggered", 12.0, "Hit");
        }
        QCoreApplication::processEvents();
        // match with hits set to -1 returns every MM row in the symbol column, so a count of one
        // also shows that no duplicate row was added.
        const QModelIndexList found = table->model()->match(table->model()->index(0, 2), Qt::DisplayRole,
                                                            QStringLiteral("MM"), -1, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        const QRect shown = table->visualRect(found.first());
        // The new row's rectangle must lie wholly inside the viewport's height. The message gives
        // its row and y to help locate it.
        QVERIFY2(shown.top() >= 0 && shown.bottom() < table->viewport()->height(),
                 qPrintable(QStringLiteral("row %1 at y %2, viewport %3 high")
                                .arg(found.first().row())
                                .arg(shown.y())
                                .arg(table->viewport()->height())));
        // Bringing the row into view may scroll only vertically, so the sideways position recorded
        // earlier must be unchanged.
        QCOMPARE(sideways->value(), across);
    }

    // Rows appended one by one stand where a rebuild of the whole table puts them, in any sort.
    void appendedRowsFollowTheTablesSort_data()
    {
        QTest::addColumn<int>("column"); // -1: no sort column
        QTest::addColumn<int>("order");
        // The rows cover no sort, ascending order on a text column and on a number column, and
        // descending order on a second number column.
        QTest::newRow("unsorted") << -1 << int(Qt::AscendingOrder);
        QTest::newRow("symbol ascending") << 2 << int(Qt::AscendingOrder);
        QTest::newRow("target ascending") << 4 << int(Qt::AscendingOrder);
        QTest::newRow("price descending") << 5 << int(Qt::DescendingOrder);
    }

    // Three loaded rows (B, D, F) and three appended ones (E, A, C) interleave under every sort.
    // The table's columns after the appends must equal those produced by refreshAlertHistoryTable
    // rebuilding from the same list.
    void appendedRowsFollowTheTablesSort()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        AlertWindow f;
        f.window.loadAlertHistory(QJsonArray{historyEntry("Armed", "B", 20, 2, "Active"),
                                             historyEntry("Removed", "D", 40, 0, "Inactive"),
                                             historyEntry("Triggered", "F", 60, 6, "Hit")});
        f.window.refreshAlertHistoryTable();
        QTableView *table = f.window.alertHistoryTable;
        table->horizontalHeader()->setSortIndicator(column, Qt::SortOrder(order));
        f.arm("E", 50.0, true);
        f.arm("A", 10.0, false);
        f.arm("C", 30.0, true, true);
        // Prices 5, 1 and 3 fall between and around the loaded 2, 6 and 0, and targets 50, 10 and
        // 30 between 20, 40 and 60. Under descending price the order is F 6, E 5, C 3, B 2, A 1, D
        // 0, so the appended rows land among the loaded ones rather than at one end.
        f.window.appendAlertHistory(f.window.alerts[0], "Rearmed", 5.0, "Active");
        f.window.appendAlertHistory(f.window.alerts[1], "Triggered", 1.0, "Hit");
        f.window.appendAlertHistory(f.window.alerts[2], "Armed", 3.0, "Active");
        QCOMPARE(f.historyRows(), 6);
        QStringList appended;
        // Each column is joined into one string, so a difference in row order shows up as a
        // mismatch in the affected columns.
        for (int c = 0; c < table->model()->columnCount(); ++c)
            appended << f.historyColumn(c).join(QLatin1Char(','));
        f.window.refreshAlertHistoryTable();
        QStringList rebuilt;
        for (int c = 0; c < table->model()->columnCount(); ++c)
            rebuilt << f.historyColumn(c).join(QLatin1Char(','));
        QCOMPARE(appended, rebuilt);
        // The top row's status cell must also carry the colour named by alertHistoryColorName for
        // its status, so appended rows are coloured the same way as rebuilt ones.
        QCOMPARE(f.historyForeground(0, 6).color().name(), alertHistoryColorName(f.historyText(0, 6)));
    }

    // None of these prices may satisfy a rule. A plain comparison would make the <= 100 rule true
    // for 0 and -1, and the >= 0.5 rule true for infinity. NaN compares false either way.
    void noPriceNeverFires_data()
    {
        QTest::addColumn<double>("last");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -1.0;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    }

    void noPriceNeverFires()
    {
        QFETCH(double, last);
        AlertWindow f;
        f.addRow("AAPL");
        f.arm("AAPL", 100.0, false);
        f.arm("AAPL", 0.5, true);
        f.quote("AAPL", last);
        // checkAlerts is also called directly, so a bad price must be refused by the check itself
        // and not only by the quote path in front of it.
        f.window.checkAlerts("AAPL", last);
        QCOMPARE(f.beeps, 0);
        QCOMPARE(f.window.alertHistory.size(), 0);
        QVERIFY(f.popups().isEmpty());
    }

    // MSFT's hit flashes its symbol cell. After MSFT is moved to the top, the timed reset has to
    // find MSFT at its new row. AAPL and TSLA, which were never flashed, must keep no brush.
    void theFlashFollowsItsSymbolToItsNewRow()
    {
        AlertWindow f;
        f.addRow("AAPL");
        f.addRow("MSFT");
        f.addRow("TSLA");
        f.arm("MSFT", 10.0, true);
        f.quote("MSFT", 11.0);
        // Right after the hit, the symbol cell holds the flash colour the window sets.
        QCOMPARE(background(f.window, "MSFT"), QStringLiteral("#5a4808"));
        f.window.moveWatchlistRow(f.window.findSymbolRow("MSFT"), 0);
        QCOMPARE(f.window.findSymbolRow("MSFT"), 0);
        // QTRY_COMPARE waits for the timed reset. AAPL now stands at row 1, the row MSFT left, and
        // must not have been reset in MSFT's place.
        QTRY_COMPARE(background(f.window, "MSFT"), QStringLiteral("transparent"));
        QCOMPARE(background(f.window, "AAPL"), QStringLiteral("none"));
        QCOMPARE(background(f.window, "TSLA"), QStringLiteral("none"));
        f.closePopups();
    }

    // flashQuoteRow on a symbol with no row must not leave anything behind that later clears a row
    // added under that name.
    void aSymbolWithoutARowSchedulesNoReset()
    {
        AlertWindow f;
        f.window.flashQuoteRow("MSFT");
        // A row that appears afterwards is never reached by a reset.
        f.addRow("MSFT");
        f.window.quoteTable->item(0, QuoteColumnSymbol)->setBackground(QColor("#123456"));
        // The wait lasts five flash lengths, well past the time a scheduled reset would have run.
        // The colour set by hand surviving shows that no reset ran.
        QTest::qWait(f.window.rowFlashMs * 5);
        QCOMPARE(background(f.window, "MSFT"), QStringLiteral("#123456"));
    }

    // Writes a settings file with two complete alerts, a lower-case alert whose last_trigger_ms is
    // a number and which has no flags, one alert with target 0, and a bare string. Loading keeps
    // three alerts: msft is upper-cased, above defaults to true and the flags to false. Saving
    // then writes everything back in the stored form.
    void aSettingsFileOfThePreviousBuildKeepsItsAlertsAndHistory()
    {
        TempHome home;
        const QJsonArray storedAlerts{QJsonObject{{"symbol", "AAPL"},
                                                  {"target", 200.5},
                                                  {"above", true},
                                                  {"triggered", false},
                                                  {"repeating", true},
                                                  {"last_trigger_ms", "1700000000000"}},
                                      QJsonObject{{"symbol", "PETR4.SA"},
                                                  {"target", 31.2},
                                                  {"above", false},
                                                  {"triggered", true},
                                                  {"repeating", false},
                                                  {"last_trigger_ms", "0"}}};
        const QJsonArray storedHistory{historyEntry("Armed", "AAPL", 200.5, 0, "Active / Repeat"),
                                       historyEntry("Triggered", "PETR4.SA", 31.2, 30.9, "Hit")};
        QJsonArray withJunk = storedAlerts;
        // Here last_trigger_ms is a JSON number rather than a string and is still read. The loaded
        // alert holds 1700000000001, and saving writes it back as a string.
        withJunk.append(QJsonObject{{"symbol", "msft"}, {"target", 5}, {"last_trigger_ms", 1700000000001.0}});
        // The alert with target 0 and the string entry are both dropped, so three of the five
        // entries load, as the console line confirms.
        withJunk.append(QJsonObject{{"symbol", "TSLA"}, {"target", 0}});
        withJunk.append(QStringLiteral("junk"));
        // The file is written under the temporary home where the window reads its local settings.
        // The read below uses appConfigDir, which must resolve to the same directory.
        home.writeFile(
            QStringLiteral(".config/Murvex/Terminal Murvex/local.json"),
            QJsonDocument(QJsonObject{{"alerts", withJunk}, {"alert_history", storedHistory}}).toJson());
        {
            // The window lives in its own scope, so it is gone before the file is read back after
            // saveLocalSettings.
            MainWindow window;
            QCOMPARE(window.alerts.size(), 3);
            QCOMPARE(window.alerts[2].symbol, QStringLiteral("MSFT"));
            QCOMPARE(window.alerts[2].lastTriggerMs, qint64(1700000000001));
            QCOMPARE(window.alertHistoryTable->model()->rowCount(), 2);
            QVERIFY(window.eventConsole->toPlainText().contains("Loaded 3 saved alert(s)"));
            window.saveLocalSettings();
        }
        QFile file(home.appConfigDir() + "/local.json");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
        QJsonArray expected = storedAlerts;
        expected.append(QJsonObject{{"symbol", "MSFT"},
                                    {"target", 5},
                                    {"above", true},
                                    {"triggered", false},
                                    {"repeating", false},
                                    {"last_trigger_ms", "1700000000001"}});
        // The saved alerts must equal the two stored ones plus the normalised MSFT entry, and the
        // history must come back exactly as it was read.
        QCOMPARE(saved.value("alerts").toArray(), expected);
        QCOMPARE(saved.value("alert_history").toArray(), storedHistory);
    }

    // Four history rows, one with an unknown event and status. A price of 0 shows as "--". Known
    // events colour both the event cell and the status cell, the unknown event and status get no
    // brush, and the other columns are never coloured.
    void theHistoryTableShowsColoursPricesAndSortsByNumber()
    {
        AlertWindow f;
        f.window.loadAlertHistory(QJsonArray{historyEntry("Armed", "AAPL", 100, 9.5, "Active / Repeat"),
                                             historyEntry("Triggered", "AAPL", 100, 100.25, "Hit"),
                                             historyEntry("Removed", "AAPL", 100, 0, "Inactive"),
                                             historyEntry("Odd", "AAPL", 25, 12, "Paused")});
        f.window.refreshAlertHistoryTable();
        QTableView *table = f.window.alertHistoryTable;
        QCOMPARE(f.historyColumn(5), (QStringList{"9.5000", "100.2500", "--", "12.0000"}));
        const QColor none = f.historyForeground(3, 1).color();
        QCOMPARE(f.historyForeground(3, 1).style(), Qt::NoBrush);
        QCOMPARE(f.historyForeground(3, 6).style(), Qt::NoBrush);
        Q_UNUSED(none);
        QCOMPARE(f.historyForeground(0, 1).color().name(), QStringLiteral("#20c878"));
        QCOMPARE(f.historyForeground(0, 6).color().name(), QStringLiteral("#20c878"));
        QCOMPARE(f.historyForeground(1, 1).color().name(), QStringLiteral("#f45d5d"));
        QCOMPARE(f.historyForeground(1, 6).color().name(), QStringLiteral("#f45d5d"));
        QCOMPARE(f.historyForeground(2, 1).color().name(), QStringLiteral("#9aa0a6"));
        QCOMPARE(f.historyForeground(2, 6).color().name(), QStringLiteral("#9aa0a6"));
        for (int column : {0, 2, 3, 4, 5})
            QCOMPARE(f.historyForeground(1, column).style(), Qt::NoBrush);

        // Sorting by price puts "--" first and the rest in numeric order: 9.5, 12, 100.25. A plain
        // text sort would give 100.2500, 12.0000, 9.5000.
        table->sortByColumn(5, Qt::AscendingOrder);
        QCOMPARE(f.historyColumn(5), (QStringList{"--", "9.5000", "12.0000", "100.2500"}));
        // A text sort in descending order would put "25.0000" before "100.0000". The numeric sort
        // gives 100 first and 25 last.
        table->sortByColumn(4, Qt::DescendingOrder);
        QCOMPARE(f.historyColumn(4).first(), QStringLiteral("100.0000"));
        QCOMPARE(f.historyColumn(4).last(), QStringLiteral("25.0000"));

        // A rebuild keeps the user's sort and its direction.
        f.window.loadAlertHistory(QJsonArray{historyEntry("Armed", "B", 5, 0, "Active"),
                                             historyEntry("Armed", "A", 50, 0, "Active"),
                                             historyEntry("Armed", "C", 7, 0, "Active")});
        // After the rebuild the descending target sort still holds. Targets 50, 7 and 5 give the
        // symbol order A, C, B.
        f.window.refreshAlertHistoryTable();
        QVERIFY(table->isSortingEnabled());
        QCOMPARE(f.historyColumn(2), (QStringList{"A", "C", "B"}));
    }

    // A shown history taller than its view, so the scroll position means something.
    static QScrollBar *showLongHistory(AlertWindow &f)
    {
        // A 900 by 700 window showing tab 1, the tab the history table sits on in these tests,
        // with 200 rows makes the table taller than its view.
        f.window.resize(900, 700);
        f.window.show();
        f.window.bottomTabs->setCurrentIndex(1);
        QJsonArray many;
        for (int i = 0; i < 200; ++i)
            many.append(historyEntry("Armed", "AAPL", 100 + i, 0, "Active"));
        f.window.loadAlertHistory(many);
        f.window.refreshAlertHistoryTable();
        QScrollBar *bar = f.window.alertHistoryTable->verticalScrollBar();
        // Returns null if the bar never gets a range before qWaitFor times out. The callers'
        // QVERIFY(bar) then fails instead of comparing the values of a view that cannot scroll.
        if (!QTest::qWaitFor([bar]() { return bar->maximum() > 0; }))
            return nullptr;
        return bar;
    }

    // Without any user action, the window must scroll a newly shown history to the bar's maximum.
    void theHistoryTableScrollsToItsNewestRow()
    {
        AlertWindow f;
        QScrollBar *bar = showLongHistory(f);
        QVERIFY(bar);
        QTRY_COMPARE(bar->value(), bar->maximum());
    }

    // The user scrolls to the top first, so the bar reaching its maximum after the append shows
    // that the window moved the view to the new row. Row 200, the 201st row, holds the new target
    // of 50.
    void anAppendedRowIsScrolledTo()
    {
        AlertWindow f;
        QScrollBar *bar = showLongHistory(f);
        QVERIFY(bar);
        bar->setValue(0);
        f.arm("AAPL", 50.0, true);
        f.window.appendAlertHistory(f.window.alerts[0], "Armed", 0.0, "Active");
        QTRY_COMPARE(bar->value(), bar->maximum());
        QCOMPARE(f.historyText(200, 4), QStringLiteral("50.0000"));
    }

    // A history of a few hundred older events in a view a few rows high, sorted as given, with the view
    // where the window puts it: at the newest row.
    static QTableView *showReadableHistory(AlertWindow &f, int column, Qt::SortOrder order)
    {
        // Waits for the window to be exposed, then fixes the table at six rows' height and sets
        // the sort before the 300 rows load, so the view's first placement already follows that
        // sort. Returns null if the window is never exposed.
        f.window.resize(900, 700);
        f.window.show();
        if (!QTest::qWaitForWindowExposed(&f.window))
            return nullptr;
        f.window.bottomTabs->setCurrentWidget(f.window.alertHistoryTable);
        QTableView *table = f.window.alertHistoryTable;
        table->setFixedHeight(tableHeightForRows(table, 6));
        table->horizontalHeader()->setSortIndicator(column, order);
        loadOlderHistory(f);
        return table;
    }

    // 300 events of a day long past, S000 to S299, each a minute after the last, shown.
    static void loadOlderHistory(AlertWindow &f)
    {
        // Odd values of i are Triggered hits and even ones Armed rules. The symbols S000 to S299
        // are zero-padded, so their text order equals their number order. Row i is stamped 10:00
        // plus i minutes, so i = 75 gives 11:15:00.
        QJsonArray older;
        for (int i = 0; i < 300; ++i) {
            QJsonObject entry =
                historyEntry(i % 2 ? "Triggered" : "Armed", QStringLiteral("S%1").arg(i, 3, 10, QChar('0')),
                             100 + i, 0, i % 2 ? "Hit" : "Active");
            entry["timestamp"] =
                QStringLiteral("2001-01-01 %1:%2:00").arg(i / 60 + 10).arg(i % 60, 2, 10, QChar('0'));
            older.append(entry);
        }
        f.window.loadAlertHistory(older);
        f.window.refreshAlertHistoryTable();
        // processEvents lets the view lay itself out and take its position before callers read the
        // bar or the rows.
        QCoreApplication::processEvents();
    }

    // The rows a user sees, top to bottom, each as its time and symbol.
    static QStringList rowsInView(AlertWindow &f)
    {
        // Starts at the row under the top of the viewport and walks down while each row's top is
        // above the viewport's bottom, so a partly shown last row counts. Each entry carries the
        // row's y, so a shift of a single pixel changes the list.
        QTableView *table = f.window.alertHistoryTable;
        QStringList shown;
        for (int row = table->rowAt(0); row >= 0 && row < f.historyRows() &&
                                        table->rowViewportPosition(row) < table->viewport()->height();
             ++row)
            shown << f.historyText(row, 0) + QLatin1Char(' ') + f.historyText(row, 2) + QLatin1Char('@') +
                         QString::number(table->rowViewportPosition(row));
        return shown;
    }

    // A repeating alert fires while the user reads older rows in the middle of the history: the view
    // keeps exactly what it showed, whether the new row lands below them (oldest first, unsorted) or
    // above them (newest first, or a sort that puts its symbol first).
    void aHitKeepsTheReadersPlace_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::newRow("unsorted") << -1 << int(Qt::AscendingOrder);
        QTest::newRow("time, newest first") << 0 << int(Qt::DescendingOrder);
        QTest::newRow("time, oldest first") << 0 << int(Qt::AscendingOrder);
        QTest::newRow("symbol, the new one on top") << 2 << int(Qt::AscendingOrder);
    }

    void aHitKeepsTheReadersPlace()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        AlertWindow f;
        QTableView *table = showReadableHistory(f, column, Qt::SortOrder(order));
        QVERIFY(table);
        QScrollBar *bar = table->verticalScrollBar();
        // 300 rows give a range over 100, so the middle is far from both ends and a new row lands
        // either above or below what is being read.
        QTRY_VERIFY(bar->maximum() > 100);
        bar->setValue(bar->maximum() / 2); // the user scrolls to older rows
        QCoreApplication::processEvents();
        const QStringList before = rowsInView(f);
        // At least three rows must be in view, so comparing the lists is a real check and not a
        // comparison of two empty lists.
        QVERIFY(before.size() >= 3);
        f.addRow("AAA");
        // AAA sorts before every S symbol, so under the symbol sort its rows land above the rows
        // being read. It repeats, so it fires on both quotes.
        f.arm("AAA", 10.0, true, true);
        for (int hit = 0; hit < 2; ++hit) {
            f.quote("AAA", 11.0 + hit);
            // Moving the clock on by the cooldown after each quote lets the second quote fire too.
            f.now += kAlertCooldownMs;
            QCoreApplication::processEvents();
            QCOMPARE(rowsInView(f), before);
        }
        QCOMPARE(f.beeps, 2);
        // 302 rows: the 300 loaded ones plus one per hit.
        QCOMPARE(f.historyRows(), 302);
        QCOMPARE(f.historyColumn(2).count(QStringLiteral("AAA")), 2);
        f.closePopups();
    }

    // A new row that sorts exactly into the first row in view (between the rows above it and the one
    // that stood first) moves nothing: that row is pushed down by one and the view follows it.
    void aRowSortedIntoTheFirstRowInViewMovesNothing_data()
    {
        QTest::addColumn<int>("order");
        QTest::newRow("symbol, A to Z") << int(Qt::AscendingOrder);
        QTest::newRow("symbol, Z to A") << int(Qt::DescendingOrder);
    }

    void aRowSortedIntoTheFirstRowInViewMovesNothing()
    {
        QFETCH(int, order);
        AlertWindow f;
        QTableView *table = showReadableHistory(f, 2, Qt::SortOrder(order));
        QVERIFY(table);
        QTRY_VERIFY(table->verticalScrollBar()->maximum() > 100);
        // Row 150 is put at the very top of the viewport, so the new row sorts exactly into the
        // first row in view.
        table->scrollTo(f.historyCell(150, 0), QAbstractItemView::PositionAtTop);
        QCoreApplication::processEvents();
        QCOMPARE(table->rowAt(0), 150);
        QCOMPARE(table->rowViewportPosition(150), 0);
        const QStringList before = rowsInView(f);
        // S149A sorts between S149 and S150 either way, into the row that stood first in view.
        f.addRow("S149A");
        f.arm("S149A", 10.0, true);
        f.quote("S149A", 11.0);
        QCoreApplication::processEvents();
        QCOMPARE(f.beeps, 1);
        // S149A now stands at row 150 and the row that was there has moved to 151. The rows in
        // view and their y values are unchanged because the view followed the pushed row.
        QCOMPARE(f.historyText(150, 2), QStringLiteral("S149A"));
        QCOMPARE(rowsInView(f), before);
        f.closePopups();
    }

    // Rearm or Remove chosen from the history's menu on an older row, while the newest rows are out of
    // view: the row the action adds is the user's own, and is brought into view whatever the sort.
    void aMenuActionOnAnOlderRowShowsItsNewRow_data()
    {
        // Rearm and Remove, in English and in Portuguese, each under no sort and under both time
        // orders: twelve rows. The menu entry's text follows the window's language, while the
        // recorded event is in English either way.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        const QList<std::tuple<const char *, int, int>> sorts = {
            {"unsorted", -1, Qt::AscendingOrder},
            {"time, newest first", 0, Qt::DescendingOrder},
            {"time, oldest first", 0, Qt::AscendingOrder}};
        for (const auto &[sort, column, order] : sorts) {
            QTest::addRow("rearm, %s", sort) << "en"
                                             << "Rearm alert"
                                             << "Rearmed" << column << order;
            QTest::addRow("remove, %s", sort) << "en"
                                              << "Remove alert"
                                              << "Removed" << column << order;
            QTest::addRow("rearm in Portuguese, %s", sort) << "pt_BR"
                                                           << "Rearmar alerta"
                                                           << "Rearmed" << column << order;
            QTest::addRow("remove in Portuguese, %s", sort) << "pt_BR"
                                                            << "Remover alerta"
                                                            << "Removed" << column << order;
        }
    }

    void aMenuActionOnAnOlderRowShowsItsNewRow()
    {
        QFETCH(QString, language);
        QFETCH(QString, entry);
        QFETCH(QString, event);
        QFETCH(int, column);
        QFETCH(int, order);
        AlertWindow f;
        f.window.setLanguage(language);
        QTableView *table = showReadableHistory(f, column, Qt::SortOrder(order));
        QVERIFY(table);
        QTRY_VERIFY(table->verticalScrollBar()->maximum() > 100);
        // S150's rule (above 250) is still armed; its row is in the middle of the history.
        f.arm("S150", 250.0, true);
        // The only S150 row is the loaded one, since arming adds no history row here. It has to
        // sit in the middle so that the newest rows are out of view whatever the sort.
        int older = -1;
        for (int row = 0; row < f.historyRows() && older < 0; ++row)
            if (f.historyText(row, 2) == QLatin1String("S150"))
                older = row;
        QVERIFY(older > 50 && older < 250);
        // Centring on the row and making it current with focus lets Shift+F10 open the context
        // menu for that row from the keyboard.
        table->scrollTo(f.historyCell(older, 0), QAbstractItemView::PositionAtCenter);
        table->setCurrentIndex(f.historyCell(older, 0));
        table->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        // Every older row is of 2001; the one the action adds is of today.
        const auto isOlder = [](const QString &shown) { return shown.startsWith(QLatin1String("2001-")); };
        const QStringList inView = rowsInView(f);
        // Before the action every row in view is from 2001, so the new row cannot be visible by
        // chance.
        QVERIFY(std::all_of(inView.cbegin(), inView.cend(), isOlder));

        {
            NextWidget<QMenu> menu(chooseEntry(entry));
            // Shift+F10 is the keyboard context-menu key, so the menu opens for the current row
            // without a mouse position.
            QTest::keyClick(table, Qt::Key_F10, Qt::ShiftModifier);
            QTRY_VERIFY(menu.seen);
        }
        QCOMPARE(f.window.alertHistory.last().event, event);
        QCOMPARE(f.historyRows(), 301);
        int added = -1;
        // The only row not from 2001 is the one the action added, because it carries the current
        // time.
        for (int row = 0; row < f.historyRows() && added < 0; ++row)
            if (!isOlder(f.historyText(row, 0)))
                added = row;
        QVERIFY(added >= 0);
        QCOMPARE(f.historyText(added, 2), QStringLiteral("S150"));
        // Waits until the whole added row fits inside the viewport, and lists the rows in view if
        // it never does.
        QTRY_VERIFY2(table->rowViewportPosition(added) >= 0 &&
                         table->rowViewportPosition(added) + table->rowHeight(added) <=
                             table->viewport()->height(),
                     qPrintable(rowsInView(f).join(QLatin1Char('|'))));
    }

    // At the newest end the view follows a hit there, as a log does: the new row is in view and the
    // view still stands at that end.
    void atTheNewestEndAHitIsFollowed_data()
    {
        // newestOnTop is true only for time in descending order, where the newest row is row 0 and
        // the view's newest end is the bar's minimum.
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<bool>("newestOnTop");
        QTest::newRow("unsorted") << -1 << int(Qt::AscendingOrder) << false;
        QTest::newRow("time, newest first") << 0 << int(Qt::DescendingOrder) << true;
        QTest::newRow("time, oldest first") << 0 << int(Qt::AscendingOrder) << false;
    }

    void atTheNewestEndAHitIsFollowed()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(bool, newestOnTop);
        AlertWindow f;
        QTableView *table = showReadableHistory(f, column, Qt::SortOrder(order));
        QVERIFY(table);
        QScrollBar *bar = table->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 100);
        // The view starts at its newest end: the top when newest is first, the bottom otherwise.
        QTRY_COMPARE(bar->value(), newestOnTop ? bar->minimum() : bar->maximum());
        f.addRow("AAA");
        f.arm("AAA", 10.0, true, true);
        f.quote("AAA", 11.0);
        QCoreApplication::processEvents();
        // The hit's row lands at that same end, either row 0 or the last row.
        const int newest = newestOnTop ? 0 : f.historyRows() - 1;
        QCOMPARE(f.historyText(newest, 2), QStringLiteral("AAA"));
        // The " AAA@" text built by rowsInView shows that the hit's row is visible.
        QVERIFY2(rowsInView(f).join(QLatin1Char('|')).contains(QLatin1String(" AAA@")),
                 qPrintable(rowsInView(f).join(QLatin1Char('|'))));
        // The bar is back at that end, so the view keeps following later hits.
        QTRY_COMPARE(bar->value(), newestOnTop ? bar->minimum() : bar->maximum());
        f.closePopups();
    }

    // Only sorts that put the newest row at the bottom are used, where a shorter pane could cut
    // that row off.
    void aHistoryAtItsNewestEndKeepsItInAShorterPane_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::newRow("unsorted") << -1 << int(Qt::AscendingOrder);
        QTest::newRow("time, oldest first") << 0 << int(Qt::AscendingOrder);
    }

    // The history on its tab, at its newest end, its pane then made shorter by the user's drag of the
    // splitter above it: the newest row stays whole in view, and so the next hit is followed too.
    void aHistoryAtItsNewestEndKeepsItInAShorterPane()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        AlertWindow f;
        MainWindow &w = f.window;
        w.resize(1300, 960);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.bottomTabs->setCurrentIndex(1);
        QTableView *table = w.alertHistoryTable;
        QScrollBar *bar = table->verticalScrollBar();
        // First more room than the pane's least height, so that it can be made shorter.
        dragSplitterHandle(w.leftSplitter, 2, QPoint(0, -150));
        table->horizontalHeader()->setSortIndicator(column, Qt::SortOrder(order));
        loadOlderHistory(f);
        QTRY_VERIFY(bar->maximum() > 100);
        // newestWhole is true when both the top and the bottom of the last row lie inside the
        // viewport.
        const auto newestWhole = [&f, table]() {
            const int newest = f.historyRows() - 1;
            const int top = table->rowViewportPosition(newest);
            return top >= 0 && top + table->rowHeight(newest) <= table->viewport()->height();
        };
        QTRY_VERIFY(newestWhole());
        // The height before the second drag, kept to check that the pane really shrank by more
        // than one row.
        const int height = table->height();

        // Dragging the same handle 90 pixels down makes the history pane shorter.
        dragSplitterHandle(w.leftSplitter, 2, QPoint(0, 90));
        QTRY_VERIFY2(table->height() < height - table->rowHeight(0),
                     qPrintable(QStringLiteral("%1 then %2").arg(height).arg(table->height())));
        QTRY_VERIFY2(newestWhole(), qPrintable(rowsInView(f).join(QLatin1Char('|'))));
        // The bar must still be at its maximum, so the view has stayed pinned to the newest end.
        QCOMPARE(bar->value(), bar->maximum());

        f.addRow("AAA");
        f.arm("AAA", 10.0, true, true);
        f.quote("AAA", 11.0);
        QCoreApplication::processEvents();
        // In these sorts the hit is appended at the bottom, and afterwards it must be whole in
        // view.
        QCOMPARE(f.historyText(f.historyRows() - 1, 2), QStringLiteral("AAA"));
        QTRY_VERIFY2(newestWhole(), qPrintable(rowsInView(f).join(QLatin1Char('|'))));
        f.closePopups();
    }

    // Two identical rules and a <= 50 rule. The menu acts on the first alert that matches the
    // history row's rule, so Rearm resets the first twin and each Remove takes the first matching
    // alert that is left. Once none is left, only a status message appears.
    void rearmAndRemoveActOnTheClickedRowsAlert()
    {
        AlertWindow f;
        f.addRow("AAPL");
        f.arm("AAPL", 100.0, true);
        f.arm("AAPL", 100.0, true); // the same rule twice: the first is always the one acted on
        f.arm("AAPL", 50.0, false);
        // 120 meets both >= 100 twins but not the <= 50 rule, so there are two beeps.
        f.quote("AAPL", 120.0);
        QCOMPARE(f.beeps, 2);
        QVERIFY(f.window.alerts[0].triggered && f.window.alerts[1].triggered);
        f.closePopups();

        {
            NextWidget<QMenu> menu(chooseEntry("Rearm alert"));
            // Row 1 is one of the twins' hit rows. Because the twins share the rule, the first
            // twin is rearmed whichever of them wrote the row.
            f.openHistoryMenu(1);
            QVERIFY(menu.seen);
        }
        QVERIFY(!f.window.alerts[0].triggered);
        QCOMPARE(f.window.alerts[0].lastTriggerMs, qint64(0));
        QVERIFY(f.window.alerts[1].triggered);
        QCOMPARE(f.window.alertHistory.last().event, QStringLiteral("Rearmed"));
        // The Rearmed row records the last price of 120 from the quote, not the target.
        QCOMPARE(f.window.alertHistory.last().price, 120.0);
        QCOMPARE(f.console().last(), QStringLiteral("Alert rearmed: AAPL"));
        QCOMPARE(f.savedSettings().value("alerts").toArray()[0].toObject().value("triggered"),
                 QJsonValue(false));

        // Rearmed, it fires again on the next quote beyond the target.
        f.quote("AAPL", 121.0);
        // Only the rearmed twin fires on 121. The other is still triggered, so exactly one beep is
        // added.
        QCOMPARE(f.beeps, 3);
        f.closePopups();

        // Rows are counted before Remove, which must add exactly one Removed row.
        const int rows = f.historyRows();
        {
            NextWidget<QMenu> menu(chooseEntry("Remove alert"));
            f.openHistoryMenu(0);
            QVERIFY(menu.seen);
        }
        QCOMPARE(f.window.alerts.size(), 2);
        // The first twin is gone, so alerts[0] is now the second twin, still at target 100.
        QCOMPARE(f.window.alerts[0].target, 100.0);
        QCOMPARE(f.historyRows(), rows + 1);
        QCOMPARE(f.window.alertHistory.last().event, QStringLiteral("Removed"));
        QCOMPARE(f.window.alertHistory.last().status, QStringLiteral("Inactive"));
        QCOMPARE(f.console().last(), QStringLiteral("Alert removed: AAPL"));
        QCOMPARE(f.savedSettings().value("alerts").toArray().size(), 2);

        // The second twin goes with a second Remove; a third finds nothing.
        for (int i = 0; i < 2; ++i) {
            NextWidget<QMenu> menu(chooseEntry("Remove alert"));
            f.openHistoryMenu(0);
            QVERIFY(menu.seen);
        }
        QCOMPARE(f.window.alerts.size(), 1);
        // Only the <= 50 rule remains.
        QCOMPARE(f.window.alerts[0].target, 50.0);
        QCOMPARE(f.window.statusBar()->currentMessage(),
                 QStringLiteral("No matching saved alert found for selected history row."));
    }

    // Rearm and Remove record the price the symbol's Last cell stores, not the decimals it shows.
    void rearmAndRemoveRecordTheStoredPrice_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("event");
        QTest::newRow("rearm") << "Rearm alert"
                               << "Rearmed";
        QTest::newRow("remove") << "Remove alert"
                                << "Removed";
    }

    // The quote stores 0.0000123 in the Last cell. The recorded price must be exactly that double,
    // while the history shows it as 0.00001230.
    void rearmAndRemoveRecordTheStoredPrice()
    {
        QFETCH(QString, entry);
        QFETCH(QString, event);
        AlertWindow f;
        f.addRow("SHIBUSDT");
        // The 0.00002 target is above the quote that follows, so the quote does not fire and the
        // rule is still there to be rearmed or removed.
        f.arm("SHIBUSDT", 0.00002, true);
        f.window.appendAlertHistory(f.window.alerts[0], "Armed", 0.0, "Active");
        f.quote("SHIBUSDT", 0.0000123);
        {
            NextWidget<QMenu> menu(chooseEntry(entry));
            f.openHistoryMenu(0);
            QVERIFY(menu.seen);
        }
        QCOMPARE(f.window.alertHistory.last().event, event);
        QCOMPARE(f.window.alertHistory.last().price, 0.0000123);
        QCOMPARE(f.historyText(1, 5), QStringLiteral("0.00001230"));
    }

    // openHistoryMenu(-1) stands for a click below the last row. No history row applies, so the
    // Portuguese status message is shown and the settings file stays byte for byte the same.
    void aClickBelowTheRowsFindsNoAlert()
    {
        AlertWindow f;
        f.window.setLanguage(QStringLiteral("pt_BR"));
        f.arm("AAPL", 100.0, true);
        f.window.appendAlertHistory(f.window.alerts[0], "Armed", 0.0, "Active");
        const QByteArray before = TempHome::readFile(f.settingsPath());
        NextWidget<QMenu> menu(chooseEntry("Rearmar alerta"));
        f.openHistoryMenu(-1);
        QVERIFY(menu.seen);
        QCOMPARE(
            f.window.statusBar()->currentMessage(),
            QStringLiteral("Nenhum alerta salvo correspondente foi encontrado para a linha selecionada."));
        QCOMPARE(TempHome::readFile(f.settingsPath()), before);
    }

    void clearingTheHistoryAsksFirst_data()
    {
        // answer is the button pressed in the question box, and cleared says whether the history
        // should end up empty.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("yes") << int(QMessageBox::Yes) << true;
        QTest::newRow("no") << int(QMessageBox::No) << false;
    }

    void clearingTheHistoryAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, cleared);
        AlertWindow f;
        f.arm("AAPL", 100.0, true);
        f.window.appendAlertHistory(f.window.alerts[0], "Armed", 0.0, "Active");
        f.window.saveLocalSettings();
        QString asked;
        // The question handler is set before the menu, because choosing Clear history opens the
        // box. asked receives the box's title and text, joined by '|'.
        NextWidget<QMessageBox> question(pressButton(QMessageBox::StandardButton(answer), &asked));
        {
            NextWidget<QMenu> menu(chooseEntry("Clear history"));
            f.openHistoryMenu(0);
            QVERIFY(menu.seen);
        }
        QVERIFY(question.seen);
        QCOMPARE(asked,
                 QStringLiteral(
                     "Clear alert history|Remove all alert history rows? Active alerts will remain armed."));
        // Yes empties both the table and the saved history, and No keeps the one row. The alerts
        // themselves survive either way.
        QCOMPARE(f.historyRows(), cleared ? 0 : 1);
        QCOMPARE(f.savedSettings().value("alert_history").toArray().size(), cleared ? 0 : 1);
        QCOMPARE(f.savedSettings().value("alerts").toArray().size(), 1);
        QCOMPARE(f.window.alerts.size(), 1);
        QCOMPARE(f.console().contains("Alert history cleared"), cleared);
    }

    void aHitWhileTheMenuIsOpenDoesNotMoveTheAction()
    {
        AlertWindow f;
        f.addRow("AAPL");
        f.addRow("MSFT");
        f.arm("AAPL", 100.0, true);
        f.arm("MSFT", 10.0, true);
        f.window.appendAlertHistory(f.window.alerts[0], "Armed", 0.0, "Active");
        f.window.appendAlertHistory(f.window.alerts[1], "Armed", 0.0, "Active");
        // Newest first: the hit's row will land on top, where the clicked row stood.
        f.window.alertHistoryTable->sortByColumn(4, Qt::AscendingOrder);
        QCOMPARE(f.historyText(0, 2), QStringLiteral("MSFT"));
        // The lambda sends the AAPL quote while the menu is open. The hit row lands on top, where
        // MSFT stood, yet Remove must still act on MSFT, the row that was clicked.
        NextWidget<QMenu> menu(chooseEntry("Remove alert", [&f]() { f.quote("AAPL", 120.0); }));
        f.openHistoryMenu(0);
        QVERIFY(menu.seen);
        QCOMPARE(f.beeps, 1);
        QCOMPARE(f.window.alerts.size(), 1);
        QCOMPARE(f.window.alerts[0].symbol, QStringLiteral("AAPL"));
        QCOMPARE(f.window.alertHistory.last().symbol, QStringLiteral("MSFT"));
        f.closePopups();
    }

    void theDialogOpensWithTheSymbolsPrice_data()
    {
        // Each row gives the quote (0 for none), the Current label's text and the target the box
        // opens at. An unpriced symbol, and one priced finer than 0.00000001, open at that least
        // value because the box has eight decimals.
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("current");
        QTest::addColumn<double>("target");
        QTest::newRow("priced") << 25.5 << "25.5000" << 25.5;
        QTest::newRow("unpriced") << 0.0 << "--" << 0.00000001;
        QTest::newRow("finer than the finest tick") << 0.000000004 << "0.00000000" << 0.00000001;
        QTest::newRow("at the finest tick") << 0.00000042 << "0.00000042" << 0.00000042;
        // Below 1 the dialog opens at the four significant digits its Current line shows.
        QTest::newRow("four digits below 1") << 0.123456 << "0.1235" << 0.1235;
        // 0.0000123456 rounds to four significant digits, 0.00001235, both in the label and in the
        // opened target.
        QTest::newRow("below a cent") << 0.0000123456 << "0.00001235" << 0.00001235;
        QTest::newRow("below a cent, exact") << 0.0000123 << "0.00001230" << 0.0000123;
        // From 1 up it opens at the price the cell stores, whatever the decimals shown.
        QTest::newRow("two decimals from 1000 up") << 1234.5678 << "1234.5678" << 1234.5678;
    }

    void theDialogOpensWithTheSymbolsPrice()
    {
        QFETCH(double, price);
        QFETCH(QString, current);
        QFETCH(double, target);
        AlertWindow f;
        f.addRow("AAPL");
        // A price of 0 is never quoted, so the symbol is left without a price.
        if (price > 0)
            f.quote("AAPL", price);
        QStringList labels;
        double shownTarget = -1, minimum = -1, least = -1;
        int decimals = 0;
        // Read, then closed: a check that failed in here would leave the dialog open.
        NextWidget<QDialog> dialog([&](QDialog *d) {
            for (QLabel *label : d->findChildren<QLabel *>())
                labels << label->text();
            auto *spin = d->findChild<QDoubleSpinBox *>("alertTargetSpin");
            shownTarget = spin->value();
            minimum = spin->minimum();
            decimals = spin->decimals();
            // Setting a value under the minimum shows that the box clamps to 0.00000001 rather
            // than holding 0.000000004.
            spin->setValue(0.000000004);
            least = spin->value();
            d->reject();
        });
        f.window.showCreateAlertDialog("AAPL");
        QVERIFY(dialog.seen);
        QVERIFY(labels.contains("AAPL"));
        QVERIFY2(labels.contains(current), qPrintable(labels.join(" | ")));
        QCOMPARE(shownTarget, target);
        QCOMPARE(minimum, 0.00000001);
        QCOMPARE(decimals, 8);
        QCOMPARE(least, 0.00000001);
    }

    void acceptingArmsTheRuleAndCancelChangesNothing_data()
    {
        // condition is the combo index, 0 for >= and 1 for <=. The cancel row's line and status
        // are empty because they are never compared.
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("condition");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<double>("target");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("status");
        QTest::newRow("above") << true << 0 << false << 31.2 << "Alert armed: AAPL >= 31.2000"
                               << "Active";
        QTest::newRow("below, repeat") << true << 1 << true << 31.2 << "Alert armed: AAPL <= 31.2000"
                                       << "Active / Repeat";
        // A target below a cent keeps its four significant digits instead of reading 0.0000.
        QTest::newRow("above, below a cent")
            << true << 0 << false << 0.00001234 << "Alert armed: AAPL >= 0.00001234"
            << "Active";
        QTest::newRow("cancel") << false << 1 << true << 31.2 << ""
                                << "";
    }

    void acceptingArmsTheRuleAndCancelChangesNothing()
    {
        QFETCH(bool, accept);
        QFETCH(int, condition);
        QFETCH(bool, repeat);
        QFETCH(double, target);
        QFETCH(QString, line);
        QFETCH(QString, status);
        AlertWindow f;
        f.addRow("AAPL");
        // The Last cell is set directly to 30.1, so the Armed row's price reads 30.1000 whatever
        // target is chosen.
        f.window.setQuoteNumberCell(0, QuoteColumnLast, "30.1000", 30.1);
        f.window.eventConsole->clear();
        QString title;
        NextWidget<QDialog> dialog([&](QDialog *d) {
            title = d->windowTitle();
            d->findChild<QComboBox *>("alertConditionCombo")->setCurrentIndex(condition);
            d->findChild<QDoubleSpinBox *>("alertTargetSpin")->setValue(target);
            d->findChild<QCheckBox *>("alertRepeatCheck")->setChecked(repeat);
            if (accept)
                d->accept();
            else
                d->reject();
        });
        f.window.showCreateAlertDialog("AAPL");
        QVERIFY(dialog.seen);
        QCOMPARE(title, QStringLiteral("Create alert - AAPL"));
        if (!accept) {
            QVERIFY(f.window.alerts.isEmpty());
            QVERIFY(f.window.alertHistory.isEmpty());
            QVERIFY(!f.console().join('\n').contains("Alert armed"));
            f.window.flushSaves(); // a save in flight would only show later
            // There is no settings file at all, so cancelling must not even have queued a save.
            QVERIFY(!QFileInfo::exists(f.settingsPath()));
            return;
        }
        QCOMPARE(f.window.alerts.size(), 1);
        const PriceAlert &alert = f.window.alerts[0];
        QCOMPARE(alert.target, target);
        // Combo index 0 is the above rule.
        QCOMPARE(alert.above, condition == 0);
        QCOMPARE(alert.repeating, repeat);
        QVERIFY(!alert.triggered);
        QCOMPARE(f.historyColumn(1), QStringList{"Armed"});
        QCOMPARE(f.historyColumn(5), QStringList{"30.1000"});
        QCOMPARE(f.historyColumn(6), QStringList{status});
        QCOMPARE(f.console().filter("Alert armed"), QStringList{line});
        QCOMPARE(f.savedSettings().value("alerts").toArray().size(), 1);
    }

    // One step moves the target by one unit of the last digit shown below 1, and by 1 from 1 up.
    void theTargetBoxStepsFromItsOwnDigits_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<int>("key");
        QTest::addColumn<double>("target");
        // 0.0000125 shows as 0.00001250, whose last digit is worth 0.00000001, so Up gives
        // 0.00001251. PageUp moves ten steps, to 0.0000126.
        QTest::newRow("up below a cent") << 0.0000125 << int(Qt::Key_Up) << 0.00001251;
        QTest::newRow("down below a cent") << 0.0000125 << int(Qt::Key_Down) << 0.00001249;
        QTest::newRow("page up below a cent") << 0.0000125 << int(Qt::Key_PageUp) << 0.0000126;
        // 0.5 is shown with four decimals and steps by 0.0001 to 0.5001. From 1 up the step is 1,
        // so 36.71 goes to 37.71.
        QTest::newRow("up below 1") << 0.5 << int(Qt::Key_Up) << 0.5001;
        QTest::newRow("up from 1 up") << 36.71 << int(Qt::Key_Up) << 37.71;
        QTest::newRow("down from 1 up") << 36.71 << int(Qt::Key_Down) << 35.71;
        // A coin at 1.0000 opens at 1: one step down is the step of the prices just below 1, not the
        // box's least value.
        QTest::newRow("down from 1") << 1.0 << int(Qt::Key_Down) << 0.9999;
        // From 1.5 a step of 1 lands exactly on 1, not below it.
        QTest::newRow("down from 1.5 stops at 1") << 1.5 << int(Qt::Key_Down) << 1.0;
    }

    void theTargetBoxStepsFromItsOwnDigits()
    {
        QFETCH(double, price);
        QFETCH(int, key);
        QFETCH(double, target);
        AlertWindow f;
        f.addRow("AAPL");
        f.quote("AAPL", price);
        double stepped = -1;
        NextWidget<QDialog> dialog([&](QDialog *d) {
            auto *spin = d->findChild<QDoubleSpinBox *>("alertTargetSpin");
            // The value is read straight after the key, so it is the target produced by one step
            // from the opening price.
            QTest::keyClick(spin, Qt::Key(key));
            stepped = spin->value();
            d->reject();
        });
        f.window.showCreateAlertDialog("AAPL");
        QVERIFY(dialog.seen);
        QCOMPARE(stepped, target);
    }

    // A target typed key by key over the selected text is the target armed, accepted with OK: a quote
    // just under it fires nothing, a quote at it fires.
    void aTypedTargetIsTheTargetArmed_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("target");
        // under is a price just below the typed target. It must not fire, and the target itself
        // must.
        QTest::addColumn<double>("under");
        QTest::newRow("below a cent") << "SHIBUSDT" << 0.00001234 << "0.0000125" << 0.0000125 << 0.00001234;
        QTest::newRow("equity") << "AAPL" << 30.1 << "36.71" << 36.71 << 36.7;
        QTest::newRow("above 1 with two decimals") << "ADAUSDT" << 1.1 << "1.25" << 1.25 << 1.24;
        QTest::newRow("from a thousand up") << "BTCUSDT" << 104000.0 << "104532.18" << 104532.18 << 104532.17;
        QTest::newRow("below 1") << "DOGEUSDT" << 0.3 << "0.5" << 0.5 << 0.4999;
    }

    void aTypedTargetIsTheTargetArmed()
    {
        QFETCH(QString, symbol);
        QFETCH(double, price);
        QFETCH(QString, typed);
        QFETCH(double, target);
        QFETCH(double, under);
        AlertWindow f;
        f.addRow(symbol);
        f.quote(symbol, price);
        // The helper's result is verified, so a dialog that never armed anything fails here rather
        // than at the size check.
        QVERIFY(armTypedTarget(f.window, symbol, typed));
        QCOMPARE(f.window.alerts.size(), 1);
        QCOMPARE(f.window.alerts[0].target, target);
        QVERIFY(f.window.alerts[0].above);
        // The above rule must stay quiet just under its target, then fire at exactly the target.
        f.quote(symbol, under);
        QVERIFY(!f.window.alerts[0].triggered);
        QCOMPARE(f.beeps, 0);
        f.quote(symbol, target);
        QVERIFY(f.window.alerts[0].triggered);
        QCOMPARE(f.beeps, 1);
        f.closePopups();
    }

    // The target opens written as the window writes the price, whatever the system's locale.
    void theTargetIsWrittenAsTheWindowWritesPrices_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("shown");
        // Every case runs under both the C and the pt_BR system locale. The text must be the same
        // in both: a point and no grouping, so 104532.18 opens without trailing zeros while 5
        // opens as 5.0000.
        for (const char *locale : {"C", "pt_BR"}) {
            const QString name = QString::fromLatin1(locale);
            QTest::newRow(qPrintable(name + ", bitcoin")) << name << "BTCUSDT" << 104532.18 << "104532.18";
            QTest::newRow(qPrintable(name + ", a coin at 1.0037"))
                << name << "USDCUSDT" << 1.0037 << "1.0037";
            QTest::newRow(qPrintable(name + ", an equity at 5")) << name << "AAPL" << 5.0 << "5.0000";
            QTest::newRow(qPrintable(name + ", below a cent"))
                << name << "SHIBUSDT" << 0.00001234 << "0.00001234";
        }
    }

    void theTargetIsWrittenAsTheWindowWritesPrices()
    {
        QFETCH(QString, locale);
        QFETCH(QString, symbol);
        QFETCH(double, price);
        QFETCH(QString, shown);
        // The system locale is set before the window is built, so everything the window formats
        // sees it.
        DefaultLocale system(locale);
        AlertWindow f;
        f.addRow(symbol);
        f.quote(symbol, price);
        QString opened;
        NextWidget<QDialog> dialog([&](QDialog *d) {
            if (auto *box = d->findChild<PriceBox *>("alertTargetSpin"))
                opened = shownBoxText(box);
            d->reject();
        });
        f.window.showCreateAlertDialog(symbol);
        QVERIFY(dialog.seen);
        QCOMPARE(opened, shown);
    }

    // A target typed key by key with a comma is armed at the decimal the user wrote, in either language
    // and either system locale: "0,5" on a coin at 1.0037 is 0.5, never 5.
    void aTargetTypedWithACommaIsArmedAsWritten_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("target");
        // Two system locales times two languages times eight cases. A single comma or point
        // followed by three digits is read against the last price: near 104000 as thousands, near
        // 5.43 as decimals.
        for (const char *locale : {"C", "pt_BR"}) {
            for (const char *language : {"en", "pt_BR"}) {
                const QString row =
                    QStringLiteral("%1 locale, %2").arg(QLatin1String(locale), QLatin1String(language));
                // add starts a row named after the locale, the language and the case, and returns
                // a pointer to its test data, so further columns are streamed through *add(...).
                const auto add = [&](const char *name) {
                    return &(QTest::newRow(qPrintable(row + QStringLiteral(", ") + QLatin1String(name)))
                             << QString::fromLatin1(locale) << QString::fromLatin1(language));
                };
                *add("below 1 on a coin at 1.0037") << "USDCUSDT" << 1.0037 << "0,5" << 0.5;
                *add("an equity") << "AAPL" << 30.1 << "36,71" << 36.71;
                *add("an equity with a point") << "AAPL" << 30.1 << "36.71" << 36.71;
                *add("below a cent") << "SHIBUSDT" << 0.00001234 << "0,0000125" << 0.0000125;
                // One separator and three digits: the last price tells which reading is meant.
                *add("bitcoin in thousands") << "BTCUSDT" << 104000.0 << "104,532" << 104532.0;
                *add("bitcoin in thousands with a point") << "BTCUSDT" << 104000.0 << "104.532" << 104532.0;
                *add("the dollar in decimals") << "USD/BRL" << 5.43 << "5,432" << 5.432;
                *add("thousands and decimals") << "BTCUSDT" << 104000.0 << "104.532,18" << 104532.18;
            }
        }
    }

    void aTargetTypedWithACommaIsArmedAsWritten()
    {
        QFETCH(QString, locale);
        QFETCH(QString, language);
        QFETCH(QString, symbol);
        QFETCH(double, price);
        QFETCH(QString, typed);
        QFETCH(double, target);
        DefaultLocale system(locale);
        AlertWindow f;
        f.window.setLanguage(language);
        f.addRow(symbol);
        f.quote(symbol, price);
        // Both the armed alert and the target in the saved settings are checked, so the chosen
        // reading reaches the disk unchanged.
        QVERIFY(armTypedTarget(f.window, symbol, typed));
        QCOMPARE(f.window.alerts.size(), 1);
        QCOMPARE(f.window.alerts[0].target, target);
        QCOMPARE(f.savedSettings().value("alerts").toArray().at(0).toObject().value("target").toDouble(),
                 target);
    }

    // A target typed with more decimals than the usual four reads back with all of them (up to eight):
    // in the console line that arms it, the history's condition and target, the line of its hit and the
    // box that tells it.
    void aTypedTargetReadsAsTyped_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        for (const char *locale : {"C", "pt_BR"}) {
            // comma is set under pt_BR, where the typed text uses the system's decimal comma.
            // shown is the expected text everywhere and always uses a point.
            const bool comma = QByteArray(locale) == "pt_BR";
            for (const char *language : {"en", "pt_BR"}) {
                QTest::addRow("%s, %s, five decimals below 1", locale, language)
                    << locale << language << "USDCUSDT" << 0.2 << (comma ? "0,14523" : "0.14523")
                    << "0.14523";
                QTest::addRow("%s, %s, eight decimals above 1000", locale, language)
                    << locale << language << "BTCUSDT" << 100000.0
                    << (comma ? "104532,12345678" : "104532.12345678") << "104532.12345678";
            }
        }
    }

    void aTypedTargetReadsAsTyped()
    {
        QFETCH(QString, locale);
        QFETCH(QString, language);
        QFETCH(QString, symbol);
        QFETCH(double, start);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        DefaultLocale system(locale);
        AlertWindow f;
        f.window.setLanguage(language);
        f.addRow(symbol);
        f.quote(symbol, start);
        f.window.eventConsole->clear();
        QVERIFY(armTypedTarget(f.window, symbol, typed));
        QCOMPARE(f.window.alerts.size(), 1);
        QCOMPARE(f.window.alerts[0].target, shown.toDouble());
        const QString sign = f.window.alerts[0].above ? QStringLiteral(">=") : QStringLiteral("<=");
        // Searched rather than taken first: a provider's failure may reach the console in between.
        const auto consoleLineEndingWith = [&](const QString &end) {
            const QStringList lines = f.console();
            const auto found = std::find_if(lines.begin(), lines.end(),
                                            [&](const QString &line) { return line.endsWith(end); });
            return found == lines.end() ? QString() : *found;
        };
        // The arming line must end with the sign and every typed decimal, for example " >=
        // 0.14523", rather than four decimals.
        QVERIFY2(!consoleLineEndingWith(QLatin1Char(' ') + sign + QLatin1Char(' ') + shown).isEmpty(),
                 qPrintable(f.console().join(QLatin1Char('\n'))));
        QCOMPARE(f.historyColumn(3), QStringList{sign + QLatin1Char(' ') + shown});
        QCOMPARE(f.historyColumn(4), QStringList{shown});

        // A price past the target, on the side the dialog armed it for.
        f.window.eventConsole->clear();
        // A price 10% past the target on the armed side, for example 0.14523 times 1.1 for an
        // above rule, fires the one-shot rule.
        f.quote(symbol, shown.toDouble() * (f.window.alerts[0].above ? 1.1 : 0.9));
        // The history now holds the Armed row and the Triggered row, both showing the full target.
        QCOMPARE(f.historyColumn(4), (QStringList{shown, shown}));
        QVERIFY2(!consoleLineEndingWith(QLatin1Char(' ') + shown).isEmpty(),
                 qPrintable(f.console().join(QLatin1Char('\n'))));
        const QList<QMessageBox *> boxes = f.popups();
        QCOMPARE(boxes.size(), 1);
        // The popup's last line ends with the condition, so the full target has to be there too.
        QVERIFY2(boxes[0]->text().endsWith(sign + QLatin1Char(' ') + shown), qPrintable(boxes[0]->text()));
    }

    // Two decimal points are no target: OK waits, Enter does nothing, and nothing is armed.
    void aTargetWithTwoPointsArmsNothing_data() { addTwoPointRows(); }

    void aTargetWithTwoPointsArmsNothing()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        DefaultLocale system(locale);
        AlertWindow f;
        // The reason that targetArmsNothing returns is not compared here. Only its checks, that OK
        // waits and nothing is armed, apply.
        targetArmsNothing(f, typed);
    }

    // A target the last price does not tell how to read, or that is no target, arms nothing: OK waits
    // with the reason beside the box, in the window's language, and the text stays as typed.
    void aTargetNoPriceCanBeArmsNothing_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reason");
        // Each error comes with an English and a Portuguese reason. The typed text is the same
        // under both locales, so the reason depends only on the window's language.
        for (const char *locale : {"C", "pt_BR"}) {
            const auto add = [&](const char *language, const char *name) {
                return &(QTest::newRow(qPrintable(
                             QStringLiteral("%1 locale, %2, %3")
                                 .arg(QLatin1String(locale), QLatin1String(language), QLatin1String(name))))
                         << QString::fromLatin1(locale) << QString::fromLatin1(language));
            };
            *add("en", "read two ways") << "25,000"
                                        << "25000 or 25?";
            *add("pt_BR", "read two ways") << "25,000"
                                           << "25000 ou 25?";
            *add("en", "read two ways, with a point") << "25.000"
                                                      << "25000 or 25?";
            *add("pt_BR", "read two ways, with a point") << "25.000"
                                                         << "25000 ou 25?";
            *add("en", "an exponent") << "1e5"
                                      << "Not a number";
            *add("pt_BR", "an exponent") << "1e5" << QString::fromUtf8("Não é um número");
            *add("en", "a minus") << "-5"
                                  << "No negatives";
            *add("pt_BR", "a minus") << "-5"
                                     << "Sem negativos";
            *add("en", "a ninth decimal") << "0,000000015"
                                          << "At most 8 decimals";
            *add("pt_BR", "a ninth decimal")
                << "0,000000015" << QString::fromUtf8("No máximo 8 casas decimais");
        }
    }

    void aTargetNoPriceCanBeArmsNothing()
    {
        QFETCH(QString, locale);
        QFETCH(QString, language);
        QFETCH(QString, typed);
        QFETCH(QString, reason);
        DefaultLocale system(locale);
        AlertWindow f;
        f.window.setLanguage(language);
        // The reason is compared exactly, so a change of wording in either language breaks this
        // test.
        QCOMPARE(targetArmsNothing(f, typed), reason);
    }

    // The Create alert dialog grows to show why its target waits, and gives the room back once a number is
    // typed in its place: no gap is left below OK and Cancel.
    void theTargetsReasonGivesItsRoomBack_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("reason");
        QTest::newRow("en") << "en"
                            << "Not a number";
        QTest::newRow("pt_BR") << "pt_BR" << QString::fromUtf8("Não é um número");
    }

    void theTargetsReasonGivesItsRoomBack()
    {
        QFETCH(QString, language);
        QFETCH(QString, reason);
        AlertWindow f;
        f.window.setLanguage(language);
        f.addRow("AAPL");
        f.quote("AAPL", 30.1);
        ReasonCameAndWent seen;
        NextWidget<QDialog> dialog([&](QDialog *d) {
            if (auto *box = d->findChild<PriceBox *>("alertTargetSpin"))
                seen = letAReasonComeAndGo(d, box, QStringLiteral("1e5"), QStringLiteral("36,71"));
            d->reject();
        });
        f.window.showCreateAlertDialog("AAPL");
        QVERIFY(dialog.seen);
        compareRoomGivenBack(seen, reason);
        // compareRoomGivenBack is a separate function, so its failed checks return only from that
        // function. The test therefore stops here explicitly.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(f.window.alerts.isEmpty());
    }

    // However the target's edit ends (the click lands on "Repeat after trigger"), a text that is no number
    // stays as typed, OK waits and nothing is armed; a number is armed as typed, with OK or with Enter.
    void leavingTheTarget_data()
    {
        // NaN marks a text that must arm nothing. Every other value is the target that should be
        // armed.
        const double none = std::numeric_limits<double>::quiet_NaN();
        // USDCUSDT trades near 1: "1,250" is 1.25, "1.234,56" a thousand and more, "1.23,56" no target.
        addLeavingRows({{"1.234,56", 1234.56},
                        {"1,250", 1.25},
                        {"1.23,56", none},
                        {"1e5", none},
                        {"-5", none},
                        {"1,2,3", none},
                        {"", none},
                        {"0,5", 0.5},
                        {",5", 0.5}});
    }

    void leavingTheTarget()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(int, leaving);
        QFETCH(double, value);
        const Leaving way = Leaving(leaving);
        const bool number = !std::isnan(value);
        DefaultLocale system(locale);
        AlertWindow f;
        f.addRow("USDCUSDT");
        f.quote("USDCUSDT", 1.0037);
        LeftBox left;
        NextWidget<QDialog> dialog([&](QDialog *d) {
            auto *repeat = d->findChild<QCheckBox *>("alertRepeatCheck");
            // The repeat box being found shows that the dialog is built. Without it a null box is
            // passed.
            left = typeAndLeave(d, repeat ? d->findChild<PriceBox *>("alertTargetSpin") : nullptr, typed, way,
                                repeat);
        });
        f.window.showCreateAlertDialog("USDCUSDT");
        QVERIFY(dialog.seen);
        QVERIFY(left.focused);
        // Ending the edit with Return or Enter closes the dialog once a number is typed, so
        // left.open is false only then. The other ways move the focus away and must clear the
        // selection.
        const bool byEnter = way == Leaving::Return || way == Leaving::Enter;
        if (!byEnter)
            QVERIFY(left.focusLeft);
        if (!byEnter) // nothing stays selected in a box left
            QVERIFY(!left.selected);
        if (number) {
            QCOMPARE(left.open, !byEnter);
            QCOMPARE(f.window.alerts.size(), 1);
            QCOMPARE(f.window.alerts[0].target, value);
            QVERIFY(
                f.console().contains(QStringLiteral("Alert armed: USDCUSDT >= %1").arg(value, 0, 'f', 4)));
            return;
        }
        // A text that is no number keeps the dialog open with OK off and the text as typed,
        // whichever way the edit ended.
        QVERIFY(left.open);
        QVERIFY(!left.okOn);
        QCOMPARE(left.shown, typed);
        QVERIFY(f.window.alerts.isEmpty());
        QVERIFY(f.savedSettings().value("alerts").toArray().isEmpty());
    }

    // After a step the target is selected: the digit typed next replaces it, and OK arms that.
    void aDigitTypedAfterAStepReplacesTheTarget()
    {
        AlertWindow f;
        f.addRow("AAPL");
        f.quote("AAPL", 36.71);
        NextWidget<QDialog> dialog([&](QDialog *d) {
            auto *box = d->findChild<PriceBox *>("alertTargetSpin");
            if (box) {
                QTest::keyClick(box, Qt::Key_End); // the cursor after the last digit, nothing selected
                QTest::keyClick(box, Qt::Key_Up);
                // After Up, 36.71 becomes 37.71 with the text selected, so typing 5 replaces all
                // of it and OK arms 5.
                QTest::keyClicks(box, QStringLiteral("5"));
            }
            // If OK did not accept, the dialog is rejected so that it does not stay open.
            if (!box || !clickOk(d))
                d->reject();
        });
        f.window.showCreateAlertDialog("AAPL");
        QVERIFY(dialog.seen);
        QCOMPARE(f.window.alerts.size(), 1);
        QCOMPARE(f.window.alerts[0].target, 5.0);
    }

    // OK waits while the target holds no price in range: a click then would arm the price shown before.
    void okWaitsForATarget()
    {
        AlertWindow f;
        f.addRow("SHIBUSDT");
        f.quote("SHIBUSDT", 0.00001234);
        QList<bool> enabled;
        NextWidget<QDialog> dialog([&](QDialog *d) {
            auto *box = d->findChild<PriceBox *>("alertTargetSpin");
            auto *buttons = d->findChild<QDialogButtonBox *>();
            if (!box || !buttons) {
                d->reject();
                return;
            }
            QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
            typeIntoBox(box, QStringLiteral("0")); // below the least price
            enabled << ok->isEnabled();
            // Clicking a disabled OK must not accept. The single alert at 0.0000125 shows that
            // only the second click armed anything.
            QTest::mouseClick(ok, Qt::LeftButton);
            typeIntoBox(box, QStringLiteral("0.0000125"));
            enabled << ok->isEnabled();
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        f.window.showCreateAlertDialog("SHIBUSDT");
        QVERIFY(dialog.seen);
        QCOMPARE(enabled, (QList<bool>{false, true}));
        QCOMPARE(f.window.alerts.size(), 1);
        QCOMPARE(f.window.alerts[0].target, 0.0000125);
    }

    void anEmptySymbolOpensNoDialog()
    {
        AlertWindow f;
        NextWidget<QDialog> dialog([](QDialog *d) { d->reject(); });
        // An empty symbol must not open the dialog. The 50 ms wait gives a wrongly shown dialog
        // time to appear.
        f.window.showCreateAlertDialog(QString());
        QTest::qWait(50);
        QVERIFY(!dialog.seen);
    }

    void aDownloadedPayloadReplacesAlertsAndHistory_data()
    {
        QTest::addColumn<QJsonValue>("payload");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<int>("alerts");
        QTest::addColumn<int>("rows");
        // A valid object replaces both lists and may leave out "history". Any other shape is
        // refused and leaves the two alerts and one history row set up by the test. The lower-case
        // nvda is expected back upper-cased.
        const QJsonObject alert{{"symbol", "nvda"}, {"target", 5}};
        const QJsonObject entry = historyEntry("Armed", "NVDA", 5, 0, "Active");
        QTest::newRow("both") << QJsonValue(QJsonObject{{"alerts", QJsonArray{alert}},
                                                        {"history", QJsonArray{entry}}})
                              << true << 1 << 1;
        QTest::newRow("both empty") << QJsonValue(
                                           QJsonObject{{"alerts", QJsonArray()}, {"history", QJsonArray()}})
                                    << true << 0 << 0;
        QTest::newRow("without history")
            << QJsonValue(QJsonObject{{"alerts", QJsonArray{alert}}}) << true << 1 << 0;
        // Refused payloads expect the starting state: two alerts and one history row.
        QTest::newRow("not an object") << QJsonValue(QJsonArray{alert}) << false << 2 << 1;
        QTest::newRow("neither member")
            << QJsonValue(QJsonObject{{"items", QJsonArray()}}) << false << 2 << 1;
        QTest::newRow("alerts a string")
            << QJsonValue(QJsonObject{{"alerts", "[]"}, {"history", QJsonArray()}}) << false << 2 << 1;
        QTest::newRow("history an object")
            << QJsonValue(QJsonObject{{"alerts", QJsonArray()}, {"history", QJsonObject()}}) << false << 2
            << 1;
    }

    void aDownloadedPayloadReplacesAlertsAndHistory()
    {
        QFETCH(QJsonValue, payload);
        QFETCH(bool, applied);
        QFETCH(int, alerts);
        QFETCH(int, rows);
        AlertWindow f;
        f.arm("AAPL", 100.0, true);
        f.arm("MSFT", 10.0, false);
        f.window.appendAlertHistory(f.window.alerts[0], "Armed", 0.0, "Active");
        // applyAlertsJson returns whether it applied the payload, and that must match the row's
        // expectation.
        QCOMPARE(f.window.applyAlertsJson(payload), applied);
        QCOMPARE(f.window.alerts.size(), alerts);
        QCOMPARE(f.historyRows(), rows);
        if (applied && alerts > 0)
            QCOMPARE(f.window.alerts[0].symbol, QStringLiteral("NVDA"));
        if (!applied)
            QCOMPARE(f.window.alerts[0].symbol, QStringLiteral("AAPL"));
        // Saving after a download is the sync's step.
        f.window.flushSaves(); // a save in flight would only show later
        // No settings file exists, so applying a download does not save on its own.
        QVERIFY(!QFileInfo::exists(f.settingsPath()));
        const QJsonObject out = f.window.alertsJson();
        // QJsonObject keeps its keys sorted, so the list is exactly alerts then history, with no
        // other member.
        QCOMPARE(out.keys(), (QStringList{"alerts", "history"}));
        QCOMPARE(out.value("alerts").toArray(), f.window.alertsToJsonArray());
    }
};

MVX_TEST_MAIN(TestMainWindowAlerts)
#include "test_main_window_alerts.moc"
