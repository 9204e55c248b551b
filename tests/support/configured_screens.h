#pragma once

#include "tests/support/test_main.h"

#include <QByteArray>

// Like MVX_TEST_MAIN, on the offscreen screens that `screensJson` describes (the offscreen platform's
// configuration: {"screens":[{"name", "x", "y", "width", "height", "logicalDpi", "dpr"}, ...]}), so a
// test can put a window on a screen of the density it needs whatever the machine has. The platform reads
// them when the application object is made, so the file is written before it.
#define MVX_TEST_MAIN_ON_SCREENS(TestClass, screensJson)                                                     \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        clearMurvexEnvironment();                                                                            \
        TempHome processHome;                                                                                \
        const QString screens = processHome.writeFile(QStringLiteral("screens.json"), screensJson);          \
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.toLocal8Bit());                         \
        QApplication app(argc, argv);                                                                        \
        applyApplicationIdentity(app);                                                                       \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        TestClass tc;                                                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
