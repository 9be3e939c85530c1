/*
 * Plays Program on a hardware device by turning clock ticks into scheduled pictures and sound.
 * Ticks pass through a backlog onto a serial queue, where each is checked against the device's
 * buffer level, its picture brought to the mode's size and pixel format, and its sound spread over
 * the output channels. Conversion and pacing state is used on that queue only, while counters and
 * the shutdown flag sit behind a mutex so that other threads can read them. The playout must have
 * been started before ticks have any effect.
 */
#include "devices/outputs/HardwareProgramOutput.h"

#include <cmath>

#include "base/EngineOwnership.h"
#include "capture/CaptureError.h"
#include "diagnostics/AppLog.h"

namespace velmorant {

namespace {

constexpr uint32_t pixelFormat8BitYUV = 0x32767579;   // '2vuy'
constexpr uint32_t pixelFormat10BitYUV = 0x76323130;  // 'v210'

// Works in double because float cannot hold 2147483647 and would round it up past the int32 range.
// 1.0 gives 2147483647, -1.0 gives -2147483647, 0.5 gives 1073741823; NaN becomes silence.
int32_t toSample(float x) {
    if (std::isnan(x)) return 0;
    double v = std::clamp(double(x), -1.0, 1.0) * 2147483647.0;
    return int32_t(v);  // truncates toward zero
}

}  // namespace

std::shared_ptr<HardwareProgramOutput> HardwareProgramOutput::create(std::shared_ptr<ProgramPlayout> playout,
                                                                     HardwareOutputMode mode, bool tenBit,
                                                                     int64_t audioChannels, std::string deviceName) {
    auto* output = new HardwareProgramOutput(std::move(playout), std::move(mode), tenBit, audioChannels,
                                             std::move(deviceName));
    return shareEngine(output, output->queue_);
}

// Ten bits are used only when asked for and supported by the mode; otherwise the output falls back
// to 8 bits without an error. A negative channel count becomes 0, which turns sound off.
HardwareProgramOutput::HardwareProgramOutput(std::shared_ptr<ProgramPlayout> playout, HardwareOutputMode mode,
                                             bool tenBit, int64_t audioChannels, std::string deviceName)
    : playout_(std::move(playout)),
      mode_(std::move(mode)),
      pixelFormat_(tenBit && mode_.supportsTenBit ? pixelFormat10BitYUV : pixelFormat8BitYUV),
      channels_(std::max<int64_t>(audioChannels, 0)),
      deviceName_(std::move(deviceName)),
      queue_(queueLabel, SerialQueue::Priority::userInteractive) {}

HardwareProgramOutput::~HardwareProgramOutput() { shutdown(); }

void HardwareProgramOutput::start(HardwareOutputConnection connection) {
    // The error is carried off the queue as text and thrown on the caller's thread.
    std::optional<std::string> failure;
    queue_.sync([&] {
        try {
            playout_->start(mode_.modeID, pixelFormat_, connection, channels_, prerollFrames);
        } catch (const std::exception& error) {
            failure = error.what();
        }
    });
    if (failure) throw CaptureError::hardware(*failure);
    AppLog::shared().notice(LogCategory::app, [&] {
        return "Hardware output: " + deviceName_ + ", " + mode_.name + ", " + std::to_string(channels_) +
               " audio channels";
    });
}

void HardwareProgramOutput::stop() {
    queue_.sync([&] {
        playout_->stop();
        transfer_.reset();
        lastPicture_.reset();
    });
}

void HardwareProgramOutput::shutdown() {
    {
        // The flag is set before the queue is waited for, so didTick adds no more work. The lock
        // must be released by then: a queued tick takes the same mutex, and both sides would wait
        // for each other.
        std::lock_guard lock(statsMutex_);
        if (shutDown_) return;
        shutDown_ = true;
    }
    if (queue_.isCurrent()) return;
    queue_.sync([&] {
        playout_->stop();
        transfer_.reset();
    });
}

void HardwareProgramOutput::didTick(ProgramClock&, const ProgramTick& tick) {
    {
        std::lock_guard lock(statsMutex_);
        if (shutDown_) return;
    }
    // The tick is admitted on the clock's thread, before the task is posted, and marked as taken
    // once the task starts on the queue.
    queue_.async([this, waiting = backlog_.admit(tick)] {
        backlog_.taken(waiting);
        handle(waiting.tick, waiting.pictureLeftOut);
    });
}

void HardwareProgramOutput::handleTickForTesting(const ProgramTick& tick) {
    // Runs at once on the queue, past the backlog and the shutdown check.
    queue_.sync([&] { handle(tick, false); });
}

std::optional<MediaTime> HardwareProgramOutput::origin() const {
    std::optional<MediaTime> out;
    // `origin_` is written on the queue, so it is read there rather than under the mutex.
    const_cast<SerialQueue&>(queue_).sync([&] { out = origin_; });
    return out;
}

int64_t HardwareProgramOutput::conversions() const {
    int64_t out = 0;
    const_cast<SerialQueue&>(queue_).sync([&] { out = conversions_; });
    return out;
}

void HardwareProgramOutput::handle(const ProgramTick& tick, bool pictureLeftOut) {
    if (!playout_->isRunning()) return;
    if (pictureLeftOut) {
        std::lock_guard lock(statsMutex_);
        ++picturesLeftOut_;
    }
    const int64_t buffered = playout_->bufferedFrames();
    // The device's buffer is full, so the whole tick is skipped, sound included, to let it drain.
    if (buffered >= fullQueue) {
        {
            std::lock_guard lock(statsMutex_);
            ++corrections_;
        }
        // Called only to advance the pacing count. With Program at 25 and output at 50, a skipped
        // tick still counts its 2 pictures; otherwise the next one would deliver 4 and refill the
        // buffer.
        picturesDue(tick);
        return;
    }
    scheduleTick(tick, false, pictureLeftOut);
    // `buffered` was read before this tick was scheduled. At 0 or 1 the device is about to run
    // dry, so one extra picture and a tick's length of silence are added.
    if (buffered <= 1) {
        {
            std::lock_guard lock(statsMutex_);
            ++corrections_;
        }
        scheduleTick(tick, true, pictureLeftOut);
    }
}

void HardwareProgramOutput::scheduleTick(const ProgramTick& tick, bool silent, bool pictureLeftOut) {
    // A tick whose picture was left out keeps its place with the last picture, not with black.
    PixelBufferRef picture = pictureLeftOut ? lastPicture_ : nullptr;
    // Also reached when a picture was left out but no earlier one exists. A failed conversion ends
    // in black.
    if (!picture && tick.frame && tick.frame->pixelBuffer) picture = conform(tick.frame->pixelBuffer);
    if (!picture) picture = blackPicture();
    lastPicture_ = picture;
    // The extra silent pass adds exactly one picture and leaves the pacing count alone.
    const int64_t count = silent ? 1 : picturesDue(tick);
    if (picture) {
        for (int64_t i = 0; i < count; ++i) {
            const bool accepted = playout_->schedule(picture);
            // Locked only after the device call, so readers of the counters never wait for the
            // device. One accepted picture clears the run of refusals.
            std::lock_guard lock(statsMutex_);
            if (accepted) {
                ++scheduled_;
                refusedInARow_ = 0;
            } else {
                ++refusedInARow_;
            }
        }
    }
    if (channels_ <= 0) return;
    const size_t samples = tick.audio.size();
    // Program sound is interleaved stereo, so two samples make one frame.
    const int64_t frames = int64_t(samples / 2);
    if (frames == 0) return;
    // Zero filling silences channels beyond the second, and all of them in the silent pass. 1600
    // frames on 8 channels need 12800 values, with frame i starting at i * 8.
    samples_.assign(size_t(frames * channels_), 0);
    if (!silent) {
        for (int64_t i = 0; i < frames; ++i) {
            int32_t* out = &samples_[size_t(i * channels_)];
            out[0] = toSample(tick.audio[size_t(2 * i)]);
            // A mono output carries the first channel alone, not a mix.
            if (channels_ != 1) out[1] = toSample(tick.audio[size_t(2 * i + 1)]);
        }
    }
    playout_->scheduleAudio(samples_.data(), frames);
}

int64_t HardwareProgramOutput::picturesDue(const ProgramTick& tick) {
    const double programRate = tick.frameRate.fps();
    const double outputRate = mode_.frameRate.fps();
    // Rates within 1 % of each other, such as 59.94 and 60, get one picture per tick, and handle()
    // corrects the drift. The negated tests also catch a NaN rate.
    if (!(programRate > 0) || !(outputRate > 0) || std::fabs(programRate - outputRate) / outputRate < 0.01) return 1;
    if (!origin_) origin_ = tick.time;
    const double elapsed = (tick.time - *origin_).seconds();
    if (!std::isfinite(elapsed)) return 1;
    // Counts the output pictures needed by the end of this tick, from the origin on, so rounding
    // never adds up. From 24 to 60 fps the first tick gives ceil(2.5) = 3 and the second reaches
    // 5, so it gets 2. The small subtraction stops a 5 computed a hair too high from becoming 6.
    const int64_t due = int64_t(std::ceil(outputRate * (elapsed + 1.0 / programRate) - 0.000001));
    const int64_t answer = std::max<int64_t>(due - outputFrames_, 0);
    // Never moves back: if time jumps backwards, ticks get 0 pictures until it catches up.
    outputFrames_ = std::max(outputFrames_, due);
    return answer;
}

bool HardwareProgramOutput::ensurePool() {
    if (pool_) return true;
    // Checked before the sizes are narrowed to int. After a failure the next call tries again.
    if (mode_.width <= 0 || mode_.height <= 0 || mode_.width > 16384 || mode_.height > 16384) return false;
    pool_ = PixelBufferPool::create(pixelFormat_ == pixelFormat10BitYUV ? PixelFormat::v210 : PixelFormat::uyvy422,
                                    int(mode_.width), int(mode_.height), poolBuffers);
    return pool_ != nullptr;
}

PixelBufferRef HardwareProgramOutput::blackPicture() {
    if (black_) return black_;
    if (!ensurePool()) return nullptr;
    // Built once and kept for the output's life, so it never goes back to the pool.
    black_ = PixelBuffer::create(pool_->format(), pool_->width(), pool_->height());
    if (black_) fillBlack(*black_);
    return black_;
}

PixelBufferRef HardwareProgramOutput::conform(const PixelBufferRef& source) {
    const PixelFormat wanted = pixelFormat_ == pixelFormat10BitYUV ? PixelFormat::v210 : PixelFormat::uyvy422;
    if (source->width() == mode_.width && source->height() == mode_.height && source->format() == wanted)
        return source;
    // The same source buffer again, as in the extra silent pass, reuses its converted picture.
    if (convertedSource_ == source && convertedOut_) return convertedOut_;
    if (!ensurePool()) return nullptr;
    if (!transfer_)
        transfer_ = std::make_unique<LetterboxTransfer>(mode_.height >= 720 ? LetterboxTransfer::Matrix::bt709
                                                                            : LetterboxTransfer::Matrix::bt601);
    PixelBufferRef out = pool_->acquire();
    if (!out) return nullptr;
    // Pool buffers are reused and may hold an old picture, so bars must be painted. Shapes are
    // compared by cross-multiplying: 1280x720 into 1920x1080 gives 1382400 on both sides and needs
    // no bars, while 1440x1080 does.
    if (!convertSameSize(*source, *out)) {
        // Bars around a picture of another shape are black; a v210 transfer blacks them itself.
        if (wanted != PixelFormat::v210 &&
            int64_t(source->width()) * mode_.height != int64_t(source->height()) * mode_.width)
            fillBlack(*out);
        if (!transfer_->transfer(*source, *out)) return nullptr;
    }
    ++conversions_;
    convertedSource_ = source;
    convertedOut_ = out;
    return out;
}

// False sends the caller on to the letterbox transfer, whether the sizes differ, the formats have
// no direct path or a conversion failed.
bool HardwareProgramOutput::convertSameSize(const PixelBuffer& source, PixelBuffer& out) {
    if (source.width() != out.width() || source.height() != out.height()) return false;
    const VideoColorspace colorspace = mode_.height >= 720 ? VideoColorspace::rec709 : VideoColorspace::rec601;
    if (PictureConverter::converts(source.format(), out.format())) return converter_.convert(source, colorspace, out);
    // BGRA into v210 by way of '2vuy': Program pictures carry 8 bits per component anyway.
    if (out.format() != PixelFormat::v210 || !PictureConverter::converts(source.format(), PixelFormat::uyvy422))
        return false;
    if (!staging_ || staging_->width() != out.width() || staging_->height() != out.height())
        staging_ = PixelBuffer::create(PixelFormat::uyvy422, out.width(), out.height());
    return staging_ && converter_.convert(source, colorspace, *staging_) &&
           converter_.convert(*staging_, colorspace, out);
}

HardwareProgramOutputStatus HardwareProgramOutput::status() const {
    HardwareProgramOutputStatus s;
    int refused = 0;
    int64_t leftOut = 0;
    {
        // The counters are copied under one lock so they belong together; the playout is asked
        // afterwards, outside it.
        std::lock_guard lock(statsMutex_);
        s.framesScheduled = scheduled_;
        s.driftCorrections = corrections_;
        leftOut = picturesLeftOut_;
        refused = refusedInARow_;
    }
    // Repeated refusals outrank the playout's own report that it is running.
    if (refused >= refusalsUntilFailed) {
        s.state = HardwareProgramOutputStatus::State::failed;
        s.failure = deviceName_ + " stopped taking pictures. Is it still connected?";
    } else {
        s.state = playout_->isRunning() ? HardwareProgramOutputStatus::State::running
                                        : HardwareProgramOutputStatus::State::off;
    }
    s.deviceName = deviceName_;
    s.modeName = mode_.name;
    s.framesLate = playout_->framesLate();
    // Pictures left out in the backlog never reached the device, so they are added to its own
    // count of drops.
    s.framesDropped = playout_->framesDropped() + leftOut;
    s.buffered = playout_->bufferedFrames();
    s.reference = playout_->referenceStatus();
    return s;
}

}  // namespace velmorant
