#pragma once
// The loudness outline of the recorded sound, in memory only: per timeline frame the peak of the
// left and of the right channel (linear, 0…1). Written from the capture side, read by the
// timeline, the delay catch-up and the edit snapping; every operation holds one lock for its
// reading or writing of the lists, and peaks are computed before the lock is taken.
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "base/MediaTime.h"
#include "capture/CaptureAudioPacket.h"
#include "capture/FrameRate.h"
#include "base/FrameRange.h"

namespace velmorant {

class WaveformStore {
public:
    /// Keeps the last `capacitySeconds` of frames at `frameRate`.
    WaveformStore(FrameRate frameRate, double capacitySeconds);

    /// Empties the store for a new timeline at `frameRate`; the capacity stays.
    void reset(FrameRate frameRate);

    /// Puts the packet's peaks at the frame of `timelineTime` (rounded half away from zero).
    /// Packets of 16 or 32 bits whose data holds every sample are read; any other depth,
    /// short data, no channels or no frames are ignored, as are frames before the stored range.
    /// A packet so far ahead that no stored frame would survive the trim keeps only the last
    /// `capacityFrames` up to its frame, without padding the whole gap first.
    void ingest(const CaptureAudioPacket& packet, MediaTime timelineTime);

    /// Per bucket the largest peak of each channel over its share of `range` (left, right);
    /// two empty lists when `buckets` ≤ 0.
    std::pair<std::vector<float>, std::vector<float>> samples(FrameRange range, int buckets) const;
    /// Runs of at least `minFrames` frames whose louder channel stays below `threshold`.
    std::vector<FrameRange> silences(FrameRange in, float threshold, int64_t minFrames) const;
    /// The first frame of each loud passage (louder channel ≥ `threshold`); a new spot needs at
    /// least `separation` frames since the previous loud frame.
    std::vector<int64_t> loudSpots(FrameRange in, float threshold, int64_t separation) const;
    /// The frame within `window` of `to` with the lowest level + 0.01 × distance; `to` when
    /// no frame there has data.
    int64_t nearestQuietFrame(int64_t to, int64_t window) const;

    int64_t capacityFrames() const { return capacityFrames_; }
    int64_t trimSlackFrames() const { return trimSlackFrames_; }
    int64_t firstFrame() const;
    /// Frames stored.
    int64_t count() const;
    FrameRate frameRate() const;
    /// The stored peaks of one frame (left, right); absent outside the stored range.
    std::optional<std::pair<float, float>> peaks(int64_t frame) const;

private:
    float level(size_t index) const { return std::max(left_[index], right_[index]); }

    mutable std::mutex lock_;
    std::vector<float> left_, right_;
    int64_t firstFrame_ = 0;
    FrameRate frameRate_;
    int64_t capacityFrames_ = 0;
    int64_t trimSlackFrames_ = 1;
};

}  // namespace velmorant
