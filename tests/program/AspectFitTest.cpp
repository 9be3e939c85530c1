#include <gtest/gtest.h>

#include "Pictures.h"
#include "program/AspectFit.h"

using namespace velmorant;
using namespace velmorant::test;

TEST(AspectFit, Geometry) {
    struct Case { int sw, sh, w, h; double scale; int x, y, width, height; };
    for (auto c : {Case{1280, 720, 1920, 1080, 1.5, 0, 0, 1920, 1080}, Case{1080, 1080, 1920, 1080, 1.0, 420, 0, 1080, 1080},
                   Case{1920, 1080, 1440, 1080, 0.75, 0, 135, 1440, 810}, Case{3840, 2160, 1920, 1080, 0.5, 0, 0, 1920, 1080}}) {
        auto g = aspectFit(c.sw, c.sh, c.w, c.h);
        EXPECT_DOUBLE_EQ(g.scale, c.scale);
        EXPECT_EQ(g.x, c.x);
        EXPECT_EQ(g.y, c.y);
        EXPECT_EQ(g.width, c.width);
        EXPECT_EQ(g.height, c.height);
    }
}

TEST(AspectFitScaler, AStillIsScaledCentredAndSurroundedByTheBackground) {
    AspectFitScaler scaler;
    const Bgra red{0, 0, 200, 255};
    auto hd = scaler.fit(solid(1280, 720, red), 1920, 1080, AspectFitScaler::transparent);
    ASSERT_TRUE(hd);
    EXPECT_EQ(hd->width(), 1920);
    for (auto [x, y] : {std::pair{0, 0}, {1919, 1079}, {960, 540}}) EXPECT_EQ(pixelAt(*hd, x, y), red);

    auto square = scaler.fit(solid(1080, 1080, red), 1920, 1080, AspectFitScaler::transparent);
    EXPECT_EQ(pixelAt(*square, 419, 500), (Bgra{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(*square, 420, 500), red);
    EXPECT_EQ(pixelAt(*square, 1499, 500), red);
    EXPECT_EQ(pixelAt(*square, 1500, 500), (Bgra{0, 0, 0, 0}));

    auto black = scaler.fit(solid(1080, 1080, red), 1920, 1080, AspectFitScaler::opaqueBlack);
    EXPECT_EQ(pixelAt(*black, 10, 10), (Bgra{0, 0, 0, 255}));
    EXPECT_EQ(scaler.scalerCount(), 2u);  // one per pair of sizes
}

TEST(AspectFitScaler, APictureOfTheFrameSizeIsPassedThrough) {
    AspectFitScaler scaler;
    auto picture = patterned(64, 36);
    EXPECT_EQ(scaler.fit(picture, 64, 36, 0), picture);
    EXPECT_FALSE(scaler.fit(picture, 0, 36, 0));
    EXPECT_FALSE(scaler.fit(nullptr, 64, 36, 0));
    EXPECT_FALSE(scaler.fit(PixelBuffer::create(PixelFormat::uyvy422, 32, 18), 64, 36, 0));
}
