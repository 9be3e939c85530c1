#pragma once
// Records one captured input continuously: encodes its pictures, keeps the newest samples and
// sound in memory, cuts the recording into numbered segment movies of a session folder with its
// "series.json" and "index.json", expires footage outside the rolling buffer (or, keeping
// everything, only when the drive runs low) and purges older session folders. It is the live
// `FrameSource` that replay, export and the program delay read.
//
// Every operation returns at once. Segment, index and control work runs on the writer queue in
// call order; file deletions, index writes, the purge and the end of a finalisation run on the
// file queue, so `whenWriterIdle` completes only once the index of every finished segment is on
// disk. The capture thread never waits for disk.
//
// "index.json" is written when a segment starts (the new segment listed as writing), when one
// finalises and at the series end, so a session interrupted at any moment after its first
// segment started leaves an index that reopening (`ArchivedRecording`) repairs from the files.
//
// Must be owned by a std::shared_ptr: the encoder's callbacks hold the engine weakly.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/DispatchGroup.h"
#include "base/EncodedSample.h"
#include "base/FormatDescription.h"
#include "base/HostTime.h"
#include "base/SerialQueue.h"
#include "base/Snapshot.h"
#include "capture/CaptureSink.h"
#include "capture/RecordingCodec.h"
#include "capture/RecordingSeries.h"
#include "recording/FrameEncoder.h"
#include "recording/FrameSource.h"
#include "recording/RecentAudioRing.h"
#include "recording/RecentSampleRing.h"
#include "recording/RecordingSegment.h"
#include "recording/SegmentIndex.h"
#include "recording/SegmentWriter.h"
#include "recording/StorageMonitor.h"

namespace velmorant {

struct RecordingConfiguration {
    std::filesystem::path rootURL;
    RecordingCodec codec = RecordingCodec::proRes422;
    double segmentSeconds = 0;
    double bufferSeconds = 0;
    int64_t minimumFreeBytes = 0;
    int64_t ramRingBudgetBytes = 0;
    /// When set: record into exactly this folder; no "Session " folder, no numbering, no purge.
    std::optional<std::filesystem::path> fixedSessionDirectory;
    bool keepsEverything = false;
    int64_t reclaimBelowBytes = 0;

    bool operator==(const RecordingConfiguration&) const = default;
};

struct RecordingStatistics {
    int64_t encodedFrames = 0;
    int64_t writtenFrames = 0;
    int64_t encoderDropped = 0;
    int64_t writerDropped = 0;
    int64_t bytesWritten = 0;
    double writeBytesPerSecond = 0;
    int64_t ringBytes = 0;
    int64_t ringFrames = 0;
    int64_t segmentCount = 0;
    bool isRecording = false;
    bool storageHalted = false;
    bool reclaimingSpace = false;
    int64_t encodeQueueDepth = 0;
    int64_t encoderRestarts = 0;
    int64_t encoderLostFrames = 0;
    std::optional<std::string> failure;

    bool operator==(const RecordingStatistics&) const = default;
};

/// The segment movie writer as the engine drives it. `SegmentWriter` is the real one; tests
/// wrap it to inject failures.
class SegmentOutput {
public:
    virtual ~SegmentOutput() = default;
    virtual bool start(int64_t atFrame) = 0;
    virtual bool append(const EncodedSample& video, int64_t frameIndex) = 0;
    virtual bool append(const TimedAudioPacket& audio) = 0;
    virtual void finish(const std::function<void(SegmentWriter::FinishResult)>& completion) = 0;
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
    void finish(const std::function<void(SegmentWriter::FinishResult)>& completion) override {
        writer_.finish(completion);
    }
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

/// What tests and benchmarks may replace; the defaults use the real encoder, writer and drive.
struct RecordingEngineOptions {
    using EncoderFactory = std::function<std::unique_ptr<FrameEncoder>(const CaptureFormat&, RecordingCodec)>;
    /// Throws (like `SegmentWriter`) when the writer cannot be made.
    using WriterFactory = std::function<std::unique_ptr<SegmentOutput>(
        const std::filesystem::path& url, FrameRate frameRate, VideoFormatDescription videoFormat,
        std::optional<AudioFormat> audio)>;
    using FreeSpaceProbe = std::function<std::optional<int64_t>(const std::filesystem::path&)>;
    /// Removes a folder with its contents; throws std::filesystem::filesystem_error.
    using RemoveItem = std::function<void(const std::filesystem::path&)>;

