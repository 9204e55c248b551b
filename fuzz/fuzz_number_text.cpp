// Arbitrary bytes as the text a user types into a number box, read as UTF-8 and as Latin-1, and as a
// number written back. Checks what every box relies on: a text read as a number holds digits, a sign in
// front and at most one decimal point, "," or ".", and nothing else; its value is finite and has the
// decimals counted; a number is written with a point and no group separator, never "-0", and reads
// back as the value rounded to the decimals written.
#include "shell/number_box.h"
#include "shell/price_box.h"

#include <QByteArray>
#include <QString>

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

void checkRead(const QString &text)
{
    const NumberText number = readNumberText(text);
    const QString typed = text.trimmed();
    if (number.reading != NumberText::Number)
        return;
    require(std::isfinite(number.value));
    require(!typed.isEmpty());
    const qsizetype start = typed.front() == QLatin1Char('-') || typed.front() == QLatin1Char('+') ? 1 : 0;
    int points = 0;
    int digits = 0;
    for (qsizetype i = start; i < typed.size(); ++i) {
        require(isNumberCharacter(typed.at(i)));
        if (typed.at(i) == QLatin1Char(',') || typed.at(i) == QLatin1Char('.'))
            ++points;
        else
            ++digits;
    }
    require(points <= 1 && digits >= 1);
    require(number.point == (points == 1));
    require(number.decimals >= 0 && number.decimals <= digits);
    require(number.minus == typed.startsWith(QLatin1Char('-')));
    require(!(number.value > 0.0 && number.minus) && !(number.value < 0.0 && !number.minus));
    // The same text with the other decimal point reads as the same number.
    QString swapped = typed;
    swapped.replace(QLatin1Char(','), QLatin1Char('#'))
        .replace(QLatin1Char('.'), QLatin1Char(','))
        .replace(QLatin1Char('#'), QLatin1Char('.'));
    const NumberText other = readNumberText(swapped);
    require(other.reading == NumberText::Number && other.value == number.value &&
            other.decimals == number.decimals);
}

void checkWritten(double value, int fewest, int most)
{
    const QString text = writtenNumber(value, fewest, most);
    if (!std::isfinite(value))
        return;
    require(!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char(' ')) &&
            !text.contains(QLatin1Char('e')));
    const NumberText read = readNumberText(text);
    require(read.reading == NumberText::Number);
    const int clampedMost = std::max(most, 0);
    require(read.decimals <= clampedMost && read.decimals >= std::clamp(fewest, 0, clampedMost));
    require(read.value == QString::number(value, 'f', clampedMost).toDouble());
    if (read.value == 0.0)
        require(!text.startsWith(QLatin1Char('-')));
    // A price box's text reads back as the value it holds, at its 8 decimals.
    const QString price = writtenPrice(value, 8);
    const NumberText priced = readNumberText(price);
    require(priced.reading == NumberText::Number && priced.decimals <= 8);
    require(priced.value == QString::number(value, 'f', 8).toDouble());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    const qsizetype length = qsizetype(size);
    checkRead(QString::fromUtf8(bytes, length));
    checkRead(QString::fromLatin1(bytes, length));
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
