#include "shell/splitter_choice.h"

#include <QEvent>
#include <QSplitter>

#include <algorithm>

QList<int> splitterSizesToKeep(const QList<int> &live, const QList<int> &least, const QList<int> &chosen)
{
    bool pressed = false;
    for (int pane = 0; pane < live.size() && pane < least.size(); ++pane)
        pressed = pressed || live.at(pane) <= least.at(pane);
    if (!pressed)
        return live;
    return chosen.size() == live.size() ? chosen : QList<int>();
}

SplitterChoice::SplitterChoice(QSplitter *splitter) : QObject(splitter), m_splitter(splitter)
{
    splitter->installEventFilter(this);
    // Only a drag of a handle moves a splitter: what it leaves is the user's choice.
    connect(splitter, &QSplitter::splitterMoved, this, [this]() { m_chosen = m_splitter->sizes(); });
}

void SplitterChoice::choose(const QList<int> &sizes)
{
    if (sizes.size() != m_splitter->count())
        return;
    m_chosen = sizes;
    spreadChosen();
}

int SplitterChoice::extent() const
{
    const bool vertical = m_splitter->orientation() == Qt::Vertical;
    const QRect contents = m_splitter->contentsRect();
    return (vertical ? contents.height() : contents.width()) -
           (m_splitter->count() - 1) * m_splitter->handleWidth();
}

void SplitterChoice::spreadChosen()
{
    // Scaled to the splitter's extent first: the splitter raises a size below its pane's least size
    // before it spreads, which would skew the proportions of a choice given for a larger extent.
    const int extent = this->extent();
    qint64 total = 0;
    for (int size : m_chosen)
        total += size;
    if (extent <= 0 || total <= 0) {
        m_splitter->setSizes(m_chosen);
        return;
    }
    QList<int> scaled;
    for (int size : m_chosen)
        scaled.append(qMax(1, int(size * qint64(extent) / total)));
    m_splitter->setSizes(scaled);
}

void SplitterChoice::startLastPaneAt(std::function<int()> width)
{
    m_startingWidthOf = std::move(width);
    m_startingWidth = -1;
    m_laidOut.clear();
    keepStartingWidth();
}

void SplitterChoice::keepStartingWidth()
{
    const int count = m_splitter->count();
    if (!m_startingWidthOf || count < 2 || !m_splitter->isVisible())
        return;
    // Sizes given by other means than a drag or a choice (a caller's own setSizes) are kept as given,
    // spread by the toolkit from then on.
    if (!m_laidOut.isEmpty() && m_splitter->sizes() != m_laidOut) {
        m_startingWidthOf = nullptr;
        return;
    }
    const int extent = this->extent();
    if (extent <= 0)
        return;
    if (m_startingWidth < 0)
        m_startingWidth = std::max(0, m_startingWidthOf());
    // The others keep their proportions among themselves; the splitter raises any below its least size,
    // taking the room from the last pane, which then gives way as far as its own least size.
    const QList<int> live = m_splitter->sizes();
    const int rest = std::max(0, extent - m_startingWidth);
    qint64 othersTotal = 0;
    for (int pane = 0; pane + 1 < count; ++pane)
        othersTotal += std::max(live.at(pane), 1);
    QList<int> sizes;
    int given = 0;
    for (int pane = 0; pane + 1 < count; ++pane) {
        const int size =
            pane + 2 == count ? rest - given : int(std::max(live.at(pane), 1) * qint64(rest) / othersTotal);
        sizes.append(size);
        given += size;
    }
    sizes.append(m_startingWidth);
    if (sizes != live)
        m_splitter->setSizes(sizes);
    m_laidOut = m_splitter->sizes();
}

QList<int> SplitterChoice::sizesToKeep() const
{
    QList<int> least;
    for (int pane = 0; pane < m_splitter->count(); ++pane) {
        const QWidget *widget = m_splitter->widget(pane);
        // As a layout reads a widget's least size: its own minimum wins over its hint where set.
        const QSize own = widget->minimumSize();
        const QSize hint = widget->minimumSizeHint();
        least.append(m_splitter->orientation() == Qt::Vertical
                         ? (own.height() > 0 ? own.height() : hint.height())
                         : (own.width() > 0 ? own.width() : hint.width()));
    }
    return splitterSizesToKeep(m_splitter->sizes(), least, m_chosen);
}

bool SplitterChoice::eventFilter(QObject *watched, QEvent *event)
{
    // The splitter spreads a new extent in proportion to the panes' current sizes, so a pane once
    // pressed to its least size would stay small when the window grows again. Spread from the choice.
    // A pane's least size may also fall after the splitter took its extent (the chart's tools go into
    // one row once its side is wide enough), and the splitter then hands the room out its own way:
    // spread from the choice again.
    const bool spread = event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest;
    if (watched == m_splitter && spread && m_chosen.size() == m_splitter->count())
        spreadChosen();
    // Until the user, a preset or stored sizes choose, the last pane keeps the width it started with; it
    // is first measured when the splitter shows.
    else if (watched == m_splitter && (spread || event->type() == QEvent::Show) && m_chosen.isEmpty())
        keepStartingWidth();
    return QObject::eventFilter(watched, event);
}
