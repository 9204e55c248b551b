/*
 * Builds the quote snapshot that fills the order book's ask and bid tables when no live depth is
 * shown. The ask table gets the watchlist row's price fields, and the bid table gets volume, feed
 * stats and a depth notice, each as a three-column row of field, value and source. Values are read
 * from the quote table through tableText, so a missing cell reads as "--". showQuoteSnapshot sets
 * the book title and summary tiles before the rows are filled, and the fallbacks overwrite the
 * tiles and title after it when they have a usable price. bookSnapshotSymbol remembers the shown
 * symbol so later refills target it, while bookLive and bookPending keep those refills off a live
 * or pending book.
 */
#include "chart/candle.h"
#include "shell/formats.h"
#include "shell/main_window.h"
#include "shell/themes.h"
#include "streams/snapshot_colours.h"
#include "watchlist/quote_columns.h"

#include <QFontDatabase>
#include <QLabel>
#include <QTableWidget>
#include <QTableWidgetItem>

#include <algorithm>
#include <cmath>

namespace {
// Chooses a value's colour from its text alone: a leading minus gives the negative colour, the
// "--" placeholder gives the neutral colour passed in, and any other text, such as "0.00" or
// "+1.2%", gives the positive colour.
QColor signColour(const QString &value, const QColor &neutral)
{
    // The "--" placeholder also starts with a minus, so it is excluded here and caught by the next
    // test instead.
    if (value.startsWith(QLatin1Char('-')) && value != QLatin1String("--"))
        return QColor(QStringLiteral("#f45d5d"));
    if (value == QLatin1String("--"))
        return neutral;
    return QColor(QStringLiteral("#20c878"));
}
} // namespace

// Returns the label and neutral colours for the light or dark theme; recolourSnapshotCells finds
// cells by exact equality with these values, so they also act as the marks of which cells are
// labels and which are neutral values.
SnapshotColours snapshotColours(bool light)
{
    if (light)
        return {QColor(QStringLiteral("#4e6174")), QColor(QStringLiteral("#1a1a1a"))};
    return {QColor(QStringLiteral("#8fb8ad")), QColor(QStringLiteral("#d8e6e3"))};
}

// Moves snapshot cells to the current theme by exact colour match: a cell still carrying the other
// theme's label or neutral colour gets this theme's one, and a cell matching neither, such as a
// signed value, keeps its colour.
void recolourSnapshotCells(QTableWidget *table, bool light)
{
    if (!table)
        return;
    // from is the pair of the theme being left, which is the opposite of light.
    const SnapshotColours from = snapshotColours(!light);
    const SnapshotColours to = snapshotColours(light);
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            QTableWidgetItem *item = table->item(row, column);
            if (!item)
                continue;
            const QColor colour = item->foreground().color();
            if (colour == from.label)
                item->setForeground(to.label);
            else if (colour == from.neutral)
                item->setForeground(to.neutral);
        }
    }
}

// With no quote table, or no item in that cell, this returns "--", the same placeholder that
// signColour treats as neutral.
QString MainWindow::tableText(int row, int column) const
{
    const QTableWidgetItem *item = quoteTable ? quoteTable->item(row, column) : nullptr;
    return item ? item->text() : QStringLiteral("--");
}

// Each call creates a new item in the system fixed-width font, with its colour adjusted for the
// current theme; setItem gives the item to the table and replaces whatever was in the cell.
void MainWindow::setStatsItem(QTableWidget *table, int row, int column, const QString &text,
                              const QColor &colour)
{
    if (!table)
        return;
    auto *item = new QTableWidgetItem(text);
    item->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    item->setForeground(colourForTheme(colour, isLightThemeKey(settings.theme)));
    table->setItem(row, column, item);
}

// Appends a row at the bottom: field and source use the label colour, and value uses the neutral
// colour or, when neutral is false, its sign colour, so a change of "-1.20%" takes the negative
// colour.
void MainWindow::addQuoteStatsRow(QTableWidget *table, const QString &field, const QString &value,
                                  const QString &source, bool neutral)
{
    if (!table)
        return;
    // rowCount before insertRow is the new row's index, so rows keep the order in which they are
    // added.
    const int row = table->rowCount();
    table->insertRow(row);
    const SnapshotColours colours = snapshotColours(isLightThemeKey(settings.theme));
    setStatsItem(table, row, 0, field, colours.label);
    setStatsItem(table, row, 1, value, neutral ? colours.neutral : signColour(value, colours.neutral));
    setStatsItem(table, row, 2, source, colours.label);
}

