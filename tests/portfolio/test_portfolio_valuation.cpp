/*
 * Checks the portfolio valuation helpers. It covers BRL/USD conversion, telling a symbol's quote
 * currency, the seven cells of each position row, totals in a base currency with their English and
 * Portuguese summaries, counts of unpriced positions, number formatting, transaction rows, and
 * finding a stored transaction from a shown row. Most checks are data-driven: each `_data` slot
 * declares columns and rows, and QtTest runs the slot of the same name once per row, reading the
 * columns with QFETCH. The helpers in the anonymous namespace feed a fixed price table into
 * valuePortfolio and flatten a row's cells into string lists, so one QCOMPARE checks a whole row.
 */
#include "portfolio/portfolio_valuation.h"
#include "tests/support/test_main.h"

#include <QHash>

#include <limits>

namespace {
using Prices = QHash<QString, double>;

// Runs valuePortfolio with a price lookup built from a hash. A symbol missing from the hash gets
// 0.0, and the rows below treat that as "no price yet". The lambda captures the hash by value, so
// the lookup stays valid even if valuePortfolio keeps it beyond this call.
PortfolioValuation value(const QList<PortfolioPosition> &positions,
                         const QList<PortfolioTransaction> &transactions, const QString &base, double rate,
                         const Prices &prices)
{
    return valuePortfolio(positions, transactions, base, rate,
                          [prices](const QString &symbol) { return prices.value(symbol, 0.0); });
}

// Collects each cell's text in column order, so a whole row compares against one QStringList and a
// mismatch names the first differing column.
QStringList texts(const PositionValuation &row)
{
    QStringList out;
    for (const PortfolioCell &cell : row.cells)
        out << cell.text;
    return out;
}

// Collects each cell's colour in column order. An empty string means the cell has no colour, which
// is what the uncoloured rows expect.
QStringList colors(const PositionValuation &row)
{
    QStringList out;
    for (const PortfolioCell &cell : row.cells)
        out << cell.color;
    return out;
}

// Builds a transaction at a fixed time with an empty symbol and note. The field order is time,
// type, symbol, amount, currency, note, as in transactionRow's output below. The type defaults to
// "cash"; callers pass "dividend" or an unlisted word to exercise how types are totalled.
PortfolioTransaction cash(double amount, const QString &currency,
                          const QString &type = QStringLiteral("cash"))
{
    return {QStringLiteral("2024-05-02T10:00:00"), type, QString(), amount, currency, QString()};
}

// Profit and loss colours expected on cells and transaction amounts. The same hex values appear
// inside greenStyle and redStyle, so the constants and those styles must change together.
const QString green = QStringLiteral("#20c878");
const QString red = QStringLiteral("#f45d5d");
} // namespace

// Registers the structs with QMetaType so QTest::addColumn and QFETCH can carry them. Without
// these declarations the column templates do not compile.
Q_DECLARE_METATYPE(PortfolioPosition)
Q_DECLARE_METATYPE(PortfolioTransaction)

