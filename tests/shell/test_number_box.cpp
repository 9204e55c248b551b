#include "shell/number_box.h"
#include "tests/support/default_locale.h"
#include "tests/support/modal_script.h"
#include "tests/support/price_typing.h"
#include "tests/support/test_main.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <cmath>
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
    QString reason;    // the reason beside the box then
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
        answered.reason = reasonBeside(box);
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
    // What a typed text is judged to be, given the decimals a box keeps, whether it holds negatives and
    // the symbol's last price (0: none). The same whatever the system locale.
    void judgesTypedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("negatives");
        QTest::addColumn<double>("lastPrice");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("reason");       // when no number
        QTest::addColumn<double>("value");     // a number; when ambiguous, read with a thousands separator
        QTest::addColumn<double>("decimal");   // when ambiguous, read with a decimal point
        QTest::addColumn<QString>("language"); // the window's; empty: either
        const int number = NumberJudgement::Number, none = NumberJudgement::NoNumber,
                  both = NumberJudgement::Ambiguous;
        const int empty = NumberJudgement::Empty, notANumber = NumberJudgement::NotANumber,
                  noNegatives = NumberJudgement::NoNegatives,
                  tooManyDecimals = NumberJudgement::TooManyDecimals;
        const auto row = [](const char *name, const QString &text, int decimals, bool negatives, double last,
                            int kind, int reason, double value, double decimal, const char *language = "") {
            QTest::newRow(name) << text << decimals << negatives << last << kind << reason << value << decimal
                                << QString::fromLatin1(language);
        };
        // One separator is the decimal point.
        row("point", "0.5", 8, false, 0, number, 0, 0.5, 0);
        row("comma", "0,5", 8, false, 0, number, 0, 0.5, 0);
        row("two decimals", "36,71", 2, false, 0, number, 0, 36.71, 0);
        row("three decimals after a 0", "0,125", 8, false, 0, number, 0, 0.125, 0);
        row("three decimals after four digits", "1234,567", 3, false, 0, number, 0, 1234.567, 0);
        row("three decimals after a leading 0", "012,345", 3, false, 0, number, 0, 12.345, 0);
        row("cash flow with a comma", "1000,50", 2, true, 0, number, 0, 1000.5, 0);
        row("coin with a comma", "0,14523", 8, false, 0, number, 0, 0.14523, 0);
        row("whole", "36", 0, false, 0, number, 0, 36, 0);
        row("point at the end", "5,", 2, false, 0, number, 0, 5, 0);
        row("point in front", ",5", 2, false, 0, number, 0, 0.5, 0);
        row("minus", "-3,5", 2, true, 0, number, 0, -3.5, 0);
        row("plus", "+2.25", 2, false, 0, number, 0, 2.25, 0);
        row("spaces around", " 7,5 ", 1, false, 0, number, 0, 7.5, 0);
        row("eight decimals", "0,00001234", 8, false, 0, number, 0, 0.00001234, 0);
        row("minus zero is zero", "-0", 2, true, 0, number, 0, 0, 0);
        // Thousands separators.
        row("thousands, then a comma", "1.234,56", 2, false, 0, number, 0, 1234.56, 0);
        row("thousands, then a point", "1,234.56", 2, false, 0, number, 0, 1234.56, 0);
        row("thousands and decimals", "1,000.50", 2, false, 0, number, 0, 1000.5, 0);
        row("thousands, then a point at the end", "1.234,", 2, false, 0, number, 0, 1234, 0);
        row("thousands twice", "1.234.567", 0, false, 0, number, 0, 1234567, 0);
        row("thousands twice, then decimals", "12,345,678.9", 1, false, 0, number, 0, 12345678.9, 0);
        row("a withdrawal in thousands", "-1.234,56", 2, true, 0, number, 0, -1234.56, 0);
        // Read either way.
        row("a quantity in thousands or decimals", "25,000", 8, true, 0, both, 0, 25000, 25);
        // Read either way only where both readings fit the box: 1.234 keeps a decimal too many for two,
        // and 1234 is taken only where the language separates thousands so.
        row("a dividend in thousands or decimals", "1.234", 2, true, 0, number, 0, 1234, 0, "pt_BR");
        row("a dividend in thousands with a point, in English", "1.234", 2, true, 0, none, tooManyDecimals, 0,
            0, "en");
        row("a dividend in thousands with a comma, in English", "1,234", 2, true, 0, number, 0, 1234, 0,
            "en");
        row("a dividend in thousands with a comma, in Portuguese", "1,234", 2, true, 0, none, tooManyDecimals,
            0, 0, "pt_BR");
        row("a dividend read either way", "1.230", 2, true, 0, both, 0, 1230, 1.23);
        row("a thousand or one in a box of decimals", "1,000", 2, false, 0, both, 0, 1000, 1);
        // A box that keeps no decimals has no decimal reading: the separator separates thousands.
        row("a period in thousands", "1,000", 0, false, 0, number, 0, 1000, 0);
        row("a volume in thousands with a point", "25.000", 0, false, 0, number, 0, 25000, 0);
        row("a volume in thousands with a comma", "25,000", 0, false, 0, number, 0, 25000, 0);
        row("fifteen hundred", "1.500", 0, false, 0, number, 0, 1500, 0);
        row("negative thousands in a whole box", "-1.500", 0, true, 0, number, 0, -1500, 0);
        row("a price near the decimal reading in a whole box", "5,432", 0, false, 5.43, number, 0, 5432, 0);
        row("a minus on thousands a whole box does not hold", "-1.500", 0, false, 0, none, noNegatives, 0, 0);
        row("two digits after the separator in a whole box", "25,00", 0, false, 0, none, tooManyDecimals, 0,
            0);
        row("four digits after the separator in a whole box", "2,5000", 0, false, 0, none, tooManyDecimals, 0,
            0);
        row("a group starting with 0 in a whole box", "0,500", 0, false, 0, none, tooManyDecimals, 0, 0);
        row("a thousand with a point, or one", "1.000", 8, false, 0, both, 0, 1000, 1);
        row("a negative one", "-5,432", 8, true, 0, both, 0, -5432, -5.432);
        row("Bitcoin", "104,532", 8, false, 104000.0, number, 0, 104532, 0);
        row("Bitcoin up tenfold", "104,532", 8, false, 10453.2, number, 0, 104532, 0);
        row("the dollar", "5,432", 8, false, 5.43, number, 0, 5.432, 0);
        row("a price near the decimal reading", "104,532", 8, false, 1000.0, number, 0, 104.532, 0);
        row("a price near neither", "25,000", 8, false, 1e9, both, 0, 25000, 25);
        row("a price below both", "25,000", 8, false, 0.5, both, 0, 25000, 25);
        row("the dollar, in a box of two decimals", "5,432", 2, false, 5.43, none, tooManyDecimals, 0, 0);
        // No number.
        row("empty", "", 2, true, 0, none, empty, 0, 0);
        row("a sign alone", "-", 2, true, 0, none, empty, 0, 0);
        row("a point alone", ",", 2, true, 0, none, empty, 0, 0);
        row("two commas", "1,2,3", 2, true, 0, none, notANumber, 0, 0);
        row("a point and a comma", "1.2,3", 2, true, 0, none, notANumber, 0, 0);
        row("a second point at the end", "1,2,", 2, true, 0, none, notANumber, 0, 0);
        row("a digit dropped from a group", "1.23,56", 2, false, 0, none, notANumber, 0, 0);
        row("a short last group", "1.234.56", 2, false, 0, none, notANumber, 0, 0);
        row("a long first group", "1234.567,5", 2, false, 0, none, notANumber, 0, 0);
        row("a group starting with 0", "0.123.456", 2, false, 0, none, notANumber, 0, 0);
        row("three kinds", "1.234,567.8", 2, false, 0, none, notANumber, 0, 0);
        row("points alone", ",.", 2, false, 0, none, notANumber, 0, 0);
        row("digits past a double", QString(400, QLatin1Char('9')), 2, false, 0, none, notANumber, 0, 0);
        row("letter", "1a", 2, false, 0, none, notANumber, 0, 0);
        row("exponent", "1e5", 2, false, 0, none, notANumber, 0, 0);
        row("space inside", "1 000", 2, false, 0, none, notANumber, 0, 0);
        row("a pasted group with a space", "1 234,56", 2, false, 0, none, notANumber, 0, 0);
        row("sign after a digit", "5-", 2, true, 0, none, notANumber, 0, 0);
        row("Arabic comma", QString::fromUtf8("1\u066b5"), 2, false, 0, none, notANumber, 0, 0);
        row("a minus the box does not hold", "-5", 2, false, 0, none, noNegatives, 0, 0);
        row("a minus on thousands the box does not hold", "-1.234,56", 2, false, 0, none, noNegatives, 0, 0);
        row("a minus on a text read either way", "-1,234", 2, false, 0, none, noNegatives, 0, 0);
        row("a third decimal", "104,5321", 2, false, 0, none, tooManyDecimals, 0, 0);
        row("a third decimal after a 0", "0,125", 2, false, 0, none, tooManyDecimals, 0, 0);
        row("zeros past the decimals kept", "0,500", 2, false, 0, none, tooManyDecimals, 0, 0);
        row("a decimal in a whole box", "20,5", 0, false, 0, none, tooManyDecimals, 0, 0);
        row("a point at the end in a whole box", "7,", 0, false, 0, none, tooManyDecimals, 0, 0);
        row("a zero decimal in a whole box", "2,0", 0, false, 0, none, tooManyDecimals, 0, 0);
    }

    void judgesTypedText()
    {
        QFETCH(QString, text);
        QFETCH(int, decimals);
        QFETCH(bool, negatives);
        QFETCH(double, lastPrice);
        QFETCH(int, kind);
        QFETCH(int, reason);
        QFETCH(double, value);
        QFETCH(double, decimal);
        QFETCH(QString, language);
        const QStringList languages = language.isEmpty() ? QStringList{"en", "pt_BR"} : QStringList{language};
        for (const char *locale : {"C", "pt_BR"}) {
            for (const QString &window : languages) {
                DefaultLocale system(QString::fromLatin1(locale));
                const NumberJudgement judged = judgeNumberText(text, decimals, negatives, lastPrice, window);
                QCOMPARE(int(judged.kind), kind);
                if (kind == NumberJudgement::Number) {
                    QCOMPARE(judged.value, value);
                    QVERIFY(!std::signbit(judged.value) || judged.value != 0.0);
                    QVERIFY(judged.decimals <= decimals);
                } else if (kind == NumberJudgement::Ambiguous) {
                    QCOMPARE(judged.thousands, value);
                    QCOMPARE(judged.decimal, decimal);
                } else {
                    QCOMPARE(int(judged.reason), reason);
                }
            }
        }
    }

    // The reason beside a box, in each language, the text read as that language reads it.
    void namesTheReason_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("portuguese");
        QTest::newRow("empty") << "" << 2 << "Type a number" << QString::fromUtf8("Digite um número");
        QTest::newRow("a letter") << "1e5" << 2 << "Not a number" << QString::fromUtf8("Não é um número");
        QTest::newRow("a minus") << "-5" << 2 << "No negatives"
                                 << "Sem negativos";
        QTest::newRow("decimals") << "104,532" << 8 << "104532 or 104.532?"
                                  << "104532 ou 104,532?";
        QTest::newRow("too many decimals") << "0,125" << 2 << "At most 2 decimals"
                                           << "No máximo 2 casas decimais";
        QTest::newRow("a decimal in a whole box")
            << "20,5" << 0 << "Whole numbers only" << QString::fromUtf8("Só números inteiros");
        // Each reading as the language writes a number, so that the two differ as the user reads them.
        QTest::newRow("a quantity read either way") << "25,000" << 8 << "25000 or 25?"
                                                    << "25000 ou 25?";
        QTest::newRow("a quantity with a point") << "25.000" << 8 << "25000 or 25?"
                                                 << "25000 ou 25?";
        // 1.234 is no dividend; 1234 is one only where a comma separates thousands.
        QTest::newRow("a dividend with a comma") << "1,234" << 2 << ""
                                                 << "No máximo 2 casas decimais";
        QTest::newRow("a dividend with a comma, read either way") << "1,230" << 2 << "1230 or 1.23?"
                                                                  << "1230 ou 1,23?";
        QTest::newRow("fifteen hundred or one and a half") << "1.500" << 8 << "1500 or 1.5?"
                                                           << "1500 ou 1,5?";
    }

    void namesTheReason()
    {
        QFETCH(QString, text);
        QFETCH(int, decimals);
        QFETCH(QString, english);
        QFETCH(QString, portuguese);
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("pt_BR")}) {
            const NumberJudgement judged = judgeNumberText(text, decimals, false, 0.0, language);
            QCOMPARE(numberReasonText(judged, decimals, language),
                     language == QLatin1String("en") ? english : portuguese);
        }
    }

    // A text read two ways ("1.500": 1500 or 1.5) judged against the box's decimals, sign and range, in
    // the window's language: asked only when both readings fit; refused with the decimal reading's reason
    // when neither does; taken when one does, unless that one reads the separator against the language (in
    // English a comma as a decimal point or a point between thousands, in Portuguese a comma between
    // thousands), where it is refused for the reason the language's own reading gives. Whatever the
    // system locale.
    void judgesATextReadTwoWaysByTheBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("lastPrice");
        QTest::addColumn<double>("value");       // taken where the language's reason is empty. Asked: the
                                                 // thousands reading
        QTest::addColumn<double>("decimal");     // asked: the decimal reading; NaN otherwise
        QTest::addColumn<QString>("english");    // in an English window, the question or the reason; empty
                                                 // when taken
        QTest::addColumn<QString>("portuguese"); // the same in a Portuguese one
        const double none = std::numeric_limits<double>::quiet_NaN();
        const double money = 1e15; // the portfolio's amounts: -1e15 to 1e15, two decimals
        const auto row = [](const QString &name, const QString &text, int decimals, double minimum,
                            double maximum, double last, double value, double decimal, const char *english,
                            const char *portuguese) {
            QTest::newRow(qPrintable(name))
                << text << decimals << minimum << maximum << last << value << decimal
                << QString::fromUtf8(english) << QString::fromUtf8(portuguese);
        };
        const char *const tooMany[] = {"At most 2 decimals", "No máximo 2 casas decimais"};
        const char *const change[] = {"Out of range: -1000 to 1000", "Fora do intervalo: -1000 a 1000"};
        for (const char *separator : {",", "."}) {
            const bool comma = QLatin1String(separator) == QLatin1String(",");
            const auto typed = [separator](const char *whole, const char *fraction) {
                return QString::fromLatin1(whole) + QLatin1String(separator) + QLatin1String(fraction);
            };
            const auto name = [separator](const char *what) {
                return QStringLiteral("%1, with \"%2\"").arg(QLatin1String(what), QLatin1String(separator));
            };
            // Both fit: the question, in either language.
            row(name("a dividend of 1230 or 1.23"), typed("1", "230"), 2, -money, money, 0, 1230, 1.23,
                "1230 or 1.23?", "1230 ou 1,23?");
            row(name("a change of 1000 or 1, the top exactly"), typed("1", "000"), 2, -1000, 1000, 0, 1000, 1,
                "1000 or 1?", "1000 ou 1?");
            row(name("a negative change, the bottom exactly"), typed("-1", "000"), 2, -1000, 1000, 0, -1000,
                -1, "-1000 or -1?", "-1000 ou -1?");
            row(name("a rate of three decimals"), typed("85", "123"), 3, 0, money, 0, 85123, 85.123,
                "85123 or 85.123?", "85123 ou 85,123?");
            // Only the thousands reading fits: the decimal one keeps too many decimals. Taken where the
            // language separates thousands so (a comma in English, a point in Portuguese); elsewhere the
            // decimal reading is the language's own, and its decimals are the reason.
            row(name("a dividend of 85123"), typed("85", "123"), 2, -money, money, 0, 85123, none,
                comma ? "" : tooMany[0], comma ? tooMany[1] : "");
            row(name("a withdrawal of 85123"), typed("-85", "123"), 2, -money, money, 0, -85123, none,
                comma ? "" : tooMany[0], comma ? tooMany[1] : "");
            // Only the decimal reading fits: the thousands one is out of range. Taken but for a comma in
            // English, whose own reading, in thousands, is out of range.
            row(name("a change of 1.5"), typed("1", "500"), 2, -1000, 1000, 0, 1.5, none,
                comma ? change[0] : "", "");
            row(name("a fall of 1.25"), typed("-1", "250"), 2, -1000, 1000, 0, -1.25, none,
                comma ? change[0] : "", "");
            row(name("a change of 1.255 in a box of three decimals"), typed("1", "255"), 3, -1000, 1000, 0,
                1.255, none, comma ? change[0] : "", "");
            row(name("1 just below a top of 999.99"), typed("1", "000"), 2, 0, 999.99, 0, 1, none,
                comma ? "Out of range: 0 to 999.99" : "", "");
            // Only the thousands reading fits, at the bottom of the range: the decimal reading is below it.
            row(name("1000 from a bottom of 1000"), typed("1", "000"), 2, 1000, 2000, 0, 1000, none,
                comma ? "" : "Out of range: 1000 to 2000", comma ? "Fora do intervalo: 1000 a 2000" : "");
            // Neither fits: the decimal reading's reason.
            row(name("a change of neither 1255 nor 1.255"), typed("1", "255"), 2, -1000, 1000, 0, none, none,
                tooMany[0], tooMany[1]);
            row(name("a fall of neither"), typed("-1", "255"), 2, -1000, 1000, 0, none, none, tooMany[0],
                tooMany[1]);
            row(name("a change of neither 5000 nor 5"), typed("5", "000"), 8, -1000, 1, 0, none, none,
                "Out of range: -1000 to 1", "Fora do intervalo: -1000 a 1");
            row(name("a minus in a box without negatives"), typed("-1", "500"), 2, 0, 1000, 0, none, none,
                "No negatives", "Sem negativos");
            // A whole box has no decimal reading.
            row(name("a period of 1255"), typed("1", "255"), 0, 1, 400, 0, none, none,
                "Out of range: 1 to 400", "Fora do intervalo: 1 a 400");
            row(name("a volume of 1000"), typed("1", "000"), 0, 0, 1e12, 0, 1000, none, "", "");
            // A last price that tells the readings apart decides, even for the reading that does not fit,
            // and in either language.
            row(name("the dollar in a box of two decimals"), typed("5", "432"), 2, 0, money, 5.43, none, none,
                tooMany[0], tooMany[1]);
            row(name("the dollar at 5.43"), typed("5", "430"), 2, 0, money, 5.43, 5.43, none, "", "");
            row(name("Bitcoin past the top"), typed("104", "532"), 8, 0, 1000, 104000, none, none,
                "Out of range: 0 to 1000", "Fora do intervalo: 0 a 1000");
            row(name("Bitcoin in thousands"), typed("104", "532"), 2, 0, money, 104000, 104532, none, "", "");
            // A last price that tells nothing leaves it to the box and the language.
            row(name("a price near neither"), typed("1", "500"), 2, -1000, 1000, 1e9, 1.5, none,
                comma ? change[0] : "", "");
            // Plain numbers as before.
            row(name("zeros past the decimals kept, read one way"), typed("0", "500"), 2, -1000, 1000, 0,
                none, none, tooMany[0], tooMany[1]);
            row(name("a change of 1500 past the top"), typed("1500", "0"), 2, -1000, 1000, 0, none, none,
                change[0], change[1]);
        }
        // Thousands and a decimal point, each written either way, in either language.
        row("thousands with a point, then a comma", "1.234,56", 2, -money, money, 0, 1234.56, none, "", "");
        row("thousands with a comma, then a point", "1,234.56", 2, -money, money, 0, 1234.56, none, "", "");
    }

    void judgesATextReadTwoWaysByTheBox()
    {
        QFETCH(QString, text);
        QFETCH(int, decimals);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(double, lastPrice);
        QFETCH(double, value);
        QFETCH(double, decimal);
        QFETCH(QString, english);
        QFETCH(QString, portuguese);
        for (const char *locale : {"C", "pt_BR"}) {
            DefaultLocale system(QString::fromLatin1(locale));
            for (const QString &language : {QStringLiteral("en"), QStringLiteral("pt_BR")}) {
                const QString said = language == QLatin1String("en") ? english : portuguese;
                const NumberJudgement judged =
                    judgeBoxText(text, decimals, minimum, maximum, lastPrice, language);
                if (!std::isnan(decimal)) {
                    QCOMPARE(int(judged.kind), int(NumberJudgement::Ambiguous));
                    QCOMPARE(judged.thousands, value);
                    QCOMPARE(judged.decimal, decimal);
                } else if (said.isEmpty()) {
                    QCOMPARE(int(judged.kind), int(NumberJudgement::Number));
                    QCOMPARE(judged.value, value);
                    QVERIFY(judged.decimals <= std::max(decimals, 0));
                } else {
                    QCOMPARE(int(judged.kind), int(NumberJudgement::NoNumber));
                }
                QCOMPARE(numberReasonText(judged, decimals, language), said);
            }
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
            // A thousand or one: neither is taken.
            *row("a thousand read either way") << 6 << "1,000" << 2.0 << "Min 2.000000";
            *row("thousands and decimals") << 6 << "1.234,56" << 1234.56 << "Min 1234.560000";
            *row("thousands and decimals, the other way") << 6 << "1,234.56" << 1234.56 << "Min 1234.560000";
            *row("a digit dropped from a group") << 6 << "1.23,56" << 2.0 << "Min 2.000000";
            *row("two commas") << 6 << "1,2,3" << 2.0 << "Min 2.000000";
            *row("a point and a comma") << 6 << "1.2,3" << 2.0 << "Min 2.000000";
            // Every key stays, and the whole text is judged: none of these is taken in part.
            *row("a digit past the box's decimals") << 6 << "0,0000015" << 2.0 << "Min 2.000000";
            *row("past the top") << 6 << "2000000000" << 2.0 << "Min 2.000000";
            *row("a minus the box does not hold") << 6 << "-5" << 2.0 << "Min 2.000000";
            *row("a letter") << 6 << "1x5" << 2.0 << "Min 2.000000";
            *row("an exponent") << 6 << "1e5" << 2.0 << "Min 2.000000";
            // A box with no decimals: a separator before three digits separates thousands.
            *row("no decimals, whole") << 0 << "150000" << 150000.0 << "Min 150000";
            *row("no decimals, a thousand with a comma") << 0 << "1,000" << 1000.0 << "Min 1000";
            *row("no decimals, a thousand with a point") << 0 << "1.000" << 1000.0 << "Min 1000";
            *row("no decimals, thousands with a point") << 0 << "25.000" << 25000.0 << "Min 25000";
            *row("no decimals, thousands with a comma") << 0 << "25,000" << 25000.0 << "Min 25000";
            *row("no decimals, fifteen hundred") << 0 << "1.500" << 1500.0 << "Min 1500";
            *row("no decimals, two digits after a comma") << 0 << "25,00" << 2.0 << "Min 2";
            *row("no decimals, a million in thousands") << 0 << "1.000.000" << 1e6 << "Min 1000000";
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
        QTest::addColumn<int>("top"); // the box's most
        for (const char *locale : {"C", "pt_BR"}) {
            const QString name = QString::fromLatin1(locale);
            QTest::newRow(qPrintable(name + ", whole")) << name << "55" << true << 55 << 400;
            QTest::newRow(qPrintable(name + ", a point at the end")) << name << "20," << false << 14 << 400;
            QTest::newRow(qPrintable(name + ", a comma is no thousands separator"))
                << name << "2,0" << false << 14 << 400;
            QTest::newRow(qPrintable(name + ", decimals")) << name << "20.5" << false << 14 << 400;
            QTest::newRow(qPrintable(name + ", past the top")) << name << "401" << false << 14 << 400;
            QTest::newRow(qPrintable(name + ", below the least")) << name << "0" << false << 14 << 400;
            // A separator before exactly three digits separates thousands.
            QTest::newRow(qPrintable(name + ", thousands with a point"))
                << name << "25.000" << true << 25000 << 1000000;
            QTest::newRow(qPrintable(name + ", thousands with a comma"))
                << name << "25,000" << true << 25000 << 1000000;
            QTest::newRow(qPrintable(name + ", fifteen hundred"))
                << name << "1.500" << true << 1500 << 1000000;
            QTest::newRow(qPrintable(name + ", two digits after a point"))
                << name << "1.50" << false << 14 << 1000000;
        }
    }

    void aWholeNumberBoxReadsWhatIsTyped()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(int, value);
        QFETCH(int, top);
        DefaultLocale system(locale);
        QWidget parent;
        bool ok = false;
        int period = 0;
        const AnsweredDialog answered = answerNumberDialog({typed}, Qt::Key_Return, [&]() {
            period = askWholeNumber(&parent, QStringLiteral("SMA period"), QStringLiteral("Period"), 14, 1,
                                    top, &ok);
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
        QTest::addColumn<QString>("language");  // the window's
        QTest::addColumn<QStringList>("typed"); // one after another; Enter after the last
        QTest::addColumn<QList<bool>>("okOn");  // after each
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("value");
        for (const char *locale : {"C", "pt_BR"}) {
            const QString name = QString::fromLatin1(locale);
            // A third decimal or thousands, read as the window's language reads the separator.
            QTest::newRow(qPrintable(name + ", a third decimal read as thousands, in Portuguese"))
                << name << "pt_BR" << QStringList{"1.234"} << QList<bool>{true} << true << 1234.0;
            QTest::newRow(qPrintable(name + ", a third decimal after a point, in English"))
                << name << "en" << QStringList{"1.234"} << QList<bool>{false} << false << 7.0;
            QTest::newRow(qPrintable(name + ", thousands with a comma, in English"))
                << name << "en" << QStringList{"1,234"} << QList<bool>{true} << true << 1234.0;
            QTest::newRow(qPrintable(name + ", a third decimal after a comma, in Portuguese"))
                << name << "pt_BR" << QStringList{"85,123"} << QList<bool>{false} << false << 7.0;
        }
        for (const char *locale : {"C", "pt_BR"}) {
            for (const char *language : {"en", "pt_BR"}) {
                const QString name =
                    QStringLiteral("%1, %2").arg(QLatin1String(locale), QLatin1String(language));
                const auto newRow = [&](const QString &rowName) -> QTestData & {
                    return QTest::newRow(qPrintable(rowName))
                           << QString::fromLatin1(locale) << QString::fromLatin1(language);
                };
                newRow(name + QLatin1String(", cash flow with a comma"))
                    << QStringList{"1000,50"} << QList<bool>{true} << true << 1000.5;
                newRow(name + QLatin1String(", with a point"))
                    << QStringList{"1000.5"} << QList<bool>{true} << true << 1000.5;
                newRow(name + QLatin1String(", a comma typed first"))
                    << QStringList{",5"} << QList<bool>{true} << true << 0.5;
                newRow(name + QLatin1String(", withdrawal"))
                    << QStringList{"-250,75"} << QList<bool>{true} << true << -250.75;
                newRow(name + QLatin1String(", two commas"))
                    << QStringList{"1,2,3"} << QList<bool>{false} << false << 7.0;
                newRow(name + QLatin1String(", a point and a comma"))
                    << QStringList{"1.2,3"} << QList<bool>{false} << false << 7.0;
                newRow(name + QLatin1String(", empty"))
                    << QStringList{""} << QList<bool>{false} << false << 7.0;
                // Every key stays; a text with a third decimal is no amount of two.
                newRow(name + QLatin1String(", a digit past the box's decimals"))
                    << QStringList{"0,125"} << QList<bool>{false} << false << 7.0;
                newRow(name + QLatin1String(", thousands and decimals"))
                    << QStringList{"1.234,56"} << QList<bool>{true} << true << 1234.56;
                newRow(name + QLatin1String(", read either way"))
                    << QStringList{"1.230"} << QList<bool>{false} << false << 7.0;
                newRow(name + QLatin1String(", an exponent"))
                    << QStringList{"1e5"} << QList<bool>{false} << false << 7.0;
                newRow(name + QLatin1String(", no number, then one"))
                    << QStringList{"1,2,3", "1,23"} << QList<bool>{false, true} << true << 1.23;
            }
        }
    }

    void aDialogWaitsForANumber()
    {
        QFETCH(QString, locale);
        QFETCH(QString, language);
        QFETCH(QStringList, typed);
        QFETCH(QList<bool>, okOn);
        QFETCH(bool, accepted);
        QFETCH(double, value);
        DefaultLocale system(locale);
        setNumberReasonLanguage(language);
        const auto english = qScopeGuard([]() { setNumberReasonLanguage(QStringLiteral("en")); });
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

    // Once Enter finds no number, the reason stands beside the box, in the window's language, written
    // again when the language changes while the dialog is open, and gone once the text is a number.
    void aDialogSaysWhy_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("portuguese");
        for (const char *locale : {"C", "pt_BR"}) {
            const auto row = [locale](const char *name) {
                return &(QTest::newRow(qPrintable(
                             QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(locale))))
                         << QString::fromLatin1(locale));
            };
            *row("a letter") << "1e5"
                             << "Not a number" << QString::fromUtf8("Não é um número");
            *row("a dividend read either way") << "1.230"
                                               << "1230 or 1.23?"
                                               << "1230 ou 1,23?";
            *row("a third decimal") << "104,5321"
                                    << "At most 2 decimals"
                                    << QString::fromUtf8("No máximo 2 casas decimais");
            *row("a quantity read either way") << "25.000"
                                               << "25000 or 25?"
                                               << "25000 ou 25?";
            *row("zeros past the decimals")
                << "0,500"
                << "At most 2 decimals" << QString::fromUtf8("No máximo 2 casas decimais");
            *row("a digit dropped from a group") << "1.23,56"
                                                 << "Not a number" << QString::fromUtf8("Não é um número");
        }
    }

    void aDialogSaysWhy()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, english);
        QFETCH(QString, portuguese);
        DefaultLocale system(locale);
        setNumberReasonLanguage(QStringLiteral("en"));
        QWidget parent;
        bool ok = false;
        QString whileTyping, afterEnter, switched, afterNumber;
        bool okOnAfterNumber = false;
        NextWidget<QDialog> dialog([&](QDialog *open) {
            QAbstractSpinBox *box = numberDialogBox(open);
            if (box) {
                typeIntoBox(box, typed);
                whileTyping = reasonBeside(box);
                QTest::keyClick(box, Qt::Key_Return);
                afterEnter = reasonBeside(box);
                setNumberReasonLanguage(QStringLiteral("pt_BR"));
                switched = reasonBeside(box);
                typeIntoBox(box, QStringLiteral("1.234,50"));
                afterNumber = reasonBeside(box);
                okOnAfterNumber = okEnabled(open);
            }
            open->reject();
        });
        askNumber(&parent, QStringLiteral("Add dividend"), QStringLiteral("Net amount"), 0.0, -1e15, 1e15, 2,
                  &ok);
        setNumberReasonLanguage(QStringLiteral("en"));
        QVERIFY(dialog.seen);
        QCOMPARE(whileTyping, QString());
        QCOMPARE(afterEnter, english);
        QCOMPARE(switched, portuguese);
        QCOMPARE(afterNumber, QString());
        QVERIFY(okOnAfterNumber);
    }

    // A number outside the box's range names the range, its bounds written as the language writes a
    // number with no more decimals than the box keeps, beside a whole-number box and a decimal one.
    void anOutOfRangeReasonNamesTheRange_data()
    {
        QTest::addColumn<int>("decimals"); // -1: a whole-number box
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("portuguese");
        QTest::newRow("a period read as thousands") << -1 << 1.0 << 400.0 << "25.000"
                                                    << "Out of range: 1 to 400"
                                                    << "Fora do intervalo: 1 a 400";
        QTest::newRow("a period of none") << -1 << 1.0 << 400.0 << "0"
                                          << "Out of range: 1 to 400"
                                          << "Fora do intervalo: 1 a 400";
        QTest::newRow("a target of nothing") << 8 << 0.00000001 << 1e9 << "0"
                                             << "Out of range: 0.00000001 to 1000000000"
                                             << "Fora do intervalo: 0,00000001 a 1000000000";
        QTest::newRow("a change past the top") << 2 << -1000.0 << 1000.0 << "1000,5"
                                               << "Out of range: -1000 to 1000"
                                               << "Fora do intervalo: -1000 a 1000";
        QTest::newRow("bounds with decimals") << 2 << 0.5 << 99.75 << "99,76"
                                              << "Out of range: 0.5 to 99.75"
                                              << "Fora do intervalo: 0,5 a 99,75";
    }

    void anOutOfRangeReasonNamesTheRange()
    {
        QFETCH(int, decimals);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(QString, typed);
        QFETCH(QString, english);
        QFETCH(QString, portuguese);
        setNumberReasonLanguage(QStringLiteral("en"));
        QWidget parent;
        bool ok = true;
        QString inEnglish, inPortuguese;
        NextWidget<QDialog> dialog([&](QDialog *open) {
            if (QAbstractSpinBox *box = numberDialogBox(open)) {
                typeIntoBox(box, typed);
                QTest::keyClick(box, Qt::Key_Return);
                inEnglish = reasonBeside(box);
                setNumberReasonLanguage(QStringLiteral("pt_BR"));
                inPortuguese = reasonBeside(box);
            }
            open->reject();
        });
        if (decimals < 0)
            askWholeNumber(&parent, QStringLiteral("SMA period"), QStringLiteral("Period"), int(minimum),
                           int(minimum), int(maximum), &ok);
        else
            askNumber(&parent, QStringLiteral("Target"), QStringLiteral("Price"), minimum, minimum, maximum,
                      decimals, &ok);
        setNumberReasonLanguage(QStringLiteral("en"));
        QVERIFY(dialog.seen);
        QVERIFY(!ok);
        QCOMPARE(inEnglish, english);
        QCOMPARE(inPortuguese, portuguese);
    }

    // A paste is kept whole, as typed keys are: a number is taken, anything else waits with its reason
    // instead of leaving the old number selected for Enter to take.
    void aPasteIsKeptWhole_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language"); // the window's
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("value");
        for (const char *locale : {"C", "pt_BR"}) {
            for (const char *language : {"en", "pt_BR"}) {
                const bool english = QLatin1String(language) == QLatin1String("en");
                const auto newRow = [&](const char *name) -> QTestData & {
                    return QTest::addRow("%s, %s, %s", locale, language, name)
                           << QString::fromLatin1(locale) << QString::fromLatin1(language);
                };
                newRow("thousands and decimals") << "1.234,56" << true << 1234.56;
                newRow("grouped with a space") << "1 234,56" << false << 7.0;
                newRow("an exponent") << "1e5" << false << 7.0;
                // 104.532 keeps a decimal too many for the amount: 104532 is the one reading it can be,
                // where the language separates thousands with that separator.
                newRow("a third decimal") << "104,532" << english << (english ? 104532.0 : 7.0);
                newRow("a third decimal after a point")
                    << "104.532" << !english << (english ? 7.0 : 104532.0);
                newRow("a fourth decimal") << "104,5321" << false << 7.0;
            }
        }
    }

    void aPasteIsKeptWhole()
    {
        QFETCH(QString, locale);
        QFETCH(QString, language);
        QFETCH(QString, pasted);
        QFETCH(bool, accepted);
        QFETCH(double, value);
        DefaultLocale system(locale);
        setNumberReasonLanguage(language);
        const auto english = qScopeGuard([]() { setNumberReasonLanguage(QStringLiteral("en")); });
        QWidget parent;
        bool ok = false;
        QString shown, reason;
        bool okOn = true, open = false;
        NextWidget<QDialog> dialog([&](QDialog *d) {
            QAbstractSpinBox *box = numberDialogBox(d);
            if (box) {
                QGuiApplication::clipboard()->setText(pasted);
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
                shown = shownBoxText(box);
                okOn = okEnabled(d);
                QTest::keyClick(box, Qt::Key_Return);
                open = d->isVisible();
                reason = reasonBeside(box);
            }
            if (d->isVisible())
                d->reject();
        });
        const double amount = askNumber(&parent, QStringLiteral("Add cash flow"), QStringLiteral("Amount"),
                                        7.0, -1e15, 1e15, 2, &ok);
        QVERIFY(dialog.seen);
        QCOMPARE(shown, pasted);
        QCOMPARE(okOn, accepted);
        QCOMPARE(open, !accepted);
        QCOMPARE(ok, accepted);
        QCOMPARE(amount, value);
        QCOMPARE(reason.isEmpty(), accepted);
    }

    // A box's own text for its value is that value, even written with three decimals after one to three
    // digits, as a text read two ways is typed: OK takes it untouched.
    void theBoxsOwnTextIsItsValue()
    {
        QWidget parent;
        bool ok = false;
        bool okOn = false;
        QString shown;
        NextWidget<QDialog> dialog([&](QDialog *d) {
            if (QAbstractSpinBox *box = numberDialogBox(d)) {
                shown = shownBoxText(box);
                okOn = okEnabled(d);
                QTest::keyClick(box, Qt::Key_Return);
            }
            if (d->isVisible())
                d->reject();
        });
        const double value =
            askNumber(&parent, QStringLiteral("Rate"), QStringLiteral("Rate"), 5.432, 0.0, 100.0, 3, &ok);
        QVERIFY(dialog.seen);
        QCOMPARE(shown, QStringLiteral("5.432"));
        QVERIFY(okOn);
        QVERIFY(ok);
        QCOMPARE(value, 5.432);
    }

    // A switch of the window's language while a dialog is open reads the text as the new language does:
    // OK waits on a text that is no longer a number, and takes what one now reads as, the text left as
    // typed.
    void aLanguageSwitchReadsTheTextAgain_data()
    {
        QTest::addColumn<QString>("typedIn");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("okBefore");
        QTest::addColumn<bool>("okAfter"); // in the other language
        QTest::addColumn<double>("value"); // taken with OK after the switch; 7 where it waits
        QTest::newRow("85,123, English to Portuguese") << "en"
                                                       << "85,123" << true << false << 7.0;
        QTest::newRow("85,123, Portuguese to English") << "pt_BR"
                                                       << "85,123" << false << true << 85123.0;
        QTest::newRow("85.123, English to Portuguese") << "en"
                                                       << "85.123" << false << true << 85123.0;
        QTest::newRow("85.123, Portuguese to English") << "pt_BR"
                                                       << "85.123" << true << false << 7.0;
        QTest::newRow("a number either way") << "en"
                                             << "85,12" << true << true << 85.12;
    }

    void aLanguageSwitchReadsTheTextAgain()
    {
        QFETCH(QString, typedIn);
        QFETCH(QString, typed);
        QFETCH(bool, okBefore);
        QFETCH(bool, okAfter);
        QFETCH(double, value);
        setNumberReasonLanguage(typedIn);
        const auto english = qScopeGuard([]() { setNumberReasonLanguage(QStringLiteral("en")); });
        QWidget parent;
        bool ok = false;
        bool okOnBefore = !okBefore, okOnAfter = !okAfter;
        QString shownAfter;
        NextWidget<QDialog> dialog([&](QDialog *open) {
            if (QAbstractSpinBox *box = numberDialogBox(open)) {
                typeIntoBox(box, typed);
                okOnBefore = okEnabled(open);
                setNumberReasonLanguage(typedIn == QLatin1String("en") ? QStringLiteral("pt_BR")
                                                                       : QStringLiteral("en"));
                okOnAfter = okEnabled(open);
                shownAfter = shownBoxText(box);
                clickOk(open);
            }
            if (open->isVisible())
                open->reject();
        });
        const double amount = askNumber(&parent, QStringLiteral("Add cash flow"), QStringLiteral("Amount"),
                                        7.0, -1e15, 1e15, 2, &ok);
        QVERIFY(dialog.seen);
        QCOMPARE(okOnBefore, okBefore);
        QCOMPARE(okOnAfter, okAfter);
        QCOMPARE(shownAfter, typed);
        QCOMPARE(ok, okAfter);
        QCOMPARE(amount, value);
    }

    // A dialog that grew to show a reason gives the room back once the reason goes, leaving no gap below
    // OK and Cancel; a dialog the user sized meanwhile keeps the user's size. A dialog of one box laid out
    // as QInputDialog's, and a form of two boxes whose reasons come and go one at a time.
    void aDialogGivesBackTheRoomOfAReason_data()
    {
        QTest::addColumn<bool>("form");
        QTest::addColumn<bool>("userSized");
        QTest::newRow("one box") << false << false;
        QTest::newRow("one box, sized by the user") << false << true;
        QTest::newRow("a form of two boxes") << true << false;
        QTest::newRow("a form of two boxes, sized by the user") << true << true;
    }

    void aDialogGivesBackTheRoomOfAReason()
    {
        QFETCH(bool, form);
        QFETCH(bool, userSized);
        setNumberReasonLanguage(QStringLiteral("pt_BR"));
        const auto english = qScopeGuard([]() { setNumberReasonLanguage(QStringLiteral("en")); });
        QDialog dialog;
        QList<NumberBox *> boxes;
        for (int i = 0; i < (form ? 2 : 1); ++i) {
            boxes << new NumberBox(&dialog);
            boxes.last()->setRange(-1e15, 1e15);
            boxes.last()->setValue(7.0);
        }
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        if (form) {
            auto *layout = new QFormLayout(&dialog);
            layout->addRow(QStringLiteral("Start"), boxes.at(0));
            layout->addRow(QStringLiteral("End"), boxes.at(1));
            layout->addRow(buttons);
        } else {
            auto *layout = new QVBoxLayout(&dialog);
            layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
            layout->addWidget(new QLabel(QStringLiteral("Valor"), &dialog));
            layout->addWidget(boxes.at(0));
            layout->addWidget(buttons);
        }
        holdOkForNumbers(buttons, {boxes.begin(), boxes.end()});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QSize opened = dialog.size();
        // Below OK and Cancel, only the layout's margin.
        const auto gapBelowButtons = [&]() { return dialog.height() - buttons->geometry().bottom() - 1; };
        const int margin = gapBelowButtons();
        for (NumberBox *box : boxes) {
            typeIntoBox(box, QStringLiteral("85,123"));
            QTest::keyClick(box, Qt::Key_Return);
            QCOMPARE(reasonBeside(box), QStringLiteral("No máximo 2 casas decimais"));
        }
        QTRY_VERIFY(dialog.height() > opened.height());
        QCOMPARE(gapBelowButtons(), margin);
        QSize sized = dialog.size();
        if (userSized) {
            sized += QSize(40, 60);
            dialog.resize(sized);
            QTRY_COMPARE(dialog.size(), sized);
        }
        // One reason goes, then the other.
        for (NumberBox *box : boxes) {
            typeIntoBox(box, QStringLiteral("85,12"));
            QCOMPARE(reasonBeside(box), QString());
            QApplication::processEvents();
            if (!userSized)
                QCOMPARE(gapBelowButtons(), margin);
        }
        if (userSized) {
            QCOMPARE(dialog.size(), sized);
            return;
        }
        QTRY_COMPARE(dialog.size(), opened);
        QCOMPARE(gapBelowButtons(), margin);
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
