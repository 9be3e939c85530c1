// How far a camera angle's recording may trail live and still count as live.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>

#include "replayservice/AngleLiveBound.h"

namespace velmorant {
namespace {

TEST(AngleLiveBound, HalfASecondTruncatedAndNeverBelowFiveFrames) {
    const std::pair<double, int64_t> cases[] = {{25, 12}, {5, 5}, {59.94, 29}, {29.97, 14}, {50, 25}, {1, 5}};
    for (auto [fps, bound] : cases) EXPECT_EQ(angleLiveBound(fps), bound) << fps;
    EXPECT_EQ(angleLiveBound(std::nan("")), 5);
}

}  // namespace
}  // namespace velmorant
