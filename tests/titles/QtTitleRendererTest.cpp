/*
 * Draws titles with QtTitleRenderer and checks the pixels of the returned pictures. Expected
 * positions come from computeTitleLayout, run with the same title and size, or from numbers worked
 * out by hand. Layout coordinates count up from the bottom edge while the buffers store the top
 * row first, so pixel() does the flip for sampling and counting. Colours are compared as
 * premultiplied blue, green, red and alpha bytes.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cmath>
#include <cstring>
#include <thread>

#include "program/titles/QtTitleRenderer.h"
#include "support/QtApplicationEnvironment.h"

using namespace velmorant;

namespace {

// Text needs Qt's font database, which needs a QGuiApplication.
[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new test::QtApplicationEnvironment<QGuiApplication>);

using Bgra = std::array<int, 4>;

// In a picture 540 high, yFromBottom 66 is buffer row 540 - 1 - 66 = 473. Fractions are cut off.
// The point must lie inside the picture, since the address is computed from it directly.
Bgra pixel(const PixelBuffer& b, double x, double yFromBottom) {
    const int px = int(x), py = b.height() - 1 - int(yFromBottom);
    const uint8_t* p = b.data() + b.stride() * size_t(py) + 4 * size_t(px);
    return {p[0], p[1], p[2], p[3]};
}

// Each colour channel is scaled by alpha before rounding: red 1.0 at alpha 0.5 gives 127.5,
// rounded to 128, beside an alpha byte of 128.
Bgra premultiplied(const TitleColour& c) {
    auto v = [&](double x) { return int(std::lround(x * c.alpha * 255)); };
    return {v(c.blue), v(c.green), v(c.red), int(std::lround(c.alpha * 255))};
}

void expectNear(Bgra actual, Bgra expected, int tolerance, const char* what) {
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " channel " << i;
}

bool same(const PixelBuffer& a, const PixelBuffer& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    // Rows are compared one at a time over width × 4 bytes, because the stride may be longer than
    // that and padding must not count.
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.data() + a.stride() * size_t(y), b.data() + b.stride() * size_t(y), size_t(a.width()) * 4))
            return false;
    return true;
}

// Counts pixels of a rectangle (bottom-up coordinates) that satisfy `test`.
template <class F>
int count(const PixelBuffer& b, double x0, double y0, double x1, double y1, F test) {
    int n = 0;
    // Bounds are truncated and the upper ones left out: from 64.8 to 67.2 visits rows 64, 65 and
    // 66.
    for (int y = int(y0); y < int(y1); ++y)
        for (int x = int(x0); x < int(x1); ++x) n += test(pixel(b, x, y)) ? 1 : 0;
    return n;
}

const TitleContent anna{TitleTemplate::lowerThird, "Anna Berg", "", TitleAccent::blue};

}  // namespace

TEST(QtTitleRenderer, NoPictureWithoutAnArea) {
    QtTitleRenderer renderer;
    EXPECT_FALSE(renderer.image(anna, 0, 540));
    EXPECT_FALSE(renderer.image(anna, 960, -2));
}

TEST(QtTitleRenderer, LowerThirdIsTransparentOutsideItsBarsAndTheBarsArePremultiplied) {
    QtTitleRenderer renderer;
    QtTextMeasurer measurer;
    TitleContent title{TitleTemplate::lowerThird, "Anna Berg", "Head coach", TitleAccent::blue};
    auto image = renderer.image(title, 960, 540);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format(), PixelFormat::bgra);
    EXPECT_EQ(image->width(), 960);
    EXPECT_EQ(image->height(), 540);
    auto layout = *computeTitleLayout(title, 960, 540, measurer);
    const auto& dark = layout.bars[0];
    const auto& accent = layout.bars[1];

    // Everywhere outside the two bars: fully transparent.
    const Bgra clear{0, 0, 0, 0};
    for (auto [x, y] : {std::pair{0.0, 0.0}, {959.0, 539.0}, {dark.x - 3, dark.y + 5}, {accent.x + 5, accent.y + accent.height + 3},
                        {accent.x + accent.width + 3, accent.y + 5}, {dark.x + 5, dark.y - 3}, {480.0, 400.0}})
        EXPECT_EQ(pixel(*image, x, y), clear) << x << "," << y;
    // Starts 2 rows above the accent bar, so a partly covered edge row is not counted.
    EXPECT_EQ(count(*image, 0, accent.y + accent.height + 2, 960, 540, [](Bgra p) { return p[3] != 0; }), 0);

    // Inside the padding of each bar, left of its text: the bar's colour, premultiplied.
    const double pad = 0.022 * 540;
    expectNear(pixel(*image, accent.x + pad / 2, accent.y + accent.height / 2), premultiplied(accentColour(TitleAccent::blue)),
               1, "accent bar");
    expectNear(pixel(*image, dark.x + pad / 2, dark.y + dark.height / 2), premultiplied(secondLineBarColour()), 1,
               "dark bar");
    // The lines are white: opaque white pixels inside each bar.
    auto white = [](Bgra p) { return p[0] >= 250 && p[1] >= 250 && p[2] >= 250 && p[3] == 255; };
    EXPECT_GT(count(*image, accent.x, accent.y, accent.x + accent.width, accent.y + accent.height, white), 50);
    EXPECT_GT(count(*image, dark.x, dark.y, dark.x + dark.width, dark.y + dark.height, white), 30);
}

TEST(QtTitleRenderer, OneLineBarStartsAtTwelvePercentOfTheHeight) {
    QtTitleRenderer renderer;
    auto image = renderer.image(anna, 960, 540);
    // The accent bar's bottom edge lies at y = 64.8: the row above is covered, the row below clear.
    EXPECT_EQ(pixel(*image, 100, 63)[3], 0);
    // Row 64 is covered only from 64.8 to 65, so the checks keep clear of it and use rows 63 and
    // 66.
    EXPECT_GT(pixel(*image, 100, 66)[3], 200);
    EXPECT_EQ(pixel(*image, 94, 70)[3], 0);  // left of x = 96
    EXPECT_GT(pixel(*image, 98, 70)[3], 200);
}

TEST(QtTitleRenderer, SurroundingSpacesDoNotChangeThePicture) {
    QtTitleRenderer renderer;
    auto padded = renderer.image({TitleTemplate::lowerThird, " \tAnna Berg  ", "  coach\t", TitleAccent::green}, 640, 360);
    auto plain = renderer.image({TitleTemplate::lowerThird, "Anna Berg", "coach", TitleAccent::green}, 640, 360);
    EXPECT_TRUE(same(*padded, *plain));
}

TEST(QtTitleRenderer, CentreTitleHasNoBarsAndCastsASoftShadowBelowItsText) {
    QtTitleRenderer renderer;
    QtTextMeasurer measurer;
    TitleContent title{TitleTemplate::centre, "FULL TIME", "", TitleAccent::red};
    auto image = renderer.image(title, 1280, 720);
    ASSERT_TRUE(image);
    auto layout = *computeTitleLayout(title, 1280, 720, measurer);
    const auto& line = layout.lines[0];
    // No accent colour anywhere: every visible pixel is grey (white text, black shadow).
    int coloured = 0, shadow = 0, text = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) {
            Bgra p = pixel(*image, x, y);
            if (p[3] == 0) continue;
            if (std::abs(p[0] - p[2]) > 2 || std::abs(p[1] - p[2]) > 2) ++coloured;
            // Black stays 0 in the colour channels whatever its alpha, so red 0 with some alpha
            // means shadow with no text over it.
            if (p[2] == 0 && p[3] > 0) ++shadow;
            if (p[2] >= 250 && p[3] == 255) ++text;
        }
    EXPECT_EQ(coloured, 0);
    EXPECT_GT(text, 200);
    EXPECT_GT(shadow, 200);
    // Blurred: the shadow reaches below the baseline, fading out, and nothing is drawn far away.
    EXPECT_GT(pixel(*image, line.x + 3, line.baseline - 0.004 * 720 - 2)[3] + pixel(*image, line.x + 10, line.baseline - 4)[3], 0);
    // From 57.6 pixels below the baseline and from 86.4 above it the picture must be empty.
    EXPECT_EQ(count(*image, 0, 0, 1280, line.baseline - 0.08 * 720, [](Bgra p) { return p[3] != 0; }), 0);
    EXPECT_EQ(count(*image, 0, line.baseline + 0.12 * 720, 1280, 720, [](Bgra p) { return p[3] != 0; }), 0);
}

TEST(QtTitleRenderer, DrawsTheSameOnOtherThreads) {
    QtTitleRenderer renderer;
    const TitleContent centre{TitleTemplate::centre, "Anna Berg", "Head coach", TitleAccent::purple};
    auto expectedLower = renderer.image(anna, 800, 450);
    auto expectedCentre = renderer.image(centre, 800, 450);
    std::vector<std::thread> threads;
    // One renderer is shared by four threads, each drawing two titles three times: 4 × 3 × 2 = 24
    // matches. The counter is atomic because the threads add to it at the same time.
    std::atomic<int> matches{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 3; ++i) {
                matches += same(*renderer.image(anna, 800, 450), *expectedLower);
                matches += same(*renderer.image(centre, 800, 450), *expectedCentre);
            }
        });
    // The threads hold the renderer and the expected pictures by reference, so they must end
    // before the count is read and the test returns.
    for (auto& t : threads) t.join();
    EXPECT_EQ(matches.load(), 24);
}

TEST(QtTextMeasurer, WidthsScaleWithTheSizeAndBoldIsWider) {
    QtTextMeasurer measurer;
    const double small = measurer.width("Anna Berg", 20, TitleFontWeight::regular);
    const double large = measurer.width("Anna Berg", 40, TitleFontWeight::regular);
    EXPECT_GT(small, 50);
    EXPECT_NEAR(large / small, 2.0, 0.02);
    EXPECT_NEAR(measurer.width("Anna Berg", 28.08, TitleFontWeight::regular) / small, 28.08 / 20, 0.02);
    EXPECT_GT(measurer.width("Anna Berg", 20, TitleFontWeight::bold), small);
    // A space has no ink, so a width above 0 means the measurer reports how far the text advances,
    // not the extent of its outlines.
    EXPECT_GT(measurer.width(" ", 20, TitleFontWeight::bold), 0);
}
