#include "app/single_instance.h"
#include "tests/support/startup_log_lines.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QDirIterator>
#include <QLocalSocket>
#include <QMainWindow>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>

#include <memory>

#include <signal.h>
#include <sys/types.h>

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

// The real terminal, started in the test's home (the process inherits its environment: the home, the
// offscreen platform, the services pointed at nothing). Killed when the test ends.
struct Terminal
{
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();

    Terminal()
    {
        process->setProgram(terminalExecutable());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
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
        if (!process->waitForFinished(60000))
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
        QObject::connect(&socket, &QLocalSocket::readyRead, &socket, [this]() { answer += socket.readAll(); });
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
        QTest::newRow("unknown failure") << false << int(QLockFile::UnknownError) << int(StartAction::RunUnlocked);
    }

    void whatAStartDoesAfterTryingTheLock()
    {
        QFETCH(bool, locked);
        QFETCH(int, error);
        QFETCH(int, action);
        QCOMPARE(int(startActionFor(locked, QLockFile::LockError(error))), action);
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
        QTest::newRow("its process is gone")
            << "<pid>\nmurvex-terminal\n" + host + "\n" << QStringLiteral("gone") << true;
        QTest::newRow("an empty file, from a run killed while making it") << QByteArray("\n") << QString()
                                                                            << true;
        QTest::newRow("a file naming no process") << QByteArray("garbage\x01\n") << QString() << true;
        QTest::newRow("a live terminal's")
            << "<pid>\n" + self + "\n" + host + "\n" << QStringLiteral("self") << false;
        QTest::newRow("its pid now used by another program")
            << "<pid>\nmurvex-terminal\n" + host + "\n" << QStringLiteral("self") << true;
    }

    void onlyALiveTerminalsLockIsRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, pidOf);
        QFETCH(bool, taken);
        TempHome home;
        QDir().mkpath(home.appConfigDir());
        const QString path = instanceLockPath(home.appConfigDir());
        qint64 pid = 0;
        if (pidOf == QLatin1String("self")) {
            pid = QCoreApplication::applicationPid();
        } else if (pidOf == QLatin1String("gone")) {
            QProcess gone;
            gone.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            gone.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-functions")});
            QVERIFY(gone.waitForStarted(60000));
            pid = gone.processId();
            QVERIFY(gone.waitForFinished(60000));
        }
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(content).replace("<pid>", QByteArray::number(pid)));
        }
        QLockFile lock(path);
        QCOMPARE(takeInstanceLock(lock), taken);
        if (!taken)
            QCOMPARE(lock.error(), QLockFile::LockFailedError);
    }
};

MVX_TEST_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
