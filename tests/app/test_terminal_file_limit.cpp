#include "app/app_identity.h"
#include "app/single_instance.h"
#include "tests/support/startup_log_lines.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>

#include <csignal>
#include <memory>

#include <sys/resource.h>
#include <unistd.h>

namespace {
// The real terminal, started as a shell under `ulimit -f` starts it: every file it writes is capped at
// `limit` bytes, and SIGXFSZ has its default action, so the kernel ends the process at its first write
// past the cap unless the terminal itself ignores the signal. The process inherits the test's
// environment (its home, the offscreen platform, the services pointed at nothing); it is killed when the
// test ends.
struct LimitedTerminal
{
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();

    explicit LimitedTerminal(rlim_t limit)
    {
        process->setProgram(QStringLiteral(MVX_TERMINAL_EXECUTABLE));
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setChildProcessModifier([limit]() {
            struct sigaction byDefault = {};
            byDefault.sa_handler = SIG_DFL;
            rlimit capped{};
            if (::sigaction(SIGXFSZ, &byDefault, nullptr) != 0 || ::getrlimit(RLIMIT_FSIZE, &capped) != 0)
                ::_exit(126);
            capped.rlim_cur = limit;
            if (::setrlimit(RLIMIT_FSIZE, &capped) != 0)
                ::_exit(126);
        });
        process->start();
    }
    ~LimitedTerminal()
    {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(30000);
        }
    }
    bool running() const { return process->state() == QProcess::Running; }
    QString howItEnded() const
    {
        if (running())
            return QStringLiteral("still running");
        return process->exitStatus() == QProcess::CrashExit
                   ? QStringLiteral("ended by a signal (exit code %1)").arg(process->exitCode())
                   : QStringLiteral("exited with %1").arg(process->exitCode());
    }
};

// True once a terminal takes connections under the home's socket name: it is past the lock, which a
// later start then finds taken.
bool listensUnder(const TempHome &home)
{
    QLocalSocket socket;
    socket.connectToServer(instanceServerName(home.appConfigDir()));
    const bool connected = socket.waitForConnected(1000);
    socket.abort();
    return connected;
}

// Whether a later start, without a limit, is answered by `first`: the running terminal answers only
// once its window is up, and the later start then exits with 0 without a window of its own.
bool laterStartIsAnswered(const TempHome &home, const LimitedTerminal &first)
{
    if (!QTest::qWaitFor([&]() { return listensUnder(home) || !first.running(); }, 120000) ||
        !first.running())
        return false;
    QProcess later;
    later.setProgram(QStringLiteral(MVX_TERMINAL_EXECUTABLE));
    later.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    later.start();
    const bool ended =
        QTest::qWaitFor([&]() { return later.state() == QProcess::NotRunning || !first.running(); }, 120000);
    if (!ended || later.state() != QProcess::NotRunning) {
        later.kill();
        later.waitForFinished(30000);
        return false;
    }
    return later.exitStatus() == QProcess::NormalExit && later.exitCode() == 0;
}

// Every file under the configuration directory by its path within it.
QStringList configFileNames(const TempHome &home)
{
    QStringList names;
    QDirIterator it(home.appConfigDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(home.appConfigDir()).relativeFilePath(it.next());
    names.sort();
    return names;
}

// A settings file of months of use, about 120 KB, with one alert whose target is in the wrong form: the
// start keeps a whole copy of it before anything could replace it, a write as large as the file.
QByteArray largeSettingsFileInTheWrongForm()
{
    QJsonArray alerts;
    alerts.append(QJsonObject{{"symbol", "AAPL"}, {"target", QJsonObject{{"price", 40}}}, {"above", true}});
    QJsonArray history;
    for (int i = 0; i < 600; ++i)
        history.append(QJsonObject{{"timestamp", "2024-01-02 10:00:00"},
                                   {"event", "Triggered"},
                                   {"symbol", QStringLiteral("SYM%1.SA").arg(i)},
                                   {"condition", ">= 100.0000"},
                                   {"target", 100 + i},
                                   {"price", 101 + i},
                                   {"status", "Triggered"}});
    return QJsonDocument(QJsonObject{{"language", "pt_BR"}, {"alerts", alerts}, {"alert_history", history}})
        .toJson();
}
} // namespace

