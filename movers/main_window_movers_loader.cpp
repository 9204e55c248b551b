/*
 * Turns a list of mover entries into what the movers page shows: when the interval is not a day,
 * each change is recomputed from the symbol's local candles, changed entries are recorded for the
 * screener, then the list is filtered by volume, turnover and sector before it feeds the breadth
 * cards, the gainers and losers tables and the mosaic. Each output skips work when nothing
 * changed. The cards compare a style key kept in a widget property. The tables compare a fill key
 * and, where the same symbols stand in the same places, rewrite existing rows instead of
 * rebuilding them.
 */
#include "movers/movers_mosaic.h"
#include "movers/movers_ranking.h"
#include "shell/formats.h"
#include "shell/main_window.h"
#include "watchlist/market_table_item.h"
#include "watchlist/sorting_pause.h"
#include "watchlist/table_rows.h"
#include "shell/themes.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QLabel>
#include <QStatusBar>
#include <QTableWidget>

#include <cmath>

namespace {
// Accents shared by the cards and tables: green for gains and the best mover, red for losses and
// the worst, amber for turnover.
const QColor kGreen(0x20, 0xc8, 0x78);
const QColor kRed(0xf4, 0x5d, 0x5d);
const QColor kAmber(0xf3, 0xb2, 0x4a);

// Two decimals with the sign kept, so -0.456 becomes "-0.46%".
QString percentText(double value)
{
    return QStringLiteral("%1%").arg(QString::number(value, 'f', 2));
}

// The style a breadth card was last given, so that a load that changes nothing restyles nothing (a style
// sheet is re-parsed on every set).
const char *const kCardStyleProperty = "mvxBreadthStyle";

// Seventeen significant digits are enough to tell any two distinct doubles apart, so any change in
// price, change, volume or turnover changes the key, not only one visible after rounding.
QString fillKey(const MoverEntry &entry, double turnover, const QString &sector)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(entry.symbol)
        .arg(entry.price, 0, 'g', 17)
        .arg(entry.changePct, 0, 'g', 17)
        .arg(entry.volume, 0, 'g', 17)
        .arg(turnover, 0, 'g', 17)
        .arg(sector);
}
} // namespace

// Any key other than hour, week or month, including an empty one, reads as Day.
QString MainWindow::moversIntervalLabel(const QString &key) const
{
    if (key == QLatin1String("hour"))
        return localizedText(QStringLiteral("Hour"), QStringLiteral("Hora"));
    if (key == QLatin1String("week"))
        return localizedText(QStringLiteral("Week"), QStringLiteral("Semana"));
    if (key == QLatin1String("month"))
        return localizedText(QStringLiteral("Month"), QString::fromUtf8("Mês"));
    return localizedText(QStringLiteral("Day"), QStringLiteral("Dia"));
}

// With no combo the label is Day, matching the 86400 seconds moversIntervalSeconds falls back to.
QString MainWindow::currentMoversIntervalLabel() const
{
    return moversIntervalCombo ? moversIntervalCombo->currentText()
                               : moversIntervalLabel(QStringLiteral("day"));
}

qint64 MainWindow::moversIntervalSeconds() const
{
    return moversIntervalCombo ? moversIntervalSecondsFor(currentMoversInterval()) : 86400;
}

// A symbol with no candles keeps `fallback`; otherwise the change is taken over the current
// interval's span of seconds.
double MainWindow::localSeriesChange(const QString &symbol, double fallback) const
{
    const auto found = candlesBySymbol.constFind(symbol);
    if (found == candlesBySymbol.constEnd())
        return fallback;
    return ::localSeriesChange(*found, moversIntervalSeconds(), fallback);
}

// These members only forward to the free functions of the same name; the leading :: picks those
// and not the members themselves.
double MainWindow::moverTurnover(const MoverEntry &entry)
{
    return ::moverTurnover(entry);
}

bool MainWindow::compareMoverChangeDesc(const MoverEntry &a, const MoverEntry &b)
{
    return ::compareMoverChangeDesc(a, b);
}

bool MainWindow::compareMoverChangeAsc(const MoverEntry &a, const MoverEntry &b)
{
    return ::compareMoverChangeAsc(a, b);
}

bool MainWindow::compareMoverAbsChangeDesc(const MoverEntry &a, const MoverEntry &b)
{
    return ::compareMoverAbsChangeDesc(a, b);
}

