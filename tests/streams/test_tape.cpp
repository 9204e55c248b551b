/*
 * Exercises the main window's tape: rows inserted directly, quote updates for the selected symbol,
 * trade frames fed to onBinanceTrade, typing into the least-size box, language switches, and
 * layout checks at the default window size. Most cases build a fresh StreamWindow fixture.
 * ShownWindow is used where a check needs a shown, themed window, and QuoteRoad where quotes come
 * through fake server replies. Each data-driven case pairs a *_data function with a slot of the
 * same name and fetches the columns in the order they were added. The helpers in the anonymous
 * namespace change filter controls with signals blocked, so the tape is rebuilt only when a test
 * calls onTapeFilterChanged itself or changes a control unblocked.
 */
#include "tests/providers/quote_road_fixture.h"
#include "tests/streams/right_pane.h"
#include "tests/streams/stream_window_fixture.h"
#include "tests/support/control_parts.h"
#include "tests/support/default_locale.h"
#include "tests/support/price_typing.h"
#include "tests/support/recorded_replies.h"
#include "tests/support/shown_window.h"
#include "tests/support/test_main.h"

#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>

#include <cmath>
#include <limits>
#include <memory>

namespace {
// Stands for "no size" on quote rows in the filter data, and for "no number" in the least-size
// data.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Picks the side entry whose item data equals key, not its label, so the same keys work in every
// language. Signals are blocked, so the change does not run the filter-change handling. A key that
// is absent gives findData -1 and leaves the combo with nothing selected.
void setSide(MainWindow &window, const QString &key)
{
    const QSignalBlocker quiet(window.tapeSideCombo);
    window.tapeSideCombo->setCurrentIndex(window.tapeSideCombo->findData(key));
}

// Sets the least size without emitting valueChanged, so the tape is not rebuilt as a side effect.
// QDoubleSpinBox still clamps the value to its range and rounds it to its decimals.
void setMinimum(MainWindow &window, double minimum)
{
    const QSignalBlocker quiet(window.tapeMinSizeSpin);
    window.tapeMinSizeSpin->setValue(minimum);
}

// Builds one combined-stream trade message: the stream name is the lower-cased symbol plus
// "@trade", and the data object carries e, s, p, q and then extra verbatim. The price and quantity
// are pasted raw, so a caller passes "\"100\"" for a JSON string or 99.5 for a bare JSON number.
// For example, tradeFrame("BTCUSDT", "\"1\"", "\"2\"") gives
// {"stream":"btcusdt@trade","data":{"e":"trade","s":"BTCUSDT","p":"1","q":"2","T":1592591955765,"m":false}}.
QByteArray tradeFrame(const QByteArray &symbol, const QByteArray &price, const QByteArray &quantity,
                      const QByteArray &extra = ",\"T\":1592591955765,\"m\":false")
{
    return "{\"stream\":\"" + symbol.toLower() + "@trade\",\"data\":{\"e\":\"trade\",\"s\":\"" + symbol +
           "\",\"p\":" + price + ",\"q\":" + quantity + extra + "}}";
}

// A window whose tape follows BTCUSDT's trades (the trade socket itself goes nowhere).
struct TradeTape : StreamWindow
{
    // Adding and selecting BTCUSDT is what starts the trade stream; cryptoTapeState checks
    // tradeStreamActive straight after construction.
    TradeTape()
    {
        addRow(QStringLiteral("BTCUSDT"));
        select(QStringLiteral("BTCUSDT"));
    }
    // Reads the four tape cells of one row in column order: time, price, size, then side or
    // source.
    QStringList row(int index) const
    {
        QStringList out;
        for (int column = 0; column < 4; ++column)
            out << window.tapeTable->item(index, column)->text();
        return out;
    }
};
} // namespace

