#pragma once

#include <QDoubleSpinBox>
#include <QList>
#include <QSpinBox>
#include <QString>
#include <QStringView>

class QAbstractSpinBox;
class QDialog;
class QDialogButtonBox;
class QStatusBar;
class QWidget;

// How a number box judges what is typed in it, its prefix and suffix taken off and white space at either
// end left out. A "," and a "." are both a decimal point and both a thousands separator, whatever the
// language and the locale: the window writes its numbers with a point, and a Brazilian user types a
// comma. So:
// - one separator is the decimal point ("36,71", "0,125", "1000,50", ",5", and "5," on the way to "5,25");
// - a separator of one kind repeated, or followed by one of the other kind, separates thousands, and
//   the last separator of the other kind is the decimal point ("1.234.567", "1.234,56", "1,000.50"),
//   each group after the first three digits and the first one to three digits, not starting with 0;
// - one separator followed by exactly three digits after one to three digits that do not start with 0
//   ("25,000", "1.234", "104,532") can be read either way: with a thousands separator (25000), or with a
//   decimal point, its zeros at the end dropped ("1.500" is 1.5). In a box that keeps no decimals it
//   separates thousands ("25.000" is 25000). A price whose symbol's last price lies within a factor of
//   ten of one reading and not of the other is read that way. Otherwise a text both readings of which
//   fit the box (its decimals, its sign, its range) is read two ways (Ambiguous), and one neither fits
//   is refused for the decimal reading's reason. Where one reading fits, it is taken as a plain number
//   is, unless it reads the separator against the window's language, where it is never taken unasked:
//   in English a comma is no decimal point and a point no thousands separator; in Portuguese a comma
//   is no thousands separator (a point is either, as the window writes its own numbers with one).
//   Such a text is refused for the reason the language's own reading gives. So in a box of two
//   decimals "85,123" is 85123 in English and a decimal too many in Portuguese, "85.123" a decimal
//   too many in English and 85123 in Portuguese; in one that holds up to 1000, "1.500" is 1.5 in both,
//   and "1,500" is 1.5 in Portuguese and out of range (1500) in English.
// A text with a letter, a space inside, an exponent or a sign after a digit is no number. Whatever is
// no number is never taken for one, and neither is a text with more decimals than the box keeps, a
// decimal point where it keeps none ("7," may be on the way to "7,5"), a minus where it holds no
// negative number or a number outside its range.
struct NumberJudgement
{
    enum Kind
    {
        Number,   // `value`
        NoNumber, // `reason` says why
        Ambiguous // `thousands` or `decimal`
    };
    enum Reason
    {
        None,            // a number
        Empty,           // nothing typed, or a sign or a separator alone
        NotANumber,      // anything else no number is written as
        NoNegatives,     // a minus where the box holds no negative number
        TooManyDecimals, // more decimals than the box keeps
        OutOfRange       // a number outside the box's range (judgeBoxText)
    };
    Kind kind = NoNumber;
    Reason reason = Empty;
    double value = 0.0;     // finite, when a number
    int decimals = 0;       // its digits after the decimal point, when a number
    double thousands = 0.0; // when ambiguous: the text read with a thousands separator ("25,000": 25000)
    double decimal = 0.0;   // and read with a decimal point (25)
    double minimum = 0.0;   // out of range: the least number the box holds
    double maximum = 0.0;   // and the greatest
};

// `decimals`: the most the box keeps; `negatives`: whether it holds a negative number; `lastPrice`: the
// last price of the symbol a price box is for, anything not above 0 (or not finite) where there is none;
// `languageCode`: the window's language ("en", "pt_BR"). No range: any finite number fits.
NumberJudgement judgeNumberText(QStringView text, int decimals, bool negatives, double lastPrice,
                                const QString &languageCode);

// The same for a box holding `minimum` to `maximum` (bounds included): a minus allowed where `minimum` is
// below 0, and a number outside the range refused (OutOfRange, the bounds given). The range also tells a
// text read two ways: "1.500" in a box of -1000 to 1000 is 1.5, as 1500 is out of range.
NumberJudgement judgeBoxText(QStringView text, int decimals, double minimum, double maximum, double lastPrice,
                             const QString &languageCode);

// The short reason beside a box that holds no number, in English or (for "pt_BR") Portuguese: both
// readings named for an ambiguous text, each written as the language writes a number ("25000 or 25?",
// "1234 ou 1,234?"), the decimals kept for one with too many, the range for a number outside it, its
// bounds written the same way with at most the box's decimals ("Out of range: 1 to 400"). Empty for a
// number.
QString numberReasonText(const NumberJudgement &judged, int decimals, const QString &languageCode);

// The window's language, set on every switch of it: the boxes read a text read two ways as it does
// (judgeBoxText), and the reasons beside them are written in it. The reasons shown are written again at
// once, and a dialog's OK held for its boxes looks at them again.
void setNumberReasonLanguage(const QString &languageCode);
QString numberReasonLanguage();

// The value with a point, no group separator and no exponent: `most` decimals, those that are zeros
// at the end dropped down to `fewest` (so 5 with 2 and 8 gives "5.00", 0.14523 gives "0.14523").
// Never "-0": a value that rounds to zero is written without a sign.
QString writtenNumber(double value, int fewest, int most);

// A number in a reason said to the user, as writtenNumber writes it in English and with a comma for the
// decimal point in Portuguese ("0,5"): the way the reasons beside the boxes write one, and the way a
// Brazilian types and reads it.
QString reasonNumber(double value, int fewest, int most, const QString &languageCode);

