#include "chart/price_chart.h"
#include "shell/main_window.h"
#include "shell/themes.h"
#include "tests/support/modal_script.h"
#include "tests/support/shown_window.h"
#include "tests/support/test_main.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>

namespace {
int colourDistance(const QColor &a, const QColor &b)
{
    return std::max(
        {std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// How far two looks of one control stand apart: the channel differences of all their pixels, summed, so
// a line in a strong colour weighs more than a faint tint of the same size.
qint64 lookDistance(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return std::numeric_limits<qint64>::max();
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            sum += colourDistance(a.pixelColor(x, y), b.pixelColor(x, y));
    }
    return sum;
}

// How many pixels of two looks a user tells apart.
int pixelsApart(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return std::numeric_limits<int>::max();
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (colourDistance(a.pixelColor(x, y), b.pixelColor(x, y)) > 24)
                ++count;
        }
    }
    return count;
}

// A line round a control or a part of it: its rectangle (in the control's coordinates) and how many
// pixels thick it is drawn.
struct Ring
{
    QRect rect;
    int width;
};

// The share of a ring drawn in `colour`. The corners are left out, where a rounded border passes.
double ringShare(const QImage &shot, const Ring &ring, const QColor &colour)
{
    const qreal ratio = shot.devicePixelRatio();
    const QRect area(QPoint(qRound(ring.rect.x() * ratio), qRound(ring.rect.y() * ratio)),
                     QSize(qRound(ring.rect.width() * ratio), qRound(ring.rect.height() * ratio)));
    const int width = qRound(ring.width * ratio);
    const int corner = qRound(6 * ratio);
    const QRect inner = area.adjusted(width, width, -width, -width);
    int on = 0;
    int all = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (inner.contains(x, y))
                continue;
            const bool nearCorner = (x < area.left() + corner || x > area.right() - corner) &&
                                    (y < area.top() + corner || y > area.bottom() - corner);
            if (nearCorner)
                continue;
            ++all;
            if (shot.rect().contains(x, y) && colourDistance(shot.pixelColor(x, y), colour) <= 24)
                ++on;
        }
    }
    return all > 0 ? double(on) / all : 0.0;
}

// The mouse over a control as the window reports it: the under-mouse flag, the entry and a move to its
// middle (a button decides on the move whether the pointer is on it).
void hover(QWidget *control, bool over)
{
    control->setAttribute(Qt::WA_UnderMouse, over);
    QEvent crossing(over ? QEvent::Enter : QEvent::Leave);
    QCoreApplication::sendEvent(control, &crossing);
    const QPointF middle = QRectF(control->rect()).center();
    QMouseEvent move(QEvent::MouseMove, middle, control->mapToGlobal(middle), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(control, &move);
}

// Where the focus line of each kind of control is drawn.
QList<Ring> focusRings(QWidget *control)
{
    if (auto *check = qobject_cast<QCheckBox *>(control)) {
        QStyleOptionButton option;
        option.initFrom(check);
        option.text = check->text();
        return {{check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check), 2}};
    }
    if (auto *tabs = qobject_cast<QTabBar *>(control))
        return {{tabs->tabRect(tabs->currentIndex()), 2}};
    if (auto *table = qobject_cast<QTableWidget *>(control)) {
        // The frame keeps the one pixel it was polished with; the cell keys act on is outlined too.
        const QRect cell = table->visualRect(table->currentIndex());
        return {{table->rect(), 1}, {cell.translated(table->viewport()->mapTo(table, QPoint(0, 0))), 1}};
    }
    if (qobject_cast<QPlainTextEdit *>(control))
        return {{control->rect(), 1}};
    if (auto *keys = qobject_cast<QKeySequenceEdit *>(control)) {
        const QLineEdit *field = keys->findChild<QLineEdit *>();
        return {{field ? field->geometry() : keys->rect(), 2}};
    }
    return {{control->rect(), 2}};
}

// One control in each of its looks. Nothing runs the event loop between the grabs, so replies that
// arrive meanwhile cannot change a look; only the wait for the focus may.
struct Looks
{
    QImage plain;
    QImage hovered;
    QImage pressed; // buttons only, under the pointer
    QImage disabled;
    QImage focused;
    QImage leftBehind; // after the focus moved on
    bool gotFocus = false;
    QList<Ring> rings; // where the focus line goes
};

