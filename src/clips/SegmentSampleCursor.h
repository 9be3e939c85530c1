#pragma once
// Walks the segment movies of a frame range and hands out, one at a time, the compressed
// samples of one kind (pictures or sound) that fall into the range, as stored: nothing is
// decoded and the bytes are not copied (each sample holds a reference to the demuxer's packet).
//
// Segment files carry absolute times on the series timeline (see SegmentWriter), so a picture
// at presentation time s is frame round(s × fps) and sound keeps its times; each sample comes
// out stamped on the series timeline. Only one segment file is open at a time, and a segment
// holding nothing of the range is never opened.
//
// Used by one thread at a time; holds no lock.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/FFmpeg.h"
#include "base/MediaTime.h"
#include "capture/FrameRate.h"
#include "recording/RecordingSegment.h"

namespace velmorant {

class SegmentSampleCursor {
public:
    enum class Kind { video, audio };

    struct Sample {
        ffmpeg::Packet packet;  // the stored bytes, shared with the demuxer (not copied)
        MediaTime pts;          // on the series timeline
        /// Video: one frame. Audio: one sample frame (1 / sample rate), as PCM samples count.
        MediaTime duration;
        int64_t frame = 0;         // video: the frame number on the series timeline
        int64_t sampleFrames = 0;  // audio: sample frames in the packet
        /// The stream's format, shared by every sample of the segment.
        std::shared_ptr<const AVCodecParameters> parameters;
    };

    SegmentSampleCursor(Kind kind, std::vector<RecordingSegment> segments, int64_t inFrame, int64_t outFrame,
                        FrameRate rate);
    ~SegmentSampleCursor();
    SegmentSampleCursor(const SegmentSampleCursor&) = delete;
    SegmentSampleCursor& operator=(const SegmentSampleCursor&) = delete;

    /// The next sample of the range, or absent when every segment is done. Throws
    /// ClipExportError (writerFailed) when a segment that holds part of the range cannot be
    /// opened or read from its start.
    std::optional<Sample> next();

    /// Frames of the range that a skipped segment (no track of the kind) or a read that ended
    /// early left out. Video cursor only; pictures a recording never had (gaps inside a
    /// segment) are not counted.
    int64_t missingFrames() const { return missingFrames_; }
    /// Segment numbers (`index`) opened so far, in order.
    const std::vector<int64_t>& openedSegments() const { return opened_; }
    /// The time range read from the open segment, on the series timeline: from the first
    /// frame of the range in it to the end of its last one. Absent when none is open.
    std::optional<std::pair<MediaTime, MediaTime>> timeRange() const;

    /// Frame number of a picture at `pts` in `timeBase`: its time in frames, rounded half away
    /// from zero.
    static int64_t frameAt(int64_t pts, AVRational timeBase, FrameRate rate);
    /// Bytes of one sample frame of a PCM stream (channels × bytes per sample); at least 1.
    static int bytesPerSampleFrame(const AVCodecParameters& parameters);

private:
    bool openNext();
    void closeSegment();
    const char* kindName() const { return kind_ == Kind::video ? "video" : "audio"; }

    Kind kind_;
    std::vector<RecordingSegment> segments_;
    int64_t inFrame_, outFrame_;
    FrameRate rate_;
    size_t position_ = 0;

    ffmpeg::InputContext context_;
    int stream_ = -1;
    std::shared_ptr<const AVCodecParameters> parameters_;
    std::optional<RecordingSegment> current_;
    int64_t segIn_ = 0, segOut_ = 0;
    int64_t endPts_ = 0;  // end of the read range on the stream's time base
    std::optional<int64_t> lastFrame_;  // last picture handed out of the current segment

    int64_t missingFrames_ = 0;
    std::vector<int64_t> opened_;
};

}  // namespace velmorant
