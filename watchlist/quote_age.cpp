/*
 * Turns a quote's age into the Updated cell's text and into shorter forms for narrow columns.
 */
#include "watchlist/quote_age.h"

#include <QRegularExpression>

#include <algorithm>

QString quoteAgeText(qint64 ageMs)
{
    // A negative age counts as zero; whole units round down, e.g. 125000 ms gives 125 s, shown "2
    // min".
    const qint64 seconds = std::max<qint64>(0, ageMs) / 1000;
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 min").arg(seconds / 60);
    if (seconds < 86400)
        return QStringLiteral("%1 h").arg(seconds / 3600);
    return QStringLiteral("%1 d").arg(seconds / 86400);
}

QString updatedCellText(const QString &updatedText, qint64 ageMs, qint64 intervalMs, bool portuguese)
{
    // A zero or negative interval never adds an age; with a 30000 ms interval, an age of 60000 ms
    // stays plain, while 60001 ms adds "1 min".
    if (intervalMs <= 0 || ageMs <= 2 * intervalMs)
        return updatedText;
    const QString age = quoteAgeText(ageMs);
    return portuguese ? QString::fromUtf8("%1 (há %2)").arg(updatedText, age)
                      : QStringLiteral("%1 (%2 ago)").arg(updatedText, age);
}

QStringList updatedCellShorterTexts(const QString &cellText)
{
    // The lookahead needs a non-space after the spaces, so a date followed only by spaces yields
    // no shorter form; the matched length spans the date and its spaces, leaving "…" plus the
    // time.
    static const QRegularExpression leadingDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} +(?=\\S)"));
    const QRegularExpressionMatch date = leadingDate.match(cellText);
    if (!date.hasMatch())
        return {};
    return {QChar(0x2026) + cellText.mid(date.capturedLength())};
}

QString widestUpdatedTimeAndAge(bool portuguese)
{
    // Digits run the same width; minutes give the longest unit.
    return QChar(0x2026) + updatedCellText(QStringLiteral("00:00:00"), 59 * 60000, 1, portuguese);
}
