#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QPainter;
class QRect;
class QTableWidget;
class QWidget;

// The two looks of the window. "mvx_light" (exactly) is the light theme; every other key shows the dark
// one, "coffee_dark".
bool isLightThemeKey(const QString &key);
QString normalizedThemeKey(const QString &key);

// The whole style sheet of a theme, read once from the program's resources.
QString themeStyleSheet(bool light);

// The accent of a theme, as its style sheet writes it: titles, the input selection and the focus line. The
// widgets that paint themselves take it from here for their own focus mark.
QColor themeAccentColour(bool light);

// How far apart two colours read, by their relative luminance as the accessibility guidelines weigh it:
// 1 for none, 21 for black on white. Coloured text needs 3 or more against what it is drawn on.
double contrastRatio(const QColor &a, const QColor &b);

// `wanted`, or where it reads at less than 3:1 on `background`, the nearest shade of it that does: darker
// on a light background, lighter on a dark one. For text whose colour comes from elsewhere (a line the
// user coloured, a tile shaded by its move).
QColor readableTextColour(const QColor &wanted, const QColor &background);

// The colours text takes to carry a meaning, each in both themes. The dark theme's shades sit at about
// 2:1 on the light theme's white, so the light theme takes darker ones of the same hue.
enum class TextTone
{
    Rise,      // up, bought, gained, armed
    Fall,      // down, sold, lost, fired
    Amber,     // a figure without a direction (median, turnover), a waiting provider
    Unsure,    // a trade whose direction is not known
    Muted,     // removed, inactive, not configured
    Plain,     // a figure that is neither (no change known, the spread)
};
QColor textToneColour(TextTone tone, bool light);

// The colour a text shown in `colour` takes in the theme given: a tone's shade of either theme becomes
// that tone's shade of this one; any other colour (one the user picked) stays as it is. Writers of
// coloured cells pass their colour through it, and a change of theme passes every cell through it again.
QColor colourForTheme(const QColor &colour, bool light);
void recolourTableTexts(QTableWidget *table, bool light);

// The line a focused control shows, as the sheets draw it on a frame: two pixels of the accent just
// inside `edge`. For the controls that paint themselves.
void drawFocusLine(QPainter &painter, const QRect &edge, const QColor &accent);

// Paints the focus line on `widget` in `accent()` (asked at each paint, so a change of theme shows) while
// it has the focus: for a control that paints itself where no style sheet reaches, such as the icon
// button a line edit draws for its action.
void markFocusInAccent(QWidget *widget, std::function<QColor()> accent);
