#pragma once

#include "shell/main_window.h"
#include "tests/support/temp_home.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>

#include <cerrno>
#include <cstring>

// What the save-failure tests read and do: the files as the window left them, and a symbol added as a
// user types it.

// The system's words for a write past the file size limit.
inline QString tooLarge()
{
    return QString::fromLocal8Bit(std::strerror(EFBIG));
}

inline QJsonObject readJson(const QString &path)
{
    return QJsonDocument::fromJson(TempHome::readFile(path)).object();
}

// `count` armed alerts on AAPL as a stored file holds them.
inline QJsonArray alerts(int count)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i)
        array.append(QJsonObject{{"symbol", "AAPL"},
                                 {"target", 100.0 + i},
                                 {"above", true},
                                 {"triggered", false},
                                 {"repeating", false},
                                 {"last_trigger_ms", "0"}});
    return array;
}

inline void addThroughTheSymbolBox(MainWindow &window, const QString &typed)
{
    window.symbolInput->clear();
    QTest::keyClicks(window.symbolInput, typed);
    QTest::keyClick(window.symbolInput, Qt::Key_Return);
}

// The copies kept aside of unusable files in `directory`.
inline QStringList asideCopies(const QString &directory)
{
    return QDir(directory).entryList({QStringLiteral("*.unreadable-*")}, QDir::Files);
}

inline QStringList watchlistSymbols(const QString &path)
{
    QStringList symbols;
    for (const QJsonValue &entry : readJson(path).value(QStringLiteral("symbols")).toArray())
        symbols << entry.toObject().value(QStringLiteral("symbol")).toString();
    return symbols;
}
