#include "shell/themes.h"
#include "alerts/alert_history_model.h"
#include "streams/snapshot_colours.h"

#include "chart/price_chart.h"
#include "movers/movers_mosaic.h"
#include "shell/main_window.h"
#include "watchlist/sorting_pause.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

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

double contrastRatio(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &colour) {
        const auto channel = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
               0.0722 * channel(colour.blueF());
    };
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor readableTextColour(const QColor &wanted, const QColor &background)
{
    constexpr double least = 3.0;
    if (!wanted.isValid() || contrastRatio(wanted, background) >= least)
        return wanted;
    // Against black a mid grey reads at about 5:1, against white at about 4:1: which side the background
    // stands on decides the way to go.
    const bool darken = contrastRatio(background, Qt::black) > contrastRatio(background, Qt::white);
    QColor shade = wanted.toHsv();
    for (int step = 0; step < 64 && contrastRatio(shade, background) < least; ++step) {
        const int value = shade.value();
        const int saturation = shade.saturation();
        if (darken)
            shade.setHsv(shade.hsvHue(), saturation, std::max(0, value - 8));
        else
            shade.setHsv(shade.hsvHue(), std::max(0, saturation - 8), std::min(255, value + 8));
    }
    if (contrastRatio(shade, background) < least)
        return darken ? QColor(Qt::black) : QColor(Qt::white);
    return shade.toRgb();
}

namespace {
struct ToneShades
{
    TextTone tone;
    QRgb dark;
    QRgb light;
};

// The light theme's rise and fall are its sheet's own (the tiles and the ticker); the others are the
// darkest shade of their hue that still reads as that hue.
constexpr ToneShades kToneShades[] = {
    {TextTone::Rise, 0x20c878, 0x009d5b},  {TextTone::Fall, 0xf45d5d, 0xd64242},
    {TextTone::Amber, 0xf3b24a, 0xa86a00}, {TextTone::Unsure, 0xf2c078, 0x9a6200},
    {TextTone::Muted, 0x9aa0a6, 0x52606d}, {TextTone::Plain, 0xd8e6e3, 0x1a1a1a},
};
} // namespace

QColor textToneColour(TextTone tone, bool light)
{
    for (const ToneShades &shades : kToneShades) {
        if (shades.tone == tone)
            return QColor(light ? shades.light : shades.dark);
    }
    return QColor();
}

QColor colourForTheme(const QColor &colour, bool light)
{
    if (!colour.isValid())
        return colour;
    const QRgb rgb = colour.rgb() & 0xffffff;
    for (const ToneShades &shades : kToneShades) {
        if (rgb == shades.dark || rgb == shades.light)
            return QColor(light ? shades.light : shades.dark);
    }
    return colour;
}

void recolourTableTexts(QTableWidget *table, bool light)
{
    if (!table)
        return;
    // Only the foreground changes: no row moves and nothing that saves on a cell's change hears it.
    SortingPause pause(table);
    const QSignalBlocker quiet(table);
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            QTableWidgetItem *item = table->item(row, column);
            if (!item)
                continue;
            const QVariant brush = item->data(Qt::ForegroundRole);
            if (!brush.isValid())
                continue;
            const QColor colour = brush.value<QBrush>().color();
            const QColor themed = colourForTheme(colour, light);
            if (themed == colour)
                continue;
            // A cell changed in place tells its table, which finds the cell by walking its cells one by
            // one once a sort has moved them: over every cell that made a switch cost the square of
            // the rows. Taken out, a cell is changed on its own and put back at its place directly.
            QTableWidgetItem *taken = table->takeItem(row, column);
            taken->setForeground(themed);
            table->setItem(row, column, taken);
        }
    }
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
    // Rows are written again only with their next quote, trade or refresh; their colours follow now.
    for (QTableWidget *table : findChildren<QTableWidget *>())
        recolourTableTexts(table, light);
    // The history stores no colour: its model resolves each one for the theme when a row is painted.
    if (alertHistoryModel)
        alertHistoryModel->setLightTheme(light);
    // The profit-and-loss line is coloured by its sheet, written with the valuation.
    refreshPortfolio();
}
