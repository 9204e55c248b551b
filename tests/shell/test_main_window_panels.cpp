/*
 * Checks how the main window builds its panels: the order of stages in the startup log, the top
 * bar, quote table, chart toolbar, book, movers, screener, news, portfolio and tape pages, the
 * frame of splitters and tabs, the console's line limit, where the shown panels sit, and the texts
 * set at construction in English and Portuguese. Helpers in the anonymous namespace read the built
 * structure back as plain values: header texts, combo items with their data keys, grid cells, and
 * box layout contents with their stretch factors. Each test compares these with fixed expected
 * values. Most tests build a window in a TempHome without showing it; the geometry tests show it
 * or use ShownWindow.
 */
#include "chart/price_chart.h"
#include "movers/movers_mosaic.h"
#include "shell/layout_geometry.h"
#include "shell/main_window.h"
#include "tests/support/shown_text.h"
#include "tests/support/shown_window.h"
#include "tests/support/test_main.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>

#include <functional>

namespace {
// Headers are read from the model column by column, so this works for any view. A model with no
// columns gives an empty list.
QStringList headers(const QTableView *table)
{
    QStringList out;
    for (int column = 0; column < table->model()->columnCount(); ++column)
        out << table->model()->headerData(column, Qt::Horizontal).toString();
    return out;
}

// The titles as the tabs show them, mnemonic marks taken.
QStringList tabTitles(const QTabWidget *tabs)
{
    return shownTabTexts(tabs);
}

// An item with a data key is written as "text=key", for example "Line=line". An item without data
// shows only its text, as the timeframe items such as "1m" do.
QStringList comboItems(const QComboBox *combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) {
        const QString key = combo->itemData(i).toString();
        out << (key.isEmpty() ? combo->itemText(i) : combo->itemText(i) + QLatin1Char('=') + key);
    }
    return out;
}

// (row, column, row span, column span) of a widget in the grid layout of its parent.
QList<int> gridCell(const QWidget *widget)
{
    // If the parent's layout is not a grid, or the widget is not in it, the result is empty. Any
    // comparison with a real cell then fails, rather than the test crashing.
    auto *grid = qobject_cast<QGridLayout *>(widget->parentWidget()->layout());
    if (!grid)
        return {};
    const int index = grid->indexOf(widget);
    if (index < 0)
        return {};
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    // Spans are part of the result, so a widget that covers two columns, such as a title across
    // columns 0 and 1, reads as {row, 0, 1, 2}.
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    return {row, column, rowSpan, columnSpan};
}

// The widgets of a box layout, top to bottom, with their stretch factors.
QList<QPair<QWidget *, int>> boxContents(const QWidget *owner)
{
    QList<QPair<QWidget *, int>> out;
    // If the owner's layout is not a box layout, the loop never runs and the list is empty. A
    // spacer or nested layout gives a null widget with its stretch.
    auto *box = qobject_cast<QBoxLayout *>(owner->layout());
    for (int i = 0; box && i < box->count(); ++i)
        out.append({box->itemAt(i)->widget(), box->stretch(i)});
    return out;
}

// These are the shared expectations for the read-only, sortable, row-selecting tables. rows
// defaults to 0 for tables that start empty. A failed check returns from this helper only, but the
// test is still marked failed.
void checkStandardTable(const QTableView *table, int rows = 0)
{
    QVERIFY(!table->verticalHeader()->isVisible());
    QVERIFY(table->horizontalHeader()->stretchLastSection());
    QCOMPARE(table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(table->alternatingRowColors());
    QVERIFY(table->isSortingEnabled());
    QCOMPARE(table->model()->rowCount(), rows);
}

// Each line loses everything up to its first space, such as a leading timestamp. Lines with no
// space, or with a space first, are skipped; that includes the empty piece after the final
// newline.
QStringList startupStages(const QString &logPath)
{
    QStringList texts;
    for (const QByteArray &line : TempHome::readFile(logPath).split('\n')) {
        const int blank = line.indexOf(' ');
        if (blank > 0)
            texts << QString::fromUtf8(line.mid(blank + 1));
    }
    return texts;
}
} // namespace

class TestMainWindowPanels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startupLogHasEveryPanelStageInOrder()
    {
        TempHome home;
        {
            // The window lives only in this scope, so the log holds every construction stage
            // before it is read.
            MainWindow window;
        }
        const QStringList expected = {"enter",
                                      "before menu setup",
                                      "after menu setup",
                                      "root layout created",
                                      "top layout created",
                                      "brand created",
                                      "before setupCompleter",
                                      "after setupCompleter",
                                      "before loadSymbolClassifications",
                                      "after loadSymbolClassifications",
                                      "top bar created",
                                      "table created",
                                      "chart toolbar partially created",
                                      "chart panel created",
                                      "book panel created",
                                      "movers panel created",
                                      "screener panel created",
                                      "news panel created",
                                      "portfolio panel created",
                                      "tape panel created",
                                      "right tabs created",
                                      "central widget set",
                                      "before signal connects"};
        // Every expected stage carries the same constructor prefix as the log lines.
        QStringList prefixed;
        for (const QString &stage : expected)
            prefixed << QStringLiteral("MainWindow ctor: ") + stage;
        const QStringList texts = startupStages(home.appConfigDir() + QStringLiteral("/startup.log"));
        // The log may go on past these stages, so only its leading part is compared, in order.
        QVERIFY(texts.size() >= prefixed.size());
        QCOMPARE(texts.mid(0, prefixed.size()), prefixed);
    }

    void topBar()
    {
        TempHome home;
        MainWindow window;
        // The top bar is found as the parent of the symbol input, not by name.
        QWidget *topBar = window.symbolInput->parentWidget();
        QCOMPARE(topBar->layout()->spacing(), 8);
        auto *brand = topBar->findChild<QWidget *>(QStringLiteral("terminalBrand"));
        QVERIFY(brand);
        QCOMPARE(brand->layout()->contentsMargins(), QMargins(0, 0, 10, 0));
        QCOMPARE(brand->layout()->spacing(), 2);
        auto *logo = brand->findChild<QLabel *>(QStringLiteral("brandLogo"));
        QVERIFY(logo);
        QVERIFY(!logo->pixmap().isNull());
        // The logo must have a pixmap, scaled to fit within 34 by 34 pixels.
        QVERIFY(logo->pixmap().width() <= 34 && logo->pixmap().height() <= 34);
        auto *title = brand->findChild<QLabel *>(QStringLiteral("terminalTitle"));
        QCOMPARE(title->text(), QStringLiteral("Murvex"));
        QCOMPARE(title->alignment(), Qt::AlignCenter);

        QVERIFY(window.symbolInput->isClearButtonEnabled());
        QCOMPARE(window.fxTickerLabel->text(), QStringLiteral("USD/BRL --"));
        QCOMPARE(window.fxTickerLabel->objectName(), QStringLiteral("fxTicker"));
        QCOMPARE(window.fxTickerLabel->minimumWidth(), 118);
        QCOMPARE(window.fxTickerLabel->alignment(), Qt::AlignCenter);
        QCOMPARE(window.fxTickerLabel->parentWidget(), topBar);

        // One row at every window size, so that the panes below never lose room as the window grows.
        QCOMPARE(gridCell(brand), (QList<int>{0, 0, 1, 1}));
        QCOMPARE(gridCell(window.symbolInput), (QList<int>{0, 1, 1, 1}));
        QCOMPARE(gridCell(window.fxTickerLabel), (QList<int>{0, 2, 1, 1}));
        QCOMPARE(gridCell(window.addSymbolButton), (QList<int>{0, 3, 1, 1}));
        QCOMPARE(gridCell(window.refreshQuotesButton), (QList<int>{0, 4, 1, 1}));
        // The earlier gridCell checks already showed that this layout is a grid.
        auto *grid = static_cast<QGridLayout *>(topBar->layout());
        // Only the search column stretches. The other columns' stretches add up to 0, so all spare
        // width goes to the symbol input.
        QCOMPARE(grid->columnStretch(1), 1);
        QCOMPARE(grid->columnStretch(0) + grid->columnStretch(2) + grid->columnStretch(3) +
                     grid->columnStretch(4),
                 0);
    }

    void quoteTable()
    {
        TempHome home;
        MainWindow window;
        QTableWidget *table = window.quoteTable;
        QCOMPARE(table->columnCount(), 16);
        QCOMPARE(headers(table),
                 (QStringList{"Symbol", "Asset", "Open", "High", "Low", "Close", "Last", "Change", "SMA20",
                              "EMA20", "VWAP", "MACD", "Source", "Latency", "Status", "Updated"}));
        checkStandardTable(table, 7); // the initial loading seeds the default watchlist
        // Several rows can be selected, but drag and drop is off on the table, on its viewport,
        // and as a drag mode. That keeps row order under sorting only.
        QCOMPARE(table->selectionMode(), QAbstractItemView::ExtendedSelection);
        QVERIFY(!table->dragEnabled());
        QVERIFY(!table->acceptDrops());
        QVERIFY(!table->viewport()->acceptDrops());
        QVERIFY(!table->showDropIndicator());
        QCOMPARE(table->dragDropMode(), QAbstractItemView::NoDragDrop);
        // Both the table and its header use custom context menus, so their menus come from the
        // window through customContextMenuRequested.
        QCOMPARE(table->contextMenuPolicy(), Qt::CustomContextMenu);
        QCOMPARE(table->horizontalHeader()->contextMenuPolicy(), Qt::CustomContextMenu);
    }

    void chartPanel()
    {
        TempHome home;
        MainWindow window;
        // The tools' two rows, as a window too narrow to hold them beside the title has them.
        window.resize(kChartToolsOneRowWidth - 1, 820);
        // Called directly, so the toolbar takes its arrangement for this size without the window
        // being shown.
        window.arrangeForWindowSize();
        QCOMPARE(comboItems(window.chartModeCombo), (QStringList{"Line=line", "Candle=candle"}));
        QCOMPARE(comboItems(window.chartTimeframeCombo),
                 (QStringList{"1m", "5m", "15m", "30m", "1h", "4h", "1d", "1mo"}));
        QCOMPARE(window.chartModeCombo->currentIndex(), 0);
        QCOMPARE(window.chartTimeframeCombo->currentText(), QStringLiteral("1m"));

        QWidget *toolbar = window.chartTitleLabel->parentWidget();
        QCOMPARE(toolbar->objectName(), QStringLiteral("chartToolbar"));
        QCOMPARE(toolbar->layout()->spacing(), 6);
        QCOMPARE(window.chartTitleLabel->objectName(), QStringLiteral("panelTitle"));
        QCOMPARE(window.chartTitleLabel->text(), QStringLiteral("Chart"));
        QCOMPARE(window.chartModeCombo->parentWidget(), toolbar); // moved in by the toolbar's layout

        // Each entry holds a tool button, its text, whether it toggles, its shortcut, and its
        // expected cell in the toolbar grid as row, column, row span and column span.
        struct Tool
        {
            QPushButton *button;
            const char *text;
            bool checkable;
            const char *keys;
            QList<int> cell;
        };
        // In the second row Select covers columns 0–1, Reset 2–3, HLine 4, VLine 5 and Trend 6–7.
        const QList<Tool> tools = {{window.chartSelectButton, "Select", true, "Alt+1", {1, 0, 1, 2}},
                                   {window.chartResetButton, "Reset", false, "Alt+0", {1, 2, 1, 2}},
                                   {window.chartHLineButton, "HLine", true, "Alt+2", {1, 4, 1, 1}},
                                   {window.chartVLineButton, "VLine", true, "Alt+3", {1, 5, 1, 1}},
                                   {window.chartTrendButton, "Trend", true, "Alt+4", {1, 6, 1, 2}}};
        for (const Tool &tool : tools) {
            QCOMPARE(tool.button->text(), QString::fromLatin1(tool.text));
            QCOMPARE(tool.button->objectName(), QStringLiteral("chartToolButton"));
            // The theme's narrow rule for the tools (48 px of content, padding and border around it)
            // replaces the 58 px set at construction.
            QCOMPARE(tool.button->minimumWidth(), 48 + 2 * 8 + 2 * 1);
            QCOMPARE(tool.button->maximumWidth(), 92);
            QCOMPARE(tool.button->isCheckable(), tool.checkable);
            QCOMPARE(tool.button->shortcut(), QKeySequence(QString::fromLatin1(tool.keys)));
            // The tooltip must show the same shortcut the button uses, so the two cannot drift
            // apart.
            QVERIFY(tool.button->toolTip().contains(QString::fromLatin1(tool.keys)));
            QCOMPARE(gridCell(tool.button), tool.cell);
        }
        // Select starts checked and the drawing tools start unchecked, so the chart starts in
        // select mode.
        QVERIFY(window.chartSelectButton->isChecked());
        for (QPushButton *other : {window.chartHLineButton, window.chartVLineButton, window.chartTrendButton})
            QVERIFY(!other->isChecked());
        QCOMPARE(window.chartResetButton->toolTip(),
                 QStringLiteral("Reset zoom to the latest candle (Alt+0)"));
        // The first row holds the title, mode and timeframe. Column 3 stretches, so spare width
        // goes after the timeframe combo.
        QCOMPARE(gridCell(window.chartTitleLabel), (QList<int>{0, 0, 1, 1}));
        QCOMPARE(gridCell(window.chartModeCombo), (QList<int>{0, 1, 1, 1}));
        QCOMPARE(gridCell(window.chartTimeframeCombo), (QList<int>{0, 2, 1, 1}));
        QCOMPARE(static_cast<QGridLayout *>(toolbar->layout())->columnStretch(3), 1);

        QWidget *panel = toolbar->parentWidget();
        // The panel holds only the toolbar (stretch 0) and the chart (stretch 1), so all extra
        // height goes to the chart.
        const auto contents = boxContents(panel);
        QCOMPARE(contents.size(), 2);
        QCOMPARE(contents.at(0), (QPair<QWidget *, int>(toolbar, 0)));
        QCOMPARE(contents.at(1), (QPair<QWidget *, int>(window.priceChart, 1)));
        QCOMPARE(panel->layout()->spacing(), 4);

        QCOMPARE(window.priceChart->minimumHeight(), chartMinimumHeight());
        QVERIFY(window.priceChart->hasMouseTracking());
        // StrongFocus lets the chart take keyboard focus from both clicks and Tab.
        QCOMPARE(window.priceChart->focusPolicy(), Qt::StrongFocus);
    }

    // A book pane widened by hand leaves the chart too little width for its tools in one row: they fold
    // into two rows instead of holding the book back, and stand in one row again when the room returns.
    void chartToolsFoldWhenTheBookIsWidened_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("pt_BR") << QStringLiteral("pt_BR");
    }
    void chartToolsFoldWhenTheBookIsWidened()
    {
        QFETCH(QString, language);
        // The window is shown with the named theme and language, because folding depends on real
        // geometry and on the width of the translated texts.
        ShownWindow shown(QStringLiteral("coffee_dark"), language);
        MainWindow &window = shown.window;
        // In one row the Trend button's top lies above the mode combo's bottom. Once folded, Trend
        // sits in the row below the combo.
        const auto inOneRow = [&]() {
            return window.chartTrendButton->geometry().top() < window.chartModeCombo->geometry().bottom();
        };
        QVERIFY(window.width() >= kChartToolsOneRowWidth);
        QVERIFY(inOneRow());
        const QList<int> start = window.workspaceSplitter->sizes();
        // The right pane is set to 700 px and the left pane gets the rest of the current total, so
        // the window itself keeps its size.
        const int total = start.at(0) + start.at(1);
        window.workspaceSplitter->setSizes({total - 700, 700});
        shown.settle();
        QCOMPARE(window.rightTabs->width(), 700);
        // The fold may need more events after the layout has settled, so it is waited for.
        QTRY_VERIFY(!inOneRow());
        QWidget *toolbar = window.chartTitleLabel->parentWidget();
        for (QPushButton *tool : {window.chartSelectButton, window.chartResetButton, window.chartHLineButton,
                                  window.chartVLineButton, window.chartTrendButton})
            QVERIFY2(toolbar->rect().contains(tool->geometry()), qPrintable(tool->text()));
        // The original sizes are put back, and the tools must return to one row.
        window.workspaceSplitter->setSizes(start);
        shown.settle();
        QTRY_VERIFY(inOneRow());
    }

    void chartStatusReachesTheConsole()
    {
        TempHome home;
        MainWindow window;
        // Each change of tool or zoom must append a console line ending with its status text.
        window.priceChart->setChartTool(PriceChart::TrendLine);
        QVERIFY(window.eventConsole->toPlainText().endsWith(QStringLiteral("Chart tool: Trend line")));
        window.priceChart->resetZoom();
        QVERIFY(window.eventConsole->toPlainText().endsWith(QStringLiteral("Chart zoom reset")));
    }

    void bookPanel()
    {
        TempHome home;
        MainWindow window;
        // The first row is selected at construction and the book follows it; without a selection the
        // title is the bare heading.
        window.quoteTable->setCurrentCell(-1, -1);
        // The stream start is run again with no current row, so the title falls back to the bare
        // heading.
        window.startBookStream();
        QCOMPARE(window.bookTitleLabel->text(), QStringLiteral("ORDER BOOK"));
        QCOMPARE(window.bookTitleLabel->objectName(), QStringLiteral("panelTitle"));
        QVERIFY(window.bookTitleLabel->wordWrap());
        QWidget *panel = window.askCaptionLabel->parentWidget();
        QCOMPARE(panel->minimumWidth(), 240);
        QCOMPARE(panel->layout()->spacing(), 3);

        // Each of the four cards shows its caption over "--" until data arrives.
        QCOMPARE(window.bookMetricCards.size(), 4);
        const QStringList captions = {"BID", "ASK", "SPR", "IMB"};
        for (int i = 0; i < 4; ++i) {
            QLabel *card = window.bookMetricCards.at(i);
            QCOMPARE(card->text(), captions.at(i) + QStringLiteral("\n--"));
            QCOMPARE(card->objectName(), QStringLiteral("bookMetric"));
        }
        QWidget *metricRow = window.bookMetricCards.at(0)->parentWidget();
        QCOMPARE(metricRow->layout()->spacing(), 4);

        QCOMPARE(window.bookStepLabel->text(), QStringLiteral("Step"));
        QDoubleSpinBox *step = window.bookStepSpin;
        // The step box ranges from 0 to 1000000 with 8 decimals. At 0, its minimum, it shows the
        // special text "Raw" in place of a number.
        QCOMPARE(step->minimum(), 0.0);
        QCOMPARE(step->maximum(), 1000000.0);
        QCOMPARE(step->decimals(), 8);
        QCOMPARE(step->singleStep(), 0.01);
        QCOMPARE(step->value(), 0.0);
        QCOMPARE(step->specialValueText(), QStringLiteral("Raw"));
        QCOMPARE(step->text(), QStringLiteral("Raw"));
        QCOMPARE(gridCell(window.bookStepLabel), (QList<int>{0, 0, 1, 1}));
        // The step box covers three columns of the first row, beside its label.
        QCOMPARE(gridCell(step), (QList<int>{0, 1, 1, 3}));

        // The keys are read from each button's bookPreset property, and the texts are what the
        // buttons show.
        const QStringList keys = {"raw", "tight", "normal", "wide"};
        const QStringList texts = {"Raw", "Tight", "Normal", "Wide"};
        QCOMPARE(window.bookPresetButtons.size(), 4);
        QCOMPARE(window.bookPresetShortcuts.size(), 4);
        for (int i = 0; i < 4; ++i) {
            QPushButton *button = window.bookPresetButtons.at(i);
            QCOMPARE(button->text(), texts.at(i));
            QCOMPARE(button->property("bookPreset").toString(), keys.at(i));
            QCOMPARE(button->objectName(), QStringLiteral("bookPresetButton"));
            QVERIFY(button->isCheckable());
            // Step 0 is raw's alone: without a price the others give the least step.
            QCOMPARE(button->isChecked(), i == 0);
            QCOMPARE(button->minimumWidth(), 0 + 2 * 4 + 2 * 1); // the theme's 0 rule plus padding and border
            QCOMPARE(button->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
            QCOMPARE(button->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
            // The presets sit in the second row, one column each, from 0 to 3.
            QCOMPARE(gridCell(button), (QList<int>{1, i, 1, 1}));
            // The shortcut configuration gives each its key at start: Ctrl+1 to Ctrl+4.
            QCOMPARE(window.bookPresetShortcuts.at(i)->key(),
                     QKeySequence(QStringLiteral("Ctrl+%1").arg(i + 1)));
            // Each shortcut is a child of the window itself.
            QCOMPARE(window.bookPresetShortcuts.at(i)->parent(), &window);
        }

        // Built as the book's sides; the start-up retranslation shows the quote snapshot until depth arrives.
        QCOMPARE(window.askCaptionLabel->text(), QStringLiteral("QUOTE"));
        QCOMPARE(window.bidCaptionLabel->text(), QStringLiteral("STATS"));
        // With bookLive set, a retranslation shows the book's sides as ASK and BID. The flag is
        // then cleared and the captions retranslated again.
        window.bookLive = true;
        window.retranslateUi();
        QCOMPARE(window.askCaptionLabel->text(), QStringLiteral("ASK"));
        QCOMPARE(window.bidCaptionLabel->text(), QStringLiteral("BID"));
        window.bookLive = false;
        window.retranslateUi();
        const auto contents = boxContents(panel);
        // From top to bottom: title, step row, metric row, ask caption, ask table, bid caption,
        // bid table. Only the two tables stretch, at 1 each, so they share the extra height
        // equally.
        const QList<QPair<QWidget *, int>> expected = {
            {window.bookTitleLabel, 0},  {step->parentWidget(), 0}, {metricRow, 0},
            {window.askCaptionLabel, 0}, {window.askTable, 1},      {window.bidCaptionLabel, 0},
            {window.bidTable, 1}};
        QCOMPARE(contents, expected);
        // Both sides are unselectable, unsorted and read-only, so rows stay in the order the
        // window writes them.
        for (QTableWidget *side : {window.askTable, window.bidTable}) {
            QCOMPARE(headers(side), (QStringList{"Field", "Value", "Source"}));
            QCOMPARE(side->selectionMode(), QAbstractItemView::NoSelection);
            QVERIFY(!side->isSortingEnabled());
            QVERIFY(side->alternatingRowColors());
            QCOMPARE(side->editTriggers(), QAbstractItemView::NoEditTriggers);
        }
    }

    void moversPage()
    {
        TempHome home;
        MainWindow window;
        QCOMPARE(window.moversTitleLabel->text(), QStringLiteral("MARKET MOVERS"));
        QCOMPARE(window.moversTitleLabel->objectName(), QStringLiteral("panelTitle"));
        QCOMPARE(comboItems(window.moversScopeCombo),
                 (QStringList{"All delayed=all", "B3 delayed=b3", "US delayed=us", "Crypto 24h=crypto",
                              "Watchlist=watchlist"}));
        // By default the scope is crypto and the interval is an hour.
        QCOMPARE(window.moversScopeCombo->currentData().toString(), QStringLiteral("crypto"));
        QCOMPARE(comboItems(window.moversIntervalCombo),
                 (QStringList{"Hour=hour", "Day=day", "Week=week", "Month=month"}));
        QCOMPARE(window.moversIntervalCombo->currentData().toString(), QStringLiteral("hour"));
        // Before any sectors are known the combo holds only the all-sectors item.
        QCOMPARE(comboItems(window.moversSectorCombo), (QStringList{"All sectors=all"}));
        QCOMPARE(window.moversMinVolumeSpin->maximum(), 1e12);
        QCOMPARE(window.moversMinVolumeSpin->decimals(), 0);
        QCOMPARE(window.moversMinVolumeSpin->singleStep(), 10000.0);
        QCOMPARE(window.moversMinVolumeSpin->prefix(), QStringLiteral("Min Vol "));
        QCOMPARE(window.moversMinTurnoverSpin->maximum(), 1e15);
        QCOMPARE(window.moversMinTurnoverSpin->singleStep(), 100000.0);
        QCOMPARE(window.moversMinTurnoverSpin->prefix(), QStringLiteral("Min Turnover "));
        // In the first row the title covers columns 0–1 and the combos sit in columns 3–5. Column
        // 2 is the stretching one, so spare width goes between the title and the combos.
        QCOMPARE(gridCell(window.moversTitleLabel), (QList<int>{0, 0, 1, 2}));
        QCOMPARE(gridCell(window.moversScopeCombo), (QList<int>{0, 3, 1, 1}));
        QCOMPARE(gridCell(window.moversIntervalCombo), (QList<int>{0, 4, 1, 1}));
        QCOMPARE(gridCell(window.moversSectorCombo), (QList<int>{0, 5, 1, 1}));
        QCOMPARE(gridCell(window.moversMinVolumeSpin), (QList<int>{1, 0, 1, 2}));
        QCOMPARE(gridCell(window.moversMinTurnoverSpin), (QList<int>{1, 2, 1, 3}));
        QCOMPARE(gridCell(window.moversRefreshButton), (QList<int>{1, 5, 1, 1}));
        QCOMPARE(
            static_cast<QGridLayout *>(window.moversTitleLabel->parentWidget()->layout())->columnStretch(2),
            1);

        // Each of the five breadth cards shows its caption over "--" before data.
        QCOMPARE(window.breadthCards.size(), 5);
        const QStringList captions = {"ADV / DEC", "MEDIAN", "BEST", "WORST", "TURNOVER"};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(window.breadthCards.at(i)->text(), captions.at(i) + QStringLiteral("\n--"));
        QCOMPARE(window.moversMosaic->minimumHeight(), 210);
        QVERIFY(window.moversMosaic->hasMouseTracking());

        for (QTableWidget *table : {window.gainersTable, window.losersTable}) {
            checkStandardTable(table);
            QCOMPARE(headers(table),
                     (QStringList{"Symbol", "Last", "Change", "Volume", "Turnover", "Sector"}));
        }
        QCOMPARE(window.gainersTitleLabel->text(), QStringLiteral("TOP GAINERS"));
        QCOMPARE(window.losersTitleLabel->text(), QStringLiteral("TOP LOSERS"));
        QCOMPARE(window.gainersTitleLabel->objectName(), QStringLiteral("subPanelTitle"));
        QCOMPARE(window.losersTitleLabel->objectName(), QStringLiteral("subPanelTitle"));

        // Header, cards, mosaic (2) and the gainers-beside-losers splitter (3), gainers on the left.
        QWidget *page = window.moversMosaic->parentWidget();
        const auto contents = boxContents(page);
        QCOMPARE(contents.size(), 4);
        QCOMPARE(contents.at(0).first, window.moversTitleLabel->parentWidget());
        QCOMPARE(contents.at(1).first, window.breadthCards.at(0)->parentWidget());
        QCOMPARE(contents.at(2), (QPair<QWidget *, int>(window.moversMosaic, 2)));
        // The fourth item must be a horizontal splitter with two panes, gainers in the first and
        // losers in the second, at stretch 3 against the mosaic's 2.
        auto *splitter = qobject_cast<QSplitter *>(contents.at(3).first);
        QVERIFY(splitter);
        QCOMPARE(contents.at(3).second, 3);
        QCOMPARE(splitter->orientation(), Qt::Horizontal);
        QCOMPARE(splitter->count(), 2);
        QVERIFY(splitter->widget(0)->isAncestorOf(window.gainersTable));
        QVERIFY(splitter->widget(1)->isAncestorOf(window.losersTable));
    }

    void screenerNewsPortfolioAndTapePages()
    {
        TempHome home;
        MainWindow window;
        QCOMPARE(comboItems(window.screenerScopeCombo),
                 (QStringList{"Watchlist=watchlist", "Full universe=universe"}));
        QCOMPARE(comboItems(window.screenerAssetCombo),
                 (QStringList{"All assets=all", "Brazil=br", "US=us", "Crypto=crypto", "Forex=forex"}));
        // The minimum change ranges from -1000 to 1000 in steps of 0.25, shown with a percent
        // suffix.
        QCOMPARE(window.screenerMinChangeSpin->minimum(), -1000.0);
        QCOMPARE(window.screenerMinChangeSpin->maximum(), 1000.0);
        QCOMPARE(window.screenerMinChangeSpin->singleStep(), 0.25);
        QCOMPARE(window.screenerMinChangeSpin->suffix(), QStringLiteral("%"));
        QCOMPARE(window.screenerMinChangeSpin->prefix(), QStringLiteral("Min Change "));
        QVERIFY(window.screenerFilterEdit->isClearButtonEnabled());
        QCOMPARE(gridCell(window.screenerFilterEdit), (QList<int>{0, 3, 1, 1}));
        QCOMPARE(gridCell(window.screenerMinChangeSpin), (QList<int>{1, 0, 1, 3}));
        checkStandardTable(window.screenerTable);
        QCOMPARE(headers(window.screenerTable),
                 (QStringList{"Symbol", "Asset", "Last", "Change", "Volume", "Market", "Source", "Signal"}));

        QCOMPARE(comboItems(window.newsSourceCombo),
                 (QStringList{"Auto=auto", "Murvex JSON=murvex", "Public RSS=public", "NewsAPI=newsapi"}));
        QCOMPARE(comboItems(window.newsRegionCombo), (QStringList{"All=all", "US=us", "Crypto=crypto"}));
        QCOMPARE(gridCell(window.newsQueryEdit), (QList<int>{0, 1, 1, 3}));
        // The region combo sits in the second row's first column, left of the source combo.
        QCOMPARE(gridCell(window.newsSourceCombo), (QList<int>{1, 1, 1, 2}));
        QCOMPARE(gridCell(window.newsRegionCombo), (QList<int>{1, 0, 1, 1}));
        QCOMPARE(gridCell(window.newsRefreshButton), (QList<int>{1, 3, 1, 1}));
        checkStandardTable(window.newsTable);
        QCOMPARE(headers(window.newsTable), (QStringList{"Time", "Category", "Source", "Headline", "Link"}));

        // Without a settings file the default portfolio exists from the start and the selector lists it.
        QCOMPARE(window.portfolioSummaryLabel->text(),
                 QStringLiteral("BRL Market 0.00 | P&L 0.00 | Cash 0.00 | Div 0.00"));
        QCOMPARE(window.portfolioSummaryLabel->textFormat(), Qt::PlainText);
        // The default portfolio's item has no data key, so only its name shows.
        QCOMPARE(comboItems(window.portfolioCombo), (QStringList{"Main"}));
        QCOMPARE(gridCell(window.portfolioTitleLabel), (QList<int>{0, 0, 1, 1}));
        QCOMPARE(gridCell(window.portfolioSummaryLabel), (QList<int>{0, 1, 1, 2}));
        QCOMPARE(gridCell(window.portfolioCombo), (QList<int>{1, 0, 1, 1}));
        QCOMPARE(gridCell(window.portfolioNewButton), (QList<int>{1, 1, 1, 1}));
        QCOMPARE(gridCell(window.portfolioRenameButton), (QList<int>{1, 2, 1, 1}));
        QCOMPARE(gridCell(window.portfolioDeleteButton), (QList<int>{1, 3, 1, 1}));
        QCOMPARE(gridCell(window.portfolioCashFlowButton), (QList<int>{2, 1, 1, 1}));
        QCOMPARE(gridCell(window.portfolioDividendButton), (QList<int>{2, 2, 1, 1}));
        // The currency items have no data keys, and BRL is selected at start.
        QCOMPARE(comboItems(window.portfolioCurrencyCombo), (QStringList{"BRL", "USD"}));
        QCOMPARE(window.portfolioCurrencyCombo->currentText(), QStringLiteral("BRL"));
        QCOMPARE(gridCell(window.portfolioAddPositionButton), (QList<int>{3, 1, 1, 2}));
        QCOMPARE(gridCell(window.portfolioRemoveButton), (QList<int>{3, 3, 1, 1}));
        QCOMPARE(gridCell(window.portfolioCurrencyCombo), (QList<int>{2, 0, 1, 1}));
        QCOMPARE(window.positionsTable->columnCount(), 7);
        QCOMPARE(window.transactionsTable->columnCount(), 6);
        // The positions table does not alternate row colours, so the standard table check does not
        // apply to it.
        QVERIFY(!window.positionsTable->alternatingRowColors());
        QVERIFY(window.positionsTable->isSortingEnabled());
        QCOMPARE(window.transactionsTable->contextMenuPolicy(), Qt::CustomContextMenu);
        QCOMPARE(window.portfolioTabs->widget(0), window.positionsTable);
        QCOMPARE(window.portfolioTabs->widget(1), window.transactionsTable);

        // The tape follows the row selected at construction; without a selection it asks for one.
        window.quoteTable->setCurrentCell(-1, -1);
        window.startBookStream();
        // With no row selected, the tape title shows the heading and, after two spaces, the prompt
        // to select a ticker.
        QCOMPARE(window.tapeTitleLabel->text(), QStringLiteral("TIME & SALES  select ticker"));
        QCOMPARE(comboItems(window.tapeSideCombo),
                 (QStringList{"All=all", "Buy=buy", "Sell=sell", "Quote=quote"}));
        // The tape's minimum size keeps 6 decimals and goes up to 1e9.
        QCOMPARE(window.tapeMinSizeSpin->decimals(), 6);
        QCOMPARE(window.tapeMinSizeSpin->maximum(), 1e9);
        QCOMPARE(window.tapeMinSizeSpin->prefix(), QStringLiteral("Min "));
        QCOMPARE(gridCell(window.tapeTitleLabel), (QList<int>{0, 0, 1, 3}));
        QCOMPARE(window.tapeTable->selectionMode(), QAbstractItemView::NoSelection);
        QVERIFY(!window.tapeTable->isSortingEnabled());
        QCOMPARE(headers(window.tapeTable), (QStringList{"Time", "Price", "Size", "Side/Source"}));
    }

    void frame()
    {
        TempHome home;
        MainWindow window;
        // The main tabs sit directly in the central widget.
        QCOMPARE(window.centralWidget(), window.mainTabs->parentWidget());
        const auto rootContents = boxContents(window.centralWidget());
        QCOMPARE(rootContents.size(), 2);
        QCOMPARE(rootContents.at(0).first, window.symbolInput->parentWidget());
        QCOMPARE(rootContents.at(1), (QPair<QWidget *, int>(window.mainTabs, 1)));
        // The outer layout keeps margins of 12 px at the sides and 2 px at top and bottom.
        QCOMPARE(window.centralWidget()->layout()->contentsMargins(), QMargins(12, 2, 12, 2));

        QCOMPARE(window.mainTabs->objectName(), QStringLiteral("mainTabs"));
        QCOMPARE(tabTitles(window.mainTabs),
                 (QStringList{"Terminal", "Movers", "Screener", "News", "Portfolio"}));
        QVERIFY(window.mainTabs->widget(1)->isAncestorOf(window.moversMosaic));
        QVERIFY(window.mainTabs->widget(2)->isAncestorOf(window.screenerTable));
        QVERIFY(window.mainTabs->widget(3)->isAncestorOf(window.newsTable));
        QVERIFY(window.mainTabs->widget(4)->isAncestorOf(window.portfolioTabs));

        // The Terminal tab holds the tiles bar, which does not stretch, above the workspace
        // splitter, which takes all extra height.
        const auto terminal = boxContents(window.mainTabs->widget(0));
        QCOMPARE(terminal.size(), 2);
        QCOMPARE(terminal.at(0), (QPair<QWidget *, int>(window.quoteTilesBar, 0)));
        QCOMPARE(terminal.at(1), (QPair<QWidget *, int>(window.workspaceSplitter, 1)));

        QCOMPARE(window.quoteTilesBar->objectName(), QStringLiteral("quoteTilesBar"));
        QCOMPARE(window.quoteTilesLayout->contentsMargins(), QMargins(0, 4, 0, 4));
        QCOMPARE(window.quoteTileLabels.size(), 4);
        // Each of the four tiles starts at "--", in row 0 columns 0 to 3, and expands to share the
        // bar's width.
        for (int i = 0; i < 4; ++i) {
            QLabel *tile = window.quoteTileLabels.at(i);
            QCOMPARE(tile->text(), QStringLiteral("--"));
            QCOMPARE(tile->objectName(), QStringLiteral("quoteTile"));
            QCOMPARE(gridCell(tile), (QList<int>{0, i, 1, 1}));
            QCOMPARE(tile->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        }

        QSplitter *workspace = window.workspaceSplitter;
        QCOMPARE(workspace->orientation(), Qt::Horizontal);
        QCOMPARE(workspace->count(), 2);
        QCOMPARE(workspace->widget(0), window.leftSplitter);
        QCOMPARE(workspace->widget(1), window.rightTabs);
        // Neither pane can be dragged down to zero width. The left splitter keeps the same rule
        // for its three panes.
        QVERIFY(!workspace->childrenCollapsible());

        QSplitter *left = window.leftSplitter;
        QCOMPARE(left->orientation(), Qt::Vertical);
        QCOMPARE(left->count(), 3);
        QCOMPARE(left->widget(0), window.quoteTable);
        QVERIFY(left->widget(1)->isAncestorOf(window.priceChart));
        QCOMPARE(left->widget(2), window.bottomTabs);
        QVERIFY(!left->childrenCollapsible());
        // The first layout follows the initial sizes 360, 300, 130 (scaled to the room there is), not
        // the stretch factors, which would favour the chart.
        window.resize(1320, 1400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QList<int> sizes = left->sizes();
        QVERIFY2(sizes.at(0) > sizes.at(1) && sizes.at(1) > sizes.at(2), qPrintable(QDebug::toString(sizes)));
        // 360/130 ≈ 2.77. The shown table-to-bottom ratio must stay within 0.05 of it.
        QVERIFY(qAbs(double(sizes.at(0)) / sizes.at(2) - 360.0 / 130.0) < 0.05);

        QCOMPARE(window.rightTabs->minimumWidth(), 250);
        QCOMPARE(tabTitles(window.rightTabs), (QStringList{"Book", "Tape"}));
        QVERIFY(window.rightTabs->widget(0)->isAncestorOf(window.bookTitleLabel));
        QVERIFY(window.rightTabs->widget(1)->isAncestorOf(window.tapeTable));

        QCOMPARE(window.bottomTabs->objectName(), QStringLiteral("bottomTabs"));
        // Its least height comes from the alert history's rows, not from a fixed figure.
        QCOMPARE(window.bottomTabs->minimumHeight(), 0);
        // The history table must be at least two default rows tall, which sets how short the
        // bottom tabs can get.
        QVERIFY(window.alertHistoryTable->minimumHeight() >=
                2 * window.alertHistoryTable->verticalHeader()->defaultSectionSize());
        QCOMPARE(tabTitles(window.bottomTabs), (QStringList{"Terminal", "History"}));
        QVERIFY(window.bottomTabs->widget(0)->isAncestorOf(window.eventConsole));
        QVERIFY(window.bottomTabs->widget(1)->isAncestorOf(window.alertHistoryTable));

        QCOMPARE(window.eventConsole->objectName(), QStringLiteral("eventConsole"));
        QVERIFY(window.eventConsole->isReadOnly());
        // The console keeps at most 300 blocks and drops the oldest first.
        QCOMPARE(window.eventConsole->maximumBlockCount(), 300);
        checkStandardTable(window.alertHistoryTable);
        QCOMPARE(window.alertHistoryTable->contextMenuPolicy(), Qt::CustomContextMenu);
        QCOMPARE(headers(window.alertHistoryTable),
                 (QStringList{"Time", "Event", "Symbol", "Condition", "Target", "Price", "Status"}));
    }

    void consoleKeepsTheLast300Lines()
    {
        TempHome home;
        MainWindow window;
        for (int i = 1; i <= 301; ++i)
            window.appendEventLog(QStringLiteral("line %1").arg(i));
        QCOMPARE(window.eventConsole->blockCount(), 300);
        QVERIFY(window.eventConsole->document()->firstBlock().text().endsWith(QStringLiteral(" line 2")));
        QVERIFY(window.eventConsole->document()->lastBlock().text().endsWith(QStringLiteral(" line 301")));
    }

    // Shown on screen, each panel sits where the frame puts it.
    void shownPanelsSitInPlace()
    {
        TempHome home;
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Positions are mapped into window coordinates, so widgets with different parents can be
        // compared.
        auto at = [&window](const QWidget *widget) {
            return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        };
        QVERIFY(at(window.symbolInput).bottom() < at(window.mainTabs).top());
        QVERIFY(at(window.quoteTilesBar).bottom() < at(window.quoteTable).top());
        QVERIFY(at(window.quoteTable).bottom() < at(window.priceChart).top());
        QVERIFY(at(window.priceChart).bottom() < at(window.bottomTabs).top());
        QVERIFY(at(window.quoteTable).right() < at(window.rightTabs).left());
        QVERIFY(at(window.rightTabs).top() >= at(window.quoteTilesBar).bottom());
        QVERIFY(at(window.rightTabs).width() >= 250);
        // The quote table must come out taller than the bottom tabs, as the initial splitter sizes
        // ask.
        QVERIFY(at(window.quoteTable).height() > at(window.bottomTabs).height());
        for (int i = 1; i < 4; ++i)
            QVERIFY(at(window.quoteTileLabels.at(i - 1)).right() < at(window.quoteTileLabels.at(i)).left());
    }

    // Texts set at construction come in the language of the moment; the panels are rebuilt here after
    // switching the language in the settings block, as the constructor would build them in Portuguese.
    void constructionTextsInBothLanguages_data()
    {
        // Each row lists texts in the same order the test builds them. Several texts shown
        // together are joined with "|", so a list of headers or buttons is one entry.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("en") << "en"
                            << QStringList{"Search ticker: PETR4.SA, AAPL, BTCUSDT, USD/BRL",
                                           "Add",
                                           "Refresh",
                                           "Chart",
                                           "Select",
                                           "Reset",
                                           "Select (Alt+1)",
                                           "Step",
                                           "ASK",
                                           "BID",
                                           "ORDER BOOK",
                                           "Price|Size|Total",
                                           "MARKET MOVERS",
                                           "Min Vol ",
                                           "Min Turnover ",
                                           "ADV / DEC\n--",
                                           "TOP GAINERS",
                                           "TOP LOSERS",
                                           "Crypto 24h|Hour|All sectors",
                                           "Symbol|Last|Change|Volume|Turnover|Sector",
                                           "SCREENER",
                                           "Min Change ",
                                           "Filter symbol",
                                           "Watchlist|All assets",
                                           "MARKET NEWS",
                                           "Ticker or keyword: AAPL, PETR4.SA, BTCUSDT",
                                           "Auto|All",
                                           "Time|Category|Source|Headline|Link",
                                           "PORTFOLIO / P&L",
                                           "New|Rename|Delete|Cash flow|Dividend|Add position|Remove",
                                           "Positions|Cash & dividends",
                                           "Symbol|Quantity|Avg Price|Last|Market Value|P&L|P&L %",
                                           "Time|Type|Symbol|Amount|Currency|Note",
                                           "TIME & SALES",
                                           "Min ",
                                           "Clear",
                                           "All",
                                           "Time|Price|Size|Side/Source",
                                           "Book|Tape",
                                           "Terminal|History",
                                           "Time|Event|Symbol|Condition|Target|Price|Status",
                                           "Terminal|Movers|Screener|News|Portfolio"};
        QTest::newRow("pt_BR") << "pt_BR"
                               << QStringList{
                                      "Buscar ticker: PETR4.SA, AAPL, BTCUSDT, USD/BRL",
                                      "Adicionar",
                                      "Atualizar",
                                      QString::fromUtf8("Gráfico"),
                                      "Selecionar",
                                      "Resetar",
                                      "Selecionar (Alt+1)",
                                      "Degrau",
                                      "VENDA",
                                      "COMPRA",
                                      "LIVRO DE OFERTAS",
                                      QString::fromUtf8("Preço|Tamanho|Total"),
                                      QString::fromUtf8("OSCILAÇÕES DO MERCADO"),
                                      QString::fromUtf8("Vol Mín "),
                                      QString::fromUtf8("Giro mín "),
                                      "ALTAS / BAIXAS\n--",
                                      "MAIORES ALTAS",
                                      "MAIORES BAIXAS",
                                      "Crypto 24h|Hora|Todos os setores",
                                      QString::fromUtf8("Símbolo|Último|Variação|Volume|Giro|Setor"),
                                      "RASTREADOR",
                                      QString::fromUtf8("Variação min "),
                                      QString::fromUtf8("Filtrar símbolo"),
                                      "Lista|Todos os ativos",
                                      QString::fromUtf8("NOTÍCIAS DO MERCADO"),
                                      "Ticker ou palavra-chave: AAPL, PETR4.SA, BTCUSDT",
                                      QString::fromUtf8("Automático|Todas"),
                                      QString::fromUtf8("Horário|Categoria|Fonte|Manchete|Link"),
                                      "CARTEIRA / RESULTADO",
                                      QString::fromUtf8("Nova|Renomear|Excluir|Fluxo de caixa|Dividendo|"
                                                        "Adicionar posição|Remover"),
                                      QString::fromUtf8("Posições|Caixa e dividendos"),
                                      QString::fromUtf8("Símbolo|Quantidade|Preço médio|Último|Valor atual|"
                                                        "Resultado|P&L %"),
                                      QString::fromUtf8("Horário|Tipo|Símbolo|Valor|Moeda|Observação"),
                                      QString::fromUtf8("NEGÓCIOS"),
                                      QString::fromUtf8("Mín "),
                                      "Limpar",
                                      "Todos",
                                      QString::fromUtf8("Horário|Preço|Tamanho|Lado/Fonte"),
                                      "Livro|Fita",
                                      QString::fromUtf8("Terminal|Histórico"),
                                      QString::fromUtf8("Horário|Evento|Símbolo|Condição|Alvo|Preço|Status"),
                                      QString::fromUtf8("Terminal|Oscilações|Rastreador|Notícias|Carteira")};
    }

    void constructionTextsInBothLanguages()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, texts);
        TempHome home;
        MainWindow window;
        // The language is changed first, then the panels are rebuilt, so every construction text
        // is made in that language.
        window.settings.language = language;
        window.buildPanels();
        const QString bar = QStringLiteral("|");
        const QStringList actual = {
            window.symbolInput->placeholderText(),
            window.addSymbolButton->text(),
            window.refreshQuotesButton->text(),
            window.chartTitleLabel->text(),
            window.chartSelectButton->text(),
            window.chartResetButton->text(),
            window.chartSelectButton->toolTip(),
            window.bookStepLabel->text(),
            window.askCaptionLabel->text(),
            window.bidCaptionLabel->text(),
            window.bookTitleLabel->text(),
            headers(window.askTable).join(bar),
            window.moversTitleLabel->text(),
            window.moversMinVolumeSpin->prefix(),
            window.moversMinTurnoverSpin->prefix(),
            window.breadthCards.at(0)->text(),
            window.gainersTitleLabel->text(),
            window.losersTitleLabel->text(),
            QStringList{window.moversScopeCombo->currentText(), window.moversIntervalCombo->currentText(),
                        window.moversSectorCombo->currentText()}
                .join(bar),
            headers(window.gainersTable).join(bar),
            window.screenerTitleLabel->text(),
            window.screenerMinChangeSpin->prefix(),
            window.screenerFilterEdit->placeholderText(),
            QStringList{window.screenerScopeCombo->currentText(), window.screenerAssetCombo->currentText()}
                .join(bar),
            window.newsTitleLabel->text(),
            window.newsQueryEdit->placeholderText(),
            QStringList{window.newsSourceCombo->currentText(), window.newsRegionCombo->currentText()}.join(
                bar),
            headers(window.newsTable).join(bar),
            window.portfolioTitleLabel->text(),
            QStringList{window.portfolioNewButton->text(), window.portfolioRenameButton->text(),
                        window.portfolioDeleteButton->text(), window.portfolioCashFlowButton->text(),
                        window.portfolioDividendButton->text(), window.portfolioAddPositionButton->text(),
                        window.portfolioRemoveButton->text()}
                .join(bar),
            tabTitles(window.portfolioTabs).join(bar),
            headers(window.positionsTable).join(bar),
            headers(window.transactionsTable).join(bar),
            window.tapeTitleLabel->text(),
            window.tapeMinSizeSpin->prefix(),
            window.tapeClearButton->text(),
            window.tapeSideCombo->currentText(),
            headers(window.tapeTable).join(bar),
            tabTitles(window.rightTabs).join(bar),
            tabTitles(window.bottomTabs).join(bar),
            headers(window.alertHistoryTable).join(bar),
            tabTitles(window.mainTabs).join(bar)};
        // Sizes are compared first, so a missing or extra entry shows up as a count mismatch, not
        // as an index past the end.
        QCOMPARE(actual.size(), texts.size());
        // Comparing entry by entry reports the first text that differs, with both values.
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(actual.at(i), texts.at(i));
        // Fixed in both languages: the brand, the chart's line tools, the timeframes, the book captions of
        // the metric cards and the step box's special text.
        QCOMPARE(window.centralWidget()->findChild<QLabel *>(QStringLiteral("terminalTitle"))->text(),
                 QStringLiteral("Murvex"));
        QCOMPARE(window.chartHLineButton->text(), QStringLiteral("HLine"));
        QCOMPARE(window.chartTrendButton->text(), QStringLiteral("Trend"));
        QCOMPARE(window.chartTimeframeCombo->itemText(6), QStringLiteral("1d"));
        QCOMPARE(window.bookMetricCards.at(3)->text(), QStringLiteral("IMB\n--"));
        QCOMPARE(window.bookStepSpin->specialValueText(), QStringLiteral("Raw"));
        // The quote table's first header stays "Symbol" even after a Portuguese rebuild.
        QCOMPARE(window.quoteTable->horizontalHeaderItem(0)->text(), QStringLiteral("Symbol"));
        // A rebuild leaves one shortcut per preset, not one per build.
        QCOMPARE(window.findChildren<QShortcut *>(QString(), Qt::FindDirectChildrenOnly).size(), 4);
    }

    void newsRegionOffersBrazilOnlyInPortuguese()
    {
        TempHome home;
        MainWindow window;
        window.settings.language = QStringLiteral("pt_BR");
        // The argument is the key to keep selected. In Portuguese the list gains a Brazil item, so
        // "br" can be kept.
        window.populateNewsRegionCombo(QStringLiteral("br"));
        QCOMPARE(comboItems(window.newsRegionCombo),
                 (QStringList{"Todas=all", "Brasil=br", "Americanas=us", "Crypto=crypto"}));
        QCOMPARE(window.newsRegionCombo->currentData().toString(), QStringLiteral("br"));
        window.settings.language = QStringLiteral("en");
        // In English there is no Brazil item. Passing an empty key leaves the selection on "all".
        window.populateNewsRegionCombo(QString());
        QCOMPARE(comboItems(window.newsRegionCombo), (QStringList{"All=all", "US=us", "Crypto=crypto"}));
        QCOMPARE(window.newsRegionCombo->currentData().toString(), QStringLiteral("all"));
    }

    void sectorComboListsEachSectorOnceSortedWithoutCase()
    {
        TempHome home;
        MainWindow window;
        // Technology and Energy each appear twice, and "materials" is lowercase. This tests
        // removing duplicates and sorting without regard to case.
        window.sectorBySymbol = {{"PETR4.SA", "Energy"},
                                 {"VALE3.SA", "materials"},
                                 {"AAPL", "Technology"},
                                 {"MSFT", "Technology"},
                                 {"XOM", "Energy"}};
        // Expected order is Energy, materials, Technology after the fixed all-sectors item. The
        // passed sector stays selected.
        window.populateMoversSectorCombo(QStringLiteral("Technology"));
        QCOMPARE(comboItems(window.moversSectorCombo),
                 (QStringList{"All sectors=all", "Energy=Energy", "materials=materials",
                              "Technology=Technology"}));
        QCOMPARE(window.moversSectorCombo->currentText(), QStringLiteral("Technology"));
        window.sectorBySymbol.clear();
        window.populateMoversSectorCombo(QString()); // the kept sector is gone: back to all
        QCOMPARE(window.moversSectorCombo->currentData().toString(), QStringLiteral("all"));
    }
};

MVX_TEST_MAIN(TestMainWindowPanels)
#include "test_main_window_panels.moc"
