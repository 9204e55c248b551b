/*
 * Checks the shortcut table and its helpers: the default commands with their keys and labels, how
 * an override picks the key a command shows, which key sequences count as dialog keys, and how
 * stored overrides are read from and written to JSON. Each slot named with a _data suffix fills
 * rows for the slot of the same name without it, which reads them back with QFETCH and runs once
 * per row.
 */
#include "settings/shortcuts.h"
#include "tests/support/test_main.h"

#include <QJsonDocument>
#include <QKeySequence>

class TestShortcuts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fourteenCommandsInTheirOrder()
    {
        // Rows are used by position here and below: labels are checked at index 4 and 9, so the
        // order the list returns is part of what is tested.
        const QList<ShortcutDefinition> rows = defaultShortcutDefinitions();
        QStringList ids;
        QStringList keys;
        for (const ShortcutDefinition &row : rows) {
            ids << row.id;
            keys << row.defaultKey;
            QVERIFY(!row.labelEn.isEmpty());
            QVERIFY(!row.labelPt.isEmpty());
            // Every default parses as a real key in the portable form.
            QCOMPARE(
                QKeySequence(row.defaultKey, QKeySequence::PortableText).toString(QKeySequence::PortableText),
                row.defaultKey);
        }
        // Ids and keys are compared position by position, so moving a command in the table breaks
        // both lists even when each id still has its own key.
        QCOMPARE(ids,
                 (QStringList{"chart_select", "chart_reset", "chart_hline", "chart_vline", "chart_trend",
                              "layout_balanced", "layout_dense", "layout_chart", "layout_order_flow",
                              "layout_next_monitor", "book_raw", "book_tight", "book_normal", "book_wide"}));
        QCOMPARE(keys, (QStringList{"Alt+1", "Alt+0", "Alt+2", "Alt+3", "Alt+4", "Ctrl+Alt+1", "Ctrl+Alt+2",
                                    "Ctrl+Alt+3", "Ctrl+Alt+4", "Ctrl+Alt+M", "Ctrl+1", "Ctrl+2", "Ctrl+3",
                                    "Ctrl+4"}));
        QCOMPARE(rows.at(4).labelPt, QString::fromUtf8("Gráfico: linha de tendência"));
        QCOMPARE(rows.at(9).labelEn, QStringLiteral("Layout: Move to next monitor"));
    }

    void keyTextPrefersTheOverride()
    {
        const QMap<QString, QString> overrides{{"book_wide", "Ctrl+9"}};
        QCOMPARE(shortcutKeyText(overrides, QStringLiteral("book_wide")), QStringLiteral("Ctrl+9"));
        // With no override for book_raw its default comes back, the eleventh entry of the default
        // keys, "Ctrl+1".
        QCOMPARE(shortcutKeyText(overrides, QStringLiteral("book_raw")), QStringLiteral("Ctrl+1"));
        // An id the table does not know yields an empty string rather than any key.
        QCOMPARE(shortcutKeyText(overrides, QStringLiteral("no_such_command")), QString());
    }

    // The keys every dialog and box keeps for itself, bare; with a modifier held they are a command's.
    void dialogKeys_data()
    {
        // Each row gives a sequence in portable text and whether it should count as a dialog key.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("dialogKey");
        QTest::newRow("Esc") << "Esc" << true;
        QTest::newRow("Return") << "Return" << true;
        QTest::newRow("Enter") << "Enter" << true;
        QTest::newRow("keypad Enter") << "Num+Enter" << true;
        QTest::newRow("Tab") << "Tab" << true;
        // Shift with Tab stays a dialog key, unlike Shift with Esc, and Backtab is the same key
        // under its own name.
        QTest::newRow("Shift+Tab") << "Shift+Tab" << true;
        QTest::newRow("Backtab") << "Backtab" << true;
        // A bare Return as the second key of a two-key sequence is enough to make the whole
        // sequence a dialog key.
        QTest::newRow("second key") << "Ctrl+K, Return" << true;
        QTest::newRow("Ctrl+Return") << "Ctrl+Return" << false;
        QTest::newRow("Alt+Enter") << "Alt+Enter" << false;
        QTest::newRow("Shift+Esc") << "Shift+Esc" << false;
        QTest::newRow("Meta+Esc") << "Meta+Esc" << false;
        QTest::newRow("Ctrl+Tab") << "Ctrl+Tab" << false;
        QTest::newRow("Ctrl+Shift+Tab") << "Ctrl+Shift+Tab" << false;
        QTest::newRow("two keys with Ctrl") << "Ctrl+K, Ctrl+Return" << false;
        QTest::newRow("a default") << "Alt+1" << false;
        QTest::newRow("a function key") << "F7" << false;
        QTest::newRow("Space") << "Space" << false;
    }

    void dialogKeys()
    {
        QFETCH(QString, keys);
        QFETCH(bool, dialogKey);
        // Read in portable form so that names such as "Num+Enter" and "Esc" parse the same
        // whatever the platform's own key names are.
        const QKeySequence sequence = QKeySequence::fromString(keys, QKeySequence::PortableText);
        // A row whose text fails to parse would be empty and could pass as not a dialog key, so it
        // fails here instead.
        QVERIFY(!sequence.isEmpty());
        QCOMPARE(holdsDialogKey(sequence), dialogKey);
        // The single-key check takes one key combination, so only one-key sequences are run
        // through it; two-key rows test the sequence check alone.
        if (sequence.count() == 1)
            QCOMPARE(isDialogKey(sequence[0]), dialogKey);
    }

    // An override the key editor could not have recorded, from an older file or a synced payload, gives
    // the command its default key back; any other stays, a text the toolkit cannot read included (the
    // command then has no working key until it is changed).
    void keyTextIgnoresOverridesOnDialogKeys_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("key");
        QTest::newRow("Esc") << "Esc"
                             << "Alt+1";
        QTest::newRow("Return") << "Return"
                                << "Alt+1";
        QTest::newRow("Enter") << "Enter"
                               << "Alt+1";
        // Matching ignores letter case: a lower-case "return" is dropped just like "Return".
        QTest::newRow("lower case") << "return"
                                    << "Alt+1";
        QTest::newRow("keypad Enter") << "Num+Enter"
                                      << "Alt+1";
        QTest::newRow("Tab") << "Tab"
                             << "Alt+1";
        QTest::newRow("Return second") << "Ctrl+K, Return"
                                       << "Alt+1";
        QTest::newRow("Ctrl+Return") << "Ctrl+Return"
                                     << "Ctrl+Return";
        QTest::newRow("Shift+Esc") << "Shift+Esc"
                                   << "Shift+Esc";
        QTest::newRow("unreadable") << "Hyper+Q"
                                    << "Hyper+Q";
    }

    void keyTextIgnoresOverridesOnDialogKeys()
    {
        QFETCH(QString, stored);
        QFETCH(QString, key);
        // book_wide is stored beside chart_select in every row, to show that dropping one override
        // leaves the other in force.
        const QMap<QString, QString> overrides =
            shortcutOverridesFromJson(QJsonObject{{"chart_select", stored}, {"book_wide", "Ctrl+9"}});
        QCOMPARE(shortcutKeyText(overrides, QStringLiteral("chart_select")), key);
        QCOMPARE(shortcutKeyText(overrides, QStringLiteral("book_wide")), QStringLiteral("Ctrl+9"));
    }

    void storedOverridesAreTrimmedAndFiltered()
    {
        // Five entries: a padded key, a key equal to its default, a blank, a number and an unknown
        // id.
        const QJsonObject stored = QJsonDocument::fromJson(R"({
            "book_wide": "  Ctrl+Shift+4  ",
            "chart_select": "Alt+1",
            "chart_reset": "   ",
            "layout_dense": 5,
            "unknown_command": "Ctrl+U"
        })")
                                       .object();
        const QMap<QString, QString> overrides = shortcutOverridesFromJson(stored);
        // A key equal to the default is still kept; blanks, non-strings and unknown ids are not.
        QCOMPARE(overrides,
                 (QMap<QString, QString>{{"book_wide", "Ctrl+Shift+4"}, {"chart_select", "Alt+1"}}));
        // Writing the kept map to JSON and reading it back gives the same map.
        QCOMPARE(shortcutOverridesFromJson(shortcutOverridesToJson(overrides)), overrides);
        // An empty object gives an empty map, not the defaults.
        QVERIFY(shortcutOverridesFromJson(QJsonObject()).isEmpty());
    }
};

MVX_TEST_MAIN(TestShortcuts)
#include "test_shortcuts.moc"
