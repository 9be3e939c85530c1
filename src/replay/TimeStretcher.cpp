#include "replay/TimeStretcher.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "diagnostics/AppLog.h"
#include "program/PictureKernels.h"
#include "replay/TimeStretcherKernels.h"

// The similarity search is 481 × 480 multiply-adds per grain; -O2 leaves it scalar.
#pragma GCC optimize("tree-vectorize")
namespace velmorant {

namespace stretch {

void correlatePlain(const float* cand, const float* ref, float* corr) {
    // Accumulated lag-parallel so the inner loop vectorises without reordering any sum.
    std::fill(corr, corr + lags, 0.0f);
    for (int64_t j = 0; j < TimeStretcher::referenceFrames; ++j) {
        const float r = ref[j];
        const float* c = cand + j;
        for (int64_t k = 0; k < lags; ++k) corr[k] += c[k] * r;
    }
}

}  // namespace stretch

namespace {

int64_t roundedPosition(double x) { return int64_t(std::llround(x)); }  // halves away from zero

stretch::CorrelateFunction correlateOf(kernels::KernelSet set) {
    using kernels::KernelSet;
    if (set == KernelSet::avx2 && kernels::isAvailable(KernelSet::avx2)) return stretch::avx2::correlate;
    return stretch::correlatePlain;
}

}  // namespace

TimeStretcher::TimeStretcher() : TimeStretcher(kernels::bestKernelSet()) {}

TimeStretcher::TimeStretcher(kernels::KernelSet set) : correlate_(correlateOf(set)) {
    // Periodic, unnormalised Hann: w[n] + w[n + 480] = 1, so overlapping halves sum to unity.
    for (int64_t n = 0; n < grainFrames; ++n)
        window_[size_t(n)] = float(0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * double(n) / double(grainFrames))));
}

bool TimeStretcher::nearOne() const { return std::abs(ratio - 1.0) <= tolerance; }

std::vector<float> TimeStretcher::process(std::span<const float> samples) {
    if (!stretching_) {
        if (nearOne()) return std::vector<float>(samples.begin(), samples.end());
        begin();
    }
    input_.insert(input_.end(), samples.begin(), samples.end());
    std::vector<float> out;

    if (firstPiece_) {
        if (heldFrames() < grainFrames) return out;
        out.assign(input_.begin(), input_.begin() + hopFrames * 2);
        for (int64_t k = 0; k < hopFrames; ++k) {
            float w = window_[size_t(hopFrames + k)];
            tail_[size_t(k * 2)] = input_[size_t((hopFrames + k) * 2)] * w;
            tail_[size_t(k * 2 + 1)] = input_[size_t((hopFrames + k) * 2 + 1)] * w;
        }
        lastPick_ = inputBase_;
        nominal_ = ratio * double(hopFrames) + double(inputBase_);
        firstPiece_ = false;
    }

    for (;;) {
        int64_t p = roundedPosition(nominal_);
        if (p - searchFrames < inputBase_) break;
        if (inputBase_ + heldFrames() < p + lookAheadFrames) break;
        int64_t pick = bestOffset(p);
        overlapAdd(pick, out);
        lastPick_ = pick;
        nominal_ += ratio * double(hopFrames);
        trimInput();
        if (nearOne() && finishIfAligned(out)) break;
    }
    return out;
}

void TimeStretcher::begin() {
    stretching_ = true;
    firstPiece_ = true;
    input_.clear();
    inputBase_ = 0;
    nominal_ = 0;
    lastPick_ = 0;
    tail_.fill(0);
    double percent = ratio * 100;
    AppLog::shared().info(LogCategory::audio,
                          [&] { return fmt::format("Sound now plays at {:.0f} % speed, pitch kept", percent); });
}

bool TimeStretcher::mono(int64_t from, int64_t count, float* out) const {
    int64_t d = from - inputBase_;
    if (d < 0 || count == 0 || heldFrames() < d + count) return false;
    const float* in = input_.data() + d * 2;
    for (int64_t i = 0; i < count; ++i) out[i] = in[i * 2] + in[i * 2 + 1];
    return true;
}

int64_t TimeStretcher::bestOffset(int64_t p) {
    int64_t b = lastPick_ + hopFrames;
    if (b < inputBase_) return p;
    if (!mono(b, referenceFrames, ref_.data()) || !mono(p - searchFrames, grainFrames, cand_.data())) return p;
    // Raw cross-correlation over 481 lags; the first maximum wins ties.
    correlate_(cand_.data(), ref_.data(), corr_.data());
    const float* corr = corr_.data();
    int64_t bestLag = 0;
    for (int64_t k = 1; k < lags; ++k)
        if (corr[k] > corr[bestLag]) bestLag = k;
    return p - searchFrames + bestLag;
}

void TimeStretcher::overlapAdd(int64_t pick, std::vector<float>& out) {
    const float* grain = input_.data() + (pick - inputBase_) * 2;
    size_t at = out.size();
    out.resize(at + size_t(hopFrames * 2));
    float* dst = out.data() + at;
    for (int64_t f = 0; f < hopFrames; ++f) {
        float w = window_[size_t(f)];
        dst[f * 2] = tail_[size_t(f * 2)] + grain[f * 2] * w;
        dst[f * 2 + 1] = tail_[size_t(f * 2 + 1)] + grain[f * 2 + 1] * w;
    }
    for (int64_t f = 0; f < hopFrames; ++f) {
        float w = window_[size_t(hopFrames + f)];
        tail_[size_t(f * 2)] = grain[(hopFrames + f) * 2] * w;
        tail_[size_t(f * 2 + 1)] = grain[(hopFrames + f) * 2 + 1] * w;
    }
}

void TimeStretcher::trimInput() {
    int64_t p = roundedPosition(nominal_);
    int64_t k = std::min(p - searchFrames, lastPick_);
    int64_t drop = k - 1 - inputBase_;
    if (drop <= trimThreshold) return;
    input_.erase(input_.begin(), input_.begin() + drop * 2);
    inputBase_ += drop;
}

bool TimeStretcher::finishIfAligned(std::vector<float>& out) {
    int64_t c = lastPick_ - inputBase_ + hopFrames;
    if (c < 0) return false;
    if (int64_t(input_.size()) < (lastPick_ - inputBase_) * 2 + grainFrames * 2) return false;
    size_t at = out.size();
    out.insert(out.end(), input_.begin() + c * 2, input_.end());
    float* rest = out.data() + at;
    int64_t restFrames = int64_t(out.size() - at) / 2;
    for (int64_t i = 0; i < std::min(hopFrames, restFrames); ++i) {
        float w = window_[size_t(i)];
        rest[i * 2] = rest[i * 2] * w + tail_[size_t(i * 2)];
        rest[i * 2 + 1] = rest[i * 2 + 1] * w + tail_[size_t(i * 2 + 1)];
    }
    stretching_ = false;
    input_.clear();
    AppLog::shared().info(LogCategory::audio, [] { return std::string("Sound back to normal speed"); });
    return true;
}

}  // namespace velmorant
