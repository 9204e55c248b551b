#include "shell/number_box.h"
#include "shell/text_picker.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {
bool isSeparator(QChar c)
{
    return c == QLatin1Char(',') || c == QLatin1Char('.');
}

// Whether digits separated by thousands separators are written as such: the first group one to three
// digits, not starting with 0, every other exactly three.
bool thousandsGroups(const QList<QStringView> &groups)
{
    if (groups.isEmpty() || groups.front().isEmpty() || groups.front().size() > 3 ||
        groups.front().front() == QLatin1Char('0'))
        return false;
    return std::all_of(groups.cbegin() + 1, groups.cend(),
                       [](QStringView group) { return group.size() == 3; });
}

// `whole` and `fraction` (digits only), with a minus in front when `minus`; false past what a double holds.
bool plainValue(bool minus, const QString &whole, QStringView fraction, double &value)
{
    QString plain = minus ? QStringLiteral("-0") : QStringLiteral("0");
    plain += whole;
    if (!fraction.isEmpty())
        plain += QLatin1Char('.') + fraction.toString();
    bool ok = false;
    value = plain.toDouble(&ok);
    return ok && std::isfinite(value);
}

bool withinTenfold(double reading, double price)
{
    const double size = std::fabs(reading);
    return size >= price / 10.0 && size <= price * 10.0;
}

NumberJudgement numberJudged(double value)
{
    NumberJudgement judged;
    judged.kind = NumberJudgement::Number;
    judged.reason = NumberJudgement::None;
    judged.value = value;
    return judged;
}

NumberJudgement noNumber(NumberJudgement::Reason reason)
{
    NumberJudgement judged;
    judged.reason = reason;
    return judged;
}

