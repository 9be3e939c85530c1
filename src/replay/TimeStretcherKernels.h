#pragma once
// The time stretcher's similarity search: the raw cross-correlation of the 480-frame reference
// with the candidate span at each of the 481 lags. Both forms add the products of each lag in
// the same order, with separate multiplies and adds (no fused multiply-add), so they agree bit
// for bit and the search picks the same lag either way.
#include "replay/TimeStretcher.h"

namespace velmorant::stretch {

constexpr int64_t lags = 2 * TimeStretcher::searchFrames + 1;

/// corr[k] = Σ_{j<480} cand[k + j] × ref[j] for k = 0 … 480; `cand` holds 960 values.
using CorrelateFunction = void (*)(const float* cand, const float* ref, float* corr);

void correlatePlain(const float* cand, const float* ref, float* corr);

namespace avx2 {
/// Only after a run-time check that the processor has AVX2.
void correlate(const float* cand, const float* ref, float* corr);
}  // namespace avx2

}  // namespace velmorant::stretch
