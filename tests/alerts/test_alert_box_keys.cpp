// The user is typing in the window when an alert hits: its box comes up in front, where it is seen,
// and the keys typed meanwhile go on where they were going, so that no Space or Enter meant for the
// symbol box dismisses a box unread. A box the user turns to takes the keys as any window does.

#include "alerts/alert_box_place.h"
#include "tests/providers/quote_road_fixture.h"
#include "tests/shell/key_window.h"
#include "tests/support/test_main.h"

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
    int beeps = 0;
    // The alert boxes the platform gave the keyboard to, by title, in order, while `watching`.
    QStringList boxesFocused;
    bool watching = false;

    explicit TypingUser(const QString &language)
    {
        window.setLanguage(language);
        window.alertClock = []() { return kT; };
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

    void arm(double target)
    {
        PriceAlert alert;
        alert.symbol = kAlerted;
        alert.target = target;
        alert.above = true;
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
};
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
};

MVX_TEST_MAIN(TestAlertBoxKeys)
#include "test_alert_box_keys.moc"
