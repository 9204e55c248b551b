#include "portfolio/portfolio_valuation.h"

#include "shell/formats.h"
#include "shell/themes.h"
#include "watchlist/symbol_rules.h"

#include <cmath>

namespace {
const char *const riseColor = "#20c878";
const char *const fallColor = "#f45d5d";

PortfolioCell numberCell(double value, int decimals)
{
    if (!std::isfinite(value))
        return {QStringLiteral("--"), std::nullopt, QString()};
    return {portfolioNumber(value, decimals), value, QString()};
}

QString totalText(double value)
{
    return std::isfinite(value) ? portfolioNumber(value, 2) : QStringLiteral("--");
}

// Adds a priced position's cost and market value, converted into the base currency, to the totals.
// Both go in or neither does: a cost without its market value would count as a loss. A position whose
// currency does not convert, or whose figures are not finite, stays out and marks the totals partial.
void addPosition(PortfolioTotals &totals, const PositionValuation &value, const QString &base, double rate)
{
    bool costOk = false;
    bool marketOk = false;
    const bool known = !value.currency.isEmpty() && std::isfinite(value.cost) && std::isfinite(value.market);
    const double cost = known ? convertCurrency(value.cost, value.currency, base, rate, &costOk) : 0.0;
    const double market = known ? convertCurrency(value.market, value.currency, base, rate, &marketOk) : 0.0;
    if (!costOk || !marketOk || !std::isfinite(totals.cost + cost) ||
        !std::isfinite(totals.market + market)) {
        totals.complete = false;
        return;
    }
    totals.cost += cost;
    totals.market += market;
}

// The quote assets a crypto pair may end in, each with the currency its price counts in: a dollar stable
// coin counts as the dollar, a coin or a currency as itself. Built once: every quote revalues the
// portfolio.
const QList<QPair<QString, QString>> &cryptoQuoteAssets()
{
    static const QList<QPair<QString, QString>> assets = [] {
        QList<QPair<QString, QString>> list;
        for (const char *coin : {"FDUSD", "USDT", "USDC", "BUSD", "TUSD", "USDP", "DAI"})
            list.append({QString::fromLatin1(coin), QStringLiteral("USD")});
        for (const char *coin : {"BTC", "ETH", "BNB"})
            list.append({QString::fromLatin1(coin), QString::fromLatin1(coin)});
        for (const QString &code : knownCurrencyCodes())
            list.append({code, code});
        return list;
    }();
    return assets;
}

// The currency of a symbol written as a crypto pair (base then quote asset, letters and digits only), or
// empty when the symbol reads as a US ticker. US tickers have at most five letters, so a longer symbol
// that ends in a quote asset is a pair; a shorter one only when what precedes the asset is a known coin
// ("OPBRL"), so that "OPEN" or "XBRL" stay tickers.
QString cryptoPairCurrency(const QString &symbol)
{
    for (const QChar c : symbol) {
        if (!(c >= QLatin1Char('A') && c <= QLatin1Char('Z')) && !c.isDigit())
            return QString();
    }
    for (const auto &[quote, currency] : cryptoQuoteAssets()) {
        if (symbol.size() <= quote.size() || !symbol.endsWith(quote))
            continue;
        const QString base = symbol.chopped(quote.size());
        if (base.size() >= 3 || defaultCryptoBases().contains(base))
            return currency;
    }
    return QString();
}

PositionValuation valuePosition(const PortfolioPosition &position, double last)
{
    PositionValuation value;
    value.position = position;
    value.currency = tradingCurrency(position.symbol);
    value.priced = std::isfinite(last) && last > 0.0;
    value.last = value.priced ? last : 0.0;
    value.cost = position.quantity * position.averagePrice;
    if (value.priced) {
        value.market = position.quantity * last;
        value.pnl = value.market - value.cost;
        // A short position's cost is negative: the percentage is of the money at stake.
        value.pnlPercent = value.cost != 0.0 ? value.pnl / std::fabs(value.cost) * 100.0 : 0.0;
    }

    value.cells.append({position.symbol, std::nullopt, QString()});
    value.cells.append(numberCell(position.quantity, 8));
    // Prices widen below 1 like every price text; quantity and money keep their fixed decimals.
    value.cells.append(numberCell(position.averagePrice, typedPriceDecimals(position.averagePrice, 4)));
    if (!value.priced) {
        value.cells.append({QStringLiteral("--"), 0.0, QString()});
        for (int column = 4; column < 7; ++column)
            value.cells.append({QStringLiteral("--"), 0.0, QString()});
        return value;
    }
    value.cells.append({formatPrice(last), last, QString()});
    value.cells.append(numberCell(value.market, 2));
    PortfolioCell pnl = numberCell(value.pnl, 2);
    PortfolioCell percent = numberCell(value.pnlPercent, 2);
    if (std::isfinite(value.pnlPercent))
        percent.text += QLatin1Char('%');
    if (std::isfinite(value.pnl)) {
        const QString color = QLatin1String(value.pnl >= 0.0 ? riseColor : fallColor);
        pnl.color = color;
        percent.color = std::isfinite(value.pnlPercent) ? color : QString();
    }
    value.cells.append(pnl);
    value.cells.append(percent);
    return value;
}
} // namespace

QString tradingCurrency(const QString &symbol)
{
    const QString assetClass = classifySymbol(symbol);
    if (assetClass == QLatin1String("BR Equity"))
        return QStringLiteral("BRL");
    if (assetClass == QLatin1String("Crypto"))
        return QStringLiteral("USD");
    if (assetClass == QLatin1String("Forex")) {
        // "BRL=X" is USD/BRL, so a three-letter body is the quote currency itself.
        const QString body = symbol.chopped(2);
        if (body.size() == 3 || body.size() == 6)
            return body.right(3);
        return QString();
    }
    const QString currency = cryptoPairCurrency(symbol);
    return currency.isEmpty() ? QStringLiteral("USD") : currency;
}

