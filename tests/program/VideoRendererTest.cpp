#include <gtest/gtest.h>

#include "Pictures.h"
#include "program/VideoRenderer.h"

using namespace velmorant;
using namespace velmorant::test;

namespace {

class FakeSurface final : public VideoSurface {
public:
    std::pair<double, double> size{1280, 720};
    bool hasDrawable = true;
    struct Draw {
        PixelBufferRef picture;
        double scaleX, scaleY;
    };
    std::vector<Draw> draws;

    std::pair<double, double> drawableSize() const override { return size; }
    bool present(const PixelBufferRef& picture, double scaleX, double scaleY) override {
        if (!hasDrawable) return false;
        draws.push_back({picture, scaleX, scaleY});
        return true;
    }
};

DisplayFrame display(PixelBufferRef buffer) {
    DisplayFrame d;
    d.format.width = buffer->width();
    d.format.height = buffer->height();
    d.pixelBuffer = std::move(buffer);
    return d;
}

}  // namespace

TEST(VideoRenderer, LetterboxAndPillarboxScales) {
    struct Case { double pw, ph, dw, dh, sx, sy; };
    for (auto c : {Case{1920, 1080, 1024, 768, 1, 0.75}, Case{1920, 1080, 2520, 1080, 0.7619, 1},
                   Case{1920, 1080, 1280, 720, 1, 1}, Case{1440, 1080, 1920, 1080, 0.75, 1}}) {
        auto [sx, sy] = letterboxScale(c.pw, c.ph, c.dw, c.dh);
        EXPECT_NEAR(sx, c.sx, 1e-4) << c.dw << "x" << c.dh;
        EXPECT_NEAR(sy, c.sy, 1e-4) << c.dw << "x" << c.dh;
    }
}

TEST(VideoRenderer, DrawsOnlyWhatIsNewUnlessForced) {
    VideoRenderer renderer;
    FakeSurface surface;
    // No picture: the drawable is cleared to black.
    EXPECT_TRUE(renderer.render(std::nullopt, 0, surface, false));
    ASSERT_EQ(surface.draws.size(), 1u);
    EXPECT_FALSE(surface.draws[0].picture);
    // Same sequence and size: nothing.
    EXPECT_FALSE(renderer.render(std::nullopt, 0, surface, false));
    EXPECT_EQ(surface.draws.size(), 1u);
    EXPECT_TRUE(renderer.render(std::nullopt, 0, surface, true));
    surface.size = {640, 480};
    EXPECT_TRUE(renderer.render(std::nullopt, 0, surface, false));
    EXPECT_EQ(surface.draws.size(), 3u);
    // An empty drawable, or none to be had, draws nothing; the next draw is then not skipped.
    surface.size = {0, 480};
    EXPECT_FALSE(renderer.render(std::nullopt, 1, surface, true));
    surface.size = {640, 480};
    surface.hasDrawable = false;
    EXPECT_FALSE(renderer.render(std::nullopt, 1, surface, false));
    surface.hasDrawable = true;
    EXPECT_TRUE(renderer.render(std::nullopt, 1, surface, false));
}

TEST(VideoRenderer, APictureIsConvertedAndScaledToFit) {
    VideoRenderer renderer;
    FakeSurface surface;
    surface.size = {1024, 768};
    auto frame = display(barsPicture(PixelFormat::uyvy422, 1920, 1080, bars75()));
    frame.format.pixelFormat = CapturePixelFormat::yuv422_8bit;
    EXPECT_TRUE(renderer.render(frame, 5, surface, false));
    ASSERT_EQ(surface.draws.size(), 1u);
    const auto& draw = surface.draws[0];
    ASSERT_TRUE(draw.picture);
    EXPECT_EQ(draw.picture->format(), PixelFormat::bgra);
    EXPECT_EQ(draw.picture->width(), 1920);
    EXPECT_DOUBLE_EQ(draw.scaleX, 1);
    EXPECT_DOUBLE_EQ(draw.scaleY, 0.75);
    // A BGRA picture is drawn from its own buffer.
    auto bgra = display(patterned(64, 64));
    EXPECT_TRUE(renderer.render(bgra, 6, surface, false));
    EXPECT_EQ(surface.draws.back().picture, bgra.pixelBuffer);
    // A layout without a conversion draws black.
    EXPECT_TRUE(renderer.render(display(PixelBuffer::create(PixelFormat::nv12, 64, 64)), 7, surface, false));
    EXPECT_FALSE(surface.draws.back().picture);
}

