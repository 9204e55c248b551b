/*
 * Implements the quote fetchers for several web providers. Each fetcher builds a request whose
 * query and path text are fully percent-encoded through urlWithQuery and encodedPathSegment. A
 * symbol that cannot form a path segment yields an empty-URL request that is never sent. Each
 * parser reads the JSON reply into a Quote and returns nothing unless the price is finite and
 * above zero. The Yahoo parser does the most work: it rebuilds the day's open, high, low and
 * volume from intraday bars grouped by exchange-local day, and it derives the previous close and
 * the change percent.
 */
#include "providers/fetchers.h"

#include "app/endpoints.h"
#include "providers/json_readers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QPair>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// The characters that would end a path segment or change how it is read: they are escaped even where
// the rest of the segment goes out as given.
const QByteArray kSegmentBreakers = QByteArrayLiteral("%?#/\\ ");

// Printable ASCII that may stay as given inside a brapi path segment (ticker lists like "PETR4,^BVSP").
QByteArray brapiRawCharacters()
{
    QByteArray raw;
    // Runs from '!' (0x21) through '~' (0x7e), so the blank and control bytes are never kept raw,
    // and the breakers are removed so they are still escaped.
    for (char c = 0x21; c < 0x7f; ++c) {
        if (!kSegmentBreakers.contains(c))
            raw += c;
    }
    return raw;
}

// A request that goes nowhere: the network layer refuses an empty URL without sending anything.
QNetworkRequest unsendableRequest()
{
    return makeFetcherRequest(QUrl());
}

QJsonValue member(const QJsonObject &object, const char *key)
{
    // A missing key gives an undefined QJsonValue, whose conversions fall back to their defaults,
    // so absent fields read as 0 or empty rather than failing.
    return object.value(QLatin1String(key));
}

bool validPrice(double price)
{
    // NaN, infinities, zero and negatives all fail; every parser below returns nothing when its
    // price does not pass.
    return std::isfinite(price) && price > 0.0;
}

Quote baseQuote(const DataFetcher &fetcher, const QString &symbol)
{
    Quote quote;
    // Upper-cased so that every provider reports the symbol in the same case, whatever case it was
    // requested in.
    quote.symbol = symbol.toUpper();
    quote.source = fetcher.name();
    return quote;
}

// The text of a JSON string; the fallback when the value is no string or an empty one.
QString textOr(const QJsonValue &value, const QString &fallback)
{
    // QJsonValue::toString gives an empty string for a non-string value, so numbers, nulls and
    // missing keys also take the fallback.
    const QString text = value.toString();
    return text.isEmpty() ? fallback : text;
}

// Days since the epoch in the exchange's local time; offset and time are both bounded, so nothing
// overflows.
qint64 localDay(qint64 seconds, qint64 offsetSeconds)
{
    constexpr qint64 kDay = 86400;
    // Integer division truncates toward zero, so for times before the epoch the remainder is
    // negative; for example, -1 gives day 0 and rest -1, which the next step turns into day -1 and
    // rest 86399.
    qint64 day = seconds / kDay;
    qint64 rest = seconds % kDay;
    if (rest < 0) {
        rest += kDay;
        --day;
    }
    // Example with the offset at UTC-3 (-10800): 01:00 UTC on day 10 gives rest 3600 - 10800 =
    // -7200, so the loop below makes it 79200 and the local day 9.
    rest += offsetSeconds;
    // With rest in [0, 86400) and the offset held within one day by the caller, each of these
    // loops runs at most once.
    while (rest < 0) {
        rest += kDay;
        --day;
    }
    while (rest >= kDay) {
        rest -= kDay;
        ++day;
    }
    return day;
}

// Binance sends its numbers as text, and reads nothing else.
bool binanceTextHoldsNumber(const QJsonValue &value)
{
    // jsonHoldsNumber alone would also accept a number or a text with "%", so both are ruled out
    // first; only a string without "%" counts as a volume Binance sent.
    return value.isString() && !value.toString().contains(QLatin1Char('%')) && jsonHoldsNumber(value);
}

bool arrayHoldsNumber(const QJsonArray &array)
{
    // Only real JSON numbers count here; nulls and strings in the array do not show that the
    // provider sent a volume.
    return std::any_of(array.cbegin(), array.cend(),
                       [](const QJsonValue &value) { return value.isDouble() && jsonHoldsNumber(value); });
}

