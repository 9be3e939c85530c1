#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/LetterboxTransfer.h"
#include "program/SwitcherPictures.h"

namespace velmorant {
namespace {

std::vector<uint8_t> bytes(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> out(words.size() * 4);
    std::memcpy(out.data(), std::data(words), out.size());
    return out;
}

// Every byte of every row, padding included, repeats the format's 16-byte pattern.
TEST(SwitcherFillBlack, FillsEveryRowAcrossItsFullStrideWithTheFormatsPattern) {
    struct Case {
        const char* name;
        PixelFormat format;
        int width;
        std::vector<uint8_t> pattern;
    };
    const Case cases[] = {
        {"ARGB", PixelFormat::argb, 7, {0xFF, 0, 0, 0}},
        {"BGRA", PixelFormat::bgra, 7, {0, 0, 0, 0xFF}},
        {"2vuy", PixelFormat::uyvy422, 10, {0x80, 0x10, 0x80, 0x10}},
        // 50 pixels: two 48-pixel blocks, the second mostly padding.
        {"v210", PixelFormat::v210, 50, bytes({0x20010200, 0x04080040, 0x20010200, 0x04080040})},
        {"unknown", static_cast<PixelFormat>(0x31323334), 5, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto buffer = PixelBuffer::create(c.format, c.width, 3);
        std::memset(buffer->data(), 0x5A, buffer->allocationSize());
        // Padded rows: past the content to the aligned stride, or (v210) past the last pixel
        // within the 48-pixel block.
        const size_t content = c.format == PixelFormat::v210 ? size_t(c.width + 5) / 6 * 16 : buffer->rowBytes();
        ASSERT_GT(buffer->stride(), content);
        fillBlack(*buffer);
        for (int row = 0; row < 3; ++row)
            for (size_t i = 0; i < buffer->stride(); ++i)
                ASSERT_EQ(buffer->data()[buffer->stride() * size_t(row) + i], c.pattern[i % c.pattern.size()])
                    << "row " << row << " byte " << i;
    }
}

// Rows whose length is no multiple of 16 end with a shortened copy of the pattern; the byte
// after each row is never written.
TEST(SwitcherFillBlack, ShortensTheLastPatternOfARowInsteadOfWritingPastIt) {
    for (size_t bytesPerRow : {size_t(4), size_t(15), size_t(100), size_t(1000)}) {
        SCOPED_TRACE(bytesPerRow);
        const int rows = 3;
        // Each row in its own allocation would be the strictest; one block with a guard byte
        // after the last row and a fill of all rows at once shows both row ends and the end.
        std::vector<uint8_t> memory(bytesPerRow * rows + 1, 0x5A);
        fillBlackRows(memory.data(), bytesPerRow, rows, PixelFormat::v210);
        const auto pattern = bytes({0x20010200, 0x04080040, 0x20010200, 0x04080040});
        for (int row = 0; row < rows; ++row)
            for (size_t i = 0; i < bytesPerRow; ++i)
                ASSERT_EQ(memory[bytesPerRow * size_t(row) + i], pattern[i % 16]) << row << ":" << i;
        EXPECT_EQ(memory.back(), 0x5A);
    }
    fillBlackRows(nullptr, 64, 2, PixelFormat::bgra);  // no base address: nothing to do
}

TEST(SwitcherFillBlack, PlanarLayoutsGetVideoRangeBlackInEachPlane) {
    auto buffer = PixelBuffer::create(PixelFormat::yuv422p10, 9, 2);
    fillBlack(*buffer);
    const auto* y = reinterpret_cast<const uint16_t*>(buffer->data(0));
    const auto* cb = reinterpret_cast<const uint16_t*>(buffer->data(1) + buffer->stride(1));
    EXPECT_EQ(y[8], 64);
    EXPECT_EQ(cb[4], 512);
}

// A transfer that records the call and leaves the destination as it was.
struct FakeTransfer : PixelTransferSession {
    bool succeeds = true;
    int calls = 0;
    bool transfer(const PixelBuffer&, PixelBuffer&) override {
        ++calls;
        return succeeds;
    }
};

TEST(SwitcherWorkingCopy, FillsBlackOnlyWhenTheAspectRatiosDiffer) {
    struct Case {
        int width, height;
        bool filled;
    };
    const Case cases[] = {{1920, 1080, false}, {1280, 720, false}, {1440, 1080, true}, {720, 576, true}, {64, 1, true}};
    auto pool = SwitcherPictures::pool(64, 36, PixelFormat::bgra);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        {
            // Mark the buffers the pool will hand out again.
            auto marked = pool->acquire();
            std::memset(marked->data(), 0x5A, marked->allocationSize());
        }
        FakeTransfer transfer;
        auto out = SwitcherPictures::workingCopy(PixelBuffer::create(PixelFormat::uyvy422, c.width, c.height), *pool,
                                                 transfer);
        ASSERT_TRUE(out);
        EXPECT_EQ(transfer.calls, 1);
        EXPECT_EQ(out->data()[3], c.filled ? 0xFF : 0x5A);
    }
    EXPECT_EQ(SwitcherPictures::aspectRatio(64, 1), 64);
    EXPECT_EQ(SwitcherPictures::aspectRatio(64, 0), 64);
}

TEST(SwitcherWorkingCopy, GivesNoPictureWithoutSourceBufferOrTransfer) {
    auto pool = SwitcherPictures::pool(32, 18, PixelFormat::bgra);
    FakeTransfer transfer;
    EXPECT_FALSE(SwitcherPictures::workingCopy(nullptr, *pool, transfer));
    auto source = PixelBuffer::create(PixelFormat::bgra, 32, 18);
    auto held = pool->acquire();
    EXPECT_FALSE(SwitcherPictures::workingCopy(source, *pool, transfer, 1));  // the pool gives none
    transfer.succeeds = false;
    EXPECT_FALSE(SwitcherPictures::workingCopy(source, *pool, transfer));
    EXPECT_FALSE(SwitcherPictures::pool(0, 18, PixelFormat::bgra));
}

TEST(SwitcherWorkingCopy, PoolsKeepSixBuffersForReuse) {
    auto pool = SwitcherPictures::pool(16, 8, PixelFormat::uyvy422);
    {
        std::vector<PixelBufferRef> held;
        for (int i = 0; i < 8; ++i) held.push_back(pool->acquire());
    }
    EXPECT_EQ(pool->freeCount(), SwitcherPictures::minimumBufferCount);
    EXPECT_EQ(pool->acquire()->stride() % 64, 0u);
}

// Through libswscale: a 4:3 camera picture into a 16:9 BGRA working buffer has black side bands
// and the picture between them; a 16:9 picture covers the buffer edge to edge.
TEST(SwitcherWorkingCopy, LetterboxesIntoTheOutputLayout) {
    auto grey = [](int width, int height) {
        auto p = PixelBuffer::create(PixelFormat::uyvy422, width, height);
        fillBlackRows(p->data(), p->stride(), height, PixelFormat::uyvy422);
        for (int row = 0; row < height; ++row)
            for (int x = 0; x < width / 2; ++x) p->data()[p->stride() * size_t(row) + size_t(x) * 4 + 1] = 180,
                                                 p->data()[p->stride() * size_t(row) + size_t(x) * 4 + 3] = 180;
        return p;
    };
    for (PixelFormat output : {PixelFormat::bgra, PixelFormat::uyvy422, PixelFormat::v210}) {
        SCOPED_TRACE(uint32_t(output));
        auto pool = SwitcherPictures::pool(192, 108, output);
        LetterboxTransfer transfer;
        auto boxed = SwitcherPictures::workingCopy(grey(144, 108), *pool, transfer);
        ASSERT_TRUE(boxed);
        auto toBGRA = [&](const PixelBufferRef& p) {
            auto bgra = PixelBuffer::create(PixelFormat::bgra, 192, 108);
            LetterboxTransfer back;
            EXPECT_TRUE(back.transfer(*p, *bgra));
            return bgra;
        };
        auto seen = toBGRA(boxed);
        const uint8_t* middleRow = seen->data() + seen->stride() * 54;
        EXPECT_LT(middleRow[4 * 2 + 1], 8) << "left band";
        EXPECT_LT(middleRow[4 * 189 + 1], 8) << "right band";
        EXPECT_GT(middleRow[4 * 96 + 1], 150) << "picture";

        auto full = toBGRA(SwitcherPictures::workingCopy(grey(384, 216), *pool, transfer));
        const uint8_t* row = full->data() + full->stride() * 54;
        EXPECT_GT(row[4 * 0 + 1], 150);
        EXPECT_GT(row[4 * 191 + 1], 150);
    }
}

}  // namespace
}  // namespace velmorant
