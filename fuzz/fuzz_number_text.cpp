// Arbitrary bytes as the text a user types into a number box, read as UTF-8 and as Latin-1, and as a
// number written back. Checks what every box relies on: a text taken as a number holds digits, a sign in
// front and separators, "," or ".", and nothing else; its value is finite, has no more decimals than the
// box keeps and no minus the box does not hold, and reads back as the same value once written; a text
// read two ways is never taken, only a single separator with three digits after it is, and only when
// both readings fit the box; against a range, a number taken lies in it and is the text's one number
// or one of its two readings, and a text both readings of which lie in it is still read two ways; whatever is
// no number has a reason in both languages; a text read two ways names two readings that differ as
// each language writes them; in a box that keeps no decimals nothing is read two ways, and a single
// separator before three digits separates thousands; a number is written with a point and no group
// separator, never "-0", and reads back as the value rounded to the decimals written; a number outside a
// box's range names both bounds, each reading back as itself; in a box that keeps decimals, a text taken
// in a window of either language is never taken on a reading against that language (in English a comma as
// the decimal point or a point between thousands, in Portuguese a comma between thousands), unless the last
// price tells the two readings apart.
#include "shell/number_box.h"
#include "shell/price_box.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstring>

// Last, as it defines the require() macro.
#include "fuzz_check.h"

namespace {

bool isNumberCharacter(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',') || c == QLatin1Char('.');
}

bool nearPrice(double reading, double lastPrice)
{
    return std::fabs(reading) >= lastPrice / 10.0 && std::fabs(reading) <= lastPrice * 10.0;
}

// A number taken from `typed` (trimmed) is not a reading against `language` of a text read two ways: one
// separator before three digits, after one to three digits not starting with 0, in a box that keeps
// decimals, where the last price does not tell the readings apart.
void checkTakenAsTheLanguageReads(const QString &typed, int kept, double lastPrice, const QString &language,
                                  double value)
{
    if (kept <= 0)
        return;
    const qsizetype start = typed.startsWith(QLatin1Char('-')) || typed.startsWith(QLatin1Char('+')) ? 1 : 0;
    const QString body = typed.mid(start);
    const qsizetype at = body.indexOf(QRegularExpression(QStringLiteral("[,.]")));
    if (at < 1 || at > 3 || body.size() - at - 1 != 3 || body.at(0) == QLatin1Char('0'))
        return;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (i != at && !(body.at(i) >= QLatin1Char('0') && body.at(i) <= QLatin1Char('9')))
            return;
    }
    const bool minus = typed.startsWith(QLatin1Char('-'));
    QString digits = body;
    digits.remove(at, 1);
    const double thousands = (minus ? -1.0 : 1.0) * digits.toDouble();
    QString pointed = body;
    pointed[at] = QLatin1Char('.');
    const double decimal = (minus ? -1.0 : 1.0) * pointed.toDouble();
    if (std::isfinite(lastPrice) && lastPrice > 0.0 &&
        nearPrice(thousands, lastPrice) != nearPrice(decimal, lastPrice))
        return;
    const bool comma = body.at(at) == QLatin1Char(',');
    const bool portuguese = language == QLatin1String("pt_BR");
    if (value == thousands && value != decimal)
        require(portuguese ? !comma : comma);
    if (value == decimal && value != thousands)
        require(portuguese || !comma);
}

