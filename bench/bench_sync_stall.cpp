// The GUI thread's longest stall across one Sync Now, with a heavy user's months of data (600 symbols with
// 120 coins, 1,000 alerts, 40,000 history entries, 10 portfolios with 5,000 records, 600 drawings) beside a
// new user's home, in the same run; and one whole repaint of each window, the unit the stalls are judged by.
//
//   BM_SyncNowStall     nothing newer on the service: the pull brings the whole remote state back and the
//                       whole local snapshot is uploaded (the everyday road).
//   BM_DownloadStall    the service holds newer alerts and portfolios (another machine's hits and a cash
//                       flow), with the same list, settings and workspace; the question is answered Yes.
//   BM_Repaint          window->repaint() of the whole window.
//
// The time reported is the longest gap between two turns of the GUI thread's event loop (a 1 ms timer
// notes each turn) from the press to the last box's answer, message boxes included; beside it the
// longest stretch of the GUI thread's own work (its CPU time between two turns), which a busy machine
// does not stretch. The account service
// is a loopback server on a thread of its own, so that its parsing and serialising of megabytes is not
// the window's. The window's market data is stopped once it has started: its providers point at a closed
// port, and their failures are not what is measured here.
//
//   bench_sync_stall --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "bench/gui_benchmark_main.h"
#include "bench/loopback_server_thread.h"
#include "settings/config_paths.h"
#include "shell/main_window.h"
#include "tests/support/heavy_profile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>
#include <future>
#include <memory>

namespace {
const QStringList kNamespaces{"settings", "watchlists", "alerts", "workspace", "portfolios"};

// The account service: "pull.php" answers with the items the bench hands it, each pull at a version one
// above the last when `newer` is set; "push.php" accepts any upload at the current version.
class SyncService : public LoopbackServerThread
{
public:
    QString start() { return QStringLiteral("http://127.0.0.1:%1").arg(startListening()); }

    void serve(const QList<QJsonObject> &variants, int version, bool newer)
    {
        QList<QList<QByteArray>> payloads;
        for (const QJsonObject &items : variants) {
            QList<QByteArray> serialised;
            for (const QString &name : kNamespaces)
                serialised << QJsonDocument(items.value(name).toObject()).toJson(QJsonDocument::Compact);
            payloads << serialised;
        }
        const QMutexLocker lock(&m_mutex);
        m_payloads = payloads;
        m_version = version;
        m_newer = newer;
        m_pulls = 0;
    }

    ~SyncService() override
    {
        quit();
        wait();
    }

private:
    void accept(QTcpSocket *socket) override
    {
        auto *buffer = new QByteArray;
        QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            const QByteArray head = buffer->left(headerEnd);
            qsizetype length = 0;
            for (const QByteArray &line : head.split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            if (buffer->size() < headerEnd + 4 + length)
                return;
            const QByteArray body = answer(head.left(head.indexOf('\r')));
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                          "Content-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    }

    QByteArray answer(const QByteArray &requestLine)
    {
        const QMutexLocker lock(&m_mutex);
        const bool pull = requestLine.contains("/pull.php");
        if (pull && m_newer)
            ++m_version;
        QByteArray items;
        for (int i = 0; i < kNamespaces.size(); ++i) {
            if (i)
                items += ',';
            items += '"' + kNamespaces.at(i).toUtf8() + "\":{\"version\":" + QByteArray::number(m_version);
            if (pull)
                items += ",\"payload\":" + m_payloads.at(m_pulls % m_payloads.size()).at(i);
            items += '}';
        }
        if (pull)
            ++m_pulls;
        return "{\"ok\":true,\"items\":{" + items + "}}";
    }

    QMutex m_mutex;
    QList<QList<QByteArray>> m_payloads;
    int m_version = 1;
    bool m_newer = false;
    int m_pulls = 0;
};

SyncService &service()
{
    static SyncService *running = [] {
        auto *server = new SyncService;
        qputenv("MVX_SERVICE_URL", server->start().toUtf8());
        return server;
    }();
    return *running;
}

// The longest time the GUI thread went without a turn of its event loop while it runs, as the user sees
// it (the wall clock) and as the thread's own work (its CPU time between two turns): on a shared machine
// the first also holds the time the thread waited for a core.
class StallProbe
{
public:
    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { note(); });
    }
    void start()
    {
        m_longest = 0;
        m_longestBusy = 0;
        m_clock.start();
        m_last = 0;
        m_lastBusy = threadCpuNs();
        m_timer.start();
    }
    void stop()
    {
        note();
        m_timer.stop();
    }
    double wallSeconds() const { return double(m_longest) / 1e9; }
    double busySeconds() const { return double(m_longestBusy) / 1e9; }

private:
    static qint64 threadCpuNs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }
    void note()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 busy = threadCpuNs();
        m_longest = std::max(m_longest, now - m_last);
        m_longestBusy = std::max(m_longestBusy, busy - m_lastBusy);
        m_last = now;
        m_lastBusy = busy;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_lastBusy = 0;
    qint64 m_longestBusy = 0;
};