// The judgement of judgeNumberText and judgeBoxText, with the range a number must lie in (either bound
// infinite where there is none).
NumberJudgement judgeText(QStringView text, int decimals, bool negatives, double minimum, double maximum,
                          double lastPrice, const QString &languageCode)
{
    text = text.trimmed();
    bool minus = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+'))) {
        minus = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    QList<qsizetype> separators;
    int digits = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (isSeparator(c))
            separators << at;
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else
            return noNumber(NumberJudgement::NotANumber);
    }
    if (digits == 0)
        return noNumber(separators.size() > 1 ? NumberJudgement::NotANumber : NumberJudgement::Empty);

    // The digits before the decimal point (thousands separators taken out) and after it.
    QString whole;
    QStringView fraction;
    bool point = false; // a decimal point, with digits after it or not ("7,")
    bool ambiguous = false;
    if (separators.isEmpty()) {
        whole = text.toString();
    } else if (separators.size() == 1) {
        const qsizetype at = separators.front();
        whole = text.left(at).toString();
        fraction = text.mid(at + 1);
        point = true;
        ambiguous = fraction.size() == 3 && thousandsGroups({text.left(at)});
    } else {
        // The last separator is the decimal point when it is the only one of its kind and follows the
        // other kind; otherwise every separator is a thousands separator.
        const QChar last = text.at(separators.back());
        const bool mixed = text.at(separators.front()) != last;
        const qsizetype groupsEnd = mixed ? separators.back() : text.size();
        QList<QStringView> groups;
        qsizetype from = 0;
        for (qsizetype at : separators) {
            if (at >= groupsEnd)
                break;
            if (text.at(at) != text.at(separators.front()))
                return noNumber(NumberJudgement::NotANumber); // "1.2,3.4"
            groups << text.mid(from, at - from);
            from = at + 1;
        }
        groups << text.mid(from, groupsEnd - from);
        if (!thousandsGroups(groups))
            return noNumber(NumberJudgement::NotANumber);
        for (QStringView group : groups)
            whole += group;
        if (mixed)
            fraction = text.mid(separators.back() + 1);
        point = mixed;
    }

    double value = 0.0;
    if (!plainValue(minus, whole, fraction, value))
        return noNumber(NumberJudgement::NotANumber);
    // A reading of the text, `places` digits after its decimal point, taken as a plain number is: no
    // minus where the box holds no negative number, no more decimals than it keeps, and none at all,
    // nor a decimal point, where it keeps none ("7," may be on the way to "7,5", and is no seven
    // either), then within the range.
    const auto taken = [&](double reading, int places, bool withPoint) {
        if (minus && !negatives)
            return noNumber(NumberJudgement::NoNegatives);
        if (places > std::max(decimals, 0) || (withPoint && decimals <= 0))
            return noNumber(NumberJudgement::TooManyDecimals);
        if (reading < minimum || reading > maximum) {
            NumberJudgement outside = noNumber(NumberJudgement::OutOfRange);
            outside.minimum = minimum;
            outside.maximum = maximum;
            return outside;
        }
        NumberJudgement judged = numberJudged(reading == 0.0 ? 0.0 : reading); // never -0
        judged.decimals = places;
        return judged;
    };
    if (!ambiguous)
        return taken(value, int(fraction.size()), point);

    double thousands = 0.0;
    if (!plainValue(minus, whole + fraction.toString(), {}, thousands))
        return noNumber(NumberJudgement::NotANumber);
    const NumberJudgement asThousands = taken(thousands, 0, false);
    // A box that keeps no decimals has no decimal reading: the separator separates thousands.
    if (decimals <= 0)
        return asThousands;
    // The decimal reading is the number the three digits make after the point: "1.500" is 1.5, which a
    // box of two decimals holds. Its zeros at the end are what makes the text look like thousands, not
    // decimals the user asked for.
    int places = 3;
    while (places > 0 && fraction.at(places - 1) == QLatin1Char('0'))
        --places;
    const NumberJudgement asDecimal = taken(value, places, true);
    // A price lying within a factor of ten of one reading and not of the other says which one is meant,
    // and that reading is judged alone: "5,432" on the dollar is no 5432 in a box of two decimals.
    if (std::isfinite(lastPrice) && lastPrice > 0.0) {
        const bool nearThousands = withinTenfold(thousands, lastPrice);
        if (nearThousands != withinTenfold(value, lastPrice))
            return nearThousands ? asThousands : asDecimal;
    }
    // Asked only when both readings are numbers the box takes: the question is the word said before
    // either is taken. When neither fits, the reason is the decimal reading's, as a single separator is
    // first a decimal point: "1,255" in a box of two decimals keeps two decimals, whatever 1255 would be.
    const bool thousandsFits = asThousands.kind == NumberJudgement::Number;
    const bool decimalFits = asDecimal.kind == NumberJudgement::Number;
    if (thousandsFits && decimalFits) {
        NumberJudgement both;
        both.kind = NumberJudgement::Ambiguous;
        both.reason = NumberJudgement::None;
        both.thousands = thousands;
        both.decimal = value;
        return both;
    }
    // One reading fits, and is taken as a plain number is, unless it reads the separator against the
    // window's language, which is never done unasked: English separates thousands with a comma only, and
    // Portuguese never does (its decimal point is a comma, or the point the window writes numbers with).
    // The text is then refused for what the language's own reading of it is, as a text no reading fits:
    // an English "85.123" in a box of two decimals is a decimal too many, not 85123, and so is a
    // Brazilian "85,123".
    const bool comma = text.at(separators.front()) == QLatin1Char(',');
    const bool portuguese = isPortugueseLanguage(languageCode);
    const bool thousandsAgainst = portuguese ? comma : !comma;
    const bool decimalAgainst = !portuguese && comma;
    if (thousandsFits)
        return thousandsAgainst ? asDecimal : asThousands;
    if (decimalFits)
        return decimalAgainst ? asThousands : asDecimal;
    return asDecimal;
}
} // namespace

NumberJudgement judgeNumberText(QStringView text, int decimals, bool negatives, double lastPrice,
                                const QString &languageCode)
{
    const double unbounded = std::numeric_limits<double>::infinity();
    return judgeText(text, decimals, negatives, -unbounded, unbounded, lastPrice, languageCode);
}

NumberJudgement judgeBoxText(QStringView text, int decimals, double minimum, double maximum, double lastPrice,
                             const QString &languageCode)
{
    return judgeText(text, decimals, minimum < 0.0, minimum, maximum, lastPrice, languageCode);
}

