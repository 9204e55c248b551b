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
};

MVX_TEST_MAIN(TestAlertBoxes)
#include "test_alert_boxes.moc"
