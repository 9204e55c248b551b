#pragma once

#include "shell/main_window.h"
#include "shell/price_box.h"
#include "tests/support/default_locale.h"
#include "tests/support/modal_script.h"
#include "tests/support/price_typing.h"
#include "tests/support/screens.h"
#include "tests/support/shown_window.h"
#include "tests/support/temp_home.h"

#include <QDialog>
#include <QLabel>

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QTest>

// A laptop screen as the window meets it: 1280 x 720 in the toolkit's pixels, whether a 1280 x 720
// panel at 100 % or a 1920 x 1080 one at 150 %.
namespace LaptopScreen {

inline const char *const kAt100 = R"({"screens":[{"name":"laptop","x":0,"y":0,"width":1280,"height":720,)"
                                  R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";
inline const char *const kAt150 = R"({"screens":[{"name":"laptop","x":0,"y":0,"width":1920,"height":1080,)"
                                  R"("logicalDpi":144,"logicalBaseDpi":96,"dpr":1}]})";

// The window under its title bar and the task bar of a 1366 x 768 laptop, or of a 1920 x 1080 one at
// 150 %.
inline const QSize kUsableWindow(1280, 650);
// What the window may ask at least, so that it fits 1280 x 720 with a title bar and a task bar.
inline const QSize kLeastWindow(1200, 640);

// Rows whose whole height lies inside the table's viewport at its current scroll position.
inline int wholeRowsInView(const QTableView *table)
{
    const int height = table->viewport()->height();
    int whole = 0;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        const int top = table->rowViewportPosition(row);
        if (!table->isRowHidden(row) && top >= 0 && top + table->rowHeight(row) <= height)
            ++whole;
    }
    return whole;
}

// The window with its title bar, as the platform frames it, lies on the screen's available area.
inline bool opensWithin(const QWidget &window)
{
    const QRect available = window.screen()->availableGeometry();
    return available.contains(window.frameGeometry());
}

inline QByteArray geometryBlobOf(const QRect &geometry)
{
    TempHome home;
    MainWindow window;
    window.setGeometry(geometry);
    return window.saveGeometry();
}

// A first start, in a fresh home, opens on the screen with its title bar, at least `leastWidth` wide.
inline void checkFirstStartOpensWithin(int leastWidth)
{
    TempHome home;
    LoopbackServices services;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY2(opensWithin(window), qPrintable(QDebug::toString(window.frameGeometry())));
    QVERIFY(window.width() >= leastWidth);
}

// A target the last price does not tell how to read, typed key by key into the alert dialog of the
// window in the row's theme and language under its system locale, then Enter: the dialog stays open with
// OK waiting, both readings named whole beside the box, and all of it on the screen.
inline void checkTargetReasonFits()
{
    QFETCH(QString, theme);
    QFETCH(QString, language);
    QFETCH(QString, locale);
    DefaultLocale system(locale);
    ShownWindow shown(theme, language);
    MainWindow &window = shown.window;
    window.addWatchlistRow(QStringLiteral("USDCUSDT"), window.classifySymbol(QStringLiteral("USDCUSDT")),
                           QStringLiteral("Binance"), QStringLiteral("pending"), false);
    window.updateQuoteRow(QStringLiteral("USDCUSDT"), 1.0037, 0.1, QStringLiteral("Binance"),
                          QStringLiteral("12 ms"), QStringLiteral("ok"));
    bool open = false, okOn = true, whole = false, onScreen = false;
    QString reason;
    NextWidget<QDialog> dialog([&](QDialog *d) {
        auto *box = d->findChild<PriceBox *>(QStringLiteral("alertTargetSpin"));
        if (box) {
            typeIntoBox(box, QStringLiteral("25,000"));
            QTest::keyClick(box, Qt::Key_Return);
            open = d->isVisible();
            okOn = okEnabled(d);
            reason = reasonBeside(box);
            QLabel *label = nullptr;
            for (QLabel *candidate : d->findChildren<QLabel *>(QStringLiteral("numberReason")))
                label = candidate->buddy() == box ? candidate : label;
            // Laid out once the label is shown: wait for it to take its width.
            whole = label && QTest::qWaitFor([label, d]() {
                        const QRect inDialog(label->mapTo(d, QPoint(0, 0)), label->size());
                        return label->width() >= label->sizeHint().width() && d->rect().contains(inDialog);
                    });
            const QScreen *screen = d->screen();
            onScreen = screen && screen->availableGeometry().contains(d->frameGeometry());
        }
        d->reject();
    });
    window.showCreateAlertDialog(QStringLiteral("USDCUSDT"));
    QVERIFY(dialog.seen);
    QVERIFY(open);
    QVERIFY(!okOn);
    QCOMPARE(reason, language == QLatin1String("pt_BR") ? QStringLiteral("25000 ou 25?")
                                                        : QStringLiteral("25000 or 25?"));
    QVERIFY(whole);
    QVERIFY(onScreen);
    QVERIFY(window.alerts.isEmpty());
}

} // namespace LaptopScreen
