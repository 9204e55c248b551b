#pragma once

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// One line the user drew on the chart. Indexes are positions in the series shown, not times, so a
// drawing keeps its place in the list when a longer or shorter history replaces the series.
namespace DrawingType {
enum Value
{
    Horizontal = 0,
    Vertical = 1,
    Trend = 2
};
}

struct Drawing
{
    int type = DrawingType::Horizontal;
    double price1 = 0.0;
    double price2 = 0.0;
    qint64 index1 = 0;
    qint64 index2 = 0;
    QString label;
    bool locked = false;
    QColor color{0xf3, 0xb2, 0x4a};
};

using DrawingList = QList<Drawing>;

// "vertical" for 1, "trend" for 2, "horizontal" for anything else.
QString drawingTypeToString(int type);
// 1 for "vertical", 2 for "trend", 0 for any other text (exact, case-sensitive).
int drawingTypeFromString(const QString &text);

// The drawings array as stored per symbol and timeframe: every drawing with all eight keys, the
// colour by name without alpha.
QJsonArray drawingsToJson(const DrawingList &drawings);
// The drawings of the user's own file or a workspace, perhaps edited by hand: a number may also be
// written as its text ("40"), and a drawing with a member in any other form (a "price1" of "abc", an index
// that is no whole number or lies beyond any series, a "locked" of "yes", an element that is no object) is
// left out, never drawn at 0, and counted in `wrongForm` when given. So is one without the member its
// place is drawn from, missing or null: the price of a horizontal line, the index of a vertical one,
// both of a trend line's start. A missing end ("price2", "index2") is the start. An unknown type still
// reads as a horizontal line and a colour naming nothing as the default amber.
DrawingList drawingsFromJson(const QJsonArray &array, int *wrongForm = nullptr);

// How many drawings of the stored object (chart key to drawings array) drawingsFromJson would
// leave out; a key whose value is not an array counts as one.
int wrongFormDrawings(const QJsonObject &stored);
