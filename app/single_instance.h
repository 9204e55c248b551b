#pragma once

#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>

class QLocalServer;
class QWidget;

// One terminal per configuration directory. Each window rewrites the files from its own memory, so a
// second process on the same files would drop what the first wrote. The first start holds a lock file
// in the directory and listens on a local socket; a later start asks it to bring its window to the
// front and goes away. The socket lives in the temporary directory, not in the configuration directory,
// so it keeps one terminal per directory even where the lock file cannot be made or removed (a folder
// the user cannot write, a full disk): the name itself is claimed by one process at a time.

// The lock file's path in a configuration directory.
QString instanceLockPath(const QString &configDir);

// The local socket name of the terminal that holds `configDir`: derived from the directory's absolute
// path, so that two homes never share one and every start on the same directory finds the same one.
// Short enough for every platform's socket path limit.
QString instanceServerName(const QString &configDir);

// The file whose lock makes one start's claim of the socket name `name` wait for another's: it lies
// beside the socket, in the temporary directory.
QString instanceClaimGuardPath(const QString &name);

// Takes the lock of a configuration directory for this process, without waiting. A lock left by a run
// that is gone (its process no longer runs, or the file names no process at all) is taken over; only
// a live terminal's lock is refused, with the lock's error LockFailedError.
bool takeInstanceLock(QLockFile &lock);

// Whether the lock file names a process that still runs the program that wrote it. A file that names no
// process, one whose process is gone, or whose pid another program now uses: false. A lock from another
// machine cannot be checked and counts as alive, as it does for QLockFile.
bool instanceLockHolderAlive(const QLockFile &lock);

enum class StartAction
{
    RunLocked,   // this process holds the lock: it runs and answers later starts
    AskRunning,  // a live terminal holds the lock: ask it to come to the front, then exit
    RunUnlocked, // the lock cannot be taken (a read-only directory, a full disk, a dead run's lock that
                 // cannot be removed): run only when no terminal answers under the socket name
};

// What a start does after trying the lock once: `locked` is tryLock's result, `error` the lock's error,
// `holderAlive` what instanceLockHolderAlive says of the lock that refused it. A lock that names no live
// process never makes a start ask (and give up when nobody answers).
StartAction startActionFor(bool locked, QLockFile::LockError error, bool holderAlive = true);

// The request a later start sends, and the answer the running terminal gives once its window is in
// front.
extern const char kRaiseRequest[];
extern const char kRaiseAnswer[];

// The running side: listens under `instanceServerName` and brings the window to the front for every
// well-formed request. Requests that arrive before a window is set are answered once it is.
class InstanceServer : public QObject
{
    Q_OBJECT

public:
    explicit InstanceServer(QObject *parent = nullptr);
    // Stops listening under the name's guard, so that a start claiming the name meanwhile never loses
    // its fresh socket to this one's clean-up.
    ~InstanceServer() override;

    enum class Claim
    {
        Listening,     // this process now answers under the name
        HeldByAnother, // a live terminal answers under it (or is too busy to take a connection)
        Unavailable,   // the socket cannot be made (a temporary directory that cannot be written)
    };
    // Claims `name` for this process: listens under it unless a live terminal already does, replacing
    // a socket a killed run left behind. Starts claim one after another under a guard lock beside the
    // socket, so two starts racing never both listen.
    Claim claim(const QString &name);
    // claim(name) == Listening.
    bool listen(const QString &name);
    void setWindow(QWidget *window);
    // Requests that came before there was a window to raise.
    int waiting() const { return m_pending; }

Q_SIGNALS:
    void raised();

private:
    void onNewConnection();
    void raiseWindow();

    QLocalServer *m_server = nullptr;
    QPointer<QWidget> m_window;
    int m_pending = 0;
};

// Brings a top-level window to the front: out of the minimised state, shown, raised and activated.
void bringWindowToFront(QWidget *window);

// The later start's side: connects to the terminal under `name`, sends the request and waits for the
// answer, at most `limitMs` in all. True when the running terminal answered. Runs before any window
// exists, so waiting here freezes nothing.
bool askRunningInstanceToRaise(const QString &name, int limitMs);
