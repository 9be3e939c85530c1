#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "devices/uvc/UvcPictureConverter.h"
#include "support/FakeV4L2Io.h"
#include "support/JpegFixture.h"

namespace velmorant {
namespace {

UvcSample packedSample(const std::vector<uint8_t>& bytes, uint32_t fourcc, int w, int h, size_t bytesPerLine) {
    UvcSample s;
    s.data = bytes.data();
    s.size = bytes.size();
    s.fourcc = fourcc;
    s.width = w;
    s.height = h;
    s.bytesPerLine = bytesPerLine;
    return s;
}

TEST(UvcPictureConverter, SwizzlesYuyvAndCopiesUyvyRowByRowWithPaddedRows) {
    struct Case {
        int width;
        size_t bytesPerLine;
    };
    for (Case c : {Case{640, 1280}, Case{642, 1344}, Case{7, 16}}) {
        SCOPED_TRACE(c.width);
        const int h = 4;
        std::vector<uint8_t> bytes(c.bytesPerLine * h);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 13 + 1);
        UvcPictureConverter converter;
        auto yuyv = converter.convert(packedSample(bytes, UvcFourcc::yuyv, c.width, h, c.bytesPerLine));
        auto uyvy = converter.convert(packedSample(bytes, UvcFourcc::uyvy, c.width, h, c.bytesPerLine));
        ASSERT_TRUE(yuyv && uyvy);
        EXPECT_EQ(yuyv->format(), PixelFormat::uyvy422);
        EXPECT_EQ(yuyv->width(), c.width);
        for (int y = 0; y < h; ++y) {
            const uint8_t* src = bytes.data() + c.bytesPerLine * size_t(y);
            const uint8_t* out = yuyv->data() + yuyv->stride() * size_t(y);
            for (int p = 0; p < c.width / 2; ++p) {
                // Y0 U Y1 V → U Y0 V Y1
                EXPECT_EQ(out[4 * p + 0], src[4 * p + 1]);
                EXPECT_EQ(out[4 * p + 1], src[4 * p + 0]);
                EXPECT_EQ(out[4 * p + 2], src[4 * p + 3]);
                EXPECT_EQ(out[4 * p + 3], src[4 * p + 2]);
            }
            EXPECT_EQ(0, std::memcmp(uyvy->data() + uyvy->stride() * size_t(y), src, size_t(c.width / 2) * 4));
        }
    }
}

TEST(UvcPictureConverter, RefusesPicturesShorterThanTheirRows) {
    std::vector<uint8_t> bytes(1280 * 480 - 1);
    UvcPictureConverter converter;
    EXPECT_FALSE(converter.convert(packedSample(bytes, UvcFourcc::yuyv, 640, 480, 1280)));
    EXPECT_FALSE(converter.convert(packedSample(bytes, UvcFourcc::make('R', 'G', 'B', '3'), 640, 480, 1920)));
    EXPECT_EQ(converter.droppedFrames(), 2u);
}

TEST(UvcPictureConverter, DecodesMotionJpegToVideoRange) {
    const auto jpeg = test::makeJpeg(1280, 720);
    UvcSample s;
    s.data = jpeg.data();
    s.size = jpeg.size();
    s.fourcc = UvcFourcc::mjpeg;
    s.width = 1280;
    s.height = 720;
    UvcPictureConverter converter;
    auto picture = converter.convert(s);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 1280);
    EXPECT_EQ(picture->height(), 720);
    // Full-range grey 128 is video-range 126 (16 + 128 × 219 / 255); chroma stays at 128.
    const uint8_t* row = picture->data() + picture->stride() * 100;
    EXPECT_NEAR(row[4 * 100 + 1], 126, 2);
    EXPECT_NEAR(row[4 * 100 + 0], 128, 2);
    EXPECT_NEAR(row[4 * 100 + 2], 128, 2);
    EXPECT_EQ(converter.droppedFrames(), 0u);

    // A full-range black and white gradient never leaves the video range.
    uint8_t lo = 255, hi = 0;
    for (int y = 400; y < 720; ++y)
        for (int x = 700; x < 1280; ++x) {
            const uint8_t luma = picture->data()[picture->stride() * size_t(y) + 2 * size_t(x) + 1];
            lo = std::min(lo, luma);
            hi = std::max(hi, luma);
        }
    EXPECT_GE(lo, 14);
    EXPECT_LE(hi, 237);
}

TEST(UvcPictureConverter, DropsAndCountsDamagedJpegsWithoutReadingPastThem) {
    const auto good = test::makeJpeg(640, 480);
    std::vector<std::vector<uint8_t>> damaged;
    damaged.emplace_back(good.begin(), good.begin() + good.size() / 2);  // truncated
    damaged.emplace_back(good.begin(), good.begin() + 300);              // only the headers
    damaged.emplace_back(good);
    for (size_t i = 200; i < 230; ++i) damaged.back()[i] ^= 0x5a;  // corrupt tables
    std::mt19937 random(7);
    damaged.emplace_back(4096);
    for (auto& b : damaged.back()) b = uint8_t(random());
    damaged.emplace_back(std::vector<uint8_t>{0xff, 0xd8});  // a start marker alone

    UvcPictureConverter converter;
    uint64_t dropped = 0;
    for (const auto& bytes : damaged) {
        // Exactly sized heap copies, so that a read past the end shows under AddressSanitizer.
        auto exact = std::make_unique<uint8_t[]>(bytes.size());
        std::memcpy(exact.get(), bytes.data(), bytes.size());
        UvcSample s;
        s.data = exact.get();
        s.size = bytes.size();
        s.fourcc = UvcFourcc::mjpeg;
        s.width = 640;
        s.height = 480;
        if (!converter.convert(s)) ++dropped;
    }
    EXPECT_GE(dropped, 4u);
    EXPECT_EQ(converter.droppedFrames(), dropped);
    // The decoder goes on with good pictures afterwards.
    UvcSample s;
    s.data = good.data();
    s.size = good.size();
    s.fourcc = UvcFourcc::mjpeg;
    s.width = 640;
    s.height = 480;
    EXPECT_TRUE(converter.convert(s));
}

}  // namespace
}  // namespace velmorant
