/*
 * Exercises the shell's widget helpers on real Qt widgets: refilling a combo box from keyed items
 * and reading back the current key, the standard table settings, sizing a table to a number of
 * rows, widening header sections and buttons to their text, and doubling ampersands. Most checks
 * come as a _data slot of named rows and a slot that fetches one row. The geometry checks set
 * kSheet on a parent window, show it and wait until it is exposed, because sizes are only final
 * after the first layout pass.
 */
#include "shell/widget_kit.h"
#include "tests/support/test_main.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Three items in a fixed order. The first key, "all", is what the refill checks expect when the
// preferred key matches nothing. Labels differ from keys in case, so labels() shows both.
const QList<KeyedItem> kItems = {{"all", "All"}, {"buy", "Buy"}, {"sell", "Sell"}};

// A theme in the terminal's manner: generous padding, bold headers and a minimum button width that
// replaces any minimum the code set when it polishes a button.
const char *const kSheet = "QPushButton { min-width: 96px; padding: 8px 14px; border: 1px solid gray; }"
                           "QHeaderView::section { padding: 7px; font-weight: 800; border: 0px;"
                           " border-right: 1px solid gray; border-bottom: 1px solid gray; }"
                           "QTableWidget { border: 1px solid gray; }";

// A 24 by 24 pixmap in one colour, so the button gets an icon that is not null; the check shows it
// at 18 by 18 and adds that width.
QIcon squareIcon()
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::blue);
    return QIcon(pixmap);
}

// Each item as "text=data" in index order, so one list comparison checks order, labels and keys
// together. An empty combo gives an empty list.
QStringList labels(const QComboBox &combo)
{
    QStringList out;
    for (int i = 0; i < combo.count(); ++i)
        out << combo.itemText(i) + QLatin1Char('=') + combo.itemData(i).toString();
    return out;
}
} // namespace

