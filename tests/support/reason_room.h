#pragma once

#include "tests/support/price_typing.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QSize>
#include <QTest>

// What a dialog did as the reason beside one of its boxes came and went, typed as a user types: a text
// the box refuses and Return, then a number in its place.
struct ReasonCameAndWent
{
    QString reason;     // beside the box after Return
    QString reasonLeft; // beside it once the number was typed
    QSize opened;       // the dialog's size as it opened
    QSize withReason;   // once the reason stood
    QSize after;        // once the reason went
    int gapOpened = 0;  // room below OK and Cancel as it opened
    int gapAfter = 0;   // and once the reason went
};

// The room below a dialog's buttons, within the dialog.
inline int roomBelowButtons(const QDialog *dialog)
{
    const auto *buttons = dialog->findChild<QDialogButtonBox *>();
    return buttons ? dialog->height() - buttons->geometry().bottom() - 1 : -1;
}

// Types `refused` into `box` of the open `dialog` and presses Return, then types `number`; waits a while
// for the dialog to be its opening size again, which it may never be.
inline ReasonCameAndWent letAReasonComeAndGo(QDialog *dialog, QAbstractSpinBox *box, const QString &refused,
                                             const QString &number)
{
    ReasonCameAndWent seen;
    seen.opened = dialog->size();
    seen.gapOpened = roomBelowButtons(dialog);
    typeIntoBox(box, refused);
    QTest::keyClick(box, Qt::Key_Return);
    seen.reason = reasonBeside(box);
    seen.withReason = dialog->size();
    typeIntoBox(box, number);
    seen.reasonLeft = reasonBeside(box);
    const QSize opened = seen.opened;
    (void)QTest::qWaitFor([dialog, opened]() { return dialog->size() == opened; }, 2000);
    seen.after = dialog->size();
    seen.gapAfter = roomBelowButtons(dialog);
    return seen;
}

// The reason named and gone again, the dialog back at its opening size with no gap below its buttons.
inline void compareRoomGivenBack(const ReasonCameAndWent &seen, const QString &reason)
{
    QCOMPARE(seen.reason, reason);
    QVERIFY(seen.withReason.height() > seen.opened.height());
    QCOMPARE(seen.reasonLeft, QString());
    QCOMPARE(seen.after, seen.opened);
    QCOMPARE(seen.gapAfter, seen.gapOpened);
}
