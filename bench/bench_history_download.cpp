// A sync download of the alerts and portfolios namespaces applied to the window, beside the settings
// save that follows it, with a light user's data (20 history entries) and a heavy user's (20,000, with
// 500 alerts and 2,000 transactions: tests/support/heavy_profile.h), in the same run. Applying should
// stall the window no longer than the save does.
//
//   bench_history_download --benchmark_repetitions=15 --benchmark_report_aggregates_only=true

#include "bench/gui_benchmark_main.h"
#include "shell/main_window.h"
#include "tests/support/heavy_profile.h"

#include <QApplication>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
QJsonObject downloadedItems(int history)
{
    HeavyProfileSize size;
    size.history = history;
    if (history < 1000) {
        size.alerts = 5;
        size.transactions = 20;
        size.drawings = 10;
    }
    const QJsonObject local = heavyLocalSettings(size);
    const auto item = [](const QJsonObject &payload) {
        return QJsonObject{{"version", 2}, {"payload", payload}};
    };
    return QJsonObject{{"alerts", item(QJsonObject{{"alerts", local.value("alerts")},
                                                   {"history", local.value("alert_history")}})},
                       {"portfolios", item(local.value("portfolios").toObject())}};
}

std::unique_ptr<MainWindow> makeWindow()
{
    auto window = std::make_unique<MainWindow>();
    window->resize(1320, 820);
    window->show();
    window->grab();
    QApplication::processEvents();
    return window;
}

void BM_ApplyDownload(benchmark::State &state)
{
    std::unique_ptr<MainWindow> window = makeWindow();
    const QJsonObject items = downloadedItems(int(state.range(0)));
    for (auto _ : state) {
        window->applyAccountSyncItems(items);
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SaveAfterDownload(benchmark::State &state)
{
    std::unique_ptr<MainWindow> window = makeWindow();
    window->applyAccountSyncItems(downloadedItems(int(state.range(0))));
    QApplication::processEvents();
    for (auto _ : state) {
        window->saveLocalSettings();
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}
} // namespace

BENCHMARK(BM_ApplyDownload)->Arg(20)->Arg(20000)->ArgName("history")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAfterDownload)->Arg(20)->Arg(20000)->ArgName("history")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runGuiBenchmarks(argc, argv);
}