bool dailyOrFiner(const QString &granularity)
{
    // Examples: "1d", "5m" and "1h" are true, while "5d", "1wk" and "1mo" are false, so each bar
    // covers no more than one day.
    return granularity == QLatin1String("1d") || granularity.endsWith(QLatin1Char('m')) ||
           granularity.endsWith(QLatin1Char('h'));
}

} // namespace

// Every byte of a key or value outside the unreserved characters is escaped. QUrlQuery would leave "+",
// ";", "[" and existing "%xx" sequences as they are, and a server reads "+" as a blank and "%41" as "A":
// a symbol or a key holding them would ask for something else.
QUrl urlWithQuery(QUrl url, const QueryItems &items)
{
    QByteArray query;
    for (const auto &item : items) {
        // The separator goes only between items, so the first pair starts the query directly.
        if (!query.isEmpty())
            query += '&';
        // With nothing excluded, only letters, digits and "-", ".", "_", "~" stay as given; for
        // example, "BRK+B" goes out as "BRK%2BB".
        query += QUrl::toPercentEncoding(item.first) + '=' + QUrl::toPercentEncoding(item.second);
    }
    // The text holds only unreserved characters, "%xx" escapes, "=" and "&", so strict parsing
    // accepts it as it stands.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

// Dot segments are refused: every request line has them folded away, so such a symbol would ask for a
// parent resource instead of its own.
std::optional<QString> encodedPathSegment(const QString &text, const QByteArray &keepRaw)
{
    // '.' is unreserved and stays unescaped, so a symbol of "." or ".." still reads as a dot
    // segment after encoding.
    const QByteArray encoded = QUrl::toPercentEncoding(text, keepRaw);
    if (encoded == "." || encoded == "..")
        return std::nullopt;
    return QString::fromLatin1(encoded);
}

// ---- Binance ------------------------------------------------------------------------------------

QString BinanceFetcher::name() const
{
    return QStringLiteral("Binance Public");
}

QNetworkRequest BinanceFetcher::buildRequest(const QString &symbol) const
{
    const QUrl url = endpointUrl(Endpoint::BinanceRest, QStringLiteral("/api/v3/ticker/24hr"));
    // The symbol goes in the query upper-cased; the reply fields below arrive as decimal text and
    // are read by decimalFromJsonText.
    return makeFetcherRequest(urlWithQuery(url, {{QStringLiteral("symbol"), symbol.toUpper()}}));
}

std::optional<Quote> BinanceFetcher::parseReply(const QString &symbol, const QByteArray &body) const
{
    const QJsonObject root = QJsonDocument::fromJson(body).object();
    Quote quote = baseQuote(*this, symbol);
    quote.price = decimalFromJsonText(member(root, "lastPrice"));
    quote.changePercent = decimalFromJsonText(member(root, "priceChangePercent"));
    quote.open = decimalFromJsonText(member(root, "openPrice"));
    quote.high = decimalFromJsonText(member(root, "highPrice"));
    quote.low = decimalFromJsonText(member(root, "lowPrice"));
    quote.prevClose = decimalFromJsonText(member(root, "prevClosePrice"));
    quote.volume = decimalFromJsonText(member(root, "volume"));
    // The volume counts as sent only when it arrives as text holding a number, since a reply can
    // fill volume while the field itself was absent.
    quote.volumeSent = binanceTextHoldsNumber(member(root, "volume"));
    // The end of the 24 hours the statistics cover: the time of the last trade they hold.
    quote.marketTime = marketTimeFromJsonMilliseconds(member(root, "closeTime"));
    // The price is checked only after every field has been filled; on failure the half-filled
    // quote is dropped whole.
    if (!validPrice(quote.price))
        return std::nullopt;
    return quote;
}

// ---- brapi --------------------------------------------------------------------------------------

BrAPIFetcher::BrAPIFetcher(const QString &token, const QString &interval, const QString &range)
    : m_token(token), m_interval(interval), m_range(range)
{
}

QString BrAPIFetcher::name() const
{
    return QStringLiteral("BrAPI");
}

QNetworkRequest BrAPIFetcher::buildRequest(const QString &symbol) const
{
    // Built on the first call and kept, because every request uses the same set of raw characters.
    static const QByteArray raw = brapiRawCharacters();
    // The ".SA" suffix is removed first, so "PETR4.SA" asks for "PETR4"; commas and "^" stay raw,
    // so a list like "PETR4,^BVSP" keeps its shape in the path.
    const std::optional<QString> segment = encodedPathSegment(stripSaSuffix(symbol), raw);
    if (!segment)
        return unsendableRequest();
    const QUrl url = endpointUrl(Endpoint::Brapi, QStringLiteral("/api/quote/") + *segment);
    QueryItems items{{QStringLiteral("interval"), m_interval}, {QStringLiteral("range"), m_range}};
    // The token is added only when one is configured, so no request carries an empty token
    // parameter.
    if (!m_token.isEmpty())
        items.append({QStringLiteral("token"), m_token});
    return makeFetcherRequest(urlWithQuery(url, items));
}

std::optional<Quote> BrAPIFetcher::parseReply(const QString &symbol, const QByteArray &body) const
{
    // A body that is not a JSON object gives an empty object, hence an empty results array, and so
    // no quote.
    const QJsonArray results = member(QJsonDocument::fromJson(body).object(), "results").toArray();
    if (results.isEmpty())
        return std::nullopt;
    // Only the first result is read, even when the path asked for a list of tickers.
    const QJsonObject first = results.first().toObject();

    Quote quote = baseQuote(*this, symbol);
    quote.price = finiteJsonDouble(member(first, "regularMarketPrice"));
    quote.changePercent = finiteJsonDouble(member(first, "regularMarketChangePercent"));
    quote.open = finiteJsonDouble(member(first, "regularMarketOpen"));
    quote.high = finiteJsonDouble(member(first, "regularMarketDayHigh"));
    quote.low = finiteJsonDouble(member(first, "regularMarketDayLow"));
    quote.prevClose = finiteJsonDouble(member(first, "regularMarketPreviousClose"));
    quote.volume = finiteJsonDouble(member(first, "regularMarketVolume"));
    // The volume counts as sent only when it is a JSON number that jsonHoldsNumber accepts; a null
    // or a text does not.
    quote.volumeSent = member(first, "regularMarketVolume").isDouble() &&
                       jsonHoldsNumber(member(first, "regularMarketVolume"));
    quote.marketTime = marketTimeFromJson(member(first, "regularMarketTime"));
    if (!validPrice(quote.price))
        return std::nullopt;

    const QJsonArray history = member(first, "historicalDataPrice").toArray();
    // The history size is an upper bound, because bars with a missing price are skipped below.
    quote.candles.reserve(history.size());
    for (const QJsonValue &element : history) {
        const QJsonObject bar = element.toObject();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        Candle candle;
        candle.open = member(bar, "open").toDouble(nan);
        candle.high = member(bar, "high").toDouble(nan);
        candle.low = member(bar, "low").toDouble(nan);
        candle.close = member(bar, "close").toDouble(nan);
        if (!std::isfinite(candle.open) || !std::isfinite(candle.high) || !std::isfinite(candle.low) ||
            !std::isfinite(candle.close))
            continue;
        candle.time = jsonInteger(member(bar, "date"));
        // A missing volume does not drop the bar; it reads through finiteJsonDouble instead.
        candle.volume = finiteJsonDouble(member(bar, "volume"));
        quote.candles.append(candle);
    }
    return quote;
}

// ---- Alpha Vantage ------------------------------------------------------------------------------

AlphaVantageFetcher::AlphaVantageFetcher(const QString &apiKey) : m_apiKey(apiKey) {}

QString AlphaVantageFetcher::name() const
{
    return QStringLiteral("Alpha Vantage");
}

QNetworkRequest AlphaVantageFetcher::buildRequest(const QString &symbol) const
{
    const QUrl url = endpointUrl(Endpoint::AlphaVantage, QStringLiteral("/query"));
    return makeFetcherRequest(urlWithQuery(url, {{QStringLiteral("function"), QStringLiteral("GLOBAL_QUOTE")},
                                                 {QStringLiteral("symbol"), symbol},
                                                 {QStringLiteral("apikey"), m_apiKey}}));
}

std::optional<Quote> AlphaVantageFetcher::parseReply(const QString &symbol, const QByteArray &body) const
{
    // Every field sits inside the nested "Global Quote" object; a reply without it yields a price
    // of 0 and so no quote.
    const QJsonObject global = member(QJsonDocument::fromJson(body).object(), "Global Quote").toObject();
    Quote quote = baseQuote(*this, symbol);
    quote.price = jsonNumber(member(global, "05. price"));
    // jsonNumber drops "%" from texts, so a change percent sent as text such as "1.25%" reads as
    // 1.25.
    quote.changePercent = jsonNumber(member(global, "10. change percent"));
    quote.open = jsonNumber(member(global, "02. open"));
    quote.high = jsonNumber(member(global, "03. high"));
    quote.low = jsonNumber(member(global, "04. low"));
    quote.prevClose = jsonNumber(member(global, "08. previous close"));
    quote.volume = jsonNumber(member(global, "06. volume"));
    quote.volumeSent = jsonHoldsNumber(member(global, "06. volume"));
    quote.marketTime = marketDayFromJson(member(global, "07. latest trading day"));
    // The trading day names a date rather than a moment, so the quote is flagged as carrying a day
    // only whenever that day could be read.
    quote.marketDayOnly = quote.marketTime.has_value();
    if (!validPrice(quote.price))
        return std::nullopt;
    return quote;
}

// ---- Finnhub ------------------------------------------------------------------------------------

FinnhubFetcher::FinnhubFetcher(const QString &apiKey) : m_apiKey(apiKey) {}

QString FinnhubFetcher::name() const
{
    return QStringLiteral("Finnhub");
}

QNetworkRequest FinnhubFetcher::buildRequest(const QString &symbol) const
{
    const QUrl url = endpointUrl(Endpoint::Finnhub, QStringLiteral("/api/v1/quote"));
    return makeFetcherRequest(
        urlWithQuery(url, {{QStringLiteral("symbol"), symbol}, {QStringLiteral("token"), m_apiKey}}));
}

std::optional<Quote> FinnhubFetcher::parseReply(const QString &symbol, const QByteArray &body) const
{
    const QJsonObject root = QJsonDocument::fromJson(body).object();
    Quote quote = baseQuote(*this, symbol);
    quote.price = finiteJsonDouble(member(root, "c"));
    quote.changePercent = finiteJsonDouble(member(root, "dp"));
    quote.open = finiteJsonDouble(member(root, "o"));
    quote.high = finiteJsonDouble(member(root, "h"));
    quote.low = finiteJsonDouble(member(root, "l"));
    quote.prevClose = finiteJsonDouble(member(root, "pc"));
    // Finnhub's quote has no volume field.
    quote.volumeSent = false;
    // The last trade's time; 0 for a symbol Finnhub does not know.
    quote.marketTime = marketTimeFromJson(member(root, "t"));
    // A price of 0 or below, or one that is not finite, yields no quote, whatever the other fields
    // held.
    if (!validPrice(quote.price))
        return std::nullopt;
    return quote;
}

// ---- Twelve Data --------------------------------------------------------------------------------

TwelveDataFetcher::TwelveDataFetcher(const QString &apiKey) : m_apiKey(apiKey) {}

QString TwelveDataFetcher::name() const
{
    return QStringLiteral("Twelve Data");
}

QNetworkRequest TwelveDataFetcher::buildRequest(const QString &symbol) const
{
    const QUrl url = endpointUrl(Endpoint::TwelveData, QStringLiteral("/quote"));
    return makeFetcherRequest(
        urlWithQuery(url, {{QStringLiteral("symbol"), symbol}, {QStringLiteral("apikey"), m_apiKey}}));
}

std::optional<Quote> TwelveDataFetcher::parseReply(const QString &symbol, const QByteArray &body) const
{
    const QJsonObject root = QJsonDocument::fromJson(body).object();
    // Errors often come with HTTP 200; the reply check catches them first, this is the second guard.
    if (member(root, "status").toString() == QLatin1String("error") || member(root, "code").isDouble())
        return std::nullopt;
    // The reply's own symbol is preferred, and the requested one is used when the reply sends none
    // or an empty one.
    Quote quote = baseQuote(*this, textOr(member(root, "symbol"), symbol));
    quote.price = jsonNumber(member(root, "close"));
    quote.changePercent = jsonNumber(member(root, "percent_change"));
    quote.open = jsonNumber(member(root, "open"));
    quote.high = jsonNumber(member(root, "high"));
    quote.low = jsonNumber(member(root, "low"));
    quote.prevClose = jsonNumber(member(root, "previous_close"));
    quote.volume = jsonNumber(member(root, "volume"));
    // Twelve Data leaves the field out where it counts none (forex pairs).
    quote.volumeSent = jsonHoldsNumber(member(root, "volume"));
    // The opening of the daily candle the quote describes (the endpoint's default interval is a day):
    // it names the trading day, not the moment of the price, so it is kept as that day's 00:00 UTC.
    if (const std::optional<qint64> dayOpen = marketTimeFromJson(member(root, "timestamp")))
        quote.marketTime = marketTimeFromSeconds(*dayOpen - *dayOpen % 86400);
    quote.marketDayOnly = quote.marketTime.has_value();
    if (!validPrice(quote.price))
        return std::nullopt;
    return quote;
}

// ---- Financial Modeling Prep --------------------------------------------------------------------

FinancialModelingPrepFetcher::FinancialModelingPrepFetcher(const QString &apiKey) : m_apiKey(apiKey) {}

QString FinancialModelingPrepFetcher::name() const
{
    return QStringLiteral("Financial Modeling Prep");
}

QNetworkRequest FinancialModelingPrepFetcher::buildRequest(const QString &symbol) const
{
    // Called without a raw set, so the characters the declaration keeps by default stay raw; a "."
    // or ".." symbol still gives an unsendable request.
    const std::optional<QString> segment = encodedPathSegment(symbol);
    if (!segment)
        return unsendableRequest();
    const QUrl url = endpointUrl(Endpoint::Fmp, QStringLiteral("/api/v3/quote/") + *segment);
    return makeFetcherRequest(urlWithQuery(url, {{QStringLiteral("apikey"), m_apiKey}}));
}

std::optional<Quote> FinancialModelingPrepFetcher::parseReply(const QString &symbol,
                                                              const QByteArray &body) const
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // Only a non-empty JSON array is read; an object reply, such as an error message, yields no
    // quote.
    if (!document.isArray() || document.array().isEmpty())
        return std::nullopt;
    const QJsonObject first = document.array().first().toObject();
    Quote quote = baseQuote(*this, textOr(member(first, "symbol"), symbol));
    quote.price = jsonNumber(member(first, "price"));
    quote.changePercent = jsonNumber(member(first, "changesPercentage"));
    quote.open = jsonNumber(member(first, "open"));
    quote.high = jsonNumber(member(first, "dayHigh"));
    quote.low = jsonNumber(member(first, "dayLow"));
    quote.prevClose = jsonNumber(member(first, "previousClose"));
    quote.volume = jsonNumber(member(first, "volume"));
    quote.volumeSent = jsonHoldsNumber(member(first, "volume"));
    quote.marketTime = marketTimeFromJson(member(first, "timestamp"));
    if (!validPrice(quote.price))
        return std::nullopt;
    return quote;
}

