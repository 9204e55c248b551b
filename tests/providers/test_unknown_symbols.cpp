/*
 * Tests how a provider reply is read as the venue not knowing a symbol, and what follows from it.
 * replySaysUnknownSymbol and evaluateProviderReply get the same provider name, HTTP status and
 * body and must agree, while unknownSymbolWords pulls the venue's own text from the body alone.
 * Each provider's counted case sits beside near misses, and recorded replies are read from the
 * directory named by MVX_REALDATA_DIR, skipped when it is absent. The last slots cover
 * unknownSymbolRetryMs, the doubling wait before asking again, and UnknownSymbols, which counts
 * refusals per symbol until a price clears them.
 */
#include "providers/reply_check.h"
#include "providers/unknown_symbols.h"
#include "tests/support/test_main.h"

#include <QFile>

// The rules behind "the venue does not know this symbol": which replies say so, and how often such a
// symbol is asked again.
class TestUnknownSymbols : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Binance counts only with status 400 and the number -1121 in code. The same code as a JSON
    // string, or the same body under 200, 429 or 503, does not count. A provider is matched by its
    // key or by its display name.
    void repliesThatSayTheSymbolIsUnknown_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("unknown");
        QTest::addColumn<QString>("words");

        const QByteArray binance = R"({"code":-1121,"msg":"Invalid symbol."})";
        const QByteArray yahoo = R"({"chart":{"result":null,"error":{"code":"Not Found",)"
                                 R"("description":"No data found, symbol may be delisted"}}})";
        QTest::newRow("binance -1121") << "binance_public" << 400 << binance << true << "Invalid symbol.";
        QTest::newRow("binance -1121 by display name")
            << "Binance Public" << 400 << binance << true << "Invalid symbol.";
        // The words are read from the body whatever the status or code, so they come back even on
        // rows that do not count.
        QTest::newRow("binance other code")
            << "binance_public" << 400 << QByteArray(R"({"code":-1100,"msg":"Illegal characters"})") << false
            << "Illegal characters";
        QTest::newRow("binance -1121 as text")
            << "binance_public" << 400 << QByteArray(R"({"code":"-1121","msg":"Invalid symbol."})") << false
            << "Invalid symbol.";
        QTest::newRow("binance -1121 inside a 200")
            << "binance_public" << 200 << binance << false << "Invalid symbol.";
        QTest::newRow("binance -1121 with a 429: a limit, not the symbol")
            << "binance_public" << 429 << binance << false << "Invalid symbol.";
        QTest::newRow("binance -1121 with a 503")
            << "binance_public" << 503 << binance << false << "Invalid symbol.";
        // Yahoo counts on a 404 whose chart.error is an object with the code Not Found. The
        // description supplies only the words, and without one the words are empty.
        QTest::newRow("yahoo 404 with its error")
            << "yahoo_us" << 404 << yahoo << true << "No data found, symbol may be delisted";
        QTest::newRow("yahoo 404 code only")
            << "yahoo_b3" << 404 << QByteArray(R"({"chart":{"result":null,"error":{"code":"Not Found"}}})")
            << true << "";
        QTest::newRow("yahoo 400 before listing: a bad request, not an unknown symbol")
            << "yahoo_us" << 400
            << QByteArray("{\"chart\":{\"result\":null,\"error\":{\"code\":\"Bad Request\","
                          "\"description\":\"Data does not exist\"}}}")
            << false << "Data does not exist";
        // A 404 without that JSON, an empty error object or an error given as a string all fail
        // the rule, so a 404 from anything standing in front of the host does not mark the symbol.
        QTest::newRow("yahoo bare 404 from a proxy")
            << "yahoo_us" << 404 << QByteArray("<html>Not Found</html>") << false << "";
        QTest::newRow("yahoo 404 empty error object")
            << "yahoo_us" << 404 << QByteArray(R"({"chart":{"result":null,"error":{}}})") << false << "";
        QTest::newRow("yahoo error is not an object")
            << "yahoo_us" << 404 << QByteArray(R"({"chart":{"result":null,"error":"gone"}})") << false << "";
        // brapi counts only on a 404 whose error is the boolean true and whose message begins with
        // the not-found phrase; a message such as x fails. unknownSymbolWords reads no words from
        // brapi's message, so every brapi row expects empty words.
        QTest::newRow("brapi 404: not read as unknown")
            << "brapi_public" << 404 << QByteArray(R"({"error":true,"message":"x"})") << false << "";
        // brapi's own 404 for a ticker it does not list, whatever the token, in the words it uses.
        const QByteArray brapi = QByteArray(R"({"error":true,"message":"Não encontramos a ação ZZZZ3"})");
        QTest::newRow("brapi 404 not found") << "brapi_public" << 404 << brapi << true << "";
        QTest::newRow("brapi 404 not found, keyed") << "brapi_keyed" << 404 << brapi << true << "";
        QTest::newRow("brapi 404 not found by display name") << "BrAPI" << 404 << brapi << true << "";
        // The phrase is compared without accents or case, after leading spaces are dropped.
        QTest::newRow("brapi 404 not found, unaccented and in capitals")
            << "brapi_public" << 404
            << QByteArray(R"({"error":true,"message":"  NAO ENCONTRAMOS a acao ZZZZ3"})") << true << "";
        // The flag must be present and a real boolean; the string "true" is not enough.
        QTest::newRow("brapi 404 not found without its error flag")
            << "brapi_public" << 404 << QByteArray(R"({"message":"Não encontramos a ação ZZZZ3"})") << false
            << "";
        QTest::newRow("brapi 404 not found with the flag as text")
            << "brapi_public" << 404
            << QByteArray(R"({"error":"true","message":"Não encontramos a ação ZZZZ3"})") << false << "";
        // The phrase later in the message does not count: it has to come first.
        QTest::newRow("brapi 404 whose message says something else first")
            << "brapi_public" << 404
            << QByteArray(R"({"error":true,"message":"Rota inválida. Não encontramos a página"})") << false
            << "";
        QTest::newRow("brapi bare 404 from a proxy")
            << "brapi_public" << 404 << QByteArray("<html>Not Found</html>") << false << "";
        // The same words with another status are no word about the symbol: a bad request, a token
        // refused, the plan's limit, a host that asks to slow down, a success.
        QTest::newRow("brapi 400 with the words") << "brapi_public" << 400 << brapi << false << "";
        QTest::newRow("brapi 401 with the words") << "brapi_keyed" << 401 << brapi << false << "";
        QTest::newRow("brapi 402 with the words") << "brapi_keyed" << 402 << brapi << false << "";
        QTest::newRow("brapi 429 with the words") << "brapi_public" << 429 << brapi << false << "";
        QTest::newRow("brapi 200 with the words") << "brapi_public" << 200 << brapi << false << "";
        // The words are flattened to one line, the newline becoming a space, and the value after
        // apikey= is replaced with [redacted], so a key the venue echoes does not reach the log.
        QTest::newRow("words on one line, an echoed key hidden")
            << "binance_public" << 400
            << QByteArray(R"({"code":-1121,"msg":"Invalid\nsymbol, see /api?apikey=SECRET123"})") << true
            << "Invalid symbol, see /api?apikey=[redacted]";
    }

    // The check marks the refusal without changing its message, and the words are the venue's own.
    void repliesThatSayTheSymbolIsUnknown()
    {
        QFETCH(QString, provider);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, unknown);
        QFETCH(QString, words);
        QCOMPARE(replySaysUnknownSymbol(provider, status, body), unknown);
        const ProviderReplyCheck check = evaluateProviderReply(provider, status, {}, body);
        QCOMPARE(check.unknownSymbol, unknown);
        if (unknown) {
            // When a reply counts, the check is neither ok nor rate limited, and its message is
            // only the status, e.g. "HTTP 400" for the counted Binance rows.
            QVERIFY(!check.ok && !check.rateLimited);
            QCOMPARE(check.message, QStringLiteral("HTTP %1").arg(status));
        }
        QCOMPARE(unknownSymbolWords(body), words);
    }

    // The recorded replies the providers send for a symbol they do not know.
    void recordedRefusals_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("unknown");
        QTest::newRow("binance -1121") << "binance/rest_error_generic_-1121_doc.json"
                                       << "binance_public" << 400 << true;
        QTest::newRow("yahoo 404 delisted") << "yahoo/chart_error_404_SI_no_data_found.json"
                                            << "yahoo_us" << 404 << true;
        QTest::newRow("yahoo 400 before listing") << "yahoo/chart_error_400_BEKE_data_doesnt_exist.json"
                                                  << "yahoo_us" << 400 << false;
    }

    void recordedRefusals()
    {
        QFETCH(QString, file);
        QFETCH(QString, provider);
        QFETCH(int, status);
        QFETCH(bool, unknown);
        // With an empty variable the path would start at the root. The skip tests the empty name
        // first, and the || keeps open from being called in that case.
        const QString dir = qEnvironmentVariable("MVX_REALDATA_DIR");
        QFile recorded(dir + QLatin1Char('/') + file);
        if (dir.isEmpty() || !recorded.open(QIODevice::ReadOnly))
            QSKIP("the recorded replies are not at hand");
        const QByteArray body = recorded.readAll();
        QCOMPARE(evaluateProviderReply(provider, status, {}, body).unknownSymbol, unknown);
        // A recorded refusal that counts must also carry the venue's words, unlike the hand-made
        // Yahoo row with a code only.
        if (unknown)
            QVERIFY(!unknownSymbolWords(body).isEmpty());
    }

    // The keyed providers say they do not know a symbol inside a success (or, Twelve Data, with a 4xx as
    // well). Near misses, which must not count: a limit, a key refused, a symbol known but not traded.
    // The check's message stays what it was: the console's failure line does not change.
    void keyedProvidersSayTheSymbolIsUnknown_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("unknown");
        QTest::addColumn<QString>("message");

        // Finnhub counts on a 200 whose c, h, l, o, pc and t are all zero; d and dp may be null or
        // missing. Every 200 row without a price keeps the message "Invalid or limited payload",
        // counted or not, so the flag is the only change.
        const QByteArray zeros = R"({"c":0,"d":null,"dp":null,"h":0,"l":0,"o":0,"pc":0,"t":0})";
        const QString invalid = QStringLiteral("Invalid or limited payload");
        QTest::newRow("finnhub zeros, no time") << "finnhub" << 200 << zeros << true << invalid;
        QTest::newRow("finnhub zeros by display name") << "Finnhub" << 200 << zeros << true << invalid;
        QTest::newRow("finnhub zeros without d and dp")
            << "finnhub" << 200 << QByteArray(R"({"c":0,"h":0,"l":0,"o":0,"pc":0,"t":0})") << true << invalid;
        // A nonzero t means the venue has a time for the symbol, so it does not count; neither
        // does a nonzero pc, a missing t or an empty object.
        QTest::newRow("finnhub zeros with a real time: known, not traded")
            << "finnhub" << 200
            << QByteArray(R"({"c":0,"d":null,"dp":null,"h":0,"l":0,"o":0,"pc":0,"t":1718890000})") << false
            << invalid;
        QTest::newRow("finnhub no price but a previous close")
            << "finnhub" << 200 << QByteArray(R"({"c":0,"h":0,"l":0,"o":0,"pc":12.5,"t":0})") << false
            << invalid;
        QTest::newRow("finnhub zeros without a time field")
            << "finnhub" << 200 << QByteArray(R"({"c":0,"h":0,"l":0,"o":0,"pc":0})") << false << invalid;
        QTest::newRow("finnhub empty object") << "finnhub" << 200 << QByteArray("{}") << false << invalid;
        // Under a 500 the message is the status and the zeros are not read as unknown.
        QTest::newRow("finnhub zeros with a 500") << "finnhub" << 500 << zeros << false << "HTTP 500";
        // A limit given in an error field inside a 200 does not count, and its text becomes the
        // message.
        QTest::newRow("finnhub limit inside a 200")
            << "finnhub" << 200 << QByteArray(R"({"error":"API limit reached. Please try again later."})")
            << false << "API limit reached. Please try again later.";
        // A real quote passes with an empty message.
        QTest::newRow("finnhub priced") << "finnhub" << 200
                                        << QByteArray(R"({"c":261.74,"h":263.31,"l":260.68,"o":261.07,)"
                                                      R"("pc":259.45,"t":1582641000})")
                                        << false << "";

        // FMP counts on a 200 whose body is an empty JSON array, with spaces around it allowed. An
        // entry with price 0 does not count, and the same empty array under 404 gives "HTTP 404".
        QTest::newRow("fmp empty list") << "fmp" << 200 << QByteArray("[]") << true << invalid;
        QTest::newRow("fmp empty list by display name")
            << "Financial Modeling Prep" << 200 << QByteArray(" [ ] ") << true << invalid;
        QTest::newRow("fmp an entry without a price")
            << "fmp" << 200 << QByteArray(R"([{"symbol":"ZZZZQ","price":0}])") << false << invalid;
        QTest::newRow("fmp empty list with a 404") << "fmp" << 404 << QByteArray("[]") << false << "HTTP 404";
        QTest::newRow("fmp key refused")
            << "fmp" << 200 << QByteArray(R"({"Error Message":"Invalid API KEY."})") << false
            << "Invalid API KEY.";

        // Alpha Vantage counts on an empty Global Quote object in a 200, or on an invalid-call
        // Error Message that names GLOBAL_QUOTE. The same message naming another function does not
        // count.
        QTest::newRow("alpha empty Global Quote")
            << "alpha_vantage" << 200 << QByteArray(R"({"Global Quote": {}})") << true << invalid;
        QTest::newRow("alpha invalid call for GLOBAL_QUOTE")
            << "alpha_vantage" << 200
            << QByteArray("{\"Error Message\":\"Invalid API call. Please retry or visit the documentation "
                          "(https://www.alphavantage.co/documentation/) for GLOBAL_QUOTE.\"}")
            << true
            << "Invalid API call. Please retry or visit the documentation "
               "(https://www.alphavantage.co/documentation/) for GLOBAL_QUOTE.";
        QTest::newRow("alpha invalid call for another function")
            << "alpha_vantage" << 200
            << QByteArray("{\"Error Message\":\"Invalid API call. Please retry or visit the documentation "
                          "(https://www.alphavantage.co/documentation/) for TIME_SERIES_INTRADAY.\"}")
            << false
            << "Invalid API call. Please retry or visit the documentation "
               "(https://www.alphavantage.co/documentation/) for TIME_SERIES_INTRADAY.";
        // A Note or an Information field wins even beside an empty Global Quote: nothing is
        // counted and its text becomes the message.
        QTest::newRow("alpha note about the call frequency")
            << "alpha_vantage" << 200
            << QByteArray(R"({"Note":"Our standard API call frequency is 5 calls per minute."})") << false
            << "Our standard API call frequency is 5 calls per minute.";
        QTest::newRow("alpha information about the daily limit beside an empty quote")
            << "alpha_vantage" << 200
            << QByteArray(R"({"Global Quote":{},"Information":"25 requests per day."})") << false
            << "25 requests per day.";
        // A missing or refused key comes as an Error Message that names no function, so it does
        // not count.
        QTest::newRow("alpha key missing")
            << "alpha_vantage" << 200
            << QByteArray(R"({"Error Message":"the parameter apikey is invalid or missing."})") << false
            << "the parameter apikey is invalid or missing.";
        QTest::newRow("alpha empty Global Quote with a 503")
            << "alpha_vantage" << 503 << QByteArray(R"({"Global Quote": {}})") << false << "HTTP 503";

        // Twelve Data counts when the body has status "error", code 404 and a message that the
        // symbol is not found, under a 200 or a 404. Under the 404 the message becomes "HTTP 404",
        // under the 200 it is the body's text.
        const QByteArray notFound = "{\"code\":404,\"message\":\"**symbol** not found: ZZZZQ. Please specify"
                                    " it correctly according to API Documentation.\",\"status\":\"error\"}";
        const QString notFoundText =
            QStringLiteral("**symbol** not found: ZZZZQ. Please specify it correctly "
                           "according to API Documentation.");
        QTest::newRow("twelve data symbol not found in a 200")
            << "twelvedata" << 200 << notFound << true << notFoundText;
        QTest::newRow("twelve data symbol not found with a 404")
            << "twelvedata" << 404 << notFound << true << "HTTP 404";
        // CRATE carries the word rate, yet the row still counts, and the slot checks that every
        // counted row is not rate limited.
        QTest::newRow("twelve data a symbol holding the word rate")
            << "twelvedata" << 200
            << QByteArray("{\"code\":404,\"message\":\"**symbol** not found: CRATE.\",\"status\":\"error\"}")
            << true << "**symbol** not found: CRATE.";
        // Codes 401 and 429 in the body, a key refused and credits spent, do not count.
        QTest::newRow("twelve data key refused")
            << "twelvedata" << 200
            << QByteArray("{\"code\":401,\"message\":\"**apikey** parameter is incorrect or not specified.\","
                          "\"status\":\"error\"}")
            << false << "**apikey** parameter is incorrect or not specified.";
        QTest::newRow("twelve data out of credits")
            << "twelvedata" << 200
            << QByteArray(
                   R"({"code":429,"message":"You have run out of API credits for the current minute.",)"
                   R"("status":"error"})")
            << false << "You have run out of API credits for the current minute.";
        // Without status "error" the not-found message is not enough.
        QTest::newRow("twelve data not found without the error status")
            << "twelvedata" << 200 << QByteArray("{\"message\":\"**symbol** not found: ZZZZQ.\"}") << false
            << "**symbol** not found: ZZZZQ.";
        // Under an HTTP 429 the limit comes first: the message is "HTTP 429 rate limit" and the
        // symbol is not marked.
        QTest::newRow("twelve data not found with a 429")
            << "twelvedata" << 429 << notFound << false << "HTTP 429 rate limit";

        // Yahoo's quote list leaves an unknown symbol out without a word; only its 404 speaks.
        QTest::newRow("yahoo empty quote list")
            << "yahoo_us" << 200 << QByteArray(R"({"quoteResponse":{"result":[],"error":null}})") << false
            << invalid;
    }

    void keyedProvidersSayTheSymbolIsUnknown()
    {
        QFETCH(QString, provider);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, unknown);
        QFETCH(QString, message);
        QCOMPARE(replySaysUnknownSymbol(provider, status, body), unknown);
        const ProviderReplyCheck check = evaluateProviderReply(provider, status, {}, body);
        QCOMPARE(check.unknownSymbol, unknown);
        // Unlike the first slot, this one compares the message on every row, showing the flag
        // leaves each message as the rows list it.
        QCOMPARE(check.message, message);
        if (unknown)
            QVERIFY(!check.ok && !check.rateLimited);
    }

    // The recorded replies of the keyed providers and brapi: their word for an unknown symbol, and the
    // errors beside it that are no such word.
    void keyedRecordedReplies_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("unknown");
        QTest::newRow("finnhub zeros") << "finnhub/quote_unknown_symbol_all_zero_observed.json"
                                       << "finnhub" << 200 << true;
        QTest::newRow("finnhub quote") << "finnhub/quote_AAPL_docs_sample_no_d_dp.json"
                                       << "finnhub" << 200 << false;
        QTest::newRow("finnhub limit") << "finnhub/error_429_api_limit_reached_observed.json"
                                       << "finnhub" << 429 << false;
        QTest::newRow("finnhub key refused") << "finnhub/error_401_invalid_api_key_observed.json"
                                             << "finnhub" << 401 << false;
        // The status comes from the row, not the file, so one recorded body is tried under several
        // statuses; this not-found body counts under both 400 and 200.
        QTest::newRow("twelve data not found, 400 with meta")
            << "twelvedata/error_400_symbol_not_found_with_meta.json"
            << "twelvedata" << 400 << true;
        QTest::newRow("twelve data not found, inside a 200")
            << "twelvedata/error_400_symbol_not_found_with_meta.json"
            << "twelvedata" << 200 << true;
        QTest::newRow("twelve data key refused") << "twelvedata/error_401_apikey_incorrect.json"
                                                 << "twelvedata" << 200 << false;
        QTest::newRow("twelve data credits") << "twelvedata/error_429_out_of_api_credits_recorded.json"
                                             << "twelvedata" << 200 << false;
        QTest::newRow("twelve data quote") << "twelvedata/quote_AAPL_docs_example.json"
                                           << "twelvedata" << 200 << false;
        QTest::newRow("alpha invalid symbol")
            << "alphavantage/error_message_invalid_api_call_GLOBAL_QUOTE_invalid_symbol.json"
            << "alpha_vantage" << 200 << true;
        QTest::newRow("alpha other function")
            << "alphavantage/error_message_invalid_api_call_TIME_SERIES_INTRADAY.json"
            << "alpha_vantage" << 200 << false;
        QTest::newRow("alpha frequency note")
            << "alphavantage/note_rate_limit_5_per_minute_500_per_day_legacy.json"
            << "alpha_vantage" << 200 << false;
        QTest::newRow("alpha daily limit")
            << "alphavantage/information_daily_limit_25_requests_key_redacted.json"
            << "alpha_vantage" << 200 << false;
        QTest::newRow("alpha quote") << "alphavantage/global_quote_MSFT_2018-10-05_fixture.json"
                                     << "alpha_vantage" << 200 << false;
        QTest::newRow("fmp key refused") << "fmp/error_401_invalid_api_key_recorded.json"
                                         << "fmp" << 401 << false;
        QTest::newRow("fmp legacy endpoint") << "fmp/error_403_legacy_endpoint_v3_recorded.json"
                                             << "fmp" << 403 << false;
        QTest::newRow("fmp quote") << "fmp/v3_quote_AAPL_legacy_docs_example.json"
                                   << "fmp" << 200 << false;
        QTest::newRow("brapi 404 unknown ticker") << "brapi/quote_error_404_unknown_ticker_docs_example.json"
                                                  << "brapi_public" << 404 << true;
        QTest::newRow("brapi 404 unknown ticker, keyed")
            << "brapi/quote_error_404_unknown_ticker_docs_example.json"
            << "brapi_keyed" << 404 << true;
        QTest::newRow("brapi invalid range") << "brapi/quote_error_400_invalid_range_docs_example.json"
                                             << "brapi_public" << 400 << false;
        QTest::newRow("brapi token refused") << "brapi/quote_error_401_invalid_token_docs_example.json"
                                             << "brapi_keyed" << 401 << false;
        QTest::newRow("brapi plan limit") << "brapi/quote_error_402_rate_limit_docs_example.json"
                                          << "brapi_keyed" << 402 << false;
        // The other errors' bodies with a 404 still say nothing about the symbol.
        QTest::newRow("brapi token refused with a 404")
            << "brapi/quote_error_401_invalid_token_docs_example.json"
            << "brapi_keyed" << 404 << false;
        QTest::newRow("brapi plan limit with a 404") << "brapi/quote_error_402_rate_limit_docs_example.json"
                                                     << "brapi_keyed" << 404 << false;
        QTest::newRow("brapi quote") << "brapi/quote_PETR4+BVSP_range_interval_modules_docs_example_200.json"
                                     << "brapi_public" << 200 << false;
    }

    // Only the flag is checked, and for counted rows ok and rateLimited; the message and the words
    // are left alone here.
    void keyedRecordedReplies()
    {
        QFETCH(QString, file);
        QFETCH(QString, provider);
        QFETCH(int, status);
        QFETCH(bool, unknown);
        const QString dir = qEnvironmentVariable("MVX_REALDATA_DIR");
        QFile recorded(dir + QLatin1Char('/') + file);
        if (dir.isEmpty() || !recorded.open(QIODevice::ReadOnly))
            QSKIP("the recorded replies are not at hand");
        const ProviderReplyCheck check = evaluateProviderReply(provider, status, {}, recorded.readAll());
        QCOMPARE(check.unknownSymbol, unknown);
        if (unknown)
            QVERIFY(!check.ok && !check.rateLimited);
    }

    // The wait starts at 30000 ms for one refusal and doubles with each further one: 5 refusals
    // give 30000 × 2^4 = 480000. Six would give 960000, so the wait is held at 900000. Zero and
    // negative counts wait nothing, and a count of 1000 still gives the cap.
    void retryWaitsDoubleUpToAboutFifteenMinutes_data()
    {
        QTest::addColumn<int>("refusals");
        QTest::addColumn<qint64>("waitMs");
        QTest::newRow("none") << 0 << qint64(0);
        QTest::newRow("first") << 1 << qint64(30000);
        QTest::newRow("second") << 2 << qint64(60000);
        QTest::newRow("fifth") << 5 << qint64(480000);
        QTest::newRow("sixth reaches the cap") << 6 << qint64(900000);
        QTest::newRow("far beyond") << 1000 << qint64(900000);
        QTest::newRow("negative") << -3 << qint64(0);
    }

    void retryWaitsDoubleUpToAboutFifteenMinutes()
    {
        QFETCH(int, refusals);
        QFETCH(qint64, waitMs);
        QCOMPARE(unknownSymbolRetryMs(refusals), waitMs);
    }

    // The second refusal in a row makes a symbol unknown, once; refusals within one wait count once; a
    // price ends it.
    void refusalsInARow()
    {
        // A symbol never refused may be asked at any time.
        UnknownSymbols symbols;
        QVERIFY(symbols.mayAsk("FOO", 0));
        // First refusal at 1000: refused but not yet unknown, and asked again only after the
        // one-refusal wait of 30000 ms, at 31000; at 30999 it is still too early.
        QCOMPARE(symbols.refused("FOO", 1000), UnknownSymbols::Refusal::FirstWord);
        QVERIFY(!symbols.isUnknown("FOO"));
        QVERIFY(symbols.isRefused("FOO"));
        QVERIFY(!symbols.mayAsk("FOO", 30999));
        QVERIFY(symbols.mayAsk("FOO", 31000));
        // The wait is per symbol: BAR is not held back by FOO's refusal.
        QVERIFY(symbols.mayAsk("BAR", 1000));

        // The history request of the same refresh refuses within the wait: still the first word.
        QCOMPARE(symbols.refused("FOO", 2000), UnknownSymbols::Refusal::FirstWord);
        // A refusal at 2000, inside the wait, neither counts again nor moves the next ask, which
        // stays at 31000 rather than 32000.
        QCOMPARE(symbols.nextAskMs("FOO"), qint64(31000));

        // The refusal at 31000 is the second in a row: the symbol becomes unknown and waits the
        // two-refusal time, 60000 ms, until 91000.
        QCOMPARE(symbols.refused("FOO", 31000), UnknownSymbols::Refusal::NowUnknown);
        QVERIFY(symbols.isUnknown("FOO"));
        QCOMPARE(symbols.nextAskMs("FOO"), qint64(91000));
        // At 40000, still inside that wait, it stays unknown and 91000 stands. At 91000 a third
        // refusal waits 120000 ms, until 211000.
        QCOMPARE(symbols.refused("FOO", 40000), UnknownSymbols::Refusal::StillUnknown);
        QCOMPARE(symbols.nextAskMs("FOO"), qint64(91000));
        QCOMPARE(symbols.refused("FOO", 91000), UnknownSymbols::Refusal::StillUnknown);
        QCOMPARE(symbols.nextAskMs("FOO"), qint64(211000));

        // A price clears the refusals and returns true, so the symbol may be asked at 91001, long
        // before 211000. A second price returns false, since nothing is left to clear.
        QVERIFY(symbols.priced("FOO"));
        QVERIFY(!symbols.isRefused("FOO"));
        QVERIFY(symbols.mayAsk("FOO", 91001));
        QVERIFY(!symbols.priced("FOO"));
        // Refused again later, it starts over from the first word.
        QCOMPARE(symbols.refused("FOO", 300000), UnknownSymbols::Refusal::FirstWord);
    }
};

MVX_TEST_MAIN(TestUnknownSymbols)
#include "test_unknown_symbols.moc"
