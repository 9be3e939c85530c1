// The main deck window's share of one 20 Hz status tick when nothing changed: the tick writes
// every status record the window reads with its current value; the window must apply nothing.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "AppTestSupport.h"
#include "ui/frame/MainWindow.h"

namespace velmorant {
namespace {

void BM_MainWindow_unchangedTick(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto model = test::makeState();
    MainWindow::Options options;
    options.skipStartupTask = true;
    MainWindow window(*model, std::move(options));
    window.resize(1400, 800);
    window.show();
    QApplication::processEvents();
    const int appliedBefore = window.applyCount();
    for (auto _ : state) {
        model->stream.set(StreamStatus(model->stream()));
        model->program.set(ProgramStatus(model->program()));
        model->engine.set(EngineStatus(model->engine()));
        model->replayModel.archive.set(model->replayModel.archive());
        model->streamsModel.pendingProgramSource.set(model->streamsModel.pendingProgramSource());
        model->sidebar.set(model->sidebar());
        QApplication::processEvents();
    }
    state.counters["applies"] = double(window.applyCount() - appliedBefore);
}

BENCHMARK(BM_MainWindow_unchangedTick)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant
