#include "base/V210.h"

#include <algorithm>
#include <cstring>

namespace velmorant::v210 {

namespace {
inline uint32_t load(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;  // the machine is little-endian, as the layout is
}
inline void store(uint8_t* p, uint32_t w) { std::memcpy(p, &w, 4); }
inline uint32_t c0(uint32_t w) { return w & 0x3FF; }
inline uint32_t c1(uint32_t w) { return (w >> 10) & 0x3FF; }
inline uint32_t c2(uint32_t w) { return (w >> 20) & 0x3FF; }
inline uint32_t word(uint32_t a, uint32_t b, uint32_t c) {
    return std::min(a, 1023u) | std::min(b, 1023u) << 10 | std::min(c, 1023u) << 20;
}
}  // namespace

void unpackRow(const uint8_t* src, int width, uint16_t* y, uint16_t* cb, uint16_t* cr) {
    if (width <= 0) return;
    const int whole = width / pixelsPerGroup;
    // Full groups: a fixed pattern the compiler unrolls.
    for (int g = 0; g < whole; ++g, src += bytesPerGroup, y += 6, cb += 3, cr += 3) {
        uint32_t w0 = load(src), w1 = load(src + 4), w2 = load(src + 8), w3 = load(src + 12);
        cb[0] = uint16_t(c0(w0)); y[0] = uint16_t(c1(w0)); cr[0] = uint16_t(c2(w0));
        y[1] = uint16_t(c0(w1)); cb[1] = uint16_t(c1(w1)); y[2] = uint16_t(c2(w1));
        cr[1] = uint16_t(c0(w2)); y[3] = uint16_t(c1(w2)); cb[2] = uint16_t(c2(w2));
        y[4] = uint16_t(c0(w3)); cr[2] = uint16_t(c1(w3)); y[5] = uint16_t(c2(w3));
    }
    const int rest = width - whole * pixelsPerGroup;
    if (rest == 0) return;
    // The partial last group: unpack all six into a scratch and keep what the row needs.
    uint32_t w0 = load(src), w1 = load(src + 4), w2 = load(src + 8), w3 = load(src + 12);
    const uint16_t ys[6] = {uint16_t(c1(w0)), uint16_t(c0(w1)), uint16_t(c2(w1)),
                            uint16_t(c1(w2)), uint16_t(c0(w3)), uint16_t(c2(w3))};
    const uint16_t cbs[3] = {uint16_t(c0(w0)), uint16_t(c1(w1)), uint16_t(c2(w2))};
    const uint16_t crs[3] = {uint16_t(c2(w0)), uint16_t(c0(w2)), uint16_t(c1(w3))};
    for (int i = 0; i < rest; ++i) y[i] = ys[i];
    for (int i = 0; i < (rest + 1) / 2; ++i) cb[i] = cbs[i], cr[i] = crs[i];
}

void packRow(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, int width, uint8_t* dst) {
    if (width <= 0) return;
    const int chroma = (width + 1) / 2;
    const int groups = groupCount(width);
    for (int g = 0; g < groups; ++g, dst += bytesPerGroup) {
        auto Y = [&](int i) -> uint32_t { return y[std::min(g * 6 + i, width - 1)]; };
        auto B = [&](int i) -> uint32_t { return cb[std::min(g * 3 + i, chroma - 1)]; };
        auto R = [&](int i) -> uint32_t { return cr[std::min(g * 3 + i, chroma - 1)]; };
        store(dst, word(B(0), Y(0), R(0)));
        store(dst + 4, word(Y(1), B(1), Y(2)));
        store(dst + 8, word(R(1), Y(3), B(2)));
        store(dst + 12, word(Y(4), R(2), Y(5)));
    }
}

}  // namespace velmorant::v210
