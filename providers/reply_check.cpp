#include "providers/reply_check.h"

#include "providers/data_fetcher.h"
#include "providers/json_readers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QVariant>

#include <algorithm>

namespace {

constexpr int kApiMessageLength = 180;

QJsonValue member(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key));
}

bool nonEmptyArray(const QJsonValue &value)
{
    return value.isArray() && !value.toArray().isEmpty();
}

// Text of a JSON value the way a variant converts it: strings as they are, numbers in decimal, booleans
// as "true"/"false", everything else empty.
QString variantText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return value.toVariant().toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QString();
    }
}

QString redactEchoedKeys(QString text)
{
    static const QRegularExpression keyAs(QStringLiteral("(api\\s*key\\s+as\\s+)\\S+"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression keyParam(QStringLiteral("([?&](?:apikey|api_key|token)=)[^&\\s\"'<>]+"),
                                             QRegularExpression::CaseInsensitiveOption);
    text.replace(keyAs, QStringLiteral("\\1[redacted]"));
    text.replace(keyParam, QStringLiteral("\\1[redacted]"));
    return text;
}

// Cuts to `length` characters without leaving half of a surrogate pair behind.
QString cutText(const QString &text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

// Which provider's rules read a reply: the first word of this list that the lower-case key holds.
enum class ReplyFamily
{
    Binance,
    Yahoo,
    Brapi,
    AlphaVantage,
    Finnhub,
    TwelveData,
    Fmp,
    Murvex,
    Other,
};

ReplyFamily replyFamilyOf(const QString &key)
{
    const auto has = [&key](const char *word) { return key.contains(QLatin1String(word)); };
    if (has("binance"))
        return ReplyFamily::Binance;
    if (has("yahoo"))
        return ReplyFamily::Yahoo;
    if (has("brapi"))
        return ReplyFamily::Brapi;
    if (has("alpha"))
        return ReplyFamily::AlphaVantage;
    if (has("finnhub"))
        return ReplyFamily::Finnhub;
    if (has("twelve"))
        return ReplyFamily::TwelveData;
    if (has("fmp") || has("financial"))
        return ReplyFamily::Fmp;
    if (has("murvex"))
        return ReplyFamily::Murvex;
    return ReplyFamily::Other;
}

bool payloadIsUsable(const QString &key, const QJsonDocument &document, const QJsonObject &object)
{
    switch (replyFamilyOf(key)) {
    case ReplyFamily::Binance:
        return decimalFromJsonText(member(object, "price")) > 0.0 ||
               decimalFromJsonText(member(object, "lastPrice")) > 0.0 || document.isArray();
    case ReplyFamily::Yahoo:
        return nonEmptyArray(member(member(object, "chart").toObject(), "result")) ||
               nonEmptyArray(member(member(object, "quoteResponse").toObject(), "result"));
    case ReplyFamily::Brapi:
        return nonEmptyArray(member(object, "results"));
    case ReplyFamily::AlphaVantage: {
        const QJsonValue global = member(object, "Global Quote");
        return (global.isObject() && !global.toObject().isEmpty()) ||
               nonEmptyArray(member(object, "top_gainers")) || nonEmptyArray(member(object, "top_losers"));
    }
    case ReplyFamily::Finnhub:
        return finiteJsonDouble(member(object, "c")) > 0.0;
    case ReplyFamily::TwelveData:
        return jsonNumber(member(object, "close")) > 0.0;
    case ReplyFamily::Fmp:
        return document.isArray() && !document.array().isEmpty() &&
               jsonNumber(member(document.array().first().toObject(), "price")) > 0.0;
    case ReplyFamily::Murvex:
        return document.isArray() || !object.isEmpty();
    case ReplyFamily::Other:
        break;
    }
    return !document.isNull();
}

QString venueWordsOf(const QJsonObject &object)
{
    if (const QString msg = variantText(member(object, "msg")).trimmed(); !msg.isEmpty())
        return msg;
    for (const char *root : {"chart", "finance", "quoteSummary"}) {
        const QJsonObject error = member(member(object, root).toObject(), "error").toObject();
        if (const QString text = variantText(member(error, "description")).trimmed(); !text.isEmpty())
            return text;
    }
    return QString();
}

// Finnhub answers a symbol it does not know with a quote of zeros and no time at all. A zero quote
// that carries a real time is a symbol it knows that has not traded: no word about the symbol.
bool finnhubSaysUnknown(const QJsonObject &object)
{
    const auto zero = [&object](const char *field) {
        const QJsonValue value = member(object, field);
        return value.isDouble() && value.toDouble() == 0.0;
    };
    if (!zero("c") || !zero("t"))
        return false;
    for (const char *field : {"h", "l", "o", "pc"}) {
        const QJsonValue value = member(object, field);
        if (!value.isUndefined() && !value.isNull() && !zero(field))
            return false;
    }
    return true;
}

// Alpha Vantage answers an unknown symbol with an empty "Global Quote", or, for some symbols, with its
// "Invalid API call" for the one function every quote request asks for: the request differs from a
// working one only in the symbol. A note or information beside them is a limit, which says nothing.
bool alphaVantageSaysUnknown(const QJsonObject &object)
{
    const QJsonValue global = member(object, "Global Quote");
    const QString error = variantText(member(object, "Error Message")).trimmed();
    if (object.size() == 1 && global.isObject() && global.toObject().isEmpty())
        return true;
    return object.size() == 1 && error.startsWith(QLatin1String("Invalid API call"), Qt::CaseInsensitive) &&
           error.contains(QLatin1String("GLOBAL_QUOTE"));
}

// Twelve Data's error status naming the symbol parameter as not found ("**symbol** not found: ZZZZQ.
// ..."), whatever code and HTTP status it came with. Its errors about the key or the credits name
// something else.
bool twelveDataSaysUnknown(const QJsonObject &object)
{
    static const QRegularExpression symbolNotFound(QStringLiteral("^\\W*symbol\\W*not found\\b"),
                                                   QRegularExpression::CaseInsensitiveOption);
    return member(object, "status").toString() == QLatin1String("error") &&
           symbolNotFound.match(variantText(member(object, "message")).trimmed()).hasMatch();
}

// brapi's 404 for a ticker it does not list: its error body saying "Não encontramos a ação ZZZZ3" ("we
// did not find the stock"). Its other errors (a bad range, a token refused, the plan's limit) say
// something else, and a 404 without its error body (a proxy, a moved path) says nothing about the symbol.
bool brapiSaysUnknown(const QJsonObject &object)
{
    static const QRegularExpression notFound(QString::fromUtf8("^n[ãa]o encontramos\\b"),
                                             QRegularExpression::CaseInsensitiveOption |
                                                 QRegularExpression::UseUnicodePropertiesOption);
    const QJsonValue error = member(object, "error");
    return error.isBool() && error.toBool() &&
           notFound.match(variantText(member(object, "message")).trimmed()).hasMatch();
}

constexpr int kUnknownWordsLength = 120;

} // namespace

QString unknownSymbolWords(const QByteArray &body)
{
    const QString words = venueWordsOf(QJsonDocument::fromJson(body).object()).simplified();
    return cutText(redactEchoedKeys(words), kUnknownWordsLength);
}

bool replySaysUnknownSymbol(const QString &providerKey, int httpStatus, const QByteArray &body)
{
    const bool refused = httpStatus >= 400 && httpStatus < 500 && httpStatus != 429;
    const bool answered = httpStatus >= 200 && httpStatus < 300;
    if (!refused && !answered)
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonObject object = document.object();
    switch (replyFamilyOf(providerKey.toLower())) {
    case ReplyFamily::Binance: {
        const QJsonValue code = member(object, "code");
        return refused && code.isDouble() && code.toDouble() == -1121.0;
    }
    case ReplyFamily::Yahoo:
        if (httpStatus != 404)
            return false;
        for (const char *root : {"chart", "finance", "quoteSummary"}) {
            const QJsonValue error = member(member(object, root).toObject(), "error");
            if (error.isObject() && !error.toObject().isEmpty())
                return true;
        }
        return false;
    case ReplyFamily::Brapi:
        return httpStatus == 404 && brapiSaysUnknown(object);
    case ReplyFamily::AlphaVantage:
        return answered && alphaVantageSaysUnknown(object);
    case ReplyFamily::Finnhub:
        return answered && finnhubSaysUnknown(object);
    case ReplyFamily::TwelveData:
        return twelveDataSaysUnknown(object);
    case ReplyFamily::Fmp:
        // FMP's only word for a symbol it does not list is an empty list, sent as a success.
        return answered && document.isArray() && document.array().isEmpty();
    default:
        return false;
    }
}

ProviderReplyCheck evaluateProviderReply(const QString &providerKey, int httpStatus,
                                         const ProviderReplyHeaders &headers, const QByteArray &body)
{
    ProviderReplyCheck check;
    check.retryAfterSec = retryAfterSeconds(headers);

    if (httpStatus == 429) {
        check.rateLimited = true;
        check.message = QStringLiteral("HTTP 429 rate limit");
        return check;
    }
    if (httpStatus < 200 || httpStatus >= 300) {
        check.message = QStringLiteral("HTTP %1").arg(httpStatus);
        // The status alone stays the message: the console line of an unknown symbol is the window's.
        check.unknownSymbol = replySaysUnknownSymbol(providerKey, httpStatus, body);
        return check;
    }

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (body.isEmpty() || error.error != QJsonParseError::NoError) {
        check.message = QStringLiteral("Malformed or empty JSON");
        return check;
    }

    const QJsonObject object = document.isObject() ? document.object() : QJsonObject();
    const QString key = providerKey.toLower();
    const QString apiMessage = providerApiMessage(object);
    if (!apiMessage.isEmpty()) {
        check.message = apiMessage;
        check.unknownSymbol = replySaysUnknownSymbol(providerKey, httpStatus, body);
        // A symbol that holds the letters ("**symbol** not found: CRATE") is not a limit.
        check.rateLimited =
            !check.unknownSymbol && (apiMessage.contains(QLatin1String("limit"), Qt::CaseInsensitive) ||
                                     apiMessage.contains(QLatin1String("frequency"), Qt::CaseInsensitive) ||
                                     apiMessage.contains(QLatin1String("rate"), Qt::CaseInsensitive));
        return check;
    }

    check.ok = payloadIsUsable(key, document, object);
    if (!check.ok) {
        check.message = QStringLiteral("Invalid or limited payload");
        check.unknownSymbol = replySaysUnknownSymbol(providerKey, httpStatus, body);
    }
    return check;
}

std::optional<QByteArray> retryAfterValue(const ProviderReplyHeaders &headers)
{
    // A hash has no order, so when a reply names the header twice in different cases the smallest name
    // wins: the same reply always gives the same answer.
    const QByteArray *value = nullptr;
    QByteArray chosenName;
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it) {
        if (it.key().compare("Retry-After", Qt::CaseInsensitive) != 0)
            continue;
        if (!value || it.key() < chosenName) {
            value = &it.value();
            chosenName = it.key();
        }
    }
    if (!value)
        return std::nullopt;
    return *value;
}

int retryAfterSeconds(const ProviderReplyHeaders &headers)
{
    const std::optional<QByteArray> value = retryAfterValue(headers);
    if (!value)
        return 0;
    bool ok = false;
    const int seconds = value->trimmed().toInt(&ok, 10);
    return ok && seconds > 0 ? seconds : 0;
}

namespace {

int monthNumber(const QString &name)
{
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i) {
        if (name.compare(QLatin1String(months[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 0;
}

QDateTime utcDateTime(int year, const QString &month, const QString &day, const QString &time)
{
    bool dayOk = false;
    const QDate date(year, monthNumber(month), day.toInt(&dayOk));
    const QTime clock = QTime::fromString(time, QStringLiteral("HH:mm:ss"));
    if (!dayOk || !date.isValid() || !clock.isValid())
        return QDateTime();
    return QDateTime(date, clock, Qt::UTC);
}

// An HTTP-date as UTC, or an invalid date-time. Read by hand rather than through a locale's format, so
// that neither the machine's language nor its time zone can change the answer. The weekday is skipped,
// not checked: a server that names the wrong day still means the date it gives.
QDateTime httpDate(const QByteArray &value, const QDateTime &now)
{
    const QString text = QString::fromLatin1(value).simplified();
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        const QStringList parts = text.mid(comma + 1).trimmed().split(QLatin1Char(' '));
        const auto gmt = [&parts]() {
            return parts.last().compare(QLatin1String("GMT"), Qt::CaseInsensitive) == 0;
        };
        if (parts.size() == 5 && gmt()) { // "06 Nov 1994 08:49:37 GMT"
            bool ok = false;
            const int year = parts.at(2).toInt(&ok);
            return ok && parts.at(2).size() == 4 ? utcDateTime(year, parts.at(1), parts.at(0), parts.at(3))
                                                 : QDateTime();
        }
        if (parts.size() == 3 && gmt()) { // "06-Nov-94 08:49:37 GMT"
            const QStringList day = parts.at(0).split(QLatin1Char('-'));
            bool ok = false;
            const int shortYear = day.size() == 3 && day.at(2).size() == 2 ? day.at(2).toInt(&ok) : -1;
            if (!ok || shortYear < 0)
                return QDateTime();
            // The century that puts the year at most 50 years ahead of now.
            int year = 2000 + shortYear;
            if (year > now.toUTC().date().year() + 50)
                year -= 100;
            return utcDateTime(year, day.at(1), day.at(0), parts.at(1));
        }
        return QDateTime();
    }
    const QStringList parts = text.split(QLatin1Char(' ')); // "Sun Nov 6 08:49:37 1994"
    if (parts.size() != 5)
        return QDateTime();
    bool ok = false;
    const int year = parts.at(4).toInt(&ok);
    return ok && parts.at(4).size() == 4 ? utcDateTime(year, parts.at(1), parts.at(2), parts.at(3))
                                         : QDateTime();
}

bool allDigits(const QByteArray &text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace

int retryAfterWaitSeconds(const QByteArray &value, const QDateTime &now)
{
    const QByteArray text = value.trimmed();
    if (allDigits(text)) {
        bool ok = false;
        const qlonglong seconds = text.toLongLong(&ok, 10);
        // Too many digits for any number is still a wait far beyond the cap.
        if (!ok)
            return kRetryAfterCapSeconds;
        return int(std::min<qlonglong>(seconds, kRetryAfterCapSeconds));
    }
    if (!now.isValid())
        return 0;
    const QDateTime date = httpDate(text, now);
    if (!date.isValid())
        return 0;
    const qint64 ms = now.msecsTo(date);
    if (ms <= 0)
        return 0;
    return int(std::min<qint64>((ms + 999) / 1000, kRetryAfterCapSeconds));
}

int hostWaitSeconds(int httpStatus, const ProviderReplyHeaders &headers, const QDateTime &now)
{
    if (httpStatus != 429 && httpStatus != 503)
        return 0;
    const std::optional<QByteArray> value = retryAfterValue(headers);
    return value ? retryAfterWaitSeconds(*value, now) : 0;
}

QString providerApiMessage(const QJsonObject &object)
{
    static const char *const keys[] = {"Note", "Information", "Error Message", "message", "error"};
    for (const char *key : keys) {
        const QString text = variantText(member(object, key)).trimmed();
        if (!text.isEmpty())
            return cutText(redactEchoedKeys(text), kApiMessageLength);
    }
    return QString();
}

bool isWithinSeconds(const QDateTime &from, const QDateTime &to, qint64 limitSeconds)
{
    if (!from.isValid() || !to.isValid() || limitSeconds < 0)
        return false;
    const qint64 elapsed = from.secsTo(to);
    return elapsed >= 0 && elapsed <= limitSeconds;
}
