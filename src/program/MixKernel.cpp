/*
 * Blends two BGRA pictures row by row in integer arithmetic. mixFrames splits the height into
 * bands and runs mixRows on each, which clamps the progress, turns it into a weight and picks the
 * row loop for the mode. The bands only read the inputs and write rows of their own, so they need
 * no lock.
 */
#include "program/MixKernel.h"

#include <algorithm>
#include <cmath>

namespace velmorant {

namespace {

// Weight in 1/256 steps: 0 … 256.
uint16_t weight(double fraction) {
    if (!(fraction > 0)) return 0;  // also NaN
    if (fraction >= 1) return 256;
    // A full weight is 256, one more than a byte holds. 0.5 gives 128, and 0.999 already rounds up
    // to 256.
    return uint16_t(std::lround(fraction * 256));
}

// The loops below are plain byte loops over 16-bit products (255 × 256 + 128 fits), which
// the compiler turns into vector code; the clones add an AVX2 version picked at load time.
__attribute__((target_clones("avx2", "default"))) void lerpRow(const uint8_t* __restrict a,
                                                               const uint8_t* __restrict b, uint8_t* __restrict out,
                                                               size_t bytes, uint16_t w) {
    // The two weights add up to 256, which keeps the sum below within 16 bits. With a = 100, b =
    // 200 and w = 64: 19200 + 12800 + 128 = 32128, shifted down to 125.
    const uint16_t iw = uint16_t(256 - w);
    for (size_t i = 0; i < bytes; ++i) out[i] = uint8_t((uint16_t(a[i] * iw) + uint16_t(b[i] * w) + 128) >> 8);
}

__attribute__((target_clones("avx2", "default"))) void scaleRow(const uint8_t* __restrict in, uint8_t* __restrict out,
                                                                size_t pixels, uint16_t g) {
    for (size_t i = 0; i < pixels * 4; ++i) out[i] = uint8_t((uint16_t(in[i] * g) + 128) >> 8);
    // Opaque: alpha is the top byte of each little-endian BGRA word.
    auto* words = reinterpret_cast<uint32_t*>(out);
    for (size_t i = 0; i < pixels; ++i) words[i] |= 0xFF000000u;
}

}  // namespace

void mixRows(const PixelBuffer& from, const PixelBuffer& to, PixelBuffer& out, MixMode mode, double progress,
             int begin, int end) {
    // NaN compares false with both bounds, so clamp alone would not remove it; it counts as 0.
    const double p = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
    const size_t pixels = size_t(out.width());
    for (int y = begin; y < end; ++y) {
        const uint8_t* a = from.data() + from.stride() * size_t(y);
        const uint8_t* b = to.data() + to.stride() * size_t(y);
        uint8_t* o = out.data() + out.stride() * size_t(y);
        switch (mode) {
            case MixMode::dissolve: lerpRow(a, b, o, pixels * 4, weight(p)); break;
            case MixMode::throughBlack:
                // At 0.25 the outgoing picture has weight 128, at 0.75 the incoming one has.
                // Exactly 0.5 takes the second branch with weight 0, which gives black.
                if (p < 0.5)
                    scaleRow(a, o, pixels, weight(1 - 2 * p));
                else
                    scaleRow(b, o, pixels, weight(2 * p - 1));
                break;
            case MixMode::fadeUp: scaleRow(b, o, pixels, weight(p)); break;
        }
    }
}

void mixFrames(const PixelBuffer& from, const PixelBuffer& to, PixelBuffer& out, MixMode mode, double progress,
               RowWorkers& workers, int slices) {
    workers.run(out.height(), slices,
                [&](int, int begin, int end) { mixRows(from, to, out, mode, progress, begin, end); });
}

}  // namespace velmorant
