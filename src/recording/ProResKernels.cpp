#include "recording/ProResKernels.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <immintrin.h>

namespace velmorant::prores {

namespace {

/// 8-point DCT-II basis with orthonormal scaling: even rows act on the sums of mirrored
/// samples, odd rows on their differences, so each output needs four products.
struct Basis {
    float even[4][4];  // [m][j]: row 2m, column j
    float odd[4][4];   // [m][j]: row 2m + 1, column j
};

Basis makeBasis(float scale) {
    Basis b{};
    const double pi = 3.14159265358979323846;
    for (int m = 0; m < 4; ++m)
        for (int j = 0; j < 4; ++j) {
            int ke = 2 * m, ko = 2 * m + 1;
            double ae = ke == 0 ? std::sqrt(0.125) : 0.5;
            b.even[m][j] = float(scale * ae * std::cos((2 * j + 1) * ke * pi / 16));
            b.odd[m][j] = float(scale * 0.5 * std::cos((2 * j + 1) * ko * pi / 16));
        }
    return b;
}

/// The bitstream's coefficients are four times those of the orthonormal transform of the
/// 10-bit samples shifted to mid-grey; the second pass carries the factor.
const Basis rowBasis = makeBasis(1.0f);
const Basis columnBasis = makeBasis(4.0f);

/// One 8-point transform over eight lanes: `in` at in[x * inStep + b], out[u * outStep + b].
#define VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
inline __attribute__((always_inline)) void transform8(const float* __restrict in, size_t inStep,
                                                      float* __restrict out, size_t outStep, const Basis& basis) {
    float s[4][lanes], d[4][lanes];
    for (int j = 0; j < 4; ++j)
        for (int b = 0; b < lanes; ++b) {
            float a = in[size_t(j) * inStep + size_t(b)], z = in[size_t(7 - j) * inStep + size_t(b)];
            s[j][b] = a + z;
            d[j][b] = a - z;
        }
    // The even rows are a 4-point transform of the sums: mirrored once more, six products.
    for (int b = 0; b < lanes; ++b) {
        const float a0 = s[0][b] + s[3][b], a1 = s[1][b] + s[2][b];
        const float b0 = s[0][b] - s[3][b], b1 = s[1][b] - s[2][b];
        out[size_t(b)] = basis.even[0][0] * (a0 + a1);
        out[4 * outStep + size_t(b)] = basis.even[2][0] * (a0 - a1);
        out[2 * outStep + size_t(b)] = basis.even[1][0] * b0 + basis.even[1][1] * b1;
        out[6 * outStep + size_t(b)] = basis.even[3][0] * b0 + basis.even[3][1] * b1;
    }
    for (int m = 0; m < 4; ++m)
        for (int b = 0; b < lanes; ++b)
            out[size_t(2 * m + 1) * outStep + size_t(b)] = basis.odd[m][0] * d[0][b] + basis.odd[m][1] * d[1][b] +
                                                           basis.odd[m][2] * d[2][b] + basis.odd[m][3] * d[3][b];
}

/// The portable transform: row pass then column pass, each through `transform8`.
void forwardDct8Portable(const float* __restrict in, float* __restrict out, size_t outStride) {
    alignas(32) float rows[64 * lanes];
    // Along each row: sample (y, x) at [(y * 8 + x) * 8], frequency u to [(y * 8 + u) * 8].
    for (int y = 0; y < 8; ++y) transform8(in + y * 8 * lanes, lanes, rows + y * 8 * lanes, lanes, rowBasis);
    // Down each column: (y, u) to coefficient (v, u) at [(v * 8 + u) * outStride].
    for (int u = 0; u < 8; ++u)
        transform8(rows + u * lanes, 8 * lanes, out + size_t(u) * outStride, 8 * outStride, columnBasis);
}

/// `transform8` on registers: the same products and sums in the same order, so the results
/// are those of the portable build to the bit (no fused multiply-adds).
struct BasisVectors {
    __m256 even00, even20, even10, even11, even30, even31;
    __m256 odd[4][4];
};

__attribute__((target("avx2"))) BasisVectors vectorsOf(const Basis& b) {
    BasisVectors v;
    v.even00 = _mm256_set1_ps(b.even[0][0]);
    v.even20 = _mm256_set1_ps(b.even[2][0]);
    v.even10 = _mm256_set1_ps(b.even[1][0]);
    v.even11 = _mm256_set1_ps(b.even[1][1]);
    v.even30 = _mm256_set1_ps(b.even[3][0]);
    v.even31 = _mm256_set1_ps(b.even[3][1]);
    for (int m = 0; m < 4; ++m)
        for (int j = 0; j < 4; ++j) v.odd[m][j] = _mm256_set1_ps(b.odd[m][j]);
    return v;
}

__attribute__((target("avx2"), always_inline)) inline void transform8Avx2(const __m256 (&x)[8], __m256 (&y)[8],
                                                                           const BasisVectors& k) {
    __m256 s[4], d[4];
    for (int j = 0; j < 4; ++j) {
        s[j] = _mm256_add_ps(x[j], x[7 - j]);
        d[j] = _mm256_sub_ps(x[j], x[7 - j]);
    }
    const __m256 a0 = _mm256_add_ps(s[0], s[3]), a1 = _mm256_add_ps(s[1], s[2]);
    const __m256 b0 = _mm256_sub_ps(s[0], s[3]), b1 = _mm256_sub_ps(s[1], s[2]);
    y[0] = _mm256_mul_ps(k.even00, _mm256_add_ps(a0, a1));
    y[4] = _mm256_mul_ps(k.even20, _mm256_sub_ps(a0, a1));
    y[2] = _mm256_add_ps(_mm256_mul_ps(k.even10, b0), _mm256_mul_ps(k.even11, b1));
    y[6] = _mm256_add_ps(_mm256_mul_ps(k.even30, b0), _mm256_mul_ps(k.even31, b1));
    for (int m = 0; m < 4; ++m) {
        __m256 t = _mm256_add_ps(_mm256_mul_ps(k.odd[m][0], d[0]), _mm256_mul_ps(k.odd[m][1], d[1]));
        t = _mm256_add_ps(t, _mm256_mul_ps(k.odd[m][2], d[2]));
        y[2 * m + 1] = _mm256_add_ps(t, _mm256_mul_ps(k.odd[m][3], d[3]));
    }
}

/// Both passes of the transform: `get(y, x)` gives row y's eight samples of the eight blocks,
/// each column's eight results go to `put(u, v)`.
template <class Get, class Put>
__attribute__((target("avx2"), always_inline)) inline void forwardDct8Vectors(Get get, Put put) {
    static const BasisVectors rowVectors = vectorsOf(rowBasis), columnVectors = vectorsOf(columnBasis);
    __m256 rows[8][8];  // [y][u]
    for (int y = 0; y < 8; ++y) {
        __m256 x[8];
        get(y, x);
        transform8Avx2(x, rows[y], rowVectors);
    }
    for (int u = 0; u < 8; ++u) {
        __m256 x[8], v[8];
        for (int y = 0; y < 8; ++y) x[y] = rows[y][u];
        transform8Avx2(x, v, columnVectors);
        put(u, v);
    }
}

struct FloatColumns {
    float* out;
    size_t outStride;
    __attribute__((target("avx2"), always_inline)) void operator()(int u, const __m256 (&v)[8]) const {
        for (int i = 0; i < 8; ++i) _mm256_storeu_ps(out + size_t(i * 8 + u) * outStride, v[i]);
    }
};

/// Rounds to the nearest and narrows to 16 bits with saturation, as `storeCoefficientsAvx2`.
struct CoefficientColumns {
    int16_t* out;
    size_t outStride;
    __attribute__((target("avx2"), always_inline)) void operator()(int u, const __m256 (&v)[8]) const {
        for (int i = 0; i < 8; ++i) {
            const __m256i whole = _mm256_cvtps_epi32(v[i]);
            const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(whole, whole), 0xD8);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(i * 8 + u) * outStride),
                             _mm256_castsi256_si128(packed));
        }
    }
};

