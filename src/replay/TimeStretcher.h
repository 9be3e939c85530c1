#pragma once
// Plays 48 kHz interleaved stereo float sound faster or slower without changing its pitch, by
// waveform-similarity overlap-add: Hann-windowed grains of 960 frames are laid every 480 output
// frames, each taken near the position the ratio asks for and shifted by up to 240 frames to
// where it best continues the previous grain. Within 0.0005 of normal speed sound passes
// through untouched; returning to normal speed hands back to pass-through without a click.
//
// Not thread-safe: the owner sets `ratio` and calls `process` on one serial queue.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace velmorant {

namespace kernels {
enum class KernelSet;
}

class TimeStretcher {
public:
    static constexpr int64_t grainFrames = 960;
    static constexpr int64_t hopFrames = 480;
    static constexpr int64_t searchFrames = 240;
    static constexpr int64_t referenceFrames = 480;
    static constexpr double tolerance = 0.0005;
    /// A grain is placed only once the input reaches this far past its ideal start.
    static constexpr int64_t lookAheadFrames = 1200;
    /// Consumed input is removed only in runs longer than this.
    static constexpr int64_t trimThreshold = 4096;

    /// With the fastest similarity search this processor runs.
    TimeStretcher();
    /// With the similarity search of `set` (the plain form where the processor lacks it);
    /// every form gives the same samples.
    explicit TimeStretcher(kernels::KernelSet set);

    /// Input frames consumed per output frame (above 1 plays faster).
    double ratio = 1.0;

    /// Takes the next interleaved stereo samples (an even count); returns the samples ready,
    /// possibly none. Output comes in blocks of 480 frames, except the block that ends
    /// stretching, which holds all the remaining input.
    std::vector<float> process(std::span<const float> samples);

    bool stretching() const { return stretching_; }

    /// Start frame of the next grain around ideal position `p` (exposed for tests).
    int64_t bestOffset(int64_t p);
    /// Where the input held starts on the input timeline (exposed for tests).
    int64_t inputBase() const { return inputBase_; }

private:
    void begin();
    void overlapAdd(int64_t pick, std::vector<float>& out);
    void trimInput();
    bool finishIfAligned(std::vector<float>& out);
    /// Left + right of `count` input frames from input-timeline frame `from` into `out`;
    /// false when the input does not hold them all.
    bool mono(int64_t from, int64_t count, float* out) const;
    int64_t heldFrames() const { return int64_t(input_.size() / 2); }
    bool nearOne() const;

    std::array<float, grainFrames> window_{};
    std::vector<float> input_;
    int64_t inputBase_ = 0;
    double nominal_ = 0;
    int64_t lastPick_ = 0;
    std::array<float, hopFrames * 2> tail_{};
    bool stretching_ = false;
    bool firstPiece_ = false;
    // Scratch for the similarity search, kept to avoid allocating per grain.
    std::array<float, referenceFrames> ref_{};
    std::array<float, grainFrames> cand_{};
    static constexpr int64_t lags = 2 * searchFrames + 1;
    std::array<float, lags> corr_{};
    void (*correlate_)(const float* cand, const float* ref, float* corr);
};

}  // namespace velmorant