// A box for a number that judges what is typed as judgeBoxText does, in the window's language
// (numberReasonLanguage), and writes as writtenNumber does, with all its decimals, whatever the locale. Every
// key typed or pasted stays in the box as typed; the whole text is judged when editing ends, and a text that
// is no number in range (or one read two ways) is never taken, however editing ends (Enter, Tab, a click
// elsewhere, the window losing focus):
// - a box a dialog's OK waits for (holdOkForNumbers) keeps the text as typed, and OK goes on waiting
//   with the reason beside the box;
// - any other box goes back to its last value and its text, and no one listening sees a change. Such a
//   box takes a value only when editing ends on a number (keyboard tracking off): while "1.234,56" is
//   typed, "1.234" is on the way and no number the user meant.
class NumberBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit NumberBox(QWidget *parent = nullptr);

    // The text shown, judged against the box's decimals, sign and range.
    NumberJudgement judged() const;

    QValidator::State validate(QString &input, int &pos) const override;
    double valueFromText(const QString &text) const override;
    QString textFromValue(double value) const override;
    // Qt's own fixup takes the locale's group separators out, which would make "1,5" read 15.
    void fixup(QString &input) const override;
    // A text that is no number is not stepped from, and stays as typed.
    void stepBy(int steps) override;

protected:
    // The last price of the symbol a price box is for, which tells "104,532" on Bitcoin from "5,432" on
    // the dollar; 0 where there is none.
    double lastPrice = 0.0;

private:
    NumberJudgement judgedText(const QString &text) const;
};

// The same for a whole number (the chart's indicator periods): "20" is 20; "20,5", "2,0" and "20," are
// no number.
class WholeNumberBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit WholeNumberBox(QWidget *parent = nullptr);

    NumberJudgement judged() const;

    QValidator::State validate(QString &input, int &pos) const override;
    int valueFromText(const QString &text) const override;
    QString textFromValue(int value) const override;
    void fixup(QString &input) const override;
    void stepBy(int steps) override;

private:
    NumberJudgement judgedText(const QString &text) const;
};

// The judgement of a NumberBox's or WholeNumberBox's text; a number for any other box.
NumberJudgement judgedBox(const QAbstractSpinBox *box);

// A box without OK (a filter that takes its value when editing ends) goes back to its last value when an
// edit ends on a text it cannot take. So that the user learns why, `said` is emitted then with the reason
// (numberReasonText, in the window's language), and the box's tooltip holds the reason until the next
// edit, when its own tooltip comes back; a change of the window's language writes it again.
// Esc during an edit puts the last value back, text and value agreeing, as Esc does where a dialog's
// Cancel stands: with no Esc of its own, the box would keep the text, and leaving it would take it.
// `taken` is emitted when an edit ends on a number the box takes, or a step changes its value while the
// box has the focus: an entry that makes any reason said before stale. A child of the box, made by
// sayWhyATextGoesBack.
class TextGoesBackReason : public QObject
{
    Q_OBJECT

public:
    explicit TextGoesBackReason(QAbstractSpinBox *box);
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void said(const QString &reason);
    void taken();

private:
    QString reasonText() const;
    void editEnded();
    void edited();
    void putBack();

    QAbstractSpinBox *box;
    NumberJudgement pending; // taken as an edit ends on a text the box cannot take
    NumberJudgement judged;  // the one the tooltip names
    bool waiting = false;
    bool shown = false;
    bool typing = false; // something typed or pasted since the last value was taken or put back
    QString ownToolTip;
};

TextGoesBackReason *sayWhyATextGoesBack(QAbstractSpinBox *box);

// Every box of `boxes` says in `bar` why a text went back (sayWhyATextGoesBack), for 5 s, and the reason
// goes sooner once a later entry in any of them is taken: it would stand beside a value it does not speak
// of. A message of anyone else in the bar is left alone.
void sayWhyTextsGoBack(QStatusBar *bar, const QList<QAbstractSpinBox *> &boxes);

// As in QInputDialog, the OK button of `buttons` waits while any of `boxes` holds a text that is no
// number in range: a click on it then would take the value shown before instead of what is typed, and
// once an edit ends on such a text, the reason stands beside the box (below it in a form). A dialog
// that grew to show the reason gives that room back once it goes, unless the user sized it meanwhile.
// Enter in a box that holds no number does nothing either, where Qt's box would put its last value
// back and let the dialog take it in the same key press, and leaving such a box keeps what is typed in
// it. The boxes follow what is typed (keyboard tracking on), so that OK takes what is shown.
void holdOkForNumbers(QDialogButtonBox *buttons, const QList<QAbstractSpinBox *> &boxes);

// Modal input boxes for one number, laid out as QInputDialog lays out its own (the label, the box, OK
// and Cancel; the box focused with its text selected; Enter accepts; OK waits while the text is no
// number in range), with a NumberBox or a WholeNumberBox for the box. `*ok` tells whether it was
// accepted; the value given is returned otherwise, also when the parent was destroyed while it was open.
double askNumber(QWidget *parent, const QString &title, const QString &label, double value, double minimum,
                 double maximum, int decimals, bool *ok);
int askWholeNumber(QWidget *parent, const QString &title, const QString &label, int value, int minimum,
                   int maximum, bool *ok);

// askNumber with `box` for its box: a number box of another kind (askPrice's PriceBox), a child of
// `dialog`, which is laid out, run and deleted as askNumber's own.
double askNumberIn(QDialog *dialog, NumberBox *box, const QString &title, const QString &label, double value,
                   double minimum, double maximum, int decimals, bool *ok);
