#pragma once

#include <QLabel>
#include <QStringList>

class QFont;

// A text as it shows on at most `maxLines` lines of `width` pixels in `font`: wrapped at word
// boundaries, or inside a word too long for a line, as a word-wrapped label wraps it, each line
// without the blanks that end it. When the text needs more lines, the last one shown ends in an
// ellipsis (`elided`). A width of 0 or less shows nothing.
struct WrappedText
{
    QStringList lines;
    bool elided = false;
};
WrappedText wrapText(const QString &text, const QFont &font, int width, int maxLines);

// A word-wrapped plain-text label two lines of its font high whatever its text, so that a text that
// grows or shrinks moves nothing laid out below it. A longer text is cut at the end of the second line
// with an ellipsis, and its tooltip (unless one is set) is then the whole text. text() stays the text
// as set; only what is painted is cut.
class TwoLineLabel : public QLabel
{
public:
    explicit TwoLineLabel(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The height is two lines whatever the width: no height for a width.
    bool hasHeightForWidth() const override;

    // What the label paints at its current size.
    WrappedText shownText() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textArea() const;
    int twoLinesHeight() const;
};
