// The AVX2 row functions. This file is built with -mavx2 and includes nothing but the
// intrinsics and PictureKernelRows.h (see there why); every helper has internal linkage.
// Each function converts whole blocks and leaves the rest of the row to the plain loop (or, for
// v210 rows, whose unpacked words have room past the row, converts a last block through a
// buffer); its results match the plain loop's bit for bit.
#include <immintrin.h>

#include "program/PictureKernelRows.h"

namespace velmorant::kernels::rows::avx2 {

namespace {

inline __m256i load256(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
inline __m128i load128(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline __m128i load64(const void* p) { return _mm_loadl_epi64(static_cast<const __m128i*>(p)); }
inline void store256(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
inline void store128(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
inline void store64(void* p, __m128i v) { _mm_storel_epi64(static_cast<__m128i*>(p), v); }
inline __m256i combine(__m128i low, __m128i high) { return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1); }
// The same 16-byte shuffle in both lanes.
inline __m256i lanes(__m128i v) { return _mm256_broadcastsi128_si256(v); }

// Where the 32-byte blocks of a BGRA row go. Rows of large pictures are written with
// non-temporal stores: a picture of that size does not stay in the caches anyway, and writing
// past them saves reading every line before it is written, a third of the memory traffic of
// the conversion (several pictures converted one after the other, as in a switcher's tick,
// took about a fifth less time). '2vuy' and v210 rows, half the size or less, ran slower that
// way and are stored as usual.
class Output {
public:
    static constexpr int streamingWidth = 1024;
    /// `width` 0: never streams.
    Output(const uint8_t* row, int width)
        : stream_(width >= streamingWidth && reinterpret_cast<uintptr_t>(row) % 32 == 0) {}
    ~Output() {
        if (stream_) _mm_sfence();  // ordered before whatever signals that the row is done
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    // `p` is the row's start plus a multiple of 32 bytes.
    void put(void* p, __m256i v) const {
        if (stream_) _mm256_stream_si256(static_cast<__m256i*>(p), v);
        else store256(p, v);
    }

private:
    const bool stream_;
};

struct YuvToRgb {
    __m256i y, rv, gu, gv, bu, bias, alpha;
    explicit YuvToRgb(const YuvToRgbCoefficients& k)
        : y(_mm256_set1_epi16(k.y)), rv(_mm256_set1_epi16(k.rv)), gu(_mm256_set1_epi16(k.gu)),
          gv(_mm256_set1_epi16(k.gv)), bu(_mm256_set1_epi16(k.bu)), bias(_mm256_set1_epi16(yuvRoundingBias)),
          alpha(_mm256_set1_epi16(255)) {}
};

// Sixteen pixels (luma and duplicated chroma in pixel order, scaled as in the plain loop)
// into 64 bytes of BGRA.
inline void storeBgra16(uint8_t* dst, __m256i yv, __m256i u, __m256i v, const YuvToRgb& k, const Output& out) {
    const __m256i yt = _mm256_adds_epi16(_mm256_mulhrs_epi16(yv, k.y), k.bias);
    __m256i b = _mm256_adds_epi16(yt, _mm256_mulhrs_epi16(u, k.bu));
    __m256i g = _mm256_adds_epi16(yt, _mm256_adds_epi16(_mm256_mulhrs_epi16(u, k.gu), _mm256_mulhrs_epi16(v, k.gv)));
    __m256i r = _mm256_adds_epi16(yt, _mm256_mulhrs_epi16(v, k.rv));
    b = _mm256_srai_epi16(b, 6), g = _mm256_srai_epi16(g, 6), r = _mm256_srai_epi16(r, 6);
    // Per 128-bit lane (pixels 0-7 | 8-15): B R bytes, G A bytes, then B G / R A pairs.
    const __m256i br = _mm256_packus_epi16(b, r), ga = _mm256_packus_epi16(g, k.alpha);
    const __m256i bg = _mm256_unpacklo_epi8(br, ga), ra = _mm256_unpackhi_epi8(br, ga);
    const __m256i p0 = _mm256_unpacklo_epi16(bg, ra);  // pixels 0-3 | 8-11
    const __m256i p1 = _mm256_unpackhi_epi16(bg, ra);  // pixels 4-7 | 12-15
    out.put(dst, _mm256_permute2x128_si256(p0, p1, 0x20));
    out.put(dst + 32, _mm256_permute2x128_si256(p0, p1, 0x31));
}

void uyvyToBgra(const uint8_t* src, uint8_t* dst, int width, const YuvToRgbCoefficients& coefficients) {
    const YuvToRgb k(coefficients);
    // Cb (byte 0) and Cr (byte 2) of each pair, zero-extended and given to both its pixels.
    const __m256i takeU = lanes(_mm_setr_epi8(0, -1, 0, -1, 4, -1, 4, -1, 8, -1, 8, -1, 12, -1, 12, -1));
    const __m256i takeV = lanes(_mm_setr_epi8(2, -1, 2, -1, 6, -1, 6, -1, 10, -1, 10, -1, 14, -1, 14, -1));
    const __m256i y16 = _mm256_set1_epi16(16), c128 = _mm256_set1_epi16(128);
    const Output out(dst, width);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i p = load256(src + 2 * x);
        const __m256i yv = _mm256_slli_epi16(_mm256_sub_epi16(_mm256_srli_epi16(p, 8), y16), 7);
        const __m256i u = _mm256_slli_epi16(_mm256_sub_epi16(_mm256_shuffle_epi8(p, takeU), c128), 8);
        const __m256i v = _mm256_slli_epi16(_mm256_sub_epi16(_mm256_shuffle_epi8(p, takeV), c128), 8);
        storeBgra16(dst + 4 * x, yv, u, v, k, out);
    }
    if (x < width) plain::uyvyToBgra(src + 2 * x, dst + 4 * x, width - x, coefficients);
}

inline __m256i pairOf(int16_t low, int16_t high) {
    return _mm256_set1_epi32(int32_t(uint32_t(uint16_t(low)) | uint32_t(uint16_t(high)) << 16));
}

void bgraToUyvy(const uint8_t* src, uint8_t* dst, int width, const RgbToYuvCoefficients& k) {
    // Per pixel, 16-bit words B R (even bytes) and G A (odd bytes) for pmaddwd.
    const __m256i yBR = pairOf(k.yb, k.yr), yG = pairOf(k.yg, 0);
    const __m256i uBR = pairOf(k.ub, k.ur), uG = pairOf(k.ug, 0);
    const __m256i vBR = pairOf(k.vb, k.vr), vG = pairOf(k.vg, 0);
    const __m256i lumaBiasV = _mm256_set1_epi32(lumaBias), chromaBiasV = _mm256_set1_epi32(chromaBias);
    const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
    // Eight pixels: luma in each 32-bit word, Cb Cr of each pair in its two words.
    auto eight = [&](__m256i p, __m256i& luma, __m256i& chroma) {
        const __m256i br = _mm256_and_si256(p, lowBytes), ga = _mm256_srli_epi16(p, 8);
        luma = _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(br, yBR), _mm256_madd_epi16(ga, yG)), lumaBiasV);
        luma = _mm256_srli_epi32(luma, 15);
        // Pair sums land in the even word of each pair.
        const __m256i sbr = _mm256_add_epi16(br, _mm256_srli_epi64(br, 32));
        const __m256i sga = _mm256_add_epi16(ga, _mm256_srli_epi64(ga, 32));
        __m256i u = _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(sbr, uBR), _mm256_madd_epi16(sga, uG)),
                                     chromaBiasV);
        __m256i v = _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(sbr, vBR), _mm256_madd_epi16(sga, vG)),
                                     chromaBiasV);
        u = _mm256_srli_epi32(u, 16), v = _mm256_srli_epi32(v, 16);
        chroma = _mm256_blend_epi32(u, _mm256_slli_epi64(v, 32), 0xAA);
    };
        int x = 0;
    for (; x + 16 <= width; x += 16) {
        __m256i y0, c0, y1, c1;
        eight(load256(src + 4 * x), y0, c0);
        eight(load256(src + 4 * x + 32), y1, c1);
        // Words in the order 0-3 8-11 | 4-7 12-15 (pixels, or Cb Cr of pairs); every value fits a byte.
        const __m256i y = _mm256_packs_epi32(y0, y1), c = _mm256_packs_epi32(c0, c1);
        const __m256i uyvy = _mm256_or_si256(c, _mm256_slli_epi16(y, 8));
        store256(dst + 2 * x, _mm256_permute4x64_epi64(uyvy, 0xD8));
    }
    if (x < width) plain::bgraToUyvy(src + 4 * x, dst + 2 * x, width - x, k);
}