    EncoderFactory makeEncoder;          // default FrameEncoder on FFmpeg
    WriterFactory makeWriter;            // default SegmentWriterOutput
    /// The volume of a folder; nothing when its drive is gone. Default `StorageMonitor::probe`.
    StorageMonitorOptions::Probe volumeProbe;
    /// Free bytes for the segment gate and reclaiming. Default: the free figure of `volumeProbe`.
    FreeSpaceProbe freeSpaceProbe;
    RemoveItem removeItem;               // default std::filesystem::remove_all
    HostClock* clock = nullptr;          // default the system clock (write-rate windows)
};

class RecordingEngine final : public CaptureSink,
                              public FrameSource,
                              public std::enable_shared_from_this<RecordingEngine> {
public:
    static constexpr const char* writerQueueLabel = "com.torvanel.Ombrel.writer";
    static constexpr const char* fileQueueLabel = "com.torvanel.Ombrel.files";
    static constexpr int64_t defaultFramesPerSegment = 240;
    static constexpr int64_t ringMaxFrames = 4000;
    static constexpr size_t maxPendingAudio = 600;
    /// The open segment's index entry is refreshed on frames that are multiples of this.
    static constexpr int64_t indexRefreshFrames = 30;

    explicit RecordingEngine(RecordingConfiguration configuration, RecordingEngineOptions options = {});
    /// Lets queued segment and file work finish.
    ~RecordingEngine() override;
    RecordingEngine(const RecordingEngine&) = delete;
    RecordingEngine& operator=(const RecordingEngine&) = delete;

    // CaptureSink
    void didStart(CaptureSession& session, const RecordingSeries& series,
                  const std::shared_ptr<FrameTimeline>& timeline) override;
    void didReceiveFrame(CaptureSession& session, const TimedFrame& frame) override;
    void didReceiveAudio(CaptureSession& session, const TimedAudioPacket& packet) override;
    void didEnd(CaptureSession& session, const Uuid& seriesID) override;

    // The same without a session, for feeders that are not capture sessions.
    void startSeries(const RecordingSeries& series);
    void receiveFrame(const TimedFrame& frame);
    void receiveAudio(const TimedAudioPacket& packet);
    void endSeries(const Uuid& seriesID);

    // Control (return at once; take effect on the writer queue in call order)
    void update(RecordingConfiguration configuration);
    void setReaderFloor(std::optional<int64_t> frame);
    /// Earlier shows' session folders become candidates for purging.
    void beginShow();
    /// Runs `completion` on the writer queue once every finalisation begun so far has ended,
    /// its index write included.
    void whenWriterIdle(std::function<void()> completion);
    void protectSession(const std::filesystem::path& folder);
    void releaseSession(const std::filesystem::path& folder);

    // Reads (any thread)
    RecordingStatistics statistics() const;
    RecordingConfiguration configuration() const;
    /// The folder the running (or last) series actually records into; absent when it could
    /// not be made. Per-input recordings and the coordinator's files go beside it.
    std::optional<std::filesystem::path> sessionDirectory() const;
    /// The folder of one series once it has been made (on the writer queue, shortly after the
    /// series start); absent before that, when it could not be made, and for any other series.
    std::optional<std::filesystem::path> sessionDirectory(const Uuid& seriesID) const;
    std::shared_ptr<FrameEncoder> encoder() const;
    /// Segment length in frames of the running series; 240 before the first one.
    int64_t framesPerSegment() const { return framesPerSegmentShared_.load(); }

    // FrameSource
    std::shared_ptr<const SegmentIndex> index() const override;
    std::optional<FrameRange> ringRange() const override;
    std::optional<EncodedSample> ringSample(int64_t frame) const override;
    std::vector<TimedAudioPacket> audioPackets(const MediaTime& from, const MediaTime& to) const override;
    double segmentSeconds() const override;
    void protect(const std::unordered_set<Uuid>& segments) override;
    void unprotect(const std::unordered_set<Uuid>& segments) override;

    // Observers; called on the writer queue outside every lock. Set before the first series.
    std::function<void(const SegmentIndex&)> onIndexChanged;
    std::function<void(const RecordingSegment&)> onSegmentComplete;
    std::function<void(const RecordingSeries&, const VideoFormatDescription&)> onSeriesReady;

    /// Standardized text of a folder path, as the purge compares folders.
    static std::string standardizedPath(const std::filesystem::path& folder);
    /// "Session " + the start stamp, numbered " (n)" from 2 while the name is taken.
    static std::filesystem::path sessionFolder(const std::filesystem::path& root, Date startDate);

private:
    struct PreviousSegment {
        std::unique_ptr<SegmentOutput> writer;
        RecordingSegment segment;
    };

    // Writer queue
    void beginSeries(const RecordingSeries& series);
    void handleEncoded(const EncodedSample& sample, int64_t frameIndex);
    void startSegment(int64_t firstFrame);
    void rotate(int64_t startingAt);
    void finishCurrentSegment();
    void finish(std::unique_ptr<SegmentOutput> writer, RecordingSegment segment);
    void drainAudio();
    void upsert(const RecordingSegment& segment);
    void setIndex(SegmentIndex index);
    void persistIndex();
    void expire(int64_t liveFrame);
    void setReclaiming(bool value);
    void purgeOldSessions(int keeping);
    void finishSeries(std::shared_ptr<FrameEncoder> encoder, const Uuid& seriesID);

    RecordingEngineOptions options_;
    HostClock& clock_;

    mutable std::mutex sharedLock_;
    RecordingConfiguration configuration_;
    std::shared_ptr<FrameEncoder> encoder_;
    std::optional<std::filesystem::path> sessionDirectory_;
    /// The series that chose `sessionDirectory_` (also when making it failed).
    std::optional<Uuid> sessionDirectorySeries_;

    // Writer-queue state
    std::optional<RecordingSeries> series_;
    int64_t framesPerSegment_ = defaultFramesPerSegment;
    std::atomic<int64_t> framesPerSegmentShared_{defaultFramesPerSegment};
    std::unique_ptr<SegmentOutput> currentWriter_;
    std::optional<RecordingSegment> currentSegment_;
    std::optional<PreviousSegment> previousWriter_;
    std::vector<TimedAudioPacket> pendingAudio_;
    VideoFormatDescription videoFormatDescription_;
    std::unordered_set<Uuid> protectedSegments_;
    std::optional<int64_t> readerFloor_;
    std::unordered_set<std::string> protectedSessions_;
    std::unordered_set<std::string> showSessions_;
    std::optional<std::string> seriesFailure_;

    RecentSampleRing ring_;
    RecentAudioRing audioRing_;

    // Replaced whole by `setIndex` (and at a new series); readers load it without copying.
    Snapshot<SegmentIndex> index_;

    mutable std::mutex statsLock_;
    RecordingStatistics stats_;
    int64_t rateWindowStart_ = 0;
    int64_t rateWindowBytes_ = 0;

    DispatchGroup finalising_;

    // Last, so that they are stopped before the state their work touches goes away.
    SerialQueue fileQueue_;
    SerialQueue writerQueue_;
};

}  // namespace velmorant
