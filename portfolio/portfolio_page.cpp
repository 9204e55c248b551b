/*
 * Builds the portfolio panel for MainWindow: a header grid of labels, selectors and action buttons
 * sits above a tab widget that holds a positions table and a cash-and-dividends table, and each
 * widget is stored in a MainWindow member. Every visible text is a localizedText pair of English
 * and Portuguese. setPortfolioTableHeaders labels whichever tables exist, and buildPortfolioPage
 * calls it once both are created.
 */
#include "app/startup_log.h"
#include "shell/content_columns.h"
#include "shell/main_window.h"
#include "shell/widget_kit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The portfolio tables keep the style's plain rows; their columns widen to their contents.
QTableWidget *portfolioTable(int columns, QWidget *parent)
{
    auto *table = new QTableWidget(0, columns, parent);
    // Row numbers would not follow the rows once a header click re-sorts them, so the vertical
    // header is hidden.
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    // A click selects the whole row, so a selection names one position or one transaction rather
    // than a single cell.
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Cells are for display only: no double click or key press opens an editor.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Sortable on a header click, but shown in the order the user entered things until then: the
    // header's own default would sort every rebuild by the first column, descending.
    table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Sorting must be enabled after the indicator reset, because enabling it sorts at once by the
    // current indicator section, and with section -1 no column gets sorted.
    table->setSortingEnabled(true);
    keepColumnsWideForContents(table);
    return table;
}
} // namespace

