#pragma once

#include "shell/number_box.h"

#include <QString>

#include <functional>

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

// A price as the window writes it: as formatPrice does, with more decimals, up to `most`, only where the
// value carries more. So 104532.18 stays 104532.18 and 5 reads 5.0000 as in the quote table, and a coin
// typed as 0.14523 keeps its fifth decimal.
QString writtenPrice(double value, int most);

// A box for a price, or for a distance between prices, that reads and writes its number as a NumberBox
// does, and whose steps come from a rule rather than from a fixed single step: every way of stepping
// (keys, Page keys, wheel, arrow buttons with their repeat, the context menu) goes through stepBy, which
// asks the rule for the new value from the value as the box shows it. Nothing is rewritten while the
// user types, so what is typed stays as typed. A price is written as writtenPrice writes it.
class PriceBox : public NumberBox
{
    Q_OBJECT

public:
    // The value `steps` steps (negative: down) from `value`; `value` itself where no step can be taken,
    // which leaves the box as it is.
    using StepRule = std::function<double(double value, int steps)>;

    // Steps by steppedPrice until another rule is given.
    explicit PriceBox(QWidget *parent = nullptr);

    void setStepRule(StepRule rule);
    // A box for a distance between prices (the book's step) writes all its decimals, as a number box
    // does, instead of writing its value as a price. Given before the box is given its value: the text
    // shown is written again only when the value is.
    void setWrittenAsPrice(bool asPrice);
    // The last price of the symbol the box is for (0: none), which tells how a text read two ways is
    // meant: "104,532" is 104532 on Bitcoin and "5,432" is 5.432 on the dollar.
    void setLastPrice(double price);

    void stepBy(int steps) override;
    QString textFromValue(double value) const override;

private:
    StepRule stepRule;
    bool writtenAsPrice = true;
};

// A modal input box for one price (askNumber's), with a PriceBox for the box, given the symbol's last
// price (0: none).
double askPrice(QWidget *parent, const QString &title, const QString &label, double value, double minimum,
                double maximum, int decimals, bool *ok, double lastPrice = 0.0);