// ---- Yahoo --------------------------------------------------------------------------------------

YahooFetcher::YahooFetcher(const QString &interval, const QString &range)
    : m_interval(interval), m_range(range)
{
}

QString YahooFetcher::name() const
{
    return QStringLiteral("Yahoo Public");
}

QNetworkRequest YahooFetcher::buildRequest(const QString &symbol) const
{
    const std::optional<QString> segment = encodedPathSegment(symbol);
    if (!segment)
        return unsendableRequest();
    const QUrl url = endpointUrl(Endpoint::Yahoo, QStringLiteral("/v8/finance/chart/") + *segment);
    // Range and interval come from the constructor, and the reply's own granularity and range take
    // precedence over them below.
    return makeFetcherRequest(
        urlWithQuery(url, {{QStringLiteral("range"), m_range},
                           {QStringLiteral("interval"), m_interval},
                           {QStringLiteral("includePrePost"), QStringLiteral("false")}}));
}

std::optional<Quote> YahooFetcher::parseReply(const QString &symbol, const QByteArray &body) const
{
    const QJsonObject root = QJsonDocument::fromJson(body).object();
    const QJsonArray results = member(member(root, "chart").toObject(), "result").toArray();
    if (results.isEmpty())
        return std::nullopt;
    const QJsonObject result = results.first().toObject();
    const QJsonObject meta = member(result, "meta").toObject();
    const QJsonArray quotes = member(member(result, "indicators").toObject(), "quote").toArray();
    if (quotes.isEmpty())
        return std::nullopt;
    const QJsonObject bars = quotes.first().toObject();

    Quote quote = baseQuote(*this, symbol);
    quote.candles = parseYahooCandles(result);
    const QJsonValue marketPrice = member(meta, "regularMarketPrice");
    // The meta price is used when it is a JSON number; otherwise the last finite close of the bars
    // stands in for it.
    quote.price = marketPrice.isDouble() ? finiteJsonDouble(marketPrice)
                                         : lastJsonNumber(member(bars, "close").toArray());
    if (!validPrice(quote.price))
        return std::nullopt;

    const QString replyGranularity = textOr(member(meta, "dataGranularity"), QString());
    // The granularity the reply reports wins over the configured interval, because it describes
    // the bars actually sent.
    const bool barsOfDays = dailyOrFiner(replyGranularity.isEmpty() ? m_interval : replyGranularity);
    // Clamped to one day either way so that localDay stays bounded and each of its loops runs at
    // most once.
    const qint64 offset = qBound(qint64(-86400), jsonInteger(member(meta, "gmtoffset")), qint64(86400));
    const auto dayOf = [offset](const Candle &bar) { return localDay(candleSeconds(bar.time), offset); };
    const QJsonValue marketTime = member(meta, "regularMarketTime");
    quote.marketTime = marketTimeFromJson(marketTime);
    std::optional<qint64> quoteDay;
    // The quote's day comes from the market time when it is a number, and otherwise from the
    // newest candle; with neither, the day totals below are skipped.
    if (marketTime.isDouble())
        quoteDay = localDay(jsonInteger(marketTime), offset);
    else if (!quote.candles.isEmpty())
        quoteDay = dayOf(quote.candles.last());

    // The day's open, high, low and volume: with intraday bars the last bar is only its last minutes.
    bool dayFound = false;
    // Example with 5-minute bars: the first bar of the quote's day sets open, high, low and
    // volume, and each later bar that day widens high and low and adds its volume.
    if (barsOfDays && quoteDay) {
        for (const Candle &bar : std::as_const(quote.candles)) {
            if (dayOf(bar) != *quoteDay)
                continue;
            if (!dayFound) {
                quote.open = bar.open;
                quote.high = bar.high;
                quote.low = bar.low;
                quote.volume = bar.volume;
                dayFound = true;
                continue;
            }
            quote.high = std::max(quote.high, bar.high);
            quote.low = std::min(quote.low, bar.low);
            quote.volume += bar.volume;
        }
        // Summing many huge volumes can overflow to infinity, which is shown as 0 instead.
        if (!std::isfinite(quote.volume))
            quote.volume = 0.0;
    }
    // The bars' volumes (0 where a bar has none) make the day's volume only when Yahoo sent some.
    quote.volumeSent = arrayHoldsNumber(member(bars, "volume").toArray());
    // Without any bars on the quote's day, or with bars longer than a day, each field takes its
    // own array's last finite value.
    if (!dayFound) {
        quote.open = lastJsonNumber(member(bars, "open").toArray());
        quote.high = lastJsonNumber(member(bars, "high").toArray());
        quote.low = lastJsonNumber(member(bars, "low").toArray());
        quote.volume = lastJsonNumber(member(bars, "volume").toArray());
    }

    quote.prevClose = [&]() -> double {
        // Yahoo's previous close wins whenever it is above 0; the bar-based fallbacks below are
        // used only without it.
        const double yahooPrevious = finiteJsonDouble(member(meta, "previousClose"));
        if (yahooPrevious > 0.0)
            return yahooPrevious;
        // Bars longer than a day cannot tell yesterday from earlier days, so no previous close is
        // derived from them.
        if (!barsOfDays)
            return 0.0;
        if (quoteDay) {
            // Scanning from the newest bar, the first bar on an earlier local day gives the
            // nearest previous close, given bars in time order; for daily bars on day D, that is
            // day D-1's close.
            for (qsizetype i = quote.candles.size() - 1; i >= 0; --i) {
                if (dayOf(quote.candles.at(i)) < *quoteDay)
                    return quote.candles.at(i).close;
            }
        }
        const QString window = textOr(member(meta, "range"), QString());
        // The reply's range wins over the configured one, and chartPreviousClose is used only when
        // that window is "1d"; any other window gives 0.
        if ((window.isEmpty() ? m_range : window) == QLatin1String("1d"))
            return finiteJsonDouble(member(meta, "chartPreviousClose"));
        return 0.0;
    }();
    // Without a previous close there is no change: 0 would show as a flat day, green.
    quote.changePercent = std::numeric_limits<double>::quiet_NaN();
    if (quote.prevClose > 0.0) {
        // Example: a price of 105 against a previous close of 100 gives (105 - 100) / 100 * 100 =
        // 5.
        const double change = (quote.price - quote.prevClose) / quote.prevClose * 100.0;
        if (std::isfinite(change))
            quote.changePercent = change;
    }
    return quote;
}