QWidget *MainWindow::buildPortfolioPage(QWidget *root)
{
    // makePanelPage returns the page, its vertical layout, the header widget and the grid the
    // header widgets go into; every widget below is parented to the header and placed in that
    // grid.
    auto [page, pageLayout, header, grid] = makePanelPage(root, -1);
    portfolioTitleLabel = new QLabel(
        localizedText(QStringLiteral("PORTFOLIO / P&L"), QStringLiteral("CARTEIRA / RESULTADO")), header);
    // The object name lets a style sheet select the title label by name.
    portfolioTitleLabel->setObjectName(QStringLiteral("panelTitle"));
    // Starts as "--", the same placeholder the valuation texts use for a figure they cannot show.
    portfolioSummaryLabel = new QLabel(QStringLiteral("--"), header);
    // The summary carries the base currency as stored, which a synced file may fill with anything.
    portfolioSummaryLabel->setTextFormat(Qt::PlainText);
    // Starts hidden and without text; it is the place beside the summary for the note that
    // unpricedPositionsText builds.
    portfolioUnpricedLabel = new QLabel(header);
    portfolioUnpricedLabel->setObjectName(QStringLiteral("portfolioUnpricedNote"));
    portfolioUnpricedLabel->setTextFormat(Qt::PlainText);
    portfolioUnpricedLabel->hide();
    portfolioCombo = new QComboBox(header);
    portfolioNewButton =
        new QPushButton(localizedText(QStringLiteral("New"), QStringLiteral("Nova")), header);
    portfolioRenameButton =
        new QPushButton(localizedText(QStringLiteral("Rename"), QStringLiteral("Renomear")), header);
    portfolioDeleteButton =
        new QPushButton(localizedText(QStringLiteral("Delete"), QStringLiteral("Excluir")), header);
    portfolioCurrencyCombo = new QComboBox(header);
    // BRL and USD are the only two codes convertCurrency converts between, so these are the base
    // currencies the totals can be summed in.
    portfolioCurrencyCombo->addItems({QStringLiteral("BRL"), QStringLiteral("USD")});
    portfolioCashFlowButton =
        new QPushButton(localizedText(QStringLiteral("Cash flow"), QStringLiteral("Fluxo de caixa")), header);
    portfolioDividendButton =
        new QPushButton(localizedText(QStringLiteral("Dividend"), QStringLiteral("Dividendo")), header);
    portfolioAddPositionButton = new QPushButton(
        localizedText(QStringLiteral("Add position"), QString::fromUtf8("Adicionar posição")), header);
    portfolioRemoveButton =
        new QPushButton(localizedText(QStringLiteral("Remove"), QStringLiteral("Remover")), header);
    // Row 0 holds the title, the summary across columns 1 and 2, and the unpriced note; row 1 the
    // portfolio selector with New, Rename and Delete; row 2 the base currency with the two
    // transaction buttons; row 3 Add position across columns 1 and 2, and Remove.
    grid->addWidget(portfolioTitleLabel, 0, 0);
    grid->addWidget(portfolioSummaryLabel, 0, 1, 1, 2);
    grid->addWidget(portfolioUnpricedLabel, 0, 3);
    grid->addWidget(portfolioCombo, 1, 0);
    grid->addWidget(portfolioNewButton, 1, 1);
    grid->addWidget(portfolioRenameButton, 1, 2);
    grid->addWidget(portfolioDeleteButton, 1, 3);
    grid->addWidget(portfolioCurrencyCombo, 2, 0);
    grid->addWidget(portfolioCashFlowButton, 2, 1);
    grid->addWidget(portfolioDividendButton, 2, 2);
    grid->addWidget(portfolioAddPositionButton, 3, 1, 1, 2);
    grid->addWidget(portfolioRemoveButton, 3, 3);
    // Only column 1 stretches, so extra width goes to the summary and the buttons under it while
    // the other columns keep their natural width.
    grid->setColumnStretch(1, 1);

    portfolioTabs = new QTabWidget(page);
    // The column counts match the header lists in setPortfolioTableHeaders: 7 position columns and
    // 6 transaction columns.
    positionsTable = portfolioTable(7, portfolioTabs);
    transactionsTable = portfolioTable(6, portfolioTabs);
    // With a custom policy the table shows no built-in menu and emits customContextMenuRequested
    // on a right click instead.
    transactionsTable->setContextMenuPolicy(Qt::CustomContextMenu);
    // Called after both tables exist and before they become tabs, so each table starts out with
    // its labels.
    setPortfolioTableHeaders();
    portfolioTabs->addTab(positionsTable,
                          localizedText(QStringLiteral("Positions"), QString::fromUtf8("Posições")));
    // Qt reads a lone & in tab text as a shortcut marker, so the English label goes through
    // withLiteralAmpersands to keep its ampersand visible.
    portfolioTabs->addTab(transactionsTable,
                          withLiteralAmpersands(localizedText(QStringLiteral("Cash & dividends"),
                                                              QStringLiteral("Caixa e dividendos"))));

    // A stretch of 0 for the header and 1 for the tabs gives the tables all the spare height.
    pageLayout->addWidget(header, 0);
    pageLayout->addWidget(portfolioTabs, 1);
    writeStartupLog(QStringLiteral("MainWindow ctor: portfolio panel created"));
    return page;
}

void MainWindow::setPortfolioTableHeaders()
{
    // Each table is checked first, so a table that has not been created yet is skipped.
    if (positionsTable)
        positionsTable->setHorizontalHeaderLabels(
            {localizedText(QStringLiteral("Symbol"), QString::fromUtf8("Símbolo")),
             localizedText(QStringLiteral("Quantity"), QStringLiteral("Quantidade")),
             localizedText(QStringLiteral("Avg Price"), QString::fromUtf8("Preço médio")),
             localizedText(QStringLiteral("Last"), QString::fromUtf8("Último")),
             localizedText(QStringLiteral("Market Value"), QStringLiteral("Valor atual")),
             localizedText(QStringLiteral("P&L"), QStringLiteral("Resultado")), QStringLiteral("P&L %")});
    if (transactionsTable)
        transactionsTable->setHorizontalHeaderLabels(
            {localizedText(QStringLiteral("Time"), QString::fromUtf8("Horário")),
             localizedText(QStringLiteral("Type"), QStringLiteral("Tipo")),
             localizedText(QStringLiteral("Symbol"), QString::fromUtf8("Símbolo")),
             localizedText(QStringLiteral("Amount"), QStringLiteral("Valor")),
             localizedText(QStringLiteral("Currency"), QStringLiteral("Moeda")),
             localizedText(QStringLiteral("Note"), QString::fromUtf8("Observação"))});
}
