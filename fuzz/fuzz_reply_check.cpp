// Arbitrary replies through the reply check. Input, so that seeds stay readable:
//   <provider key> <status>\n
//   <header name>: <value>\n ... (until an empty line)
//   \n<body>
// The Retry-After value (and the body's first bytes, as one more value) also go through the host-wait
// reader.
#include "providers/fetchers.h"
#include "providers/reply_check.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

// Last, as it defines the require() macro.
#include "fuzz_check.h"

namespace {
// The fetcher that reads what the reply check passes for a key: the first provider word the key holds,
// in the check's own order; none for a key of no quote provider.
std::unique_ptr<DataFetcher> fetcherForKey(const QString &providerKey)
{
    const QString key = providerKey.toLower();
    const auto has = [&key](const char *word) { return key.contains(QLatin1String(word)); };
    if (has("binance"))
        return std::make_unique<BinanceFetcher>();
    if (has("yahoo"))
        return std::make_unique<YahooFetcher>(QStringLiteral("1d"), QStringLiteral("1d"));
    if (has("brapi"))
        return std::make_unique<BrAPIFetcher>(QString(), QStringLiteral("1d"), QStringLiteral("1d"));
    if (has("alpha"))
        return std::make_unique<AlphaVantageFetcher>(QStringLiteral("k"));
    if (has("finnhub"))
        return std::make_unique<FinnhubFetcher>(QStringLiteral("k"));
    if (has("twelve"))
        return std::make_unique<TwelveDataFetcher>(QStringLiteral("k"));
    if (has("fmp") || has("financial"))
        return std::make_unique<FinancialModelingPrepFetcher>(QStringLiteral("k"));
    return nullptr;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzzcheck::inputBytes(data, size);
    qsizetype lineEnd = input.indexOf('\n');
    const QByteArray first = input.left(lineEnd < 0 ? input.size() : lineEnd);
    const qsizetype blank = first.lastIndexOf(' ');
    const QString key = QString::fromUtf8(blank < 0 ? first : first.left(blank));
    const int status = blank < 0 ? 200 : first.mid(blank + 1).toInt();

    ProviderReplyHeaders headers;
    qsizetype position = lineEnd < 0 ? input.size() : lineEnd + 1;
    while (position < input.size()) {
        lineEnd = input.indexOf('\n', position);
        const QByteArray line = input.mid(position, (lineEnd < 0 ? input.size() : lineEnd) - position);
        position = lineEnd < 0 ? input.size() : lineEnd + 1;
        if (line.isEmpty())
            break;
        const qsizetype colon = line.indexOf(':');
        headers.insert(line.left(colon < 0 ? line.size() : colon),
                       colon < 0 ? QByteArray() : line.mid(colon + 1));
    }
    const QByteArray body = input.mid(position);

    const ProviderReplyCheck check = evaluateProviderReply(key, status, headers, body);
    require(check.ok == check.message.isEmpty());
    require(!(check.ok && check.rateLimited));
    require(check.retryAfterSec >= 0 && check.retryAfterSec == retryAfterSeconds(headers));
    require(check.message.size() <= 180 || check.message.startsWith(QLatin1String("HTTP ")));
    require(check.message.isValidUtf16());
    // The venue's word that it does not know the symbol: a refusal (4xx) or a keyed provider's answer
    // (2xx), never a limit nor a server's failure, never a usable reply, and read the same way by the
    // window's own check; the words it carries fit a line. A success it is given for never carries a
    // price: the provider's own fetcher makes no quote of it.
    require(check.unknownSymbol == replySaysUnknownSymbol(key, status, body));
    if (check.unknownSymbol) {
        require(!check.ok && !check.rateLimited && status != 429);
        require((status >= 400 && status < 500) || (status >= 200 && status < 300));
        if (status >= 200 && status < 300) {
            if (const std::unique_ptr<DataFetcher> fetcher = fetcherForKey(key))
                require(!fetcher->parseReply(QStringLiteral("SYM"), body).has_value());
        }
        // brapi says it only with its 404 and its own error body; its 400, 401 and 402 never do.
        const QString lower = key.toLower();
        if (lower.contains(QLatin1String("brapi")) && !lower.contains(QLatin1String("binance")) &&
            !lower.contains(QLatin1String("yahoo"))) {
            require(status == 404);
            require(QJsonDocument::fromJson(body).object().value(QLatin1String("error")).toBool());
        }
    }
    const QString words = unknownSymbolWords(body);
    require(words.size() <= 120 && words.isValidUtf16() && !words.contains(QLatin1Char('\n')));
    if (status == 429)
        require(check.rateLimited);
    else if (status < 200 || status >= 300)
        require(!check.ok && !check.rateLimited);

    // The wait a host is asked for: never negative, never past the cap, whatever the value or the
    // moment; only a 429 or 503 with the header asks for any; a delta in digits means what it says.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(784111777, Qt::UTC); // Sun, 06 Nov 1994 08:49:37
    const std::optional<QByteArray> value = retryAfterValue(headers);
    const int wait = hostWaitSeconds(status, headers, now);
    require(wait >= 0 && wait <= kRetryAfterCapSeconds);
    if (!value || (status != 429 && status != 503))
        require(wait == 0);
    for (const QByteArray &text : {value.value_or(QByteArray()), body.left(64)}) {
        const int seconds = retryAfterWaitSeconds(text, now);
        require(seconds >= 0 && seconds <= kRetryAfterCapSeconds);
        const QByteArray trimmed = text.trimmed();
        const bool digits = !trimmed.isEmpty() && std::all_of(trimmed.cbegin(), trimmed.cend(),
                                                              [](char c) { return c >= '0' && c <= '9'; });
        // Without a clock no date can be placed: only delta-seconds still count.
        require(retryAfterWaitSeconds(text, QDateTime()) == (digits ? seconds : 0));
        const qlonglong plain = trimmed.toLongLong();
        if (digits && plain >= 0 && plain <= kRetryAfterCapSeconds && QByteArray::number(plain) == trimmed)
            require(seconds == plain);
    }
    return 0;
}