class TestWidgetKit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An empty before means a combo filled for the first time. Traced for the fallback row: the
    // combo is filled with "buy" current and then refilled preferring "hold", which no item
    // carries, so the selection goes to the first item, "all", and does not stay on "buy".
    void refillSelects_data()
    {
        QTest::addColumn<QString>("before"); // key selected before the refill, empty for a new combo
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QString>("selected");
        QTest::newRow("preferred key") << ""
                                       << "sell"
                                       << "sell";
        QTest::newRow("empty keeps the current key") << "buy"
                                                     << ""
                                                     << "buy";
        QTest::newRow("preferred wins over the current") << "buy"
                                                         << "all"
                                                         << "all";
        QTest::newRow("unknown key falls back to the first") << "buy"
                                                             << "hold"
                                                             << "all";
        QTest::newRow("keys are case-sensitive") << ""
                                                 << "SELL"
                                                 << "all";
        QTest::newRow("new combo with empty key") << ""
                                                  << ""
                                                  << "all";
    }

    void refillSelects()
    {
        QFETCH(QString, before);
        QFETCH(QString, preferred);
        QFETCH(QString, selected);
        QComboBox combo;
        // This fill happens before the spies are attached, so only the second refill is counted.
        if (!before.isEmpty())
            refillKeyedCombo(&combo, kItems, before);
        QSignalSpy index(&combo, &QComboBox::currentIndexChanged);
        QSignalSpy text(&combo, &QComboBox::currentTextChanged);
        // The spies must see no currentIndexChanged or currentTextChanged from this refill, even
        // when the key changes, and the combo must not be left with its signals blocked.
        refillKeyedCombo(&combo, kItems, preferred);
        QCOMPARE(currentComboKey(&combo), selected);
        QCOMPARE(labels(combo), (QStringList{"All=all", "Buy=buy", "Sell=sell"}));
        QCOMPARE(index.count(), 0);
        QCOMPARE(text.count(), 0);
        QVERIFY(!combo.signalsBlocked());
    }

    // Same keys under new labels and no preferred key: the refill keeps the current key, "sell",
    // and now shows its new label.
    void refillRelabelsKeepingTheKey()
    {
        QComboBox combo;
        refillKeyedCombo(&combo, kItems, QStringLiteral("sell"));
        refillKeyedCombo(&combo, {{"all", "Todos"}, {"buy", "Compra"}, {"sell", "Venda"}}, QString());
        QCOMPARE(combo.currentText(), QStringLiteral("Venda"));
        QCOMPARE(currentComboKey(&combo), QStringLiteral("sell"));
    }

    // Null combos are accepted without effect. An empty combo has no key, and a refill with no
    // items leaves it empty even with a preferred key.
    void missingComboIsIgnored()
    {
        refillKeyedCombo(nullptr, kItems, QStringLiteral("all"));
        QCOMPARE(currentComboKey(nullptr), QString());
        QComboBox empty;
        QCOMPARE(currentComboKey(&empty), QString());
        refillKeyedCombo(&empty, {}, QStringLiteral("all"));
        QCOMPARE(empty.count(), 0);
    }

    void standardTable()
    {
        QTableWidget table(0, 3);
        applyStandardTableSettings(&table);
        QVERIFY(!table.verticalHeader()->isVisible());
        QVERIFY(table.horizontalHeader()->stretchLastSection());
        QCOMPARE(table.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
        QCOMPARE(table.selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(table.editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(table.alternatingRowColors());
        QVERIFY(table.isSortingEnabled());
    }

    // Themed and plain tables, and one with its header hidden, so the height has to follow the
    // header and the sheet's padding.
    void tableHeightShowsTheRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("themed");
        QTest::addColumn<bool>("header");
        QTest::newRow("three rows, themed") << 3 << true << true;
        QTest::newRow("one row, themed") << 1 << true << true;
        QTest::newRow("five rows, plain") << 5 << false << true;
        QTest::newRow("three rows, no header") << 3 << true << false;
    }

    // Sized to the height, the table's rows area holds exactly the rows asked for: no row cut, none to
    // spare.
    void tableHeightShowsTheRows()
    {
        QFETCH(int, rows);
        QFETCH(bool, themed);
        QFETCH(bool, header);
        QWidget window;
        if (themed)
            window.setStyleSheet(QString::fromLatin1(kSheet));
        // Ten rows, more than any row asks for, so a height too large would show part of an extra
        // row and fail the viewport check.
        auto *table = new QTableWidget(10, 3, &window);
        table->setHorizontalHeaderLabels({"Time", "Event", "Symbol"});
        table->horizontalHeader()->setVisible(header);
        const int height = tableHeightForRows(table, rows);
        table->setGeometry(0, 0, 400, height); // wider than its columns: no horizontal scroll bar
        window.resize(420, height + 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(table->height(), height);
        QVERIFY(!table->horizontalScrollBar()->isVisible());
        // Polls while the event loop runs, because the viewport gets its final size only after the
        // header and scroll bars are laid out.
        QTRY_COMPARE(table->viewport()->height(), rows * table->verticalHeader()->defaultSectionSize());
    }

    // Under the standard settings each shown column gets at least the width its label asks for in the
    // sheet's padding; a wider one keeps its width.
    void columnsWidenToTheirLabels()
    {
        QWidget window;
        window.setStyleSheet(QString::fromLatin1(kSheet));
        auto *table = new QTableWidget(2, 4, &window);
        applyStandardTableSettings(table);
        table->setHorizontalHeaderLabels(
            {"Fechamento", QString::fromUtf8("Preço médio"), "Market Value", "Status"});
        QHeaderView *header = table->horizontalHeader();
        // Columns 0 to 2 start at 30 px, narrower than their labels. Column 2 is then set to 400
        // and column 1 is hidden, while column 3 keeps its default.
        for (int column = 0; column < 3; ++column)
            header->resizeSection(column, 30);
        header->resizeSection(2, 400); // widened by the user
        header->hideSection(1);
        table->resize(900, 200);
        window.resize(920, 220);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTRY_VERIFY2(
            header->sectionSize(0) >= header->sectionSizeHint(0),
            qPrintable(
                QStringLiteral("%1 < %2").arg(header->sectionSize(0)).arg(header->sectionSizeHint(0))));
        QCOMPARE(header->sectionSize(2), 400);
        QVERIFY(header->sectionSize(3) >= header->sectionSizeHint(3));
        // A hidden column comes back at the size it had, and is then widened to its label.
        QVERIFY(header->isSectionHidden(1));
        header->showSection(1);
        // Right after showSection the column still has the 30 px it had when hidden; the widening
        // comes only once the event loop runs, so the next check polls.
        QCOMPARE(header->sectionSize(1), 30);
        QTRY_VERIFY(header->sectionSize(1) >= header->sectionSizeHint(1));
    }

    // A table narrower than its columns scrolls; its stretched last column still shows its label.
    void aStretchedLastColumnHoldsItsLabel()
    {
        QWidget window;
        window.setStyleSheet(QString::fromLatin1(kSheet));
        auto *table = new QTableWidget(2, 3, &window);
        applyStandardTableSettings(table);
        table->setHorizontalHeaderLabels({"Symbol", "Asset", "Atualizado em"});
        // Two 260 px columns already overflow the 300 px table, so the stretched last column gets
        // no spare width and must still reach its hint.
        table->horizontalHeader()->resizeSection(0, 260);
        table->horizontalHeader()->resizeSection(1, 260);
        table->resize(300, 200);
        window.resize(320, 220);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(table->horizontalHeader()->sectionSize(2) >=
                    table->horizontalHeader()->sectionSizeHint(2));
    }

    // The last row sets a maximum of 40, below what "Selecionar" needs, yet the check expects the
    // hint and the floor of 58, so the text wins over the maximum.
    void buttonsHoldTheirText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("icon");
        QTest::addColumn<int>("floor");
        QTest::addColumn<int>("maximum");
        QTest::newRow("text and icon past the floor")
            << "Sign in with Google" << true << 156 << QWIDGETSIZE_MAX;
        QTest::newRow("text past the theme's minimum")
            << "Adicionar posição" << false << 0 << QWIDGETSIZE_MAX;
        QTest::newRow("short text keeps the floor") << "OK" << false << 180 << QWIDGETSIZE_MAX;
        QTest::newRow("a maximum below the text gives way") << "Selecionar" << false << 58 << 40;
    }

    // In a row too narrow for them, the buttons keep their texts whole: the row grows instead.
    void buttonsHoldTheirText()
    {
        QFETCH(QString, text);
        QFETCH(bool, icon);
        QFETCH(int, floor);
        QFETCH(int, maximum);
        QWidget row;
        row.setStyleSheet(QString::fromLatin1(kSheet));
        auto *layout = new QHBoxLayout(&row);
        auto *button = new QPushButton(text, &row);
        if (icon) {
            button->setIcon(squareIcon());
            button->setIconSize(QSize(18, 18));
        }
        button->setMaximumWidth(maximum);
        auto *other = new QPushButton(QStringLiteral("Cancelar"), &row);
        layout->addWidget(button);
        layout->addWidget(other);
        // Only the first button gets the row's floor. The second is checked against its own hint
        // alone.
        holdWidthForText(button, floor);
        holdWidthForText(other);
        // Sixty pixels cannot hold both buttons with their padding, so the row has to grow.
        row.resize(60, 40);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        for (QPushButton *each : {button, other}) {
            QVERIFY2(each->width() >= each->sizeHint().width(),
                     qPrintable(QStringLiteral("%1: %2 < %3")
                                    .arg(each->text())
                                    .arg(each->width())
                                    .arg(each->sizeHint().width())));
            // The hint itself holds the text, the icon and the theme's padding and border.
            const int iconWidth = each->icon().isNull() ? 0 : each->iconSize().width();
            // 2 * 14 is the sheet's left and right padding and 2 is its 1 px border on each side.
            // With an icon, the 18 px icon width is added.
            QVERIFY(each->sizeHint().width() >=
                    each->fontMetrics().horizontalAdvance(each->text()) + iconWidth + 2 * 14 + 2);
        }
        QVERIFY(button->width() >= floor);
        // A null button with a floor must be accepted without effect.
        holdWidthForText(nullptr, 10);
    }

    // Qt reads a single & in button and label text as a shortcut mark and shows && as one
    // ampersand, so each is doubled. Text without any comes back unchanged.
    void ampersands_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one") << "Cash & dividends"
                             << "Cash && dividends";
        QTest::newRow("none") << "Caixa e dividendos"
                              << "Caixa e dividendos";
        QTest::newRow("two") << "P&L & more"
                             << "P&&L && more";
    }

    void ampersands()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(withLiteralAmpersands(text), expected);
    }
};

MVX_TEST_MAIN(TestWidgetKit)
#include "test_widget_kit.moc"