QString numberReasonText(const NumberJudgement &judged, int decimals, const QString &languageCode)
{
    const auto pick = [&languageCode](const char *english, const char *portuguese) {
        return pickLocalized(languageCode, QString::fromUtf8(english), QString::fromUtf8(portuguese));
    };
    if (judged.kind == NumberJudgement::Ambiguous) {
        // Each reading as the language writes a number, so that the two differ as the user reads them:
        // "25000 or 25?", "1234 ou 1,234?". A Brazilian reads "25.000" as the thousands reading too.
        return pick("%1 or %2?", "%1 ou %2?")
            .arg(writtenNumber(judged.thousands, 0, 0), reasonNumber(judged.decimal, 0, 3, languageCode));
    }
    switch (judged.reason) {
    case NumberJudgement::None:
        return {};
    case NumberJudgement::Empty:
        return pick("Type a number", "Digite um número");
    case NumberJudgement::NotANumber:
        return pick("Not a number", "Não é um número");
    case NumberJudgement::NoNegatives:
        return pick("No negatives", "Sem negativos");
    case NumberJudgement::TooManyDecimals:
        if (decimals <= 0)
            return pick("Whole numbers only", "Só números inteiros");
        return pick("At most %1 decimals", "No máximo %1 casas decimais").arg(decimals);
    case NumberJudgement::OutOfRange: {
        // The bounds as the reasons write a number in the language, no more decimals than the box keeps.
        const auto bound = [&](double value) {
            return reasonNumber(value, 0, std::max(decimals, 0), languageCode);
        };
        return pick("Out of range: %1 to %2", "Fora do intervalo: %1 a %2")
            .arg(bound(judged.minimum), bound(judged.maximum));
    }
    }
    return {};
}

namespace {
// Tells the reasons shown that their language changed.
class ReasonLanguage : public QObject
{
public:
    QString code;
    static ReasonLanguage &instance()
    {
        static ReasonLanguage language;
        return language;
    }
};
} // namespace

void setNumberReasonLanguage(const QString &languageCode)
{
    ReasonLanguage &language = ReasonLanguage::instance();
    if (language.code == languageCode)
        return;
    language.code = languageCode;
    QEvent changed(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&language, &changed);
}

QString numberReasonLanguage()
{
    return ReasonLanguage::instance().code;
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

QString reasonNumber(double value, int fewest, int most, const QString &languageCode)
{
    QString text = writtenNumber(value, fewest, most);
    if (isPortugueseLanguage(languageCode))
        text.replace(QLatin1Char('.'), QLatin1Char(','));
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

// Every key typed or pasted stays: a text is judged whole, when editing ends, and taken only when it is
// a number the box holds.
QValidator::State numberState(const NumberJudgement &judged)
{
    return judged.kind == NumberJudgement::Number ? QValidator::Acceptable : QValidator::Intermediate;
}

int boxDecimals(const QAbstractSpinBox *box)
{
    const auto *number = qobject_cast<const QDoubleSpinBox *>(box);
    return number ? number->decimals() : 0;
}

// The room a window's reasons take. Its layout grows the window to show a reason; once the reasons are
// gone, the window gives that room back, as a window that never grew would have no gap below OK and
// Cancel. A window the user sized while a reason stood is left at the user's size. One per window, made
// when a reason first shows there.
class ReasonRoom : public QObject
{
public:
    static ReasonRoom *of(QWidget *window)
    {
        for (QObject *child : window->children()) {
            if (auto *room = dynamic_cast<ReasonRoom *>(child))
                return room;
        }
        return new ReasonRoom(window);
    }

    // `label` shown, or its text written again, the window being `before` in size until then.
    void grown(QLabel *label, const QSize &before)
    {
        if (!shown.contains(label))
            shown.append(label);
        if (!window->isVisible() || !window->layout())
            return;
        // A size other than the one the reasons left is the user's, and the one to give back to.
        if (natural.isValid() && before != laidOut)
            natural = QSize();
        window->layout()->activate();
        if (!natural.isValid() && window->size() != before)
            natural = before;
        laidOut = window->size();
    }

    // `label` hidden.
    void gone(QLabel *label)
    {
        shown.removeAll(label);
        shown.removeAll(nullptr);
        if (!natural.isValid() || !window->isVisible() || !window->layout())
            return;
        const bool untouched = window->size() == laidOut;
        // The least size falls with the reason gone, and the window may be given back what it took.
        window->layout()->activate();
        if (untouched) {
            // Kept from falling below what the reasons still standing need.
            window->resize(natural.expandedTo(window->minimumSize()));
            laidOut = window->size();
        }
        if (shown.isEmpty() || !untouched)
            natural = QSize();
    }

private:
    explicit ReasonRoom(QWidget *window) : QObject(window), window(window) {}

    QWidget *window;
    QList<QPointer<QLabel>> shown;
    QSize natural; // the window's size before the reasons standing grew it; invalid when they did not
    QSize laidOut; // the size the reasons' layout left it at
};

// Runs `act` at each switch of the window's language.
class LanguageFollower : public QObject
{
public:
    LanguageFollower(QObject *parent, std::function<void()> act) : QObject(parent), act(std::move(act))
    {
        ReasonLanguage::instance().installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &ReasonLanguage::instance() && event->type() == QEvent::LanguageChange)
            act();
        return false;
    }

private:
    std::function<void()> act;
};

// The reason beside a box a dialog's OK waits for, once an edit in it ended on a text that is no number:
// written again as the text changes while it is shown, gone once the text is a number, and written again
// in the window's language when that changes.
class NumberReason : public QObject
{
public:
    NumberReason(QAbstractSpinBox *box, QLabel *label) : QObject(box), box(box), label(label)
    {
        ReasonLanguage::instance().installEventFilter(this);
    }

    // Shown from the end of an edit; `editEnded` false only rewrites a reason already shown.
    void show(bool editEnded)
    {
        if (!label)
            return;
        const NumberJudgement judged = judgedBox(box);
        const QString text = numberReasonText(judged, boxDecimals(box), numberReasonLanguage());
        QWidget *window = label->window();
        if (text.isEmpty() || (!editEnded && label->isHidden())) {
            if (label->isHidden())
                return;
            label->hide();
            ReasonRoom::of(window)->gone(label);
            return;
        }
        const QSize before = window->size();
        label->setText(text);
        label->show();
        ReasonRoom::of(window)->grown(label, before);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &ReasonLanguage::instance() && event->type() == QEvent::LanguageChange)
            show(false);
        return false;
    }

private:
    QAbstractSpinBox *box;
    QPointer<QLabel> label;
};

