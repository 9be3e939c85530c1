// The direct conversion of stream-sized pictures into NV12: v210 and '2vuy' against a plain
// reference computed from the samples the pictures were made of, at 1080p (split into bands)
// and at odd sizes; all three layouts against the libswscale letterbox path they stand in for;
// what it takes, and the reuse of its pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "base/LetterboxTransfer.h"
#include "base/V210.h"
#include "streaming/Nv12Transfer.h"

namespace velmorant {
namespace {

struct Size {
    int width, height;
};

// 1080p is split into bands on the shared workers; the others are converted whole. Odd
// heights end with a lone row, and widths that are not a multiple of 6 with a partial v210
// group (or an odd pixel).
constexpr Size sizes[] = {{1920, 1080}, {1918, 1081}, {22, 7}, {13, 3}, {7, 2}, {1, 1}};

/// A 4:2:2 picture as its samples, row by row: `width` luma and (width + 1) / 2 Cb and Cr.
struct Samples {
    int width = 0, height = 0, pairs = 0;
    std::vector<uint16_t> y, cb, cr;

    Samples(int w, int h, const std::function<int(int plane, int x, int row)>& value)
        : width(w), height(h), pairs((w + 1) / 2) {
        for (int row = 0; row < h; ++row) {
            for (int x = 0; x < w; ++x) y.push_back(uint16_t(value(0, x, row)));
            for (int i = 0; i < pairs; ++i) cb.push_back(uint16_t(value(1, i, row)));
            for (int i = 0; i < pairs; ++i) cr.push_back(uint16_t(value(2, i, row)));
        }
    }
    const uint16_t* rowOf(const std::vector<uint16_t>& plane, int row, int count) const {
        return plane.data() + size_t(row) * size_t(count);
    }
    int lumaAt(int x, int row) const { return y[size_t(row) * size_t(width) + size_t(x)]; }
    int chromaAt(int plane, int i, int row) const {
        return (plane == 1 ? cb : cr)[size_t(row) * size_t(pairs) + size_t(i)];
    }

    /// As v210 (10-bit samples).
    PixelBufferRef v210() const {
        auto p = PixelBuffer::create(PixelFormat::v210, width, height);
        for (int row = 0; row < height; ++row)
            v210::packRow(rowOf(y, row, width), rowOf(cb, row, pairs), rowOf(cr, row, pairs), width,
                          p->data() + p->stride() * size_t(row));
        return p;
    }
    /// As '2vuy' (8-bit samples); an odd row's last pair has the last pixel's luma twice.
    PixelBufferRef uyvy() const {
        auto p = PixelBuffer::create(PixelFormat::uyvy422, width, height);
        for (int row = 0; row < height; ++row) {
            uint8_t* out = p->data() + p->stride() * size_t(row);
            for (int i = 0; i < pairs; ++i) {
                out[4 * i] = uint8_t(chromaAt(1, i, row));
                out[4 * i + 1] = uint8_t(lumaAt(2 * i, row));
                out[4 * i + 2] = uint8_t(chromaAt(2, i, row));
                out[4 * i + 3] = uint8_t(lumaAt(std::min(2 * i + 1, width - 1), row));
            }
        }
        return p;
    }
};

/// What NV12 should hold: luma rounded to 8 bits, chroma of each row pair their mean rounded
/// once (a lone last row: its own), for `bits`-bit samples.
struct Expected {
    int width, height;
    std::vector<uint8_t> luma, chroma;  // rows of width bytes; rows of (width + 1) / 2 Cb Cr pairs

