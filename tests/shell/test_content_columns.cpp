#include "shell/content_columns.h"
#include "tests/support/shown_table.h"
#include "tests/support/test_main.h"

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace {
// A page table: time, type and a stretching note.
struct ContentTable : ShownTable
{
    explicit ContentTable(int width)
        : ShownTable({QStringLiteral("Time"), QStringLiteral("Type"), QStringLiteral("Note")}, width,
                     keepColumnsWideForContents)
    {
    }

    int contentsNeed(int column) const
    {
        return static_cast<const QAbstractItemView &>(table).sizeHintForColumn(column);
    }
};
// The table's own delegate, telling whether the table's cells were measured while it watched.
class MeasureWatch : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    bool watching = false;
    bool measured = false;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (watching)
            const_cast<MeasureWatch *>(this)->measured = true;
        return QStyledItemDelegate::sizeHint(option, index);
    }
};
} // namespace

class TestContentColumns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void widths_data()
    {
        QTest::addColumn<QList<int>>("current");
        QTest::addColumn<QList<int>>("headers");
        QTest::addColumn<QList<int>>("contents");
        QTest::addColumn<int>("available");
        QTest::addColumn<QList<int>>("widths");
        QTest::newRow("contents wider than Qt's 100 px")
            << QList<int>{100, 100, 100} << QList<int>{40, 40, 40} << QList<int>{148, 90, 700} << 1000
            << QList<int>{148, 100, 100};
        QTest::newRow("a header wider than its contents")
            << QList<int>{30, 30, 30} << QList<int>{60, 50, 40} << QList<int>{20, 90, 0} << 1000
            << QList<int>{60, 90, 40};
        QTest::newRow("a column made wider stays wider")
            << QList<int>{300, 100, 100} << QList<int>{40, 40, 40} << QList<int>{148, 90, 0} << 1000
            << QList<int>{300, 100, 100};
        // A headline would take the whole table: it gets half, the rest is left to the others.
        QTest::newRow("a long text counts for half the table")
            << QList<int>{100, 100, 100} << QList<int>{40, 60, 40} << QList<int>{2400, 90, 0} << 800
            << QList<int>{400, 100, 100};
        QTest::newRow("half a narrow table is below the header")
            << QList<int>{100, 100, 100} << QList<int>{90, 60, 40} << QList<int>{2400, 90, 0} << 100
            << QList<int>{100, 100, 100};
        QTest::newRow("the stretching last column holds its label, not its contents")
            << QList<int>{100, 100, 20} << QList<int>{40, 40, 60} << QList<int>{0, 0, 500} << 1000
            << QList<int>{100, 100, 60};
        QTest::newRow("a hidden column keeps its width")
            << QList<int>{0, 100, 100} << QList<int>{-1, 40, 40} << QList<int>{300, 0, 0} << 1000
            << QList<int>{0, 100, 100};
        QTest::newRow("no size yet: headers only")
            << QList<int>{10, 10, 10} << QList<int>{40, 40, 40} << QList<int>{300, 300, 300} << -5
            << QList<int>{40, 40, 40};
        QTest::newRow("fewer content widths than columns") << QList<int>{10, 10, 10} << QList<int>{40, 40, 40}
                                                           << QList<int>{} << 1000 << QList<int>{40, 40, 40};
        QTest::newRow("no columns") << QList<int>{} << QList<int>{} << QList<int>{} << 1000 << QList<int>{};
    }

    void widths()
    {
        QFETCH(QList<int>, current);
        QFETCH(QList<int>, headers);
        QFETCH(QList<int>, contents);
        QFETCH(int, available);
        QFETCH(QList<int>, widths);
        QCOMPARE(widenedColumnWidths(current, headers, contents, available), widths);
    }

    // Rows written one cell at a time, as the window's rebuilds do: the time and type columns widen to
    // what they hold.
    void filledRowsWidenTheirColumns_data()
    {
        QTest::addColumn<bool>("sorted");
        QTest::newRow("unsorted") << false;
        // A written sort cell moves its row, which the table reports as a new layout, not a cell.
        QTest::newRow("sorted by the time") << true;
    }

    void filledRowsWidenTheirColumns()
    {
        QFETCH(bool, sorted);
        ContentTable t(1000);
        if (sorted) {
            t.table.setSortingEnabled(true);
            t.table.sortItems(0, Qt::DescendingOrder);
            t.addRow({QStringLiteral("08:15"), QStringLiteral("Dividend"), QString()});
        }
        t.addRow({QStringLiteral("2026-12-11 08:15:42"), QStringLiteral("Fluxo de caixa"), QString()});
        for (int column : {0, 1})
            QVERIFY2(t.header()->sectionSize(column) >= t.contentsNeed(column),
                     qPrintable(QStringLiteral("%1 < %2")
                                    .arg(t.header()->sectionSize(column))
                                    .arg(t.contentsNeed(column))));
        // The last column still takes what is left.
        QCOMPARE(t.header()->sectionViewportPosition(2) + t.header()->sectionSize(2),
                 t.table.viewport()->width());
    }

    // A cell written again, or the table's font grown, widens its column: a cell is first judged by the
    // widths of its characters, so as many characters of wider glyphs must still count, and so must a
    // cell's own font (the quote table's bold symbol). A column hidden while its values widened comes
    // back as wide as they are.
    void aRewrittenCellOrABiggerFontWidensItsColumn_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("then");
        QTest::addColumn<QString>("biggerFont"); // none, of the table or of the cell
        QTest::addColumn<bool>("hiddenMeanwhile");
        QTest::newRow("a longer text") << "Cash flow"
                                       << "Withdrawal of the quarter's dividends"
                                       << "none" << false;
        QTest::newRow("as many characters, wider ones") << "1111111111"
                                                        << "WWWWWWWWWW"
                                                        << "none" << false;
        QTest::newRow("a text beyond Latin")
            << "Dividend" << QString::fromUtf8("Дивиденды за квартал") << "none" << false;
        QTest::newRow("the same text in a bigger font") << "Fluxo de caixa"
                                                        << "Fluxo de caixa"
                                                        << "table" << false;
        QTest::newRow("the same text in the cell's own bold, bigger font") << "Fluxo de caixa"
                                                                           << "Fluxo de caixa"
                                                                           << "cell" << false;
        QTest::newRow("a longer text while the column is hidden") << "Cash flow"
                                                                  << "Withdrawal of the quarter's dividends"
                                                                  << "none" << true;
    }

    void aRewrittenCellOrABiggerFontWidensItsColumn()
    {
        QFETCH(QString, first);
        QFETCH(QString, then);
        QFETCH(QString, biggerFont);
        QFETCH(bool, hiddenMeanwhile);
        ContentTable t(1000);
        t.addRow({QStringLiteral("08:15"), first, QString()});
        const int before = t.header()->sectionSize(1);
        if (hiddenMeanwhile) {
            t.table.setColumnHidden(1, true);
            t.settle();
        }
        t.table.item(0, 1)->setText(then);
        if (biggerFont != QLatin1String("none")) {
            QFont font = t.table.font();
            font.setPixelSize(font.pixelSize() > 0 ? font.pixelSize() * 2 : 26);
            if (biggerFont == QLatin1String("cell")) {
                font.setBold(true);
                t.table.item(0, 1)->setFont(font);
            } else {
                t.table.setFont(font);
            }
        }
        t.settle();
        if (hiddenMeanwhile) {
            t.table.setColumnHidden(1, false);
            t.settle();
        }
        QVERIFY2(t.header()->sectionSize(1) > before,
                 qPrintable(QStringLiteral("%1, was %2").arg(t.header()->sectionSize(1)).arg(before)));
        QVERIFY2(
            t.header()->sectionSize(1) >= t.contentsNeed(1),
            qPrintable(QStringLiteral("%1 < %2").arg(t.header()->sectionSize(1)).arg(t.contentsNeed(1))));
    }

    // A cell written again is measured by the style only when its text may not fit: a text no wider
    // than what the column holds already, of any characters (digits, signs, kerned letters, beyond
    // Latin), is never measured again, and one wider always is and shows whole.
    void aTextIsMeasuredOnlyWhenItMayNotFit_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("changes of either sign")
            << QStringList{"-12.34%", "-1.25%", "1.25%", "12.34%", "-0.37%", "-9.99%", "10.50%", "-10.50%"};
        QTest::newRow("prices under a change")
            << QStringList{"-5.00%", "1234.5", "99.999", "-0.01%", "12345.6", "-5.00%"};
        QTest::newRow("digits under a word") << QStringList{"Withdrawal", "1111111", "0.000001", "Dividend"};
        QTest::newRow("a wider price each time") << QStringList{"9.99", "99.99", "999.99", "9999.99"};
        QTest::newRow("kerned letters under digits")
            << QStringList{"000000", "AVAVAV", "000000.", "AVAVAV", "LTLTLT", "r.r.r.r."};
        QTest::newRow("a last letter reaching past its advance")
            << QStringList{"0000000", "000000V", "00000T", "1111111V", "000000Y", "0000000T"};
        QTest::newRow("kerned pairs") << QStringList{"Vo", "AVAVAV", "To To", "WAVE", "AVAVAVAVAV", "Ty"};
        QTest::newRow("beyond Latin") << QStringList{QString::fromUtf8("Дивиденды"), QString::fromUtf8("Див"),
                                                     QString::fromUtf8("Дивиденды за квартал")};
        QTest::newRow("a tab") << QStringList{"Cash flow", "1\t2", "Cash\tflow"};
    }

    void aTextIsMeasuredOnlyWhenItMayNotFit()
    {
        QFETCH(QStringList, texts);
        ContentTable t(1000);
        auto *watch = new MeasureWatch(&t.table);
        t.table.setItemDelegate(watch);
        t.addRow({QStringLiteral("08:15"), texts.first(), QString()});
        QTableWidgetItem *cell = t.table.item(0, 1);
        const auto textWidth = [&]() {
            return t.table.sizeHintForIndex(t.table.indexFromItem(cell)).width();
        };
        int widest = textWidth();
        for (qsizetype i = 1; i < texts.size(); ++i) {
            const QString text = texts.at(i);
            watch->measured = false;
            watch->watching = true;
            cell->setText(text);
            t.settle();
            watch->watching = false;
            const int width = textWidth();
            const bool tab = text.contains(QLatin1Char('\t'));
            QVERIFY2(watch->measured == (width > widest || tab),
                     qPrintable(QStringLiteral("%1: %2 px, the widest before %3 px, %4")
                                    .arg(text)
                                    .arg(width)
                                    .arg(widest)
                                    .arg(watch->measured ? "measured" : "not measured")));
            QVERIFY2(t.header()->sectionSize(1) >= width,
                     qPrintable(
                         QStringLiteral("%1: %2 < %3").arg(text).arg(t.header()->sectionSize(1)).arg(width)));
            widest = std::max(widest, width);
        }
    }

    // A table filled before it is kept (the window's tables at start: months of alert history) is
    // measured over the rows the view itself measures: every row of a hidden table up to the header's
    // precision, the rows around the view in a shown one, hidden rows never.
    void aFilledTableIsMeasuredAsTheViewMeasuresIt_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("longRow");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("longRowHidden");
        QTest::addColumn<bool>("scrolledToTheEnd");
        QTest::newRow("short table, the long text last") << 30 << 29 << true << false << false;
        QTest::newRow("hidden long table, the long text deep down") << 3000 << 900 << false << false << false;
        QTest::newRow("shown long table, the long text deep down") << 3000 << 900 << true << false << false;
        QTest::newRow("shown at its end, the long text above the view")
            << 3000 << 2500 << true << false << true;
        QTest::newRow("the long text in a hidden row") << 40 << 20 << true << true << false;
    }

    void aFilledTableIsMeasuredAsTheViewMeasuresIt()
    {
        QFETCH(int, rows);
        QFETCH(int, longRow);
        QFETCH(bool, shown);
        QFETCH(bool, longRowHidden);
        QFETCH(bool, scrolledToTheEnd);
        const QString longText = QStringLiteral("Withdrawal of the quarter's dividends");
        QTableWidget table(rows, 2);
        table.setHorizontalHeaderLabels({QStringLiteral("Type"), QStringLiteral("Note")});
        table.horizontalHeader()->setStretchLastSection(true);
        table.horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        for (int row = 0; row < rows; ++row) {
            table.setItem(row, 0, new QTableWidgetItem(row == longRow ? longText : QStringLiteral("Cash")));
            table.setItem(row, 1, new QTableWidgetItem(QString()));
        }
        if (longRowHidden)
            table.setRowHidden(longRow, true);
        table.resize(1000, 200);
        if (shown) {
            table.show();
            QVERIFY(QTest::qWaitForWindowExposed(&table));
        }
        if (scrolledToTheEnd) {
            table.scrollToBottom();
            ShownTable::settle();
        }
        keepColumnsWideForContents(&table);
        ShownTable::settle();
        const int size = table.horizontalHeader()->sectionSize(0);
        const int need = static_cast<const QAbstractItemView &>(table).sizeHintForColumn(0);
        QVERIFY2(size >= need, qPrintable(QStringLiteral("%1 < %2").arg(size).arg(need)));
        const int longNeed = table.sizeHintForIndex(table.model()->index(longRow, 0)).width();
        if (longRowHidden)
            QVERIFY2(size < longNeed, qPrintable(QStringLiteral("%1 >= %2").arg(size).arg(longNeed)));
        else
            QVERIFY2(size >= longNeed, qPrintable(QStringLiteral("%1 < %2").arg(size).arg(longNeed)));
    }

    // A column the user drags narrower stays so while rows come and go; new header texts (a language
    // switch) widen it to what it holds again.
    void aDraggedColumnStaysUntilTheHeadersChange()
    {
        ContentTable t(1000);
        t.addRow({QStringLiteral("2026-12-11 08:15:42"), QStringLiteral("Cash flow"), QString()});
        const int wide = t.header()->sectionSize(0);
        t.dragEdgeTo(0, t.header()->sectionSize(0) - 60);
        const int byHand = t.header()->sectionSize(0);
        QVERIFY(byHand < wide);
        t.addRow({QStringLiteral("2026-12-11 08:16:05"), QStringLiteral("Dividend"), QString()});
        t.table.resize(900, 200);
        t.settle();
        QCOMPARE(t.header()->sectionSize(0), byHand);
        t.table.setHorizontalHeaderLabels(
            {QStringLiteral("Time"), QStringLiteral("Type"), QStringLiteral("Note")});
        t.settle();
        QCOMPARE(t.header()->sectionSize(0), byHand);
        t.table.setHorizontalHeaderLabels(
            {QString::fromUtf8("Horário"), QStringLiteral("Tipo"), QStringLiteral("Nota")});
        t.settle();
        QVERIFY(t.header()->sectionSize(0) >= t.contentsNeed(0));
    }

    // A table of short texts (the movers' symbol, turnover, sector) fits its columns to what they hold,
    // narrower too when a shorter label comes ("Giro" for "Turnover"), except a column someone else made
    // wider, which keeps its width; the stretching last column holds its widest cell whole where the
    // others leave it too little.
    void columnsOfShortTextsFollowWhatTheyHold()
    {
        ShownTable t({QStringLiteral("Turnover"), QStringLiteral("Symbol"), QStringLiteral("Sector")}, 400,
                     keepColumnsOfShortTexts);
        t.addRow(
            {QStringLiteral("1.23B"), QStringLiteral("SHIBUSDT"), QString::fromUtf8("Não classificado")});
        const auto need = [&t](int column) {
            return std::max(t.header()->sectionSizeHint(column),
                            static_cast<const QAbstractItemView &>(t.table).sizeHintForColumn(column));
        };
        QTRY_COMPARE(t.header()->sectionSize(0), need(0));
        const int turnover = t.header()->sectionSize(0);
        t.header()->resizeSection(1, 300);

        t.table.setHorizontalHeaderLabels(
            {QStringLiteral("Giro"), QString::fromUtf8("Símbolo"), QStringLiteral("Setor")});
        QTRY_COMPARE(t.header()->sectionSize(0), need(0));
        QVERIFY(t.header()->sectionSize(0) < turnover);
        QCOMPARE(t.header()->sectionSize(1), 300);
        QTRY_VERIFY2(t.header()->sectionSize(2) >= need(2),
                     qPrintable(QStringLiteral("%1 < %2").arg(t.header()->sectionSize(2)).arg(need(2))));
    }

    // A column of short texts follows its cells narrower too, whether a cell is written over in place (a
    // signal settling from "Não carregado" to "Alta") or the table is emptied and filled again (the
    // screener rebuilt in the other language): it does not keep the width of the text that went.
    void aColumnOfShortTextsNarrowsWhenItsWidestTextGoes_data()
    {
        QTest::addColumn<bool>("refilled");
        QTest::newRow("written over") << false;
        QTest::newRow("emptied and filled again") << true;
    }

    void aColumnOfShortTextsNarrowsWhenItsWidestTextGoes()
    {
        QFETCH(bool, refilled);
        ShownTable t({QStringLiteral("Sig"), QStringLiteral("Symbol"), QStringLiteral("Sector")}, 600,
                     keepColumnsOfShortTexts);
        t.addRow({QString::fromUtf8("Não carregado"), QStringLiteral("SHIBUSDT"), QStringLiteral("Crypto")});
        const auto need = [&t](int column) {
            return std::max(t.header()->sectionSizeHint(column),
                            static_cast<const QAbstractItemView &>(t.table).sizeHintForColumn(column));
        };
        QTRY_COMPARE(t.header()->sectionSize(0), need(0));
        const int wide = t.header()->sectionSize(0);
        if (refilled) {
            t.table.setRowCount(0);
            t.addRow({QStringLiteral("Alta"), QStringLiteral("SHIBUSDT"), QStringLiteral("Crypto")});
        } else {
            t.table.item(0, 0)->setText(QStringLiteral("Alta"));
        }
        QTRY_COMPARE(t.header()->sectionSize(0), need(0));
        QVERIFY(t.header()->sectionSize(0) < wide);
    }
};

MVX_TEST_MAIN(TestContentColumns)
#include "test_content_columns.moc"
