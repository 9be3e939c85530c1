#include "ingest/ts/PTSFrameRate.h"

#include <algorithm>
#include <vector>

namespace velmorant {

FrameRate ptsFrameRate(std::span<const int64_t> pts) {
    constexpr int64_t ptsClock = 90'000;
    constexpr int64_t longest = ptsClock / 5;
    std::vector<int64_t> differences;
    for (size_t i = 1; i < pts.size(); ++i) {
        const int64_t d = pts[i] - pts[i - 1];
        if (d > 0 && d < longest) differences.push_back(d);
    }
    if (differences.empty()) return FrameRate(1, 30);
    std::sort(differences.begin(), differences.end());
    const int64_t median = differences[differences.size() / 2];
    // 90 kHz timestamps of a rate whose period is no whole number of ticks (59.94 fps: 1501.5)
    // alternate between the neighbouring counts; either alone misses the rate by more than the
    // snapping allows, their mean does not. So the differences within one tick of the median are
    // averaged.
    int64_t sum = 0, count = 0;
    for (int64_t d : differences) {
        if (d >= median - 1 && d <= median + 1) {
            sum += d;
            ++count;
        }
    }
    return FrameRate::fromFps(double(ptsClock) * double(count) / double(sum));
}

}  // namespace velmorant
