#include "recording/RecordingEngine.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include <fmt/format.h>

#include "base/Json.h"
#include "capture/TimeFormatter.h"
#include "diagnostics/AppLog.h"

namespace velmorant {

namespace fs = std::filesystem;

namespace {

AppLog& appLog() { return AppLog::shared(); }

std::string describe(const std::exception& error) {
    if (auto* op = dynamic_cast<const OperatorError*>(&error)) return op->message();
    if (auto* fsError = dynamic_cast<const fs::filesystem_error*>(&error)) return fsError->code().message();
    return error.what();
}

bool differs(double a, double b) { return std::isnan(a) || std::isnan(b) || a != b; }

/// A segment whose writer failed: it keeps the frames its file reads back and its size on disk.
void markFailed(RecordingSegment& segment, const SegmentOutput& writer) {
    segment.state = RecordingSegment::State::failed;
    segment.lastFrame = writer.lastFrameOnDisk().value_or(segment.firstFrame - 1);
    std::error_code ec;
    auto size = fs::file_size(segment.url, ec);
    segment.byteSize = ec ? 0 : int64_t(size);
}

}  // namespace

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
    if (!options_.freeSpaceProbe)
        options_.freeSpaceProbe = [probe = options_.volumeProbe](const fs::path& url) -> std::optional<int64_t> {
            if (auto volume = probe(url)) return volume->free;
            return std::nullopt;
        };
    if (!options_.removeItem) options_.removeItem = [](const fs::path& path) { fs::remove_all(path); };
}

RecordingEngine::~RecordingEngine() {
    std::shared_ptr<FrameEncoder> encoder;
    {
        std::lock_guard g(sharedLock_);
        encoder = std::move(encoder_);
    }
    encoder.reset();
    // The last owner may let go inside a hop on the writer queue (a sample callback holds the
    // engine while it runs); waiting there for that queue would never end.
    if (writerQueue_.isCurrent() || fileQueue_.isCurrent()) return;
    // Finalisations hop between the two queues; let every hop land while the state is alive.
    writerQueue_.drain();
    finalising_.wait();
    writerQueue_.drain();
    fileQueue_.drain();
    writerQueue_.drain();
}

// MARK: - Capture sink

void RecordingEngine::didStart(CaptureSession&, const RecordingSeries& series, const std::shared_ptr<FrameTimeline>&) {
    startSeries(series);
}
void RecordingEngine::didReceiveFrame(CaptureSession&, const TimedFrame& frame) { receiveFrame(frame); }
void RecordingEngine::didReceiveAudio(CaptureSession&, const TimedAudioPacket& packet) { receiveAudio(packet); }
void RecordingEngine::didEnd(CaptureSession&, const Uuid& seriesID) { endSeries(seriesID); }

void RecordingEngine::startSeries(const RecordingSeries& series) {
    std::shared_ptr<FrameEncoder> encoder;
    std::optional<std::string> failure;
    try {
        encoder = std::shared_ptr<FrameEncoder>(options_.makeEncoder(series.format, series.codec));
    } catch (const std::exception& error) {
        std::string text = describe(error);
        appLog().error(LogCategory::recording, [&] { return "Encoder unavailable: " + text; });
        failure = "The recording encoder could not start: " + text;
    }
    if (encoder) {
        std::weak_ptr<RecordingEngine> weak = weak_from_this();
        const Uuid seriesID = series.id;
        encoder->onEncodedSample = [weak, seriesID](const EncodedSample& sample, int64_t frameIndex) {
            auto engine = weak.lock();
            if (!engine) return;
            engine->writerQueue_.async([weak, seriesID, sample, frameIndex] {
                auto self = weak.lock();
                if (!self) return;
                if (self->series_ && self->series_->id == seriesID) {
                    self->handleEncoded(sample, frameIndex);
                } else {
                    std::lock_guard g(self->statsLock_);
                    ++self->stats_.writerDropped;
                }
            });
        };
        encoder->onRestart = [weak](int64_t lost, int32_t) {
            if (auto engine = weak.lock()) {
                std::lock_guard g(engine->statsLock_);
                ++engine->stats_.encoderRestarts;
                engine->stats_.encoderLostFrames += lost;
            }
        };
        encoder->onFailure = [weak](const std::string& message) {
            if (auto engine = weak.lock()) {
                std::lock_guard g(engine->statsLock_);
                engine->stats_.failure = message;
            }
        };
    }
    {
        std::lock_guard g(sharedLock_);
        encoder_ = encoder;
    }
    // Sound is pushed on this thread, so the previous series' sound is cleared here too: on the
    // writer queue it would also wipe the first packets of the new series.
    audioRing_.removeAll();
    writerQueue_.async([this, series, failure] {
        seriesFailure_ = failure;
        beginSeries(series);
    });
}

