#include "shell/formats.h"
#include "shell/main_window.h"
#include "shell/number_box.h"
#include "shell/themes.h"
#include "streams/stream_messages.h"

#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QTime>

namespace {
struct PresetText
{
    const char *key;
    const char *english;
    const char *portuguese;
};
const PresetText kPresetTexts[] = {{"raw", "Raw", "Bruto"},
                                   {"tight", "Tight", "Estreito"},
                                   {"normal", "Normal", "Normal"},
                                   {"wide", "Wide", "Amplo"}};

// The book's own cells, told apart from the quote snapshot's that the same tables hold in between.
constexpr int kBookItemType = QTableWidgetItem::UserType + 61;

const QFont &bookCellFont()
{
    static const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    return font;
}
} // namespace

double MainWindow::bookStep() const
{
    return bookStepSpin ? bookStepSpin->value() : 0.0;
}

double MainWindow::defaultBookStep(const QString &preset) const
{
    // The selected row's price, not the book's: a preset follows what the user is looking at.
    return bookStepForPreset(preset, lastPriceForSymbol(selectedSymbol()));
}

double MainWindow::roundToBookStep(double price, bool isBid) const
{
    return roundToStep(price, bookStep(), isBid);
}

AggregatedLevels MainWindow::aggregateJsonLevels(const QJsonArray &levels, bool isBid) const
{
    return aggregateDepthArray(levels, isBid, bookStep());
}

AggregatedLevels MainWindow::aggregateLevels(const QList<BookLevel> &levels, bool isBid) const
{
    return aggregateBookLevels(levels, isBid, bookStep());
}

int MainWindow::countValidJsonLevels(const QJsonArray &levels)
{
    return countValidDepthEntries(levels);
}

bool MainWindow::hasFullJsonDepth(const QJsonArray &bids, const QJsonArray &asks)
{
    return hasFullDepthArrays(bids, asks);
}

bool MainWindow::hasFullDepth(const BookSnapshot &snapshot)
{
    return hasFullDepthSnapshot(snapshot);
}

double MainWindow::sumDepthQuantity(const QJsonArray &levels)
{
    return sumDepthQuantities(levels);
}

double MainWindow::sumLevelSizes(const QList<BookLevel> &levels)
{
    return sumBookLevelSizes(levels);
}

double MainWindow::firstLevelPrice(const QJsonArray &levels)
{
    return firstDepthPrice(levels);
}

QString MainWindow::bookStepSuffix(double gathering) const
{
    return bookStepSuffixText(gathering, localizedText(QStringLiteral("Step"), QStringLiteral("Degrau")));
}

void MainWindow::applyBookPreset(const QString &presetKey)
{
    if (!bookStepSpin)
        return;
    bookPresetKey = presetKey;
    // A changed value runs the step handler at once: buttons, book stream, settings. A preset whose step
    // is the one the box already shows for a book gathered or held is still the user's new choice.
    const double before = bookStepSpin->value();
    const bool wasGathered = bookStepGathered;
    bookStepSpin->setValue(defaultBookStep(presetKey));
    if (wasGathered && bookStepSpin->value() == before)
        onBookStepChanged();
    updateBookPresetButtons();
}

namespace {
// The presets whose step (`presetStep`) is `step`, in the buttons' order.
template <typename PresetStep>
QStringList presetsGivingStep(const QList<QPushButton *> &buttons, double step, PresetStep presetStep)
{
    QStringList matching;
    for (const QPushButton *button : buttons) {
        const QString key = button->property("bookPreset").toString();
        if (stepMatchesPreset(step, presetStep(key)))
            matching << key;
    }
    return matching;
}
} // namespace

void MainWindow::updateBookPresetButtons()
{
    const QStringList matching = presetsGivingStep(bookPresetButtons, bookStep(),
                                                   [this](const QString &key) { return defaultBookStep(key); });
    const QString matched = matching.isEmpty() ? QString() : matching.last();
    const bool chosenMatches = matching.contains(bookPresetKey);
    for (QPushButton *button : std::as_const(bookPresetButtons)) {
        const QString key = button->property("bookPreset").toString();
        QString text = localizedText(QStringLiteral("Normal"), QStringLiteral("Normal"));
        for (const PresetText &preset : kPresetTexts) {
            if (key == QLatin1String(preset.key))
                text = localizedText(QString::fromUtf8(preset.english), QString::fromUtf8(preset.portuguese));
        }
        button->setText(text);
        button->setToolTip(
            QStringLiteral("%1 (%2)").arg(text, shortcutText(QStringLiteral("book_%1").arg(key))));
    }
    // Without a price for the selected symbol the presets cannot be told apart (tight, normal and wide all
    // give the least step), so a match says nothing about the user's choice: it stands. Below a price of
    // 0.0001 two presets can give one step; the one chosen stays chosen, so the next symbol gets its step.
    const QString selected = selectedSymbol();
    if (!selected.isEmpty() && lastPriceForSymbol(selected) > 0.0 && !chosenMatches)
        bookPresetKey = matched;
    lightBookPresetButtons();
}

