#include "shell/main_window.h"
#include "tests/support/current_row.h"
#include "tests/support/long_watchlist.h"
#include "tests/support/loopback_services.h"
#include "tests/support/painted_texts.h"
#include "tests/support/test_main.h"
#include "watchlist/quote_columns.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>

#include <memory>

namespace {

constexpr int kRows = 300;
constexpr int kListedAt = 250; // far below the rows a window shows

// The window a heavy user opens: a 300-symbol watchlist with MMM far down, in `language`.
struct LongListWindow
{
    LoopbackServices services;
    TempHome home;
    QStringList symbols;
    std::unique_ptr<MainWindow> window;

    explicit LongListWindow(const QString &language, int rows = kRows,
                            const QString &listed = QStringLiteral("MMM"), int listedAt = kListedAt)
    {
        symbols = writeLongWatchlist(home, rows, listed, listedAt);
        home.writeFile(
            QDir(home.path()).relativeFilePath(home.appConfigDir() + QStringLiteral("/local.json")),
            QJsonDocument(QJsonObject{{"language", language}}).toJson());
        window = std::make_unique<MainWindow>();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("the window was never exposed");
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the window never became active");
    }

    // The user clicks into the symbol box and types.
    void type(const QString &text)
    {
        window->symbolInput->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(window->symbolInput, text);
    }

    QAbstractItemView *suggestions() const { return window->symbolInput->completer()->popup(); }

    // Types `text` into the box as the user does and presses Enter on the box itself, the suggestions
    // (if they opened) closed first.
    void typeAndEnter(const QString &text)
    {
        type(text);
        if (suggestions()->isVisible())
            QTest::keyClick(suggestions(), Qt::Key_Escape);
        QTest::keyClick(window->symbolInput, Qt::Key_Return);
    }

    QStringList savedSymbols() const
    {
        QStringList saved;
        const QJsonObject file =
            QJsonDocument::fromJson(
                TempHome::readFile(home.appConfigDir() + QStringLiteral("/watchlists/default.json")))
                .object();
        for (const QJsonValue &entry : file.value(QStringLiteral("symbols")).toArray())
            saved << entry.toObject().value(QStringLiteral("symbol")).toString();
        return saved;
    }

    // The suggestion row whose entry (the text it writes into the box) is `entry`, or -1.
    int suggestionRow(const QString &entry) const
    {
        const QAbstractItemModel *model = suggestions()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data(Qt::EditRole).toString() == entry)
                return row;
        return -1;
    }

    QString suggestionShown(const QString &entry) const
    {
        const int row = suggestionRow(entry);
        return row < 0 ? QStringLiteral("<none>")
                       : suggestions()->model()->index(row, 0).data(Qt::DisplayRole).toString();
    }
};

// What the table paints inside one cell, as it is scrolled now.
QString paintedInCell(QTableView *table, int row, int column)
{
    const QRect cell(table->columnViewportPosition(column), table->rowViewportPosition(row),
                     table->columnWidth(column), table->rowHeight(row));
    QString painted;
    for (const PaintedTexts::Item &item : PaintedTexts::itemsOf(*table->viewport()))
        if (cell.contains(item.rect.center().toPoint()))
            painted += item.text;
    return painted;
}

} // namespace

