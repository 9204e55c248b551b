#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// A failed save: the file and why it could not be written.
struct SaveFailure
{
    QString path;
    QString reason;
    bool keptInMemory = false; // what the file should hold waits in memory for the next save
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

private:
    QHash<QString, SaveFailure> m_failing;
    QStringList m_order; // the failing keys, the newest failure last
};
