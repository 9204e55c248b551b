/*
 * Checks that coloured text reads at a contrast of at least 3:1. The helpers contrastRatio,
 * readableTextColour, colourForTheme and textToneColour are tested first on fixed colours, then
 * the same rule is checked through a shown window, the price chart and the movers mosaic. For the
 * window, fillColouredPanels puts rises, falls and flat figures into each coloured panel.
 * shownColours then collects every coloured text with the face under it, reading tables through
 * colouredCells and labels through labelColours, and unreadable lists each pair under 3:1. The
 * chart and mosaic cases read what was painted through PaintedTexts::itemsOf and compare each text
 * with a face colour fixed per theme, or with a tile's colour.
 */
#include "chart/price_chart.h"
#include "movers/movers_mosaic.h"
#include "shell/main_window.h"
#include "shell/themes.h"
#include "tests/support/painted_texts.h"
#include "tests/support/shown_window.h"
#include "tests/support/test_main.h"
#include "watchlist/quote_columns.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QStyle>
#include <QTableWidget>

#include <cmath>
#include <functional>
#include <limits>
#include <map>

namespace {
// The colour a label's text is drawn in and the face under it, as its sheets give them.
std::pair<QColor, QColor> labelColours(QLabel *label)
{
    // Polishing again reapplies the style sheet to the label's current object name and properties,
    // so a property set after the label was made, like the direction set in shownColours, shows in
    // the palette read below.
    label->style()->unpolish(label);
    label->style()->polish(label);
    // WindowText is the colour the label's text is drawn in and Window the face under it; both
    // come from the palette the sheet just set.
    return {label->palette().color(QPalette::WindowText), label->palette().color(QPalette::Window)};
}

// One coloured text as a user sees it: what it says, its colour and what it is drawn on.
struct ShownColour
{
    // A readable place for failure messages, such as a table name with row, column and cell text,
    // or a card's first line.
    QString where;
    QColor text;
    // The background the text is checked against: a table's Base or AlternateBase, or a label's
    // Window colour.
    QColor under;
};

// The coloured cells of a table, each against both row shades the table alternates.
QList<ShownColour> colouredCells(const QString &name, QTableView *table)
{
    QList<ShownColour> shown;
    const QColor base = table->palette().color(QPalette::Base);
    const QColor alternate = table->palette().color(QPalette::AlternateBase);
    const QAbstractItemModel *model = table->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex cell = model->index(row, column);
            // Only cells whose model gives a foreground are checked; a cell drawn in the table's
            // default text colour is skipped.
            const QVariant foreground = cell.data(Qt::ForegroundRole);
            if (!foreground.isValid())
                continue;
            // The place reads as name, then row,column, then the cell's display text in quotes.
            const QString where =
                QStringLiteral("%1 %2,%3 \"%4\"").arg(name).arg(row).arg(column).arg(cell.data().toString());
            const QColor colour = foreground.value<QBrush>().color();
            // Each coloured cell is checked on the table's Base shade, and also on AlternateBase
            // when rows alternate, so it passes on whichever shade its row gets.
            shown << ShownColour{where, colour, base};
            if (table->alternatingRowColors())
                shown << ShownColour{where + QStringLiteral(" (alternate row)"), colour, alternate};
        }
    }
    return shown;
}

// Price, volume and turnover are the same for every entry, so only the symbol and changePct set
// each mover apart.
MoverEntry mover(const QString &symbol, double change)
{
    MoverEntry entry;
    entry.symbol = symbol;
    entry.price = 10.0;
    entry.changePct = change;
    entry.volume = 1000.0;
    entry.turnover = 10000.0;
    return entry;
}

