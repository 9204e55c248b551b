// The user is typing in the window when an alert hits: its box comes up in front, where it is seen,
// and the keys typed meanwhile go on where they were going, so that no Space or Enter meant for the
// symbol box dismisses a box unread. A box the user turns to takes the keys as any window does.

#include "alerts/alert_box_place.h"
#include "tests/providers/quote_road_fixture.h"
#include "tests/shell/key_window.h"
#include "tests/support/test_main.h"
#include "tests/support/x_desktop.h"

#include <QColorDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace {
const qint64 kT = 1700000000000;
const QString kAlerted = QStringLiteral("BBDC4.SA");

QString hitTitle(const QString &language)
{
    return language == QLatin1String("pt_BR") ? QString::fromUtf8("Alerta de preço - %1").arg(kAlerted)
                                              : QStringLiteral("Price Alert - %1").arg(kAlerted);
}

QString gatheredText(const QString &language, int hits)
{
    return language == QLatin1String("pt_BR")
               ? QString::fromUtf8("Mais %1 alerta(s) disparado(s).\n\nTodos os disparos estão na aba "
                                   "Histórico.")
                     .arg(hits)
               : QStringLiteral("%1 more alert(s) triggered.\n\nEvery hit is listed in the History tab.")
                     .arg(hits);
}

// The real window, shown and active, whose quotes come from a loopback Yahoo at the price the test
// sets, with the user's hand in its symbol box.
struct TypingUser
{
    KeyDriving::KeyWindow f;
    MainWindow &window = f.window;
    double price = 1.0;
    qint64 now = kT;
    int beeps = 0;
    // The alert boxes the platform gave the keyboard to, by title, in order, while `watching`.
    QStringList boxesFocused;
    bool watching = false;

