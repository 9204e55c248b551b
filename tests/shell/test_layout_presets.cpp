/*
 * Tests the layout presets, the pure geometry helpers behind window placement, and moving the
 * window between monitors. The pure functions (preset sizes, placement on the next monitor,
 * fitting a rectangle into an area, arrangement by width) are checked straight from tables of
 * worked rectangles. The window tests then check the same rules on a real MainWindow: its
 * splitters, its settings file and its event console. Each window test runs in its own TempHome,
 * so settings written by one test never reach the next. Monitors are simulated by replacing the
 * window's monitorListProvider, so the tests do not depend on the real screens.
 */
#include "chart/price_chart.h"
#include "shell/layout_geometry.h"
#include "shell/main_window.h"
#include "tests/support/loopback_services.h"
#include "tests/support/test_main.h"

#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>

namespace {
// Monitors side by side; the window is on the one that holds its centre.
MonitorList monitorsAround(const QWidget &window, const QList<QRect> &areas)
{
    // Names are built from the index, so the status messages checked later read "screen-0" and
    // "screen-1".
    MonitorList list;
    for (int i = 0; i < areas.size(); ++i) {
        list.monitors.append({QStringLiteral("screen-%1").arg(i), areas.at(i)});
        // The test areas sit side by side and do not overlap, so at most one of them holds the
        // centre; if none does, current keeps the value MonitorList starts with.
        if (areas.at(i).contains(window.geometry().center()))
            list.current = i;
    }
    return list;
}
} // namespace

