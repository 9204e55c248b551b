#pragma once

#include <QString>
#include <QStringList>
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

// Shorter forms of an Updated cell's text, for a cell too narrow for the whole of it, longest first:
// the date goes first, marked by "…" where it stood, so the time of day and the age stay together.
// None for a text that does not start with a date.
QStringList updatedCellShorterTexts(const QString &cellText);

// The widest time and age an Updated cell shows once its date has given way ("…23:59:59 (há 59 min)"):
// the least the column must hold for a stale row to keep both.
QString widestUpdatedTimeAndAge(bool portuguese);
