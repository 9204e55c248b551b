#include "shell/main_window.h"
#include "tests/streams/column_checks.h"
#include "tests/streams/right_pane.h"
#include "tests/support/cut_columns.h"
#include "tests/support/focused_cell.h"
#include "tests/support/shown_window.h"
#include "tests/support/test_main.h"

#include <QAbstractItemView>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

namespace {

// A coin as its feeds write it: the best bid, the tick between levels, the sizes a level holds on each
// side, and one trade's price and size as the trade stream sends them.
struct Coin
{
    QString symbol;
    double bestBid = 0;
    double tick = 0;
    double bidSize = 0;
    double askSize = 0;
    QByteArray tradePrice;
    QByteArray tradeSize;
};

// The longest prices (eight decimals, traded by the ten and hundred million), the shortest (six digits
// before the point, a fraction of a coin traded) and one between them with sizes in the ten thousands.
const QList<Coin> kCoins = {
    {"SHIBUSDT", 0.00001234, 0.00000001, 98765432.12, 87654321.5, "0.00001234", "12345678.00"},
    {"PEPEUSDT", 0.00000987, 0.00000001, 456789012.0, 345678901.0, "0.00000987", "123456789.00"},
    {"BTCUSDT", 104250.5, 0.1, 0.1, 0.01234, "104250.50000000", "0.01234000"},
    {"DOGEUSDT", 0.12345, 0.00001, 12345.0, 23456.0, "0.12345000", "12345.00000000"}};

QString tradeFrame(const Coin &coin, bool buyerMaker)
{
    return QString::fromUtf8("{\"stream\":\"" + coin.symbol.toLower().toUtf8() +
                             "@trade\",\"data\":{\"e\":\"trade\",\"s\":\"" + coin.symbol.toUtf8() +
                             "\",\"p\":\"" + coin.tradePrice + "\",\"q\":\"" + coin.tradeSize +
                             "\",\"T\":1592591955765,\"m\":" + (buyerMaker ? "true" : "false") + "}}");
}

void addLanguageAndSizeColumns()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("size");
}

QString rowName(const QString &language, const QSize &size)
{
    return QStringLiteral("%1 at %2x%3").arg(language).arg(size.width()).arg(size.height());
}

// The window of a test row at the row's laptop size.
void resizeTo(ShownWindow &shown, const QSize &size)
{
    shown.window.resize(size);
    shown.settle();
    QTRY_COMPARE(shown.window.size(), size);
    shown.settle();
}

// The user clicks a tab of `tabs`.
void clickTab(QTabWidget *tabs, int index)
{
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier,
                      tabs->tabBar()->tabRect(index).center());
}

// What a user cannot read whole in a table of the pane: a header narrower than its label, a column
// narrower than its values, a column outside the table's visible width, or the table itself reaching
// past the pane that holds it. Empty when all of it reads whole.
QStringList unreadable(QTableView *table, const char *name, const QWidget *pane)
{
    QStringList faults = cutHeaders(table, name);
    const QString value = ColumnChecks::cutValue(table);
    if (!value.isEmpty())
        faults << QLatin1String(name) + QLatin1String(": ") + value;
    for (int column = 0; column < table->model()->columnCount(); ++column)
        if (!ColumnChecks::insideViewport(table, column))
            faults << QStringLiteral("%1: %2 at %3, %4 px wide, in %5 px")
                          .arg(QLatin1String(name), ColumnChecks::columnName(table, column))
                          .arg(table->horizontalHeader()->sectionViewportPosition(column))
                          .arg(table->horizontalHeader()->sectionSize(column))
                          .arg(table->viewport()->width());
    const QRect inPane(table->mapTo(pane, QPoint(0, 0)), table->size());
    if (!pane->rect().contains(inPane))
        faults << QStringLiteral("%1: %2 px wide from x %3 in a pane %4 px wide")
                      .arg(QLatin1String(name))
                      .arg(inPane.width())
                      .arg(inPane.x())
                      .arg(pane->width());
    return faults;
}

} // namespace

