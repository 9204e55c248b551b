#include "shell/main_window.h"
#include "tests/support/loopback_services.h"
#include "tests/support/splitter_drag.h"
#include "tests/support/test_main.h"

#include <QLayout>
#include <QScreen>
#include <QSplitter>

namespace {
// A pane's least height, as the splitter reads it.
int leastHeight(const QWidget *pane)
{
    return pane->minimumHeight() > 0 ? pane->minimumHeight() : pane->minimumSizeHint().height();
}

// Shows the window as the program does at start: where its constructor placed it or restored it.
bool showAsAtStart(MainWindow &window)
{
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}
} // namespace

// Runs on the offscreen platform's own screen and, as set up beside the test list, on a configured
// 1920 x 1080 one with window frames: wherever the window opens at its stored geometry as it is, no
// later resize puts the panes right.
class TestDraggedPanes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aDraggedPaneComesBackAfterARestart_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("handle");  // the handle dragged: 1 under the watchlist, 2 under the chart
        QTest::addColumn<int>("drag");    // how far, down when positive
        QTest::addColumn<int>("pressed"); // the pane the drag takes to its least size
        QTest::newRow("watchlist far down, the chart at its least") << "coffee_dark"
                                                                    << "en" << 1 << 200 << 1;
        QTest::newRow("watchlist far down, in Portuguese and the light theme") << "mvx_light"
                                                                               << "pt_BR" << 1 << 200 << 1;
        QTest::newRow("watchlist far up, to its least") << "coffee_dark"
                                                        << "en" << 1 << -600 << 0;
        QTest::newRow("chart far up, to its least") << "coffee_dark"
                                                    << "en" << 2 << -600 << 1;
    }

    // A pane dragged to its least size is the user's choice: after a restart at the same window
    // geometry every pane is as it was left.
    void aDraggedPaneComesBackAfterARestart()
    {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        QFETCH(int, handle);
        QFETCH(int, drag);
        QFETCH(int, pressed);
        LoopbackServices services;
        TempHome home;
        QList<int> dragged;
        QRect geometry;
        {
            MainWindow window;
            window.setTheme(theme);
            window.setLanguage(language);
            QVERIFY(showAsAtStart(window));
            // First a little the other way, so the pane to press has room to give on a small screen too.
            dragSplitterHandle(window.leftSplitter, handle, QPoint(0, drag > 0 ? -100 : 100));
            dragSplitterHandle(window.leftSplitter, handle, QPoint(0, drag));
            const QWidget *pane = window.leftSplitter->widget(pressed);
            QTRY_VERIFY2(laidOutSizes(window, window.leftSplitter).at(pressed) <= leastHeight(pane),
                         qPrintable(QDebug::toString(window.leftSplitter->sizes())));
            dragged = laidOutSizes(window, window.leftSplitter);
            geometry = window.geometry();
            QVERIFY(window.close());
        }
        MainWindow again;
        QVERIFY(showAsAtStart(again));
        QCOMPARE(again.geometry(), geometry);
        QCOMPARE(laidOutSizes(again, again.leftSplitter), dragged);
        // Within the session too: nothing laid out later moves them.
        again.setLanguage(language == QLatin1String("en") ? QStringLiteral("pt_BR") : QStringLiteral("en"));
        QCOMPARE(laidOutSizes(again, again.leftSplitter), dragged);
    }
};

MVX_TEST_MAIN_ON_SCREENS(TestDraggedPanes, nullptr)
#include "test_dragged_panes.moc"
