#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The one way the program rewrites a file: the bytes go to a temporary file beside `path` that replaces
// the old one only once everything is written, so a crash or a full disk never leaves half a file. With
// `ownerOnly` the file is readable and writable by its owner only, set before a byte of it is written;
// otherwise a file that exists keeps its permissions. A symbolic link is followed, so the file it names
// is the one rewritten. The parent directory is created first. False when anything failed, the last
// flush and the sync to disk included; the previous file is then whole, nothing of the write stays
// beside it, and `error` (when given) gets the reason.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, bool ownerOnly,
                         QString *error = nullptr);

// The writer's own reasons for a refusal, beside the system's words it passes on. They name no file:
// whoever shows the reason names the file its own way, and words it in the window's language
// (localizedSaveReason). "%1" and "%2" stand for whole numbers.
namespace WriterReason {
inline constexpr char kNotWritable[] = "Existing file is not writable";
inline constexpr char kDirectory[] = "Filename refers to a directory";
inline constexpr char kShortWrite[] = "only %1 of %2 bytes were written";
inline constexpr char kNotReplaced[] = "the file could not be replaced (error %1)";
inline constexpr char kUnknown[] = "unknown error";
} // namespace WriterReason

// The name of a temporary the writer above makes for a file named `ownName`: `ownName`, the marker
// ".murvex-unfinished-" and `random` (the writer gives eight letters and digits). A name no person gives
// a file, so that a temporary a killed write left can be told from a user's own copy ("local.json.BACKUP",
// "config.txt.OLDKEY"), which is never touched.
QString unfinishedWriteName(const QString &ownName, const QString &random);

// Whether `fileName` is a temporary that the writer above left beside a file named `ownName` when the
// process was killed mid-write: unfinishedWriteName of `ownName` with eight ASCII letters or digits.
// Temporaries of the program's older versions (a dot and six random letters) cannot be told from a
// user's own files, so they are not among them.
bool isLeftoverTemporaryOf(const QString &fileName, const QString &ownName);

// Removes from `directory` (not its subdirectories) every file that is a leftover temporary of a file
// whose name `isOwnName` accepts; returns how many went.
int removeLeftoverTemporaries(const QString &directory,
                              const std::function<bool(const QString &)> &isOwnName);
