/*
 * Captures picture and sound from an AJA card input on a thread of its own and hands them to a
 * weakly held delegate. `start` opens and claims the card and launches `captureLoop`, which routes
 * the input through `configure`, polls for format changes, and moves frames from the card's ring
 * into pooled buffers. `stop` raises the run's quit flag, waits for the loop and then gives the
 * card back. `lock_` guards the run's state, a generation number tells one run from the next, and
 * a process-wide gate, exit flag and loop count let capture wind down at exit.
 */
#include "devices/aja/AJACaptureDevice.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>

#include "base/ThreadPriority.h"

namespace velmorant {

std::atomic<bool> gExiting{false};

namespace {
// Capture loops still running, so the exit guard can let them end before statics go away.
// Never destroyed: exit handlers and detached threads may still use them.
struct LoopCount {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
};
LoopCount& loops() {
    static auto* count = new LoopCount;
    return *count;
}

// The flag is raised under the gate, so an `OpenCard` already under way finishes first and a later
// one sees the flag and opens nothing. The gate is released before the wait, which lasts until the
// running loops have ended, or two seconds at most.
void exitGuard() {
    {
        std::lock_guard gate(gSDKGate());
        gExiting = true;
    }
    auto& count = loops();
    std::unique_lock lock(count.mutex);
    count.ended.wait_for(lock, std::chrono::seconds(2), [&] { return count.running == 0; });
}

bool contains(const std::vector<uint32_t>& values, uint32_t value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

constexpr double formatPollSeconds = 0.5;
constexpr double dropReportSeconds = 1.0;
}  // namespace

// Never destroyed, because the exit guard still locks it while the process is going down.
std::mutex& gSDKGate() {
    static auto* gate = new std::mutex;
    return *gate;
}

void InstallExitGuard() {
    static std::once_flag once;
    std::call_once(once, [] { std::atexit(exitGuard); });
}

AJAError Failure(std::string text) { return AJAError{"AJA", -1, std::move(text)}; }

// A card without a serial number is known by its name and index, such as "Card-1" for a card named
// Card at index 1. That identity changes when the card's index does.
std::string SerialOf(const aja::AjaCard& card) {
    if (auto serial = card.serialNumber(); serial && !serial->empty()) return *serial;
    return card.displayName() + "-" + std::to_string(card.indexNumber());
}

bool AJAHardwarePresent(const aja::AjaBackend& backend) { return backend.hardwarePresent(); }

// Tries the indices in order and stops at the first one with no card. The gate is held throughout,
// so openings happen one at a time.
std::unique_ptr<aja::AjaCard> OpenCard(aja::AjaBackend& backend, const std::string& serial) {
    std::lock_guard gate(gSDKGate());
    if (gExiting || !AJAHardwarePresent(backend)) return nullptr;
    for (int index = 0; index < 16; ++index) {
        auto scratch = backend.cardAtIndex(index);
        if (!scratch) return nullptr;
        if (SerialOf(*scratch) == serial) {
            // The card opened for the comparison is let go before the same index is opened afresh
            // for the caller, so the two handles never exist together.
            scratch.reset();
            return backend.cardAtIndex(index);
        }
    }
    return nullptr;
}

// --- Frame pool ---

AJAFramePool::AJAFramePool(PixelFormat format, int width, int height, size_t rowPitch)
    : format_(format), width_(width), height_(height), rowPitch_(rowPitch) {
    buffers_.reserve(maximumBuffers);
    for (size_t i = 0; i < minimumBuffers; ++i) buffers_.push_back(PixelBuffer::create(format, width, height));
}

// The search starts after the buffer handed out last, so buffers are used in turn. With 4 buffers
// and `next_` at 4, the modulo wraps to index 0. When every buffer is held the pool grows by one,
// and at `maximumBuffers` it returns null, which the capture loop treats as a lost picture.
PixelBufferRef AJAFramePool::acquire() {
    // A buffer whose only holder is the pool is free; consumers cannot gain one without us.
    for (size_t i = 0; i < buffers_.size(); ++i) {
        size_t at = (next_ + i) % buffers_.size();
        if (buffers_[at].use_count() == 1) {
            next_ = at + 1;
            return buffers_[at];
        }
    }
    if (buffers_.size() >= maximumBuffers) return nullptr;
    buffers_.push_back(PixelBuffer::create(format_, width_, height_));
    next_ = 0;
    return buffers_.back();
}

// Returns null when the format has no usable layout. Lines before the first active one don't count
// as picture: 1112 lines with the first active at 32 give a height of 1080. A row shorter than the
// layout needs is refused, as the card's rows could not fill the picture.
std::unique_ptr<AJAFramePool> MakePool(const aja::AjaBackend& backend, uint32_t format, uint32_t pixelFormat) {
    auto descriptor = backend.formatDescriptor(format, pixelFormat);
    if (!descriptor) return nullptr;
    const int width = descriptor->pixelsPerLine;
    const int height = descriptor->lines - descriptor->firstActiveLine;
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
    const PixelFormat layout = pixelFormat == aja::fbf10BitYCbCr ? PixelFormat::v210 : PixelFormat::uyvy422;
    if (descriptor->bytesPerRow < PixelBuffer::minimumRowBytes(layout, width, 0)) return nullptr;
    return std::make_unique<AJAFramePool>(layout, width, height, descriptor->bytesPerRow);
}

void AJAStagingCopy(const uint8_t* source, size_t sourcePitch, uint8_t* destination, size_t destinationPitch,
                    int rows) {
    // Only the shorter of the two pitches is copied per row, so neither side is overrun: from 5120
    // to 5184 bytes, the last 64 of each destination row stay as they were.
    const size_t length = std::min(sourcePitch, destinationPitch);
    if (sourcePitch == destinationPitch) {
        std::memcpy(destination, source, length * size_t(std::max(rows, 0)));
        return;
    }
    for (int row = 0; row < rows; ++row)
        std::memcpy(destination + size_t(row) * destinationPitch, source + size_t(row) * sourcePitch, length);
}

// Keeps the first `channels` samples of each interleaved frame. With 16 card channels and 2
// wanted, frame 3 is read from samples 48 and 49 and written to 6 and 7. `cardChannels` must not
// be less than `channels`; the capture loop calls this only when it is greater.
void AJAAudioSubset(const int32_t* source, int cardChannels, int64_t frames, int32_t* destination, int channels) {
    if (channels == 2) {
        for (int64_t f = 0; f < frames; ++f) {
            destination[2 * f] = source[f * cardChannels];
            destination[2 * f + 1] = source[f * cardChannels + 1];
        }
        return;
    }
    for (int64_t f = 0; f < frames; ++f)
        std::memcpy(destination + f * channels, source + f * cardChannels, size_t(channels) * sizeof(int32_t));
}

// --- Device ---

std::shared_ptr<AJACaptureDevice> AJACaptureDevice::create(AJAInputInfo info, std::shared_ptr<aja::AjaBackend> backend,
                                                           HostClock& clock) {
    // The device has to live in a shared pointer, since `start` gives the capture thread a weak
    // reference taken from it.
    return std::shared_ptr<AJACaptureDevice>(new AJACaptureDevice(std::move(info), std::move(backend), clock));
}

AJACaptureDevice::AJACaptureDevice(AJAInputInfo info, std::shared_ptr<aja::AjaBackend> backend, HostClock& clock)
    : info_(std::move(info)), backend_(std::move(backend)), clock_(clock) {}

AJACaptureDevice::~AJACaptureDevice() {
    stop();
    if (thread_.joinable()) thread_.detach();  // only when destroyed on its own capture thread
}

std::shared_ptr<AJACaptureDelegate> AJACaptureDevice::delegate() const {
    std::lock_guard lock(delegateMutex_);
    return delegate_.lock();
}

void AJACaptureDevice::setDelegate(std::weak_ptr<AJACaptureDelegate> delegate) {
    std::lock_guard lock(delegateMutex_);
    delegate_ = std::move(delegate);
}

template <class F>
void AJACaptureDevice::tell(F&& call) {
    // The delegate's lock is released before the call, so a receiver may call `setDelegate` from
    // inside it, and the strong reference keeps the receiver alive until the call returns. With no
    // delegate the event is dropped.
    if (auto receiver = delegate()) call(*receiver);
}

uint32_t AJACaptureDevice::source() const {
    // Input numbers count from 1 and the card's channels from 0, so input 1 becomes channel 0; a 0
    // or negative number is taken as the first input too.
    return aja::channelToInputSource(uint32_t(std::max(info_.inputNumber - 1, 0)),
                                     info_.kind == 1 ? aja::InputKind::hdmi : aja::InputKind::sdi);
}

uint32_t AJACaptureDevice::channel() const { return aja::inputSourceToChannel(source()); }

// Opens the card just for this question. The modes come in the order of `kOfferedFormats`, and the
// list is empty when the card can't be opened.
std::vector<AJAVideoMode> AJACaptureDevice::supportedModes() const {
    auto card = OpenCard(*backend_, info_.serial);
    if (!card) return {};
    const auto supported = card->supportedVideoFormats();
    std::vector<AJAVideoMode> modes;
    for (uint32_t format : kOfferedFormats)
        if (contains(supported, format))
            if (auto mode = AJAVideoMode::modeForFormat(*backend_, format)) modes.push_back(*mode);
    return modes;
}

bool AJACaptureDevice::start(uint32_t formatID, uint32_t pixelFormat, bool autoDetect, int audioChannels,
                             AJAError* error) {
    std::lock_guard guard(lock_);
    if (running_) return true;
    auto fail = [&](const char* text) {
        if (error) *error = Failure(text);
        return false;
    };
    card_ = OpenCard(*backend_, info_.serial);
    if (!card_ || !card_->isDeviceReady())
        return fail("The card is not ready (is AJA Desktop Software installed and the card powered?)");
    if (!card_->canDoCapture()) return fail("This card is playback-only");
    // Ten-bit capture needs both the request for v210 and a card that supports it; any other
    // combination captures 8-bit.
    const uint32_t sdkPixelFormat =
        pixelFormat == uint32_t(PixelFormat::v210) && contains(card_->supportedPixelFormats(), aja::fbf10BitYCbCr)
            ? aja::fbf10BitYCbCr
            : aja::fbf8BitYCbCr;
    // A card that can't run its channels in different formats is claimed whole for this process.
    // `acquired_` remembers the claim, so that `stop` releases it with the same tag and process
    // id.
    if (card_->canDoMultiFormat()) {
        card_->setMultiFormatMode(true);
    } else {
        if (!card_->acquireStream(kAJAApplicationTag, int32_t(getpid())))
            return fail("The card is in use by another application");
        acquired_ = true;
    }
    // The mode found on the card is kept for `stop` to put back.
    savedTaskMode_ = card_->taskMode();
    card_->setTaskMode(aja::taskModeOEM);
    // Each run gets its own quit flag, shared with its thread. A loop from an earlier run
    // therefore keeps seeing its own raised flag after a new start.
    quit_ = std::make_shared<std::atomic<bool>>(false);
    const uint64_t generation = ++generation_;
    running_ = true;
    const int channels = audioChannels >= 3 ? audioChannels : 2;
    // A loop that ended by itself leaves a joinable thread behind, and assigning over one would
    // terminate the process. Joining under `lock_` doesn't deadlock, because that loop cleared
    // `running_` in its last use of the lock.
    if (thread_.joinable()) thread_.join();
    {
        // Counted before the thread exists, so the exit guard can't miss a loop that was launched
        // but has not run yet.
        std::lock_guard count(loops().mutex);
        ++loops().running;
    }
    std::weak_ptr<AJACaptureDevice> weak = weak_from_this();
    thread_ = std::thread([weak, card = card_, quit = quit_, generation, formatID, sdkPixelFormat, autoDetect,
                           channels] {
        ThreadPriority::applyToCurrentThread(ThreadPriority::Class::userInteractive);
        // The loop holds the device for as long as it runs, so dropping the last outside reference
        // does not end capture; `stop` or process exit does.
        if (auto self = weak.lock())
            self->captureLoop(card, quit, generation, formatID, sdkPixelFormat, autoDetect, channels);
        auto& count = loops();
        std::lock_guard lock(count.mutex);
        --count.running;
        count.ended.notify_all();
    });
    return true;
}

void AJACaptureDevice::stop() {
    std::unique_lock guard(lock_);
    if (!running_ && !thread_.joinable()) return;
    *quit_ = true;
    // The thread is moved out and the lock released before joining, because the loop itself takes
    // `lock_`, last of all in `endRun`; joining with it held would deadlock.
    std::thread thread = std::move(thread_);
    guard.unlock();
    if (thread.joinable()) {
        // `stop` can run on the capture thread, from a delegate call or when the loop's reference
        // was the last one. A thread can't join itself, so it is detached and ends once it sees
        // the quit flag.
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
    guard.lock();
    if (card_) {
        card_->autoCirculateStop(channel());
        if (subscribed_) {
            card_->unsubscribeInputVerticalEvent(channel());
            subscribed_ = false;
        }
        if (card_->isOpen()) card_->setTaskMode(savedTaskMode_);
        if (acquired_) {
            card_->releaseStream(kAJAApplicationTag, int32_t(getpid()));
            acquired_ = false;
        }
    }
    running_ = false;
}

// Stops the ring, sets format and routing, then starts the ring again; the settings must not
// change under a running transfer. False means that capture did not start, and an unsupported
// format is refused only after the ring has been stopped.
bool AJACaptureDevice::configure(aja::AjaCard& card, uint32_t format, uint32_t pixelFormat, uint32_t audioSystem) {
    const uint32_t ch = channel();
    const uint32_t src = source();
    card.autoCirculateStop(ch);
    if (!contains(card.supportedVideoFormats(), format)) return false;
    card.setVideoFormat(format, ch);
    card.setVANCModeOff(ch);
    card.setFrameBufferFormat(ch, pixelFormat);
    // RGB from HDMI passes through the colour space converter on its way to the frame store,
    // because the frame buffer formats used here are YCbCr. Other inputs go there directly.
    if (aja::isHDMISource(src) && card.hdmiInputColor(src) == aja::hdmiColorRGB) {
        card.connect(aja::cscInputXpt(ch), aja::inputSourceOutputXpt(src, true));
        card.connect(aja::frameStoreInputXpt(ch), aja::cscOutputXpt(ch));
    } else {
        card.connect(aja::frameStoreInputXpt(ch), aja::inputSourceOutputXpt(src, false));
    }
    if (audioSystem < aja::audioSystemInvalid) card.setupAudioSystem(audioSystem, src, card.maxAudioChannels());
    if (!card.autoCirculateInitForInput(ch, 7, audioSystem, aja::autoCirculateWithRP188)) return false;
    return card.autoCirculateStart(ch);
}

void AJACaptureDevice::captureLoop(std::shared_ptr<aja::AjaCard> cardRef, std::shared_ptr<std::atomic<bool>> quit,
                                   uint64_t generation, uint32_t format, uint32_t pixelFormat, bool autoDetect,
                                   int audioChannels) {
    aja::AjaCard& card = *cardRef;
    const uint32_t ch = channel();
    const uint32_t src = source();
    const uint32_t audioSystem =
        int(ch) < card.numAudioSystems() ? aja::channelToAudioSystem(ch) : aja::audioSystemInvalid;
    const int cardChannels = std::max(card.maxAudioChannels(), 0);
    const int delivered = std::min(audioChannels, cardChannels);

    card.enableChannel(ch);
    card.enableInputInterrupt(ch);
    const bool subscribed = card.subscribeInputVerticalEvent(ch);
    {
        std::lock_guard guard(lock_);
        // `stop` may already have been followed by a new start, so a run records its subscription
        // only while it is still the current one.
        if (generation == generation_) subscribed_ = subscribed;
    }
    // A two-way SDI connector has to be turned to receive first. Ten vertical interrupts then pass
    // before the input's format is read, since the reading decides what is configured.
    if (card.hasBiDirectionalSDI() && aja::isSDISource(src)) {
        card.setSDITransmitEnable(ch, false);
        card.waitForInputVerticalInterrupt(ch, 10);
    }
    const uint32_t reported = card.inputVideoFormat(src);
    // The signal's own format wins only with detection on and a signal present; otherwise capture
    // begins in the format asked for. The lock state is taken from the signal either way.
    uint32_t current = autoDetect && reported != aja::noVideoFormat ? reported : format;
    bool locked = reported != aja::noVideoFormat;

    // Clears `running_` only for its own run, so a loop that ends late does not mark a newer run
    // as stopped.
    auto endRun = [&] {
        std::lock_guard guard(lock_);
        if (generation == generation_) running_ = false;
    };
    if (!configure(card, current, pixelFormat, audioSystem)) {
        const std::string text = backend_->formatText(current, true);
        tell([&](AJACaptureDelegate& d) { d.ajaDeviceDidFailWithMessage(*this, "Could not start capture in " + text); });
        card.autoCirculateStop(ch);
        endRun();
        return;
    }
    if (autoDetect && current != format)
        if (auto mode = AJAVideoMode::modeForFormat(*backend_, current))
            tell([&](AJACaptureDelegate& d) { d.ajaDeviceDidDetectFormatChange(*this, *mode); });
    tell([&](AJACaptureDelegate& d) { d.ajaDeviceSignalLockedDidChange(*this, locked); });

    auto pool = MakePool(*backend_, current, pixelFormat);
    AJAFrameRate rate = ajaFrameRateOrDefault(backend_->frameRateOfFormat(current));
    auto stagingSize = [&](const std::unique_ptr<AJAFramePool>& p) {
        return p ? p->rowPitch() * size_t(p->height()) : size_t(0);
    };
    std::vector<uint8_t> staging(stagingSize(pool));
    std::vector<uint8_t> audio(aja::maxAudioTransferBytes);
    // Has room for as many samples as the whole transfer buffer, so a subset, which has fewer
    // channels per frame, fits.
    std::vector<int32_t> subset(aja::maxAudioTransferBytes / sizeof(int32_t));
    int64_t frameCounter = 0, audioCounter = 0;
    uint64_t lastDropped = 0;
    std::optional<int64_t> lastDropReport;
    int64_t lastPoll = clock_.now();
    // Configure stops the ring before it refuses a format; until a later configure succeeds the
    // ring stays stopped, whatever the input shows.
    bool ringStopped = false;

    while (!*quit && !gExiting) {
        const int64_t now = clock_.now();
        if (HostTime::toSeconds(now - lastPoll) > formatPollSeconds) {
            const uint32_t seen = card.inputVideoFormat(src);
            const bool seenLocked = seen != aja::noVideoFormat;
            if (seenLocked != locked) {
                locked = seenLocked;
                tell([&](AJACaptureDelegate& d) { d.ajaDeviceSignalLockedDidChange(*this, locked); });
            }
            // `current` changes only after a successful configure. If an input leaves it for a
            // refused format and then comes back, `seen` equals `current` again, and only
            // `ringStopped` gets the ring restarted.
            if (autoDetect && seenLocked && (seen != current || ringStopped)) {
                if (configure(card, seen, pixelFormat, audioSystem)) {
                    ringStopped = false;
                    pool = MakePool(*backend_, seen, pixelFormat);
                    // A format whose rate is not known keeps the rate used so far.
                    if (auto seenRate = ajaFrameRate(backend_->frameRateOfFormat(seen))) rate = *seenRate;
                    staging.assign(stagingSize(pool), 0);
                    // Restarting in the same format is not a change, so the delegate hears nothing
                    // of it.
                    if (seen != current)
                        if (auto mode = AJAVideoMode::modeForFormat(*backend_, seen))
                            tell([&](AJACaptureDelegate& d) { d.ajaDeviceDidDetectFormatChange(*this, *mode); });
                    current = seen;
                } else {
                    ringStopped = true;
                    const std::string text =
                        "The input changed to " + backend_->formatText(seen, true) + ", which this card can't capture";
                    tell([&](AJACaptureDelegate& d) { d.ajaDeviceDidFailWithMessage(*this, text); });
                }
            }
            lastPoll = now;
        }

        const aja::AutoCirculateStatus status = card.autoCirculateStatus(ch);
        // A transfer waits until the ring holds at least two frames. With one or none, or with the
        // ring stopped, the loop sleeps until the next vertical interrupt and then checks the quit
        // flag again.
        if (status.state != aja::autoCirculateRunning || status.bufferLevel <= 1) {
            card.waitForInputVerticalInterrupt(ch, 1);
            continue;
        }

        // Sample frames a transfer brought; none when the count is one the driver could not have
        // filled, or not whole frames.
        const size_t frameBytes = size_t(cardChannels) * 4;
        auto audioFrames = [&](const aja::AutoCirculateTransfer& t) -> int64_t {
            const size_t bytes = t.audioBytesTransferred;
            // With 16 channels a frame is 64 bytes, so 102400 bytes are 1600 frames, while 102402
            // bytes count as none.
            if (!t.audio || bytes == 0 || cardChannels == 0 || bytes > t.audioBytes || bytes % frameBytes != 0) return 0;
            return int64_t(bytes / frameBytes);
        };
        PixelBufferRef buffer = pool ? pool->acquire() : nullptr;
        if (!buffer) {
            // No buffer to take the picture: it is lost here, but its time still passes, so the
            // next picture and the sound after it keep their place on the card's clock.
            aja::AutoCirculateTransfer drain;
            drain.video = staging.data();
            drain.videoBytes = staging.size();
            if (audioSystem < aja::audioSystemInvalid) {
                drain.audio = audio.data();
                drain.audioBytes = audio.size();
            }
            if (card.autoCirculateTransfer(ch, drain)) {
                ++frameCounter;
                audioCounter += audioFrames(drain);
                tell([&](AJACaptureDelegate& d) { d.ajaDeviceDidLoseFrame(*this); });
            }
            continue;
        }
        const size_t pitch = pool->rowPitch();
        const int height = pool->height();
        const bool direct = buffer->stride() == pitch;
        aja::AutoCirculateTransfer transfer;
        transfer.video = direct ? buffer->data() : staging.data();
        transfer.videoBytes = pitch * size_t(height);
        if (audioSystem < aja::audioSystemInvalid) {
            transfer.audio = audio.data();
            transfer.audioBytes = audio.size();
        }
        const bool transferred = card.autoCirculateTransfer(ch, transfer);
        // The card writes rows at its own pitch. When the buffer's stride differs, the picture
        // lands in staging first and is copied row by row, and only if the transfer succeeded.
        if (transferred && !direct) AJAStagingCopy(staging.data(), pitch, buffer->data(), buffer->stride(), height);

        if (transferred) {
            // Time is counted in units of the rate's time scale: with a duration of 1001 and a
            // scale of 30000, frame 30 is at 30030, or 1.001 s.
            const int64_t streamTime = int64_t(rate.frameDuration) * frameCounter;
            // A receiver that keeps the buffer reference also keeps the pool from reusing the
            // picture; once it lets go, the buffer is free again.
            tell([&](AJACaptureDelegate& d) {
                d.ajaDeviceDidReceiveFrame(*this, buffer, streamTime, rate.frameDuration, rate.timeScale,
                                           transfer.frameTimeStamp, std::nullopt);
            });
            ++frameCounter;
            if (const int64_t frames = audioFrames(transfer); frames > 0) {
                const auto* samples = reinterpret_cast<const int32_t*>(audio.data());
                int channels = cardChannels;
                if (delivered < cardChannels) {
                    AJAAudioSubset(samples, cardChannels, frames, subset.data(), delivered);
                    samples = subset.data();
                    channels = delivered;
                }
                // The samples point into a buffer that the next transfer overwrites, so a receiver
                // must copy what it wants to keep before it returns.
                tell([&](AJACaptureDelegate& d) {
                    d.ajaDeviceDidReceiveAudio(*this, samples, frames, channels, audioCounter, 48000);
                });
                audioCounter += frames;
            }
        }
        buffer.reset();
        // Drops are reported at most once a second, and those in between add up. After a report at
        // a total of 3, a total of 5 at 0.4 s stays silent, and a total of 9 at 1.2 s is reported
        // as 6.
        if (status.droppedFrames > lastDropped &&
            (!lastDropReport || HostTime::toSeconds(clock_.now() - *lastDropReport) > dropReportSeconds)) {
            const uint64_t count = status.droppedFrames - lastDropped;
            tell([&](AJACaptureDelegate& d) { d.ajaDeviceDidDropFrames(*this, count); });
            lastDropped = status.droppedFrames;
            lastDropReport = clock_.now();
        }
    }
    card.autoCirculateStop(ch);
    // Pictures still held by receivers outlive the pool, as each reference keeps its own buffer.
    pool.reset();
    endRun();
}

}  // namespace velmorant