// Beside the box: after it in a row of boxes, below it in a form (where a row is as wide as the dialog),
// in the same layout as the box, wherever that is.
void placeBeside(QAbstractSpinBox *box, QLabel *label, QLayout *layout)
{
    if (!layout)
        return;
    if (auto *form = qobject_cast<QFormLayout *>(layout)) {
        int row = -1;
        QFormLayout::ItemRole role = QFormLayout::FieldRole;
        form->getWidgetPosition(box, &row, &role);
        if (row >= 0) {
            form->insertRow(row + 1, QString(), label);
            return;
        }
    } else if (auto *line = qobject_cast<QBoxLayout *>(layout)) {
        const int at = line->indexOf(box);
        if (at >= 0) {
            line->insertWidget(at + 1, label);
            return;
        }
    }
    for (int i = 0; i < layout->count(); ++i) {
        if (QLayout *inner = layout->itemAt(i)->layout())
            placeBeside(box, label, inner);
    }
}

// A box a dialog's OK waits for follows the typed text (keyboard tracking on), so that OK takes what is
// shown. Qt ends an edit on a text it cannot take by putting the box's value back and writing it over the
// text, and for such a box that value is the last number on the way to what is typed ("1.234" of
// "1.234,56"): the text would read as a number the user never meant, and OK would take it. So while the
// box holds no number, Enter does nothing but say why (Qt would also let the dialog take the value in
// the same key press), and leaving the box keeps the text as typed and says why.
class WaitsForNumber : public QObject
{
public:
    WaitsForNumber(QAbstractSpinBox *box, NumberReason *reason) : QObject(box), reason(reason) {}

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
            if (key != Qt::Key_Return && key != Qt::Key_Enter)
                return false;
            reason->show(true);
            return true;
        }
        // Qt's own leaving, less the value written over the text.
        if (auto *edit = box->findChild<QLineEdit *>())
            QCoreApplication::sendEvent(edit, event);
        box->update();
        reason->show(true);
        Q_EMIT box->editingFinished();
        return true;
    }

