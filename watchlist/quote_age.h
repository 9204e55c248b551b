#pragma once

#include <QString>
#include <QtGlobal>

// What a row's Updated cell shows: the time its quote was written and, once that quote is older than
// twice the row's refresh interval (a long watchlist refreshes each row less often than the beat, to
// keep within what each host allows), how old it is, so a stale price does not pass for a fresh one.

// The age as read: "45 s", "3 min", "2 h", "3 d" (whole units, rounded down; the same in both
// languages).
QString quoteAgeText(qint64 ageMs);

// `updatedText` as it is while the quote is at most twice `intervalMs` old, else with its age:
// "2026-01-05 10:00:00 (3 min ago)", in Portuguese "2026-01-05 10:00:00 (há 3 min)".
QString updatedCellText(const QString &updatedText, qint64 ageMs, qint64 intervalMs, bool portuguese);