void MainWindow::lightBookPresetButtons()
{
    // One button lit where several presets give the step, and only one the next symbol follows.
    const QStringList matching = presetsGivingStep(bookPresetButtons, bookStep(),
                                                   [this](const QString &key) { return defaultBookStep(key); });
    const QString lit = litBookPreset(matching, bookPresetKey);
    for (QPushButton *button : std::as_const(bookPresetButtons))
        button->setChecked(!lit.isEmpty() && button->property("bookPreset").toString() == lit);
}

void MainWindow::followBookReferencePrice()
{
    // Which buttons match the step depends on the selected symbol's price: without one, tight, normal
    // and wide all give the least step. A price that came or moved is no choice of the user's: whatever
    // the buttons now show, the stored preset stays as chosen, and the next symbol gets its step; the
    // button lit is that one's.
    const QString chosen = bookPresetKey;
    updateBookPresetButtons();
    bookPresetKey = chosen;
    lightBookPresetButtons();
}

void MainWindow::onBookStepChanged()
{
    bookStepGathered = false; // the user's own step
    // A new entry ends the hold of the one before, and its reason; the next frame weighs it anew.
    if (!bookHoldSaid.isEmpty() && statusBar()->currentMessage() == bookStepHoldText())
        statusBar()->clearMessage();
    noteBookStepHold(QString(), 0.0, 0.0);
    bookHoldSaid.clear();
    updateBookPresetButtons();
    startBookStream();
    saveLocalSettings();
}

void MainWindow::showGatheringStep(double step)
{
    if (!bookStepSpin || !(step > 0.0))
        return;
    // A text being typed stays as typed: the step it gives is gathered when the edit ends.
    const QString own =
        bookStepSpin->prefix() + bookStepSpin->textFromValue(bookStepSpin->value()) + bookStepSpin->suffix();
    if (bookStepSpin->text() != own)
        return;
    const double shown = bookStepSpin->value();
    if (bookStepSpin->textFromValue(step) == bookStepSpin->textFromValue(shown))
        return;
    if (!bookStepGathered)
        bookChosenStep = shown;
    bookStepGathered = true;
    {
        const QSignalBlocker quiet(bookStepSpin);
        bookStepSpin->setValue(step);
    }
    followBookReferencePrice();
}

double MainWindow::savedBookStep() const
{
    if (bookStepGathered)
        return bookChosenStep;
    return bookStep();
}

double MainWindow::frameBookStep(const QString &symbol, int priceDecimals, double lowestPrice)
{
    // From the step chosen at every frame, not from the one the box shows: a step held while the price
    // was low comes back as the price rises, and a tick that changes moves no step for good.
    bookLowestPrice = lowestPrice;
    const double chosen = savedBookStep();
    const double gathered = gatheringStep(chosen, priceDecimals);
    const double step = heldBookStep(gathered, lowestPrice);
    showGatheringStep(step);
    noteBookStepHold(symbol, chosen, step < gathered ? step : 0.0);
    return step;
}

void MainWindow::noteBookStepHold(const QString &symbol, double chosen, double held)
{
    const bool holds = held > 0.0;
    const QString heldSymbol = holds ? symbol : QString();
    const double heldChosen = holds ? chosen : 0.0;
    const double heldStep = holds ? held : 0.0;
    if (heldSymbol == bookHoldSymbol && heldChosen == bookHoldChosen && heldStep == bookHoldStep)
        return;
    bookHoldSymbol = heldSymbol;
    bookHoldChosen = heldChosen;
    bookHoldStep = heldStep;
    showBookStepHold();
    if (!holds)
        return;
    // Said once for a symbol and a step chosen: a price that hovers about the limit would otherwise say
    // it ten times a second.
    const QString said = symbol + QLatin1Char(' ') + writtenNumber(chosen, 0, kBookStepDecimals);
    if (said == bookHoldSaid)
        return;
    bookHoldSaid = said;
    statusBar()->showMessage(bookStepHoldText(), 5000);
}