// `list` is taken by value because it is rewritten in place, first rebased and then replaced by
// its filtered copy.
void MainWindow::loadMarketMovers(QList<MoverEntry> list, const QString &sourceLabel)
{
    if (!gainersTable || !losersTable || !moversMosaic)
        return;

    // Outside the day interval, the change a provider reports is a daily one, so entries are
    // re-measured over the chosen span where candles allow.
    const bool rebase = currentMoversInterval() != QLatin1String("day");
    int adjusted = 0;
    if (rebase) {
        for (MoverEntry &entry : list) {
            const auto found = candlesBySymbol.constFind(entry.symbol);
            // At least two candles are needed to measure a change; entries without them keep the
            // provider's daily figure, and `adjusted` counts only the re-measured ones for the
            // status message.
            if (found == candlesBySymbol.constEnd() || found->size() < 2)
                continue;
            entry.changePct = localSeriesChange(entry.symbol, entry.changePct);
            ++adjusted;
        }
    }
    for (const MoverEntry &entry : list) {
        // Only a changed entry asks the screener to rewrite its row.
        const auto known = moverSnapshots.constFind(entry.symbol);
        // A different source label alone also counts as a change, so the screener row shows where
        // the figure came from.
        const bool same = known != moverSnapshots.constEnd() && known->price == entry.price &&
                          known->changePct == entry.changePct && known->volume == entry.volume &&
                          known->turnover == entry.turnover &&
                          moverSourceLabels.value(entry.symbol) == sourceLabel;
        if (same)
            continue;
        moverSnapshots.insert(entry.symbol, entry);
        moverSourceLabels.insert(entry.symbol, sourceLabel);
        screenerDirtySymbols.insert(entry.symbol);
    }
    // The screener sees every entry, since the snapshots are written before the volume, turnover
    // and sector filters run.
    refreshScreener();
    populateMoversSectorCombo(currentMoversSector());

    // A missing spin box sets no minimum.
    const double minVolume = moversMinVolumeSpin ? moversMinVolumeSpin->value() : 0.0;
    const double minTurnover = moversMinTurnoverSpin ? moversMinTurnoverSpin->value() : 0.0;
    list = filterMovers(list, minVolume, minTurnover, currentMoversSector(),
                        [this](const QString &symbol) { return sectorLabel(symbol); });
    // The cards are computed from the filtered list, so they describe the same movers the tables
    // show.
    updateMoversStats(list);

    const MoversRanking ranking = rankMovers(list);
    fillMoversTable(gainersTable, ranking.gainers, true);
    fillMoversTable(losersTable, ranking.losers, false);
    moversMosaic->setMovers(ranking.mosaic);

    // For example, with the week interval and three symbols holding enough candles, the message
    // ends " | 3 local series adjusted, others provider daily"; the day interval adds nothing.
    const QString suffix =
        rebase
            ? localizedText(QStringLiteral(" | %1 local series adjusted, others provider daily"),
                            QString::fromUtf8(" | %1 séries locais ajustadas, demais no diário do provedor"))
                  .arg(adjusted)
            : QString();
    statusBar()->showMessage(
        localizedText(QStringLiteral("Market movers updated: %1 (%2 gainers, %3 losers)%4"),
                      QString::fromUtf8("Oscilações atualizadas: %1 (%2 altas, %3 baixas)%4"))
            .arg(sourceLabel, QString::number(ranking.gainers.size()), QString::number(ranking.losers.size()),
                 suffix));
}

// The five cards are addressed by index 0 to 4; with fewer nothing is styled.
void MainWindow::updateMoversStats(const QList<MoverEntry> &list)
{
    if (breadthCards.size() < 5)
        return;
    const BreadthStats stats = computeBreadth(list);
    const QString theme = settings.theme;
    auto styleMetricCard = [this, &theme](QLabel *card, const QString &caption, const QString &value,
                                          const QColor &accent) {
        // The key holds everything the card's look depends on, the theme included, so a theme
        // change restyles even when the figures are the same.
        const QString style = QStringList{caption, value, accent.name(), theme}.join(QLatin1Char('\n'));
        if (card->property(kCardStyleProperty).toString() == style)
            return;
        // Qualified so the member is called and not this lambda, which shares its name.
        MainWindow::styleMetricCard(card, caption, value, accent);
        card->setProperty(kCardStyleProperty, style);
    };
    styleMetricCard(breadthCards.at(0),
                    localizedText(QStringLiteral("ADV / DEC"), QStringLiteral("ALTAS / BAIXAS")),
                    QStringLiteral("%1 / %2").arg(stats.advancers).arg(stats.decliners),
                    stats.advancers < stats.decliners ? kRed : kGreen);
    styleMetricCard(breadthCards.at(1), localizedText(QStringLiteral("MEDIAN"), QStringLiteral("MEDIANA")),
                    percentText(stats.median), stats.median < 0.0 ? kRed : kGreen);
    auto moverText = [&stats](const MoverEntry &entry) {
        // `hasBest` gates both the best and the worst text, so an empty list shows "--" on both
        // cards.
        return stats.hasBest ? QStringLiteral("%1 %2").arg(entry.symbol, percentText(entry.changePct))
                             : QStringLiteral("--");
    };
    styleMetricCard(breadthCards.at(2), localizedText(QStringLiteral("BEST"), QStringLiteral("MAIOR ALTA")),
                    moverText(stats.best), kGreen);
    styleMetricCard(breadthCards.at(3), localizedText(QStringLiteral("WORST"), QStringLiteral("MAIOR BAIXA")),
                    moverText(stats.worst), kRed);
    styleMetricCard(breadthCards.at(4), localizedText(QStringLiteral("TURNOVER"), QStringLiteral("GIRO")),
                    formatCompactNumber(stats.turnover), kAmber);
}

