#pragma once
// Records Program as it aired into "Program.mov" of the session folder. Fed by the Program
// clock, one tick per frame period: untouched recorded pictures of the edited delay are copied
// from the input recording without encoding them again (ISO pass-through); every other picture
// is fitted to the recording format and encoded by an own FrameEncoder. A tick that shows the
// same picture again repeats the last picture in its own slot (the compressed sample written
// once more: every recording codec is intra-only), so the movie holds one picture per Program
// tick. A slot left without a picture, for whatever reason (the backlog was full, the encoder
// dropped or failed it, the writer refused it), is counted once in `dropped`, in `paused` when it
// passed while recording was paused, or in `gaps` when its tick had no picture at all (nothing
// on air): slots up to the last one decided = `frames` + `dropped` + `paused` + `gaps`. The
// sound of every tick becomes 32-bit integer PCM on the audio track, placed at its slot's time:
// a slot whose tick brought too little sound or none (the tick was refused, the clock stalled
// and skipped ticks, the sources fell behind) is filled with silence, so sound and pictures
// have the same length and stay in step at every point, within one tick's sound. While paused nothing is written and
// both tracks keep a gap of the pause's length. Sound waits on the writer queue until a picture
// at or after its time is written, so when the pictures stop the sound stops with them: sound
// before the movie's first picture and after its last one is left out.
//
// Threads: the clock thread only reads `active`, counts the backlog and enqueues. The recorder
// queue builds pictures and sound; the writer queue owns the movie. The encoder's output
// callback only enqueues on the writer queue.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/Connection.h"
#include "base/EncodedSample.h"
#include "base/FormatDescription.h"
#include "base/FrameRange.h"
#include "base/HostTime.h"
#include "base/MediaTime.h"
#include "base/PixelBuffer.h"
#include "base/SerialQueue.h"
#include "capture/CaptureFormat.h"
#include "capture/FrameRate.h"
#include "capture/RecordingCodec.h"
#include "capture/TimedAudioPacket.h"
#include "program/ProgramClockOutput.h"
#include "recording/FrameEncoder.h"
#include "recording/FrameSource.h"
#include "replay/FrameLocator.h"
#include "replay/ProgramMovieWriter.h"

namespace velmorant {

class LetterboxTransfer;

class ProgramRecorder final : public ProgramClockOutput, public std::enable_shared_from_this<ProgramRecorder> {
public:
    static constexpr const char* fileName = "Program.mov";
    static constexpr const char* queueLabel = "com.torvanel.Velmorant.programrec";
    static constexpr const char* writerQueueLabel = "com.torvanel.Velmorant.programrec.writer";
    /// Sound blocks held until a picture at or after their time is written.
    static constexpr size_t maxPendingAudio = 600;
    static constexpr int64_t watchdogSeconds = 15;

    /// The progress of `finish`; steps only move forward.
    enum class FinishStep : int {
        requested = 0,
        started = 1,
        encoderInvalidated = 2,
        transferInvalidated = 3,
        onWriterQueue = 4,
        inputsFinished = 5,
        finishWritingCalled = 6,
        completed = 7,
    };
    static std::optional<FinishStep> finishStepFromRaw(int raw);
    static std::string_view stepText(FinishStep step);
    static std::string_view waitingForText(FinishStep step);

    /// What one tick hands to the writer queue.
    struct TickWrite {
        struct Video {
            EncodedSample sample;
            int64_t slot = 0;
            VideoFormatDescription format;
        };
        std::optional<Video> video;
        /// The tick's slot when it had a picture to place; -1 otherwise.
        int64_t slot = -1;
        /// The slot of the picture this tick shows again.
        std::optional<int64_t> repeatOf;
        /// The tick's picture went to the encoder; its slot is decided when the output comes.
        bool awaitingEncoder = false;
        std::shared_ptr<const std::vector<uint8_t>> sound;
        /// Where `sound` begins on the movie's sound track, in sample frames.
        int64_t soundAt = 0;
    };

    struct Statistics {
        int64_t frames = 0;
        /// Slots up to the last one decided that hold no picture.
        int64_t dropped = 0;
        /// Slot of the last picture written + 1: 0 before any picture.
        int64_t programFrame = 0;
        std::optional<std::string> failure;
        /// Ticks that aired the picture before them again, and pictures the Program clock left
        /// unaired, since the first picture: Program's own cadence, apart from `dropped`.
        int64_t repeated = 0;
        int64_t skipped = 0;
        /// Slots up to the last one decided that passed while recording was paused (drive
        /// full): empty, but not dropped.
        int64_t paused = 0;
        /// Slots up to the last one decided whose tick had no Program picture at all (nothing
        /// on air to show): empty, a gap, not dropped.
        int64_t gaps = 0;
    };

