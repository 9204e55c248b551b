// What one live price costs the window's GUI thread, beside one whole repaint of the window, for a new
// user's home (the seven default symbols) and for months of use (tests/support/heavy_profile.h:
// 600 symbols of which 120 coins, 1,000 alerts, 40,000 history entries, 10 portfolios, 600 drawings).
// Each figure is the GUI thread's own CPU time (so a busy machine weighs on it less than on wall time):
//   - "handler": the ticker frame's handler alone (parse, candle, row, hand-offs);
//   - "with events": the handler and every event it leaves behind, the repaint included;
//   - "paced": frames for every coin at the stream's real rate (one a second per coin) for two seconds,
//     the GUI thread's time over them less that of two seconds without frames just before, per frame,
//     the median of seven such pairs: the coalesced rebuilds (screener, portfolio, movers) and paints
//     are in it.
// The driver starts each profile's window in a child process of its own, several times in turn, and
// reports medians.
//
//   bench_live_price [runs]                   driver (default 5 runs per profile)
//   bench_live_price --child new|months       one window: prints "result repaint handler events paced"
//   bench_live_price --callgrind new|months N one window fed N frames with callgrind's counting on
//                                             only around them (run under valgrind --tool=callgrind
//                                             --collect-atstart=no)

#include "app/app_identity.h"
#include "app/endpoints.h"
#include "bench/isolated_environment.h"
#include "shell/main_window.h"
#include "tests/support/heavy_profile.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_TOGGLE_COLLECT
#endif

namespace {
constexpr int kRepaints = 15;
constexpr int kFrames = 600;
constexpr int kPacedSeconds = 2;
constexpr int kPacedPairs = 7;

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + now.tv_nsec / 1e6;
}

double medianOf(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const int n = int(values.size());
    if (n == 0)
        return 0.0;
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2.0;
}

QString configDir(const QString &home)
{
    return home + QStringLiteral("/.config/Murvex/Terminal Murvex");
}

QStringList coinsOf(const QTableWidget *table)
{
    QStringList coins;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *item = table->item(row, 0);
        if (item && item->text().endsWith(QLatin1String("USDT")))
            coins.append(item->text());
    }
    return coins;
}

