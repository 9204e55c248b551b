#include "app/single_instance.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/plain_user.h"
#include "tests/support/startup_log_lines.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QDirIterator>
#include <QLocalSocket>
#include <QMainWindow>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>

#include <algorithm>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
QString terminalExecutable()
{
    return QStringLiteral(MVX_TERMINAL_EXECUTABLE);
}

// How many windows were built under the home so far: each construction starts its start-up log so.
int windowsBuilt(const TempHome &home)
{
    return startupLogTexts(home).count(expectedStartupLogTexts().first());
}

// A window built to its last stage: the terminal is past the lock and listening.
int windowsUp(const TempHome &home)
{
    return startupLogTexts(home).count(expectedStartupLogTexts().last());
}

// Every file under the configuration directory with its bytes, the start-up log aside.
QMap<QString, QByteArray> configFiles(const TempHome &home)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(home.appConfigDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(QLatin1String("/startup.log")))
            files.insert(path, TempHome::readFile(path));
    }
    return files;
}

// True when a terminal takes a connection under the home's socket name: it runs and has claimed it.
bool answersUnder(const TempHome &home)
{
    QLocalSocket socket;
    socket.connectToServer(instanceServerName(home.appConfigDir()));
    const bool connected = socket.waitForConnected(1000);
    socket.abort();
    return connected;
}

// A folder its owner cannot write until the object goes.
struct ReadOnlyFolder
{
    QString path;

    explicit ReadOnlyFolder(const QString &folder) : path(folder)
    {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser |
                                        QFile::ReadGroup | QFile::ExeGroup);
    }
    ~ReadOnlyFolder()
    {
        QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner | QFile::WriteUser);
    }
    // Whether it really cannot be written by this process's user.
    bool holds() const
    {
        QFile probe(QDir(path).filePath(QStringLiteral("probe")));
        if (!probe.open(QIODevice::WriteOnly))
            return true;
        probe.remove();
        return false;
    }
};

// A socket file whose server is gone, as a run killed outright leaves it.
bool leaveDeadSocket(const QString &name)
{
    const QByteArray path = QFile::encodeName(QDir(QDir::tempPath()).filePath(name));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::copy(path.begin(), path.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const bool bound =
        ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && ::listen(fd, 1) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(QFile::decodeName(path));
}

// The real terminal, started in the test's home (the process inherits its environment: the home, the
// offscreen platform, the services pointed at nothing), as `user` when one is given. Killed when the test
// ends.
struct Terminal
{
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();

    explicit Terminal(const PlainUser *user = nullptr)
    {
        process->setProgram(terminalExecutable());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (user) {
            process->setChildProcessModifier(user->childModifier());
            // The screens file of the test process lies in a folder only the test's own user may read.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            process->setProcessEnvironment(environment);
        }
        process->start();
    }
    ~Terminal()
    {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(30000);
        }
    }
    bool running() const { return process->state() == QProcess::Running; }
    // Waits for the process to end by itself; true when it did with `code`.
    bool exitsWith(int code)
    {
        // A later start is done within seconds; one that does not end opened a window of its own.
        if (process->state() != QProcess::NotRunning && !process->waitForFinished(60000))
            return false;
        return process->exitStatus() == QProcess::NormalExit && process->exitCode() == code;
    }
};

// A well-formed request to a running terminal, sent the way a later start sends it, but without
// blocking the test's event loop (the server lives in the same process here).
struct Asker
{
    QLocalSocket socket;
    QByteArray answer;

