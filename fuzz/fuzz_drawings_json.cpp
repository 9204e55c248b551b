// Arbitrary settings text through the drawings reader, the one way stored lines reach the chart.
// Every drawing read must be finite, of a known type and coloured, and writing it back and reading
// that again must give the same drawings.
#include "chart/drawing.h"
#include "stored_form.h"

#include <QByteArray>
#include <QJsonDocument>

#include <cmath>
#include <cstdint>
#include <cstdlib>

// Last, as it defines the require() macro.
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = fuzzcheck::inputBytes(data, size);
    const QJsonArray array = QJsonDocument::fromJson(text).array();
    int leftOut = 0;
    const DrawingList drawings = drawingsFromJson(array, &leftOut);
    require(drawings.size() + leftOut == array.size());
    for (const Drawing &drawing : drawings) {
        require(drawing.type >= DrawingType::Horizontal && drawing.type <= DrawingType::Trend);
        require(std::isfinite(drawing.price1) && std::isfinite(drawing.price2));
        require(std::llabs(drawing.index1) <= 1000000000000000LL &&
                std::llabs(drawing.index2) <= 1000000000000000LL);
        require(drawing.color.isValid());
    }
    const QJsonArray written = drawingsToJson(drawings);
    require(drawingsToJson(drawingsFromJson(written)) == written);

    // The user's own drawings: each is either read with its numbers exactly as written (as a number or
    // as the plain text of one) or left out and counted; none is drawn at a made-up 0.
    int wrongForm = 0;
    const DrawingList stored = drawingsFromJson(array, &wrongForm);
    qsizetype next = 0;
    int expectedWrong = 0;
    for (const QJsonValue &element : array) {
        const storedform::Reading reading = storedform::readDrawing(element);
        if (reading.wrong) {
            ++expectedWrong;
            continue;
        }
        require(next < stored.size());
        const Drawing &drawing = stored.at(next++);
        const double price1 = reading.numbers.value(QStringLiteral("price1"), 0.0);
        const double index1 = reading.numbers.value(QStringLiteral("index1"), 0.0);
        require(drawing.price1 == price1 && drawing.price2 == reading.numbers.value(QStringLiteral("price2"), price1));
        require(drawing.index1 == qint64(index1) &&
                drawing.index2 == qint64(reading.numbers.value(QStringLiteral("index2"), index1)));
        require(drawing.color.isValid());
    }
    require(next == stored.size() && wrongForm == expectedWrong);
    require(wrongFormDrawings(QJsonObject{{QStringLiteral("k"), array}}) == expectedWrong);
    const QJsonArray storedWritten = drawingsToJson(stored);
    require(drawingsToJson(drawingsFromJson(storedWritten, nullptr)) == storedWritten);
    return 0;
}
