/*
 * Runs the window's keyboard paths on four simulated laptop screens. theScreensAreTheLaptops
 * confirms those screens exist with the expected sizes and ratios. theKeysDoWhatTheySay builds a
 * KeyWindow on one screen per data row, sets theme and language under a chosen system locale, and
 * walks a fixed order of checks: Enter on each row table, Shift+F10 on the chart, opening the
 * chart from two lists, then keypad Enter on a suggestion. After each check the test stops at the
 * first failure and logs the step where it happened.
 */
#include "tests/shell/key_window.h"
#include "tests/shell/laptop_screen_checks.h"
#include "tests/support/screens.h"
#include "tests/support/default_locale.h"
#include "tests/support/test_main.h"

using namespace KeyDriving;

namespace {
// The laptops a user meets the window on, side by side: 1920 x 1080 at 150 % (1280 x 720 to the
// toolkit), 1280 x 720, and 1366 x 768 with and without the 40 pixels of a task bar.
const char *const kLaptops = R"({"screens":[
    {"name":"1920x1080 at 150%","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":144,"logicalBaseDpi":96,"dpr":1},
    {"name":"1280x720","x":1920,"y":0,"width":1280,"height":720,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1},
    {"name":"1366x768","x":3200,"y":0,"width":1366,"height":768,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1},
    {"name":"1366x728","x":4566,"y":0,"width":1366,"height":728,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";

} // namespace

// What the keys do on each laptop, in both themes, both languages and both system locales: a user
// living in the window meets every one of these.
class TestKeyboardOnLaptop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theScreensAreTheLaptops()
    {
        QList<std::pair<QSize, qreal>> seen;
        for (const char *name : {"1920x1080 at 150%", "1280x720", "1366x768", "1366x728"}) {
            const QScreen *screen = screenNamed(QString::fromLatin1(name));
            QVERIFY2(screen, name);
            seen.append({screen->geometry().size(), screen->devicePixelRatio()});
        }
        // Sizes are the ones Qt reports after scaling: the first screen is 1920 x 1080 pixels, and
        // 1920 / 1.5 = 1280 and 1080 / 1.5 = 720, so it must read 1280 x 720 at ratio 1.5.
        const QList<std::pair<QSize, qreal>> laptops = {{QSize(1280, 720), 1.5},
                                                        {QSize(1280, 720), 1.0},
                                                        {QSize(1366, 768), 1.0},
                                                        {QSize(1366, 728), 1.0}};
        QCOMPARE(seen, laptops);
    }

    void theKeysDoWhatTheySay_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("locale");
        // Every combination becomes a row: 4 screens x 2 themes x 2 languages x 2 locales = 32
        // rows, each named after its four values.
        for (const char *screen : {"1920x1080 at 150%", "1280x720", "1366x768", "1366x728"})
            for (const char *theme : {"coffee_dark", "mvx_light"})
                for (const char *language : {"en", "pt_BR"})
                    for (const char *locale : {"C", "pt_BR"})
                        QTest::addRow("%s, %s %s, %s locale", screen, theme, language, locale)
                            << screen << theme << language << locale;
    }
    void theKeysDoWhatTheySay()
    {
        QFETCH(QString, screen);
        QFETCH(QString, theme);
        QFETCH(QString, language);
        QFETCH(QString, locale);
        // Held until the function ends, so every check below runs under this system locale.
        const DefaultLocale system(locale);
        QScreen *laptop = screenNamed(screen);
        QVERIFY(laptop);
        KeyWindow f(laptop);
        MainWindow &w = f.window;
        // The window must land on the requested screen and fit it before any key is sent.
        QCOMPARE(w.screen(), laptop);
        QVERIFY(LaptopScreen::opensWithin(w));
        f.settle();
        w.setTheme(theme);
        w.setLanguage(language);
        const QStringList three = {QStringLiteral("AAPL"), QStringLiteral("MSFT"), QStringLiteral("NVDA")};

        for (const auto &[name, table] : rowTables()) {
            f.ownRows(three);
            checkEnterActsOnTheRow(f, table, Qt::Key_Return, Qt::NoModifier);
            // A failed check inside a helper returns only from that helper, so the failure flag is
            // read here to stop and log which table failed.
            if (QTest::currentTestFailed())
                return qInfo("on Enter on the %s table", name);
        }
        checkChartMenuFromKeyboard(f, Qt::Key_F10, Qt::ShiftModifier);
        if (QTest::currentTestFailed())
            return qInfo("on Shift+F10 on the chart");
        for (const char *from : {"gainers", "screener"}) {
            f.ownRows(three);
            checkOpenChartShowsTheTerminalPage(f, QString::fromLatin1(from));
            if (QTest::currentTestFailed())
                return qInfo("on opening the chart from the %s", from);
        }
        f.ownRows({QStringLiteral("AAPL")});
        // Key_Enter with KeypadModifier is the keypad's Enter, a separate key from the Return used
        // on the tables.
        checkTakenSuggestionLeavesTheBoxEmpty(f, Qt::Key_Enter, Qt::KeypadModifier);
    }
};

MVX_TEST_MAIN_ON_SCREENS(TestKeyboardOnLaptop, kLaptops)
#include "test_keyboard_on_laptop.moc"
