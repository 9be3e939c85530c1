#pragma once
// Reads the pictures of one finished segment movie, compressed as they are stored, numbers each
// by its time and stamps it with the series timing, keeping up to 64 around the current
// position so that forward play, reverse play and stepping rarely seek.
//
// Segment files carry absolute times: frame N of the series is the picture at N frame
// durations on the frame rate's time scale (see SegmentWriter). One reader opens its own
// libavformat context on the file; what the file holds is probed once per file by the
// shared SegmentAssetCache. Not thread-safe: its owner's serial queue calls everything.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/EncodedSample.h"
#include "base/FFmpeg.h"
#include "recording/RecordingSegment.h"
#include "replay/SegmentAssetCache.h"

namespace velmorant {

class SegmentFrameReader {
public:
    static constexpr size_t cacheLimit = 64;
    /// A request behind the read starts this many frames earlier, ending at the one requested.
    static constexpr int64_t chunk = 16;
    /// Pictures read at most for one request.
    static constexpr int maxReadsPerRequest = 20;

    SegmentFrameReader(RecordingSegment segment, SegmentAssetCache& assets);
    ~SegmentFrameReader();
    SegmentFrameReader(const SegmentFrameReader&) = delete;
    SegmentFrameReader& operator=(const SegmentFrameReader&) = delete;

    /// The picture of `frame` stamped on the series timeline (time = frame × frame duration,
    /// one frame long, no decode time); absent when the segment does not hold it or the file
    /// cannot be read.
    std::optional<EncodedSample> sample(int64_t frame);
    /// Ends the read and empties the cache; the next request starts afresh.
    void close();

    /// Starts a read at frame `at`; false (and a warning) when the file cannot be read there.
    /// A file without a readable video track is reported once, with the reason, and then
    /// refused quietly.
    bool position(int64_t at);
    /// Caches `sample` under `frame`; beyond 64, drops the one farthest from `frame`.
    void store(int64_t frame, EncodedSample sample);

    const RecordingSegment& segment() const { return segment_; }
    /// The frame the next picture read is expected to have; absent without a running read.
    std::optional<int64_t> nextFrame() const { return nextFrame_; }
    bool isCached(int64_t frame) const { return cache_.contains(frame); }
    size_t cachedCount() const { return cache_.size(); }
    /// Reads started since construction.
    int64_t readsStarted() const { return readsStarted_; }
    /// Frame number of a picture at `pts` in `timeBase`: rounded half away from zero.
    int64_t frameAt(int64_t pts, int timeBaseNum, int timeBaseDen) const;

private:
    void fail(const std::string& error);
    /// Why the file offers no video track: the reason it cannot be opened, or that it has none.
    std::string whyNoVideoTrack() const;

    RecordingSegment segment_;
    std::shared_ptr<SegmentAssetCache::Entry> asset_;
    std::optional<SegmentAssetCache::Track> track_;
    ffmpeg::InputContext context_;
    ffmpeg::Packet packet_;
    std::optional<int64_t> nextFrame_;
    int64_t readStart_ = 0;
    std::map<int64_t, EncodedSample> cache_;
    int64_t readsStarted_ = 0;
    bool reportedNoTrack_ = false;
};

}  // namespace velmorant
