#include "app/single_instance.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSysInfo>
#include <QThread>
#include <QWidget>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

const char kRaiseRequest[] = "raise\n";
const char kRaiseAnswer[] = "raised\n";

namespace {
// A request is one short line; anything longer is not from a terminal and is cut off.
constexpr qint64 kMaxRequestBytes = 64;
// How long a start waits for another start's claim of the socket name (a claim takes one connection
// attempt), and how long that attempt may take.
constexpr int kClaimGuardWaitMs = 10000;
constexpr int kConnectCheckMs = 2000;

// The guard that makes "is anybody listening? if not, listen" one step across processes: an exclusive
// lock on a file beside the socket, in the temporary directory, held while the object lives. Taking it
// writes nothing, so it holds on a full disk too, and the kernel lets it go when its process dies, so a
// killed start never leaves it held. The holder removes the file before letting go; a start that locked
// the removed file meanwhile sees that the name no longer leads to it and tries again.
class ClaimGuard
{
public:
    enum class State
    {
        Held,
        Busy,        // another live process held it all the wait long
        Unavailable, // no file can be made there (a temporary directory that cannot be written)
    };

    explicit ClaimGuard(const QString &name) : m_path(QFile::encodeName(instanceClaimGuardPath(name)))
    {
#ifdef Q_OS_UNIX
        QElapsedTimer clock;
        clock.start();
        while (m_state == State::Unavailable) {
            m_fd = ::open(m_path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (m_fd < 0)
                return;
            while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
                if (errno != EWOULDBLOCK && errno != EINTR) {
                    closeFile();
                    return;
                }
                if (clock.elapsed() >= kClaimGuardWaitMs) {
                    m_state = State::Busy;
                    closeFile();
                    return;
                }
                QThread::msleep(20);
            }
            struct stat held = {};
            struct stat named = {};
            if (::fstat(m_fd, &held) == 0 && ::lstat(m_path.constData(), &named) == 0 &&
                held.st_dev == named.st_dev && held.st_ino == named.st_ino)
                m_state = State::Held;
            else
                closeFile();
        }
#endif
    }
    ~ClaimGuard()
    {
#ifdef Q_OS_UNIX
        if (m_state == State::Held)
            ::unlink(m_path.constData());
        closeFile(); // lets the lock go
#endif
    }
    ClaimGuard(const ClaimGuard &) = delete;
    ClaimGuard &operator=(const ClaimGuard &) = delete;

    State state() const
    {
        return m_state;
    }

private:
    void closeFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    QByteArray m_path;
    int m_fd = -1;
    State m_state = State::Unavailable;
};

// True when a server takes a connection under `name`. A server too busy (or stopped) to take it in
// time is alive all the same; only a missing socket or a refused connection means nobody is there.
bool answersConnections(const QString &name)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (socket.waitForConnected(kConnectCheckMs)) {
        socket.abort();
        return true;
    }
    return socket.error() == QLocalSocket::SocketTimeoutError;
}

// The file name of the program a process runs, or empty where that cannot be read.
QString runningProgramName(qint64 pid)
{
#ifdef Q_OS_LINUX
    char target[4096];
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    const ssize_t size = ::readlink(link.constData(), target, sizeof target - 1);
    if (size <= 0)
        return {};
    QString path = QFile::decodeName(QByteArray(target, int(size)));
    // A program rebuilt or updated while it runs.
    if (path.endsWith(QLatin1String(" (deleted)")))
        path.chop(10);
    return QFileInfo(path).fileName();
#else
    Q_UNUSED(pid);
    return {};
#endif
}
} // namespace

QString instanceLockPath(const QString &configDir)
{
    return QDir(configDir).filePath(QStringLiteral("terminal.lock"));
}

QString instanceServerName(const QString &configDir)
{
    // The same directory reached through a link is still the same directory.
    const QFileInfo info(configDir);
    QString path = info.canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(info.absoluteFilePath());
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("murvex-terminal-") + QString::fromLatin1(digest.left(24));
}

QString instanceClaimGuardPath(const QString &name)
{
    return QDir(QDir::tempPath()).filePath(name + QStringLiteral(".lock"));
}

StartAction startActionFor(bool locked, QLockFile::LockError error, bool holderAlive)
{
    if (locked)
        return StartAction::RunLocked;
    // Only a lock held by a live process is a reason not to run; a lock whose process is gone is taken
    // over by tryLock itself, or, where it cannot be removed, is no lock at all.
    if (error == QLockFile::LockFailedError && holderAlive)
        return StartAction::AskRunning;
    return StartAction::RunUnlocked;
}

