#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QPainter;
class QRect;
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

// The line a focused control shows, as the sheets draw it on a frame: two pixels of the accent just
// inside `edge`. For the controls that paint themselves.
void drawFocusLine(QPainter &painter, const QRect &edge, const QColor &accent);

// Paints the focus line on `widget` in `accent()` (asked at each paint, so a change of theme shows) while
// it has the focus: for a control that paints itself where no style sheet reaches, such as the icon
// button a line edit draws for its action.
void markFocusInAccent(QWidget *widget, std::function<QColor()> accent);
