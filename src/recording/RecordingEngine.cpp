/*
 * Turns one captured input into numbered segment files, an in-memory ring of recent samples and an
 * index of what exists. Pictures go from the feeding thread into the encoder, whose samples hop to
 * the writer queue; there the rotation places them in segments and calls back here to open, count
 * and close. The published index is never edited in place: each change copies it, alters the copy
 * and publishes that. Slow disk work moves on to the file queue. Encoder, configuration and
 * session folder are guarded by sharedLock_, counters by statsLock_; where both are held,
 * statsLock_ is taken first.
 */
#include "recording/RecordingEngine.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include <fmt/format.h>

#include "base/EngineOwnership.h"
#include "capture/TimeFormatter.h"
#include "diagnostics/AppLog.h"
#include "recording/ErrorText.h"
#include "recording/RetentionPolicy.h"

namespace velmorant {

namespace fs = std::filesystem;

namespace {

AppLog& appLog() { return AppLog::shared(); }

// NaN counts as different even from NaN, so differs(NaN, NaN) is true while differs(30, 30) is
// false. A NaN buffer length therefore makes update() run the expiry again rather than skip it.
bool differs(double a, double b) { return std::isnan(a) || std::isnan(b) || a != b; }

// A failed write ends here as a warning, so the exception does not leave the queue work that asked
// for it. Recording goes on, and the next index write carries the whole list again.
void writeIndex(const SegmentIndex& index, const fs::path& directory) {
    try {
        index.write(directory);
    } catch (const std::exception& error) {
        std::string text = errorText(error);
        appLog().warning(LogCategory::storage, [&] { return "Index write failed: " + text; });
    }
}

}  // namespace

std::shared_ptr<RecordingEngine> RecordingEngine::create(RecordingConfiguration configuration,
                                                         RecordingEngineOptions options) {
    // The constructor is private, which rules out std::make_shared. shareEngine gets the engine's
    // own writer queue along with the raw pointer, because the last release may happen on that
    // queue.
    auto* engine = new RecordingEngine(std::move(configuration), std::move(options));
    return shareEngine(engine, engine->writerQueue_);
}

// Members initialise in the order the class declares them: clock_ reads options_, and
// rateWindowStart_ reads clock_, so those declarations must keep their order. The sound ring is
// sized for two segments plus 4, so segments of 4 seconds give 12.
RecordingEngine::RecordingEngine(RecordingConfiguration configuration, RecordingEngineOptions options)
    : options_(std::move(options)),
      clock_(options_.clock ? *options_.clock : HostClock::system()),
      configuration_(configuration),
      ring_(configuration.ramRingBudgetBytes, ringMaxFrames),
      audioRing_(2 * configuration.segmentSeconds + 4),
      rateWindowStart_(clock_.now()),
      fileQueue_(fileQueueLabel, SerialQueue::Priority::utility),
      writerQueue_(writerQueueLabel, SerialQueue::Priority::userInitiated) {
    if (!options_.makeEncoder)
        options_.makeEncoder = [](const CaptureFormat& format, RecordingCodec codec) {
            return std::make_unique<FrameEncoder>(format, codec);
        };
    if (!options_.makeWriter)
        options_.makeWriter = [](const fs::path& url, FrameRate rate, VideoFormatDescription video,
                                 std::optional<AudioFormat> audio) -> std::unique_ptr<SegmentOutput> {
            return std::make_unique<SegmentWriterOutput>(url, rate, std::move(video), std::move(audio));
        };
    if (!options_.volumeProbe)
        options_.volumeProbe = [](const fs::path& url) { return StorageMonitor::probe(url); };
    // The default copies volumeProbe into its closure, so it must come after volumeProbe has been
    // filled in; earlier it would capture an empty function and throw when called. A replaced
    // volumeProbe thus also feeds the free-space figure.
    if (!options_.freeSpaceProbe)
        options_.freeSpaceProbe = [probe = options_.volumeProbe](const fs::path& url) -> std::optional<int64_t> {
            if (auto volume = probe(url)) return volume->free;
            return std::nullopt;
        };
    if (!options_.removeItem) options_.removeItem = [](const fs::path& path) { fs::remove_all(path); };
}

RecordingEngine::~RecordingEngine() { shutdown(); }

void RecordingEngine::shutdown() {
    // Set first, so that post() and the feeding calls turn new work away while the rest is taken
    // down.
    shutDown_ = true;
    std::shared_ptr<FrameEncoder> encoder;
    std::vector<Connection> connections;
    {
        // The connections are moved out under the lock but ended after it is released. Ending one
        // waits for a running listener, which may want statsLock_, while statistics() holds
        // statsLock_ and waits for sharedLock_; waiting with sharedLock_ held could deadlock the
        // three.
        std::lock_guard g(sharedLock_);
        encoder = std::move(encoder_);
        encoder_.reset();
        connections = std::move(encoderConnections_);
        encoderConnections_.clear();
    }
    // No sample is posted once these are gone (a running call is waited for).
    connections.clear();
    encoder.reset();
    // Draining the queue this thread is running on would wait for itself. Returning here leaves
    // the queued work and the listeners' connections in place.
    if (writerQueue_.isCurrent() || fileQueue_.isCurrent()) return;
    // Writer work posts file work (index writes, deletions), which may post writer work back.
    writerQueue_.drain();
    fileQueue_.drain();
    // The second pass catches work sent back by the file queue. A whenWriterIdle completion, for
    // instance, goes writer, file, writer, and needs all three drains to have run.
    writerQueue_.drain();
    indexChanged_.disconnectAll();
    segmentComplete_.disconnectAll();
    seriesReady_.disconnectAll();
}

// Work is dropped, not kept, once shutdown has begun, and false tells the caller so. Closures
// capture a bare `this`, which holds because shutdown() drains the queue before the engine's
// members go away.
bool RecordingEngine::post(std::function<void()> work) {
    if (shutDown_) return false;
    writerQueue_.async(std::move(work));
    return true;
}

Connection RecordingEngine::connectIndexChanged(
    std::function<void(const std::shared_ptr<const SegmentIndex>&)> listener) {
    return indexChanged_.connect(std::move(listener));
}

Connection RecordingEngine::connectSegmentComplete(std::function<void(const RecordingSegment&)> listener) {
    return segmentComplete_.connect(std::move(listener));
}

Connection RecordingEngine::connectSeriesReady(
    std::function<void(const RecordingSeries&, const VideoFormatDescription&)> listener) {
    return seriesReady_.connect(std::move(listener));
}

// MARK: - Capture sink

void RecordingEngine::didStart(CaptureSession&, const RecordingSeries& series, const std::shared_ptr<FrameTimeline>&) {
    startSeries(series);
}
void RecordingEngine::didReceiveFrame(CaptureSession&, const TimedFrame& frame) { receiveFrame(frame); }
void RecordingEngine::didReceiveAudio(CaptureSession&, const TimedAudioPacket& packet) { receiveAudio(packet); }
void RecordingEngine::didEnd(CaptureSession&, const Uuid& seriesID) { endSeries(seriesID); }

// Runs on the feeding thread up to the final post. An encoder that cannot be made does not stop
// the series: sound is still taken, pictures are counted as unencoded, and the failure text
// travels to beginSeries to appear in the statistics.
void RecordingEngine::startSeries(const RecordingSeries& series) {
    if (shutDown_) return;
    std::shared_ptr<FrameEncoder> encoder;
    std::optional<std::string> failure;
    try {
        encoder = std::shared_ptr<FrameEncoder>(options_.makeEncoder(series.format, series.codec));
    } catch (const std::exception& error) {
        std::string text = errorText(error);
        appLog().error(LogCategory::recording, [&] { return "Encoder unavailable: " + text; });
        failure = "The recording encoder could not start: " + text;
    }
    std::vector<Connection> connections;
    if (encoder) {
        // Until shutdown ends these connections, the engine outlives every call of theirs.
        const Uuid seriesID = series.id;
        connections.push_back(encoder->connectEncodedSample([this, seriesID](const EncodedSample& sample,
                                                                             int64_t frameIndex) {
            // Raised before the sample is queued and lowered as its work starts, so the figure is
            // the number of samples still waiting. receiveFrame compares it with maxWriterBacklog.
            writerBacklog_.fetch_add(1, std::memory_order_relaxed);
            writerQueue_.async([this, seriesID, sample, frameIndex] {
                writerBacklog_.fetch_sub(1, std::memory_order_relaxed);
                // The sample carries the id of the series its encoder was made for. One that
                // arrives after the next series has begun would otherwise land in the wrong
                // segment and ring; it is counted as a writer drop instead.
                if (series_ && series_->id == seriesID) {
                    handleEncoded(sample, frameIndex);
                } else {
                    std::lock_guard g(statsLock_);
                    ++stats_.writerDropped;
                }
            });
        }));
        connections.push_back(encoder->connectRestart([this](int64_t lost, int32_t) {
            std::lock_guard g(statsLock_);
            ++stats_.encoderRestarts;
            stats_.encoderLostFrames += lost;
        }));
        connections.push_back(encoder->connectFailure([this](const std::string& message) {
            std::lock_guard g(statsLock_);
            stats_.failure = message;
        }));
    }
    {
        std::lock_guard g(sharedLock_);
        encoder_ = encoder;
        // Connections of encoders that are gone have ended on their own.
        std::erase_if(encoderConnections_, [](const Connection& c) { return !c.connected(); });
        for (auto& c : connections) encoderConnections_.push_back(std::move(c));
    }
    // Sound is pushed on this thread, so the previous series' sound is cleared here too: on the
    // writer queue it would also wipe the first packets of the new series. The same holds for
    // the count of pictures received, which this thread keeps.
    audioRing_.removeAll();
    {
        // The counters are atomic so receiveFrame can raise them without a lock. The reset still
        // takes statsLock_, which statistics() holds throughout, so a reader does not see some
        // counters cleared and others not.
        std::lock_guard g(statsLock_);
        receivedFrames_ = 0;
        unencodedFrames_ = 0;
        backlogDropped_ = 0;
        finishedEncoderDropped_ = 0;
    }
    // Queued before this call returns, hence ahead of the samples of pictures fed afterwards on
    // this thread. seriesFailure_ is set first because beginSeries copies it into the fresh
    // statistics.
    post([this, series, failure] {
        seriesFailure_ = failure;
        beginSeries(series);
    });
}

// Each picture raises receivedFrames_ and then takes one of three ways: no encoder, backlog full,
// or encode. The encoder pointer is copied under the lock and used outside it, which keeps the
// encoder alive during encode() even if the series ends meanwhile.
void RecordingEngine::receiveFrame(const TimedFrame& frame) {
    if (shutDown_) return;
    std::shared_ptr<FrameEncoder> encoder;
    {
        std::lock_guard g(sharedLock_);
        encoder = encoder_;
    }
    // The series' first picture: should it be lost on the way, the first segment lists it.
    if (receivedFrames_.fetch_add(1, std::memory_order_relaxed) == 0)
        post([this, f = frame.frameIndex] { rotation_.beginAt(f); });
    if (!encoder) {
        unencodedFrames_.fetch_add(1, std::memory_order_relaxed);  // no encoder: dropped here
    } else if (options_.maxWriterBacklog > 0 &&
               writerBacklog_.load(std::memory_order_relaxed) >= options_.maxWriterBacklog) {
        // The drive is not keeping up: the whole picture is dropped before it costs an encode,
        // and counted as the writer's.
        backlogDropped_.fetch_add(1, std::memory_order_relaxed);
    } else {
        encoder->encode(frame);
    }
}

void RecordingEngine::receiveAudio(const TimedAudioPacket& packet) {
    if (shutDown_) return;
    // The ring is filled at once on this thread, so readers find recent sound even while the
    // writer queue is behind; the copy for the segment files waits its turn there.
    audioRing_.push(packet);
    post([this, packet] { rotation_.appendAudio(packet); });
}

void RecordingEngine::endSeries(const Uuid& seriesID) {
    std::shared_ptr<FrameEncoder> encoder = this->encoder();
    // Pending pictures come out now, so their samples are queued ahead of the series end. This
    // thread fed the encoder, so its counts are final once the flush returns.
    if (encoder) encoder->flush();
    {
        // The encoder's drops outlive it: they move into the statistics in the same step that
        // takes the encoder away, so no reader sees them twice or not at all.
        std::lock_guard s(statsLock_);
        if (encoder) finishedEncoderDropped_ += encoder->droppedCount() + encoder->failedCount();
        // Second lock inside the first, in the same order as statistics(). Taking them the other
        // way round anywhere would risk a deadlock.
        std::lock_guard g(sharedLock_);
        // Cleared only if it is still the encoder taken above, so one installed in the meantime is
        // left alone.
        if (encoder_ == encoder) encoder_.reset();
    }
    // The closure keeps the encoder alive until finishSeries has run behind the samples queued by
    // the flush, and it moves the cost of finish() off the feeding thread.
    post([this, encoder, seriesID] { finishSeries(encoder, seriesID); });
}

void RecordingEngine::finishSeries(std::shared_ptr<FrameEncoder> encoder, const Uuid& seriesID) {
    if (encoder) encoder->finish();
    // The rotation closes before the index is queued for writing, so the stored list includes what
    // closing changed. isRecording turns false only after both; until then update() still expires
    // footage.
    rotation_.closeAll();
    persistIndex();
    {
        std::lock_guard g(statsLock_);
        stats_.isRecording = false;
    }
    appLog().notice(LogCategory::recording,
                    [&] { return "Recording stopped for series " + seriesID.toString().substr(0, 8); });
}

// MARK: - Series start

void RecordingEngine::beginSeries(const RecordingSeries& series) {
    series_ = series;
    const RecordingConfiguration configuration = this->configuration();
    // The segment length is fixed here for the whole series. update() does not touch it, so a
    // changed segmentSeconds takes effect in the rotation at the next series start.
    rotation_.setFramesPerSegment(series.format.frameRate.frames(configuration.segmentSeconds));
    // rotation_ belongs to the writer queue; this atomic copy is what framesPerSegment() reads
    // from other threads.
    framesPerSegmentShared_.store(rotation_.framesPerSegment());

    fs::path folder;
    if (configuration.fixedSessionDirectory) {
        folder = *configuration.fixedSessionDirectory;
    } else {
        folder = SessionFolders::sessionFolder(configuration.rootURL, series.startDate);
        // Remembered in standardised form, the same form protectSession uses, so that both sets
        // can be merged and compared by the purge. A fixed session folder is not remembered, as no
        // purge runs for it.
        showSessions_.insert(SessionFolders::standardizedPath(folder));
    }

    try {
        SessionFolders::make(folder, series, [&](const fs::path& path) { return bool(options_.volumeProbe(path)); });
        // Taken after the folder has been made, so other threads asking for the configuration or
        // encoder do not wait for the drive. Folder and series id change together, and
        // sessionDirectory(id) relies on that pairing.
        std::lock_guard g(sharedLock_);
        sessionDirectory_ = folder;
        sessionDirectorySeries_ = series.id;
    } catch (const std::exception& error) {
        std::string text = errorText(error);
        appLog().error(LogCategory::storage,
                       [&] { return "Cannot create session folder " + folder.string() + ": " + text; });
        {
            // The id is stored although there is no folder, which replaces the previous series' id
            // and path. From here handleEncoded keeps pictures in the RAM ring only and
            // openSegment refuses.
            std::lock_guard g(sharedLock_);
            sessionDirectory_.reset();
            sessionDirectorySeries_ = series.id;
        }
        // The first cause wins: an encoder that could not start is reported in preference to the
        // folder.
        if (!seriesFailure_) seriesFailure_ = "The recording folder could not be made on the recording drive: " + text;
    }

    if (!configuration.fixedSessionDirectory) {
        std::unordered_set<std::string> keep = showSessions_;
        keep.insert(protectedSessions_.begin(), protectedSessions_.end());
        // The set of folders to keep is copied into the closure because showSessions_ and
        // protectedSessions_ belong to the writer queue and may change before the file queue gets
        // here.
        fileQueue_.async([this, root = configuration.rootURL, keep = std::move(keep)] {
            SessionFolders::purge(root, keep, SessionFolders::keepingAtSeriesStart, options_.removeItem);
        });
    }

    // Published directly, not through setIndex, so listeners are not told of the empty index;
    // their first call comes with the first segment. The segment count returns to 0 with the
    // statistics below.
    index_.publish(std::make_shared<const SegmentIndex>(series));
    {
        std::lock_guard g(statsLock_);
        stats_ = RecordingStatistics{};
        stats_.failure = seriesFailure_;
        stats_.isRecording = true;
    }
    ring_.removeAll();
    // Clearing the description makes handleEncoded adopt the new series' own one and announce the
    // series again.
    videoFormatDescription_.reset();

    const auto directory = sessionDirectory();
    appLog().notice(LogCategory::recording, [&] {
        return fmt::format("Recording to {} — {} frames/segment", directory ? directory->string() : "(no folder)",
                           rotation_.framesPerSegment());
    });
}

// MARK: - Encoded path

void RecordingEngine::handleEncoded(const EncodedSample& sample, int64_t f) {
    // Stored before any check on folder or drive, so replay from memory keeps working when nothing
    // can be written.
    ring_.push(sample, f);
    {
        std::lock_guard g(statsLock_);
        ++stats_.encodedFrames;
    }
    // Only the first sample with a description passes, so seriesReady_ fires at most once per
    // series. The description is stored before the append below because openSegment refuses
    // without it.
    if (!videoFormatDescription_ && sample.description && series_) {
        videoFormatDescription_ = sample.description;
        seriesReady_.emit(*series_, videoFormatDescription_);
    }
    if (!sessionDirectory()) {
        std::lock_guard g(statsLock_);
        ++stats_.writerDropped;  // no folder to write into: the picture is in the RAM ring only
        return;
    }
    rotation_.append(sample, f);
}

// The rate is averaged over windows of at least one second, closed by the picture that passes the
// mark: 30,000,000 bytes in 1.5 s give 20,000,000 per second. When no pictures are written, the
// last rate stays as it was.
void RecordingEngine::pictureWritten(int64_t size) {
    std::lock_guard g(statsLock_);
    ++stats_.writtenFrames;
    stats_.bytesWritten += size;
    rateWindowBytes_ += size;
    const int64_t now = clock_.now();
    const double elapsed = HostTime::toSeconds(now - rateWindowStart_);
    if (elapsed >= 1.0) {
        stats_.writeBytesPerSecond = double(rateWindowBytes_) / elapsed;
        rateWindowBytes_ = 0;
        rateWindowStart_ = now;
    }
}

// The flag reflects the latest free-space check in openSegment, so a refusal for any other reason,
// such as a file that could not be made, counts as a drop.
void RecordingEngine::pictureRefused() {
    std::lock_guard g(statsLock_);
    // While the drive is too full for new segments the recording is paused, not dropping.
    if (stats_.storageHalted)
        ++stats_.pausedFrames;
    else
        ++stats_.writerDropped;
}

void RecordingEngine::segmentChanged(const RecordingSegment& segment) { upsert(segment); }

// MARK: - Segments

void RecordingEngine::setStorageHalted(bool halted, const std::function<std::string()>& haltText) {
    bool was;
    {
        std::lock_guard g(statsLock_);
        // The old value is read and replaced in one locked step so that only a change is logged,
        // and the logging happens outside the lock. An empty haltText is allowed when clearing, as
        // it is used only on the change to halted.
        was = stats_.storageHalted;
        stats_.storageHalted = halted;
    }
    if (halted && !was) appLog().error(LogCategory::storage, haltText);
    if (!halted && was) appLog().notice(LogCategory::storage, [] { return "Free space recovered; recording resumes"; });
}

// Returns nothing when no segment can start; no index entry is made then, so the next attempt uses
// the same segment number. The order matters: the space check comes before any file is made, and
// the entry is listed only once the writer has started.
std::optional<SegmentRotation::Opened> RecordingEngine::openSegment(int64_t firstFrame) {
    const auto directory = sessionDirectory();
    if (!series_ || !directory || !videoFormatDescription_) return std::nullopt;
    const RecordingConfiguration configuration = this->configuration();

    // An unknown figure passes the gate; only a known one below the minimum halts. With a minimum
    // of 1000 bytes, 999 halts and 1000 does not.
    if (auto free = options_.freeSpaceProbe(*directory); free && *free < configuration.minimumFreeBytes) {
        setStorageHalted(true, [&] {
            return "Free space " + TimeFormatter::bytes(*free) + " is below the minimum; not starting new segments";
        });
        return std::nullopt;
    }
    setStorageHalted(false, {});

    const auto current = index_.load();
    const int64_t n = current ? current->nextIndex() : SegmentIndex(*series_).nextIndex();
    // The number is padded to six digits, so index 7 becomes segment_000007.mov and names sort in
    // recording order.
    const fs::path url = *directory / fmt::format("segment_{:06d}.mov", n);
    const FrameRate rate = series_->format.frameRate;
    std::unique_ptr<SegmentOutput> writer;
    try {
        writer = options_.makeWriter(url, rate, videoFormatDescription_, series_->audio);
    } catch (const std::exception& error) {
        std::string text = errorText(error);
        logThrottle_.log(LogLevel::error, LogCategory::recording, fmt::format("Cannot create segment {}: {}", n, text));
        std::lock_guard g(statsLock_);
        stats_.failure = "A recording file could not be made on the recording drive: " + text;
        return std::nullopt;
    }
    if (!writer->start(firstFrame)) {
        std::lock_guard g(statsLock_);
        stats_.failure = "A recording file could not start on the recording drive.";
        return std::nullopt;
    }

    RecordingSegment segment;
    segment.id = Uuid::random();
    segment.seriesID = series_->id;
    segment.index = n;
    segment.url = url;
    segment.format = series_->format;
    segment.audio = series_->audio;
    segment.firstFrame = firstFrame;
    // One before the first frame means empty: a segment starting at 240 has 239 here until a
    // picture is noted. closeSegment uses the same comparison to spot a file without pictures.
    segment.lastFrame = firstFrame - 1;
    segment.startDate = series_->date(firstFrame);
    segment.byteSize = 0;
    segment.state = RecordingSegment::State::writing;

    SegmentIndex index = current ? *current : SegmentIndex(*series_);
    index.upsert(segment);
    setIndex(std::move(index));
    // On the drive too, listed as writing, before the first picture is written: a crash before
    // this segment finalises then leaves an index that reopening repairs from the file. Queued
    // behind a slow purge or a loaded drive, the listing could come after a crash, and footage
    // already written to the new file could not be located.
    persistIndexNow();

    // A segment that opened makes an earlier file error out of date. Without an encoder the
    // message stays, since it may be the one saying that the encoder could not start.
    if (encoder()) {
        std::lock_guard g(statsLock_);
        stats_.failure.reset();
    }
    return SegmentRotation::Opened{std::move(writer), std::move(segment)};
}

// Takes ownership of the writer and settles the segment's final state. The order is: note the last
// frame, finish the file, list the result, expire, then store the index.
void RecordingEngine::closeSegment(std::unique_ptr<SegmentOutput> writer, RecordingSegment segment) {
    if (auto last = writer->lastFrame()) segment.noteWritten(*last);
    if (writer->droppedVideo() > 0 || writer->droppedAudio() > 0)
        appLog().warning(LogCategory::recording, [&] {
            return fmt::format("Segment {}: writer dropped {} video / {} audio samples", segment.index,
                               writer->droppedVideo(), writer->droppedAudio());
        });
    const SegmentWriter::FinishResult result = writer->finish();
    if (auto* error = std::get_if<OperatorError>(&result)) {
        // Only what reads back is listed; a failed file keeps its complete fragments.
        SegmentRotation::markFailed(segment, *writer);
        upsert(segment);
        appLog().error(LogCategory::recording, [&] {
            return fmt::format("Segment {} failed to finalize: {}", segment.index, error->message());
        });
    } else {
        const int64_t bytes = std::get<int64_t>(result);
        segment.byteSize = bytes;
        // A file can finish without error and still hold no picture, for example first frame 240
        // and last frame 239; it is listed as failed and not announced to segmentComplete_
        // listeners.
        segment.state = segment.lastFrame < segment.firstFrame ? RecordingSegment::State::failed
                                                               : RecordingSegment::State::complete;
        upsert(segment);
        if (segment.state == RecordingSegment::State::complete) segmentComplete_.emit(segment);
        appLog().info(LogCategory::recording, [&] {
            return fmt::format("Segment {} complete: frames {}–{}, {}", segment.index, segment.firstFrame,
                               segment.lastFrame, TimeFormatter::bytes(bytes));
        });
    }
    // The recording has just grown, so the oldest footage may now be due. Expiring before
    // persistIndex lets a single index write cover both the finished segment and the removals.
    if (auto current = index_.load(); current && current->newestFrame()) expire(*current->newestFrame());
    persistIndex();
}

// Works on a copy because readers may hold the published index on other threads. Before the first
// series there is no index, and the call does nothing.
void RecordingEngine::upsert(const RecordingSegment& segment) {
    auto current = index_.load();
    if (!current) return;
    SegmentIndex copy = *current;
    copy.upsert(segment);
    setIndex(std::move(copy));
}

void RecordingEngine::setIndex(SegmentIndex index) {
    // Counted before the index is moved from. Publishing comes before the signal, so a listener
    // calling index() finds at least this version, and statsLock_ is released by then, so it may
    // also call statistics().
    const int64_t count = int64_t(index.segments.size());
    auto published = std::make_shared<const SegmentIndex>(std::move(index));
    index_.publish(published);
    {
        std::lock_guard g(statsLock_);
        stats_.segmentCount = count;
    }
    indexChanged_.emit(published);
}

void RecordingEngine::persistIndex() {
    auto current = index_.load();
    auto directory = sessionDirectory();
    if (!current || !directory) return;
    // The snapshot and its generation are fixed now, not when the file queue gets to it; later
    // changes travel with their own, higher generation.
    fileQueue_.async([this, current = std::move(current), directory = *directory, generation = ++indexGeneration_] {
        writeIndexInOrder(*current, directory, generation);
    });
}

void RecordingEngine::persistIndexNow() {
    auto current = index_.load();
    auto directory = sessionDirectory();
    if (!current || !directory) return;
    // The higher generation also retires older writes for this folder still waiting on the file
    // queue: they are skipped when their turn comes.
    writeIndexInOrder(*current, *directory, ++indexGeneration_);
}

void RecordingEngine::writeIndexInOrder(const SegmentIndex& index, const fs::path& directory, uint64_t generation) {
    // Also keeps two writes of one folder from sharing its temporary file.
    std::lock_guard g(indexWriteLock_);
    // Kept per folder, so a new session's writes do not suppress the last ones of the session
    // before. An unseen folder starts at 0 and generations at 1, so its first write passes. If 6
    // was written directly, a waiting 5 is then skipped and cannot put an older list back.
    uint64_t& written = indexWritten_[directory];
    if (generation < written) return;
    written = generation;
    writeIndex(index, directory);
}

// RetentionPolicy decides what goes; this gathers its inputs and carries out the answer. Free
// space is probed only when everything is kept, and segments in protectedSegments_ and the reader
// floor are handed in with the index.
void RecordingEngine::expire(int64_t liveFrame) {
    auto current = index_.load();
    if (!current) return;
    const RecordingConfiguration configuration = this->configuration();
    RetentionPolicy::Inputs inputs;
    inputs.liveFrame = liveFrame;
    inputs.framesPerSegment = rotation_.framesPerSegment();
    inputs.readerFloor = readerFloor_;
    if (configuration.keepsEverything)
        if (const auto directory = sessionDirectory()) inputs.freeBytes = options_.freeSpaceProbe(*directory);
    auto decision = RetentionPolicy::decide(*current, configuration, inputs, protectedSegments_);
    // An absent value means the decision says nothing about reclaiming, and the flag stays as it
    // is. An absent `remaining` means there is nothing to remove.
    if (decision.reclaiming) setReclaiming(*decision.reclaiming);
    if (!decision.remaining) return;
    auto removed = std::move(decision.removals);
    if (configuration.keepsEverything)
        appLog().warning(LogCategory::storage, [&] {
            return fmt::format("Drive low: deleted the oldest {} segment(s) to keep recording", removed.size());
        });
    // The shortened index is published before the files are deleted, so readers that load it from
    // now on are not pointed at files about to disappear.
    setIndex(std::move(*decision.remaining));
    fileQueue_.async([removed = std::move(removed), cutoff = decision.cutoff] {
        for (auto& segment : removed) {
            std::error_code ec;
            // The error_code form does not throw, so one file that cannot be deleted is logged and
            // the rest are still tried. A file that is already gone is not an error.
            fs::remove(segment.url, ec);
            if (ec)
                appLog().warning(LogCategory::storage, [&] {
                    return fmt::format("Could not delete expired segment {}: {}", segment.index, ec.message());
                });
        }
        appLog().debug(LogCategory::storage,
                       [&] { return fmt::format("Expired {} segment(s) below frame {}", removed.size(), cutoff); });
    });
}

void RecordingEngine::setReclaiming(bool value) {
    bool was;
    {
        std::lock_guard g(statsLock_);
        was = stats_.reclaimingSpace;
        stats_.reclaimingSpace = value;
    }
    if (was == value) return;
    if (value) appLog().notice(LogCategory::storage, [] { return "Drive low: reclaiming the oldest footage"; });
    else appLog().notice(LogCategory::storage, [] { return "Drive has room again"; });
}

// MARK: - Control

void RecordingEngine::update(RecordingConfiguration configuration) {
    post([this, configuration = std::move(configuration)] {
        RecordingConfiguration old;
        {
            std::lock_guard g(sharedLock_);
            old = configuration_;
            configuration_ = configuration;
        }
        // Applied even when nothing is being recorded, unlike the expiry below.
        ring_.setMaxBytes(configuration.ramRingBudgetBytes);
        bool recording;
        {
            std::lock_guard g(statsLock_);
            recording = stats_.isRecording;
        }
        if (!recording) return;
        // Only these two settings call for an expiry at once. Others, such as the minimum free
        // space, are read afresh when the next segment opens or closes.
        if (!differs(old.bufferSeconds, configuration.bufferSeconds) &&
            old.keepsEverything == configuration.keepsEverything)
            return;
        if (auto current = index_.load(); current && current->newestFrame()) expire(*current->newestFrame());
    });
}

// Only stores the floor, which the next expire() passes on; an empty value removes it.
void RecordingEngine::setReaderFloor(std::optional<int64_t> frame) {
    post([this, frame] { readerFloor_ = frame; });
}

void RecordingEngine::beginShow() {
    // Deletes nothing itself. The next purge, queued by beginSeries, will ask to keep just that
    // series' folder and the protected ones.
    post([this] { showSessions_.clear(); });
}

void RecordingEngine::whenWriterIdle(std::function<void()> completion) {
    // Finalisations run on the writer queue and leave their index writes, deletions and purges
    // on the file queue: once that has caught up, every one begun so far is on the drive.
    if (shutDown_) {
        writerQueue_.async(std::move(completion));  // nothing is left to wait for
        return;
    }
    // Queued directly rather than through post(), which would drop the completion if shutdown
    // began in between. Each hop moves the function on to the next queue, which is why the
    // closures are mutable.
    writerQueue_.async([this, completion = std::move(completion)]() mutable {
        fileQueue_.async([this, completion = std::move(completion)]() mutable {
            writerQueue_.async(std::move(completion));
        });
    });
}

void RecordingEngine::protectSession(const fs::path& folder) {
    // Protection is a set, not a count: after two protectSession calls for one folder, a single
    // releaseSession ends it.
    post([this, path = SessionFolders::standardizedPath(folder)] { protectedSessions_.insert(path); });
}

void RecordingEngine::releaseSession(const fs::path& folder) {
    post([this, path = SessionFolders::standardizedPath(folder)] { protectedSessions_.erase(path); });
}

// MARK: - Reads

RecordingStatistics RecordingEngine::statistics() const {
    // Held to the end, so the hand-over of drop counts in endSeries is seen either wholly before
    // or wholly after.
    std::lock_guard s(statsLock_);
    RecordingStatistics copy = stats_;
    auto totals = ring_.totals();
    copy.ringBytes = totals.bytes;
    copy.ringFrames = totals.frames;
    copy.receivedFrames = receivedFrames_.load(std::memory_order_relaxed);
    // Adds the drops made on the feeding thread to those counted on the writer queue: 3 in stats_
    // and 5 from the backlog are reported as 8.
    copy.writerDropped += backlogDropped_.load(std::memory_order_relaxed);
    // Pictures that met no encoder, those of encoders already finished, and the live encoder's.
    copy.encoderDropped = unencodedFrames_.load(std::memory_order_relaxed) + finishedEncoderDropped_;
    copy.encodeQueueDepth = 0;
    if (auto encoder = this->encoder()) {
        copy.encodeQueueDepth = encoder->queueDepth();
        copy.encoderDropped += encoder->droppedCount() + encoder->failedCount();
    }
    return copy;
}

RecordingConfiguration RecordingEngine::configuration() const {
    std::lock_guard g(sharedLock_);
    return configuration_;
}

std::optional<fs::path> RecordingEngine::sessionDirectory(const Uuid& seriesID) const {
    std::lock_guard g(sharedLock_);
    // Also true while no series has begun, since an empty optional differs from any id.
    if (sessionDirectorySeries_ != seriesID) return std::nullopt;
    return sessionDirectory_;
}

std::optional<fs::path> RecordingEngine::sessionDirectory() const {
    std::lock_guard g(sharedLock_);
    return sessionDirectory_;
}

std::shared_ptr<FrameEncoder> RecordingEngine::encoder() const {
    std::lock_guard g(sharedLock_);
    return encoder_;
}

// Hands out a shared snapshot that later changes leave untouched; it can be null before the first
// series.
std::shared_ptr<const SegmentIndex> RecordingEngine::index() const { return index_.load(); }

std::optional<FrameRange> RecordingEngine::ringRange() const { return ring_.range(); }

std::optional<EncodedSample> RecordingEngine::ringSample(int64_t frame) const { return ring_.sample(frame); }

std::vector<TimedAudioPacket> RecordingEngine::audioPackets(const MediaTime& from, const MediaTime& to) const {
    return audioRing_.packets(from, to);
}

// Reads the current configuration, so after update() it can differ from the segment length the
// running series was started with.
double RecordingEngine::segmentSeconds() const { return configuration().segmentSeconds; }

void RecordingEngine::protect(const std::unordered_set<Uuid>& segments) {
    // Adds to the set without counting, so one unprotect() undoes any number of earlier calls for
    // the same id. An expiry already decided is not called back.
    post([this, segments] { protectedSegments_.insert(segments.begin(), segments.end()); });
}

void RecordingEngine::unprotect(const std::unordered_set<Uuid>& segments) {
    post([this, segments] {
        for (auto& id : segments) protectedSegments_.erase(id);
    });
}

}  // namespace velmorant
