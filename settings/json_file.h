#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Where one top-level member's value lies in the text of a JSON object, found by a plain scan so that the
// value and the rest can be parsed apart: the rest with the value replaced by null, the value on its own.
// None when the text is not one object whose members the scan can tell apart, when a top-level key is
// written with an escape, when `key` is not there or there more than once, or when the value nests
// deeper than the parser would take it. Where both pieces parse, the whole text parses too, to the
// object that the value put back into the rest gives; where the value does not, neither does the whole.
struct JsonMemberSpan
{
    qsizetype begin = 0;
    qsizetype end = 0;
};
std::optional<JsonMemberSpan> jsonMemberCut(QByteArrayView text, QLatin1String key);

// What reading a JSON file gave.
struct JsonFileRead
{
    bool exists = false; // something is at the path, readable or not
    bool opened = false; // the file could be opened for reading
    bool parsed = false; // its content is one JSON object (its member left out aside: see leftOut)
    QByteArray content;  // the bytes read (empty when not opened)
    QJsonObject object;  // the object; empty when the content is not a JSON object
    // Where the value of the member left for later lies in `content`; `object` holds that member as null.
    std::optional<JsonMemberSpan> leftOut;
};

// Reads `path` as one JSON object. A file that is not valid JSON, or whose document is not an object,
// reads as an empty object with `parsed` false. In a large file, the top-level member `leftForLater`,
// when named, is not parsed (parseJsonObjectLeavingOut): `leftOut` tells where its value lies, for the
// caller to parse (parseJsonValue) when it needs it.
JsonFileRead readJsonObjectFile(const QString &path, QLatin1String leftForLater = QLatin1String());

// The object `text` parses to with the value of its member `key` replaced by null, that value's place
// in `span`. None when the text cannot be cut (jsonMemberCut) or the rest does not parse: the whole
// then gives its own verdict.
std::optional<QJsonObject> parseJsonObjectLeavingOut(const QByteArray &text, QLatin1String key,
                                                     JsonMemberSpan *span);

// One JSON value on its own (an array, an object, a text, a number, true, false or null); none when
// `text` is not one.
std::optional<QJsonValue> parseJsonValue(QByteArrayView text);

// Writes `object` indented to `path` through a save file, so a failed write leaves the previous file
// whole. With `ownerOnly` the new file is readable and writable by its owner only, set before a byte of
// it is written. The parent directory is created first. False when anything failed, with the reason in
// `error` when given.
bool writeJsonObjectFile(const QString &path, const QJsonObject &object, bool ownerOnly,
                         QString *error = nullptr);
// The bytes writeJsonObjectFile writes for `object`.
QByteArray jsonObjectFileBytes(const QJsonObject &object);

// Writes `content` to a new file beside `path` named "<name>.unreadable-<time>" (a counter is added when
// that name exists) and returns its path; empty when no whole copy could be written (a copy that does not
// read back as `content` is removed). The copy is owner-only when `ownerOnly`. When a copy under such a
// name already holds exactly `content`, no other is made: that one's path is returned.
QString preserveUnreadableFile(const QString &path, const QByteArray &content, const QDateTime &when,
                               bool ownerOnly);

// Moves what is at `path` (a file this user may not read, a directory) aside under the name
// preserveUnreadableFile would give a copy, and returns the new path; empty when it could not be moved.
// A rename needs no read permission, so a file nobody can copy can still be kept out of a writer's way.
QString moveUnreadableFileAside(const QString &path, const QDateTime &when);
