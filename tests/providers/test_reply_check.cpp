/*
 * Checks the rules that judge a provider reply. evaluateProviderReply first checks the HTTP
 * status, then requires a JSON document, then looks for the provider's own message in an object
 * body, then applies a payload rule picked by words in the key or display name. Its result carries
 * ok, rateLimited, retryAfterSec and a message, which is empty on success. The helpers it relies
 * on are tested on their own: the Retry-After reading, the message extraction with its 180-unit
 * cut, the inclusive seconds window, and the capped wait from a delta or an HTTP date. The wait
 * and host-wait cases share a fixed UTC `now` so that date arithmetic is exact.
 */
#include "providers/reply_check.h"
#include "tests/support/test_main.h"

#include <QJsonArray>

namespace {

// Builds a one-entry header list; the name can be overridden to test spellings of the header name.
ProviderReplyHeaders retryAfter(const QByteArray &value, const QByteArray &name = "Retry-After")
{
    return {{name, value}};
}

} // namespace

class TestReplyCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void evaluate_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("status");
        QTest::addColumn<ProviderReplyHeaders>("headers");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("rateLimited");
        QTest::addColumn<int>("retryAfterSec");
        QTest::addColumn<QString>("message");

        // These are shared expectations for the rows below: an empty header list, the two failure
        // messages, and a minimal chart body that passes the yahoo rule.
        const ProviderReplyHeaders none;
        const QString invalid = QStringLiteral("Invalid or limited payload");
        const QString malformed = QStringLiteral("Malformed or empty JSON");
        const QByteArray yahooChart = R"({"chart":{"result":[{"meta":{}}]}})";

        // Statuses come before the body.
        QTest::newRow("429 with retry-after")
            << "finnhub" << 429 << retryAfter("30") << QByteArray(R"({"c":1})") << false << true << 30
            << "HTTP 429 rate limit";
        // A 429 status sets rateLimited and a 503 does not, yet both report the header's 30 s, so
        // retryAfterSec does not depend on the status. The valid body is ignored once the status
        // fails.
        QTest::newRow("503 keeps retry-after")
            << "finnhub" << 503 << retryAfter("30") << QByteArray(R"({"c":1})") << false << false << 30
            << "HTTP 503";
        // Status 0, where no HTTP reply came, is reported as "HTTP 0" like any other failing code.
        QTest::newRow("no status") << "yahoo_us" << 0 << none << QByteArray() << false << false << 0
                                   << "HTTP 0";
        // Success is the range 200 to 299 inclusive: 199 and 300 fail and 299 passes. Outside that
        // range even a body that would pass is rejected.
        QTest::newRow("199") << "yahoo_us" << 199 << none << yahooChart << false << false << 0 << "HTTP 199";
        QTest::newRow("300") << "yahoo_us" << 300 << none << yahooChart << false << false << 0 << "HTTP 300";
        QTest::newRow("404 with a good body")
            << "yahoo_us" << 404 << none << yahooChart << false << false << 0 << "HTTP 404";
        // Only 429 marks a rate limit at the status stage; 402 is a plain failure even though its
        // body has an error.
        QTest::newRow("402 plan limit is no rate limit")
            << "brapi_public" << 402 << none << QByteArray(R"({"error":true,"message":"limite"})") << false
            << false << 0 << "HTTP 402";
        QTest::newRow("299 counts as success")
            << "yahoo_us" << 299 << none << yahooChart << true << false << 0 << "";

        // Bodies that are not JSON documents.
        QTest::newRow("empty body") << "yahoo_us" << 200 << none << QByteArray() << false << false << 0
                                    << malformed;
        // The document must parse as a JSON object or array: plain text, blanks, a truncated body,
        // a bare scalar and trailing text all fail with the same message.
        QTest::newRow("text") << "yahoo_us" << 200 << none << QByteArray("Too Many Requests") << false
                              << false << 0 << malformed;
        QTest::newRow("blank") << "murvex_news" << 200 << none << QByteArray("  \n") << false << false << 0
                               << malformed;
        QTest::newRow("cut off") << "yahoo_us" << 200 << none << QByteArray(R"({"chart":{"result":[)")
                                 << false << false << 0 << malformed;
        QTest::newRow("bare number") << "other" << 200 << none << QByteArray("5") << false << false << 0
                                     << malformed;
        QTest::newRow("trailing garbage")
            << "other" << 200 << none << QByteArray("{} x") << false << false << 0 << malformed;

        // The provider's own message in a successful reply.
        QTest::newRow("note about call frequency")
            << "alpha_vantage" << 200 << none
            << QByteArray(
                   R"({"Note":"Thank you for using Alpha Vantage! Our standard API call frequency is 5 calls per minute."})")
            << false << true << 0
            << "Thank you for using Alpha Vantage! Our standard API call frequency is 5 calls per minute.";
        // Whether a message counts as a rate limit depends on words in it, not on which key held
        // it; "Invalid API call." carries none of them.
        QTest::newRow("error message without limit words")
            << "alpha_vantage" << 200 << none << QByteArray(R"({"Error Message":"Invalid API call."})")
            << false << false << 0 << "Invalid API call.";
        // The match is on substrings: "separate" contains "rate", and the next row shows "LIMIT"
        // matching whatever its case.
        QTest::newRow("rate inside another word counts")
            << "alpha_vantage" << 200 << none << QByteArray(R"({"Error Message":"Use a separate call."})")
            << false << true << 0 << "Use a separate call.";
        QTest::newRow("LIMIT in any case")
            << "finnhub" << 200 << none << QByteArray(R"({"error":"API LIMIT reached"})") << false << true
            << 0 << "API LIMIT reached";
        // A boolean false is still turned into the text "false" and fails the reply, while an
        // object under "error" is not turned into text and lets the payload rule decide.
        QTest::newRow("error false") << "brapi_public" << 200 << none
                                     << QByteArray(R"({"error":false,"results":[{}]})") << false << false << 0
                                     << "false";
        QTest::newRow("error object is ignored")
            << "brapi_public" << 200 << none << QByteArray(R"({"error":{"code":1},"results":[{}]})") << true
            << false << 0 << "";
        // A numeric message becomes its text, so 404 gives "404" and the reply fails.
        QTest::newRow("numeric message")
            << "twelvedata" << 200 << none << QByteArray(R"({"message":404,"close":"1"})") << false << false
            << 0 << "404";
        // A blank Note is skipped, the next key is used, and its value is trimmed of surrounding
        // blanks.
        QTest::newRow("blank note gives way")
            << "alpha_vantage" << 200 << none << QByteArray(R"({"Note":"  ","Information":" Daily cap "})")
            << false << false << 0 << "Daily cap";
        // "message" is taken ahead of "error", so the provider's wording is shown.
        QTest::newRow("message ahead of error")
            << "brapi_public" << 200 << none
            << QByteArray(R"({"error":true,"message":"Nao encontramos a acao G3X"})") << false << false << 0
            << "Nao encontramos a acao G3X";
        // The word that follows "API key as" is replaced with [redacted], and the rest of the text
        // stays as it was; "rate limit" in it also sets rateLimited.
        QTest::newRow("echoed key is redacted")
            << "alpha_vantage" << 200 << none
            << QByteArray(
                   R"({"Information":"We have detected your API key as ABC123SECRET and our standard API rate limit is 25 requests per day."})")
            << false << true << 0
            << "We have detected your API key as [redacted] and our standard API rate limit is 25 requests "
               "per day.";
        // An apikey query value is replaced up to the next '&', and the other parameters stay as
        // they were.
        QTest::newRow("key in an echoed URL is redacted")
            << "twelvedata" << 200 << none
            << QByteArray("{\"message\":\"Bad call https://x.test/quote?symbol=A&apikey=SECRET9&b=1\"}")
            << false << false << 0 << "Bad call https://x.test/quote?symbol=A&apikey=[redacted]&b=1";
        // Message lookup applies only to objects, so an array body passes on to the payload rule,
        // which accepts it here.
        QTest::newRow("array document has no message")
            << "binance_public" << 200 << none << QByteArray(R"([{"message":"limit"}])") << true << false << 0
            << "";

        // Payload tests, chosen by words in the key or the display name.
        QTest::newRow("binance last price")
            << "binance_public" << 200 << none << QByteArray(R"({"lastPrice":"4.0000"})") << true << false
            << 0 << "";
        // Keys are matched in any case and by display name, so "Binance Public" picks the same
        // rule as "binance_public". The price must be text holding a finite number; an array
        // passes as it is.
        QTest::newRow("binance price")
            << "Binance Public" << 200 << none << QByteArray(R"({"price":"1"})") << true << false << 0 << "";
        QTest::newRow("binance array")
            << "binance_public" << 200 << none << QByteArray("[]") << true << false << 0 << "";
        QTest::newRow("binance number is not text")
            << "binance_public" << 200 << none << QByteArray(R"({"lastPrice":4})") << false << false << 0
            << invalid;
        QTest::newRow("binance infinite price")
            << "binance_public" << 200 << none << QByteArray(R"({"lastPrice":"inf"})") << false << false << 0
            << invalid;
        // An error object with a code and no price field fails the payload rule, and the generic
        // message is shown instead of "msg".
        QTest::newRow("binance error code")
            << "binance_public" << 200 << none << QByteArray(R"({"code":-1121,"msg":"Invalid symbol."})")
            << false << false << 0 << invalid;
        // The chart must hold a non-empty result array, or the body must be a quoteResponse; an
        // empty or null result fails.
        QTest::newRow("yahoo chart") << "yahoo_us" << 200 << none << yahooChart << true << false << 0 << "";
        QTest::newRow("yahoo quote response")
            << "Yahoo .SA Public" << 200 << none << QByteArray(R"({"quoteResponse":{"result":[{}]}})") << true
            << false << 0 << "";
        QTest::newRow("yahoo empty chart")
            << "yahoo_us" << 200 << none << QByteArray(R"({"chart":{"result":[]}})") << false << false << 0
            << invalid;
        QTest::newRow("yahoo null result")
            << "yahoo_fx" << 200 << none
            << QByteArray(R"({"chart":{"result":null,"error":{"code":"Not Found"}}})") << false << false << 0
            << invalid;
        // The results array must be non-empty.
        QTest::newRow("brapi results")
            << "brapi_keyed" << 200 << none << QByteArray(R"({"results":[{}]})") << true << false << 0 << "";
        QTest::newRow("brapi no results")
            << "BrAPI" << 200 << none << QByteArray(R"({"results":[]})") << false << false << 0 << invalid;
        // A non-empty Global Quote passes, and the gainer rows show that either non-empty
        // top_gainers or non-empty top_losers is enough.
        QTest::newRow("alpha global quote")
            << "alpha_vantage" << 200 << none << QByteArray(R"({"Global Quote":{"05. price":"1"}})") << true
            << false << 0 << "";
        QTest::newRow("alpha empty global quote")
            << "alpha_vantage" << 200 << none << QByteArray(R"({"Global Quote":{}})") << false << false << 0
            << invalid;
        QTest::newRow("alpha gainers")
            << "alpha_vantage" << 200 << none << QByteArray(R"({"top_gainers":[{}],"top_losers":[]})") << true
            << false << 0 << "";
        QTest::newRow("alpha losers") << "Alpha Vantage" << 200 << none
                                      << QByteArray(R"({"top_losers":[{}]})") << true << false << 0 << "";
        // "c" must be a JSON number other than 0; the same value written as text fails.
        QTest::newRow("finnhub price")
            << "finnhub" << 200 << none << QByteArray(R"({"c":1.5})") << true << false << 0 << "";
        QTest::newRow("finnhub zero") << "finnhub" << 200 << none << QByteArray(R"({"c":0,"dp":null})")
                                      << false << false << 0 << invalid;
        QTest::newRow("finnhub text price")
            << "finnhub" << 200 << none << QByteArray(R"({"c":"1.5"})") << false << false << 0 << invalid;
        // "close" may be text or a number, but it must be finite and not zero.
        QTest::newRow("twelve text close")
            << "twelvedata" << 200 << none << QByteArray(R"({"close":"148.85"})") << true << false << 0 << "";
        QTest::newRow("twelve number close")
            << "Twelve Data" << 200 << none << QByteArray(R"({"close":2})") << true << false << 0 << "";
        QTest::newRow("twelve zero text") << "twelvedata" << 200 << none << QByteArray(R"({"close":"0"})")
                                          << false << false << 0 << invalid;
        QTest::newRow("twelve nan text") << "twelvedata" << 200 << none << QByteArray(R"({"close":"nan"})")
                                         << false << false << 0 << invalid;
        // The body must be a non-empty array; the price inside may be a number or text, and an
        // object fails.
        QTest::newRow("fmp array") << "fmp" << 200 << none << QByteArray(R"([{"price":145.7}])") << true
                                   << false << 0 << "";
        QTest::newRow("fmp display name, text price")
            << "Financial Modeling Prep" << 200 << none << QByteArray(R"([{"price":"145.7"}])") << true
            << false << 0 << "";
        QTest::newRow("fmp empty array")
            << "fmp" << 200 << none << QByteArray("[]") << false << false << 0 << invalid;
        QTest::newRow("fmp object") << "fmp" << 200 << none << QByteArray(R"({"price":1})") << false << false
                                    << 0 << invalid;
        // An array passes even when empty, and an object passes only when it has at least one key.
        QTest::newRow("murvex array")
            << "murvex_news" << 200 << none << QByteArray("[]") << true << false << 0 << "";
        QTest::newRow("murvex empty object")
            << "Murvex JSON" << 200 << none << QByteArray("{}") << false << false << 0 << invalid;
        QTest::newRow("murvex object")
            << "murvex_news" << 200 << none << QByteArray(R"({"items":[]})") << true << false << 0 << "";
        // A key that matches no rule accepts any parsed document.
        QTest::newRow("other provider, any document")
            << "newsapi" << 200 << none << QByteArray("{}") << true << false << 0 << "";
        // The key contains both "binance" and "yahoo"; the binance rule is tried first, and a
        // chart body has no price for it.
        QTest::newRow("first rule wins")
            << "binance_yahoo" << 200 << none << QByteArray(R"({"chart":{"result":[{}]}})") << false << false
            << 0 << invalid;
    }

    void evaluate()
    {
        QFETCH(QString, key);
        QFETCH(int, status);
        QFETCH(ProviderReplyHeaders, headers);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(bool, rateLimited);
        QFETCH(int, retryAfterSec);
        QFETCH(QString, message);

        const ProviderReplyCheck check = evaluateProviderReply(key, status, headers, body);
        // The message is compared first, so a failing row reports the reason text before the
        // flags.
        QCOMPARE(check.message, message);
        QCOMPARE(check.ok, ok);
        QCOMPARE(check.rateLimited, rateLimited);
        QCOMPARE(check.retryAfterSec, retryAfterSec);
    }

    // The header name is matched in any case but must be exact, and the value must be a plain
    // positive decimal integer after trimming that fits in an int. Anything else gives 0.
    void retryAfterSeconds_data()
    {
        QTest::addColumn<ProviderReplyHeaders>("headers");
        QTest::addColumn<int>("expected");
        QTest::newRow("absent") << ProviderReplyHeaders{{"Content-Type", "application/json"}} << 0;
        QTest::newRow("plain") << retryAfter("30") << 30;
        QTest::newRow("blanks around") << retryAfter(" 12 ") << 12;
        QTest::newRow("lower-case name") << retryAfter("7", "retry-after") << 7;
        QTest::newRow("upper-case name") << retryAfter("8", "RETRY-AFTER") << 8;
        QTest::newRow("negative") << retryAfter("-5") << 0;
        QTest::newRow("zero") << retryAfter("0") << 0;
        QTest::newRow("http date") << retryAfter("Wed, 21 Oct 2015 07:28:00 GMT") << 0;
        QTest::newRow("fraction") << retryAfter("1.5") << 0;
        QTest::newRow("hex") << retryAfter("0x10") << 0;
        QTest::newRow("empty") << retryAfter("") << 0;
        // 2147483647 is INT_MAX and is kept; one more overflows and reads as 0 rather than
        // wrapping.
        QTest::newRow("largest int") << retryAfter("2147483647") << 2147483647;
        QTest::newRow("beyond int") << retryAfter("2147483648") << 0;
        QTest::newRow("far beyond int") << retryAfter("99999999999999999999999") << 0;
        QTest::newRow("longer name") << retryAfter("5", "Retry-After-Ms") << 0;
        // Three spellings of the same name give 3, the value of the last entry.
        QTest::newRow("two spellings, same answer every time")
            << ProviderReplyHeaders{{"retry-after", "9"}, {"Retry-After", "5"}, {"RETRY-after", "3"}} << 3;
    }

    void retryAfterSeconds()
    {
        QFETCH(ProviderReplyHeaders, headers);
        QFETCH(int, expected);
        QCOMPARE(::retryAfterSeconds(headers), expected);
    }

    void apiMessageIsCut()
    {
        const QString longText(400, QLatin1Char('x'));
        // Message text is cut to 180 UTF-16 units, so 400 'x' become 180.
        QCOMPARE(providerApiMessage(QJsonObject{{"Note", longText}}), QString(180, QLatin1Char('x')));

        // Character 180 is the first half of a pair: the whole pair goes rather than half of it.
        QString withPair(179, QLatin1Char('a'));
        // The 179 'a' fill units 0 to 178, and the pair would take units 179 and 180. A 180-unit
        // cut would split it, so the result drops the pair and everything after it.
        withPair += QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("tail");
        const QString cut = providerApiMessage(QJsonObject{{"message", withPair}});
        QCOMPARE(cut, QString(179, QLatin1Char('a')));
        QVERIFY(cut.isValidUtf16());
    }

    void apiMessageTextConversions_data()
    {
        QTest::addColumn<QJsonObject>("object");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QJsonObject{{"other", "x"}} << "";
        // true becomes "true"; null and arrays give no message, and a fraction keeps its decimal
        // text.
        QTest::newRow("true") << QJsonObject{{"error", true}} << "true";
        QTest::newRow("null") << QJsonObject{{"error", QJsonValue::Null}} << "";
        QTest::newRow("array") << QJsonObject{{"message", QJsonArray{1}}} << "";
        QTest::newRow("fraction") << QJsonObject{{"message", 1.5}} << "1.5";
        // Note is looked up before message, and message before error, so "n" wins. The next row
        // shows that key names are matched with case.
        QTest::newRow("order") << QJsonObject{{"error", "e"}, {"Note", "n"}, {"message", "m"}} << "n";
        QTest::newRow("case matters") << QJsonObject{{"note", "n"}, {"Message", "m"}} << "";
    }

    void apiMessageTextConversions()
    {
        QFETCH(QJsonObject, object);
        QFETCH(QString, expected);
        QCOMPARE(providerApiMessage(object), expected);
    }

    // True only when both times are valid, `to` is not before `from`, and the gap is no more than
    // the limit.
    void isWithinSeconds_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("expected");
        const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
        QTest::newRow("equal, limit 0") << t0 << t0 << qint64(0) << true;
        QTest::newRow("inside") << t0 << t0.addSecs(899) << qint64(900) << true;
        QTest::newRow("at the limit") << t0 << t0.addSecs(900) << qint64(900) << true;
        QTest::newRow("past the limit") << t0 << t0.addSecs(901) << qint64(900) << false;
        // 900.999 s still counts as 900 whole seconds, so it is inside a 900 s limit.
        QTest::newRow("fraction below the next second") << t0 << t0.addMSecs(900999) << qint64(900) << true;
        QTest::newRow("to before from") << t0 << t0.addSecs(-1) << qint64(900) << false;
        // A negative limit fails even for equal times.
        QTest::newRow("negative limit") << t0 << t0 << qint64(-1) << false;
        QTest::newRow("invalid from") << QDateTime() << t0 << qint64(900) << false;
        QTest::newRow("invalid to") << t0 << QDateTime() << qint64(900) << false;
    }

    void isWithinSeconds()
    {
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(qint64, limit);
        QFETCH(bool, expected);
        QCOMPARE(::isWithinSeconds(from, to, limit), expected);
    }

    // The wait a value asks for, against a fixed now: Sun, 06 Nov 1994 08:49:37 GMT.
    void retryAfterWaitSeconds_data()
    {
        // The value is either a non-negative delta of digits or an HTTP date. The result is the
        // wait in seconds from `now`, capped at kRetryAfterCapSeconds, which these rows take to be
        // 300.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("delta") << QByteArray("30") << 30;
        QTest::newRow("delta with blanks") << QByteArray(" 12 ") << 12;
        QTest::newRow("zero") << QByteArray("0") << 0;
        QTest::newRow("at the cap") << QByteArray("300") << 300;
        // 86400 and an overflowing digit string are both capped rather than rejected.
        QTest::newRow("absurd delta is capped") << QByteArray("86400") << kRetryAfterCapSeconds;
        QTest::newRow("beyond any number is capped") << QByteArray("99999999999999999999999") << 300;
        QTest::newRow("negative") << QByteArray("-5") << 0;
        // A sign is not allowed, so "+5" is rejected like "-5".
        QTest::newRow("signed") << QByteArray("+5") << 0;
        QTest::newRow("fraction") << QByteArray("1.5") << 0;
        QTest::newRow("empty") << QByteArray("") << 0;
        QTest::newRow("garbage") << QByteArray("soon") << 0;
        // 08:50:07 minus the fixed 08:49:37 gives 30 s.
        QTest::newRow("imf date 30 s ahead") << QByteArray("Sun, 06 Nov 1994 08:50:07 GMT") << 30;
        // The weekday is not checked against the date.
        QTest::newRow("imf date, wrong weekday") << QByteArray("Mon, 06 Nov 1994 08:50:07 GMT") << 30;
        QTest::newRow("imf date, part of a second rounds up")
            << QByteArray("Sun, 06 Nov 1994 08:49:38 GMT") << 1;
        // The RFC 850 and asctime formats give the same 30 s as the IMF form.
        QTest::newRow("rfc 850 date") << QByteArray("Sunday, 06-Nov-94 08:50:07 GMT") << 30;
        QTest::newRow("asctime date") << QByteArray("Sun Nov  6 08:50:07 1994") << 30;
        QTest::newRow("date an hour ahead is capped") << QByteArray("Sun, 06 Nov 1994 09:49:37 GMT") << 300;
        QTest::newRow("date now") << QByteArray("Sun, 06 Nov 1994 08:49:37 GMT") << 0;
        QTest::newRow("date past") << QByteArray("Wed, 21 Oct 1992 07:28:00 GMT") << 0;
        // A date without GMT is rejected and gives 0.
        QTest::newRow("date without zone") << QByteArray("Sun, 06 Nov 1994 08:50:07") << 0;
        // November has 30 days, so the 31st is rejected rather than rolled over.
        QTest::newRow("impossible date") << QByteArray("Sun, 31 Nov 1994 08:50:07 GMT") << 0;
        QTest::newRow("unknown month") << QByteArray("Sun, 06 Foo 1994 08:50:07 GMT") << 0;
    }

    void retryAfterWaitSeconds()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        // The fixed UTC `now` makes the date rows give exact waits.
        const QDateTime now(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC);
        QCOMPARE(::retryAfterWaitSeconds(value, now), expected);
    }

    // Only a 429 or a 503 that says how long holds its host back.
    void hostWaitSeconds_data()
    {
        // Only 429 and 503 turn the header into a wait; other statuses, and status 0, give 0
        // whatever the header says.
        QTest::addColumn<int>("status");
        QTest::addColumn<ProviderReplyHeaders>("headers");
        QTest::addColumn<int>("expected");
        QTest::newRow("429 with delta") << 429 << retryAfter("30") << 30;
        QTest::newRow("503 with delta") << 503 << retryAfter("30") << 30;
        QTest::newRow("429 with date") << 429 << retryAfter("Sun, 06 Nov 1994 08:50:07 GMT") << 30;
        QTest::newRow("lower-case name") << 429 << retryAfter("7", "retry-after") << 7;
        // 100000 s is capped to 300, the same cap as for a bare value.
        QTest::newRow("429 absurd") << 429 << retryAfter("100000") << 300;
        QTest::newRow("429 without header") << 429 << ProviderReplyHeaders{} << 0;
        QTest::newRow("500 with header") << 500 << retryAfter("30") << 0;
        QTest::newRow("200 with header") << 200 << retryAfter("30") << 0;
        QTest::newRow("no status") << 0 << retryAfter("30") << 0;
    }

    void hostWaitSeconds()
    {
        QFETCH(int, status);
        QFETCH(ProviderReplyHeaders, headers);
        QFETCH(int, expected);
        // The same fixed `now` makes the 08:50:07 date give 30 s.
        const QDateTime now(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC);
        QCOMPARE(::hostWaitSeconds(status, headers, now), expected);
    }
};

MVX_TEST_MAIN(TestReplyCheck)
#include "test_reply_check.moc"
