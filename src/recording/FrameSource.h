#pragma once
// How readers of recorded footage (replay, the replay sound feeder, clip export, the program
// delay and the Program recorder) reach a recording, live or reopened from disk.
//
// Reads may come from any thread at any time and never wait for disk or for the writer queue.
// Each returns a consistent snapshot of its own object only: a frame inside `ringRange()` may
// already be gone from the ring when `ringSample` is asked for it, and is then found through
// the segment files of `index()`.
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "base/EncodedSample.h"
#include "base/FrameRange.h"
#include "base/MediaTime.h"
#include "base/Uuid.h"
#include "capture/TimedAudioPacket.h"
#include "recording/SegmentIndex.h"

namespace velmorant {

class FrameSource {
public:
    virtual ~FrameSource() = default;

    /// The segment index as last published: shared and never changed afterwards, so a reader
    /// keeps one consistent index for as long as it holds the pointer. One load, no copy.
    /// Null before the first series.
    virtual std::shared_ptr<const SegmentIndex> index() const = 0;
    /// First…last frame held in the RAM ring of newest pictures; absent when it is empty.
    virtual std::optional<FrameRange> ringRange() const = 0;
    /// The compressed picture stored under exactly `frame` in the RAM ring, or absent.
    virtual std::optional<EncodedSample> ringSample(int64_t frame) const = 0;
    /// Sound packets of the RAM ring meeting [from, to] on the series timeline.
    virtual std::vector<TimedAudioPacket> audioPackets(const MediaTime& from, const MediaTime& to) const = 0;
    /// Length of one segment in seconds, as configured.
    virtual double segmentSeconds() const = 0;
    /// Keeps these segments from expiring until unprotected. Protection is by id, not counted:
    /// protecting twice and unprotecting once leaves a segment unprotected. Returns at once;
    /// takes effect before any expiry queued after the call.
    virtual void protect(const std::unordered_set<Uuid>& segments) = 0;
    virtual void unprotect(const std::unordered_set<Uuid>& segments) = 0;
};

}  // namespace velmorant
