#pragma once

#include "shell/price_box.h"

#include <QAbstractSpinBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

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
