// The status tick's share of the main thread. The whole tick over an idle coordinator (real
// engines, nothing captured), with the model writes and heap allocations per tick; the Clocks
// mirror applying an unchanged and a one-position snapshot beside a memcmp of two snapshots;
// and the byte display key the drive publication builds every tick.
#include <benchmark/benchmark.h>

#include <cstring>

#include "AppTestSupport.h"
#include "BenchCoordinator.h"
#include "app/Clocks.h"
#include "base/HostTime.h"
#include "delay/AllocationCounter.h"
#include "app/DisplayBucket.h"
#include "engine/EngineCoordinator.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

void BM_StatusTick_idle(benchmark::State& state) {
    TestHostClock clock;
    test::BenchCoordinator bench([&](AppState&, EngineCoordinator::Environment& environment) {
        environment.clock = &clock;
    });
    AppState* model = bench.model.get();
    EngineCoordinator* coordinator = bench.coordinator.get();
    for (int i = 0; i < 40; ++i) coordinator->publishStatus();  // settle the first writes

    int64_t writes = 0;
    ConnectionBag bag;
    bag.add(model->engine.connect([&](const EngineStatus&) { ++writes; }));
    bag.add(model->diagnostics.connect([&](const DiagnosticsSnapshot&) { ++writes; }));
    bag.add(model->recordingEstimate.connect([&](const std::optional<RecordingEstimate>&) { ++writes; }));
    bag.add(model->clocks.connectSnapshot([&] { ++writes; }));
    int64_t ticks = 0;
    int64_t allocations = 0;
    for (auto _ : state) {
        clock.advance(HostTime::fromSeconds(EngineCoordinator::statusInterval));
        test::AllocationCount count;
        coordinator->publishStatus();
        allocations += count.value();
        ++ticks;
    }
    state.counters["writesPerSecond"] = double(writes) / double(ticks) * 20;
    state.counters["allocationsPerTick"] = double(allocations) / double(ticks);
}
BENCHMARK(BM_StatusTick_idle)->Unit(benchmark::kMicrosecond);

void BM_Clocks_applyUnchanged(benchmark::State& state) {
    Clocks clocks;
    ClocksSnapshot next;
    next.liveFrame = 1000;
    next.programFrame = 900;
    clocks.apply(next);
    for (auto _ : state) benchmark::DoNotOptimize(clocks.apply(next));
}
BENCHMARK(BM_Clocks_applyUnchanged);

void BM_Clocks_applyOneChange(benchmark::State& state) {
    Clocks clocks;
    ClocksSnapshot next;
    next.liveFrame = 1000;
    for (auto _ : state) {
        ++*next.liveFrame;
        benchmark::DoNotOptimize(clocks.apply(next));
    }
}
BENCHMARK(BM_Clocks_applyOneChange);

// The peer baseline: comparing the bytes of two snapshots.
void BM_Clocks_memcmpBaseline(benchmark::State& state) {
    ClocksSnapshot a, b;
    a.liveFrame = b.liveFrame = 1000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(&a);
        benchmark::DoNotOptimize(std::memcmp(&a, &b, sizeof(ClocksSnapshot)));
    }
}
BENCHMARK(BM_Clocks_memcmpBaseline);

void BM_DisplayBucket_bytes(benchmark::State& state) {
    int64_t n = 512'340'000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(DisplayBucket::bytes(n));
        n += 4096;
    }
}
BENCHMARK(BM_DisplayBucket_bytes);

}  // namespace
}  // namespace velmorant