    Expected(const Samples& s, int bits) : width(s.width), height(s.height) {
        const int shift = bits - 8;
        const auto round = [&](int sum, int count) {
            // count samples of `bits` bits to one 8-bit value
            const int divisor = count << shift;
            return std::min(255, (2 * sum + divisor) / (2 * divisor));
        };
        for (int row = 0; row < height; ++row)
            for (int x = 0; x < width; ++x) luma.push_back(uint8_t(round(s.lumaAt(x, row), 1)));
        for (int row = 0; row < height; row += 2) {
            const int other = std::min(row + 1, height - 1);
            for (int i = 0; i < s.pairs; ++i)
                for (int plane : {1, 2})
                    chroma.push_back(uint8_t(round(s.chromaAt(plane, i, row) + s.chromaAt(plane, i, other), 2)));
        }
    }
};

// Every content byte of both planes, and that the row padding kept what it held.
void expectNv12(const PixelBuffer& got, const Expected& want, uint8_t padding) {
    ASSERT_EQ(got.format(), PixelFormat::nv12);
    ASSERT_EQ(got.width(), want.width);
    ASSERT_EQ(got.height(), want.height);
    const int chromaBytes = 2 * ((want.width + 1) / 2);
    int wrong = 0;
    for (int plane : {0, 1}) {
        const int bytes = plane == 0 ? want.width : chromaBytes;
        const auto& expected = plane == 0 ? want.luma : want.chroma;
        for (int row = 0; row < got.planeHeight(plane); ++row) {
            const uint8_t* p = got.data(plane) + got.stride(plane) * size_t(row);
            for (int i = 0; i < int(got.stride(plane)); ++i) {
                const int should = i < bytes ? expected[size_t(row) * size_t(bytes) + size_t(i)] : padding;
                if (p[i] != should && ++wrong <= 5)
                    ADD_FAILURE() << "plane " << plane << " row " << row << " byte " << i << ": " << int(p[i])
                                  << ", expected " << should;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

PixelBufferRef guarded(int width, int height, uint8_t padding) {
    auto p = PixelBuffer::create(PixelFormat::nv12, width, height);
    for (int plane : {0, 1}) std::fill_n(p->data(plane), p->stride(plane) * size_t(p->planeHeight(plane)), padding);
    return p;
}

// Values that reach both ends of the range and every rounding case, differing from row to row.
int scattered(int plane, int x, int row, int range) {
    const int k[3][3] = {{37, 101, 5}, {53, 29, 3}, {11, 197, 700}};
    return (x * k[plane][0] + row * k[plane][1] + k[plane][2]) % range;
}

TEST(Nv12Transfer, ConvertsV210And2vuyAsTheReferenceDoesAtEverySize) {
    constexpr uint8_t padding = 0xA5;
    for (const auto [width, height] : sizes) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        Nv12Transfer transfer(width, height);
        const Samples tenBit(width, height, [](int plane, int x, int row) { return scattered(plane, x, row, 1024); });
        const Samples eightBit(width, height, [](int plane, int x, int row) { return scattered(plane, x, row, 256); });
        for (const auto& [source, expected] :
             {std::pair{tenBit.v210(), Expected(tenBit, 10)}, std::pair{eightBit.uyvy(), Expected(eightBit, 8)}}) {
            auto out = guarded(width, height, padding);
            ASSERT_TRUE(transfer.transfer(*source, *out));
            expectNv12(*out, expected, padding);
        }
    }
}

TEST(Nv12Transfer, AgreesWithTheLetterboxPathWithinOneLevel) {
    // Smooth pictures (the letterbox path's bilinear filter reads more than two rows for the
    // chroma), in all three layouts, at 1080p with full-range ramps.
    const int width = 1920, height = 1080;
    const Samples ramps(width, height, [&](int plane, int x, int row) {
        if (plane == 0) return 64 + x * 876 / (width - 1);
        const int span = plane == 1 ? (width / 2 + height) : (width / 2 + 2 * height);
        const int position = plane == 1 ? x + row : (width / 2 - x) + 2 * row;
        return 64 + position * 896 / span;
    });
    auto bgra = PixelBuffer::create(PixelFormat::bgra, width, height);
    for (int row = 0; row < height; ++row) {
        uint8_t* p = bgra->data() + bgra->stride() * size_t(row);
        for (int x = 0; x < width; ++x) {
            p[4 * x] = uint8_t(x * 255 / (width - 1));
            p[4 * x + 1] = uint8_t(row * 255 / (height - 1));
            p[4 * x + 2] = uint8_t(255 - (x + row) * 255 / (width + height));
            p[4 * x + 3] = 255;
        }
    }
    const Samples ramps8(width, height, [&](int plane, int x, int row) {
        return plane == 0 ? ramps.lumaAt(x, row) / 4 : ramps.chromaAt(plane, x, row) / 4;
    });
    Nv12Transfer direct(width, height, VideoColorspace::rec709);
    LetterboxTransfer letterbox(PixelFormat::nv12, width, height, LetterboxTransfer::Matrix::bt709);
    for (const auto& source : {ramps.v210(), ramps8.uyvy(), bgra}) {
        SCOPED_TRACE(testing::Message() << "layout " << uint32_t(source->format()));
        auto fast = direct.transfer(*source);
        auto reference = letterbox.transfer(*source);
        ASSERT_TRUE(fast);
        ASSERT_TRUE(reference);
        int worst[2] = {0, 0};
        for (int plane : {0, 1})
            for (int row = 0; row < fast->planeHeight(plane); ++row) {
                const uint8_t* a = fast->data(plane) + fast->stride(plane) * size_t(row);
                const uint8_t* b = reference->data(plane) + reference->stride(plane) * size_t(row);
                for (size_t i = 0; i < fast->rowBytes(plane); ++i)
                    worst[plane] = std::max(worst[plane], std::abs(int(a[i]) - int(b[i])));
            }
        EXPECT_LE(worst[0], 1) << "luma";
        EXPECT_LE(worst[1], 1) << "chroma";
    }
}

TEST(Nv12Transfer, TakesOnlyItsOwnSizeInTheLayoutsItReadsAndReusesItsPictures) {
    Nv12Transfer transfer(64, 36);
    for (PixelFormat format : {PixelFormat::v210, PixelFormat::uyvy422, PixelFormat::bgra}) {
        EXPECT_TRUE(transfer.takes(*PixelBuffer::create(format, 64, 36)));
        EXPECT_FALSE(transfer.takes(*PixelBuffer::create(format, 48, 36)));
        EXPECT_FALSE(transfer.takes(*PixelBuffer::create(format, 64, 34)));
    }
    for (PixelFormat format : {PixelFormat::argb, PixelFormat::nv12, PixelFormat::yuv420p, PixelFormat::yuv422p10}) {
        auto picture = PixelBuffer::create(format, 64, 36);
        EXPECT_FALSE(transfer.takes(*picture));
        EXPECT_FALSE(transfer.transfer(*picture));
    }
    auto source = PixelBuffer::create(PixelFormat::v210, 64, 36);
    std::minstd_rand random(7);
    std::generate_n(source->data(), source->allocationSize(), [&] { return uint8_t(random()); });
    EXPECT_FALSE(transfer.transfer(*PixelBuffer::create(PixelFormat::v210, 48, 36)));
    auto wrongSize = guarded(48, 36, 0xA5);
    EXPECT_FALSE(transfer.transfer(*source, *wrongSize));
    EXPECT_EQ(wrongSize->data(0)[0], 0xA5);

    auto first = transfer.transfer(*source);
    ASSERT_TRUE(first);
    const uint8_t* memory = first->data(0);
    first.reset();
    auto again = transfer.transfer(*source);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->data(0), memory);
    EXPECT_FALSE(Nv12Transfer(0, 36).takes(*source));
}

}  // namespace
}  // namespace velmorant
