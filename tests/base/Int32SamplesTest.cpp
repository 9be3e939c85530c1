// Float sound samples to signed 32-bit PCM, one at a time and in vectorised runs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "base/Int32Samples.h"

namespace velmorant {
namespace {

struct Case {
    float in;
    int32_t out;
};
const Case cases[] = {
    {1.0f, 2147483647},
    {1.5f, 2147483647},
    {-1.0f, -2147483647},
    {-1.5f, -2147483647},
    {0.0f, 0},
    {0.5f, 1073741824},  // 1073741823.5 rounds away from zero
    {-0.5f, -1073741824},
    {std::numeric_limits<float>::quiet_NaN(), 0},
    {-std::numeric_limits<float>::quiet_NaN(), 0},
    {std::numeric_limits<float>::infinity(), 2147483647},
    {-std::numeric_limits<float>::infinity(), -2147483647},
    {std::numeric_limits<float>::denorm_min(), 0},
    {1.0f / 2147483647.0f, 1},
};

TEST(Int32Samples, EachSampleFollowsTheLimitsAndRoundsHalfAwayFromZero) {
    for (const auto& c : cases) EXPECT_EQ(int32Sample(c.in), c.out) << c.in;
}

TEST(Int32Samples, RunsGiveWhatSingleSamplesGive) {
    // Long enough for the vector body and a tail; every case at every lane position.
    std::vector<float> in;
    std::vector<int32_t> expected;
    for (int repeat = 0; repeat < 5; ++repeat)
        for (const auto& c : cases) {
            in.push_back(c.in);
            expected.push_back(c.out);
        }
    for (int i = 0; i < 1000; ++i) {
        const float s = std::sin(float(i) * 0.37f) * 1.2f;
        in.push_back(s);
        const double scaled = std::max(double(s), -1.0) * 2147483647.0;
        expected.push_back(s >= 1.0f ? 2147483647 : int32_t(std::llround(scaled)));
    }
    std::vector<int32_t> out(in.size());
    toInt32Samples(in.data(), out.data(), in.size());
    EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace velmorant
