#pragma once

#include <QDoubleSpinBox>
#include <QString>

#include <functional>

class QDialogButtonBox;
class QWidget;

// One step of a price box (an arrow key, a wheel notch, an arrow button; Page Up and Down make ten):
// below 1 one unit of the last digit the price rule (priceDecimals) shows for the value, so a coin
// priced below a cent moves by its own tick instead of jumping past 1 or down to the box's minimum;
// from 1 up a whole 1, as the boxes always stepped. Non-finite values step by 1.
double priceStep(double value);

// The price `steps` steps (negative: down) from `value`, each of priceStep(value). A step down from 1 or
// more never passes 1, so a price in the ones cannot fall to a box's least value in one press (from 5,
// Page Down stops at 1); from 1 itself the step down is that of the prices just below it, so 1 goes to
// 0.9999. The box keeps the result within its range and decimals.
double steppedPrice(double value, int steps);

// A box for a price, or for a distance between prices, whose steps come from a rule rather than from
// a fixed single step: every way of stepping (keys, Page keys, wheel, arrow buttons with their repeat,
// the context menu) goes through stepBy, which asks the rule for the new value from the value as the
// box shows it. Nothing is rewritten while the user types, so what is typed stays as typed.
class PriceBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    // The value `steps` steps (negative: down) from `value`.
    using StepRule = std::function<double(double value, int steps)>;

    // Steps by steppedPrice until another rule is given.
    explicit PriceBox(QWidget *parent = nullptr);

    void setStepRule(StepRule rule);
    void stepBy(int steps) override;

private:
    StepRule stepRule;
};

// As in QInputDialog, the OK button of `buttons` waits while any of `boxes` holds a text that is no
// price in range: a click on it then ("0" typed below the least price, say) would take the value shown
// before instead of what is typed.
void holdOkForPrices(QDialogButtonBox *buttons, const QList<PriceBox *> &boxes);

// A modal input box for one price, laid out as QInputDialog::getDouble lays out its own (the label, the
// box, OK and Cancel; the box focused with its text selected; Enter accepts; OK waits while the text is
// no price in range), with a PriceBox for the box. `*ok` tells whether it was accepted; the value given
// is returned otherwise, also when the parent was destroyed while the box was open.
double askPrice(QWidget *parent, const QString &title, const QString &label, double value, double minimum,
                double maximum, int decimals, bool *ok);
