/*
 * Tests rowsToRewrite, which compares the keys a table shows with the keys a refresh brings. It
 * returns either the row numbers to rewrite in place or nothing, which means a rebuild. It also
 * tests columnKeys, which reads a column's keys, and rewriteCell, which overwrites one cell's
 * text, number and colour. The shown() helper flattens rowsToRewrite's optional result into one
 * string, so each data row states its expectation as text.
 */
#include "tests/support/test_main.h"
#include "watchlist/table_rows.h"

#include <QBrush>
#include <QSignalSpy>
#include <QTableWidget>

namespace {
// "0,2,1" for rows to rewrite, "rebuild" for none.
QString shown(const std::optional<QList<int>> &rows)
{
    // An empty list joins to an empty string, which is what the "no rows either side" case
    // expects, distinct from "rebuild".
    if (!rows)
        return QStringLiteral("rebuild");
    QStringList out;
    for (const int row : *rows)
        out << QString::number(row);
    return out.join(QLatin1Char(','));
}
} // namespace

// Whether a refresh rewrites a table's rows in place or rebuilds it, and how a cell is rewritten.
class TestTableRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsToRewrite_data()
    {
        QTest::addColumn<QStringList>("shownKeys");
        QTest::addColumn<QStringList>("wanted");
        QTest::addColumn<bool>("tableSorts");
        QTest::addColumn<QString>("rows");

        const QStringList abc{"A", "B", "C"};
        // In an unsorted table, rows are rewritten only when the keys match position by position,
        // with case counting. Any insertion, removal, replacement or swap gives a rebuild.
        QTest::newRow("the same rows") << abc << abc << false << "0,1,2";
        QTest::newRow("no rows either side") << QStringList() << QStringList() << false << "";
        QTest::newRow("a row added at the end")
            << abc << QStringList{"A", "B", "C", "D"} << false << "rebuild";
        QTest::newRow("a row removed") << abc << QStringList{"A", "C"} << false << "rebuild";
        QTest::newRow("a row replaced") << abc << QStringList{"A", "X", "C"} << false << "rebuild";
        QTest::newRow("two rows trade places") << abc << QStringList{"A", "C", "B"} << false << "rebuild";
        QTest::newRow("a key twice, in the same places")
            << QStringList{"A", "A", "B"} << QStringList{"A", "A", "B"} << false << "0,1,2";
        QTest::newRow("the same rows in the same case only")
            << abc << QStringList{"a", "B", "C"} << false << "rebuild";

        // A table that sorts shows the rows in its own order: each key keeps its row.
        QTest::newRow("sorted: the same rows") << abc << abc << true << "0,1,2";
        // Shown C,A,B and wanted A,B,C: wanted A stands at shown row 1, B at row 2 and C at row 0.
        // The answer lists, for each wanted key in order, the row it already holds.
        QTest::newRow("sorted: brought in another order")
            << QStringList{"C", "A", "B"} << abc << true << "1,2,0";
        QTest::newRow("sorted: a row added") << abc << QStringList{"A", "B", "C", "D"} << true << "rebuild";
        QTest::newRow("sorted: a row removed") << abc << QStringList{"C", "A"} << true << "rebuild";
        QTest::newRow("sorted: a row replaced") << abc << QStringList{"C", "X", "A"} << true << "rebuild";
        // Equal lists with a repeated key are expected to rebuild here, whereas the same keys in
        // an unsorted table rewrite rows 0,1,2.
        QTest::newRow("sorted: a key shown twice")
            << QStringList{"A", "A", "B"} << QStringList{"A", "A", "B"} << true << "rebuild";
        // The counts match, but A is repeated and C is missing, so the expected answer is a
        // rebuild.
        QTest::newRow("sorted: a key brought twice, another missing")
            << abc << QStringList{"A", "A", "B"} << true << "rebuild";
    }

    void rowsToRewrite()
    {
        QFETCH(QStringList, shownKeys);
        QFETCH(QStringList, wanted);
        QFETCH(bool, tableSorts);
        QFETCH(QString, rows);
        QCOMPARE(shown(::rowsToRewrite(shownKeys, wanted, tableSorts)), rows);
    }

    void columnKeysReadsEmptyCellsAsEmpty()
    {
        QTableWidget table(3, 2);
        table.setItem(0, 1, new QTableWidgetItem("A"));
        table.setItem(2, 1, new QTableWidgetItem("C"));
        // Cells never set read as empty strings, so the list keeps one entry per row. A null table
        // gives an empty list.
        QCOMPARE(columnKeys(&table, 1), (QStringList{"A", "", "C"}));
        QCOMPARE(columnKeys(nullptr), QStringList());
    }

    // A rewritten cell reads as a new cell with the same values would: what the old one had and the
    // new one lacks is gone, and a cell that changes nothing is not repainted.
    void rewriteCell_data()
    {
        QTest::addColumn<QVariant>("oldNumber");
        QTest::addColumn<QVariant>("oldColour");
        QTest::addColumn<QVariant>("newNumber");
        QTest::addColumn<QVariant>("newColour");

        const QVariant none;
        const QVariant red = QBrush(QColor("#f45d5d"));
        const QVariant green = QBrush(QColor("#20c878"));
        // Each case checks that after the rewrite, the text, the UserRole number and the
        // foreground are exactly the new values. Where the new value is an invalid QVariant, the
        // old one must be gone.
        QTest::newRow("new number and colour") << QVariant(1.0) << red << QVariant(2.0) << green;
        QTest::newRow("number and colour dropped") << QVariant(1.0) << red << none << none;
        QTest::newRow("number and colour gained") << none << none << QVariant(2.0) << red;
    }

    void rewriteCell()
    {
        QFETCH(QVariant, oldNumber);
        QFETCH(QVariant, oldColour);
        QFETCH(QVariant, newNumber);
        QFETCH(QVariant, newColour);
        QTableWidget table(1, 1);
        auto *item = new QTableWidgetItem("old");
        item->setData(Qt::UserRole, oldNumber);
        item->setData(Qt::ForegroundRole, oldColour);
        table.setItem(0, 0, item);

        ::rewriteCell(item, "new", newNumber, newColour);
        // The same item pointer is still in place, so the cell was rewritten rather than swapped
        // for a new item.
        QCOMPARE(table.item(0, 0), item);
        QCOMPARE(item->text(), QStringLiteral("new"));
        QCOMPARE(item->data(Qt::UserRole), newNumber);
        QCOMPARE(item->data(Qt::ForegroundRole), newColour);

        // The spy is attached only after the first rewrite, so it counts just the repeat with
        // identical values, which must emit no dataChanged.
        const QSignalSpy writes(table.model(), &QAbstractItemModel::dataChanged);
        ::rewriteCell(item, "new", newNumber, newColour);
        QCOMPARE(writes.count(), 0);
        ::rewriteCell(nullptr, "new", newNumber, newColour); // a missing cell is left alone
    }
};

MVX_TEST_MAIN(TestTableRows)
#include "test_table_rows.moc"
