#pragma once
// Reads the sound track of one finished segment movie packet by packet, as stored: interleaved
// signed-integer PCM, little-endian (big-endian tracks are swapped). Packet times are absolute
// on the series timeline (see SegmentWriter). The track is found in the reader's own open of the
// file, without probing its streams: a probe decodes pictures, some 17 ms a segment on the thread
// that feeds the sound with the pictures shown. Not thread-safe.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/FFmpeg.h"
#include "base/MediaTime.h"
#include "recording/RecordingSegment.h"

namespace velmorant {

class SegmentAudioReader {
public:
    /// One stored packet: its start on the series timeline and its bytes.
    struct Sample {
        MediaTime start;
        std::shared_ptr<const std::vector<uint8_t>> data;
    };

    /// Opens the segment's first sound track and starts reading at or before `from` (series
    /// timeline); absent when the file has no sound or cannot be read there.
    static std::unique_ptr<SegmentAudioReader> open(const RecordingSegment& segment, const MediaTime& from);
    /// The next packet; absent at the end or on a read error.
    std::optional<Sample> next();

    int sampleRate() const { return timeBaseDen_; }

private:
    SegmentAudioReader() = default;

    ffmpeg::InputContext context_;
    ffmpeg::Packet packet_;
    int stream_ = -1;
    int timeBaseNum_ = 1, timeBaseDen_ = 1;
    int swapBytes_ = 0;  // sample width to swap for a big-endian track, 0 for none
};

}  // namespace velmorant
