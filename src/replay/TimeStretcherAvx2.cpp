#include <immintrin.h>

#include "replay/TimeStretcherKernels.h"

// Built with AVX2 and without FMA: a fused multiply-add would round differently from the plain
// form.
namespace velmorant::stretch::avx2 {

namespace {

constexpr int64_t referenceFrames = TimeStretcher::referenceFrames;

// Lags k0 … k0 + 8·Blocks − 1, each summed over the reference in order, in registers.
template <int Blocks>
void lagBlock(const float* cand, const float* ref, float* corr, int64_t k0) {
    __m256 acc[Blocks];
    for (int b = 0; b < Blocks; ++b) acc[b] = _mm256_setzero_ps();
    const float* c = cand + k0;
    for (int64_t j = 0; j < referenceFrames; ++j) {
        const __m256 r = _mm256_broadcast_ss(ref + j);
        for (int b = 0; b < Blocks; ++b)
            acc[b] = _mm256_add_ps(acc[b], _mm256_mul_ps(_mm256_loadu_ps(c + j + 8 * b), r));
    }
    for (int b = 0; b < Blocks; ++b) _mm256_storeu_ps(corr + k0 + 8 * b, acc[b]);
}

}  // namespace

void correlate(const float* cand, const float* ref, float* corr) {
    // 480 lags in ten runs of 48, then the last lag alone.
    constexpr int64_t run = 48;
    for (int64_t k0 = 0; k0 + run <= lags - 1; k0 += run) lagBlock<run / 8>(cand, ref, corr, k0);
    float last = 0;
    for (int64_t j = 0; j < referenceFrames; ++j) last += cand[lags - 1 + j] * ref[j];
    corr[lags - 1] = last;
}

}  // namespace velmorant::stretch::avx2
