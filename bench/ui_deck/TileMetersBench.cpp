// The tile meters' reading per refresh: eight look-ups of an input's strip meters under the
// switcher's lock, each followed by the post meter's reading under the meter's own lock, beside
// an uncontended std::mutex lock and unlock in the same program. Eight readings should stay
// under 20 µs, each lock held for well under 2 µs.
#include <mutex>
#include <vector>

#include <benchmark/benchmark.h>

#include "SwitcherTestSupport.h"
#include "app/SwitcherMeters.h"
#include "audio/StripMeters.h"

namespace velmorant {
namespace {

void BM_TileMeters_Read8(benchmark::State& state) {
    auto switcher = test::SwitcherUnderTest::create(HostClock::system());
    std::vector<Uuid> inputs;
    for (int i = 0; i < 8; ++i) {
        inputs.push_back(Uuid::random());
        switcher->makeStrip(inputs.back());
    }
    for (auto _ : state) {
        const double now = meterNow();
        for (const Uuid& id : inputs) {
            const std::shared_ptr<StripMeters> meters = switcher->meters(id);
            StereoMeter::Reading reading = meters ? meters->post.reading(now) : StereoMeter::Reading{};
            benchmark::DoNotOptimize(reading);
        }
    }
    state.counters["readings_per_second"] =
        benchmark::Counter(double(state.iterations()) * 8, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TileMeters_Read8);

void BM_TileMeters_UncontendedMutex(benchmark::State& state) {
    std::mutex lock;
    for (auto _ : state) {
        lock.lock();
        benchmark::ClobberMemory();
        lock.unlock();
    }
}
BENCHMARK(BM_TileMeters_UncontendedMutex);

}  // namespace
}  // namespace velmorant
