#include "tests/shell/dialog_openers.h"
#include "tests/shell/laptop_screen_checks.h"
#include "tests/support/loopback_services.h"
#include "tests/support/modal_script.h"
#include "tests/support/test_main.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QScopeGuard>
#include <QScreen>

using namespace LaptopScreen;

namespace {

// What was wrong with the next dialog that opened, as it showed on the screen.
QStringList problemsOfNextDialog(const std::function<void()> &open, bool *seen)
{
    QStringList problems;
    NextWidget<QDialog> next([&problems](QDialog *dialog) {
        if (!QTest::qWaitForWindowExposed(dialog)) {
            problems << QStringLiteral("never shown");
            dialog->reject();
            return;
        }
        QCoreApplication::processEvents();
        // The part of the screen task bars and panels leave, as the window reads it.
        const QRect area = MainWindow::availableAreaOf(dialog->screen());
        const QRect frame = dialog->frameGeometry();
        if (!area.contains(frame))
            problems << QStringLiteral("frame %1 past the screen %2")
                            .arg(QDebug::toString(frame), QDebug::toString(area));
        // Each button the dialog closes with, or acts with, lies whole on the screen and in the dialog.
        for (QDialogButtonBox *box : dialog->findChildren<QDialogButtonBox *>()) {
            for (QAbstractButton *button : box->buttons()) {
                const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
                if (!button->isVisible() || !area.contains(onScreen) ||
                    !QRect(dialog->mapToGlobal(QPoint(0, 0)), dialog->size()).contains(onScreen))
                    problems << QStringLiteral("%1 at %2").arg(button->text(), QDebug::toString(onScreen));
            }
        }
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
            if (!button->isVisible() || qobject_cast<QDialogButtonBox *>(button->parentWidget()))
                continue;
            // The eye of a key field scrolls with its field; every other button stands whole in the dialog.
            if (button->visibleRegion() != QRegion(button->rect()) &&
                !button->parentWidget()->inherits("QLineEdit"))
                problems << QStringLiteral("%1 cut").arg(button->text());
        }
        dialog->reject();
    });
    open();
    *seen = next.seen;
    return problems;
}

} // namespace

class TestDialogsOnLaptop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyDialogFitsTheScreen_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("language");
        for (const char *dialog :
             {"keys", "shortcuts", "sources", "sync", "alert", "login", "number", "price"})
            for (const char *theme : {"coffee_dark", "mvx_light"})
                for (const char *language : {"en", "pt_BR"})
                    QTest::addRow("%s, %s %s", dialog, theme, language) << dialog << theme << language;
    }

    // On a 1280 x 720 screen every dialog opens whole, with all its buttons, in both languages and both
    // themes.
    void everyDialogFitsTheScreen()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, theme);
        QFETCH(QString, language);
        ShownWindow shown(theme, language);
        MainWindow &window = shown.window;
        QCOMPARE(window.screen()->geometry().size(), QSize(1280, 720));
        bool seen = false;
        const QStringList problems = problemsOfNextDialog([&]() { openDialog(window, dialog); }, &seen);
        QVERIFY(seen);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    }

    void everyDialogFitsBesideATaskBar_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QMargins>("taskBar");
        QTest::addColumn<QString>("language");
        const QList<QPair<const char *, QMargins>> bars = {{"at the bottom", QMargins(0, 0, 0, 48)},
                                                           {"on the left", QMargins(48, 0, 0, 0)}};
        for (const char *dialog :
             {"keys", "shortcuts", "sources", "sync", "alert", "login", "number", "price"})
            for (const auto &[edge, bar] : bars)
                for (const char *language : {"en", "pt_BR"})
                    QTest::addRow("%s, task bar %s, %s", dialog, edge, language) << dialog << bar << language;
    }

    // Beside a 48 px task bar every dialog opens whole, with all its buttons, in the part of the screen
    // the task bar leaves.
    void everyDialogFitsBesideATaskBar()
    {
        QFETCH(QString, dialog);
        QFETCH(QMargins, taskBar);
        QFETCH(QString, language);
        MainWindow::screenAreaProvider = [taskBar](const QScreen *screen) {
            return screen->geometry().marginsRemoved(taskBar);
        };
        const auto restore = qScopeGuard([]() { MainWindow::screenAreaProvider = nullptr; });
        ShownWindow shown(QStringLiteral("coffee_dark"), language);
        MainWindow &window = shown.window;
        QVERIFY(MainWindow::availableAreaOf(window.screen()) != window.screen()->geometry());
        QTRY_VERIFY(MainWindow::availableAreaOf(window.screen()).contains(window.frameGeometry()));
        bool seen = false;
        const QStringList problems = problemsOfNextDialog([&]() { openDialog(window, dialog); }, &seen);
        QVERIFY(seen);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    }
};

MVX_TEST_MAIN_ON_SCREENS(TestDialogsOnLaptop, LaptopScreen::kAt100)
#include "test_dialogs_on_laptop.moc"
