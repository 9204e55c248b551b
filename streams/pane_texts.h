#pragma once

#include <QFont>
#include <QList>
#include <QStringList>

// The texts the right pane's tables can write, in every language the window writes in, so that the pane
// can be sized once for the widest of them rather than for what it has shown so far.

// The languages the window writes in.
QStringList paneLanguages();

// The book's sides' headers in `language`: as an order book, and as a quote snapshot.
QStringList bookHeaderLabels(const QString &language);
QStringList snapshotHeaderLabels(const QString &language);

// The widest values an order book's side writes in a column (price, size, total), in bookValueFont.
QStringList bookSampleRow();
// The font the book writes its values in.
QFont bookValueFont();

// The tape's headers in `language`.
QStringList tapeHeaderLabels(const QString &language);

// The widest trade rows the tape writes in `language`, one for each side: a sub-cent coin's price with its
// eight decimals and a size in the hundred millions with the tape's five decimals. A quote row's source
// may be cut (letCellsBeCut) and is not among them.
QList<QStringList> tapeSampleRows(const QString &language);