double convertCurrency(double amount, const QString &from, const QString &to, double usdBrlRate, bool *ok)
{
    if (ok)
        *ok = true;
    if (from == to)
        return amount;
    double converted = 0.0;
    bool known = false;
    if (usdBrlRate > 0.0 && std::isfinite(usdBrlRate)) {
        if (from == QLatin1String("USD") && to == QLatin1String("BRL")) {
            converted = amount * usdBrlRate;
            known = true;
        } else if (from == QLatin1String("BRL") && to == QLatin1String("USD")) {
            converted = amount / usdBrlRate;
            known = true;
        }
    }
    if (known && std::isfinite(converted))
        return converted;
    if (ok)
        *ok = false;
    return 0.0;
}

QString portfolioNumber(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    // -0.001 rounds to "-0.00": a sign on nothing reads as a loss that is not there.
    if (text.startsWith(QLatin1Char('-'))) {
        bool nonZero = false;
        for (const QChar c : text)
            nonZero = nonZero || (c.isDigit() && c != QLatin1Char('0'));
        if (!nonZero)
            text.remove(0, 1);
    }
    return text;
}

PortfolioValuation valuePortfolio(const QList<PortfolioPosition> &positions,
                                  const QList<PortfolioTransaction> &transactions,
                                  const QString &baseCurrency, double usdBrlRate,
                                  const std::function<double(const QString &)> &lastPrice)
{
    PortfolioValuation result;
    PortfolioTotals &totals = result.totals;
    for (const PortfolioPosition &position : positions) {
        PositionValuation value = valuePosition(position, lastPrice(position.symbol));
        if (value.priced)
            addPosition(totals, value, baseCurrency, usdBrlRate);
        else
            ++totals.unpriced;
        result.positions.append(value);
    }
    for (const PortfolioTransaction &transaction : transactions) {
        bool ok = false;
        const double amount =
            std::isfinite(transaction.amount)
                ? convertCurrency(transaction.amount, transaction.currency, baseCurrency, usdBrlRate, &ok)
                : 0.0;
        if (!ok || !std::isfinite(totals.cash + amount) || !std::isfinite(totals.dividends + amount)) {
            totals.complete = false;
            continue;
        }
        totals.cash += amount;
        if (transaction.type == QLatin1String("dividend"))
            totals.dividends += amount;
    }
    if (!std::isfinite(totals.pnl()))
        totals.complete = false;
    return result;
}

QString portfolioSummaryText(const QString &baseCurrency, const PortfolioTotals &totals, bool portuguese)
{
    const QString form = portuguese ? QStringLiteral("%1 Valor %2 | Resultado %3 | Caixa %4 | Div %5%6")
                                    : QStringLiteral("%1 Market %2 | P&L %3 | Cash %4 | Div %5%6");
    const QString partial = totals.complete ? QString()
                            : portuguese    ? QString::fromUtf8(" | câmbio parcial")
                                            : QStringLiteral(" | partial FX");
    return form.arg(baseCurrency, totalText(totals.market), totalText(totals.pnl()), totalText(totals.cash),
                    totalText(totals.dividends), partial);
}

QString unpricedPositionsText(int count, bool portuguese)
{
    if (count <= 0)
        return QString();
    if (portuguese)
        return count == 1 ? QString::fromUtf8("1 posição fora: sem preço")
                          : QString::fromUtf8("%1 posições fora: sem preço").arg(count);
    return count == 1 ? QStringLiteral("1 position left out: no price")
                      : QStringLiteral("%1 positions left out: no price").arg(count);
}

QString unpricedPositionReason(bool portuguese)
{
    return portuguese ? QString::fromUtf8("Sem preço ainda: fora dos totais")
                      : QStringLiteral("No price yet: left out of the totals");
}

QString portfolioSummaryStyle(const PortfolioTotals &totals, bool light)
{
    const QColor colour(QLatin1String(totals.pnl() >= 0.0 ? riseColor : fallColor));
    return QStringLiteral("color:%1;font-weight:700;").arg(colourForTheme(colour, light).name());
}

TransactionRow transactionRow(const PortfolioTransaction &transaction, bool portuguese)
{
    TransactionRow row;
    row.time = transaction.timestamp;
    if (transaction.type == QLatin1String("dividend"))
        row.typeText = portuguese ? QStringLiteral("Dividendo") : QStringLiteral("Dividend");
    else
        row.typeText = portuguese ? QStringLiteral("Fluxo de caixa") : QStringLiteral("Cash flow");
    row.symbol = transaction.symbol;
    row.amount = transaction.amount;
    if (std::isfinite(transaction.amount)) {
        row.amountText = portfolioNumber(transaction.amount, 2);
        row.amountColor = QLatin1String(transaction.amount >= 0.0 ? riseColor : fallColor);
    } else {
        row.amountText = QStringLiteral("--");
    }
    row.currency = transaction.currency;
    row.note = transaction.note;
    return row;
}

int indexOfTransactionRow(const QList<PortfolioTransaction> &transactions, const TransactionRow &shown,
                          bool portuguese)
{
    for (int index = 0; index < transactions.size(); ++index) {
        const TransactionRow row = transactionRow(transactions.at(index), portuguese);
        if (row.time == shown.time && row.typeText == shown.typeText && row.symbol == shown.symbol &&
            row.amountText == shown.amountText && row.currency == shown.currency && row.note == shown.note)
            return index;
    }
    return -1;
}
