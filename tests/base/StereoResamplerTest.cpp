#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/StereoResampler.h"

namespace velmorant {
namespace {

// Interleaved stereo frames k = first ..< first + count holding (k, −k).
std::vector<float> ramp(int first, int count) {
    std::vector<float> out;
    for (int k = first; k < first + count; ++k) {
        out.push_back(float(k));
        out.push_back(-float(k));
    }
    return out;
}

TEST(StereoResampler, FewerThanTwoFloatsChangeNothing) {
    StereoResampler r(44100.0 / 48000.0);
    r.process(ramp(0, 10));
    const double position = r.position;
    const auto last = r.last;
    EXPECT_TRUE(r.process({}).empty());
    const float one[] = {1.0f};
    EXPECT_TRUE(r.process(one).empty());
    EXPECT_EQ(r.position, position);
    EXPECT_EQ(r.last, last);
}

TEST(StereoResampler, InterpolatesAcrossCallsAsOneStream) {
    // A ramp resampled is a ramp: output frame j lies at input position j × step, whatever the
    // sizes of the calls; the first call starts from (0, 0) before frame 0.
    for (const int rate : {44100, 32000, 22050, 96000}) {
        const double step = rate / 48000.0;
        StereoResampler r(step);
        std::vector<float> out;
        int fed = 0;
        for (const int size : {1, 2, 7, 1024, 3, 441, 1000}) {
            const auto chunk = r.process(ramp(fed + 1, size));  // frame k of the stream holds k + 1
            out.insert(out.end(), chunk.begin(), chunk.end());
            fed += size;
        }
        // Output frame j reads input position j × step (frame 0 holds 1); positions stop before
        // the last frame fed.
        EXPECT_NEAR(double(out.size() / 2), std::ceil((fed - 1) / step), 1) << rate;
        for (size_t j = 0; j < out.size() / 2; ++j) {
            const double at = 1 + double(j) * step;
            ASSERT_NEAR(out[2 * j], at, 1e-3 * at) << rate << " frame " << j;
            ASSERT_NEAR(out[2 * j + 1], -at, 1e-3 * at) << rate << " frame " << j;
        }
        EXPECT_EQ(r.last, (std::array<float, 2>{float(fed), -float(fed)}));
        EXPECT_GE(r.position, -1.0);
        EXPECT_LT(r.position, step - 1.0 + 1e-9);
    }
}

TEST(StereoResampler, StepOneDelaysByOneFrame) {
    StereoResampler r(1.0);
    const auto first = r.process(ramp(1, 4));
    EXPECT_EQ(first, (std::vector<float>{1, -1, 2, -2, 3, -3}));
    EXPECT_EQ(r.position, -1.0);
    const auto second = r.process(ramp(5, 2));
    EXPECT_EQ(second, (std::vector<float>{4, -4, 5, -5}));
}

TEST(StereoResampler, StepThatNeverAdvancesGivesNothing) {
    for (const double step : {0.0, -1.0}) {
        StereoResampler r(step);
        EXPECT_TRUE(r.process(ramp(0, 8)).empty()) << step;
    }
}

}  // namespace
}  // namespace velmorant