Looks looksOf(QWidget *control)
{
    Looks looks;
    QWidget *window = control->window();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return looks;
    control->clearFocus();
    looks.plain = control->grab().toImage();
    hover(control, true);
    looks.hovered = control->grab().toImage();
    // A click presses a button under the pointer.
    if (auto *button = qobject_cast<QPushButton *>(control)) {
        button->setDown(true);
        looks.pressed = control->grab().toImage();
        button->setDown(false);
    }
    hover(control, false);
    control->setEnabled(false);
    looks.disabled = control->grab().toImage();
    control->setEnabled(true);
    control->setFocus(Qt::TabFocusReason);
    looks.gotFocus = QTest::qWaitFor([control]() { return control->hasFocus(); });
    looks.focused = control->grab().toImage();
    looks.rings = focusRings(control);
    control->clearFocus();
    looks.leftBehind = control->grab().toImage();
    return looks;
}

} // namespace

class TestFocusMarks : public QObject
{
    Q_OBJECT

    // Checks the looks of one control; the message names the first rule broken.
    static void checkLooks(const Looks &looks, bool light)
    {
        QVERIFY(looks.gotFocus);
        const QColor accent = themeAccentColour(light);
        QVERIFY(!looks.rings.isEmpty());
        for (const Ring &ring : std::as_const(looks.rings)) {
            const QString where = QStringLiteral("%1,%2 %3x%4")
                                      .arg(ring.rect.x())
                                      .arg(ring.rect.y())
                                      .arg(ring.rect.width())
                                      .arg(ring.rect.height());
            const double focused = ringShare(looks.focused, ring, accent);
            QVERIFY2(
                focused >= 0.9,
                qPrintable(
                    QStringLiteral("focused, %1 of the line at %2 in the accent").arg(focused).arg(where)));
            // Only with the focus is the whole line in the accent: a checked button's outline is one
            // pixel of it.
            for (const auto &[name, look] : {std::pair{"plain", looks.plain},
                                             {"left behind", looks.leftBehind},
                                             {"disabled", looks.disabled}}) {
                const double share = ringShare(look, ring, accent);
                QVERIFY2(share < 0.9, qPrintable(QStringLiteral("%1, %2 of the line at %3 in the accent")
                                                     .arg(QLatin1String(name))
                                                     .arg(share)
                                                     .arg(where)));
            }
        }

        const qint64 hoverFromPlain = lookDistance(looks.hovered, looks.plain);
        const qint64 focusFromHover = lookDistance(looks.focused, looks.hovered);
        QVERIFY2(focusFromHover >= hoverFromPlain && focusFromHover > 0,
                 qPrintable(QStringLiteral("focus %1 from hover, hover %2 from plain")
                                .arg(focusFromHover)
                                .arg(hoverFromPlain)));

        QList<std::pair<QString, QImage>> states = {{QStringLiteral("focused"), looks.focused},
                                                    {QStringLiteral("hovered"), looks.hovered},
                                                    {QStringLiteral("disabled"), looks.disabled}};
        if (!looks.pressed.isNull())
            states.append({QStringLiteral("pressed"), looks.pressed});
        for (int first = 0; first < states.size(); ++first) {
            for (int second = first + 1; second < states.size(); ++second) {
                // A control the sheets give no look of its own for hover or for waiting shows either as
                // it is; those two may match, the focus may not.
                if (first > 0 && lookDistance(states.at(first).second, looks.plain) == 0 &&
                    lookDistance(states.at(second).second, looks.plain) == 0)
                    continue;
                const int apart = pixelsApart(states.at(first).second, states.at(second).second);
                QVERIFY2(apart >= 30, qPrintable(QStringLiteral("%1 and %2: %3 pixels apart")
                                                     .arg(states.at(first).first, states.at(second).first)
                                                     .arg(apart)));
            }
        }
    }

private Q_SLOTS:
    // Every control of the window that keys can go to: the look it has with the focus shows the theme's
    // accent on its frame, stands further from its hovered look than that from its plain one, and is
    // gone once the focus moves on.
    void windowControlsShowTheFocus_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("control");
        for (const char *theme : {"coffee_dark", "mvx_light"}) {
            for (const char *control :
                 {"search box", "chart style box", "timeframe box", "portfolio box", "currency box", "button",
                  "chart tool button", "checked book preset button", "quote table", "tab bar", "chart",
                  "event console"})
                QTest::addRow("%s, %s", theme, control) << theme << control;
        }
    }

    void windowControlsShowTheFocus()
    {
        QFETCH(QString, theme);
        QFETCH(QString, control);
        ShownWindow shown(theme, QStringLiteral("en"));
        MainWindow &window = shown.window;
        const std::map<QString, std::function<QWidget *()>> controls = {
            {QStringLiteral("search box"), [&]() { return window.symbolInput; }},
            {QStringLiteral("chart style box"), [&]() { return window.chartModeCombo; }},
            {QStringLiteral("timeframe box"), [&]() { return window.chartTimeframeCombo; }},
            {QStringLiteral("portfolio box"), [&]() { return window.portfolioCombo; }},
            {QStringLiteral("currency box"), [&]() { return window.portfolioCurrencyCombo; }},
            {QStringLiteral("button"), [&]() { return window.addSymbolButton; }},
            {QStringLiteral("chart tool button"), [&]() { return window.chartHLineButton; }},
            {QStringLiteral("checked book preset button"),
             [&]() -> QWidget * {
                 for (QPushButton *preset : std::as_const(window.bookPresetButtons)) {
                     if (preset->isChecked())
                         return preset;
                 }
                 return nullptr;
             }},
            {QStringLiteral("quote table"),
             [&]() {
                 QTableWidget *table = window.quoteTable;
                 table->setCurrentCell(std::min(1, table->rowCount() - 1), 1);
                 return table;
             }},
            {QStringLiteral("tab bar"), [&]() { return window.mainTabs->tabBar(); }},
            {QStringLiteral("chart"), [&]() { return window.priceChart; }},
            {QStringLiteral("event console"), [&]() { return window.eventConsole; }}};
        QWidget *widget = controls.at(control)();
        QVERIFY(widget);
        // The portfolio's boxes sit on a page of their own.
        for (QWidget *page = widget; page; page = page->parentWidget()) {
            const int index = window.mainTabs->indexOf(page);
            if (index >= 0)
                window.mainTabs->setCurrentIndex(index);
        }
        shown.settle();
        QVERIFY(widget->isVisible());
        if (auto *table = qobject_cast<QTableWidget *>(widget))
            QVERIFY(table->currentIndex().isValid());
        const Looks looks = looksOf(widget);
        checkLooks(looks, isLightThemeKey(theme));
    }

    // The same in the dialogs: the create-alert dialog's condition, target, repeat box and OK, a key field
    // of the shortcuts dialog (whose inner line takes the keys), and the button that shows an API key,
    // which its field draws as a bare icon.
    void dialogControlsShowTheFocus_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("control");
        for (const char *theme : {"coffee_dark", "mvx_light"}) {
            for (const char *control : {"alert condition box", "alert target box", "alert repeat box",
                                        "alert OK", "shortcut field", "show-key button"})
                QTest::addRow("%s, %s", theme, control) << theme << control;
        }
    }

    void dialogControlsShowTheFocus()
    {
        QFETCH(QString, theme);
        QFETCH(QString, control);
        ShownWindow shown(theme, QStringLiteral("en"));
        const bool shortcuts = control == QLatin1String("shortcut field");
        const bool keys = control == QLatin1String("show-key button");
        bool found = false;
        Looks looks;
        NextWidget<QDialog> dialog([&](QDialog *open) {
            QVERIFY(QTest::qWaitForWindowExposed(open));
            QWidget *widget = nullptr;
            if (shortcuts) {
                widget = open->findChild<QKeySequenceEdit *>();
            } else if (keys) {
                // The first key field's, drawn for its action.
                if (auto *show = open->findChild<QAction *>(QStringLiteral("apiKeyVisibilityAction"))) {
                    for (QObject *drawn : show->associatedObjects()) {
                        if (!widget)
                            widget = qobject_cast<QAbstractButton *>(drawn);
                    }
                }
            } else if (control == QLatin1String("alert condition box")) {
                widget = open->findChild<QComboBox *>(QStringLiteral("alertConditionCombo"));
            } else if (control == QLatin1String("alert target box")) {
                widget = open->findChild<QAbstractSpinBox *>(QStringLiteral("alertTargetSpin"));
            } else if (control == QLatin1String("alert repeat box")) {
                widget = open->findChild<QCheckBox *>(QStringLiteral("alertRepeatCheck"));
            } else if (auto *buttons = open->findChild<QDialogButtonBox *>()) {
                widget = buttons->button(QDialogButtonBox::Ok);
            }
            found = widget != nullptr;
            if (widget)
                looks = looksOf(widget);
            open->reject();
        });
        if (shortcuts)
            shown.window.showShortcutsDialog();
        else if (keys)
            shown.window.showApiKeysDialog();
        else
            shown.window.showCreateAlertDialog(QStringLiteral("AAPL"));
        QVERIFY(dialog.seen);
        QVERIFY(found);
        checkLooks(looks, isLightThemeKey(theme));
    }
};

MVX_TEST_MAIN(TestFocusMarks)
#include "test_focus_marks.moc"
