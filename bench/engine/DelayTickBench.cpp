// The status tick's delay step with a delay on air: the speed steering (with its quiet check),
// the pause catch-up over a 2 h unaired window at 59.94 fps against an edit list of 500 edits,
// and the missing-frame check; beside the delay channel's step with no delay at all.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "AppTestSupport.h"
#include "BenchCoordinator.h"
#include "engine/EngineTestSupport.h"
#include "base/HostTime.h"
#include "delay/ProgramTimeline.h"
#include "delaychannel/DelayChannelService.h"
#include "delaychannel/DelaySteering.h"
#include "delaychannel/DelayEditPlan.h"
#include "engine/EngineCoordinator.h"
#include "media/WaveformStore.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

const FrameRate rate{1001, 60000};

void BM_DelayTick_noDelay(benchmark::State& state) {
    test::BenchCoordinator bench;
    double now = 0;
    for (auto _ : state) {
        now += EngineCoordinator::statusInterval;
        bench.coordinator->delayChannel().tick(now);
    }
}
BENCHMARK(BM_DelayTick_noDelay)->Unit(benchmark::kMicrosecond);

void BM_DelayTick_twoHoursUnaired(benchmark::State& state) {
    // Two hours of sound between Program and live: speech with a 1 s pause every 10 s.
    const int64_t program = 1000;
    const int64_t live = program + rate.frames(2 * 3600);
    WaveformStore waveforms(rate, 2 * 3600 + 60);
    const auto loud = test::stereoPacket(800, 0.5).packet;
    const auto quiet = test::stereoPacket(800, 0.0).packet;
    const int64_t period = rate.frames(10), pause = rate.frames(1);
    for (int64_t frame = 0; frame <= live; ++frame)
        waveforms.ingest(frame % period < pause ? quiet : loud, rate.time(frame));
    // 500 operator edits spread over the window, each over one of the pauses.
    ProgramTimeline timeline(rate);
    for (int i = 0; i < 500; ++i) {
        EditDecision edit;
        edit.sourceStart = program + rate.frames(3) + int64_t(i) * period;
        edit.sourceEnd = edit.sourceStart + pause;
        edit.action = EditAction::remove();
        timeline.apply(edit);
    }

    DelaySteering::Memory memory;
    DelaySteering::Input input;
    input.hasEngine = true;
    input.state = ProgramDelayState::onAir();
    input.programFrame = program;
    input.rate = rate;
    input.programOnDelay = true;
    input.returning = ReturnToLiveState::CatchUp{10};
    input.effectiveDelayFrames = rate.frames(0.3);
    input.delaySeconds = 10;
    input.speedPercent = 5;
    const auto isQuiet = [&](std::optional<int64_t> frame) {
        const auto [left, right] = waveforms.samples(FrameRange{*frame, *frame + 2}, 1);
        return std::max(left.front(), right.front()) < DelaySteering::quietLevel;
    };
    const int64_t excess = live - program;
    int64_t found = 0;
    int64_t missing = 0;
    for (auto _ : state) {
        // The catch-up, then the watch, then the steering, as the tick runs them.
        found += int64_t(DelayEditPlan::catchUpRemovals(waveforms, timeline, program, live, excess, rate).size());
        benchmark::DoNotOptimize(DelaySteering::missingTooFast(missing, missing + 1, rate.fps()));
        ++missing;
        input.now += DelaySteering::interval;
        memory.finishingSince = input.now;  // keeps asking whether Program is quiet
        benchmark::DoNotOptimize(DelaySteering::step(memory, input, isQuiet));
    }
    state.counters["removalsPerPass"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_DelayTick_twoHoursUnaired)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant
