// Time from process start to the first paint of the terminal's window, beside a bare QMainWindow built
// with the same toolkit, for a new user's home and for a heavy user's (months of alert history,
// hundreds of alerts, a long watchlist, thousands of transactions: tests/support/heavy_profile.h), and
// for six months of use (twice that, with 120 coins: monthsOfUseProfileSize()). The
// driver starts itself as a child process many times, so the figure includes loading the program and
// the toolkit, and reports the median of each; and, beside it, when the alert history that a large
// settings file has read on after the first paint is in its panel.
//
//   bench_startup [runs]            driver (default 15 runs per kind)
//   bench_startup --child murvex    one start of the terminal's window
//   bench_startup --child bare      one start of an empty QMainWindow
//   bench_startup --heavy-home DIR  writes the heavy user's files into the home DIR, for a profiler
//   bench_startup --months-home DIR writes six months of use into the home DIR, for a profiler

#include "app/app_identity.h"
#include "app/endpoints.h"
#include "shell/main_window.h"
#include "tests/support/heavy_profile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {
// Prints "painted" at the window's first paint, then "history" once the alert history read on after it
// is in the window (at once where none is), and quits.
class FirstPaintWatcher : public QObject
{
public:
    explicit FirstPaintWatcher(std::function<bool()> historyIn) : m_historyIn(std::move(historyIn)) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            std::printf("painted\n");
            std::fflush(stdout);
            m_poll.setInterval(1);
            QObject::connect(&m_poll, &QTimer::timeout, [this]() {
                if (!m_historyIn())
                    return;
                m_poll.stop();
                std::printf("history\n");
                std::fflush(stdout);
                QCoreApplication::quit();
            });
            m_poll.start();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> m_historyIn;
    QTimer m_poll;
    bool m_seen = false;
};

int runChild(int argc, char **argv, bool murvex)
{
    QApplication app(argc, argv);
    applyApplicationIdentity(app);
    std::unique_ptr<QMainWindow> window;
    MainWindow *terminal = nullptr;
    if (murvex)
        window = std::unique_ptr<QMainWindow>(terminal = new MainWindow());
    else
        window = std::make_unique<QMainWindow>();
    FirstPaintWatcher watcher([terminal]() { return !terminal || !terminal->laterAlertHistory; });
    window->installEventFilter(&watcher);
    window->show();
    return app.exec();
}

double medianOf(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const int n = values.size();
    if (n == 0)
        return 0.0;
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2.0;
}

enum class Home
{
    New,
    Heavy,
    Months
};

