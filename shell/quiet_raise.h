#pragma once

class QWidget;

// Shows `window` (a window of its own) and raises it in front of the others without taking the
// keyboard: the window the user is typing in stays active and its focused control keeps the keys, so
// that text typed while it comes up goes on where it was going instead of into it, where a Space or an
// Enter would press its default button unread. The user reaches it with a click, or with the desktop's
// own keys for windows, and from then on it takes the keys as any window does.
//
// Qt asks the platform to show it without activating it, as desktops do. A platform that activates
// every window it shows all the same (the offscreen one, a window manager that ignores the request)
// has that activation handed back to the window that was active: a window that is not yet on screen
// cannot be one the user chose.
void raiseWithoutTakingKeys(QWidget *window);
