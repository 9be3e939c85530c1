/*
 * Draws test pictures into plain byte buffers and probes single pixels, whole rows or whole
 * pictures. A generator is built for one format and then draws any frame number from the frame,
 * timecode, clock and label passed in, so equal arguments must give equal bytes. A draw either
 * paints the whole picture or, with the last argument true, only the rows that change between
 * frames, which relies on the buffer already holding the pattern. The last tests cover packing the
 * 8-bit 2vuy result into 10-bit v210, first word by word and then through FFmpeg's decoder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "base/FFmpeg.h"
#include "capture/PixelFont.h"
#include "capture/TestPatternGenerator.h"

using namespace velmorant;

namespace {

CaptureFormat format(int64_t w, int64_t h, FrameRate rate = FrameRate(1, 25),
                     CapturePixelFormat pixels = CapturePixelFormat::yuv422_8bit) {
    return {w, h, rate, ScanMode::progressive, pixels, VideoColorspace::rec709};
}

// A drawn picture with accessors in the 2vuy layout.
struct Picture {
    std::vector<uint8_t> bytes;
    size_t stride;
    uint8_t y(int x, int row) const { return bytes[size_t(row) * stride + 2 * size_t(x) + 1]; }
    // Pixels 2k and 2k + 1 share one Cb and one Cr, so x is halved first: x = 4 and x = 5 both
    // read byte 8 here and byte 10 for Cr.
    uint8_t cb(int x, int row) const { return bytes[size_t(row) * stride + 4 * size_t(x / 2)]; }
    uint8_t cr(int x, int row) const { return bytes[size_t(row) * stride + 4 * size_t(x / 2) + 2]; }
};

// A stride of 0 means rows without padding. The buffer starts as zeros, which lets a test see
// whether padding was written, and the clock text is fixed so that two pictures differ only by the
// arguments given here.
Picture draw(TestPatternGenerator& g, int64_t frame, std::string_view timecode = "00:00:00:00",
             std::string_view label = "TEST SOURCE 1080p25", size_t stride = 0) {
    Picture p{std::vector<uint8_t>(), stride ? stride : g.rowBytes()};
    p.bytes.assign(p.stride * size_t(g.height()), 0);
    g.draw(p.bytes.data(), p.stride, frame, timecode, "12:34:56.7", label, false);
    return p;
}

}  // namespace

TEST(TestPatternGenerator, GeometryOf1080Lines) {
    TestPatternGenerator g(format(1920, 1080), false);
    // The Begin values are the first row of a band and the End values the row after its last, so
    // the probes below test End - 1 inside and End outside.
    const auto& l = g.layout();
    EXPECT_EQ(l.largeScale, 12);
    EXPECT_EQ(l.smallScale, 6);
    EXPECT_EQ(l.textTop, 324);
    EXPECT_EQ(l.barsEnd, 669);
    EXPECT_EQ(l.rampEnd, 777);
    EXPECT_EQ(l.blockBegin, 799);
    EXPECT_EQ(l.blockEnd, 907);
    EXPECT_EQ(l.counterBegin, 928);
    EXPECT_EQ(l.counterEnd, 972);
    EXPECT_EQ(l.textBoxBegin, 300);
    EXPECT_EQ(l.textBoxEnd, 528);

    auto p = draw(g, 0);
    struct Probe {
        int x, row, luma;
        const char* what;
    };
    // A character is 6 font columns × 12 px = 72 px wide, so eleven take 792 and start at (1920 -
    // 792) / 2 = 564. The box reaches 24 px further on both sides, from 540 to 1379. The 0 is 7
    // font rows × 12 = 84 rows high, from 324 to 407.
    for (const Probe& probe : {
             Probe{0, 668, 180, "last row of the white bar"},
             Probe{0, 669, 16, "ramp starts at 16"},
             Probe{1918, 776, 234, "ramp ends at 234 on its last row"},
             Probe{1918, 777, 16, "black below the ramp"},
             Probe{7, 799, 235, "moving block, first row, last pixel (frame 0: x 0-7)"},
             Probe{7, 906, 235, "moving block, last row"},
             Probe{8, 799, 16, "right of the block"},
             Probe{0, 798, 16, "above the block band"},
             Probe{0, 907, 16, "below the block band"},
             Probe{1, 928, 235, "lit counter segment 0 (pixels 1-74), first row"},
             Probe{74, 971, 235, "lit counter segment, last row"},
             Probe{0, 928, 16, "left of segment 0"},
             Probe{75, 928, 16, "gap after segment 0"},
             Probe{1, 927, 16, "above the counter band"},
             Probe{1, 972, 16, "below the counter band"},
             // Timecode of 11 characters × 72 px centred: x1 564, box columns 540-1379, rows 300-527.
             Probe{540, 300, 16, "box, top-left"},
             Probe{1379, 527, 16, "box, bottom-right"},
             Probe{540, 299, 168, "yellow bar above the box"},
             Probe{540, 528, 168, "yellow bar below the box"},
             Probe{538, 400, 168, "yellow bar left of the box"},
             Probe{1380, 400, 51, "red bar right of the box"},
             // The first "0" (top and bottom rows 01110) spans rows 324-407.
             Probe{564, 324, 16, "empty first column of the 0"},
             Probe{576, 324, 235, "top row of the 0"},
             Probe{576, 407, 235, "bottom row of the 0"},
             Probe{576, 323, 16, "above the 0"},
             Probe{576, 408, 16, "below the 0"},
         }) {
        EXPECT_EQ(p.y(probe.x, probe.row), probe.luma) << probe.what;
    }
    // Neutral chroma: the box is black, not a dark shade of the yellow it covers.
    EXPECT_EQ(p.cb(540, 300), 128);
}

TEST(TestPatternGenerator, BarsRunBlueToWhiteWhenReversed) {
    for (bool reversed : {false, true}) {
        TestPatternGenerator g(format(1920, 1080), reversed);
        auto p = draw(g, 0);
        const int white = reversed ? 1919 : 0, blue = reversed ? 0 : 1919;
        // The bars stand at 75 % of the video range: 16 + 0.75 × 219 is about 180, so white is not
        // 235 here.
        EXPECT_EQ(p.y(white, 10), 180);
        EXPECT_EQ(p.cb(white, 10), 128);
        EXPECT_EQ(p.cr(white, 10), 128);
        EXPECT_EQ(p.y(blue, 10), 28);
        EXPECT_EQ(p.cb(blue, 10), 212);
        EXPECT_EQ(p.cr(blue, 10), 120);
    }
}

TEST(TestPatternGenerator, RestoreOnlyTouchesOnlyTheChangingRows) {
    TestPatternGenerator g(format(1920, 1080), false);
    const auto& l = g.layout();
    auto inDynamicRange = [&](int row) {
        return (row >= l.textBoxBegin && row < l.textBoxEnd) || (row >= l.blockBegin && row < l.blockEnd) ||
               (row >= l.counterBegin && row < l.counterEnd);
    };
    // Any content: rows outside the three ranges stay byte-identical.
    std::vector<uint8_t> noise(g.rowBytes() * 1080);
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (auto& b : noise) b = uint8_t(random());
    auto before = noise;
    g.draw(noise.data(), g.rowBytes(), 37, "00:00:01:12", "12:34:56.7", "LABEL", true);
    int changed = 0;
    for (int row = 0; row < 1080; ++row) {
        bool same = std::memcmp(noise.data() + row * g.rowBytes(), before.data() + row * g.rowBytes(), g.rowBytes()) == 0;
        if (!inDynamicRange(row)) {
            ASSERT_TRUE(same) << "row " << row;
        }
        changed += !same;
    }
    // Every row of the three bands has to change, and the sum only works because the bands do not
    // overlap: 228 + 108 + 44 = 380 of 1080 rows.
    EXPECT_EQ(changed, (l.textBoxEnd - l.textBoxBegin) + (l.blockEnd - l.blockBegin) + (l.counterEnd - l.counterBegin));

    // On a recycled picture of the pattern, restoring equals drawing afresh.
    auto recycled = draw(g, 0);
    g.draw(recycled.bytes.data(), recycled.stride, 37, "00:00:01:12", "12:34:56.7", "LABEL", true);
    auto fresh = draw(g, 37, "00:00:01:12", "LABEL");
    EXPECT_EQ(recycled.bytes, fresh.bytes);
}

TEST(TestPatternGenerator, PaddedRowsAreDrawnRowByRowAndThePaddingIsLeftAlone) {
    TestPatternGenerator g(format(100, 180), false);
    auto tight = draw(g, 5, "00:00:00:05", "X");
    // 100 pixels need 200 bytes, so a stride of 256 leaves 56 padding bytes per row, which must
    // keep the zeros that draw() put there.
    auto padded = draw(g, 5, "00:00:00:05", "X", 256);
    for (int row = 0; row < 180; ++row) {
        ASSERT_EQ(std::memcmp(padded.bytes.data() + row * 256, tight.bytes.data() + row * 200, 200), 0) << row;
        for (size_t b = 200; b < 256; ++b) ASSERT_EQ(padded.bytes[row * 256 + b], 0);
    }
}

TEST(TestPatternGenerator, FrameCounterLightsTheSegmentOfTheFrameWithinTheSecond) {
    TestPatternGenerator g(format(1920, 1080), false);
    const int row = 950;
    // The lit segment is the frame number modulo 25: 24 lights the last one and 25 starts again at
    // 0.
    for (auto [frame, lit] : std::initializer_list<std::pair<int, int>>{{0, 0}, {24, 24}, {25, 0}, {7, 7}}) {
        auto p = draw(g, frame);
        for (int j = 0; j < 25; ++j) {
            // A segment is 1920 / 25 = 76.8 px wide, not a whole number, so the probe takes its
            // middle: segment 24 is read at 76.8 × 24.5, column 1881.
            int middle = int(1920.0 / 25 * (j + 0.5));
            // Unlit segments are 48, with every fifth one at 80 as a mark for counting; the lit
            // one overrides both.
            int expected = j == lit ? 235 : j % 5 == 0 ? 80 : 48;
            EXPECT_EQ(p.y(middle, row), expected) << "frame " << frame << " segment " << j;
        }
        // Two black pixels between neighbours: segment 0 ends at 74, segment 1 starts at 77.
        EXPECT_EQ(p.y(75, row), 16);
        EXPECT_EQ(p.y(76, row), 16);
    }
}

TEST(TestPatternGenerator, RatesBelowOneFrameASecondStillGetOneCounterSegment) {
    // These frames last 3, 1000 and 2 seconds. Less than one frame fits into a second, and a
    // segment count rounded down to 0 would leave nothing to divide by. With one segment each
    // frame lights it, here columns 1 to 62 of 64.
    for (auto rate : {FrameRate(3, 1), FrameRate(1000, 1), FrameRate(2, 1)}) {
        TestPatternGenerator g(format(64, 200, rate), false);
        auto p = draw(g, 4);
        const int row = g.layout().counterBegin;
        EXPECT_EQ(p.y(1, row), 235);
        EXPECT_EQ(p.y(62, row), 235);
        EXPECT_EQ(p.y(63, row), 16);
    }
}

TEST(TestPatternGenerator, MovingBlockWrapsAtWidthLessEight) {
    TestPatternGenerator g(format(1920, 1080), false);
    const int row = 850;
    // The block moves 4 pixels per frame and its left edge wraps at 1920 - 8 = 1912. Frame 477
    // puts it at 1908, covering columns 1908 to 1915, and frame 478 would reach 1912 and so
    // returns to 0.
    auto at478 = draw(g, 478);
    EXPECT_EQ(at478.y(0, row), 235);
    EXPECT_EQ(at478.y(7, row), 235);
    EXPECT_EQ(at478.y(8, row), 16);
    auto at477 = draw(g, 477);
    EXPECT_EQ(at477.y(1907, row), 16);
    for (int x = 1908; x <= 1915; ++x) EXPECT_EQ(at477.y(x, row), 235);
    EXPECT_EQ(at477.y(1916, row), 16);
    EXPECT_EQ(at477.cb(1908, row), 128);
}

TEST(TestPatternGenerator, CharactersWithoutGlyphLeaveAGapAndLowerCaseDrawsAsCapitals) {
    EXPECT_EQ(PixelFont::rows(U'p'), PixelFont::rows(U'P'));
    EXPECT_EQ(PixelFont::rows(U'P'), (PixelFont::Rows{0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}));
    EXPECT_FALSE(PixelFont::rows(U'?'));
    EXPECT_FALSE(PixelFont::rows(U','));
    EXPECT_FALSE(PixelFont::rows(U'é'));
    EXPECT_EQ(PixelFont::rows(U':'), (PixelFont::Rows{0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}));

    TestPatternGenerator g(format(1920, 1080), false);
    auto spaced = draw(g, 3, "00:00:00:03", "CAM 2 1080P25");
    // One picture with a real space serves as the reference for all the spellings. It also has a
    // capital P where the others have a small one, so each comparison covers both rules.
    EXPECT_EQ(draw(g, 3, "00:00:00:03", "CAM?2 1080p25").bytes, spaced.bytes);
    EXPECT_EQ(draw(g, 3, "00:00:00:03", "CAM,2 1080p25").bytes, spaced.bytes);
    // A two-byte character still takes one character's width.
    EXPECT_EQ(draw(g, 3, "00:00:00:03", "CAM\u00e92 1080p25").bytes, spaced.bytes);
    // The counter-check: a drawn digit in that place must change the picture, otherwise the
    // equalities above would also hold for a label that is not drawn.
    EXPECT_NE(draw(g, 3, "00:00:00:03", "CAM22 1080p25").bytes, spaced.bytes);
}

TEST(TestPatternGenerator, OddAndTinyPicturesStayInsideTheirRows) {
    for (auto [w, h] : std::initializer_list<std::pair<int, int>>{{1, 1}, {7, 3}, {63, 35}, {2, 200}}) {
        TestPatternGenerator g(format(w, h), false);
        // An odd width is rounded up to a full pixel pair of 4 bytes: 7 pixels take 16 bytes and 1
        // pixel takes 4.
        EXPECT_EQ(g.rowBytes(), size_t(w + 1) / 2 * 4);
        // 64 guard bytes follow the last row; any of them losing its 0xAB shows a write past the
        // end of the picture.
        std::vector<uint8_t> picture(g.rowBytes() * size_t(h) + 64, 0xAB);
        g.draw(picture.data(), g.rowBytes(), 99, "00:00:03:24", "12:00:00.0", "TEST SOURCE", false);
        for (size_t b = g.rowBytes() * size_t(h); b < picture.size(); ++b) ASSERT_EQ(picture[b], 0xAB);
    }
}

TEST(TestPatternGenerator, V210PacksSixPixelsIntoFourWordsWithBlackPastTheRow) {
    const int width = 14;
    std::vector<uint8_t> src(2 * width);
    // The values run from 20 to 209 in steps of 7, so no two bytes are alike and a component in
    // the wrong slot is noticed.
    for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(20 + 7 * i);
    std::vector<uint8_t> dst(128, 0xEE);
    TestPatternGenerator::pack2vuyToV210(src.data(), src.size(), dst.data(), dst.size(), width, 1);
    // Puts the word together from its bytes, lowest first, so the check does not depend on the
    // byte order of the machine.
    auto word = [&](size_t i) {
        return uint32_t(dst[4 * i]) | uint32_t(dst[4 * i + 1]) << 8 | uint32_t(dst[4 * i + 2]) << 16 |
               uint32_t(dst[4 * i + 3]) << 24;
    };
    // Source bytes are widened from 8 to 10 bits by a shift of 2. Past the 28 source bytes black
    // is expected, on the same scale: luma 16 becomes 64 and chroma 128 becomes 512.
    auto component = [&](size_t b) -> uint32_t { return b < src.size() ? uint32_t(src[b]) << 2 : (b % 2 ? 64 : 512); };
    // 14 pixels need three groups of six, which is 12 words or 48 bytes. Word w holds the source
    // bytes 3w to 3w + 2, so word 9 takes the last real byte, 27, and the first two black ones.
    for (size_t w = 0; w < 12; ++w) {  // three groups
        uint32_t v = word(w);
        EXPECT_EQ(v >> 30, 0u);
        EXPECT_EQ(v & 0x3FF, component(3 * w));
        EXPECT_EQ((v >> 10) & 0x3FF, component(3 * w + 1));
        EXPECT_EQ((v >> 20) & 0x3FF, component(3 * w + 2));
    }
    // Pixels 14-17 (bytes 28-35 of the last group) are black: Cb/Cr 512, Y 64.
    EXPECT_EQ((word(9) >> 10) & 0x3FF, 512u);  // byte 28: Cb
    EXPECT_EQ((word(9) >> 20) & 0x3FF, 64u);   // byte 29: Y
    EXPECT_EQ(word(11), 64u | 512u << 10 | 64u << 20);
    for (size_t b = 48; b < dst.size(); ++b) EXPECT_EQ(dst[b], 0xEE);  // rest of the row untouched
}

// FFmpeg's own v210 decoder reads what we pack as the source bytes × 4.
TEST(TestPatternGenerator, V210PacksWhatFFmpegsDecoderReads) {
    const int width = 50, height = 4;
    // Rows are rounded up to 128 bytes per started 48 pixels: (50 + 47) / 48 = 2 in whole numbers,
    // so 256 bytes. Width 50 also leaves a last group with only two real pixels.
    const size_t srcRow = 2 * width, dstRow = (width + 47) / 48 * 128;
    std::vector<uint8_t> src(srcRow * height);
    std::mt19937 random(3);
    // Covers the full byte range, including values outside video range, so packing must not clamp
    // them.
    for (auto& b : src) b = uint8_t(random());
    // FFmpeg may read beyond the end of a packet, so its input needs this many extra zero bytes;
    // they are not counted in the packet size.
    std::vector<uint8_t> packed(dstRow * height + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    TestPatternGenerator::pack2vuyToV210(src.data(), srcRow, packed.data(), dstRow, width, height);

    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_V210);
    ASSERT_TRUE(codec);
    ffmpeg::CodecContext ctx(avcodec_alloc_context3(codec));
    // Raw v210 data has no header, so the decoder has to be told the size before it is opened.
    ctx->width = width;
    ctx->height = height;
    ASSERT_EQ(avcodec_open2(ctx.get(), codec, nullptr), 0);
    auto pkt = ffmpeg::makePacket();
    // The packet only points into packed and does not own it, so the vector must stay alive and
    // unchanged until the packet has been sent.
    pkt->data = packed.data();
    pkt->size = int(dstRow * height);
    ASSERT_EQ(avcodec_send_packet(ctx.get(), pkt.get()), 0);
    auto frame = ffmpeg::makeFrame();
    ASSERT_EQ(avcodec_receive_frame(ctx.get(), frame.get()), 0);
    // Must hold before the planes are read as 16-bit samples below.
    ASSERT_EQ(frame->format, AV_PIX_FMT_YUV422P10LE);
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = src.data() + y * srcRow;
        // linesize counts bytes, so the row offset is added before the cast to 16-bit samples.
        auto plane = [&](int p, int x) { return reinterpret_cast<const uint16_t*>(frame->data[p] + y * frame->linesize[p])[x]; };
        for (int x = 0; x < width; ++x) ASSERT_EQ(plane(0, x), s[2 * x + 1] << 2) << x << "," << y;
        // Each chroma plane has half the width, 25 samples: sample x comes from bytes 4x (Cb) and
        // 4x + 2 (Cr) of the source row.
        for (int x = 0; x < width / 2; ++x) {
            ASSERT_EQ(plane(1, x), s[4 * x] << 2);
            ASSERT_EQ(plane(2, x), s[4 * x + 2] << 2);
        }
    }
}
