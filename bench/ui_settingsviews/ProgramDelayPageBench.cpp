// The Program Delay page on screen under a 20 Hz status publish that changes nothing it shows
// (the engine's segment count moves), beside an empty slot on the same signal: the page's share
// of the tick is its view-state check. The counters report the page's redraws and paints over the
// run; both should stay 0, and the time per tick well under 0.5 ms (a hundredth of the tick).
// Offscreen, over the tests' model.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>

#include "AppTestSupport.h"
#include "OffscreenApplication.h"
#include "ui/settingsviews/ProgramDelaySettings.h"

namespace velmorant {
namespace {

/// Counts the paints of the widgets it watches.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

void publish(AppState& state, int step) {
    state.engine.mutate([step](EngineStatus& status) { status.segmentCount = step; });
    QApplication::processEvents();
}

void BM_ProgramDelayPage_StatusTick(benchmark::State& bench) {
    test::offscreenApplication();
    auto model = test::makeState();
    model->settings().programDelayEnabled.set(true);
    ProgramDelaySettings page(*model);
    page.resize(640, 580);
    page.show();
    QApplication::processEvents();
    PaintCounter counter;
    for (QWidget* child : page.findChildren<QWidget*>()) child->installEventFilter(&counter);
    const int before = page.applied();
    int step = 0;
    for (auto _ : bench) publish(*model, ++step);
    bench.counters["rebuilds"] = page.applied() - before;
    bench.counters["paints"] = counter.paints;
}
BENCHMARK(BM_ProgramDelayPage_StatusTick)->Unit(benchmark::kMicrosecond);

void BM_EmptySlot_StatusTick(benchmark::State& bench) {
    test::offscreenApplication();
    auto model = test::makeState();
    int heard = 0;
    const Connection slot = model->engine.connect([&](const EngineStatus&) { ++heard; });
    int step = 0;
    for (auto _ : bench) publish(*model, ++step);
    benchmark::DoNotOptimize(heard);
}
BENCHMARK(BM_EmptySlot_StatusTick)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant
