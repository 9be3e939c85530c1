#pragma once
// Records one captured input continuously: encodes its pictures, keeps the newest samples and
// sound in memory, cuts the recording into numbered segment movies of a session folder with its
// "series.json" and "index.json", expires footage outside the rolling buffer (or, keeping
// everything, only when the drive runs low) and purges older session folders. It is the live
// `FrameSource` that replay, export and the program delay read.
//
// Every operation returns at once. Segment, index and control work runs on the writer queue in
// call order; file deletions, index writes and the purge run on the file queue, so
// `whenWriterIdle` completes only once the index of every finished segment is on disk. The
// capture thread never waits for disk.
//
// "index.json" is written when a segment starts (the new segment listed as writing), when one
// finalises and at the series end, so a session interrupted at any moment after its first
// segment started leaves an index that reopening (`ArchivedRecording`) repairs from the files.
//
// Made by `create`: the engine is never destroyed on its own queue. Its owner calls
// `shutdown()` before letting go.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/Connection.h"
#include "base/EncodedSample.h"
#include "base/FormatDescription.h"
#include "base/HostTime.h"
#include "base/SerialQueue.h"
#include "base/Snapshot.h"
#include "capture/CaptureSink.h"
#include "capture/RecordingCodec.h"
#include "capture/RecordingSeries.h"
#include "diagnostics/LogThrottle.h"
#include "recording/FrameEncoder.h"
#include "recording/FrameSource.h"
#include "recording/RecentAudioRing.h"
#include "recording/RecentSampleRing.h"
#include "recording/RecordingConfiguration.h"
#include "recording/RecordingSegment.h"
#include "recording/SegmentIndex.h"
#include "recording/SegmentRotation.h"
#include "recording/SegmentWriter.h"
#include "recording/SessionFolders.h"
#include "recording/StorageMonitor.h"

namespace velmorant {

/// The counters of the running series, or of the last one once it has ended (they stay until
/// the next series starts). Every picture handed to the engine is counted once in
/// `receivedFrames` and, by the end of its series, once more in exactly one of
/// `writtenFrames`, `encoderDropped`, `writerDropped` or `pausedFrames`: after a series end
/// `receivedFrames` = `writtenFrames` + `encoderDropped` + `writerDropped` + `pausedFrames`.
struct RecordingStatistics {
    /// Pictures handed to the engine in this series.
    int64_t receivedFrames = 0;
    int64_t encodedFrames = 0;
    int64_t writtenFrames = 0;
    /// Pictures that did not come out of the encoder: refused while it was full, failed, lost
    /// in a restart, or received while there was no encoder. Kept after the encoder is gone.
    int64_t encoderDropped = 0;
    /// Pictures that reached no segment file: refused by the writer, no segment could be opened
    /// (drive full, no folder, the file could not be made), another series', or dropped unencoded
    /// because `RecordingEngineOptions::maxWriterBacklog` encoded pictures were already
    /// waiting for the drive.
    int64_t writerDropped = 0;
    /// Pictures that reached no segment file because recording to the drive was paused (free
    /// space below the minimum): kept apart from the drops, as the pause is told as such.
    int64_t pausedFrames = 0;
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

    /// Pictures of the series that reached no segment file: the encoder's and the writer's
    /// drops, which the index lists among its missing frames.
    int64_t lostFrames() const { return encoderDropped + writerDropped; }

    bool operator==(const RecordingStatistics&) const = default;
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
    using RemoveItem = SessionFolders::RemoveItem;

    EncoderFactory makeEncoder;          // default FrameEncoder on FFmpeg
    WriterFactory makeWriter;            // default SegmentWriterOutput
    /// The volume of a folder; nothing when its drive is gone. Default `StorageMonitor::probe`.
    StorageMonitorOptions::Probe volumeProbe;
    /// Free bytes for the segment gate and reclaiming. Default: the free figure of `volumeProbe`.
    FreeSpaceProbe freeSpaceProbe;
    RemoveItem removeItem;               // default std::filesystem::remove_all
    HostClock* clock = nullptr;          // default the system clock (write-rate windows)
    /// Encoded pictures that may wait for the drive before new pictures are dropped unencoded;
    /// 0 for no bound (feeders that run faster than real time in tests).
    int64_t maxWriterBacklog = 120;
};

class RecordingEngine final : public CaptureSink, public FrameSource, private SegmentRotation::Delegate {
public:
    static constexpr const char* writerQueueLabel = "com.torvanel.Ombrel.writer";
    static constexpr const char* fileQueueLabel = "com.torvanel.Ombrel.files";
    static constexpr int64_t defaultFramesPerSegment = 240;
    static constexpr int64_t ringMaxFrames = 4000;

    /// A new engine. A last release made on its writer queue is moved to a thread of its own.
    static std::shared_ptr<RecordingEngine> create(RecordingConfiguration configuration,
                                                   RecordingEngineOptions options = {});
    /// Shuts down (see `shutdown`).
    ~RecordingEngine() override;
    RecordingEngine(const RecordingEngine&) = delete;
    RecordingEngine& operator=(const RecordingEngine&) = delete;