/// Rows of lane-wise samples in memory.
struct LoadedRows {
    const float* in;
    __attribute__((target("avx2"), always_inline)) void operator()(int y, __m256 (&x)[8]) const {
        for (int i = 0; i < 8; ++i) x[i] = _mm256_loadu_ps(in + (y * 8 + i) * lanes);
    }
};

__attribute__((target("avx2"))) void forwardDct8Avx2(const float* __restrict in, float* __restrict out,
                                                     size_t outStride) {
    forwardDct8Vectors(LoadedRows{in}, FloatColumns{out, outStride});
}


/// Rounds to the nearest whole number in 16 bits.
inline int16_t toCoefficient(float v) {
    v = std::min(std::max(v, -32767.0f), 32767.0f);
    return int16_t(int(v + std::copysign(0.5f, v)));
}

__attribute__((target("avx2"))) void storeCoefficientsAvx2(const float* in, int16_t* out, size_t outStride) {
    for (int k = 0; k < 64; ++k) {
        const __m256i whole = _mm256_cvtps_epi32(_mm256_loadu_ps(in + k * lanes));  // rounds to nearest
        // Saturating pack to 16 bits; the permute brings the two halves together.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(whole, whole), 0xD8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(k) * outStride), _mm256_castsi256_si128(packed));
    }
}