// Judged for a box keeping `kept` decimals, with negatives or not, given a last price or none, in a
// window of `language`.
void checkRead(const QString &text, int kept, bool negatives, double lastPrice, const QString &language)
{
    const NumberJudgement judged = judgeNumberText(text, kept, negatives, lastPrice, language);
    if (judged.kind != NumberJudgement::Number)
        require(!numberReasonText(judged, kept, QStringLiteral("en")).isEmpty() &&
                !numberReasonText(judged, kept, QStringLiteral("pt_BR")).isEmpty());
    if (judged.kind == NumberJudgement::NoNumber)
        return;
    const QString typed = text.trimmed();
    require(!typed.isEmpty());
    const bool minus = typed.front() == QLatin1Char('-');
    const qsizetype start = minus || typed.front() == QLatin1Char('+') ? 1 : 0;
    QList<qsizetype> separators;
    int digits = 0;
    for (qsizetype i = start; i < typed.size(); ++i) {
        require(isNumberCharacter(typed.at(i)));
        if (typed.at(i) == QLatin1Char(',') || typed.at(i) == QLatin1Char('.'))
            separators << i;
        else
            ++digits;
    }
    require(digits >= 1);
    require(!minus || negatives);

    if (judged.kind == NumberJudgement::Ambiguous) {
        // Never in a box that keeps no decimals, where there is no decimal reading.
        require(kept > 0);
        // The reason names two readings a reader of its language tells apart: the thousands reading
        // without a separator, the decimal one with the language's decimal point and no other.
        for (const char *language : {"en", "pt_BR"}) {
            const QString reason = numberReasonText(judged, kept, QString::fromLatin1(language));
            const QStringList words = reason.split(QLatin1Char(' '));
            require(words.size() == 3 && words.at(2).endsWith(QLatin1Char('?')));
            const QString thousands = words.at(0);
            const QString decimal = words.at(2).chopped(1);
            require(thousands != decimal);
            require(!thousands.contains(QLatin1Char('.')) && !thousands.contains(QLatin1Char(',')));
            const QChar foreign =
                QLatin1String(language) == QLatin1String("en") ? QLatin1Char(',') : QLatin1Char('.');
            require(!decimal.contains(foreign));
        }
        // Never taken: one separator, three digits after it, one to three before it not starting with 0;
        // and a last price given does not tell one reading from the other.
        require(separators.size() == 1 && typed.size() - separators.front() - 1 == 3);
        const qsizetype before = separators.front() - start;
        require(before >= 1 && before <= 3 && typed.at(start) != QLatin1Char('0'));
        require(std::isfinite(judged.thousands) && std::isfinite(judged.decimal));
        // Asked only where both readings fit: the decimal one keeps no more decimals than the box.
        require(QString::number(judged.decimal, 'f', kept).toDouble() == judged.decimal);
        require(std::fabs(judged.thousands - judged.decimal * 1000.0) <= 1e-9 * std::fabs(judged.thousands));
        if (std::isfinite(lastPrice) && lastPrice > 0.0)
            require(nearPrice(judged.thousands, lastPrice) == nearPrice(judged.decimal, lastPrice));
        return;
    }

    require(std::isfinite(judged.value));
    checkTakenAsTheLanguageReads(typed, kept, lastPrice, language, judged.value);
    // In a box that keeps no decimals, a single separator before three digits separates thousands: the
    // value is the digits read without it.
    if (kept <= 0 && separators.size() == 1) {
        QString digitsOnly = typed.mid(start);
        digitsOnly.remove(separators.front() - start, 1);
        require(judged.value == (minus ? -digitsOnly.toDouble() : digitsOnly.toDouble()));
    }
    require(!(judged.value > 0.0 && minus) && !(judged.value < 0.0 && !minus));
    require(!std::signbit(judged.value) || judged.value != 0.0);
    // No more decimals than kept, counted and in the value itself, and none at all, nor a decimal point,
    // in a box that keeps none.
    require(judged.decimals >= 0 && judged.decimals <= std::max(kept, 0) && judged.decimals <= digits);
    require(QString::number(judged.value, 'f', std::max(kept, 0)).toDouble() == judged.value);
    // Read back as the same value once written with all the box's decimals, as the box shows it, or
    // named as one of two readings where that text is itself read two ways (three decimals kept).
    const QString written = writtenNumber(judged.value, kept, kept);
    const NumberJudgement again = judgeNumberText(written, kept, negatives, 0.0, language);
    if (again.kind == NumberJudgement::Ambiguous)
        require(again.decimal == judged.value);
    else
        require(again.kind == NumberJudgement::Number && again.value == judged.value);
}

// Judged for a box of `minimum` to `maximum` as well, against the same text judged with no range.
void checkBoxRead(const QString &text, int kept, double minimum, double maximum, double lastPrice,
                  const QString &language)
{
    const NumberJudgement judged = judgeBoxText(text, kept, minimum, maximum, lastPrice, language);
    const NumberJudgement unbounded = judgeNumberText(text, kept, minimum < 0.0, lastPrice, language);
    const auto inRange = [minimum, maximum](double value) { return value >= minimum && value <= maximum; };
    const bool twoWays = unbounded.kind == NumberJudgement::Ambiguous;
    switch (judged.kind) {
    case NumberJudgement::Number:
        require(inRange(judged.value) && judged.decimals <= std::max(kept, 0));
        require((unbounded.kind == NumberJudgement::Number && unbounded.value == judged.value) ||
                (twoWays && (judged.value == unbounded.thousands || judged.value == unbounded.decimal)));
        checkTakenAsTheLanguageReads(text.trimmed(), kept, lastPrice, language, judged.value);
        break;
    case NumberJudgement::Ambiguous:
        // The same two readings, both in range.
        require(twoWays && judged.thousands == unbounded.thousands && judged.decimal == unbounded.decimal);
        require(inRange(judged.thousands) && inRange(judged.decimal));
        break;
    case NumberJudgement::NoNumber:
        require(!numberReasonText(judged, kept, QStringLiteral("en")).isEmpty() &&
                !numberReasonText(judged, kept, QStringLiteral("pt_BR")).isEmpty());
        // Refused for the range alone only where the text's one number, or each reading, lies outside it.
        require(!(unbounded.kind == NumberJudgement::Number && inRange(unbounded.value)));
        require(!(twoWays && inRange(unbounded.thousands) && inRange(unbounded.decimal)));
        if (judged.reason == NumberJudgement::OutOfRange)
            require(judged.minimum == minimum && judged.maximum == maximum);
        break;
    }
}

