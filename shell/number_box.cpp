#include "shell/number_box.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>

NumberText readNumberText(QStringView text)
{
    NumberText number;
    text = text.trimmed();
    qsizetype at = 0;
    if (!text.isEmpty() && (text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+'))) {
        number.minus = text.front() == QLatin1Char('-');
        ++at;
    }
    // Written again in the C locale's form, which QString::toDouble reads whatever the locale.
    QString plain = number.minus ? QStringLiteral("-0") : QStringLiteral("0");
    int points = 0;
    int digits = 0;
    int decimals = 0;
    for (; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            plain += c;
            ++digits;
            if (points > 0)
                ++decimals;
        } else if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
            plain += QLatin1Char('.');
            ++points;
        } else {
            number.reading = NumberText::Foreign;
            return number;
        }
    }
    if (digits == 0 || points > 1)
        return number; // Partial
    if (plain.endsWith(QLatin1Char('.')))
        plain.chop(1); // "5," is 5, typed on the way to "5,25"
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return number; // digits past what a double holds: no number in any box's range
    number.reading = NumberText::Number;
    number.value = value;
    number.decimals = decimals;
    number.point = points > 0;
    return number;
}

QString writtenNumber(double value, int fewest, int most)
{
    if (!std::isfinite(value))
        return QString::number(value);
    most = std::max(most, 0);
    fewest = std::clamp(fewest, 0, most);
    QString text = QString::number(value, 'f', most);
    if (text.startsWith(QLatin1Char('-')) && std::all_of(text.cbegin() + 1, text.cend(), [](QChar c) {
            return c == QLatin1Char('0') || c == QLatin1Char('.');
        }))
        text.remove(0, 1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return text;
    while (text.size() - point - 1 > fewest && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

namespace {
// The number part of a box's text: the prefix and suffix taken off, as Qt's boxes take them off.
QStringView numberPart(const QString &text, const QString &prefix, const QString &suffix)
{
    QStringView part(text);
    if (!prefix.isEmpty() && part.startsWith(prefix))
        part = part.mid(prefix.size());
    if (!suffix.isEmpty() && part.endsWith(suffix))
        part.chop(suffix.size());
    return part;
}

// A character no number is typed with is refused, as Qt's boxes refuse it, and so are a minus where the
// box holds no negative number and a digit past the box's decimals. Anything else a number is typed with
// is shown as typed, and taken only when it is a number the box holds, within its range. A box without
// decimals takes no point: refusing it would turn "1,000" into 1000, and refusing the digits after it
// into 1.
QValidator::State numberState(const NumberText &number, int decimals, double minimum, double maximum)
{
    if (number.reading == NumberText::Foreign || (number.minus && minimum >= 0.0))
        return QValidator::Invalid;
    if (number.reading != NumberText::Number || (number.point && decimals == 0))
        return QValidator::Intermediate;
    if (number.decimals > decimals)
        return QValidator::Invalid;
    if (number.value < minimum || number.value > maximum)
        return QValidator::Intermediate;
    return QValidator::Acceptable;
}

// A box a dialog's OK waits for follows the typed text (keyboard tracking on), so that OK takes what is
// shown. Qt ends an edit on a text it cannot take by putting the box's value back and writing it over the
// text, and for such a box that value is the last number on the way to what is typed ("1.234" of
// "1.234,56"): the text would read as a number the user never meant, and OK would take it. So while the
// box holds no number, Enter does nothing (Qt would also let the dialog take the value in the same key
// press), and leaving the box keeps the text as typed.
class WaitsForNumber : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::FocusOut)
            return false;
        // Cast by its meta-object: the box's own destructor sends it its focus leaving once it is no
        // longer a box, and is then left alone.
        auto *box = qobject_cast<QAbstractSpinBox *>(watched);
        if (!box || box->hasAcceptableInput())
            return false;
        if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            return key == Qt::Key_Return || key == Qt::Key_Enter;
        }
        // Qt's own leaving, less the value written over the text.
        if (auto *edit = box->findChild<QLineEdit *>())
            QCoreApplication::sendEvent(edit, event);
        box->update();
        Q_EMIT box->editingFinished();
        return true;
    }
};
} // namespace

// A box takes a value only when editing ends: what it holds while a number is typed would be each number
// on the way to it, and a text that is no number would leave the last of them behind. A box a dialog's OK
// waits for follows the text again (holdOkForNumbers).
NumberBox::NumberBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    setKeyboardTracking(false);
}

QValidator::State NumberBox::validate(QString &input, int &) const
{
    if (!specialValueText().isEmpty() && input == specialValueText())
        return QValidator::Acceptable;
    return numberState(readNumberText(numberPart(input, prefix(), suffix())), decimals(), minimum(),
                       maximum());
}

double NumberBox::valueFromText(const QString &text) const
{
    if (!specialValueText().isEmpty() && text == specialValueText())
        return minimum();
    const NumberText number = readNumberText(numberPart(text, prefix(), suffix()));
    return number.reading == NumberText::Number ? number.value : value();
}

QString NumberBox::textFromValue(double value) const
{
    return writtenNumber(value, decimals(), decimals());
}

void NumberBox::fixup(QString &) const {}