bool instanceLockHolderAlive(const QLockFile &lock)
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock.getLockInfo(&pid, &host, &application) || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return true;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    const QString running = runningProgramName(pid);
    return running.isEmpty() || application.isEmpty() || running == application;
}

bool takeInstanceLock(QLockFile &lock)
{
    // Age alone never makes the lock stale: a terminal runs for days without touching it. A lock whose
    // process is gone is taken over by tryLock itself.
    lock.setStaleLockTime(0);
    if (lock.tryLock(0))
        return true;
    if (lock.error() != QLockFile::LockFailedError)
        return false;
    // A lock that names no process (a run killed between making the file and writing it, or a file
    // damaged since) would otherwise never go stale.
    if (instanceLockHolderAlive(lock))
        return false;
    return lock.removeStaleLockFile() && lock.tryLock(0);
}

void bringWindowToFront(QWidget *window)
{
    if (!window)
        return;
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

InstanceServer::InstanceServer(QObject *parent) : QObject(parent), m_server(new QLocalServer(this))
{
    // Only this user may ask this user's terminal for anything.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceServer::onNewConnection);
}

InstanceServer::~InstanceServer()
{
    if (!m_server->isListening())
        return;
    // Closing removes the socket file; a guard that cannot be had does not keep the program from ending.
    const ClaimGuard guard(m_server->serverName());
    m_server->close();
}

InstanceServer::Claim InstanceServer::claim(const QString &name)
{
    const ClaimGuard guard(name);
    // A start that has held the guard this long is stopped midway: it may be about to listen.
    if (guard.state() == ClaimGuard::State::Busy)
        return Claim::HeldByAnother;
    const bool guarded = guard.state() == ClaimGuard::State::Held;
    if (answersConnections(name))
        return Claim::HeldByAnother;
    // The socket is made under a temporary name and renamed over the name, replacing a dead run's
    // socket; only the guard keeps a racing start from doing the same meanwhile.
    if (m_server->listen(name))
        return Claim::Listening;
    // Without the guard nothing may be removed: it could be a socket a racing start has just made.
    if (guarded && m_server->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(name);
        if (m_server->listen(name))
            return Claim::Listening;
    }
    return Claim::Unavailable;
}

bool InstanceServer::listen(const QString &name)
{
    return claim(name) == Claim::Listening;
}

void InstanceServer::setWindow(QWidget *window)
{
    m_window = window;
    if (m_window && m_pending > 0)
        raiseWindow();
}

void InstanceServer::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket]() {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxRequestBytes)
                    socket->abort();
                return;
            }
            const QByteArray line = socket->readLine(kMaxRequestBytes + 1);
            if (line != kRaiseRequest) {
                socket->abort();
                return;
            }
            // Answered once the window is in front; a start that asked before the window existed gets
            // its answer from setWindow.
            socket->setProperty("mvxAwaitingRaise", true);
            ++m_pending;
            if (m_window)
                raiseWindow();
        });
    }
}

void InstanceServer::raiseWindow()
{
    bringWindowToFront(m_window);
    m_pending = 0;
    for (QLocalSocket *socket : m_server->findChildren<QLocalSocket *>()) {
        if (!socket->property("mvxAwaitingRaise").toBool())
            continue;
        socket->setProperty("mvxAwaitingRaise", false);
        socket->write(kRaiseAnswer);
        socket->disconnectFromServer();
    }
    Q_EMIT raised();
}

bool askRunningInstanceToRaise(const QString &name, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    const auto remaining = [&]() { return int(std::max<qint64>(0, limitMs - clock.elapsed())); };
    while (remaining() > 0) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (!socket.waitForConnected(remaining())) {
            // The holder of the lock may still be starting and not listening yet.
            QThread::msleep(50);
            continue;
        }
        socket.write(kRaiseRequest);
        if (!socket.waitForBytesWritten(remaining()))
            return false;
        QByteArray answer;
        while (!answer.contains('\n') && answer.size() <= kMaxRequestBytes && remaining() > 0) {
            if (!socket.waitForReadyRead(remaining()) && socket.bytesAvailable() == 0)
                break;
            answer += socket.readAll();
        }
        return answer.startsWith(kRaiseAnswer);
    }
    return false;
}
