#include "chart/chart_model.h"
#include "chart/price_chart.h"
#include "tests/shell/laptop_screen_checks.h"
#include "tests/streams/right_pane.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QScreen>

#include <QSplitter>
#include <QSplitterHandle>
#include <QTabWidget>
#include <QTableWidget>
#include <cmath>

using namespace LaptopScreen;

namespace {
void addThemesAndLanguages()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("language");
    for (const char *theme : {"coffee_dark", "mvx_light"})
        for (const char *language : {"en", "pt_BR"})
            QTest::addRow("%s %s", theme, language) << theme << language;
}

double luminance(const QColor &colour)
{
    const auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// As the accessibility guidelines weigh two colours: 1 for the same, 21 for black on white.
double contrast(const QColor &a, const QColor &b)
{
    const double lighter = qMax(luminance(a), luminance(b));
    const double darker = qMin(luminance(a), luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

QColor middleOf(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}
// The settings file of an earlier run that stored only the window's geometry.
void writeStoredGeometry(const TempHome &home, const QByteArray &blob)
{
    const QJsonObject settings{{"window_geometry", QString::fromLatin1(blob.toBase64())}};
    home.writeFile(QDir(home.path()).relativeFilePath(home.appConfigDir() + "/local.json"),
                   QJsonDocument(settings).toJson());
}

// The user loads a workspace snapshot that holds only a window geometry.
void loadWorkspaceGeometry(const TempHome &home, MainWindow &window, const QByteArray &blob)
{
    const QJsonObject snapshot{{"window_geometry", QString::fromLatin1(blob.toBase64())}};
    home.writeFile(QDir(home.path()).relativeFilePath(window.workspaceSnapshotWritePath()),
                   QJsonDocument(snapshot).toJson());
    window.loadWorkspaceSnapshot();
}
} // namespace

class TestLaptopScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A first start opens on the screen, title bar included, instead of 1320 x 820 past its edges.
    void firstStartOpensWithinTheScreen() { checkFirstStartOpensWithin(kUsableWindow.width() - 10); }

    void storedGeometryOpensWithinTheScreen_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::newRow("larger than the screen") << QRect(0, 0, 1600, 1000);
        QTest::newRow("off to the right and bottom") << QRect(900, 500, 1250, 660);
        QTest::newRow("on a monitor since unplugged") << QRect(2100, 200, 1240, 680);
    }

    // The stored file keeps its form; only where the window opens changes.
    void storedGeometryOpensWithinTheScreen()
    {
        QFETCH(QRect, stored);
        const QByteArray blob = geometryBlobOf(stored);
        TempHome home;
        LoopbackServices services;
        writeStoredGeometry(home, blob);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY2(opensWithin(window), qPrintable(QDebug::toString(window.frameGeometry())));
    }

    // A workspace saved on a larger monitor, loaded on the laptop.
    void workspaceGeometryOpensWithinTheScreen()
    {
        const QByteArray blob = geometryBlobOf(QRect(600, 300, 1500, 950));
        TempHome home;
        LoopbackServices services;
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        loadWorkspaceGeometry(home, window, blob);
        QTRY_VERIFY2(opensWithin(window), qPrintable(QDebug::toString(window.frameGeometry())));
    }

    void opensBesideTheTaskBar_data()
    {
        QTest::addColumn<QMargins>("panel"); // what task bars and panels take off each edge of the screen
        QTest::addColumn<QString>("start");
        const QList<QPair<const char *, QMargins>> panels = {
            {"task bar at the bottom", QMargins(0, 0, 0, 40)},
            {"panel on the top", QMargins(0, 32, 0, 0)},
            {"panel on the left", QMargins(56, 0, 0, 0)},
            {"panels on top and left", QMargins(48, 28, 0, 0)}};
        for (const auto &[name, panel] : panels)
            for (const char *start : {"first start", "stored geometry", "workspace"})
                QTest::addRow("%s, %s", name, start) << panel << start;
    }

    // The window opens on the part of the screen the task bar and the panels leave, title bar included,
    // whether it opens for the first time, from a stored geometry or from a loaded workspace.
    void opensBesideTheTaskBar()
    {
        QFETCH(QMargins, panel);
        QFETCH(QString, start);
        MainWindow::screenAreaProvider = [panel](const QScreen *screen) {
            return screen->geometry().marginsRemoved(panel);
        };
        const auto restore = qScopeGuard([]() { MainWindow::screenAreaProvider = nullptr; });
        // A window that filled the whole screen, title bar on its top edge, as a platform without panels
        // would have stored it.
        const QByteArray blob = geometryBlobOf(QRect(0, 30, 1280, 690));
        TempHome home;
        LoopbackServices services;
        if (start == QLatin1String("stored geometry"))
            writeStoredGeometry(home, blob);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (start == QLatin1String("workspace"))
            loadWorkspaceGeometry(home, window, blob);
        const QRect area = MainWindow::availableAreaOf(window.screen());
        QVERIFY(area != window.screen()->geometry());
        QTRY_VERIFY2(area.contains(window.frameGeometry()),
                     qPrintable(QDebug::toString(window.frameGeometry()) + QDebug::toString(area)));
    }

    void leastSizeFits_data() { addThemesAndLanguages(); }

    // Every panel still gets its least size in a window of 1200 x 640.
    void leastSizeFits()
    {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        ShownWindow shown(theme, language);
        MainWindow &window = shown.window;
        window.resize(kLeastWindow);
        shown.settle();
        QTRY_COMPARE(window.size(), kLeastWindow);
        shown.settle();
        QVERIFY2(window.minimumSize().width() <= kLeastWindow.width() &&
                     window.minimumSize().height() <= kLeastWindow.height(),
                 qPrintable(QDebug::toString(window.minimumSize())));
        QWidget *central = window.centralWidget();
        const QSize needed = central->layout()->minimumSize();
        QVERIFY2(needed.width() <= central->width() && needed.height() <= central->height(),
                 qPrintable(QDebug::toString(needed) + QDebug::toString(central->size())));
    }

    void rowsInViewAtLaptopSize_data() { addThemesAndLanguages(); }

    // The watchlist shows three whole rows, the book two whole levels a side, and the chart keeps its
    // least height.
    void rowsInViewAtLaptopSize()
    {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        ShownWindow shown(theme, language);
        MainWindow &window = shown.window;
        window.resize(kUsableWindow);
        shown.settle();
        QTRY_COMPARE(window.size(), kUsableWindow);
        QVERIFY(RightPane::showDepth(
            shown, QStringLiteral("BTCUSDT"),
            RightPane::depthFrame(QStringLiteral("BTCUSDT"), 104250.5, 104250.6, 0.1, 0.01234, 1.5)));
        window.quoteTable->scrollToTop();
        shown.settle();
        QVERIFY(window.quoteTable->rowCount() >= 3);
        QTRY_VERIFY2(wholeRowsInView(window.quoteTable) >= 3,
                     qPrintable(QDebug::toString(window.leftSplitter->sizes())));
        QTRY_VERIFY2(wholeRowsInView(window.askTable) >= 2 && wholeRowsInView(window.bidTable) >= 2,
                     qPrintable(QDebug::toString(window.askTable->viewport()->size()) +
                                QDebug::toString(window.bidTable->viewport()->size())));
        QVERIFY(window.priceChart->height() >= chartMinimumHeight());
    }

    void handlesSeenAndGrabbed_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("dark") << "coffee_dark";
        QTest::newRow("light") << "mvx_light";
    }

    // Each handle is wide enough to grab, stands out from the window's background, and lights up
    // under the pointer.
    void handlesSeenAndGrabbed()
    {
        QFETCH(QString, theme);
        ShownWindow shown(theme, QStringLiteral("en"));
        MainWindow &window = shown.window;
        // The root widget's margin shows the background the panes sit on.
        const QImage root = window.centralWidget()->grab().toImage();
        const QColor background = root.pixelColor(2, root.height() / 2);
        const QList<QPair<QSplitter *, int>> handles = {
            {window.workspaceSplitter, 1}, {window.leftSplitter, 1}, {window.leftSplitter, 2}};
        for (const auto &[splitter, index] : handles) {
            QSplitterHandle *handle = splitter->handle(index);
            const int thickness =
                splitter->orientation() == Qt::Horizontal ? handle->width() : handle->height();
            QVERIFY2(thickness >= 5, qPrintable(QString::number(thickness)));
            const QColor resting = middleOf(handle);
            QVERIFY2(contrast(resting, background) >= 3.0,
                     qPrintable(resting.name() + QLatin1Char(' ') + background.name()));
            QTest::mouseMove(handle, handle->rect().center());
            QTRY_VERIFY(handle->underMouse());
            QTRY_VERIFY2(contrast(middleOf(handle), resting) >= 1.5, qPrintable(middleOf(handle).name()));
            QTest::mouseMove(window.centralWidget(), QPoint(2, 2));
            QTRY_COMPARE(middleOf(handle), resting);
        }
    }

    void aTargetReadTwoWaysSaysWhyOnTheScreen_data() { addThemeLanguageLocaleRows(); }

    // The reason a target waits stands whole beside the box, and the dialog on the screen.
    void aTargetReadTwoWaysSaysWhyOnTheScreen() { checkTargetReasonFits(); }
};

MVX_TEST_MAIN_ON_SCREENS(TestLaptopScreen, LaptopScreen::kAt100)
#include "test_laptop_screen.moc"
