#pragma once

#include "shell/price_box.h"

#include <QAbstractSpinBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>

// Replaces a number box's text as a user does: selects it all (Ctrl+A), then types `text` key by key.
// The text is written with "." for the decimal point and typed with the box's own, so no test depends
// on the machine's locale.
inline void typeIntoBox(QAbstractSpinBox *box, QString text)
{
    text.replace(QLatin1Char('.'), box->locale().decimalPoint());
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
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
