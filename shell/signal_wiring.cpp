/*
 * Wires the main window's controls, streaming sockets and timers to its handler members, and gives
 * each timer its interval and shot mode without starting any of them. Most controls call one
 * handler per signal. Several combos or spin boxes share one filter handler, and several sockets
 * share one reconnect or pong handler, each told which socket fired. The news tab page is looked
 * up once, while wiring, by scanning the main tabs, so the tabs and tables must already exist when
 * connectSignals runs. Two handlers hang off the tab switch, and Qt runs them in the order they
 * are connected.
 */
#include "chart/price_chart.h"
#include "movers/movers_mosaic.h"
#include "shell/main_window.h"
#include "shell/number_box.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>

namespace {
// Only sets the interval and the shot mode, so the later start decides when counting begins.
void configureTimer(QTimer &timer, int intervalMs, bool singleShot)
{
    timer.setInterval(intervalMs);
    timer.setSingleShot(singleShot);
}
} // namespace

// Every widget, socket and timer reports to one member of the window, with the window as the context of
// the connection. The order follows the panels; each timer is configured right before it is connected.
void MainWindow::connectSignals()
{
    connect(addSymbolButton, &QPushButton::clicked, this, [this]() { onAddSymbolClicked(); });
    connect(refreshQuotesButton, &QPushButton::clicked, this, [this]() { onRefreshQuotesClicked(); });
    connect(moversRefreshButton, &QPushButton::clicked, this, [this]() { onMoversRefreshRequested(); });
    // All three movers combos feed one handler that takes no argument, so it must read every
    // filter itself rather than rely on the text passed by the signal.
    for (QComboBox *combo : {moversScopeCombo, moversIntervalCombo, moversSectorCombo})
        connect(combo, &QComboBox::currentTextChanged, this, [this]() { onMoversFilterChanged(); });
    // valueChanged fires for each committed value, including each arrow step, so a run of steps
    // calls the filter handler once per step.
    for (QDoubleSpinBox *spin : {moversMinVolumeSpin, moversMinTurnoverSpin})
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this]() { onMoversFilterChanged(); });
    connect(screenerRefreshButton, &QPushButton::clicked, this, [this]() { onScreenerRefreshRequested(); });
    connect(portfolioAddPositionButton, &QPushButton::clicked, this, [this]() { onAddPositionClicked(); });
    connect(portfolioRemoveButton, &QPushButton::clicked, this, [this]() { onRemovePositionClicked(); });
    connect(portfolioNewButton, &QPushButton::clicked, this, [this]() { onNewPortfolioClicked(); });
    connect(portfolioRenameButton, &QPushButton::clicked, this, [this]() { onRenamePortfolioClicked(); });
    connect(portfolioDeleteButton, &QPushButton::clicked, this, [this]() { onDeletePortfolioClicked(); });
    connect(portfolioCashFlowButton, &QPushButton::clicked, this, [this]() { onAddCashFlowClicked(); });
    connect(portfolioDividendButton, &QPushButton::clicked, this, [this]() { onAddDividendClicked(); });
    connect(portfolioCurrencyCombo, &QComboBox::currentTextChanged, this,
            [this](const QString &text) { onPortfolioCurrencyChanged(text); });
    connect(transactionsTable, &QTableWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { onTransactionsContextMenu(pos); });
    connect(portfolioCombo, &QComboBox::currentTextChanged, this,
            [this](const QString &text) { onPortfolioSelected(text); });
    connect(positionsTable, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { onPositionDoubleClicked(row, column); });
    // The screener's scope and asset combos and its minimum-change spin share one filter handler,
    // as the movers filters do.
    for (QComboBox *combo : {screenerScopeCombo, screenerAssetCombo})
        connect(combo, &QComboBox::currentTextChanged, this, [this]() { onScreenerFilterChanged(); });
    connect(screenerMinChangeSpin, &QDoubleSpinBox::valueChanged, this,
            [this]() { onScreenerFilterChanged(); });
    // The filter text box calls the refresh handler, not the filter handler, once for every change
    // of its text, including changes made by code.
    connect(screenerFilterEdit, &QLineEdit::textChanged, this, [this]() { onScreenerRefreshRequested(); });
    connect(screenerTable, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { onScreenerCellActivated(row, column); });
    connect(newsRefreshButton, &QPushButton::clicked, this, [this]() { onNewsRefreshRequested(); });
    // Typing in the query box does not refresh: only Enter, the button, or a change of source or
    // region does.
    connect(newsQueryEdit, &QLineEdit::returnPressed, this, [this]() { onNewsRefreshRequested(); });
    for (QComboBox *combo : {newsSourceCombo, newsRegionCombo})
        connect(combo, &QComboBox::currentTextChanged, this, [this]() { onNewsRefreshRequested(); });
    connect(newsTable, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { onNewsCellActivated(row, column); });
    // Finds the tab page that is or contains the news table. If none matches, nullptr is captured,
    // and the page is fixed once the connection is made.
    QWidget *newsPage = nullptr;
    for (int index = 0; index < mainTabs->count(); ++index) {
        QWidget *page = mainTabs->widget(index);
        if (page == newsTable || page->isAncestorOf(newsTable))
            newsPage = page;
    }
    // Connected before the next line, so on each tab switch Qt calls onNewsTabShown before
    // runWaitingPanelWork.
    connect(mainTabs, &QTabWidget::currentChanged, this,
            [this, newsPage](int index) { onNewsTabShown(index, newsPage); });
    connect(mainTabs, &QTabWidget::currentChanged, this, [this]() { runWaitingPanelWork(); });
    connect(bookStepSpin, &QDoubleSpinBox::valueChanged, this, [this]() { onBookStepChanged(); });
    connect(tapeClearButton, &QPushButton::clicked, this, [this]() { onTapeClearClicked(); });
    connect(tapeSideCombo, &QComboBox::currentTextChanged, this, [this]() { onTapeFilterChanged(); });
    connect(tapeMinSizeSpin, &QDoubleSpinBox::valueChanged, this, [this]() { onTapeFilterChanged(); });
    // The filter boxes have no OK to wait beside: a text they cannot take goes back, and they say why.
    sayWhyTextsGoBack(statusBar(), {moversMinVolumeSpin, moversMinTurnoverSpin, screenerMinChangeSpin,
                                    bookStepSpin, tapeMinSizeSpin});
    // The mosaic reports through a callback rather than a signal, and the callback is passed the
    // activated tile's symbol.
    moversMosaic->setActivationCallback([this](const QString &symbol) { onMosaicTileActivated(symbol); });
    // Qt emits customContextMenuRequested only under Qt::CustomContextMenu, and the two movers
    // tables' menu connections below depend on it.
    gainersTable->setContextMenuPolicy(Qt::CustomContextMenu);
    losersTable->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(gainersTable, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { onGainersDoubleClicked(row, column); });
    connect(losersTable, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { onLosersDoubleClicked(row, column); });
    connect(gainersTable, &QTableWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { onGainersContextMenu(pos); });
    connect(losersTable, &QTableWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { onLosersContextMenu(pos); });
    // The alert history is a QTableView, so its signal is taken from that class rather than
    // QTableWidget.
    connect(alertHistoryTable, &QTableView::customContextMenuRequested, this,
            [this](const QPoint &pos) { onAlertHistoryContextMenu(pos); });
    connect(chartSelectButton, &QPushButton::clicked, this, [this]() { onChartToolSelect(); });
    connect(chartResetButton, &QPushButton::clicked, this, [this]() { onChartResetZoom(); });
    connect(chartHLineButton, &QPushButton::clicked, this, [this]() { onChartToolHLine(); });
    connect(chartVLineButton, &QPushButton::clicked, this, [this]() { onChartToolVLine(); });
    connect(chartTrendButton, &QPushButton::clicked, this, [this]() { onChartToolTrend(); });
    // Mode changes the chart itself reports arrive here, in addition to the tool buttons above.
    priceChart->setDrawModeCallback([this](PriceChart::DrawMode mode) { onChartDrawModeChanged(mode); });
    // Enter in the symbol box adds the symbol, the same as the add button.
    connect(symbolInput, &QLineEdit::returnPressed, this, [this]() { onAddSymbolClicked(); });
    // textEdited fires only on user edits, not on setText, so filling the box from code does not
    // start a search.
    connect(symbolInput, &QLineEdit::textEdited, this,
            [this](const QString &text) { onSymbolSearchEdited(text); });
    connect(quoteTable, &QTableWidget::itemSelectionChanged, this, [this]() { onQuoteSelectionChanged(); });
    connect(quoteTable, &QTableWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { onWatchlistContextMenu(pos); });
    connect(quoteTable->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            [this](const QPoint &pos) { onQuoteHeaderContextMenu(pos); });
    // Index-based, so choosing an item whose text equals the previous one still reaches the
    // handler.
    connect(chartModeCombo, &QComboBox::currentIndexChanged, this, [this]() { onChartModeChanged(); });
    connect(chartTimeframeCombo, &QComboBox::currentTextChanged, this,
            [this]() { onChartTimeframeChanged(); });

    connect(&tickerSocket, &QWebSocket::connected, this, [this]() { onTickerSocketConnected(); });
    connect(&tickerSocket, &QWebSocket::disconnected, this, [this]() { onTickerSocketDisconnected(); });
    connect(&tickerSocket, &QWebSocket::textMessageReceived, this,
            [this](const QString &message) { onTickerSocketMessage(message); });
    connect(&depthSocket, &QWebSocket::connected, this, [this]() { onDepthSocketConnected(); });
    connect(&depthSocket, &QWebSocket::disconnected, this, [this]() { onDepthSocketDisconnected(); });
    connect(&depthSocket, &QWebSocket::textMessageReceived, this,
            [this](const QString &message) { onDepthSocketMessage(message); });
    connect(&tradeSocket, &QWebSocket::connected, this, [this]() { onTradeSocketConnected(); });
    connect(&tradeSocket, &QWebSocket::disconnected, this, [this]() { onTradeSocketDisconnected(); });
    connect(&tradeSocket, &QWebSocket::textMessageReceived, this,
            [this](const QString &message) { onTradeSocketMessage(message); });
    connect(&itickSocket, &QWebSocket::connected, this, [this]() { onItickSocketConnected(); });
    connect(&itickSocket, &QWebSocket::disconnected, this, [this]() { onItickSocketDisconnected(); });
    // QWebSocket::error is overloaded with a getter, and qOverload picks the signal. Of the four
    // sockets, only this one has its error signal connected here.
    connect(&itickSocket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError error) { onItickSocketError(error); });
    connect(&itickSocket, &QWebSocket::textMessageReceived, this,
            [this](const QString &message) { onItickSocketMessage(message); });

    // Repeating, every 15 s.
    configureTimer(quotePollTimer, 15000, false);
    connect(&quotePollTimer, &QTimer::timeout, this, [this]() { onQuotePollTimer(); });
    // No interval is set here. QTimer's default is 0, so a plain start() fires on the next pass of
    // the event loop, and a start with a delay uses that delay.
    quotePaceTimer.setSingleShot(true);
    connect(&quotePaceTimer, &QTimer::timeout, this, [this]() { dispatchQuoteQueue(); });
    // Movers and news each refresh once a minute (60000 ms), repeating.
    configureTimer(moversTimer, 60000, false);
    connect(&moversTimer, &QTimer::timeout, this, [this]() { onMoversRefreshRequested(); });
    configureTimer(newsTimer, 60000, false);
    connect(&newsTimer, &QTimer::timeout, this, [this]() { onNewsRefreshRequested(); });
    // Fires once, 350 ms after each start.
    configureTimer(symbolSearchTimer, 350, true);
    connect(&symbolSearchTimer, &QTimer::timeout, this, [this]() { onSymbolSearchTimer(); });
    // Fires once, 450 ms after each start.
    configureTimer(settingsSaveTimer, 450, true);
    connect(&settingsSaveTimer, &QTimer::timeout, this, [this]() { onSaveSettingsTimeout(); });
    // Both splitters report to one handler, which gets no word of which one moved.
    connect(leftSplitter, &QSplitter::splitterMoved, this, [this]() { onSplitterMoved(); });
    connect(workspaceSplitter, &QSplitter::splitterMoved, this, [this]() { onSplitterMoved(); });
    // Repeating, every 60 s.
    configureTimer(usdBrlTimer, 60000, false);
    connect(&usdBrlTimer, &QTimer::timeout, this, [this]() { onUsdBrlTickerTimer(); });
    // Repeating, every 30 s.
    configureTimer(itickPingTimer, 30000, false);
    connect(&itickPingTimer, &QTimer::timeout, this, [this]() { onItickPingTimer(); });
    // Single-shot after 7 s.
    configureTimer(itickDepthTimer, 7000, true);
    connect(&itickDepthTimer, &QTimer::timeout, this, [this]() { onItickDepthTimeout(); });
    // Each retry starts this one with its own delay.
    itickRetryTimer.setSingleShot(true);
    connect(&itickRetryTimer, &QTimer::timeout, this, [this]() { onItickRetryTimer(); });
    // A dropped Binance stream comes back after its back-off; each start carries its own delay.
    tickerReconnectTimer.setSingleShot(true);
    // The three reconnect timers share one handler, each passing its own socket by reference, so
    // each timer can only reopen its own stream.
    connect(&tickerReconnectTimer, &QTimer::timeout, this,
            [this]() { onStreamReconnectTimer(tickerSocket); });
    depthReconnectTimer.setSingleShot(true);
    connect(&depthReconnectTimer, &QTimer::timeout, this, [this]() { onStreamReconnectTimer(depthSocket); });
    tradeReconnectTimer.setSingleShot(true);
    connect(&tradeReconnectTimer, &QTimer::timeout, this, [this]() { onStreamReconnectTimer(tradeSocket); });
    // A pong is something heard: a quiet stream that answers its pings is alive.
    for (QWebSocket *socket : {&tickerSocket, &depthSocket, &itickSocket, &tradeSocket})
        connect(socket, &QWebSocket::pong, this, [this, socket]() { onStreamPong(*socket); });
    // Only the timeout is connected here; this function sets neither the interval nor the shot
    // mode of streamWatchTimer.
    connect(&streamWatchTimer, &QTimer::timeout, this, [this]() { onStreamWatchTimer(); });
}
