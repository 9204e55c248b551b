#pragma once

#include <QList>
#include <QObject>

#include <functional>

class QSplitter;

// The pane sizes to keep for a splitter. `live` are its panes' sizes as laid out, `least` their least
// sizes along the splitter, `chosen` the sizes the user last dragged or picked (empty when none). While
// every pane has more than its least size the live sizes are what the user sees and keeps. A pane held
// at its least size may have been pressed there by a small window: the choice behind the layout is kept
// instead, or nothing when there is none, so a larger window later spreads the room as the user chose.
// A drag makes the live sizes the choice, so a pane the user dragged to its least size is kept as
// dragged.
QList<int> splitterSizesToKeep(const QList<int> &live, const QList<int> &least, const QList<int> &chosen);

// Holds what the user chose for one splitter apart from what the window's size forces on it. A drag,
// a preset or restored sizes are a choice; a resize, or a change of a pane's least size, only spreads
// the splitter's extent over the panes in the chosen proportions, each pane kept at its least size.
// Without a choice the splitter spreads its room as the toolkit does, or keeps its last pane at a
// starting width (startLastPaneAt).
class SplitterChoice : public QObject
{
public:
    // Watches `splitter` and becomes its child.
    explicit SplitterChoice(QSplitter *splitter);

    // Sizes given by a preset or read from a file; ignored when their count is not the splitter's.
    void choose(const QList<int> &sizes);
    QList<int> chosen() const { return m_chosen; }
    // What a save writes for this splitter (see splitterSizesToKeep).
    QList<int> sizesToKeep() const;

    // Until there is a choice, the last pane is `width()` wide and the others share what is left, as far
    // as their least sizes allow; a resize of the window then goes to the others. Sizes set on the
    // splitter by other means end this, and the toolkit spreads from them. The width is asked once,
    // when the splitter is first shown, so it is measured in the window's final font and style, and is
    // never asked again: what the panes show afterwards does not move their edge.
    void startLastPaneAt(std::function<int()> width);
    // The last pane's starting width as measured, or -1 before the splitter was first shown.
    int startingWidth() const { return m_startingWidth; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Lays the chosen sizes out over the splitter's current extent.
    void spreadChosen();
    // Lays the last pane out at its starting width, the others sharing the rest.
    void keepStartingWidth();
    int extent() const;

    QSplitter *m_splitter;
    QList<int> m_chosen;
    std::function<int()> m_startingWidthOf;
    int m_startingWidth = -1;
    QList<int> m_laidOut; // the sizes the starting width was last laid out as
};