// Clears the pending and live flags, titles the book as a delayed snapshot, sets the summary tiles
// from the row's close and last, then fills the rows; callers that have a better price call
// updateBookSummary again afterwards.
void MainWindow::showQuoteSnapshot(const QString &symbol)
{
    // The snapshot table layout is set up before askTable and bidTable are tested below.
    setupSnapshotTables();
    bookPending = false;
    bookLive = false;
    setBookTitle([this, symbol]() {
        return quoteSnapshotTitle(symbol,
                                  localizedText(QStringLiteral("delayed"), QStringLiteral("com delay")));
    });
    if (!askTable || !bidTable)
        return;
    const int row = findSymbolRow(symbol);
    if (row < 0) {
        // No row, no prices: the previous symbol's tiles must not stand under this title.
        updateBookSummary(0.0, 0.0, 0.0, 0.0);
    } else {
        bool lastOk = false;
        bool closeOk = false;
        // A cell that does not parse leaves its ok flag false and its tile gets 0.0: with last
        // "12.50" and close "--", the tiles get close 0.0 and last 12.5.
        const double last = tableNumber(row, QuoteColumnLast, &lastOk);
        const double close = tableNumber(row, QuoteColumnClose, &closeOk);
        updateBookSummary(closeOk ? close : 0.0, lastOk ? last : 0.0, 0.0, 0.0);
    }
    fillQuoteSnapshotRows(symbol);
}

// Rebuilds both tables from empty so that a refill never stacks rows on old ones. The ask table
// gets six price rows, all neutral except Change, which is coloured by sign. The bid table gets
// Volume, Latency, Status, Updated and a Depth notice.
void MainWindow::fillQuoteSnapshotRows(const QString &symbol)
{
    if (!askTable || !bidTable)
        return;
    // The symbol is recorded even when it has no row, so a later retranslation or row refill still
    // targets it.
    bookSnapshotSymbol = symbol;
    askTable->setRowCount(0);
    bidTable->setRowCount(0);
    const int row = findSymbolRow(symbol);
    // Without a watchlist row, the ask table shows a single Status row and the bid table stays
    // empty.
    if (row < 0) {
        addQuoteStatsRow(askTable, QStringLiteral("Status"),
                         localizedText(QStringLiteral("No selected symbol"),
                                       QString::fromUtf8("Nenhum símbolo selecionado")),
                         QStringLiteral("--"), false);
        return;
    }
    // Every row of this snapshot cites the row's Source cell, which is read once here.
    const QString source = tableText(row, QuoteColumnSource);
    // localizedText picks each label's language at fill time, so refilling the rows is what
    // re-labels them.
    auto quoteRow = [&](const QString &english, const QString &portuguese, int column, bool neutral) {
        addQuoteStatsRow(askTable, localizedText(english, portuguese), tableText(row, column), source,
                         neutral);
    };
    quoteRow(QStringLiteral("Last"), QString::fromUtf8("Último"), QuoteColumnLast, true);
    quoteRow(QStringLiteral("Change"), QString::fromUtf8("Variação"), QuoteColumnChange, false);
    quoteRow(QStringLiteral("Open"), QStringLiteral("Abertura"), QuoteColumnOpen, true);
    quoteRow(QStringLiteral("High"), QString::fromUtf8("Máxima"), QuoteColumnHigh, true);
    quoteRow(QStringLiteral("Low"), QString::fromUtf8("Mínima"), QuoteColumnLow, true);
    quoteRow(QStringLiteral("Close"), QStringLiteral("Fechamento"), QuoteColumnClose, true);

    // Volume comes from the shown candles rather than the quote table, and reads "--" when there
    // is none.
    const std::optional<double> volume = shownCandleVolume(symbol);
    addQuoteStatsRow(bidTable, QStringLiteral("Volume"),
                     volume ? formatCompactNumber(*volume) : QStringLiteral("--"), source, true);
    auto statsRow = [&](const QString &english, const QString &portuguese, int column) {
        addQuoteStatsRow(bidTable, localizedText(english, portuguese), tableText(row, column), source, true);
    };
    statsRow(QStringLiteral("Latency"), QString::fromUtf8("Latência"), QuoteColumnLatency);
    statsRow(QStringLiteral("Status"), QStringLiteral("Status"), QuoteColumnStatus);
    statsRow(QStringLiteral("Updated"), QStringLiteral("Atualizado"), QuoteColumnUpdated);
    addQuoteStatsRow(
        bidTable, QStringLiteral("Depth"),
        localizedText(QStringLiteral("Not in free feed"),
                      QString::fromUtf8("Não disponível no feed gratuito")),
        localizedText(QStringLiteral("Broker/feed needed"), QString::fromUtf8("Broker/feed necessário")),
        false);
}

