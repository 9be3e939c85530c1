/*
 * Converts pictures between the capture layouts and BGRA and compares the pixels with colours that
 * are known beforehand. Most tests draw seven 75 % bars, convert them and read the pixel at the
 * centre of each bar, away from the edges where chroma is shared between two colours. Others use
 * patterned pictures where a copy or a nearest-pixel pick must match exactly. Requests that the
 * converter refuses must return false, and where the destination is looked at afterwards it must
 * be unchanged.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Pictures.h"
#include "base/V210.h"
#include "program/PictureConverter.h"

using namespace velmorant;
using namespace velmorant::test;

namespace {

// Turns levels from 0 to 1 in the order R, G, B into bytes in the order B, G, R with full alpha;
// 0.75 * 255 = 191.25 becomes 191.
Bgra expected(const Rgb& rgb) {
    return {uint8_t(std::lround(rgb[2] * 255)), uint8_t(std::lround(rgb[1] * 255)), uint8_t(std::lround(rgb[0] * 255)),
            255};
}

// Centre of bar i of n in a picture `width` wide.
int barCentre(size_t i, size_t n, int width) { return int((2 * i + 1) * size_t(width) / (2 * n)); }

// Makes a BGRA picture of the source's size and converts into it. A refused conversion is recorded
// as a failure, but the picture is still returned, so the caller goes on to compare it.
PixelBufferRef convert(PictureConverter& converter, const PixelBuffer& source, VideoColorspace colorspace) {
    auto out = PixelBuffer::create(PixelFormat::bgra, source.width(), source.height());
    EXPECT_TRUE(converter.convert(source, colorspace, *out));
    return out;
}

}  // namespace

TEST(PictureConverter, Bt709VideoRangeBarsComeOutAsTheStandardColours) {
    // The published 8-bit codes of BT.709 75 % bars, written out rather than computed.
    const std::vector<std::array<int, 3>> codes{{180, 128, 128}, {168, 44, 136}, {145, 147, 44}, {133, 63, 52},
                                               {63, 193, 204},  {51, 109, 212}, {28, 212, 120}};
    for (size_t i = 0; i < codes.size(); ++i) {
        // The test's own encoder is checked against the published codes first. Otherwise an error
        // shared by the encoder and the converter could cancel out and the bars would still look
        // right.
        auto c = ycbcr8(bars75()[i], VideoColorspace::rec709);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[size_t(k)], codes[i][size_t(k)], 1) << "bar " << i;
    }
    PictureConverter converter;
    // With 1920 pixels and seven bars the first centre is 1 * 1920 / 14 = 137, well inside a bar
    // about 274 pixels wide.
    auto source = barsPicture(PixelFormat::uyvy422, 1920, 8, bars75());
    auto out = convert(converter, *source, VideoColorspace::rec709);
    ASSERT_EQ(out->width(), 1920);
    ASSERT_EQ(out->height(), 8);
    for (size_t i = 0; i < bars75().size(); ++i)
        for (int row : {0, 7})
            EXPECT_LE(difference(pixelAt(*out, barCentre(i, 7, 1920), row), expected(bars75()[i])), 2) << "bar " << i;
}

TEST(PictureConverter, EachLayoutAndColourSpaceGivesTheBars) {
    struct Case { PixelFormat layout; int width, height; std::vector<VideoColorspace> colorspaces; };
    const std::vector<VideoColorspace> all(allVideoColorspaces.begin(), allVideoColorspaces.end());
    // Odd widths, partial v210 groups, and full-HD pictures that are converted in bands.
    const Case cases[] = {{PixelFormat::uyvy422, 721, 6, all},  {PixelFormat::v210, 1280, 6, all},
                          {PixelFormat::v210, 722, 5, all},     {PixelFormat::bgra, 333, 3, all},
                          {PixelFormat::argb, 333, 3, all},     {PixelFormat::uyvy422, 1920, 1080, {VideoColorspace::rec709}},
                          {PixelFormat::v210, 1920, 1080, {VideoColorspace::rec2020}}};
    for (const auto& c : cases)
        for (auto colorspace : c.colorspaces) {
            SCOPED_TRACE(testing::Message() << std::hex << uint32_t(c.layout) << std::dec << " " << c.width << "x"
                                            << c.height << " " << toString(colorspace));
            // A new converter for each case, so that no result rests on tables or state left by
            // the case before it.
            PictureConverter converter;
            auto source = barsPicture(c.layout, c.width, c.height, bars75(), colorspace);
            auto out = convert(converter, *source, colorspace);
            // The rows are spread from the first to the last: for 1080 rows they are 0, 360, 540
            // and 1079. For three rows they are 0, 1, 1 and 2, so a short picture just has one row
            // read twice.
            for (size_t i = 0; i < bars75().size(); ++i)
                for (int row : {0, c.height / 3, c.height / 2, c.height - 1})
                    ASSERT_LE(difference(pixelAt(*out, barCentre(i, 7, c.width), row), expected(bars75()[i])), 2)
                        << "bar " << i << " row " << row;
        }
    // A full-HD picture is split into four slices, while a picture of six rows stays in one piece.
    EXPECT_EQ(PictureConverter().slicesFor(1920, 1080), 4);
    EXPECT_EQ(PictureConverter().slicesFor(721, 6), 1);
}

TEST(PictureConverter, ColourSpacesSelectDifferentMatrices) {
    PictureConverter converter;
    // The bytes are coded once with BT.709 and then read with three matrices, so a difference in
    // the results comes from the matrix alone. In 700 pixels each bar is 100 wide, with centres at
    // 50, 150 and so on.
    auto source = barsPicture(PixelFormat::uyvy422, 700, 2, bars75(), VideoColorspace::rec709);
    auto as601 = convert(converter, *source, VideoColorspace::rec601);
    auto as709 = convert(converter, *source, VideoColorspace::rec709);
    auto as2020 = convert(converter, *source, VideoColorspace::rec2020);
    auto largestDifference = [](const PixelBuffer& a, const PixelBuffer& b) {
        int d = 0;
        for (size_t i = 0; i < 7; ++i) d = std::max(d, difference(pixelAt(a, barCentre(i, 7, 700), 0), pixelAt(b, barCentre(i, 7, 700), 0)));
        return d;
    };
    // These limits lie above the tolerance of 2 that the bar tests allow, so a picture read with
    // the wrong matrix could not pass there as a small rounding error.
    EXPECT_GT(largestDifference(*as601, *as709), 8);
    EXPECT_GT(largestDifference(*as2020, *as709), 4);
    EXPECT_GT(largestDifference(*as2020, *as601), 8);
    // Switching back restores the first result.
    EXPECT_TRUE(samePicture(*convert(converter, *source, VideoColorspace::rec709), *as709));
}

TEST(PictureConverter, BgraIsCopiedAndArgbReordered) {
    PictureConverter converter;
    auto bgra = patterned(37, 3);
    // BGRA in and BGRA out has no colour arithmetic, so the comparison is exact and includes
    // alpha.
    EXPECT_TRUE(samePicture(*convert(converter, *bgra, VideoColorspace::rec709), *bgra));

    auto argb = PixelBuffer::create(PixelFormat::argb, 2, 1);
    const uint8_t bytes[8] = {10, 20, 30, 40, 50, 60, 70, 80};  // A R G B, A R G B
    std::memcpy(argb->data(), bytes, 8);
    auto out = convert(converter, *argb, VideoColorspace::rec709);
    // The four bytes are reversed: A, R, G, B of 10, 20, 30, 40 become B, G, R, A of 40, 30, 20,
    // 10. Alpha is carried over and not set to 255.
    EXPECT_EQ(pixelAt(*out, 0, 0), (Bgra{40, 30, 20, 10}));
    EXPECT_EQ(pixelAt(*out, 1, 0), (Bgra{80, 70, 60, 50}));
}

TEST(PictureConverter, RefusesLayoutsItCannotReadAndMismatchedDestinations) {
    PictureConverter converter;
    auto out = solid(64, 4, {1, 2, 3, 4});
    // Both ways of asking must agree: layoutOf gives nothing for these formats, and convert
    // refuses them before it writes to the destination.
    for (auto layout : {PixelFormat::yuv420p, PixelFormat::nv12, PixelFormat::yuv422p10}) {
        auto source = PixelBuffer::create(layout, 64, 4);
        EXPECT_FALSE(PictureConverter::layoutOf(*source));
        EXPECT_FALSE(converter.convert(*source, VideoColorspace::rec709, *out));
    }
    EXPECT_EQ(pixelAt(*out, 0, 0), (Bgra{1, 2, 3, 4}));  // untouched
    auto source = barsPicture(PixelFormat::uyvy422, 64, 4, bars75());
    // The source is a readable layout here, so the refusal comes from the destination: first a
    // height of 5 against 4, then a format that is not written.
    EXPECT_FALSE(converter.convert(*source, VideoColorspace::rec709, *solid(64, 5, {})));
    auto notBgra = PixelBuffer::create(PixelFormat::argb, 64, 4);
    EXPECT_FALSE(converter.convert(*source, VideoColorspace::rec709, *notBgra));
}

TEST(PictureConverter, SourceUnitsPerRow) {
    // A unit is the smallest group of bytes that can be read alone: six pixels in v210, two in
    // 8-bit 4:2:2, one in the four-byte layouts. A partial unit counts as a whole one: 1280 / 6 is
    // 213.3 and gives 214, and 721 pixels give 361 pairs.
    EXPECT_EQ(PictureConverter::sourceUnits(CapturePixelFormat::yuv422_10bit, 1920), 320);
    EXPECT_EQ(PictureConverter::sourceUnits(CapturePixelFormat::yuv422_10bit, 1280), 214);
    EXPECT_EQ(PictureConverter::sourceUnits(CapturePixelFormat::yuv422_8bit, 721), 361);
    EXPECT_EQ(PictureConverter::sourceUnits(CapturePixelFormat::bgra8, 721), 721);
    EXPECT_EQ(PictureConverter::sourceUnits(CapturePixelFormat::argb8, 5), 5);
}

TEST(PictureConverter, BringsPicturesIntoTheProgramLayouts) {
    // The Program path's conversions into '2vuy' and v210, over large bars (converted in bands)
    // and an odd size, each read back to BGRA.
    for (auto [width, height] : {std::pair{1920, 400}, std::pair{333, 5}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        PictureConverter converter;
        // Reading back uses the same matrix as the pictures were made with, so what remains is the
        // rounding of the two steps.
        auto backToBgra = [&](const PixelBuffer& p) { return convert(converter, p, VideoColorspace::rec601); };
        auto into = [&](const PixelBuffer& source, PixelFormat layout) {
            auto out = PixelBuffer::create(layout, width, height);
            EXPECT_TRUE(converter.convert(source, VideoColorspace::rec601, *out));
            return out;
        };
        const auto bgra = barsPicture(PixelFormat::bgra, width, height, bars75(), VideoColorspace::rec601);
        const auto v210 = barsPicture(PixelFormat::v210, width, height, bars75(), VideoColorspace::rec601);
        const auto uyvy = barsPicture(PixelFormat::uyvy422, width, height, bars75(), VideoColorspace::rec601);
        // The v210 to v210 case belongs here too: the Program path may hand over a picture that
        // already has the layout asked for.
        for (const auto& picture : {backToBgra(*into(*bgra, PixelFormat::uyvy422)), backToBgra(*into(*v210, PixelFormat::uyvy422)),
                                    backToBgra(*into(*uyvy, PixelFormat::v210)), backToBgra(*into(*v210, PixelFormat::v210))})
            for (size_t i = 0; i < bars75().size(); ++i)
                for (int row : {0, height / 2, height - 1})
                    ASSERT_LE(difference(pixelAt(*picture, barCentre(i, 7, width), row), expected(bars75()[i])), 2)
                        << "bar " << i << " row " << row;
    }
    // Support depends on the pair of layouts, not on each one alone: ARGB can be read, but only
    // into BGRA, and BGRA has no direct way into v210.
    EXPECT_TRUE(PictureConverter::converts(PixelFormat::argb, PixelFormat::bgra));
    EXPECT_FALSE(PictureConverter::converts(PixelFormat::argb, PixelFormat::uyvy422));
    EXPECT_FALSE(PictureConverter::converts(PixelFormat::bgra, PixelFormat::v210));
    EXPECT_FALSE(PictureConverter::converts(PixelFormat::uyvy422, PixelFormat::argb));
}

TEST(PictureConverter, ShownPixelsAreThePixelsOfTheWholeConversionThatANearestScalePicks) {
    PictureConverter converter;
    // Pixels that differ from one another, in every layout read; 97 wide leaves the last pair
    // of '2vuy' and the last group of v210 partly empty.
    for (const int width : {96, 97}) {
        const PixelBufferRef bgra = patterned(width, 54, 3);
        auto uyvy = PixelBuffer::create(PixelFormat::uyvy422, width, 54);
        ASSERT_TRUE(converter.convert(*bgra, VideoColorspace::rec709, *uyvy));
        auto v210 = PixelBuffer::create(PixelFormat::v210, width, 54);
        // The v210 picture is made from the '2vuy' one because BGRA does not convert straight to
        // v210.
        ASSERT_TRUE(converter.convert(*uyvy, VideoColorspace::rec709, *v210));
        auto argb = PixelBuffer::create(PixelFormat::argb, width, 54);
        for (int y = 0; y < 54; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t* from = bgra->data() + bgra->stride() * size_t(y) + 4 * x;
                uint8_t* to = argb->data() + argb->stride() * size_t(y) + 4 * x;
                // ARGB is not a destination of the converter, so the bytes are reversed by hand:
                // B, G, R, A at 0 to 3 go to 3 to 0.
                to[0] = from[3], to[1] = from[2], to[2] = from[1], to[3] = from[0];
            }
        struct Size {
            int columns, rows;
        };
        // The sizes include a single pixel, the full width, one column less than the full width,
        // and ratios that do not divide evenly, such as 31 columns out of 97.
        for (const PixelBufferRef& source : {uyvy, v210, bgra, argb})
            for (const Size size : {Size{width, 1}, Size{width, 27}, Size{1, 1}, Size{5, 3}, Size{31, 17},
                                    Size{width - 1, 54}, Size{width / 2, 27}}) {
                SCOPED_TRACE(::testing::Message() << "format " << int(source->format()) << " width " << width << " into "
                                                  << size.columns << "x" << size.rows);
                const PixelBufferRef whole = convert(converter, *source, VideoColorspace::rec709);
                auto shown = PixelBuffer::create(PixelFormat::bgra, size.columns, size.rows);
                ASSERT_TRUE(converter.convertShown(*source, VideoColorspace::rec709, *shown));
                // The comparison is exact: a shown pixel must be computed just as in the full
                // conversion, only for fewer pixels. shownRow gives the source position for
                // columns as well as for rows.
                for (int y = 0; y < size.rows; ++y)
                    for (int x = 0; x < size.columns; ++x)
                        ASSERT_EQ(pixelAt(*shown, x, y), pixelAt(*whole, PictureConverter::shownRow(x, size.columns, width),
                                                                 PictureConverter::shownRow(y, size.rows, 54)))
                            << "pixel " << x << "," << y;
            }
    }
    auto uyvy = PixelBuffer::create(PixelFormat::uyvy422, 96, 54);
    // Each row from the middle of the band of source rows it stands for.
    EXPECT_EQ(PictureConverter::shownRow(0, 1, 1080), 540);
    // Two rows stand for bands of 540 source rows each, whose middles are 270 and 810.
    EXPECT_EQ(PictureConverter::shownRow(0, 2, 1080), 270);
    EXPECT_EQ(PictureConverter::shownRow(1, 2, 1080), 810);
    // Here each band has 10 rows; the last runs from 1070 to 1079 and its middle is 1075, not the
    // last row of the picture.
    EXPECT_EQ(PictureConverter::shownRow(107, 108, 1080), 1075);
    // More rows or columns than the source has, or no conversion: refused, untouched.
    auto tooTall = solid(96, 55, {1, 2, 3, 4});
    // Shown pixels are only picked, never made up, so 55 rows out of 54 are refused, and so are 97
    // columns out of 96.
    EXPECT_FALSE(converter.convertShown(*uyvy, VideoColorspace::rec709, *tooTall));
    EXPECT_FALSE(converter.convertShown(*uyvy, VideoColorspace::rec709, *solid(97, 5, {})));
    EXPECT_FALSE(converter.convertShown(*uyvy, VideoColorspace::rec709, *PixelBuffer::create(PixelFormat::argb, 96, 5)));
    EXPECT_EQ(pixelAt(*tooTall, 0, 0), (Bgra{1, 2, 3, 4}));
}