    explicit Asker(const QString &name, const QByteArray &request)
    {
        QObject::connect(&socket, &QLocalSocket::readyRead, &socket,
                         [this]() { answer += socket.readAll(); });
        socket.connectToServer(name);
        socket.write(request);
    }
};
} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void theServerNameFollowsTheDirectory()
    {
        TempHome home;
        const QString a = home.path() + QStringLiteral("/a");
        const QString b = home.path() + QStringLiteral("/b");
        QDir().mkpath(a);
        QDir().mkpath(b);
        QVERIFY(QFile::link(a, home.path() + QStringLiteral("/link-to-a")));

        const QString name = instanceServerName(a);
        QCOMPARE(instanceServerName(a + QStringLiteral("/")), name);
        QCOMPARE(instanceServerName(b + QStringLiteral("/../a")), name);
        QCOMPARE(instanceServerName(home.path() + QStringLiteral("/link-to-a")), name);
        QVERIFY(instanceServerName(b) != name);
        QVERIFY(instanceServerName(home.path() + QStringLiteral("/not-made-yet")) != name);
        // The socket lands in the temporary directory: the name stays far below the platforms' limits,
        // however deep the home.
        QVERIFY(instanceServerName(home.path() + QString(300, QLatin1Char('x'))).size() <= 48);
        QCOMPARE(instanceLockPath(a), a + QStringLiteral("/terminal.lock"));
    }

    void whatAStartDoesAfterTryingTheLock_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("action");
        QTest::newRow("taken") << true << int(QLockFile::NoError) << int(StartAction::RunLocked);
        QTest::newRow("held by a live terminal")
            << false << int(QLockFile::LockFailedError) << int(StartAction::AskRunning);
        QTest::newRow("directory not writable")
            << false << int(QLockFile::PermissionError) << int(StartAction::RunUnlocked);
        QTest::newRow("unknown failure")
            << false << int(QLockFile::UnknownError) << int(StartAction::RunUnlocked);
    }

    void whatAStartDoesAfterTryingTheLock()
    {
        QFETCH(bool, locked);
        QFETCH(int, error);
        QFETCH(int, action);
        QCOMPARE(int(startActionFor(locked, QLockFile::LockError(error))), action);
    }

    // A lock that cannot be taken makes a start ask the running terminal and give up unanswered only
    // when a live process holds it; a dead run's lock that cannot be removed is no lock at all.
    void whatAStartDoesWithALockItCannotTake_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("holderAlive");
        QTest::addColumn<int>("action");
        QTest::newRow("a live terminal's")
            << int(QLockFile::LockFailedError) << true << int(StartAction::AskRunning);
        QTest::newRow("a dead run's, not removable")
            << int(QLockFile::LockFailedError) << false << int(StartAction::RunUnlocked);
        QTest::newRow("none made, the folder not writable")
            << int(QLockFile::PermissionError) << false << int(StartAction::RunUnlocked);
        QTest::newRow("none made, the disk full")
            << int(QLockFile::UnknownError) << false << int(StartAction::RunUnlocked);
    }

    void whatAStartDoesWithALockItCannotTake()
    {
        QFETCH(int, error);
        QFETCH(bool, holderAlive);
        QFETCH(int, action);
        QCOMPARE(int(startActionFor(false, QLockFile::LockError(error), holderAlive)), action);
    }

    // The running side: a request brings the minimised window back and to the front, and is answered
    // only then; a request that arrives before there is a window waits for it.
    void aRequestBringsTheWindowToTheFront()
    {
        TempHome home;
        const QString name = instanceServerName(home.appConfigDir());
        InstanceServer server;
        QVERIFY(server.listen(name));
        QMainWindow other;
        other.show();
        QMainWindow window;
        window.showMinimized();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        other.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &other);

        Asker early(name, kRaiseRequest);
        QTRY_COMPARE(server.waiting(), 1);
        QVERIFY(early.answer.isEmpty());
        QSignalSpy raised(&server, &InstanceServer::raised);
        server.setWindow(&window);
        QTRY_COMPARE(early.answer, QByteArray(kRaiseAnswer));
        QCOMPARE(raised.size(), 1);
        QVERIFY(!window.isMinimized());
        QTRY_COMPARE(QApplication::activeWindow(), &window);

        other.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &other);
        Asker later(name, kRaiseRequest);
        QTRY_COMPARE(later.answer, QByteArray(kRaiseAnswer));
        QTRY_COMPARE(QApplication::activeWindow(), &window);
    }

    void anythingButTheRequestIsCutOff_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("another word") << QByteArray("quit\n");
        QTest::newRow("a long line") << QByteArray(200, 'r');
        QTest::newRow("the request twice in one line") << QByteArray("raiseraise\n");
    }

    void anythingButTheRequestIsCutOff()
    {
        QFETCH(QByteArray, request);
        TempHome home;
        const QString name = instanceServerName(home.appConfigDir());
        InstanceServer server;
        QVERIFY(server.listen(name));
        QMainWindow window;
        server.setWindow(&window);
        QSignalSpy raised(&server, &InstanceServer::raised);
        Asker asker(name, request);
        QTRY_COMPARE(asker.socket.state(), QLocalSocket::UnconnectedState);
        QVERIFY(asker.answer.isEmpty());
        QCOMPARE(raised.size(), 0);
        QVERIFY(window.isHidden());
    }

    // The socket name is claimed by one server: a second claim while the first answers leaves it alone,
    // a socket whose server is gone is replaced, and the name is free again once its server goes.
    void aNameIsClaimedByOneServerAtATime()
    {
        TempHome home;
        const QString name = instanceServerName(home.appConfigDir());
        QVERIFY(leaveDeadSocket(name));
        auto first = std::make_unique<InstanceServer>();
        QCOMPARE(first->claim(name), InstanceServer::Claim::Listening);
        InstanceServer second;
        QCOMPARE(second.claim(name), InstanceServer::Claim::HeldByAnother);

        QMainWindow window;
        first->setWindow(&window);
        Asker asker(name, kRaiseRequest);
        QTRY_COMPARE(asker.answer, QByteArray(kRaiseAnswer));

        first.reset();
        QCOMPARE(second.claim(name), InstanceServer::Claim::Listening);
        second.setWindow(&window);
        Asker later(name, kRaiseRequest);
        QTRY_COMPARE(later.answer, QByteArray(kRaiseAnswer));
    }

    // While another start holds the claim's guard it may be about to listen, though nobody answers yet:
    // a claim then leaves the name alone, and takes it once the guard is let go.
    void aClaimWaitsForAnotherStartsClaim()
    {
        TempHome home;
        const QString name = instanceServerName(home.appConfigDir());
        const QByteArray guardPath = QFile::encodeName(instanceClaimGuardPath(name));
        const int held = ::open(guardPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
        InstanceServer server;
        QCOMPARE(server.claim(name), InstanceServer::Claim::HeldByAnother);
        ::close(held);
        QCOMPARE(server.claim(name), InstanceServer::Claim::Listening);
        QVERIFY(!QFileInfo::exists(QFile::decodeName(guardPath)));
    }

    void askingWhereNobodyListensFails()
    {
        TempHome home;
        QVERIFY(!askRunningInstanceToRaise(instanceServerName(home.appConfigDir()), 300));
    }

    // Two real starts on one home: the second brings the first forward and exits at once without a
    // window of its own; the first goes on running, and so does every later start.
    void aSecondStartLeavesTheFirstAlone()
    {
        TempHome home;
        Terminal first;
        QTRY_COMPARE_WITH_TIMEOUT(windowsUp(home), 1, 60000);
        QVERIFY(QFileInfo::exists(instanceLockPath(home.appConfigDir())));

        Terminal second;
        QVERIFY(second.exitsWith(0));
        QVERIFY(first.running());
        QCOMPARE(windowsBuilt(home), 1);

        Terminal third;
        QVERIFY(third.exitsWith(0));
        QVERIFY(first.running());
        QCOMPARE(windowsBuilt(home), 1);
    }

    // A second start never writes the first one's files, not even when the first cannot answer (here it
    // is stopped, so that nothing but the second could change a file meanwhile): it gives up, says so by
    // its exit code, and the first, once going again, still answers later starts.
    void aSecondStartWritesNothingEvenUnanswered()
    {
        TempHome home;
        Terminal first;
        QTRY_COMPARE_WITH_TIMEOUT(windowsUp(home), 1, 60000);
        const pid_t pid = pid_t(first.process->processId());
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        const QMap<QString, QByteArray> files = configFiles(home);

        Terminal second;
        const bool gaveUp = second.exitsWith(1);
        const QMap<QString, QByteArray> after = configFiles(home);
        QCOMPARE(::kill(pid, SIGCONT), 0);
        QVERIFY(gaveUp);
        QCOMPARE(after, files);
        QCOMPARE(windowsBuilt(home), 1);

        Terminal third;
        QVERIFY(third.exitsWith(0));
        QVERIFY(first.running());
    }

    // A start made while the first is still building its window waits for it instead of opening a
    // second one.
    void aStartDuringTheFirstStartWaitsForIt()
    {
        TempHome home;
        Terminal first;
        QTRY_COMPARE_WITH_TIMEOUT(windowsBuilt(home), 1, 60000);
        Terminal second;
        QVERIFY(second.exitsWith(0));
        QVERIFY(first.running());
        QCOMPARE(windowsBuilt(home), 1);
    }

    // A run killed outright leaves its lock file (and its socket) behind; the next start runs anyway,
    // and is then the one later starts find.
    void aKilledRunNeverStopsAStart()
    {
        TempHome home;
        {
            Terminal killed;
            QTRY_COMPARE_WITH_TIMEOUT(windowsUp(home), 1, 60000);
            killed.process->kill();
            QVERIFY(killed.process->waitForFinished(30000));
        }
        QVERIFY(QFileInfo::exists(instanceLockPath(home.appConfigDir())));

        Terminal next;
        QTRY_COMPARE_WITH_TIMEOUT(windowsUp(home), 2, 60000);
        QVERIFY(next.running());
        Terminal later;
        QVERIFY(later.exitsWith(0));
        QVERIFY(next.running());
        QCOMPARE(windowsBuilt(home), 2);
    }

    void twoStartsWithoutTheLockGiveOneWindow_data()
    {
        QTest::addColumn<QString>("denial");
        QTest::newRow("a folder that cannot be written") << QStringLiteral("read-only");
        QTest::newRow("a killed run's lock and socket in such a folder") << QStringLiteral("killed");
        QTest::newRow("a full disk") << QStringLiteral("full");
    }

    // Where terminal.lock cannot be made or removed, the socket name alone keeps one terminal per
    // folder: of two starts made together one runs, the other brings it forward and exits, and so does
    // every later start. A dead run's lock that cannot be removed stops none of them.
    void twoStartsWithoutTheLockGiveOneWindow()
    {
        QFETCH(QString, denial);
        TempHome home;
        const QString configDir = home.appConfigDir();
        QVERIFY(QDir().mkpath(configDir));
        PlainUser user(home.path());
        QVERIFY(user.isActive());
        if (denial == QLatin1String("killed")) {
            Terminal killed(&user);
            QTRY_COMPARE_WITH_TIMEOUT(windowsUp(home), 1, 60000);
            killed.process->kill();
            QVERIFY(killed.process->waitForFinished(30000));
            QVERIFY(QFileInfo::exists(instanceLockPath(configDir)));
        }
        std::optional<ReadOnlyFolder> readOnly;
        std::optional<FileSizeLimit> fullDisk;
        if (denial == QLatin1String("full")) {
            fullDisk.emplace(0);
            QVERIFY(fullDisk->isActive());
        } else {
            readOnly.emplace(configDir);
            QVERIFY(readOnly->holds());
        }

        Terminal first(&user);
        Terminal second(&user);
        fullDisk.reset(); // the children keep the limit
        QVERIFY(first.process->waitForStarted(60000));
        QVERIFY(second.process->waitForStarted(60000));
        QVERIFY(QTest::qWaitFor([&]() { return !first.running() || !second.running(); }, 60000));
        Terminal &ended = first.running() ? second : first;
        Terminal &left = first.running() ? first : second;
        QVERIFY(ended.exitsWith(0));
        QVERIFY(left.running());
        QVERIFY(QTest::qWaitFor([&]() { return answersUnder(home); }, 60000));

        Terminal later(&user);
        QVERIFY(later.exitsWith(0));
        QVERIFY(left.running());
    }

    // A terminal that runs without the lock (started while its folder could not be written) is still
    // the one once the folder can be written again: a later start takes the lock, finds it under the
    // socket name, brings it forward and exits.
    void aTerminalRunningWithoutTheLockIsStillTheOne()
    {
        TempHome home;
        const QString configDir = home.appConfigDir();
        QVERIFY(QDir().mkpath(configDir));
        PlainUser user(home.path());
        QVERIFY(user.isActive());
        std::optional<ReadOnlyFolder> readOnly(std::in_place, configDir);
        QVERIFY(readOnly->holds());
        Terminal first(&user);
        QVERIFY(first.process->waitForStarted(60000));
        QVERIFY(QTest::qWaitFor([&]() { return answersUnder(home) || !first.running(); }, 60000));
        QVERIFY(first.running());

        readOnly.reset();
        Terminal second(&user);
        QVERIFY(second.exitsWith(0));
        QVERIFY(first.running());
    }

    // Age alone never makes a live terminal's lock stale: a terminal runs for days without touching it.
    void anOldLockOfALiveTerminalIsStillRefused()
    {
        TempHome home;
        QDir().mkpath(home.appConfigDir());
        const QString path = instanceLockPath(home.appConfigDir());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                   QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' +
                   QSysInfo::machineHostName().toUtf8() + '\n');
        QVERIFY(file.flush());
        QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60),
                                 QFileDevice::FileModificationTime));
        file.close();
        QVERIFY(QFileInfo(path).lastModified().secsTo(QDateTime::currentDateTime()) >= 59);

        QLockFile lock(path);
        QVERIFY(!takeInstanceLock(lock));
        QCOMPARE(lock.error(), QLockFile::LockFailedError);
        QVERIFY(instanceLockHolderAlive(lock));
    }

    // What a start finds in the lock file decides whether it may run: only a live terminal's lock
    // stops it.
    void onlyALiveTerminalsLockIsRefused_data()
    {
        QTest::addColumn<QByteArray>("content"); // "<pid>" stands for the pid named; empty: no file
        QTest::addColumn<QString>("pidOf");      // "gone", "self" (a live process) or empty
        QTest::addColumn<bool>("taken");
        const QByteArray host = QSysInfo::machineHostName().toUtf8();
        const QByteArray self = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
        QTest::newRow("no lock") << QByteArray() << QString() << true;
        QTest::newRow("its process is gone") << "<pid>\nmurvex-terminal\n" + host + "\n"
                                             << QStringLiteral("gone") << true;
        QTest::newRow("an empty file, from a run killed while making it")
            << QByteArray("\n") << QString() << true;
        QTest::newRow("a file naming no process") << QByteArray("garbage\x01\n") << QString() << true;
        QTest::newRow("a live terminal's") << "<pid>\n" + self + "\n" + host + "\n"
                                           << QStringLiteral("self") << false;
        QTest::newRow("its pid now used by another program") << "<pid>\nmurvex-terminal\n" + host + "\n"
                                                             << QStringLiteral("self") << true;
        // Nothing on this machine tells whether another machine's terminal still runs.
        QTest::newRow("another machine's") << QByteArray("<pid>\nmurvex-terminal\nanother-machine.invalid\n")
                                           << QStringLiteral("gone") << false;
    }

    void onlyALiveTerminalsLockIsRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, pidOf);
        QFETCH(bool, taken);
        TempHome home;
        const QString path = writeLockFile(home, content, pidOf);
        QVERIFY(!path.isEmpty());
        // Read where nothing could be removed, the holder counts as alive exactly where the lock is
        // refused.
        QCOMPARE(instanceLockHolderAlive(QLockFile(path)), !taken);
        QLockFile lock(path);
        QCOMPARE(takeInstanceLock(lock), taken);
        if (!taken)
            QCOMPARE(lock.error(), QLockFile::LockFailedError);
    }

private:
    // Writes `content` as the home's lock file, "<pid>" replaced by the pid `pidOf` names ("gone": a
    // process that has ended, "self": this live one); empty content leaves no file. The lock's path, or
    // empty when the file could not be written.
    static QString writeLockFile(const TempHome &home, const QByteArray &content, const QString &pidOf)
    {
        QDir().mkpath(home.appConfigDir());
        const QString path = instanceLockPath(home.appConfigDir());
        qint64 pid = 0;
        if (pidOf == QLatin1String("self")) {
            pid = QCoreApplication::applicationPid();
        } else if (pidOf == QLatin1String("gone")) {
            QProcess gone;
            gone.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            gone.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-functions")});
            if (!gone.waitForStarted(60000))
                return {};
            pid = gone.processId();
            if (!gone.waitForFinished(60000))
                return {};
        }
        if (!content.isEmpty()) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return {};
            file.write(QByteArray(content).replace("<pid>", QByteArray::number(pid)));
        }
        return path;
    }
};

MVX_TEST_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
