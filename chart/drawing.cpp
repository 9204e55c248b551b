/*
 * Writes the user's chart drawings to JSON and reads them back from stored, possibly hand-edited,
 * arrays. drawingsToJson writes every member of a drawing, its type as text. drawingsFromJson
 * passes each element to a lambda as a StoredRecord, which reads the members and marks the record
 * when a member has the wrong form. wrongFormDrawings runs that same reader over each value of a
 * stored object only to add up its count.
 */
#include "chart/drawing.h"
#include "settings/stored_record.h"

#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace {
// The same amber a default-built Drawing carries.
const QColor kDefaultDrawingColor(0xf3, 0xb2, 0x4a);
// Far below 2^53, where doubles still hold every whole number, so the checks and casts below are
// exact.
constexpr double kMaxDrawingIndex = 1e15;
} // namespace

// Any unknown value is written as "horizontal", so the file always holds a type the reader knows.
QString drawingTypeToString(int type)
{
    if (type == DrawingType::Vertical)
        return QStringLiteral("vertical");
    if (type == DrawingType::Trend)
        return QStringLiteral("trend");
    return QStringLiteral("horizontal");
}

int drawingTypeFromString(const QString &text)
{
    if (text == QLatin1String("vertical"))
        return DrawingType::Vertical;
    if (text == QLatin1String("trend"))
        return DrawingType::Trend;
    return DrawingType::Horizontal;
}

QJsonArray drawingsToJson(const DrawingList &drawings)
{
    QJsonArray array;
    for (const Drawing &drawing : drawings) {
        QJsonObject object;
        object.insert(QStringLiteral("type"), drawingTypeToString(drawing.type));
        object.insert(QStringLiteral("price1"), drawing.price1);
        object.insert(QStringLiteral("price2"), drawing.price2);
        object.insert(QStringLiteral("index1"), drawing.index1);
        object.insert(QStringLiteral("index2"), drawing.index2);
        object.insert(QStringLiteral("label"), drawing.label);
        object.insert(QStringLiteral("locked"), drawing.locked);
        // HexRgb writes "#rrggbb", dropping any alpha.
        object.insert(QStringLiteral("color"), drawing.color.name(QColor::HexRgb));
        array.append(object);
    }
    return array;
}

DrawingList drawingsFromJson(const QJsonArray &array, int *wrongForm)
{
    return readStoredRecords<Drawing>(array, wrongForm, [](StoredRecord &record) {
        Drawing drawing;
        // An unknown type text reads as a horizontal line.
        drawing.type = drawingTypeFromString(record.text(QLatin1String("type")));
        // The line stands where its own price (a horizontal or trend line) or its own candle (a vertical
        // or trend line) says: nothing can stand in for those. The other start member is kept but never
        // drawn, and an end the file leaves out is the start.
        const bool pricePlaced = drawing.type != DrawingType::Vertical;
        const bool timePlaced = drawing.type != DrawingType::Horizontal;
        drawing.price1 = pricePlaced ? record.requiredNumber(QLatin1String("price1"))
                                     : record.number(QLatin1String("price1"), 0.0);
        drawing.price2 = record.number(QLatin1String("price2"), drawing.price1);
        const double index1 = timePlaced ? record.requiredNumber(QLatin1String("index1"))
                                         : record.number(QLatin1String("index1"), 0.0);
        const double index2 = record.number(QLatin1String("index2"), index1);
        // A NaN fails the floor comparison and is marked as well.
        for (const double index : {index1, index2}) {
            // Far beyond any series, but inside qint64, so index arithmetic cannot overflow.
            if (std::floor(index) != index || std::fabs(index) > kMaxDrawingIndex)
                record.markWrongForm();
        }
        drawing.label = record.text(QLatin1String("label"));
        drawing.locked = record.flag(QLatin1String("locked"), false);
        const QColor color = QColor::fromString(record.text(QLatin1String("color")));
        drawing.color = color.isValid() ? color : kDefaultDrawingColor;
        // Casting a double outside the range of qint64 is undefined, so indexes are converted only
        // once both have passed the check.
        if (!record.inWrongForm()) {
            drawing.index1 = static_cast<qint64>(index1);
            drawing.index2 = static_cast<qint64>(index2);
        }
        // Returned even when marked; the record's wrong-form mark goes back to readStoredRecords
        // with it.
        return std::optional<Drawing>(drawing);
    });
}

// Example: {"a": an array with one bad drawing, "b": 5, "c": null} gives 2; null values are not
// counted.
int wrongFormDrawings(const QJsonObject &stored)
{
    int wrongForm = 0;
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
        if (it.value().isArray())
            drawingsFromJson(it.value().toArray(), &wrongForm);
        else if (!it.value().isNull())
            ++wrongForm;
    }
    return wrongForm;
}