// Unpacks the groups of a v210 row into the scratch: luma, and chroma as Cb Cr pairs (one pair
// per two pixels, so that the pixel at x finds its pair at chroma + x). The padding luma of an
// odd row repeats the last pixel.
void unpackV210(const uint8_t* src, int width, uint16_t* scratch, uint16_t*& lumaRow, uint16_t*& chromaRow) {
    // Luma first, then chroma; each may run 16 words past its six words a group.
    const int groups = (width + 5) / 6;
    uint16_t* y = lumaRow = scratch;
    uint16_t* c = chromaRow = scratch + 6 * groups + 32;
    static_assert(v210ScratchWordsPerGroup == 12 && v210ScratchExtraWords >= 64);
    // Per group of four words (Cb0 Y0 Cr0 | Y1 Cb1 Y2 | Cr1 Y3 Cb2 | Y4 Cr2 Y5): a = the first
    // and third component of each word as 16-bit words, b = the middle one.
    const __m256i low10 = _mm256_set1_epi32(0x3FF), third = _mm256_set1_epi32(0x3FF0000);
    const __m256i lumaA = lanes(_mm_setr_epi8(-1, -1, 4, 5, 6, 7, -1, -1, 12, 13, 14, 15, -1, -1, -1, -1));
    const __m256i lumaB = lanes(_mm_setr_epi8(0, 1, -1, -1, -1, -1, 8, 9, -1, -1, -1, -1, -1, -1, -1, -1));
    const __m256i chromaA = lanes(_mm_setr_epi8(0, 1, 2, 3, -1, -1, 8, 9, 10, 11, -1, -1, -1, -1, -1, -1));
    const __m256i chromaB = lanes(_mm_setr_epi8(-1, -1, -1, -1, 4, 5, -1, -1, -1, -1, 12, 13, -1, -1, -1, -1));
    // Six words of each lane, gathered: the two groups' twelve words in a row.
    const __m256i gather = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
    auto split = [&](__m256i w, __m256i& luma, __m256i& chroma) {
        const __m256i a = _mm256_or_si256(_mm256_and_si256(w, low10), _mm256_and_si256(_mm256_srli_epi32(w, 4), third));
        const __m256i b = _mm256_and_si256(_mm256_srli_epi32(w, 10), low10);
        luma = _mm256_or_si256(_mm256_shuffle_epi8(a, lumaA), _mm256_shuffle_epi8(b, lumaB));
        chroma = _mm256_or_si256(_mm256_shuffle_epi8(a, chromaA), _mm256_shuffle_epi8(b, chromaB));
    };
    int g = 0;
    for (; g + 2 <= groups; g += 2, src += 32, y += 12, c += 12) {
        __m256i luma, chroma;
        split(load256(src), luma, chroma);
        store256(y, _mm256_permutevar8x32_epi32(luma, gather));
        store256(c, _mm256_permutevar8x32_epi32(chroma, gather));
    }
    if (g < groups) {
        __m256i luma, chroma;
        split(_mm256_castsi128_si256(load128(src)), luma, chroma);
        store128(y, _mm256_castsi256_si128(luma));
        store128(c, _mm256_castsi256_si128(chroma));
    }
    if (width % 2) lumaRow[width] = lumaRow[width - 1];
}

