#include "tests/providers/quote_road_fixture.h"
#include "tests/support/test_main.h"

#include <QLabel>

// The STATS table's Volume under a quote snapshot, as each provider's reply leaves it: the number the
// provider sent (a real 0 included), and "--" where it sends none (Finnhub always, Twelve Data for a
// forex pair), credited to the provider the row names. The row's tooltip agrees.
namespace {
QString statsCell(const MainWindow &w, const QString &field, int column)
{
    for (int row = 0; row < w.bidTable->rowCount(); ++row) {
        const QTableWidgetItem *item = w.bidTable->item(row, 0);
        if (item && item->text() == field) {
            const QTableWidgetItem *cell = w.bidTable->item(row, column);
            return cell ? cell->text() : QStringLiteral("<none>");
        }
    }
    return QStringLiteral("<no %1 row>").arg(field);
}
} // namespace

class TestSnapshotVolume : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void volumeAsTheProviderSentIt_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("keyName"); // empty: the public providers only
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("volume");

        QTest::newRow("finnhub sends none")
            << "en"
            << "AAPL"
            << "finnhub_api_key" << RoadPath::finnhub << RoadReply::finnhub(187.25) << "Finnhub"
            << "--";
        QTest::newRow("finnhub sends none, Portuguese")
            << "pt_BR"
            << "AAPL"
            << "finnhub_api_key" << RoadPath::finnhub << RoadReply::finnhub(187.25) << "Finnhub"
            << "--";
        QTest::newRow("twelve data sends none for a pair")
            << "en"
            << "EURUSD=X"
            << "twelvedata_api_key" << RoadPath::twelve << RoadReply::twelve("EUR/USD", 1.085)
            << "Twelve Data"
            << "--";
        QTest::newRow("fmp sends a real 0") << "en"
                                            << "AAPL"
                                            << "financial_modeling_prep_api_key" << RoadPath::fmp("AAPL")
                                            << QByteArray(R"([{"symbol":"AAPL","price":187.25,)"
                                                          R"("changesPercentage":1.0,"volume":0}])")
                                            << "Financial Modeling Prep"
                                            << "0.00";
        QTest::newRow("alpha vantage sends its volume")
            << "en"
            << "AAPL"
            << "alpha_vantage_api_key" << RoadPath::alpha << RoadReply::alpha(187.25) << "Alpha Vantage"
            << "100.00";
        QTest::newRow("yahoo sends its bars' volume")
            << "pt_BR"
            << "AAPL"
            << "" << RoadPath::yahoo("AAPL") << RoadReply::yahoo(187.25) << "Yahoo Public"
            << "20.00";
    }

    void volumeAsTheProviderSentIt()
    {
        QFETCH(QString, language);
        QFETCH(QString, symbol);
        QFETCH(QString, keyName);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, source);
        QFETCH(QString, volume);
        QuoteRoad road;
        MainWindow &w = road.w();
        w.setLanguage(language);
        if (!keyName.isEmpty())
            w.setApiKey(keyName, QStringLiteral("key-0002"));
        // Every other path, the chart's history included, answers a bare 404: the series is the quotes'.
        road.server.setReply(path, FakeReply::json(body));
        road.addRow(symbol);
        // Selected, the row is asked for its quote.
        w.quoteTable->selectRow(w.findSymbolRow(symbol));
        QTRY_COMPARE(road.source(symbol), source);
        QTRY_VERIFY(w.quoteCascades.isEmpty() && road.unfinishedRequests() == 0);

        // The quote snapshot, or the US Level 1 fallback that shows the same tables.
        QCOMPARE(w.bidCaptionLabel->text(),
                 language == QLatin1String("en") ? QStringLiteral("STATS") : QStringLiteral("DADOS"));
        QCOMPARE(statsCell(w, QStringLiteral("Volume"), 1), volume);
        QCOMPARE(statsCell(w, QStringLiteral("Volume"), 2), source);
        const QString tooltip = w.quoteTable->item(w.findSymbolRow(symbol), QuoteColumnSymbol)->toolTip();
        QVERIFY2(tooltip.endsWith(QStringLiteral("\nVolume: ") + volume), qPrintable(tooltip));
    }
};

MVX_TEST_MAIN(TestSnapshotVolume)
#include "test_snapshot_volume.moc"
