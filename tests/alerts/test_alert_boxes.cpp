/*
 * Checks three decisions about alert boxes with table-driven Qt tests. alertHitShow picks where a
 * hit goes (its rule's open box, a box of its own, or the gathering box) and whether it sounds.
 * alertHitsSoundOnce says whether a batch of hits overflows the free boxes. alertBoxCorner picks a
 * new box's top-left corner. Each _data slot fills QTest columns row by row, and its twin fetches
 * one row, calls the function once and compares the result.
 */
#include "alerts/alert_box_place.h"
#include "alerts/alert_boxes.h"
#include "tests/support/test_main.h"

#include <limits>
#include <optional>

// std::optional<qint64> must be registered as a metatype before QTest::addColumn and QFETCH can
// carry it in a column.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {
// Fixed current time in milliseconds, passed as now to alertHitShow, so every time row is measured
// from one instant.
const qint64 kT = 1700000000000;
// An empty optional means no gathered hit is recorded, so no burst is under way.
const std::optional<qint64> kNoGathering;
} // namespace

class TestAlertBoxes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives whether the rule already has a box open, how many boxes are open and when the
    // last hit was gathered, then the expected box and sound.
    void eachHitFindsItsBoxAndItsSound_data()
    {
        QTest::addColumn<bool>("ruleBoxOpen");
        QTest::addColumn<int>("openBoxes");
        QTest::addColumn<std::optional<qint64>>("gatheredLast");
        QTest::addColumn<int>("box");
        QTest::addColumn<bool>("sounds");
        // Box kinds are kept as ints so the rows compare plain values with QCOMPARE.
        const int rule = int(AlertHitBox::RuleBox), own = int(AlertHitBox::OwnBox),
                  gathered = int(AlertHitBox::Gathered);
        const std::optional<qint64> justNow = kT - 1;
        // Exactly one quiet period before kT. The rows around it show that a gap equal to
        // kAlertBurstQuietMs ends the burst, while a gap 1 ms shorter does not.
        const std::optional<qint64> quietMinute = kT - kAlertBurstQuietMs;

        QTest::newRow("the first hit") << false << 0 << kNoGathering << own << true;
        QTest::newRow("one short of the limit") << false << kAlertBoxLimit - 1 << kNoGathering << own << true;
        // With no burst, reaching kAlertBoxLimit open boxes sends a hit to the gathering box, and
        // that first gathered hit still sounds.
        QTest::newRow("at the limit: the burst starts")
            << false << kAlertBoxLimit << kNoGathering << gathered << true;
        QTest::newRow("past the limit") << false << kAlertBoxLimit + 2 << kNoGathering << gathered << true;
        // A hit gathered 1 ms ago keeps the burst going: the new hit is gathered and silent.
        QTest::newRow("in a burst") << false << kAlertBoxLimit << justNow << gathered << false;
        QTest::newRow("in a burst, at the same instant")
            << false << kAlertBoxLimit << std::optional<qint64>(kT) << gathered << false;
        // Closing a box in a flood must not let the flood open boxes again one by one.
        QTest::newRow("in a burst, boxes closed meanwhile") << false << 0 << justNow << gathered << false;
        // After a full quiet period the hit sounds again, and its box depends only on room:
        // gathered here at the limit, its own box in the next row with one box open.
        QTest::newRow("a minute's quiet, boxes at the limit")
            << false << kAlertBoxLimit << quietMinute << gathered << true;
        QTest::newRow("a minute's quiet, room for a box") << false << 1 << quietMinute << own << true;
        QTest::newRow("a minute's quiet less 1 ms")
            << false << kAlertBoxLimit << std::optional<qint64>(kT - kAlertBurstQuietMs + 1) << gathered
            << false;
        // A last gathered hit 5 s after now is not read as a burst in progress, so this hit
        // sounds.
        QTest::newRow("the gathering box's hit in the future")
            << false << kAlertBoxLimit << std::optional<qint64>(kT + 5000) << gathered << true;
        // A rule whose box is open keeps using that box whatever the count of open boxes; a burst
        // only silences it.
        QTest::newRow("the rule's box, no burst") << true << kAlertBoxLimit << kNoGathering << rule << true;
        QTest::newRow("the rule's box, in a burst") << true << kAlertBoxLimit << justNow << rule << false;
        // kT minus this value lies outside qint64's range. The row expects it to count as a quiet
        // period long over, so the hit sounds.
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

    // once is true exactly when hits exceed the free boxes, kAlertBoxLimit minus openBoxes. For
    // example, 2 hits with limit−2 boxes open just fill the room (false), while 2 hits with
    // limit−1 open overflow it (true).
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
    // the first edge of the window's part on the screen past its last, and never where it would hide
    // another's title bar.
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
        // The first corner centres the 200×100 box on the window: (499, 399) minus (100, 50).
        const QPoint first(399, 349);
        // Each cascade step moves both x and y by s. The rows with literal corners, such as 768
        // stepping to 800, take it as 32.
        const int s = kAlertBoxStep;

        QTest::newRow("the first, centred over the window")
            << box << window << screen << QList<QPoint>{} << first;
        QTest::newRow("the second, a step on")
            << box << window << screen << QList<QPoint>{first} << first + QPoint(s, s);
        QTest::newRow("the third, a step on from the second")
            << box << window << screen << QList<QPoint>{first, first + QPoint(s, s)}
            << first + QPoint(2 * s, 2 * s);
        // Back at the first place, the box would stand in front of the second one's title bar.
        QTest::newRow("the place of a box closed meanwhile, above one still open")
            << box << window << screen << QList<QPoint>{first + QPoint(s, s)} << first + QPoint(2 * s, 2 * s);
        // Only the boxes still standing matter: with just the first place taken, the next step is
        // used, whatever closed before.
        QTest::newRow("the place of the last box, closed meanwhile")
            << box << window << screen << QList<QPoint>{first} << first + QPoint(s, s);
        // A box moved far from the cascade leaves the first place free again.
        QTest::newRow("a box the user moved away")
            << box << window << screen << QList<QPoint>{QPoint(10, 10)} << first;
        QTest::newRow("a box moved a few pixels still stands there")
            << box << window << screen << QList<QPoint>{first + QPoint(5, -4)} << first + QPoint(s, s);
        QTest::newRow("a box most of a step aside on one axis")
            << box << window << screen << QList<QPoint>{first + QPoint(s - 1, 0)} << first + QPoint(s, s);
        QTest::newRow("a box a step aside on one axis: its title bar beside the place")
            << box << window << screen << QList<QPoint>{first + QPoint(s, 0)} << first + QPoint(s, s);
        QTest::newRow("a box a step to the left and a little lower")
            << box << window << screen << QList<QPoint>{first + QPoint(-s, 8)} << first + QPoint(2 * s, 2 * s);
        QTest::newRow("a box a whole box's width aside leaves the place free")
            << box << window << screen << QList<QPoint>{first + QPoint(box.width(), 0)} << first;
        QTest::newRow("a box whose title bar stands just below the place")
            << box << window << screen << QList<QPoint>{first + QPoint(0, box.height())} << first;
        // Standing at (399, 448), this box's top edge falls inside the candidates from first up to
        // first+(3s,3s), whose tops reach 445 at most. The row expects first+(4s,4s) to be refused
        // as well, and first+(5s,5s) to be taken.
        QTest::newRow("a box whose title bar reaches a pixel into the place")
            << box << window << screen << QList<QPoint>{first + QPoint(0, box.height() - 1)}
            << first + QPoint(5 * s, 5 * s);
        // The window stands past the screen's right edge: its boxes stay over its part on the screen.
        const QRect pastRight(700, 100, 800, 600); // on the screen from 700 to 999
        // The window's part on the screen is x 700..999, y 100..699, centred at (849, 399), so the
        // first corner is (749, 349).
        const QPoint firstPastRight(749, 349);
        QTest::newRow("a window past the right edge: over its part on the screen")
            << box << pastRight << screen << QList<QPoint>{} << firstPastRight;
        QTest::newRow("a window past the right edge: a step on")
            << box << pastRight << screen << QList<QPoint>{firstPastRight} << firstPastRight + QPoint(s, s);
        // Two steps on, x would be 813 and the box would end at 1013, past 1000. So x returns to
        // the part's left edge 700, while y keeps stepping to 413.
        QTest::newRow("past the right edge: back to the window's first edge on the screen")
            << box << pastRight << screen << QList<QPoint>{firstPastRight, firstPastRight + QPoint(s, s)}
            << QPoint(700, 349 + 2 * s);
        // The step that ends a box exactly at the edge still fits: 768 + 32 + 200 = 1000.
        QTest::newRow("a step that ends at the right edge")
            << box << QRect(738, 100, 800, 600) << screen << QList<QPoint>{QPoint(768, 349)}
            << QPoint(800, 381);
        // Here the part runs from y 638 to 799; 668 + 32 + 100 = 800 fits exactly.
        QTest::newRow("a step that ends at the bottom edge")
            << box << QRect(100, 638, 800, 600) << screen << QList<QPoint>{QPoint(399, 668)}
            << QPoint(431, 700);
        QList<QPoint> toTheBottom;
        // Eight boxes stand at first + k·(s, s) for k from 0 to 7. A ninth step would put the
        // box's bottom at 605 + 100 = 705, past the window's bottom at 700, so y returns to the
        // window top 100 while x keeps 655.
        for (int k = 0; k < 8; ++k)
            toTheBottom << first + QPoint(k * s, k * s);
        QTest::newRow("past the bottom edge: back to the window's top edge")
            << box << window << screen << toTheBottom << QPoint(first.x() + 8 * s, window.y());
        // A second screen right of the first, a panel along its top.
        QTest::newRow("a screen that starts elsewhere")
            << box << QRect(2620, 130, 800, 600) << QRect(1920, 30, 1000, 770)
            << QList<QPoint>{QPoint(2669, 379), QPoint(2701, 411)} << QPoint(2620, 443);
        // The part is x 900..999, only 100 wide, so the box is pushed left to 800 to end at the
        // screen's right edge; y still centres on the part at 349.
        QTest::newRow("a window's part narrower than the box: the screen's room beside it")
            << box << QRect(900, 100, 800, 600) << screen << QList<QPoint>{} << QPoint(800, 349);
        // The part, x 950..999 and y 760..799, holds the box on neither axis, so both clamp to the
        // screen's bottom-right: (1000−200, 800−100).
        QTest::newRow("a window's corner alone on the screen: the box in the screen's corner")
            << box << QRect(950, 760, 800, 600) << screen << QList<QPoint>{} << QPoint(800, 700);
        // Clamping into the screen brings a window above and left of it to (0, 0).
        QTest::newRow("a window wholly off the screen: the nearest corner")
            << box << QRect(-900, -700, 800, 600) << screen << QList<QPoint>{} << QPoint(0, 0);
        QTest::newRow("a box larger than the screen")
            << QSize(1200, 900) << window << screen << QList<QPoint>{} << QPoint(0, 0);
        // With a box already at (0, 0) and no other corner inside the screen, the new box lands on
        // the same spot.
        QTest::newRow("a box larger than the screen, one open")
            << QSize(1200, 900) << window << screen << QList<QPoint>{QPoint(0, 0)} << QPoint(0, 0);
        // A screen with room for a few places only, each covering a title bar: the one that hides least.
        QTest::newRow("no place left")
            << box << QRect(0, 0, 250, 150) << QRect(0, 0, 250, 150)
            << QList<QPoint>{QPoint(24, 24), QPoint(0, 0), QPoint(32, 32)} << QPoint(0, 32);
        // The first corner centres at (24, 74) and is taken. A step on gives x 56, which ends at
        // 256, past 250, so x restarts at 0 and y steps to 106, a free place.
        QTest::newRow("a free place off the cascade, on its steps")
            << box << QRect(0, 0, 250, 250) << QRect(0, 0, 250, 250)
            << QList<QPoint>{QPoint(24, 74), QPoint(0, 0), QPoint(32, 32)} << QPoint(0, 106);
    }

    void eachBoxOpensWhereNoneStands()
    {
        QFETCH(QSize, box);
        QFETCH(QRect, over);
        QFETCH(QRect, area);
        QFETCH(QList<QPoint>, open);
        QFETCH(QPoint, corner);
        // The room is filled as window, screen area, standing boxes, dialogs. There are no dialogs
        // here, and each standing corner becomes a box the size of the new one.
        AlertBoxRoom room{over, area, {}, {}};
        for (const QPoint &standing : open)
            room.boxes << QRect(standing, box);
        QCOMPARE(alertBoxCorner(box, room), corner);
    }

    // A dialog the user may be typing in is never hidden: the boxes cascade beside it, in the widest
    // room the window's part leaves, else in the screen's room nearest the window; over it only where
    // the screen leaves no room beside it.
    void noBoxHidesADialog_data()
    {
        QTest::addColumn<QRect>("over");
        QTest::addColumn<QList<QRect>>("dialogs");
        QTest::addColumn<QList<QPoint>>("open");
        QTest::addColumn<QPoint>("corner");
        const QRect window(100, 100, 800, 600);
        const QRect centred(350, 250, 300, 300); // rooms in the window: right and left 250 wide, above
                                                 // and below 150 high
        QTest::newRow("a dialog over the window: below it, the widest room")
            << window << QList<QRect>{centred} << QList<QPoint>{} << QPoint(399, 550);
        // The rows expect a box beside a dialog to touch the dialog's edge and centre on the other
        // axis. Below the centred dialog, y is its bottom 550 and x the window-centred 399; the
        // second box steps on to (431, 582).
        QTest::newRow("a dialog over the window: the second box a step on")
            << window << QList<QRect>{centred} << QList<QPoint>{QPoint(399, 550)} << QPoint(431, 582);
        QTest::newRow("a dialog over the window: the third beside the others in that room")
            << window << QList<QRect>{centred} << QList<QPoint>{QPoint(399, 550), QPoint(431, 582)}
            << QPoint(655, 550);
        // Right of the 500-high dialog the room is x 650..899. The box starts at the dialog's
        // right edge, 650, and centres on y at 349.
        QTest::newRow("a taller dialog: the room to its right")
            << window << QList<QRect>{QRect(350, 150, 300, 500)} << QList<QPoint>{} << QPoint(650, 349);
        // The second dialog takes x 600..799, leaving only 100 px on the right, so the box goes
        // left with its right edge on 350: x 150.
        QTest::newRow("a dialog and the one it opened, kept clear together")
            << window << QList<QRect>{QRect(350, 150, 300, 500), QRect(600, 300, 200, 100)}
            << QList<QPoint>{} << QPoint(150, 349);
        // The rooms inside the window are 20 px, too small for the box. So it goes above the
        // window on the screen, its bottom against the dialog's top: 120 − 100 = 20.
        QTest::newRow("a dialog filling the window: the screen's room nearest it")
            << window << QList<QRect>{QRect(120, 120, 760, 560)} << QList<QPoint>{} << QPoint(399, 20);
        // The dialog leaves only 50 px at each side of the screen, so the box takes the ordinary
        // first place over it.
        QTest::newRow("a dialog filling the screen: over it, rather than off the screen")
            << window << QList<QRect>{QRect(50, 50, 900, 700)} << QList<QPoint>{} << QPoint(399, 349);
        // A dialog that does not meet the window changes nothing, so the box takes the first place
        // again.
        QTest::newRow("a dialog away from the window leaves it to the boxes")
            << window << QList<QRect>{QRect(0, 0, 90, 90)} << QList<QPoint>{} << QPoint(399, 349);
        // The dialog ends at y 450, so the box sits there, centred at x 749 on the window's
        // on-screen part, x 700..999.
        QTest::newRow("a window past the screen's edge, its dialog on the screen")
            << QRect(700, 0, 1000, 690) << QList<QRect>{QRect(780, 200, 400, 250)} << QList<QPoint>{}
            << QPoint(749, 450);
    }

    void noBoxHidesADialog()
    {
        QFETCH(QRect, over);
        QFETCH(QList<QRect>, dialogs);
        QFETCH(QList<QPoint>, open);
        QFETCH(QPoint, corner);
        const QSize box(200, 100);
        // Every row uses the same 1000×800 screen and 200×100 box; only the window, dialogs and
        // standing corners vary.
        AlertBoxRoom room{over, QRect(0, 0, 1000, 800), {}, dialogs};
        for (const QPoint &standing : open)
            room.boxes << QRect(standing, box);
        const QPoint placed = alertBoxCorner(box, room);
        QCOMPARE(placed, corner);
    }
};

MVX_TEST_MAIN(TestAlertBoxes)
#include "test_alert_boxes.moc"
