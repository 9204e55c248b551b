#include "shell/price_box.h"
#include "tests/support/default_locale.h"
#include "tests/support/modal_script.h"
#include "tests/support/price_typing.h"
#include "tests/support/test_main.h"

#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionSpinBox>

#include <limits>

namespace {
// A box as the price dialogs build it: eight decimals, the least positive tick up to 1e9, and an OK
// that waits for it.
struct PriceBoxFixture
{
    PriceBox box;
    QDialogButtonBox buttons{QDialogButtonBox::Ok | QDialogButtonBox::Cancel};

    explicit PriceBoxFixture(double value)
    {
        box.setDecimals(8);
        box.setRange(0.00000001, 1e9);
        box.setValue(value);
        holdOkForNumbers(&buttons, {&box});
    }
};

// What a price dialog showed when it opened, read before it is answered.
struct OpenedPriceDialog
{
    QString title, label, text, selected;
    bool focused = false;
};
} // namespace

class TestPriceBox : public QObject
{
    Q_OBJECT

private:
    enum Way
    {
        Key,
        PageKey,
        Wheel,
        ArrowButton,
        ContextMenu
    };

    // One step up by each way a user steps a box.
    static void stepUpOnce(PriceBox &box, int way)
    {
        switch (way) {
        case Key:
            QTest::keyClick(&box, Qt::Key_Up);
            break;
        case PageKey:
            QTest::keyClick(&box, Qt::Key_PageUp);
            break;
        case Wheel: {
            QWheelEvent notch(QPointF(5, 5), box.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&box, &notch);
            break;
        }
        case ArrowButton: {
            QStyleOptionSpinBox option;
            option.initFrom(&box);
            option.frame = box.hasFrame();
            option.buttonSymbols = box.buttonSymbols();
            option.subControls = QStyle::SC_All;
            const QPoint up =
                box.style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, &box).center();
            QTest::mousePress(&box, Qt::LeftButton, Qt::NoModifier, up);
            QTest::mouseRelease(&box, Qt::LeftButton, Qt::NoModifier, up);
            break;
        }
        case ContextMenu: {
            NextWidget<QMenu> menu([](QMenu *open) {
                for (QAction *action : open->actions()) {
                    if (action->text() == QStringLiteral("&Step up")) {
                        open->setActiveAction(action);
                        QTest::keyClick(open, Qt::Key_Return);
                        return;
                    }
                }
                open->close();
            });
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), box.mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(&box, &event);
            QVERIFY(menu.seen);
            break;
        }
        }
    }

