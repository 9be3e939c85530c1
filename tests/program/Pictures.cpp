/*
 * Builds pictures with known content in memory and compares them pixel by pixel. Bars start as
 * R'G'B' fractions. For the Y'CbCr layouts they become 8-bit codes once per picture, which are
 * then packed row by row, while BGRA and ARGB take the fractions directly. Rows are addressed
 * through the buffer's stride, since a row may occupy more bytes than its pixels need.
 */
#include "Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/V210.h"

namespace velmorant::test {

const std::vector<Rgb>& bars75() {
    static const std::vector<Rgb> bars{{0.75, 0.75, 0.75}, {0.75, 0.75, 0}, {0, 0.75, 0.75}, {0, 0.75, 0},
                                       {0.75, 0, 0.75},    {0.75, 0, 0},    {0, 0, 0.75}};
    return bars;
}

std::array<int, 3> ycbcr8(const Rgb& rgb, VideoColorspace colorspace) {
    double kr = 0.2126, kb = 0.0722;
    if (colorspace == VideoColorspace::rec601) kr = 0.299, kb = 0.114;
    if (colorspace == VideoColorspace::rec2020) kr = 0.2627, kb = 0.0593;
    // The three weights add up to 1, so a grey keeps its level as y and has zero colour
    // differences. With the Rec. 709 weights, 75 % white gives 180, 128, 128 and 75 % yellow gives
    // 168, 44, 136.
    const double y = kr * rgb[0] + (1 - kr - kb) * rgb[1] + kb * rgb[2];
    const double cb = (rgb[2] - y) / (2 * (1 - kb)), cr = (rgb[0] - y) / (2 * (1 - kr));
    return {int(std::lround(16 + 219 * y)), int(std::lround(128 + 224 * cb)), int(std::lround(128 + 224 * cr))};
}

PixelBufferRef barsPicture(PixelFormat layout, int width, int height, const std::vector<Rgb>& colours,
                           VideoColorspace colorspace) {
    auto buffer = PixelBuffer::create(layout, width, height);
    std::memset(buffer->data(), 0, buffer->allocationSize());
    // Integer division picks the bar: with 7 colours over 1920 pixels, x = 274 gives 1918 / 1920 =
    // 0 and x = 275 gives 1925 / 1920 = 1. `colours` must not be empty.
    auto colourAt = [&](int x) { return colours[size_t(x) * colours.size() / size_t(width)]; };
    const int chroma = (width + 1) / 2;
    std::vector<uint16_t> y(static_cast<size_t>(width)), cb(static_cast<size_t>(chroma)), cr(static_cast<size_t>(chroma));
    for (int x = 0; x < width; ++x) y[size_t(x)] = uint16_t(ycbcr8(colourAt(x), colorspace)[0]);
    for (int c = 0; c < chroma; ++c) {
        // Chroma comes from the even pixel of a pair without averaging. As `chroma` is rounded up,
        // 2 * c stays below the width even when that is odd.
        auto codes = ycbcr8(colourAt(2 * c), colorspace);
        cb[size_t(c)] = uint16_t(codes[1]);
        cr[size_t(c)] = uint16_t(codes[2]);
    }
    for (int row = 0; row < height; ++row) {
        uint8_t* p = buffer->data() + buffer->stride() * size_t(row);
        switch (layout) {
            case PixelFormat::uyvy422:
                for (int c = 0; c < chroma; ++c) {
                    p[4 * c] = uint8_t(cb[size_t(c)]);
                    p[4 * c + 1] = uint8_t(y[size_t(2 * c)]);
                    p[4 * c + 2] = uint8_t(cr[size_t(c)]);
                    // With an odd width the last group has no second pixel, so it repeats the last
                    // luma.
                    p[4 * c + 3] = uint8_t(y[size_t(std::min(2 * c + 1, width - 1))]);
                }
                break;
            case PixelFormat::v210: {
                // Copies are scaled, because scaling the shared rows in place would multiply them
                // again on the next row. Even 255 becomes 1020, which still fits ten bits.
                std::vector<uint16_t> y10(y), cb10(cb), cr10(cr);
                for (auto* v : {&y10, &cb10, &cr10})
                    for (auto& s : *v) s = uint16_t(s * 4);
                v210::packRow(y10.data(), cb10.data(), cr10.data(), width, p);
                break;
            }
            case PixelFormat::bgra:
            case PixelFormat::argb:
                for (int x = 0; x < width; ++x) {
                    auto c = colourAt(x);
                    uint8_t r = uint8_t(std::lround(c[0] * 255)), g = uint8_t(std::lround(c[1] * 255)),
                            b = uint8_t(std::lround(c[2] * 255));
                    Bgra px = layout == PixelFormat::bgra ? Bgra{b, g, r, 255} : Bgra{255, r, g, b};
                    std::memcpy(p + 4 * x, px.data(), 4);
                }
                break;
            default: std::abort();
        }
    }
    return buffer;
}

PixelBufferRef solid(int width, int height, Bgra pixel) {
    auto buffer = PixelBuffer::create(PixelFormat::bgra, width, height);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) std::memcpy(buffer->data() + buffer->stride() * size_t(row) + 4 * x, pixel.data(), 4);
    return buffer;
}

// As 7 is odd, 256 successive bytes of a row all differ, and the pattern repeats after 64 pixels.
PixelBufferRef patterned(int width, int height, int seed) {
    auto buffer = PixelBuffer::create(PixelFormat::bgra, width, height);
    for (int row = 0; row < height; ++row)
        for (int i = 0; i < width * 4; ++i)
            buffer->data()[buffer->stride() * size_t(row) + size_t(i)] = uint8_t((i * 7 + row * 13 + seed * 31) & 0xFF);
    return buffer;
}

Bgra pixelAt(const PixelBuffer& buffer, int x, int y) {
    Bgra px;
    std::memcpy(px.data(), buffer.data() + buffer.stride() * size_t(y) + 4 * size_t(x), 4);
    return px;
}

int difference(Bgra a, Bgra b) {
    int d = 0;
    for (int i = 0; i < 4; ++i) d = std::max(d, std::abs(int(a[size_t(i)]) - int(b[size_t(i)])));
    return d;
}

// Compares width * 4 bytes per row, so padding is ignored and strides may differ; both pictures
// need four bytes per pixel.
bool samePicture(const PixelBuffer& a, const PixelBuffer& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int row = 0; row < a.height(); ++row)
        if (std::memcmp(a.data() + a.stride() * size_t(row), b.data() + b.stride() * size_t(row), size_t(a.width()) * 4))
            return false;
    return true;
}

}  // namespace velmorant::test