// Sixteen pixels of unpacked rows (see unpackV210) at a time; the last, partial block through
// a buffer, reading the scratch's words past the row.
// `rowBytes`: what the destination row holds (an odd '2vuy' row ends with a whole pair).
template <typename Block>
void eachBlock(int width, int bytesPerPixel, int rowBytes, uint8_t* dst, Block block) {
    int x = 0;
    {
        const Output out(dst, bytesPerPixel == 4 ? width : 0);
        for (; x + 16 <= width; x += 16) block(x, dst + bytesPerPixel * x, out);
    }
    if (x < width) {
        alignas(32) uint8_t last[64];
        block(x, last, Output(last, 0));
        for (int i = bytesPerPixel * x; i < rowBytes; ++i) dst[i] = last[i - bytesPerPixel * x];
    }
}

void v210ToBgra(const uint8_t* src, uint8_t* dst, int width, const YuvToRgbCoefficients& coefficients,
                uint16_t* scratch) {
    uint16_t *y, *c;
    unpackV210(src, width, scratch, y, c);
    const YuvToRgb k(coefficients);
    const __m256i y64 = _mm256_set1_epi16(64), c512 = _mm256_set1_epi16(512);
    const __m256i takeU = lanes(_mm_setr_epi8(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13));
    const __m256i takeV = lanes(_mm_setr_epi8(2, 3, 2, 3, 6, 7, 6, 7, 10, 11, 10, 11, 14, 15, 14, 15));
    eachBlock(width, 4, 4 * width, dst, [&](int x, uint8_t* to, const Output& out) {
        const __m256i pairs = load256(c + x);
        const __m256i yv = _mm256_slli_epi16(_mm256_sub_epi16(load256(y + x), y64), 5);
        const __m256i u = _mm256_slli_epi16(_mm256_sub_epi16(_mm256_shuffle_epi8(pairs, takeU), c512), 6);
        const __m256i v = _mm256_slli_epi16(_mm256_sub_epi16(_mm256_shuffle_epi8(pairs, takeV), c512), 6);
        storeBgra16(to, yv, u, v, k, out);
    });
}

