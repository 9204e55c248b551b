/*
 * Runs the time-and-sales tape. A crypto symbol with a Binance trade stream name gets one row per
 * trade, and any other symbol, or a pair with no stream name, gets quote rows built from watchlist
 * prices. startTradeStream picks the mode and sets tapeSymbol and tradeStreamActive, which every
 * later handler checks before writing. All rows pass through insertTapeRow, which applies the side
 * and size filters, puts the newest row on top and trims the table to a fixed cap. Socket handlers
 * ignore events from a link that is not current, and a drop of the active trade stream schedules a
 * back-off reconnect.
 */
#include "app/endpoints.h"
#include "shell/formats.h"
#include "shell/main_window.h"
#include "shell/themes.h"
#include "streams/stream_messages.h"
#include "watchlist/market_table_item.h"
#include "watchlist/quote_columns.h"
#include "watchlist/symbol_rules.h"

#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QNetworkRequest>
#include <QTableWidget>
#include <QUrlQuery>

#include <cmath>
#include <limits>

namespace {
// Cap on tape rows; insertTapeRow removes the bottom, oldest rows beyond it.
constexpr int kTapeRows = 200;
const QColor kBuyColour(QStringLiteral("#20c878"));
const QColor kSellColour(QStringLiteral("#f45d5d"));
// Used for quote rows whose change percent is not finite, which includes every row built from the
// watchlist.
const QColor kUnknownChangeColour(QStringLiteral("#f2c078"));

// True while the socket is connected or still on its way there, through host lookup or connecting;
// startTradeStream uses it so it does not reopen a stream for the same pair.
bool socketBusy(const QWebSocket &socket)
{
    const auto state = socket.state();
    return state == QAbstractSocket::ConnectedState || state == QAbstractSocket::ConnectingState ||
           state == QAbstractSocket::HostLookupState;
}
} // namespace

// Joins the title, symbol and status with two spaces each, leaving out empty parts: symbol "ABC"
// with an empty status gives "QUOTE TAPE  ABC" in English.
QString MainWindow::quoteTapeTitle(const QString &symbol, const QString &status) const
{
    QString title = localizedText(QStringLiteral("QUOTE TAPE"), QString::fromUtf8("FITA DE COTAÇÕES"));
    if (!symbol.isEmpty())
        title += QStringLiteral("  ") + symbol;
    if (!status.isEmpty())
        title += QStringLiteral("  ") + status;
    return title;
}

// Maps a filter key to the text written in the Side column; any other key, "all" included, reads
// All. Rows store this text rather than the key, so the filter compares against it in the current
// language.
QString MainWindow::tapeSideLabel(const QString &key) const
{
    if (key == QLatin1String("buy"))
        return localizedText(QStringLiteral("Buy"), QStringLiteral("Compra"));
    if (key == QLatin1String("sell"))
        return localizedText(QStringLiteral("Sell"), QStringLiteral("Venda"));
    if (key == QLatin1String("quote"))
        return localizedText(QStringLiteral("Quote"), QString::fromUtf8("Cotação"));
    return localizedText(QStringLiteral("All"), QStringLiteral("Todos"));
}

QString MainWindow::tapeSideFilter() const
{
    if (!tapeSideCombo)
        return QStringLiteral("all");
    const QString key = tapeSideCombo->currentData().toString();
    // A combo item without data falls back to its shown text in lower case.
    return key.isEmpty() ? tapeSideCombo->currentText().toLower() : key;
}

