// The RAM ring at the engine's cap of 4000 entries: one push (with one eviction) and one lookup.
#include <benchmark/benchmark.h>

#include "recording/RecentSampleRing.h"

using namespace velmorant;

namespace {

constexpr int64_t cap = 4000;

EncodedSample smallSample() {
    EncodedSample s;
    s.data = std::make_shared<const std::vector<uint8_t>>(64);
    return s;
}

void BM_RecentSampleRing_PushAt4000(benchmark::State& state) {
    RecentSampleRing ring(int64_t(1) << 40, cap);
    auto sample = smallSample();
    int64_t frame = 0;
    for (; frame < cap; ++frame) ring.push(sample, frame);
    for (auto _ : state) ring.push(sample, frame++);
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_RecentSampleRing_PushAt4000);

void BM_RecentSampleRing_LookupAt4000(benchmark::State& state) {
    RecentSampleRing ring(int64_t(1) << 40, cap);
    auto sample = smallSample();
    for (int64_t f = 0; f < cap; ++f) ring.push(sample, f);
    uint64_t x = 88172645463325252ull;
    for (auto _ : state) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;  // xorshift: frames all over the ring
        benchmark::DoNotOptimize(ring.sample(int64_t(x % cap)));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_RecentSampleRing_LookupAt4000);

}  // namespace