inline __m256i to8(__m256i v10, __m256i two, __m256i max8) {
    return _mm256_min_epu16(_mm256_srli_epi16(_mm256_adds_epu16(v10, two), 2), max8);
}

void planar10ToUyvy(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, uint8_t* dst, int width) {
    const __m256i two = _mm256_set1_epi16(2), max8 = _mm256_set1_epi16(255);
        int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i u = load128(cb + x / 2), v = load128(cr + x / 2);
        const __m256i c = combine(_mm_unpacklo_epi16(u, v), _mm_unpackhi_epi16(u, v));  // Cb Cr of each pair
        const __m256i uyvy = _mm256_or_si256(to8(c, two, max8), _mm256_slli_epi16(to8(load256(y + x), two, max8), 8));
        store256(dst + 2 * x, uyvy);
    }
    if (x < width) plain::planar10ToUyvy(y + x, cb + x / 2, cr + x / 2, dst + 2 * x, width - x);
}

void v210ToUyvy(const uint8_t* src, uint8_t* dst, int width, uint16_t* scratch) {
    uint16_t *y, *c;
    unpackV210(src, width, scratch, y, c);
    const __m256i two = _mm256_set1_epi16(2), max8 = _mm256_set1_epi16(255);
    eachBlock(width, 2, (width + 1) / 2 * 4, dst, [&](int x, uint8_t* to, const Output& out) {
        out.put(to, _mm256_or_si256(to8(load256(c + x), two, max8), _mm256_slli_epi16(to8(load256(y + x), two, max8), 8)));
    });
}