    explicit TypingUser(const QString &language)
    {
        window.setLanguage(language);
        window.alertClock = [this]() { return now; };
        window.alertBeep = [this]() { ++beeps; };
        f.ownRows({kAlerted});
        f.services.server().setHandler([this](const RecordedRequest &request) {
            if (request.path.startsWith(QLatin1String("/v8/finance/chart/")))
                return FakeReply::json(RoadReply::yahoo(price));
            return FakeReply::text("not found", 404);
        });
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &window, [this](QWindow *to) {
            if (!watching || !to)
                return;
            for (QMessageBox *box : window.findChildren<QMessageBox *>())
                if (box->windowHandle() == to)
                    boxesFocused << box->windowTitle();
        });
    }

    void arm(double target, bool repeating = false)
    {
        PriceAlert alert;
        alert.symbol = kAlerted;
        alert.target = target;
        alert.above = true;
        alert.repeating = repeating;
        window.alerts.append(alert);
    }

    // The user clicks into the symbol box.
    bool clickIntoSymbolBox()
    {
        QTest::mouseClick(window.symbolInput, Qt::LeftButton);
        return QTest::qWaitFor([this]() { return QApplication::focusWidget() == window.symbolInput; });
    }

    // Keys as the desktop delivers them: to whatever holds the keyboard, a suggestion list included.
    static void type(const QString &text) { QTest::keyClicks(static_cast<QWidget *>(nullptr), text); }
    static void press(Qt::Key key) { QTest::keyClick(static_cast<QWidget *>(nullptr), key); }

    // A poll of the alerted symbol answers `last`; waits for its hit to be in the history.
    bool quoteArrives(double last)
    {
        price = last;
        const qsizetype hits = window.alertHistory.size();
        window.refreshSymbolQuote(kAlerted);
        return QTest::qWaitFor([this, hits]() { return window.alertHistory.size() > hits; });
    }

    QList<QMessageBox *> openBoxes() const
    {
        QList<QMessageBox *> open;
        for (QMessageBox *box : window.findChildren<QMessageBox *>())
            if (box->isVisible())
                open << box;
        return open;
    }

    QMessageBox *gatherBox() const
    {
        auto *box = window.findChild<QMessageBox *>(QStringLiteral("alertGatherBox"));
        return box && box->isVisible() ? box : nullptr;
    }

    // The boxes are on screen, where the platform has had its say on who holds the keys.
    bool boxesShown() const
    {
        const QList<QMessageBox *> open = openBoxes();
        return !open.isEmpty() && std::all_of(open.cbegin(), open.cend(), [](QMessageBox *box) {
            return QTest::qWaitForWindowExposed(box);
        });
    }

    // The user still holds the keyboard where it was: the window active, the symbol box focused, and
    // the platform's keyboard with the window (or the box's suggestion list), not with an alert box.
    bool keysStayInTheSymbolBox() const
    {
        const QList<QMessageBox *> open = openBoxes();
        const bool boxHasKeys = std::any_of(open.cbegin(), open.cend(), [](QMessageBox *box) {
            return box->windowHandle() && box->windowHandle() == QGuiApplication::focusWindow();
        });
        return QApplication::activeWindow() == &window && QApplication::focusWidget() == window.symbolInput &&
               !boxHasKeys;
    }

    // Who holds the keys, for a failure's message.
    static QString keyHolders()
    {
        const auto name = [](const QObject *object) {
            return object ? QString::fromLatin1(object->metaObject()->className()) + QLatin1Char('/') +
                                object->objectName()
                          : QStringLiteral("none");
        };
        return QStringLiteral("active %1, focus window %2 (%3), focus %4, popup %5")
            .arg(name(QApplication::activeWindow()), name(QGuiApplication::focusWindow()),
                 QGuiApplication::focusWindow() ? QGuiApplication::focusWindow()->title() : QString(),
                 name(QApplication::focusWidget()), name(QApplication::activePopupWidget()));
    }

    bool symbolListed(const QString &symbol) const { return window.findSymbolRow(symbol) >= 0; }

    // The hit boxes standing open, in the order they opened, the counting box not among them.
    QList<QMessageBox *> hitBoxes() const
    {
        QList<QMessageBox *> open = openBoxes();
        open.removeAll(gatherBox());
        return open;
    }

    // The screen's room the window's boxes stand in.
    QRect screenArea() const { return window.screen()->availableGeometry(); }

    // The frame stands where the window asks: the window manager has placed it, where there is one.
    bool standsAt(QWidget *target, const QRect &frame)
    {
        target->setGeometry(frame.marginsRemoved(frameMargins(&window)));
        return QTest::qWaitFor([&]() { return target->frameGeometry() == frame; });
    }

    static QMargins frameMargins(const QWidget *top)
    {
        const QRect frame = top->frameGeometry();
        const QRect inner = top->geometry();
        return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                        frame.bottom() - inner.bottom());
    }
};

QString besideTheDialog(TypingUser &u, QDialog *dialog, QMessageBox *earlier, const QString &boxName);

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The top rows of a box's frame, where its title bar stands.
QRect titleBarOf(const QWidget *box)
{
    const QRect frame = box->frameGeometry();
    return QRect(frame.topLeft(), QSize(frame.width(), std::min(kAlertBoxStep, frame.height())));
}

// Why `boxes` (in the order they opened, each in front of those before) fail to stand apart: a box over
// an earlier one's title bar, or out of `area`; empty when none does.
QString boxesThatHideATitle(const QList<QMessageBox *> &boxes, const QRect &area)
{
    for (int later = 0; later < boxes.size(); ++later) {
        const QRect frame = boxes.at(later)->frameGeometry();
        if (!area.contains(frame))
            return QStringLiteral("%1 stands off the screen's room").arg(later);
        for (int earlier = 0; earlier < later; ++earlier) {
            if (frame.intersects(titleBarOf(boxes.at(earlier))))
                return QStringLiteral("%1 stands over the title bar of %2").arg(later).arg(earlier);
        }
    }
    return QString();
}

