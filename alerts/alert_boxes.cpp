#include "alerts/alert_boxes.h"

bool alertBurstGoesOn(std::optional<qint64> gatheredLastMs, qint64 nowMs)
{
    if (!gatheredLastMs || nowMs < *gatheredLastMs)
        return false;
    // The difference of two 64-bit times can pass the signed range; unsigned it is exact here.
    return quint64(nowMs) - quint64(*gatheredLastMs) < quint64(kAlertBurstQuietMs);
}

AlertHitShow alertHitShow(bool ruleBoxOpen, int openBoxes, std::optional<qint64> gatheredLastMs, qint64 nowMs)
{
    const bool burst = alertBurstGoesOn(gatheredLastMs, nowMs);
    if (ruleBoxOpen)
        return {AlertHitBox::RuleBox, !burst};
    if (burst || openBoxes >= kAlertBoxLimit)
        return {AlertHitBox::Gathered, !burst};
    return {AlertHitBox::OwnBox, true};
}

bool alertHitsSoundOnce(int hits, int openBoxes)
{
    return hits > kAlertBoxLimit - openBoxes;
}