void planar10ToV210(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, int width, uint8_t* dst) {
    // Per lane one group: luma Y0-Y7 and chroma Cb0-Cb3 Cr0-Cr3 as 16-bit words, gathered into
    // the three components of each word: (Cb0 Y1 Cr1 Y4), (Y0 Cb1 Y3 Cr2), (Cr0 Y2 Cb2 Y5).
    const __m256i firstC = lanes(_mm_setr_epi8(0, 1, -1, -1, -1, -1, -1, -1, 10, 11, -1, -1, -1, -1, -1, -1));
    const __m256i firstY = lanes(_mm_setr_epi8(-1, -1, -1, -1, 2, 3, -1, -1, -1, -1, -1, -1, 8, 9, -1, -1));
    const __m256i secondC = lanes(_mm_setr_epi8(-1, -1, -1, -1, 2, 3, -1, -1, -1, -1, -1, -1, 12, 13, -1, -1));
    const __m256i secondY = lanes(_mm_setr_epi8(0, 1, -1, -1, -1, -1, -1, -1, 6, 7, -1, -1, -1, -1, -1, -1));
    const __m256i thirdC = lanes(_mm_setr_epi8(8, 9, -1, -1, -1, -1, -1, -1, 4, 5, -1, -1, -1, -1, -1, -1));
    const __m256i thirdY = lanes(_mm_setr_epi8(-1, -1, -1, -1, 4, 5, -1, -1, -1, -1, -1, -1, 10, 11, -1, -1));
    const __m256i max10 = _mm256_set1_epi16(1023);
    auto chromaOf = [&](int g) { return _mm_unpacklo_epi64(load64(cb + 3 * g), load64(cr + 3 * g)); };
        int g = 0;
    // Two groups at a time while their eight-word luma reads stay inside the row.
    for (; 6 * g + 14 <= width; g += 2) {
        const __m256i l = _mm256_min_epu16(combine(load128(y + 6 * g), load128(y + 6 * g + 6)), max10);
        const __m256i c = _mm256_min_epu16(combine(chromaOf(g), chromaOf(g + 1)), max10);
        const __m256i first = _mm256_or_si256(_mm256_shuffle_epi8(c, firstC), _mm256_shuffle_epi8(l, firstY));
        const __m256i second = _mm256_or_si256(_mm256_shuffle_epi8(c, secondC), _mm256_shuffle_epi8(l, secondY));
        const __m256i third = _mm256_or_si256(_mm256_shuffle_epi8(c, thirdC), _mm256_shuffle_epi8(l, thirdY));
        store256(dst + 16 * g, _mm256_or_si256(first, _mm256_or_si256(_mm256_slli_epi32(second, 10),
                                                                       _mm256_slli_epi32(third, 20))));
    }
    if (6 * g < width) plain::planar10ToV210(y + 6 * g, cb + 3 * g, cr + 3 * g, width - 6 * g, dst + 16 * g);
}

void uyvyToV210(const uint8_t* src, int width, uint8_t* dst) {
    // v210 keeps the components in '2vuy' byte order: every three bytes become one word.
    const __m256i spread = lanes(_mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1));
    const __m256i byte0 = _mm256_set1_epi32(0xFF), byte1 = _mm256_set1_epi32(0xFF00),
                  byte2 = _mm256_set1_epi32(0xFF0000);
        int g = 0;
    // Two groups (24 bytes) at a time while the 16-byte reads stay inside the row's pixels.
    for (; 12 * g + 28 <= 2 * width; g += 2) {
        const __m256i s = _mm256_shuffle_epi8(combine(load128(src + 12 * g), load128(src + 12 * g + 12)), spread);
        const __m256i w = _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(s, byte0), 2),
                                          _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(s, byte1), 4),
                                                          _mm256_slli_epi32(_mm256_and_si256(s, byte2), 6)));
        store256(dst + 16 * g, w);
    }
    if (6 * g < width) plain::uyvyToV210(src + 12 * g, width - 6 * g, dst + 16 * g);
}

const RowFunctions table{uyvyToBgra, v210ToBgra, bgraToUyvy, v210ToUyvy, planar10ToUyvy, planar10ToV210, uyvyToV210};

}  // namespace

const RowFunctions& functions() { return table; }

}  // namespace velmorant::kernels::rows::avx2
