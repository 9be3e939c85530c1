#include <benchmark/benchmark.h>

#include <mutex>

#include "delay/AllocationCounter.h"
#include "diagnostics/PerfMonitor.h"
#include "diagnostics/ProcessProbes.h"

using namespace velmorant;

// One event-loop transition as the main thread pays it: a monotonic clock read, the lock and a
// few additions. Wake-up and sleep alternate, with a measuring window open, so every branch of
// the accounting runs; the counter shows that the hooks allocate nothing.
static void BM_PerfMonitor_transition(benchmark::State& state) {
    PerfMonitor monitor;
    monitor.start();
    monitor.beginWindow();
    int64_t allocations = 0;
    int64_t transitions = 0;
    for (auto _ : state) {
        test::AllocationCount count;
        monitor.afterWaiting();
        monitor.beforeWaiting();
        allocations += count.value();
        transitions += 2;
    }
    state.SetItemsProcessed(transitions);
    state.counters["nsPerTransition"] =
        benchmark::Counter(double(transitions), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
    state.counters["allocationsPerTransition"] = double(allocations) / double(transitions);
}
BENCHMARK(BM_PerfMonitor_transition);

// The floor under it: the clock read and an uncontended mutex alone.
static void BM_PerfMonitor_clockAndLockAlone(benchmark::State& state) {
    std::mutex lock;
    double sum = 0;
    for (auto _ : state) {
        const double now = ProcessProbes::uptimeSeconds();
        std::lock_guard guard(lock);
        sum += now;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PerfMonitor_clockAndLockAlone);

// The once-a-second rolling snapshot (the memory query included), off the hot path.
static void BM_PerfMonitor_snapshot(benchmark::State& state) {
    PerfMonitor monitor;
    for (auto _ : state) benchmark::DoNotOptimize(monitor.snapshot());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PerfMonitor_snapshot);