    /// Stops taking work: the encoder's outputs are dropped, later calls do nothing (a
    /// `whenWriterIdle` completion still runs). Lets the queued segment, index and file work
    /// finish, then ends every connection. Idempotent; from any thread but the engine's queues
    /// (there it only stops taking work).
    void shutdown();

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

    // Listeners, called on the writer queue outside every lock.
    /// Every new index, published before the call.
    [[nodiscard]] Connection connectIndexChanged(
        std::function<void(const std::shared_ptr<const SegmentIndex>&)> listener);
    /// A segment finalised complete.
    [[nodiscard]] Connection connectSegmentComplete(std::function<void(const RecordingSegment&)> listener);
    /// The first sample of a series told its picture format.
    [[nodiscard]] Connection connectSeriesReady(
        std::function<void(const RecordingSeries&, const VideoFormatDescription&)> listener);

private:
    RecordingEngine(RecordingConfiguration configuration, RecordingEngineOptions options);

    // Writer queue
    void beginSeries(const RecordingSeries& series);
    void handleEncoded(const EncodedSample& sample, int64_t frameIndex);
    void finishSeries(std::shared_ptr<FrameEncoder> encoder, const Uuid& seriesID);
    void upsert(const RecordingSegment& segment);
    void setIndex(SegmentIndex index);
    /// Writes the current index on the file queue, behind the file work queued before it.
    void persistIndex();
    /// Writes the current index before returning (a new segment is listed before its pictures).
    void persistIndexNow();
    /// Writes `index` unless a later one of the same folder is already written: the writer queue
    /// writes some at once while older ones may still wait on the file queue.
    void writeIndexInOrder(const SegmentIndex& index, const std::filesystem::path& directory, uint64_t generation);
    void expire(int64_t liveFrame);
    void setReclaiming(bool value);
    /// Sets the storage-halted flag, logging when it changes.
    void setStorageHalted(bool halted, const std::function<std::string()>& haltText);

    // SegmentRotation::Delegate (writer queue)
    std::optional<SegmentRotation::Opened> openSegment(int64_t firstFrame) override;
    void segmentChanged(const RecordingSegment& segment) override;
    void pictureWritten(int64_t bytes) override;
    void pictureRefused() override;
    void closeSegment(std::unique_ptr<SegmentOutput> writer, RecordingSegment segment) override;

    /// Queues `work` on the writer queue unless shut down.
    bool post(std::function<void()> work);

    RecordingEngineOptions options_;
    HostClock& clock_;
    std::atomic<bool> shutDown_{false};

    mutable std::mutex sharedLock_;
    RecordingConfiguration configuration_;
    std::shared_ptr<FrameEncoder> encoder_;
    /// To every encoder of this engine, the ended series' ones too: their late samples still
    /// reach the writer queue, tagged with their series.
    std::vector<Connection> encoderConnections_;
    std::optional<std::filesystem::path> sessionDirectory_;
    /// The series that chose `sessionDirectory_` (also when making it failed).
    std::optional<Uuid> sessionDirectorySeries_;

    // Writer-queue state
    std::optional<RecordingSeries> series_;
    std::atomic<int64_t> framesPerSegmentShared_{defaultFramesPerSegment};
    SegmentRotation rotation_{*this};
    VideoFormatDescription videoFormatDescription_;
    std::unordered_set<Uuid> protectedSegments_;
    std::optional<int64_t> readerFloor_;
    std::unordered_set<std::string> protectedSessions_;
    std::unordered_set<std::string> showSessions_;
    std::optional<std::string> seriesFailure_;

    /// A file that cannot be made is tried again with every picture: its log line is written
    /// once a minute.
    LogThrottle logThrottle_;

    RecentSampleRing ring_;
    RecentAudioRing audioRing_;

    // Replaced whole by `setIndex` (and at a new series); readers load it without copying.
    Snapshot<SegmentIndex> index_;

    std::atomic<uint64_t> indexGeneration_{0};
    std::mutex indexWriteLock_;
    std::map<std::filesystem::path, uint64_t> indexWritten_;  // by folder, under indexWriteLock_

    mutable std::mutex statsLock_;
    RecordingStatistics stats_;
    // Kept by the feeding thread; reset (under `statsLock_`) when a series starts.
    std::atomic<int64_t> receivedFrames_{0};
    std::atomic<int64_t> unencodedFrames_{0};
    std::atomic<int64_t> backlogDropped_{0};
    /// Encoded pictures on their way to the writer queue.
    std::atomic<int64_t> writerBacklog_{0};
    int64_t finishedEncoderDropped_ = 0;  // under statsLock_
    int64_t rateWindowStart_ = 0;
    int64_t rateWindowBytes_ = 0;

    Signal<const std::shared_ptr<const SegmentIndex>&> indexChanged_;
    Signal<const RecordingSegment&> segmentComplete_;
    Signal<const RecordingSeries&, const VideoFormatDescription&> seriesReady_;

    // Last, so that they are stopped before the state their work touches goes away.
    SerialQueue fileQueue_;
    SerialQueue writerQueue_;
};

}  // namespace velmorant