class TestTerminalFileLimit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aStartUnderASmallLimitGoesOn_data()
    {
        QTest::addColumn<int>("logBefore"); // bytes the start-up log holds before the start; 0: none
        QTest::newRow("a first start, the log growing past the limit") << 0;
        QTest::newRow("a start-up log already past the limit") << 4096;
    }

    // Under a 2 KiB limit the start-up log cannot take every line of a start: the lines that do not fit
    // are lost, and the terminal starts all the same and keeps running.
    void aStartUnderASmallLimitGoesOn()
    {
        QFETCH(int, logBefore);
        constexpr rlim_t kLimit = 2048;
        TempHome home;
        const QString log = home.appConfigDir() + QStringLiteral("/startup.log");
        QByteArray before;
        if (logBefore > 0) {
            for (int line = 0; before.size() < logBefore; ++line)
                before += "2024-01-02T10:00:00.000Z MainWindow ctor: an earlier run's line " +
                          QByteArray::number(line) + '\n';
            home.writeFile(QDir(home.path()).relativeFilePath(log), before);
        }

        LimitedTerminal terminal(kLimit);
        QVERIFY(terminal.process->waitForStarted(60000));
        QVERIFY2(laterStartIsAnswered(home, terminal), qPrintable(terminal.howItEnded()));
        QVERIFY2(terminal.running(), qPrintable(terminal.howItEnded()));

        // The limit was met: the log is full up to it, or as it was when it already lay past it.
        if (logBefore > 0) {
            QCOMPARE(TempHome::readFile(log), before);
        } else {
            QCOMPARE(QFileInfo(log).size(), qint64(kLimit));
            QCOMPARE(startupLogTexts(home).first(), expectedStartupLogTexts().first());
        }
    }

    // A write of the user's settings that does not fit under the limit fails as on a full disk: the
    // terminal goes on running, the file is as it was, and nothing half-written is left beside it.
    void aSaveLargerThanTheLimitLeavesTheTerminalRunning()
    {
        constexpr rlim_t kLimit = 64 * 1024;
        TempHome home;
        const QString path = home.appConfigDir() + QStringLiteral("/local.json");
        const QByteArray settings = largeSettingsFileInTheWrongForm();
        QVERIFY(settings.size() > qsizetype(kLimit) + 32 * 1024);
        home.writeFile(QDir(home.path()).relativeFilePath(path), settings);

        LimitedTerminal terminal(kLimit);
        QVERIFY(terminal.process->waitForStarted(60000));
        QVERIFY2(laterStartIsAnswered(home, terminal), qPrintable(terminal.howItEnded()));
        QVERIFY2(terminal.running(), qPrintable(terminal.howItEnded()));

        QCOMPARE(TempHome::readFile(path), settings);
        for (const QString &name : configFileNames(home)) {
            QVERIFY2(!name.contains(QLatin1String(".unreadable-")), qPrintable(name));
            QVERIFY2(!name.contains(QLatin1String(".murvex-unfinished-")), qPrintable(name));
        }
    }

    // What keeps the terminal alive under the limit must not leak into the programs it starts (the browser
    // it opens for a link): there a write past the limit ends the program as the user's shell expects.
    void programsTheTerminalStartsKeepTheSignalsDefault()
    {
        struct sigaction before = {};
        QVERIFY(::sigaction(SIGXFSZ, nullptr, &before) == 0);
        QVERIFY(keepFileSizeLimitFromEndingTheProcess());
        QProcess child;
        child.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("kill -XFSZ $$; exit 0")});
        const bool finished = child.waitForFinished(60000);
        ::sigaction(SIGXFSZ, &before, nullptr);
        QVERIFY(finished);
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    }
};

MVX_TEST_MAIN(TestTerminalFileLimit)
#include "test_terminal_file_limit.moc"
