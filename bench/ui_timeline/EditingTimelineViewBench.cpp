// One 20 Hz status tick with nothing the view shows changed, through the editing timeline view
// around its canvas (bar, window picker and its probe, gutter, footer), beside a bare widget
// receiving the same tick. The counters report the relayouts of the canvas area, the bar's
// placements and the picker's updates: all stay at zero.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "AppTestSupport.h"
#include "OffscreenApplication.h"
#include "ui/timeline/EditingTimelineView.h"
#include "ui/timeline/TimelineBar.h"
#include "ui/timeline/TimelineWindowPicker.h"

namespace velmorant {
namespace {

/// A recording at 30 fps with a 60-second delay on air.
std::unique_ptr<AppState> recordingModel() {
    auto model = test::makeState();
    model->settings().programDelayEnabled.set(true);
    model->engine.mutate([](EngineStatus& engine) {
        engine.hasFrames = true;
        engine.frameRate = FrameRate{1, 30};
        engine.liveFrame = 4800;
        engine.seriesID = Uuid::random();
        engine.captureState = CaptureState::capturing();
    });
    model->programDelay.mutate([](ProgramDelayStatus& delay) {
        delay.programFrame = 3000;
        delay.liveFrame = 4800;
        delay.state = ProgramDelayState::onAir();
    });
    ClocksSnapshot clocks = model->clocks.snapshot();
    clocks.liveFrame = 4800;
    clocks.programFrame = 3000;
    clocks.delayFrames = 1800;
    model->clocks.apply(clocks);
    test::mainExecutor().drain();
    return model;
}

/// The status of one tick: the same delay status and engine status published again.
void tick(AppState& model) {
    model.programDelay.forceSet(model.programDelay());
    model.engine.forceSet(model.engine());
}

void BM_EditingTimelineView_clockTick(benchmark::State& state) {
    test::offscreenApplication();
    auto model = recordingModel();
    EditingTimelineView view(*model);
    view.resize(1400, 220);
    view.show();
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    const int areaLayouts = view.areaLayouts();
    const int placements = view.bar()->barLayout()->placements();
    const int updates = view.bar()->windowPicker()->updates();
    for (auto _ : state) {
        tick(*model);
        QApplication::processEvents();
    }
    state.counters["areaLayouts"] = double(view.areaLayouts() - areaLayouts);
    state.counters["barPlacements"] = double(view.bar()->barLayout()->placements() - placements);
    state.counters["pickerUpdates"] = double(view.bar()->windowPicker()->updates() - updates);
}

void BM_EditingTimelineView_clockTickBareWidget(benchmark::State& state) {
    test::offscreenApplication();
    auto model = recordingModel();
    QWidget widget;
    widget.resize(1400, 220);
    widget.show();
    int heard = 0;
    Connection delay = model->programDelay.connect([&](const ProgramDelayStatus&) { widget.update(); ++heard; });
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    for (auto _ : state) {
        tick(*model);
        QApplication::processEvents();
    }
    benchmark::DoNotOptimize(heard);
}

BENCHMARK(BM_EditingTimelineView_clockTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditingTimelineView_clockTickBareWidget)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant
