#include "tests/shell/dialog_openers.h"
#include "tests/support/loopback_services.h"
#include "tests/support/modal_script.h"
#include "tests/support/tab_walk.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_main.h"

#include "shell/main_window.h"

#include <QAbstractButton>
#include <QDialog>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QTableWidget>

namespace {

// What one walk round a dialog found.
struct DialogWalk
{
    bool shown = false;
    QStringList problems; // controls missed or met twice, neighbours out of reading order
    QStringList chain;    // the controls met, as names
    QStringList back;     // the same walked with Shift+Tab, reversed back into Tab's order
    int eyeButtonsMet = 0;
    int eyeButtonsToggled = 0;
    int keyEditorsMet = 0;
};

// The control the screen shows first: none of the others reads before it.
QWidget *firstOnScreen(const QList<QWidget *> &controls)
{
    for (QWidget *candidate : controls) {
        bool first = true;
        for (QWidget *other : controls)
            first = first && (other == candidate || !TabWalk::readsBefore(other, candidate));
        if (first)
            return candidate;
    }
    return controls.value(0);
}

// Walks the next modal dialog round with Tab and back with Shift+Tab from its first control, then
// closes it.
DialogWalk walkNextDialog(const std::function<void()> &open)
{
    DialogWalk result;
    NextWidget<QDialog> next([&result](QDialog *dialog) {
        result.shown = true;
        dialog->activateWindow();
        if (!QTest::qWaitFor([dialog]() { return QApplication::activeWindow() == dialog; })) {
            result.problems << QStringLiteral("the dialog never became active");
            dialog->reject();
            return;
        }
        const QList<QWidget *> controls = TabWalk::reachableControls(dialog);
        QWidget *start = firstOnScreen(controls);
        const QList<QWidget *> chain = TabWalk::walk(start, true);
        result.problems << TabWalk::missedOrRepeated(chain, controls) << TabWalk::outOfReadingOrder(chain);
        result.chain = TabWalk::names(chain);
        const QList<QWidget *> back = TabWalk::walk(start, false);
        if (!back.isEmpty())
            result.back << TabWalk::nameOf(back.first());
        for (qsizetype i = back.size() - 1; i > 0; --i)
            result.back << TabWalk::nameOf(back.at(i));

        for (QWidget *control : chain) {
            auto *edit = qobject_cast<QLineEdit *>(control->parentWidget());
            if (qobject_cast<QAbstractButton *>(control) && edit) {
                ++result.eyeButtonsMet;
                // Space on the focused eye shows the key, as a click does.
                control->setFocus(Qt::TabFocusReason);
                const QLineEdit::EchoMode before = edit->echoMode();
                QTest::keyClick(control, Qt::Key_Space);
                result.eyeButtonsToggled += edit->echoMode() != before ? 1 : 0;
            }
            result.keyEditorsMet += qobject_cast<QKeySequenceEdit *>(control) ? 1 : 0;
        }
        dialog->reject();
    });
    open();
    return result;
}

} // namespace

class TestDialogTabOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every control of every dialog is met once by Tab, in the order the dialog shows them, and Shift+Tab
    // walks the same round backwards.
    void everyControlIsReachedInLayoutOrder_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("API keys") << QStringLiteral("keys");
        QTest::newRow("shortcuts") << QStringLiteral("shortcuts");
        QTest::newRow("data sources") << QStringLiteral("sources");
        QTest::newRow("create alert") << QStringLiteral("alert");
        QTest::newRow("sign-in") << QStringLiteral("login");
        QTest::newRow("number") << QStringLiteral("number");
        QTest::newRow("price") << QStringLiteral("price");
    }
    void everyControlIsReachedInLayoutOrder()
    {
        QFETCH(QString, dialog);
        LoopbackServices services;
        TempHome home;
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const DialogWalk walk = walkNextDialog([&]() { openDialog(window, dialog); });
        QVERIFY(walk.shown);
        QVERIFY2(walk.problems.isEmpty(), qPrintable(walk.problems.join(QStringLiteral("; ")) +
                                                     QStringLiteral("\nchain: ") + walk.chain.join(", ")));
        QCOMPARE(walk.back, walk.chain);
        if (dialog == QLatin1String("keys")) {
            // One eye per key, each right after its field, and each shows its key from the keyboard.
            QCOMPARE(walk.eyeButtonsMet, int(window.apiKeyCatalog().size()));
            QCOMPARE(walk.eyeButtonsToggled, walk.eyeButtonsMet);
        }
        if (dialog == QLatin1String("shortcuts"))
            QCOMPARE(walk.keyEditorsMet, int(window.defaultShortcutDefinitions().size()));
    }
};

MVX_TEST_MAIN(TestDialogTabOrder)
#include "test_dialog_tab_order.moc"
