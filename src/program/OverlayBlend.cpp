/*
 * Draws a premultiplied BGRA overlay onto another BGRA picture in place, in integer arithmetic.
 * blendOver turns the opacity into a weight of 0 to 256 and walks the rows both pictures have;
 * blendRow passes on the stretches that are not clear, and blendPixels does the arithmetic.
 */
#include "program/OverlayBlend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmorant {

namespace {

// x / 255 rounded, for x up to 255 × 255.
inline uint32_t div255(uint32_t x) {
    // Rounds without a division: 32640 (255 × 128) becomes 32768, adding its upper part 128 gives
    // 32896, and the shift gives 128.
    x += 128;
    return (x + (x >> 8)) >> 8;
}

void blendPixels(const uint8_t* __restrict src, uint8_t* __restrict dst, int count, uint32_t o) {
    const uint32_t* words = reinterpret_cast<const uint32_t*>(src);
    for (int x = 0; x < count; ++x) {
        // The whole word is tested, not just alpha: a pixel with alpha 0 but some colour still
        // adds that colour to the destination.
        if (words[x] == 0) continue;
        const uint8_t* s = src + 4 * x;
        uint8_t* d = dst + 4 * x;
        uint32_t sb = s[0], sg = s[1], sr = s[2], sa = s[3];
        if (o != 256) sb = (sb * o + 128) >> 8, sg = (sg * o + 128) >> 8, sr = (sr * o + 128) >> 8, sa = (sa * o + 128) >> 8;
        const uint32_t keep = 255 - sa;
        // A colour larger than its alpha can push the sum past 255, and the cast would then wrap
        // it. Blue 200 with alpha 100 over 255 gives 200 + 155 = 355, held at 255.
        d[0] = uint8_t(std::min<uint32_t>(255, sb + div255(d[0] * keep)));
        d[1] = uint8_t(std::min<uint32_t>(255, sg + div255(d[1] * keep)));
        d[2] = uint8_t(std::min<uint32_t>(255, sr + div255(d[2] * keep)));
        d[3] = uint8_t(std::min<uint32_t>(255, sa + div255(d[3] * keep)));
    }
}

// Titles and letterboxed stills are mostly clear: runs of 16 clear pixels are skipped with
// one vector test before any pixel is blended.
void blendRow(const uint8_t* __restrict src, uint8_t* __restrict dst, int width, uint32_t o) {
    constexpr int run = 16;
    int x = 0;
    for (; x + run <= width; x += run) {
        uint64_t any = 0;
        for (int i = 0; i < run / 2; ++i) {
            uint64_t pair;
            std::memcpy(&pair, src + 4 * size_t(x) + 8 * size_t(i), 8);
            any |= pair;
        }
        if (any) blendPixels(src + 4 * size_t(x), dst + 4 * size_t(x), run, o);
    }
    // The 0 to 15 pixels left after the full runs; a width of 1920 leaves none.
    blendPixels(src + 4 * size_t(x), dst + 4 * size_t(x), width - x, o);
}

}  // namespace

void blendOver(const PixelBuffer& overlay, PixelBuffer& dst, double opacity) {
    if (overlay.format() != PixelFormat::bgra || dst.format() != PixelFormat::bgra) return;
    const uint32_t o = uint32_t(std::lround(std::clamp(opacity, 0.0, 1.0) * 256));
    // Opacities below 1/512 round to 0 and draw nothing.
    if (o == 0) return;
    const int width = std::min(overlay.width(), dst.width()), height = std::min(overlay.height(), dst.height());
    for (int y = 0; y < height; ++y)
        blendRow(overlay.data() + overlay.stride() * size_t(y), dst.data() + dst.stride() * size_t(y), width, o);
}

}  // namespace velmorant
