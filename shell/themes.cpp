#include "shell/themes.h"
#include "streams/snapshot_colours.h"

#include "chart/price_chart.h"
#include "movers/movers_mosaic.h"
#include "shell/main_window.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QPainter>

#include <utility>

namespace {
// Paints before the control does: the control draws only its icon over it, leaving the line round it.
class FocusMark : public QObject
{
public:
    FocusMark(QWidget *widget, std::function<QColor()> accent)
        : QObject(widget), watched(widget), accent(std::move(accent))
    {
    }

    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || object != watched || !watched->hasFocus())
            return false;
        QPainter painter(watched);
        drawFocusLine(painter, watched->rect(), accent());
        return false;
    }

private:
    QWidget *watched; // the filter is its child
    std::function<QColor()> accent;
};

QString readSheet(const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}
} // namespace

bool isLightThemeKey(const QString &key)
{
    return key == QLatin1String("mvx_light");
}

QString normalizedThemeKey(const QString &key)
{
    return isLightThemeKey(key) ? QStringLiteral("mvx_light") : QStringLiteral("coffee_dark");
}

QString themeStyleSheet(bool light)
{
    static const QString dark = readSheet(QStringLiteral(":/themes/coffee_dark.qss"));
    static const QString lightSheet = readSheet(QStringLiteral(":/themes/mvx_light.qss"));
    return light ? lightSheet : dark;
}

QColor themeAccentColour(bool light)
{
    return light ? QColor(0x00, 0x6c, 0xb4) : QColor(0xff, 0x99, 0x00);
}

void drawFocusLine(QPainter &painter, const QRect &edge, const QColor &accent)
{
    const int width = 2;
    painter.fillRect(QRect(edge.left(), edge.top(), edge.width(), width), accent);
    painter.fillRect(QRect(edge.left(), edge.bottom() - width + 1, edge.width(), width), accent);
    painter.fillRect(QRect(edge.left(), edge.top(), width, edge.height()), accent);
    painter.fillRect(QRect(edge.right() - width + 1, edge.top(), width, edge.height()), accent);
}

void markFocusInAccent(QWidget *widget, std::function<QColor()> accent)
{
    if (widget)
        widget->installEventFilter(new FocusMark(widget, std::move(accent)));
}

// Choosing the current theme again still applies and saves it: the menu is also how a user repairs a
// window whose look went wrong.
void MainWindow::setTheme(const QString &themeKey)
{
    settings.theme = normalizedThemeKey(themeKey);
    applyTheme();
    updateThemedWidgets();
    saveLocalSettings();
}

void MainWindow::applyTheme()
{
    const bool light = isLightThemeKey(settings.theme);
    if (themeDarkAction)
        themeDarkAction->setChecked(!light);
    if (themeLightAction)
        themeLightAction->setChecked(light);
    setStyleSheet(themeStyleSheet(light));
    // The symbol suggestions are a window without a parent, out of reach of the window's sheet.
    if (symbolInput && symbolInput->completer())
        symbolInput->completer()->popup()->setStyleSheet(themeStyleSheet(light));
    fitControlsToTexts();
}

void MainWindow::updateThemedWidgets()
{
    const bool light = isLightThemeKey(settings.theme);
    if (priceChart)
        priceChart->setLightTheme(light);
    if (moversMosaic)
        moversMosaic->setLightTheme(light);
    updateBookMetricCards();
    setBreadthCardTitles();
    // A snapshot is filled again only with its symbol's next quote; until then it keeps readable colours.
    if (!bookLive) {
        recolourSnapshotCells(askTable, light);
        recolourSnapshotCells(bidTable, light);
    }
}
