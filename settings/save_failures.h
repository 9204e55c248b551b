#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A failed save: the file and why it could not be written.
struct SaveFailure
{
    QString path;
    QString reason;
    bool keptInMemory = false; // what the file should hold waits in memory for the next save
    // The file is not written at all: it could not be used as it stood at start and no whole copy of
    // it could be kept, so every save first tries to keep that copy. `reason` is then empty.
    bool heldBack = false;
};

// Which of the program's files failed their last save. A file that keeps failing (a full disk, a
// read-only folder) is saved again after every change; the user is told once when the failures start,
// not at every save, and again only after a save of it has succeeded in between.
class SaveFailureLatch
{
public:
    // Records a failed save of the file `key`; true when it starts a run of failures: the one to tell.
    bool recordFailure(const QString &key, const SaveFailure &failure = {});
    // Records a successful save of `key`, ending its run of failures.
    void recordSuccess(const QString &key);
    // Whether the last save of `key` failed.
    bool isFailing(const QString &key) const;
    // The newest failure among the files still failing; none when each has been saved since.
    std::optional<SaveFailure> latest() const;
    // Every file still failing, in the order their runs of failures started (a file that fails again
    // keeps its place, so the status bar's list does not shuffle at every save).
    QList<SaveFailure> failures() const;

private:
    QHash<QString, SaveFailure> m_failing;
    QStringList m_order;   // the failing keys, the newest failure last
    QStringList m_started; // the failing keys, in the order their runs started
};

// A failed save's reason in the window's language. The system words the common reasons (no space
// left, permission denied, file too large, read-only file system, quota exceeded and the like) in its
// own locale's language; these are given in Portuguese when `portuguese` and in English otherwise,
// wherever they stand in `reason`. The atomic writer's own reasons (a file that is not writable, a
// short write) are given in Portuguese too. Any other reason is returned as it was given.
QString localizedSaveReason(const QString &reason, bool portuguese);

// A file as the mark and the close question name it: its path within the configuration folder
// `configDir` ("local.json", "watchlists/default.json"), so that two files of one name are told apart;
// a file outside that folder by its whole path.
QString shownSavePath(const QString &path, const QString &configDir);

// What a failure says after the file's name: its reason in the window's language, or that the file is
// held back.
QString saveFailureReasonText(const SaveFailure &failure, bool portuguese);

// The status bar's lasting mark for the files in `failures` (empty when there are none): one file with
// its reason, "Not saved: local.json (No space left on device)"; two or three by name alone,
// "Not saved: local.json and config.txt"; more by the first two and a count,
// "Not saved: local.json, watchlists/default.json and 2 more".
QString saveFailureMarkText(const QList<SaveFailure> &failures, const QString &configDir, bool portuguese);

// Every file of `failures` with its reason, a line each: the mark's tooltip and the close question's
// list.
QString saveFailureList(const QList<SaveFailure> &failures, const QString &configDir, bool portuguese);

// What a file of the configuration folder holds of the user's, for the close question to say what
// quitting without saving loses ("your alerts, alert history, portfolios, drawings and settings");
// empty for a file it does not know.
QString savedFileContents(const QString &shownPath, bool portuguese);

// What quitting without saving loses, for the close question: each file's contents and name, joined
// as a sentence's list ("your watchlist (watchlists/default.json) and your API keys (config.txt)").
QString unsavedContentsList(const QList<SaveFailure> &failures, const QString &configDir, bool portuguese);
