#include "shell/price_box.h"

#include "shell/formats.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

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

PriceBox::PriceBox(QWidget *parent) : QDoubleSpinBox(parent), stepRule(steppedPrice) {}

void PriceBox::setStepRule(StepRule rule)
{
    stepRule = std::move(rule);
}

void PriceBox::stepBy(int steps)
{
    // A step starts from what the box shows, which with keyboard tracking off may be a value typed
    // and not yet taken. A text that is no number yet is put back and not stepped from, as Qt's own
    // boxes do. The special value text is a number (the minimum) that validate does not know.
    QString shown = lineEdit()->displayText();
    int cursor = lineEdit()->cursorPosition();
    double from = value();
    if (specialValueText().isEmpty() || shown != specialValueText()) {
        if (validate(shown, cursor) != QValidator::Acceptable) {
            interpretText();
            return;
        }
        from = valueFromText(shown);
    }
    // The rule sees the price as the box shows it, rounded to its decimals: a value a hair under 1
    // reads as 1 and must step as 1, or that 1 would be followed by 1.0001 instead of 2.
    setValue(stepRule(QString::number(from, 'f', decimals()).toDouble(), steps));
    if (style()->styleHint(QStyle::SH_SpinBox_SelectOnStep, nullptr, this))
        selectAll();
}

void holdOkForPrices(QDialogButtonBox *buttons, const QList<PriceBox *> &boxes)
{
    QPushButton *accept = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
    if (!accept)
        return;
    const auto recheck = [accept, boxes]() {
        bool all = true;
        for (PriceBox *box : boxes) {
            QString text = box->text();
            int cursor = 0;
            all = all && box->validate(text, cursor) == QValidator::Acceptable;
        }
        accept->setEnabled(all);
    };
    for (PriceBox *box : boxes)
        QObject::connect(box->findChild<QLineEdit *>(), &QLineEdit::textChanged, accept, recheck);
    recheck();
}

double askPrice(QWidget *parent, const QString &title, const QString &label, double value, double minimum,
                double maximum, int decimals, bool *ok)
{
    // On the heap and watched: the parent can be destroyed while the box runs its own event loop,
    // and would take a box on this stack with it.
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setWindowTitle(title);
    auto *text = new QLabel(label, dialog);
    auto *box = new PriceBox(dialog);
    // Decimals first: the range and the value are rounded to them.
    box->setDecimals(decimals);
    box->setRange(minimum, maximum);
    box->setValue(value);
    text->setBuddy(box);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    holdOkForPrices(buttons, {box});
    auto *layout = new QVBoxLayout(dialog);
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    layout->addWidget(text);
    layout->addWidget(box);
    layout->addWidget(buttons);
    // Selected, so that the first key typed replaces the price.
    box->setFocus();
    box->selectAll();

    const bool accepted = dialog->exec() == QDialog::Accepted && dialog;
    if (ok)
        *ok = accepted;
    const double chosen = accepted ? box->value() : value;
    delete dialog; // nothing when it went with its parent
    return chosen;
}
