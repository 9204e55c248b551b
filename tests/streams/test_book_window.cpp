#include "settings/json_file.h"
#include "tests/streams/column_checks.h"
#include "tests/streams/stream_window_fixture.h"
#include "tests/support/control_parts.h"
#include "tests/support/default_locale.h"
#include "tests/support/fake_websocket_server.h"
#include "tests/support/loopback_services.h"
#include "tests/support/painted_texts.h"
#include "tests/support/price_typing.h"
#include "tests/support/recorded_replies.h"
#include "tests/support/test_main.h"

#include <QDoubleSpinBox>
#include <QEvent>
#include <QFontDatabase>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>

namespace {
QJsonObject jsonObject(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// Clicks on the step box's arrow buttons, among key codes.
constexpr int kClickUp = -1;
constexpr int kClickDown = -2;

QList<bool> checkedStates(const MainWindow &window)
{
    QList<bool> out;
    for (const QPushButton *button : window.bookPresetButtons)
        out << button->isChecked();
    return out;
}

void setStepQuietly(MainWindow &window, double step)
{
    const QSignalBlocker quiet(window.bookStepSpin);
    window.bookStepSpin->setValue(step);
}

// Counts the style changes a widget goes through: each new sheet is parsed and polished again.
class StyleChangeCounter : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::StyleChange)
            ++count;
        return false;
    }
};

// The window at its default size with the outside services on the loopback, its depth stream served by
// a fake socket server.
struct LiveBook
{
    LoopbackServices services;
    FakeWebSocketServer streams; // after the REST services: the stream variables point here
    TempHome home;
    MainWindow window;

    LiveBook()
    {
        QObject::connect(window.statusBar(), &QStatusBar::messageChanged, &window,
                         [this](const QString &message) { said << message; });
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("the window was never exposed");
    }

    // Selects a crypto pair (added to the watchlist when it has no row) with the book in front, once
    // its depth stream is open.
    bool select(const QString &symbol)
    {
        if (window.findSymbolRow(symbol) < 0)
            window.addWatchlistRow(symbol, QStringLiteral("Crypto"), QStringLiteral("Binance"),
                                   QStringLiteral("pending"), false);
        window.rightTabs->setCurrentIndex(0);
        window.quoteTable->setCurrentCell(window.findSymbolRow(symbol), 0);
        return QTest::qWaitFor([this, symbol]() {
            return window.bookSymbol == symbol &&
                   window.depthSocket.state() == QAbstractSocket::ConnectedState;
        });
    }

    // A depth of ten levels a side as the venue writes it (the REST snapshot's whole reply, a stream
    // frame's "data"): prices and sizes as text with eight decimals, the bids a tick apart down from the
    // best bid, the asks up from the best ask.
    static QByteArray depth(double bestBid, double bestAsk, double tick, const QList<double> &bidSizes,
                            double askSize)
    {
        QByteArray bids;
        QByteArray asks;
        for (int level = 0; level < 10; ++level) {
            const QByteArray comma = level ? "," : "";
            bids += comma + "[\"" + QByteArray::number(bestBid - level * tick, 'f', 8) + "\",\"" +
                    QByteArray::number(bidSizes.value(level, bidSizes.constLast()), 'f', 8) + "\"]";
            asks += comma + "[\"" + QByteArray::number(bestAsk + level * tick, 'f', 8) + "\",\"" +
                    QByteArray::number(askSize, 'f', 8) + "\"]";
        }
        return "{\"lastUpdateId\":1,\"bids\":[" + bids + "],\"asks\":[" + asks + "]}";
    }

    // Such a depth sent on the symbol's depth stream, as the feed sends it.
    void sendDepth(const QString &symbol, double bestBid, double bestAsk, double tick,
                   const QList<double> &bidSizes, double askSize)
    {
        const QString stream = symbol.toLower() + QStringLiteral("@depth20@100ms");
        streams.sendToStream(stream, "{\"stream\":\"" + stream.toUtf8() + "\",\"data\":" +
                                         depth(bestBid, bestAsk, tick, bidSizes, askSize) + "}");
    }

    // The last price a quote gave the symbol's row, as the ticker stream writes it.
    void quote(const QString &symbol, double price)
    {
        window.updateQuoteRow(symbol, price, 0.1, QStringLiteral("Binance WS"), QStringLiteral("stream"),
                              QStringLiteral("realtime"));
    }

    // The step the settings file keeps, once a save has written it (the writer works on a thread).
    double savedStep()
    {
        return readJsonObjectFile(window.localSettingsWritePath())
            .object.value(QStringLiteral("book_step"))
            .toDouble(-1.0);
    }

    // Every message the status bar showed since the window was made.
    QStringList said;
    int lastFrame = 0; // the last frame sendFrame sent

    // Types a step into the step box key by key and takes it with Enter.
    void typeStep(const QString &step)
    {
        typeIntoBox(window.bookStepSpin, step);
        QTest::keyClick(window.bookStepSpin, Qt::Key_Return);
    }

    // A depth frame of ten levels a side, the asks `frame` times the bids' size, as sendDepth sends it,
    // and true once the book has shown it (its imbalance, which each frame number makes its own).
    bool sendFrame(const QString &symbol, double bestBid, double bestAsk, double tick, int frame)
    {
        sendDepth(symbol, bestBid, bestAsk, tick, {1.0}, frame);
        lastFrame = frame;
        const QString imbalance = QLatin1Char('\n') +
                                  QString::number((1.0 - frame) / (1.0 + frame) * 100.0, 'f', 1) +
                                  QLatin1Char('%');
        return QTest::qWaitFor([this, symbol, imbalance]() {
            return window.bookLive && window.bookSymbol == symbol &&
                   window.bookMetricCards.value(3)->text().endsWith(imbalance);
        });
    }

    QPushButton *presetButton(const QString &key) const
    {
        for (QPushButton *button : window.bookPresetButtons) {
            if (button->property("bookPreset").toString() == key)
                return button;
        }
        return nullptr;
    }

    // The key of the one preset button lit; empty when none is, "several" when more than one is.
    QString litPreset() const
    {
        QString lit;
        for (const QPushButton *button : window.bookPresetButtons) {
            if (button->isChecked())
                lit = lit.isEmpty() ? button->property("bookPreset").toString() : QStringLiteral("several");
        }
        return lit;
    }

    // Whether both side tables hold the last frame's levels gathered by `step` (0: as sent): each row a
    // whole number of steps, on its side of the best prices, no two rows in one bucket, and each side
    // holding the size of its ten levels.
    bool rowsGatheredBy(double step, double bestBid, double bestAsk) const
    {
        for (const QTableWidget *table : {window.askTable, window.bidTable}) {
            const bool bids = table == window.bidTable;
            const QStringList prices = StreamWindow::column(table, 0);
            const QStringList sizes = StreamWindow::column(table, 1);
            if (prices.isEmpty())
                return false;
            double total = 0.0;
            for (int row = 0; row < prices.size(); ++row) {
                const double price = prices.at(row).toDouble();
                if (bids ? price > bestBid : price < bestAsk)
                    return false;
                if (step > 0.0 && std::abs(price / step - std::round(price / step)) > 1e-6)
                    return false;
                const double apart = row > 0 ? std::abs(price - prices.at(row - 1).toDouble()) : 0.0;
                if (row > 0 && (step > 0.0 ? apart < step * 0.999 : apart == 0.0))
                    return false;
                total += sizes.at(row).toDouble();
            }
            if (std::abs(total - 10.0 * (bids ? 1.0 : lastFrame)) > 1e-6)
                return false;
        }
        return true;
    }

    QString rowsText() const
    {
        return StreamWindow::column(window.askTable, 0).join(' ') + QStringLiteral(" | ") +
               StreamWindow::column(window.bidTable, 0).join(' ') + QStringLiteral("  title: ") +
               window.bookTitleLabel->text();
    }

    // The lines each metric card paints.
    QStringList paintedCards()
    {
        QStringList out;
        for (QLabel *card : std::as_const(window.bookMetricCards))
            out << PaintedTexts::of(*card).join(QLatin1Char(' '));
        return out;
    }
};

// The texts a side table paints in one column, top row first (cells are painted row by row).
QStringList paintedColumn(QTableWidget *table, int column)
{
    const QStringList texts = PaintedTexts::of(*table->viewport());
    QStringList out;
    for (qsizetype index = column; index < texts.size(); index += table->columnCount())
        out << texts.at(index);
    return out;
}

// `count` prices a tick apart from `first` (down for bids), in fixed notation with `decimals`.
QStringList ladder(double first, double tick, int count, int decimals)
{
    QStringList out;
    for (int level = 0; level < count; ++level)
        out << QString::number(first + level * tick, 'f', decimals);
    return out;
}

// What keeps a side table's values out of sight, described; empty when every value is whole and every
// column inside the table without a sideways scroll.
QString hiddenValues(const QTableWidget *table)
{
    const QString cut = ColumnChecks::cutValue(table);
    if (!cut.isEmpty())
        return cut;
    if (table->horizontalScrollBar()->isVisible())
        return QStringLiteral("a sideways scroll bar shows");
    for (int column = 0; column < table->columnCount(); ++column) {
        if (!ColumnChecks::insideViewport(table, column))
            return QStringLiteral("%1 lies outside the table").arg(ColumnChecks::columnName(table, column));
    }
    return ColumnChecks::headerCutWithRoom(table);
}

BookSnapshot levelTwo(double bestBid, double bestAsk, double bidSize, double askSize, double tick = 0.01)
{
    BookSnapshot snapshot;
    for (int i = 0; i < 5; ++i) {
        snapshot.bids.append({bestBid - tick * i, bidSize, i + 1});
        snapshot.asks.append({bestAsk + tick * i, askSize, i + 1});
    }
    snapshot.bestBid = bestBid;
    snapshot.bestAsk = bestAsk;
    snapshot.spread = bestAsk - bestBid;
    snapshot.level2 = true;
    return snapshot;
}
} // namespace

class TestBookWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void presetButtons_data()
    {
        QTest::addColumn<double>("price"); // 0: the row has no price
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("storedBefore");
        QTest::addColumn<QString>("preset"); // empty: a typed step instead
        QTest::addColumn<double>("typedStep");
        QTest::addColumn<double>("step");
        QTest::addColumn<QList<bool>>("checked");
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("normal at 65000")
            << 65000.0 << true << ""
            << "normal" << 0.0 << 50.0 << QList<bool>{false, false, true, false} << "normal";
        QTest::newRow("wide at 1.2345")
            << 1.2345 << true << ""
            << "wide" << 0.0 << 0.005 << QList<bool>{false, false, false, true} << "wide";
        // Below a cent a preset's step comes from the coin's own price, never raw.
        QTest::newRow("normal at 0.0001")
            << 0.0001 << true << ""
            << "normal" << 0.0 << 0.00000005 << QList<bool>{false, false, true, false} << "normal";
        QTest::newRow("wide at 0.0000111")
            << 0.0000111 << true << ""
            << "wide" << 0.0 << 0.00000005 << QList<bool>{false, false, false, true} << "wide";
        // Tight and normal both give the least step here: the one pressed stays the choice, and is the
        // one button lit.
        QTest::newRow("tight at 0.0000111 stays tight")
            << 0.0000111 << true << "wide"
            << "tight" << 0.0 << 0.00000001 << QList<bool>{false, true, false, false} << "tight";
        QTest::newRow("normal at 0.0000111 stays normal")
            << 0.0000111 << true << "tight"
            << "normal" << 0.0 << 0.00000001 << QList<bool>{false, false, true, false} << "normal";
        // Typed, a step two presets give lights the one it is taken for.
        QTest::newRow("typed least step at 0.0000111")
            << 0.0000111 << true << "wide"
            << "" << 0.00000001 << 0.00000001 << QList<bool>{false, false, true, false} << "normal";
        // Three presets coincide without a price: the match must not replace the stored choice.
        QTest::newRow("no price and step 0 keeps the choice")
            << 0.0 << true << ""
            << "raw" << 0.0 << 0.0 << QList<bool>{true, false, false, false} << "raw";
        QTest::newRow("no price: a preset gives the least step")
            << 0.0 << true << ""
            << "wide" << 0.0 << 0.00000001 << QList<bool>{false, false, false, true} << "wide";
        QTest::newRow("no price, typed step keeps the choice")
            << 0.0 << true << "wide"
            << "" << 3.0 << 3.0 << QList<bool>{false, false, false, false} << "wide";
        QTest::newRow("typed step matching nothing clears the preset")
            << 65000.0 << true << "wide"
            << "" << 3.0 << 3.0 << QList<bool>{false, false, false, false} << "";
        QTest::newRow("typed step without a selection keeps the preset")
            << 65000.0 << false << "wide"
            << "" << 3.0 << 3.0 << QList<bool>{false, false, false, false} << "wide";
        QTest::newRow("typed step equal to a preset selects it")
            << 65000.0 << true << ""
            << "" << 200.0 << 200.0 << QList<bool>{false, false, false, true} << "wide";
    }

    void presetButtons()
    {
        QFETCH(double, price);
        QFETCH(bool, selected);
        QFETCH(QString, storedBefore);
        QFETCH(QString, preset);
        QFETCH(double, typedStep);
        QFETCH(double, step);
        QFETCH(QList<bool>, checked);
        QFETCH(QString, storedAfter);
        StreamWindow f;
        f.addRow(QStringLiteral("EURUSD=X"));
        if (price > 0.0)
            f.quote(QStringLiteral("EURUSD=X"), price, 0.1);
        if (selected)
            f.select(QStringLiteral("EURUSD=X"));
        f.window.bookPresetKey = storedBefore;
        if (preset.isEmpty())
            f.window.bookStepSpin->setValue(typedStep); // the change handler runs as for the user's edit
        else
            f.window.applyBookPreset(preset);
        QCOMPARE(f.window.bookStep(), step);
        QCOMPARE(checkedStates(f.window), checked);
        QCOMPARE(f.window.bookPresetKey, storedAfter);
    }

    void presetTextsAndTooltips_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("rawOverride");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("tooltips");
        QTest::newRow("english defaults")
            << "en"
            << "" << QStringList{"Raw", "Tight", "Normal", "Wide"}
            << QStringList{"Raw (Ctrl+1)", "Tight (Ctrl+2)", "Normal (Ctrl+3)", "Wide (Ctrl+4)"};
        QTest::newRow("portuguese with an override")
            << "pt_BR"
            << "Ctrl+9" << QStringList{"Bruto", "Estreito", "Normal", "Amplo"}
            << QStringList{"Bruto (Ctrl+9)", "Estreito (Ctrl+2)", "Normal (Ctrl+3)", "Amplo (Ctrl+4)"};
    }

    void presetTextsAndTooltips()
    {
        QFETCH(QString, language);
        QFETCH(QString, rawOverride);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, tooltips);
        StreamWindow f;
        f.window.settings.language = language;
        if (!rawOverride.isEmpty())
            f.window.settings.shortcutOverrides.insert(QStringLiteral("book_raw"), rawOverride);
        f.window.updateBookPresetButtons();
        QStringList gotTexts;
        QStringList gotTips;
        for (const QPushButton *button : f.window.bookPresetButtons) {
            gotTexts << button->text();
            gotTips << button->toolTip();
        }
        QCOMPARE(gotTexts, texts);
        QCOMPARE(gotTips, tooltips);
    }

    void presetFollowsTheSelectedPrice()
    {
        StreamWindow f;
        f.addRow(QStringLiteral("EURUSD=X"));
        f.addRow(QStringLiteral("USDJPY=X"));
        f.addRow(QStringLiteral("GBPUSD=X"));
        f.quote(QStringLiteral("EURUSD=X"), 65000.0, 0.1);
        f.quote(QStringLiteral("USDJPY=X"), 0.0000111, 0.1);
        f.select(QStringLiteral("EURUSD=X"));
        f.window.applyBookPreset(QStringLiteral("tight"));
        QCOMPARE(f.window.bookStep(), 10.0);
        // Tight and normal coincide at this price; the choice itself must survive the visit.
        f.select(QStringLiteral("USDJPY=X"));
        QCOMPARE(f.window.bookStep(), 0.00000001);
        QCOMPARE(f.window.bookPresetKey, QStringLiteral("tight"));
        // A row without a price leaves the step alone.
        f.select(QStringLiteral("GBPUSD=X"));
        QCOMPARE(f.window.bookStep(), 0.00000001);
        f.select(QStringLiteral("EURUSD=X"));
        QCOMPARE(f.window.bookStep(), 10.0);
        QCOMPARE(checkedStates(f.window), (QList<bool>{false, true, false, false}));
    }

    void aPresetChosenBelowACentFollowsToTheNextSymbol_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<double>("subCentStep");
        QTest::addColumn<double>("bitcoinStep");
        QTest::newRow("tight") << "tight" << 0.00000001 << 20.0;
        QTest::newRow("normal") << "normal" << 0.00000001 << 100.0;
        QTest::newRow("wide") << "wide" << 0.00000005 << 500.0;
    }

    // Pressed on a coin where two presets give one step, a preset is still the one the next symbol gets.
    void aPresetChosenBelowACentFollowsToTheNextSymbol()
    {
        QFETCH(QString, preset);
        QFETCH(double, subCentStep);
        QFETCH(double, bitcoinStep);
        StreamWindow f;
        f.addRow(QStringLiteral("PEPEUSDT"));
        f.addRow(QStringLiteral("BTCUSDT"));
        f.quote(QStringLiteral("PEPEUSDT"), 0.0000111, 0.1);
        f.quote(QStringLiteral("BTCUSDT"), 104532.18, 0.1);
        f.select(QStringLiteral("PEPEUSDT"));
        for (QPushButton *button : std::as_const(f.window.bookPresetButtons)) {
            if (button->property("bookPreset").toString() == preset)
                button->click();
        }
        QCOMPARE(f.window.bookStep(), subCentStep);
        QCOMPARE(f.window.bookPresetKey, preset);
        f.select(QStringLiteral("BTCUSDT"));
        QCOMPARE(f.window.bookStep(), bitcoinStep);
        QCOMPARE(f.window.bookPresetKey, preset);
    }

    void stepAndPresetSurviveARestart()
    {
        TempHome home;
        {
            MainWindow window;
            window.quoteTable->setRowCount(0);
            window.addWatchlistRow(QStringLiteral("EURUSD=X"), QStringLiteral("Forex"),
                                   QStringLiteral("Yahoo"), QStringLiteral("pending"), true);
            window.updateQuoteRow(QStringLiteral("EURUSD=X"), 65000.0, 0.1, QStringLiteral("Yahoo"),
                                  QStringLiteral("1 ms"), QStringLiteral("delayed"));
            window.applyBookPreset(QStringLiteral("wide")); // saves through the step handler
            QCOMPARE(window.bookStep(), 200.0);
            window.saveWatchlist();
        }
        MainWindow restarted; // selects its first row before any quote has arrived
        QCOMPARE(restarted.bookStep(), 200.0);
        QCOMPARE(restarted.bookPresetKey, QStringLiteral("wide"));
        QCOMPARE(checkedStates(restarted), (QList<bool>{false, false, false, false}));
    }

    // A step typed key by key applies when editing ends; a comma is the decimal point in either locale,
    // and the box writes the step with a point. Two points are no step: the book stays as it was.
    void typedStepAppliesWhenEditingEnds_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("step");
        QTest::addColumn<QString>("shown");
        for (const char *locale : {"C", "pt_BR"}) {
            const QString name = QString::fromLatin1(locale);
            QTest::newRow(qPrintable(name + ", a comma")) << name << "0,0001" << 0.0001 << "0.00010000";
            QTest::newRow(qPrintable(name + ", below a cent"))
                << name << "0,00000003" << 0.00000003 << "0.00000003";
            QTest::newRow(qPrintable(name + ", a point")) << name << "0.5" << 0.5 << "0.50000000";
            QTest::newRow(qPrintable(name + ", two commas")) << name << "1,2,3" << 0.0 << "Raw";
        }
    }

    void typedStepAppliesWhenEditingEnds()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(double, step);
        QFETCH(QString, shown);
        DefaultLocale system(locale);
        StreamWindow f;
        QDoubleSpinBox *box = f.window.bookStepSpin;
        QVERIFY(!box->keyboardTracking());
        typeIntoBox(box, typed);
        QCOMPARE(f.window.bookStep(), 0.0); // not while typing
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(f.window.bookStep(), step);
        QCOMPARE(shownBoxText(box), shown);
    }

    // An arrow press in the step box steps by one unit of the last digit the book symbol's price shows
    // below a price of 1, so a coin below a cent is not gathered at 0.01, hundreds of times its price;
    // from 1 up by 0.01. A step typed and not yet taken is stepped from as typed.
    void theStepBoxStepsByTheSymbolsTick_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("price");  // 0: no quote yet
        QTest::addColumn<QString>("typed"); // empty: stepped from Raw
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<double>("step");
        const int up = Qt::Key_Up, down = Qt::Key_Down;
        QTest::newRow("below a cent, from Raw")
            << "SHIBUSDT" << 0.00001234 << "" << QList<int>{up} << 0.00000001;
        QTest::newRow("below a cent, twice")
            << "SHIBUSDT" << 0.00001234 << "" << QList<int>{up, up} << 0.00000002;
        QTest::newRow("below a cent, page up")
            << "SHIBUSDT" << 0.00001234 << "" << QList<int>{Qt::Key_PageUp} << 0.0000001;
        QTest::newRow("below a cent, from a typed step")
            << "SHIBUSDT" << 0.00001234 << "0.00000005" << QList<int>{up} << 0.00000006;
        QTest::newRow("below 1") << "DOGEUSDT" << 0.1234 << "" << QList<int>{up} << 0.0001;
        QTest::newRow("exactly 1") << "USDCUSDT" << 1.0 << "" << QList<int>{up} << 0.01;
        QTest::newRow("just below 1") << "USDCUSDT" << 0.9999 << "" << QList<int>{up} << 0.0001;
        QTest::newRow("bitcoin") << "BTCUSDT" << 104532.18 << "" << QList<int>{up} << 0.01;
        QTest::newRow("bitcoin, up twice and down")
            << "BTCUSDT" << 104532.18 << "" << QList<int>{up, up, down} << 0.01;
        QTest::newRow("no price yet") << "ETHUSDT" << 0.0 << "" << QList<int>{up} << 0.01;
        // From a step off the grid of the unit the arrows move by, a press lands on that grid.
        QTest::newRow("AAPL up from a step finer than its cent")
            << "AAPL" << 187.24 << "0.00000003" << QList<int>{up} << 0.01;
        QTest::newRow("AAPL up from 0.00001003")
            << "AAPL" << 187.24 << "0.00001003" << QList<int>{up} << 0.01;
        // Taken first: down from Raw, as the box last took it, is no step at all.
        QTest::newRow("AAPL down from 0.015")
            << "AAPL" << 187.24 << "0.015" << QList<int>{Qt::Key_Return, down} << 0.01;
        QTest::newRow("AAPL down from a step finer than its cent is raw")
            << "AAPL" << 187.24 << "0.00000003" << QList<int>{Qt::Key_Return, down} << 0.0;
        QTest::newRow("below 1, up from a finer step")
            << "DOGEUSDT" << 0.1234 << "0.00000003" << QList<int>{up} << 0.0001;
    }

    void theStepBoxStepsByTheSymbolsTick()
    {
        QFETCH(QString, symbol);
        QFETCH(double, price);
        QFETCH(QString, typed);
        QFETCH(QList<int>, keys);
        QFETCH(double, step);
        StreamWindow f;
        f.addRow(symbol);
        if (price > 0.0)
            f.quote(symbol, price, 0.1);
        f.select(symbol);
        QCOMPARE(f.window.bookSymbol, symbol);
        QDoubleSpinBox *box = f.window.bookStepSpin;
        QCOMPARE(box->text(), QStringLiteral("Raw"));
        if (!typed.isEmpty())
            typeIntoBox(box, typed);
        for (int key : keys)
            QTest::keyClick(box, Qt::Key(key));
        QCOMPARE(f.window.bookStep(), step);
        QCOMPARE(box->text(), step > 0.0 ? QString::number(step, 'f', 8) : QStringLiteral("Raw"));
    }

    // A coin quoted to five decimals (DOGEUSDT at 0.14523 on a tick of 0.00001): the four significant
    // digits of the price rule would read two neighbouring levels as one price, and the best bid as the
    // best ask. At Raw the rows and cards show the decimals the frame's prices carry; at a step of
    // 0.0001 the rows show the step's four, the cards still the best prices as sent.
    void aCoinQuotedToFiveDecimalsReadsEveryLevel()
    {
        LiveBook live;
        QVERIFY(live.select(QStringLiteral("DOGEUSDT")));
        live.sendDepth(QStringLiteral("DOGEUSDT"), 0.14523, 0.14524, 0.00001, {1234.5}, 987.25);
        const QStringList cards = {"BID 0.14523", "ASK 0.14524", "SPR 0.00001000", "IMB 11.1%"};
        QTRY_COMPARE(live.paintedCards(), cards);
        // Every row in view, at least three a side, reads its own level; the columns are fitted to the
        // new values a turn after the cells are written, so the rows are waited for too.
        const auto readsLevels = [](QTableWidget *table, double first, double tick) {
            const QStringList painted = paintedColumn(table, 0);
            return painted.size() >= 3 && painted == ladder(first, tick, int(painted.size()), 5);
        };
        QTRY_VERIFY2(readsLevels(live.window.askTable, 0.14524, 0.00001),
                     qPrintable(paintedColumn(live.window.askTable, 0).join(' ')));
        QTRY_VERIFY2(readsLevels(live.window.bidTable, 0.14523, -0.00001),
                     qPrintable(paintedColumn(live.window.bidTable, 0).join(' ')));

        typeIntoBox(live.window.bookStepSpin, QStringLiteral("0.0001"));
        QTest::keyClick(live.window.bookStepSpin, Qt::Key_Return);
        QCOMPARE(live.window.bookStep(), 0.0001);
        live.sendDepth(QStringLiteral("DOGEUSDT"), 0.14523, 0.14524, 0.00001, {1234.5}, 987.25);
        QTRY_COMPARE(live.window.askTable->rowCount(), 2);
        QTRY_COMPARE(paintedColumn(live.window.askTable, 0), (QStringList{"0.1453", "0.1454"}));
        QTRY_COMPARE(paintedColumn(live.window.bidTable, 0), (QStringList{"0.1452", "0.1451"}));
        QCOMPARE(live.paintedCards(), cards);
    }

    // A step typed on a coin below a cent stays when another pair is selected; finer than one unit of
    // the last decimal that pair's frame carries, it gathers by that one unit: the rows read the levels
    // as sent, the best ask row is the ASK card's, and the title names the unit the book is gathered by.
    void aStepTheVenueCannotQuoteShowsTheLevelsAsSent_data()
    {
        QTest::addColumn<bool>("brazilian");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("bestBid");
        QTest::addColumn<double>("bestAsk");
        QTest::addColumn<double>("tick");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stepText");
        QTest::newRow("BTC at 0.00000003")
            << false << "BTCUSDT" << 102840.99 << 102841.0 << 0.01 << 2 << "0.00000003"
            << "0.010000";
        QTest::newRow("BTC at 0.00000003, Brazilian locale")
            << true << "BTCUSDT" << 102840.99 << 102841.0 << 0.01 << 2 << "0.00000003"
            << "0.010000";
        QTest::newRow("BTC at 0.005, finer than its cents")
            << false << "BTCUSDT" << 102840.99 << 102841.0 << 0.01 << 2 << "0.005"
            << "0.010000";
        QTest::newRow("DOGE at 0.00000003")
            << false << "DOGEUSDT" << 0.14806 << 0.14807 << 0.00001 << 5 << "0.00000003"
            << "0.000010";
        QTest::newRow("DOGE at 0.000005, Brazilian locale")
            << true << "DOGEUSDT" << 0.14806 << 0.14807 << 0.00001 << 5 << "0.000005"
            << "0.000010";
    }

    void aStepTheVenueCannotQuoteShowsTheLevelsAsSent()
    {
        QFETCH(bool, brazilian);
        QFETCH(QString, symbol);
        QFETCH(double, bestBid);
        QFETCH(double, bestAsk);
        QFETCH(double, tick);
        QFETCH(int, decimals);
        QFETCH(QString, typed);
        QFETCH(QString, stepText);
        const DefaultLocale locale(brazilian ? QStringLiteral("pt_BR") : QStringLiteral("C"));
        LiveBook live;
        QVERIFY(live.select(QStringLiteral("SHIBUSDT")));
        live.typeStep(typed);
        const double step = typed.toDouble();
        QCOMPARE(live.window.bookStep(), step);
        QVERIFY(live.select(symbol));
        QCOMPARE(live.window.bookStep(), step);

        live.sendDepth(symbol, bestBid, bestAsk, tick, {1.5}, 2.5);
        const QStringList asks = ladder(bestAsk, tick, 10, decimals);
        const QStringList bids = ladder(bestBid, -tick, 10, decimals);
        QTRY_COMPARE(StreamWindow::column(live.window.askTable, 0), asks);
        QCOMPARE(StreamWindow::column(live.window.bidTable, 0), bids);
        QCOMPARE(StreamWindow::column(live.window.askTable, 1), QStringList(10, QStringLiteral("2.50000")));
        // What the rows in view paint, once the columns are fitted to them.
        const auto painted = [](QTableWidget *table, const QStringList &levels) {
            const QStringList texts = paintedColumn(table, 0);
            return texts.size() >= 2 && texts == levels.mid(0, texts.size());
        };
        QTRY_VERIFY2(painted(live.window.askTable, asks),
                     qPrintable(paintedColumn(live.window.askTable, 0).join(' ')));
        QTRY_VERIFY2(painted(live.window.bidTable, bids),
                     qPrintable(paintedColumn(live.window.bidTable, 0).join(' ')));
        QCOMPARE(live.paintedCards().at(1), QStringLiteral("ASK ") + asks.first());
        QVERIFY2(live.window.bookTitleLabel->text().endsWith(QStringLiteral("  Step ") + stepText),
                 qPrintable(live.window.bookTitleLabel->text()));
    }

    // A typed step the book gathers by the venue's unit shows in the box as the step the book uses, the
    // one the title names, in either language and locale; a text being typed is left as typed until its
    // edit ends, and the step typed carries to the next symbol and is the one the settings keep.
    void theStepBoxShowsTheStepTheBookUses_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("chosen");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("named"); // at the title's end
        for (const char *locale : {"C", "pt_BR"}) {
            for (const char *language : {"en", "pt_BR"}) {
                const QString word = QLatin1String(language) == QLatin1String("en") ? "Step" : "Degrau";
                QTest::addRow("%s locale, %s, finer than the tick", locale, language)
                    << QString::fromLatin1(locale) << QString::fromLatin1(language) << "0,00000001"
                    << 0.00000001 << "0.10000000" << word + QStringLiteral(" 0.100000");
                QTest::addRow("%s locale, %s, between two ticks", locale, language)
                    << QString::fromLatin1(locale) << QString::fromLatin1(language) << "1.234,56" << 1234.56
                    << "1234.60000000" << word + QStringLiteral(" 1234.60");
            }
        }
    }

    void theStepBoxShowsTheStepTheBookUses()
    {
        QFETCH(QString, locale);
        QFETCH(QString, language);
        QFETCH(QString, typed);
        QFETCH(double, chosen);
        QFETCH(QString, shown);
        QFETCH(QString, named);
        const DefaultLocale system(locale);
        LiveBook live;
        live.window.setLanguage(language);
        const QString btc = QStringLiteral("BTCUSDT");
        QVERIFY(live.select(btc));
        live.typeStep(typed);
        QCOMPARE(live.window.bookStep(), chosen);
        // A venue quoting the pair to one decimal.
        live.sendDepth(btc, 102840.1, 102840.2, 0.1, {1.0}, 1.0);
        QTRY_VERIFY2(live.window.bookTitleLabel->text().endsWith(QStringLiteral("  ") + named),
                     qPrintable(live.window.bookTitleLabel->text()));
        QCOMPARE(shownBoxText(live.window.bookStepSpin), shown);
        QCOMPARE(live.window.bookStep(), shown.toDouble());
        QCOMPARE(live.window.bookStepSpin->value(), shown.toDouble());
        // The step chosen is the one kept.
        live.window.saveLocalSettings();
        live.window.flushSaves();
        QCOMPARE(readJsonObjectFile(live.window.localSettingsWritePath())
                     .object.value(QStringLiteral("book_step"))
                     .toDouble(),
                 chosen);
        // And the one the next symbol starts from.
        const QString eth = QStringLiteral("ETHUSDT");
        QVERIFY(live.select(eth));
        QCOMPARE(live.window.bookStep(), chosen);

        // A text being typed stays as typed while frames come, until its edit ends.
        typeIntoBox(live.window.bookStepSpin, QStringLiteral("0,25"));
        live.sendDepth(eth, 3120.1, 3120.2, 0.1, {1.0}, 1.0);
        QTRY_VERIFY2(live.window.bookTitleLabel->text().contains(eth) &&
                         live.window.bookTitleLabel->text().endsWith(QStringLiteral("  ") + named),
                     qPrintable(live.window.bookTitleLabel->text()));
        QCOMPARE(shownBoxText(live.window.bookStepSpin), QStringLiteral("0,25"));
        QTest::keyClick(live.window.bookStepSpin, Qt::Key_Return);
        live.sendDepth(eth, 3120.1, 3120.2, 0.1, {1.0}, 1.0);
        QTRY_COMPARE(shownBoxText(live.window.bookStepSpin), QStringLiteral("0.30000000"));
    }

    // A step coarser than the pair's prices would gather the bids to zero and the asks far past the
    // price: the book holds it to the largest 1, 2 or 5 step that keeps both sides, shows that step in
    // the box and the title, and says why in the status bar and the box's tooltip, in the window's
    // language. The step typed is the one the settings keep and the next symbol gets.
    void aStepCoarserThanThePricesIsHeld_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("bestBid");
        QTest::addColumn<double>("bestAsk");
        QTest::addColumn<double>("tick");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // in the box
        QTest::addColumn<double>("held");
        QTest::addColumn<double>("ask"); // the one ask bucket
        QTest::addColumn<double>("bid"); // the one bid bucket
        QTest::addColumn<QString>("reason");
        struct Row
        {
            const char *name;
            const char *symbol;
            double bestBid, bestAsk, tick;
            const char *typed, *shown;
            double held, ask, bid;
            const char *typedText, *heldText;
        };
        const Row rows[] = {
            {"DOGE at 5", "DOGEUSDT", 0.14506, 0.14507, 0.00001, "5", "0.10000000", 0.1, 0.2, 0.1, "5",
             "0.1"},
            {"DOGE at 1000", "DOGEUSDT", 0.14506, 0.14507, 0.00001, "1000", "0.10000000", 0.1, 0.2, 0.1,
             "1000", "0.1"},
            {"SHIB at 1", "SHIBUSDT", 0.00001234, 0.00001235, 0.00000001, "1", "0.00001000", 0.00001, 0.00002,
             0.00001, "1", "0.00001"},
            {"ETH at 100000", "ETHUSDT", 3120.1, 3120.2, 0.1, "100000", "2000.00000000", 2000.0, 4000.0,
             2000.0, "100000", "2000"},
        };
        for (const char *language : {"en", "pt_BR"}) {
            const bool english = QLatin1String(language) == QLatin1String("en");
            for (const Row &row : rows) {
                // Each number as the window's language writes it.
                const auto written = [english](const char *number) {
                    QString text = QString::fromLatin1(number);
                    return english ? text : text.replace(QLatin1Char('.'), QLatin1Char(','));
                };
                const QString reason =
                    (english ? QStringLiteral("Step %1 is coarser than %2's prices: gathered by %3")
                             : QString::fromUtf8("Degrau %1 é maior que os preços de %2: agrupado por %3"))
                        .arg(written(row.typedText), QLatin1String(row.symbol), written(row.heldText));
                QTest::addRow("%s, %s", language, row.name)
                    << language << row.symbol << row.bestBid << row.bestAsk << row.tick << row.typed
                    << row.shown << row.held << row.ask << row.bid << reason;
            }
        }
    }

    void aStepCoarserThanThePricesIsHeld()
    {
        QFETCH(QString, language);
        QFETCH(QString, symbol);
        QFETCH(double, bestBid);
        QFETCH(double, bestAsk);
        QFETCH(double, tick);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(double, held);
        QFETCH(double, ask);
        QFETCH(double, bid);
        QFETCH(QString, reason);
        LiveBook live;
        live.window.setLanguage(language);
        QVERIFY(live.select(symbol));
        live.quote(symbol, bestAsk);
        live.typeStep(typed);
        QCOMPARE(live.window.bookStep(), typed.toDouble());
        live.sendDepth(symbol, bestBid, bestAsk, tick, {1.5}, 2.5);
        QTRY_COMPARE(shownBoxText(live.window.bookStepSpin), shown);
        // Both sides, each one bucket holding its whole side, on its side of the price.
        QCOMPARE(StreamWindow::column(live.window.askTable, 0).size(), 1);
        QCOMPARE(StreamWindow::column(live.window.bidTable, 0).size(), 1);
        QCOMPARE(StreamWindow::column(live.window.askTable, 0).constFirst().toDouble(), ask);
        QCOMPARE(StreamWindow::column(live.window.bidTable, 0).constFirst().toDouble(), bid);
        QCOMPARE(StreamWindow::column(live.window.askTable, 1).constFirst().toDouble(), 25.0);
        QCOMPARE(StreamWindow::column(live.window.bidTable, 1).constFirst().toDouble(), 15.0);
        QVERIFY2(live.window.bookTitleLabel->text().endsWith(live.window.bookStepSuffix(held)),
                 qPrintable(live.window.bookTitleLabel->text()));
        QCOMPARE(live.window.bookStep(), held);
        // Why, where a thrown-back text says it.
        QCOMPARE(live.said.count(reason), 1);
        QCOMPARE(live.window.bookStepSpin->toolTip(), reason);

        // The step typed is the one kept, and the next symbol's.
        live.window.saveLocalSettings();
        QTRY_COMPARE(live.savedStep(), typed.toDouble());
        QVERIFY(live.select(QStringLiteral("BTCUSDT")));
        QCOMPARE(live.window.bookStep(), typed.toDouble());
        QCOMPARE(live.window.bookStepSpin->toolTip(), QString());
    }

    // As frames come the step held follows the prices from the step typed: it comes back once the
    // prices allow it and is held again when they fall, said once; the tooltip follows, and a change
    // of language writes it again. A new entry takes the reason away.
    void aHeldStepFollowsThePrices()
    {
        LiveBook live;
        const QString doge = QStringLiteral("DOGEUSDT");
        QVERIFY(live.select(doge));
        live.typeStep(QStringLiteral("0,2"));
        live.sendDepth(doge, 0.14506, 0.14507, 0.00001, {1.0}, 1.0);
        QTRY_COMPARE(shownBoxText(live.window.bookStepSpin), QStringLiteral("0.10000000"));
        const QString reason = QStringLiteral("Step 0.2 is coarser than DOGEUSDT's prices: gathered by 0.1");
        QCOMPARE(live.said.count(reason), 1);
        QCOMPARE(live.window.bookStepSpin->toolTip(), reason);

        // The price rises past the step typed: it is the book's again.
        live.sendDepth(doge, 0.25506, 0.25507, 0.00001, {1.0}, 1.0);
        QTRY_COMPARE(shownBoxText(live.window.bookStepSpin), QStringLiteral("0.20000000"));
        QCOMPARE(live.window.bookStepSpin->toolTip(), QString());
        QCOMPARE(StreamWindow::column(live.window.bidTable, 0), (QStringList{"0.2000"}));

        // It falls again: held again, and the tooltip says so; the status bar is not told twice.
        live.sendDepth(doge, 0.14506, 0.14507, 0.00001, {1.0}, 1.0);
        QTRY_COMPARE(shownBoxText(live.window.bookStepSpin), QStringLiteral("0.10000000"));
        QCOMPARE(live.window.bookStepSpin->toolTip(), reason);
        QCOMPARE(live.said.count(reason), 1);

        live.window.setLanguage(QStringLiteral("pt_BR"));
        QCOMPARE(live.window.bookStepSpin->toolTip(),
                 QString::fromUtf8("Degrau 0,2 é maior que os preços de DOGEUSDT: agrupado por 0,1"));
        live.window.setLanguage(QStringLiteral("en"));
        QCOMPARE(live.window.bookStepSpin->toolTip(), reason);

        // A step typed that fits: the reason goes with the hold.
        live.window.statusBar()->showMessage(reason, 5000);
        live.typeStep(QStringLiteral("0,01"));
        QCOMPARE(live.window.bookStepSpin->toolTip(), QString());
        QVERIFY(live.window.statusBar()->currentMessage() != reason);
        live.sendDepth(doge, 0.14506, 0.14507, 0.00001, {1.0}, 1.0);
        QTRY_COMPARE(StreamWindow::column(live.window.bidTable, 0), (QStringList{"0.1400"}));
        QCOMPARE(shownBoxText(live.window.bookStepSpin), QStringLiteral("0.01000000"));
        QCOMPARE(live.window.bookStepSpin->toolTip(), QString());
    }

    // A step held on one coin and carried to the next by the arrow keys is held there too, and each
    // hold says why, in the status bar and in the box's tooltip, every number written as the window's
    // language writes it. The next coin's REST snapshot may hold the step before its streams connect, as
    // it does on a real link: their lines must not bury the reason, whichever of the two connects first,
    // together or one at a time. Back on the first coin it is said again.
    void aCarriedStepSaysWhyItIsHeldOnTheNextSymbol_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("dogeReason");
        QTest::addColumn<QString>("shibReason");
        QTest::addColumn<QString>("bookLine"); // %1 the symbol
        QTest::addColumn<QString>("tapeLine");
        // The next coin's streams ("book", "tape") in the order their handshakes are answered, each
        // alone; none: both at once.
        QTest::addColumn<QStringList>("connectOrder");
        const QString english[] = {"Step 0.2 is coarser than DOGEUSDT's prices: gathered by 0.1",
                                   "Step 0.2 is coarser than SHIBUSDT's prices: gathered by 0.00001",
                                   "Order book stream connected: %1", "Trade tape stream connected: %1"};
        const QString portuguese[] = {
            QString::fromUtf8("Degrau 0,2 é maior que os preços de DOGEUSDT: agrupado por 0,1"),
            QString::fromUtf8("Degrau 0,2 é maior que os preços de SHIBUSDT: agrupado por 0,00001"),
            "Stream do livro conectado: %1", QString::fromUtf8("Stream de negócios conectado: %1")};
        QTest::newRow("english") << "en" << english[0] << english[1] << english[2] << english[3]
                                 << QStringList();
        QTest::newRow("portuguese") << "pt_BR" << portuguese[0] << portuguese[1] << portuguese[2]
                                    << portuguese[3] << QStringList();
        const QStringList bookFirst = {"book", "tape"};
        const QStringList tapeFirst = {"tape", "book"};
        QTest::newRow("english, book then tape")
            << "en" << english[0] << english[1] << english[2] << english[3] << bookFirst;
        QTest::newRow("english, tape then book")
            << "en" << english[0] << english[1] << english[2] << english[3] << tapeFirst;
        QTest::newRow("portuguese, book then tape")
            << "pt_BR" << portuguese[0] << portuguese[1] << portuguese[2] << portuguese[3] << bookFirst;
        QTest::newRow("portuguese, tape then book")
            << "pt_BR" << portuguese[0] << portuguese[1] << portuguese[2] << portuguese[3] << tapeFirst;
    }

    void aCarriedStepSaysWhyItIsHeldOnTheNextSymbol()
    {
        QFETCH(QString, language);
        QFETCH(QString, dogeReason);
        QFETCH(QString, shibReason);
        QFETCH(QString, bookLine);
        QFETCH(QString, tapeLine);
        QFETCH(QStringList, connectOrder);
        LiveBook live;
        // Charts load quietly, as they do on a real link: no line of theirs comes between.
        live.services.server().setReply(QStringLiteral("/api/v3/klines"), FakeReply::json("[]"));
        live.window.setLanguage(language);
        const QString doge = QStringLiteral("DOGEUSDT");
        const QString shib = QStringLiteral("SHIBUSDT");
        for (const QString &symbol : {doge, shib})
            live.window.addWatchlistRow(symbol, QStringLiteral("Crypto"), QStringLiteral("Binance"),
                                        QStringLiteral("pending"), false);
        const int dogeRow = live.window.findSymbolRow(doge);
        const int shibRow = live.window.findSymbolRow(shib);
        QCOMPARE(std::abs(dogeRow - shibRow), 1);
        const Qt::Key towardShib = shibRow > dogeRow ? Qt::Key_Down : Qt::Key_Up;
        const Qt::Key towardDoge = shibRow > dogeRow ? Qt::Key_Up : Qt::Key_Down;
        // Once the move's streams have said they are connected, the reason is the last word after
        // their lines: it came after them, or was said again after them.
        const auto saidAfterTheMovesLines = [&](const QString &symbol, const QString &reason,
                                                qsizetype from) {
            const QStringList lines = {bookLine.arg(symbol), tapeLine.arg(symbol)};
            if (!QTest::qWaitFor([&]() {
                    const QStringList since = live.said.mid(from);
                    return since.contains(lines.at(0)) && since.contains(lines.at(1)) &&
                           since.contains(reason);
                }))
                return false;
            const qsizetype last = live.said.lastIndexOf(reason);
            return last > live.said.lastIndexOf(lines.at(0)) && last > live.said.lastIndexOf(lines.at(1));
        };

        QVERIFY(live.select(doge));
        live.quote(doge, 0.14507);
        live.typeStep(QStringLiteral("0,2"));
        live.sendDepth(doge, 0.14506, 0.14507, 0.00001, {1.0}, 1.0);
        QTRY_COMPARE(shownBoxText(live.window.bookStepSpin), QStringLiteral("0.10000000"));
        QTRY_COMPARE(live.said.count(dogeReason), 1);
        QCOMPARE(live.window.bookStepSpin->toolTip(), dogeReason);
        QTRY_COMPARE(live.window.tickerSocket.state(), QAbstractSocket::ConnectedState);

        // Down the list by key. The next coin's REST snapshot comes before its streams connect: the
        // step typed comes along and is held on it at once.
        live.services.server().enqueueReply(
            QStringLiteral("/api/v3/depth"),
            FakeReply::json(LiveBook::depth(0.00001234, 0.00001235, 0.00000001, {1.0}, 1.0)));
        live.streams.setHoldHandshakes(true);
        const qsizetype beforeShib = live.said.size();
        live.window.quoteTable->setFocus();
        QTest::keyClick(live.window.quoteTable, towardShib);
        QTRY_COMPARE(live.said.count(shibReason), 1);
        QCOMPARE(shownBoxText(live.window.bookStepSpin), QStringLiteral("0.00001000"));
        QCOMPARE(live.window.bookStepSpin->toolTip(), shibReason);
        if (connectOrder.isEmpty()) {
            live.streams.releaseHeldHandshakes();
        } else {
            const QHash<QString, QString> streams = {{"book", "shibusdt@depth20@100ms"},
                                                     {"tape", "shibusdt@trade"}};
            const QHash<QString, QString> lines = {{"book", bookLine.arg(shib)},
                                                   {"tape", tapeLine.arg(shib)}};
            QTRY_COMPARE(live.streams.heldStreams().size(), 2);
            live.streams.setHoldHandshakes(false);
            // The first alone: once its line is in, the reason is said after it, the other still
            // connecting.
            const QString &first = connectOrder.at(0);
            QVERIFY(live.streams.releaseHeldHandshake(streams.value(first)));
            QTRY_VERIFY2(live.said.mid(beforeShib).contains(lines.value(first)),
                         qPrintable(live.said.join('\n')));
            QTRY_VERIFY2(live.said.lastIndexOf(shibReason) > live.said.lastIndexOf(lines.value(first)),
                         qPrintable(live.said.join('\n')));
            QVERIFY(!live.said.mid(beforeShib).contains(lines.value(connectOrder.at(1))));
            QCOMPARE(live.window.bookStepSpin->toolTip(), shibReason);
            QVERIFY(live.streams.releaseHeldHandshake(streams.value(connectOrder.at(1))));
        }
        QVERIFY2(saidAfterTheMovesLines(shib, shibReason, beforeShib), qPrintable(live.said.join('\n')));
        QCOMPARE(live.window.bookStepSpin->toolTip(), shibReason);

        // The stream's frames hold it as the snapshot did, and say nothing more.
        const qsizetype told = live.said.count(shibReason);
        live.quote(shib, 0.00001235);
        live.sendDepth(shib, 0.00001233, 0.00001234, 0.00000001, {2.0}, 1.0);
        QTRY_COMPARE(StreamWindow::column(live.window.bidTable, 1).value(0).toDouble(), 20.0);
        QCOMPARE(shownBoxText(live.window.bookStepSpin), QStringLiteral("0.00001000"));
        QCOMPARE(live.said.count(shibReason), told);

        // And back: held on the first coin again, and said again there.
        const qsizetype beforeDoge = live.said.size();
        QTest::keyClick(live.window.quoteTable, towardDoge);
        QTRY_VERIFY(live.window.bookSymbol == doge &&
                    live.window.depthSocket.state() == QAbstractSocket::ConnectedState);
        live.sendDepth(doge, 0.14506, 0.14507, 0.00001, {1.0}, 1.0);
        QTRY_COMPARE(shownBoxText(live.window.bookStepSpin), QStringLiteral("0.10000000"));
        QVERIFY2(saidAfterTheMovesLines(doge, dogeReason, beforeDoge), qPrintable(live.said.join('\n')));
        QCOMPARE(live.window.bookStepSpin->toolTip(), dogeReason);

        // Through it all the step typed is the one kept.
        live.window.saveLocalSettings();
        QTRY_COMPARE(live.savedStep(), 0.2);
    }

    // A step typed survives frames that gather by other steps (a finer tick, whole prices, a hold): the
    // settings keep it and the next symbol starts from it.
    void aTypedStepSurvivesFramesGatheredByOtherSteps()
    {
        LiveBook live;
        const QString btc = QStringLiteral("BTCUSDT");
        QVERIFY(live.select(btc));
        live.typeStep(QStringLiteral("0,00000003"));
        // Quoted to one decimal, then to whole dollars, then a frame at a price the step cannot gather.
        live.sendDepth(btc, 102840.1, 102840.2, 0.1, {1.0}, 1.0);
        QTRY_COMPARE(shownBoxText(live.window.bookStepSpin), QStringLiteral("0.10000000"));
        live.sendDepth(btc, 102840.0, 102841.0, 1.0, {1.0}, 1.0);
        QTRY_COMPARE(shownBoxText(live.window.bookStepSpin), QStringLiteral("1.00000000"));
        live.sendDepth(btc, 102840.0, 102841.0, 1.0, {1.0}, 1.0);
        live.window.saveLocalSettings();
        QTRY_COMPARE(live.savedStep(), 0.00000003);
        const QString doge = QStringLiteral("DOGEUSDT");
        QVERIFY(live.select(doge));
        QCOMPARE(live.window.bookStep(), 0.00000003);
        live.sendDepth(doge, 0.14506, 0.14507, 0.00001, {1.0}, 1.0);
        QTRY_COMPARE(shownBoxText(live.window.bookStepSpin), QStringLiteral("0.00001000"));

        // The same through a hold: 5 on DOGE is held to 0.1, then to 0.2 when the price doubles.
        live.typeStep(QStringLiteral("5"));
        live.sendDepth(doge, 0.14506, 0.14507, 0.00001, {1.0}, 1.0);
        QTRY_COMPARE(shownBoxText(live.window.bookStepSpin), QStringLiteral("0.10000000"));
        live.sendDepth(doge, 0.29506, 0.29507, 0.00001, {1.0}, 1.0);
        QTRY_COMPARE(shownBoxText(live.window.bookStepSpin), QStringLiteral("0.20000000"));
        live.window.saveLocalSettings();
        QTRY_COMPARE(live.savedStep(), 5.0);
        QVERIFY(live.select(btc));
        QCOMPARE(live.window.bookStep(), 5.0);
        QCOMPARE(shownBoxText(live.window.bookStepSpin), QStringLiteral("5.00000000"));
    }

    // On a coin where two presets give the least step, the preset pressed (or its key) is the one lit,
    // through frames and a change of language.
    void onePresetLitWhereTwoGiveOneStep_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("key"); // Ctrl+2 tight, Ctrl+3 normal
        QTest::addColumn<QList<bool>>("lit");
        for (const char *language : {"en", "pt_BR"}) {
            QTest::addRow("%s, Ctrl+2", language)
                << language << int(Qt::Key_2) << QList<bool>{false, true, false, false};
            QTest::addRow("%s, Ctrl+3", language)
                << language << int(Qt::Key_3) << QList<bool>{false, false, true, false};
        }
    }

    void onePresetLitWhereTwoGiveOneStep()
    {
        QFETCH(QString, language);
        QFETCH(int, key);
        QFETCH(QList<bool>, lit);
        LiveBook live;
        live.window.setLanguage(language);
        const QString shib = QStringLiteral("SHIBUSDT");
        QVERIFY(live.select(shib));
        live.quote(shib, 0.00001234);
        live.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&live.window));
        QTest::keyClick(&live.window, Qt::Key(key), Qt::ControlModifier);
        QTRY_COMPARE(checkedStates(live.window), lit);
        QCOMPARE(live.window.bookStep(), 0.00000001);
        live.sendDepth(shib, 0.00001234, 0.00001235, 0.00000001, {1.0}, 1.0);
        live.quote(shib, 0.00001236);
        QTRY_COMPARE(StreamWindow::column(live.window.askTable, 0).size(), 10);
        QCOMPARE(checkedStates(live.window), lit);
        live.window.setLanguage(language == QLatin1String("en") ? QStringLiteral("pt_BR")
                                                                : QStringLiteral("en"));
        QCOMPARE(checkedStates(live.window), lit);
    }

    // A step gathers the levels into buckets that are whole multiples of the nearest whole number of the
    // venue's ticks (the step itself when it is one): an ask bucket never below the best ask, a bid
    // bucket never above the best bid. The box keeps the step as typed; the title names the one the
    // book is gathered by.
    void bucketsLieOnTheStepsGridOnTheirSide_data()
    {
        QTest::addColumn<bool>("brazilian");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("bestBid");
        QTest::addColumn<double>("bestAsk");
        QTest::addColumn<double>("tick");
        QTest::addColumn<int>("decimals"); // that the frame's prices carry
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("gathered"); // as the title names it
        QTest::addColumn<QStringList>("asks");
        QTest::addColumn<QStringList>("bids");
        const QStringList dogeAsks = {"0.14808", "0.14811", "0.14814", "0.14817"};
        const QStringList dogeBids = {"0.14805", "0.14802", "0.14799", "0.14796"};
        const QStringList btcAsks = {"102841.02", "102841.05", "102841.08", "102841.11"};
        const QStringList btcBids = {"102840.99", "102840.96", "102840.93", "102840.90"};
        QTest::newRow("DOGE at three ticks")
            << false << "DOGEUSDT" << 0.14806 << 0.14807 << 0.00001 << 5 << "0.00003"
            << "0.000030" << dogeAsks << dogeBids;
        QTest::newRow("DOGE at three ticks, Brazilian locale")
            << true << "DOGEUSDT" << 0.14806 << 0.14807 << 0.00001 << 5 << "0.00003"
            << "0.000030" << dogeAsks << dogeBids;
        QTest::newRow("DOGE at two and a half ticks gathers by three")
            << false << "DOGEUSDT" << 0.14806 << 0.14807 << 0.00001 << 5 << "0.000025"
            << "0.000030" << dogeAsks << dogeBids;
        QTest::newRow("DOGE at 0.00003003, Brazilian locale, gathers by three ticks")
            << true << "DOGEUSDT" << 0.14806 << 0.14807 << 0.00001 << 5 << "0.00003003"
            << "0.000030" << dogeAsks << dogeBids;
        QTest::newRow("DOGE at 0.00001003 gathers by one tick")
            << false << "DOGEUSDT" << 0.14806 << 0.14807 << 0.00001 << 5 << "0.00001003"
            << "0.000010" << ladder(0.14807, 0.00001, 10, 5) << ladder(0.14806, -0.00001, 10, 5);
        QTest::newRow("BTC at three cents")
            << false << "BTCUSDT" << 102840.99 << 102841.0 << 0.01 << 2 << "0.03"
            << "0.030000" << btcAsks << btcBids;
        QTest::newRow("BTC at 0.025 gathers by three cents")
            << false << "BTCUSDT" << 102840.99 << 102841.0 << 0.01 << 2 << "0.025"
            << "0.030000" << btcAsks << btcBids;
        // So many buckets below the price that a bucket read within a relative 1e-9 of the grid would
        // take the nearest, below the best ask.
        QTest::newRow("eight decimals at about 100, three ticks")
            << false << "ETHUSDT" << 100.00000005 << 100.00000006 << 0.00000001 << 8 << "0.00000003"
            << "0.00000003" << QStringList{"100.00000008", "100.00000011", "100.00000014", "100.00000017"}
            << QStringList{"100.00000005", "100.00000002", "99.99999999", "99.99999996"};
    }

    void bucketsLieOnTheStepsGridOnTheirSide()
    {
        QFETCH(bool, brazilian);
        QFETCH(QString, symbol);
        QFETCH(double, bestBid);
        QFETCH(double, bestAsk);
        QFETCH(double, tick);
        QFETCH(int, decimals);
        QFETCH(QString, typed);
        QFETCH(QString, gathered);
        QFETCH(QStringList, asks);
        QFETCH(QStringList, bids);
        const DefaultLocale locale(brazilian ? QStringLiteral("pt_BR") : QStringLiteral("C"));
        LiveBook live;
        QVERIFY(live.select(symbol));
        live.typeStep(typed);
        QCOMPARE(live.window.bookStep(), typed.toDouble());
        live.sendDepth(symbol, bestBid, bestAsk, tick, {1.0}, 1.0);
        QTRY_COMPARE(StreamWindow::column(live.window.askTable, 0), asks);
        QCOMPARE(StreamWindow::column(live.window.bidTable, 0), bids);
        // The box shows the step the book is gathered by.
        QCOMPARE(live.window.bookStep(), gathered.toDouble());
        QCOMPARE(shownBoxText(live.window.bookStepSpin), QString::number(gathered.toDouble(), 'f', 8));
        QVERIFY2(live.window.bookTitleLabel->text().endsWith(QStringLiteral("  Step ") + gathered),
                 qPrintable(live.window.bookTitleLabel->text()));
        const double step = gathered.toDouble();
        for (const auto &[table, isBid] : {std::pair<QTableWidget *, bool>{live.window.askTable, false},
                                           std::pair<QTableWidget *, bool>{live.window.bidTable, true}}) {
            for (const QString &text : StreamWindow::column(table, 0)) {
                const double price = text.toDouble();
                QVERIFY2(isBid ? price <= bestBid : price >= bestAsk, qPrintable(text));
                const double buckets = price / step;
                QVERIFY2(std::abs(buckets - std::round(buckets)) < 1e-6, qPrintable(text));
            }
        }
        // The cards keep the best prices as sent.
        QCOMPARE(live.paintedCards().mid(0, 2),
                 (QStringList{QStringLiteral("BID ") + QString::number(bestBid, 'f', decimals),
                              QStringLiteral("ASK ") + QString::number(bestAsk, 'f', decimals)}));
        // What was typed carries to the next symbol as typed.
        QVERIFY(live.select(QStringLiteral("SHIBUSDT")));
        QCOMPARE(live.window.bookStep(), typed.toDouble());
        QCOMPARE(shownBoxText(live.window.bookStepSpin), QString::number(typed.toDouble(), 'f', 8));
    }

    // Below a price of 1 the step box's arrow moves by one unit of the last decimal the book shows its
    // levels with; at 1 and above, by 0.01.
    void theStepBoxStepsByTheBooksLastDecimal_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("tick"); // the frame's levels, from the price down and up
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<double>("step");
        const int up = Qt::Key_Up, down = Qt::Key_Down;
        QTest::newRow("DOGE quoted to five") << "DOGEUSDT" << 0.14523 << 0.00001 << QList<int>{up} << 0.00001;
        QTest::newRow("DOGE, up twice and down")
            << "DOGEUSDT" << 0.14523 << 0.00001 << QList<int>{up, up, down} << 0.00001;
        QTest::newRow("ADA just below 1") << "ADAUSDT" << 0.99996 << 0.00001 << QList<int>{up} << 0.00001;
        QTest::newRow("SHIB") << "SHIBUSDT" << 0.00001234 << 0.00000001 << QList<int>{up} << 0.00000001;
        QTest::newRow("exactly 1") << "USDCUSDT" << 1.0 << 0.0001 << QList<int>{up} << 0.01;
        QTest::newRow("BTC") << "BTCUSDT" << 104532.18 << 0.01 << QList<int>{up} << 0.01;
    }

    void theStepBoxStepsByTheBooksLastDecimal()
    {
        QFETCH(QString, symbol);
        QFETCH(double, price);
        QFETCH(double, tick);
        QFETCH(QList<int>, keys);
        QFETCH(double, step);
        LiveBook live;
        QVERIFY(live.select(symbol));
        live.quote(symbol, price);
        live.sendDepth(symbol, price, price + tick, tick, {1.0}, 1.0);
        QTRY_VERIFY(live.window.bookLive && live.window.askTable->rowCount() == 10);
        QCOMPARE(live.window.bookStepSpin->text(), QStringLiteral("Raw"));
        for (int key : keys)
            QTest::keyClick(live.window.bookStepSpin, Qt::Key(key));
        QCOMPARE(live.window.bookStep(), step);
    }

    // An arrow pressed after a switch, before the new pair's first frame, steps by the unit of the new
    // pair's price, not by the decimals of the frames the pair before it sent.
    void theStepBoxStepsByTheNewPairsUnitBeforeItsFirstFrame_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<double>("beforePrice");
        QTest::addColumn<double>("beforeTick");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("step");
        QTest::newRow("SHIB's eight decimals, then DOGE")
            << "SHIBUSDT" << 0.00001234 << 0.00000001 << "DOGEUSDT" << 0.14523 << 0.0001;
        QTest::newRow("SHIB's eight decimals, then BTC")
            << "SHIBUSDT" << 0.00001234 << 0.00000001 << "BTCUSDT" << 104532.18 << 0.01;
        QTest::newRow("DOGE's five decimals, then ADA")
            << "DOGEUSDT" << 0.14523 << 0.00001 << "ADAUSDT" << 0.4521 << 0.0001;
    }

    void theStepBoxStepsByTheNewPairsUnitBeforeItsFirstFrame()
    {
        QFETCH(QString, before);
        QFETCH(double, beforePrice);
        QFETCH(double, beforeTick);
        QFETCH(QString, symbol);
        QFETCH(double, price);
        QFETCH(double, step);
        LiveBook live;
        QVERIFY(live.select(before));
        live.quote(before, beforePrice);
        live.sendDepth(before, beforePrice, beforePrice + beforeTick, beforeTick, {1.0}, 1.0);
        QTRY_VERIFY(live.window.bookLive && live.window.askTable->rowCount() == 10);

        live.window.addWatchlistRow(symbol, QStringLiteral("Crypto"), QStringLiteral("Binance"),
                                    QStringLiteral("pending"), false);
        live.quote(symbol, price);
        QVERIFY(live.select(symbol));
        QVERIFY(!live.window.bookLive);
        QCOMPARE(live.window.bookStepSpin->text(), QStringLiteral("Raw"));
        QTest::keyClick(live.window.bookStepSpin, Qt::Key_Up);
        QCOMPARE(live.window.bookStep(), step);
    }

    // A step off the venue's grid (typed finer than the tick, here or on another pair) shows in the box as
    // the step on the grid the book gathers by; the box's arrows, clicked, move from there by whole units,
    // and the book's rows stay on prices the venue quotes.
    void theStepBoxArrowsLandOnTheVenuesGrid_data()
    {
        QTest::addColumn<QString>("typedOn");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("bestBid");
        QTest::addColumn<double>("tick");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("gathered");   // what the box shows once the frame came
        QTest::addColumn<QList<int>>("clicks"); // 1 up, -1 down
        QTest::addColumn<double>("step");
        QTest::newRow("DOGE up from 0.00000003")
            << "DOGEUSDT"
            << "0.00000003"
            << "DOGEUSDT" << 0.14818 << 0.00001 << 5 << 0.00001 << QList<int>{1} << 0.00002;
        QTest::newRow("DOGE up from 0.00000003 carried from BTC")
            << "BTCUSDT"
            << "0.00000003"
            << "DOGEUSDT" << 0.14818 << 0.00001 << 5 << 0.00001 << QList<int>{1} << 0.00002;
        QTest::newRow("DOGE up twice from 0.00000003")
            << "DOGEUSDT"
            << "0.00000003"
            << "DOGEUSDT" << 0.14818 << 0.00001 << 5 << 0.00001 << QList<int>{1, 1} << 0.00003;
        QTest::newRow("DOGE down from 0.00003003")
            << "DOGEUSDT"
            << "0.00003003"
            << "DOGEUSDT" << 0.14818 << 0.00001 << 5 << 0.00003 << QList<int>{-1} << 0.00002;
        QTest::newRow("BTC up from 0.005")
            << "BTCUSDT"
            << "0.005"
            << "BTCUSDT" << 102840.99 << 0.01 << 2 << 0.01 << QList<int>{1} << 0.02;
    }

    void theStepBoxArrowsLandOnTheVenuesGrid()
    {
        QFETCH(QString, typedOn);
        QFETCH(QString, typed);
        QFETCH(QString, symbol);
        QFETCH(double, bestBid);
        QFETCH(double, tick);
        QFETCH(int, decimals);
        QFETCH(double, gathered);
        QFETCH(QList<int>, clicks);
        QFETCH(double, step);
        LiveBook live;
        QVERIFY(live.select(typedOn));
        live.typeStep(typed);
        QVERIFY(live.select(symbol));
        live.quote(symbol, bestBid);
        QCOMPARE(live.window.bookStep(), typed.toDouble());
        live.sendDepth(symbol, bestBid, bestBid + tick, tick, {1.0}, 1.0);
        QTRY_VERIFY(live.window.bookLive);
        QCOMPARE(live.window.bookStep(), gathered);

        QDoubleSpinBox *box = live.window.bookStepSpin;
        for (int click : clicks) {
            const QStyle::SubControl arrow = click > 0 ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown;
            QTest::mouseClick(box, Qt::LeftButton, {}, spinBoxPart(box, arrow).center());
        }
        QCOMPARE(box->value(), step);
        live.sendDepth(symbol, bestBid, bestBid + tick, tick, {1.0}, 1.0);
        const QString named = QStringLiteral("  Step ") + QString::number(step, 'f', 6);
        QTRY_VERIFY2(live.window.bookTitleLabel->text().endsWith(named),
                     qPrintable(live.window.bookTitleLabel->text()));
        // Every row a price the venue quotes: a whole number of its ticks, on its side of the best.
        const double scale = std::pow(10.0, decimals);
        for (const auto &[table, isBid] : {std::pair<QTableWidget *, bool>{live.window.askTable, false},
                                           std::pair<QTableWidget *, bool>{live.window.bidTable, true}}) {
            QVERIFY(table->rowCount() > 0);
            for (const QString &text : StreamWindow::column(table, 0)) {
                const double price = text.toDouble();
                QVERIFY2(std::abs(price * scale - std::round(price * scale)) < 1e-6, qPrintable(text));
                QVERIFY2(isBid ? price <= bestBid + tick / 2 : price >= bestBid + tick / 2, qPrintable(text));
            }
        }
    }

    // BTCUSDT at 45000 (Tight gives 5) with a live book whose levels lie 0.5 apart, written with eight
    // decimals as the venue writes them, so the book gathers on a tick of 0.1 while the arrows move by
    // 0.01. Each press (arrow keys, Page keys, clicks on the arrow buttons), with a frame after it, ends
    // on a step the box shows and the book's rows and title are gathered by; the settings keep that step
    // (a step typed off the tick keeps what was typed); the preset lit is the one the next coin,
    // PEPEUSDT, follows, where Tight gives its least step and a coarser step is held to its prices.
    void anArrowMovesTheStepTheBookUses_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("start");      // a preset's key, or a step typed
        QTest::addColumn<QList<int>>("presses"); // keys, or kClickUp and kClickDown
        QTest::addColumn<double>("shown");       // in the box, and the book's
        QTest::addColumn<QString>("named");      // in the title; empty: raw, none named
        QTest::addColumn<double>("kept");        // in the settings
        QTest::addColumn<QString>("lit");        // the one preset lit; empty: none
        QTest::addColumn<double>("nextShown");   // on PEPEUSDT, once its frame came
        QTest::addColumn<QString>("nextNamed");
        QTest::addColumn<QString>("nextLit");
        const int up = Qt::Key_Up, down = Qt::Key_Down, pageUp = Qt::Key_PageUp, pageDown = Qt::Key_PageDown;
        for (const char *language : {"en", "pt_BR"}) {
            const auto add = [language](const char *name, const char *start, const QList<int> &presses,
                                        double shown, const char *named, double kept, const char *lit,
                                        double nextShown, const char *nextNamed, const char *nextLit) {
                QTest::addRow("%s, %s", language, name)
                    << QString::fromLatin1(language) << QString::fromLatin1(start) << presses << shown
                    << QString::fromLatin1(named) << kept << QString::fromLatin1(lit) << nextShown
                    << QString::fromLatin1(nextNamed) << QString::fromLatin1(nextLit);
            };
            add("Tight, Up then Down", "tight", {up, down}, 5.0, "5.00", 5.0, "tight", 0.00000001,
                "0.00000001", "tight");
            add("Tight, the arrow buttons up then down", "tight", {kClickUp, kClickDown}, 5.0, "5.00", 5.0,
                "tight", 0.00000001, "0.00000001", "tight");
            add("Tight, Up", "tight", {up}, 5.1, "5.10", 5.1, "", 0.00001, "0.000010", "");
            add("Tight, Down", "tight", {down}, 4.9, "4.90", 4.9, "", 0.00001, "0.000010", "");
            add("Tight, the up button twice", "tight", {kClickUp, kClickUp}, 5.2, "5.20", 5.2, "", 0.00001,
                "0.000010", "");
            add("Tight, Page Down then Up", "tight", {pageDown, up}, 5.0, "5.00", 5.0, "tight", 0.00000001,
                "0.00000001", "tight");
            add("Raw, Up", "raw", {up}, 0.1, "0.100000", 0.1, "", 0.00001, "0.000010", "");
            add("Raw, Up twice", "raw", {up, up}, 0.2, "0.200000", 0.2, "", 0.00001, "0.000010", "");
            add("Raw, the up button three times", "raw", {kClickUp, kClickUp, kClickUp}, 0.3, "0.300000", 0.3,
                "", 0.00001, "0.000010", "");
            add("Raw, Up twice then Down", "raw", {up, up, down}, 0.1, "0.100000", 0.1, "", 0.00001,
                "0.000010", "");
            add("Raw, Up then Down", "raw", {up, down}, 0.0, "", 0.0, "raw", 0.0, "", "raw");
            add("Raw, the up button then the down button", "raw", {kClickUp, kClickDown}, 0.0, "", 0.0, "raw",
                0.0, "", "raw");
            add("Raw, Page Up twice then Page Down", "raw", {pageUp, pageUp, pageDown}, 0.1, "0.100000", 0.1,
                "", 0.00001, "0.000010", "");
            // Typed between two ticks: the book gathers by the nearest, which is Tight's step, and the step
            // typed is the one kept, so Tight is not the one followed.
            add("4.99 typed", "4.99", {}, 5.0, "5.00", 4.99, "", 0.00001, "0.000010", "");
            add("4.99 typed, Up", "4.99", {up}, 5.1, "5.10", 5.1, "", 0.00001, "0.000010", "");
            add("4.99 typed, the down button", "4.99", {kClickDown}, 4.9, "4.90", 4.9, "", 0.00001,
                "0.000010", "");
            add("4.99 typed, Up then Down", "4.99", {up, down}, 5.0, "5.00", 5.0, "tight", 0.00000001,
                "0.00000001", "tight");
        }
    }

    void anArrowMovesTheStepTheBookUses()
    {
        QFETCH(QString, language);
        QFETCH(QString, start);
        QFETCH(QList<int>, presses);
        QFETCH(double, shown);
        QFETCH(QString, named);
        QFETCH(double, kept);
        QFETCH(QString, lit);
        QFETCH(double, nextShown);
        QFETCH(QString, nextNamed);
        QFETCH(QString, nextLit);
        LiveBook live;
        live.window.setLanguage(language);
        const QString btc = QStringLiteral("BTCUSDT");
        const QString pepe = QStringLiteral("PEPEUSDT");
        QVERIFY(live.select(btc));
        live.quote(btc, 45000.0);
        int frames = 0;
        const auto frame = [&](const QString &symbol, double bestBid, double tick) {
            return live.sendFrame(symbol, bestBid, bestBid + tick, tick, ++frames);
        };
        QVERIFY(frame(btc, 44999.5, 0.5));
        QDoubleSpinBox *box = live.window.bookStepSpin;
        if (start == QLatin1String("tight"))
            live.presetButton(start)->click();
        else if (start != QLatin1String("raw"))
            live.typeStep(start);
        QVERIFY(frame(btc, 44999.5, 0.5));
        for (int press : presses) {
            if (press == kClickUp || press == kClickDown) {
                const auto arrow = press == kClickUp ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown;
                QTest::mouseClick(box, Qt::LeftButton, {}, spinBoxPart(box, arrow).center());
            } else {
                QTest::keyClick(box, Qt::Key(press));
            }
            QVERIFY(frame(btc, 44999.5, 0.5));
        }

        const QString word =
            language == QLatin1String("en") ? QStringLiteral("Step") : QStringLiteral("Degrau");
        const auto title = [&]() { return live.window.bookTitleLabel->text(); };
        QCOMPARE(live.window.bookStep(), shown);
        QCOMPARE(shownBoxText(box), shown > 0.0 ? QString::number(shown, 'f', 8) : box->specialValueText());
        if (named.isEmpty())
            QVERIFY2(!title().contains(word), qPrintable(title()));
        else
            QVERIFY2(title().endsWith(QStringLiteral("  ") + word + QLatin1Char(' ') + named),
                     qPrintable(title()));
        QVERIFY2(live.rowsGatheredBy(shown, 44999.5, 45000.0), qPrintable(live.rowsText()));
        QCOMPARE(live.litPreset(), lit);
        live.window.saveLocalSettings();
        QTRY_COMPARE(live.savedStep(), kept);

        live.window.addWatchlistRow(pepe, QStringLiteral("Crypto"), QStringLiteral("Binance"),
                                    QStringLiteral("pending"), false);
        live.quote(pepe, 0.00001225);
        QVERIFY(live.select(pepe));
        QVERIFY(frame(pepe, 0.00001224, 0.00000001));
        QCOMPARE(live.window.bookStep(), nextShown);
        QCOMPARE(shownBoxText(box),
                 nextShown > 0.0 ? QString::number(nextShown, 'f', 8) : box->specialValueText());
        if (nextNamed.isEmpty())
            QVERIFY2(!title().contains(word), qPrintable(title()));
        else
            QVERIFY2(title().endsWith(QStringLiteral("  ") + word + QLatin1Char(' ') + nextNamed),
                     qPrintable(title()));
        QVERIFY2(live.rowsGatheredBy(nextShown, 0.00001224, 0.00001225), qPrintable(live.rowsText()));
        QCOMPARE(live.litPreset(), nextLit);
    }

    // A press that reaches no step the book would use changes nothing: neither the step, in the box, the
    // book or the settings, nor the preset, and nothing is said. Up from a step as coarse as the book's
    // lowest price (DOGEUSDT at 0.14497) would be held back to 0.1, below it (the status bar names no
    // step). A step typed and not yet taken stays as typed, and the step taken before stays the book's.
    void anArrowThatReachesNoStepTheBookUsesChangesNothing_data()
    {
        QTest::addColumn<int>("press");
        QTest::addColumn<QString>("taken");   // typed and taken with Enter
        QTest::addColumn<QString>("pending"); // typed after it, not taken; empty: none
        QTest::addColumn<QString>("shown");   // in the box, before the press and after it
        QTest::addColumn<QString>("named");   // the step in the title
        QTest::newRow("Up") << int(Qt::Key_Up) << "0.14497"
                            << ""
                            << "0.14497000"
                            << "0.144970";
        QTest::newRow("Page Up") << int(Qt::Key_PageUp) << "0.14497"
                                 << ""
                                 << "0.14497000"
                                 << "0.144970";
        QTest::newRow("the up button") << kClickUp << "0.14497"
                                       << ""
                                       << "0.14497000"
                                       << "0.144970";
        QTest::newRow("Up from a text not taken") << int(Qt::Key_Up) << "0.1"
                                                  << "0.14497"
                                                  << "0.14497"
                                                  << "0.100000";
    }

    void anArrowThatReachesNoStepTheBookUsesChangesNothing()
    {
        QFETCH(int, press);
        QFETCH(QString, taken);
        QFETCH(QString, pending);
        QFETCH(QString, shown);
        QFETCH(QString, named);
        LiveBook live;
        const QString doge = QStringLiteral("DOGEUSDT");
        QVERIFY(live.select(doge));
        live.quote(doge, 0.14507);
        QVERIFY(live.sendFrame(doge, 0.14506, 0.14507, 0.00001, 1));
        live.typeStep(taken);
        QVERIFY(live.sendFrame(doge, 0.14506, 0.14507, 0.00001, 2));
        QDoubleSpinBox *box = live.window.bookStepSpin;
        if (!pending.isEmpty())
            typeIntoBox(box, pending);
        QCOMPARE(shownBoxText(box), shown);
        live.window.saveLocalSettings();
        QTRY_COMPARE(live.savedStep(), taken.toDouble());
        const QString title = live.window.bookTitleLabel->text();
        QVERIFY2(title.endsWith(QStringLiteral("  Step ") + named), qPrintable(title));
        QSignalSpy changes(box, &QDoubleSpinBox::valueChanged);
        const qsizetype said = live.said.size();

        if (press == kClickUp)
            QTest::mouseClick(box, Qt::LeftButton, {}, spinBoxPart(box, QStyle::SC_SpinBoxUp).center());
        else
            QTest::keyClick(box, Qt::Key(press));
        QVERIFY(live.sendFrame(doge, 0.14506, 0.14507, 0.00001, 3));
        QCOMPARE(changes.count(), 0);
        QCOMPARE(shownBoxText(box), shown);
        QCOMPARE(box->value(), taken.toDouble());
        QVERIFY2(live.window.bookTitleLabel->text().endsWith(QStringLiteral("  Step ") + named),
                 qPrintable(live.window.bookTitleLabel->text()));
        QVERIFY2(live.rowsGatheredBy(taken.toDouble(), 0.14506, 0.14507), qPrintable(live.rowsText()));
        QCOMPARE(live.litPreset(), QString());
        QCOMPARE(live.window.bookPresetKey, QString());
        QCOMPARE(live.window.bookStepSpin->toolTip(), QString());
        const QString since = live.said.mid(said).join(QLatin1Char('\n'));
        QVERIFY2(!since.contains(QStringLiteral("Step")), qPrintable(since));
        live.window.saveLocalSettings();
        live.window.flushSaves();
        QCOMPARE(live.savedStep(), taken.toDouble());
    }

    // A click on a step box arrow changes the title (the step joins it, or a fallback's status does);
    // a second click at the same place lands on the same arrow, in either language.
    void aSecondClickOnAnArrowLandsOnTheSameArrow_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("symbol");
        for (const char *language : {"en", "pt_BR"}) {
            for (const char *symbol : {"AAPL", "BTCUSDT"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(symbol, language)))
                    << language << symbol;
        }
    }

    void aSecondClickOnAnArrowLandsOnTheSameArrow()
    {
        QFETCH(QString, language);
        QFETCH(QString, symbol);
        LiveBook live;
        live.window.setLanguage(language);
        if (symbol == QLatin1String("AAPL")) {
            live.window.addWatchlistRow(symbol, QStringLiteral("US Equity"), QStringLiteral("Yahoo"),
                                        QStringLiteral("pending"), false);
            live.window.rightTabs->setCurrentIndex(0);
            live.window.quoteTable->setCurrentCell(live.window.findSymbolRow(symbol), 0);
            live.window.updateQuoteRow(symbol, 187.24, 0.5, QStringLiteral("Yahoo"), QStringLiteral("120 ms"),
                                       QStringLiteral("delayed"));
            QTRY_COMPARE(live.window.bookSymbol, symbol);
        } else {
            QVERIFY(live.select(symbol));
            live.sendDepth(symbol, 102840.99, 102841.0, 0.01, {1.0}, 1.0);
            QTRY_VERIFY(live.window.bookLive);
        }
        QDoubleSpinBox *box = live.window.bookStepSpin;
        const QPoint where = box->mapTo(&live.window, spinBoxPart(box, QStyle::SC_SpinBoxUp).center());
        for (double step : {0.01, 0.02}) {
            // The click goes where the arrow was at first, on whatever the window holds there now.
            QWidget *under = live.window.childAt(where);
            QVERIFY(under);
            QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&live.window, where));
            QCOMPARE(box->value(), step);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
    }

    // DOGEUSDT's Size column, widened by the sums at Wide, gives its room back about a second after a
    // switch to Raw while frames keep coming ten a second, each rewriting it narrower than the widest.
    void aColumnWidenedAtWideGivesItsRoomBackAtRawWhileFramesKeepComing()
    {
        LiveBook live;
        QVERIFY(live.select(QStringLiteral("DOGEUSDT")));
        live.quote(QStringLiteral("DOGEUSDT"), 0.14523);
        int frame = 0;
        QTimer frames;
        frames.setInterval(100);
        QObject::connect(&frames, &QTimer::timeout, &frames, [&]() {
            // Sizes that move a little from frame to frame, as a live book's do.
            const double wobble = (frame++ % 7) * 0.01;
            live.sendDepth(QStringLiteral("DOGEUSDT"), 0.14523, 0.14524, 0.00001, {1234.5 + wobble},
                           987.65 + wobble);
        });
        frames.start();
        QTest::mouseClick(live.window.bookPresetButtons.at(3), Qt::LeftButton);
        QCOMPARE(live.window.bookStep(), 0.0005);
        QHeaderView *header = live.window.bidTable->horizontalHeader();
        // Ten bids a tick apart in one bucket of 0.0005: one row, its size ten times a level's.
        QTRY_VERIFY(live.window.bidTable->rowCount() == 1 &&
                    header->sectionSize(1) >= ColumnChecks::valueWidth(live.window.bidTable, 1));
        const int wide = header->sectionSize(1);

        QTest::mouseClick(live.window.bookPresetButtons.at(0), Qt::LeftButton);
        QCOMPARE(live.window.bookStep(), 0.0);
        QTRY_COMPARE(live.window.bidTable->rowCount(), 10);
        QVERIFY(ColumnChecks::valueWidth(live.window.bidTable, 1) < wide);
        QTRY_VERIFY_WITH_TIMEOUT(header->sectionSize(1) < wide, 5000);
        QVERIFY(frames.isActive());
        QTRY_VERIFY2(hiddenValues(live.window.bidTable).isEmpty(),
                     qPrintable(hiddenValues(live.window.bidTable)));
    }

    // One large order widens Size and Total; once the sizes are small again the columns give their room
    // back, so that at the default window every value shows whole without a sideways scroll.
    void aBookColumnGivesItsRoomBackAfterALargeOrder()
    {
        LiveBook live;
        QVERIFY(live.select(QStringLiteral("BTCUSDT")));
        live.sendDepth(QStringLiteral("BTCUSDT"), 104532.18, 104532.19, 0.01, {0.12345, 0.5, 1000000.0, 0.25},
                       0.75);
        QTRY_COMPARE(live.window.bidTable->item(2, 1) ? live.window.bidTable->item(2, 1)->text() : QString(),
                     QStringLiteral("1000000.00000"));
        QTRY_VERIFY(ColumnChecks::cutValue(live.window.bidTable).isEmpty());
        const int wideSize = live.window.bidTable->horizontalHeader()->sectionSize(1);

        live.sendDepth(QStringLiteral("BTCUSDT"), 104532.18, 104532.19, 0.01, {0.12345, 0.5, 0.0625, 0.25},
                       0.75);
        QTRY_COMPARE(live.window.bidTable->item(2, 1)->text(), QStringLiteral("0.06250"));
        QTRY_VERIFY_WITH_TIMEOUT(live.window.bidTable->horizontalHeader()->sectionSize(1) < wideSize, 5000);
        for (QTableWidget *table : {live.window.askTable, live.window.bidTable})
            QTRY_VERIFY2_WITH_TIMEOUT(hiddenValues(table).isEmpty(), qPrintable(hiddenValues(table)), 5000);
    }

    // One large order widens Size; the frames that follow, ten a second, each rewrite the column with
    // values narrower than it: the column gives its room back about a second after the first of them,
    // not once the frames stop.
    void aColumnGivesItsRoomBackWhileFramesKeepComing()
    {
        LiveBook live;
        QVERIFY(live.select(QStringLiteral("BTCUSDT")));
        bool large = true;
        int frame = 0;
        QTimer frames;
        frames.setInterval(100);
        QObject::connect(&frames, &QTimer::timeout, &frames, [&]() {
            // Sizes that move a little from frame to frame, so every frame rewrites the Size cells.
            const double wobble = (frame++ % 7) * 0.001;
            live.sendDepth(QStringLiteral("BTCUSDT"), 104532.18, 104532.19, 0.01,
                           {0.12345 + wobble, 0.5, large ? 1000000.0 : 0.0625 + wobble, 0.25}, 0.75);
        });
        frames.start();
        QHeaderView *header = live.window.bidTable->horizontalHeader();
        QTRY_COMPARE(live.window.bidTable->item(2, 1) ? live.window.bidTable->item(2, 1)->text() : QString(),
                     QStringLiteral("1000000.00000"));
        QTRY_VERIFY(ColumnChecks::cutValue(live.window.bidTable).isEmpty());
        const int wide = header->sectionSize(1);

        large = false;
        QTRY_VERIFY(live.window.bidTable->item(2, 1)->text().startsWith(QStringLiteral("0.06")));
        QTRY_VERIFY_WITH_TIMEOUT(header->sectionSize(1) < wide, 5000);
        QVERIFY(frames.isActive());
        QTRY_VERIFY2(hiddenValues(live.window.bidTable).isEmpty(),
                     qPrintable(hiddenValues(live.window.bidTable)));
    }

    void levelTwoTitle_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<double>("step");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("title");
        QTest::newRow("example")
            << "en" << 0.05 << "US: Level 2 (5 levels)  AAPL"
            << "US: Level 2 (5 levels)  AAPL  Spread 0.01000  Mid 187.2450  Imb 12.5%  Step "
               "0.050000";
        QTest::newRow("raw ends with the percent sign") << "en" << 0.0 << "L2"
                                                        << "L2  Spread 0.01000  Mid 187.2450  Imb 12.5%";
        QTest::newRow("portuguese") << "pt_BR" << 0.0 << "EUA"
                                    << "EUA  Spread 0.01000  Mid 187.2450  Desb 12.5%";
        QTest::newRow("placeholders in the label stay as written")
            << "en" << 0.0 << "L2 %1 %2%"
            << "L2 %1 %2%  Spread 0.01000  Mid 187.2450  Imb 12.5%";
    }

    void levelTwoTitle()
    {
        QFETCH(QString, language);
        QFETCH(double, step);
        QFETCH(QString, label);
        QFETCH(QString, title);
        StreamWindow f;
        f.window.settings.language = language;
        setStepQuietly(f.window, step);
        f.window.setupSnapshotTables();
        f.window.updateBookMetrics(levelTwo(187.24, 187.25, 0.9, 0.7), label);
        QCOMPARE(f.bookTitle(), title);
        QVERIFY(f.window.bookLive);
        QVERIFY(!f.window.bookPending);
        QCOMPARE(f.window.askCaptionLabel->text(),
                 language == "en" ? QStringLiteral("ASK") : QStringLiteral("VENDA"));
    }

    void aLiveBookTitleFollowsTheLanguage_data()
    {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QString>("from");
        for (const char *feed : {"crypto depth", "iTick Level 2"}) {
            for (const char *from : {"en", "pt_BR"})
                QTest::addRow("%s from %s", feed, from) << feed << from;
        }
    }

    // A live book's title is written again at a change of language, with no next frame to do it: its
    // words in the new language, its numbers as they were, the step's point included.
    void aLiveBookTitleFollowsTheLanguage()
    {
        QFETCH(QString, feed);
        QFETCH(QString, from);
        StreamWindow f;
        MainWindow &w = f.window;
        w.setLanguage(from);
        setStepQuietly(w, 0.05);
        const QString symbol = feed == QLatin1String("crypto depth") ? "BTCUSDT" : "AAPL";
        f.addRow(symbol);
        f.select(symbol);
        if (symbol == QLatin1String("BTCUSDT")) {
            w.showCryptoDepth(symbol, jsonObject(R"({"bids":[["100.00","1"],["99.95","1"],["99.90","1"],
                ["99.85","1"],["99.80","1"]],"asks":[["100.05","1"],["100.10","1"],["100.15","1"],
                ["100.20","1"],["100.25","1"]]})"),
                              QStringLiteral("12:00:00"));
        } else {
            w.itickSymbol = symbol;
            w.onItickMessage(QStringLiteral(
                R"({"type":"depth","data":{"s":"AAPL","b":[{"po":1,"p":187.24,"v":90},{"po":2,"p":187.23,"v":1},)"
                R"({"po":3,"p":187.22,"v":1},{"po":4,"p":187.21,"v":1},{"po":5,"p":187.2,"v":1}],)"
                R"("a":[{"po":1,"p":187.25,"v":70},{"po":2,"p":187.26,"v":1},{"po":3,"p":187.27,"v":1},)"
                R"({"po":4,"p":187.28,"v":1},{"po":5,"p":187.29,"v":1}]}})"));
        }
        QVERIFY(w.bookLive);
        const QString before = f.bookTitle();
        // The same title in the other language: the words alone change.
        const QList<QPair<QString, QString>> words = {
            {QStringLiteral("ORDER BOOK  "), QStringLiteral("LIVRO DE OFERTAS  ")},
            {QStringLiteral("US: Level 2 (5 levels)  "), QString::fromUtf8("EUA: Level 2 (5 níveis)  ")},
            {QStringLiteral("  Imb "), QStringLiteral("  Desb ")},
            {QStringLiteral("  Step 0."), QStringLiteral("  Degrau 0.")}};
        QString english = before;
        QString portuguese = before;
        for (const auto &[inEnglish, inPortuguese] : words) {
            english.replace(inPortuguese, inEnglish);
            portuguese.replace(inEnglish, inPortuguese);
        }
        QVERIFY2(english.contains(QStringLiteral("  Step 0.")), qPrintable(before));
        QVERIFY2(english.startsWith(feed == QLatin1String("crypto depth") ? "ORDER BOOK  BTCUSDT  12:00:00  "
                                                                          : "US: Level 2 (5 levels)  AAPL  "),
                 qPrintable(before));
        const bool fromEnglish = from == QLatin1String("en");
        QCOMPARE(before, fromEnglish ? english : portuguese);

        w.languagePortugueseAction->trigger();
        QCOMPARE(f.bookTitle(), portuguese);
        w.languageEnglishAction->trigger();
        QCOMPARE(f.bookTitle(), english);
        QVERIFY(w.bookLive);
    }

    // A Level 2 book gathers by whole ticks too, and its step box shows the step it uses.
    void aLevelTwoStepBoxShowsTheStepTheBookUses()
    {
        StreamWindow f;
        typeIntoBox(f.window.bookStepSpin, QStringLiteral("0,025"));
        QTest::keyClick(f.window.bookStepSpin, Qt::Key_Return);
        QCOMPARE(f.window.bookStep(), 0.025);
        f.window.setupSnapshotTables();
        f.window.updateBookMetrics(levelTwo(187.24, 187.25, 0.9, 0.7), QStringLiteral("L2"));
        QVERIFY2(f.bookTitle().endsWith(QStringLiteral("  Step 0.030000")), qPrintable(f.bookTitle()));
        QCOMPARE(shownBoxText(f.window.bookStepSpin), QStringLiteral("0.03000000"));
        QCOMPARE(f.window.bookStep(), 0.03);
    }

    // A Level 2 book holds a step coarser than its prices the same way, and says so.
    void aLevelTwoBookHoldsAStepCoarserThanItsPrices()
    {
        StreamWindow f;
        typeIntoBox(f.window.bookStepSpin, QStringLiteral("1000"));
        QTest::keyClick(f.window.bookStepSpin, Qt::Key_Return);
        f.window.bookSymbol = QStringLiteral("AAPL"); // as the Level 2 stream's start sets it
        f.window.updateBookMetrics(levelTwo(187.24, 187.25, 1.0, 2.0), QStringLiteral("L2"));
        QCOMPARE(StreamWindow::column(f.window.bidTable, 0), (QStringList{"100.0000"}));
        QCOMPARE(StreamWindow::column(f.window.askTable, 0), (QStringList{"200.0000"}));
        QCOMPARE(StreamWindow::column(f.window.bidTable, 1), (QStringList{"5.0000"}));
        QCOMPARE(shownBoxText(f.window.bookStepSpin), QStringLiteral("100.00000000"));
        QVERIFY2(f.bookTitle().endsWith(QStringLiteral("  Step 100.00")), qPrintable(f.bookTitle()));
        const QString reason = QStringLiteral("Step 1000 is coarser than AAPL's prices: gathered by 100");
        QCOMPARE(f.window.statusBar()->currentMessage(), reason);
        QCOMPARE(f.window.bookStepSpin->toolTip(), reason);
        QCOMPARE(f.window.savedBookStep(), 1000.0);
    }

    void levelTwoRows()
    {
        StreamWindow f;
        setStepQuietly(f.window, 0.05);
        f.window.updateBookMetrics(levelTwo(187.24, 187.25, 1.0, 2.0), QStringLiteral("L2"));
        // Bids 187.24 .. 187.20 fall into the 187.20 bucket; the ask 187.25 lies on the grid and keeps
        // its own, 187.26 .. 187.29 go up to 187.30.
        QCOMPARE(StreamWindow::column(f.window.bidTable, 0), (QStringList{"187.2000"}));
        QCOMPARE(StreamWindow::column(f.window.bidTable, 1), (QStringList{"5.0000"}));
        QCOMPARE(StreamWindow::column(f.window.askTable, 0), (QStringList{"187.2500", "187.3000"}));
        QCOMPARE(StreamWindow::column(f.window.askTable, 1), (QStringList{"2.0000", "8.0000"}));
        QCOMPARE(StreamWindow::column(f.window.askTable, 2), (QStringList{"2.0000", "10.0000"}));
        QCOMPARE(StreamWindow::colours(f.window.askTable, 1), (QStringList{"#f45d5d", "#f45d5d"}));
        QCOMPARE(StreamWindow::colours(f.window.bidTable, 2), (QStringList{"#20c878"}));
        QCOMPARE(f.cards(), (QStringList{"BID\n187.2400", "ASK\n187.2500", "SPR\n0.01000", "IMB\n-33.3%"}));
    }

    // The price column and the title's spread and mid of a coin below a cent keep four significant
    // digits, so that its levels do not all read as the same price.
    void levelTwoPricesAtEveryScale_data()
    {
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("bestBid");
        QTest::addColumn<double>("bestAsk");
        QTest::addColumn<double>("tick");
        QTest::addColumn<QStringList>("bids");
        QTest::addColumn<QStringList>("asks");
        QTest::addColumn<QString>("title");
        QTest::newRow("below a cent")
            << 0.0 << 0.00001232 << 0.00001234 << 0.00000001
            << QStringList{"0.00001232", "0.00001231", "0.00001230", "0.00001229", "0.00001228"}
            << QStringList{"0.00001234", "0.00001235", "0.00001236", "0.00001237", "0.00001238"}
            << "L2  Spread 0.00000002  Mid 0.00001233  Imb 0.0%";
        QTest::newRow("from a thousand up")
            << 0.0 << 104532.17 << 104532.19 << 0.01
            << QStringList{"104532.17", "104532.16", "104532.15", "104532.14", "104532.13"}
            << QStringList{"104532.19", "104532.20", "104532.21", "104532.22", "104532.23"}
            << "L2  Spread 0.02000  Mid 104532.1800  Imb 0.0%";
        // A step finer than the price rule's cents: each bucket reads its own price, on its side.
        QTest::newRow("a step of 0.005 at about 1500")
            << 0.005 << 1500.001 << 1500.003 << 0.001 << QStringList{"1500.000", "1499.995"}
            << QStringList{"1500.005", "1500.010"}
            << "L2  Spread 0.002000  Mid 1500.0020  Imb 0.0%  Step 0.005000";
        // The levels carry three decimals: at Raw each reads its own price, though the price rule gives two.
        QTest::newRow("raw levels to a tenth of a cent at about 1500")
            << 0.0 << 1500.001 << 1500.003 << 0.001
            << QStringList{"1500.001", "1500.000", "1499.999", "1499.998", "1499.997"}
            << QStringList{"1500.003", "1500.004", "1500.005", "1500.006", "1500.007"}
            << "L2  Spread 0.002000  Mid 1500.0020  Imb 0.0%";
        // Finer than the levels' cents, a step gathers by one cent: the levels as sent, the cent named.
        QTest::newRow("a step finer than the levels' cents")
            << 0.005 << 104532.17 << 104532.19 << 0.01
            << QStringList{"104532.17", "104532.16", "104532.15", "104532.14", "104532.13"}
            << QStringList{"104532.19", "104532.20", "104532.21", "104532.22", "104532.23"}
            << "L2  Spread 0.02000  Mid 104532.1800  Imb 0.0%  Step 0.010000";
    }

    void levelTwoPricesAtEveryScale()
    {
        QFETCH(double, step);
        QFETCH(double, bestBid);
        QFETCH(double, bestAsk);
        QFETCH(double, tick);
        QFETCH(QStringList, bids);
        QFETCH(QStringList, asks);
        QFETCH(QString, title);
        StreamWindow f;
        setStepQuietly(f.window, step);
        f.window.updateBookMetrics(levelTwo(bestBid, bestAsk, 1.0, 1.0, tick), QStringLiteral("L2"));
        QCOMPARE(StreamWindow::column(f.window.bidTable, 0), bids);
        QCOMPARE(StreamWindow::column(f.window.askTable, 0), asks);
        QCOMPARE(f.bookTitle(), title);
    }

    void cryptoDepth_data()
    {
        QTest::addColumn<QByteArray>("depth");
        QTest::addColumn<double>("step");
        QTest::addColumn<bool>("live");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<QStringList>("askPrices");
        QTest::addColumn<QStringList>("bidTotals");
        QTest::addColumn<QString>("title");
        const QByteArray five = R"({"bids":[["100","1"],["99","1"],["98","1"],["97","1"],["96","2"]],
                                    "asks":[["101","1"],["102","1"],["103","1"],["104","1"],["105","1"]]})";
        QTest::newRow("full") << five << 0.0 << true
                              << QStringList{"BID\n100.0000", "ASK\n101.0000", "SPR\n1.0000", "IMB\n9.1%"}
                              << QStringList{"101.0000", "102.0000", "103.0000", "104.0000", "105.0000"}
                              << QStringList{"1.00000", "2.00000", "3.00000", "4.00000", "6.00000"}
                              << "ORDER BOOK  BTCUSDT  12:00:00";
        QTest::newRow("full with a step")
            << five << 5.0 << true
            << QStringList{"BID\n100.0000", "ASK\n101.0000", "SPR\n1.0000", "IMB\n9.1%"}
            << QStringList{"105.0000"} << QStringList{"1.00000", "6.00000"}
            << "ORDER BOOK  BTCUSDT  12:00:00  Step 5.00";
        QTest::newRow("a and b when asks and bids are empty")
            << QByteArray(
                   R"({"bids":[],"asks":[],"b":[["100","1"],["99","1"],["98","1"],["97","1"],["96","1"]],
                             "a":[["101","1"],["102","1"],["103","1"],["104","1"],["105","1"]]})")
            << 0.0 << true << QStringList{"BID\n100.0000", "ASK\n101.0000", "SPR\n1.0000", "IMB\n0.0%"}
            << QStringList{"101.0000", "102.0000", "103.0000", "104.0000", "105.0000"}
            << QStringList{"1.00000", "2.00000", "3.00000", "4.00000", "5.00000"}
            << "ORDER BOOK  BTCUSDT  12:00:00";
        QTest::newRow("thin depth gives the snapshot")
            << QByteArray(R"({"bids":[["100","1"],["99","1"],["98","1"],["97","1"],["96","1"]],
                             "asks":[["101","1"],["102","1"],["103","1"],["104","1"]]})")
            << 0.0 << false << QStringList{"BID\n--", "ASK\n--", "SPR\n--", "IMB\n--"}
            << QStringList{"Status"} << QStringList{}
            << "QUOTE SNAPSHOT  BTCUSDT  Binance depth insufficient";
    }

    void cryptoDepth()
    {
        QFETCH(QByteArray, depth);
        QFETCH(double, step);
        QFETCH(bool, live);
        QFETCH(QStringList, cards);
        QFETCH(QStringList, askPrices);
        QFETCH(QStringList, bidTotals);
        QFETCH(QString, title);
        StreamWindow f;
        setStepQuietly(f.window, step);
        f.window.bookPending = true;
        f.window.setupSnapshotTables();
        f.window.showCryptoDepth(QStringLiteral("BTCUSDT"), jsonObject(depth), QStringLiteral("12:00:00"));
        QCOMPARE(f.window.bookLive, live);
        QVERIFY(!f.window.bookPending);
        QCOMPARE(f.cards(), cards);
        QCOMPARE(StreamWindow::column(f.window.askTable, 0), askPrices);
        QCOMPARE(StreamWindow::column(f.window.bidTable, 2), bidTotals);
        QCOMPARE(f.bookTitle(), title);
        QCOMPARE(f.window.askCaptionLabel->text(), live ? QStringLiteral("ASK") : QStringLiteral("QUOTE"));
    }

    // The side tables hold the quote snapshot's rows until the first full depth, which writes its cells
    // over them: every cell then reads as the book's, in the side's colour and the fixed font.
    void depthOverTheSnapshotLeavesNoSnapshotCell()
    {
        StreamWindow f;
        f.addRow(QStringLiteral("BTCUSDT"));
        f.quote(QStringLiteral("BTCUSDT"), 100.5, -1.25, 100.0, 1234.0);
        f.window.showQuoteSnapshot(QStringLiteral("BTCUSDT"));
        QVERIFY(f.window.askTable->rowCount() > 1);
        const QByteArray depth = R"({"bids":[["100","1"],["99","1"],["98","1"],["97","1"],["96","2"]],
                                     "asks":[["101","1"],["102","1"],["103","1"],["104","1"],["105","1"]]})";
        f.window.showCryptoDepth(QStringLiteral("BTCUSDT"), jsonObject(depth), QStringLiteral("12:00:00"));
        QVERIFY(f.window.bookLive);
        const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        for (const auto &[table, colour] :
             {std::pair<QTableWidget *, QString>{f.window.askTable, "#f45d5d"},
              std::pair<QTableWidget *, QString>{f.window.bidTable, "#20c878"}}) {
            QCOMPARE(table->rowCount(), 5);
            for (int column = 0; column < 3; ++column) {
                QCOMPARE(StreamWindow::colours(table, column), QStringList(5, colour));
                for (int row = 0; row < 5; ++row)
                    QCOMPARE(table->item(row, column)->font(), fixed);
            }
        }
        QCOMPARE(StreamWindow::column(f.window.askTable, 0),
                 (QStringList{"101.0000", "102.0000", "103.0000", "104.0000", "105.0000"}));
        QCOMPARE(StreamWindow::column(f.window.bidTable, 1),
                 (QStringList{"1.00000", "1.00000", "1.00000", "1.00000", "2.00000"}));
        QCOMPARE(StreamWindow::column(f.window.bidTable, 2),
                 (QStringList{"1.00000", "2.00000", "3.00000", "4.00000", "6.00000"}));
    }

    void recordedDepth_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<QString>("firstBid");
        QTest::addColumn<QString>("firstAsk");
        QTest::addColumn<int>("bidRows");
        QTest::newRow("stream depth20")
            << "binance/ws_combined_depth20_100ms_btcusdt_live_from_code_comment.json"
            << QStringList{"BID\n35496.06", "ASK\n35496.07", "SPR\n0.01000", "IMB\n34.7%"} << "35496.06"
            << "35496.07" << 10;
        QTest::newRow("rest depth") << "binance/rest_depth_BTCUSDT_testnet_recorded_top10_TRIMMED.json"
                                    << QStringList{"BID\n65861.65", "ASK\n65861.66", "SPR\n0.01000",
                                                   "IMB\n-16.0%"}
                                    << "65861.65"
                                    << "65861.66" << 10;
    }

    void recordedDepth()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, cards);
        QFETCH(QString, firstBid);
        QFETCH(QString, firstAsk);
        QFETCH(int, bidRows);
        if (realDataDirectory().isEmpty())
            QSKIP("no recorded replies beside the checkout");
        QJsonObject object = jsonObject(recordedBody(file));
        if (object.contains(QStringLiteral("data")))
            object = object.value(QStringLiteral("data")).toObject();
        StreamWindow f;
        f.window.showCryptoDepth(QStringLiteral("BTCUSDT"), object, QStringLiteral("snapshot"));
        QVERIFY(f.window.bookLive);
        QCOMPARE(f.cards(), cards);
        QCOMPARE(f.window.bidTable->rowCount(), bidRows);
        QCOMPARE(f.window.bidTable->item(0, 0)->text(), firstBid);
        QCOMPARE(f.window.askTable->item(0, 0)->text(), firstAsk);
        QCOMPARE(f.bookTitle(), QStringLiteral("ORDER BOOK  BTCUSDT  snapshot"));
        // A grid step keeps the best bid in its own bucket.
        setStepQuietly(f.window, 0.01);
        f.window.showCryptoDepth(QStringLiteral("BTCUSDT"), object, QStringLiteral("snapshot"));
        QCOMPARE(f.window.bidTable->item(0, 0)->text(), firstBid);
        QCOMPARE(f.window.askTable->item(0, 0)->text(), firstAsk);
    }

    void snapshotViews_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("last"); // 0: no quote, the row keeps "--"
        QTest::addColumn<double>("change");
        QTest::addColumn<double>("close");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<QString>("title");
        QTest::newRow("B3 above its close")
            << "PETR4.SA" << 30.5 << 1.67 << 30.0
            << QStringList{"BID\n30.0000", "ASK\n30.5000", "SPR\n0.5000", "IMB\n--"}
            << "QUOTE SNAPSHOT  PETR4.SA  B3 no free Order Book  snapshot fallback";
        QTest::newRow("B3 below its close")
            << "PETR4.SA" << 29.5 << -1.67 << 30.0
            << QStringList{"BID\n29.5000", "ASK\n29.5000", "SPR\n--", "IMB\n--"}
            << "QUOTE SNAPSHOT  PETR4.SA  B3 no free Order Book  snapshot fallback";
        QTest::newRow("B3 without a price")
            << "PETR4.SA" << 0.0 << 0.0 << 0.0 << QStringList{"BID\n--", "ASK\n--", "SPR\n--", "IMB\n--"}
            << "QUOTE SNAPSHOT  PETR4.SA  delayed";
        QTest::newRow("forex") << "EURUSD=X" << 1.0850 << -0.2 << 1.0800
                               << QStringList{"BID\n1.0800", "ASK\n1.0850", "SPR\n0.005000", "IMB\n--"}
                               << "QUOTE SNAPSHOT  EURUSD=X  delayed";
    }

    void snapshotViews()
    {
        QFETCH(QString, symbol);
        QFETCH(double, last);
        QFETCH(double, change);
        QFETCH(double, close);
        QFETCH(QStringList, cards);
        QFETCH(QString, title);
        StreamWindow f;
        f.addRow(symbol);
        f.select(symbol);
        if (last > 0.0)
            f.quote(symbol, last, change, close, 1234567.0); // the quote road refreshes the selected view
        QVERIFY(!f.window.bookLive);
        QCOMPARE(f.cards(), cards);
        QCOMPARE(f.bookTitle(), title);
        QCOMPARE(f.window.askCaptionLabel->text(), QStringLiteral("QUOTE"));
        QCOMPARE(StreamWindow::column(f.window.askTable, 0),
                 (QStringList{"Last", "Change", "Open", "High", "Low", "Close"}));
        QCOMPARE(StreamWindow::column(f.window.bidTable, 0),
                 (QStringList{"Volume", "Latency", "Status", "Updated", "Depth"}));
        const int row = f.window.findSymbolRow(symbol);
        QCOMPARE(StreamWindow::column(f.window.askTable, 1).at(0), f.window.tableText(row, QuoteColumnLast));
        QCOMPARE(StreamWindow::column(f.window.askTable, 2).at(1),
                 f.window.tableText(row, QuoteColumnSource));
        QCOMPARE(StreamWindow::column(f.window.bidTable, 1).at(0),
                 last > 0.0 ? QStringLiteral("1.23M") : QStringLiteral("--"));
        QCOMPARE(StreamWindow::column(f.window.bidTable, 1).at(4), QStringLiteral("Not in free feed"));
        QCOMPARE(StreamWindow::column(f.window.bidTable, 2).at(4), QStringLiteral("Broker/feed needed"));
        const QString changeColour = last <= 0.0 ? "#d8e6e3" : change < 0.0 ? "#f45d5d" : "#20c878";
        QCOMPARE(StreamWindow::colours(f.window.askTable, 1),
                 (QStringList{"#d8e6e3", changeColour, "#d8e6e3", "#d8e6e3", "#d8e6e3", "#d8e6e3"}));
        QCOMPARE(StreamWindow::colours(f.window.askTable, 0).at(0), QStringLiteral("#8fb8ad"));
        QCOMPARE(StreamWindow::colours(f.window.bidTable, 1).at(4), QStringLiteral("#20c878"));
    }

    // A change of language while the book shows a quote snapshot writes its title and field names again
    // at once, with the providers down and no next quote to do it, either way round; the values stay.
    void aLanguageSwitchRewritesTheSnapshotAtOnce_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("englishTitle");
        QTest::addColumn<QString>("portugueseTitle");
        const struct
        {
            const char *symbol;
            const char *english;
            const char *portuguese;
        } rows[] = {
            {"PETR4.SA", "QUOTE SNAPSHOT  PETR4.SA  B3 no free Order Book  snapshot fallback",
             "COTAÇÃO  PETR4.SA  B3 sem livro gratuito  fallback snapshot"},
            {"EURUSD=X", "QUOTE SNAPSHOT  EURUSD=X  delayed", "COTAÇÃO  EURUSD=X  com delay"},
            {"AAPL", "QUOTE SNAPSHOT  AAPL  delayed", "COTAÇÃO  AAPL  com delay"},
        };
        for (const auto &row : rows) {
            for (const auto &[from, to] : {std::pair{"en", "pt_BR"}, std::pair{"pt_BR", "en"}})
                QTest::addRow("%s, %s to %s", row.symbol, from, to)
                    << row.symbol << from << to << QString::fromUtf8(row.english)
                    << QString::fromUtf8(row.portuguese);
        }
    }

    void aLanguageSwitchRewritesTheSnapshotAtOnce()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, englishTitle);
        QFETCH(QString, portugueseTitle);
        LoopbackServices services;
        services.server().setRefuseConnections(true); // every provider down
        TempHome home;
        MainWindow window;
        window.setLanguage(from);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (window.findSymbolRow(symbol) < 0)
            window.addWatchlistRow(symbol, window.classifySymbol(symbol), QStringLiteral("Yahoo"),
                                   QStringLiteral("pending"), false);
        window.rightTabs->setCurrentIndex(0);
        window.quoteTable->setCurrentCell(window.findSymbolRow(symbol), 0);
        window.candlesBySymbol[symbol] = {{1700000000, 30.0, 31.0, 29.0, 30.0, 1234567.0}};
        window.updateQuoteRow(symbol, 30.5, 1.67, QStringLiteral("brapi"), QStringLiteral("120 ms"),
                              QStringLiteral("delayed"));
        QVERIFY(!window.bookLive);
        const QStringList englishQuote = {"Last", "Change", "Open", "High", "Low", "Close"};
        const QStringList englishStats = {"Volume", "Latency", "Status", "Updated", "Depth"};
        const QStringList portugueseQuote = {
            QString::fromUtf8("Último"), QString::fromUtf8("Variação"), "Abertura",
            QString::fromUtf8("Máxima"), QString::fromUtf8("Mínima"),   "Fechamento"};
        const QStringList portugueseStats = {"Volume", QString::fromUtf8("Latência"), "Status", "Atualizado",
                                             "Depth"};
        const bool toEnglish = to == QLatin1String("en");
        QCOMPARE(window.bookTitleLabel->text(), toEnglish ? portugueseTitle : englishTitle);
        QCOMPARE(StreamWindow::column(window.askTable, 0), toEnglish ? portugueseQuote : englishQuote);
        const QStringList values = StreamWindow::column(window.askTable, 1);
        const QStringList stats = StreamWindow::column(window.bidTable, 1).mid(0, 3);

        window.setLanguage(to);
        // At once: no event is let through in between.
        QCOMPARE(window.bookTitleLabel->text(), toEnglish ? englishTitle : portugueseTitle);
        QCOMPARE(StreamWindow::column(window.askTable, 0), toEnglish ? englishQuote : portugueseQuote);
        QCOMPARE(StreamWindow::column(window.bidTable, 0), toEnglish ? englishStats : portugueseStats);
        QCOMPARE(StreamWindow::column(window.bidTable, 1).at(4),
                 toEnglish ? QStringLiteral("Not in free feed")
                           : QString::fromUtf8("Não disponível no feed gratuito"));
        QCOMPARE(StreamWindow::column(window.askTable, 1), values);
        QCOMPARE(StreamWindow::column(window.bidTable, 1).mid(0, 3), stats);
        QCOMPARE(window.askCaptionLabel->text(),
                 toEnglish ? QStringLiteral("QUOTE") : QString::fromUtf8("COTAÇÃO"));
    }

    // A title a stream wrote over the snapshot's since is the stream's: the switch leaves it alone.
    void aLanguageSwitchLeavesATitleTheSnapshotNoLongerHas()
    {
        StreamWindow f;
        f.addRow(QStringLiteral("EURUSD=X"));
        f.select(QStringLiteral("EURUSD=X"));
        f.quote(QStringLiteral("EURUSD=X"), 1.085, 0.1, 1.08);
        QCOMPARE(f.bookTitle(), QStringLiteral("QUOTE SNAPSHOT  EURUSD=X  delayed"));
        f.window.bookTitleLabel->setText(QStringLiteral("ORDER BOOK  EURUSD=X  live"));
        f.window.setLanguage(QStringLiteral("pt_BR"));
        QCOMPARE(f.bookTitle(), QStringLiteral("ORDER BOOK  EURUSD=X  live"));
        QCOMPARE(StreamWindow::column(f.window.askTable, 0).constFirst(), QString::fromUtf8("Último"));
    }

    // The snapshot's pale field and value colours suit the dark table only: on the light theme's white
    // table they must be dark, from the first fill and after a switch either way, and rising and
    // falling values take the theme's own rise and fall.
    void snapshotColoursFollowTheTheme_data()
    {
        QTest::addColumn<QString>("fillIn");
        QTest::addColumn<QString>("showIn");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("neutral");
        QTest::addColumn<QString>("fall");
        QTest::addColumn<QString>("rise");
        QTest::newRow("dark") << "coffee_dark"
                              << "coffee_dark"
                              << "#8fb8ad"
                              << "#d8e6e3"
                              << "#f45d5d"
                              << "#20c878";
        QTest::newRow("light") << "mvx_light"
                               << "mvx_light"
                               << "#4e6174"
                               << "#1a1a1a"
                               << "#d64242"
                               << "#009d5b";
        QTest::newRow("filled dark, then light") << "coffee_dark"
                                                 << "mvx_light"
                                                 << "#4e6174"
                                                 << "#1a1a1a"
                                                 << "#d64242"
                                                 << "#009d5b";
        QTest::newRow("filled light, then dark") << "mvx_light"
                                                 << "coffee_dark"
                                                 << "#8fb8ad"
                                                 << "#d8e6e3"
                                                 << "#f45d5d"
                                                 << "#20c878";
    }

    void snapshotColoursFollowTheTheme()
    {
        QFETCH(QString, fillIn);
        QFETCH(QString, showIn);
        QFETCH(QString, label);
        QFETCH(QString, neutral);
        QFETCH(QString, fall);
        QFETCH(QString, rise);
        StreamWindow f;
        f.window.setTheme(fillIn);
        f.addRow(QStringLiteral("AAPL"));
        f.select(QStringLiteral("AAPL"));
        f.quote(QStringLiteral("AAPL"), 230.5, -1.5, 232.0, 1234567.0);
        f.window.setTheme(showIn);
        QCOMPARE(StreamWindow::colours(f.window.askTable, 0).at(0), label);
        QCOMPARE(StreamWindow::colours(f.window.askTable, 2).at(0), label);
        QCOMPARE(StreamWindow::colours(f.window.askTable, 1),
                 (QStringList{neutral, fall, neutral, neutral, neutral, neutral}));
        QCOMPARE(StreamWindow::colours(f.window.bidTable, 1).at(4), rise);
    }

    void snapshotOfASymbolWithoutARow()
    {
        StreamWindow f;
        f.addRow(QStringLiteral("PETR4.SA"));
        f.select(QStringLiteral("PETR4.SA"));
        f.quote(QStringLiteral("PETR4.SA"), 30.5, 1.0, 30.0);
        QCOMPARE(f.cards().at(1), QStringLiteral("ASK\n30.5000"));
        f.window.showQuoteSnapshot(QStringLiteral("GONE3.SA"));
        QCOMPARE(f.bookTitle(), QStringLiteral("QUOTE SNAPSHOT  GONE3.SA  delayed"));
        QCOMPARE(StreamWindow::column(f.window.askTable, 0), QStringList{"Status"});
        QCOMPARE(StreamWindow::column(f.window.askTable, 1), QStringList{"No selected symbol"});
        QCOMPARE(StreamWindow::column(f.window.askTable, 2), QStringList{"--"});
        QCOMPARE(StreamWindow::colours(f.window.askTable, 1), QStringList{"#20c878"});
        QCOMPARE(f.window.bidTable->rowCount(), 0);
        // The previous symbol's prices must not stand under the new title.
        QCOMPARE(f.cards(), (QStringList{"BID\n--", "ASK\n--", "SPR\n--", "IMB\n--"}));
    }

    void snapshotFallbackPrices_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("reference");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<QString>("title");
        QTest::newRow("above the reference")
            << 101.0 << 100.0 << QStringList{"BID\n100.0000", "ASK\n101.0000", "SPR\n1.0000", "IMB\n--"}
            << "L1  snapshot fallback";
        QTest::newRow("no reference")
            << 101.0 << 0.0 << QStringList{"BID\n101.0000", "ASK\n101.0000", "SPR\n--", "IMB\n--"}
            << "L1  snapshot fallback";
        QTest::newRow("no price: plain snapshot")
            << 0.0 << 100.0 << QStringList{"BID\n--", "ASK\n--", "SPR\n--", "IMB\n--"}
            << "QUOTE SNAPSHOT  AAPL  delayed";
    }

    void snapshotFallbackPrices()
    {
        QFETCH(double, price);
        QFETCH(double, reference);
        QFETCH(QStringList, cards);
        QFETCH(QString, title);
        StreamWindow f;
        f.addRow(QStringLiteral("AAPL"));
        f.window.bookPending = true;
        f.window.bookLive = true;
        f.window.showSnapshotFallback(QStringLiteral("AAPL"), price, reference, QStringLiteral("L1"));
        QCOMPARE(f.cards(), cards);
        QCOMPARE(f.bookTitle(), title);
        QVERIFY(!f.window.bookPending);
        QVERIFY(!f.window.bookLive);
    }

    void languageAndThemeRestyleTheCards()
    {
        StreamWindow f;
        f.window.updateBookSummary(100.0, 101.0, 1.0, 3.0);
        QVERIFY(f.window.bookMetricCards.at(3)->styleSheet().contains(QStringLiteral("color:#f45d5d")));
        f.window.setLanguage(QStringLiteral("pt_BR"));
        QCOMPARE(f.cards(),
                 (QStringList{"COMPRA\n100.0000", "VENDA\n101.0000", "SPR\n1.0000", "DESB\n-50.0%"}));
        // Re-styling shows the imbalance green until the next summary colours it by its sign.
        QVERIFY(f.window.bookMetricCards.at(3)->styleSheet().contains(QStringLiteral("color:#20c878")));
        QCOMPARE(f.window.bookStepLabel->text(), QStringLiteral("Degrau"));
        QCOMPARE(f.window.bookStepSpin->specialValueText(), QStringLiteral("Bruto"));
        QCOMPARE(f.window.askCaptionLabel->text(), QString::fromUtf8("COTAÇÃO"));

        f.window.setTheme(QStringLiteral("mvx_light"));
        f.window.updateThemedWidgets();
        for (const QLabel *card : f.window.bookMetricCards)
            QVERIFY(
                card->styleSheet().contains(QStringLiteral("background:#ffffff;border:1px solid #d8e5f2")));
        QVERIFY(f.window.bookMetricCards.at(2)->styleSheet().contains(QStringLiteral("color:#1a1a1a")));
        QCOMPARE(f.cards().at(0), QStringLiteral("COMPRA\n100.0000"));
    }

    void restyleOfACardWithoutAValue()
    {
        StreamWindow f;
        QLabel card(QStringLiteral("ONLY"));
        f.window.restyleMetricCard(&card, QStringLiteral("NEW"), QColor(QStringLiteral("#20c878")));
        QCOMPARE(card.text(), QStringLiteral("NEW\n--"));
        card.setText(QStringLiteral("A\n\nB"));
        f.window.restyleMetricCard(&card, QStringLiteral("C"), QColor(QStringLiteral("#20c878")));
        QCOMPARE(card.text(), QStringLiteral("C\n"));
        f.window.restyleMetricCard(nullptr, QStringLiteral("C"), QColor()); // ignored
    }

    void unchangedSummaryParsesNoSheet()
    {
        StreamWindow f;
        f.window.updateBookSummary(100.0, 101.0, 1.0, 3.0);
        StyleChangeCounter counter;
        for (QLabel *card : f.window.bookMetricCards)
            card->installEventFilter(&counter);
        f.window.updateBookSummary(100.5, 101.5, 2.0, 3.0);
        QCOMPARE(counter.count, 0); // new values, same accents
        f.window.updateBookSummary(100.5, 101.5, 3.0, 1.0);
        QCOMPARE(counter.count, 1); // only the imbalance turned green
    }
};

MVX_TEST_MAIN(TestBookWindow)
#include "test_book_window.moc"
