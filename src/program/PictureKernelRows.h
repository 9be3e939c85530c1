#pragma once
// The row functions behind PictureKernels, one set of plain loops and one of AVX2 code.
//
// This header is shared with the translation unit built for AVX2, so it declares only plain
// data and out-of-line functions: an inline function defined here could be emitted with AVX2
// instructions there and picked by the linker for every caller.
#include <cstddef>
#include <cstdint>

namespace velmorant::kernels::rows {

/// Y'CbCr → R'G'B' in 16-bit fixed point. Samples enter as 16-bit words scaled so that one
/// 8-bit level is 2^7 (luma, less 16) or 2^8 (chroma, less 128); each product is taken with
/// rounding to 2^-15 of the full product (pmulhrsw), so the results carry 6 fraction bits.
struct YuvToRgbCoefficients {
    int16_t y;   // 255 / 219 × 2^14
    int16_t rv;  // Cr → R' × 2^13
    int16_t gu;  // Cb → G' × 2^13 (negative)
    int16_t gv;  // Cr → G' × 2^13 (negative)
    int16_t bu;  // Cb → B' × 2^13
};

/// R'G'B' → video-range Y'CbCr in 32-bit sums of 16-bit products (pmaddwd): luma from one
/// pixel at 2^15, chroma from the sum of a pair's two pixels at 2^15 (so 2^16 for their mean).
struct RgbToYuvCoefficients {
    int16_t yr, yg, yb;
    int16_t ur, ug, ub;
    int16_t vr, vg, vb;
};

constexpr int yuvRoundingBias = 32;                         // half of 2^6
constexpr int32_t lumaBias = (16 << 15) + (1 << 14);        // 16 plus a half, at 2^15
constexpr int32_t chromaBias = (128 << 16) + (1 << 15);     // 128 plus a half, at 2^16

/// Words of scratch the v210 row functions are given: 12 per six-pixel group, plus 64.
constexpr int v210ScratchWordsPerGroup = 12, v210ScratchExtraWords = 64;

struct RowFunctions {
    void (*uyvyToBgra)(const uint8_t* src, uint8_t* dst, int width, const YuvToRgbCoefficients& k);
    void (*v210ToBgra)(const uint8_t* src, uint8_t* dst, int width, const YuvToRgbCoefficients& k,
                       uint16_t* scratch);
    void (*bgraToUyvy)(const uint8_t* src, uint8_t* dst, int width, const RgbToYuvCoefficients& k);
    void (*v210ToUyvy)(const uint8_t* src, uint8_t* dst, int width, uint16_t* scratch);
    void (*planar10ToUyvy)(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, uint8_t* dst, int width);
    void (*planar10ToV210)(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, int width, uint8_t* dst);
    void (*uyvyToV210)(const uint8_t* src, int width, uint8_t* dst);
};

namespace plain {
void uyvyToBgra(const uint8_t* src, uint8_t* dst, int width, const YuvToRgbCoefficients& k);
void v210ToBgra(const uint8_t* src, uint8_t* dst, int width, const YuvToRgbCoefficients& k, uint16_t* scratch);
void bgraToUyvy(const uint8_t* src, uint8_t* dst, int width, const RgbToYuvCoefficients& k);
void v210ToUyvy(const uint8_t* src, uint8_t* dst, int width, uint16_t* scratch);
void planar10ToUyvy(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, uint8_t* dst, int width);
void planar10ToV210(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, int width, uint8_t* dst);
void uyvyToV210(const uint8_t* src, int width, uint8_t* dst);
}  // namespace plain

namespace avx2 {
/// The AVX2 set; only to be called when the processor has AVX2.
const RowFunctions& functions();
}  // namespace avx2

}  // namespace velmorant::kernels::rows
