#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

// One price level of a Level 2 feed, as the feed numbers it.
struct BookLevel
{
    double price = 0.0;
    double size = 0.0;
    int position = 0;
};

// One Level 2 depth message: bids best (highest) first, asks best (lowest) first.
struct BookSnapshot
{
    QList<BookLevel> bids;
    QList<BookLevel> asks;
    double bestBid = 0.0; // price of the first bid, 0 when there is none
    double bestAsk = 0.0; // price of the first ask, 0 when there is none
    double spread = 0.0;  // bestAsk - bestBid when both are above 0, else 0
    bool level2 = false;
};

// A row of a side table: a bucket's price and the size gathered in it.
struct AggregatedLevel
{
    double price = 0.0;
    double size = 0.0;
};
using AggregatedLevels = QList<AggregatedLevel>;

// Levels needed on each side before a feed's depth is worth showing at all.
constexpr int kFullDepthLevels = 5;
// Entries of a raw depth array that aggregation and the volume sums look at.
constexpr int kAggregatedDepthEntries = 10;
// Decimals the step box holds, and so the finest step above raw: the finest tick the crypto venues
// quote, so a coin priced below a cent still has steps a preset can choose.
constexpr int kBookStepDecimals = 8;
constexpr double kLeastBookStep = 0.00000001;

// The fraction of the reference price a preset key stands for: 0 for "raw", 0.0001 "tight",
// 0.0025 "wide", 0.0005 for "normal" and any unknown key.
double bookPresetFraction(const QString &preset);

// The step a preset gives at a price: 1, 2 or 5 times a power of ten, never below price x fraction,
// and never below kLeastBookStep, so no preset but "raw" ever gives step 0 (the step box would hold a
// finer step as 0 and the book would stay raw). Without a price (0, negative or not finite) every
// preset but "raw" gives kLeastBookStep. A wider preset never gives a finer step than a tighter one;
// below a price of 0.0001, where tight's fraction falls under the least step, two can give the same.
// The 1-2-5 choice allows a relative 1e-9, so a product that lands a hair above a notch through
// rounding (0.01 x 0.0001 is 1.0000000000000002e-6) stays on that notch instead of moving up one.
double bookStepForPreset(const QString &preset, double lastPrice);

// A price moved to the edge of its bucket: down for a bid, up for an ask. The bucket is worked out on
// the decimals of the step and of the price, as whole units of the finer of them, so it is exactly a
// multiple of the step as its text reads (no tail of 9s, nor of 0s ending in a 1, from the binary
// fractions), a price already on the grid stays where it is, a bid's bucket is never above its price
// and an ask's never below. Prices or steps beyond what a double holds exactly in such units (more
// than 15 significant digits between them) are worked out in binary and still kept on their side.
// Step 0 or below, and prices that are not finite or not above 0, come back unchanged.
double roundToStep(double price, double step, bool isBid);

// The decimals a value carries when read to the 15 significant digits a double holds, the zeros that
// end them dropped: 0.14523 carries 5, 104532.15000000001 (the tail of a sum) 2, 102841 none; at most
// 22. -1 for a value that is not finite, not above 0, or too small to reach the 22nd decimal.
int carriedDecimals(double value);

// The step that gathers levels whose prices carry `priceDecimals`: a whole number of units of the last
// of those decimals (the venue's tick as the frame shows it), the nearest to the step and at least one.
// A step off that grid would put buckets where the venue never quotes (0.00001003 on a coin quoted to
// 0.00001); one finer than a unit gathers by the unit itself, which shows every level as sent. A half
// unit goes up (0.000025 at 0.00001 gathers by 0.00003). Raw (0 or below) stays 0; a step whose
// decimals are not known (-1) is taken as it is.
double gatheringStep(double step, int priceDecimals);

// The lowest price among the levels a book shows: the first ten entries of each side of a raw depth
// frame (those aggregation reads), or every level of a Level 2 snapshot. Only finite prices above 0
// count; 0 when there is none.
double lowestDepthPrice(const QJsonArray &bids, const QJsonArray &asks);
double lowestLevelPrice(const QList<BookLevel> &bids, const QList<BookLevel> &asks);

// The step a book gathers by, held back from one coarser than its own prices. A bucket's edge lies
// below a bid by less than a step and above an ask by less than a step, so a step above the lowest price
// shown moves that level to zero (a bid side empties, as DOGE at 0.145 does at step 5) and lifts the asks
// as far past the price (one level at 5.0000 holding the whole side). A step at most the lowest price
// shown keeps every bid above zero and at or below its own price, every ask at or above its own and less
// than that price above it: each side's levels stay above zero and on their side of the mid.
// So a step whose bucket of `lowestPrice` (as a bid, roundToStep) is above 0 stands as it is; a coarser
// one is held to the largest 1, 2 or 5 times a power of ten that keeps it so (0.1 at 0.14497, 2000 at
// 3119.2, 0.00001 at 0.00001225), a step the presets could give, on any tick grid finer than it, and
// never below kLeastBookStep. Raw (0 or below), a step that is not finite, and a book with no price to
// hold to (`lowestPrice` 0, negative or not finite: an empty book) leave the step as it is.
double heldBookStep(double step, double lowestPrice);

// The most decimals any price of a list of levels carries (carriedDecimals), at most
// kBookStepDecimals: what a Level 2 frame, which sends its prices as numbers, quotes to.
int carriedLevelDecimals(const QList<BookLevel> &bids, const QList<BookLevel> &asks);