// Each private slot is one Qt Test case; slots ending in _data supply the rows of the slot with
// the same name.
class TestTape : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Inserts prices 1 to 201 one after another. Each new row goes to the top, and the tape holds
    // 200, so the oldest row (price 1) is dropped. Row 0 then shows 201 and row 199 shows 2, both
    // with four decimals. Sorting must stay off, or row positions would no longer follow arrival
    // order.
    void keepsTheNewestTwoHundredRows()
    {
        StreamWindow f;
        for (int i = 1; i <= 201; ++i)
            f.window.insertTapeRow(QStringLiteral("10:00:00"), i, 1.0, QStringLiteral("Buy"),
                                   QColor(Qt::green));
        QCOMPARE(f.window.tapeTable->rowCount(), 200);
        QCOMPARE(f.window.tapeTable->item(0, 1)->text(), QStringLiteral("201.0000"));
        QCOMPARE(f.window.tapeTable->item(199, 1)->text(), QStringLiteral("2.0000"));
        QVERIFY(!f.window.tapeTable->isSortingEnabled());
    }

    // Each row gives a language, a side filter key, a least size, a row's side text and size, and
    // whether tapeRowPassesFilter accepts it. The side text is compared whole and case-sensitively
    // with the label of the current language: "Buy " fails, and so does "Buy" under pt_BR, where
    // the label is "Compra". Quote rows have a NaN size, so any minimum above zero (0.000001 here)
    // hides them, while size equal to the minimum passes.
    void filter_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("side");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<QString>("rowSide");
        QTest::addColumn<double>("size");
        QTest::addColumn<bool>("passes");
        QTest::newRow("all lets a buy through") << "en"
                                                << "all" << 0.0 << "Buy" << 1.0 << true;
        QTest::newRow("all lets a quote row through") << "en"
                                                      << "all" << 0.0 << "Quote  Yahoo" << kNaN << true;
        QTest::newRow("sell hides a buy") << "en"
                                          << "sell" << 0.0 << "Buy" << 1.0 << false;
        QTest::newRow("sell hides a quote row") << "en"
                                                << "sell" << 0.0 << "Quote  Yahoo" << kNaN << false;
        QTest::newRow("sell shows a sell") << "en"
                                           << "sell" << 0.0 << "Sell" << 1.0 << true;
        QTest::newRow("buy hides a sell") << "en"
                                          << "buy" << 0.0 << "Sell" << 1.0 << false;
        QTest::newRow("buy compares the whole text") << "en"
                                                     << "buy" << 0.0 << "Buy " << 1.0 << false;
        QTest::newRow("quote shows a quote row") << "en"
                                                 << "quote" << 0.0 << "Quote  Yahoo" << kNaN << true;
        QTest::newRow("quote hides a trade") << "en"
                                             << "quote" << 0.0 << "Buy" << 1.0 << false;
        QTest::newRow("quote is case-sensitive") << "en"
                                                 << "quote" << 0.0 << "quote  Yahoo" << kNaN << false;
        QTest::newRow("portuguese buy label") << "pt_BR"
                                              << "buy" << 0.0 << "Compra" << 1.0 << true;
        QTest::newRow("english label in portuguese") << "pt_BR"
                                                     << "buy" << 0.0 << "Buy" << 1.0 << false;
        QTest::newRow("size equal to the minimum shows") << "en"
                                                         << "all" << 0.5 << "Buy" << 0.5 << true;
        QTest::newRow("size below the minimum hides") << "en"
                                                      << "all" << 0.5 << "Buy" << 0.4999 << false;
        QTest::newRow("a minimum hides quote rows") << "en"
                                                    << "all" << 0.000001 << "Quote  Yahoo" << kNaN << false;
    }

    // The language is set before the combo is filled so its labels come from that language. The
    // combo must then report back the requested key before the row itself is checked.
    void filter()
    {
        QFETCH(QString, language);
        QFETCH(QString, side);
        QFETCH(double, minimum);
        QFETCH(QString, rowSide);
        QFETCH(double, size);
        QFETCH(bool, passes);
        StreamWindow f;
        f.window.settings.language = language;
        f.window.populateTapeFilterCombo(side);
        setMinimum(f.window, minimum);
        QCOMPARE(f.window.tapeSideFilter(), side);
        QCOMPARE(f.window.tapeRowPassesFilter(rowSide, size), passes);
    }

    // The least size typed key by key: a comma is the decimal point in either locale, and the tape keeps
    // the trades from it up.
    void theLeastSizeIsTypedAsWritten_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        // Every case runs under both the C and the pt_BR locale with the same expected value,
        // because the box reads a comma as the decimal point in either.
        for (const char *locale : {"C", "pt_BR"}) {
            const QString name = QString::fromLatin1(locale);
            QTest::newRow(qPrintable(name + ", a comma")) << name << "0,5" << 0.5;
            QTest::newRow(qPrintable(name + ", a point")) << name << "0.5" << 0.5;
            // "1,000" may be a thousand or one, and is neither; with all six decimals it is one.
            QTest::newRow(qPrintable(name + ", one with all its decimals")) << name << "1,000000" << 1.0;
            // A point followed later by a comma groups thousands, so "1.000,5" is 1000.5.
            QTest::newRow(qPrintable(name + ", thousands and decimals")) << name << "1.000,5" << 1000.5;
        }
    }

    // Return commits the typed text. The box then shows the prefix and six decimals, for example
    // "Min 1000.500000". The two filter checks show the bound is inclusive: 99% of the value
    // (990.495 for 1000.5) is hidden, and the value itself passes.
    void theLeastSizeIsTypedAsWritten()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(double, value);
        DefaultLocale system(locale);
        StreamWindow f;
        QDoubleSpinBox *box = f.window.tapeMinSizeSpin;
        typeIntoBox(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->value(), value);
        QCOMPARE(shownBoxText(box), QStringLiteral("Min %1").arg(value, 0, 'f', 6));
        QVERIFY(!f.window.tapeRowPassesFilter(QStringLiteral("BUY"), value * 0.99));
        QVERIFY(f.window.tapeRowPassesFilter(QStringLiteral("BUY"), value));
    }

    // However its edit ends, a least size that is no number gives nothing: the last size comes back with
    // its text, the tape is not rebuilt and keeps the same trades, and nothing is left selected in the box.
    // A number is the least size from then.
    void leavingTheLeastSize_data()
    {
        // Thousands and decimals are a number; a thousand or one is neither, and so is a text with an
        // exponent or more decimals than the box keeps, each key of which stays as typed.
        addLeavingRows({{"1.234,56", 1234.56},
                        {"1,234", kNaN},
                        {"1.23,56", kNaN},
                        {"1e5", kNaN},
                        {"0,0000005", kNaN},
                        {"1,2,3", kNaN},
                        {"", kNaN},
                        {"0,5", 0.5},
                        {",5", 0.5}});
    }

    // Fills the tape of a shown window with trades, records the size column, clicks into the box,
    // types, and then ends the edit in the way the leaving column names. The spy counts
    // valueChanged: exactly one emission for a number and none for a rejected text. The box starts
    // at 0, so a rejected text must bring back "Min 0.000000".
    void leavingTheLeastSize()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(int, leaving);
        QFETCH(double, value);
        DefaultLocale system(locale);
        ShownWindow shown(QStringLiteral("coffee_dark"), QStringLiteral("en"));
        MainWindow &window = shown.window;
        QVERIFY(RightPane::fillTapeWithTrades(shown));
        // Kept so that a rejected text can be shown to leave the tape's trades exactly as they
        // were.
        const QStringList sizes = StreamWindow::column(window.tapeTable, 2);
        QDoubleSpinBox *box = window.tapeMinSizeSpin;
        QSignalSpy changes(box, &QDoubleSpinBox::valueChanged);
        QVERIFY(clickIntoBox(box));
        typeIntoBox(box, typed);
        // While editing, the box shows the keys exactly as typed, with no reformatting or digit
        // grouping.
        QCOMPARE(shownBoxText(box), QStringLiteral("Min ") + typed);
        // The widget leaveBox hands back is owned here and deleted when the test ends; the tape's
        // viewport is passed to it as well.
        const std::unique_ptr<QWidget> other = leaveBox(box, Leaving(leaving), window.tapeTable->viewport());
        // Return and Enter commit the edit without moving focus, so only the other ways of leaving
        // must have taken focus from the box.
        if (Leaving(leaving) != Leaving::Return && Leaving(leaving) != Leaving::Enter)
            QVERIFY(!box->hasFocus());
        const bool number = !std::isnan(value);
        QCOMPARE(box->value(), number ? value : 0.0);
        QCOMPARE(shownBoxText(box), QStringLiteral("Min %1").arg(number ? value : 0.0, 0, 'f', 6));
        QCOMPARE(changes.size(), number ? 1 : 0);
        // The no-selection check likewise applies only when focus has left the box.
        if (Leaving(leaving) != Leaving::Return && Leaving(leaving) != Leaving::Enter)
            QVERIFY(!box->findChild<QLineEdit *>()->hasSelectedText());
        if (number) {
            QVERIFY(!window.tapeRowPassesFilter(QStringLiteral("Buy"), value * 0.99));
            QVERIFY(window.tapeRowPassesFilter(QStringLiteral("Buy"), value));
        } else {
            // After a rejected text the minimum is still zero, so a small trade size such as
            // 0.00012 still passes.
            QCOMPARE(StreamWindow::column(window.tapeTable, 2), sizes);
            QVERIFY(window.tapeRowPassesFilter(QStringLiteral("Buy"), 0.00012));
        }
    }

    // Only quotes for the selected symbol add rows, newest on top: 187.25 sits above 187.5, and
    // the MSFT quote in between adds nothing. Quote rows have no size, so their size cells show
    // "--". In the time column the row from the -0.4 update is red and the row from the 1.2 update
    // is green.
    void quoteRowsFollowTheSelectedEquity()
    {
        StreamWindow f;
        f.addRow(QStringLiteral("AAPL"));
        f.addRow(QStringLiteral("MSFT"));
        f.select(QStringLiteral("AAPL"));
        QCOMPARE(f.tapeTitle(), QStringLiteral("QUOTE TAPE  AAPL  delayed fallback"));
        // Selecting the symbol before any quote has arrived leaves the tape empty.
        QCOMPARE(f.window.tapeTable->rowCount(), 0); // no price in the row yet
        f.quote(QStringLiteral("AAPL"), 187.5, 1.2);
        f.quote(QStringLiteral("MSFT"), 400.0, 1.0); // not the tape's symbol
        f.quote(QStringLiteral("AAPL"), 187.25, -0.4);
        QCOMPARE(f.window.tapeTable->rowCount(), 2);
        QCOMPARE(StreamWindow::column(f.window.tapeTable, 1), (QStringList{"187.2500", "187.5000"}));
        QCOMPARE(StreamWindow::column(f.window.tapeTable, 2), (QStringList{"--", "--"}));
        QCOMPARE(StreamWindow::column(f.window.tapeTable, 3).at(0),
                 QStringLiteral("Quote  brapi 120 ms delayed"));
        QCOMPARE(StreamWindow::colours(f.window.tapeTable, 0), (QStringList{"#f45d5d", "#20c878"}));
        // Reselecting builds the one row the quote table holds, in the colour of an unknown change.
        f.select(QStringLiteral("MSFT"));
        QCOMPARE(f.window.tapeTable->rowCount(), 1);
        QCOMPARE(StreamWindow::colours(f.window.tapeTable, 1), QStringList{"#f2c078"});
        // The price cell keeps the raw price under Qt::UserRole beside its formatted text.
        QCOMPARE(f.window.tapeTable->item(0, 1)->data(Qt::UserRole).toDouble(), 400.0);
    }

    // Each row gives the window's language and the Status column text in it, then the other
    // language and its Status text.
    void quoteRowsSayTheStatusAsTheStatusColumn_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("status"); // the Status column's text
        QTest::addColumn<QString>("other");  // the other language
        QTest::addColumn<QString>("otherStatus");
        QTest::newRow("English") << "en"
                                 << "free/delayed"
                                 << "pt_BR" << QString::fromUtf8("gratuito/com delay");
        QTest::newRow("Portuguese") << "pt_BR" << QString::fromUtf8("gratuito/com delay") << "en"
                                    << "free/delayed";
    }

    // A B3 stock priced by brapi: its quote rows in the tape say the status in the window's language, as
    // the Status column beside them does; so does the row the tape rebuilds from the watchlist when its
    // filter changes after a switch of language.
    void quoteRowsSayTheStatusAsTheStatusColumn()
    {
        QFETCH(QString, language);
        QFETCH(QString, status);
        QFETCH(QString, other);
        QFETCH(QString, otherStatus);
        // The brapi and Yahoo paths both get a reply at the same price, so whichever source the
        // lookup uses, it finds one. The test then checks that BrAPI was the one used.
        QuoteRoad road;
        MainWindow &w = road.w();
        const QString symbol = QStringLiteral("PETR4.SA");
        road.server.setReply(RoadPath::brapi(QStringLiteral("PETR4")),
                             FakeReply::json(RoadReply::brapi(38.5)));
        road.server.setReply(RoadPath::yahoo(symbol), FakeReply::json(RoadReply::yahoo(38.5)));
        // Maps a language code to the menu action that switches to it; any code other than "en"
        // picks Portuguese.
        const auto languageAction = [&w](const QString &code) {
            return code == QLatin1String("en") ? w.languageEnglishAction : w.languagePortugueseAction;
        };
        languageAction(language)->trigger();
        // The symbol is typed in lower case, and the selected symbol must come out as "PETR4.SA".
        QTest::keyClicks(w.symbolInput, QStringLiteral("petr4.sa"));
        QTest::keyClick(w.symbolInput, Qt::Key_Return);
        QCOMPARE(w.selectedSymbol(), symbol);
        // Polls until no quote lookup is left in progress and no request is pending, so the status
        // and source cells hold their final values.
        QTRY_VERIFY(w.quoteCascades.isEmpty() && road.unfinishedRequests() == 0);
        QCOMPARE(road.status(symbol), status);
        QCOMPARE(road.source(symbol), QStringLiteral("BrAPI"));
        // The expected side text is the side word, two spaces, "BrAPI", the row's latency cell
        // text, then the status words.
        const auto expected = [&](const QString &side, const QString &words) {
            return QStringLiteral("%1  BrAPI %2 %3").arg(side, road.cell(symbol, QuoteColumnLatency), words);
        };
        const QString quoteWord =
            language == QLatin1String("en") ? QStringLiteral("Quote") : QString::fromUtf8("Cotação");
        QVERIFY(w.tapeTable->rowCount() >= 1);
        QCOMPARE(w.tapeTable->item(0, 3)->text(), expected(quoteWord, status));

        // After the switch only the Status column is checked at once. The tape rows already there
        // are checked only once a filter change rebuilds them.
        languageAction(other)->trigger();
        QCOMPARE(road.status(symbol), otherStatus);
        const QString otherQuoteWord =
            other == QLatin1String("en") ? QStringLiteral("Quote") : QString::fromUtf8("Cotação");
        // Unlike setSide, this change is not blocked, so the combo's own change signal drives the
        // rebuild to the single quote row.
        w.tapeSideCombo->setCurrentIndex(w.tapeSideCombo->findData(QStringLiteral("quote")));
        QCOMPARE(w.tapeTable->rowCount(), 1);
        QCOMPARE(w.tapeTable->item(0, 3)->text(), expected(otherQuoteWord, otherStatus));
    }

    void filterChangeRebuildsOneRow_data()
    {
        QTest::addColumn<QString>("source"); // the row's Source cell; "<none>" removes it
        QTest::addColumn<QString>("side");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<QStringList>("sides");
        QTest::newRow("source kept") << "brapi"
                                     << "quote" << 0.0 << QStringList{"Quote  brapi 120 ms delayed"};
        QTest::newRow("empty source says Filter")
            << ""
            << "all" << 0.0 << QStringList{"Quote  Filter 120 ms delayed"};
        QTest::newRow("missing source says Filter")
            << "<none>"
            << "all" << 0.0 << QStringList{"Quote  Filter 120 ms delayed"};
        QTest::newRow("sell filter shows nothing") << "brapi"
                                                   << "sell" << 0.0 << QStringList{};
        QTest::newRow("a minimum shows nothing") << "brapi"
                                                 << "all" << 1.0 << QStringList{};
    }

    // Two quotes put two rows on the tape. A filter-change rebuild replaces them with at most the
    // one row built from the quote table's entry for the symbol.
    void filterChangeRebuildsOneRow()
    {
        QFETCH(QString, source);
        QFETCH(QString, side);
        QFETCH(double, minimum);
        QFETCH(QStringList, sides);
        StreamWindow f;
        f.addRow(QStringLiteral("AAPL"));
        f.select(QStringLiteral("AAPL"));
        f.quote(QStringLiteral("AAPL"), 187.5, 1.2);
        f.quote(QStringLiteral("AAPL"), 187.6, 1.2);
        const int row = f.window.findSymbolRow(QStringLiteral("AAPL"));
        if (source == QLatin1String("<none>"))
            delete f.window.quoteTable->takeItem(row, QuoteColumnSource);
        else
            f.window.quoteTable->item(row, QuoteColumnSource)->setText(source);
        setMinimum(f.window, minimum);
        setSide(f.window, side);
        // Called directly because the helpers above change the controls with signals blocked.
        f.window.onTapeFilterChanged();
        QCOMPARE(StreamWindow::column(f.window.tapeTable, 3), sides);
    }

    // Clearing empties the tape and does not rebuild a quote row from the watchlist, even though
    // the selected symbol still has a price.
    void clearEmptiesWithoutAddingARow()
    {
        StreamWindow f;
        f.addRow(QStringLiteral("AAPL"));
        f.select(QStringLiteral("AAPL"));
        f.quote(QStringLiteral("AAPL"), 187.5, 1.2);
        f.window.tapeClearButton->click();
        QCOMPARE(f.window.tapeTable->rowCount(), 0);
    }

    // Right after selection the stream is marked active and the title says "connecting"; one trade
    // frame then adds one row.
    void cryptoTapeState()
    {
        TradeTape f;
        QVERIFY(f.window.tradeStreamActive);
        QCOMPARE(f.tapeTitle(), QStringLiteral("TIME & SALES  BTCUSDT  connecting"));
        f.window.onBinanceTrade(QString::fromUtf8(tradeFrame("BTCUSDT", "\"100\"", "\"1\"")));
        // Selecting it again while the socket is still busy neither reopens nor empties the tape.
        f.window.startTradeStream(QStringLiteral("BTCUSDT"));
        QCOMPARE(f.window.tapeTable->rowCount(), 1);
        // Quotes of a crypto tape with live trades add no rows.
        f.quote(QStringLiteral("BTCUSDT"), 101.0, 1.0);
        QCOMPARE(f.window.tapeTable->rowCount(), 1);
        // A filter change on a crypto tape empties it: the trades are not kept, and the watchlist
        // quote does not come back as a row.
        f.window.onTapeFilterChanged();
        QCOMPARE(f.window.tapeTable->rowCount(), 0);

        // With nothing selected, starting the book stream stops the trade stream: the title asks
        // for a ticker, and a later frame for the old symbol adds nothing.
        f.window.quoteTable->setCurrentCell(-1, -1);
        f.window.startBookStream();
        QVERIFY(!f.window.tradeStreamActive);
        QCOMPARE(f.tapeTitle(), QStringLiteral("TIME & SALES  select ticker"));
        f.window.onBinanceTrade(QString::fromUtf8(tradeFrame("BTCUSDT", "\"100\"", "\"1\"")));
        QCOMPARE(f.window.tapeTable->rowCount(), 0);
    }

    // Each row gives a frame, the row it should produce, and the colour of its side cell; an empty
    // row means the frame is dropped. recordedTime is the default T formatted in local time. The
    // expected texts show the formats: 9302 shows two decimals, 99.5 four, 0.00001234 as written,
    // and sizes five decimals, so 0.00101900 shows as 0.00102. m true means the buyer is the
    // maker, giving a red "Sell"; a missing m counts as a buy.
    void trades_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QStringList>("row"); // empty: no row; "<now>" as the time: the arrival time
        QTest::addColumn<QString>("colour");
        const QString recordedTime = QDateTime::fromMSecsSinceEpoch(1592591955765).toString("HH:mm:ss");
        QTest::newRow("buy") << tradeFrame("BTCUSDT", "\"9302.00000000\"", "\"0.00101900\"")
                             << QStringList{recordedTime, "9302.00", "0.00102", "Buy"} << "#20c878";
        QTest::newRow("buyer is maker: sell")
            << tradeFrame("BTCUSDT", "\"99.5\"", "\"2\"", ",\"T\":1592591955765,\"m\":true")
            << QStringList{recordedTime, "99.5000", "2.00000", "Sell"} << "#f45d5d";
        QTest::newRow("missing m is a buy")
            << tradeFrame("BTCUSDT", "\"99.5\"", "\"2\"", ",\"T\":1592591955765")
            << QStringList{recordedTime, "99.5000", "2.00000", "Buy"} << "#20c878";
        QTest::newRow("missing T is stamped on arrival")
            << tradeFrame("BTCUSDT", "\"99.5\"", "\"2\"", "")
            << QStringList{"<now>", "99.5000", "2.00000", "Buy"} << "#20c878";
        // A fraction of a millisecond would be the epoch itself, not a trade time.
        QTest::newRow("T under one millisecond is stamped on arrival")
            << tradeFrame("BTCUSDT", "\"99.5\"", "\"2\"", ",\"T\":0.59")
            << QStringList{"<now>", "99.5000", "2.00000", "Buy"} << "#20c878";
        QTest::newRow("below a cent keeps four digits")
            << tradeFrame("BTCUSDT", "\"0.00001234\"", "\"2\"")
            << QStringList{recordedTime, "0.00001234", "2.00000", "Buy"} << "#20c878";
        QTest::newRow("odd quantity shows --")
            << tradeFrame("BTCUSDT", "\"99.5\"", "\"lots\"")
            << QStringList{recordedTime, "99.5000", "--", "Buy"} << "#20c878";
        // A price must be a positive, finite number sent as a JSON string. Zero, negative and
        // infinite prices are dropped, and so is a bare JSON number.
        QTest::newRow("zero price dropped") << tradeFrame("BTCUSDT", "\"0\"", "\"2\"") << QStringList{} << "";
        QTest::newRow("negative price dropped")
            << tradeFrame("BTCUSDT", "\"-3\"", "\"2\"") << QStringList{} << "";
        QTest::newRow("infinite price dropped")
            << tradeFrame("BTCUSDT", "\"inf\"", "\"2\"") << QStringList{} << "";
        QTest::newRow("number price dropped")
            << tradeFrame("BTCUSDT", "99.5", "\"2\"") << QStringList{} << "";
        // The symbol must equal the tape's symbol exactly, so a lower-case symbol is dropped like
        // another symbol. Text that is not JSON, or a message without a data object, adds nothing.
        QTest::newRow("another symbol") << tradeFrame("ETHUSDT", "\"99.5\"", "\"2\"") << QStringList{} << "";
        QTest::newRow("lower-case symbol")
            << tradeFrame("btcusdt", "\"99.5\"", "\"2\"") << QStringList{} << "";
        QTest::newRow("not JSON") << QByteArray("{\"data\":") << QStringList{} << "";
        QTest::newRow("no data") << QByteArray("{\"s\":\"BTCUSDT\",\"p\":\"1\",\"q\":\"1\"}") << QStringList{}
                                 << "";
    }

    // The clock is read before and after the call, so a time stamped on arrival matches one of the
    // two even when a second ticks over in between.
    void trades()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QStringList, row);
        QFETCH(QString, colour);
        TradeTape f;
        const QString before = QTime::currentTime().toString("HH:mm:ss");
        f.window.onBinanceTrade(QString::fromUtf8(frame));
        const QString after = QTime::currentTime().toString("HH:mm:ss");
        if (row.isEmpty()) {
            QCOMPARE(f.window.tapeTable->rowCount(), 0);
            return;
        }
        QCOMPARE(f.window.tapeTable->rowCount(), 1);
        QStringList got = f.row(0);
        if (row.at(0) == QLatin1String("<now>")) {
            QVERIFY(got.at(0) == before || got.at(0) == after);
            // Once the arrival time is checked, it is replaced by the marker so the whole row can
            // be compared in one step.
            got[0] = QStringLiteral("<now>");
        }
        QCOMPARE(got, row);
        // The side cell, column 3, carries the colour: green for a buy, red for a sell.
        QCOMPARE(StreamWindow::colours(f.window.tapeTable, 3), QStringList{colour});
    }

    // Skipped when no recorded replies are found. Otherwise the recorded frame must give the same
    // row as the "buy" case built by hand.
    void recordedTradeFrame()
    {
        if (realDataDirectory().isEmpty())
            QSKIP("no recorded replies beside the checkout");
        TradeTape f;
        f.window.onBinanceTrade(QString::fromUtf8(
            recordedBody(QStringLiteral("binance/ws_combined_trade_btcusdt_2020-06-19_live.json"))));
        QCOMPARE(f.row(0), (QStringList{QDateTime::fromMSecsSinceEpoch(1592591955765).toString("HH:mm:ss"),
                                        "9302.00", "0.00102", "Buy"}));
    }

    // The filter key stays "sell" across the switch while its label becomes "Venda". The filter
    // compares rows against the current language's label, so after the switch "Sell" no longer
    // passes. The box text keeps a point as its decimal point after the switch.
    void languageSwitch()
    {
        StreamWindow f;
        f.window.populateTapeFilterCombo(QStringLiteral("sell"));
        f.window.setLanguage(QStringLiteral("pt_BR"));
        QCOMPARE(f.window.tapeSideFilter(), QStringLiteral("sell"));
        QCOMPARE(f.window.tapeSideCombo->currentText(), QStringLiteral("Venda"));
        QCOMPARE(f.window.tapeTable->horizontalHeaderItem(3)->text(), QStringLiteral("Lado/Fonte"));
        QCOMPARE(f.window.tapeClearButton->text(), QStringLiteral("Limpar"));
        QCOMPARE(f.window.tapeMinSizeSpin->prefix(), QString::fromUtf8("Mín "));
        QCOMPARE(f.window.tapeMinSizeSpin->text(), QString::fromUtf8("Mín 0.000000"));
        QVERIFY(f.window.tapeRowPassesFilter(QStringLiteral("Venda"), 1.0));
        QVERIFY(!f.window.tapeRowPassesFilter(QStringLiteral("Sell"), 1.0));
        f.window.setLanguage(QStringLiteral("en"));
        QCOMPARE(f.window.tapeMinSizeSpin->prefix(), QStringLiteral("Min "));
    }

    // Two themes, two languages, and either the first layout or the "balanced" preset: eight rows
    // in all. An empty preset is named "first layout" in the row name.
    void headerAtTheDefaultSize_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("preset"); // empty: the panes as the window first lays them out
        for (const char *theme : {"coffee_dark", "mvx_light"}) {
            for (const char *language : {"en", "pt_BR"}) {
                for (const char *preset : {"", "balanced"})
                    QTest::addRow("%s %s %s", theme, language, *preset ? preset : "first layout")
                        << theme << language << preset;
            }
        }
    }

    // Every control of the tape's header whole, inside the pane and clear of the others, however
    // narrow the pane beside the chart starts.
    void headerAtTheDefaultSize()
    {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        QFETCH(QString, preset);
        ShownWindow shown(theme, language);
        MainWindow &window = shown.window;
        // The window must come up at its default 1320 by 820 size, since the layout checks below
        // are made at that size.
        QCOMPARE(window.size(), QSize(1320, 820));
        if (!preset.isEmpty())
            window.applyLayoutPreset(preset);
        // Tab 1 must be the page holding the tape's controls, which the ancestor check below
        // confirms.
        window.rightTabs->setCurrentIndex(1);
        shown.settle();

        QWidget *page = window.rightTabs->currentWidget();
        QVERIFY(page->isAncestorOf(window.tapeMinSizeSpin));
        QVERIFY(window.rightTabs->rect().contains(ShownWindow::rectIn(page, window.rightTabs)));
        const QList<QWidget *> controls = {window.tapeSideCombo, window.tapeMinSizeSpin,
                                           window.tapeClearButton};
        // Each control must lie inside the page. Each pair is checked once for overlap, since j
        // starts after i.
        for (int i = 0; i < controls.size(); ++i) {
            const QRect rect = ShownWindow::rectIn(controls.at(i), page);
            QVERIFY2(page->rect().contains(rect),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7")
                                    .arg(controls.at(i)->metaObject()->className())
                                    .arg(rect.x())
                                    .arg(rect.y())
                                    .arg(rect.width())
                                    .arg(rect.height())
                                    .arg(page->width())
                                    .arg(page->height())));
            for (int j = i + 1; j < controls.size(); ++j)
                QVERIFY(!rect.intersects(ShownWindow::rectIn(controls.at(j), page)));
        }

        QComboBox *combo = window.tapeSideCombo;
        // The combo must be at least as wide as its minimum size hint, and its text field must fit
        // the current label in the combo's font.
        QVERIFY(combo->width() >= combo->minimumSizeHint().width());
        const QRect comboText = comboBoxPart(combo, QStyle::SC_ComboBoxEditField);
        QVERIFY2(comboText.width() >= combo->fontMetrics().horizontalAdvance(combo->currentText()),
                 qPrintable(combo->currentText()));

        QDoubleSpinBox *spin = window.tapeMinSizeSpin;
        QVERIFY(spin->width() >= spin->minimumSizeHint().width());
        // The zero value with six decimals is the text measured against the spin box's field.
        QCOMPARE(spin->text(), spin->prefix() + QStringLiteral("0.000000"));
        const QRect spinText = spinBoxPart(spin, QStyle::SC_SpinBoxEditField);
        QVERIFY2(spinText.width() >= spin->fontMetrics().horizontalAdvance(spin->text()),
                 qPrintable(QStringLiteral("%1 in %2 px").arg(spin->text()).arg(spinText.width())));

        QPushButton *clear = window.tapeClearButton;
        QVERIFY(clear->width() >= clear->minimumSizeHint().width());
        // The button's content rect comes from its style with an option built from the button and
        // its text; the text must fit inside it.
        QStyleOptionButton buttonOption;
        buttonOption.initFrom(clear);
        buttonOption.text = clear->text();
        const QRect clearText =
            clear->style()->subElementRect(QStyle::SE_PushButtonContents, &buttonOption, clear);
        QVERIFY2(clearText.width() >= clear->fontMetrics().horizontalAdvance(clear->text()),
                 qPrintable(clear->text()));
    }

    // Reuses the same eight theme, language and preset rows.
    void tradesWholeAtTheDefaultSize_data() { headerAtTheDefaultSize_data(); }

    // A full tape at the default size (its vertical scroll bar takes some of the narrow pane): the time,
    // price and size of every trade show whole side by side without scrolling; the side shows whole
    // too, beside them or reached by scrolling sideways. Headers give way first.
    void tradesWholeAtTheDefaultSize()
    {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        QFETCH(QString, preset);
        ShownWindow shown(theme, language);
        MainWindow &window = shown.window;
        QCOMPARE(window.size(), QSize(1320, 820));
        // The tape is filled before any preset is applied, so the preset's layout is checked
        // against a full table; the first layout needs no extra settle.
        QVERIFY(RightPane::fillTapeWithTrades(shown));
        if (!preset.isEmpty()) {
            window.applyLayoutPreset(preset);
            shown.settle();
        }
        QTableWidget *tape = window.tapeTable;
        const QHeaderView *header = tape->horizontalHeader();
        // Each check returns a description of what is cut, empty when nothing is, and that text
        // becomes the failure message.
        QVERIFY2(ColumnChecks::cutValue(tape).isEmpty(), qPrintable(ColumnChecks::cutValue(tape)));
        QVERIFY2(ColumnChecks::headerCutWithRoom(tape).isEmpty(),
                 qPrintable(ColumnChecks::headerCutWithRoom(tape)));
        // Time, price and size must end within the viewport's width, so they show without
        // scrolling sideways; the side column only needs to be reachable whole.
        for (int column = 0; column < 3; ++column)
            QVERIFY2(header->sectionPosition(column) + header->sectionSize(column) <=
                         tape->viewport()->width(),
                     qPrintable(ColumnChecks::columnName(tape, column)));
        QVERIFY(ColumnChecks::reachableWhole(tape, 3));
    }
};

// TestTape is declared with Q_OBJECT in this source file, so its moc output is included after it.
MVX_TEST_MAIN(TestTape)
#include "test_tape.moc"
