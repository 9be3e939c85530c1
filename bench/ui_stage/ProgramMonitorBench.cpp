// One 20 Hz clock tick through the Program and Live monitors with every chip showing (Program
// clock and timecode, outputs, bypass warning; Live timecode), beside a bare widget that sets the
// same chip texts on plain labels in the same program. Each tick moves the frames by one, so the
// timecodes change every tick and the clock every other; the counters give the chip paints per
// tick. The pictures are the video surfaces', measured with them. Offscreen, over the tests' model.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>

#include "AppTestSupport.h"
#include "OffscreenApplication.h"
#include "capture/TimeFormatter.h"
#include "settings/AppSettings.h"
#include "ui/stage/LiveMonitor.h"
#include "ui/stage/MediaCueBars.h"
#include "ui/stage/ProgramChips.h"
#include "ui/stage/ProgramMonitor.h"
#include "ui/stage/model/ProgramMonitorRules.h"

namespace velmorant {
namespace {

const Date start = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));

// Program on the live input, bypassing a running delay, on air, streaming and muted.
void everyChip(AppState& state) {
    state.settings().programDelayEnabled.set(true);
    state.settings().operatorMode.set(true);
    state.settings().showTimecodeOverlay.set(true);
    state.engine.mutate([](EngineStatus& s) {
        s.frameRate = FrameRate(1, 50);
        s.captureState = CaptureState::capturing();
    });
    state.programDelay.mutate([](ProgramDelayStatus& s) { s.state = ProgramDelayState::onAir(); });
    state.program.mutate([](ProgramStatus& s) {
        s.source = ProgramSource::live;
        s.outputWindowShowing = true;
    });
    state.stream.mutate([](StreamStatus& s) { s.state = StreamState::live(start); });
    state.delayEditsModel.programMuted.set(true);
}

// Frames move by one; the dates by 50 ms, so the tenths change every other tick.
void monitorTick(AppState& state, int64_t step) {
    ClocksSnapshot clocks = state.clocks.snapshot();
    clocks.liveFrame = 1000 + step;
    clocks.programFrame = 1000 + step;
    clocks.liveDate = start + std::chrono::milliseconds(50 * step);
    clocks.programDate = clocks.liveDate;
    state.clocks.apply(clocks);
}

void BM_ProgramMonitor_ClocksTick(benchmark::State& bench) {
    test::offscreenApplication();
    auto model = test::makeState();
    everyChip(*model);
    monitorTick(*model, 0);
    QWidget stage;
    auto* live = new LiveMonitor(*model, *model, *model, *model, model->clocks, model->settings(),
                                 monitorPictures(*model), new LiveMediaBar(*model, std::nullopt, false), false, true,
                                 &stage);
    auto* program = new ProgramMonitor(*model, false, start, true, &stage);
    live->setGeometry(0, 0, 640, 400);
    program->setGeometry(650, 0, 640, 400);
    stage.resize(1290, 400);
    stage.show();
    QApplication::processEvents();
    if (program->bypassChip()->isHidden() || program->timecodeChip()->isHidden() || program->clockChip()->isHidden())
        bench.SkipWithError("a chip is missing");
    auto paints = [&] {
        return program->clockChip()->paints() + program->timecodeChip()->paints() + live->timecodeChip()->paints();
    };
    const int before = paints();
    int64_t step = 0;
    for (auto _ : bench) {
        monitorTick(*model, ++step);
        QApplication::processEvents();
    }
    bench.counters["chipPaintsPerTick"] = double(paints() - before) / double(std::max<int64_t>(step, 1));
}
BENCHMARK(BM_ProgramMonitor_ClocksTick)->Unit(benchmark::kMicrosecond);

// The same three texts set on plain labels, only when they changed, and painted.
void BM_BareChips_ClocksTick(benchmark::State& bench) {
    test::offscreenApplication();
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    QLabel* labels[3];
    for (auto*& label : labels) {
        label = new QLabel(&row);
        layout->addWidget(label);
    }
    row.resize(640, 40);
    row.show();
    QApplication::processEvents();
    const FrameRate rate(1, 50);
    int64_t step = 0;
    for (auto _ : bench) {
        ++step;
        const Date date = start + std::chrono::milliseconds(50 * step);
        const QString texts[3] = {QString::fromStdString(TimeFormatter::clockWithTenths(date)),
                                  QString::fromStdString(TimeFormatter::timecode(1000 + step, rate)),
                                  QString::fromStdString(TimeFormatter::timecode(1000 + step, rate))};
        for (int i = 0; i < 3; ++i)
            if (labels[i]->text() != texts[i]) labels[i]->setText(texts[i]);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_BareChips_ClocksTick)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant
