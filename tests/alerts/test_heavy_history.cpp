// A heavy user's months of alert history through the real window: read at start-up, shown, recoloured
// by a theme switch and replaced by a download, with every entry kept.

#include "alerts/alert_history_model.h"
#include "shell/main_window.h"
#include "shell/themes.h"
#include "tests/support/heavy_profile.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_main.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace {
// The window's history as a user reads it, through its view.
QString shownText(const MainWindow &window, int row, int column)
{
    return window.alertHistoryTable->model()->index(row, column).data().toString();
}

QColor shownColour(const MainWindow &window, int row, int column)
{
    return window.alertHistoryTable->model()
        ->index(row, column)
        .data(Qt::ForegroundRole)
        .value<QBrush>()
        .color();
}
} // namespace

class TestHeavyHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every entry of the file is in the window, the newest first under the first sort, in view; the
    // table is a view over the list, not a stored cell per entry.
    void aHeavyProfileStartsWhole()
    {
        TempHome home;
        const HeavyProfileSize size;
        QVERIFY(writeHeavyProfile(home.appConfigDir(), size));
        MainWindow window;
        QCOMPARE(window.alerts.size(), size.alerts);
        QVERIFY(!qobject_cast<QTableWidget *>(window.alertHistoryTable));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Months of history are read on while the window is shown, and come in whole.
        QTRY_COMPARE(window.alertHistory.size(), size.history);
        QCOMPARE(window.alertHistoryTable->model()->rowCount(), size.history);
        window.bottomTabs->setCurrentWidget(window.alertHistoryTable);
        const AlertHistoryEntry newest = heavyProfileHistoryEntry(size.history - 1);
        QCOMPARE(window.alertHistoryTable->horizontalHeader()->sortIndicatorSection(), 0);
        QCOMPARE(shownText(window, 0, 0), newest.timestamp);
        QCOMPARE(shownText(window, 0, 2), newest.symbol);
        QCOMPARE(shownText(window, size.history - 1, 0), heavyProfileHistoryEntry(0).timestamp);
        QTRY_COMPARE(window.alertHistoryTable->rowAt(0), 0);
    }

    // A switch of theme tells the view once that every row's colour changed, with nothing written per
    // row; the colours read afterwards are the new theme's, both ways.
    void aThemeSwitchRecoloursNothingStored()
    {
        TempHome home;
        QVERIFY(writeHeavyProfile(home.appConfigDir()));
        MainWindow window;
        QTRY_COMPARE(window.alertHistoryTable->model()->rowCount(), HeavyProfileSize().history);
        window.setTheme(QStringLiteral("coffee_dark"));
        QAbstractItemModel *model = window.alertHistoryTable->model();
        for (const bool light : {true, false}) {
            QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
            QSignalSpy resets(model, &QAbstractItemModel::modelReset);
            QSignalSpy moves(model, &QAbstractItemModel::layoutChanged);
            window.setTheme(light ? QStringLiteral("mvx_light") : QStringLiteral("coffee_dark"));
            QCOMPARE(changes.size(), 1);
            QCOMPARE(changes.first().at(2).value<QList<int>>(), QList<int>{Qt::ForegroundRole});
            QCOMPARE(resets.size(), 0);
            QCOMPARE(moves.size(), 0);
            for (int row = 0; row < 4; ++row) { // each of the four events and their status words
                for (int column : {1, 6}) {
                    const QColor wanted =
                        colourForTheme(QColor(alertHistoryColorName(shownText(window, row, column))), light);
                    QCOMPARE(shownColour(window, row, column), wanted);
                }
            }
            // "Triggered" is the heavy profile's second kind of event: a fall's shade of this theme.
            int triggered = 0;
            while (triggered < 3 && shownText(window, triggered, 1) != QLatin1String("Triggered"))
                ++triggered;
            QCOMPARE(shownColour(window, triggered, 1), textToneColour(TextTone::Fall, light));
        }
    }

    // A download of months of history replaces what is shown in one go, every entry there and in its
    // sort.
    void aDownloadedHistoryIsShownWhole()
    {
        TempHome home;
        MainWindow window;
        const QJsonObject heavy = heavyLocalSettings();
        QSignalSpy resets(window.alertHistoryTable->model(), &QAbstractItemModel::modelReset);
        QSignalSpy inserts(window.alertHistoryTable->model(), &QAbstractItemModel::rowsInserted);
        QVERIFY(window.applyAlertsJson(
            QJsonObject{{"alerts", heavy.value("alerts")}, {"history", heavy.value("alert_history")}}));
        QCOMPARE(resets.size(), 1);
        QCOMPARE(inserts.size(), 0);
        const int rows = heavy.value("alert_history").toArray().size();
        QCOMPARE(window.alertHistoryTable->model()->rowCount(), rows);
        QCOMPARE(shownText(window, 0, 0), heavyProfileHistoryEntry(rows - 1).timestamp);
        // Sorted by symbol, the rows are every entry in that order.
        window.alertHistoryTable->sortByColumn(2, Qt::AscendingOrder);
        QString previous;
        for (int row = 0; row < rows; row += 97) {
            const QString symbol = shownText(window, row, 2);
            QVERIFY(previous <= symbol);
            previous = symbol;
        }
    }
};

MVX_TEST_MAIN(TestHeavyHistory)
#include "test_heavy_history.moc"
