#include "alerts/alert_box_place.h"
#include "alerts/alert_boxes.h"
#include "tests/support/test_main.h"

#include <limits>
#include <optional>

Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {
const qint64 kT = 1700000000000;
const std::optional<qint64> kNoGathering;
} // namespace

class TestAlertBoxes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachHitFindsItsBoxAndItsSound_data()
    {
        QTest::addColumn<bool>("ruleBoxOpen");
        QTest::addColumn<int>("openBoxes");
        QTest::addColumn<std::optional<qint64>>("gatheredLast");
        QTest::addColumn<int>("box");
        QTest::addColumn<bool>("sounds");
        const int rule = int(AlertHitBox::RuleBox), own = int(AlertHitBox::OwnBox),
                  gathered = int(AlertHitBox::Gathered);
        const std::optional<qint64> justNow = kT - 1;
        const std::optional<qint64> quietMinute = kT - kAlertBurstQuietMs;

        QTest::newRow("the first hit") << false << 0 << kNoGathering << own << true;
        QTest::newRow("one short of the limit") << false << kAlertBoxLimit - 1 << kNoGathering << own << true;
        QTest::newRow("at the limit: the burst starts")
            << false << kAlertBoxLimit << kNoGathering << gathered << true;
        QTest::newRow("past the limit") << false << kAlertBoxLimit + 2 << kNoGathering << gathered << true;
        QTest::newRow("in a burst") << false << kAlertBoxLimit << justNow << gathered << false;
        QTest::newRow("in a burst, at the same instant")
            << false << kAlertBoxLimit << std::optional<qint64>(kT) << gathered << false;
        // Closing a box in a flood must not let the flood open boxes again one by one.
        QTest::newRow("in a burst, boxes closed meanwhile") << false << 0 << justNow << gathered << false;
        QTest::newRow("a minute's quiet, boxes at the limit")
            << false << kAlertBoxLimit << quietMinute << gathered << true;
        QTest::newRow("a minute's quiet, room for a box") << false << 1 << quietMinute << own << true;
        QTest::newRow("a minute's quiet less 1 ms")
            << false << kAlertBoxLimit << std::optional<qint64>(kT - kAlertBurstQuietMs + 1) << gathered
            << false;
        QTest::newRow("the gathering box's hit in the future")
            << false << kAlertBoxLimit << std::optional<qint64>(kT + 5000) << gathered << true;
        QTest::newRow("the rule's box, no burst") << true << kAlertBoxLimit << kNoGathering << rule << true;
        QTest::newRow("the rule's box, in a burst") << true << kAlertBoxLimit << justNow << rule << false;
        QTest::newRow("far-past gathering")
            << false << kAlertBoxLimit << std::optional<qint64>(std::numeric_limits<qint64>::min())
            << gathered << true;
    }

    void eachHitFindsItsBoxAndItsSound()
    {
        QFETCH(bool, ruleBoxOpen);
        QFETCH(int, openBoxes);
        QFETCH(std::optional<qint64>, gatheredLast);
        QFETCH(int, box);
        QFETCH(bool, sounds);
        const AlertHitShow show = alertHitShow(ruleBoxOpen, openBoxes, gatheredLast, kT);
        QCOMPARE(int(show.box), box);
        QCOMPARE(show.sounds, sounds);
    }

    void aQuoteFloodingTheBoxesSoundsOnce_data()
    {
        QTest::addColumn<int>("hits");
        QTest::addColumn<int>("openBoxes");
        QTest::addColumn<bool>("once");
        QTest::newRow("one hit") << 1 << 0 << false;
        QTest::newRow("as many hits as boxes") << kAlertBoxLimit << 0 << false;
        QTest::newRow("one hit more than the boxes") << kAlertBoxLimit + 1 << 0 << true;
        QTest::newRow("dozens of hits") << 40 << 0 << true;
        QTest::newRow("hits that fill the boxes left") << 2 << kAlertBoxLimit - 2 << false;
        QTest::newRow("hits past the boxes left") << 2 << kAlertBoxLimit - 1 << true;
        QTest::newRow("one hit, the boxes full") << 1 << kAlertBoxLimit << true;
    }

    void aQuoteFloodingTheBoxesSoundsOnce()
    {
        QFETCH(int, hits);
        QFETCH(int, openBoxes);
        QFETCH(bool, once);
        QCOMPARE(alertHitsSoundOnce(hits, openBoxes), once);
    }

    // Every open box keeps its title in sight: each new one a step on from the last place taken, back to
    // the screen's first edge past its last, and never beside one the user would see it under.
    void eachBoxOpensWhereNoneStands_data()
    {
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QRect>("over");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QList<QPoint>>("open");
        QTest::addColumn<QPoint>("corner");
        const QSize box(200, 100);
        const QRect screen(0, 0, 1000, 800);
        const QRect window(100, 100, 800, 600); // its centre at (499, 399)
        const QPoint first(399, 349);
        const int s = kAlertBoxStep;

        QTest::newRow("the first, centred over the window")
            << box << window << screen << QList<QPoint>{} << first;
        QTest::newRow("the second, a step on")
            << box << window << screen << QList<QPoint>{first} << first + QPoint(s, s);
        QTest::newRow("the third, a step on from the second")
            << box << window << screen << QList<QPoint>{first, first + QPoint(s, s)}
            << first + QPoint(2 * s, 2 * s);
        QTest::newRow("the place of a box closed meanwhile")
            << box << window << screen << QList<QPoint>{first + QPoint(s, s)} << first;
        QTest::newRow("a box the user moved away")
            << box << window << screen << QList<QPoint>{QPoint(10, 10)} << first;
        QTest::newRow("a box moved a few pixels still stands there")
            << box << window << screen << QList<QPoint>{first + QPoint(5, -4)} << first + QPoint(s, s);
        QTest::newRow("a box most of a step aside on one axis")
            << box << window << screen << QList<QPoint>{first + QPoint(s - 1, 0)} << first + QPoint(s, s);
        QTest::newRow("a box a whole step aside leaves the place free")
            << box << window << screen << QList<QPoint>{first + QPoint(s, 0)} << first;
        QTest::newRow("past the right edge: back to the left one")
            << box << QRect(700, 100, 800, 600) << screen << QList<QPoint>{QPoint(800, 349)}
            << QPoint(0, 349 + s);
        QTest::newRow("past the bottom edge: back to the top one")
            << box << QRect(100, 500, 800, 600) << screen << QList<QPoint>{QPoint(399, 700)}
            << QPoint(399 + s, 0);
        QTest::newRow("from the far corner to the area's first")
            << box << QRect(700, 500, 800, 600) << screen << QList<QPoint>{QPoint(800, 700)} << QPoint(0, 0);
        QTest::newRow("back at the first edge where a box stands")
            << box << QRect(700, 500, 800, 600) << screen << QList<QPoint>{QPoint(800, 700), QPoint(0, 0)}
            << QPoint(s, s);
        // A second screen right of the first, a panel along its top.
        QTest::newRow("an area that starts elsewhere")
            << box << QRect(2620, 130, 800, 600) << QRect(1920, 30, 1000, 770)
            << QList<QPoint>{QPoint(2720, 379)} << QPoint(1920, 379 + s);
        QTest::newRow("a window partly off the screen")
            << box << QRect(-900, -700, 800, 600) << screen << QList<QPoint>{} << QPoint(0, 0);
        QTest::newRow("a box larger than the screen")
            << QSize(1200, 900) << window << screen << QList<QPoint>{} << QPoint(0, 0);
        QTest::newRow("a box larger than the screen, one open")
            << QSize(1200, 900) << window << screen << QList<QPoint>{QPoint(0, 0)} << QPoint(0, 0);
        // A screen with room for two places only: they are taken, and the next box takes the first.
        QTest::newRow("no place left")
            << box << QRect(0, 0, 250, 150) << QRect(0, 0, 250, 150)
            << QList<QPoint>{QPoint(24, 24), QPoint(0, 0), QPoint(32, 32)} << QPoint(24, 24);
    }

    void eachBoxOpensWhereNoneStands()
    {
        QFETCH(QSize, box);
        QFETCH(QRect, over);
        QFETCH(QRect, area);
        QFETCH(QList<QPoint>, open);
        QFETCH(QPoint, corner);
        QCOMPARE(alertBoxCorner(box, over, area, open), corner);
    }
};

MVX_TEST_MAIN(TestAlertBoxes)
#include "test_alert_boxes.moc"
