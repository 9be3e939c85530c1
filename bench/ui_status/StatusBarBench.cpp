// The status bar's costs on the GUI thread, offscreen over the tests' model:
// - building the lamp inputs and all nine lamps from a full state, beside one QLabel::setText;
// - a 20 Hz clock tick while recording and streaming (only the two clock labels change and
//   repaint), beside a bare label painting the same text;
// - laying out nine chips again after a real state change.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QLayout>

#include "AppTestSupport.h"
#include "OffscreenApplication.h"
#include "app/AppState.h"
#include "format/UIFormat.h"
#include "settings/AppSettings.h"
#include "ui/status/StatusBar.h"

namespace velmorant {
namespace {

/// Every lamp with something to say.
void populate(AppState& state) {
    state.settings().defaults()->set(StatusBar::showAllKey, true);
    state.settings().programDelayEnabled.set(true);
    EngineStatus engine;
    engine.deviceID = CaptureDeviceID{};
    engine.captureState = CaptureState::capturing();
    engine.signal = SignalStatus::locked(CaptureFormat::commonFormats().front());
    engine.format = CaptureFormat::commonFormats().front();
    engine.isRecording = true;
    engine.disk.isAvailable = true;
    engine.disk.volumeName = "Media";
    engine.disk.freeBytes = 500'000'000'000;
    state.engine.set(engine);
    RecordingEstimate estimate;
    estimate.inputs.freeBytes = 500'000'000'000;
    estimate.inputs.bytesPerSecond = 20e6;
    estimate.inputs.bufferSeconds = 1e9;
    state.recordingEstimate.set(estimate);
    ProgramDelayStatus delay;
    delay.state = ProgramDelayState::onAir();
    state.programDelay.set(delay);
    StreamStatus stream = state.stream();
    stream.state = StreamState::live(Date());
    state.stream.set(stream);
    NDIOutputStatus ndi;
    ndi.state = OutputState::running();
    ndi.receivers = 2;
    state.ndiOutput.set(ndi);
    state.replayModel.pendingExports.set(std::vector<ClipExportRequest>(2));
}

/// The bar drawn offscreen at a width where every lamp shows its title.
std::unique_ptr<StatusBar> shownBar(AppState& state) {
    auto bar = std::make_unique<StatusBar>(state, [](ShelfTab) {}, false);
    bar->resize(1600, bar->sizeHint().height());
    bar->show();
    QApplication::processEvents();
    return bar;
}

void BM_StatusLamps_Build(benchmark::State& bench) {
    test::offscreenApplication();
    auto model = test::makeState();
    populate(*model);
    size_t lamps = 0;
    for (auto _ : bench) {
        std::vector<Lamp> built = StatusLamps::build(StatusLampSources::read(*model, false), true);
        lamps = built.size();
        benchmark::DoNotOptimize(built);
    }
    bench.counters["lamps"] = double(lamps);
}
BENCHMARK(BM_StatusLamps_Build)->Unit(benchmark::kMicrosecond);

void BM_StatusLamps_BaselineSetText(benchmark::State& bench) {
    test::offscreenApplication();
    QLabel label;
    int step = 0;
    for (auto _ : bench) label.setText(QString::number(++step));
}
BENCHMARK(BM_StatusLamps_BaselineSetText)->Unit(benchmark::kMicrosecond);

void BM_StatusBar_ClockTick(benchmark::State& bench) {
    test::offscreenApplication();
    auto model = test::makeState();
    populate(*model);
    auto shown = shownBar(*model);
    StatusBar& bar = *shown;
    const int paints = bar.paints(), rebuilds = bar.rebuilds();
    int step = 0;
    for (auto _ : bench) {
        ClocksSnapshot clocks = model->clocks.snapshot();
        clocks.recordedSeconds = ++step;
        clocks.streamElapsedSeconds = step;
        model->clocks.apply(clocks);
        QApplication::processEvents();
    }
    bench.counters["barPaints"] = double(bar.paints() - paints);
    bench.counters["rebuilds"] = double(bar.rebuilds() - rebuilds);
}
BENCHMARK(BM_StatusBar_ClockTick)->Unit(benchmark::kMicrosecond);

void BM_StatusBar_ClockTickBaseline(benchmark::State& bench) {
    test::offscreenApplication();
    QLabel label;
    label.show();
    int step = 0;
    for (auto _ : bench) {
        label.setText(QString::fromStdString(UIFormat::streamClock(++step)));
        label.repaint();
    }
}
BENCHMARK(BM_StatusBar_ClockTickBaseline)->Unit(benchmark::kMicrosecond);

void BM_StatusBar_Relayout(benchmark::State& bench) {
    test::offscreenApplication();
    auto model = test::makeState();
    populate(*model);
    auto shown = shownBar(*model);
    StatusBar& bar = *shown;
    bool poor = false;
    for (auto _ : bench) {
        // The stream's quality flips the stream lamp between its live clock and a weak-connection text.
        StreamHealth health = model->streamHealth();
        health.quality = (poor = !poor) ? StreamConnectionQuality::poor : StreamConnectionQuality::good;
        model->streamHealth.set(health);
        bar.findChild<QWidget*>("lamps")->layout()->activate();
    }
}
BENCHMARK(BM_StatusBar_Relayout)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant
