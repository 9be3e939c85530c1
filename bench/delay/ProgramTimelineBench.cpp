#include <benchmark/benchmark.h>

#include <memory>

#include "AllocationCounter.h"
#include "delay/ProgramTimeline.h"
#include "diagnostics/AppLog.h"

using namespace velmorant;

namespace {

constexpr int64_t rangeCount = 1000;
constexpr int64_t spacing = 1000;  // a removed range of 300 frames every 1,000 frames

EditDecision removal(int64_t start, int64_t end) {
    return EditDecision{Uuid::random(), start, end, EditAction::remove(), "Bench", std::chrono::system_clock::now(),
                        true};
}

std::unique_ptr<ProgramTimeline> timelineWithRemovedRanges() {
    AppLog::shared().setMirrorEnabled(false);
    auto timeline = std::make_unique<ProgramTimeline>(FrameRate(1001, 60000));
    for (int64_t i = 0; i < rangeCount; ++i) timeline->applyAutomatic(removal(i * spacing + 200, i * spacing + 500));
    return timeline;
}

// Frames walk the whole timeline so that every range is visited, inside and outside ranges.
template <class Query>
void runQuery(benchmark::State& state, Query query) {
    auto timeline = timelineWithRemovedRanges();
    int64_t frame = 0, calls = 0;
    // Counted around the whole loop: "allocs_per_call" reads 0 when neither the queries nor
    // the loop allocate.
    velmorant::test::AllocationCount allocations;
    for (auto _ : state) {
        benchmark::DoNotOptimize(query(*timeline, frame));
        frame = (frame + 37) % (rangeCount * spacing);
        ++calls;
    }
    state.counters["allocs_per_call"] = double(allocations.value()) / double(calls);
    state.SetItemsProcessed(calls);
}

void BM_ProgramTimeline_nextKept(benchmark::State& state) {
    runQuery(state, [](const ProgramTimeline& t, int64_t f) { return t.nextKept(f); });
}
BENCHMARK(BM_ProgramTimeline_nextKept);

void BM_ProgramTimeline_previousKept(benchmark::State& state) {
    runQuery(state, [](const ProgramTimeline& t, int64_t f) { return t.previousKept(f); });
}
BENCHMARK(BM_ProgramTimeline_previousKept);

// A 30-second window at 59.94 fps, as the effective delay asks between Program and live.
void BM_ProgramTimeline_removedFramesIn(benchmark::State& state) {
    runQuery(state, [](const ProgramTimeline& t, int64_t f) { return t.removedFrames(FrameRange{f, f + 1798}); });
}
BENCHMARK(BM_ProgramTimeline_removedFramesIn);

// Peer: the walk over every range that the binary search stands in for (same results).
void BM_LinearScan_nextKept(benchmark::State& state) {
    auto removed = timelineWithRemovedRanges()->removedRanges();
    int64_t frame = 0, calls = 0;
    for (auto _ : state) {
        int64_t f = frame;
        for (const auto& r : removed)
            if (r.lowerBound <= f && f <= r.upperBound) f = r.upperBound;
        benchmark::DoNotOptimize(f);
        frame = (frame + 37) % (rangeCount * spacing);
        ++calls;
    }
    state.SetItemsProcessed(calls);
}
BENCHMARK(BM_LinearScan_nextKept);

// One operator edit on a list of 10,000 decisions (a mix of removals, restores and cuts) and
// its undo: two rebuilds per iteration, reported per rebuild.
void BM_ProgramTimeline_rebuild10000(benchmark::State& state) {
    AppLog::shared().setMirrorEnabled(false);
    ProgramTimeline timeline(FrameRate(1001, 60000));
    for (int64_t i = 0; i < 9'999; ++i) {
        int64_t start = (i * 7919) % 5'000'000;
        auto d = removal(start, start + 50 + i % 400);
        if (i % 4 == 1) d.action = EditAction::keep();
        if (i % 10 == 3) d.action = EditAction::cut(), d.sourceEnd = d.sourceStart;
        timeline.applyAutomatic(d);
    }
    auto edit = removal(123'456, 133'456);
    edit.isAutomatic = false;
    int64_t rebuilds = 0;
    for (auto _ : state) {
        timeline.apply(edit);
        timeline.undo();
        rebuilds += 2;
    }
    state.SetItemsProcessed(rebuilds);
    state.counters["time_per_rebuild"] =
        benchmark::Counter(double(rebuilds), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["removed_ranges"] = double(timeline.removedRanges().size());
}
BENCHMARK(BM_ProgramTimeline_rebuild10000)->Unit(benchmark::kMillisecond);

}  // namespace
