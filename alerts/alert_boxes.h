#pragma once

#include <QtGlobal>

#include <optional>

// A hit shows its own message box, but a flood of hits (a download of alerts already crossed, dozens of
// rules on one symbol) would cover the window with boxes the user cannot get past. At most this many
// hit boxes stand open at once, across all symbols; hits past them are counted in one gathering box.
constexpr int kAlertBoxLimit = 3;

// Gathered hits that come less than this apart on the alert clock are one burst, which sounds once. A
// minute is the cool-down of a repeating rule: a flood of quotes at the start, or of the poll after a
// download, lands well inside it, and a hit after a quiet minute is news the user should hear.
constexpr qint64 kAlertBurstQuietMs = 60000;

// Where one hit is shown.
enum class AlertHitBox
{
    RuleBox,  // the open box of the same repeating rule, brought up again with the latest hit
    OwnBox,   // a new box of its own
    Gathered, // counted in the gathering box, opened for it when none stands open
};

struct AlertHitShow
{
    AlertHitBox box = AlertHitBox::OwnBox;
    bool sounds = true;
};

// Whether a burst is going on: the gathering box stands open (`gatheredLastMs`, the alert-clock time
// of its latest hit) and that hit is less than kAlertBurstQuietMs old. A latest hit in the future (the
// clock moved back) counts as old, as a cool-down does, so a wrong clock never silences alerts.
bool alertBurstGoesOn(std::optional<qint64> gatheredLastMs, qint64 nowMs);

// How a hit is shown, from what stands open: its repeating rule's own box (`ruleBoxOpen`), how many hit
// boxes in all (`openBoxes`) and the gathering box. During a burst a hit joins the gathering box without
// a sound, even where a box was closed meanwhile. Outside one, a hit opens a box of its own while fewer
// than kAlertBoxLimit stand open, else it joins the gathering box and so starts a burst; either way it
// sounds. A repeating rule's open box shows that rule's hit in any case, sounding unless a burst goes on.
AlertHitShow alertHitShow(bool ruleBoxOpen, int openBoxes, std::optional<qint64> gatheredLastMs,
                          qint64 nowMs);

// Whether one quote's `hits` that each want a box of their own (a repeating rule whose box stands open
// wants none) are a burst of their own: more than the boxes still free beside the `openBoxes` already
// standing. Such a quote sounds once, at its first hit that sounds, however many
// rules it meets; a quote meeting a few rules, each shown in a box of its own, sounds for each.
bool alertHitsSoundOnce(int hits, int openBoxes);
