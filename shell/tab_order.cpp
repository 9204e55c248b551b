#include "chart/price_chart.h"
#include "movers/movers_mosaic.h"
#include "shell/keyboard_reach.h"
#include "shell/main_window.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

// The order is the screen's: the top bar left to right, then each page under the main tabs from top to
// bottom and left to right, the Terminal page's right pane last. Several controls are made before the
// panel that shows them (the chart combos in the top bar, the book tables before the book panel), so
// the order of creation is not the order on screen.
void MainWindow::setupKeyboardNavigation()
{
    QList<QWidget *> order = {symbolInput, addSymbolButton, refreshQuotesButton, mainTabs};
    // Terminal page: the watchlist, the chart, the console and history below them, then the right pane.
    order << quoteTable << chartModeCombo << chartTimeframeCombo << chartSelectButton << chartResetButton
          << chartHLineButton << chartVLineButton << chartTrendButton << priceChart << bottomTabs
          << eventConsole << alertHistoryTable << rightTabs << bookStepSpin;
    for (QPushButton *button : std::as_const(bookPresetButtons))
        order << button;
    order << askTable << bidTable << tapeSideCombo << tapeClearButton << tapeMinSizeSpin << tapeTable;
    order << moversScopeCombo << moversIntervalCombo << moversSectorCombo << moversMinVolumeSpin
          << moversMinTurnoverSpin << moversRefreshButton << moversMosaic << gainersTable << losersTable;
    order << screenerScopeCombo << screenerAssetCombo << screenerFilterEdit << screenerMinChangeSpin
          << screenerRefreshButton << screenerTable;
    order << newsQueryEdit << newsRegionCombo << newsSourceCombo << newsRefreshButton << newsTable;
    order << portfolioCombo << portfolioNewButton << portfolioRenameButton << portfolioDeleteButton
          << portfolioCurrencyCombo << portfolioCashFlowButton << portfolioDividendButton
          << portfolioAddPositionButton << portfolioRemoveButton << portfolioTabs << positionsTable
          << transactionsTable;
    chainTabOrder(order);

    // The console is read-only: Tab there moves on rather than typing.
    if (eventConsole)
        eventConsole->setTabChangesFocus(true);
    letTabLeaveViews(this);
    letRowKeysMoveTheSelection(this);
    keepAltLettersOutOfBoxes(this);
    for (QTableView *table : std::initializer_list<QTableView *>{quoteTable, gainersTable, losersTable,
                                                                 transactionsTable, alertHistoryTable})
        openRowMenuFromKeyboard(table);
    for (QTableWidget *table : {screenerTable, newsTable, gainersTable, losersTable, positionsTable})
        actOnRowWithEnter(table);
}
