#pragma once

#include <QPoint>

class QWidget;

// The desktop's own view of the windows and the user's own hand, on an X display with a window manager
// (the tests' Xvfb with openbox, tests/support/on_display.sh): what stands in front is the X server's
// stacking, and a click goes through the X server, so that the window manager and Qt's blocking of
// windows behind a modal dialog both see it as a user's. Qt's own test clicks reach a widget past both.

// Whether the application runs on an X display, where the functions below answer.
bool onXDesktop();

// The window's place in the X server's stacking of the screen's windows, 0 the lowest; -1 where it is
// not on an X display or not on screen. The window manager's frame stands for the window it holds.
int stackingPlace(const QWidget *window);

// Whether `front` stands above `behind` on the X display.
bool standsInFront(const QWidget *front, const QWidget *behind);

// Whether `window` is what a click at `global` lands on: the uppermost window shown there. A window
// just closed goes from the screen only once the window manager has taken its frame down.
bool uppermostAt(const QWidget *window, QPoint global);

// The pointer's first button pressed and released at `global` (screen coordinates), as a hand does.
void clickOnDesktop(QPoint global);
