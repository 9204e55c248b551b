#include "shell/price_box.h"

#include "shell/formats.h"

#include <QDialog>
#include <QLineEdit>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <utility>

double priceStep(double value)
{
    if (!std::isfinite(value) || value >= 1.0)
        return 1.0;
    // The boxes' prices read like the quote table's, so the unit is that of the table's text.
    return std::pow(10.0, -priceDecimals(value, 4));
}

double steppedPrice(double value, int steps)
{
    if (steps < 0 && value >= 1.0) {
        // A whole 1 down would take 1 to 0 (the box's least value) and 1.5 to a third of its price in
        // one press: the ones stop at 1, and below it the steps are those of the prices there.
        if (value > 1.0)
            return std::max(1.0, value + steps);
        return 1.0 + steps * priceStep(std::nextafter(1.0, 0.0));
    }
    return value + steps * priceStep(value);
}

QString writtenPrice(double value, int most)
{
    return writtenNumber(value, std::min(formatPriceDecimals(value), most), most);
}

PriceBox::PriceBox(QWidget *parent) : NumberBox(parent), stepRule(steppedPrice) {}

void PriceBox::setStepRule(StepRule rule)
{
    stepRule = std::move(rule);
}

void PriceBox::setWrittenAsPrice(bool asPrice)
{
    writtenAsPrice = asPrice;
}

void PriceBox::setLastPrice(double price)
{
    lastPrice = price;
}

QString PriceBox::textFromValue(double value) const
{
    return writtenAsPrice ? writtenPrice(value, decimals()) : NumberBox::textFromValue(value);
}

void PriceBox::stepBy(int steps)
{
    // A step starts from what the box shows, which with keyboard tracking off may be a value typed and
    // not yet taken. A text that is no number is not stepped from, and stays as typed. The special
    // value text reads as the minimum.
    if (!hasAcceptableInput())
        return;
    // The rule sees the price as the box shows it, rounded to its decimals: a value a hair under 1
    // reads as 1 and must step as 1, or that 1 would be followed by 1.0001 instead of 2.
    const double from = QString::number(valueFromText(lineEdit()->displayText()), 'f', decimals()).toDouble();
    const double stepped = stepRule(from, steps);
    // A rule that gives the value back moves nothing: a text typed and not yet taken stays as typed.
    if (stepped == from)
        return;
    setValue(stepped);
    // Selected, as Qt's boxes select it after a step, so that the next digit typed replaces the price.
    if (style()->styleHint(QStyle::SH_SpinBox_SelectOnStep, nullptr, this))
        selectAll();
}

double askPrice(QWidget *parent, const QString &title, const QString &label, double value, double minimum,
                double maximum, int decimals, bool *ok, double lastPrice)
{
    auto *dialog = new QDialog(parent);
    auto *box = new PriceBox(dialog);
    box->setLastPrice(lastPrice);
    return askNumberIn(dialog, box, title, label, value, minimum, maximum, decimals, ok);
}
