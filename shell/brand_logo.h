#pragma once

#include <QLabel>
#include <QPixmap>

// The brand logo is 34 x 34 logical pixels wherever it stands.
constexpr int kBrandLogoSide = 34;

// The logo for a screen of the given density: the compiled-in source, drawn far denser than the 34 px it
// fills, scaled down to that many device pixels and marked with the density, so it paints at 34 logical
// pixels as sharp as the text beside it. Scaled once at 1x, it looked soft on a dense screen.
QPixmap brandLogoPixmap(qreal devicePixelRatio);

// The label that shows the logo, scaled anew whenever its window lands on a screen of another density.
class BrandLogo : public QLabel
{
public:
    explicit BrandLogo(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;

private:
    void fitToScreen();
};