private:
    NumberReason *reason;
};
} // namespace

// The reason is taken as the edit ends (Enter, the focus leaving), and said once Qt has put the value
// back, which editingFinished follows.
TextGoesBackReason::TextGoesBackReason(QAbstractSpinBox *box) : QObject(box), box(box)
{
    ReasonLanguage::instance().installEventFilter(this);
    box->installEventFilter(this);
    connect(box, &QAbstractSpinBox::editingFinished, this, &TextGoesBackReason::editEnded);
    if (QLineEdit *edit = box->findChild<QLineEdit *>())
        connect(edit, &QLineEdit::textEdited, this, &TextGoesBackReason::edited);
    // A step (a key, the wheel, an arrow button) is taken at once; a value set in code while the user is
    // elsewhere is no entry of theirs.
    const auto stepped = [this]() {
        if (this->box->hasFocus())
            Q_EMIT taken();
    };
    if (auto *number = qobject_cast<QDoubleSpinBox *>(box))
        connect(number, &QDoubleSpinBox::valueChanged, this, stepped);
    else if (auto *whole = qobject_cast<QSpinBox *>(box))
        connect(whole, &QSpinBox::valueChanged, this, stepped);
}

bool TextGoesBackReason::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &ReasonLanguage::instance()) {
        if (event->type() == QEvent::LanguageChange && shown)
            box->setToolTip(reasonText());
        return false;
    }
    if (watched != box)
        return false;
    const QEvent::Type type = event->type();
    const int key = type == QEvent::KeyPress ? static_cast<QKeyEvent *>(event)->key() : 0;
    if (key == Qt::Key_Escape && typing) {
        putBack();
        return true;
    }
    const bool ends = type == QEvent::FocusOut || key == Qt::Key_Return || key == Qt::Key_Enter;
    if (ends && !box->hasAcceptableInput()) {
        pending = judgedBox(box);
        waiting = true;
    }
    return false;
}

QString TextGoesBackReason::reasonText() const
{
    return numberReasonText(judged, boxDecimals(box), numberReasonLanguage());
}

void TextGoesBackReason::editEnded()
{
    const bool typed = typing;
    typing = false;
    if (!waiting) {
        if (typed && box->hasAcceptableInput())
            Q_EMIT taken();
        return;
    }
    waiting = false;
    // Gone back only when the box shows a number again; a box that keeps the text says nothing here.
    if (!box->hasAcceptableInput())
        return;
    judged = pending;
    const QString reason = reasonText();
    if (reason.isEmpty())
        return;
    if (!shown)
        ownToolTip = box->toolTip();
    shown = true;
    box->setToolTip(reason);
    Q_EMIT said(reason);
}

void TextGoesBackReason::edited()
{
    typing = true;
    if (!shown)
        return;
    shown = false;
    box->setToolTip(ownToolTip);
}

void TextGoesBackReason::putBack()
{
    typing = false;
    // Setting the value it holds writes its text again and drops the edit Qt would take on leaving.
    if (auto *number = qobject_cast<QDoubleSpinBox *>(box))
        number->setValue(number->value());
    else if (auto *whole = qobject_cast<QSpinBox *>(box))
        whole->setValue(whole->value());
    // Selected, so that the next key typed replaces the value.
    box->selectAll();
}

TextGoesBackReason *sayWhyATextGoesBack(QAbstractSpinBox *box)
{
    return box ? new TextGoesBackReason(box) : nullptr;
}

void sayWhyTextsGoBack(QStatusBar *bar, const QList<QAbstractSpinBox *> &boxes)
{
    if (!bar)
        return;
    // The reason the bar shows for the boxes, shared by all of them: an entry in one makes the reason
    // another said stale too.
    auto shown = std::make_shared<QString>();
    for (QAbstractSpinBox *box : boxes) {
        TextGoesBackReason *reason = sayWhyATextGoesBack(box);
        if (!reason)
            continue;
        QObject::connect(reason, &TextGoesBackReason::said, bar, [bar, shown](const QString &text) {
            *shown = text;
            bar->showMessage(text, 5000);
        });
        QObject::connect(reason, &TextGoesBackReason::taken, bar, [bar, shown]() {
            if (!shown->isEmpty() && bar->currentMessage() == *shown)
                bar->clearMessage();
            shown->clear();
        });
    }
}

