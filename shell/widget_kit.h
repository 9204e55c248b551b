#pragma once

class QFont;
class QMessageBox;

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QTableView;
class QTableWidget;
class QTabWidget;

// One entry of a selection combo: the key is stored as the item's data and never shown, the label is
// the text of the current language.
struct KeyedItem
{
    QString key;
    QString label;
};

// The key of the combo's current item (its item data), empty when there is no combo or no selection.
QString currentComboKey(const QComboBox *combo);

// Rebuilds a keyed combo without emitting any change: clears it, adds `items` in order and selects the
// item whose key equals `preferredKey` exactly, or, when `preferredKey` is empty, the key that was
// selected before the rebuild; falls back to the first item when the key is not offered.
void refillKeyedCombo(QComboBox *combo, const QList<KeyedItem> &items, const QString &preferredKey);

// The look most tables of the window share: no row numbers, the last column stretching, columns the
// user can resize and that widen to their contents, whole-row selection, no in-place editing,
// alternating rows, sortable. A table whose every column holds short texts keeps them whole, its last
// column included (keepColumnsOfShortTexts).
enum class TableTexts
{
    MayRunLong, // a headline, a link, a note: the last column stretches over what the others leave
    Short
};
void applyStandardTableSettings(QTableView *table, TableTexts texts = TableTexts::MayRunLong);

class QTableView;
class QWidget;

// The height at which a table shows its header and `rows` rows of the default row height inside its
// frame, as the current style sizes them. A horizontal scroll bar, when the columns are wider than the
// table, takes its height from the rows: reserving it always would cost every small window a row.
int tableHeightForRows(const QTableView *table, int rows);

// Keeps the table's current row in view while its viewport changes size (a preset, a window resize or a
// splitter moved by hand): a row the user could see before the change is scrolled back into view after
// it, whole. A current row the user had scrolled away from is left where it is, and so is the
// horizontal scroll position.
void keepCurrentRowInView(QTableView *table);

// Cuts the texts of one column of the table that do not fit at their start rather than at their end, so
// that what changes at the end of a text (the time after a date) stays in view. Where `shorterTexts`
// gives a text shorter forms (longest first), the first that fits is shown before any is cut.
void elideColumnAtStart(QTableView *table, int column,
                        std::function<QStringList(const QString &)> shorterTexts = {});

// Holds a control at least as wide as its size hint (text, icon and the style's padding) and at least
// `floor`. A plain minimum width would let a tight layout squeeze a longer text and cut it. A style sheet
// replaces a widget's minimum width when it polishes it, so the control is polished here first and the
// call belongs after every change of text or theme.
void holdWidthForText(QWidget *control, int floor = 0);

// Tab and button texts read a single '&' as a keyboard mnemonic and hide it; doubling every '&' makes
// the character show as written ("Cash & dividends").
QString withLiteralAmpersands(const QString &text);

// The width a title bar needs to show `title` whole in `font`, bold as many title bars write it, beside
// the bar's icon and its three buttons, each a square as tall as the bar (a line and 12 px).
int titleBarWidth(const QString &title, const QFont &font);

// A message box sizes itself to its text, and the platform's title bar then cuts a longer title in the
// middle ("Alerta de p…o - BRL=X"): the box is held at least titleBarWidth wide for its window title.
void keepTitleWhole(QMessageBox *box);

class QAbstractButton;

// A button's new text, its key kept: Qt gives a button the mnemonic of each new text for its key ("Select"
// has none), which would take away a configured key such as Alt+1 on every change of language.
void setTextKeepingKey(QAbstractButton *button, const QString &text);

class QGridLayout;
class QVBoxLayout;

// The frame every page of the window shares: a column without margins whose first row is a header
// grid for the page's title and controls. The caller adds the header to the column when it is filled.
struct PanelPage
{
    QWidget *page;
    QVBoxLayout *layout;
    QWidget *header;
    QGridLayout *grid;
};
PanelPage makePanelPage(QWidget *parent, int headerSpacing = 6);

class QTabWidget;

// Brings forward the page of `tabs` that holds `inner`, so a command that fills a panel on another page
// shows what it did. Nothing changes when no page holds it.
void showPageHolding(QTabWidget *tabs, const QWidget *inner);

class QScrollArea;

// A frameless area that scrolls `contents` vertically when the dialog holding it is shorter than they
// are: a long form stays reachable in a dialog that fits a small screen, with its buttons kept outside.
// Focus moving to a field out of view scrolls it in.
QScrollArea *scrollingArea(QWidget *contents, QWidget *parent);