// A click as the user's hand gives it: through the desktop where there is one, else through the
// window's platform events, where Qt's blocking of windows behind a modal dialog holds as it does for a
// click on screen (a click sent to the widget itself would pass it by).
void clickAsUser(QWidget *target, QPoint at = QPoint(-1, -1))
{
    const QPoint spot = at.x() < 0 ? target->rect().center() : at;
    if (onXDesktop()) {
        // Where the hand aims, once it is there to be seen: a window closed just before may still be
        // taken down by the window manager.
        const QPoint global = target->mapToGlobal(spot);
        if (!QTest::qWaitFor([&]() { return uppermostAt(target->window(), global); }))
            qWarning("the click's target is not in front where it is clicked");
        clickOnDesktop(global);
        return;
    }
    QWidget *top = target->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, target->mapTo(top, spot));
}

// A box the user moved to about `to` (its frame's top-left corner), as the window system reports a drag
// of its title bar. A window manager may snap a window moved near an edge onto it, so the box ends
// within a snap of `to`: true once it stands there.
bool movedByUser(QWidget *box, QPoint to)
{
    if (onXDesktop() && !QTest::qWaitFor([&]() { return box->frameGeometry() != box->geometry(); }))
        qWarning("the window manager never framed the box");
    box->move(to);
    const int snap = 24;
    return QTest::qWaitFor([&]() { return (box->frameGeometry().topLeft() - to).manhattanLength() <= snap; });
}

// The user types a price in the dialog's price box (`boxName`, or its only one) when a burst hits, reads
// and closes every box with a click while the dialog stays, and goes on typing. The first thing that goes
// wrong, or nothing.
QString besideTheDialog(TypingUser &u, QDialog *dialog, QMessageBox *earlier, const QString &boxName)
{
    if (!QTest::qWaitForWindowActive(dialog))
        return QStringLiteral("the dialog never became active");
    auto *target = dialog->findChild<PriceBox *>(boxName);
    if (!target)
        return QStringLiteral("the dialog has no target box");
    clickAsUser(target, QPoint(8, target->height() / 2));
    if (!QTest::qWaitFor([&]() { return target->hasFocus(); }))
        return QStringLiteral("the target box never took the keys: ") + TypingUser::keyHolders();
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_A, Qt::ControlModifier);
    TypingUser::type(QStringLiteral("12"));

    if (!u.quoteArrives(20.0))
        return QStringLiteral("the burst never hit");
    QMessageBox *gathered = u.gatherBox();
    const QList<QMessageBox *> hits = u.hitBoxes();
    if (!gathered || hits.size() != kAlertBoxLimit || hits.first() != earlier)
        return QStringLiteral("not the earlier box, two more and the counting box");
    if (!u.boxesShown())
        return QStringLiteral("the boxes never came on screen");
    const QList<QMessageBox *> opened{hits.at(1), hits.at(2), gathered};
    for (QMessageBox *box : opened) {
        if (box->frameGeometry().intersects(dialog->frameGeometry()))
            return QStringLiteral("%1 stands over the dialog").arg(box->windowTitle());
    }
    const QString apart = boxesThatHideATitle(hits + QList<QMessageBox *>{gathered}, u.screenArea());
    if (!apart.isEmpty())
        return apart;
    if (!QTest::qWaitFor([&]() { return QApplication::activeWindow() == dialog && target->hasFocus(); }))
        return QStringLiteral("the keys left the dialog: ") + TypingUser::keyHolders();
    TypingUser::type(QStringLiteral("34"));

    // The front box first, down to the one the user had moved aside before opening the dialog.
    for (QMessageBox *box : {gathered, hits.at(2), hits.at(1), earlier}) {
        const QPointer<QMessageBox> open = box;
        const QString title = box->windowTitle();
        clickAsUser(box->button(QMessageBox::Ok));
        if (!QTest::qWaitFor([&]() { return !open || !open->isVisible(); }))
            return QStringLiteral("%1 stayed open at a click on its OK: ").arg(title) + TypingUser::keyHolders();
        if (!dialog->isVisible())
            return QStringLiteral("the dialog closed with %1").arg(title);
    }
    if (!QTest::qWaitFor([&]() { return QApplication::activeWindow() == dialog && target->hasFocus(); }))
        return QStringLiteral("the keys did not come back to the dialog: ") + TypingUser::keyHolders();
    TypingUser::type(QStringLiteral("5"));
    TypingUser::press(Qt::Key_Return);
    if (!QTest::qWaitFor([&]() { return !dialog->isVisible(); }))
        return QStringLiteral("Enter did not close the dialog");
    return QString();
}
} // namespace

class TestAlertBoxKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void languages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("pt_BR") << "pt_BR";
    }

    // A hit while the user types a symbol: the rest of the letters, a Space and Enter still go to the
    // symbol box, the whole symbol is added, and the box stays open until the user turns to it.
    void aHitLeavesTheKeysWithTheSymbolBox_data() { languages_data(); }
    void aHitLeavesTheKeysWithTheSymbolBox()
    {
        QFETCH(QString, language);
        TypingUser u(language);
        u.arm(10.0);
        QVERIFY(u.clickIntoSymbolBox());
        u.type(QStringLiteral("PET"));

        QVERIFY(u.quoteArrives(12.5));
        QCOMPARE(u.openBoxes().size(), 1);
        QMessageBox *box = u.openBoxes().first();
        QCOMPARE(box->windowTitle(), hitTitle(language));
        QVERIFY(u.boxesShown());
        QTRY_VERIFY2(u.keysStayInTheSymbolBox(), qPrintable(u.keyHolders()));
        QVERIFY(!box->button(QMessageBox::Ok)->hasFocus());
        QCOMPARE(u.beeps, 1);

        u.type(QStringLiteral("R4 "));
        QCOMPARE(u.window.symbolInput->text(), QStringLiteral("PETR4 "));
        u.press(Qt::Key_Return);
        QVERIFY(u.symbolListed(u.window.normalizeSymbol(QStringLiteral("PETR4"))));
        QVERIFY(!u.symbolListed(u.window.normalizeSymbol(QStringLiteral("PET"))));
        QCOMPARE(u.window.symbolInput->text(), QString());
        QVERIFY(box->isVisible());
        QVERIFY2(u.keysStayInTheSymbolBox(), qPrintable(u.keyHolders()));

        // Turned to (a click, or the desktop's keys for windows), the box takes the keys and Enter
        // dismisses it.
        const QPointer<QMessageBox> read = box;
        box->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(box));
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(box));
        u.press(Qt::Key_Return);
        QVERIFY(!read || !read->isVisible());
        QCOMPARE(u.window.alertHistory.size(), 1);
    }

    // A burst while the user types: the first boxes and the counting box come up without the keys, the
    // counting box counts on at each hit without taking them either, and every box is seen beside the
    // others instead of under one.
    void aBurstLeavesTheKeysWithTheSymbolBox_data() { languages_data(); }
    void aBurstLeavesTheKeysWithTheSymbolBox()
    {
        QFETCH(QString, language);
        TypingUser u(language);
        for (int i = 0; i < 6; ++i)
            u.arm(10.0 + i);
        QVERIFY(u.clickIntoSymbolBox());
        u.type(QStringLiteral("VA"));

        QVERIFY(u.quoteArrives(20.0));
        QCOMPARE(u.openBoxes().size(), kAlertBoxLimit + 1);
        QMessageBox *gathered = u.gatherBox();
        QVERIFY(gathered);
        QCOMPARE(gathered->text(), gatheredText(language, 3));
        QVERIFY(u.boxesShown());
        QTRY_VERIFY2(u.keysStayInTheSymbolBox(), qPrintable(u.keyHolders()));
        QCOMPARE(u.beeps, 1);

        const QRect area = u.window.screen()->availableGeometry();
        const QList<QMessageBox *> open = u.openBoxes();
        for (int i = 0; i < open.size(); ++i) {
            const QRect frame = open.at(i)->frameGeometry();
            QVERIFY2(area.contains(frame.topLeft()), qPrintable(open.at(i)->windowTitle()));
            for (int j = i + 1; j < open.size(); ++j) {
                const QPoint apart = frame.topLeft() - open.at(j)->frameGeometry().topLeft();
                QVERIFY2(std::abs(apart.x()) >= kAlertBoxStep || std::abs(apart.y()) >= kAlertBoxStep,
                         qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
            }
        }

        // Each later hit counts on in the box while the user goes on typing between them.
        u.watching = true;
        const QStringList between{QStringLiteral("L"), QStringLiteral("E"), QStringLiteral("3")};
        for (int hit = 0; hit < between.size(); ++hit) {
            u.arm(16.0 + hit);
            QVERIFY(u.quoteArrives(20.0 + hit));
            QCOMPARE(u.gatherBox(), gathered);
            QCOMPARE(gathered->text(), gatheredText(language, 4 + hit));
            QVERIFY2(u.keysStayInTheSymbolBox(), qPrintable(u.keyHolders()));
            u.type(between.at(hit));
        }
        QCOMPARE(u.openBoxes().size(), kAlertBoxLimit + 1);
        QCOMPARE(u.beeps, 1);
        QCOMPARE(u.boxesFocused, QStringList());
        u.press(Qt::Key_Return);
        QVERIFY(u.symbolListed(u.window.normalizeSymbol(QStringLiteral("VALE3"))));
        QCOMPARE(u.openBoxes().size(), kAlertBoxLimit + 1);
        QVERIFY2(u.keysStayInTheSymbolBox(), qPrintable(u.keyHolders()));
        QCOMPARE(u.boxesFocused, QStringList());
    }

    // A burst while the user types a price in a dialog (Create alert, the chart's horizontal line): the
    // new boxes stand beside the dialog, not over it, each clear of the others' title bars; the keys stay
    // in the dialog; every box, one opened before the dialog among them, closes at a click on its OK while
    // the dialog stays open; and the price typed around them all is the one taken.
    void aBurstBesideADialogHidesNoneOfIt_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("chartLine");
        for (const char *language : {"en", "pt_BR"}) {
            QTest::addRow("%s, Create alert", language) << language << false;
            QTest::addRow("%s, the chart's horizontal line", language) << language << true;
        }
    }
    void aBurstBesideADialogHidesNoneOfIt()
    {
        QFETCH(QString, language);
        QFETCH(bool, chartLine);
        TypingUser u(language);
        u.arm(10.0);
        QVERIFY(u.quoteArrives(11.0));
        QMessageBox *earlier = u.openBoxes().value(0);
        QVERIFY(earlier);
        QVERIFY(QTest::qWaitForWindowExposed(earlier));
        QVERIFY(movedByUser(earlier, u.screenArea().topLeft() + QPoint(40, 40)));
        for (int i = 0; i < 5; ++i)
            u.arm(12.0 + i);
        u.f.activate();

        QString failure = QStringLiteral("the dialog never opened");
        bool done = false;
        // The line's colour is asked next, once the price is taken.
        std::optional<NextWidget<QColorDialog>> colour;
        NextWidget<QDialog> during([&](QDialog *dialog) {
            failure = besideTheDialog(u, dialog, earlier, chartLine ? QString() : QStringLiteral("alertTargetSpin"));
            if (dialog->isVisible())
                dialog->reject();
            else if (chartLine)
                colour.emplace([](QColorDialog *pick) { pick->accept(); });
            done = true;
        });
        const qsizetype armed = u.window.alerts.size();
        if (chartLine) {
            CandleList candles;
            for (int i = 0; i < 30; ++i)
                candles << Candle{1700000000 + i * 3600, 10.0 + i % 3, 12.0 + i % 3, 9.0, 11.0 + i % 3, 100.0};
            PriceChart *chart = u.window.priceChart;
            chart->setSeries(kAlerted, candles, 1, QStringLiteral("1h"));
            chart->setChartTool(PriceChart::HorizontalLine);
            QVERIFY(chart->isVisible());
            clickAsUser(chart);
        } else {
            u.window.showCreateAlertDialog(kAlerted);
        }
        QVERIFY(QTest::qWaitFor([&]() { return done; }));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        if (chartLine) {
            QTRY_COMPARE(u.window.priceChart->drawingList().size(), 1);
            QCOMPARE(u.window.priceChart->drawingList().first().price1, 12345.0);
        } else {
            QCOMPARE(u.window.alerts.size(), armed + 1);
            QCOMPARE(u.window.alerts.last().target, 12345.0);
        }
        QCOMPARE(u.openBoxes().size(), 0);
    }

    // The window stands partly off the screen, as the user left it, when a burst hits: every box stands
    // on the screen, over none of the other boxes' title bars, and over the window's part there when that
    // part holds it; a part too small for them has the first box over it and the others near it, none
    // across the screen.
    void aBurstAtTheScreensEdgeStandsOverTheWindow_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("onScreen");
        for (const char *language : {"en", "pt_BR"}) {
            QTest::addRow("%s, past the right edge", language) << language << QSize(580, 0);
            QTest::addRow("%s, its corner alone", language) << language << QSize(150, 120);
        }
    }
    void aBurstAtTheScreensEdgeStandsOverTheWindow()
    {
        QFETCH(QString, language);
        QFETCH(QSize, onScreen);
        TypingUser u(language);
        const QRect area = u.screenArea();
        const int height = std::min(690, area.height() - 20);
        const QRect frame(area.right() + 1 - onScreen.width(),
                          onScreen.height() > 0 ? area.bottom() + 1 - onScreen.height() : area.top() + 10, 1000,
                          height);
        QVERIFY(u.standsAt(&u.window, frame));
        u.f.activate();
        for (int i = 0; i < 6; ++i)
            u.arm(10.0 + i);
        QVERIFY(u.clickIntoSymbolBox());
        u.type(QStringLiteral("VA"));

        QVERIFY(u.quoteArrives(20.0));
        QMessageBox *gathered = u.gatherBox();
        QVERIFY(gathered);
        const QList<QMessageBox *> boxes = u.hitBoxes() + QList<QMessageBox *>{gathered};
        QCOMPARE(boxes.size(), kAlertBoxLimit + 1);
        QVERIFY(u.boxesShown());
        const QString apart = boxesThatHideATitle(boxes, area);
        QVERIFY2(apart.isEmpty(), qPrintable(apart));
        const QRect part = frame & area;
        for (QMessageBox *box : boxes) {
            const QRect at = box->frameGeometry();
            const bool partHoldsIt = at.width() <= part.width() && at.height() <= part.height();
            // The boxes past the first stand beside it, each within a box and a step of the one before.
            const int index = int(boxes.indexOf(box));
            const QSize reach = (at.size() + QSize(kAlertBoxStep, kAlertBoxStep)) * index;
            const QRect beside = part.adjusted(-reach.width(), -reach.height(), reach.width(), reach.height());
            const bool near = partHoldsIt ? part.contains(at) : beside.intersects(at);
            QVERIFY2(near, qPrintable(QStringLiteral("%1 of %2 at %3 beside the window's part %4")
                                          .arg(boxes.indexOf(box))
                                          .arg(boxes.size())
                                          .arg(rectText(at), rectText(part))));
        }
        QTRY_VERIFY2(u.keysStayInTheSymbolBox(), qPrintable(u.keyHolders()));
    }

    // A box already open comes to the front at its next hit, behind whatever the user clicked since: the
    // counting box at a burst's later hit, a repeating rule's box at its rule's. Only the desktop stacks
    // windows, so this is checked on a display with a window manager.
    void aBoxComesToTheFrontAtItsHit_data()
    {
        QTest::addColumn<bool>("repeating");
        QTest::newRow("the counting box") << false;
        QTest::newRow("a repeating rule's box") << true;
    }
    void aBoxComesToTheFrontAtItsHit()
    {
        QFETCH(bool, repeating);
        if (!onXDesktop())
            QSKIP("stacking is the desktop's: run on a display (test_alert_box_keys_on_display)");
        TypingUser u(QStringLiteral("en"));
        const int rules = repeating ? 2 : kAlertBoxLimit + 3;
        for (int i = 0; i < rules; ++i)
            u.arm(10.0 + i, repeating);
        QVERIFY(u.quoteArrives(20.0));
        QVERIFY(u.boxesShown());
        const QList<QMessageBox *> hits = u.hitBoxes();
        QMessageBox *hidden = repeating ? hits.at(1) : u.gatherBox();
        QVERIFY(hidden);
        QTRY_VERIFY(standsInFront(hidden, hits.first()));

        // The user turns to the first box to read it, which brings it in front of the later ones.
        QMessageBox *read = hits.first();
        clickAsUser(read, QPoint(8, 8));
        QTRY_VERIFY(standsInFront(read, hidden));
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(read));

        u.now += kAlertBurstQuietMs / 2 + (repeating ? kAlertBurstQuietMs : 0);
        if (!repeating)
            u.arm(30.0);
        QVERIFY(u.quoteArrives(40.0));
        QTRY_VERIFY2(standsInFront(hidden, read), qPrintable(hidden->windowTitle()));
        // In front, and still not holding the keys: the box the user reads keeps them.
        QCOMPARE(QApplication::activeWindow(), static_cast<QWidget *>(read));
    }

    // A box the user moved stays where the user left it through the hits it shows next.
    void anOpenBoxStaysWhereTheUserLeftIt_data()
    {
        QTest::addColumn<bool>("repeating");
        QTest::newRow("the counting box") << false;
        QTest::newRow("a repeating rule's box") << true;
    }
    void anOpenBoxStaysWhereTheUserLeftIt()
    {
        QFETCH(bool, repeating);
        TypingUser u(QStringLiteral("en"));
        const int rules = repeating ? 1 : kAlertBoxLimit + 1;
        for (int i = 0; i < rules; ++i)
            u.arm(10.0 + i, repeating);
        QVERIFY(u.quoteArrives(20.0));
        QVERIFY(u.boxesShown());
        QMessageBox *moved = repeating ? u.hitBoxes().first() : u.gatherBox();
        QVERIFY(moved);
        const QRect area = u.screenArea();
        const QPoint asked(area.left() + 40, area.bottom() - moved->frameGeometry().height() - 40);
        QVERIFY((moved->frameGeometry().topLeft() - asked).manhattanLength() > 100);
        QVERIFY(movedByUser(moved, asked));
        const QPoint to = moved->frameGeometry().topLeft();
        const QString before = moved->text();

        for (int hit = 0; hit < 2; ++hit) {
            u.now += kAlertBurstQuietMs / 2 + (repeating ? kAlertBurstQuietMs : 0);
            if (!repeating)
                u.arm(30.0 + hit);
            QVERIFY(u.quoteArrives(40.0 + hit));
            QVERIFY(moved->isVisible());
            QCOMPARE(moved->frameGeometry().topLeft(), to);
        }
        if (!repeating)
            QVERIFY(moved->text() != before);
    }
};

MVX_TEST_MAIN(TestAlertBoxKeys)
#include "test_alert_box_keys.moc"
