#include "base/V210.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include <immintrin.h>

namespace velmorant::v210 {

static_assert(std::endian::native == std::endian::little, "v210 words are read and written as native words");

namespace {
inline uint32_t load(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}
inline void store(uint8_t* p, uint32_t w) { std::memcpy(p, &w, 4); }
inline uint32_t c0(uint32_t w) { return w & 0x3FF; }
inline uint32_t c1(uint32_t w) { return (w >> 10) & 0x3FF; }
inline uint32_t c2(uint32_t w) { return (w >> 20) & 0x3FF; }
inline uint32_t word(uint32_t a, uint32_t b, uint32_t c) {
    return std::min(a, 1023u) | std::min(b, 1023u) << 10 | std::min(c, 1023u) << 20;
}

// Whole groups go in two plain passes the compiler vectorises: words to components in stored
// order (Cb Y Cr Y …), then those to planes. A single pass with its six-way and three-way
// scattered stores stays scalar. AVX2 is picked at load time where present (baseline SSE2
// lacks the narrowing packs).
#define VECTOR_CLONES __attribute__((target_clones("avx2", "default")))

VECTOR_CLONES void splitWords(const uint8_t* __restrict src, int words, uint16_t* __restrict components) {
    for (int i = 0; i < words; ++i) {
        const uint32_t w = load(src + 4 * i);
        components[3 * i] = uint16_t(c0(w));
        components[3 * i + 1] = uint16_t(c1(w));
        components[3 * i + 2] = uint16_t(c2(w));
    }
}

VECTOR_CLONES void toPlanes(const uint16_t* __restrict components, int pairs, uint16_t* __restrict y,
                            uint16_t* __restrict cb, uint16_t* __restrict cr) {
    for (int i = 0; i < pairs; ++i) {
        cb[i] = components[4 * i];
        y[2 * i] = components[4 * i + 1];
        cr[i] = components[4 * i + 2];
        y[2 * i + 1] = components[4 * i + 3];
    }
}

/// One group a step: the three components of the four words narrowed to two registers of
/// 16-bit values, then shuffled into six luma and three of each chroma. The stores run past
/// the group (eight luma, four of each chroma), into what the next group writes; the caller
/// leaves those groups whose stores would pass the row's end to the plain passes.
__attribute__((target("avx2"))) int unpackGroupsAvx2(const uint8_t* src, int groups, uint16_t* y, uint16_t* cb,
                                                     uint16_t* cr) {
    const __m128i mask = _mm_set1_epi32(0x3FF);
    // a: c0 of words 0-3, then c1 of words 0-3; b: c2 of words 0-3 (twice). -1 gives zero.
    const __m128i lumaA = _mm_setr_epi8(8, 9, 2, 3, -1, -1, 12, 13, 6, 7, -1, -1, -1, -1, -1, -1);
    const __m128i lumaB = _mm_setr_epi8(-1, -1, -1, -1, 2, 3, -1, -1, -1, -1, 6, 7, -1, -1, -1, -1);
    const __m128i blueA = _mm_setr_epi8(0, 1, 10, 11, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i blueB = _mm_setr_epi8(-1, -1, -1, -1, 4, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i redA = _mm_setr_epi8(-1, -1, 4, 5, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i redB = _mm_setr_epi8(0, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    int g = 0;
    for (; g < groups; ++g, src += bytesPerGroup, y += 6, cb += 3, cr += 3) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const __m128i c0 = _mm_and_si128(w, mask);
        const __m128i c1 = _mm_and_si128(_mm_srli_epi32(w, 10), mask);
        const __m128i c2 = _mm_and_si128(_mm_srli_epi32(w, 20), mask);
        const __m128i a = _mm_packus_epi32(c0, c1), b = _mm_packus_epi32(c2, c2);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(y),
                         _mm_or_si128(_mm_shuffle_epi8(a, lumaA), _mm_shuffle_epi8(b, lumaB)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(cb),
                         _mm_or_si128(_mm_shuffle_epi8(a, blueA), _mm_shuffle_epi8(b, blueB)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(cr),
                         _mm_or_si128(_mm_shuffle_epi8(a, redA), _mm_shuffle_epi8(b, redB)));
    }
    return g;
}

// Asked before the library constructors may have run: the processor is probed first.
const bool haveAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));

}  // namespace

void unpackRow(const uint8_t* src, int width, uint16_t* y, uint16_t* cb, uint16_t* cr) {
    if (width <= 0) return;
    int whole = width / pixelsPerGroup;
    if (haveAvx2) {
        // Groups whose wide stores stay within the row: 6g + 8 <= width, 3g + 4 <= width / 2.
        const int wide = width >= 8 ? std::min({(width - 8) / 6, (width / 2 - 4) / 3, whole - 1}) + 1 : 0;
        const int done = wide > 0 ? unpackGroupsAvx2(src, wide, y, cb, cr) : 0;
        src += size_t(done) * bytesPerGroup, y += done * 6, cb += done * 3, cr += done * 3;
        whole -= done;
        width -= done * pixelsPerGroup;
    }
    constexpr int chunkGroups = 64;  // 1.5 kB of components on the stack
    uint16_t components[chunkGroups * 12];
    for (int g = 0; g < whole; g += chunkGroups) {
        const int n = std::min(chunkGroups, whole - g);
        splitWords(src, n * 4, components);
        toPlanes(components, n * 3, y, cb, cr);
        src += n * bytesPerGroup, y += n * 6, cb += n * 3, cr += n * 3;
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

void packRow2vuy(const uint8_t* src, int width, uint8_t* dst) {
    if (width <= 0) return;
    const int bytes = 2 * width;
    const int whole = bytes / 12;  // groups with all twelve bytes inside the row
    for (int g = 0; g < whole; ++g, src += 12, dst += bytesPerGroup) {
        for (int i = 0; i < 4; ++i) {
            store(dst + 4 * i, uint32_t(src[3 * i]) << 2 | uint32_t(src[3 * i + 1]) << 12 |
                                   uint32_t(src[3 * i + 2]) << 22);
        }
    }
    const int rest = bytes - whole * 12;
    if (rest == 0) return;
    // The row's bytes: its pixels' luma and the chroma of every pair with a pixel in the row,
    // an odd row's last pair included. Black elsewhere: chroma at even offsets, luma at odd
    // ones, as in the source's byte order.
    const int chromaEnd = 4 * ((width + 1) / 2) - whole * 12;
    auto value = [&](int b) -> uint32_t {
        if (b < rest || (b % 2 == 0 && b < chromaEnd)) return uint32_t(src[b]) << 2;
        return b % 2 == 0 ? 512 : 64;
    };
    for (int i = 0; i < 4; ++i) store(dst + 4 * i, value(3 * i) | value(3 * i + 1) << 10 | value(3 * i + 2) << 20);
}

}  // namespace velmorant::v210
