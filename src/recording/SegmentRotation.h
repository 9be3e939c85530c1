#pragma once
// The segment files of a running series: the writer that takes new pictures and, for two
// frames after a cut, the previous one, still open for the sound that belongs to it. A new
// segment starts every `framesPerSegment` frames; a writer that fails keeps its file, is
// marked failed, and a new segment starts at once with the same picture. Sound waits until the
// pictures around it have been written, then goes to the segment that holds its time.
//
// Every picture handed in is either written (`pictureWritten`) or not (`pictureRefused`),
// exactly once. A frame number inside a segment's range that did not reach its file is listed
// among the segment's `missingFrames`, so the index never claims a picture the file lacks.
// Pictures lost at a cut are listed too: the segment that follows begins where the one before it
// ended, its first frames missing; the same for those lost before a series' first picture. So
// is a pause (no segment could take pictures: a full drive), whatever its length; a stretch of
// frame numbers without pictures longer than a segment (an outage of the signal) stays a gap
// between two segments. A segment is cut `framesPerSegment`
// frames after its first picture.
//
// Each file's sound spans its frames, missing ones included. When no segment can take pictures
// the sound stops with them: the segment closed then ends with both at its last frame, and the
// pause's sound is written nowhere (the next file's sound begins with its first picture).
//
// Runs on the recording's writer queue. Opening, listing and finishing the files is the
// delegate's business.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/EncodedSample.h"
#include "base/FormatDescription.h"
#include "capture/FrameRate.h"
#include "capture/TimedAudioPacket.h"
#include "recording/RecordingSegment.h"
#include "recording/SegmentWriter.h"

namespace velmorant {

/// The segment movie writer as the engine drives it. `SegmentWriter` is the real one; tests
/// wrap it to inject failures.
class SegmentOutput {
public:
    virtual ~SegmentOutput() = default;
    virtual bool start(int64_t atFrame) = 0;
    virtual bool append(const EncodedSample& video, int64_t frameIndex) = 0;
    virtual bool append(const TimedAudioPacket& audio) = 0;
    virtual SegmentWriter::FinishResult finish() = 0;
    /// Abandons the file; a writer that failed while writing keeps its readable part.
    virtual void cancel() = 0;
    virtual bool hasFailed() const = 0;
    virtual std::optional<std::string> errorText() const = 0;
    virtual std::optional<int64_t> lastFrame() const = 0;
    /// After a failure, once closed: the last frame the kept file reads back.
    virtual std::optional<int64_t> lastFrameOnDisk() const = 0;
    virtual int64_t droppedVideo() const = 0;
    virtual int64_t droppedAudio() const = 0;
};

/// `SegmentOutput` on a real `SegmentWriter`.
class SegmentWriterOutput : public SegmentOutput {
public:
    SegmentWriterOutput(std::filesystem::path url, FrameRate frameRate, VideoFormatDescription videoFormat,
                        std::optional<AudioFormat> audio)
        : writer_(std::move(url), frameRate, std::move(videoFormat), std::move(audio)) {}
    bool start(int64_t atFrame) override { return writer_.start(atFrame); }
    bool append(const EncodedSample& video, int64_t frameIndex) override { return writer_.append(video, frameIndex); }
    bool append(const TimedAudioPacket& audio) override { return writer_.append(audio); }
    SegmentWriter::FinishResult finish() override { return writer_.finish(); }
    void cancel() override { writer_.cancel(); }
    bool hasFailed() const override { return writer_.status() == SegmentWriter::Status::failed; }
    std::optional<std::string> errorText() const override { return writer_.errorText(); }
    std::optional<int64_t> lastFrame() const override { return writer_.lastFrame(); }
    std::optional<int64_t> lastFrameOnDisk() const override { return writer_.lastFrameOnDisk(); }
    int64_t droppedVideo() const override { return writer_.droppedVideo(); }
    int64_t droppedAudio() const override { return writer_.droppedAudio(); }

private:
    SegmentWriter writer_;
};

class SegmentRotation {
public:
    /// A started writer with the index entry of its segment.
    struct Opened {
        std::unique_ptr<SegmentOutput> writer;
        RecordingSegment segment;
    };

    /// What the rotation asks of its owner, on the writer queue.
    class Delegate {
    public:
        virtual ~Delegate() = default;
        /// A new segment from `firstFrame`, its writer started and its entry listed; absent
        /// when none can be made now (the next picture tries again).
        virtual std::optional<Opened> openSegment(int64_t firstFrame) = 0;
        /// The entry of the open segment, or of one whose writer failed, changed.
        virtual void segmentChanged(const RecordingSegment& segment) = 0;
        /// A picture reached a segment's file (`bytes` long), or did not (refused by the writer,
        /// or no segment could take it).
        virtual void pictureWritten(int64_t bytes) = 0;
        virtual void pictureRefused() = 0;
        /// The rotation is done with this segment: its file is to be finished.
        virtual void closeSegment(std::unique_ptr<SegmentOutput> writer, RecordingSegment segment) = 0;
    };

    static constexpr size_t maxPendingAudio = 600;
    /// The open segment's entry is refreshed on frames that are multiples of this.
    static constexpr int64_t indexRefreshFrames = 30;

    explicit SegmentRotation(Delegate& delegate) : delegate_(delegate) {}
    SegmentRotation(const SegmentRotation&) = delete;
    SegmentRotation& operator=(const SegmentRotation&) = delete;

    /// Segment length in frames from now on (at least 1).
    void setFramesPerSegment(int64_t frames) { framesPerSegment_ = std::max<int64_t>(1, frames); }
    int64_t framesPerSegment() const { return framesPerSegment_; }

    /// The series' first picture handed in is frame `frame`: pictures lost on the way before the
    /// first one written are the first segment's first missing frames, as at a cut.
    void beginAt(int64_t frame);
    /// Writes one picture as frame `frame`, opening or cutting segments as due.
    void append(const EncodedSample& sample, int64_t frame);
    /// Queues sound (the oldest goes beyond `maxPendingAudio`) and writes what is due.
    void appendAudio(const TimedAudioPacket& packet);
    /// Closes the open segment, then the previous one, and drops the sound still waiting.
    void closeAll();

    /// Marks a segment whose writer failed: it keeps the frames its file reads back and its
    /// size on disk.
    static void markFailed(RecordingSegment& segment, const SegmentOutput& writer);
    /// The first frame a segment's file holds: its range less the frames missing at its start.
    static int64_t firstPicture(const RecordingSegment& segment);

private:
    struct Previous {
        std::unique_ptr<SegmentOutput> writer;
        RecordingSegment segment;
        int64_t soundFrom = 0;
    };

    /// Opens a segment for picture `picture`.
    void open(int64_t picture);
    void cut(int64_t startingAt);
    void closeCurrent();
    void closePrevious();
    void drainAudio();
    /// No segment took picture `frame`: the previous segment, whose pictures have stopped, is
    /// closed once two frame periods have passed after its last one.
    void closePreviousAfterStop(int64_t frame);

    Delegate& delegate_;
    int64_t framesPerSegment_ = 1;
    std::unique_ptr<SegmentOutput> currentWriter_;
    std::optional<RecordingSegment> currentSegment_;
    std::optional<Previous> previous_;
    std::vector<TimedAudioPacket> pendingAudio_;
    /// Where the next segment's range is to begin: the frame after the last one a segment of
    /// this series covers, or where the series paused before its first segment.
    std::optional<int64_t> rangeEnd_;
    /// Pictures were refused for want of a segment since `rangeEnd_`.
    bool pausedSinceRange_ = false;
    /// The open segment's sound begins at this frame.
    int64_t currentSoundFrom_ = 0;
};

}  // namespace velmorant