class TestColumnsOnLaptop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bookAndTapeReadWhole_data()
    {
        addLanguageAndSizeColumns();
        QTest::addColumn<int>("coin");
        for (const char *language : {"en", "pt_BR"})
            for (const QSize &size : {QSize(1366, 768), QSize(1280, 720)})
                for (int coin = 0; coin < kCoins.size(); ++coin)
                    QTest::addRow("%s, %s", qPrintable(rowName(language, size)),
                                  qPrintable(kCoins.at(coin).symbol))
                        << language << size << coin;
    }

    // "Pre…" over DOGEUSDT's book, "Horá…" over SHIBUSDT's tape and its sizes cut at the pane's edge, a
    // focused price "0.…": on a laptop, in either language, the book and the tape of the coins with the
    // longest and the shortest prices show every header and every value whole inside the pane, and so
    // does the cell the user steps onto with the keys.
    void bookAndTapeReadWhole()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(int, coin);
        const Coin &c = kCoins.at(coin);
        ShownWindow shown(QStringLiteral("coffee_dark"), language);
        MainWindow &window = shown.window;
        resizeTo(shown, size);

        QVERIFY(RightPane::showDepth(
            shown, c.symbol,
            RightPane::depthFrame(c.symbol, c.bestBid, c.bestBid + c.tick, c.tick, c.bidSize, c.askSize)));
        for (const auto &[name, table] :
             {std::pair("asks", window.askTable), std::pair("bids", window.bidTable)})
            QTRY_VERIFY2(unreadable(table, name, window.rightTabs).isEmpty(),
                         qPrintable(unreadable(table, name, window.rightTabs).join("; ")));

        clickTab(window.rightTabs, 1);
        QTRY_VERIFY(window.tapeTable->isVisible());
        QTableWidget *tape = window.tapeTable;
        for (int trade = 0; trade < 40; ++trade)
            window.onBinanceTrade(tradeFrame(c, trade % 2 == 1));
        QCOMPARE(tape->rowCount(), 40);
        QTRY_VERIFY2(unreadable(tape, "tape", window.rightTabs).isEmpty(),
                     qPrintable(unreadable(tape, "tape", window.rightTabs).join("; ")));

        // Tab from the least size box onto the tape, then right along the newest trade.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.tapeMinSizeSpin->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(window.tapeMinSizeSpin, Qt::Key_Tab);
        QTRY_VERIFY(tape->hasFocus());
        tape->setCurrentIndex(tape->model()->index(0, 0));
        for (int column = 0; column < tape->columnCount(); ++column) {
            QCOMPARE(tape->currentIndex().column(), column);
            QVERIFY2(cutFocusedCell(tape).isEmpty(), qPrintable(cutFocusedCell(tape)));
            QTest::keyClick(tape, Qt::Key_Right);
        }
    }

    void tapeHeadersWholeAfterALanguageSwitch_data()
    {
        addLanguageAndSizeColumns();
        for (const char *language : {"en", "pt_BR"})
            for (const QSize &size : {QSize(1366, 768), QSize(1280, 720)})
                QTest::addRow("to %s", qPrintable(rowName(language, size))) << language << size;
    }

    // The tape shown and filled with trades when the user picks the other language from the menu: its
    // new headers read whole beside the trades, inside the pane.
    void tapeHeadersWholeAfterALanguageSwitch()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        const QString other =
            language == QLatin1String("en") ? QStringLiteral("pt_BR") : QStringLiteral("en");
        ShownWindow shown(QStringLiteral("coffee_dark"), other);
        MainWindow &window = shown.window;
        resizeTo(shown, size);
        QVERIFY(RightPane::fillTapeWithTrades(shown));
        const QString before = window.tapeTable->horizontalHeaderItem(0)->text();
        QTRY_VERIFY2(unreadable(window.tapeTable, "tape", window.rightTabs).isEmpty(),
                     qPrintable(unreadable(window.tapeTable, "tape", window.rightTabs).join("; ")));

        window.languageMenu->actions().at(language == QLatin1String("en") ? 0 : 1)->trigger();
        QVERIFY(window.tapeTable->horizontalHeaderItem(0)->text() != before);
        QTRY_VERIFY2(unreadable(window.tapeTable, "tape", window.rightTabs).isEmpty(),
                     qPrintable(unreadable(window.tapeTable, "tape", window.rightTabs).join("; ")));
    }
};

MVX_TEST_MAIN(TestColumnsOnLaptop)
#include "test_columns_on_laptop.moc"
