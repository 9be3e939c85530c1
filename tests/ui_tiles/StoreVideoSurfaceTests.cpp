// An input tile's picture: the store's 1080p picture drawn at the tile's size, each tile pixel
// from the source pixel a nearest-pixel scale picks, in both 4:2:2 layouts and frame rates.
#include <gtest/gtest.h>

#include "base/V210.h"

#include "VideoPictures.h"
#include "ui/tiles/StoreVideoSurface.h"

namespace velmorant {
namespace {

// 1920 × 1080, white left of column 960 and black from it.
DisplayFrame halves(PixelFormat format, double fps) {
    DisplayFrame frame = test::flatUYVYFrame(1920, 1080, 16, 128, 128, fps);
    const auto& uyvy = frame.pixelBuffer;
    for (int row = 0; row < 1080; ++row)
        for (int pair = 0; pair < 480; ++pair) uyvy->data()[row * uyvy->stride() + 4 * pair + 1] = 235, uyvy->data()[row * uyvy->stride() + 4 * pair + 3] = 235;
    if (format == PixelFormat::v210) {
        auto v210 = PixelBuffer::create(PixelFormat::v210, 1920, 1080);
        for (int row = 0; row < 1080; ++row)
            v210::packRow2vuy(uyvy->data() + row * uyvy->stride(), 1920, v210->data() + row * v210->stride());
        frame.pixelBuffer = v210;
        frame.format.pixelFormat = CapturePixelFormat::yuv422_10bit;
    }
    return frame;
}

TEST(StoreVideoSurface, ATilesPictureHasItsSizeAndEachPixelFromTheColumnAndRowItShows) {
    struct Case {
        PixelFormat format;
        double fps;
    };
    for (const Case c : {Case{PixelFormat::uyvy422, 59.94}, Case{PixelFormat::v210, 29.97}, Case{PixelFormat::v210, 59.94}}) {
        SCOPED_TRACE(::testing::Message() << int(c.format) << " at " << c.fps);
        auto store = std::make_shared<VideoFrameStore>();
        store->publish(halves(c.format, c.fps));
        StoreVideoSurface surface;
        surface.setStore(store);
        ASSERT_TRUE(surface.refresh(QSize(192, 144)));
        const QImage& image = surface.image();
        ASSERT_EQ(image.size(), QSize(192, 144));
        // 16:9 in 192 × 144: rows 18-125 show the picture, black bars above and below.
        EXPECT_LT(test::level(image, 40, 5), 5);
        EXPECT_LT(test::level(image, 40, 138), 5);
        // Tile column 95 shows source column 955 (white), column 96 source column 965 (black).
        for (int row : {18, 72, 125}) {
            EXPECT_GT(test::level(image, 0, row), 240) << row;
            EXPECT_GT(test::level(image, 95, row), 240) << row;
            EXPECT_LT(test::level(image, 96, row), 5) << row;
            EXPECT_LT(test::level(image, 191, row), 5) << row;
        }
        EXPECT_FALSE(surface.refresh(QSize(192, 144))) << "nothing new: nothing drawn";
        ASSERT_TRUE(surface.refresh(QSize(100, 300))) << "a new size draws again";
        // 16:9 in 100 × 300: 57 rows, 122-178 (rows 121.9-178.1).
        EXPECT_EQ(surface.image().size(), QSize(100, 300));
        EXPECT_LT(test::level(surface.image(), 20, 100), 5);
        EXPECT_GT(test::level(surface.image(), 20, 150), 240);
        EXPECT_LT(test::level(surface.image(), 80, 150), 5);
    }
}

}  // namespace
}  // namespace velmorant
