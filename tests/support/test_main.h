#pragma once

#include "app/app_identity.h"
#include "tests/support/temp_home.h"

#include <QApplication>
#include <QFile>
#include <QTest>

// A desktop monitor at 100 %, where the default window (1320 x 820) opens as it is. Qt's offscreen
// platform alone gives an 800 x 800 screen, on which the window would open shrunk to fit.
inline const char *const kDesktopScreen =
    R"({"screens":[{"name":"desktop","x":0,"y":0,"width":1920,"height":1080,)"
    R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";

// Gives the offscreen platform the screens of `screensJson` (Qt reads them from a file named in the
// platform's arguments when the application object is made); none leaves the platform's own default
// screen. Another platform, or screens chosen by hand in the platform's arguments, are left as they are.
inline void useOffscreenScreens(const TempHome &home, const char *screensJson)
{
    if (!screensJson || qgetenv("QT_QPA_PLATFORM") != "offscreen")
        return;
    const QString path = home.writeFile(QStringLiteral("offscreen-screens.json"), QByteArray(screensJson));
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
}

// Like QTEST_MAIN, but the whole process runs inside a private home with the program's identity and
// no MVX_* variables, before the application object exists, on the screens of `screensJson`. Each
// test may still make its own TempHome for a fresh directory.
#define MVX_TEST_MAIN_ON_SCREENS(TestClass, screensJson)                                                     \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        clearMurvexEnvironment();                                                                            \
        TempHome processHome;                                                                                \
        useOffscreenScreens(processHome, screensJson);                                                       \
        QApplication app(argc, argv);                                                                        \
        applyApplicationIdentity(app);                                                                       \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        TestClass tc;                                                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }

#define MVX_TEST_MAIN(TestClass) MVX_TEST_MAIN_ON_SCREENS(TestClass, kDesktopScreen)
