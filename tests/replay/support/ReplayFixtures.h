#pragma once
// Recordings for the replay tests: a FrameSource held in memory (a RAM ring of compressed
// pictures and a segment index over fixture files), and real segment movies written with the
// recording's own SegmentWriter from tiny ProRes pictures.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "recording/FrameSource.h"
#include "recording/RecordingSegment.h"
#include "recording/SegmentIndex.h"
#include "recording/support/EncodedMedia.h"

namespace velmorant::test {

class FakeFrameSource final : public FrameSource {
public:
    std::shared_ptr<const SegmentIndex> index() const override;
    std::optional<FrameRange> ringRange() const override;
    std::optional<EncodedSample> ringSample(int64_t frame) const override;
    std::vector<TimedAudioPacket> audioPackets(const MediaTime& from, const MediaTime& to) const override;
    double segmentSeconds() const override { return 2; }
    void protect(const std::unordered_set<Uuid>&) override {}
    void unprotect(const std::unordered_set<Uuid>&) override {}

    /// Publishes `index` (none: no series yet).
    void setIndex(std::optional<SegmentIndex> index);
    void putInRing(int64_t frame, EncodedSample sample);
    void clearRing();
    /// Adds a packet to the RAM ring of sound (kept in time order).
    void putAudio(TimedAudioPacket packet);
    /// Calls of `index()` so far.
    int indexReads() const;

private:
    mutable std::mutex lock_;
    std::shared_ptr<const SegmentIndex> index_;
    std::map<int64_t, EncodedSample> ring_;
    std::vector<TimedAudioPacket> audio_;
    mutable int indexReads_ = 0;
};

/// MPEG-4 Visual pictures with a key frame every `gop` pictures and predicted pictures between
/// (no reordering), 64×64; frame n has the luma of the ProRes fixture pictures.
class LongGopFrames {
public:
    LongGopFrames(FrameRate rate, int gop);
    ~LongGopFrames();
    const VideoFormatDescription& format() const { return format_; }
    /// Frames `first`…`last`, encoded as one run from a key frame at `first`.
    std::vector<EncodedSample> encode(int64_t first, int64_t last);

private:
    FrameRate rate_;
    int gop_;
    VideoFormatDescription format_;
};

/// 64×64 ProRes at 25 fps unless told otherwise; YCbCr 4:2:2 8-bit.
CaptureFormat fixtureFormat(FrameRate rate = FrameRate(1, 25), int width = 64, int height = 64);

/// Writes "segment_%06d.mov" into `folder` holding `samples` as frames `first`, `first` + 1, …
RecordingSegment writeSegment(const std::filesystem::path& folder, int64_t index, int64_t first,
                              const std::vector<EncodedSample>& samples, const CaptureFormat& format);

/// Writes "segment_%06d.mov" into `folder` with the pictures of frames `first`…`last` but
/// `dropped` (and sound when `audio` is given) through SegmentWriter; returns its complete
/// index entry.
RecordingSegment writeSegment(const std::filesystem::path& folder, int64_t index, int64_t first, int64_t last,
                              ProResFrames& frames, const CaptureFormat& format,
                              std::optional<AudioFormat> audio = std::nullopt, const Uuid& seriesID = Uuid(),
                              const std::set<int64_t>& dropped = {});

/// The index entry of a complete segment file.
RecordingSegment segmentRecord(std::filesystem::path url, int64_t index, int64_t first, int64_t last,
                               const CaptureFormat& format);

/// An index of `segments` for a series of `format`.
SegmentIndex fixtureIndex(std::vector<RecordingSegment> segments, const CaptureFormat& format);

/// The frame a fixture picture carries: ProResFrames makes frame n with luma 16 + 8 × (n mod 25)
/// (8-bit), so this reads it back from an 8-bit luma value, or −1 when it is not one of them.
int lumaToFrameMod25(int luma8);

}  // namespace velmorant::test
