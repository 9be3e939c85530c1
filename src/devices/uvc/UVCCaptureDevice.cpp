/*
 * Runs one USB camera, with an optional microphone, as a capture device that delivers pictures and
 * sound to its delegate. start() opens and configures the camera, then posts beginRunning to the
 * serial queue, where readStep reads one sample at a time and posts itself again. Sound is read on
 * its own thread but handled on the same queue, so both share one time origin. controlMutex_ keeps
 * start, stop and format queries apart, while lock_ guards the small state that other threads read
 * and is released before the delegate is called. The number in run_ ties queued work to its run:
 * work with an older number does nothing.
 */
#include "devices/uvc/UVCCaptureDevice.h"

#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "base/EngineOwnership.h"
#include "base/ThreadPriority.h"
#include "capture/CaptureError.h"
#include "diagnostics/AppLog.h"

namespace velmorant {

namespace {
constexpr int64_t nanosPerSecond = 1'000'000'000;
// A driver time stamp this far from the host clock is from another clock.
constexpr int64_t maxTimestampSkewNanos = 5 * nanosPerSecond;
constexpr int64_t stallNanos = 1'500'000'000;
// The stall check runs every 0.5 s from the third tick on: first at 1.5 s.
constexpr uint64_t firstStallTick = 3;

// Turns the backend's errno into an error the operator can act on. Codes without a case keep the
// backend's own text, such as the EIO that start() throws for a camera without a format.
CaptureError startError(const UvcBackendError& e) {
    switch (e.code()) {
        case EACCES:
        case EPERM: return CaptureError::startFailed(UVCCaptureDevice::accessOffText);
        case EBUSY: return CaptureError::deviceBusy();
        case ENODEV:
        case ENOENT:
        case ENXIO: return CaptureError::deviceNotFound();
        default: return CaptureError::startFailed(e.what());
    }
}

std::string formatsText(const std::vector<UvcFormat>& formats) {
    std::string out;
    for (const auto& format : formats) {
        if (!out.empty()) out += ", ";
        out += fmt::format("{}x{}@", format.width, format.height);
        for (size_t i = 0; i < format.ranges.size(); ++i)
            out += fmt::format("{}{:.2f}", i ? "/" : "", format.ranges[i].maxFrameRate);
    }
    return out;
}
}  // namespace

std::shared_ptr<UVCCaptureDevice> UVCCaptureDevice::create(PlatformCaptureDevice camera,
                                                           CaptureManufacturer manufacturer,
                                                           std::unique_ptr<UvcBackend> backend,
                                                           std::unique_ptr<UvcAudioSource> audio, HostClock& clock) {
    // Shared ownership is required: queued work, the timer and the sound blocks reach the device
    // through weak_from_this.
    auto* device = new UVCCaptureDevice(std::move(camera), manufacturer, std::move(backend), std::move(audio), clock);
    return shareEngine(device, device->queue_);
}

// The manufacturer is tested before the model ID, and the system's generic "UVC Camera ..." ID is
// replaced by a readable name. Other IDs are shown as they are.
std::string UVCCaptureDevice::modelName(const PlatformCaptureDevice& camera, CaptureManufacturer manufacturer) {
    if (manufacturer == CaptureManufacturer::aja) return "U-TAP (UVC)";
    if (camera.modelID.rfind("UVC Camera", 0) == 0) return "UVC capture";
    if (!camera.modelID.empty()) return camera.modelID;
    return "USB video";
}

std::string UVCCaptureDevice::busName(const PlatformCaptureDevice& camera) {
    return camera.deviceType == PlatformCaptureDevice::DeviceType::builtIn ? "Built-in" : "USB";
}

// info_ is built from camera_ and from the audio argument. camera_ must therefore be declared
// before info_ and audio_ after it; otherwise the texts would come from an unset camera, or the
// channel count would be 0 because audio was already moved away.
UVCCaptureDevice::UVCCaptureDevice(PlatformCaptureDevice camera, CaptureManufacturer manufacturer,
                                   std::unique_ptr<UvcBackend> backend, std::unique_ptr<UvcAudioSource> audio,
                                   HostClock& clock)
    : camera_(std::move(camera)),
      manufacturer_(manufacturer),
      info_{CaptureDeviceID{manufacturer, camera_.uniqueID},
            camera_.localizedName,
            modelName(camera_, manufacturer),
            busName(camera_),
            {CaptureConnection::usb},
            audio ? 2 : 0,
            true},
      clock_(clock),
      backend_(std::move(backend)),
      audio_(std::move(audio)),
      configuration_(CaptureConfiguration::standard()),
      queue_(queueLabel, SerialQueue::Priority::userInteractive, clock) {
    configuration_.connection = CaptureConnection::sdi;
}

UVCCaptureDevice::~UVCCaptureDevice() { shutdown(); }

void UVCCaptureDevice::shutdown() {
    stop();
    unplugged_.disconnectAll();
}

bool UVCCaptureDevice::isCapturing() const {
    std::lock_guard g(lock_);
    return isCapturing_;
}

std::optional<CaptureFormat> UVCCaptureDevice::activeFormat() const {
    std::lock_guard g(lock_);
    return activeFormat_;
}

SignalStatus UVCCaptureDevice::signalStatus() const {
    std::lock_guard g(lock_);
    return signalStatus_;
}

// Only refuses later starts; a run in progress goes on until stop() or until reading reports the
// camera unplugged.
void UVCCaptureDevice::markRemoved() {
    std::lock_guard g(lock_);
    removed_ = true;
}

bool UVCCaptureDevice::isRemoved() const {
    std::lock_guard g(lock_);
    return removed_;
}

std::optional<std::string> UVCCaptureDevice::audioDeviceName() const {
    if (!audio_) return std::nullopt;
    return audio_->name();
}

// The connection makes no difference here. controlMutex_ keeps start() and stop() from opening,
// reconfiguring or closing the backend during the query.
std::vector<CaptureFormat> UVCCaptureDevice::supportedFormats(CaptureConnection) const {
    std::lock_guard g(controlMutex_);
    return UVCFormatChoice::supportedFormats(backend_->formats());
}

// Makes the same choice as start() would, from the camera's current format and frame duration, but
// applies nothing.
std::optional<UVCFormatChoice::Chosen> UVCCaptureDevice::pickDeviceFormat(
    const CaptureConfiguration& configuration) const {
    std::lock_guard g(controlMutex_);
    return UVCFormatChoice::pickDeviceFormat(backend_->formats(), configuration, backend_->activeFormat(),
                                             frameDuration_);
}

// Ends a run in progress before it opens the camera again. Backend errors up to the queued part
// are thrown after camera and microphone are closed; a failure to start streaming comes later,
// through the delegate's didFail.
void UVCCaptureDevice::start(const CaptureConfiguration& configuration) {
    if (isRemoved()) throw CaptureError::deviceNotFound();
    std::lock_guard control(controlMutex_);
    stopLocked();
    configuration_ = configuration;

    try {
        backend_->open();
        const auto formats = backend_->formats();
        auto chosen = UVCFormatChoice::pickDeviceFormat(formats, configuration, backend_->activeFormat(), frameDuration_);
        // Without a match the camera keeps its present format and frameDuration_ its former value.
        if (chosen) {
            backend_->apply(chosen->format, chosen->frameDuration);
            frameDuration_ = chosen->frameDuration;
        }
        // Read back from the camera, so that the size stored below is the one it reports, also
        // when nothing was chosen.
        auto active = backend_->activeFormat();
        if (!active) throw UvcBackendError(EIO, "The camera reports no format");
        AppLog::shared().debug(LogCategory::capture,
                    [&] { return "UVC formats on " + info_.name + ": " + formatsText(formats); });

        audioRunning_ = false;
        if (audio_) {
            std::string error;
            if (audio_->open(error))
                audioRunning_ = true;
            else
                AppLog::shared().warning(LogCategory::capture, [&] {
                    return "UVC: audio device " + audio_->name() + " could not be added; capturing video only";
                });
        }

        // The rate is built from the duration of one picture: 1001/60000 s stands for 59.94
        // pictures a second. The clamp keeps a value too large for 32 bits from wrapping in the
        // cast.
        const FrameRate rate(int32_t(std::clamp<int64_t>(frameDuration_.value, INT32_MIN, INT32_MAX)),
                             frameDuration_.timescale);
        const CaptureFormat format = UVCFormatChoice::captureFormat(active->width, active->height, rate);
        {
            std::lock_guard g(lock_);
            activeFormat_ = format;
            signalStatus_ = SignalStatus::unknown();
        }
        // These fields belong to the queue's work. They can be reset here because stopLocked has
        // joined the sound thread and waited for the queue, and beginRunning is not posted yet.
        lastFrameHost_.reset();
        frames_ = 0;
        ptsAnchor_ = MediaTime::invalid();
        rateCheck_.reset();
        stallTicks_ = 0;
        backendBadFrames_ = 0;
        dropped_ = 0;
        converter_.resetCount();
        // stopLocked raises the number too: from 4 it makes 5 and this makes 6, so work queued
        // under 4 never matches again. Number and isCapturing_ must both be set before
        // beginRunning is posted, as readStep checks both.
        const uint64_t run = ++run_;
        {
            std::lock_guard g(lock_);
            isCapturing_ = true;
        }
        std::weak_ptr<UVCCaptureDevice> weak = weak_from_this();
        queue_.async([weak, run] {
            if (auto self = weak.lock()) self->beginRunning(run);
        });
        AppLog::shared().notice(LogCategory::capture, [&] {
            std::string line = "UVC start: " + info_.name + " " + format.description();
            if (audioRunning_) line += " + audio " + audio_->name();
            return line;
        });
    } catch (const UvcBackendError& e) {
        if (audio_) audio_->close();
        backend_->close();
        throw startError(e);
    }
}

// A stop() or a new start() before this runs makes the number stale, and streaming never begins.
// When streaming fails, no timer, sound thread or read step is created.
void UVCCaptureDevice::beginRunning(uint64_t run) {
    if (run != run_.load()) return;
    try {
        backend_->startStreaming();
    } catch (const UvcBackendError&) {
        {
            std::lock_guard g(lock_);
            isCapturing_ = false;
        }
        if (auto d = delegate()) d->didFail(*this, CaptureError::startFailed("Video capture would not start " + info_.name));
        return;
    }
    // What the camera really runs, once it runs.
    const MediaTime duration = backend_->activeFrameDuration();
    auto running = backend_->activeFormat();
    std::optional<CaptureFormat> stored = activeFormat();
    if (duration.isNumeric() && duration.value > 0 && running && stored) {
        // Asked for 60 pictures a second, a camera that reports a duration of 1/30 s gives 1.0 /
        // (1/30) = 30. The rates differ, so the stored format is replaced and the delegate told
        // before the first picture. The test above keeps a zero duration out of the division.
        CaptureFormat runs = UVCFormatChoice::captureFormat(running->width, running->height,
                                                            FrameRate::fromFps(1.0 / duration.seconds()));
        if (runs.frameRate != stored->frameRate || runs.width != stored->width || runs.height != stored->height) {
            {
                std::lock_guard g(lock_);
                activeFormat_ = runs;
            }
            AppLog::shared().notice(LogCategory::format, [&] {
                return "UVC device runs " + runs.description() + " (requested " +
                       configuration_.format.standardName() + ")";
            });
            if (auto d = delegate()) d->didDetectFormat(*this, runs);
        }
    }
    std::weak_ptr<UVCCaptureDevice> weak = weak_from_this();
    stallTimer_ = std::make_unique<RepeatingTimer>(
        "uvc.stall", 1, 2, 10'000'000,
        [weak](uint64_t dueTicks) {
            if (auto self = weak.lock()) self->checkStall(dueTicks);
        },
        clock_, &queue_);
    stallTimer_->start();
    // The thread may use this directly because stopLocked, which the destructor also reaches,
    // joins it before the members go.
    if (audioRunning_)
        audioThread_ = std::jthread([this, run](std::stop_token stop) { runAudio(stop, run); });
    readStep(run);
}

// Reads once and queues the next step instead of looping, so that sound blocks and stop's own work
// get their turn between reads. A bad frame or a timeout just leads to the next step.
void UVCCaptureDevice::readStep(uint64_t run) {
    if (run != run_.load() || !isCapturing()) return;
    UvcSample sample;
    switch (backend_->readFrame(readTimeoutMs, sample)) {
        case UvcReadResult::frame: handleVideo(sample); break;
        case UvcReadResult::badFrame:
        case UvcReadResult::timeout: break;
        case UvcReadResult::unplugged:
            // Reading ends; the provider retires the device once the system confirms it is gone.
            setSignal(SignalStatus::noSignal());
            unplugged_.emit();
            return;
    }
    // The backend reports a running total, so only the increase is added: 3 after an earlier 1
    // adds 2 drops.
    const uint64_t bad = backend_->badFrames();
    if (bad > backendBadFrames_) dropped_.fetch_add(bad - backendBadFrames_);
    backendBadFrames_ = bad;
    std::weak_ptr<UVCCaptureDevice> weak = weak_from_this();
    queue_.async([weak, run] {
        if (auto self = weak.lock()) self->readStep(run);
    });
}

// Picks the clock for a sample. A driver stamp of 10.00 s at host time 10.02 s is used as it is;
// one of 500 s is replaced by the host time. The first sample of a run, picture or sound, sets the
// anchor from which both stream times count, so sound that began before the anchoring picture gets
// a negative time.
MediaTime UVCCaptureDevice::timeBase(std::optional<int64_t> ptsNanos, int64_t hostNanos) {
    int64_t base = hostNanos;
    if (ptsNanos && std::llabs(*ptsNanos - hostNanos) < maxTimestampSkewNanos) base = *ptsNanos;
    MediaTime time = HostTime::toMediaTime(base);
    if (!ptsAnchor_.isValid()) ptsAnchor_ = time;
    return time;
}

void UVCCaptureDevice::handleVideo(const UvcSample& sample) {
    PixelBufferRef picture = converter_.convert(sample);
    if (!picture) {
        countDrop();
        return;
    }
    std::optional<CaptureFormat> active = activeFormat();
    if (!active) return;
    CaptureFormat format = *active;
    auto d = delegate();
    // The size of the delivered picture wins over the stored format, so the frame, the signal and
    // later pictures agree with the pixels.
    if (picture->width() != format.width || picture->height() != format.height) {
        format = UVCFormatChoice::captureFormat(picture->width(), picture->height(), format.frameRate);
        {
            std::lock_guard g(lock_);
            activeFormat_ = format;
        }
        AppLog::shared().notice(LogCategory::format, [&] { return "UVC detected format: " + format.description(); });
        if (d) d->didDetectFormat(*this, format);
    }
    // Noted for pictures that convert, even without a delegate; checkStall measures from here.
    const int64_t host = clock_.now();
    lastFrameHost_ = host;
    ++frames_;
    setSignal(SignalStatus::locked(format));

    const MediaTime base = timeBase(sample.timestampNanos, host);
    if (auto change = rateCheck_.check(host, format)) {
        {
            std::lock_guard g(lock_);
            activeFormat_ = change->format;
        }
        AppLog::shared().warning(LogCategory::format, [&] { return change->warning; });
        if (d) d->didDetectFormat(*this, change->format);
    }
    // Counted in the rate's own units: 0.5 s after the anchor is 30000 at a timescale of 60000.
    const MediaTime streamTime = (base - ptsAnchor_).convertScale(format.frameRate.timescale);
    if (frames_ <= 3)
        AppLog::shared().debug(LogCategory::capture, [&] {
            return fmt::format("UVC frame {}: pts {:.6f} used {:.6f} stream {}/{}", frames_,
                               sample.timestampNanos ? double(*sample.timestampNanos) / 1e9 : 0.0, base.seconds(),
                               streamTime.value, streamTime.timescale);
        });
    if (!d) return;
    CaptureFrame frame;
    frame.pixelBuffer = std::move(picture);
    frame.format = format;
    frame.streamTime = streamTime;
    frame.duration = format.frameRate.frameDurationTime();
    frame.hostTime = HostTime::toMediaTime(host);
    frame.hasValidSignal = true;
    d->didReceiveFrame(*this, frame);
}

// Has its own thread because the read may block up to its timeout. It only reads and stamps; each
// block gets a new buffer because the queue takes the old one over.
void UVCCaptureDevice::runAudio(std::stop_token stop, uint64_t run) {
    ThreadPriority::applyToCurrentThread(ThreadPriority::Class::userInteractive);
    while (!stop.stop_requested() && run == run_.load()) {
        auto bytes = std::make_shared<std::vector<uint8_t>>(size_t(audioBlockFrames) * UvcAudioSource::bytesPerFrame);
        const int64_t got = audio_->read(bytes->data(), audioBlockFrames, readTimeoutMs);
        if (got < 0) return;  // the microphone is gone; pictures go on
        if (got == 0) continue;
        // Taken before the block is queued, since handleAudio counts back from it and a busy queue
        // would shift the sound.
        const int64_t host = clock_.now();
        // A source that claims more than it was given room for has written nothing valid.
        if (got <= audioBlockFrames) bytes->resize(size_t(got) * UvcAudioSource::bytesPerFrame);
        std::weak_ptr<UVCCaptureDevice> weak = weak_from_this();
        queue_.async([weak, run, bytes = std::move(bytes), got, host]() mutable {
            auto self = weak.lock();
            if (self && run == self->run_.load()) self->handleAudio(std::move(bytes), got, host);
        });
    }
}

void UVCCaptureDevice::handleAudio(std::shared_ptr<std::vector<uint8_t>> bytes, int64_t frames, int64_t hostNanos) {
    if (!isCapturing()) return;
    std::optional<CaptureFormat> active = activeFormat();
    if (!active) return;
    if (!bytes || frames < 1) return;
    const size_t needed = size_t(UvcAudioSource::bytesPerFrame) * size_t(frames);
    // A block whose source claimed more than audioBlockFrames arrives at its full size, which is
    // less than needed, and is dropped here before anything reads past its end.
    if (bytes->size() < needed) {
        countDrop();
        return;
    }
    bytes->resize(needed);
    // The block's first sample was taken `frames` sample periods before it was read.
    const int64_t firstSample =
        hostNanos - divideRoundingHalfAway(__int128(frames) * nanosPerSecond, UvcAudioSource::sampleRate);
    // The microphone gives no stamp, so host time is used. At 48000 samples a second, 480 frames
    // read at 2.000 s start at 1.990 s.
    const MediaTime base = timeBase(std::nullopt, firstSample);
    CaptureAudioPacket packet;
    packet.data = std::move(bytes);
    packet.frameCount = frames;
    packet.format = AudioFormat{UvcAudioSource::sampleRate, UvcAudioSource::channels, 32};
    // Sound is placed by the sample, not rounded to whole pictures.
    packet.streamTime = (base - ptsAnchor_).convertScale(UvcAudioSource::sampleRate);
    packet.hostTime = HostTime::toMediaTime(clock_.now());
    if (auto d = delegate()) d->didReceiveAudio(*this, packet);
}

// dueTicks can cover several ticks at once, hence the sum. If no picture has come by the third
// tick the signal is reported lost. After a picture at 10.0 s, a check at 11.5 s still passes and
// one at 12.0 s does not; the next picture locks the signal again.
void UVCCaptureDevice::checkStall(uint64_t dueTicks) {
    stallTicks_ += dueTicks;
    if (stallTicks_ < firstStallTick || !isCapturing()) return;
    if (!lastFrameHost_ || clock_.now() - *lastFrameHost_ > stallNanos) setSignal(SignalStatus::noSignal());
}

// Repeating the same status is silent, so handleVideo can call this for every picture.
void UVCCaptureDevice::setSignal(const SignalStatus& status) {
    {
        std::lock_guard g(lock_);
        if (signalStatus_ == status) return;
        signalStatus_ = status;
    }
    if (status.kind() == SignalStatus::Kind::noSignal)
        AppLog::shared().warning(LogCategory::capture, [&] { return "UVC: no frames from " + info_.name; });
    else if (status.isLocked())
        AppLog::shared().notice(LogCategory::capture,
                     [&] { return "UVC signal: " + status.format()->standardName() + " on " + info_.name; });
    if (auto d = delegate()) d->signalDidChange(*this, status);
}

void UVCCaptureDevice::stop() {
    std::lock_guard control(controlMutex_);
    stopLocked();
}

// The caller holds controlMutex_. As this waits for the queue, work on the queue, delegate calls
// included, must not wait for that mutex. Calling it with nothing running is allowed.
void UVCCaptureDevice::stopLocked() {
    bool wasCapturing;
    {
        std::lock_guard g(lock_);
        wasCapturing = isCapturing_;
        isCapturing_ = false;
    }
    ++run_;  // queued work of this run does nothing from here on
    // The timer and the sound thread are made on the capture queue; they are taken there too.
    std::unique_ptr<RepeatingTimer> timer;
    std::jthread audioThread;
    // Waits for a beginRunning already under way, so its timer and thread exist to be taken; one
    // still queued sees the new number and creates none. Stopping and joining happen outside the
    // queue, which stays free meanwhile.
    queue_.sync([&] {
        timer = std::move(stallTimer_);
        audioThread = std::move(audioThread_);
    });
    if (timer) timer->stop();
    if (audioThread.joinable()) {
        audioThread.request_stop();
        audioThread.join();
    }
    // A start whose streaming failed left the camera open: it is closed as well.
    queue_.sync([&] {
        // Closed only now, as the sound thread reads audio_ until it is joined, and on the queue,
        // where readStep uses the backend.
        backend_->close();
        if (audio_) audio_->close();
    });
    {
        // Set directly and not through setSignal, so the delegate gets no signal change for a
        // stop.
        std::lock_guard g(lock_);
        signalStatus_ = SignalStatus::unknown();
    }
    if (wasCapturing) AppLog::shared().notice(LogCategory::capture, [&] { return "UVC stop: " + info_.name; });
}

}  // namespace velmorant