// Fills every panel that colours its texts, with rises, falls and figures without a direction.
void fillColouredPanels(MainWindow &window)
{
    // Emptying the watchlist first leaves only the three rows added below.
    window.quoteTable->setRowCount(0);
    // One rise, one fall and one change of zero, so each direction's colour reaches the table.
    for (const auto &[symbol, change] : {std::pair{"AAPL", 1.5}, {"MSFT", -2.25}, {"NVDA", 0.0}}) {
        const QString name = QString::fromLatin1(symbol);
        window.addWatchlistRow(name, window.classifySymbol(name), QStringLiteral("Yahoo"),
                               QStringLiteral("pending"), false);
        window.updateQuoteRow(name, 100.0, change, QStringLiteral("Yahoo"), QStringLiteral("12 ms"),
                              QStringLiteral("ok"));
    }
    const QList<MoverEntry> movers{mover("AAA", 4.0), mover("BBB", 25.0), mover("CCC", -3.0),
                                   mover("DDD", -30.0), mover("EEE", 0.5)};
    // Gainers get the 25 and 4 moves and losers the -30 and -3 moves; the 0.5 move reaches only
    // the stats, which see all five.
    window.fillMoversTable(window.gainersTable, {movers[1], movers[0]}, true);
    window.fillMoversTable(window.losersTable, {movers[3], movers[2]}, false);
    window.updateMoversStats(movers);
    window.updateBookSummary(100.0, 100.5, 3.0, 9.0, 2);

    PriceAlert alert;
    alert.symbol = QStringLiteral("AAPL");
    alert.target = 120.0;
    // Three history rows with different states, so each state's colouring is drawn.
    window.appendAlertHistory(alert, QStringLiteral("Armed"), 100.0, QStringLiteral("Active"));
    window.appendAlertHistory(alert, QStringLiteral("Triggered"), 121.0, QStringLiteral("Hit"));
    window.appendAlertHistory(alert, QStringLiteral("Removed"), 0.0, QStringLiteral("Inactive"));

    // Two positions in the active portfolio; refreshPortfolio below builds the positions table and
    // summary from them.
    window.portfolioPositions[window.activePortfolio] = {{QStringLiteral("AAPL"), 2.0, 90.0},
                                                         {QStringLiteral("MSFT"), 1.0, 150.0}};
    PortfolioTransaction deposit;
    deposit.timestamp = QStringLiteral("2026-12-12T10:11:12");
    deposit.type = QStringLiteral("deposit");
    deposit.amount = 500.0;
    deposit.currency = QStringLiteral("USD");
    // The withdrawal copies the deposit and changes only its type and the sign of its amount, so
    // the transactions table shows one positive and one negative amount.
    PortfolioTransaction withdrawal = deposit;
    withdrawal.type = QStringLiteral("withdrawal");
    withdrawal.amount = -200.0;
    window.portfolioTransactions[window.activePortfolio] = {deposit, withdrawal};
    // Both refreshes run after the maps are set, since the tables are built from them.
    window.refreshPortfolio();
    window.refreshPortfolioTransactions();
}

// Every coloured text of the window's panels, read from the widgets, with what it is drawn on.
QList<ShownColour> shownColours(MainWindow &window)
{
    QList<ShownColour> shown;
    // std::map visits the tables in the alphabetical order of their names.
    const std::map<QString, QTableView *> tables{{QStringLiteral("watchlist"), window.quoteTable},
                                                 {QStringLiteral("gainers"), window.gainersTable},
                                                 {QStringLiteral("losers"), window.losersTable},
                                                 {QStringLiteral("alert history"), window.alertHistoryTable},
                                                 {QStringLiteral("positions"), window.positionsTable},
                                                 {QStringLiteral("transactions"), window.transactionsTable}};
    for (const auto &[name, table] : tables)
        shown << colouredCells(name, table);
    for (QLabel *card : std::as_const(window.breadthCards)) {
        // Each card's name in the report is the first line of its text.
        const auto [text, under] = labelColours(card);
        shown << ShownColour{QStringLiteral("breadth card ") + card->text().section(QLatin1Char('\n'), 0, 0), text,
                             under};
    }
    for (QLabel *card : std::as_const(window.bookMetricCards)) {
        const auto [text, under] = labelColours(card);
        shown << ShownColour{QStringLiteral("book card ") + card->text().section(QLatin1Char('\n'), 0, 0), text,
                             under};
    }
    const auto [summary, summaryUnder] = labelColours(window.portfolioSummaryLabel);
    shown << ShownColour{QStringLiteral("portfolio summary"), summary, summaryUnder};
    // A temporary label is made for each of the two object names and each of the three directions,
    // six in all, because the sheet colours these labels by object name and direction property.
    for (const char *direction : {"up", "down", "flat"}) {
        for (const char *name : {"quoteTile", "fxTicker"}) {
            // Parented to the central widget so the window's style sheet applies to it; it is
            // deleted once its colours are read.
            auto *label = new QLabel(QStringLiteral("x"), window.centralWidget());
            label->setObjectName(QString::fromLatin1(name));
            label->setProperty("direction", QString::fromLatin1(direction));
            const auto [text, under] = labelColours(label);
            shown << ShownColour{QStringLiteral("%1 %2").arg(QLatin1String(name), QLatin1String(direction)), text,
                                 under};
            delete label;
        }
    }
    return shown;
}