NumberJudgement judgedBox(const QAbstractSpinBox *box)
{
    if (const auto *number = qobject_cast<const NumberBox *>(box))
        return number->judged();
    if (const auto *whole = qobject_cast<const WholeNumberBox *>(box))
        return whole->judged();
    return numberJudged(0.0);
}

// A box takes a value only when editing ends: what it holds while a number is typed would be each number
// on the way to it, and a text that is no number would leave the last of them behind. A box a dialog's OK
// waits for follows the text again (holdOkForNumbers).
NumberBox::NumberBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    setKeyboardTracking(false);
}

NumberJudgement NumberBox::judgedText(const QString &text) const
{
    if (!specialValueText().isEmpty() && text == specialValueText())
        return numberJudged(minimum());
    const QStringView part = numberPart(text, prefix(), suffix());
    // The box's own text for its value is that value, however it is written: a price shown with three
    // decimals ("104.532") is not read two ways when OK takes it untouched.
    if (part.trimmed() == textFromValue(value()))
        return numberJudged(value());
    return judgeBoxText(part, decimals(), minimum(), maximum(), lastPrice, numberReasonLanguage());
}

NumberJudgement NumberBox::judged() const
{
    return judgedText(lineEdit()->displayText());
}

QValidator::State NumberBox::validate(QString &input, int &) const
{
    return numberState(judgedText(input));
}

double NumberBox::valueFromText(const QString &text) const
{
    const NumberJudgement judged = judgedText(text);
    return judged.kind == NumberJudgement::Number ? judged.value : value();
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

NumberJudgement WholeNumberBox::judgedText(const QString &text) const
{
    if (!specialValueText().isEmpty() && text == specialValueText())
        return numberJudged(minimum());
    return judgeBoxText(numberPart(text, prefix(), suffix()), 0, minimum(), maximum(), 0.0,
                        numberReasonLanguage());
}

NumberJudgement WholeNumberBox::judged() const
{
    return judgedText(lineEdit()->displayText());
}

QValidator::State WholeNumberBox::validate(QString &input, int &) const
{
    return numberState(judgedText(input));
}

int WholeNumberBox::valueFromText(const QString &text) const
{
    const NumberJudgement judged = judgedText(text);
    return judged.kind == NumberJudgement::Number ? int(judged.value) : value();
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
        // A box on its own has nowhere beside it to say why.
        QLabel *label = nullptr;
        if (QWidget *parent = box->parentWidget()) {
            label = new QLabel(parent);
            label->setObjectName(QStringLiteral("numberReason"));
            label->setTextFormat(Qt::PlainText);
            // Tied to its box, for a screen reader and for a test to find.
            label->setBuddy(box);
            label->hide();
            placeBeside(box, label, parent->layout());
        }
        auto *reason = new NumberReason(box, label);
        // Typing changes the text; a step or a value set in code, and the last value put back when
        // editing ends, change it with the text's own signals blocked.
        QLineEdit *edit = box->findChild<QLineEdit *>();
        QObject::connect(edit, &QLineEdit::textChanged, accept, recheck);
        QObject::connect(edit, &QLineEdit::textChanged, reason, [reason]() { reason->show(false); });
        QObject::connect(box, &QAbstractSpinBox::editingFinished, accept, recheck);
        if (auto *number = qobject_cast<QDoubleSpinBox *>(box))
            QObject::connect(number, &QDoubleSpinBox::valueChanged, accept, recheck);
        else if (auto *whole = qobject_cast<QSpinBox *>(box))
            QObject::connect(whole, &QSpinBox::valueChanged, accept, recheck);
        box->installEventFilter(new WaitsForNumber(box, reason));
    }
    // The window's language tells how a text read two ways is read, so a switch while the dialog is open
    // can make a number of a text that was none, or the other way round. Every way out of the box (Enter,
    // the focus leaving for OK) reads its text again.
    new LanguageFollower(accept, recheck);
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
    auto *layout = new QVBoxLayout(dialog);
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    layout->addWidget(text);
    layout->addWidget(box);
    layout->addWidget(buttons);
    // Laid out first: the reason takes its place beside the box.
    holdOkForNumbers(buttons, {box});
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