class TestPortfolioValuation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rate is reais per dollar. USD to BRL multiplies (10 × 5 = 50), and BRL to USD divides
    // (50 / 5 = 10). The same code on both sides returns the amount untouched, even with no rate
    // and even for an unlisted code such as EUR. Every other pair, a rate that is zero, negative,
    // infinite or NaN, and a result that overflows (1e308 × 5 is infinite) gives 0 with the flag
    // false. A zero amount is still refused without a rate.
    void convertsBetweenRealAndDollar_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("expected");
        QTest::addColumn<bool>("ok");
        QTest::newRow("same currency, no rate") << 12.5 << "BRL"
                                                << "BRL" << 0.0 << 12.5 << true;
        QTest::newRow("same unknown text") << 3.0 << "EUR"
                                           << "EUR" << 0.0 << 3.0 << true;
        QTest::newRow("USD to BRL") << 10.0 << "USD"
                                    << "BRL" << 5.0 << 50.0 << true;
        QTest::newRow("BRL to USD") << 50.0 << "BRL"
                                    << "USD" << 5.0 << 10.0 << true;
        QTest::newRow("no rate yet") << 10.0 << "USD"
                                     << "BRL" << 0.0 << 0.0 << false;
        QTest::newRow("negative rate") << 10.0 << "USD"
                                       << "BRL" << -5.0 << 0.0 << false;
        QTest::newRow("infinite rate") << 10.0 << "BRL"
                                       << "USD" << qInf() << 0.0 << false;
        QTest::newRow("NaN rate") << 10.0 << "BRL"
                                  << "USD" << qQNaN() << 0.0 << false;
        QTest::newRow("unknown currency") << 10.0 << "EUR"
                                          << "BRL" << 5.0 << 0.0 << false;
        QTest::newRow("empty currency") << 10.0 << ""
                                        << "BRL" << 5.0 << 0.0 << false;
        QTest::newRow("zero still needs a rate") << 0.0 << "USD"
                                                 << "BRL" << 0.0 << 0.0 << false;
        QTest::newRow("overflow") << 1e308 << "USD"
                                  << "BRL" << 5.0 << 0.0 << false;
    }

    void convertsBetweenRealAndDollar()
    {
        QFETCH(double, amount);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(double, rate);
        QFETCH(double, expected);
        QFETCH(bool, ok);
        // Starts the flag at the opposite of the expected value, so a conversion that never writes
        // the flag fails the next compare.
        bool converted = !ok;
        QCOMPARE(convertCurrency(amount, from, to, rate, &converted), expected);
        QCOMPARE(converted, ok);
        QCOMPARE(convertCurrency(amount, from, to, rate), expected); // the flag is optional
    }

    // A position is valued in the currency its price is quoted in; only reais and dollars convert.
    void tradingCurrencyIsTheQuoteCurrency_data()
    {
        // A ".SA" suffix means BRL. Plain tickers, indices and share classes mean USD, even when
        // their last letters look like a quote currency: XBRL stays USD while OPBRL is BRL, so the
        // suffix alone does not decide. An "=X" pair with a three-letter code is quoted in that
        // code, and a six-letter code in its last three letters. Coin pairs ending in the listed
        // dollar stablecoins map to USD, while BRL, EUR and BTC quotes stay as they are.
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("currency");
        QTest::newRow("B3") << "PETR4.SA"
                            << "BRL";
        QTest::newRow("US") << "AAPL"
                            << "USD";
        QTest::newRow("US index") << "^GSPC"
                                  << "USD";
        QTest::newRow("US share class") << "BRK-B"
                                        << "USD";
        QTest::newRow("five-letter US ticker") << "GOOGL"
                                               << "USD";
        QTest::newRow("US ticker ending in a coin's letters") << "OPEN"
                                                              << "USD";
        QTest::newRow("US ticker ending in a currency code") << "XBRL"
                                                             << "USD";
        QTest::newRow("USD/BRL") << "BRL=X"
                                 << "BRL";
        QTest::newRow("USD/BRL written in full") << "USDBRL=X"
                                                 << "BRL";
        QTest::newRow("EUR/BRL") << "EURBRL=X"
                                 << "BRL";
        QTest::newRow("EUR/USD") << "EURUSD=X"
                                 << "USD";
        QTest::newRow("USD/JPY") << "JPY=X"
                                 << "JPY";
        QTest::newRow("EUR/JPY") << "EURJPY=X"
                                 << "JPY";
        // The four-letter forex code yields an empty currency. The totals rows show that such a
        // position stays out of the sums and marks them partial.
        QTest::newRow("unreadable forex code") << "ABCD=X"
                                               << "";
        QTest::newRow("coin in tether") << "BTCUSDT"
                                        << "USD";
        QTest::newRow("coin in USDC") << "ETHUSDC"
                                      << "USD";
        QTest::newRow("coin in FDUSD") << "BTCFDUSD"
                                       << "USD";
        QTest::newRow("coin in TUSD") << "BTCTUSD"
                                      << "USD";
        QTest::newRow("coin in BUSD") << "BTCBUSD"
                                      << "USD";
        QTest::newRow("coin in USDP") << "BTCUSDP"
                                      << "USD";
        QTest::newRow("coin in DAI") << "BTCDAI"
                                     << "USD";
        QTest::newRow("coin in dollars") << "BTCUSD"
                                         << "USD";
        QTest::newRow("coin in reais") << "BTCBRL"
                                       << "BRL";
        QTest::newRow("two-letter coin in reais") << "OPBRL"
                                                  << "BRL";
        QTest::newRow("coin in euros") << "BTCEUR"
                                       << "EUR";
        QTest::newRow("coin in bitcoin") << "ETHBTC"
                                         << "BTC";
    }

    void tradingCurrencyIsTheQuoteCurrency()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, currency);
        QCOMPARE(tradingCurrency(symbol), currency);
    }

    // The seven cells are symbol, quantity (8 decimals), average cost, last price, market value,
    // P&L and P&L percent. For PETR4.SA, 100 shares at 20 with last 25: market is 100 × 25 = 2500,
    // P&L is (25 − 20) × 100 = 500, and the percentage is 500 / 2000 = 25%. Only the last two
    // cells are coloured: green at zero or above, red below. A missing or NaN price turns every
    // computed cell into "--" with no colour.
    void valuesEachPosition_data()
    {
        QTest::addColumn<PortfolioPosition>("position");
        QTest::addColumn<double>("last");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QStringList>("cellColors");

        // Seven empty colours, one per cell, for rows whose computed figures are blank.
        const QStringList uncoloured{"", "", "", "", "", "", ""};
        QTest::newRow("B3 long in profit")
            << PortfolioPosition{"PETR4.SA", 100, 20} << 25.0
            << QStringList{"PETR4.SA", "100.00000000", "20.0000", "25.0000", "2500.00", "500.00", "25.00%"}
            << QStringList{"", "", "", "", "", green, green};
        // For a short position the percentage divides by the absolute cost. 10 × 50 = 500 of cost
        // and (40 − 50) × −10 = 100 of P&L give 20%.
        QTest::newRow("short position gains as the price falls")
            << PortfolioPosition{"AAPL", -10, 50} << 40.0
            << QStringList{"AAPL", "-10.00000000", "50.0000", "40.0000", "-400.00", "100.00", "20.00%"}
            << QStringList{"", "", "", "", "", green, green};
        QTest::newRow("loss is red") << PortfolioPosition{"NVDA", 2, 100} << 90.0
                                     << QStringList{"NVDA",   "2.00000000", "100.0000", "90.0000",
                                                    "180.00", "-20.00",     "-10.00%"}
                                     << QStringList{"", "", "", "", "", red, red};
        QTest::newRow("last from 1000 up has 2 decimals")
            << PortfolioPosition{"BTCUSDT", 1, 1234.5} << 1234.5
            << QStringList{"BTCUSDT", "1.00000000", "1234.5000", "1234.50", "1234.50", "0.00", "0.00%"}
            << QStringList{"", "", "", "", "", green, green};
        QTest::newRow("last below 1000 has 4 decimals")
            << PortfolioPosition{"VALE3.SA", 1, 12.5} << 12.5
            << QStringList{"VALE3.SA", "1.00000000", "12.5000", "12.5000", "12.50", "0.00", "0.00%"}
            << QStringList{"", "", "", "", "", green, green};
        // Prices below a cent show 8 decimals in both the cost and last cells, so 0.0000123 keeps
        // its significant digits as "0.00001230". The market value is 1e8 × 0.0000123 = 1230.
        QTest::newRow("prices below a cent keep four digits")
            << PortfolioPosition{"SHIBUSDT", 100000000, 0.00001} << 0.0000123
            << QStringList{"SHIBUSDT", "100000000.00000000", "0.00001000", "0.00001230", "1230.00", "230.00",
                           "23.00%"}
            << QStringList{"", "", "", "", "", green, green};
        QTest::newRow("USD/BRL shows its figures in reais")
            << PortfolioPosition{"BRL=X", 1000, 1} << 1.1131
            << QStringList{"BRL=X", "1000.00000000", "1.0000", "1.1131", "1113.10", "113.10", "11.31%"}
            << QStringList{"", "", "", "", "", green, green};
        // JPY=X is quoted in yen, which neither converts to nor from BRL, so the row shows raw
        // figures: 1000 × 140 = 140000, a P&L of −10000, and −10000 / 150000 = −6.67%.
        QTest::newRow("a pair that does not convert shows its own figures")
            << PortfolioPosition{"JPY=X", 1000, 150} << 140.0
            << QStringList{"JPY=X",     "1000.00000000", "150.0000", "140.0000",
                           "140000.00", "-10000.00",     "-6.67%"}
            << QStringList{"", "", "", "", "", red, red};
        QTest::newRow("no price yet")
            << PortfolioPosition{"AAPL", 5, 10} << 0.0
            << QStringList{"AAPL", "5.00000000", "10.0000", "--", "--", "--", "--"} << uncoloured;
        QTest::newRow("price that is no number")
            << PortfolioPosition{"AAPL", 5, 10} << qQNaN()
            << QStringList{"AAPL", "5.00000000", "10.0000", "--", "--", "--", "--"} << uncoloured;
        // With zero cost there is nothing to divide by, so the percentage shows 0.00% instead of
        // an infinity. The P&L equals the whole market value of 5 × 10 = 50.
        QTest::newRow("zero cost: no percentage to divide")
            << PortfolioPosition{"AAPL", 5, 0} << 10.0
            << QStringList{"AAPL", "5.00000000", "0.0000", "10.0000", "50.00", "50.00", "0.00%"}
            << QStringList{"", "", "", "", "", green, green};
        // 1e300 × 1e10 overflows, so the market value, P&L and percentage show "--" uncoloured.
        // The stored quantity and cost still print in full, and the last price shows with 2
        // decimals because it is above 1000.
        QTest::newRow("absurd stored values show no number")
            << PortfolioPosition{"AAPL", 1e300, 1e300} << 1e10 << QStringList{"AAPL",
                                                                              QString::number(1e300, 'f', 8),
                                                                              QString::number(1e300, 'f', 4),
                                                                              "10000000000.00",
                                                                              "--",
                                                                              "--",
                                                                              "--"}
            << QStringList{"", "", "", "", "", "", ""};
    }

    void valuesEachPosition()
    {
        QFETCH(PortfolioPosition, position);
        QFETCH(double, last);
        QFETCH(QStringList, cells);
        QFETCH(QStringList, cellColors);
        // Values a single position with a BRL base and a rate of 5. The AAPL row still expects
        // −400, not −2000, which pins that row cells stay in the quote currency and the rate never
        // touches them.
        const PortfolioValuation valuation = value({position}, {}, "BRL", 5.0, {{position.symbol, last}});
        QCOMPARE(valuation.positions.size(), 1);
        QCOMPARE(texts(valuation.positions.at(0)), cells);
        QCOMPARE(colors(valuation.positions.at(0)), cellColors);
    }

    // Each numeric column carries its raw number as a sort key, so the table sorts by value
    // instead of by text. The percentage is stored as 20, not 0.20.
    void cellsSortByTheirNumbers()
    {
        const PortfolioValuation priced = value({{"AAPL", -10, 50}}, {}, "USD", 0.0, {{"AAPL", 40.0}});
        const QList<PortfolioCell> &cells = priced.positions.at(0).cells;
        // The symbol column has no numeric key and so sorts by its text.
        QVERIFY(!cells.at(0).sortValue);
        const QList<double> expected{-10, 50, 40, -400, 100, 20};
        // value_or(-1e9) turns a missing key into a failed compare instead of an exception from an
        // empty optional.
        for (int column = 1; column < 7; ++column)
            QCOMPARE(cells.at(column).sortValue.value_or(-1e9), expected.at(column - 1));
        // Unpriced rows sort as zero, so that they gather together.
        const PortfolioValuation unpriced = value({{"AAPL", 1, 1}}, {}, "USD", 0.0, {});
        // Column 5 is the P&L. value_or(-1) tells an absent key apart from the expected zero.
        QCOMPARE(unpriced.positions.at(0).cells.at(5).sortValue.value_or(-1), 0.0);
    }

    // The summary reads base, Market, P&L, Cash and Div, with " | partial FX" appended when a
    // converted value was dropped. A P&L of zero or more gets the green style, and a negative one
    // gets the red style. An unpriced position changes no total and does not mark the summary
    // partial, whereas an overflowing or unconvertible one does.
    void addsTheTotalsUpInTheBaseCurrency_data()
    {
        QTest::addColumn<QList<PortfolioPosition>>("positions");
        QTest::addColumn<QList<PortfolioTransaction>>("transactions");
        QTest::addColumn<QString>("base");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("portuguese");
        QTest::addColumn<QString>("style");

        // The inline styles reuse the same hex colours as green and red above.
        const QString greenStyle = "color:#20c878;font-weight:700;";
        const QString redStyle = "color:#f45d5d;font-weight:700;";
        // With the price table in the test slot, b3 is worth 100 × 25 = 2500 (P&L 500) and us is
        // worth 10 × 110 = 1100 USD (P&L 100).
        const QList<PortfolioPosition> b3{{"PETR4.SA", 100, 20}};
        const QList<PortfolioPosition> us{{"AAPL", 10, 100}};
        QTest::newRow("B3 long in BRL")
            << b3 << QList<PortfolioTransaction>() << "BRL" << 0.0
            << "BRL Market 2500.00 | P&L 500.00 | Cash 0.00 | Div 0.00"
            << "BRL Valor 2500.00 | Resultado 500.00 | Caixa 0.00 | Div 0.00" << greenStyle;
        // Multiplied by 5, the 1100 USD market and 100 USD P&L become 5500 and 500 in reais.
        QTest::newRow("US symbol in BRL at 5.0")
            << us << QList<PortfolioTransaction>() << "BRL" << 5.0
            << "BRL Market 5500.00 | P&L 500.00 | Cash 0.00 | Div 0.00"
            << "BRL Valor 5500.00 | Resultado 500.00 | Caixa 0.00 | Div 0.00" << greenStyle;
        // Without a rate the dollar position cannot convert, so it adds nothing and the summary is
        // marked partial.
        QTest::newRow("US symbol in BRL without a rate")
            << us << QList<PortfolioTransaction>() << "BRL" << 0.0
            << "BRL Market 0.00 | P&L 0.00 | Cash 0.00 | Div 0.00 | partial FX"
            << QString::fromUtf8("BRL Valor 0.00 | Resultado 0.00 | Caixa 0.00 | Div 0.00 | câmbio parcial")
            << greenStyle;
        // The BRL figures divide by 5: 2500 → 500, 500 → 100, and 100 of cash → 20.
        QTest::newRow("BRL portfolio switched to USD divides")
            << b3 << QList<PortfolioTransaction>{cash(100, "BRL")} << "USD" << 5.0
            << "USD Market 500.00 | P&L 100.00 | Cash 20.00 | Div 0.00"
            << "USD Valor 500.00 | Resultado 100.00 | Caixa 20.00 | Div 0.00" << greenStyle;
        // Cash sums every transaction (10 − 50 = −40), while Div sums only those of type dividend.
        QTest::newRow("dividend and withdrawal")
            << QList<PortfolioPosition>()
            << QList<PortfolioTransaction>{cash(10, "BRL", "dividend"), cash(-50, "BRL")} << "BRL" << 0.0
            << "BRL Market 0.00 | P&L 0.00 | Cash -40.00 | Div 10.00"
            << "BRL Valor 0.00 | Resultado 0.00 | Caixa -40.00 | Div 10.00" << greenStyle;
        QTest::newRow("unknown type counts only in cash")
            << QList<PortfolioPosition>() << QList<PortfolioTransaction>{cash(7, "BRL", "bonus")} << "BRL"
            << 0.0 << "BRL Market 0.00 | P&L 0.00 | Cash 7.00 | Div 0.00"
            << "BRL Valor 0.00 | Resultado 0.00 | Caixa 7.00 | Div 0.00" << greenStyle;
        // The unconvertible dividend drops out of both Cash and Div, leaving only the 3 reais of
        // cash, and sets the partial mark.
        QTest::newRow("a USD dividend without a rate drops out")
            << QList<PortfolioPosition>()
            << QList<PortfolioTransaction>{cash(10, "USD", "dividend"), cash(3, "BRL")} << "BRL" << 0.0
            << "BRL Market 0.00 | P&L 0.00 | Cash 3.00 | Div 0.00 | partial FX"
            << QString::fromUtf8("BRL Valor 0.00 | Resultado 0.00 | Caixa 3.00 | Div 0.00 | câmbio parcial")
            << greenStyle;
        // A quote not yet arrived is no loss: the position enters neither cost nor market value.
        QTest::newRow("an unpriced position enters no total")
            << QList<PortfolioPosition>{{"ITUB4.SA", 10, 60}} << QList<PortfolioTransaction>() << "BRL" << 0.0
            << "BRL Market 0.00 | P&L 0.00 | Cash 0.00 | Div 0.00"
            << "BRL Valor 0.00 | Resultado 0.00 | Caixa 0.00 | Div 0.00" << greenStyle;
        QTest::newRow("quote services down at start")
            << QList<PortfolioPosition>{{"ITUB4.SA", 10, 60}, {"BBAS3.SA", 50, 60}, {"MSFT", 3, 100}}
            << QList<PortfolioTransaction>() << "BRL" << 0.0
            << "BRL Market 0.00 | P&L 0.00 | Cash 0.00 | Div 0.00"
            << "BRL Valor 0.00 | Resultado 0.00 | Caixa 0.00 | Div 0.00" << greenStyle;
        QTest::newRow("the P&L is that of the priced positions")
            << QList<PortfolioPosition>{{"PETR4.SA", 100, 20}, {"ITUB4.SA", 10, 60}}
            << QList<PortfolioTransaction>() << "BRL" << 0.0
            << "BRL Market 2500.00 | P&L 500.00 | Cash 0.00 | Div 0.00"
            << "BRL Valor 2500.00 | Resultado 500.00 | Caixa 0.00 | Div 0.00" << greenStyle;
        QTest::newRow("an unpriced dollar position needs no rate")
            << QList<PortfolioPosition>{{"PETR4.SA", 100, 20}, {"MSFT", 2, 400}}
            << QList<PortfolioTransaction>() << "BRL" << 0.0
            << "BRL Market 2500.00 | P&L 500.00 | Cash 0.00 | Div 0.00"
            << "BRL Valor 2500.00 | Resultado 500.00 | Caixa 0.00 | Div 0.00" << greenStyle;
        // USD/BRL is quoted in reais: its market value is in reais already, not to be multiplied again.
        QTest::newRow("USD/BRL held in a BRL portfolio")
            << QList<PortfolioPosition>{{"BRL=X", 1000, 1}} << QList<PortfolioTransaction>() << "BRL"
            << 1.1131 << "BRL Market 1113.10 | P&L 113.10 | Cash 0.00 | Div 0.00"
            << "BRL Valor 1113.10 | Resultado 113.10 | Caixa 0.00 | Div 0.00" << greenStyle;
        // The position is worth 1000 × 1.1131 = 1113.10 reais, which divide by 5 to 222.62
        // dollars; the 113.10 P&L becomes 22.62.
        QTest::newRow("USD/BRL held in a USD portfolio")
            << QList<PortfolioPosition>{{"BRL=X", 1000, 1}} << QList<PortfolioTransaction>() << "USD" << 5.0
            << "USD Market 222.62 | P&L 22.62 | Cash 0.00 | Div 0.00"
            << "USD Valor 222.62 | Resultado 22.62 | Caixa 0.00 | Div 0.00" << greenStyle;
        // 100 × 6.2 = 620 plus 0.01 × 500000 = 5000 makes 5620. The P&L is 100 × 0.2 = 20 plus
        // zero from the coin, bought at its current price.
        QTest::newRow("EUR/BRL and a coin in reais need no rate")
            << QList<PortfolioPosition>{{"EURBRL=X", 100, 6}, {"BTCBRL", 0.01, 500000}}
            << QList<PortfolioTransaction>() << "BRL" << 0.0
            << "BRL Market 5620.00 | P&L 20.00 | Cash 0.00 | Div 0.00"
            << "BRL Valor 5620.00 | Resultado 20.00 | Caixa 0.00 | Div 0.00" << greenStyle;
        // 100 × 1.1 = 110 plus 0.01 × 120000 = 1200 makes 1310 USD, which is 6550 at a rate of 5.
        // The P&L is 10 + 200 = 210 USD, or 1050.
        QTest::newRow("EUR/USD and a coin in FDUSD convert from dollars")
            << QList<PortfolioPosition>{{"EURUSD=X", 100, 1}, {"BTCFDUSD", 0.01, 100000}}
            << QList<PortfolioTransaction>() << "BRL" << 5.0
            << "BRL Market 6550.00 | P&L 1050.00 | Cash 0.00 | Div 0.00"
            << "BRL Valor 6550.00 | Resultado 1050.00 | Caixa 0.00 | Div 0.00" << greenStyle;
        // Yen and euro quotes cannot convert to BRL, so only PETR4.SA counts and the summary is
        // partial.
        QTest::newRow("pairs quoted in another currency stay out")
            << QList<PortfolioPosition>{{"PETR4.SA", 100, 20},
                                        {"JPY=X", 1000, 140},
                                        {"EURJPY=X", 10, 160},
                                        {"BTCEUR", 1, 50000}}
            << QList<PortfolioTransaction>() << "BRL" << 5.0
            << "BRL Market 2500.00 | P&L 500.00 | Cash 0.00 | Div 0.00 | partial FX"
            << QString::fromUtf8(
                   "BRL Valor 2500.00 | Resultado 500.00 | Caixa 0.00 | Div 0.00 | câmbio parcial")
            << greenStyle;
        QTest::newRow("a pair in another currency in a USD portfolio stays out")
            << QList<PortfolioPosition>{{"BTCEUR", 1, 70000}} << QList<PortfolioTransaction>() << "USD" << 5.0
            << "USD Market 0.00 | P&L 0.00 | Cash 0.00 | Div 0.00 | partial FX"
            << QString::fromUtf8("USD Valor 0.00 | Resultado 0.00 | Caixa 0.00 | Div 0.00 | câmbio parcial")
            << greenStyle;
        QTest::newRow("an unreadable forex code stays out")
            << QList<PortfolioPosition>{{"ABCD=X", 1, 1}} << QList<PortfolioTransaction>() << "BRL" << 5.0
            << "BRL Market 0.00 | P&L 0.00 | Cash 0.00 | Div 0.00 | partial FX"
            << QString::fromUtf8("BRL Valor 0.00 | Resultado 0.00 | Caixa 0.00 | Div 0.00 | câmbio parcial")
            << greenStyle;
        // VALE3.SA is worth 10 × 12 = 120 with a P&L of (12 − 60) × 10 = −480, so the style is
        // red. ITUB4.SA has no price and adds nothing.
        QTest::newRow("a priced loss is red")
            << QList<PortfolioPosition>{{"VALE3.SA", 10, 60}, {"ITUB4.SA", 10, 60}}
            << QList<PortfolioTransaction>() << "BRL" << 0.0
            << "BRL Market 120.00 | P&L -480.00 | Cash 0.00 | Div 0.00"
            << "BRL Valor 120.00 | Resultado -480.00 | Caixa 0.00 | Div 0.00" << redStyle;
        // NVDA's value overflows and is dropped with the partial mark. VALE3.SA alone gives 12 of
        // market and 2 of P&L.
        QTest::newRow("an absurd position enters no total")
            << QList<PortfolioPosition>{{"NVDA", 1e300, 1e300}, {"VALE3.SA", 1, 10}}
            << QList<PortfolioTransaction>() << "BRL" << 5.0
            << "BRL Market 12.00 | P&L 2.00 | Cash 0.00 | Div 0.00 | partial FX"
            << QString::fromUtf8("BRL Valor 12.00 | Resultado 2.00 | Caixa 0.00 | Div 0.00 | câmbio parcial")
            << greenStyle;
        // The infinite cash amount is dropped and marks the summary partial, so Cash holds only
        // the 5.
        QTest::newRow("an infinite amount enters no total")
            << QList<PortfolioPosition>() << QList<PortfolioTransaction>{cash(qInf(), "BRL"), cash(5, "BRL")}
            << "BRL" << 0.0 << "BRL Market 0.00 | P&L 0.00 | Cash 5.00 | Div 0.00 | partial FX"
            << QString::fromUtf8("BRL Valor 0.00 | Resultado 0.00 | Caixa 5.00 | Div 0.00 | câmbio parcial")
            << greenStyle;
    }

    void addsTheTotalsUpInTheBaseCurrency()
    {
        QFETCH(QList<PortfolioPosition>, positions);
        QFETCH(QList<PortfolioTransaction>, transactions);
        QFETCH(QString, base);
        QFETCH(double, rate);
        QFETCH(QString, english);
        QFETCH(QString, portuguese);
        QFETCH(QString, style);
        // ITUB4.SA, BBAS3.SA and MSFT are absent on purpose, so the lookup returns 0.0 and they
        // count as unpriced. NVDA at 1e10 makes the 1e300 positions overflow.
        const Prices prices{{"PETR4.SA", 25.0},   {"AAPL", 110.0},     {"VALE3.SA", 12.0},
                            {"NVDA", 1e10},       {"BRL=X", 1.1131},   {"EURBRL=X", 6.2},
                            {"BTCBRL", 500000.0}, {"EURUSD=X", 1.1},   {"BTCFDUSD", 120000.0},
                            {"JPY=X", 150.0},     {"EURJPY=X", 170.0}, {"BTCEUR", 60000.0},
                            {"ABCD=X", 2.0}};
        const PortfolioValuation valuation = value(positions, transactions, base, rate, prices);
        // The same totals are rendered in both languages, so the two strings must agree on every
        // figure.
        QCOMPARE(portfolioSummaryText(base, valuation.totals, false), english);
        QCOMPARE(portfolioSummaryText(base, valuation.totals, true), portuguese);
        QCOMPARE(portfolioSummaryStyle(valuation.totals), style);
    }

    // Counts positions with no usable price. A zero count gives an empty text, and one or more
    // gives a singular or plural message.
    void countsThePositionsLeftOut_data()
    {
        QTest::addColumn<QList<PortfolioPosition>>("positions");
        QTest::addColumn<int>("unpriced");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("portuguese");
        QTest::newRow("every position priced")
            << QList<PortfolioPosition>{{"PETR4.SA", 100, 20}, {"AAPL", 1, 1}} << 0 << QString() << QString();
        QTest::newRow("no positions") << QList<PortfolioPosition>() << 0 << QString() << QString();
        QTest::newRow("one without a price")
            << QList<PortfolioPosition>{{"PETR4.SA", 100, 20}, {"ITUB4.SA", 10, 60}} << 1
            << "1 position left out: no price" << QString::fromUtf8("1 posição fora: sem preço");
        // A price that is no number is no price; a position whose value overflows has one and is left
        // out of the totals for that, which the summary marks as partial.
        QTest::newRow("no number, none at all, an absurd value")
            << QList<PortfolioPosition>{{"BBAS3.SA", 1, 1}, {"ITUB4.SA", 10, 60}, {"NVDA", 1e300, 1e300}} << 2
            << "2 positions left out: no price" << QString::fromUtf8("2 posições fora: sem preço");
        // JPY=X has a price, so it is not counted even though it stays out of the BRL totals.
        QTest::newRow("a pair in another currency has a price")
            << QList<PortfolioPosition>{{"JPY=X", 1000, 140}} << 0 << QString() << QString();
    }

    void countsThePositionsLeftOut()
    {
        QFETCH(QList<PortfolioPosition>, positions);
        QFETCH(int, unpriced);
        QFETCH(QString, english);
        QFETCH(QString, portuguese);
        // BBAS3.SA's NaN price counts as no price, and ITUB4.SA has none at all. NVDA is priced
        // but overflows, so the mixed row counts 2, not 3.
        const Prices prices{
            {"PETR4.SA", 25.0}, {"AAPL", 2.0}, {"BBAS3.SA", qQNaN()}, {"NVDA", 1e10}, {"JPY=X", 150.0}};
        const PortfolioValuation valuation = value(positions, {}, "BRL", 5.0, prices);
        QCOMPARE(valuation.totals.unpriced, unpriced);
        QCOMPARE(unpricedPositionsText(valuation.totals.unpriced, false), english);
        QCOMPARE(unpricedPositionsText(valuation.totals.unpriced, true), portuguese);
    }

    // Numbers use fixed decimals and no thousands grouping. A value that rounds to zero loses its
    // minus sign, so −0.001 becomes "0.00" and −0.0 becomes "0.0000".
    void numbersHaveNoSignOnZero_data()
    {
        QTest::addColumn<double>("number");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << 1234.5 << 2 << "1234.50";
        QTest::newRow("no grouping") << 1234567.891 << 2 << "1234567.89";
        QTest::newRow("negative") << -0.5 << 2 << "-0.50";
        QTest::newRow("rounds to zero from below") << -0.001 << 2 << "0.00";
        QTest::newRow("negative zero") << -0.0 << 4 << "0.0000";
    }

    void numbersHaveNoSignOnZero()
    {
        QFETCH(double, number);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(portfolioNumber(number, decimals), text);
    }

    // The type shows in the chosen language ("cash" as Cash flow or Fluxo de caixa, "dividend" as
    // Dividend or Dividendo), and any other type shows as a cash flow. Amounts take 2 decimals,
    // red when negative and green at zero or above. The note, markup included, comes back exactly
    // as stored.
    void transactionRowsAreShownInTheLanguage_data()
    {
        QTest::addColumn<PortfolioTransaction>("transaction");
        QTest::addColumn<bool>("portuguese");
        QTest::addColumn<QStringList>("row");
        QTest::newRow("withdrawal")
            << PortfolioTransaction{"2024-01-02T09:30:00", "cash", "", -250, "BRL", ""} << false
            << QStringList{"2024-01-02T09:30:00", "Cash flow", "", "-250.00", red, "BRL", ""};
        QTest::newRow("dividend in Portuguese")
            << PortfolioTransaction{"2024-01-03T09:30:00", "dividend", "PETR4.SA", 10, "USD", "<b>jcp</b>"}
            << true << QStringList{"2024-01-03T09:30:00", "Dividendo", "PETR4.SA", "10.00", green, "USD",
                                   "<b>jcp</b>"};
        QTest::newRow("unknown type is a cash flow")
            << PortfolioTransaction{"t", "bonus", "", 0, "EUR", "x"} << true
            << QStringList{"t", "Fluxo de caixa", "", "0.00", green, "EUR", "x"};
    }

    void transactionRowsAreShownInTheLanguage()
    {
        QFETCH(PortfolioTransaction, transaction);
        QFETCH(bool, portuguese);
        QFETCH(QStringList, row);
        const TransactionRow shown = transactionRow(transaction, portuguese);
        // Lists the row's fields in display order so one compare checks them all.
        QCOMPARE((QStringList{shown.time, shown.typeText, shown.symbol, shown.amountText, shown.amountColor,
                              shown.currency, shown.note}),
                 row);
    }

    // A shown row matches a stored transaction when time, translated type, symbol, formatted
    // amount, currency and note all agree. The result is the index of the first match, or −1 when
    // none agrees. Stored entry 5 looks the same as entry 0 once formatted, so the "first" row
    // expecting 0 proves that the earliest match wins.
    void aRowFindsTheFirstTransactionShownAlike_data()
    {
        QTest::addColumn<QStringList>("shown"); // time, type, symbol, amount, currency, note
        QTest::addColumn<bool>("portuguese");
        QTest::addColumn<int>("expected");
        const QString t = QStringLiteral("2024-01-02T09:30:00");
        // The amount is compared as shown: 10.004 shows as 10.00.
        QTest::newRow("first") << QStringList{t, "Cash flow", "", "10.00", "BRL", "n"} << false << 0;
        QTest::newRow("same but the currency")
            << QStringList{t, "Cash flow", "", "10.00", "USD", "n"} << false << 1;
        QTest::newRow("same but the type")
            << QStringList{t, "Dividend", "", "10.00", "BRL", "n"} << false << 2;
        QTest::newRow("same but the note")
            << QStringList{t, "Cash flow", "", "10.00", "BRL", "m"} << false << 3;
        QTest::newRow("same but the symbol")
            << QStringList{t, "Dividend", "AAPL", "10.00", "BRL", "n"} << false << 4;
        QTest::newRow("type in Portuguese")
            << QStringList{t, "Dividendo", "", "10.00", "BRL", "n"} << true << 2;
        // An English type text with Portuguese selected matches nothing, because types are
        // compared in the chosen language only.
        QTest::newRow("type in the other language")
            << QStringList{t, "Dividend", "", "10.00", "BRL", "n"} << true << -1;
        QTest::newRow("amount differs")
            << QStringList{t, "Cash flow", "", "10.01", "BRL", "n"} << false << -1;
        // Times are compared as text, so a shorter form of the same moment does not match.
        QTest::newRow("time differs")
            << QStringList{"2024-01-02T09:30", "Cash flow", "", "10.00", "BRL", "n"} << false << -1;
        QTest::newRow("note differs from all")
            << QStringList{t, "Cash flow", "", "10.00", "BRL", ""} << false << -1;
    }

    void aRowFindsTheFirstTransactionShownAlike()
    {
        QFETCH(QStringList, shown);
        QFETCH(bool, portuguese);
        QFETCH(int, expected);
        const QString t = QStringLiteral("2024-01-02T09:30:00");
        // Each entry differs from the first in exactly one field, except entry 5, which matches
        // entry 0 once amounts are formatted.
        const QList<PortfolioTransaction> stored{
            {t, "cash", "", 10.004, "BRL", "n"},       {t, "cash", "", 10.0, "USD", "n"},
            {t, "dividend", "", 10.0, "BRL", "n"},     {t, "cash", "", 10.0, "BRL", "m"},
            {t, "dividend", "AAPL", 10.0, "BRL", "n"}, {t, "cash", "", 10.0, "BRL", "n"},
        };
        // amountColor stays default; the expected indices rely on colour playing no part in the
        // match.
        TransactionRow row;
        row.time = shown.at(0);
        row.typeText = shown.at(1);
        row.symbol = shown.at(2);
        row.amountText = shown.at(3);
        row.currency = shown.at(4);
        row.note = shown.at(5);
        QCOMPARE(indexOfTransactionRow(stored, row, portuguese), expected);
    }
};

// The moc output is included last because the Q_OBJECT class is declared in this .cpp, so its
// meta-object code has to be compiled with it.
MVX_TEST_MAIN(TestPortfolioValuation)
#include "test_portfolio_valuation.moc"