void RecordingEngine::receiveFrame(const TimedFrame& frame) {
    std::shared_ptr<FrameEncoder> encoder;
    {
        std::lock_guard g(sharedLock_);
        encoder = encoder_;
    }
    if (encoder) encoder->encode(frame);
}

void RecordingEngine::receiveAudio(const TimedAudioPacket& packet) {
    audioRing_.push(packet);
    writerQueue_.async([this, packet] {
        if (pendingAudio_.size() >= maxPendingAudio)
            pendingAudio_.erase(pendingAudio_.begin(),
                                pendingAudio_.begin() + (pendingAudio_.size() - maxPendingAudio + 1));
        pendingAudio_.push_back(packet);
        drainAudio();
    });
}

void RecordingEngine::endSeries(const Uuid& seriesID) {
    std::shared_ptr<FrameEncoder> encoder;
    {
        std::lock_guard g(sharedLock_);
        encoder = std::move(encoder_);
        encoder_.reset();
    }
    // Pending pictures come out now, so their samples are queued ahead of the series end.
    if (encoder) encoder->flush();
    writerQueue_.async([this, encoder, seriesID] { finishSeries(encoder, seriesID); });
}

void RecordingEngine::finishSeries(std::shared_ptr<FrameEncoder> encoder, const Uuid& seriesID) {
    if (encoder) encoder->finish();
    finishCurrentSegment();
    if (previousWriter_) {
        auto previous = std::move(*previousWriter_);
        previousWriter_.reset();
        finish(std::move(previous.writer), std::move(previous.segment));
    }
    pendingAudio_.clear();
    persistIndex();
    {
        std::lock_guard g(statsLock_);
        stats_.isRecording = false;
    }
    appLog().notice(LogCategory::recording,
                    [&] { return "Recording stopped for series " + seriesID.toString().substr(0, 8); });
}

// MARK: - Series start

fs::path RecordingEngine::sessionFolder(const fs::path& root, Date startDate) {
    const std::string base = "Session " + TimeFormatter::sessionStamp(startDate);
    fs::path candidate = root / base;
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(candidate, ec)); ++n) candidate = root / fmt::format("{} ({})", base, n);
    return candidate;
}

