#include "app/app_identity.h"
#include "shell/brand_logo.h"
#include "shell/main_window.h"
#include "tests/support/screens.h"
#include "tests/support/test_main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {
// Three screens side by side: an ordinary one and two dense ones, one of them at a fractional density.
const char *const kScreens = R"({"screens":[
    {"name":"plain","x":0,"y":0,"width":1600,"height":1000,"logicalDpi":96,"dpr":1},
    {"name":"mid","x":1600,"y":0,"width":1920,"height":1200,"logicalDpi":96,"dpr":1.5},
    {"name":"dense","x":3520,"y":0,"width":2560,"height":1600,"logicalDpi":96,"dpr":2}]})";

// Puts a top-level widget on a screen, a little in from its corner, and shows it there.
bool showOn(QWidget *widget, QScreen *screen)
{
    widget->move(screen->geometry().topLeft() + QPoint(40, 40));
    widget->show();
    return QTest::qWaitForWindowExposed(widget) && widget->screen() == screen;
}

// The part of two grabs of the same size where they differ, one pixel wider; empty where they agree.
QRect differingArea(const QImage &a, const QImage &b)
{
    QRect area;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                area |= QRect(x, y, 1, 1);
        }
    }
    return area.isEmpty() ? area : area.adjusted(-1, -1, 1, 1).intersected(a.rect());
}

// How sharply a part of a grab changes from pixel to pixel: the squared steps between neighbours, summed.
// A drawing scaled up from fewer pixels spreads each edge over several and scores lower.
double edgeEnergy(const QImage &shot, const QRect &area)
{
    double energy = 0;
    const auto step = [](QRgb p, QRgb q) {
        const int r = qRed(p) - qRed(q), g = qGreen(p) - qGreen(q), b = qBlue(p) - qBlue(q);
        return double(r * r + g * g + b * b);
    };
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (x < area.right())
                energy += step(shot.pixel(x, y), shot.pixel(x + 1, y));
            if (y < area.bottom())
                energy += step(shot.pixel(x, y), shot.pixel(x, y + 1));
        }
    }
    return energy;
}

// The bounding box, in logical pixels, of the pixels of a grab drawn close to `colour`.
QRectF inkBounds(const QImage &shot, const QColor &colour)
{
    QRect bounds;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            if (std::max({std::abs(pixel.red() - colour.red()), std::abs(pixel.green() - colour.green()),
                          std::abs(pixel.blue() - colour.blue())}) <= 24)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    const qreal ratio = shot.devicePixelRatio();
    return QRectF(bounds.x() / ratio, bounds.y() / ratio, bounds.width() / ratio, bounds.height() / ratio);
}
} // namespace

class TestScreenDensity : public QObject
{
    Q_OBJECT

    QTemporaryDir bitmaps;

    // A theme's image drawn once at 1x into a bitmap file, as the images used to be: what the window
    // would show if it scaled a 1x source up to the screen.
    QString bitmapOf(const QString &image)
    {
        const QString path = bitmaps.filePath(image + QStringLiteral(".png"));
        if (!QFile::exists(path)) {
            const QImage drawn(QStringLiteral(":/themes/images/") + image + QStringLiteral(".svg"));
            if (drawn.isNull() || !drawn.save(path))
                return QString();
        }
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QImageReader::supportedImageFormats().contains("svg"),
                 "Qt's SVG image plugin is missing (Debian's libqt6svg6): the themes' marks cannot be drawn");
        for (const char *name : {"plain", "mid", "dense"})
            QVERIFY2(screenNamed(QLatin1String(name)), name);
    }

    // Each mark and arrow of the sheets, beside a twin drawn from a 1x bitmap of the same image: on the
    // ordinary screen the two look the same, on a dense one the sheet's holds detail the bitmap cannot,
    // and on every screen the mark keeps its size.
    void marksAndArrowsAreDrawnAtTheScreensDensity_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("screen");
        for (const char *theme : {"coffee_dark", "mvx_light"}) {
            for (const char *control : {"check box", "menu item", "list box", "number box"}) {
                for (const char *screen : {"plain", "mid", "dense"})
                    QTest::addRow("%s, %s, %s", theme, control, screen) << theme << control << screen;
            }
        }
    }

    void marksAndArrowsAreDrawnAtTheScreensDensity()
    {
        QFETCH(QString, theme);
        QFETCH(QString, control);
        QFETCH(QString, screen);
        const bool light = theme == QLatin1String("mvx_light");
        const QString look = light ? QStringLiteral("light") : QStringLiteral("dark");
        const QColor accent(light ? QStringLiteral("#006cb4") : QStringLiteral("#ff9900"));
        QScreen *target = screenNamed(screen);
        TempHome home;
        MainWindow window;
        window.setTheme(theme);

        QList<QWidget *> pair;
        QDialog dialog(&window);
        auto *layout = new QVBoxLayout(&dialog);
        std::unique_ptr<QMenu> menus[2];
        for (const bool flat : {false, true}) {
            QWidget *made = nullptr;
            QString sheet;
            if (control == QLatin1String("check box")) {
                auto *box = new QCheckBox(QStringLiteral("Repeat"), &dialog);
                box->setChecked(true);
                made = box;
                sheet = QStringLiteral("QCheckBox::indicator:checked { image: url(%1); }")
                            .arg(bitmapOf(QStringLiteral("check_") + look));
            } else if (control == QLatin1String("menu item")) {
                menus[flat] = std::make_unique<QMenu>(&window);
                QAction *item = menus[flat]->addAction(QStringLiteral("Dark"));
                item->setCheckable(true);
                item->setChecked(true);
                made = menus[flat].get();
                sheet = QStringLiteral("QMenu::indicator:checked { image: url(%1); }")
                            .arg(bitmapOf(QStringLiteral("check_") + look));
            } else if (control == QLatin1String("list box")) {
                auto *combo = new QComboBox(&dialog);
                combo->addItems({QStringLiteral("Above"), QStringLiteral("Below")});
                made = combo;
                sheet = QStringLiteral("QComboBox::down-arrow { image: url(%1); }")
                            .arg(bitmapOf(QStringLiteral("arrow_down_") + look));
            } else {
                auto *spin = new QDoubleSpinBox(&dialog);
                spin->setRange(0.0, 10.0);
                spin->setValue(5.0);
                made = spin;
                sheet = QStringLiteral("QAbstractSpinBox::up-arrow { image: url(%1); }"
                                       "QAbstractSpinBox::down-arrow { image: url(%2); }")
                            .arg(bitmapOf(QStringLiteral("arrow_up_") + look),
                                 bitmapOf(QStringLiteral("arrow_down_") + look));
            }
            QVERIFY2(!sheet.contains(QLatin1String("url()")), "a 1x bitmap could not be made");
            // Neither twin takes the focus: a text cursor in one of them is no part of the comparison.
            made->setFocusPolicy(Qt::NoFocus);
            if (flat)
                made->setStyleSheet(sheet);
            if (made->parentWidget() == &dialog)
                layout->addWidget(made);
            pair << made;
        }

        QList<QImage> shots;
        if (control == QLatin1String("menu item")) {
            for (QWidget *menu : std::as_const(pair)) {
                static_cast<QMenu *>(menu)->popup(target->geometry().topLeft() + QPoint(40, 40));
                QVERIFY(QTest::qWaitForWindowExposed(menu));
                QCOMPARE(menu->screen(), target);
                shots << menu->grab().toImage();
                menu->hide();
            }
        } else {
            QVERIFY(showOn(&dialog, target));
            for (QWidget *made : std::as_const(pair))
                shots << made->grab().toImage();
        }

        const QImage &drawn = shots.at(0);
        const QImage &bitmap = shots.at(1);
        QCOMPARE(drawn.devicePixelRatio(), target->devicePixelRatio());
        QCOMPARE(drawn.size(), bitmap.size());
        const QRect apart = differingArea(drawn, bitmap);
        if (target->devicePixelRatio() == 1.0) {
            QVERIFY2(apart.isEmpty(), qPrintable(QStringLiteral("%1 x %2 pixels differ at %3,%4")
                                                     .arg(apart.width())
                                                     .arg(apart.height())
                                                     .arg(apart.x())
                                                     .arg(apart.y())));
        } else {
            QVERIFY2(!apart.isEmpty(), "drawn no sharper than the 1x bitmap");
            const double sharper = edgeEnergy(drawn, apart) / edgeEnergy(bitmap, apart);
            QVERIFY2(sharper >= 1.1, qPrintable(QString::number(sharper)));
        }

        // Whatever the density, the mark covers the same part of the control as the 1x bitmap's.
        const QRectF ink = inkBounds(drawn, accent);
        const QRectF bitmapInk = inkBounds(bitmap, accent);
        QVERIFY(!bitmapInk.isEmpty());
        const qreal slack = 1.0;
        QVERIFY2(std::abs(ink.left() - bitmapInk.left()) <= slack &&
                     std::abs(ink.top() - bitmapInk.top()) <= slack &&
                     std::abs(ink.right() - bitmapInk.right()) <= slack &&
                     std::abs(ink.bottom() - bitmapInk.bottom()) <= slack,
                 qPrintable(QStringLiteral("drawn %1,%2 %3x%4, bitmap %5,%6 %7x%8")
                                .arg(ink.x())
                                .arg(ink.y())
                                .arg(ink.width())
                                .arg(ink.height())
                                .arg(bitmapInk.x())
                                .arg(bitmapInk.y())
                                .arg(bitmapInk.width())
                                .arg(bitmapInk.height())));
    }

    // The logo is scaled for the screen the window stands on, from a source at least that dense, and
    // keeps its 34 logical pixels.
    void theLogoIsScaledForTheScreensDensity_data()
    {
        QTest::addColumn<QString>("screen");
        for (const char *screen : {"plain", "mid", "dense"})
            QTest::newRow(screen) << screen;
    }

    void theLogoIsScaledForTheScreensDensity()
    {
        QFETCH(QString, screen);
        QScreen *target = screenNamed(screen);
        const qreal ratio = target->devicePixelRatio();
        TempHome home;
        MainWindow window;
        auto *logo = window.findChild<QLabel *>(QStringLiteral("brandLogo"));
        QVERIFY(logo);
        QVERIFY(showOn(&window, target));

        QTRY_COMPARE(logo->pixmap().devicePixelRatio(), ratio);
        const int side = qRound(kBrandLogoSide * ratio);
        QCOMPARE(logo->pixmap().size(), QSize(side, side));
        QCOMPARE(logo->sizeHint(), QSize(kBrandLogoSide, kBrandLogoSide));
        const QSize source = QImageReader(QString::fromLatin1(kWindowIconResource)).size();
        QVERIFY2(source.width() >= side && source.height() >= side,
                 qPrintable(QStringLiteral("%1 x %2").arg(source.width()).arg(source.height())));
        // What the window shows is that pixmap, at the screen's density.
        const QImage shot = logo->grab().toImage();
        QCOMPARE(shot.devicePixelRatio(), ratio);
    }

    void theLogoFollowsTheWindowToAnotherScreen()
    {
        TempHome home;
        MainWindow window;
        auto *logo = window.findChild<QLabel *>(QStringLiteral("brandLogo"));
        QVERIFY(logo);
        QVERIFY(showOn(&window, screenNamed(QStringLiteral("plain"))));
        QTRY_COMPARE(logo->pixmap().devicePixelRatio(), 1.0);
        QCOMPARE(logo->pixmap().width(), kBrandLogoSide);

        for (const char *name : {"dense", "mid", "plain"}) {
            QScreen *next = screenNamed(QLatin1String(name));
            window.windowHandle()->setScreen(next);
            window.move(next->geometry().topLeft() + QPoint(40, 40));
            QTRY_COMPARE(window.screen(), next);
            QTRY_COMPARE(logo->pixmap().devicePixelRatio(), next->devicePixelRatio());
            QCOMPARE(logo->pixmap().width(), qRound(kBrandLogoSide * next->devicePixelRatio()));
            QCOMPARE(logo->sizeHint(), QSize(kBrandLogoSide, kBrandLogoSide));
        }
    }

    // The icons the window draws in code (the key fields' eye, the Google sign-in mark) come at the
    // density they are asked for, keep their logical size, and hold detail a 1x pixmap scaled up lacks.
    void codeDrawnIconsFollowTheDensity_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("shownAt");
        QTest::addColumn<qreal>("ratio");
        for (const qreal ratio : {1.0, 1.5, 2.0, 3.0}) {
            QTest::addRow("eye shown, %gx", ratio) << "eye shown" << 18 << 18 << ratio;
            QTest::addRow("eye hidden, %gx", ratio) << "eye hidden" << 18 << 18 << ratio;
            // The sign-in button shows its 24 px mark at 18 px.
            QTest::addRow("google, %gx", ratio) << "google" << 24 << 18 << ratio;
        }
    }

    void codeDrawnIconsFollowTheDensity()
    {
        QFETCH(QString, icon);
        QFETCH(int, side);
        QFETCH(int, shownAt);
        QFETCH(qreal, ratio);
        TempHome home;
        MainWindow window;
        const QIcon drawn = icon == QLatin1String("google")
                                ? window.googleSignInIcon()
                                : window.makeEyeIcon(icon == QLatin1String("eye shown"));
        QCOMPARE(drawn.actualSize(QSize(64, 64)), QSize(side, side));
        QCOMPARE(drawn.actualSize(QSize(shownAt, shownAt)), QSize(shownAt, shownAt));

        const QPixmap dense = drawn.pixmap(QSize(shownAt, shownAt), ratio);
        const int device = qRound(shownAt * ratio);
        QCOMPARE(dense.size(), QSize(device, device));
        QCOMPARE(dense.devicePixelRatio(), ratio);
        QCOMPARE(dense.deviceIndependentSize().toSize(), QSize(shownAt, shownAt));
        if (ratio == 1.0)
            return;
        const QImage sharp = dense.toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage soft = drawn.pixmap(QSize(shownAt, shownAt), 1.0)
                                .toImage()
                                .scaled(device, device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_ARGB32);
        const double sharper = edgeEnergy(sharp, sharp.rect()) / edgeEnergy(soft, soft.rect());
        QVERIFY2(sharper >= 1.1, qPrintable(QString::number(sharper)));
    }

    void logoPixmaps_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("side");
        QTest::addColumn<qreal>("marked");
        QTest::newRow("1x") << 1.0 << 34 << 1.0;
        QTest::newRow("1.25x") << 1.25 << 43 << 1.25;
        QTest::newRow("1.5x") << 1.5 << 51 << 1.5;
        QTest::newRow("2x") << 2.0 << 68 << 2.0;
        QTest::newRow("3x") << 3.0 << 102 << 3.0;
        // A density never reported falls back to the ordinary one rather than to an empty logo.
        QTest::newRow("none") << 0.0 << 34 << 1.0;
    }

    void logoPixmaps()
    {
        QFETCH(qreal, ratio);
        QFETCH(int, side);
        QFETCH(qreal, marked);
        const QPixmap logo = brandLogoPixmap(ratio);
        QCOMPARE(logo.size(), QSize(side, side));
        QCOMPARE(logo.devicePixelRatio(), marked);
        QCOMPARE(logo.deviceIndependentSize().toSize(), QSize(kBrandLogoSide, kBrandLogoSide));
    }
};

MVX_TEST_MAIN_ON_SCREENS(TestScreenDensity, kScreens)
#include "test_screen_density.moc"
