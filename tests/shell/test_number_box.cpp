#include "shell/number_box.h"
#include "tests/support/default_locale.h"
#include "tests/support/modal_script.h"
#include "tests/support/price_typing.h"
#include "tests/support/test_main.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <functional>
#include <limits>

namespace {
// A filter box as the panels build it: no OK, so the value is taken when editing ends.
struct FilterBox
{
    NumberBox box;

    FilterBox(int decimals, double minimum, double maximum, double value, const QString &prefix = {},
              const QString &suffix = {})
    {
        box.setDecimals(decimals);
        box.setRange(minimum, maximum);
        box.setValue(value);
        box.setPrefix(prefix);
        box.setSuffix(suffix);
    }
};

// What a number dialog showed while it was answered.
struct AnsweredDialog
{
    bool seen = false;
    QList<bool> okOn;  // OK's state after each text typed
    QString shown;     // the box's text when it opened
    bool open = false; // still open after Enter on the last text
    QString left;      // the box's text then
};

// Runs `ask`, which opens a number dialog, and answers the dialog as a user does: each of `typed` key by
// key over the box's text, then `enter` (Return, or the keypad's Enter). The dialog is closed if it is
// still open then.
AnsweredDialog answerNumberDialog(const QStringList &typed, Qt::Key enter, const std::function<void()> &ask)
{
    AnsweredDialog answered;
    NextWidget<QDialog> dialog([&](QDialog *open) {
        QAbstractSpinBox *box = numberDialogBox(open);
        if (!box) {
            open->reject();
            return;
        }
        answered.shown = shownBoxText(box);
        for (const QString &text : typed) {
            typeIntoBox(box, text);
            answered.okOn << okEnabled(open);
        }
        QTest::keyClick(box, enter);
        answered.open = open->isVisible();
        answered.left = shownBoxText(box);
        if (answered.open)
            open->reject();
    });
    ask();
    answered.seen = dialog.seen;
    return answered;
}
} // namespace

class TestNumberBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTypedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("reading");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        const int number = NumberText::Number, partial = NumberText::Partial, foreign = NumberText::Foreign;
        QTest::newRow("point") << "0.5" << number << 0.5 << 1;
        QTest::newRow("comma") << "0,5" << number << 0.5 << 1;
        QTest::newRow("a comma is no thousands separator") << "1,000" << number << 1.0 << 3;
        QTest::newRow("nor is a point") << "1.000" << number << 1.0 << 3;
        QTest::newRow("cash flow with a comma") << "1000,50" << number << 1000.5 << 2;
        QTest::newRow("coin with a comma") << "0,14523" << number << 0.14523 << 5;
        QTest::newRow("whole") << "36" << number << 36.0 << 0;
        QTest::newRow("point at the end") << "5," << number << 5.0 << 0;
        QTest::newRow("point in front") << ",5" << number << 0.5 << 1;
        QTest::newRow("minus") << "-3,5" << number << -3.5 << 1;
        QTest::newRow("plus") << "+2.25" << number << 2.25 << 2;
        QTest::newRow("spaces around") << " 7,5 " << number << 7.5 << 1;
        QTest::newRow("eight decimals") << "0,00001234" << number << 0.00001234 << 8;
        QTest::newRow("empty") << "" << partial << 0.0 << 0;
        QTest::newRow("a sign alone") << "-" << partial << 0.0 << 0;
        QTest::newRow("a point alone") << "," << partial << 0.0 << 0;
        QTest::newRow("two commas") << "1,2,3" << partial << 0.0 << 0;
        QTest::newRow("a point and a comma") << "1.2,3" << partial << 0.0 << 0;
        QTest::newRow("a second point at the end") << "1,2," << partial << 0.0 << 0;
        QTest::newRow("thousands and decimals") << "1,000.50" << partial << 0.0 << 0;
        QTest::newRow("digits past a double") << QString(400, QLatin1Char('9')) << partial << 0.0 << 0;
        QTest::newRow("letter") << "1a" << foreign << 0.0 << 0;
        QTest::newRow("exponent") << "1e5" << foreign << 0.0 << 0;
        QTest::newRow("space inside") << "1 000" << foreign << 0.0 << 0;
        QTest::newRow("sign after a digit") << "5-" << foreign << 0.0 << 0;
        QTest::newRow("Arabic comma") << QString::fromUtf8("1\u066b5") << foreign << 0.0 << 0;
    }

    void readsTypedText()
    {
        QFETCH(QString, text);
        QFETCH(int, reading);
        QFETCH(double, value);
        QFETCH(int, decimals);
        const NumberText number = readNumberText(text);
        QCOMPARE(int(number.reading), reading);
        if (reading == NumberText::Number) {
            QCOMPARE(number.value, value);
            QCOMPARE(number.decimals, decimals);
        }
    }

    // A point and no group separator, whatever the default locale.
    void writesWithAPoint_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("fewest");
        QTest::addColumn<int>("most");
        QTest::addColumn<QString>("text");
        for (const char *locale : {"C", "pt_BR"}) {
            const auto row = [locale](const char *name) {
                return &(QTest::newRow(qPrintable(
                             QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(locale))))
                         << QString::fromLatin1(locale));
            };
            *row("all decimals") << 1.0037 << 8 << 8 << "1.00370000";
            *row("zeros dropped down to the fewest") << 5.0 << 2 << 8 << "5.00";
            *row("digits kept past the fewest") << 0.14523 << 4 << 8 << "0.14523";
            *row("no group separator") << 1234567.5 << 2 << 2 << "1234567.50";
            *row("no decimals") << 150000.0 << 0 << 0 << "150000";
            *row("no point without decimals") << 3.0 << 0 << 6 << "3";
            *row("negative") << -1000.5 << 2 << 2 << "-1000.50";
            *row("never minus zero") << -0.000000001 << 2 << 8 << "0.00";
            *row("rounded to the most") << 0.123456789 << 0 << 8 << "0.12345679";
        }
    }

    void writesWithAPoint()
    {
        QFETCH(QString, locale);
        QFETCH(double, value);
        QFETCH(int, fewest);
        QFETCH(int, most);
        QFETCH(QString, text);
        DefaultLocale system(locale);
        QCOMPARE(writtenNumber(value, fewest, most), text);
    }

    // Typed key by key into a box without OK, then Enter: a "," and a "." are the decimal point in
    // either locale; what is no number in range leaves the box at its last value.
    void aFilterBoxReadsWhatIsTyped_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        for (const char *locale : {"C", "pt_BR"}) {
            const auto row = [locale](const char *name) {
                return &(QTest::newRow(qPrintable(
                             QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(locale))))
                         << QString::fromLatin1(locale));
            };
            // The box starts at 2 and holds 0 .. 1e9; its prefix is "Min ".
            *row("comma") << 6 << "0,5" << 0.5 << "Min 0.500000";
            *row("point") << 6 << "0.5" << 0.5 << "Min 0.500000";
            *row("a point typed first") << 6 << ",5" << 0.5 << "Min 0.500000";
            *row("comma, six decimals") << 6 << "0,000001" << 0.000001 << "Min 0.000001";
            *row("a comma is no thousands separator") << 6 << "1,000" << 1.0 << "Min 1.000000";
            *row("two commas") << 6 << "1,2,3" << 2.0 << "Min 2.000000";
            *row("a point and a comma") << 6 << "1.2,3" << 2.0 << "Min 2.000000";
            *row("a digit past the box's decimals is refused")
                << 6 << "0,0000015" << 0.000001 << "Min 0.000001";
            *row("past the top") << 6 << "2000000000" << 2.0 << "Min 2.000000";
            *row("a minus the box does not hold") << 6 << "-5" << 5.0 << "Min 5.000000";
            *row("a letter is refused") << 6 << "1x5" << 15.0 << "Min 15.000000";
            // A box with no decimals: a thousand typed with a separator is no thousand, and no one either.
            *row("no decimals, whole") << 0 << "150000" << 150000.0 << "Min 150000";
            *row("no decimals, a thousand with a comma") << 0 << "1,000" << 2.0 << "Min 2";
            *row("no decimals, a thousand with a point") << 0 << "1.000" << 2.0 << "Min 2";
            *row("no decimals, a point at the end") << 0 << "7," << 2.0 << "Min 2"; // no seven either
        }
    }

    void aFilterBoxReadsWhatIsTyped()
    {
        QFETCH(QString, locale);
        QFETCH(int, decimals);
        QFETCH(QString, typed);
        QFETCH(double, value);
        QFETCH(QString, shown);
        DefaultLocale system(locale);
        FilterBox f(decimals, 0.0, 1e9, 2.0, QStringLiteral("Min "));
        QSignalSpy changes(&f.box, &QDoubleSpinBox::valueChanged);
        // Ctrl+A selects the number alone: the prefix stays.
        typeIntoBox(&f.box, typed);
        QTest::keyClick(&f.box, Qt::Key_Return);
        QCOMPARE(f.box.value(), value);
        QCOMPARE(shownBoxText(&f.box), shown);
        QCOMPARE(changes.size(), value == 2.0 ? 0 : 1);
    }

    // A box with a suffix and negative values, as the screener's least change: "-1,5" is -1.5.
    void aSignedBoxWithASuffix_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        for (const char *locale : {"C", "pt_BR"}) {
            const QString name = QString::fromLatin1(locale);
            QTest::newRow(qPrintable(name + ", minus comma")) << name << "-1,5" << -1.5;
            QTest::newRow(qPrintable(name + ", point")) << name << "2.25" << 2.25;
            QTest::newRow(qPrintable(name + ", two points")) << name << "2.2.5" << 0.0;
        }
    }

    void aSignedBoxWithASuffix()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(double, value);
        DefaultLocale system(locale);
        FilterBox f(2, -1000.0, 1000.0, 0.0, QStringLiteral("Min Change "), QStringLiteral("%"));
        QCOMPARE(shownBoxText(&f.box), QStringLiteral("Min Change 0.00%"));
        typeIntoBox(&f.box, typed);
        QTest::keyClick(&f.box, Qt::Key_Return);
        QCOMPARE(f.box.value(), value);
        QCOMPARE(shownBoxText(&f.box), QStringLiteral("Min Change %1%").arg(writtenNumber(value, 2, 2)));
    }

    // Focus going elsewhere ends the edit as Enter does.
    void aNumberThatIsNoneGoesBackWhenFocusLeaves()
    {
        QWidget window;
        auto *box = new NumberBox(&window);
        box->setRange(0.0, 1000.0);
        box->setValue(3.0);
        auto *other = new QLineEdit(&window);
        other->move(0, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        typeIntoBox(box, QStringLiteral("1,2,3"));
        QCOMPARE(shownBoxText(box), QStringLiteral("1,2,3"));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(box->value(), 3.0);
        QCOMPARE(shownBoxText(box), QStringLiteral("3.00"));
    }

    // A step from a text that is no number neither steps nor puts the last value back.
    void noStepFromNoNumber()
    {
        FilterBox f(2, 0.0, 100.0, 4.0);
        typeIntoBox(&f.box, QStringLiteral("1,2,"));
        QTest::keyClick(&f.box, Qt::Key_Up);
        QCOMPARE(shownBoxText(&f.box), QStringLiteral("1,2,"));
        QCOMPARE(f.box.value(), 4.0);
        typeIntoBox(&f.box, QStringLiteral("4,5"));
        QTest::keyClick(&f.box, Qt::Key_Up);
        QCOMPARE(f.box.value(), 5.5);
    }

    // The whole-number box of the indicator periods: "20,5", "2,0" and "20," are no period.
    void aWholeNumberBoxReadsWhatIsTyped_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("value");
        for (const char *locale : {"C", "pt_BR"}) {
            const QString name = QString::fromLatin1(locale);
            QTest::newRow(qPrintable(name + ", whole")) << name << "55" << true << 55;
            QTest::newRow(qPrintable(name + ", a point at the end")) << name << "20," << false << 14;
            QTest::newRow(qPrintable(name + ", a comma is no thousands separator"))
                << name << "2,0" << false << 14;
            QTest::newRow(qPrintable(name + ", decimals")) << name << "20.5" << false << 14;
            QTest::newRow(qPrintable(name + ", past the top")) << name << "401" << false << 14;
            QTest::newRow(qPrintable(name + ", below the least")) << name << "0" << false << 14;
        }
    }

    void aWholeNumberBoxReadsWhatIsTyped()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(int, value);
        DefaultLocale system(locale);
        QWidget parent;
        bool ok = false;
        int period = 0;
        const AnsweredDialog answered = answerNumberDialog({typed}, Qt::Key_Return, [&]() {
            period = askWholeNumber(&parent, QStringLiteral("SMA period"), QStringLiteral("Period"), 14, 1,
                                    400, &ok);
        });
        QVERIFY(answered.seen);
        QCOMPARE(answered.shown, QStringLiteral("14"));
        QCOMPARE(answered.okOn, QList<bool>{accepted});
        QCOMPARE(answered.open, !accepted);
        QCOMPARE(ok, accepted);
        QCOMPARE(period, value);
    }

    // A number dialog's OK waits while the text is no number in range, and Enter then does nothing: Qt's
    // box would put the last value back and the dialog would take it in the same key press.
    void aDialogWaitsForANumber_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("typed"); // one after another; Enter after the last
        QTest::addColumn<QList<bool>>("okOn");  // after each
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("value");
        for (const char *locale : {"C", "pt_BR"}) {
            const QString name = QString::fromLatin1(locale);
            QTest::newRow(qPrintable(name + ", cash flow with a comma"))
                << name << QStringList{"1000,50"} << QList<bool>{true} << true << 1000.5;
            QTest::newRow(qPrintable(name + ", with a point"))
                << name << QStringList{"1000.5"} << QList<bool>{true} << true << 1000.5;
            QTest::newRow(qPrintable(name + ", a comma typed first"))
                << name << QStringList{",5"} << QList<bool>{true} << true << 0.5;
            QTest::newRow(qPrintable(name + ", withdrawal"))
                << name << QStringList{"-250,75"} << QList<bool>{true} << true << -250.75;
            QTest::newRow(qPrintable(name + ", two commas"))
                << name << QStringList{"1,2,3"} << QList<bool>{false} << false << 7.0;
            QTest::newRow(qPrintable(name + ", a point and a comma"))
                << name << QStringList{"1.2,3"} << QList<bool>{false} << false << 7.0;
            QTest::newRow(qPrintable(name + ", empty"))
                << name << QStringList{""} << QList<bool>{false} << false << 7.0;
            // The third decimal is refused as it is typed.
            QTest::newRow(qPrintable(name + ", a digit past the box's decimals"))
                << name << QStringList{"0,125"} << QList<bool>{true} << true << 0.12;
            QTest::newRow(qPrintable(name + ", no number, then one"))
                << name << QStringList{"1,2,3", "1,23"} << QList<bool>{false, true} << true << 1.23;
        }
    }

    void aDialogWaitsForANumber()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, typed);
        QFETCH(QList<bool>, okOn);
        QFETCH(bool, accepted);
        QFETCH(double, value);
        DefaultLocale system(locale);
        QWidget parent;
        bool ok = false;
        double amount = 0.0;
        const AnsweredDialog answered = answerNumberDialog(typed, Qt::Key_Enter, [&]() {
            amount = askNumber(&parent, QStringLiteral("Add cash flow"), QStringLiteral("Amount"), 7.0, -1e15,
                               1e15, 2, &ok);
        });
        QVERIFY(answered.seen);
        QCOMPARE(answered.shown, QStringLiteral("7.00"));
        QCOMPARE(answered.okOn, okOn);
        QCOMPARE(answered.open, !accepted);
        if (!accepted) // what was typed is still there: nothing was put back in its place
            QCOMPARE(answered.left, typed.last());
        QCOMPARE(ok, accepted);
        QCOMPARE(amount, value);
    }

    // Every box the OK waits for decides it, not the last one alone.
    void okWaitsForEveryBox_data()
    {
        QTest::addColumn<int>("emptied");
        QTest::newRow("first") << 0;
        QTest::newRow("second") << 1;
    }

    void okWaitsForEveryBox()
    {
        QFETCH(int, emptied);
        QDialog dialog;
        NumberBox first(&dialog), second(&dialog);
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        for (NumberBox *box : {&first, &second}) {
            box->setRange(0.01, 100.0);
            box->setValue(5.0);
        }
        holdOkForNumbers(&buttons, {&first, &second});
        QVERIFY(buttons.button(QDialogButtonBox::Ok)->isEnabled());
        NumberBox *box = emptied == 0 ? &first : &second;
        typeIntoBox(box, QString());
        QVERIFY(!buttons.button(QDialogButtonBox::Ok)->isEnabled());
        typeIntoBox(box, QStringLiteral("6,5"));
        QVERIFY(buttons.button(QDialogButtonBox::Ok)->isEnabled());
    }
};

MVX_TEST_MAIN(TestNumberBox)
#include "test_number_box.moc"
