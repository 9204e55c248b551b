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

// Keeps `window` (a window of its own that comes up by itself, as a message does) within the user's
// reach while a modal dialog stands: Qt would otherwise block it as it blocks the window behind the
// dialog, so that a click on it only brings the dialog back to the front, and it could be closed only
// once the dialog was. Whenever a modal dialog would block it, it is made that dialog's own (its
// transient child), which no modal dialog blocks; it still takes no keys until the user turns to it.
void stayReachableBesideModalDialogs(QWidget *window);