// Buy and sell filters need the Side text to equal the label exactly, and the quote filter needs
// it to start with the Quote label, since quote rows add their source after it. The size must then
// reach the minimum: with a minimum of 0.5, a trade of 0.25 is dropped and one of 0.5 is kept.
bool MainWindow::tapeRowPassesFilter(const QString &side, double size) const
{
    if (tapeSideCombo) {
        const QString key = tapeSideFilter();
        if ((key == QLatin1String("buy") || key == QLatin1String("sell")) && side != tapeSideLabel(key))
            return false;
        if (key == QLatin1String("quote") && !side.startsWith(tapeSideLabel(key)))
            return false;
    }
    if (!tapeMinSizeSpin)
        return true;
    // Quote rows have no size: they pass only while no minimum is asked for.
    if (!std::isfinite(size))
        return tapeMinSizeSpin->value() <= 0.0;
    return size >= tapeMinSizeSpin->value();
}

// Titles the tape and empties it; cleared rows are not restored.
void MainWindow::resetTapePanel(const std::function<QString()> &title)
{
    setTapeTitle(title);
    if (tapeTable)
        tapeTable->setRowCount(0);
}

// Only price and size cells pass a sortNumber, so those items are built with their number while
// time and side cells are text only.
void MainWindow::setTapeItem(int row, int column, const QString &text, const QColor &colour,
                             std::optional<double> sortNumber)
{
    if (!tapeTable)
        return;
    MarketTableItem *item =
        sortNumber ? MarketTableItem::withNumber(text, *sortNumber) : new MarketTableItem(text);
    item->setForeground(QBrush(colourForTheme(colour, isLightThemeKey(settings.theme))));
    tapeTable->setItem(row, column, item);
}

// A row the filter rejects is dropped outright, not hidden, so it cannot reappear when the filter
// changes.
void MainWindow::insertTapeRow(const QString &timeText, double price, double size, const QString &side,
                               const QColor &colour)
{
    if (!tapeTable || !tapeRowPassesFilter(side, size))
        return;
    // Rows stay in arrival order, newest on top.
    tapeTable->setSortingEnabled(false);
    // Sorting stays off, because with it on each setItem could move the half-filled row away from
    // row 0 and the next cells would land on another row.
    tapeTable->insertRow(0);
    setTapeItem(0, 0, timeText, colour);
    setTapeItem(0, 1, formatPrice(price), colour, price);
    // Trade sizes show with five decimals, so 0.0123 becomes "0.01230", and a quote row's NaN size
    // shows "--".
    if (std::isfinite(size))
        setTapeItem(0, 2, QString::number(size, 'f', 5), colour, size);
    else
        setTapeItem(0, 2, QStringLiteral("--"), colour);
    setTapeItem(0, 3, side, colour);
    // A quote's source text may be cut at the pane's edge (the tape lets such cells be cut): whole here.
    if (!std::isfinite(size))
        tapeTable->item(0, 3)->setToolTip(side);
    while (tapeTable->rowCount() > kTapeRows)
        tapeTable->removeRow(tapeTable->rowCount() - 1);
}

// Adds a quote row only for the tape's symbol while it is also the selected one, and not while a
// crypto trade stream feeds the tape. It also retitles the tape as a delayed fallback, because a
// quote row means no trade stream is showing.
void MainWindow::appendQuoteTapeRow(const QString &symbol, double last, double changePercent,
                                    const QString &source, const QString &latencyText, const QString &status)
{
    if (!tapeTable || symbol != tapeSymbol || symbol != selectedSymbol())
        return;
    if ((::classifySymbol(symbol) == QLatin1String("Crypto") && tradeStreamActive) || !std::isfinite(last))
        return;
    setTapeTitle([this, symbol]() {
        return quoteTapeTitle(
            symbol, localizedText(QStringLiteral("delayed fallback"), QStringLiteral("fallback com delay")));
    });
    // A change of 0.0 counts as a rise and takes the buy colour, and NaN keeps the unknown colour.
    QColor colour = kUnknownChangeColour;
    if (std::isfinite(changePercent))
        colour = changePercent >= 0.0 ? kBuyColour : kSellColour;
    // The status in the window's language, as the row's Status column writes it, whether it came as the
    // key or as the column's text.
    const QString statusText = providerStatusText(statusKeyFromText(status));
    QString sourceText = source;
    // Latency and status are appended only when present and not "--": with latency "--", only the
    // source and the status text are joined.
    for (const QString &extra : {latencyText, statusText}) {
        if (!extra.isEmpty() && extra != QLatin1String("--"))
            sourceText += QLatin1Char(' ') + extra;
    }
    // The row is stamped with the arrival time and given a NaN size, which marks it as a quote row
    // for the filter and shows "--".
    insertTapeRow(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")), last,
                  std::numeric_limits<double>::quiet_NaN(),
                  QStringLiteral("%1  %2").arg(tapeSideLabel(QStringLiteral("quote")), sourceText.trimmed()),
                  colour);
}

