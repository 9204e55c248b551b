/*
 * Supplies the header texts and the widest sample values of the right pane's book and tape tables
 * in each window language, so that a caller can measure every variant before it sizes the pane.
 * Each header list is built through pickLocalized with an English and a Brazilian Portuguese text.
 * The sample rows are zeros in the widths the tables write, and the tape's side column uses the
 * same localized words as its header.
 */
#include "streams/pane_texts.h"

#include "shell/text_picker.h"

#include <QFontDatabase>

QStringList paneLanguages()
{
    // Each language here is one that every pickLocalized call below gives a text for, in English
    // and in Portuguese.
    return {QStringLiteral("en"), QStringLiteral("pt_BR")};
}

QStringList bookHeaderLabels(const QString &language)
{
    return {pickLocalized(language, QStringLiteral("Price"), QString::fromUtf8("Preço")),
            pickLocalized(language, QStringLiteral("Size"), QStringLiteral("Tamanho")),
            QStringLiteral("Total")};
}

QStringList snapshotHeaderLabels(const QString &language)
{
    return {pickLocalized(language, QStringLiteral("Field"), QStringLiteral("Campo")),
            pickLocalized(language, QStringLiteral("Value"), QStringLiteral("Valor")),
            pickLocalized(language, QStringLiteral("Source"), QStringLiteral("Fonte"))};
}

QStringList bookSampleRow()
{
    // The widest price (a sub-cent coin's eight decimals) beside sizes in the thousands with their five
    // decimals, or a shorter price beside longer sizes (DOGE's totals in the hundred thousands).
    return {QStringLiteral("0.00000000"), QStringLiteral("00000.00000"), QStringLiteral("000.00000")};
}

QFont bookValueFont()
{
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

QStringList tapeHeaderLabels(const QString &language)
{
    return {pickLocalized(language, QStringLiteral("Time"), QString::fromUtf8("Horário")),
            pickLocalized(language, QStringLiteral("Price"), QString::fromUtf8("Preço")),
            pickLocalized(language, QStringLiteral("Size"), QStringLiteral("Tamanho")),
            pickLocalized(language, QStringLiteral("Side/Source"), QStringLiteral("Lado/Fonte"))};
}

QList<QStringList> tapeSampleRows(const QString &language)
{
    QList<QStringList> rows;
    // One row for each side, because "Buy" and "Sell" and their Portuguese words differ in length,
    // and the wider one depends on the language.
    for (const QString &side : {pickLocalized(language, QStringLiteral("Buy"), QStringLiteral("Compra")),
                                pickLocalized(language, QStringLiteral("Sell"), QStringLiteral("Venda"))})
        rows << QStringList{QStringLiteral("00:00:00"), QStringLiteral("0.00000000"),
                            QStringLiteral("000000000.00000"), side};
    return rows;
}
