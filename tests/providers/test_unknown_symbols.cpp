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
        QTest::newRow("yahoo bare 404 from a proxy")
            << "yahoo_us" << 404 << QByteArray("<html>Not Found</html>") << false << "";
        QTest::newRow("yahoo 404 empty error object")
            << "yahoo_us" << 404 << QByteArray(R"({"chart":{"result":null,"error":{}}})") << false << "";
        QTest::newRow("yahoo error is not an object")
            << "yahoo_us" << 404 << QByteArray(R"({"chart":{"result":null,"error":"gone"}})") << false << "";
        QTest::newRow("brapi 404: not read as unknown")
            << "brapi_public" << 404 << QByteArray(R"({"error":true,"message":"x"})") << false << "";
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
        const QString dir = qEnvironmentVariable("MVX_REALDATA_DIR");
        QFile recorded(dir + QLatin1Char('/') + file);
        if (dir.isEmpty() || !recorded.open(QIODevice::ReadOnly))
            QSKIP("the recorded replies are not at hand");
        const QByteArray body = recorded.readAll();
        QCOMPARE(evaluateProviderReply(provider, status, {}, body).unknownSymbol, unknown);
        if (unknown)
            QVERIFY(!unknownSymbolWords(body).isEmpty());
    }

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
        UnknownSymbols symbols;
        QVERIFY(symbols.mayAsk("FOO", 0));
        QCOMPARE(symbols.refused("FOO", 1000), UnknownSymbols::Refusal::FirstWord);
        QVERIFY(!symbols.isUnknown("FOO"));
        QVERIFY(symbols.isRefused("FOO"));
        QVERIFY(!symbols.mayAsk("FOO", 30999));
        QVERIFY(symbols.mayAsk("FOO", 31000));
        QVERIFY(symbols.mayAsk("BAR", 1000));

        // The history request of the same refresh refuses within the wait: still the first word.
        QCOMPARE(symbols.refused("FOO", 2000), UnknownSymbols::Refusal::FirstWord);
        QCOMPARE(symbols.nextAskMs("FOO"), qint64(31000));

        QCOMPARE(symbols.refused("FOO", 31000), UnknownSymbols::Refusal::NowUnknown);
        QVERIFY(symbols.isUnknown("FOO"));
        QCOMPARE(symbols.nextAskMs("FOO"), qint64(91000));
        QCOMPARE(symbols.refused("FOO", 40000), UnknownSymbols::Refusal::StillUnknown);
        QCOMPARE(symbols.nextAskMs("FOO"), qint64(91000));
        QCOMPARE(symbols.refused("FOO", 91000), UnknownSymbols::Refusal::StillUnknown);
        QCOMPARE(symbols.nextAskMs("FOO"), qint64(211000));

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
