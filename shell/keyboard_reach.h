#pragma once

#include <QKeyCombination>
#include <QList>
#include <QPoint>

#include <optional>

class QAbstractItemView;
class QObject;
class QWidget;

// Tab and Shift+Tab leave a table for the next or the previous control, as they leave every other
// control. A view's own Tab walks its cells and never lets go, and each new row it walks onto selects
// another record (in the watchlist, another symbol with its streams). Applied to every item view below
// `root`, and to `root` itself when it is one; arrows, Page Up and Down, Home and End still move inside.
void letTabLeaveViews(QWidget *root);

// Qt 6.4 makes a button box hand its focus to its first button. A box given buttons after it was made
// sits in the focus chain after some of them, and Tab from there went back to the first button: a loop
// of two buttons the others (Close among them) were never reached from. The boxes below `root` keep
// their buttons in the chain and no longer stand in it themselves.
void letTabReachEveryButton(QWidget *root);

// The keys that move a table's current row by a page or to an end: Home, End, Page Up and Page Down,
// alone or with Ctrl (the keypad flag aside). With Shift they extend a selection, which stays the view's.
bool isRowJumpKey(QKeyCombination key);

// In a table of rows these keys move the current row and the selection together, as the arrows do: a
// view's own Home and End walk the columns of the row, and with Ctrl it moves the focus frame alone, so
// the highlighted row (and all that follows the selection, the chart and the book for the watchlist)
// stayed behind while a keyboard menu acted on the framed one. Home goes to the first row, End to the
// last, both with or without Ctrl; the columns keep their scroll, so the first column stays in view
// where it was. Applied to every table below `root`, and to `root` itself when it is one.
void letRowKeysMoveTheSelection(QWidget *root);

// The keys that open a row menu (or the chart's menu) from the keyboard: the Menu key, and Shift+F10
// for keyboards without one. Shift+F10 reaches a widget as a plain key on most desktops; nothing turns it
// into a menu request.
bool isRowMenuKey(QKeyCombination key);

// Where a keyboard-opened row menu belongs, in the view's viewport coordinates: inside the visible part
// of the current row, brought into view first. The menus read their row from this point, so the menu
// acts on the current row wherever the pointer is. An empty view has no row and gets the viewport's
// corner; a view with rows but no current one gets no menu, as any point would name a row the user did
// not choose.
std::optional<QPoint> rowMenuPoint(QAbstractItemView *view);

// Lets the keyboard open a view's row menu (its customContextMenuRequested) at the current row: the
// Menu key, Shift+F10, and the keyboard menu request some platforms send for the Menu key.
void openRowMenuFromKeyboard(QAbstractItemView *view);

// The keys that act on a table's current row as a double-click on it does: Return, and Enter on the
// keypad, both without modifiers (Shift+Enter and the like stay free for whatever claims them).
bool isRowActivationKey(QKeyCombination key);

// Lets Return and Enter on the view's current row do what a double-click on that row does: the view's
// doubleClicked is sent for the current index, so every double-click handler acts without a copy of
// its own for the keyboard. Only while the view itself holds the focus (a cell editor takes it) with a
// current row; any other press goes on as before.
void actOnRowWithEnter(QAbstractItemView *view);

// A letter (or any text) typed with Alt, and no Ctrl, writes nothing into a box and changes no list
// box: the window's menus have no mnemonics, so the press can only be a slip; a symbol box would open
// its suggestions on it, and a list box would pick the entry that starts with the letter (BRL turned
// into USD). The letter alone still searches a list box. Alt with a key that is a shortcut still
// reaches the shortcut, which is met before the box, and Ctrl+Alt (AltGr on some systems) still types.
// One filter on the application, living as long as `owner`, covers every line edit, spin box and combo
// box of every window and dialog, and a box's suggestion list; a key-sequence editor still records
// Alt keys.
void keepAltLettersOutOfBoxes(QObject *owner);

// Chains the focus order of `order` as given (null entries and widgets that take no focus skipped). A
// tab widget in the list stands for its tab bar, which then takes the focus in its place.
void chainTabOrder(const QList<QWidget *> &order);