std::string RecordingEngine::standardizedPath(const fs::path& folder) {
    std::error_code ec;
    fs::path absolute = fs::absolute(folder, ec);
    if (ec) absolute = folder;
    std::string text = absolute.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

void RecordingEngine::beginSeries(const RecordingSeries& series) {
    series_ = series;
    const RecordingConfiguration configuration = this->configuration();
    framesPerSegment_ = std::max<int64_t>(1, series.format.frameRate.frames(configuration.segmentSeconds));
    framesPerSegmentShared_.store(framesPerSegment_);

    fs::path folder;
    if (configuration.fixedSessionDirectory) {
        folder = *configuration.fixedSessionDirectory;
    } else {
        folder = sessionFolder(this->configuration().rootURL, series.startDate);
        showSessions_.insert(standardizedPath(folder));
    }

    std::optional<fs::path> made;
    try {
        // A drive that went away leaves its mount point behind as a plain folder of the system
        // drive; making the session there would record to the wrong disk.
        if (!options_.volumeProbe(folder))
            throw OperatorError("The recording drive is not available.");
        fs::create_directories(folder);
        made = folder;
        {
            std::lock_guard g(sharedLock_);
            sessionDirectory_ = folder;
            sessionDirectorySeries_ = series.id;
        }
        writeJsonAtomically(folder / "series.json", toJson(series));
    } catch (const std::exception& error) {
        std::string text = describe(error);
        appLog().error(LogCategory::storage,
                       [&] { return "Cannot create session folder " + folder.string() + ": " + text; });
        {
            std::lock_guard g(sharedLock_);
            sessionDirectory_.reset();
            sessionDirectorySeries_ = series.id;
        }
        if (!seriesFailure_) seriesFailure_ = "The recording folder could not be made on the recording drive: " + text;
    }

    if (!configuration.fixedSessionDirectory) purgeOldSessions(2);

    index_.publish(std::make_shared<const SegmentIndex>(series));
    {
        std::lock_guard g(statsLock_);
        stats_ = RecordingStatistics{};
        stats_.failure = seriesFailure_;
        stats_.isRecording = true;
    }
    ring_.removeAll();
    videoFormatDescription_.reset();

    const auto directory = sessionDirectory();
    appLog().notice(LogCategory::recording, [&] {
        return fmt::format("Recording to {} — {} frames/segment", directory ? directory->string() : "(no folder)",
                           framesPerSegment_);
    });
}

void RecordingEngine::purgeOldSessions(int keeping) {
    const fs::path root = configuration().rootURL;
    std::unordered_set<std::string> keep = showSessions_;
    keep.insert(protectedSessions_.begin(), protectedSessions_.end());
    fileQueue_.async([this, root, keep = std::move(keep), keeping] {
        std::error_code ec;
        fs::directory_iterator it(root, ec);
        if (ec) return;
        std::vector<fs::path> candidates;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) return;
            const fs::path path = it->path();
            if (!path.filename().string().starts_with("Session ")) continue;
            // Never follow a link out of the root, and only ever delete folders this system
            // recorded: a recording root may be a folder the operator keeps other things in.
            std::error_code statusError;
            auto status = fs::symlink_status(path, statusError);
            if (statusError || !fs::is_directory(status)) continue;
            std::error_code markerError;
            bool isRecording = fs::is_regular_file(fs::symlink_status(path / "series.json", markerError)) ||
                               fs::is_regular_file(fs::symlink_status(path / SegmentIndex::fileName, markerError));
            if (!isRecording) continue;
            if (keep.contains(standardizedPath(path))) continue;
            candidates.push_back(path);
        }
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
        const size_t kept = size_t(std::max(keeping - 1, 0));
        if (candidates.size() <= kept) return;
        for (size_t i = 0; i + kept < candidates.size(); ++i) {
            const std::string name = candidates[i].filename().string();
            try {
                options_.removeItem(candidates[i]);
                appLog().notice(LogCategory::storage, [&] { return "Removed old session folder " + name; });
            } catch (const std::exception& error) {
                std::string text = describe(error);
                appLog().warning(LogCategory::storage,
                                 [&] { return "Could not remove old session " + name + ": " + text; });
            }
        }
    });
}

// MARK: - Encoded path

