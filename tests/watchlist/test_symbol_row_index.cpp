/*
 * Checks SymbolRowIndex against a plain top-to-bottom walk of a three-column table. Five symbols
 * are laid in column 0, the index is attached, one kind of change is made per data row, and then
 * every symbol, including ones never placed, must land on the row the walk reports. The index's
 * builds() counter must read one after the first lookups, grow by exactly one after any change,
 * and not move when nothing changed.
 */
#include "tests/support/test_main.h"
#include "watchlist/symbol_row_index.h"

#include <QTableWidget>
#include <QTest>

namespace {
// The reference answer is the first row whose column-0 cell exists and reads the symbol, and -1
// when none does. So an emptied cell or an absent symbol gives -1, and a duplicate gives its
// topmost row.
int linearRowOf(const QTableWidget *table, const QString &symbol)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0) && table->item(row, 0)->text() == symbol)
            return row;
    }
    return -1;
}
} // namespace

// The index alone, over a plain table: after each kind of change it finds every symbol where a walk
// from the top finds it.
class TestSymbolRowIndex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsWhatAWalkFinds_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("nothing") << "nothing";
        QTest::newRow("a row inserted on top") << "insert";
        QTest::newRow("a row removed") << "remove";
        QTest::newRow("sorted") << "sort";
        QTest::newRow("a symbol cell replaced") << "replace";
        QTest::newRow("a symbol cell re-worded") << "reword";
        QTest::newRow("a symbol cell taken") << "take";
        QTest::newRow("a symbol listed twice") << "twice";
        QTest::newRow("emptied") << "clear";
    }
    void findsWhatAWalkFinds()
    {
        QFETCH(QString, change);
        QTableWidget table(0, 3);
        const QStringList symbols{"DDD", "BBB", "AAA", "CCC", "EEE"};
        for (const QString &symbol : symbols) {
            const int row = table.rowCount();
            table.insertRow(row);
            table.setItem(row, 0, new QTableWidgetItem(symbol));
        }
        SymbolRowIndex index;
        index.attach(&table, 0);
        for (const QString &symbol : symbols)
            QCOMPARE(index.row(symbol), linearRowOf(&table, symbol));
        // All five lookups ran before this, so a count of one shows they shared a single read of
        // the column.
        const quint64 builds = index.builds();
        QCOMPARE(builds, quint64(1));

        if (change == "insert") {
            table.insertRow(0);
            table.setItem(0, 0, new QTableWidgetItem("FFF"));
        } else if (change == "remove") {
            table.removeRow(1);
        } else if (change == "sort") {
            // An ascending sort reorders to AAA, BBB, CCC, DDD, EEE, so every symbol except CCC
            // changes row.
            table.sortItems(0);
        } else if (change == "replace") {
            table.setItem(2, 0, new QTableWidgetItem("GGG"));
        } else if (change == "reword") {
            table.item(3, 0)->setText("HHH");
        } else if (change == "take") {
            delete table.takeItem(0, 0);
        } else if (change == "twice") {
            // Row 4 (EEE) becomes a second BBB, so the walk answers row 1 for BBB and -1 for EEE.
            table.setItem(4, 0, new QTableWidgetItem("BBB"));
        } else if (change == "clear") {
            table.setRowCount(0);
        }
        // ZZZ is never placed and must come back -1 after every change.
        for (const QString &symbol : symbols + QStringList{"FFF", "GGG", "HHH", "ZZZ"})
            QCOMPARE(index.row(symbol), linearRowOf(&table, symbol));
        // A change costs one read of the column, however many lookups follow; none, none.
        QCOMPARE(index.builds(), builds + (change == "nothing" ? 0 : 1));
    }
};

MVX_TEST_MAIN(TestSymbolRowIndex)

#include "test_symbol_row_index.moc"
