#include "chart/price_chart.h"
#include "settings/shortcuts.h"
#include "shell/main_window.h"
#include "tests/support/fake_websocket_server.h"
#include "tests/support/loopback_services.h"
#include "tests/support/modal_script.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_main.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeySequenceEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>

#include <memory>

namespace {
// What happens to the window's language before the keys are pressed.
enum class Steps
{
    None,              // English, as it starts
    ToPortuguese,      // one switch
    ThereAndBack,      // to Portuguese and back
    ManySwitches,      // five switches, ending in Portuguese
    StartedPortuguese, // a session started in Portuguese (saved by the one before)
    DialogSaved,       // in Portuguese, the Shortcuts dialog saved
    SavedThenSwitched, // in Portuguese, the dialog saved, then back to English
    OwnKeyThenSwitched // a key of the user's saved in the dialog, then two switches
};

// The Shortcuts dialog opened from the window and closed with its Save button (or Cancel, when not
// `save`); `ownKey` given to the editor of `ownId` first when given. The keys its editors list then, by id.
QMap<QString, QKeySequence> closeShortcutsDialog(MainWindow &window, bool save, const QString &ownId = {},
                                                 const QKeySequence &ownKey = {})
{
    QMap<QString, QKeySequence> listed;
    NextWidget<QDialog> next([&](QDialog *dialog) {
        if (!ownId.isEmpty()) {
            if (auto *editor = dialog->findChild<QKeySequenceEdit *>(ownId))
                editor->setKeySequence(ownKey);
        }
        for (QKeySequenceEdit *editor : dialog->findChildren<QKeySequenceEdit *>())
            listed.insert(editor->objectName(), editor->keySequence());
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        QPushButton *button =
            buttons ? buttons->button(save ? QDialogButtonBox::Save : QDialogButtonBox::Cancel) : nullptr;
        if (button)
            button->click();
        else
            dialog->reject();
    });
    window.showShortcutsDialog();
    return listed;
}

// Counts what one command's key does in the window: the click of its chart button, the trigger of its
// Layout action, the activation of its book shortcut.
std::unique_ptr<QSignalSpy> commandSpy(MainWindow &window, const QString &id)
{
    const QMap<QString, QPushButton *> buttons = {{"chart_select", window.chartSelectButton},
                                                  {"chart_reset", window.chartResetButton},
                                                  {"chart_hline", window.chartHLineButton},
                                                  {"chart_vline", window.chartVLineButton},
                                                  {"chart_trend", window.chartTrendButton}};
    const QMap<QString, QAction *> actions = {{"layout_balanced", window.layoutBalancedAction},
                                              {"layout_dense", window.layoutDenseAction},
                                              {"layout_chart", window.layoutChartAction},
                                              {"layout_order_flow", window.layoutOrderFlowAction},
                                              {"layout_next_monitor", window.moveToNextMonitorAction}};
    const QStringList presets = {"book_raw", "book_tight", "book_normal", "book_wide"};
    if (buttons.value(id))
        return std::make_unique<QSignalSpy>(buttons.value(id), &QAbstractButton::clicked);
    if (actions.value(id))
        return std::make_unique<QSignalSpy>(actions.value(id), &QAction::triggered);
    const qsizetype preset = presets.indexOf(id);
    if (preset >= 0 && preset < window.bookPresetShortcuts.size())
        return std::make_unique<QSignalSpy>(window.bookPresetShortcuts.at(preset), &QShortcut::activated);
    return nullptr;
}

// The chart tool a key leaves chosen, for the tool keys.
int toolOf(const QString &id)
{
    if (id == QLatin1String("chart_hline"))
        return PriceChart::HorizontalLine;
    if (id == QLatin1String("chart_vline"))
        return PriceChart::VerticalLine;
    if (id == QLatin1String("chart_trend"))
        return PriceChart::TrendLine;
    if (id == QLatin1String("chart_select"))
        return PriceChart::SelectZoom;
    return -1;
}
} // namespace

class TestShortcutKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every key the Shortcuts dialog lists does its command in the window, in either language, after any
    // number of switches, in a session started in Portuguese and after the dialog is saved. A button's
    // new text must not take its key away.
    void everyListedKeyWorks_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("language"); // the window's when the keys are pressed
        QTest::newRow("English") << int(Steps::None) << "en";
        QTest::newRow("switched to Portuguese") << int(Steps::ToPortuguese) << "pt_BR";
        QTest::newRow("to Portuguese and back") << int(Steps::ThereAndBack) << "en";
        QTest::newRow("five switches") << int(Steps::ManySwitches) << "pt_BR";
        QTest::newRow("a session started in Portuguese") << int(Steps::StartedPortuguese) << "pt_BR";
        QTest::newRow("the dialog saved in Portuguese") << int(Steps::DialogSaved) << "pt_BR";
        QTest::newRow("the dialog saved, then English") << int(Steps::SavedThenSwitched) << "en";
        QTest::newRow("a key of the user's, then two switches") << int(Steps::OwnKeyThenSwitched) << "en";
    }

    void everyListedKeyWorks()
    {
        QFETCH(int, steps);
        QFETCH(QString, language);
        LoopbackServices services;
        FakeWebSocketServer streams; // after the REST services: the stream variables point here
        TempHome home;
        const auto way = Steps(steps);
        if (way == Steps::StartedPortuguese) {
            MainWindow before;
            before.setLanguage(QStringLiteral("pt_BR"));
        }
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString pt = QStringLiteral("pt_BR"), en = QStringLiteral("en");
        QMap<QString, QKeySequence> listed;
        switch (way) {
        case Steps::None:
        case Steps::StartedPortuguese:
            break;
        case Steps::ToPortuguese:
            window.setLanguage(pt);
            break;
        case Steps::ThereAndBack:
            window.setLanguage(pt);
            window.setLanguage(en);
            break;
        case Steps::ManySwitches:
            for (const QString &code : {pt, en, pt, en, pt})
                window.setLanguage(code);
            break;
        case Steps::DialogSaved:
            window.setLanguage(pt);
            listed = closeShortcutsDialog(window, true);
            break;
        case Steps::SavedThenSwitched:
            window.setLanguage(pt);
            listed = closeShortcutsDialog(window, true);
            window.setLanguage(en);
            break;
        case Steps::OwnKeyThenSwitched:
            listed =
                closeShortcutsDialog(window, true, QStringLiteral("chart_trend"), QKeySequence(Qt::Key_F7));
            window.setLanguage(pt);
            window.setLanguage(en);
            break;
        }
        QCOMPARE(window.settings.language, language);
        // The keys the dialog lists now: opened again and cancelled, which applies nothing.
        const QMap<QString, QKeySequence> shown = closeShortcutsDialog(window, false);
        if (!listed.isEmpty())
            QCOMPARE(shown, listed);
        QCOMPARE(shown.size(), defaultShortcutDefinitions().size());
        if (way == Steps::OwnKeyThenSwitched)
            QCOMPARE(shown.value(QStringLiteral("chart_trend")), QKeySequence(Qt::Key_F7));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        for (const ShortcutDefinition &definition : defaultShortcutDefinitions()) {
            const QString &id = definition.id;
            const QKeySequence key = shown.value(id);
            QVERIFY2(!key.isEmpty(), qPrintable(id));
            // A tool key is pressed with another tool chosen, so that its own is seen to be chosen.
            if (toolOf(id) >= 0)
                window.priceChart->setChartTool(id == QLatin1String("chart_select") ? PriceChart::TrendLine
                                                                                    : PriceChart::SelectZoom);
            const std::unique_ptr<QSignalSpy> done = commandSpy(window, id);
            QVERIFY2(done, qPrintable(id));
            QTest::keyClick(&window, key[0].key(), key[0].keyboardModifiers());
            QTRY_VERIFY2(done->size() == 1, qPrintable(id + QLatin1Char(' ') + key.toString()));
            if (toolOf(id) >= 0)
                QTRY_COMPARE(int(window.priceChart->chartTool()), toolOf(id));
        }
    }
};

MVX_TEST_MAIN(TestShortcutKeys)
#include "test_shortcut_keys.moc"
