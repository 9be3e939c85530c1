// The switcher's pictures: bringing inputs into the output format and the five transition looks,
// checked by probing pixels of small generated pictures.
#include <gtest/gtest.h>

#include "program/Pictures.h"
#include "program/PictureConverter.h"
#include "program/SwitcherLooks.h"

namespace velmorant {
namespace {

using test::Bgra;
using test::pixelAt;
using test::solid;

constexpr Bgra red{0, 0, 255, 255}, blue{255, 0, 0, 255}, green{0, 255, 0, 255}, white{255, 255, 255, 255},
    black{0, 0, 0, 255};

CaptureFormat output(int width, int height, CapturePixelFormat layout = CapturePixelFormat::bgra8) {
    CaptureFormat f;
    f.width = width;
    f.height = height;
    f.frameRate = FrameRate(1001, 60000);
    f.pixelFormat = layout;
    return f;
}

/// Left half `left`, right half `right`.
PixelBufferRef halves(int width, int height, Bgra left, Bgra right) {
    auto b = solid(width, height, left);
    auto right_ = solid(width, height, right);
    for (int y = 0; y < height; ++y)
        std::memcpy(b->data() + b->stride() * size_t(y) + size_t(width / 2) * 4,
                    right_->data() + right_->stride() * size_t(y) + size_t(width / 2) * 4, size_t(width / 2) * 4);
    return b;
}

bool near(Bgra a, Bgra b, int tolerance = 2) { return test::difference(a, b) <= tolerance; }

class LooksFixture : public ::testing::Test {
protected:
    void SetUp() override { looks.makeBuffers(format); }
    PixelBufferRef blend(const PixelBufferRef& from, const PixelBufferRef& to, float p, SwitcherTransitionKind kind) {
        auto out = looks.blend(from, to, p, kind, format);
        EXPECT_TRUE(out);
        if (out) {
            EXPECT_EQ(out->width(), 64);
            EXPECT_EQ(out->format(), PixelFormat::bgra);
        }
        return out;
    }

    CaptureFormat format = output(64, 36);
    SwitcherLooks looks;
    PixelBufferRef from = solid(64, 36, red);
    PixelBufferRef to = solid(64, 36, blue);
};

TEST_F(LooksFixture, FadeAndDipRunFromOnePictureToTheOther) {
    EXPECT_TRUE(test::samePicture(*blend(from, to, 0, SwitcherTransitionKind::fade), *from));
    EXPECT_TRUE(test::samePicture(*blend(from, to, 1, SwitcherTransitionKind::fade), *to));
    auto half = blend(from, to, 0.5f, SwitcherTransitionKind::fade);
    EXPECT_TRUE(near(pixelAt(*half, 10, 10), Bgra{128, 0, 128, 255}));
    EXPECT_TRUE(near(pixelAt(*blend(from, to, 0.5f, SwitcherTransitionKind::dip), 32, 18), black, 0));
    EXPECT_TRUE(near(pixelAt(*blend(from, to, 0.25f, SwitcherTransitionKind::dip), 5, 5), Bgra{0, 0, 128, 255}));
    EXPECT_TRUE(near(pixelAt(*blend(from, to, 0.75f, SwitcherTransitionKind::dip), 5, 5), Bgra{128, 0, 0, 255}));
}

TEST_F(LooksFixture, WipeUncoversFromTheLeftEdge) {
    auto out = blend(from, to, 0.25f, SwitcherTransitionKind::wipe);
    for (int y : {0, 17, 35}) {
        EXPECT_EQ(pixelAt(*out, 0, y), blue);
        EXPECT_EQ(pixelAt(*out, 15, y), blue) << "the left quarter";
        EXPECT_EQ(pixelAt(*out, 16, y), red);
        EXPECT_EQ(pixelAt(*out, 63, y), red);
    }
}

TEST_F(LooksFixture, SlidePushesTheNewPictureInFromTheRight) {
    auto out = blend(halves(64, 36, red, green), halves(64, 36, blue, white), 0.5f, SwitcherTransitionKind::slide);
    EXPECT_EQ(pixelAt(*out, 0, 5), green) << "the right half of `from` on the left";
    EXPECT_EQ(pixelAt(*out, 31, 30), green);
    EXPECT_EQ(pixelAt(*out, 32, 5), blue) << "the left half of `to` on the right";
    EXPECT_EQ(pixelAt(*out, 63, 30), blue);
}

TEST_F(LooksFixture, ZoomGrowsTheNewPictureFromADotAtTheCentre) {
    auto start = blend(from, to, 0, SwitcherTransitionKind::zoom);
    int covered = 0;
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 64; ++x)
            if (pixelAt(*start, x, y) == blue) {
                ++covered;
                EXPECT_NEAR(x, 32, 1);
                EXPECT_NEAR(y, 18, 1);
            }
    EXPECT_LE(covered, 1) << "at most a dot";
    EXPECT_EQ(pixelAt(*start, 0, 0), red);

