#include "tests/shell/key_window.h"
#include "tests/shell/laptop_screen_checks.h"
#include "tests/support/default_locale.h"
#include "tests/support/test_main.h"

using namespace KeyDriving;

// What the keys do on a 1920 x 1080 laptop at 150 %, in both themes, both languages and both system
// locales: a user living in the window meets every one of these.
class TestKeyboardOnLaptop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theKeysDoWhatTheySay_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("locale");
        for (const char *theme : {"coffee_dark", "mvx_light"})
            for (const char *language : {"en", "pt_BR"})
                for (const char *locale : {"C", "pt_BR"})
                    QTest::addRow("%s %s, %s locale", theme, language, locale) << theme << language << locale;
    }
    void theKeysDoWhatTheySay()
    {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        QFETCH(QString, locale);
        const DefaultLocale system(locale);
        KeyWindow f;
        MainWindow &w = f.window;
        QVERIFY(LaptopScreen::opensWithin(w));
        f.settle();
        w.setTheme(theme);
        w.setLanguage(language);
        const QStringList three = {QStringLiteral("AAPL"), QStringLiteral("MSFT"), QStringLiteral("NVDA")};

        for (const auto &[name, table] : rowTables()) {
            f.ownRows(three);
            checkEnterActsOnTheRow(f, table, Qt::Key_Return, Qt::NoModifier);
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
        checkTakenSuggestionLeavesTheBoxEmpty(f, Qt::Key_Enter, Qt::KeypadModifier);
    }
};

MVX_TEST_MAIN_ON_SCREENS(TestKeyboardOnLaptop, LaptopScreen::kAt150)
#include "test_keyboard_on_laptop.moc"