private Q_SLOTS:
    void step_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("step");
        QTest::newRow("below a cent") << 0.00001234 << 0.00000001;
        QTest::newRow("finer than the finest tick") << 0.000000004 << 0.00000001;
        QTest::newRow("below 0.001") << 0.0009996 << 0.0000001;
        QTest::newRow("0.001") << 0.001 << 0.000001;
        QTest::newRow("shown with five decimals") << 0.09995 << 0.00001;
        QTest::newRow("half") << 0.5 << 0.0001;
        QTest::newRow("just below 1") << 0.9999 << 0.0001;
        QTest::newRow("reads 1.0000") << 0.99996 << 0.0001;
        QTest::newRow("one") << 1.0 << 1.0;
        QTest::newRow("equity") << 36.71 << 1.0;
        QTest::newRow("from a thousand up") << 104532.18 << 1.0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 1.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 1.0;
    }

    void step()
    {
        QFETCH(double, value);
        QFETCH(double, step);
        QCOMPARE(priceStep(value), step);
    }

    void steppedPrice_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("steps");
        QTest::addColumn<double>("expected");
        QTest::newRow("up below a cent") << 0.0000125 << 1 << 0.00001251;
        QTest::newRow("down below a cent") << 0.0000125 << -1 << 0.00001249;
        QTest::newRow("ten up below a cent") << 0.0000125 << 10 << 0.0000126;
        QTest::newRow("down below 1") << 0.5 << -1 << 0.4999;
        QTest::newRow("up to 1") << 0.9999 << 1 << 1.0;
        QTest::newRow("ten up across 1 keep the step below it") << 0.9995 << 10 << 1.0005;
        QTest::newRow("up from 1") << 1.0 << 1 << 2.0;
        QTest::newRow("equity up") << 36.71 << 1 << 37.71;
        QTest::newRow("equity down") << 36.71 << -1 << 35.71;
        QTest::newRow("ten down from 20") << 20.0 << -10 << 10.0;
        QTest::newRow("down from 2 to 1") << 2.0 << -1 << 1.0;
        // A step down from 1 or more never passes 1.
        QTest::newRow("down from 1.5 stops at 1") << 1.5 << -1 << 1.0;
        QTest::newRow("ten down from 5 stop at 1") << 5.0 << -10 << 1.0;
        QTest::newRow("down from a hair above 1 stops at 1") << 1.00000001 << -1 << 1.0;
        // From 1 itself a step down is that of the prices just below 1.
        QTest::newRow("down from 1") << 1.0 << -1 << 0.9999;
        QTest::newRow("ten down from 1") << 1.0 << -10 << 0.999;
        QTest::newRow("no step") << 36.71 << 0 << 36.71;
    }

    void steppedPrice()
    {
        QFETCH(double, value);
        QFETCH(int, steps);
        QFETCH(double, expected);
        QCOMPARE(::steppedPrice(value, steps), expected);
    }

    // Keys step from the value the box shows, also after the value moved.
    void keysStepTheBox_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<double>("expected");
        const int up = Qt::Key_Up, down = Qt::Key_Down;
        QTest::newRow("up below a cent") << 0.0000125 << QList<int>{up} << 0.00001251;
        QTest::newRow("down below a cent") << 0.0000125 << QList<int>{down} << 0.00001249;
        QTest::newRow("page up makes ten") << 0.0000125 << QList<int>{Qt::Key_PageUp} << 0.0000126;
        QTest::newRow("half") << 0.5 << QList<int>{up} << 0.5001;
        QTest::newRow("down across a power of ten") << 0.001 << QList<int>{down, down} << 0.0009989;
        QTest::newRow("up from 0.9999 twice: to 1, then by 1") << 0.9999 << QList<int>{up, up} << 2.0;
        // 29 steps of 0.0001 add up to a hair under 1, which the box shows as 1: the next step is 1.
        QTest::newRow("a hair under 1 steps as 1") << 0.9971 << QList<int>(30, up) << 2.0;
        QTest::newRow("equity up") << 36.71 << QList<int>{up} << 37.71;
        QTest::newRow("equity down") << 36.71 << QList<int>{down} << 35.71;
        QTest::newRow("down from 1") << 1.0 << QList<int>{down} << 0.9999;
        QTest::newRow("down from 1 twice") << 1.0 << QList<int>{down, down} << 0.9998;
        QTest::newRow("down from 1.5 stops at 1") << 1.5 << QList<int>{down} << 1.0;
        QTest::newRow("page down from 5 stops at 1") << 5.0 << QList<int>{Qt::Key_PageDown} << 1.0;
        QTest::newRow("down from 2, then below 1") << 2.0 << QList<int>{down, down} << 0.9999;
        QTest::newRow("down to the least value") << 0.00000002 << QList<int>{down, down} << 0.00000001;
    }

    void keysStepTheBox()
    {
        QFETCH(double, start);
        QFETCH(QList<int>, keys);
        QFETCH(double, expected);
        PriceBoxFixture f(start);
        for (int key : keys)
            QTest::keyClick(&f.box, Qt::Key(key));
        QCOMPARE(f.box.value(), expected);
    }

    // Every way a user steps a box takes the box's rule, not a fixed single step.
    void everyWayOfSteppingTakesTheRule_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<double>("expected");
        QTest::newRow("key") << int(Key) << 0.00001251;
        QTest::newRow("page key, ten steps") << int(PageKey) << 0.0000126;
        QTest::newRow("wheel") << int(Wheel) << 0.00001251;
        QTest::newRow("arrow button") << int(ArrowButton) << 0.00001251;
        QTest::newRow("context menu") << int(ContextMenu) << 0.00001251;
    }

    void everyWayOfSteppingTakesTheRule()
    {
        QFETCH(int, way);
        QFETCH(double, expected);
        PriceBoxFixture f(0.0000125);
        f.box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.box));
        stepUpOnce(f.box, way);
        QCOMPARE(f.box.value(), expected);
    }

    // A rule given to the box replaces the price steps, whatever the value.
    void aGivenRuleDecidesTheStep()
    {
        PriceBox box;
        box.setDecimals(8);
        box.setRange(0.0, 1000000.0);
        box.setSpecialValueText(QStringLiteral("Raw"));
        box.setKeyboardTracking(false);
        int asked = 0;
        box.setStepRule([&asked](double value, int steps) {
            ++asked;
            return value + steps * 0.00000001;
        });
        QTest::keyClick(&box, Qt::Key_Up); // from the special value text, which is the minimum
        QCOMPARE(box.value(), 0.00000001);
        QTest::keyClick(&box, Qt::Key_PageUp);
        QCOMPARE(box.value(), 0.00000011);
        QCOMPARE(asked, 2);
    }

    // With keyboard tracking off, a typed value not yet taken is what the step starts from; a text
    // that is no number yet is not stepped from.
    void aTypedValueIsSteppedFrom()
    {
        PriceBoxFixture f(36.71);
        f.box.setKeyboardTracking(false);
        QSignalSpy changes(&f.box, &QDoubleSpinBox::valueChanged);
        typeIntoBox(&f.box, QStringLiteral("0.5"));
        QCOMPARE(changes.size(), 0);
        QTest::keyClick(&f.box, Qt::Key_Up);
        QCOMPARE(f.box.value(), 0.5001);
        QCOMPARE(changes.size(), 1);

        QTest::keyClick(&f.box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&f.box, Qt::Key_Backspace); // emptied: no number
        QTest::keyClick(&f.box, Qt::Key_Up);
        QCOMPARE(f.box.value(), 0.5001);
    }

    // What is typed stays as typed: no key rewrites the text while the user types. A "," and a "." are
    // both the decimal point, in either locale.
    void typedPricesStayAsTyped_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        for (const char *locale : {"C", "pt_BR"}) {
            const auto row = [locale](const char *name) {
                return &(QTest::newRow(qPrintable(
                             QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(locale))))
                         << QString::fromLatin1(locale));
            };
            *row("below a cent over an equity") << 36.0 << "0.0000125" << 0.0000125;
            *row("below a cent over a coin") << 0.00001234 << "0.0000123" << 0.0000123;
            *row("equity over a coin") << 0.0000125 << "36.71" << 36.71;
            *row("above 1 with two decimals") << 0.5 << "1.25" << 1.25;
            *row("from a thousand up") << 1.0 << "104532.18" << 104532.18;
            *row("below 1") << 36.0 << "0.5" << 0.5;
            *row("below 1 with a comma") << 1.0037 << "0,5" << 0.5;
            *row("equity with a comma") << 30.1 << "36,71" << 36.71;
            *row("a coin to five decimals with a comma") << 0.3 << "0,14523" << 0.14523;
        }
    }

    void typedPricesStayAsTyped()
    {
        QFETCH(QString, locale);
        QFETCH(double, start);
        QFETCH(QString, typed);
        QFETCH(double, value);
        DefaultLocale system(locale);
        PriceBoxFixture f(start);
        typeIntoBox(&f.box, typed);
        QCOMPARE(f.box.value(), value);
        QCOMPARE(shownBoxText(&f.box), typed);
    }

    // A price box writes its price as the window writes a price, in either locale: the price rule's
    // decimals, more only where the value carries more.
    void writtenPrice_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("bitcoin") << 104532.18 << "104532.18";
        QTest::newRow("a thousand up, whole") << 53478.0 << "53478.00";
        QTest::newRow("a thousand up, finer") << 53478.2041 << "53478.2041";
        QTest::newRow("a coin at 1.0037") << 1.0037 << "1.0037";
        QTest::newRow("five") << 5.0 << "5.0000";
        QTest::newRow("below a cent") << 0.00001234 << "0.00001234";
        QTest::newRow("a coin to five decimals") << 0.14523 << "0.14523";
        QTest::newRow("four digits below 1") << 0.5 << "0.5000";
        QTest::newRow("past the box's decimals") << 0.123456789 << "0.12345679";
        QTest::newRow("the top") << 1e9 << "1000000000.00";
    }

    void writtenPrice()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(::writtenPrice(value, 8), text);
        DefaultLocale brazil(QStringLiteral("pt_BR"));
        QCOMPARE(::writtenPrice(value, 8), text);
    }

    // What the box shows once a price is set or typed and taken, with a Brazilian system locale too.
    void aBoxShowsItsPriceAsTheWindowDoes_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed"); // empty: the value is set, as a dialog opens
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        for (const char *locale : {"C", "pt_BR"}) {
            const auto row = [locale](const char *name) {
                return &(QTest::newRow(qPrintable(
                             QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(locale))))
                         << QString::fromLatin1(locale));
            };
            *row("opened on bitcoin") << "" << 104532.18 << "104532.18";
            *row("opened on a coin at 1.0037") << "" << 1.0037 << "1.0037";
            *row("typed 5") << "5" << 5.0 << "5.0000";
            *row("typed with a comma") << "0,14523" << 0.14523 << "0.14523";
            *row("typed below a cent") << "0.00001234" << 0.00001234 << "0.00001234";
        }
    }

    void aBoxShowsItsPriceAsTheWindowDoes()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(double, value);
        QFETCH(QString, shown);
        DefaultLocale system(locale);
        PriceBoxFixture f(typed.isEmpty() ? value : 36.71);
        if (!typed.isEmpty()) {
            typeIntoBox(&f.box, typed);
            QTest::keyClick(&f.box, Qt::Key_Return); // taken, and written again
        }
        QCOMPARE(f.box.value(), value);
        QCOMPARE(shownBoxText(&f.box), shown);
    }

    // After a step the text is selected, as Qt's boxes select it: the next digit typed replaces the
    // price instead of going in after it.
    void aDigitAfterAStepReplacesThePrice_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("up") << int(Qt::Key_Up);
        QTest::newRow("down") << int(Qt::Key_Down);
        QTest::newRow("page up") << int(Qt::Key_PageUp);
    }

    void aDigitAfterAStepReplacesThePrice()
    {
        QFETCH(int, key);
        PriceBoxFixture f(2.5);
        typeIntoBox(&f.box, QStringLiteral("36.71")); // the cursor after the last digit
        QTest::keyClick(&f.box, Qt::Key(key));
        QTest::keyClicks(&f.box, QStringLiteral("5"));
        QCOMPARE(shownBoxText(&f.box), QStringLiteral("5"));
        QCOMPARE(f.box.value(), 5.0);
    }

    void askPriceOpensLikeAnInputBox()
    {
        QWidget parent;
        OpenedPriceDialog opened;
        NextWidget<QDialog> answer([&](QDialog *dialog) {
            opened.title = dialog->windowTitle();
            opened.label = priceDialogLabel(dialog);
            PriceBox *box = priceDialogBox(dialog);
            if (box) {
                opened.text = box->text();
                opened.selected = box->findChild<QLineEdit *>()->selectedText();
                // The widget that has the focus once the dialog is active, whether or not it is yet.
                const QWidget *focus = dialog->focusWidget();
                opened.focused = focus && (focus == box || box->isAncestorOf(focus));
            }
            dialog->reject();
        });
        bool ok = true;
        askPrice(&parent, QStringLiteral("Price line"), QStringLiteral("Price"), 0.0000125, 0.00000001, 1e9,
                 8, &ok);
        QVERIFY(answer.seen);
        QCOMPARE(opened.title, QStringLiteral("Price line"));
        QCOMPARE(opened.label, QStringLiteral("Price"));
        const QString shown = QStringLiteral("0.00001250");
        QCOMPARE(opened.text, shown);
        QCOMPARE(opened.selected, shown); // the first key typed replaces it
        QVERIFY(opened.focused);
        QVERIFY(!ok);
    }

    // OK and Enter take what was typed; Cancel and Escape give back the value given.
    void askPriceAnswers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer"); // a key, or 0 for a click on OK
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("returned");
        QTest::newRow("OK") << "36.71" << 0 << true << 36.71;
        QTest::newRow("Enter") << "0.0000125" << int(Qt::Key_Return) << true << 0.0000125;
        QTest::newRow("Escape") << "36.71" << int(Qt::Key_Escape) << false << 2.5;
        QTest::newRow("stepped, then OK") << "" << 0 << true << 3.5;
    }

    void askPriceAnswers()
    {
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(bool, accepted);
        QFETCH(double, returned);
        QWidget parent;
        NextWidget<QDialog> dialog([&](QDialog *open) {
            PriceBox *box = priceDialogBox(open);
            if (!box) {
                open->reject();
                return;
            }
            if (typed.isEmpty())
                QTest::keyClick(box, Qt::Key_Up);
            else
                typeIntoBox(box, typed);
            if (answer == 0)
                clickOk(open);
            else
                QTest::keyClick(box, Qt::Key(answer));
        });
        bool ok = !accepted;
        const double value = askPrice(&parent, QStringLiteral("Price line"), QStringLiteral("Price"), 2.5,
                                      0.00000001, 1e9, 8, &ok);
        QVERIFY(dialog.seen);
        QCOMPARE(ok, accepted);
        QCOMPARE(value, returned);
    }

    // As in QInputDialog, OK waits while the text is no price in range: a click on it then would take
    // the value shown before instead of what was typed.
    void askPriceWaitsForAPrice()
    {
        QWidget parent;
        QList<bool> enabled;
        NextWidget<QDialog> dialog([&](QDialog *open) {
            PriceBox *box = priceDialogBox(open);
            auto *buttons = open->findChild<QDialogButtonBox *>();
            if (!box || !buttons) {
                open->reject();
                return;
            }
            QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
            typeIntoBox(box, QStringLiteral("0")); // below the least price
            enabled << ok->isEnabled();
            QTest::mouseClick(ok, Qt::LeftButton);
            typeIntoBox(box, QStringLiteral("0.5"));
            enabled << ok->isEnabled();
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        bool ok = false;
        const double value = askPrice(&parent, QStringLiteral("Price line"), QStringLiteral("Price"), 2.5,
                                      0.00000001, 1e9, 8, &ok);
        QVERIFY(dialog.seen);
        QCOMPARE(enabled, (QList<bool>{false, true}));
        QVERIFY(ok);
        QCOMPARE(value, 0.5);
    }

    // The parent goes while the box is open: the box goes with it, and the call returns the value given.
    void askPriceOutlivesItsParent()
    {
        auto *parent = new QWidget;
        NextWidget<QDialog> answer([&](QDialog *dialog) {
            if (PriceBox *box = priceDialogBox(dialog))
                typeIntoBox(box, QStringLiteral("5"));
            delete parent;
        });
        bool ok = true;
        const double value = askPrice(parent, QStringLiteral("Price line"), QStringLiteral("Price"), 2.0,
                                      0.00000001, 1e9, 8, &ok);
        QVERIFY(answer.seen);
        QVERIFY(!ok);
        QCOMPARE(value, 2.0);
    }
};

MVX_TEST_MAIN(TestPriceBox)
#include "test_price_box.moc"
