/*
 * Converts rows between 4:2:2 and BGRA layouts in integer arithmetic. The outer functions choose a
 * set of row functions once per call, fetch the coefficients of the colour space where a matrix is
 * needed, and then loop over the rows; a row function sees one row and keeps nothing between
 * calls. Coefficient tables are built on first use and then only read. The v210 scratch belongs to
 * the calling thread, so bands of one picture can be converted on several threads at once.
 */
#include "program/PictureKernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/RowWorkers.h"
#include "base/V210.h"
#include "program/PictureKernelRows.h"

namespace velmorant::kernels {

namespace rows {
namespace {

// The plain loops spell out the AVX2 instructions' arithmetic, so both sets agree bit for bit.
inline int mulhrs(int a, int b) { return (a * b + 0x4000) >> 15; }   // pmulhrsw
// Clamps where a 16-bit sum would wrap. In rec2020, Y' 255 with Cb 255 gives a blue sum of about
// 35 000; wrapped, it would turn negative and come out as 0 instead of 255.
inline int adds(int a, int b) { return std::min(std::max(a + b, -32768), 32767); }  // paddsw
// psraw 6, packuswb. (Written with conditionals: GCC 12 leaves the loop of uyvyToBgra scalar
// with std::min and std::max here.)
inline uint8_t toByte(int fixed) {
    // Drops the 6 fraction bits. The shift rounds down, which is why half a level is added to the
    // luma term beforehand.
    const int v = fixed >> 6;
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}
inline uint8_t to8(int v10) {
    // Adding 2 rounds to nearest: 64 becomes 16. The top needs the limit, since 1023 gives 1025 >>
    // 2 = 256.
    const int v = (v10 + 2) >> 2;
    return uint8_t(v > 255 ? 255 : v);
}

// One pixel from its luma term, (Y' − 16) × 2^7 times the luma gain with the rounding bias
// added, and the chroma terms of its pair.
inline void bgraPixel(int yt, int bc, int gc, int rc, uint8_t* __restrict out) {
    out[0] = toByte(adds(yt, bc));
    out[1] = toByte(adds(yt, gc));
    out[2] = toByte(adds(yt, rc));
    out[3] = 255;
}

// Luma (Y' − 16) × 2^7 and chroma (C − 128) × 2^8 in 8-bit terms: a pair of pixels.
inline void bgraPair(int y0, int y1, int u, int v, const YuvToRgbCoefficients& k, uint8_t* __restrict out) {
    // The chroma products are formed once and serve both pixels of the pair.
    const int bc = mulhrs(u, k.bu), gc = adds(mulhrs(u, k.gu), mulhrs(v, k.gv)), rc = mulhrs(v, k.rv);
    // The bias goes in with the luma, so all three channels receive it exactly once. White, Y'
    // 235, enters as 28032; times 19077 it gives 16320, plus 32 is 16352, and >> 6 leaves 255.
    bgraPixel(adds(mulhrs(y0, k.y), yuvRoundingBias), bc, gc, rc, out);
    bgraPixel(adds(mulhrs(y1, k.y), yuvRoundingBias), bc, gc, rc, out + 4);
}

}  // namespace

namespace plain {

// Whole pairs first, in loops the compiler vectorises; an odd row's last pixel after.
void uyvyToBgra(const uint8_t* __restrict src, uint8_t* __restrict dst, int width, const YuvToRgbCoefficients& k) {
    const int pairs = width / 2;
    for (int i = 0; i < pairs; ++i) {
        const uint8_t* s = src + 4 * i;
        // Byte order is Cb, Y'0, Cr, Y'1. The scaled values just fit 16 bits: chroma runs from
        // -32768 to 32512, luma from -2048 to 30592.
        bgraPair((s[1] - 16) * 128, (s[3] - 16) * 128, (s[0] - 128) * 256, (s[2] - 128) * 256, k, dst + 8 * i);
    }
    if (width % 2) {
        // The source still holds a whole pair, but the destination has room for one pixel only, so
        // the pair is built aside and four bytes are copied. The luma of 0 belongs to the
        // discarded pixel.
        uint8_t last[8];
        const uint8_t* s = src + 4 * pairs;
        bgraPair((s[1] - 16) * 128, 0, (s[0] - 128) * 256, (s[2] - 128) * 256, k, last);
        std::memcpy(dst + 8 * pairs, last, 4);
    }
}

// Second half of `v210ToBgra`, working on the unpacked planes. White, Y' 940, gives 876 × 32 =
// 28032, the same value that 235 gives in `uyvyToBgra`, so both share `bgraPair` and its
// coefficients.
void planar10ToBgra(const uint16_t* __restrict y, const uint16_t* __restrict cb, const uint16_t* __restrict cr,
                    uint8_t* __restrict dst, int width, const YuvToRgbCoefficients& k) {
    // 10-bit samples reach the same scale: (Y' − 64) × 2^5 = (Y'/4 − 16) × 2^7.
    const int pairs = width / 2;
    for (int i = 0; i < pairs; ++i)
        bgraPair((y[2 * i] - 64) * 32, (y[2 * i + 1] - 64) * 32, (cb[i] - 512) * 64, (cr[i] - 512) * 64, k, dst + 8 * i);
    if (width % 2) {
        uint8_t last[8];
        bgraPair((y[2 * pairs] - 64) * 32, 0, (cb[pairs] - 512) * 64, (cr[pairs] - 512) * 64, k, last);
        std::memcpy(dst + 8 * pairs, last, 4);
    }
}

namespace {
// Pixels a and b (the same for a lone last pixel) into one '2vuy' pair.
inline void uyvyPair(const uint8_t* a, const uint8_t* b, const RgbToYuvCoefficients& k, uint8_t* __restrict out) {
    // Sums stand in for means; the halving happens in the chroma shift, 16 instead of 15. Two
    // equal grey pixels cancel to zero, and the bias alone gives 128. A lone pixel passed twice
    // yields its own chroma.
    const int sb = a[0] + b[0], sg = a[1] + b[1], sr = a[2] + b[2];
    out[0] = uint8_t((k.ub * sb + k.ug * sg + k.ur * sr + chromaBias) >> 16);
    out[1] = uint8_t((k.yb * a[0] + k.yg * a[1] + k.yr * a[2] + lumaBias) >> 15);
    out[2] = uint8_t((k.vb * sb + k.vg * sg + k.vr * sr + chromaBias) >> 16);
    out[3] = uint8_t((k.yb * b[0] + k.yg * b[1] + k.yr * b[2] + lumaBias) >> 15);
}
}  // namespace

void bgraToUyvy(const uint8_t* __restrict src, uint8_t* __restrict dst, int width, const RgbToYuvCoefficients& k) {
    const int pairs = width / 2;
    for (int i = 0; i < pairs; ++i) uyvyPair(src + 8 * i, src + 8 * i + 4, k, dst + 4 * i);
    if (width % 2) uyvyPair(src + 8 * pairs, src + 8 * pairs, k, dst + 4 * pairs);
}

// v210 rows go through planar rows in the scratch: luma, then Cb, then Cr.
void v210ToBgra(const uint8_t* src, uint8_t* dst, int width, const YuvToRgbCoefficients& k, uint16_t* scratch) {
    // The three planes take width + 2 × ((width + 1) / 2) words: 3840 for 1920 pixels, within the
    // 3904 that `v210Scratch` provides.
    uint16_t *y = scratch, *cb = y + width, *cr = cb + (width + 1) / 2;
    v210::unpackRow(src, width, y, cb, cr);
    planar10ToBgra(y, cb, cr, dst, width, k);
}

// Splits the scratch as `v210ToBgra` does, but needs no coefficients: the samples stay Y'CbCr and
// are only rounded to 8 bits.
void v210ToUyvy(const uint8_t* src, uint8_t* dst, int width, uint16_t* scratch) {
    uint16_t *y = scratch, *cb = y + width, *cr = cb + (width + 1) / 2;
    v210::unpackRow(src, width, y, cb, cr);
    planar10ToUyvy(y, cb, cr, dst, width);
}

void planar10ToUyvy(const uint16_t* __restrict y, const uint16_t* __restrict cb, const uint16_t* __restrict cr,
                    uint8_t* __restrict dst, int width) {
    const int pairs = width / 2;
    for (int i = 0; i < pairs; ++i) {
        dst[4 * i] = to8(cb[i]);
        dst[4 * i + 1] = to8(y[2 * i]);
        dst[4 * i + 2] = to8(cr[i]);
        dst[4 * i + 3] = to8(y[2 * i + 1]);
    }
    if (width % 2) {
        uint8_t* out = dst + 4 * pairs;
        // '2vuy' has no half pair, so an odd row writes all four bytes and repeats the last luma.
        out[0] = to8(cb[pairs]), out[1] = out[3] = to8(y[2 * pairs]), out[2] = to8(cr[pairs]);
    }
}

void planar10ToV210(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, int width, uint8_t* dst) {
    v210::packRow(y, cb, cr, width, dst);
}

void uyvyToV210(const uint8_t* src, int width, uint8_t* dst) { v210::packRow2vuy(src, width, dst); }

}  // namespace plain

namespace {
// The entries follow the member order of `RowFunctions`. Each signature is different, so two
// swapped entries would not compile.
const RowFunctions plainFunctions{plain::uyvyToBgra,     plain::v210ToBgra,     plain::bgraToUyvy,
                                  plain::v210ToUyvy,     plain::planar10ToUyvy, plain::planar10ToV210,
                                  plain::uyvyToV210};
}  // namespace

}  // namespace rows

namespace {

// Luma weights of red and blue; green is what remains to 1.
struct Weights {
    double kr, kb;
};

Weights weightsOf(VideoColorspace colorspace) {
    switch (colorspace) {
        case VideoColorspace::rec601: return {0.299, 0.114};
        case VideoColorspace::rec709: return {0.2126, 0.0722};
        case VideoColorspace::rec2020: return {0.2627, 0.0593};
    }
    // A value outside the enumerators is treated as rec709, the same choice `indexOf` makes.
    return {0.2126, 0.0722};
}

// The scaled value must fit 16 bits. The rec2020 Cb → B' factor, about 2.14, gives 17545 at 13
// bits but would be about 35 091 at 14, which is too large.
int16_t fixed(double value, int bits) { return int16_t(std::lround(value * double(1 << bits))); }

rows::YuvToRgbCoefficients makeYuvToRgb(VideoColorspace colorspace) {
    const auto [kr, kb] = weightsOf(colorspace);
    const double kg = 1 - kr - kb, chroma = 255.0 / 224;
    // Luma has 14 fraction bits and chroma 13 because the samples come in at 2^7 and 2^8. Both
    // products stand at 2^21, and the shift by 15 leaves the common 6 fraction bits, so the terms
    // can be added directly.
    return {fixed(255.0 / 219, 14), fixed(2 * (1 - kr) * chroma, 13), fixed(-2 * kb * (1 - kb) / kg * chroma, 13),
            fixed(-2 * kr * (1 - kr) / kg * chroma, 13), fixed(2 * (1 - kb) * chroma, 13)};
}

rows::RgbToYuvCoefficients makeRgbToYuv(VideoColorspace colorspace) {
    const auto [kr, kb] = weightsOf(colorspace);
    const double kg = 1 - kr - kb, luma = 219.0 / 255, chroma = 224.0 / 255;
    rows::RgbToYuvCoefficients k{};
    // For rec709 these are 5983, 20127 and 2032, together 28142. White then gives 255 × 28142 plus
    // the bias, >> 15, which is 235; black leaves the bias alone, 16.
    k.yr = fixed(kr * luma, 15), k.yg = fixed(kg * luma, 15), k.yb = fixed(kb * luma, 15);
    // Chroma weights sum to zero exactly, so that every grey has neutral chroma.
    k.ub = fixed(0.5 * chroma, 15), k.ur = fixed(-kr / (2 * (1 - kb)) * chroma, 15);
    // Green takes the remainder instead of being rounded by itself: for rec709, 14392 and -3298
    // leave -11094.
    k.ug = int16_t(-k.ub - k.ur);
    k.vr = fixed(0.5 * chroma, 15), k.vb = fixed(-kb / (2 * (1 - kr)) * chroma, 15);
    k.vg = int16_t(-k.vr - k.vb);
    return k;
}

// The numbers must match the order in which `yuvToRgb` and `rgbToYuv` fill their tables.
size_t indexOf(VideoColorspace colorspace) {
    switch (colorspace) {
        case VideoColorspace::rec601: return 0;
        case VideoColorspace::rec709: return 1;
        case VideoColorspace::rec2020: return 2;
    }
    return 1;
}

const rows::YuvToRgbCoefficients& yuvToRgb(VideoColorspace colorspace) {
    // Initialised once, even when several bands get here together, since the language guards
    // function-local statics.
    static const std::array<rows::YuvToRgbCoefficients, 3> table{makeYuvToRgb(VideoColorspace::rec601),
                                                                 makeYuvToRgb(VideoColorspace::rec709),
                                                                 makeYuvToRgb(VideoColorspace::rec2020)};
    return table[indexOf(colorspace)];
}

const rows::RgbToYuvCoefficients& rgbToYuv(VideoColorspace colorspace) {
    static const std::array<rows::RgbToYuvCoefficients, 3> table{makeRgbToYuv(VideoColorspace::rec601),
                                                                 makeRgbToYuv(VideoColorspace::rec709),
                                                                 makeRgbToYuv(VideoColorspace::rec2020)};
    return table[indexOf(colorspace)];
}

const rows::RowFunctions& functionsOf(KernelSet set) {
    // Availability is tested even when the caller names AVX2 outright, so such a request falls
    // back to the plain loops on a processor without it.
    if (set == KernelSet::avx2 && isAvailable(KernelSet::avx2)) return rows::avx2::functions();
    return rows::plainFunctions;
}

// Scratch for v210 rows, reused by each thread.
uint16_t* v210Scratch(int width) {
    // The buffer only grows. The pointer handed out stays good until the same thread asks for a
    // wider row, which may move the storage.
    thread_local std::vector<uint16_t> words;
    const size_t size = size_t(v210::groupCount(width)) * rows::v210ScratchWordsPerGroup + rows::v210ScratchExtraWords;
    if (words.size() < size) words.resize(size);
    return words.data();
}

}  // namespace

bool isAvailable(KernelSet set) {
    if (set == KernelSet::plain) return true;
    // The processor is asked once and the answer kept, as this runs for every kernel call that
    // uses the default set.
    static const bool avx2 = [] {
        __builtin_cpu_init();  // in case the first call comes from a static initialiser
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
}

KernelSet bestKernelSet() { return isAvailable(KernelSet::avx2) ? KernelSet::avx2 : KernelSet::plain; }

void uyvyToBgra(Rows source, MutableRows destination, int width, int rows, VideoColorspace colorspace,
                KernelSet set) {
    if (width <= 0) return;
    const auto convertRow = functionsOf(set).uyvyToBgra;
    const auto& k = yuvToRgb(colorspace);
    for (int r = 0; r < rows; ++r) convertRow(source.row(r), destination.row(r), width, k);
}

void v210ToBgra(Rows source, MutableRows destination, int width, int rows, VideoColorspace colorspace,
                KernelSet set) {
    if (width <= 0) return;
    const auto convertRow = functionsOf(set).v210ToBgra;
    const auto& k = yuvToRgb(colorspace);
    // Fetched once before the loop; each row overwrites what the row before left in it.
    uint16_t* scratch = v210Scratch(width);
    for (int r = 0; r < rows; ++r) convertRow(source.row(r), destination.row(r), width, k, scratch);
}

void bgraToUyvy(Rows source, MutableRows destination, int width, int rows, VideoColorspace colorspace,
                KernelSet set) {
    if (width <= 0) return;
    const auto convertRow = functionsOf(set).bgraToUyvy;
    // This direction has its own table, `rgbToYuv`.
    const auto& k = rgbToYuv(colorspace);
    for (int r = 0; r < rows; ++r) convertRow(source.row(r), destination.row(r), width, k);
}

void v210ToUyvy(Rows source, MutableRows destination, int width, int rows, KernelSet set) {
    if (width <= 0) return;
    const auto convertRow = functionsOf(set).v210ToUyvy;
    uint16_t* scratch = v210Scratch(width);
    for (int r = 0; r < rows; ++r) convertRow(source.row(r), destination.row(r), width, scratch);
}

void uyvyToV210(Rows source, MutableRows destination, int width, int rows, KernelSet set) {
    if (width <= 0) return;
    const auto convertRow = functionsOf(set).uyvyToV210;
    // The v210 writers take the width before the destination, unlike the other row functions.
    for (int r = 0; r < rows; ++r) convertRow(source.row(r), width, destination.row(r));
}

namespace {
const uint16_t* planarRow(const uint16_t* plane, size_t stride, int r) {
    // Strides count bytes, so the step is made on a byte pointer; added to a 16-bit pointer it
    // would go twice as far.
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(plane) + stride * size_t(r));
}
}  // namespace

void planar10ToUyvy(const Planar10Rows& source, MutableRows destination, int width, int rows, KernelSet set) {
    if (width <= 0) return;
    const auto convertRow = functionsOf(set).planar10ToUyvy;
    // Each plane advances by its own stride, so the chroma planes may be padded differently from
    // luma.
    for (int r = 0; r < rows; ++r)
        convertRow(planarRow(source.y, source.yStride, r), planarRow(source.cb, source.cbStride, r),
                   planarRow(source.cr, source.crStride, r), destination.row(r), width);
}

void planar10ToV210(const Planar10Rows& source, MutableRows destination, int width, int rows, KernelSet set) {
    if (width <= 0) return;
    const auto convertRow = functionsOf(set).planar10ToV210;
    for (int r = 0; r < rows; ++r)
        convertRow(planarRow(source.y, source.yStride, r), planarRow(source.cb, source.cbStride, r),
                   planarRow(source.cr, source.crStride, r), width, destination.row(r));
}

int bandsFor(int width, int height, const RowWorkers& workers) {
    // A band of about 600 000 pixels is a few tenths of a millisecond of work, well above what
    // handing it to a worker costs; smaller pictures are converted whole.
    constexpr int64_t pixelsPerBand = 600'000;
    // Negative sizes count as zero, which still gives one band below.
    const int64_t pixels = int64_t(std::max(width, 0)) * std::max(height, 0);
    // Rounds up, then limits: 1920 × 1080 is 2 073 600 pixels and gives 4 bands, 1280 × 720 gives
    // 2. 3840 × 2160 would give 14, but with 7 workers it is held to 8, the caller being the
    // eighth.
    return int(std::clamp<int64_t>((pixels + pixelsPerBand - 1) / pixelsPerBand, 1, workers.threadCount() + 1));
}

}  // namespace velmorant::kernels