void storeCoefficientsPortable(const float* in, int count, int16_t* out, size_t outStride) {
    for (int k = 0; k < 64; ++k)
        for (int b = 0; b < count; ++b) out[size_t(k) * outStride + size_t(b)] = toCoefficient(in[k * lanes + b]);
}

// Asked before the library constructors may have run: the processor is probed first.
const bool haveAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));

}  // namespace

void forwardDct8(const float* in, float* out, size_t outStride) {
    if (haveAvx2) forwardDct8Avx2(in, out, outStride);
    else forwardDct8Portable(in, out, outStride);
}

namespace {

void quantizePortable(const int16_t* __restrict coefficients, int blocks, const float* __restrict reciprocal,
                      const uint8_t* __restrict scan, float bias, int maxLevel, int16_t* __restrict levels) {
    const float limit = float(maxLevel);
    for (int n = 0; n < 64; ++n) {
        const int k = scan[n];
        const float r = reciprocal[k];
        const float round = n == 0 ? 0.5f : bias;
        const int16_t* c = coefficients + size_t(k) * size_t(blocks);
        int16_t* l = levels + size_t(n) * size_t(blocks);
        for (int b = 0; b < blocks; ++b) {
            float v = float(c[b]) * r;
            float a = std::min(std::fabs(v) + round, limit);
            int q = int(a);
            l[b] = int16_t(v < 0 ? -q : q);
        }
    }
}

/// Eight blocks at a time (`blocks` a multiple of 8).
__attribute__((target("avx2"))) void quantizeAvx2(const int16_t* coefficients, int blocks, const float* reciprocal,
                                                  const uint8_t* scan, float bias, int maxLevel, int16_t* levels) {
    const __m256 limit = _mm256_set1_ps(float(maxLevel));
    const __m256 sign = _mm256_set1_ps(-0.0f);
    for (int n = 0; n < 64; ++n) {
        const int k = scan[n];
        const __m256 r = _mm256_set1_ps(reciprocal[k]);
        const __m256 round = _mm256_set1_ps(n == 0 ? 0.5f : bias);
        const int16_t* c = coefficients + size_t(k) * size_t(blocks);
        int16_t* l = levels + size_t(n) * size_t(blocks);
        int b = 0;
        // Sixteen at a time: both halves narrowed by one pack.
        for (; b + 16 <= blocks; b += 16) {
            const __m256i raw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + b));
            const __m256 lo = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(raw))), r);
            const __m256 hi = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_extracti128_si256(raw, 1))), r);
            const __m256 aLo = _mm256_min_ps(_mm256_add_ps(_mm256_andnot_ps(sign, lo), round), limit);
            const __m256 aHi = _mm256_min_ps(_mm256_add_ps(_mm256_andnot_ps(sign, hi), round), limit);
            const __m256i qLo = _mm256_sign_epi32(_mm256_cvttps_epi32(aLo), _mm256_castps_si256(lo));
            const __m256i qHi = _mm256_sign_epi32(_mm256_cvttps_epi32(aHi), _mm256_castps_si256(hi));
            const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(qLo, qHi), 0xD8);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(l + b), packed);
        }
        for (; b < blocks; b += 8) {
            const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + b));
            const __m256 v = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(raw)), r);
            const __m256 a = _mm256_min_ps(_mm256_add_ps(_mm256_andnot_ps(sign, v), round), limit);
            // The magnitude takes the sign of the scaled coefficient.
            const __m256i q = _mm256_sign_epi32(_mm256_cvttps_epi32(a), _mm256_castps_si256(v));
            const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(q, q), 0xD8);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(l + b), _mm256_castsi256_si128(packed));
        }
    }
}

}  // namespace