// An item of a raw depth entry as a number: only a JSON string holding a finite decimal number reads;
// anything else reads as 0.
double depthItemNumber(const QJsonValue &value);

// The first ten entries of a raw depth array ([price, quantity] string pairs), bucketed and merged.
// Entries with fewer than two items, or whose bucketed price or quantity is not a finite number above
// 0, are skipped. Only adjacent buckets merge, which the feed's ordering makes sufficient.
AggregatedLevels aggregateDepthArray(const QJsonArray &levels, bool isBid, double step);
// Every level of a list, the same way.
AggregatedLevels aggregateBookLevels(const QList<BookLevel> &levels, bool isBid, double step);

// Entries over the whole array that are arrays of at least two items with a price above 0.
int countValidDepthEntries(const QJsonArray &levels);
// The depth rule: at least five valid entries on each side.
bool hasFullDepthArrays(const QJsonArray &bids, const QJsonArray &asks);
bool hasFullDepthSnapshot(const BookSnapshot &snapshot);

// Decimals of a level price as the feed sent it ("0.14523000" carries 5): the digits after the point,
// the zeros that end them dropped, at most kBookStepDecimals (the finest tick the crypto venues quote).
// A value that is no string of plain decimal digits (a number, an exponent, a sign, two points, empty)
// carries 0, which leaves the price to the price rule.
int sentPriceDecimals(const QJsonValue &value);

// The decimals the book's prices need to tell one level from the next. Aggregated (a step above 0), those
// of the step as the step box holds it (8 decimals, the zeros that end them dropped); raw (step 0), the
// most that any level price among the entries the book shows (the first ten a side) carries as sent.
// The price rule's four significant digits read a coin quoted to five, such as 0.14523 on a tick of
// 0.00001, as 0.1452 on two neighbouring levels.
int bookLevelDecimals(const QJsonArray &bids, const QJsonArray &asks, double step);

// The text of a level's size or running total: fixed with `decimals` up to ten million; above it
// compact (formatCompactNumber: 98.77M, 1.23B), where the decimals of a unit say nothing and a coin
// traded by the hundred million (SHIB) would push the Total column out of the narrow pane.
QString bookSizeText(double size, int decimals);

// The decimals a book price shows: `levelDecimals`, never fewer than the price rule gives (formatPrice).
int bookPriceDecimals(double price, int levelDecimals);

// Volume of the first ten entries of a raw array, and of a level list. Only finite quantities above 0
// count, so no odd entry can make the imbalance infinite or not a number.
double sumDepthQuantities(const QJsonArray &levels);
double sumBookLevelSizes(const QList<BookLevel> &levels);
// The price of the first entry; 0 for an empty array or an empty first entry.
double firstDepthPrice(const QJsonArray &levels);

// "  <word> <step>", empty for a step of 0 or below. The step has 2 decimals from 1 up, else 6, and
// more, up to the step box's 8, where it has digits there (0.00000002 must not read "0.000000").
QString bookStepSuffixText(double step, const QString &word);

// Whether a step is the one a preset gives, allowing for the step box's 8 decimals.
bool stepMatchesPreset(double step, double presetStep);

// The preset button to light beside a step that the presets `matching` give (stepMatchesPreset): the
// one the next symbol follows, and so the preset chosen (`chosen`) when it is among them. With no preset
// chosen the next symbol gets the step itself, which is a preset's own on every symbol only for raw
// (0). Empty: none lit, as a preset lit that the next symbol does not follow would say it does.
QString litBookPreset(const QStringList &matching, const QString &chosen);

// The unit one press of the step box's arrows moves by, for a symbol priced at `price` whose book shows
// its levels as sent with `levelDecimals` (the decimals the frame's prices carry; 0 when no frame has
// come): below 1 one unit of the last decimal the book shows for those levels (bookPriceDecimals), so a
// coin below a cent is gathered at its own tick (0.00000001 at 0.00001234) instead of at 0.01, hundreds
// of times its price, and a coin quoted to five decimals (0.14523) at its 0.00001; from 1 up, and
// without a price (0, negative or not finite), 0.01.
double bookStepIncrement(double price, int levelDecimals = 0);

// The step `steps` presses of the arrows (negative: down) move `step` to, by `unit`: whole multiples of
// the unit only, so the arrows never leave the grid the book's prices lie on. From a step off that grid
// (a finer one typed, or one carried from another symbol) the first press up goes to the next multiple
// above and the first press down to the next below; nothing goes below 0 (raw). Worked out in the step
// box's units of 0.00000001, so the result is the double its text reads.
double steppedBookStep(double step, int steps, double unit);

// The step a book gathers by for a step chosen (`step`), as its frames' prices carry `priceDecimals`
// (-1: no frame yet, taken as it is) and its lowest price shown is `lowestPrice` (0: none): gathered to
// the nearest whole number of ticks (gatheringStep), then held to the prices (heldBookStep).
double bookStepInUse(double step, int priceDecimals, double lowestPrice);

// The step `steps` presses of the step box's arrows (negative: down) move the step shown, `from`, to
// on a book whose frames gather as bookStepInUse does: the step the book will then use, and so the one
// the box must show, never a step the book would take back. Each press moves by `unit`, as
// steppedBookStep moves. A step the book would gather back to `from` or past it (0.51 gathered to 0.5
// on prices quoted to 0.1) is passed by, on to the nearest step the book uses on that side: the next
// tick up, the tick below, and raw below the least tick. A press that reaches no such step (up against a
// hold, down from raw) gives `from` itself: it changes nothing.
double arrowedBookStep(double from, int steps, double unit, int priceDecimals, double lowestPrice);