    /// What tests replace; the defaults are the real encoder, movie writer and clock.
    struct Dependencies {
        std::function<std::unique_ptr<FrameEncoder>(const CaptureFormat&, RecordingCodec)> makeEncoder;
        ProgramMovieWriterFactory makeWriter;
        HostClock* clock = nullptr;
        /// Called on entering each finish step, on the thread that reaches it.
        std::function<void(FinishStep)> onFinishStep;
    };

    /// `recorder` is the frame source of the series (read only for pass-through); `directory`
    /// the session folder, which must exist. Opens nothing on disk.
    static std::shared_ptr<ProgramRecorder> make(std::shared_ptr<FrameSource> recorder,
                                                 std::filesystem::path directory, CaptureFormat format,
                                                 RecordingCodec codec, Dependencies dependencies);
    static std::shared_ptr<ProgramRecorder> make(std::shared_ptr<FrameSource> recorder,
                                                 std::filesystem::path directory, CaptureFormat format,
                                                 RecordingCodec codec);
    ~ProgramRecorder() override;
    ProgramRecorder(const ProgramRecorder&) = delete;
    ProgramRecorder& operator=(const ProgramRecorder&) = delete;

    void didTick(ProgramClock& clock, const ProgramTick& tick) override;
    /// While paused (the recording drive is below its minimum free space) nothing is written:
    /// each tick's slot is a counted drop and its sound a gap in the sound track, so pictures
    /// and sound are in step again when it resumes.
    void setPaused(bool paused) { paused_.store(paused); }
    bool isPaused() const { return paused_.load(); }
    /// Stops recording and closes the movie in stages; `completion` is called once, on the
    /// writer queue (callers must hop to their own thread).
    void finish(std::function<void()> completion);
    Statistics statistics() const;

    const std::filesystem::path& url() const { return url_; }
    /// The backlog limit for a rate: max(30, ⌊2 × fps⌋).
    static int64_t backlogLimit(const FrameRate& rate);
    /// Slot of `time` counted from `origin` at `rate`, rounded half away from zero.
    static int64_t slotFor(const MediaTime& time, const MediaTime& origin, const FrameRate& rate);
    /// Float sound to 32-bit PCM bytes behind `leadingSilenceFrames` frames of silence and
    /// before `trailingSilenceFrames`, leaving out the first `skipFrames` frames of `samples`.
    static std::shared_ptr<const std::vector<uint8_t>> pcmBlock(const std::vector<float>& samples,
                                                                int64_t leadingSilenceFrames, int64_t skipFrames = 0,
                                                                int64_t trailingSilenceFrames = 0);
    /// The first sound sample frame (48 kHz) of `slot` at `rate`, rounded half away from zero.
    static int64_t soundFrameOfSlot(int64_t slot, const FrameRate& rate);
    /// Sound that starts this many sample frames or fewer from where it is due joins on to the
    /// sound before it: the clock's own rounding of tick lengths differs by a sample.
    static constexpr int64_t soundJoinTolerance = SegmentWriter::soundJoinTolerance;
    /// A longer hole than this (a clock that jumped) becomes a gap in the sound track, not silence.
    static constexpr int64_t maxSilenceSeconds = 60;
    /// True when samples of `a` and `b` can share one movie track: same codec, size and
    /// parameter sets.
    static bool sameTrackParameters(const CodecDescription& a, const CodecDescription& b);

    /// For tests: waits until both queues have run what was enqueued so far.
    void drainForTesting();

private:
    ProgramRecorder(std::shared_ptr<FrameSource> recorder, std::filesystem::path directory, CaptureFormat format,
                    RecordingCodec codec, Dependencies dependencies);

    struct StepBox {
        std::mutex lock;
        FinishStep step = FinishStep::requested;
    };