void quantize(const int16_t* coefficients, int blocks, const float* reciprocal, const uint8_t* scan, float bias,
              int maxLevel, int16_t* levels) {
    if (blocks % 8 == 0 && haveAvx2) quantizeAvx2(coefficients, blocks, reciprocal, scan, bias, maxLevel, levels);
    else quantizePortable(coefficients, blocks, reciprocal, scan, bias, maxLevel, levels);
}

void storeCoefficients(const float* in, int count, int16_t* out, size_t outStride) {
    if (count == lanes && haveAvx2) storeCoefficientsAvx2(in, out, outStride);
    else storeCoefficientsPortable(in, count, out, outStride);
}

VECTOR_CLONES void unpackUyvyRow(const uint8_t* __restrict src, int width, uint16_t* __restrict y,
                                 uint16_t* __restrict cb, uint16_t* __restrict cr) {
    for (int i = 0; i < width / 2; ++i) {
        cb[i] = uint16_t(src[4 * i] << 2);
        y[2 * i] = uint16_t(src[4 * i + 1] << 2);
        cr[i] = uint16_t(src[4 * i + 2] << 2);
        y[2 * i + 1] = uint16_t(src[4 * i + 3] << 2);
    }
}

namespace {

void gatherBlocksPortable(const uint16_t* __restrict plane, size_t stride, const int* __restrict offsets,
                          float* __restrict out) {
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            for (int b = 0; b < lanes; ++b)
                out[(y * 8 + x) * lanes + b] = float(plane[size_t(offsets[b]) + size_t(y) * stride + size_t(x)]) - 512.0f;
}

/// One row of eight samples from each block, turned so that each register holds one column
/// position of the eight blocks, then widened to floats.
struct GatheredRows {
    const uint16_t* plane;
    size_t stride;
    const int* offsets;
    __attribute__((target("avx2"), always_inline)) void operator()(int y, __m256 (&x)[8]) const {
        const __m256 midGrey = _mm256_set1_ps(512.0f);
        __m128i r[8];
        for (int b = 0; b < lanes; ++b)
            r[b] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(plane + size_t(offsets[b]) + size_t(y) * stride));
        __m128i t[8], u[8];
        for (int i = 0; i < 4; ++i) {
            t[2 * i] = _mm_unpacklo_epi16(r[2 * i], r[2 * i + 1]);
            t[2 * i + 1] = _mm_unpackhi_epi16(r[2 * i], r[2 * i + 1]);
        }
        for (int h = 0; h < 2; ++h) {  // blocks 0-3, then 4-7
            u[4 * h] = _mm_unpacklo_epi32(t[4 * h], t[4 * h + 2]);
            u[4 * h + 1] = _mm_unpackhi_epi32(t[4 * h], t[4 * h + 2]);
            u[4 * h + 2] = _mm_unpacklo_epi32(t[4 * h + 1], t[4 * h + 3]);
            u[4 * h + 3] = _mm_unpackhi_epi32(t[4 * h + 1], t[4 * h + 3]);
        }
        for (int i = 0; i < 4; ++i) {
            const __m128i column[2] = {_mm_unpacklo_epi64(u[i], u[i + 4]), _mm_unpackhi_epi64(u[i], u[i + 4])};
            for (int c = 0; c < 2; ++c)
                x[2 * i + c] = _mm256_sub_ps(_mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(column[c])), midGrey);
        }
    }
};