QString MainWindow::bookStepHoldText() const
{
    if (!(bookHoldStep > 0.0))
        return {};
    return localizedText(QStringLiteral("Step %1 is coarser than %2's prices: gathered by %3"),
                         QString::fromUtf8("Degrau %1 é maior que os preços de %2: agrupado por %3"))
        .arg(reasonNumber(bookHoldChosen, 0, kBookStepDecimals, settings.language), bookHoldSymbol,
             reasonNumber(bookHoldStep, 0, kBookStepDecimals, settings.language));
}

void MainWindow::sayBookStepHoldAfterConnect(const QWebSocket &socket)
{
    if (!bookMoveStreams.removeOne(&socket))
        return;
    if (!bookHoldSaid.isEmpty() && bookHoldStep > 0.0 && bookHoldSymbol == bookSymbol)
        statusBar()->showMessage(bookStepHoldText(), 5000);
}

void MainWindow::showBookStepHold()
{
    if (!bookStepSpin)
        return;
    // The box's tooltip is shared with the reason a thrown-back text gives: the hold's own text is put
    // in while it lasts and taken out when it ends, and any other left alone.
    const QString text = bookStepHoldText();
    if (!text.isEmpty())
        bookStepSpin->setToolTip(text);
    else if (!bookHoldToolTip.isEmpty() && bookStepSpin->toolTip() == bookHoldToolTip)
        bookStepSpin->setToolTip(QString());
    bookHoldToolTip = text;
}

void MainWindow::makeBookItem(QTableWidget *table, int row, int column, const QString &text, bool isBid)
{
    if (!table)
        return;
    // A depth frame comes ten times a second and changes a few of the cells: the book's own cell is
    // rewritten in place, text alone (its side's colour and font never change), so that the table
    // repaints those cells alone instead of laying out and repainting every row. A cell of another kind
    // (the quote snapshot's) is replaced.
    QTableWidgetItem *item = table->item(row, column);
    if (item && item->type() == kBookItemType) {
        item->setText(text); // Qt tells the view nothing when the text is the same
        return;
    }
    item = new QTableWidgetItem(text, kBookItemType);
    item->setFont(bookCellFont());
    item->setForeground(
        textToneColour(isBid ? TextTone::Rise : TextTone::Fall, isLightThemeKey(settings.theme)));
    table->setItem(row, column, item);
}

void MainWindow::fillBookRows(QTableWidget *table, const AggregatedLevels &levels, bool isBid,
                              int sizeDecimals, int levelDecimals)
{
    if (!table)
        return;
    // Rows are added or dropped at the end only when the number of levels changes; the rows kept are
    // rewritten in place (as if emptied and filled again, without the relayout and repaint of it all).
    const int rows = static_cast<int>(levels.size());
    if (table->rowCount() != rows)
        table->setRowCount(rows);
    double total = 0.0;
    for (int row = 0; row < rows; ++row) {
        const AggregatedLevel &level = levels.at(row);
        total += level.size;
        makeBookItem(table, row, 0, formatBookPrice(level.price, levelDecimals), isBid);
        makeBookItem(table, row, 1, bookSizeText(level.size, sizeDecimals), isBid);
        makeBookItem(table, row, 2, bookSizeText(total, sizeDecimals), isBid);
    }
}

void MainWindow::fillBookSide(QTableWidget *table, const QJsonArray &levels, bool isBid, int levelDecimals,
                              double step)
{
    fillBookRows(table, aggregateDepthArray(levels, isBid, step), isBid, 5, levelDecimals);
}

void MainWindow::fillBookSideLevels(QTableWidget *table, const QList<BookLevel> &levels, bool isBid,
                                    int levelDecimals, double step)
{
    fillBookRows(table, aggregateBookLevels(levels, isBid, step), isBid, 4, levelDecimals);
}

void MainWindow::updateBookMetrics(const BookSnapshot &snapshot, const QString &label)
{
    updateBookMetrics(snapshot, [label]() { return label; });
}

