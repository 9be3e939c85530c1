// The diagnostics pane under load, offscreen over the tests' model:
// - one 20 Hz status tick through the nineteen figures (only the cells whose figure changed
//   repaint, and none lays out the grid again) and the redraw of what it marked dirty, beside a
//   bare widget setting nineteen texts every tick, and the same tick while the pane is not shown
//   (it should cost next to nothing); "texts" counts the figure texts a tick changes;
// - one log entry appended at the 500-entry bound into the shown, Info-filtered list, beside a
//   model that resets itself for every entry.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QStringListModel>
#include <QVBoxLayout>

#include "AppTestSupport.h"
#include "OffscreenApplication.h"
#include "app/AppState.h"
#include "ui/alerts/model/DiagnosticsLogModel.h"
#include "ui/alerts/DiagnosticsView.h"

namespace velmorant {
namespace {

void tick(AppState& state, int step) {
    state.diagnostics.mutate([&](DiagnosticsSnapshot& d) {
        d.uptimeSeconds = step / 20.0;
        d.captureFPS = 59.94 - (step % 3) * 0.01;
        d.expectedFPS = 59.94;
        d.encodedFrames = step * 3;
        d.writtenFrames = step * 3 - 1;
        d.diskWriteBytesPerSecond = 40e6 + step % 7;
        d.programClock.ticks = step * 3;
    });
}

void BM_DiagnosticsStats_Tick(benchmark::State& bench) {
    test::offscreenApplication();
    auto model = test::makeState();
    DiagnosticsView view(*model, *model, model->alertsModel, *model);
    view.resize(900, 700);
    view.show();
    QApplication::processEvents();
    int step = 0;
    const int writes = view.labelWrites();
    for (auto _ : bench) {
        tick(*model, ++step);
        // The window draws what the tick marked dirty, as it does between frames.
        QApplication::processEvents();
    }
    bench.counters["texts"] = benchmark::Counter(view.labelWrites() - writes, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DiagnosticsStats_Tick)->Unit(benchmark::kMicrosecond);

void BM_DiagnosticsStats_TickHidden(benchmark::State& bench) {
    test::offscreenApplication();
    auto model = test::makeState();
    DiagnosticsView view(*model, *model, model->alertsModel, *model);
    view.setActive(false);
    const int writes = view.labelWrites();
    int step = 0;
    for (auto _ : bench) tick(*model, ++step);
    if (view.labelWrites() != writes) bench.SkipWithError("the hidden pane set labels");
}
BENCHMARK(BM_DiagnosticsStats_TickHidden)->Unit(benchmark::kMicrosecond);

void BM_BareStatsWidget_Tick(benchmark::State& bench) {
    test::offscreenApplication();
    QWidget bare;
    auto* column = new QVBoxLayout(&bare);
    std::vector<QLabel*> labels;
    for (int i = 0; i < 19; ++i) labels.push_back(new QLabel(&bare)), column->addWidget(labels.back());
    bare.resize(900, 300);
    bare.show();
    QApplication::processEvents();
    int step = 0;
    for (auto _ : bench) {
        ++step;
        for (int i = 0; i < 19; ++i) labels[size_t(i)]->setText(QString::number(step * 3 + i));
        QApplication::processEvents();
    }
}
BENCHMARK(BM_BareStatsWidget_Tick)->Unit(benchmark::kMicrosecond);

std::vector<LogEntry> fullLog() {
    std::vector<LogEntry> log;
    for (int i = 0; i < 500; ++i)
        log.push_back({Uuid::random(), std::chrono::system_clock::now(), LogLevel(i % 5), LogCategory::app, "entry"});
    return log;
}

void BM_DiagnosticsLog_Append(benchmark::State& bench) {
    test::offscreenApplication();
    auto model = test::makeState();
    model->alertsModel.recentLog.set(fullLog());
    DiagnosticsView view(*model, *model, model->alertsModel, *model);
    view.resize(900, 700);
    view.show();
    QApplication::processEvents();
    int resets = 0;
    QObject::connect(view.logFilter(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    int step = 0;
    for (auto _ : bench) {
        model->alertsModel.recentLog.mutate([&](std::vector<LogEntry>& log) {
            log.erase(log.begin());
            log.push_back({Uuid::random(), std::chrono::system_clock::now(), LogLevel(++step % 5), LogCategory::app,
                           "a new entry"});
        });
        QApplication::processEvents();
    }
    if (resets != 0) bench.SkipWithError("the list was reset");
}
BENCHMARK(BM_DiagnosticsLog_Append)->Unit(benchmark::kMicrosecond);

void BM_ResettingLog_Append(benchmark::State& bench) {
    test::offscreenApplication();
    QStringList rows;
    for (int i = 0; i < 500; ++i) rows << "entry";
    QStringListModel model(rows);
    QListView list;
    list.setModel(&model);
    list.resize(900, 500);
    list.show();
    QApplication::processEvents();
    for (auto _ : bench) {
        rows.removeFirst();
        rows << "a new entry";
        model.setStringList(rows);  // one reset per entry
        list.scrollToBottom();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ResettingLog_Append)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant
