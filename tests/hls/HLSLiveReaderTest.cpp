#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ingest/hls/HLSLiveReader.h"

namespace velmorant {
namespace {

// Timestamps of `count` pictures whose period is `period` ticks (not necessarily whole), as a
// muxer rounds them to the 90 kHz clock, starting at `start`.
std::vector<int64_t> timestamps(double period, int count, int64_t start = 900000) {
    std::vector<int64_t> out;
    for (int i = 0; i < count; ++i) out.push_back(start + int64_t(std::llround(i * period)));
    return out;
}

TEST(HLSLiveReaderFrameRate, EstimatesFromTimestamps) {
    struct Case {
        const char* name;
        std::vector<int64_t> pts;
        FrameRate expected;
    };
    std::vector<int64_t> reordered = timestamps(3003, 40);
    std::swap(reordered[4], reordered[5]);  // decoding order around a B-frame
    std::vector<int64_t> withGaps = timestamps(3003, 20);
    withGaps.push_back(withGaps.back() + 18000);  // a 0.2 s gap is not a picture period
    withGaps.push_back(withGaps.back() + 3003);
    const Case cases[] = {
        {"29.97", timestamps(3003, 40), FrameRate(1001, 30000)},
        {"59.94 alternates 1501 and 1502 ticks", timestamps(1501.5, 40), FrameRate(1001, 60000)},
        {"59.94 from an odd start", timestamps(1501.5, 7, 1), FrameRate(1001, 60000)},
        {"23.976", timestamps(3753.75, 40), FrameRate(1001, 24000)},
        {"50", timestamps(1800, 40), FrameRate(1, 50)},
        {"25", timestamps(3600, 2), FrameRate(1, 25)},
        {"12.5 is no broadcast rate", timestamps(7200, 10), FrameRate(1000, 12500)},
        {"one reordered pair", reordered, FrameRate(1001, 30000)},
        {"gaps left out", withGaps, FrameRate(1001, 30000)},
        {"upper median of an even count", {0, 3000, 6000, 9600, 13200}, FrameRate(1, 25)},
        {"none", {}, FrameRate(1, 30)},
        {"one", {1234}, FrameRate(1, 30)},
        {"all 0.2 s or more apart", {0, 18000, 36000, 60000}, FrameRate(1, 30)},
        {"all equal", {5, 5, 5}, FrameRate(1, 30)},
        {"backwards", {9000, 6000, 3000}, FrameRate(1, 30)},
    };
    for (const Case& c : cases) {
        const FrameRate rate = HLSLiveReader::frameRate(c.pts);
        EXPECT_EQ(rate, c.expected) << c.name << ": " << rate.duration << "/" << rate.timescale;
    }
}

}  // namespace
}  // namespace velmorant