__attribute__((target("avx2"))) void gatherBlocksAvx2(const uint16_t* plane, size_t stride, const int* offsets,
                                                      float* out) {
    const GatheredRows rows{plane, stride, offsets};
    for (int y = 0; y < 8; ++y) {
        __m256 x[8];
        rows(y, x);
        for (int i = 0; i < 8; ++i) _mm256_storeu_ps(out + (y * 8 + i) * lanes, x[i]);
    }
}

__attribute__((target("avx2"))) void transformBlocksAvx2(const uint16_t* plane, size_t stride, const int* offsets,
                                                         int16_t* out, size_t outStride) {
    forwardDct8Vectors(GatheredRows{plane, stride, offsets}, CoefficientColumns{out, outStride});
}

}  // namespace

void gatherBlocks(const uint16_t* plane, size_t stride, const int* offsets, float* out) {
    if (haveAvx2) gatherBlocksAvx2(plane, stride, offsets, out);
    else gatherBlocksPortable(plane, stride, offsets, out);
}

void transformBlocks(const uint16_t* plane, size_t stride, const int* offsets, int count, int16_t* out,
                     size_t outStride) {
    if (count == lanes && haveAvx2) {
        transformBlocksAvx2(plane, stride, offsets, out, outStride);
        return;
    }
    alignas(32) float gathered[64 * lanes], transformed[64 * lanes];
    gatherBlocks(plane, stride, offsets, gathered);
    forwardDct8(gathered, transformed, lanes);
    storeCoefficients(transformed, count, out, outStride);
}

namespace {

__attribute__((target("avx2"))) void nonzeroMasksAvx2(const int16_t* levels, int count, uint64_t* masks) {
    const __m256i zero = _mm256_setzero_si256();
    for (int i = 0; i < count; i += 64) {
        uint64_t mask = 0;
        for (int half = 0; half < 2; ++half) {
            const int16_t* p = levels + i + 32 * half;
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 16));
            // Saturating packs keep non-zero values non-zero; the permute undoes their lane order.
            const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi16(a, b), 0xD8);
            const uint32_t zeros = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(packed, zero)));
            mask |= uint64_t(~zeros) << (32 * half);
        }
        masks[i / 64] = mask;
    }
}

void nonzeroMasksPortable(const int16_t* levels, int count, uint64_t* masks) {
    for (int i = 0; i < count; i += 64) {
        uint64_t mask = 0;
        for (int j = 0; j < 64; ++j) mask |= uint64_t(levels[i + j] != 0) << j;
        masks[i / 64] = mask;
    }
}

using MaskKernel = void (*)(const int16_t*, int, uint64_t*);
const MaskKernel maskKernel = haveAvx2 ? nonzeroMasksAvx2 : nonzeroMasksPortable;

}  // namespace

void nonzeroMasks(const int16_t* levels, int count, uint64_t* masks) { maskKernel(levels, count, masks); }

}  // namespace velmorant::prores
