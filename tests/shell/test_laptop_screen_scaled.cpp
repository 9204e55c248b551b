#include "tests/shell/laptop_screen_checks.h"
#include "tests/support/test_main.h"

using namespace LaptopScreen;

// A 1920 x 1080 laptop at 150 %: the toolkit's pixels make a 1280 x 720 screen of it.
class TestLaptopScreenScaled : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theScreenIsScaled()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1280, 720));
        QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.5);
    }

    void firstStartOpensWithinTheScreen() { checkFirstStartOpensWithin(0); }

    void leastSizeFits()
    {
        ShownWindow shown(QStringLiteral("coffee_dark"), QStringLiteral("pt_BR"));
        MainWindow &window = shown.window;
        window.resize(kLeastWindow);
        shown.settle();
        QTRY_COMPARE(window.size(), kLeastWindow);
    }

    void aTargetReadTwoWaysSaysWhyOnTheScreen_data() { addThemeLanguageLocaleRows(); }

    // The reason a target waits stands whole beside the box, and the dialog on the screen.
    void aTargetReadTwoWaysSaysWhyOnTheScreen() { checkTargetReasonFits(); }
};

MVX_TEST_MAIN_ON_SCREENS(TestLaptopScreenScaled, LaptopScreen::kAt150)
#include "test_laptop_screen_scaled.moc"
