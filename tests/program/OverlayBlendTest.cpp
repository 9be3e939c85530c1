#include <gtest/gtest.h>

#include <cstring>

#include "Pictures.h"
#include "program/OverlayBlend.h"

using namespace velmorant;
using namespace velmorant::test;

TEST(OverlayBlend, PremultipliedSourceOverOnlyWhereTheOverlayIsNotClear) {
    auto dst = solid(40, 2, {100, 100, 100, 255});
    auto overlay = solid(40, 2, {0, 0, 0, 0});
    // One pixel inside a run of sixteen, one in the tail that no whole run covers.
    const Bgra half{0, 0, 128, 128};
    for (int x : {17, 39}) std::memcpy(overlay->data() + 4 * x, half.data(), 4);
    blendOver(*overlay, *dst, 1.0);
    EXPECT_EQ(pixelAt(*dst, 17, 0), (Bgra{50, 50, 178, 255}));
    EXPECT_EQ(pixelAt(*dst, 39, 0), (Bgra{50, 50, 178, 255}));
    for (int x : {0, 16, 18, 31, 38}) EXPECT_EQ(pixelAt(*dst, x, 0), (Bgra{100, 100, 100, 255})) << x;
    EXPECT_EQ(pixelAt(*dst, 17, 1), (Bgra{100, 100, 100, 255}));

    // Opacity scales all four channels of the overlay.
    auto faded = solid(4, 1, {100, 100, 100, 255});
    blendOver(*solid(4, 1, {0, 0, 200, 200}), *faded, 0.5);
    EXPECT_LE(difference(pixelAt(*faded, 0, 0), {61, 61, 161, 255}), 1);
    // A clear destination takes the overlay as it is.
    auto clear = solid(4, 1, {0, 0, 0, 0});
    blendOver(*solid(4, 1, {10, 20, 30, 40}), *clear, 1.0);
    EXPECT_EQ(pixelAt(*clear, 3, 0), (Bgra{10, 20, 30, 40}));
}