// Answers the question with Yes and every other box with OK, as soon as it shows.
class BoxAnswers
{
public:
    BoxAnswers()
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            QAbstractButton *button = box->button(QMessageBox::Yes);
            if (!button)
                button = box->button(QMessageBox::Ok);
            if (button)
                button->click();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A window over a heavy user's files, or over a new user's (no files at all).
std::unique_ptr<MainWindow> makeWindow(bool heavy)
{
    const QString config = configDirectoryPath();
    QDir(config).removeRecursively();
    if (heavy)
        writeHeavyProfile(config, monthsOfUseProfileSize());
    auto window = std::make_unique<MainWindow>();
    window->resize(1320, 820);
    window->show();
    window->grab();
    settle(600); // the data start runs 250 ms after construction
    window->stopAllStreams();
    settle(200);
    window->settings.authToken = QStringLiteral("bench-session");
    for (const QString &name : kNamespaces)
        window->settings.syncVersions.insert(name, 1);
    window->flushSaves();
    return window;
}

// The window's state as another machine would have uploaded it, the alerts and portfolios changed by
// `mark`: one more history entry, one more cash flow.
QJsonObject remoteItems(MainWindow &window, int mark)
{
    QJsonObject items = window.buildSyncSnapshot();
    if (mark > 0) {
        QJsonObject alerts = items.value("alerts").toObject();
        QJsonArray history = alerts.value("history").toArray();
        history.append(alertHistoryEntryToJson(heavyProfileHistoryEntry(100000 + mark)));
        alerts.insert("history", history);
        items.insert("alerts", alerts);
        QJsonObject portfolios = items.value("portfolios").toObject();
        QJsonArray list = portfolios.value("items").toArray();
        QJsonObject first = list.first().toObject();
        QJsonArray flows = first.value("transactions").toArray();
        flows.append(QJsonObject{{"timestamp", "2026-06-01T10:00:00"},
                                 {"type", "cash"},
                                 {"symbol", ""},
                                 {"amount", 100.0 + mark},
                                 {"currency", "USD"},
                                 {"note", "other machine"}});
        first.insert("transactions", flows);
        list.replace(0, first);
        portfolios.insert("items", list);
        items.insert("portfolios", portfolios);
    }
    return items;
}

// The manual time is the longest wall-clock stall of each press; "busy_ms" the longest stretch of the GUI
// thread's own work, and "worst_ms" the longest wall-clock stall of all presses.
void measureSync(benchmark::State &state, MainWindow &window)
{
    BoxAnswers answers;
    StallProbe probe;
    double worst = 0.0;
    double busy = 0.0;
    for (auto _ : state) {
        probe.start();
        window.pullAccountSync();
        probe.stop();
        worst = std::max(worst, probe.wallSeconds());
        busy += probe.busySeconds();
        state.SetIterationTime(probe.wallSeconds());
        state.PauseTiming();
        window.flushSaves();
        settle(50);
        state.ResumeTiming();
    }
    state.counters["busy_ms"] = benchmark::Counter(busy * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["worst_ms"] = worst * 1000.0;
}

void BM_SyncNowStall(benchmark::State &state)
{
    std::unique_ptr<MainWindow> window = makeWindow(state.range(0) != 0);
    service().serve({window->buildSyncSnapshot()}, 1, false);
    measureSync(state, *window);
    if (window->settings.syncLastStatus != QLatin1String("uploaded"))
        state.SkipWithError("nothing was uploaded");
}

void BM_DownloadStall(benchmark::State &state)
{
    std::unique_ptr<MainWindow> window = makeWindow(state.range(0) != 0);
    service().serve({remoteItems(*window, 1), remoteItems(*window, 2)}, 1, true);
    measureSync(state, *window);
    if (window->settings.syncLastStatus != QLatin1String("downloaded"))
        state.SkipWithError("nothing was downloaded");
}

void BM_Repaint(benchmark::State &state)
{
    std::unique_ptr<MainWindow> window = makeWindow(state.range(0) != 0);
    for (auto _ : state)
        window->repaint();
}
} // namespace

BENCHMARK(BM_SyncNowStall)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("heavy")
    ->UseManualTime()
    ->Iterations(12)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownloadStall)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("heavy")
    ->UseManualTime()
    ->Iterations(12)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Repaint)->Arg(1)->Arg(0)->ArgName("heavy")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runGuiBenchmarks(argc, argv);
}
