#pragma once
// The arithmetic of the ProRes encoder: the forward 8x8 transform of eight blocks at once and
// the quantiser. Blocks are held "lane-wise": sample k of block b at [k * 8 + b], so each step
// works on the same position of eight blocks (one 256-bit register of floats). Each kernel has
// an AVX2 build and a portable one; the loader picks one for the processor it runs on.
#include <cstddef>
#include <cstdint>

namespace velmorant::prores {

constexpr int lanes = 8;

/// Forward DCT of eight 8x8 blocks. `in`: 64 × 8 samples, level-shifted (mid-grey is 0);
/// `out`: coefficient k of lane b goes to out[k * outStride + b]. The scale is the one the
/// bitstream's coefficients have for 10-bit samples.
void forwardDct8(const float* in, float* out, size_t outStride);

/// Rounds the lane-wise coefficients of `count` lanes to 16 bits: coefficient k of lane b to
/// out[k * outStride + b].
void storeCoefficients(const float* in, int count, int16_t* out, size_t outStride);

/// Quantises the coefficients of `blocks` blocks, held as [k * blocks + b]
/// with k in natural order, into `levels` in scan order ([n * blocks + b], n the position in
/// `scan`). `reciprocal[k]` is 1 / (weight[k] × quantiser scale); `bias` is the rounding of the
/// AC levels (the DC is rounded to nearest). Levels are clipped to ±`maxLevel`.
void quantize(const int16_t* coefficients, int blocks, const float* reciprocal, const uint8_t* scan, float bias,
              int maxLevel, int16_t* levels);

/// One bit per level, set where it is not zero: masks[w] bit i for levels[64 * w + i];
/// `count` is a multiple of 64.
void nonzeroMasks(const int16_t* levels, int count, uint64_t* masks);

/// Splits one '2vuy' row of `width` pixels (even) into 10-bit planes (values × 4).
void unpackUyvyRow(const uint8_t* src, int width, uint16_t* y, uint16_t* cb, uint16_t* cr);

/// Gathers eight 8x8 blocks from a 16-bit plane into the lane-wise layout, shifted to
/// mid-grey: block b's top-left sample at `plane + offsets[b]`, rows `stride` samples apart.
void gatherBlocks(const uint16_t* plane, size_t stride, const int* offsets, float* out);

/// `gatherBlocks`, `forwardDct8` and `storeCoefficients` of the first `count` blocks in one, the
/// same coefficients: the samples and the transform's results stay in registers.
void transformBlocks(const uint16_t* plane, size_t stride, const int* offsets, int count, int16_t* out,
                     size_t outStride);

}  // namespace velmorant::prores