class TestLongWatchlist : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void enterOnAListedSymbolShowsItsRow_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("fromSuggestion"); // picked with the arrows, or typed and entered
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        const QString english = QStringLiteral("MMM is already in the list");
        const QString portuguese = QString::fromUtf8("MMM já está na lista");
        QTest::newRow("English, typed") << "en" << false << "mmm" << english;
        QTest::newRow("English, picked") << "en" << true << "mmm" << english;
        QTest::newRow("Portuguese, typed with blanks") << "pt_BR" << false << " MMM " << portuguese;
        QTest::newRow("Portuguese, picked") << "pt_BR" << true << "MMM" << portuguese;
    }

    // MMM is row 251 of 300, far out of view. Enter on it selects its row, scrolls to it and says why
    // nothing was added; the list stays as it was.
    void enterOnAListedSymbolShowsItsRow()
    {
        QFETCH(QString, language);
        QFETCH(bool, fromSuggestion);
        QFETCH(QString, typed);
        QFETCH(QString, said);
        LongListWindow f(language);
        MainWindow &window = *f.window;
        QCOMPARE(window.quoteTable->rowCount(), kRows);
        QVERIFY(window.selectedSymbol() != QLatin1String("MMM"));
        const int listed = window.findSymbolRow(QStringLiteral("MMM"));
        QCOMPARE(listed, kListedAt);
        QVERIFY(window.quoteTable->rowViewportPosition(listed) > window.quoteTable->viewport()->height());

        f.type(typed);
        QAbstractItemView *popup = f.suggestions();
        if (fromSuggestion) {
            QTRY_VERIFY(popup->isVisible());
            const int row = f.suggestionRow(QStringLiteral("MMM  (US)"));
            QVERIFY(row >= 0);
            while (popup->currentIndex().row() != row && popup->currentIndex().row() < row)
                QTest::keyClick(popup, Qt::Key_Down);
            QCOMPARE(window.symbolInput->text(), QStringLiteral("MMM  (US)"));
            QTest::keyClick(popup, Qt::Key_Return);
        } else {
            if (popup->isVisible())
                QTest::keyClick(popup, Qt::Key_Escape);
            QTest::keyClick(window.symbolInput, Qt::Key_Return);
        }

        QCOMPARE(window.selectedSymbol(), QStringLiteral("MMM"));
        QCOMPARE(window.quoteTable->currentRow(), listed);
        // Read before the wait: the window's own lines (a news refresh) may follow it in the bar.
        QCOMPARE(window.statusBar()->currentMessage(), said);
        QTRY_VERIFY2(currentRowWhollyInView(window.quoteTable),
                     qPrintable(QString::number(window.quoteTable->rowViewportPosition(listed))));
        QCOMPARE(window.quoteTable->rowCount(), kRows);
        QCOMPARE(window.findSymbolRow(QStringLiteral("MMM")), listed);
        QCOMPARE(window.symbolInput->text(), QString());
    }

    void theSymbolTypedAfterAListedOneStandsAlone_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("said");
        const QString english = QStringLiteral("PETR4.SA is already in the list");
        const QString portuguese = QString::fromUtf8("PETR4.SA já está na lista");
        QTest::newRow("English, 300 rows") << "en" << kRows << english;
        QTest::newRow("Portuguese, 300 rows") << "pt_BR" << kRows << portuguese;
        QTest::newRow("English, 600 rows") << "en" << 600 << english;
        QTest::newRow("Portuguese, 600 rows") << "pt_BR" << 600 << portuguese;
    }

    // PETR4.SA is listed far down. Enter on it shows its row and empties the box, so VALE3.SA typed next
    // is added as itself: never as "PETR4.SAVALE3.SA", neither in the table nor in the saved file.
    void theSymbolTypedAfterAListedOneStandsAlone()
    {
        QFETCH(QString, language);
        QFETCH(int, rows);
        QFETCH(QString, said);
        const QString listed = QStringLiteral("PETR4.SA");
        LongListWindow f(language, rows, listed, rows - 20);
        MainWindow &window = *f.window;
        QCOMPARE(window.quoteTable->rowCount(), rows);
        QCOMPARE(window.findSymbolRow(QStringLiteral("VALE3.SA")), -1);

        f.typeAndEnter(listed);
        QCOMPARE(window.selectedSymbol(), listed);
        QCOMPARE(window.statusBar()->currentMessage(), said);
        QTRY_VERIFY(currentRowWhollyInView(window.quoteTable));
        QCOMPARE(window.symbolInput->text(), QString());
        QCOMPARE(window.quoteTable->rowCount(), rows);

        f.typeAndEnter(QStringLiteral("VALE3.SA"));
        QCOMPARE(window.quoteTable->rowCount(), rows + 1);
        QVERIFY(window.findSymbolRow(QStringLiteral("VALE3.SA")) >= 0);
        QCOMPARE(window.findSymbolRow(QStringLiteral("PETR4.SAVALE3.SA")), -1);
        QCOMPARE(window.selectedSymbol(), QStringLiteral("VALE3.SA"));
        QCOMPARE(window.symbolInput->text(), QString());
        QTRY_COMPARE(f.savedSymbols().size(), rows + 1);
        const QStringList saved = f.savedSymbols();
        QCOMPARE(saved.last(), QStringLiteral("VALE3.SA"));
        QCOMPARE(saved.count(listed), 1);
    }

    void suggestionsMarkListedSymbols_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("otherMark"); // after a switch to the other language
        QTest::newRow("English") << "en" << QString::fromUtf8("  · already listed")
                                 << QString::fromUtf8("  · já na lista");
        QTest::newRow("Portuguese") << "pt_BR" << QString::fromUtf8("  · já na lista")
                                    << QString::fromUtf8("  · already listed");
    }

    // The suggestion for a listed symbol says so; one for a symbol not listed does not, until it is
    // added. Picking a marked suggestion still gives its symbol.
    void suggestionsMarkListedSymbols()
    {
        QFETCH(QString, language);
        QFETCH(QString, mark);
        QFETCH(QString, otherMark);
        LongListWindow f(language);
        MainWindow &window = *f.window;
        QAbstractItemView *popup = f.suggestions();

        f.type(QStringLiteral("m"));
        QTRY_VERIFY(popup->isVisible());
        QCOMPARE(f.suggestionShown(QStringLiteral("MMM  (US)")), QStringLiteral("MMM  (US)") + mark);
        QCOMPARE(f.suggestionShown(QStringLiteral("AMZN  (US)")), QStringLiteral("AMZN  (US)"));
        QTest::keyClick(popup, Qt::Key_Escape);
        window.symbolInput->clear();

        // AMZN added by Enter: its suggestion is marked from then on.
        f.type(QStringLiteral("amzn"));
        if (popup->isVisible())
            QTest::keyClick(popup, Qt::Key_Escape);
        QTest::keyClick(window.symbolInput, Qt::Key_Return);
        QCOMPARE(window.quoteTable->rowCount(), kRows + 1);
        f.type(QStringLiteral("amz"));
        QTRY_VERIFY(popup->isVisible());
        QCOMPARE(f.suggestionShown(QStringLiteral("AMZN  (US)")), QStringLiteral("AMZN  (US)") + mark);
        QTest::keyClick(popup, Qt::Key_Escape);
        window.symbolInput->clear();

        window.setLanguage(language == QLatin1String("en") ? QStringLiteral("pt_BR") : QStringLiteral("en"));
        f.type(QStringLiteral("mmm"));
        QTRY_VERIFY(popup->isVisible());
        QCOMPARE(f.suggestionShown(QStringLiteral("MMM  (US)")), QStringLiteral("MMM  (US)") + otherMark);
        // The plain entries are what the completer matches and writes into the box.
        QVERIFY(window.completerModel->stringList().contains(QStringLiteral("MMM  (US)")));
    }

    void theUpdatedColumnKeepsTheTime_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        for (const char *language : {"en", "pt_BR"})
            for (const int width : {1320, 1596, 1900})
                QTest::addRow("%s, %d px", language, width) << language << width;
    }

    // The watchlist's Updated column shows its date and time, or, where the window leaves it too little
    // room, the time at least: the date is the same all day, the time is what changes.
    void theUpdatedColumnKeepsTheTime()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        LongListWindow f(language);
        MainWindow &window = *f.window;
        window.resize(width, 900);
        QTRY_COMPARE(window.width(), width);
        QTableWidget *table = window.quoteTable;
        QCoreApplication::processEvents();
        table->scrollToTop();
        table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
        const QString whole = table->item(0, QuoteColumnUpdated)->text();
        QCOMPARE(whole.size(), 19); // "yyyy-MM-dd HH:mm:ss"
        const QString time = whole.right(8);
        QTRY_VERIFY2(
            paintedInCell(table, 0, QuoteColumnUpdated).endsWith(time),
            qPrintable(paintedInCell(table, 0, QuoteColumnUpdated) + QStringLiteral(" of ") + whole));
        const QString painted = paintedInCell(table, 0, QuoteColumnUpdated);
        QVERIFY2(painted == whole || painted.startsWith(QChar(0x2026)), qPrintable(painted));
    }

    void aStaleRowShowsItsTimeAndAge_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<QString>("age");
        for (const QSize size : {QSize(1366, 768), QSize(1280, 720), QSize(1900, 1000)}) {
            QTest::addRow("English, %dx%d", size.width(), size.height())
                << "en" << size << qint64(70000) << " (1 min ago)";
            QTest::addRow("Portuguese, %dx%d", size.width(), size.height())
                << "pt_BR" << size << qint64(70000) << QString::fromUtf8(" (há 1 min)");
        }
        // The widest age a stale row shows before it counts in hours: two digits of minutes.
        for (const QSize size : {QSize(1366, 768), QSize(1280, 720)}) {
            QTest::addRow("English, %dx%d, 59 minutes", size.width(), size.height())
                << "en" << size << qint64(59 * 60000 + 30000) << " (59 min ago)";
            QTest::addRow("Portuguese, %dx%d, 59 minutes", size.width(), size.height())
                << "pt_BR" << size << qint64(59 * 60000 + 30000) << QString::fromUtf8(" (há 59 min)");
        }
    }

    // A row whose quote is a minute or nearly an hour old, at the window's default size and around it:
    // its Updated cell shows the time of day whole beside the age. Where the cell is too narrow for the
    // date as well, the date gives way, marked by "…"; the time is never cut.
    void aStaleRowShowsItsTimeAndAge()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(qint64, ageMs);
        QFETCH(QString, age);
        LongListWindow f(language);
        MainWindow &window = *f.window;
        qint64 now = 1000000;
        window.requestClock = [&now]() { return now; };
        window.resize(size);
        QTRY_COMPARE(window.size(), size);
        QTableWidget *table = window.quoteTable;
        const QString symbol = table->item(0, QuoteColumnSymbol)->text();
        window.updateQuoteRow(symbol, 123.45, 0.5, QStringLiteral("Yahoo"), QStringLiteral("12 ms"),
                              QStringLiteral("ok"));
        const QString written = table->item(0, QuoteColumnUpdated)->text();
        now += ageMs;
        window.refreshQuoteAges();
        const QString whole = table->item(0, QuoteColumnUpdated)->text();
        QCOMPARE(whole, written + age);
        table->scrollToTop();
        table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
        const QString timeAndAge = written.right(8) + age;
        QTRY_VERIFY2(
            paintedInCell(table, 0, QuoteColumnUpdated).endsWith(timeAndAge),
            qPrintable(paintedInCell(table, 0, QuoteColumnUpdated) + QStringLiteral(" of ") + whole));
        const QString painted = paintedInCell(table, 0, QuoteColumnUpdated);
        QVERIFY2(painted == whole || painted == QChar(0x2026) + timeAndAge, qPrintable(painted));
    }
};

MVX_TEST_MAIN(TestLongWatchlist)
#include "test_long_watchlist.moc"
