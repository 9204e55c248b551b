#include "shell/view_end.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>

namespace {
class LogViewKeeper : public QObject
{
public:
    explicit LogViewKeeper(QPlainTextEdit *view)
        : QObject(view), m_view(view), m_bar(view->verticalScrollBar()), m_top(view->document())
    {
        setObjectName(QStringLiteral("logViewKeeper"));
        m_atEnd = m_bar->value() == m_bar->maximum();
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        // A plain text view pages with its scroll bar's signals blocked, so a page up is seen only here;
        // when this is emitted the slider already stands where the user's action puts it.
        connect(m_bar, &QAbstractSlider::actionTriggered, this, [this]() {
            userMoved(m_bar->sliderPosition());
            // A scroll of the user's lays out the lines it brings into view, which renumbers them and can
            // lengthen the range on the way: where it ends at the bar's end, the user has come back to it.
            QMetaObject::invokeMethod(
                this,
                [this]() {
                    if (!m_atEnd && m_bar->value() >= m_bar->maximum())
                        userMoved(m_bar->value());
                },
                Qt::QueuedConnection);
        });
        connect(m_bar, &QAbstractSlider::rangeChanged, this, [this]() {
            relayoutStarts();
            standWhereLeft();
        });
        connect(m_bar, &QAbstractSlider::valueChanged, this, [this]() {
            if (m_moving)
                return;
            if (m_relayout)
                standWhereLeft(); // the view's own move after its new range, not the user's
            else
                userMoved(m_bar->value());
        });
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        // Shown again, the view scrolls to its text cursor, which appending has left at the end.
        case QEvent::Show:
        case QEvent::Resize:
        case QEvent::FontChange:
        case QEvent::StyleChange:
            relayoutStarts();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The scroll bar counts lines, and a block (one line of the log) wraps onto more of them: the user's
    // place is the block first in view and the line of it, which a relayout renumbers.
    void userMoved(int line)
    {
        m_atEnd = line >= m_bar->maximum();
        if (m_atEnd) {
            QMetaObject::invokeMethod(
                this, [this]() { showWholeEnd(); }, Qt::QueuedConnection);
            return;
        }
        const QTextBlock block = m_view->document()->findBlockByLineNumber(line);
        if (!block.isValid())
            return;
        m_top.setPosition(block.position());
        m_topLine = line - block.firstLineNumber();
    }

    // A relayout changes the range and then the value, in one go or over a few paints (a plain text view
    // wraps its blocks as they are painted): until the event loop turns, a move of the value is the
    // view's. No input of the user's comes in between.
    void relayoutStarts()
    {
        if (m_relayout)
            return;
        m_relayout = true;
        QMetaObject::invokeMethod(
            this,
            [this]() {
                m_relayout = false;
                standWhereLeft();
                showWholeEnd();
            },
            Qt::QueuedConnection);
    }

    void standWhereLeft()
    {
        int line = m_bar->maximum();
        if (!m_atEnd) {
            // The cursor moves with the text: the oldest lines dropping out above leave it on its block.
            const QTextBlock block = m_top.block();
            if (!block.isValid())
                return;
            line = block.firstLineNumber() + std::clamp(m_topLine, 0, std::max(0, block.lineCount() - 1));
        }
        if (m_bar->value() == line)
            return;
        m_moving = true;
        m_bar->setValue(line);
        m_moving = false;
    }

    // A plain text view counts the lines of the blocks it lays out as it paints them only at its next
    // change: until then its scroll bar's end can stand above the last line. Counted again, the bar
    // reaches it.
    void showWholeEnd()
    {
        if (!m_atEnd)
            return;
        QTextCursor end(m_view->document());
        end.movePosition(QTextCursor::End);
        if (m_view->cursorRect(end).bottom() <= m_view->viewport()->rect().bottom())
            return;
        QAbstractTextDocumentLayout *layout = m_view->document()->documentLayout();
        Q_EMIT layout->documentSizeChanged(layout->documentSize());
        standWhereLeft();
    }

    QPlainTextEdit *m_view;
    QScrollBar *m_bar;
    QTextCursor m_top; // the start of the block first in view, while the user reads above the end
    int m_topLine = 0;
    bool m_atEnd = true;
    bool m_relayout = false;
    bool m_moving = false;
};

class EndOnResizeKeeper : public QObject
{
public:
    explicit EndOnResizeKeeper(QAbstractScrollArea *view) : QObject(view), m_bar(view->verticalScrollBar())
    {
        setObjectName(QStringLiteral("endOnResizeKeeper"));
        view->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Seen before the view takes the new size in: the bar still tells where the view stood.
        if (event->type() == QEvent::Resize && !m_pending && m_bar->maximum() > 0 &&
            m_bar->value() == m_bar->maximum()) {
            m_pending = true;
            QMetaObject::invokeMethod(
                this,
                [this]() {
                    m_pending = false;
                    m_bar->setValue(m_bar->maximum());
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QScrollBar *m_bar;
    bool m_pending = false;
};
} // namespace

void keepViewAtItsEndOnResize(QAbstractScrollArea *view)
{
    if (view)
        new EndOnResizeKeeper(view);
}

void keepLogViewPlace(QPlainTextEdit *view)
{
    if (view)
        new LogViewKeeper(view);
}
