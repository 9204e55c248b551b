#include "shell/splitter_choice.h"

#include <QEvent>
#include <QSplitter>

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

void SplitterChoice::spreadChosen()
{
    // Scaled to the splitter's extent first: the splitter raises a size below its pane's least size
    // before it spreads, which would skew the proportions of a choice given for a larger extent.
    const bool vertical = m_splitter->orientation() == Qt::Vertical;
    const QRect contents = m_splitter->contentsRect();
    const int extent = (vertical ? contents.height() : contents.width()) -
                       (m_splitter->count() - 1) * m_splitter->handleWidth();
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
    return QObject::eventFilter(watched, event);
}