// The times of the first paint; with `historyAt`, also the times the alert history was in the window.
QList<double> measure(const QString &program, const QString &kind, int runs, Home data = Home::New,
                      QList<double> *historyAt = nullptr)
{
    QList<double> samples;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir home;
        // The configuration folder the program's identity gives under XDG_CONFIG_HOME.
        const QString configDir = home.path() + QStringLiteral("/.config/Murvex/Terminal Murvex");
        if ((data == Home::Heavy && !writeHeavyProfile(configDir)) ||
            (data == Home::Months && !writeHeavyProfile(configDir, monthsOfUseProfileSize()))) {
            std::fprintf(stderr, "cannot write the heavy profile\n");
            return {};
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
        // The window asks for its first row's quote while it starts: keep that on this machine.
        for (const EndpointInfo &info : endpointTable())
            env.insert(QString::fromLatin1(info.envVar), QStringLiteral("http://127.0.0.1:1"));
        if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setWorkingDirectory(home.path());
        QElapsedTimer clock;
        clock.start();
        child.start(program, {QStringLiteral("--child"), kind});
        double paintedAt = -1;
        double historyInAt = -1;
        while (child.state() != QProcess::NotRunning || child.bytesAvailable() > 0) {
            if (child.canReadLine() || child.waitForReadyRead(10000)) {
                const QByteArray line = child.readLine();
                if (line.startsWith("painted"))
                    paintedAt = clock.nsecsElapsed() / 1e6;
                if (line.startsWith("history")) {
                    historyInAt = clock.nsecsElapsed() / 1e6;
                    break;
                }
            } else {
                break;
            }
        }
        child.waitForFinished(10000);
        if (paintedAt >= 0)
            samples.append(paintedAt);
        if (historyAt && historyInAt >= 0)
            historyAt->append(historyInAt);
    }
    return samples;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && QByteArray(argv[1]) == "--child")
        return runChild(argc, argv, QByteArray(argv[2]) == "murvex");

    QCoreApplication app(argc, argv);
    if (argc >= 3 && QByteArray(argv[1]) == "--heavy-home")
        return writeHeavyProfile(QString::fromLocal8Bit(argv[2]) +
                                 QStringLiteral("/.config/Murvex/Terminal Murvex"))
                   ? 0
                   : 1;
    if (argc >= 3 && QByteArray(argv[1]) == "--months-home")
        return writeHeavyProfile(QString::fromLocal8Bit(argv[2]) +
                                     QStringLiteral("/.config/Murvex/Terminal Murvex"),
                                 monthsOfUseProfileSize())
                   ? 0
                   : 1;
    const int runs = argc >= 2 ? std::max(1, QByteArray(argv[1]).toInt()) : 15;
    const QString self = QCoreApplication::applicationFilePath();
    // Interleave nothing: warm the file cache once for each kind first.
    measure(self, QStringLiteral("bare"), 1);
    measure(self, QStringLiteral("murvex"), 1);
    measure(self, QStringLiteral("murvex"), 1, Home::Heavy);
    measure(self, QStringLiteral("murvex"), 1, Home::Months);
    // One start of each kind in turn, so that a machine whose load changes during the run weighs on
    // the three figures alike.
    QList<double> bare;
    QList<double> murvex;
    QList<double> heavy;
    QList<double> months;
    QList<double> murvexHistory;
    QList<double> heavyHistory;
    QList<double> monthsHistory;
    for (int i = 0; i < runs; ++i) {
        bare << measure(self, QStringLiteral("bare"), 1);
        murvex << measure(self, QStringLiteral("murvex"), 1, Home::New, &murvexHistory);
        heavy << measure(self, QStringLiteral("murvex"), 1, Home::Heavy, &heavyHistory);
        months << measure(self, QStringLiteral("murvex"), 1, Home::Months, &monthsHistory);
    }
    std::printf("start to first paint, median of %d runs\n", runs);
    std::printf("  bare QMainWindow : %8.2f ms (%lld samples)\n", medianOf(bare),
                static_cast<long long>(bare.size()));
    std::printf("  Murvex MainWindow: %8.2f ms (%lld samples)\n", medianOf(murvex),
                static_cast<long long>(murvex.size()));
    std::printf("  Murvex, heavy user: %7.2f ms (%lld samples)\n", medianOf(heavy),
                static_cast<long long>(heavy.size()));
    std::printf("  Murvex, six months: %7.2f ms (%lld samples)\n", medianOf(months),
                static_cast<long long>(months.size()));
    std::printf("  heavy / new user %.2fx, six months / new user %.2fx\n", medianOf(heavy) / medianOf(murvex),
                medianOf(months) / medianOf(murvex));
    // A large file's alert history is read on after the first paint: when its panel has it.
    std::printf("start to the alert history in its panel, median of %d runs\n", runs);
    std::printf("  Murvex MainWindow: %8.2f ms\n", medianOf(murvexHistory));
    std::printf("  Murvex, heavy user: %7.2f ms\n", medianOf(heavyHistory));
    std::printf("  Murvex, six months: %7.2f ms\n", medianOf(monthsHistory));
    return bare.isEmpty() || murvex.isEmpty() || heavy.isEmpty() || months.isEmpty() ? 1 : 0;
}
