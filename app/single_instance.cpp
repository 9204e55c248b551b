#include "app/single_instance.h"

#include <algorithm>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QWidget>

const char kRaiseRequest[] = "raise\n";
const char kRaiseAnswer[] = "raised\n";

namespace {
// A request is one short line; anything longer is not from a terminal and is cut off.
constexpr qint64 kMaxRequestBytes = 64;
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

StartAction startActionFor(bool locked, QLockFile::LockError error)
{
    if (locked)
        return StartAction::RunLocked;
    // Only a lock held by a live process is a reason not to run; a lock whose process is gone is taken
    // over by tryLock itself.
    if (error == QLockFile::LockFailedError)
        return StartAction::AskRunning;
    return StartAction::RunUnlocked;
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
    qint64 pid = 0;
    QString host;
    QString application;
    if (lock.getLockInfo(&pid, &host, &application) && pid > 0)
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

InstanceServer::~InstanceServer() = default;

bool InstanceServer::listen(const QString &name)
{
    QLocalServer::removeServer(name);
    return m_server->listen(name);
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