    auto half = blend(from, halves(64, 36, green, white), 0.5f, SwitcherTransitionKind::zoom);
    EXPECT_EQ(pixelAt(*half, 15, 17), red) << "outside the scaled picture";
    EXPECT_EQ(pixelAt(*half, 17, 10), green) << "its left half, scaled about the centre";
    EXPECT_EQ(pixelAt(*half, 46, 26), white);
    EXPECT_EQ(pixelAt(*half, 48, 26), red);
    EXPECT_TRUE(test::samePicture(*blend(from, to, 1, SwitcherTransitionKind::zoom), *to));
}

TEST_F(LooksFixture, AMissingSideIsBlack) {
    EXPECT_TRUE(near(pixelAt(*blend(from, nullptr, 0.5f, SwitcherTransitionKind::fade), 3, 3), Bgra{0, 0, 128, 255}))
        << "fading into black";
    auto slide = blend(from, nullptr, 0.5f, SwitcherTransitionKind::slide);
    EXPECT_EQ(pixelAt(*slide, 10, 3), red);
    EXPECT_EQ(pixelAt(*slide, 40, 3), black) << "black slides in";
    auto fromBlack = blend(nullptr, to, 0.5f, SwitcherTransitionKind::wipe);
    EXPECT_EQ(pixelAt(*fromBlack, 40, 3), black);
    EXPECT_FALSE(looks.blend(nullptr, nullptr, 0.5f, SwitcherTransitionKind::fade, format));
}

TEST(SwitcherLooks, CanvasIsTheOutputSizeOr1080p) {
    EXPECT_EQ(SwitcherLooks::canvasFor(std::nullopt), std::make_pair(1920, 1080));
    EXPECT_EQ(SwitcherLooks::canvasFor(output(1280, 720)), std::make_pair(1280, 720));
}

TEST(SwitcherLooks, BlendEndsInTheOutputLayout) {
    for (auto layout : {CapturePixelFormat::yuv422_8bit, CapturePixelFormat::yuv422_10bit, CapturePixelFormat::argb8}) {
        SwitcherLooks looks;
        const CaptureFormat f = output(64, 36, layout);
        looks.makeBuffers(f);
        auto out = looks.blend(solid(64, 36, red), solid(64, 36, blue), 0.5f, SwitcherTransitionKind::fade, f);
        ASSERT_TRUE(out) << toString(layout);
        EXPECT_EQ(out->format(), pixelBufferFormat(layout));
        EXPECT_EQ(out->width(), 64);
        EXPECT_EQ(out->height(), 36);
    }
}

TEST(SwitcherLooks, NothingWithoutPreparedBuffers) {
    SwitcherLooks looks;
    auto picture = solid(64, 36, red);
    EXPECT_FALSE(looks.convert(picture, output(64, 36)));
    EXPECT_FALSE(looks.blend(picture, picture, 0.5f, SwitcherTransitionKind::fade, output(64, 36)));
    EXPECT_TRUE(looks.black() == nullptr);
    looks.warmUpBlend();
    EXPECT_TRUE(looks.isWarm());
}

class ConvertFixture : public ::testing::Test {
protected:
    void SetUp() override { looks.makeBuffers(format); }
    CaptureFormat format = output(64, 36, CapturePixelFormat::yuv422_8bit);
    SwitcherLooks looks;
    PictureConverter converter;
    /// The picture as BGRA, for probing.
    PixelBufferRef asBgra(const PixelBufferRef& picture) {
        auto out = PixelBuffer::create(PixelFormat::bgra, picture->width(), picture->height());
        EXPECT_TRUE(converter.convert(*picture, VideoColorspace::rec709, *out));
        return out;
    }
};

TEST_F(ConvertFixture, AMatchingPictureIsPassedOnAsItIs) {
    auto picture = PixelBuffer::create(PixelFormat::uyvy422, 64, 36);
    EXPECT_EQ(looks.convert(picture, format), picture);
    EXPECT_FALSE(looks.convert(nullptr, format));
    ASSERT_TRUE(looks.black());
    EXPECT_EQ(looks.black()->format(), PixelFormat::uyvy422);
}

TEST_F(ConvertFixture, FourByThreeGetsBlackBarsLeftAndRight) {
    auto out = looks.convert(solid(48, 36, white), format);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->format(), PixelFormat::uyvy422);
    EXPECT_EQ(out->width(), 64);
    auto probe = asBgra(out);
    EXPECT_TRUE(near(pixelAt(*probe, 2, 18), black, 3)) << "bar on the left";
    EXPECT_TRUE(near(pixelAt(*probe, 61, 18), black, 3)) << "bar on the right";
    EXPECT_TRUE(near(pixelAt(*probe, 32, 0), white, 3)) << "full height";
    EXPECT_TRUE(near(pixelAt(*probe, 32, 35), white, 3));
}

TEST_F(ConvertFixture, SixteenByNineOfAnotherSizeIsScaledWithoutBars) {
    for (auto picture : {solid(128, 72, white), solid(32, 18, white)}) {
        auto out = looks.convert(picture, format);
        ASSERT_TRUE(out);
        auto probe = asBgra(out);
        for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 35}, {63, 35}, {32, 18}})
            EXPECT_TRUE(near(pixelAt(*probe, x, y), white, 3)) << picture->width() << " at " << x << "," << y;
    }
}

TEST_F(ConvertFixture, SameSizeOtherLayoutGoesThroughTheKernels) {
    auto out = looks.convert(solid(64, 36, white), format);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->format(), PixelFormat::uyvy422);
    EXPECT_TRUE(near(pixelAt(*asBgra(out), 10, 10), white, 3));

    SwitcherLooks tenBit;
    const CaptureFormat v210 = output(64, 36, CapturePixelFormat::yuv422_10bit);
    tenBit.makeBuffers(v210);
    auto packed = tenBit.convert(solid(64, 36, white), v210);
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->format(), PixelFormat::v210);
    EXPECT_TRUE(near(pixelAt(*asBgra(packed), 10, 10), white, 3));
}

}  // namespace
}  // namespace velmorant
