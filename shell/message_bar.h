#pragma once

#include <QLabel>
#include <QRect>
#include <QStatusBar>
#include <QString>

// The window's status bar. Qt's own paints a passing message up to 2 px before the first lasting widget
// and clips it there, so a long message runs straight into the "Not saved" mark beside it ("…as
// alterações são man" + "Não salvo: …"). Here the message is painted whole where it fits, else cut
// with "…", and ends a gap before the lasting widgets. currentMessage() stays the whole text. The
// lasting widgets take at most half the bar, so that a long mark leaves the message room to be read.
class MessageBar : public QStatusBar
{
public:
    explicit MessageBar(QWidget *parent = nullptr);

    // Where the passing message is painted, and what of it: whole, or cut with "…" to fit.
    QRect messageArea() const;
    QString shownMessage() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    void holdToHalf(QWidget *widget) const;
};

// A one-line label for a lasting place in the status bar: where the bar leaves it less room than its
// text needs, the text is cut with "…" instead of widening the window past its screen. text() stays the
// whole text; the caller's tooltip says it all.
class BarLabel : public QLabel
{
public:
    explicit BarLabel(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    // What the label paints at its current width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