class TestLayoutPresets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void presets_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QList<int>>("workspace");
        QTest::addColumn<QList<int>>("left");
        QTest::addColumn<QString>("title");
        QTest::newRow("balanced") << "balanced" << QList<int>{1080, 320} << QList<int>{360, 420, 150}
                                  << "Balanced";
        QTest::newRow("dense") << "dense" << QList<int>{1080, 320} << QList<int>{330, 390, 150}
                               << "Dense Terminal";
        QTest::newRow("chart") << "chart" << QList<int>{1180, 240} << QList<int>{230, 560, 150}
                               << "Chart Focus";
        QTest::newRow("order flow") << "order_flow" << QList<int>{930, 430} << QList<int>{360, 360, 160}
                                    << "Order Flow Focus";
        // Keys are case-sensitive: "Chart" is not "chart", so it falls back to the balanced sizes
        // and title.
        QTest::newRow("Chart is unknown")
            << "Chart" << QList<int>{1080, 320} << QList<int>{360, 420, 150} << "Balanced";
    }

    void presets()
    {
        QFETCH(QString, key);
        QFETCH(QList<int>, workspace);
        QFETCH(QList<int>, left);
        QFETCH(QString, title);
        // The pure size table is checked first, before any window applies it.
        const LayoutPresetSizes sizes = layoutPresetSizes(key);
        QCOMPARE(sizes.workspace, workspace);
        QCOMPARE(sizes.left, left);

        TempHome home;
        MainWindow window;
        window.applyLayoutPreset(key);
        QVERIFY(
            window.eventConsole->toPlainText().endsWith(QStringLiteral("Layout preset applied: ") + title));
        const QJsonObject stored =
            QJsonDocument::fromJson(TempHome::readFile(window.localSettingsWritePath())).object();
        // The applied preset is saved to the settings file with all three left pane sizes.
        QCOMPARE(stored.value("left_splitter_sizes").toArray().size(), 3);
        // The splitters spread their real extent in the preset's proportions.
        const QList<int> actual = window.leftSplitter->sizes();
        // Cross-multiplied so no division is needed: this means actual[1] >= actual[0] * left[1] /
        // left[0] - 20. For balanced {360, 420, 150} with a first pane of 360, the middle pane
        // must be at least 400.
        QVERIFY(actual.at(1) * left.at(0) >= actual.at(0) * left.at(1) - 2 * left.at(0) * 10);
        window.setLanguage(QStringLiteral("pt_BR"));
        // An unknown key falls back to the balanced preset, and the message follows the language
        // set just before.
        window.applyLayoutPreset(QStringLiteral("nope"));
        QVERIFY(window.eventConsole->toPlainText().endsWith(
            QStringLiteral("Preset de layout aplicado: Balanceado")));
    }

    void presetsAtTheDefaultSize_data()
    {
        // The last two rows give panes squeezed to 10 px, as an earlier run could have stored
        // them.
        QTest::addColumn<QString>("key"); // empty: sizes stored by an earlier run
        QTest::addColumn<QList<int>>("stored");
        QTest::newRow("balanced") << "balanced" << QList<int>{};
        QTest::newRow("dense") << "dense" << QList<int>{};
        QTest::newRow("chart") << "chart" << QList<int>{};
        QTest::newRow("order flow") << "order_flow" << QList<int>{};
        QTest::newRow("stored, bottom pane nearly closed") << "" << QList<int>{500, 300, 10};
        QTest::newRow("stored, chart nearly closed") << "" << QList<int>{500, 10, 300};
    }

    // In the default window every preset, and any stored sizes, still leave two rows of the alert
    // history and a chart whose plot reads; the chart preset still gives the chart the most room.
    void presetsAtTheDefaultSize()
    {
        QFETCH(QString, key);
        QFETCH(QList<int>, stored);
        TempHome home;
        LoopbackServices services;
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The second bottom tab is made current before the alert history viewport is measured.
        window.bottomTabs->setCurrentIndex(1);
        if (key.isEmpty()) {
            // These sizes go through the same restore path a later start takes, so any lower bound
            // must come from the restore itself.
            window.settings.leftSplitterSizes = stored;
            window.restoreSplitterSizes();
        } else {
            window.applyLayoutPreset(key);
        }
        // Two rows use the table's default row height, so the check follows the theme's font.
        const int twoRows = 2 * window.alertHistoryTable->verticalHeader()->defaultSectionSize();
        QTRY_VERIFY2(window.alertHistoryTable->viewport()->height() >= twoRows,
                     qPrintable(QDebug::toString(window.leftSplitter->sizes())));
        QVERIFY(chartPlotRect(window.priceChart->size()).height() >= kMinimumPlotHeight);
        QVERIFY(window.quoteTable->viewport()->height() > 0);
        const QList<int> sizes = window.leftSplitter->sizes();
        // Only the chart preset must give the middle pane more room than each of the other two.
        if (key == QLatin1String("chart"))
            QVERIFY2(sizes.at(1) > sizes.at(0) && sizes.at(1) > sizes.at(2),
                     qPrintable(QDebug::toString(sizes)));
    }

    void theMenuKeysApplyPresets()
    {
        TempHome home;
        MainWindow window;
        QCOMPARE(window.layoutChartAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+3")));
        QCOMPARE(window.moveToNextMonitorAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+M")));
        // Triggering the menu action must log the same title that applyLayoutPreset logs for that
        // key.
        window.layoutOrderFlowAction->trigger();
        QVERIFY(window.eventConsole->toPlainText().endsWith(QStringLiteral("Order Flow Focus")));
    }

    void placement_data()
    {
        QTest::addColumn<QList<QRect>>("areas");
        QTest::addColumn<int>("current");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("target");
        QTest::addColumn<QRect>("geometry");
        const QList<QRect> two = {QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 984)};
        // A 1600 x 1000 window is larger than the second area, so it is shrunk to fill that area
        // exactly.
        QTest::newRow("first to second, shrunk")
            << two << 0 << QSize(1600, 1000) << 1 << QRect(1920, 0, 1280, 984);
        // Worked example of centring: x = (1920 - 800) / 2 = 560 and y = (1040 - 600) / 2 = 220.
        QTest::newRow("second wraps to first")
            << two << 1 << QSize(800, 600) << 0 << QRect(560, 220, 800, 600);
        // Index -1 goes to monitor 0. With odd sizes, (1920 - 801) / 2 rounds down to 559 and
        // (1040 - 601) / 2 rounds down to 219.
        QTest::newRow("on no listed monitor")
            << two << -1 << QSize(801, 601) << 0 << QRect(559, 219, 801, 601);
        const QList<QRect> three = {QRect(0, 0, 1000, 800), QRect(1000, 0, 1000, 800),
                                    QRect(2000, 0, 1000, 800)};
        // Centred on the third area: x = 2000 + (1000 - 500) / 2 = 2250.
        QTest::newRow("three: middle to last")
            << three << 1 << QSize(500, 400) << 2 << QRect(2250, 200, 500, 400);
        QTest::newRow("three: last wraps") << three << 2 << QSize(500, 400) << 0 << QRect(250, 200, 500, 400);
    }

    void placement()
    {
        QFETCH(QList<QRect>, areas);
        QFETCH(int, current);
        QFETCH(QSize, size);
        QFETCH(int, target);
        QFETCH(QRect, geometry);
        MonitorList list;
        // Names are left empty, because placement depends only on the areas and the current index.
        for (const QRect &area : areas)
            list.monitors.append({QString(), area});
        list.current = current;
        const MonitorPlacement placement = nextMonitorPlacement(list, size);
        QCOMPARE(placement.target, target);
        QCOMPARE(placement.geometry, geometry);
    }

    void fittingToAnArea_data()
    {
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QSize>("least");
        QTest::addColumn<QRect>("fitted");
        const QRect laptop(0, 0, 1280, 690); // 1280 x 720 without a 30 px task bar
        const QMargins titleBar(0, 30, 0, 0);
        const QMargins borders(4, 30, 4, 4);
        const QSize least(1000, 560);
        QTest::newRow("fits: left alone")
            << QRect(100, 80, 1000, 560) << titleBar << laptop << least << QRect(100, 80, 1000, 560);
        // The 30 px title bar pushes the window top to y = 30. The height becomes 690 - 30 = 660.
        QTest::newRow("first start larger than the screen")
            << QRect(0, 0, 1320, 820) << titleBar << laptop << least << QRect(0, 30, 1280, 660);
        // With 4 px side borders, the width is 1280 - 8 = 1272. The height is 690 - 30 - 4 = 656.
        QTest::newRow("larger, with side borders")
            << QRect(50, 50, 1320, 820) << borders << laptop << least << QRect(4, 30, 1272, 656);
        // The window is shifted left until its right edge meets 1280: 1280 - 1000 = 280.
        QTest::newRow("off to the right")
            << QRect(900, 40, 1000, 600) << titleBar << laptop << least << QRect(280, 40, 1000, 600);
        // The window is moved up so its bottom meets 690: 690 - 600 = 90.
        QTest::newRow("off the bottom")
            << QRect(100, 300, 1000, 600) << titleBar << laptop << least << QRect(100, 90, 1000, 600);
        // x is clamped to 0, and y is clamped to 30 so the title bar stays on the screen.
        QTest::newRow("title bar above the top")
            << QRect(-50, 10, 1000, 600) << titleBar << laptop << least << QRect(0, 30, 1000, 600);
        const QRect second(1920, 0, 1280, 690);
        QTest::newRow("on a second screen, off its right edge")
            << QRect(2600, 100, 1000, 560) << titleBar << second << least << QRect(2200, 100, 1000, 560);
        QTest::newRow("on a second screen, larger")
            << QRect(1900, -20, 1400, 900) << titleBar << second << least << QRect(1920, 30, 1280, 660);
        // The area's own origin counts: the window top lands at 1080 + 30 = 1110.
        QTest::newRow("area below the first")
            << QRect(0, 0, 1320, 820) << titleBar << QRect(0, 1080, 1280, 690) << least
            << QRect(0, 1110, 1280, 660);
        // The window first grows to the least size 1000 x 560. Its bottom would then reach 760, so
        // it moves up to 690 - 560 = 130.
        QTest::newRow("smaller than the least size")
            << QRect(200, 200, 300, 200) << titleBar << laptop << least << QRect(200, 130, 1000, 560);
        // The width cannot go below the least 1000, so it overflows the 800 px area with its left
        // edge at 0. The height 600 - 30 = 570 is still above 560, so it is kept.
        QTest::newRow("least size larger than the screen: top-left corner on it")
            << QRect(300, 300, 1320, 820) << titleBar << QRect(0, 0, 800, 600) << least
            << QRect(0, 30, 1000, 570);
    }

    // The rule a first start and a stored geometry are opened by: whole on the monitor's available
    // area, title bar and borders included, never below the window's least size.
    void fittingToAnArea()
    {
        QFETCH(QRect, geometry);
        QFETCH(QMargins, frame);
        QFETCH(QRect, area);
        QFETCH(QSize, least);
        QFETCH(QRect, fitted);
        QCOMPARE(windowGeometryWithinArea(geometry, frame, area, least), fitted);
    }

    void arrangementByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("chartToolsInOneRow");
        // The threshold is inclusive: 1100 keeps the chart tools in one row, and 1099 breaks them.
        QTest::newRow("default window") << 1320 << true;
        QTest::newRow("laptop") << 1280 << true;
        QTest::newRow("narrow") << 1000 << false;
        QTest::newRow("the tools' width") << 1100 << true;
        QTest::newRow("a pixel short of it") << 1099 << false;
    }

    // Only the width chooses: a window that grows taller keeps its arrangement.
    void arrangementByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, chartToolsInOneRow);
        QCOMPARE(windowArrangement(width).chartToolsInOneRow, chartToolsInOneRow);
    }

    void movingAcrossTwoMonitorsAndBack()
    {
        TempHome home;
        MainWindow window;
        const QList<QRect> areas = {QRect(0, 0, 1920, 1040), QRect(1920, 0, 1600, 900)};
        // The provider captures the window by reference, so each call works out the current
        // monitor from where the window is at that moment.
        window.monitorListProvider = [&window, areas]() { return monitorsAround(window, areas); };
        // At 100, 100 the centre is (760, 510), which lies in the first area, so the first move
        // goes to screen-1.
        window.resize(1320, 820);
        window.move(100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.moveToNextMonitor();
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Moved to monitor: screen-1"));
        QTRY_VERIFY(areas.at(1).contains(window.geometry().center()));
        const QJsonObject stored =
            QJsonDocument::fromJson(TempHome::readFile(window.localSettingsWritePath())).object();
        // A move also saves the window geometry to the settings file.
        QVERIFY(stored.contains("window_geometry"));
        // From the last monitor, the next move wraps back to the first.
        window.moveToNextMonitor();
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Moved to monitor: screen-0"));
        QTRY_VERIFY(areas.at(0).contains(window.geometry().center()));
    }

    void aMaximisedWindowArrivesNormal()
    {
        TempHome home;
        MainWindow window;
        const QList<QRect> areas = {QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 720)};
        window.monitorListProvider = [&window, areas]() { return monitorsAround(window, areas); };
        window.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.moveToNextMonitor();
        QTRY_VERIFY(!window.isMaximized());
        // The second monitor is 1280 x 720, so the restored normal window must fit within it.
        QVERIFY(window.width() <= 1280);
        QVERIFY(window.height() <= 720);
    }

    void oneMonitorOnlySaysSo()
    {
        TempHome home;
        MainWindow window;
        window.monitorListProvider = []() {
            return MonitorList{{{QStringLiteral("only"), QRect(0, 0, 800, 600)}}, 0};
        };
        const QString path = window.localSettingsWritePath();
        // The saves are written off the GUI thread: each ends before the file is removed or looked for.
        window.flushSaves();
        QFile::remove(path);
        window.eventConsole->clear();
        // The position is taken before the move, to show that a single monitor leaves the window
        // where it is.
        const QPoint before = window.pos();
        window.setLanguage(QStringLiteral("pt_BR"));
        window.flushSaves();
        QFile::remove(path);
        window.eventConsole->clear();
        window.moveToNextMonitor();
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Apenas um monitor detectado"));
        QCOMPARE(window.pos(), before);
        window.flushSaves();
        // With one monitor, nothing is saved after the settings file was removed, and nothing is
        // logged to the console.
        QVERIFY(!QFile::exists(path));
        QVERIFY(window.eventConsole->toPlainText().isEmpty());
    }
};

MVX_TEST_MAIN(TestLayoutPresets)
#include "test_layout_presets.moc"
