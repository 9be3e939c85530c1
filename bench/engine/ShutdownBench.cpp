// How long a quit waits beyond the slowest writer: the whole ordered shutdown of an idle
// coordinator (real engines) with a segment writer that finishes 200 ms after it is asked,
// from the shutdown call to its completion on the main thread. `overheadMs` is what the
// shutdown adds to the writer's 200 ms (the aim is at most 50 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "BenchCoordinator.h"
#include "engine/EngineCoordinator.h"

namespace velmorant {
namespace {

constexpr auto writerFinishes = std::chrono::milliseconds(200);

void BM_Shutdown_slowWriter(benchmark::State& state) {
    double totalMs = 0, worstMs = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<test::BenchCoordinator>();
        std::vector<std::thread> writers;
        EngineCoordinator::ShutdownWaits waits;
        waits.writerIdle = [&writers](std::function<void()> then) {
            writers.emplace_back([then = std::move(then)] {
                std::this_thread::sleep_for(writerFinishes);
                then();
            });
        };
        bench->coordinator->setShutdownWaits(std::move(waits));
        bool done = false;
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        bench->coordinator->shutdown([&] { done = true; });
        while (!done) {
            test::mainExecutor().drain();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

        state.PauseTiming();
        for (std::thread& writer : writers) writer.join();
        bench.reset();
        totalMs += ms;
        worstMs = std::max(worstMs, ms);
        ++runs;
        state.ResumeTiming();
    }
    state.counters["latencyMs"] = totalMs / double(runs);
    state.counters["worstMs"] = worstMs;
    state.counters["overheadMs"] = totalMs / double(runs) - double(writerFinishes.count());
}
BENCHMARK(BM_Shutdown_slowWriter)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
}  // namespace velmorant