void RecordingEngine::handleEncoded(const EncodedSample& sample, int64_t f) {
    ring_.push(sample, f);
    {
        std::lock_guard g(statsLock_);
        ++stats_.encodedFrames;
    }
    if (!videoFormatDescription_ && sample.description && series_) {
        videoFormatDescription_ = sample.description;
        if (onSeriesReady) onSeriesReady(*series_, videoFormatDescription_);
    }
    if (!sessionDirectory()) return;

    if (!currentSegment_) {
        if (!currentWriter_) startSegment(f);
    } else if (f >= currentSegment_->firstFrame + framesPerSegment_) {
        rotate(f);
    } else if (!currentWriter_) {
        startSegment(f);
    }
    if (!currentWriter_ || !currentSegment_) return;

    if (currentWriter_->hasFailed()) {
        RecordingSegment failed = *currentSegment_;
        const std::string text = currentWriter_->errorText().value_or("?");
        appLog().error(LogCategory::recording, [&] {
            return fmt::format("Segment {} writer failed: {}. Starting a new segment.", failed.index, text);
        });
        // The file stays: its complete fragments are footage that reads back.
        currentWriter_->cancel();
        markFailed(failed, *currentWriter_);
        upsert(failed);
        currentWriter_.reset();
        currentSegment_.reset();
        startSegment(f);
        if (currentWriter_ && currentSegment_ && currentWriter_->append(sample, f)) {
            currentSegment_->lastFrame = std::max(currentSegment_->lastFrame, f);
            upsert(*currentSegment_);
        }
        return;
    }

    if (currentWriter_->append(sample, f)) {
        currentSegment_->lastFrame = std::max(currentSegment_->lastFrame, f);
        const int64_t size = int64_t(sample.size());
        {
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
        if (f % indexRefreshFrames == 0) upsert(*currentSegment_);
    } else {
        std::lock_guard g(statsLock_);
        ++stats_.writerDropped;
    }
    drainAudio();
    if (previousWriter_ && currentSegment_ && f >= currentSegment_->firstFrame + 2) {
        auto previous = std::move(*previousWriter_);
        previousWriter_.reset();
        finish(std::move(previous.writer), std::move(previous.segment));
    }
}

// MARK: - Segments

void RecordingEngine::startSegment(int64_t firstFrame) {
    const auto directory = sessionDirectory();
    if (!series_ || !directory || !videoFormatDescription_) return;
    const auto current = this->index();
    SegmentIndex index = current ? *current : SegmentIndex(*series_);
    const RecordingConfiguration configuration = this->configuration();

    if (auto free = options_.freeSpaceProbe(*directory); free && *free < configuration.minimumFreeBytes) {
        bool wasHalted;
        {
            std::lock_guard g(statsLock_);
            wasHalted = stats_.storageHalted;
            stats_.storageHalted = true;
        }
        if (!wasHalted)
            appLog().error(LogCategory::storage, [&] {
                return "Free space " + TimeFormatter::bytes(*free) + " is below the minimum; not starting new segments";
            });
        return;
    }
    bool wasHalted;
    {
        std::lock_guard g(statsLock_);
        wasHalted = stats_.storageHalted;
        stats_.storageHalted = false;
    }
    if (wasHalted) appLog().notice(LogCategory::storage, [] { return "Free space recovered; recording resumes"; });

    const int64_t n = index.nextIndex();
    const fs::path url = *directory / fmt::format("segment_{:06d}.mov", n);
    const FrameRate rate = series_->format.frameRate;
    std::unique_ptr<SegmentOutput> writer;
    try {
        writer = options_.makeWriter(url, rate, videoFormatDescription_, series_->audio);
    } catch (const std::exception& error) {
        std::string text = describe(error);
        appLog().error(LogCategory::recording, [&] { return fmt::format("Cannot create segment {}: {}", n, text); });
        std::lock_guard g(statsLock_);
        stats_.failure = "A recording file could not be made on the recording drive: " + text;
        return;
    }
    if (!writer->start(firstFrame)) {
        std::lock_guard g(statsLock_);
        stats_.failure = "A recording file could not start on the recording drive.";
        return;
    }

    RecordingSegment segment;
    segment.id = Uuid::random();
    segment.seriesID = series_->id;
    segment.index = n;
    segment.url = url;
    segment.format = series_->format;
    segment.audio = series_->audio;
    segment.firstFrame = firstFrame;
    segment.lastFrame = firstFrame - 1;
    segment.startDate = series_->date(firstFrame);
    segment.byteSize = 0;
    segment.state = RecordingSegment::State::writing;
    currentWriter_ = std::move(writer);
    currentSegment_ = segment;

    index.upsert(segment);
    setIndex(std::move(index));
    // On the drive too, listed as writing: a crash before this segment finalises then leaves an
    // index that reopening repairs from the file, even in the first segment of a series.
    persistIndex();

    if (encoder()) {
        std::lock_guard g(statsLock_);
        stats_.failure.reset();
    }
}

void RecordingEngine::rotate(int64_t startingAt) {
    if (previousWriter_) {
        auto previous = std::move(*previousWriter_);
        previousWriter_.reset();
        finish(std::move(previous.writer), std::move(previous.segment));
    }
    if (currentWriter_ && currentSegment_) previousWriter_ = PreviousSegment{std::move(currentWriter_), *currentSegment_};
    currentWriter_.reset();
    currentSegment_.reset();
    startSegment(startingAt);
}

void RecordingEngine::finishCurrentSegment() {
    if (!currentWriter_ || !currentSegment_) return;
    auto writer = std::move(currentWriter_);
    auto segment = std::move(*currentSegment_);
    currentWriter_.reset();
    currentSegment_.reset();
    finish(std::move(writer), std::move(segment));
}

void RecordingEngine::finish(std::unique_ptr<SegmentOutput> writer, RecordingSegment segment) {
    if (auto last = writer->lastFrame()) segment.lastFrame = *last;
    if (writer->droppedVideo() > 0 || writer->droppedAudio() > 0)
        appLog().warning(LogCategory::recording, [&] {
            return fmt::format("Segment {}: writer dropped {} video / {} audio samples", segment.index,
                               writer->droppedVideo(), writer->droppedAudio());
        });
    finalising_.enter();
    std::shared_ptr<SegmentOutput> shared(std::move(writer));
    shared->finish([this, shared, segment](SegmentWriter::FinishResult result) mutable {
        writerQueue_.async([this, shared, segment, result = std::move(result)]() mutable {
            if (auto* error = std::get_if<OperatorError>(&result)) {
                // Only what reads back is listed; a failed file keeps its complete fragments.
                markFailed(segment, *shared);
                upsert(segment);
                appLog().error(LogCategory::recording, [&] {
                    return fmt::format("Segment {} failed to finalize: {}", segment.index, error->message());
                });
            } else {
                const int64_t bytes = std::get<int64_t>(result);
                segment.byteSize = bytes;
                segment.state = segment.lastFrame < segment.firstFrame ? RecordingSegment::State::failed
                                                                       : RecordingSegment::State::complete;
                upsert(segment);
                if (segment.state == RecordingSegment::State::complete && onSegmentComplete) onSegmentComplete(segment);
                appLog().info(LogCategory::recording, [&] {
                    return fmt::format("Segment {} complete: frames {}–{}, {}", segment.index, segment.firstFrame,
                                       segment.lastFrame, TimeFormatter::bytes(bytes));
                });
            }
            if (auto current = index(); current && current->newestFrame()) expire(*current->newestFrame());
            persistIndex();
            fileQueue_.async([this] { finalising_.leave(); });
        });
    });
}

void RecordingEngine::drainAudio() {
    if (pendingAudio_.empty() || !currentSegment_ || !currentWriter_) return;
    const FrameRate rate = currentSegment_->format.frameRate;
    const MediaTime end = rate.time(currentSegment_->lastFrame + 1);
    const MediaTime start = rate.time(currentSegment_->firstFrame);
    std::vector<TimedAudioPacket> kept;
    for (auto& packet : pendingAudio_) {
        const MediaTime& t = packet.timelineTime;
        if (t >= end) {
            kept.push_back(std::move(packet));
        } else if (t < start) {
            if (previousWriter_ && t >= previousWriter_->segment.format.frameRate.time(previousWriter_->segment.firstFrame))
                previousWriter_->writer->append(packet);
        } else {
            currentWriter_->append(packet);
        }
    }
    pendingAudio_ = std::move(kept);
}

void RecordingEngine::upsert(const RecordingSegment& segment) {
    auto current = index();
    if (!current) return;
    SegmentIndex copy = *current;
    copy.upsert(segment);
    setIndex(std::move(copy));
}

void RecordingEngine::setIndex(SegmentIndex index) {
    const int64_t count = int64_t(index.segments.size());
    index_.publish(std::make_shared<const SegmentIndex>(index));
    {
        std::lock_guard g(statsLock_);
        stats_.segmentCount = count;
    }
    if (onIndexChanged) onIndexChanged(index);
}

void RecordingEngine::persistIndex() {
    auto current = index();
    auto directory = sessionDirectory();
    if (!current || !directory) return;
    fileQueue_.async([current = std::move(current), directory = *directory] {
        try {
            current->write(directory);
        } catch (const std::exception& error) {
            std::string text = describe(error);
            appLog().warning(LogCategory::storage, [&] { return "Index write failed: " + text; });
        }
    });
}

void RecordingEngine::expire(int64_t liveFrame) {
    auto current = index();
    if (!current) return;
    const RecordingConfiguration configuration = this->configuration();
    const FrameRate rate = current->series.format.frameRate;
    const int64_t bufferFrames = rate.frames(configuration.bufferSeconds);
    const int64_t F = framesPerSegment_;
    int64_t cutoff = std::max<int64_t>(0, liveFrame - bufferFrames) - F;
    if (readerFloor_ && *readerFloor_ < cutoff) {
        const int64_t twice = rate.frames(2 * configuration.bufferSeconds);
        cutoff = std::max(std::max<int64_t>(0, liveFrame - twice) - F, *readerFloor_ - F);
    }
    if (configuration.keepsEverything) {
        const auto directory = sessionDirectory();
        std::optional<int64_t> free = directory ? options_.freeSpaceProbe(*directory) : std::nullopt;
        if (!free || *free >= configuration.reclaimBelowBytes) {
            setReclaiming(false);
            return;
        }
        const int64_t need = configuration.reclaimBelowBytes - *free;
        int64_t target = current->oldestFrame().value_or(cutoff);
        std::vector<const RecordingSegment*> ordered;
        for (auto& s : current->segments) ordered.push_back(&s);
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](auto* a, auto* b) { return a->firstFrame < b->firstFrame; });
        int64_t reclaimed = 0;
        for (auto* s : ordered) {
            const bool finished = s->state == RecordingSegment::State::complete ||
                                  s->state == RecordingSegment::State::failed;
            if (!finished || s->lastFrame >= cutoff || protectedSegments_.contains(s->id)) continue;
            reclaimed += s->byteSize;
            target = s->lastFrame + 1;
            if (reclaimed >= need) break;
        }
        setReclaiming(true);
        cutoff = std::min(cutoff, target);
    }
    SegmentIndex copy = *current;
    auto removed = copy.expire(cutoff, protectedSegments_);
    if (removed.empty()) return;
    if (configuration.keepsEverything)
        appLog().warning(LogCategory::storage, [&] {
            return fmt::format("Drive low: deleted the oldest {} segment(s) to keep recording", removed.size());
        });
    setIndex(std::move(copy));
    fileQueue_.async([removed = std::move(removed), cutoff] {
        for (auto& segment : removed) {
            std::error_code ec;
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
    writerQueue_.async([this, configuration = std::move(configuration)] {
        RecordingConfiguration old;
        {
            std::lock_guard g(sharedLock_);
            old = configuration_;
            configuration_ = configuration;
        }
        ring_.setMaxBytes(configuration.ramRingBudgetBytes);
        bool recording;
        {
            std::lock_guard g(statsLock_);
            recording = stats_.isRecording;
        }
        if (!recording) return;
        if (!differs(old.bufferSeconds, configuration.bufferSeconds) &&
            old.keepsEverything == configuration.keepsEverything)
            return;
        if (auto current = index(); current && current->newestFrame()) expire(*current->newestFrame());
    });
}

void RecordingEngine::setReaderFloor(std::optional<int64_t> frame) {
    writerQueue_.async([this, frame] { readerFloor_ = frame; });
}

void RecordingEngine::beginShow() {
    writerQueue_.async([this] { showSessions_.clear(); });
}

void RecordingEngine::whenWriterIdle(std::function<void()> completion) {
    // Through the file queue as well, so that every index write, deletion and purge queued so
    // far has reached the drive when the completion runs.
    writerQueue_.async([this, completion = std::move(completion)]() mutable {
        finalising_.notify(&writerQueue_, [this, completion = std::move(completion)]() mutable {
            fileQueue_.async([this, completion = std::move(completion)]() mutable {
                writerQueue_.async(std::move(completion));
            });
        });
    });
}

void RecordingEngine::protectSession(const fs::path& folder) {
    writerQueue_.async([this, path = standardizedPath(folder)] { protectedSessions_.insert(path); });
}

void RecordingEngine::releaseSession(const fs::path& folder) {
    writerQueue_.async([this, path = standardizedPath(folder)] { protectedSessions_.erase(path); });
}

// MARK: - Reads

RecordingStatistics RecordingEngine::statistics() const {
    std::lock_guard s(statsLock_);
    RecordingStatistics copy = stats_;
    auto totals = ring_.totals();
    copy.ringBytes = totals.bytes;
    copy.ringFrames = totals.frames;
    auto encoder = this->encoder();
    if (encoder) {
        copy.encodeQueueDepth = encoder->queueDepth();
        copy.encoderDropped = encoder->droppedCount() + encoder->failedCount();
    } else {
        copy.encodeQueueDepth = 0;
        copy.encoderDropped = 0;
    }
    return copy;
}

RecordingConfiguration RecordingEngine::configuration() const {
    std::lock_guard g(sharedLock_);
    return configuration_;
}

std::optional<fs::path> RecordingEngine::sessionDirectory(const Uuid& seriesID) const {
    std::lock_guard g(sharedLock_);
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

std::shared_ptr<const SegmentIndex> RecordingEngine::index() const { return index_.load(); }

std::optional<FrameRange> RecordingEngine::ringRange() const { return ring_.range(); }

std::optional<EncodedSample> RecordingEngine::ringSample(int64_t frame) const { return ring_.sample(frame); }

std::vector<TimedAudioPacket> RecordingEngine::audioPackets(const MediaTime& from, const MediaTime& to) const {
    return audioRing_.packets(from, to);
}

double RecordingEngine::segmentSeconds() const { return configuration().segmentSeconds; }

void RecordingEngine::protect(const std::unordered_set<Uuid>& segments) {
    writerQueue_.async([this, segments] { protectedSegments_.insert(segments.begin(), segments.end()); });
}

void RecordingEngine::unprotect(const std::unordered_set<Uuid>& segments) {
    writerQueue_.async([this, segments] {
        for (auto& id : segments) protectedSegments_.erase(id);
    });
}

}  // namespace velmorant