// Refills the rows so their labels follow the current language; a live book, or one never
// snapshotted, has nothing to refill.
void MainWindow::retranslateQuoteSnapshot()
{
    if (bookLive || bookSnapshotSymbol.isEmpty())
        return;
    fillQuoteSnapshotRows(bookSnapshotSymbol);
}

// Takes a quote table row and asks for a snapshot refill only when that row's symbol cell equals
// the shown snapshot's symbol.
void MainWindow::followSnapshotRow(int row)
{
    if (bookSnapshotSymbol.isEmpty() || !quoteTable)
        return;
    const QTableWidgetItem *symbolItem = quoteTable->item(row, QuoteColumnSymbol);
    if (!symbolItem || symbolItem->text() != bookSnapshotSymbol)
        return;
    // The callback tests the book's state again when it runs, in addition to the row check made
    // here.
    snapshotRowCall.request([this]() {
        // Still the snapshot of the selected row: a book that went live or pending since has rows of its
        // own, and another symbol's snapshot was filled when it was shown.
        if (bookSnapshotSymbol.isEmpty() || bookLive || bookPending || bookSnapshotSymbol != selectedSymbol())
            return;
        fillQuoteSnapshotRows(bookSnapshotSymbol);
    });
}

// Wraps a fixed title in a function that returns it, so both overloads share the code below.
void MainWindow::showSnapshotFallback(const QString &symbol, double price, double reference,
                                      const QString &title)
{
    showSnapshotFallback(symbol, price, reference, [title]() { return title; });
}

// Puts tiles from a given price on top of the plain snapshot. With price 105 and reference 100 the
// tiles get 100 and 105, because the lower of the two goes first. With price 95 and reference 100
// they get 95 and 95.
void MainWindow::showSnapshotFallback(const QString &symbol, double price, double reference,
                                      const std::function<QString()> &title)
{
    // !(price > 0.0) is also true for NaN, which a plain price <= 0.0 test would let through; that
    // case, and infinity, fall back to the plain snapshot.
    if (!(price > 0.0) || !std::isfinite(price)) {
        showQuoteSnapshot(symbol);
        return;
    }
    if (!(reference > 0.0) || !std::isfinite(reference))
        reference = price;
    bookPending = false;
    bookLive = false;
    // showQuoteSnapshot sets its own tiles and title, so the fallback's tiles and title must come
    // after it or they would be overwritten.
    showQuoteSnapshot(symbol);
    updateBookSummary(std::min(reference, price), price, 0.0, 0.0);
    // The fallback words are appended to the caller's title each time the title is built.
    setBookTitle([this, title]() {
        return QStringLiteral("%1  %2").arg(
            title(), localizedText(QStringLiteral("snapshot fallback"), QStringLiteral("fallback snapshot")));
    });
}

// Uses last as the price and close as the reference when last is a positive number, and otherwise
// shows the plain snapshot.
void MainWindow::showB3BookFallback(const QString &symbol)
{
    const int row = findSymbolRow(symbol);
    if (row < 0) {
        showQuoteSnapshot(symbol);
        return;
    }
    bool lastOk = false;
    bool closeOk = false;
    const double last = tableNumber(row, QuoteColumnLast, &lastOk);
    double reference = tableNumber(row, QuoteColumnClose, &closeOk);
    // A close that fails to parse or is not positive gives way to last. With last 32 and close 30
    // the tiles read 30 and 32, and with a bad close they read 32 and 32.
    if (!closeOk || !(reference > 0.0))
        reference = last;
    // When last failed to parse, lastOk is false, so the plain snapshot is shown whatever value
    // reference took.
    if (lastOk && last > 0.0)
        showSnapshotFallback(symbol, last, reference, [this, symbol]() {
            return quoteSnapshotTitle(symbol, localizedText(QStringLiteral("B3 no free Order Book"),
                                                            QStringLiteral("B3 sem livro gratuito")));
        });
    else
        showQuoteSnapshot(symbol);
}
