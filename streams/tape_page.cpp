#include "app/startup_log.h"
#include "shell/main_window.h"
#include "shell/number_box.h"
#include "shell/two_line_label.h"
#include "shell/widget_kit.h"
#include "streams/column_fit.h"
#include "streams/pane_texts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

QWidget *MainWindow::buildTapePage(QWidget *root)
{
    auto [page, pageLayout, header, grid] = makePanelPage(root);
    // Two lines high whatever its text, as the book's: a title that wrapped onto another line when a
    // symbol and status made it long ("FITA DE COTAÇÕES PETR4.SA fallback com delay") moved the side
    // filter, the size box, Clear and the rows under the pointer as the user went from a stock to a coin.
    tapeTitleLabel = new TwoLineLabel(QString(), header);
    tapeTitleLabel->setObjectName(QStringLiteral("panelTitle"));
    setTapeTitle([this]() { return timeAndSalesTitle(QString(), QString()); });
    tapeSideCombo = new QComboBox(header);
    populateTapeFilterCombo(QStringLiteral("all"));
    tapeMinSizeSpin = new NumberBox(header);
    tapeMinSizeSpin->setDecimals(6); // before the range, so the range is not rounded to 2 decimals
    tapeMinSizeSpin->setRange(0.0, 1.0e9);
    tapeMinSizeSpin->setSingleStep(1.0);
    tapeMinSizeSpin->setValue(0.0);
    tapeMinSizeSpin->setPrefix(localizedText(QStringLiteral("Min "), QString::fromUtf8("Mín ")));
    tapeClearButton =
        new QPushButton(localizedText(QStringLiteral("Clear"), QStringLiteral("Limpar")), header);
    // The pane beside the chart starts about 250 px wide: the side filter, the size box (wide enough for
    // all six decimals) and Clear do not fit one row there, so the size box takes a row of its own.
    grid->addWidget(tapeTitleLabel, 0, 0, 1, 3);
    grid->addWidget(tapeSideCombo, 1, 0, 1, 2);
    grid->addWidget(tapeClearButton, 1, 2);
    grid->addWidget(tapeMinSizeSpin, 2, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    // New trades are inserted at the top, so the tape is never sorted and never selected.
    tapeTable = new QTableWidget(0, 4, page);
    tapeTable->verticalHeader()->setVisible(false);
    tapeTable->horizontalHeader()->setStretchLastSection(true);
    tapeTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    tapeTable->setSelectionMode(QAbstractItemView::NoSelection);
    tapeTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tapeTable->setAlternatingRowColors(true);
    tapeTable->setSortingEnabled(false);
    setTapeHeaders();
    // The pane is narrow: Qt's even 100 px columns would push the last headers out of view. The columns
    // share the pane's width, which starts wide enough for the tape's widest trades (tapeSampleRows);
    // in a pane the user narrowed, headers are cut with their tooltips and values scroll sideways.
    keepColumnsFitted(tapeTable);
    // A quote row's source, latency and status ("BrAPI 13 ms free/delayed") run longer than a trade's
    // side: they are cut at the table's edge, on one line with an ellipsis, and say their whole text as a
    // tooltip. Wrapped, a cut text broke at a space and lost its end with no mark.
    tapeTable->setWordWrap(false);
    letCellsBeCut(tapeTable, 3);

    pageLayout->addWidget(header, 0);
    pageLayout->addWidget(tapeTable, 1);
    writeStartupLog(QStringLiteral("MainWindow ctor: tape panel created"));
    return page;
}

QString MainWindow::timeAndSalesTitle(const QString &symbol, const QString &status) const
{
    QString title = localizedText(QStringLiteral("TIME & SALES"), QString::fromUtf8("NEGÓCIOS"));
    if (!symbol.isEmpty())
        title += QStringLiteral("  ") + symbol;
    if (!status.isEmpty())
        title += QStringLiteral("  ") + status;
    return title;
}

void MainWindow::populateTapeFilterCombo(const QString &preferredKey)
{
    refillKeyedCombo(
        tapeSideCombo,
        {{QStringLiteral("all"), localizedText(QStringLiteral("All"), QStringLiteral("Todos"))},
         {QStringLiteral("buy"), localizedText(QStringLiteral("Buy"), QStringLiteral("Compra"))},
         {QStringLiteral("sell"), localizedText(QStringLiteral("Sell"), QStringLiteral("Venda"))},
         {QStringLiteral("quote"), localizedText(QStringLiteral("Quote"), QString::fromUtf8("Cotação"))}},
        preferredKey);
}

void MainWindow::setTapeHeaders()
{
    if (!tapeTable)
        return;
    tapeTable->setHorizontalHeaderLabels(tapeHeaderLabels(settings.language));
}
