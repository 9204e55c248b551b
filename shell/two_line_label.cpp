/*
 * Wraps a label's text to at most two lines and paints only those, so the label stays two lines of
 * its font high. wrapText lays the text out with QTextLayout line by line. When it reaches the
 * last allowed line and text remains after it, the rest is joined onto that one line and cut at
 * the right. TwoLineLabel wraps at the width of its text area both to paint and to decide whether
 * the whole text shows as a tooltip, so the two agree.
 */
#include "shell/two_line_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>
#include <QToolTip>

namespace {
constexpr int kShownLines = 2;

QString withoutTrailingBlanks(QString line)
{
    qsizetype end = line.size();
    // For "ab  " (size 4), end stops at 2, leaving "ab".
    while (end > 0 && line.at(end - 1).isSpace())
        --end;
    line.truncate(end);
    return line;
}
} // namespace

WrappedText wrapText(const QString &text, const QFont &font, int width, int maxLines)
{
    WrappedText out;
    if (text.isEmpty())
        return out;
    // No room at all: a non-empty text counts as cut.
    if (width <= 0 || maxLines <= 0) {
        out.elided = true;
        return out;
    }
    // A newline breaks the line, as in a label.
    QString laid = text;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const qsizetype end = line.textStart() + line.textLength();
        // With maxLines 2, the first line is always kept whole (0 + 1 < 2). The second is kept
        // whole only when it reaches the end of the text; otherwise the rest from its start is
        // cut.
        if (out.lines.size() + 1 < maxLines || end >= laid.size()) {
            out.lines << withoutTrailingBlanks(laid.mid(line.textStart(), line.textLength()));
            continue;
        }
        // The last line there is room for, and more text after it: the rest on one line, cut.
        QString rest = withoutTrailingBlanks(laid.mid(line.textStart()));
        // The cut rest is drawn as one line, so its forced breaks read as spaces.
        rest.replace(QChar::LineSeparator, QLatin1Char(' '));
        const QString shown = QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
        // A rest that fits the width unchanged is not marked as cut.
        out.elided = shown != rest;
        out.lines << shown;
        break;
    }
    layout.endLayout();
    return out;
}

TwoLineLabel::TwoLineLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QSizePolicy policy = sizePolicy();
    // With a fixed vertical policy, layouts give the label exactly its two-line hint.
    policy.setVerticalPolicy(QSizePolicy::Fixed);
    setSizePolicy(policy);
}

QRect TwoLineLabel::textArea() const
{
    const int m = margin();
    return contentsRect().adjusted(m, m, -m, -m);
}

int TwoLineLabel::twoLinesHeight() const
{
    // What the frame, the style sheet's padding and the margins take, whatever the label's size now.
    const int around = height() - textArea().height();
    return around + kShownLines * fontMetrics().lineSpacing();
}

QSize TwoLineLabel::sizeHint() const
{
    return {QLabel::sizeHint().width(), twoLinesHeight()};
}

QSize TwoLineLabel::minimumSizeHint() const
{
    return {QLabel::minimumSizeHint().width(), twoLinesHeight()};
}

bool TwoLineLabel::hasHeightForWidth() const
{
    return false;
}

WrappedText TwoLineLabel::shownText() const
{
    return wrapText(text(), font(), textArea().width(), kShownLines);
}

bool TwoLineLabel::event(QEvent *event)
{
    // The tooltip is asked for when it is to show, so it follows every text the label is given.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        if (shownText().elided) {
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text(), this);
        } else {
            // A text that is shown whole hides any tooltip left from an earlier, longer text.
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QLabel::event(event);
}

void TwoLineLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = textArea();
    const int lineHeight = fontMetrics().lineSpacing();
    const Qt::Alignment across =
        QStyle::visualAlignment(layoutDirection(), alignment() & Qt::AlignHorizontal_Mask);
    const QStringList lines = shownText().lines;
    for (int index = 0; index < lines.size(); ++index) {
        // Each line is one line spacing tall, stacked from the top of the area.
        const QRect line(area.left(), area.top() + index * lineHeight, area.width(), lineHeight);
        style()->drawItemText(&painter, line, int(across | Qt::AlignVCenter), palette(), isEnabled(),
                              lines.at(index), foregroundRole());
    }
}
