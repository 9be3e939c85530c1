/*
 * Mixes two BGRA pictures with mixFrames and checks single pixels or whole pictures of the result.
 * The tests go through the helper mix, which makes a new output picture for each call, so the
 * inputs stay unchanged and can serve as the expected result at the ends of a mix. The last test
 * compares one pass with a split into four slices.
 */
#include <gtest/gtest.h>

#include "Pictures.h"
#include "program/MixKernel.h"

using namespace velmorant;
using namespace velmorant::test;

namespace {
PixelBufferRef mix(const PixelBuffer& from, const PixelBuffer& to, MixMode mode, double progress, int slices = 1) {
    auto out = PixelBuffer::create(PixelFormat::bgra, to.width(), to.height());
    mixFrames(from, to, *out, mode, progress, RowWorkers::shared(), slices);
    return out;
}
}  // namespace

TEST(MixKernel, DissolveEndsAreExactAndTheMiddleIsTheMean) {
    auto a = patterned(67, 9, 1), b = patterned(67, 9, 2);
    EXPECT_TRUE(samePicture(*mix(*a, *b, MixMode::dissolve, 0), *a));
    EXPECT_TRUE(samePicture(*mix(*a, *b, MixMode::dissolve, 1), *b));
    // The same picture at both ends stays that picture at every step.
    for (double p : {0.0, 0.3, 0.5, 1.0}) EXPECT_TRUE(samePicture(*mix(*a, *a, MixMode::dissolve, p), *a)) << p;
    // Halfway between 0 and 255 is 127.5, which comes out as 128; 100 and 200 give 150.
    auto half = mix(*solid(4, 2, {0, 100, 200, 255}), *solid(4, 2, {255, 200, 0, 255}), MixMode::dissolve, 0.5);
    EXPECT_EQ(pixelAt(*half, 3, 1), (Bgra{128, 150, 100, 255}));
}

TEST(MixKernel, FadeThroughBlackIsBlackAtTheMiddle) {
    auto from = solid(16, 4, {200, 100, 40, 255}), to = solid(16, 4, {20, 220, 120, 255});
    struct Case { double progress; Bgra expected; };
    // The first half dims the outgoing picture, the second raises the incoming one: at 0.25 blue
    // is 200 * 0.5 = 100, at 0.75 it is 20 * 0.5 = 10.
    for (auto c : {Case{0, {200, 100, 40, 255}}, Case{0.25, {100, 50, 20, 255}}, Case{0.5, {0, 0, 0, 255}},
                   Case{0.75, {10, 110, 60, 255}}, Case{1, {20, 220, 120, 255}}}) {
        auto out = mix(*from, *to, MixMode::throughBlack, c.progress);
        EXPECT_LE(difference(pixelAt(*out, 5, 2), c.expected), 1) << c.progress;
    }
}

TEST(MixKernel, FadeUpScalesTheIncomingPictureAndIsOpaque) {
    // The input alpha is 128, yet the expected alpha is 255 at each step.
    auto to = solid(16, 4, {200, 100, 40, 128});
    EXPECT_EQ(pixelAt(*mix(*to, *to, MixMode::fadeUp, 0), 0, 0), (Bgra{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(*mix(*to, *to, MixMode::fadeUp, 0.25), 0, 0), (Bgra{50, 25, 10, 255}));
    EXPECT_EQ(pixelAt(*mix(*to, *to, MixMode::fadeUp, 1), 0, 0), (Bgra{200, 100, 40, 255}));
}

TEST(MixKernel, ProgressOutsideTheRangeIsClamped) {
    auto a = patterned(8, 2, 3), b = patterned(8, 2, 4);
    struct Case { MixMode mode; double progress; const PixelBuffer* expected; };
    // NaN is neither below 0 nor above 1, so clamping alone does not settle it; it counts as the
    // start.
    for (auto c : {Case{MixMode::dissolve, -3, a.get()}, Case{MixMode::dissolve, 7, b.get()},
                   Case{MixMode::dissolve, std::nan(""), a.get()}}) {
        EXPECT_TRUE(samePicture(*mix(*a, *b, c.mode, c.progress), *c.expected)) << c.progress;
    }
    EXPECT_EQ(pixelAt(*mix(*a, *b, MixMode::fadeUp, -1), 1, 1), (Bgra{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(*mix(*a, *b, MixMode::throughBlack, 2), 1, 1)[1], pixelAt(*b, 1, 1)[1]);
}

TEST(MixKernel, BandsGiveTheSameResultAsOnePass) {
    auto a = patterned(1920, 1080, 5), b = patterned(1920, 1080, 6);
    for (auto mode : {MixMode::dissolve, MixMode::throughBlack, MixMode::fadeUp})
        EXPECT_TRUE(samePicture(*mix(*a, *b, mode, 0.37, 1), *mix(*a, *b, mode, 0.37, 4)));
}
