#pragma once
// One segment movie file of a recording series: a fragmented QuickTime movie with one video
// track holding the encoder's compressed pictures unchanged and, when the series has sound,
// one track of uncompressed PCM. Written with libavformat's "mov" muxer through our own file
// descriptor. The video track's sample description carries the pictures' colour ("colr":
// primaries, transfer, matrix) and field order ("fiel") from the video format description,
// where the encoder gave them.
//
// Time-stamp contract between this writer and every reader of segment files (replay, clip
// export, the program delay, the Program recorder):
// - Video: the track's time scale is the series frame rate's `timescale`. Frame N of the series
//   is the sample with presentation time N × `duration` (the frame rate's) on that time scale,
//   in every segment alike: times are absolute on the series timeline, never relative to the
//   segment's first frame. The writer sets it from the frame number it is given (the sample's
//   own times are not used), and decode time equals presentation time: the recording codecs
//   are all-intra. A picture whose frame number is not above every one already written is
//   refused. A gap in the frame numbers stays a gap in time; nothing is renumbered.
// - Sound: the track's time scale is the sample rate, and each track's sound is kept continuous.
//   A packet whose series-timeline time is t starts at t × sampleRate, rounded half away from
//   zero, unless that lies within `soundJoinTolerance` sample frames of the end of the sound
//   already written: then it starts at that end (picture times rounded to the sample rate and
//   packet lengths that carry the remainder, 1601 and 1602 at 29.97, disagree by a sample).
//   Its sample frames follow contiguously. Of a packet that reaches further back, only the part
//   not yet written is written; a packet wholly behind the written sound (or before the series
//   start) is refused and counted. A larger gap stays a gap.
// - The absolute times are carried by each fragment's base media decode time ("tfdt"); the
//   movie has no edit list. Readers take packet times exactly as libavformat demuxes them.
//   (An edit list would have to be written with the first fragment, before a sound track that
//   starts late knows its start, and would shift that track to zero.)
// - A fragment is cut before the first picture at least 2 s of video time after the
//   fragment's first picture, so a crash loses at most the fragment being written. A file
//   that ends early (a crash, a full drive) reads back its complete fragments and, of a cut
//   fragment, the pictures whose bytes all reached the drive; the one picture the end cuts
//   through demuxes flagged AV_PKT_FLAG_CORRUPT and is not a picture.
// - Readers that rebuild an index from a file (`SegmentIndex::pictures`) take the frame number
//   of every whole picture it holds from that picture's time.
//
// File handling: the file is created by `start(atFrame)`, exclusively (a file already at the
// path is never overwritten); a never-started or cancelled healthy writer leaves no file. A
// writer that failed while writing keeps its file: its complete fragments are recorded footage
// (`lastFrameOnDisk()` says how much of it reads back).
//
// Not internally locked: one serial queue calls everything except `makeAudioSample`, which
// keeps no state. The first writer made sets glibc's malloc thresholds for the process so that
// the muxer's fragment buffers are reused instead of faulted in afresh (see the source).
//
// A fragment's sound packets are held (shared, not copied) and handed to the muxer just before
// the fragment is cut or the file finished. The muxer gathers each track of a fragment in a
// growing buffer of its own and writes them one after the other, so the file is byte for byte
// what handing the sound over packet by packet gives; but a picture buffer whose neighbour on
// the heap is a growing sound buffer cannot grow in place, and each fragment's tens of
// megabytes were then copied into freshly mapped memory: sound made writing twice as dear.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/EncodedSample.h"
#include "base/FormatDescription.h"
#include "base/MediaTime.h"
#include "base/OperatorError.h"
#include "capture/CaptureFormat.h"
#include "capture/FrameRate.h"
#include "capture/TimedAudioPacket.h"

struct AVPacket;

namespace velmorant {

/// A failure of the movie writer itself; the message is the system's error text.
class SegmentWriterError : public OperatorError {
public:
    using OperatorError::OperatorError;
};

class SegmentWriter {
public:
    enum class Status { unknown, writing, completed, failed, cancelled };
    /// The file's size in bytes, or why it could not be finished.
    using FinishResult = std::variant<int64_t, OperatorError>;

    /// Fragment interval of every segment file: 2 seconds (1200 in time scale 600).
    static constexpr MediaTime fragmentInterval = MediaTime::make(1200, 600);
    /// A sound packet that starts this many sample frames or fewer from the end of the sound
    /// written so far is written at that end.
    static constexpr int64_t soundJoinTolerance = 4;