// Needs a Last cell holding a positive number. The source argument is used only when the row's
// Source cell is missing or empty, and latency and status default to "--" and "delayed".
void MainWindow::appendQuoteTapeRowFromWatchlist(const QString &symbol, const QString &source)
{
    const int row = findSymbolRow(symbol);
    if (row < 0)
        return;
    const QTableWidgetItem *lastItem = quoteTable->item(row, QuoteColumnLast);
    double price = 0.0;
    // A "--" cell, a cell with no number, or a price that is not positive adds no row.
    if (!lastItem || lastItem->text() == QLatin1String("--") || !marketItemNumber(*lastItem, &price) ||
        !(price > 0.0))
        return;
    const QTableWidgetItem *sourceItem = quoteTable->item(row, QuoteColumnSource);
    const QTableWidgetItem *latencyItem = quoteTable->item(row, QuoteColumnLatency);
    const QTableWidgetItem *statusItem = quoteTable->item(row, QuoteColumnStatus);
    appendQuoteTapeRow(symbol, price, std::numeric_limits<double>::quiet_NaN(),
                       sourceItem && !sourceItem->text().isEmpty() ? sourceItem->text() : source,
                       latencyItem ? latencyItem->text() : QStringLiteral("--"),
                       statusItem ? statusItem->text() : QStringLiteral("delayed"));
}

// Empties the tape without touching the stream, so new trades keep arriving on top.
void MainWindow::onTapeClearClicked()
{
    if (tapeTable)
        tapeTable->setRowCount(0);
}

// Filtered-out rows are gone, so a filter change restarts the tape and seeds it with one watchlist
// quote row when appendQuoteTapeRow accepts one, which it does not while a crypto trade stream is
// active.
void MainWindow::onTapeFilterChanged()
{
    if (tapeTable)
        tapeTable->setRowCount(0);
    appendQuoteTapeRowFromWatchlist(tapeSymbol, QStringLiteral("Filter"));
}