void NumberBox::stepBy(int steps)
{
    // A text that is no number is neither stepped from nor put back: Qt would put the last value back
    // without a signal, and a dialog's OK would go on waiting beside a number it does not see.
    if (!hasAcceptableInput())
        return;
    QDoubleSpinBox::stepBy(steps);
}

WholeNumberBox::WholeNumberBox(QWidget *parent) : QSpinBox(parent)
{
    setKeyboardTracking(false);
}

QValidator::State WholeNumberBox::validate(QString &input, int &) const
{
    if (!specialValueText().isEmpty() && input == specialValueText())
        return QValidator::Acceptable;
    return numberState(readNumberText(numberPart(input, prefix(), suffix())), 0, minimum(), maximum());
}

int WholeNumberBox::valueFromText(const QString &text) const
{
    if (!specialValueText().isEmpty() && text == specialValueText())
        return minimum();
    const NumberText number = readNumberText(numberPart(text, prefix(), suffix()));
    if (number.reading != NumberText::Number || number.value < INT_MIN || number.value > INT_MAX)
        return value();
    return int(number.value);
}

QString WholeNumberBox::textFromValue(int value) const
{
    return QString::number(value);
}

void WholeNumberBox::fixup(QString &) const {}

void WholeNumberBox::stepBy(int steps)
{
    if (!hasAcceptableInput())
        return;
    QSpinBox::stepBy(steps);
}

void holdOkForNumbers(QDialogButtonBox *buttons, const QList<QAbstractSpinBox *> &boxes)
{
    QPushButton *accept = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
    if (!accept)
        return;
    const auto recheck = [accept, boxes]() {
        bool all = true;
        for (QAbstractSpinBox *box : boxes)
            all = all && box->hasAcceptableInput();
        accept->setEnabled(all);
    };
    for (QAbstractSpinBox *box : boxes) {
        // OK takes what is shown, even clicked where a button takes no focus.
        box->setKeyboardTracking(true);
        // Typing changes the text; a step or a value set in code, and the last value put back when
        // editing ends, change it with the text's own signals blocked.
        QObject::connect(box->findChild<QLineEdit *>(), &QLineEdit::textChanged, accept, recheck);
        QObject::connect(box, &QAbstractSpinBox::editingFinished, accept, recheck);
        if (auto *number = qobject_cast<QDoubleSpinBox *>(box))
            QObject::connect(number, &QDoubleSpinBox::valueChanged, accept, recheck);
        else if (auto *whole = qobject_cast<QSpinBox *>(box))
            QObject::connect(whole, &QSpinBox::valueChanged, accept, recheck);
        box->installEventFilter(new WaitsForNumber(box));
    }
    recheck();
}

namespace {
// Gives `dialog` its title, the label, `box` (a child of `dialog`, already given its range and value) and
// OK and Cancel, with OK held by holdOkForNumbers and the box focused with its text selected.
void layOutNumberDialog(QDialog *dialog, const QString &title, const QString &label, QAbstractSpinBox *box)
{
    dialog->setWindowTitle(title);
    auto *text = new QLabel(label, dialog);
    text->setBuddy(box);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    holdOkForNumbers(buttons, {box});
    auto *layout = new QVBoxLayout(dialog);
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    layout->addWidget(text);
    layout->addWidget(box);
    layout->addWidget(buttons);
    // Selected, so that the first key typed replaces the number.
    box->setFocus();
    box->selectAll();
}

// Runs a laid-out dialog and deletes it: the box's value when it was accepted, else `given`.
template <typename Box, typename Value>
Value runNumberDialog(QDialog *dialog, Box *box, Value given, bool *ok)
{
    // Watched: the parent can be destroyed while the dialog runs its own event loop, and takes the
    // dialog and its box with it.
    QPointer<QDialog> watched(dialog);
    const bool accepted = dialog->exec() == QDialog::Accepted && watched;
    if (ok)
        *ok = accepted;
    const Value chosen = accepted ? Value(box->value()) : given;
    delete watched.data(); // nothing when it went with its parent
    return chosen;
}
} // namespace

double askNumberIn(QDialog *dialog, NumberBox *box, const QString &title, const QString &label, double value,
                   double minimum, double maximum, int decimals, bool *ok)
{
    // Decimals first: the range and the value are rounded to them.
    box->setDecimals(decimals);
    box->setRange(minimum, maximum);
    box->setValue(value);
    layOutNumberDialog(dialog, title, label, box);
    return runNumberDialog(dialog, box, value, ok);
}

double askNumber(QWidget *parent, const QString &title, const QString &label, double value, double minimum,
                 double maximum, int decimals, bool *ok)
{
    auto *dialog = new QDialog(parent);
    return askNumberIn(dialog, new NumberBox(dialog), title, label, value, minimum, maximum, decimals, ok);
}

int askWholeNumber(QWidget *parent, const QString &title, const QString &label, int value, int minimum,
                   int maximum, bool *ok)
{
    auto *dialog = new QDialog(parent);
    auto *box = new WholeNumberBox(dialog);
    box->setRange(minimum, maximum);
    box->setValue(value);
    layOutNumberDialog(dialog, title, label, box);
    return runNumberDialog(dialog, box, value, ok);
}
