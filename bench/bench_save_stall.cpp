// What a save of the settings costs the GUI thread, with months of data beside a small profile, in one
// run: 20,000 alert-history entries, 500 armed alerts, 5 portfolios holding 2,000 transactions and 300
// drawings against 20 of each. The GUI thread takes its copy and hands it to the writer; building the
// file and writing it happen on the writer's thread, waited for outside the timed part. The last run
// does the whole save (build, serialise, write) on one thread, as every save did before, for scale.
//
//   bench_save_stall --benchmark_repetitions=15 --benchmark_report_aggregates_only=true

#include "alerts/price_alert.h"
#include "bench/gui_benchmark_main.h"
#include "portfolio/portfolio_model.h"
#include "settings/atomic_file.h"
#include "settings/json_file.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QJsonArray>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
std::unique_ptr<MainWindow> makeWindow(int historyEntries, int alertCount, int transactions, int drawings)
{
    auto window = std::make_unique<MainWindow>();
    QList<PriceAlert> alerts;
    for (int i = 0; i < alertCount; ++i)
        alerts.append(
            {QStringLiteral("SYM%1.SA").arg(i % 300), 10.0 + i * 0.25, i % 2 == 0, false, i % 5 == 0, 0});
    window->alerts = alerts;
    QList<AlertHistoryEntry> history;
    history.reserve(historyEntries);
    for (int i = 0; i < historyEntries; ++i)
        history.append({QStringLiteral("2026-%1-%2 10:%3:00")
                            .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                            .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                            .arg(i % 60, 2, 10, QLatin1Char('0')),
                        i % 3 ? QStringLiteral("Triggered") : QStringLiteral("Armed"),
                        QStringLiteral("SYM%1.SA").arg(i % 300),
                        QStringLiteral(">= %1").arg(10.0 + i % 500, 0, 'f', 4), 10.0 + i % 500,
                        10.5 + i % 500, QStringLiteral("Active / Repeat")});
    window->alertHistory = history;
    for (int p = 0; p < 5; ++p) {
        const QString name = p == 0 ? window->activePortfolio : QStringLiteral("Portfolio %1").arg(p);
        QList<PortfolioPosition> positions;
        for (int i = 0; i < 20; ++i)
            positions.append({QStringLiteral("SYM%1.SA").arg(i + p * 20), 10.0 + i, 9.5 + i});
        QList<PortfolioTransaction> flows;
        for (int i = 0; i < transactions / 5; ++i)
            flows.append({QStringLiteral("2024-01-02T09:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')),
                          i % 3 ? QStringLiteral("cash") : QStringLiteral("dividend"),
                          i % 3 ? QString() : QStringLiteral("SYM%1.SA").arg(i % 20), 10.0 * (i % 7) - 25.0,
                          i % 2 ? QStringLiteral("USD") : QStringLiteral("BRL"), QStringLiteral("note")});
        window->portfolioPositions.insert(name, positions);
        window->portfolioTransactions.insert(name, flows);
        window->portfolioBaseCurrency.insert(name, QStringLiteral("BRL"));
    }
    QJsonObject chartDrawings;
    for (int i = 0; i < drawings; ++i)
        chartDrawings.insert(
            QStringLiteral("SYM%1.SA|1m").arg(i),
            QJsonArray{QJsonObject{{"type", "hline"}, {"price1", 10.0 + i}, {"locked", false}}});
    window->chartDrawings = chartDrawings;
    window->saveLocalSettings();
    window->flushSaves();
    QApplication::processEvents();
    return window;
}

std::unique_ptr<MainWindow> heavy()
{
    return makeWindow(20000, 500, 2000, 300);
}

std::unique_ptr<MainWindow> light()
{
    return makeWindow(20, 20, 20, 20);
}

void saveOnTheGuiThread(benchmark::State &state, std::unique_ptr<MainWindow> window)
{
    for (auto _ : state) {
        window->saveLocalSettings();
        state.PauseTiming();
        window->flushSaves();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SaveGuiThreadMonthsOfData(benchmark::State &state)
{
    saveOnTheGuiThread(state, heavy());
}

void BM_SaveGuiThreadSmallProfile(benchmark::State &state)
{
    saveOnTheGuiThread(state, light());
}

// The whole save on one thread, for scale: the file built, serialised and written where it is asked.
void BM_SaveWholeOnOneThreadMonthsOfData(benchmark::State &state)
{
    std::unique_ptr<MainWindow> window = heavy();
    const QString path = window->localSettingsWritePath();
    for (auto _ : state) {
        QJsonObject object;
        window->insertWorkspaceKeys(object);
        object.insert(QStringLiteral("alerts"), alertsToJson(window->alerts));
        object.insert(QStringLiteral("alert_history"), alertHistoryToJson(window->alertHistory));
        object.insert(QStringLiteral("portfolios"), window->portfoliosToJson());
        benchmark::DoNotOptimize(writeFileAtomically(path, jsonObjectFileBytes(object), true));
    }
    state.SetItemsProcessed(state.iterations());
}
} // namespace

// A fixed count: each save's write is waited for outside the timed part, which the library's own choice
// of iterations (by timed time alone) would repeat for minutes.
BENCHMARK(BM_SaveGuiThreadMonthsOfData)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SaveGuiThreadSmallProfile)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SaveWholeOnOneThreadMonthsOfData)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv)
{
    return runGuiBenchmarks(argc, argv);
}
