/*
 * Translates quote status keys to Portuguese text and back, and derives the status, chart-history
 * choice, latency text and display name that follow from a provider key or tag. Both translation
 * hashes are built from the one table on their first use and kept for the process's life. A key or
 * text that is not in the table passes through unchanged, so an untranslated status still shows.
 */
#include "watchlist/quote_status.h"

#include <QHash>

namespace {
// One key and its Portuguese text.
struct StatusText
{
    const char *key;
    const char *portuguese; // UTF-8
};

// Keys whose Portuguese text differs from the key, plus "stream", which reads the same in both.
const StatusText kStatusTexts[] = {
    {"pending", "pendente"},
    {"loading", "carregando"},
    {"free/delayed", "gratuito/com delay"},
    {"realtime", "tempo real"},
    {"stream", "stream"},
    {"ws connecting", "ws conectando"},
    {"ws disconnected", "ws desconectado"},
    {"brapi error", "erro BrAPI"},
    {"http error", "erro HTTP"},
    {"kline error", "erro kline"},
    {"no free data", "sem dado gratuito"},
    {"invalid free data", "dado gratuito inv\xc3\xa1lido"},
    {"unknown symbol", "s\xc3\xadmbolo desconhecido"},
};

// A function-local static, so the hash is built once, on the first call, and C++ guarantees that
// this happens once even across threads.
const QHash<QString, QString> &portugueseByKey()
{
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> out;
        for (const StatusText &entry : kStatusTexts)
            out.insert(QString::fromUtf8(entry.key), QString::fromUtf8(entry.portuguese));
        return out;
    }();
    return map;
}

// The reverse of portugueseByKey(); "stream" maps back to itself because its two texts are the
// same.
const QHash<QString, QString> &keyByPortuguese()
{
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> out;
        for (const StatusText &entry : kStatusTexts)
            out.insert(QString::fromUtf8(entry.portuguese), QString::fromUtf8(entry.key));
        return out;
    }();
    return map;
}
} // namespace

// A key outside the table shows as itself in Portuguese too: "key/delayed" from
// quoteStatusForProvider() comes back as "key/delayed".
QString quoteStatusText(const QString &key, bool portuguese)
{
    if (!portuguese)
        return key;
    return portugueseByKey().value(key, key);
}

// Text that is not a known Portuguese text is returned as is, so an English key such as "pending"
// also comes back as "pending".
QString quoteStatusKey(const QString &text)
{
    return keyByPortuguese().value(text, text);
}

// The "yahoo" test is a case-sensitive prefix, so "yahoo_chart" gives "free/delayed";
// "brapi_public" must match exactly, so any other "brapi" key gives "key/delayed".
QString quoteStatusForProvider(const QString &providerKey)
{
    if (providerKey.startsWith(QLatin1String("yahoo")) || providerKey == QLatin1String("brapi_public"))
        return QStringLiteral("free/delayed");
    return QStringLiteral("key/delayed");
}

// A prefix test, so "brapi_public" wants chart history as well.
bool quoteWantsChartHistory(const QString &providerKey)
{
    return providerKey.startsWith(QLatin1String("brapi"));
}

// For example, 250 gives "250 ms".
QString quoteLatencyText(qint64 latencyMs)
{
    return QStringLiteral("%1 ms").arg(latencyMs);
}

// Compared in lower case, so "Binance" and "BINANCE" both match; any tag not listed, including an
// empty one, falls through to the last name.
QString providerDisplayNameForTag(const QString &providerTag)
{
    const QString tag = providerTag.toLower();
    if (tag == QLatin1String("binance"))
        return QStringLiteral("Binance WS");
    if (tag == QLatin1String("brapi"))
        return QStringLiteral("BrAPI");
    if (tag == QLatin1String("alphavantage"))
        return QStringLiteral("Alpha Vantage");
    if (tag == QLatin1String("twelvedata"))
        return QStringLiteral("Twelve Data");
    if (tag == QLatin1String("fmp") || tag == QLatin1String("financialmodelingprep"))
        return QStringLiteral("Financial Modeling Prep");
    return QStringLiteral("Yahoo");
}