TEST(VideoRenderer, ConversionReusesItsSlotUnlessItIsStillHeld) {
    VideoRenderer renderer;
    auto frame = display(barsPicture(PixelFormat::v210, 96, 8, bars75()));
    PixelBufferRef slot;
    auto first = renderer.convert(frame, slot);
    ASSERT_TRUE(first);
    const PixelBuffer* address = first.get();
    first.reset();
    EXPECT_EQ(renderer.convert(frame, slot).get(), address);
    auto held = slot;  // someone keeps the converted picture
    EXPECT_NE(renderer.convert(frame, slot).get(), address);
    EXPECT_EQ(held.get(), address);
    EXPECT_FALSE(renderer.convert(display(PixelBuffer::create(PixelFormat::yuv420p, 8, 8)), slot));
}

TEST(VideoRenderer, ANearestPixelSurfaceGetsOnlyThePixelsItShows) {
    struct NearestSurface final : VideoSurface {
        std::pair<double, double> size;
        PixelBufferRef drawn;
        double scaleY = 0;
        std::pair<double, double> drawableSize() const override { return size; }
        bool present(const PixelBufferRef& picture, double, double sy) override {
            drawn = picture;
            scaleY = sy;
            return true;
        }
        bool drawsNearestPixel() const override { return true; }
    };
    auto frame = display(barsPicture(PixelFormat::v210, 1920, 1080, bars75()));
    frame.format.pixelFormat = CapturePixelFormat::yuv422_10bit;
    struct Case {
        std::pair<double, double> size;
        int columns, rows;  // of the picture the surface is handed
        double scaleY;
    };
    // A tile 192 × 144 shows the picture letterboxed in 192 × 108 pixels, a tall 108 × 192 one
    // in 108 × 61; one that shows more than half the rows gets the whole picture.
    for (const Case& c : {Case{{192, 144}, 192, 108, 0.75}, Case{{192, 108}, 192, 108, 1.0},
                          Case{{108, 192}, 108, 61, 0.31640625}, Case{{960, 540}, 960, 540, 1.0},
                          Case{{1280, 720}, 1920, 1080, 1.0}}) {
        VideoRenderer renderer;
        NearestSurface surface;
        surface.size = c.size;
        EXPECT_TRUE(renderer.render(frame, 1, surface, false));
        ASSERT_TRUE(surface.drawn);
        EXPECT_EQ(surface.drawn->width(), c.columns) << c.size.first << "x" << c.size.second;
        EXPECT_EQ(surface.drawn->height(), c.rows) << c.size.first << "x" << c.size.second;
        EXPECT_DOUBLE_EQ(surface.scaleY, c.scaleY);
    }
    // A surface that scales smoothly gets twice the placed size while that is smaller than the
    // picture, else the whole picture.
    struct SmoothCase {
        std::pair<double, double> size;
        int columns, rows;
    };
    for (const SmoothCase& c : {SmoothCase{{192, 108}, 384, 216}, SmoothCase{{400, 400}, 800, 450},
                                SmoothCase{{960, 540}, 1920, 1080}, SmoothCase{{1280, 720}, 1920, 1080}}) {
        VideoRenderer renderer;
        FakeSurface smooth;
        smooth.size = c.size;
        EXPECT_TRUE(renderer.render(frame, 1, smooth, false));
        ASSERT_TRUE(smooth.draws.back().picture);
        EXPECT_EQ(smooth.draws.back().picture->width(), c.columns) << c.size.first << "x" << c.size.second;
        EXPECT_EQ(smooth.draws.back().picture->height(), c.rows) << c.size.first << "x" << c.size.second;
    }
}