// An empty symbol clears the tape, a symbol without a trade stream gets quote rows, and a
// streamable crypto pair gets a fresh trade stream unless that pair's socket is already busy.
void MainWindow::startTradeStream(const QString &symbol)
{
    if (symbol.isEmpty()) {
        tapeSymbol.clear();
        tradeStreamActive = false;
        closeStream(tradeSocket, tradeLink);
        resetTapePanel([this]() {
            return timeAndSalesTitle(QString(), localizedText(QStringLiteral("select ticker"),
                                                              QStringLiteral("selecione um ticker")));
        });
        return;
    }
    const QString streamName = binanceStreamName(symbol, QStringLiteral("@trade"));
    // A pair whose name cannot travel in a stream address has no trade feed: it gets quote rows.
    if (::classifySymbol(symbol) != QLatin1String("Crypto") || streamName.isEmpty()) {
        tapeSymbol = symbol;
        tradeStreamActive = false;
        closeStream(tradeSocket, tradeLink);
        resetTapePanel([this, symbol]() {
            return quoteTapeTitle(symbol, localizedText(QStringLiteral("delayed fallback"),
                                                        QStringLiteral("fallback com delay")));
        });
        appendQuoteTapeRowFromWatchlist(
            symbol, localizedText(QStringLiteral("Selected"), QStringLiteral("Selecionado")));
        return;
    }
    // Asking again for the pair already streaming keeps the open connection and its rows.
    if (tapeSymbol == symbol && socketBusy(tradeSocket))
        return;
    tapeSymbol = symbol;
    // Set before the socket opens, so quote rows are refused and trade messages are accepted from
    // the start.
    tradeStreamActive = true;
    resetTapePanel([this, symbol]() {
        return timeAndSalesTitle(symbol,
                                 localizedText(QStringLiteral("connecting"), QStringLiteral("conectando")));
    });
    QUrl url = endpointUrl(Endpoint::BinanceStream, QStringLiteral("/stream"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("streams"), streamName);
    url.setQuery(query);
    // reopenStream closes the earlier connection first, so switching pairs leaves a single trade
    // connection.
    reopenStream(tradeSocket, tradeLink, QNetworkRequest(url));
}

void MainWindow::onTradeSocketConnected()
{
    if (!tradeLink.isCurrent())
        return;
    // Only the current link is marked connected, titled live and logged.
    tradeLink.connected();
    showTapeLive();
    appendEventLog(localizedText(QStringLiteral("Trade tape stream connected: %1"),
                                 QStringLiteral("Stream de negócios conectado: %1"))
                       .arg(tapeSymbol));
    sayBookStepHoldAfterConnect(tradeSocket);
}

void MainWindow::showTapeLive()
{
    setTapeTitle([this, symbol = tapeSymbol]() {
        return timeAndSalesTitle(symbol, localizedText(QStringLiteral("live"), QStringLiteral("ao vivo")));
    });
}

void MainWindow::onTradeSocketDisconnected()
{
    if (!tradeLink.isCurrent())
        return;
    // Only an active trade stream retitles the tape and schedules a reconnect; a drop after the
    // tape has switched to quote rows is left silent.
    if (tradeStreamActive && !tapeSymbol.isEmpty()) {
        setTapeTitle([this, symbol = tapeSymbol]() {
            return timeAndSalesTitle(
                symbol, localizedText(QStringLiteral("disconnected"), QStringLiteral("desconectado")));
        });
    }
    if (tradeStreamActive && !tapeSymbol.isEmpty())
        scheduleStreamReconnect(tradeSocket, tradeLink);
}

void MainWindow::onTradeSocketMessage(const QString &message)
{
    if (!tradeLink.isCurrent())
        return;
    // The link is marked as heard for the silence watch before the message is parsed.
    tradeLink.heard();
    onBinanceTrade(message);
}

void MainWindow::onBinanceTrade(const QString &message)
{
    // Messages that arrive after the tape has switched to quote rows are dropped.
    if (!tradeStreamActive)
        return;
    const BinanceTrade trade = parseBinanceTrade(message.toUtf8());
    if (trade.symbol.isEmpty() || trade.symbol != tapeSymbol || !tapeTable)
        return;
    if (!std::isfinite(trade.price) || !(trade.price > 0.0))
        return;
    // Marks that this symbol's data has arrived, which the stream's no-data check reads.
    tradeLink.symbolData();
    // The title said no data had come: now it has.
    if (tradeLink.noDataShown()) {
        tradeLink.setNoDataShown(false);
        showTapeLive();
    }
    // A trade without its own time is stamped on arrival rather than at the epoch.
    const QDateTime time =
        trade.hasTime ? QDateTime::fromMSecsSinceEpoch(trade.timeMs) : QDateTime::currentDateTime();
    // A buyer-maker trade is written as a sell in the sell colour, and any other trade as a buy.
    const bool sell = trade.buyerMaker;
    insertTapeRow(time.toString(QStringLiteral("HH:mm:ss")), trade.price, trade.quantity,
                  tapeSideLabel(sell ? QStringLiteral("sell") : QStringLiteral("buy")),
                  sell ? kSellColour : kBuyColour);
}
