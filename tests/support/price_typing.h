#pragma once

#include "shell/price_box.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

// Replaces a number box's text as a user does: selects it all (Ctrl+A), then types `text` key by key,
// each character the key a user presses for it: "0,5" types a comma, "0.5" a point, whatever the locale.
// An empty text empties the box (Backspace).
inline void typeIntoBox(QAbstractSpinBox *box, const QString &text)
{
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

// The number box of a number dialog (askNumber, askWholeNumber, askPrice: a dialog holding one box), or
// nullptr when `window` is no such dialog.
inline QAbstractSpinBox *numberDialogBox(QWidget *window)
{
    if (!qobject_cast<QDialog *>(window))
        return nullptr;
    const QList<QAbstractSpinBox *> boxes = window->findChildren<QAbstractSpinBox *>();
    return boxes.size() == 1 ? boxes.first() : nullptr;
}

// The text a box shows, as painted: its line edit's.
inline QString shownBoxText(const QAbstractSpinBox *box)
{
    const QLineEdit *edit = box->findChild<QLineEdit *>();
    return edit ? edit->displayText() : QString();
}

// The reason shown beside `box` for a text that is no number; empty when none is shown.
inline QString reasonBeside(const QAbstractSpinBox *box)
{
    const QWidget *parent = box ? box->parentWidget() : nullptr;
    if (!parent)
        return {};
    for (const QLabel *label : parent->findChildren<QLabel *>(QStringLiteral("numberReason"))) {
        if (label->buddy() == box && label->isVisibleTo(parent))
            return label->text();
    }
    return {};
}

// Whether the OK button of a dialog is on; false when it has none.
inline bool okEnabled(QWidget *dialog)
{
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    QPushButton *ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
    return ok && ok->isEnabled();
}

// The price box of a price dialog (askPrice: a dialog holding one PriceBox), or nullptr when `window`
// is no such dialog.
inline PriceBox *priceDialogBox(QWidget *window)
{
    if (!qobject_cast<QDialog *>(window))
        return nullptr;
    const QList<PriceBox *> boxes = window->findChildren<PriceBox *>();
    return boxes.size() == 1 ? boxes.first() : nullptr;
}

// The text of a price dialog's label.
inline QString priceDialogLabel(QWidget *window)
{
    const QLabel *label = window->findChild<QLabel *>();
    return label ? label->text() : QString();
}

// Clicks a dialog's OK button as a user does; false when it has none.
inline bool clickOk(QWidget *dialog)
{
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    QPushButton *ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
    if (!ok)
        return false;
    QTest::mouseClick(ok, Qt::LeftButton);
    return true;
}

// The ways a user ends an edit in a box: Tab or Shift+Tab out of it, a click on another control of its
// window, another window taking the focus (the box's window losing it), Return or the keypad's Enter.
enum class Leaving
{
    Tab,
    Backtab,
    Click,
    OtherWindow,
    Return,
    Enter
};

inline const char *leavingName(Leaving way)
{
    switch (way) {
    case Leaving::Tab:
        return "Tab";
    case Leaving::Backtab:
        return "Shift+Tab";
    case Leaving::Click:
        return "a click elsewhere";
    case Leaving::OtherWindow:
        return "another window";
    case Leaving::Return:
        return "Return";
    case Leaving::Enter:
        return "Enter";
    }
    return "";
}

inline const QList<Leaving> &everyLeaving()
{
    static const QList<Leaving> ways{Leaving::Tab,         Leaving::Backtab, Leaving::Click,
                                     Leaving::OtherWindow, Leaving::Return,  Leaving::Enter};
    return ways;
}

// The rows of a table of (locale, typed, leaving, value): each text typed, with the number it is (NaN:
// none), left each of `ways`, in the C and the Brazilian locale.
inline void addLeavingRows(const QList<QPair<QString, double>> &texts,
                           const QList<Leaving> &ways = everyLeaving())
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("leaving");
    QTest::addColumn<double>("value");
    for (const char *locale : {"C", "pt_BR"}) {
        for (const auto &[typed, value] : texts) {
            for (Leaving way : ways)
                QTest::addRow("%s, %s, %s", locale, qPrintable(typed), leavingName(way))
                    << QString::fromLatin1(locale) << typed << int(way) << value;
        }
    }
}

// Gives `box` the focus as a user does, with a click in it, its window active first; false when it
// never takes it.
inline bool clickIntoBox(QAbstractSpinBox *box)
{
    box->window()->activateWindow();
    if (!QTest::qWaitForWindowActive(box->window()))
        return false;
    QLineEdit *edit = box->findChild<QLineEdit *>();
    QTest::mouseClick(edit ? static_cast<QWidget *>(edit) : box, Qt::LeftButton);
    return QTest::qWaitFor([box]() { return box->hasFocus(); });
}

// Ends the edit in `box`, which has the focus, the way `way` says; `elsewhere` is the control a click
// lands on. Another window is one of the box's window's own, so that a modal dialog does not block it:
// it is returned, active, for the caller to close once it has looked. Nothing is returned otherwise.
inline std::unique_ptr<QWidget> leaveBox(QAbstractSpinBox *box, Leaving way, QWidget *elsewhere = nullptr)
{
    switch (way) {
    case Leaving::Tab:
        QTest::keyClick(box, Qt::Key_Tab);
        break;
    case Leaving::Backtab:
        QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
        break;
    case Leaving::Click:
        if (elsewhere)
            QTest::mouseClick(elsewhere, Qt::LeftButton, {}, QPoint(4, elsewhere->height() / 2));
        break;
    case Leaving::OtherWindow: {
        auto other = std::make_unique<QWidget>(box->window(), Qt::Window);
        other->resize(120, 80);
        // Something in it to take the focus, as a window a user turns to has.
        (new QLineEdit(other.get()))->setFocus();
        other->show();
        other->activateWindow();
        // Not qWaitForWindowActive: a window counts as active there while the one it belongs to is.
        QWidget *const turnedTo = other.get();
        if (!QTest::qWaitFor([turnedTo]() { return QApplication::activeWindow() == turnedTo; }))
            qWarning("the other window never became active");
        return other;
    }
    case Leaving::Return:
        QTest::keyClick(box, Qt::Key_Return);
        break;
    case Leaving::Enter:
        QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
        break;
    }
    return nullptr;
}

// What a dialog showed once the edit in one of its boxes ended.
struct LeftBox
{
    bool focused = false;   // a click put the focus in the box; nothing else was done otherwise
    bool open = false;      // the dialog, once the edit ended
    bool okOn = false;      // its OK then
    bool focusLeft = false; // the box had lost the focus
    bool selected = false;  // part of its text was still selected then
    QString shown;          // the box's text then
    QString reason;         // the reason beside it then (reasonBeside)
};

// Clicks into `box` of `dialog`, types `typed` key by key and ends the edit `way` (`elsewhere`: where a
// click lands); notes what the dialog showed then, clicks OK when it is still open, and closes it when it
// is open after that.
inline LeftBox typeAndLeave(QWidget *dialog, QAbstractSpinBox *box, const QString &typed, Leaving way,
                            QWidget *elsewhere = nullptr)
{
    LeftBox seen;
    seen.focused = box && clickIntoBox(box);
    if (seen.focused) {
        typeIntoBox(box, typed);
        const std::unique_ptr<QWidget> other = leaveBox(box, way, elsewhere);
        seen.open = dialog->isVisible();
        seen.okOn = okEnabled(dialog);
        seen.focusLeft = !box->hasFocus();
        const QLineEdit *edit = box->findChild<QLineEdit *>();
        seen.selected = edit && edit->hasSelectedText();
        seen.shown = shownBoxText(box);
        seen.reason = reasonBeside(box);
    }
    if (dialog->isVisible())
        clickOk(dialog);
    if (dialog->isVisible())
        dialog->close();
    return seen;
}