QString tickerFrame(const QString &symbol, qint64 sequence)
{
    const double drift = std::sin(static_cast<double>(sequence) * 0.37);
    const double price = 100.0 + 3.0 * drift;
    return QStringLiteral(R"({"stream":"%1@ticker","data":{"e":"24hrTicker","E":%2,"s":"%3",)"
                          R"("p":"0.5","P":"%4","c":"%5","o":"100.0","h":"103.0","l":"97.0","v":"48745.3"}})")
        .arg(symbol.toLower(), QString::number(QDateTime::currentMSecsSinceEpoch()), symbol,
             QString::number(2.0 * drift, 'f', 3), QString::number(price, 'f', 8));
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The GUI thread's time over `seconds`, with every coin's frame handed over at the real rate or none.
double pacedCpuMs(MainWindow &window, const QStringList &coins, int seconds, bool frames)
{
    QElapsedTimer since;
    qint64 sent = 0;
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    pace.setInterval(5);
    // Without frames the same timer runs, with nothing to send, so that only the frames differ.
    QObject::connect(&pace, &QTimer::timeout, &window, [&]() {
        const qint64 due = frames ? since.elapsed() * coins.size() / 1000 : 0;
        for (; sent < due; ++sent)
            window.onBinanceTicker(tickerFrame(coins.at(int(sent % coins.size())), sent));
    });
    const double start = threadCpuMs();
    since.start();
    pace.start();
    runFor(seconds * 1000);
    return threadCpuMs() - start;
}

std::unique_ptr<MainWindow> settledWindow()
{
    auto window = std::make_unique<MainWindow>();
    window->resize(1320, 820);
    window->show();
    // The data start runs a moment after the window opens; its requests fail at once on the closed
    // loopback port. What is left after that is the window at rest.
    runFor(1500);
    return window;
}

int runChild(int argc, char **argv)
{
    qInstallMessageHandler(quietOffscreenWarnings);
    QApplication app(argc, argv);
    applyApplicationIdentity(app);
    std::unique_ptr<MainWindow> window = settledWindow();
    const QStringList coins = coinsOf(window->quoteTable);
    if (coins.isEmpty()) {
        std::fprintf(stderr, "child: no coin in the list\n");
        return 1;
    }
    QList<double> repaints;
    for (int i = 0; i < kRepaints; ++i) {
        const double start = threadCpuMs();
        window->repaint();
        repaints.append(threadCpuMs() - start);
    }
    QList<double> handler;
    QList<double> events;
    for (int i = 0; i < kFrames; ++i) {
        const QString frame = tickerFrame(coins.at(i % coins.size()), i);
        const double start = threadCpuMs();
        window->onBinanceTicker(frame);
        const double handled = threadCpuMs();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const double done = threadCpuMs();
        handler.append(handled - start);
        events.append(done - start);
    }
    runFor(500);
    // Quiet and busy spells in turn; the median pair leaves out the one a poll beat falls in.
    QList<double> pairs;
    for (int i = 0; i < kPacedPairs; ++i) {
        const double quiet = pacedCpuMs(*window, coins, kPacedSeconds, false);
        const double busy = pacedCpuMs(*window, coins, kPacedSeconds, true);
        pairs.append((busy - quiet) / (double(coins.size()) * kPacedSeconds));
    }
    const double perFrame = medianOf(pairs);
    std::printf("result %.4f %.4f %.4f %.4f %lld\n", medianOf(repaints), medianOf(handler), medianOf(events),
                perFrame, static_cast<long long>(coins.size()));
    std::fflush(stdout);
    return 0;
}

int runCallgrind(int argc, char **argv, int frames)
{
    qInstallMessageHandler(quietOffscreenWarnings);
    QApplication app(argc, argv);
    applyApplicationIdentity(app);
    std::unique_ptr<MainWindow> window = settledWindow();
    const QStringList coins = coinsOf(window->quoteTable);
    if (coins.isEmpty())
        return 1;
    CALLGRIND_TOGGLE_COLLECT;
    for (int i = 0; i < frames; ++i) {
        window->onBinanceTicker(tickerFrame(coins.at(i % coins.size()), i));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_TOGGLE_COLLECT;
    window->repaint();
    CALLGRIND_TOGGLE_COLLECT;
    return 0;
}

struct ChildResult
{
    bool ok = false;
    double repaint = 0.0;
    double handler = 0.0;
    double events = 0.0;
    double paced = 0.0;
    int coins = 0;
};

QProcessEnvironment childEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &key : env.keys()) {
        if (key.startsWith(QLatin1String("MVX_")))
            env.remove(key);
    }
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    for (const EndpointInfo &info : endpointTable())
        env.insert(QString::fromLatin1(info.envVar), QStringLiteral("http://127.0.0.1:1"));
    env.insert(QStringLiteral("MVX_BINANCE_STREAM_URL"), QStringLiteral("ws://127.0.0.1:1"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

ChildResult measure(const QString &self, bool months)
{
    ChildResult result;
    QTemporaryDir home;
    if (months && !writeHeavyProfile(configDir(home.path()), monthsOfUseProfileSize()))
        return result;
    QProcess child;
    child.setProcessEnvironment(childEnvironment(home.path()));
    child.setWorkingDirectory(home.path());
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(self, {QStringLiteral("--child"), months ? QStringLiteral("months") : QStringLiteral("new")});
    child.waitForFinished(180000);
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        if (fields.size() == 6 && fields.at(0) == "result") {
            result.repaint = fields.at(1).toDouble();
            result.handler = fields.at(2).toDouble();
            result.events = fields.at(3).toDouble();
            result.paced = fields.at(4).toDouble();
            result.coins = fields.at(5).toInt();
            result.ok = true;
        }
    }
    return result;
}

void report(const char *label, const QList<ChildResult> &runs)
{
    QList<double> repaint, handler, events, paced;
    for (const ChildResult &run : runs) {
        repaint << run.repaint;
        handler << run.handler;
        events << run.events;
        paced << run.paced;
    }
    const double whole = medianOf(repaint);
    std::printf(
        "  %-12s (%d coins, %lld runs) whole repaint %7.3f ms | per price: handler %6.3f ms (1/%.0f), "
        "with events %6.3f ms (1/%.0f), paced %6.3f ms (1/%.0f)\n",
        label, runs.isEmpty() ? 0 : runs.first().coins, static_cast<long long>(runs.size()), whole,
        medianOf(handler), whole / medianOf(handler), medianOf(events), whole / medianOf(events),
        medianOf(paced), whole / std::max(1e-6, medianOf(paced)));
}
} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && QByteArray(argv[1]) == "--child")
        return runChild(argc, argv);
    if (argc >= 4 && QByteArray(argv[1]) == "--callgrind")
        return runCallgrind(argc, argv, std::max(1, QByteArray(argv[3]).toInt()));

    QCoreApplication app(argc, argv);
    if (argc >= 3 && QByteArray(argv[1]) == "--home") {
        // A home for a profiler's run: "--home DIR months" writes the months of use into DIR.
        return argc >= 4 && QByteArray(argv[3]) == "months"
                   ? (writeHeavyProfile(configDir(QString::fromLocal8Bit(argv[2])), monthsOfUseProfileSize())
                          ? 0
                          : 1)
                   : 0;
    }
    const int runs = argc >= 2 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    const QString self = QCoreApplication::applicationFilePath();
    QList<ChildResult> fresh;
    QList<ChildResult> months;
    // One run of each profile in turn, so that a machine whose load changes weighs on both alike.
    for (int i = 0; i < runs; ++i) {
        const ChildResult a = measure(self, false);
        const ChildResult b = measure(self, true);
        if (a.ok)
            fresh << a;
        if (b.ok)
            months << b;
    }
    std::printf("one live price on the GUI thread (thread CPU time, medians), beside one whole repaint\n");
    report("new user", fresh);
    report("months of use", months);
    return fresh.isEmpty() || months.isEmpty() ? 1 : 0;
}
