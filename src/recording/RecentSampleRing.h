#pragma once
// The newest compressed pictures held in memory as well as on disk, so that replay can read
// the frames of the segment still being written. The ring's lock is held for the whole of one
// operation and never while calling out.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "base/EncodedSample.h"
#include "base/FrameRange.h"

namespace velmorant {

/// The newest compressed pictures by frame index, within a byte budget and an entry cap.
class RecentSampleRing {
public:
    struct Entry {
        int64_t frameIndex = 0;
        EncodedSample sample;
        int64_t bytes = 0;
    };

    RecentSampleRing(int64_t maxBytes, int64_t maxFrames) : maxBytes_(maxBytes), maxFrames_(maxFrames) {}

    /// Inserts in frame order (after entries with the same index), then drops the lowest frames
    /// while over budget or over the cap; one entry always stays, even alone over budget.
    void push(const EncodedSample& sample, int64_t frameIndex);
    /// First…last frame held; absent when empty.
    std::optional<FrameRange> range() const;
    /// The sample held under exactly `frameIndex`; it stays valid after eviction.
    std::optional<EncodedSample> sample(int64_t frameIndex) const;
    /// Empties the ring (a new series starts).
    void removeAll();

    struct Totals {
        int64_t bytes = 0;
        int64_t frames = 0;
    };
    /// Bytes and entries held, read together.
    Totals totals() const;

    /// May be changed at any time from any thread; the next push trims to it.
    void setMaxBytes(int64_t maxBytes) { maxBytes_.store(maxBytes, std::memory_order_relaxed); }
    int64_t maxBytes() const { return maxBytes_.load(std::memory_order_relaxed); }
    int64_t maxFrames() const { return maxFrames_; }

private:
    mutable std::mutex lock_;
    std::deque<Entry> entries_;  // ascending frameIndex
    int64_t totalBytes_ = 0;
    std::atomic<int64_t> maxBytes_;
    const int64_t maxFrames_;
};

}  // namespace velmorant
