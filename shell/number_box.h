#pragma once

#include <QDoubleSpinBox>
#include <QList>
#include <QSpinBox>
#include <QString>
#include <QStringView>

class QAbstractSpinBox;
class QDialog;
class QDialogButtonBox;
class QWidget;

// What a number box's text says, its prefix and suffix taken off. A "," and a "." are both the decimal
// point, whatever the language and the locale: the window writes its numbers with a point, and a
// Brazilian user types a comma. Neither is ever a thousands separator, so "1,000" is one, not a
// thousand, and a text with two of them says no number at all.
struct NumberText
{
    enum Reading
    {
        Number,  // digits with at most one decimal point, and a sign in front at most
        Partial, // only characters a number is typed with, yet no number: empty, a sign or a point alone,
                 // two points ("1,2,3", "1.2,3")
        Foreign  // a character no number is typed with (a letter, a space inside, a sign after a digit)
    };
    Reading reading = Partial;
    double value = 0.0; // finite, when reading is Number
    int decimals = 0;   // digits after the point, when reading is Number
    bool point = false; // a decimal point typed, when reading is Number ("5," has one, and no decimals)
    bool minus = false; // a "-" in front, whatever the reading
};

// Reads a typed text; white space at either end is not part of it.
NumberText readNumberText(QStringView text);

// The value with a point, no group separator and no exponent: `most` decimals, those that are zeros
// at the end dropped down to `fewest` (so 5 with 2 and 8 gives "5.00", 0.14523 gives "0.14523").
// Never "-0": a value that rounds to zero is written without a sign.
QString writtenNumber(double value, int fewest, int most);

// A box for a number that reads what is typed as readNumberText does and writes as writtenNumber
// does, with all its decimals, whatever the locale. A digit past the box's decimals is refused, as Qt's
// boxes refuse it. A text that is no number, out of range, or with a point in a box without decimals
// (where "1,000" is no thousand, and no one either) is shown as typed but never taken, however editing
// ends (Enter, Tab, a click elsewhere, the window losing focus):
// - a box a dialog's OK waits for (holdOkForNumbers) keeps the text as typed, and OK goes on waiting;
// - any other box goes back to its last value and its text, and no one listening sees a change. Such a
//   box takes a value only when editing ends on a number (keyboard tracking off): while "1.234,56" is
//   typed, "1.234" is on the way and no number the user meant.
class NumberBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit NumberBox(QWidget *parent = nullptr);

    QValidator::State validate(QString &input, int &pos) const override;
    double valueFromText(const QString &text) const override;
    QString textFromValue(double value) const override;
    // Qt's own fixup takes the locale's group separators out, which would make "1,5" read 15.
    void fixup(QString &input) const override;
    // A text that is no number is not stepped from, and stays as typed.
    void stepBy(int steps) override;
};

// The same for a whole number (the chart's indicator periods): "20" is 20; "20,5", "2,0" and "20," are
// no number.
class WholeNumberBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit WholeNumberBox(QWidget *parent = nullptr);

    QValidator::State validate(QString &input, int &pos) const override;
    int valueFromText(const QString &text) const override;
    QString textFromValue(int value) const override;
    void fixup(QString &input) const override;
    void stepBy(int steps) override;
};

// As in QInputDialog, the OK button of `buttons` waits while any of `boxes` holds a text that is no
// number in range: a click on it then would take the value shown before instead of what is typed.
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