QStringList unreadable(const QList<ShownColour> &shown)
{
    QStringList faint;
    for (const ShownColour &colour : shown) {
        const double ratio = contrastRatio(colour.text, colour.under);
        // The bar is 3:1; a ratio of exactly 3.0 passes.
        if (ratio < 3.0)
            faint << QStringLiteral("%1: %2 on %3 reads at %4:1")
                         .arg(colour.where, colour.text.name(), colour.under.name())
                         .arg(ratio, 0, 'f', 2);
    }
    return faint;
}
} // namespace

class TestTextContrast : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Expected ratios are given to two decimals; the ratio is the same in either order, from 21
    // for black and white down to 1 for a colour on itself.
    void ratio_data()
    {
        QTest::addColumn<QColor>("first");
        QTest::addColumn<QColor>("second");
        QTest::addColumn<double>("expected");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("a colour on itself") << QColor("#20c878") << QColor("#20c878") << 1.0;
        QTest::newRow("the dark rise on white") << QColor("#20c878") << QColor(Qt::white) << 2.19;
        QTest::newRow("the light rise on white") << QColor("#009d5b") << QColor(Qt::white) << 3.52;
        QTest::newRow("mid grey on white") << QColor("#777777") << QColor(Qt::white) << 4.48;
    }

    void ratio()
    {
        QFETCH(QColor, first);
        QFETCH(QColor, second);
        QFETCH(double, expected);
        // Rounding to hundredths lets the computed ratio match an expected value written with two
        // decimals.
        QCOMPARE(std::round(contrastRatio(first, second) * 100.0) / 100.0, expected);
    }

    // A colour that reads stays; one that does not becomes the nearest shade that does, on the side the
    // background leaves room for.
    void readableShade_data()
    {
        QTest::addColumn<QColor>("wanted");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("darker");
        // kept means the wanted colour passes unchanged; darker tells whether the new shade must
        // be darker than the wanted one.
        QTest::newRow("reads already") << QColor("#d64242") << QColor(Qt::white) << true << false;
        QTest::newRow("pale amber on white") << QColor("#f3b24a") << QColor(Qt::white) << false << true;
        QTest::newRow("pale text on a bright green") << QColor("#f1f7f5") << QColor(13, 179, 48) << false << true;
        // On black only a lighter shade can gain contrast, so black on black must turn lighter,
        // and white on white darker.
        QTest::newRow("deep blue on black") << QColor("#102060") << QColor(Qt::black) << false << false;
        QTest::newRow("black on black") << QColor(Qt::black) << QColor(Qt::black) << false << false;
        QTest::newRow("white on white") << QColor(Qt::white) << QColor(Qt::white) << false << true;
    }

    void readableShade()
    {
        QFETCH(QColor, wanted);
        QFETCH(QColor, background);
        QFETCH(bool, kept);
        QFETCH(bool, darker);
        const QColor shade = readableTextColour(wanted, background);
        // Whatever comes back must pass the 3:1 bar on the background first.
        QVERIFY2(contrastRatio(shade, background) >= 3.0, qPrintable(shade.name()));
        if (kept) {
            QCOMPARE(shade, wanted);
            return;
        }
        QVERIFY(shade != wanted);
        // Compares lightness to show which side of the wanted colour the new shade lies on.
        QCOMPARE(shade.lightnessF() < wanted.lightnessF(), darker);
    }

    // Each tone's shade of either theme becomes its shade of the theme asked for; a colour a user picked
    // stays as it is.
    void themeShades_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("light");
        QTest::addColumn<QColor>("expected");
        // The dark and light shades of a tone map to each other in both directions; a colour that
        // is no tone's shade, and an invalid colour, come back unchanged.
        QTest::newRow("rise to light") << QColor("#20c878") << true << QColor("#009d5b");
        QTest::newRow("fall to light") << QColor("#f45d5d") << true << QColor("#d64242");
        QTest::newRow("amber to light") << QColor("#f3b24a") << true << textToneColour(TextTone::Amber, true);
        QTest::newRow("light rise back to dark") << QColor("#009d5b") << false << QColor("#20c878");
        QTest::newRow("dark stays dark") << QColor("#f45d5d") << false << QColor("#f45d5d");
        QTest::newRow("a picked colour") << QColor("#112233") << true << QColor("#112233");
        QTest::newRow("no colour") << QColor() << true << QColor();
    }

    void themeShades()
    {
        QFETCH(QColor, colour);
        QFETCH(bool, light);
        QFETCH(QColor, expected);
        QCOMPARE(colourForTheme(colour, light), expected);
    }

    // Every tone reads at 3:1 on every face text is drawn on in its theme: the tables' two row shades,
    // the cards, the window and the status bar.
    void everyToneReadsOnEveryFace_data()
    {
        QTest::addColumn<bool>("light");
        QTest::addColumn<int>("tone");
        // Six tones in two themes give twelve rows.
        const std::pair<TextTone, const char *> tones[] = {
            {TextTone::Rise, "rise"},     {TextTone::Fall, "fall"},   {TextTone::Amber, "amber"},
            {TextTone::Unsure, "unsure"}, {TextTone::Muted, "muted"}, {TextTone::Plain, "plain"}};
        for (const bool light : {false, true}) {
            for (const auto &[tone, name] : tones)
                QTest::addRow("%s, %s", light ? "light" : "dark", name) << light << int(tone);
        }
    }

    void everyToneReadsOnEveryFace()
    {
        QFETCH(bool, light);
        QFETCH(int, tone);
        // The faces are colour strings, three for the light theme and four for the dark; a tone
        // must pass on every face of its own theme.
        const QStringList faces = light ? QStringList{"#ffffff", "#f5f9ff", "#edf4fb"}
                                        : QStringList{"#0d0906", "#1a140d", "#0f0a06", "#080503"};
        const QColor colour = textToneColour(TextTone(tone), light);
        for (const QString &face : faces)
            QVERIFY2(contrastRatio(colour, QColor(face)) >= 3.0,
                     qPrintable(QStringLiteral("%1 on %2").arg(colour.name(), face)));
    }

    // Through the window: every coloured text of its tables, cards, tiles and ticker reads at 3:1 on
    // what it is drawn on, whether the panels were filled in the theme or before a switch to it.
    void windowTextsRead_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("filledFirst");
        // Each of the two themes is tested filled in it and filled before switching to it, four
        // rows in all.
        for (const char *theme : {"coffee_dark", "mvx_light"}) {
            QTest::addRow("%s, filled in it", theme) << theme << false;
            QTest::addRow("%s, filled before the switch", theme) << theme << true;
        }
    }

    void windowTextsRead()
    {
        QFETCH(QString, theme);
        QFETCH(bool, filledFirst);
        // other is the opposite theme; with filledFirst the window starts in it and is filled
        // there, so the switch must recolour texts already drawn.
        const QString other = isLightThemeKey(theme) ? QStringLiteral("coffee_dark") : QStringLiteral("mvx_light");
        ShownWindow shown(filledFirst ? other : theme, QStringLiteral("en"));
        fillColouredPanels(shown.window);
        if (filledFirst)
            shown.window.setTheme(theme);
        // Settling lets the window finish its work before colours are read.
        shown.settle();
        const QList<ShownColour> colours = shownColours(shown.window);
        // More than 30 entries keeps an empty or short collection from passing without checking
        // anything.
        QVERIFY(colours.size() > 30);
        const QStringList faint = unreadable(colours);
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QLatin1Char('\n'))));
        // The light theme's own rise and fall, as its tiles show them.
        if (isLightThemeKey(theme)) {
            const int row = shown.window.findSymbolRow(QStringLiteral("AAPL"));
            // The AAPL row's change cell must carry the light rise shade itself, the same shade
            // themeShades maps the dark rise to.
            QCOMPARE(shown.window.quoteTable->item(row, QuoteColumnChange)->foreground().color(), QColor("#009d5b"));
        }
    }

    // The chart paints its labels (the indicators, the MACD figures, a line's price) in colours that
    // read on its face, in both themes.
    void chartTextsRead_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("dark") << "coffee_dark";
        QTest::newRow("light") << "mvx_light";
    }

    void chartTextsRead()
    {
        QFETCH(QString, theme);
        ShownWindow shown(theme, QStringLiteral("en"));
        PriceChart *chart = shown.window.priceChart;
        QList<Candle> candles;
        for (int i = 0; i < 60; ++i) {
            // Closes follow a sine of amplitude 4 around 100, so they stay between 96 and 104,
            // with candles a minute apart.
            const double close = 100.0 + std::sin(i / 5.0) * 4.0;
            candles.append({1700000000 + i * 60, close - 0.5, close + 1.0, close - 1.0, close, 1000.0});
        }
        chart->setSeries(QStringLiteral("AAPL"), candles, 0, QStringLiteral("1m"));
        // SMA, EMA, VWAP and MACD are turned on so their painted labels are among the texts
        // checked.
        chart->applyIndicatorSettings(
            QJsonObject{{"sma20", true}, {"ema20", true}, {"vwap", true}, {"macd", true}});
        // A line in the default colour of each theme, and one a user picked pale.
        chart->loadDrawings(QJsonArray{
            QJsonObject{{"type", "horizontal"}, {"price1", 101.0}, {"price2", 101.0}, {"color", "#f3b24a"}},
            QJsonObject{{"type", "horizontal"}, {"price1", 99.0}, {"price2", 99.0}, {"color", "#a86a00"}},
            QJsonObject{{"type", "trend"}, {"price1", 98.0}, {"price2", 103.0}, {"index1", 5}, {"index2", 40},
                        {"label", "T"}, {"color", "#ffee88"}}});
        // Every painted text is compared with this one face per theme, not with whatever lies
        // under it where it is drawn.
        const QColor face = isLightThemeKey(theme) ? QColor(Qt::white) : QColor(0x09, 0x0f, 0x11);
        QStringList faint;
        int coloured = 0;
        for (const PaintedTexts::Item &item : PaintedTexts::itemsOf(*chart)) {
            // Each painted text is counted; more than five must be found, so a chart that paints
            // almost nothing does not pass.
            ++coloured;
            const double ratio = contrastRatio(item.colour, face);
            if (ratio < 3.0)
                faint << QStringLiteral("\"%1\" in %2 reads at %3:1").arg(item.text, item.colour.name()).arg(ratio);
        }
        QVERIFY(coloured > 5);
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QLatin1Char('\n'))));
    }

    // The mosaic's texts read on their tiles, from the palest to the deepest shade of a move, and on the
    // mosaic's own face where a tile has no change to colour it.
    void mosaicTextsRead_data()
    {
        QTest::addColumn<bool>("light");
        QTest::newRow("dark") << false;
        QTest::newRow("light") << true;
    }

    void mosaicTextsRead()
    {
        QFETCH(bool, light);
        // The mosaic has no parent and is not shown; the fixed size decides where its tiles fall.
        MoversMosaic mosaic(nullptr);
        mosaic.resize(900, 400);
        mosaic.setLightTheme(light);
        QList<MoverEntry> movers;
        // Nine moves from +30 down to -30 give the palest to the deepest shades of each side, and
        // NaN gives a tile without a change.
        for (const double change : {30.0, 18.0, 12.0, 6.0, 0.0, -3.0, -12.0, -30.0,
                                    std::numeric_limits<double>::quiet_NaN()})
            movers << mover(QStringLiteral("S%1").arg(movers.size()), change);
        mosaic.setMovers(movers);
        // The tile rectangles are worked out again for the same size and count; tile i is taken to
        // hold movers[i].
        const QList<QRectF> tiles = mosaicTileRects(QSizeF(mosaic.size()), int(movers.size()));
        const QColor face = light ? QColor(Qt::white) : QColor(0x08, 0x0d, 0x0f);
        QStringList faint;
        int checked = 0;
        for (const PaintedTexts::Item &item : PaintedTexts::itemsOf(mosaic)) {
            for (int i = 0; i < tiles.size(); ++i) {
                // A painted text belongs to the tile that contains its centre.
                if (!tiles.at(i).contains(item.rect.center()))
                    continue;
                const double change = movers.at(i).changePct;
                // A tile with a non-finite change is checked against the mosaic's face; any other
                // against mosaicTileColor for its change.
                const QColor under = std::isfinite(change) ? mosaicTileColor(change) : face;
                ++checked;
                const double ratio = contrastRatio(item.colour, under);
                if (ratio < 3.0)
                    faint << QStringLiteral("\"%1\" in %2 on %3 reads at %4:1")
                                 .arg(item.text, item.colour.name(), under.name())
                                 .arg(ratio);
            }
        }
        // At least nine checks, one per tile, so each tile has at least one text that was tested.
        QVERIFY(checked >= movers.size());
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QLatin1Char('\n'))));
    }
};

MVX_TEST_MAIN(TestTextContrast)
#include "test_text_contrast.moc"
