#include "chart/price_chart.h"
#include "shell/main_window.h"

#include <QDeadlineTimer>

qint64 MainWindow::requestNowMs() const
{
    return requestClock ? requestClock() : QDeadlineTimer::current().deadline();
}

void MainWindow::noteSymbolRefused(const QString &symbol, const QString &venue, const QString &words)
{
    // A symbol without a row is asked nothing more; a refusal of a removed one must not bring it back.
    if (findSymbolRow(symbol) < 0)
        return;
    const UnknownSymbols::Refusal refusal = unknownSymbols.refused(symbol, requestNowMs());
    // A first refusal too: the Source follows the price, and none has come.
    clearSourceOfUnpricedRow(symbol);
    if (refusal == UnknownSymbols::Refusal::FirstWord)
        return;
    showSymbolUnknown(symbol);
    if (refusal != UnknownSymbols::Refusal::NowUnknown)
        return;
    const qint64 waitMs = unknownSymbols.nextAskMs(symbol) - requestNowMs();
    const QString said = words.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(words);
    // The venue's words are its own; one that echoes the caller's key must not get it shown.
    appendEventLog(redactedText(
        localizedText(QStringLiteral("%1 does not know %2%3; asking again in %4 s, then less and less often"),
                      QString::fromUtf8("%1 não conhece %2%3; nova consulta em %4 s, depois cada vez mais "
                                        "espaçada"))
            .arg(venue, symbol, said, QString::number((waitMs + 999) / 1000))));
}

void MainWindow::showSymbolUnknown(const QString &symbol)
{
    if (findSymbolRow(symbol) < 0)
        return;
    setQuoteStatus(symbol, QStringLiteral("unknown symbol"));
    if (symbol == selectedSymbol())
        refreshChart();
}
