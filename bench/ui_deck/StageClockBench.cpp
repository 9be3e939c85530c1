// A stage of three monitor frames, each with a clock leaf in its header, under the model's clock
// tick (20 a second in the application): the main-thread time of one tick (the clocks applied,
// the leaves evaluated and the changed ones repainted) and the paints it costs, which should be
// the leaves whose text changed and nothing else. Offscreen over the tests' model.
#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>
#include <QHBoxLayout>

#include "AppTestSupport.h"
#include "OffscreenApplication.h"
#include "capture/TimeFormatter.h"
#include "ui/stage/MonitorFrame.h"
#include "ui/stage/VideoSurfaceHost.h"

namespace velmorant {
namespace {

void BM_MonitorFrame_ClockTick_ThreeLeaves(benchmark::State& state) {
    test::offscreenApplication();
    auto model = test::makeState();
    QWidget stage;
    auto* row = new QHBoxLayout(&stage);
    using F = ClocksSnapshot::Field;
    const std::pair<const char*, ClockLeafFunction> monitors[] = {
        {"Inspect", {{F::replayOffsetFromLiveSeconds},
                     [](const Clocks& clocks) { return "Vazaro " + TimeFormatter::compactOffset(clocks.replayOffsetFromLiveSeconds()); }}},
        {"Live", {{F::recordedSeconds},
                  [](const Clocks& clocks) { return TimeFormatter::compactOffset(clocks.recordedSeconds()); }}},
        {"Program", {{F::streamElapsedSeconds},
                     [](const Clocks& clocks) { return TimeFormatter::compactOffset(clocks.streamElapsedSeconds()); }}},
    };
    std::vector<MonitorFrame*> frames;
    for (const auto& [title, leaf] : monitors) {
        MonitorFrame::Header header;
        header.title = title;
        header.subtitle = title;
        header.subtitleLeaf = leaf;
        auto* frame = new MonitorFrame(model->clocks, header, false,
                                       new VideoSurfaceHost(monitorPictures(*model), MonitorChannel::program, true), nullptr, nullptr);
        frame->setTally(MonitorTally::preview);
        row->addWidget(frame);
        frames.push_back(frame);
    }
    stage.resize(1500, 300);
    stage.show();
    QApplication::processEvents();

    auto leafPaints = [&] {
        int total = 0;
        for (auto* frame : frames) total += frame->subtitleLeafText()->paints();
        return total;
    };
    auto framePaints = [&] {
        int total = 0;
        for (auto* frame : frames) total += frame->framePaints();
        return total;
    };
    const int leavesBefore = leafPaints(), framesBefore = framePaints();
    ClocksSnapshot next = model->clocks.snapshot();
    int64_t tick = 0, changedTexts = 0;
    for (auto _ : state) {
        // One tick of a running show at 20 Hz: every position moves by 0.05 s; each leaf's text
        // changes once a second (a new whole second), the live frame always.
        ++tick;
        const double seconds = tick * 0.05;
        next.replayOffsetFromLiveSeconds = -seconds;
        next.recordedSeconds = seconds;
        next.streamElapsedSeconds = seconds;
        next.liveFrame = tick * 3;
        const std::string before = frames[0]->subtitleLeafText()->text().toStdString();
        model->clocks.apply(next);
        QApplication::processEvents();
        if (frames[0]->subtitleLeafText()->text().toStdString() != before) changedTexts += 3;
    }
    state.counters["leaf_paints_per_tick"] = benchmark::Counter(double(leafPaints() - leavesBefore) / double(tick));
    state.counters["changed_texts_per_tick"] = benchmark::Counter(double(changedTexts) / double(tick));
    state.counters["frame_paints_per_tick"] = benchmark::Counter(double(framePaints() - framesBefore) / double(tick));
}
BENCHMARK(BM_MonitorFrame_ClockTick_ThreeLeaves)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant
