#include "replay/ProgramRecorder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "base/OperatorError.h"
#include "capture/TimedFrame.h"
#include "diagnostics/AppLog.h"
#include "base/LetterboxTransfer.h"
#include "capture/ColorMatrix.h"

namespace velmorant {

namespace {
constexpr int64_t nanosPerSecond = 1'000'000'000;

std::string_view statusWord(ProgramMovieWriter::Status status, std::string& scratch) {
    switch (status) {
        case ProgramMovieWriter::Status::unknown: return "unknown";
        case ProgramMovieWriter::Status::writing: return "writing";
        case ProgramMovieWriter::Status::completed: return "completed";
        case ProgramMovieWriter::Status::failed: return "failed";
        case ProgramMovieWriter::Status::cancelled: return "cancelled";
    }
    scratch = std::to_string(int(status));
    return scratch;
}
}  // namespace

std::optional<ProgramRecorder::FinishStep> ProgramRecorder::finishStepFromRaw(int raw) {
    if (raw < 0 || raw > int(FinishStep::completed)) return std::nullopt;
    return FinishStep(raw);
}

std::string_view ProgramRecorder::stepText(FinishStep step) {
    switch (step) {
        case FinishStep::requested: return "requested";
        case FinishStep::started: return "started on the recorder queue";
        case FinishStep::encoderInvalidated: return "encoder invalidated";
        case FinishStep::transferInvalidated: return "transfer session invalidated";
        case FinishStep::onWriterQueue: return "on the writer queue";
        case FinishStep::inputsFinished: return "inputs marked finished";
        case FinishStep::finishWritingCalled: return "finishWriting called";
        case FinishStep::completed: return "completed";
    }
    return "";
}

std::string_view ProgramRecorder::waitingForText(FinishStep step) {
    switch (step) {
        case FinishStep::requested:
            return "the recorder queue (a tick still recording: an ISO read, a pixel transfer or an encode)";
        case FinishStep::started: return "the encoder's VTCompressionSessionCompleteFrames/Invalidate";
        case FinishStep::encoderInvalidated: return "VTPixelTransferSessionInvalidate";
        case FinishStep::transferInvalidated: return "the writer queue (an AVAssetWriter start or append)";
        case FinishStep::onWriterQueue: return "AVAssetWriterInput.markAsFinished";
        case FinishStep::inputsFinished: return "the AVAssetWriter.finishWriting call";
        case FinishStep::finishWritingCalled: return "AVAssetWriter.finishWriting's completion handler";
        case FinishStep::completed: return "nothing";
    }
    return "";
}

int64_t ProgramRecorder::backlogLimit(const FrameRate& rate) {
    const double twice = rate.fps() * 2;
    if (!std::isfinite(twice) || twice < 31) return 30;
    return std::max<int64_t>(30, int64_t(twice));
}

int64_t ProgramRecorder::slotFor(const MediaTime& time, const MediaTime& origin, const FrameRate& rate) {
    if (!time.isNumeric() || !origin.isNumeric()) return 0;
    // (t − o) × timescale ÷ duration, exactly: t and o may have different time scales.
    const __int128 numerator = (__int128(time.value) * origin.timescale - __int128(origin.value) * time.timescale) *
                               rate.timescale;
    const __int128 denominator = __int128(time.timescale) * origin.timescale * rate.duration;
    return divideRoundingHalfAway(numerator, denominator);
}

std::shared_ptr<const std::vector<uint8_t>> ProgramRecorder::pcmBlock(const std::vector<float>& samples,
                                                                      int64_t leadingSilenceFrames, int64_t skipFrames,
                                                                      int64_t trailingSilenceFrames) {
    // Whole frames only: an odd trailing float has no partner channel.
    const int64_t body = std::max<int64_t>(0, int64_t(samples.size() / 2) - std::max<int64_t>(0, skipFrames));
    const int64_t frames = leadingSilenceFrames + body + trailingSilenceFrames;
    if (frames < 1) return nullptr;
    auto block = std::make_shared<std::vector<uint8_t>>(size_t(frames) * 8, 0);
    uint8_t* out = block->data() + size_t(leadingSilenceFrames) * 8;
    const float* in = samples.data() + size_t(std::max<int64_t>(0, skipFrames)) * 2;
    const size_t count = size_t(body) * 2;
    for (size_t i = 0; i < count; ++i) {
        float f = in[i];
        if (std::isnan(f)) f = 0;
        const double clamped = std::clamp(double(f), -1.0, 1.0);
        const int32_t v = int32_t(clamped * 2147483647.0);  // truncates toward zero
        std::memcpy(out + i * 4, &v, 4);  // little-endian host
    }
    return block;
}

int64_t ProgramRecorder::soundFrameOfSlot(int64_t slot, const FrameRate& rate) {
    return divideRoundingHalfAway(__int128(slot) * 48000 * rate.duration, __int128(rate.timescale));
}

bool ProgramRecorder::sameTrackParameters(const CodecDescription& a, const CodecDescription& b) {
    return a.kind == b.kind && a.fourcc == b.fourcc && a.codecName == b.codecName && a.width == b.width &&
           a.height == b.height && a.extradata == b.extradata;
}

std::shared_ptr<ProgramRecorder> ProgramRecorder::make(std::shared_ptr<FrameSource> recorder,
                                                       std::filesystem::path directory, CaptureFormat format,
                                                       RecordingCodec codec) {
    return make(std::move(recorder), std::move(directory), format, codec, Dependencies{});
}

std::shared_ptr<ProgramRecorder> ProgramRecorder::make(std::shared_ptr<FrameSource> recorder,
                                                       std::filesystem::path directory, CaptureFormat format,
                                                       RecordingCodec codec, Dependencies dependencies) {
    return std::shared_ptr<ProgramRecorder>(
        new ProgramRecorder(std::move(recorder), std::move(directory), format, codec, std::move(dependencies)));
}

ProgramRecorder::ProgramRecorder(std::shared_ptr<FrameSource> recorder, std::filesystem::path directory,
                                 CaptureFormat format, RecordingCodec codec, Dependencies dependencies)
    : locator_(std::move(recorder)),
      format_(format),
      codec_(codec),
      frameRate_(format.frameRate),
      url_(std::move(directory) / fileName),
      deps_(std::move(dependencies)) {
    if (!deps_.clock) deps_.clock = &HostClock::system();
    if (!deps_.makeWriter) deps_.makeWriter = makeProgramMovieWriter;
    if (!deps_.makeEncoder)
        deps_.makeEncoder = [](const CaptureFormat& f, RecordingCodec c) { return std::make_unique<FrameEncoder>(f, c); };
    queue_ = std::make_unique<SerialQueue>(queueLabel, SerialQueue::Priority::utility, *deps_.clock);
    writerQueue_ = std::make_unique<SerialQueue>(writerQueueLabel, SerialQueue::Priority::utility, *deps_.clock);
    watchdogQueue_ =
        std::make_unique<SerialQueue>(std::string(queueLabel) + ".watchdog", SerialQueue::Priority::utility,
                                      *deps_.clock);
}

ProgramRecorder::~ProgramRecorder() {
    // No encoder output reaches the writer queue from here on.
    encoderSamples_.disconnect();
    // Work still queued holds the recorder strongly, so the queues are idle by now unless the
    // last reference went on one of them; the watchdog and the encoder's samples hold it only
    // weakly.
    watchdogQueue_.reset();
    queue_.reset();
    writerQueue_.reset();
}

// MARK: - Clock thread

void ProgramRecorder::didTick(ProgramClock&, const ProgramTick& tick) {
    if (!active_.load()) return;
    if (paused_.load()) {
        queue_->async([self = shared_from_this(), time = tick.time] {
            self->pausedSinceSound_ = true;
            self->refusedTail_ += 1;
            if (self->origin_) self->notePausedSlot(slotFor(time, *self->origin_, self->frameRate_));
        });
        return;
    }
    const int64_t limit = backlogLimit(tick.frameRate);
    std::lock_guard g(backlogLock_);
    if (backlog_ < limit) {
        backlog_ += 1;
        queue_->async([self = shared_from_this(), tick] { self->recordTick(tick); });
    } else {
        // Its slot stays empty and is counted once the slots after it are decided; its sound
        // becomes silence in front of the next tick's.
        queue_->async([self = shared_from_this()] { self->refusedTail_ += 1; });
    }
}

// MARK: - Recorder queue

void ProgramRecorder::recordTick(const ProgramTick& tick) {
    auto write = record(tick);
    if (!write) {
        endTick();
        return;
    }
    writerQueue_->async([self = shared_from_this(), write = std::move(*write)] {
        if (write.video) self->appendVideo(write.video->sample, write.video->slot, write.video->format);
        else if (write.repeatOf) self->appendRepeat(write.slot, *write.repeatOf);
        else if (write.slot >= 0 && !write.awaitingEncoder) self->decide(write.slot);  // no picture for it
        if (write.sound) self->appendSound(write.sound, write.soundAt);
        self->endTick();
    });
}

std::optional<ProgramRecorder::TickWrite> ProgramRecorder::record(const ProgramTick& tick) {
    if (finishing_ || isClosed()) return std::nullopt;
    // Before the first picture there is no timeline to put sound on. After it, a tick without a
    // picture still carries its period's sound, or the audio track would run ahead of the slots.
    if (!origin_) {
        if (!tick.frame) return std::nullopt;
        origin_ = tick.time;
    }
    TickWrite write;
    const int64_t slot = slotFor(tick.time, *origin_, frameRate_);
    if (tick.frame) {
        {
            std::lock_guard g(statsLock_);
            if (!tick.isNewFrame) ++repeatedPictures_;
            skippedPictures_ += tick.skippedPictures;
        }
        refusedTail_ = 0;
        if (lastQueuedSlot_ < slot) {
            write.slot = slot;
            if (lastQueuedSlot_ >= 0 && !tick.isNewFrame && lastPictureSlot_) {
                write.repeatOf = *lastPictureSlot_;
            } else {
                write.video = recordPicture(*tick.frame, slot);
                write.awaitingEncoder = !write.video && lastPictureSlot_ == slot;
            }
            lastQueuedSlot_ = slot;
        }
    }
    // A tick that had nothing on air leaves its slot empty as a gap of Program, not a loss.
    if (!tick.frame && slot > lastQueuedSlot_) noteGapSlot(slot);
    recordSound(tick.audio, slot, write);
    if (!write.video && !write.sound && write.slot < 0) return std::nullopt;
    return write;
}

std::optional<ProgramRecorder::TickWrite::Video> ProgramRecorder::recordPicture(const ProgramFrame& frame,
                                                                                 int64_t slot) {
    if (frame.source == ProgramSource::editedDelay && !frame.isComposited && frame.frameIndex &&
        (!lastISO_ || *lastISO_ != *frame.frameIndex)) {
        auto sample = locator_.sample(*frame.frameIndex);
        // Samples of one track must share codec parameters: a recorded sample is taken as it
        // is only when it carries no parameter sets of its own encoder instance and has the
        // recording's size, so that it matches what the own encoder makes.
        if (sample && sample->description && sample->description->extradata.empty() &&
            sample->description->width == format_.width && sample->description->height == format_.height) {
            lastISO_ = frame.frameIndex;
            if (encoderPending_ && encoder_) {
                encoder_->flush();
                encoderPending_ = false;
            }
            EncodedSample copy = sample->retimed(frameRate_.time(slot), frameRate_.frameDurationTime());
            copy.dts = MediaTime::invalid();
            lastPictureSlot_ = slot;
            return TickWrite::Video{std::move(copy), slot, sample->description};
        }
    }
    // Own encoding; a recorded frame shown again is encoded rather than passed through twice.
    lastISO_.reset();
    lastPictureSlot_.reset();  // until this picture is handed on
    FrameEncoder* encoder = makeEncoder();
    if (!encoder) return std::nullopt;
    PixelBufferRef picture = conform(frame.pixelBuffer);
    if (!picture) return std::nullopt;
    lastPictureSlot_ = slot;
    encoderPending_ = true;
    TimedFrame timed;
    timed.frameIndex = slot;
    timed.sequence = uint64_t(slot);
    timed.date = std::chrono::time_point_cast<Date::duration>(std::chrono::system_clock::now());
    timed.frame.pixelBuffer = std::move(picture);
    timed.frame.format = format_;
    timed.frame.streamTime = MediaTime::zero();
    timed.frame.duration = frameRate_.frameDurationTime();
    timed.frame.hostTime = frame.hostTime;
    timed.frame.hasValidSignal = true;
    encoder->encode(timed);
    return std::nullopt;
}

void ProgramRecorder::recordSound(const std::vector<float>& audio, int64_t slot, TickWrite& write) {
    if (slot < 0) return;
    const int64_t start = soundFrameOfSlot(slot, frameRate_);
    const int64_t end = soundFrameOfSlot(slot + 1, frameRate_);
    if (end <= soundQueued_ - soundJoinTolerance) return;  // a slot whose sound is already written
    // After a pause, or a hole too long to fill, the track keeps a gap up to this slot.
    if (pausedSinceSound_ || start - soundQueued_ > maxSilenceSeconds * 48000) soundQueued_ = std::max(soundQueued_, start);
    pausedSinceSound_ = false;
    int64_t lead = start - soundQueued_;
    if (std::llabs(lead) <= soundJoinTolerance) lead = 0;
    // Sound reaching back into what is written loses its front; a slot the sources left short
    // (or silent) is filled up to its end.
    const int64_t skip = lead < 0 ? -lead : 0;
    lead = std::max<int64_t>(0, lead);
    const int64_t body = std::max<int64_t>(0, int64_t(audio.size() / 2) - skip);
    const int64_t shortfall = end - (soundQueued_ + lead + body);
    const int64_t trailing = shortfall > soundJoinTolerance ? shortfall : 0;
    auto block = pcmBlock(audio, lead, skip, trailing);
    if (!block) return;
    write.sound = block;
    write.soundAt = soundQueued_;
    soundQueued_ += int64_t(block->size() / 8);
}

FrameEncoder* ProgramRecorder::makeEncoder() {
    if (encoder_) return encoder_.get();
    if (encoderFailed_) return nullptr;
    try {
        encoder_ = deps_.makeEncoder(format_, codec_);
    } catch (const std::exception& e) {
        encoderFailed_ = true;
        AppLog::shared().error(LogCategory::recording, [&] {
            return fmt::format("Program recording cannot encode media and replays: {}", e.what());
        });
        return nullptr;
    }
    if (!encoder_) {
        encoderFailed_ = true;
        return nullptr;
    }
    // Runs on the encoder's thread, which must never hold the last reference (the recorder
    // would end there and wait for that very thread): the destructor ends the connection
    // first, and the queued sample holds the recorder weakly.
    encoderSamples_ = encoder_->connectEncodedSample([this](const EncodedSample& sample, int64_t index) {
        if (!sample.description) return;
        writerQueue_->async([weak = weak_from_this(), sample, index] {
            if (auto self = weak.lock()) self->appendVideo(sample, index, sample.description);
        });
    });
    return encoder_.get();
}

PixelBufferRef ProgramRecorder::conform(const PixelBufferRef& picture) {
    if (!picture) return nullptr;
    const PixelFormat want = pixelBufferFormat(format_.pixelFormat);
    if (picture->width() == format_.width && picture->height() == format_.height && picture->format() == want)
        return picture;
    if (!transfer_) {
        // Into the colour space Program is described in: BT.709 for HD, BT.601 for SD.
        auto t = std::make_unique<LetterboxTransfer>(want, int(format_.width), int(format_.height),
                                                     letterboxMatrix(format_.colorspace));
        if (!t->isValid()) return nullptr;  // tried again at the next picture
        transfer_ = std::move(t);
    }
    return transfer_->transfer(*picture);
}

// MARK: - Writer queue

void ProgramRecorder::appendVideo(const EncodedSample& sample, int64_t slot, const VideoFormatDescription& format) {
    if (finished_) return;
    dropRepeatsBefore(slot);
    if (writePicture(sample, slot, format)) lastPicture_ = LastPicture{sample, format, slot};
    lastPictureDecided_ = std::max(lastPictureDecided_, slot);
    decide(slot);
    // Ticks that showed this picture again follow it.
    std::vector<Repeat> waiting;
    std::erase_if(pendingRepeats_, [&](const Repeat& r) {
        if (r.of != slot) return false;
        waiting.push_back(r);
        return true;
    });
    for (const auto& r : waiting) appendRepeat(r.slot, r.of);
}

bool ProgramRecorder::writePicture(const EncodedSample& sample, int64_t slot, const VideoFormatDescription& format) {
    if (!started_) {
        if (!startFailed_) start(format);
        if (!started_) return false;
    }
    if (!writer_ || slot <= lastWrittenSlot_) return false;
    if (writer_->status() == ProgramMovieWriter::Status::failed) {
        fail(fmt::format("Program recording stopped: {}", writer_->errorText().value_or("writer failed")));
        return false;
    }
    // The track has one sample description; a sample of other parameters would be mislabelled.
    const bool fits = format && trackFormat_ && sameTrackParameters(*format, *trackFormat_);
    if (fits && writer_->isVideoReadyForMoreMediaData() && writer_->appendVideo(sample, slot)) {
        // The movie begins with its first picture: sound of the slots before it is left out.
        if (lastWrittenSlot_ < 0) firstSoundFrame_ = soundFrameOfSlot(slot, frameRate_);
        lastWrittenSlot_ = slot;
        {
            std::lock_guard g(statsLock_);
            framesWritten_ += 1;
            writtenSlot_ = slot;
        }
        releaseSound();
        return true;
    }
    if (writer_->status() == ProgramMovieWriter::Status::failed)
        fail(fmt::format("Program recording stopped: {}", writer_->errorText().value_or("writer failed")));
    return false;
}

void ProgramRecorder::appendRepeat(int64_t slot, int64_t of) {
    if (finished_) return;
    if (lastPicture_ && lastPicture_->slot == of) {
        writeRepeat(slot);
    } else if (of > lastPictureDecided_) {
        pendingRepeats_.push_back(Repeat{slot, of});  // its picture is still in the encoder
    } else {
        decide(slot);  // the picture it repeats never reached the movie
    }
}

void ProgramRecorder::writeRepeat(int64_t slot) {
    EncodedSample copy = lastPicture_->sample.retimed(frameRate_.time(slot), frameRate_.frameDurationTime());
    copy.dts = MediaTime::invalid();
    writePicture(copy, slot, lastPicture_->format);
    decide(slot);
}

void ProgramRecorder::dropRepeatsBefore(int64_t slot) {
    std::erase_if(pendingRepeats_, [&](const Repeat& r) {
        if (r.of >= slot) return false;
        decide(r.slot);
        return true;
    });
}

void ProgramRecorder::decide(int64_t slot) {
    std::lock_guard g(statsLock_);
    decidedSlot_ = std::max(decidedSlot_, slot);
}

void ProgramRecorder::appendSound(std::shared_ptr<const std::vector<uint8_t>> block, int64_t at) {
    if (finished_) return;
    pendingAudio_.push_back(PendingSound{std::move(block), at});
    if (pendingAudio_.size() > maxPendingAudio) pendingAudio_.erase(pendingAudio_.begin());
    releaseSound();
}

void ProgramRecorder::releaseSound() {
    if (!started_ || lastWrittenSlot_ < 0) return;
    // Sound goes in once a picture at or after its time is in: when the pictures stop, so does
    // the sound, and what waits at the finish (after the last picture) is never written.
    const int64_t upTo = soundFrameOfSlot(lastWrittenSlot_ + 1, frameRate_);
    size_t taken = 0;
    for (; taken < pendingAudio_.size() && pendingAudio_[taken].at < upTo; ++taken) {
        const PendingSound& waiting = pendingAudio_[taken];
        if (waiting.at + int64_t(waiting.block->size() / 8) > firstSoundFrame_) appendAudio(waiting.block, waiting.at);
    }
    pendingAudio_.erase(pendingAudio_.begin(), pendingAudio_.begin() + ptrdiff_t(taken));
}

bool ProgramRecorder::appendAudio(const std::shared_ptr<const std::vector<uint8_t>>& block, int64_t at) {
    if (!started_ || finished_ || !writer_ || !writer_->hasAudioInput()) return false;
    // A block the input is not ready for leaves a gap of its length: the next one keeps its time.
    if (!writer_->isAudioReadyForMoreMediaData()) return false;
    TimedAudioPacket packet;
    packet.packet.data = block;
    packet.packet.frameCount = int64_t(block->size() / 8);
    packet.packet.format = audioFormat_;
    packet.packet.streamTime = MediaTime::zero();
    packet.packet.hostTime = MediaTime::zero();
    packet.timelineTime = MediaTime::make(at, int32_t(audioFormat_.sampleRate));
    return writer_->appendAudio(packet);
}

void ProgramRecorder::start(const VideoFormatDescription& videoFormat) {
    std::unique_ptr<ProgramMovieWriter> writer;
    try {
        // The track is described with Program's colour and scan: its first picture may be a
        // recorded one passed through, whose description read back from a file says neither.
        writer = deps_.makeWriter(url_, frameRate_, FrameEncoder::describedAs(videoFormat, format_), audioFormat_);
    } catch (const std::exception& e) {
        fail(fmt::format("Program recording: {}", e.what()));
        return;
    }
    if (!writer) {
        fail("Program recording: ?");
        return;
    }
    if (!writer->start()) {
        fail(fmt::format("Program recording failed to start: {}", writer->errorText().value_or("?")));
        return;
    }
    writer_ = std::move(writer);
    trackFormat_ = videoFormat;
    started_ = true;
    AppLog::shared().notice(LogCategory::recording,
                            [&] { return fmt::format("Program recording started: {}", fileName); });
}

void ProgramRecorder::fail(const std::string& message) {
    startFailed_ = true;
    started_ = false;
    closed_.store(true);
    {
        std::lock_guard g(statsLock_);
        failure_ = message;
    }
    AppLog::shared().error(LogCategory::recording, [&] { return message; });
}

// MARK: - Finishing

void ProgramRecorder::finish(std::function<void()> completion) {
    active_.store(false);
    auto box = std::make_shared<StepBox>();
    const std::weak_ptr<ProgramRecorder> weak = weak_from_this();
    raise(*box, FinishStep::requested);
    watchdogQueue_->asyncAfter(watchdogSeconds * nanosPerSecond, [weak, box] {
        FinishStep step;
        {
            std::lock_guard g(box->lock);
            step = box->step;
        }
        if (step == FinishStep::completed) return;
        Statistics stats;
        if (auto self = weak.lock()) stats = self->statistics();
        AppLog::shared().error(LogCategory::recording, [&] {
            return fmt::format(
                "Program recording finish has not completed after {} s; last step reached \"{}\", waiting for {} ({} "
                "frames, {} dropped)",
                watchdogSeconds, stepText(step), waitingForText(step), stats.frames, stats.dropped);
        });
    });
    queue_->async([self = shared_from_this(), box, completion = std::move(completion)]() mutable {
        self->stageA(std::move(box), std::move(completion));
    });
}

void ProgramRecorder::stageA(std::shared_ptr<StepBox> box, std::function<void()> completion) {
    raise(*box, FinishStep::started);
    finishing_ = true;
    if (encoder_) encoder_->finish();  // its last pictures go to the writer queue first
    encoder_.reset();
    raise(*box, FinishStep::encoderInvalidated);
    transfer_.reset();
    raise(*box, FinishStep::transferInvalidated);
    // Ticks refused after the last one recorded still had their slots.
    const int64_t finalSlot = lastQueuedSlot_ < 0 ? -1 : lastQueuedSlot_ + refusedTail_;
    writerQueue_->async(
        [self = shared_from_this(), box, completion = std::move(completion), finalSlot]() mutable {
            self->stageB(std::move(box), std::move(completion), finalSlot);
        });
}

void ProgramRecorder::stageB(std::shared_ptr<StepBox> box, std::function<void()> completion, int64_t finalSlot) {
    raise(*box, FinishStep::onWriterQueue);
    // The encoder has given back every picture it will: what is still missing is dropped.
    dropRepeatsBefore(INT64_MAX);
    if (finalSlot >= 0) decide(finalSlot);
    if (started_ && !finished_ && writer_) {
        finished_ = true;
        closed_.store(true);
        raise(*box, FinishStep::inputsFinished);
        // The movie writer calls back before returning; the step is raised first so that the
        // log reads in order.
        raise(*box, FinishStep::finishWritingCalled);
        writer_->finish([this, box, &completion](ProgramMovieWriter::Status status) {
            std::string scratch;
            raise(*box, FinishStep::completed,
                  fmt::format(": finishWriting returned with status {}", statusWord(status, scratch)));
            if (status == ProgramMovieWriter::Status::failed) {
                const std::string message = fmt::format("Program recording did not finish cleanly: {}",
                                                        writer_->errorText().value_or("?"));
                {
                    std::lock_guard g(statsLock_);
                    failure_ = message;
                }
                AppLog::shared().error(LogCategory::recording, [&] { return message; });
            } else {
                const Statistics stats = statistics();
                AppLog::shared().notice(LogCategory::recording, [&] {
                    return fmt::format(
                        "Program recording finished: {} frames, {} dropped, {} gaps, {} paused, {} repeated, {} skipped",
                        stats.frames, stats.dropped, stats.gaps, stats.paused, stats.repeated, stats.skipped);
                });
            }
            if (completion) completion();
        });
        return;
    }
    finished_ = true;
    closed_.store(true);
    raise(*box, FinishStep::completed, ": nothing to write");
    if (completion) completion();
}

void ProgramRecorder::raise(StepBox& box, FinishStep step, std::string_view suffix) {
    {
        std::lock_guard g(box.lock);
        if (int(step) < int(box.step) || (step == box.step && step != FinishStep::requested)) return;
        box.step = step;
    }
    AppLog::shared().info(LogCategory::recording,
                          [&] { return fmt::format("Program recording finish: {}{}", stepText(step), suffix); });
    if (deps_.onFinishStep) deps_.onFinishStep(step);
}

// MARK: - Shared state

ProgramRecorder::Statistics ProgramRecorder::statistics() const {
    std::lock_guard g(statsLock_);
    // Pictures reach the movie in slot order, so every decided slot without one was dropped,
    // unless it passed while recording was paused or had nothing on air.
    auto decidedIn = [&](const std::vector<FrameRange>& runs) {
        int64_t n = 0;
        for (const FrameRange& run : runs)
            if (run.lowerBound <= decidedSlot_) n += std::min(run.upperBound, decidedSlot_) - run.lowerBound + 1;
        return n;
    };
    const int64_t paused = decidedIn(pausedSlots_), gaps = decidedIn(gapSlots_);
    const int64_t dropped = std::max<int64_t>(0, decidedSlot_ + 1 - framesWritten_ - paused - gaps);
    return Statistics{framesWritten_, dropped, writtenSlot_ + 1, failure_, repeatedPictures_, skippedPictures_, paused,
                      gaps};
}

void ProgramRecorder::noteGapSlot(int64_t slot) {
    std::lock_guard g(statsLock_);
    addSlot(gapSlots_, slot);
}

void ProgramRecorder::notePausedSlot(int64_t slot) {
    std::lock_guard g(statsLock_);
    addSlot(pausedSlots_, slot);
}

void ProgramRecorder::addSlot(std::vector<FrameRange>& runs, int64_t slot) {
    if (!runs.empty() && runs.back().upperBound >= slot) return;
    if (!runs.empty() && runs.back().upperBound + 1 == slot)
        runs.back().upperBound = slot;
    else
        runs.push_back(FrameRange{slot, slot});
}

void ProgramRecorder::endTick() {
    std::lock_guard g(backlogLock_);
    backlog_ -= 1;
}

bool ProgramRecorder::isClosed() const { return closed_.load(); }

void ProgramRecorder::drainForTesting() {
    queue_->drain();
    writerQueue_->drain();
}

}  // namespace velmorant