    // Recorder queue.
    void recordTick(const ProgramTick& tick);
    std::optional<TickWrite> record(const ProgramTick& tick);
    std::optional<TickWrite::Video> recordPicture(const ProgramFrame& frame, int64_t slot);
    /// The tick's sound placed at `slot`, with silence for what the slots before it lacked.
    void recordSound(const std::vector<float>& audio, int64_t slot, TickWrite& write);
    FrameEncoder* makeEncoder();
    PixelBufferRef conform(const PixelBufferRef& picture);
    void stageA(std::shared_ptr<StepBox> box, std::function<void()> completion);
    // Writer queue.
    void appendVideo(const EncodedSample& sample, int64_t slot, const VideoFormatDescription& format);
    /// Writes one picture into `slot`; true when it reached the movie.
    bool writePicture(const EncodedSample& sample, int64_t slot, const VideoFormatDescription& format);
    /// Slot `slot` shows the picture of slot `of` again.
    void appendRepeat(int64_t slot, int64_t of);
    void writeRepeat(int64_t slot);
    /// Slot `slot` has its fate: written, or a drop.
    void decide(int64_t slot);
    /// Gives up the repeats waiting for pictures before `slot` (those never came).
    void dropRepeatsBefore(int64_t slot);
    void appendSound(std::shared_ptr<const std::vector<uint8_t>> block, int64_t at);
    bool appendAudio(const std::shared_ptr<const std::vector<uint8_t>>& block, int64_t at);
    /// Writes the waiting sound that lies before the end of the last picture written.
    void releaseSound();
    void start(const VideoFormatDescription& videoFormat);
    void fail(const std::string& message);
    void stageB(std::shared_ptr<StepBox> box, std::function<void()> completion, int64_t finalSlot);

    void raise(StepBox& box, FinishStep step, std::string_view suffix = {});
    void endTick();
    /// A slot that passed while paused (the recorder queue's ticks, in order).
    void notePausedSlot(int64_t slot);
    void noteGapSlot(int64_t slot);
    /// Adds `slot` to runs of slots in rising order; under `statsLock_`.
    static void addSlot(std::vector<FrameRange>& runs, int64_t slot);
    bool isClosed() const;

    std::unique_ptr<SerialQueue> queue_;
    std::unique_ptr<SerialQueue> writerQueue_;
    std::unique_ptr<SerialQueue> watchdogQueue_;
    FrameLocator locator_;
    CaptureFormat format_;
    RecordingCodec codec_;
    FrameRate frameRate_;
    AudioFormat audioFormat_{48000, 2, 32};
    std::filesystem::path url_;
    Dependencies deps_;

    // Writer queue only.
    std::unique_ptr<ProgramMovieWriter> writer_;
    VideoFormatDescription trackFormat_;
    bool started_ = false;
    bool startFailed_ = false;
    bool finished_ = false;
    struct PendingSound {
        std::shared_ptr<const std::vector<uint8_t>> block;
        int64_t at = 0;
    };
    /// Sound waiting for its pictures (at most `maxPendingAudio` blocks, the oldest go first).
    std::vector<PendingSound> pendingAudio_;
    /// Where the movie's sound begins: its first picture's slot.
    int64_t firstSoundFrame_ = 0;
    int64_t lastWrittenSlot_ = -1;
    struct LastPicture {
        EncodedSample sample;
        VideoFormatDescription format;
        int64_t slot = -1;
    };
    std::optional<LastPicture> lastPicture_;
    /// Highest slot of a picture (not a repeat) written or given up.
    int64_t lastPictureDecided_ = -1;
    struct Repeat {
        int64_t slot;
        int64_t of;
    };
    std::vector<Repeat> pendingRepeats_;

    // Recorder queue only.
    std::optional<MediaTime> origin_;
    int64_t lastQueuedSlot_ = -1;
    /// Slot of the last picture handed on (passed through or given to the encoder).
    std::optional<int64_t> lastPictureSlot_;
    /// Ticks refused since the last one recorded: their slots follow it.
    int64_t refusedTail_ = 0;
    /// Ticks were left out while paused since the last sound passed on: a gap, not silence.
    bool pausedSinceSound_ = false;
    /// End of the sound passed on, in sample frames of the movie's sound track.
    int64_t soundQueued_ = 0;
    std::optional<int64_t> lastISO_;
    std::unique_ptr<FrameEncoder> encoder_;
    Connection encoderSamples_;
    bool encoderFailed_ = false;
    bool encoderPending_ = false;
    std::unique_ptr<LetterboxTransfer> transfer_;
    bool finishing_ = false;

    std::atomic<bool> active_{true};
    std::atomic<bool> paused_{false};
    std::atomic<bool> closed_{false};
    std::mutex backlogLock_;
    int64_t backlog_ = 0;
    mutable std::mutex statsLock_;
    int64_t framesWritten_ = 0;
    int64_t decidedSlot_ = -1;
    int64_t writtenSlot_ = -1;
    std::optional<std::string> failure_;
    int64_t repeatedPictures_ = 0;
    int64_t skippedPictures_ = 0;
    /// Runs of slots that passed while paused, ascending.
    std::vector<FrameRange> pausedSlots_;
    std::vector<FrameRange> gapSlots_;
};

}  // namespace velmorant