// The cached style keys are cleared first, because restyleMetricCard changes the cards outside
// that cache and the next stats update must restyle every card even with equal figures.
void MainWindow::setBreadthCardTitles()
{
    if (breadthCards.size() < 5)
        return;
    for (QLabel *card : std::as_const(breadthCards))
        card->setProperty(kCardStyleProperty, QVariant());
    restyleMetricCard(breadthCards.at(0),
                      localizedText(QStringLiteral("ADV / DEC"), QStringLiteral("ALTAS / BAIXAS")), kGreen);
    restyleMetricCard(breadthCards.at(1), localizedText(QStringLiteral("MEDIAN"), QStringLiteral("MEDIANA")),
                      kAmber);
    restyleMetricCard(breadthCards.at(2), localizedText(QStringLiteral("BEST"), QStringLiteral("MAIOR ALTA")),
                      kGreen);
    restyleMetricCard(breadthCards.at(3),
                      localizedText(QStringLiteral("WORST"), QStringLiteral("MAIOR BAIXA")), kRed);
    restyleMetricCard(breadthCards.at(4), localizedText(QStringLiteral("TURNOVER"), QStringLiteral("GIRO")),
                      kAmber);
}

// The fill key ends with "|pt" in Portuguese, so a language switch refills the rows even when the
// entries are unchanged.
void MainWindow::fillMoversTable(QTableWidget *table, const QList<MoverEntry> &list, bool gainers)
{
    if (!table)
        return;
    // A load that brings the same rows as the last one (the watchlist scope reloads on every quote)
    // leaves the table as it is.
    QStringList keys;
    keys.reserve(list.size());
    for (const MoverEntry &entry : list)
        keys.append(fillKey(entry, moverTurnover(entry), sectorLabel(entry.symbol)));
    const QString fill = keys.join(QLatin1Char('\n')) + (isPortuguese() ? QStringLiteral("|pt") : QString());
    // The row count must match too, so a table emptied elsewhere is refilled.
    if (table->rowCount() == list.size() && table->property("mvxMoversFill").toString() == fill)
        return;
    table->setProperty("mvxMoversFill", fill);
    // The watchlist scope reloads on every quote: the same movers in the same places are rewritten
    // where they stand, so a row the user clicked (or is double-clicking) stays under the mouse.
    QStringList symbols;
    symbols.reserve(list.size());
    for (const MoverEntry &entry : list)
        symbols.append(entry.symbol);
    // When rowsToRewrite gives a row for each entry, entry `index` is written at
    // `rows->at(index)`; with no answer the table is cleared and refilled in list order.
    const std::optional<QList<int>> rows = rowsToRewrite(columnKeys(table), symbols, sortsByAColumn(table));
    SortingPause pause(table);
    if (!rows) {
        // Dropping to zero rows first discards every old item, so setMoversCell creates each cell
        // anew.
        table->setRowCount(0);
        table->setRowCount(int(list.size()));
    }
    // One colour for the whole change column: green in the gainers table and red in the losers
    // table, adjusted for a light theme.
    const QBrush changeColor(colourForTheme(gainers ? kGreen : kRed, isLightThemeKey(settings.theme)));
    for (int index = 0; index < list.size(); ++index) {
        const MoverEntry &entry = list.at(index);
        const int row = rows ? rows->at(index) : index;
        const double turnover = moverTurnover(entry);
        // The symbol and sector columns carry no sort value; the numeric columns sort by the raw
        // number and not by the formatted text.
        setMoversCell(table, row, 0, entry.symbol, 0.0, false);
        setMoversCell(table, row, 1, formatPrice(entry.price), entry.price, true);
        setMoversCell(table, row, 2, percentText(entry.changePct), entry.changePct, true, changeColor);
        setMoversCell(table, row, 3, formatCompactNumber(entry.volume), entry.volume, true);
        setMoversCell(table, row, 4, formatCompactNumber(turnover), turnover, true);
        setMoversCell(table, row, 5, sectorLabel(entry.symbol), 0.0, false);
    }
}

// An existing item is rewritten in place; only an empty cell gets a new MarketTableItem. The bold
// fixed font of the symbol column is set only at creation, so a reused item keeps the font it
// already has.
void MainWindow::setMoversCell(QTableWidget *table, int row, int column, const QString &text,
                               double sortValue, bool hasSortValue, const QVariant &foreground)
{
    if (!table)
        return;
    QTableWidgetItem *item = table->item(row, column);
    if (!item) {
        item = new MarketTableItem(QString());
        if (column == 0) {
            QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            font.setBold(true);
            item->setFont(font);
        }
        table->setItem(row, column, item);
    }
    // A cell with no sort value gets an invalid QVariant.
    rewriteCell(item, text, hasSortValue ? QVariant(sortValue) : QVariant(), foreground);
}
