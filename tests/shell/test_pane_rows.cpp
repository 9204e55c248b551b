#include "chart/price_chart.h"
#include "shell/layout_geometry.h"
#include "shell/splitter_choice.h"
#include "tests/shell/laptop_screen_checks.h"
#include "tests/streams/right_pane.h"
#include "tests/support/current_row.h"
#include "tests/support/default_locale.h"
#include "tests/support/screens.h"
#include "tests/support/splitter_drag.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTabWidget>
#include <QTableWidget>

#include <memory>

using namespace LaptopScreen;

namespace {

// Three laptop screens side by side, as the toolkit's pixels measure them: a 1366 x 768 panel, one of
// 1366 x 728 (a 1366 x 768 panel under a fixed 40 px dock the platform takes off) and a 1280 x 720 one
// (1920 x 1080 at 150 %, or a 1366 x 768 panel less its task bar).
const char *const kLaptops =
    R"({"screens":[)"
    R"({"name":"1366x768","x":0,"y":0,"width":1366,"height":768,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1},)"
    R"({"name":"1366x728","x":1366,"y":0,"width":1366,"height":728,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1},)"
    R"({"name":"1280x720","x":2732,"y":0,"width":1280,"height":720,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1})"
    R"(]})";

// What a user reads in the panes: whole rows of the watchlist, of each side of the book and of the
// alert history, and the chart's height.
struct PaneRows
{
    int quotes = 0;
    int asks = 0;
    int bids = 0;
    int history = 0;
    int chart = 0;
};

QString describe(const PaneRows &rows)
{
    return QStringLiteral("quotes %1, asks %2, bids %3, history %4, chart %5")
        .arg(rows.quotes)
        .arg(rows.asks)
        .arg(rows.bids)
        .arg(rows.history)
        .arg(rows.chart);
}

PaneRows paneRows(MainWindow &window)
{
    window.quoteTable->scrollToTop();
    window.alertHistoryTable->scrollToTop();
    return {wholeRowsInView(window.quoteTable), wholeRowsInView(window.askTable),
            wholeRowsInView(window.bidTable), wholeRowsInView(window.alertHistoryTable),
            window.priceChart->height()};
}

// A window whose panes all hold more rows than they can show: a live book of ten levels a side and a
// long alert history on its tab.
struct FilledWindow
{
    FilledWindow(const QString &theme, const QString &language, const QString &locale)
        : locale(locale), shown(std::make_unique<ShownWindow>(theme, language))
    {
        MainWindow &window = shown->window;
        filled = RightPane::showDepth(
            *shown, QStringLiteral("BTCUSDT"),
            RightPane::depthFrame(QStringLiteral("BTCUSDT"), 104250.5, 104250.6, 0.1, 0.01234, 1.5));
        QJsonArray history;
        for (int i = 0; i < 12; ++i)
            history.append(QJsonObject{{"timestamp", "2024-01-02 10:00:00"},
                                       {"event", "Armed"},
                                       {"symbol", "AAPL"},
                                       {"condition", ">= 100.0000"},
                                       {"target", 100 + i},
                                       {"price", 0},
                                       {"status", "Active"}});
        window.loadAlertHistory(history);
        window.refreshAlertHistoryTable();
        window.bottomTabs->setCurrentIndex(1);
        shown->settle();
    }

    // The window at `size` on `screen`, once laid out.
    PaneRows at(QScreen *screen, const QSize &size)
    {
        MainWindow &window = shown->window;
        window.move(screen->geometry().topLeft());
        window.resize(size);
        shown->settle();
        if (!QTest::qWaitFor([&]() { return window.size() == size; }))
            qWarning("the window kept %dx%d", window.width(), window.height());
        shown->settle();
        return paneRows(window);
    }

    DefaultLocale locale;
    std::unique_ptr<ShownWindow> shown;
    bool filled = false;
};

bool closeTo(const QList<int> &a, const QList<int> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (qAbs(a.at(i) - b.at(i)) > 2)
            return false;
    return true;
}

// A window opened in `home` and shown maximized on the 1366 x 768 screen.
QList<int> maximizedSizes(MainWindow &window)
{
    window.move(screenNamed(QStringLiteral("1366x768"))->geometry().topLeft());
    window.showMaximized();
    if (!QTest::qWaitForWindowExposed(&window))
        return {};
    QTest::qWaitFor([&]() { return window.height() > 700; });
    return laidOutSizes(window, window.leftSplitter);
}

// Makes the lowest row wholly in view the table's current row, as a click on it does.
void selectLowestRowInView(QTableView *table)
{
    table->scrollToTop();
    const int row = qMax(0, wholeRowsInView(table) - 1);
    table->setCurrentIndex(table->model()->index(row, 0));
}

QString whereIsCurrentRow(const QTableView *table)
{
    const int row = table->currentIndex().row();
    return QStringLiteral("row %1 at %2, viewport %3")
        .arg(row)
        .arg(table->rowViewportPosition(row))
        .arg(table->viewport()->height());
}

} // namespace

class TestPaneRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsOnLaptopWindows_data() { addThemeLanguageLocaleRows(); }

    // The windows a laptop gives: under a title bar and a task bar, or maximized. Each shows whole rows
    // of the watchlist, the book and the alert history beside a chart of its least height.
    void rowsOnLaptopWindows()
    {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        QFETCH(QString, locale);
        FilledWindow filled(theme, language, locale);
        QVERIFY(filled.filled);
        MainWindow &window = filled.shown->window;
        const struct
        {
            const char *screen;
            QSize size;
        } windows[] = {{"1280x720", kUsableWindow},    {"1280x720", QSize(1280, 720)},
                       {"1366x768", QSize(1366, 736)}, {"1366x768", QSize(1366, 768)},
                       {"1366x728", QSize(1366, 696)}, {"1366x728", QSize(1366, 728)}};
        for (const auto &[screenName, size] : windows) {
            QScreen *screen = screenNamed(QString::fromLatin1(screenName));
            QVERIFY(screen);
            const PaneRows rows = filled.at(screen, size);
            const QString where = QDebug::toString(size) + QStringLiteral(": ") + describe(rows);
            QVERIFY2(rows.quotes >= 3, qPrintable(where));
            QVERIFY2(rows.asks >= 2 && rows.bids >= 2, qPrintable(where));
            QVERIFY2(rows.history >= 2, qPrintable(where));
            QVERIFY2(rows.chart >= chartMinimumHeight(), qPrintable(where));
        }
        window.close();
    }

    void nothingShrinksAsTheWindowGrows_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("screen");
        for (const char *theme : {"coffee_dark", "mvx_light"})
            for (const char *language : {"en", "pt_BR"})
                for (const char *screen : {"1366x768", "1280x720"})
                    QTest::addRow("%s %s on %s", theme, language, screen) << theme << language << screen;
    }

    // From the window's least height to the screen's, pixel by pixel in steps, the whole rows of every
    // pane and the chart's height never drop.
    void nothingShrinksAsTheWindowGrows()
    {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        QFETCH(QString, screen);
        FilledWindow filled(theme, language, language == QLatin1String("pt_BR") ? "pt_BR" : "C");
        QVERIFY(filled.filled);
        MainWindow &window = filled.shown->window;
        QScreen *target = screenNamed(screen);
        QVERIFY(target);
        const int width = target->geometry().width();
        const int least = window.minimumSizeHint().expandedTo(window.minimumSize()).height();
        QVERIFY2(least <= kLeastWindow.height(), qPrintable(QString::number(least)));
        PaneRows before = filled.at(target, QSize(width, least));
        for (int height = least + 3; height <= target->geometry().height(); height += 3) {
            const PaneRows now = filled.at(target, QSize(width, height));
            const QString step = QStringLiteral("%1 -> %2: %3 -> %4")
                                     .arg(height - 3)
                                     .arg(height)
                                     .arg(describe(before), describe(now));
            QVERIFY2(now.quotes >= before.quotes, qPrintable(step));
            QVERIFY2(now.asks >= before.asks && now.bids >= before.bids, qPrintable(step));
            QVERIFY2(now.history >= before.history, qPrintable(step));
            QVERIFY2(now.chart >= before.chart, qPrintable(step));
            before = now;
        }
        window.close();
    }

    void theCurrentRowStaysInView_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("language");
        for (const char *language : {"en", "pt_BR"}) {
            QTest::addRow("1366 x 728 maximized, %s", language) << "1366x728" << QSize(1366, 728) << language;
            QTest::addRow("1366 x 728 framed, %s", language) << "1366x728" << QSize(1366, 696) << language;
            QTest::addRow("1280 x 720 maximized, %s", language) << "1280x720" << QSize(1280, 720) << language;
            QTest::addRow("1280 x 720 framed, %s", language) << "1280x720" << kUsableWindow << language;
        }
    }

    // Chart Focus, a smaller window and a splitter moved by hand each take rows from the watchlist and
    // the alert history: the row the user had selected stays in view.
    void theCurrentRowStaysInView()
    {
        QFETCH(QString, screen);
        QFETCH(QSize, size);
        QFETCH(QString, language);
        FilledWindow filled(QStringLiteral("coffee_dark"), language, "C");
        MainWindow &window = filled.shown->window;
        QScreen *target = screenNamed(screen);
        QVERIFY(target);
        filled.at(target, size);
        QTableWidget *quotes = window.quoteTable;
        QTableView *history = window.alertHistoryTable;

        selectLowestRowInView(quotes);
        QVERIFY2(quotes->currentRow() >= 2, qPrintable(whereIsCurrentRow(quotes)));
        window.applyLayoutPreset(QStringLiteral("chart"));
        filled.shown->settle();
        QTRY_VERIFY2(currentRowWhollyInView(quotes), qPrintable("Chart Focus: " + whereIsCurrentRow(quotes)));

        window.applyLayoutPreset(QStringLiteral("balanced"));
        filled.shown->settle();
        selectLowestRowInView(quotes);
        selectLowestRowInView(history);
        // Not through `at`, which scrolls the tables to the top to count their rows.
        window.resize(kLeastWindow);
        QTRY_COMPARE(window.size(), kLeastWindow);
        filled.shown->settle();
        QTRY_VERIFY2(currentRowWhollyInView(quotes), qPrintable("smaller: " + whereIsCurrentRow(quotes)));
        QTRY_VERIFY2(currentRowWhollyInView(history), qPrintable("smaller: " + whereIsCurrentRow(history)));

        filled.at(target, size);
        selectLowestRowInView(quotes);
        QVERIFY(quotes->currentRow() >= 2);
        // Up until the watchlist keeps two rows.
        const int rise = quotes->viewport()->height() - 2 * quotes->rowHeight(0) - 4;
        QVERIFY(rise > 0);
        dragSplitterHandle(window.leftSplitter, 1, QPoint(0, -rise));
        QTRY_VERIFY2(currentRowWhollyInView(quotes), qPrintable("drag: " + whereIsCurrentRow(quotes)));
        selectLowestRowInView(history);
        QVERIFY(history->currentIndex().row() >= 1);
        dragSplitterHandle(window.leftSplitter, 2, QPoint(0, 120));
        QTRY_VERIFY2(currentRowWhollyInView(history), qPrintable("drag: " + whereIsCurrentRow(history)));

        // A row the user scrolled away from is not pulled back.
        history->setCurrentIndex(history->model()->index(0, 0));
        history->scrollToBottom();
        QVERIFY(!currentRowWhollyInView(history));
        dragSplitterHandle(window.leftSplitter, 2, QPoint(0, -60));
        filled.shown->settle();
        QCoreApplication::processEvents();
        QVERIFY(!currentRowWhollyInView(history));
        window.close();
    }

    void aSqueezedSessionKeepsTheLayout_data()
    {
        QTest::addColumn<QString>("choice"); // what the user did before shrinking the window
        QTest::newRow("nothing") << "";
        QTest::newRow("a preset") << "chart";
        QTest::newRow("a drag") << "drag";
    }

    // A session at the window's least size, quit and started again maximized, shows what it showed
    // before the squeeze: the splitter sizes the small window forced are not taken for the user's.
    void aSqueezedSessionKeepsTheLayout()
    {
        QFETCH(QString, choice);
        LoopbackServices services;
        QList<int> wanted;
        {
            TempHome fresh;
            MainWindow window;
            if (choice == QLatin1String("chart"))
                window.applyLayoutPreset(choice);
            wanted = maximizedSizes(window);
            QVERIFY(!wanted.isEmpty());
        }
        TempHome home;
        QList<int> kept = {360, 300, 130}; // what the file should hold: the sizes the panes were given
        {
            MainWindow window;
            QList<int> beforeSqueeze = maximizedSizes(window);
            if (choice == QLatin1String("chart")) {
                window.applyLayoutPreset(choice);
                kept = {230, 560, 150};
            } else if (choice == QLatin1String("drag")) {
                dragSplitterHandle(window.leftSplitter, 1, QPoint(0, 60));
                QTRY_VERIFY(laidOutSizes(window, window.leftSplitter) != beforeSqueeze);
                wanted = laidOutSizes(window, window.leftSplitter);
                kept = wanted;
            }
            QVERIFY(closeTo(laidOutSizes(window, window.leftSplitter), wanted));
            window.showNormal();
            window.resize(kLeastWindow);
            QTRY_COMPARE(window.size(), kLeastWindow);
            laidOutSizes(window, window.leftSplitter);
            QVERIFY(window.close());
            const QJsonObject stored =
                QJsonDocument::fromJson(TempHome::readFile(window.localSettingsWritePath())).object();
            QCOMPARE(MainWindow::positiveIntsFromJson(stored.value("left_splitter_sizes").toArray()), kept);
        }
        MainWindow again;
        QVERIFY2(closeTo(maximizedSizes(again), wanted),
                 qPrintable(QDebug::toString(again.leftSplitter->sizes()) + QDebug::toString(wanted)));
        // Within one session too: back from the least size, the panes take their room as before.
        again.showNormal();
        again.resize(kLeastWindow);
        QTRY_COMPARE(again.size(), kLeastWindow);
        laidOutSizes(again, again.leftSplitter);
        QVERIFY2(closeTo(maximizedSizes(again), wanted),
                 qPrintable(QDebug::toString(again.leftSplitter->sizes()) + QDebug::toString(wanted)));
    }

    void aDragToTheLeastSizeIsKept_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("drag"); // how far the handle under the watchlist is dragged down
        QTest::newRow("1320 x 820, the chart taken to its least") << "1366x768" << QSize(1320, 820) << 60;
        QTest::newRow("1320 x 820, dragged past the chart's least") << "1366x768" << QSize(1320, 820) << 200;
        QTest::newRow("1366 x 768 maximized size") << "1366x768" << QSize(1366, 768) << 150;
    }

    // A drag is the user's choice even where it takes a pane to its least size: it is stored as
    // dragged and the next session at the same size shows it again.
    void aDragToTheLeastSizeIsKept()
    {
        QFETCH(QString, screen);
        QFETCH(QSize, size);
        QFETCH(int, drag);
        LoopbackServices services;
        TempHome home;
        QScreen *target = screenNamed(screen);
        QVERIFY(target);
        const auto showAt = [&](MainWindow &window) {
            window.move(target->geometry().topLeft());
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.resize(size);
            QTRY_COMPARE(window.size(), size);
            laidOutSizes(window, window.leftSplitter);
        };
        QList<int> dragged;
        {
            MainWindow window;
            window.setTheme(qEnvironmentVariable("XTHEME", "coffee_dark"));
            window.setLanguage(qEnvironmentVariable("XLANG", "en"));
            showAt(window);
            const QList<int> before = laidOutSizes(window, window.leftSplitter);
            dragSplitterHandle(window.leftSplitter, 1, QPoint(0, drag));
            QTRY_VERIFY(laidOutSizes(window, window.leftSplitter) != before);
            dragged = laidOutSizes(window, window.leftSplitter);
            QVERIFY2(window.priceChart->height() <= chartMinimumHeight() + 1,
                     qPrintable(QDebug::toString(dragged)));
            QVERIFY(window.close());
            const QJsonObject stored =
                QJsonDocument::fromJson(TempHome::readFile(window.localSettingsWritePath())).object();
            QCOMPARE(MainWindow::positiveIntsFromJson(stored.value("left_splitter_sizes").toArray()),
                     dragged);
        }
        MainWindow again;
        showAt(again);
        QVERIFY2(closeTo(laidOutSizes(again, again.leftSplitter), dragged),
                 qPrintable(QDebug::toString(again.leftSplitter->sizes()) + QDebug::toString(dragged)));
    }

    void keptSplitterSizes_data()
    {
        QTest::addColumn<QList<int>>("live");
        QTest::addColumn<QList<int>>("least");
        QTest::addColumn<QList<int>>("chosen");
        QTest::addColumn<QList<int>>("kept");
        const QList<int> least{60, 200, 105};
        QTest::newRow("room for every pane")
            << QList<int>{300, 250, 120} << least << QList<int>{360, 300, 130} << QList<int>{300, 250, 120};
        QTest::newRow("a pane pressed to its least")
            << QList<int>{81, 246, 105} << least << QList<int>{360, 300, 130} << QList<int>{360, 300, 130};
        QTest::newRow("dragged to a pane's least")
            << QList<int>{312, 200, 132} << least << QList<int>{312, 200, 132} << QList<int>{312, 200, 132};
        QTest::newRow("pressed, nothing chosen")
            << QList<int>{81, 246, 105} << least << QList<int>{} << QList<int>{};
        QTest::newRow("pressed, a choice for other panes")
            << QList<int>{81, 246, 105} << least << QList<int>{500, 400} << QList<int>{};
        QTest::newRow("the first pane at its least")
            << QList<int>{60, 300, 200} << least << QList<int>{100, 300, 200} << QList<int>{100, 300, 200};
        QTest::newRow("no choice, room")
            << QList<int>{1000, 300} << QList<int>{400, 250} << QList<int>{} << QList<int>{1000, 300};
    }

    void keptSplitterSizes()
    {
        QFETCH(QList<int>, live);
        QFETCH(QList<int>, least);
        QFETCH(QList<int>, chosen);
        QFETCH(QList<int>, kept);
        QCOMPARE(splitterSizesToKeep(live, least, chosen), kept);
    }
};

MVX_TEST_MAIN_ON_SCREENS(TestPaneRows, kLaptops)
#include "test_pane_rows.moc"