void MainWindow::updateBookMetrics(const BookSnapshot &snapshot, const std::function<QString()> &label)
{
    setupBookTables();
    bookLive = true;
    bookPending = false;
    const double bidVolume = sumLevelSizes(snapshot.bids);
    const double askVolume = sumLevelSizes(snapshot.asks);
    updateBookSummary(snapshot.bestBid, snapshot.bestAsk, bidVolume, askVolume);
    // The Level 2 feed sends its prices as numbers: the decimals they carry are read from the values.
    bookSentDecimals = carriedLevelDecimals(snapshot.bids, snapshot.asks);
    const double step =
        frameBookStep(bookSymbol, bookSentDecimals, lowestLevelPrice(snapshot.bids, snapshot.asks));
    {
        const double mid = snapshot.bestBid > 0.0 && snapshot.bestAsk > 0.0
                               ? (snapshot.bestBid + snapshot.bestAsk) / 2.0
                               : 0.0;
        const double volume = bidVolume + askVolume;
        const double imbalance = volume > 0.0 ? (bidVolume - askVolume) / volume * 100.0 : 0.0;
        // Put together piece by piece: a label or value holding "%1" must stay as it is. The step named
        // is the one the rows are gathered by, which a step off the feed's tick is not.
        setBookTitle([this, label, spread = snapshot.spread, mid, imbalance, step]() {
            return label() + QStringLiteral("  Spread ") + formatPriceFixed(spread, 4) +
                   QStringLiteral("  Mid ") + formatPriceFixed(mid, 4) + QStringLiteral("  ") +
                   localizedText(QStringLiteral("Imb"), QStringLiteral("Desb")) + QLatin1Char(' ') +
                   QString::number(imbalance, 'f', 1) + QLatin1Char('%') + bookStepSuffix(step);
        });
    }
    const int rowDecimals = step > 0.0 ? bookLevelDecimals({}, {}, step) : bookSentDecimals;
    fillBookSideLevels(askTable, snapshot.asks, false, rowDecimals, step);
    fillBookSideLevels(bidTable, snapshot.bids, true, rowDecimals, step);
}

void MainWindow::showCryptoDepth(const QString &symbol, const QJsonObject &depth, const QString &status,
                                 bool withStep)
{
    QJsonArray bids;
    QJsonArray asks;
    depthSides(depth, &bids, &asks);
    bookPending = false;
    bookLive = hasFullJsonDepth(bids, asks);
    if (!bookLive) {
        showQuoteSnapshot(symbol);
        setBookTitle([this, symbol]() {
            return quoteSnapshotTitle(symbol, localizedText(QStringLiteral("Binance depth insufficient"),
                                                            QStringLiteral("depth Binance insuficiente")));
        });
        return;
    }
    // The cards show the best levels as sent, whatever the step: they take the frame's own decimals.
    const int sentDecimals = bookLevelDecimals(bids, asks, 0.0);
    bookSentDecimals = sentDecimals;
    // The rows, the title and the step box take the nearest whole number of this frame's ticks, no
    // coarser than the frame's prices; the step chosen carries to the next symbol.
    const double step = frameBookStep(symbol, sentDecimals, lowestDepthPrice(bids, asks));
    const int rowDecimals = bookLevelDecimals(bids, asks, step);
    updateBookSummary(firstLevelPrice(bids), firstLevelPrice(asks), sumDepthQuantity(bids),
                      sumDepthQuantity(asks), sentDecimals);
    setupBookTables();
    fillBookSide(askTable, asks, false, rowDecimals, step);
    fillBookSide(bidTable, bids, true, rowDecimals, step);
    setBookTitle([this, symbol, status, withStep, step]() {
        return orderBookTitle(symbol, status) + (withStep ? bookStepSuffix(step) : QString());
    });
}

void MainWindow::retranslateStreamPanels()
{
    if (bookStepLabel)
        bookStepLabel->setText(localizedText(QStringLiteral("Step"), QStringLiteral("Degrau")));
    if (bookStepSpin)
        bookStepSpin->setSpecialValueText(localizedText(QStringLiteral("Raw"), QStringLiteral("Bruto")));
    showBookStepHold();
    updateBookPresetButtons();
    if (bookLive) {
        setupBookTables();
    } else {
        setupSnapshotTables();
        retranslateQuoteSnapshot();
    }
    updateBookMetricCards();
    populateTapeFilterCombo(QString());
    setTapeHeaders();
    if (tapeClearButton)
        tapeClearButton->setText(localizedText(QStringLiteral("Clear"), QStringLiteral("Limpar")));
    retranslateStreamTitles();
}