    /// Prepares the movie; creates no file yet. Throws SegmentWriterError when the folder does
    /// not exist, a file is already at `url`, or the video format cannot be muxed. A sound
    /// track is made when `audio` has at least one channel; when its PCM description cannot be
    /// made, "Audio format description failed (status); segments will have no audio" is logged
    /// and every sound packet is refused.
    SegmentWriter(std::filesystem::path url, FrameRate frameRate, VideoFormatDescription videoFormat,
                  std::optional<AudioFormat> audio);
    ~SegmentWriter();
    SegmentWriter(const SegmentWriter&) = delete;
    SegmentWriter& operator=(const SegmentWriter&) = delete;

    /// Creates the file and writes the movie header; true when writing (again true, without
    /// moving the session, when already started).
    bool start(int64_t atFrame);
    /// Writes one compressed picture as frame `frameIndex`; true when written.
    bool append(const EncodedSample& video, int64_t frameIndex);
    /// Writes one packet of sound at its timeline time, joined on to the sound written when it
    /// starts within `soundJoinTolerance` of its end, cut to the part not yet written when it
    /// reaches further back; true when (part of) it was written. The packet goes to the muxer
    /// with the fragment's cut; its bytes are shared until then.
    bool append(const TimedAudioPacket& audio);
    /// Ends the file: the file's size (0 when it cannot be read) or the error. Sound still held
    /// that begins at or after the end of the last picture is left out, so the file's sound runs
    /// on past its pictures by less than a packet.
    FinishResult finish();
    /// Abandons the file: deleted, unless the writer failed while writing (then kept and closed).
    void cancel();

    /// A PCM sample of the packet: its bytes, presentation time = timeline time at the sample
    /// rate (rounded half away from zero), `frameCount` sample frames. Absent when the packet
    /// does not match the description, has no whole sample frame or no numeric time.
    static std::optional<EncodedSample> makeAudioSample(const TimedAudioPacket& packet,
                                                        const AudioFormatDescription& formatDescription);

    /// After a failure, once the file is closed (`cancel()` or `finish`): the last frame index
    /// that the kept file reads back, counted as `SegmentIndex::reconcileWithDisk` counts;
    /// absent when no picture reads back or the writer wrote none.
    std::optional<int64_t> lastFrameOnDisk() const;

    const std::filesystem::path& url() const { return url_; }
    const FrameRate& frameRate() const { return frameRate_; }
    const AudioFormatDescription& audioFormatDescription() const { return audioFormatDescription_; }
    bool hasAudioInput() const { return hasAudioInput_; }
    std::optional<int64_t> firstFrame() const { return firstFrame_; }
    std::optional<int64_t> lastFrame() const { return lastFrame_; }
    int64_t videoSamples() const { return videoSamples_; }
    /// Sample frames of sound written (not packets; the cut-off part of a packet not counted).
    int64_t audioSamples() const { return audioSamples_; }
    int64_t droppedVideo() const { return droppedVideo_; }
    int64_t droppedAudio() const { return droppedAudio_; }
    bool started() const { return started_; }
    /// Time of the session's first frame; invalid until started.
    MediaTime sessionStart() const { return sessionStart_; }
    Status status() const { return status_; }
    /// The writer's error text once it failed.
    const std::optional<std::string>& errorText() const { return errorText_; }

private:
    struct Output;

    /// A sound packet held for the open fragment (its bytes are shared, never copied).
    struct HeldSound {
        std::shared_ptr<const std::vector<uint8_t>> data;
        size_t offset = 0;
        size_t size = 0;
        int64_t start = 0;   // on the sound track's time scale
        int64_t frames = 0;
    };

    bool write(AVPacket* packet);
    /// Hands the held sound to the muxer; false (and failed) when it refuses a packet.
    bool writeHeldSound();
    /// Leaves out the held sound that begins at or after the end of the last picture written.
    void trimHeldSoundToPictures();
    bool cutFragment();
    void fail(std::string text);
    void closeOutput();
    void removeCreatedFile();

    std::filesystem::path url_;
    FrameRate frameRate_;
    VideoFormatDescription videoFormat_;
    AudioFormatDescription audioFormatDescription_;
    bool hasAudioInput_ = false;
    std::unique_ptr<Output> output_;

    std::optional<int64_t> firstFrame_, lastFrame_;
    int64_t videoSamples_ = 0, audioSamples_ = 0, droppedVideo_ = 0, droppedAudio_ = 0;
    bool started_ = false;
    bool createdFile_ = false;
    MediaTime sessionStart_ = MediaTime::invalid();
    Status status_ = Status::unknown;
    std::optional<std::string> errorText_;

    std::optional<int64_t> lastVideoDts_;      // on the video track's time scale
    std::optional<int64_t> fragmentStartDts_;  // first picture of the open fragment
    std::optional<int64_t> audioEnd_;          // end of the sound written, in sample frames
    std::vector<HeldSound> heldSound_;         // reserved at start: reused by every fragment
};

}  // namespace velmorant
