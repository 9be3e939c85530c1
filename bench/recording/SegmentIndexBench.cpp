// The replay path's lookup of the segment holding a frame, over 10,000 segments.
#include <benchmark/benchmark.h>

#include "recording/SegmentIndex.h"

using namespace velmorant;

namespace {

void BM_SegmentIndex_SegmentContaining_10k(benchmark::State& state) {
    constexpr int64_t count = 10'000, frames = 240;
    SegmentIndex index;
    for (int64_t n = 0; n < count; ++n) {
        RecordingSegment s;
        s.id = Uuid::random();
        s.index = n + 1;
        s.url = "/recordings/Session 2025-03-01 18.30.05/segment_" + std::to_string(n + 1) + ".mov";
        s.firstFrame = n * frames;
        s.lastFrame = s.firstFrame + frames - 1;
        s.state = RecordingSegment::State::complete;
        index.segments.push_back(s);
    }
    uint64_t x = 88172645463325252ull;
    for (auto _ : state) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        benchmark::DoNotOptimize(index.segment(int64_t(x % uint64_t(count * frames))));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_SegmentIndex_SegmentContaining_10k);

}  // namespace
