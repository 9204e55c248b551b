#pragma once

#include <QJsonObject>
#include <QKeyCombination>
#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QString>

// One command with a keyboard shortcut: its id, its label in both languages and its default key in the
// portable key-sequence form.
struct ShortcutDefinition
{
    QString id;
    QString labelEn;
    QString labelPt;
    QString defaultKey;
};

// The fourteen commands, always in the same order.
QList<ShortcutDefinition> defaultShortcutDefinitions();

// Whether `key` belongs to every dialog rather than to a command: Esc, Enter or Return (cancel and
// accept) or Tab and Shift+Tab (move the focus), held without Ctrl, Alt, Shift or Meta (the keypad's own
// flag aside). A window shortcut on one of them takes it from every box and dialog of the window: Enter
// in the symbol box no longer adds the symbol. With a modifier held they are keys like any other.
bool isDialogKey(QKeyCombination key);

// Whether any key of `sequence` is a dialog key.
bool holdsDialogKey(const QKeySequence &sequence);

// The key of `id`: its override when there is one, else its default; "" for an unknown id. An override
// that holds a dialog key (from an older file or a synced payload; the key editor records none) is
// ignored, so the command keeps its default key.
QString shortcutKeyText(const QMap<QString, QString> &overrides, const QString &id);

// The overrides as stored: one member per override, id to key text.
QJsonObject shortcutOverridesToJson(const QMap<QString, QString> &overrides);

// The overrides a stored object gives: for each known id in table order, its member read as a string
// (anything else reads as ""), trimmed, kept when not empty. Unknown ids are ignored; a key equal to the
// default is still kept.
QMap<QString, QString> shortcutOverridesFromJson(const QJsonObject &object);
