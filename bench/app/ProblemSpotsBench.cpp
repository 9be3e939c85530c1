// The problem-spot search of one jump over a full hour of buffer at 59.94 fps (215 784 frames):
// Problem markers, a signal-gap store with stretches and skips, and a waveform store with loud
// passages; beside a plain scan for the louder channel's peaks over two float arrays that long.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "app/ProblemSpots.h"
#include "app/WaveformFixture.h"
#include "media/WaveformStore.h"
#include "recording/SignalGapStore.h"

namespace velmorant {
namespace {

const FrameRate fps5994{1001, 60000};
constexpr int64_t oneHour = 215'784;

// A quiet bed with a loud passage of a second every 90 s and a short peak every 40 s.
float levelAt(int64_t frame) {
    if (frame % 5'400 < 60) return 0.95f;
    if (frame % 2'400 == 7) return 0.93f;
    return 0.05f + 0.4f * float(frame % 97) / 97.0f;
}

struct OneHour {
    WaveformStore waveforms{fps5994, 3600};
    SignalGapStore gaps;
    std::vector<ReplayMarker> markers;

    OneHour() {
        for (int64_t f = 0; f < oneHour; ++f) {
            test::putLevel(waveforms, fps5994, f, levelAt(f));
            // Half a second without signal every 5 min; a 3-frame skip every 7 min.
            if (f % 25'200 >= 100 && f % 25'200 < 103) continue;
            gaps.record(f, f % 18'000 >= 30);
        }
        for (int64_t f = 1'000; f < oneHour; f += 12'000) {
            ReplayMarker marker;
            marker.frame = f;
            marker.category = MarkerCategory::problem;
            markers.push_back(marker);
        }
    }
};

OneHour& buffer() {
    static OneHour hour;
    return hour;
}

void BM_ProblemSpots_oneHourBuffer(benchmark::State& state) {
    OneHour& hour = buffer();
    const ProblemSpots::Sources sources{&hour.markers, &hour.gaps, &hour.waveforms, fps5994};
    const int64_t lead = fps5994.frames(2.0);
    int64_t head = oneHour / 2;
    for (auto _ : state) {
        // One jump: the search over oldest…live, then the step from the playhead.
        const auto spots = ProblemSpots::find(sources, FrameRange{0, oneHour - 1});
        const auto spot = ProblemSpots::jumpTarget(spots, head, lead, 1);
        benchmark::DoNotOptimize(spot);
        state.counters["spots"] = double(spots.size());
    }
}
BENCHMARK(BM_ProblemSpots_oneHourBuffer)->Unit(benchmark::kMillisecond);

void BM_ProblemSpots_maxScanPeer(benchmark::State& state) {
    std::vector<float> left(oneHour), right(oneHour);
    for (int64_t f = 0; f < oneHour; ++f) left[size_t(f)] = right[size_t(f)] = levelAt(f);
    for (auto _ : state) {
        int64_t loud = 0;
        for (size_t i = 0; i < left.size(); ++i) loud += std::max(left[i], right[i]) >= ProblemSpots::loudThreshold;
        benchmark::DoNotOptimize(loud);
    }
}
BENCHMARK(BM_ProblemSpots_maxScanPeer)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmorant
