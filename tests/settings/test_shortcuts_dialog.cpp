#include "settings/json_file.h"
#include "shell/main_window.h"
#include "tests/support/loopback_services.h"
#include "tests/support/modal_script.h"
#include "tests/support/test_main.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>

#include <functional>
#include <memory>

namespace {
// One key as a user presses it on an editor.
struct Press
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// How a shortcuts dialog ended: by the keys pressed in it, or still open after them (then closed with
// its Cancel button), and what the user's keys had left in its editors.
struct DialogRun
{
    bool shown = false;
    int closedByKeys = -1; // QDialog::Accepted or Rejected; -1 while it stayed open
    QString focused;       // the id of the editor that had the focus after the keys
    QKeySequence shownKey; // what the editor the keys were pressed on showed after them
};

QPushButton *dialogButton(QDialog *dialog, QDialogButtonBox::ButtonRole role)
{
    const auto *box = dialog->findChild<QDialogButtonBox *>();
    for (QAbstractButton *button : box->buttons()) {
        if (box->buttonRole(button) == role)
            return qobject_cast<QPushButton *>(button);
    }
    return nullptr;
}

// Opens the window's shortcuts dialog, gives the focus to the editor of `id` and presses `keys` on it
// one after the other; a dialog left open is closed with Save (`saveIfOpen`) or Cancel.
DialogRun pressInShortcutsDialog(MainWindow &window, const QString &id, const QList<Press> &keys,
                                 bool saveIfOpen = false)
{
    DialogRun run;
    NextWidget<QDialog> next([&](QDialog *dialog) {
        run.shown = true;
        int finished = -1;
        QObject::connect(dialog, &QDialog::finished, dialog, [&finished](int result) { finished = result; });
        auto *editor = dialog->findChild<QKeySequenceEdit *>(id);
        dialog->activateWindow();
        if (!editor || !QTest::qWaitFor([dialog]() { return QApplication::activeWindow() == dialog; })) {
            dialog->reject();
            return;
        }
        editor->setFocus(Qt::TabFocusReason);
        for (const Press &press : keys) {
            if (!dialog->isVisible())
                break;
            QTest::keyClick(dialog->focusWidget(), press.key, press.modifiers);
        }
        run.closedByKeys = finished;
        run.shownKey = editor->keySequence();
        if (auto *focus = qobject_cast<QKeySequenceEdit *>(dialog->focusWidget()))
            run.focused = focus->objectName();
        if (dialog->isVisible())
            dialogButton(dialog, saveIfOpen ? QDialogButtonBox::AcceptRole : QDialogButtonBox::RejectRole)
                ->click();
    });
    window.showShortcutsDialog();
    return run;
}

QJsonObject storedSettings(const MainWindow &window)
{
    waitForWindowSaves();
    return readJsonObjectFile(window.localSettingsWritePath()).object;
}
} // namespace

Q_DECLARE_METATYPE(Press)

class TestShortcutsDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Esc and Enter do in the key editors what they do in any dialog, also halfway through a new key;
    // Tab and Shift+Tab move between the editors. Held with a modifier, each is a key like any other.
    void dialogKeysWorkTheDialog_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QList<Press>>("keys");
        QTest::addColumn<int>("closedByKeys"); // -1: the dialog stayed open, and is then saved
        QTest::addColumn<QString>("focused");  // the editor with the focus after the keys
        QTest::addColumn<QString>("shown");    // what the editor the keys were pressed on shows then
        QTest::addColumn<QString>("stored");   // the override of `id` once the dialog closed; "" for none
        const int open = -1;
        const int cancelled = QDialog::Rejected;
        const int saved = QDialog::Accepted;
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        const Press ctrlK{Qt::Key_K, Qt::ControlModifier};
        QTest::newRow("Esc cancels") << "chart_select" << QList<Press>{{Qt::Key_Escape, none}} << cancelled
                                     << "chart_select"
                                     << "Alt+1"
                                     << "";
        QTest::newRow("Esc cancels a key just typed")
            << "chart_select" << QList<Press>{ctrlK, {Qt::Key_Escape, none}} << cancelled << "chart_select"
            << "Ctrl+K"
            << "";
        QTest::newRow("Enter saves") << "chart_select" << QList<Press>{{Qt::Key_Return, none}} << saved
                                     << "chart_select"
                                     << "Alt+1"
                                     << "";
        QTest::newRow("Enter saves a key just typed")
            << "chart_select" << QList<Press>{ctrlK, {Qt::Key_Return, none}} << saved << "chart_select"
            << "Ctrl+K"
            << "Ctrl+K";
        QTest::newRow("keypad Enter saves")
            << "book_wide" << QList<Press>{{Qt::Key_F8, none}, {Qt::Key_Enter, Qt::KeypadModifier}} << saved
            << "book_wide"
            << "F8"
            << "F8";
        QTest::newRow("Tab moves on")
            << "chart_select" << QList<Press>{{Qt::Key_Tab, none}} << open << "chart_reset"
            << "Alt+1"
            << "";
        QTest::newRow("Shift+Tab moves back")
            << "chart_reset" << QList<Press>{{Qt::Key_Backtab, none}} << open << "chart_select"
            << "Alt+0"
            << "";
        QTest::newRow("Ctrl+Return is a key")
            << "chart_select" << QList<Press>{{Qt::Key_Return, Qt::ControlModifier}} << open << "chart_select"
            << "Ctrl+Return"
            << "Ctrl+Return";
        QTest::newRow("Alt+Return is a key")
            << "chart_select" << QList<Press>{{Qt::Key_Return, Qt::AltModifier}} << open << "chart_select"
            << "Alt+Return"
            << "Alt+Return";
        QTest::newRow("Shift+Esc is a key")
            << "chart_select" << QList<Press>{{Qt::Key_Escape, Qt::ShiftModifier}} << open << "chart_select"
            << "Shift+Esc"
            << "Shift+Esc";
        QTest::newRow("Ctrl+Tab is a key")
            << "chart_select" << QList<Press>{{Qt::Key_Tab, Qt::ControlModifier}} << open << "chart_select"
            << "Ctrl+Tab"
            << "Ctrl+Tab";
    }

    void dialogKeysWorkTheDialog()
    {
        QFETCH(QString, id);
        QFETCH(QList<Press>, keys);
        QFETCH(int, closedByKeys);
        QFETCH(QString, focused);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        LoopbackServices services;
        TempHome home;
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.eventConsole->clear();

        const DialogRun run = pressInShortcutsDialog(window, id, keys, true);
        QVERIFY(run.shown);
        QCOMPARE(run.closedByKeys, closedByKeys);
        QCOMPARE(run.focused, focused);
        QCOMPARE(run.shownKey.toString(QKeySequence::PortableText), shown);

        const bool saved = closedByKeys != int(QDialog::Rejected);
        QCOMPARE(window.settings.shortcutOverrides,
                 stored.isEmpty() ? (QMap<QString, QString>()) : (QMap<QString, QString>{{id, stored}}));
        QCOMPARE(window.shortcutText(id), stored.isEmpty() ? shortcutKeyText({}, id) : stored);
        QCOMPARE(window.eventConsole->toPlainText().endsWith(QStringLiteral("Shortcuts updated")), saved);
        if (saved)
            QCOMPARE(storedSettings(window).value("shortcuts").toObject().value(id).toString(), stored);
    }

    // A bare Esc, Enter or Return stored as a command's key, by an older version in the settings file or
    // on another machine in the synced settings or a workspace snapshot, leaves the command its default
    // key; the other overrides beside it still apply.
    void dialogKeysStoredAsOverridesAreIgnored_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("key");
        for (const char *source : {"settings file", "synced settings", "workspace snapshot"}) {
            for (const char *key : {"Esc", "Return", "Enter"})
                QTest::addRow("%s, %s", source, key) << source << key;
        }
    }

    void dialogKeysStoredAsOverridesAreIgnored()
    {
        QFETCH(QString, source);
        QFETCH(QString, key);
        const QJsonObject shortcuts{
            {"chart_select", key}, {"layout_dense", key}, {"book_raw", key}, {"chart_trend", "F9"}};
        LoopbackServices services;
        TempHome home;
        std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();
        if (source == QLatin1String("settings file")) {
            window->saveLocalSettings();
            QJsonObject object = storedSettings(*window);
            object.insert("shortcuts", shortcuts);
            QVERIFY(writeJsonObjectFile(window->localSettingsWritePath(), object, true));
            window = std::make_unique<MainWindow>();
        } else if (source == QLatin1String("synced settings")) {
            window->applySyncSettingsPayload(QJsonObject{{"shortcuts", shortcuts}});
        } else {
            QJsonObject snapshot = window->buildWorkspaceJson();
            snapshot.insert("shortcuts", shortcuts);
            window->applyWorkspaceSnapshot(snapshot);
        }
        QCOMPARE(window->chartSelectButton->shortcut(), QKeySequence(QStringLiteral("Alt+1")));
        QCOMPARE(window->layoutDenseAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+2")));
        QCOMPARE(window->bookPresetShortcuts.at(0)->key(), QKeySequence(QStringLiteral("Ctrl+1")));
        QCOMPARE(window->chartTrendButton->shortcut(), QKeySequence(QStringLiteral("F9")));
        QVERIFY2(window->chartSelectButton->toolTip().contains(QStringLiteral("Alt+1")),
                 qPrintable(window->chartSelectButton->toolTip()));
    }

    // Saved so by an older version, "Return" on the chart's select tool took Enter from the symbol box:
    // the symbol was not added and the select tool was chosen instead.
    void enterInTheSymbolBoxAddsTheSymbolDespiteAStoredReturn()
    {
        LoopbackServices services;
        TempHome home;
        {
            MainWindow first;
            first.saveLocalSettings();
            QJsonObject object = storedSettings(first);
            object.insert("shortcuts", QJsonObject{{"chart_select", "Return"}});
            QVERIFY(writeJsonObjectFile(first.localSettingsWritePath(), object, true));
        }
        MainWindow window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.chartHLineButton->click();
        QVERIFY(!window.chartSelectButton->isChecked());
        QVERIFY(window.findSymbolRow(QStringLiteral("NFLX")) < 0);
        const int rows = window.quoteTable->rowCount();

        window.symbolInput->setFocus();
        QTRY_VERIFY(window.symbolInput->hasFocus());
        QTest::keyClicks(window.symbolInput, QStringLiteral("NFLX"));
        QTest::keyClick(window.symbolInput, Qt::Key_Return);

        QCOMPARE(window.quoteTable->rowCount(), rows + 1);
        QVERIFY(window.findSymbolRow(QStringLiteral("NFLX")) >= 0);
        QVERIFY(window.chartHLineButton->isChecked());
        QVERIFY(!window.chartSelectButton->isChecked());
    }
};

MVX_TEST_MAIN(TestShortcutsDialog)
#include "test_shortcuts_dialog.moc"