void checkWritten(double value, int fewest, int most)
{
    const QString text = writtenNumber(value, fewest, most);
    if (!std::isfinite(value))
        return;
    require(!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char(' ')) &&
            !text.contains(QLatin1Char('e')));
    const int clampedMost = std::max(most, 0);
    const double rounded = QString::number(value, 'f', clampedMost).toDouble();
    // Three decimals after one to three digits read two ways, the value written one of them.
    // The window writes its numbers with a point, which either language reads as a decimal point.
    const NumberJudgement read = judgeNumberText(text, clampedMost, true, 0.0, QStringLiteral("en"));
    const NumberJudgement readInPortuguese =
        judgeNumberText(text, clampedMost, true, 0.0, QStringLiteral("pt_BR"));
    require(readInPortuguese.kind == read.kind && readInPortuguese.value == read.value &&
            readInPortuguese.decimal == read.decimal);
    if (read.kind == NumberJudgement::Ambiguous) {
        require(read.decimal == rounded);
        return;
    }
    require(read.kind == NumberJudgement::Number);
    require(read.decimals <= clampedMost && read.decimals >= std::clamp(fewest, 0, clampedMost));
    require(read.value == rounded);
    if (read.value == 0.0)
        require(!text.startsWith(QLatin1Char('-')));
    // A number outside a box's range names the range: both bounds, each read back as the bound at the
    // box's decimals, written with the language's decimal point and no other separator.
    NumberJudgement outside;
    outside.reason = NumberJudgement::OutOfRange;
    outside.minimum = std::min(-rounded, rounded);
    outside.maximum = std::max(-rounded, rounded);
    for (const char *language : {"en", "pt_BR"}) {
        const bool english = QLatin1String(language) == QLatin1String("en");
        const QString reason = numberReasonText(outside, clampedMost, QString::fromLatin1(language));
        const qsizetype colon = reason.indexOf(QStringLiteral(": "));
        require(colon > 0);
        const QStringList bounds =
            reason.mid(colon + 2).split(english ? QStringLiteral(" to ") : QStringLiteral(" a "));
        require(bounds.size() == 2);
        for (int i = 0; i < 2; ++i) {
            require(!bounds.at(i).contains(english ? QLatin1Char(',') : QLatin1Char('.')));
            const NumberJudgement bound =
                judgeNumberText(bounds.at(i), clampedMost, true, 0.0, QString::fromLatin1(language));
            const double expected = i == 0 ? outside.minimum : outside.maximum;
            require((bound.kind == NumberJudgement::Number && bound.value == expected) ||
                    (bound.kind == NumberJudgement::Ambiguous && bound.decimal == expected));
        }
    }
    // A price box's text reads back as the value it holds, at its 8 decimals.
    const QString price = writtenPrice(value, 8);
    const NumberJudgement priced = judgeNumberText(price, 8, true, 0.0, QStringLiteral("en"));
    require(priced.kind == NumberJudgement::Number && priced.decimals <= 8);
    require(priced.value == QString::number(value, 'f', 8).toDouble());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    const qsizetype length = qsizetype(size);
    // The first byte, when there are more, picks the box: its decimals, negatives or not, and a last
    // price near a text read two ways or far from it.
    int kept = 8;
    bool negatives = true;
    double lastPrice = 0.0;
    const char *typed = bytes;
    qsizetype typedLength = length;
    if (size >= 2) {
        kept = data[0] % 10;
        negatives = (data[0] & 0x10) != 0;
        static const double prices[] = {0.0, 5.43, 104000.0, 1000.0, 1e9, 0.5, -1.0, 25.0};
        lastPrice = prices[(data[0] >> 5) & 7];
        ++typed;
        --typedLength;
    }
    for (const QString language : {QStringLiteral("en"), QStringLiteral("pt_BR")}) {
        checkRead(QString::fromUtf8(typed, typedLength), kept, negatives, lastPrice, language);
        checkRead(QString::fromLatin1(typed, typedLength), kept, negatives, lastPrice, language);
        // The window's ranges: the least change, a period, a price or a size, an amount.
        static const double ranges[][2] = {{-1000.0, 1000.0}, {1.0, 400.0}, {0.0, 1e9}, {-1e15, 1e15}};
        for (const auto &range : ranges)
            checkBoxRead(QString::fromUtf8(typed, typedLength), kept, range[0], range[1], lastPrice,
                         language);
    }
    // The first bytes as a number to write, with its decimals; a value past what a box holds (1e15)
    // is left out, as no box can be given one.
    if (size >= sizeof(double) + 2) {
        double value = 0.0;
        std::memcpy(&value, data, sizeof value);
        const int fewest = int(data[sizeof value] % 10);
        const int most = int(data[sizeof value + 1] % 10);
        if (std::isfinite(value) && std::fabs(value) <= 1e15)
            checkWritten(value, fewest, most);
    }
    return 0;
}
