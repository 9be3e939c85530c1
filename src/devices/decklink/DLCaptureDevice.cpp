/*
 * Runs one DeckLink input from start to stop and turns the driver's callbacks into calls on a
 * weakly held delegate. Starting, stopping and format changes alter the input under stateMutex_.
 * The frame path takes no part in that lock: it reads its settings from atomics, copies the
 * picture into a pooled buffer and hands over picture, then sound. Pictures that cannot be copied
 * are told one by one and also counted, and the count is reported in batches.
 */
#include "devices/decklink/DLCaptureDevice.h"

#include <cstring>
#include <limits>

namespace velmorant {

using namespace decklink;

/// Registered with the input; holds the device weakly, so a callback that races the device's
/// destruction does nothing.
class DLCaptureDevice::InputCallback final : public decklink::InputCallback {
public:
    explicit InputCallback(std::weak_ptr<DLCaptureDevice> device) : device_(std::move(device)) {}
    Result videoInputFormatChanged(uint32_t events, const DisplayMode* newMode, uint32_t detectedFlags) override {
        // The pointer from lock() keeps the device alive until the handler returns.
        if (auto device = device_.lock()) device->handleFormatChange(events, newMode, detectedFlags);
        return Result::ok;
    }
    Result videoInputFrameArrived(VideoInputFrame* frame, AudioInputPacket* audio) override {
        if (auto device = device_.lock()) device->handleFrame(frame, audio);
        return Result::ok;
    }

private:
    std::weak_ptr<DLCaptureDevice> device_;
};

namespace {

constexpr int64_t nanosPerSecond = 1'000'000'000;

// Only these two layouts can be pooled; for any other, copyPicture returns null and the picture
// counts as a drop.
std::optional<PixelFormat> bufferFormat(uint32_t pixelFormat) {
    switch (pixelFormat) {
        case pixelFormat8BitYUV: return PixelFormat::uyvy422;
        case pixelFormat10BitYUV: return PixelFormat::v210;
        default: return std::nullopt;
    }
}

}  // namespace

// The device must be owned by a shared_ptr, because start takes weak_from_this() for the callback.
std::shared_ptr<DLCaptureDevice> DLCaptureDevice::create(std::shared_ptr<DeckLink> deckLink, DLDeviceInfo info,
                                                         HostClock& clock) {
    return std::make_shared<DLCaptureDevice>(std::move(deckLink), std::move(info), clock);
}

std::shared_ptr<DLCaptureDevice> DLCaptureDevice::create(std::shared_ptr<DeckLink> deckLink, HostClock& clock) {
    // Read before the move below, which leaves deckLink empty.
    DLDeviceInfo info(*deckLink);
    return create(std::move(deckLink), std::move(info), clock);
}

// Members initialise in declaration order, so input_ and config_ are taken from deckLink_, not
// from the parameter that has been moved from. Either may be null, and the methods test for it.
DLCaptureDevice::DLCaptureDevice(std::shared_ptr<DeckLink> deckLink, DLDeviceInfo info, HostClock& clock)
    : deckLink_(std::move(deckLink)),
      input_(deckLink_->input()),
      config_(deckLink_->configuration()),
      clock_(clock),
      info_(std::move(info)) {}

DLCaptureDevice::~DLCaptureDevice() {
    std::lock_guard lock(stateMutex_);
    stopLocked();
}

DLDeviceInfo DLCaptureDevice::info() const {
    std::lock_guard lock(infoMutex_);
    return info_;
}

// Returns a strong reference, so the delegate cannot be destroyed while a caller is still using
// it; null once it is gone.
std::shared_ptr<DLCaptureDelegate> DLCaptureDevice::delegate() const {
    std::lock_guard lock(delegateMutex_);
    return delegate_.lock();
}

void DLCaptureDevice::setDelegate(std::weak_ptr<DLCaptureDelegate> delegate) {
    std::lock_guard lock(delegateMutex_);
    delegate_ = std::move(delegate);
}

DLDeviceInfo DLCaptureDevice::refreshInfo() {
    // The hardware is read before infoMutex_ is taken, so info() never waits for the driver.
    DLDeviceInfo fresh(*deckLink_);
    std::lock_guard lock(infoMutex_);
    info_ = fresh;
    return fresh;
}

std::vector<DLDisplayMode> DLCaptureDevice::supportedModesForConnection(uint32_t connection) const {
    std::vector<DLDisplayMode> modes;
    if (!input_) return modes;
    for (const auto& mode : input_->displayModes()) {
        if (!mode) continue;
        DLDisplayMode m(*mode, input_.get(), connection);
        if (m.supports8BitYUV || m.supports10BitYUV) modes.push_back(std::move(m));
    }
    return modes;
}

void DLCaptureDevice::start(uint32_t modeID, uint32_t pixelFormat, uint32_t connection, bool autoDetect,
                            int audioChannels, int audioBitDepth) {
    std::lock_guard lock(stateMutex_);
    if (!input_) throw DLCaptureError(1, noInputText);
    if (capturing_.load()) stopLocked();

    connection_ = connection;
    preferredPixelFormat_ = pixelFormat;
    // Detection is asked for only when the card reports that it can do it.
    autoDetect_ = autoDetect && info().supportsFormatDetection;
    audioChannels_ = audioChannels;
    // Any depth other than 16 becomes 32, so 24 gives 32. The driver and handleAudio's byte
    // arithmetic both use this value.
    audioBitDepth_ = audioBitDepth == 16 ? 16 : 32;

    if (config_ && connection != 0) config_->setInt(configVideoInputConnection, connection);
    // A mode of 1001/60000 sets timeScale_ to 60000, so one frame lasts 1001 units in the times
    // the delegate gets.
    if (auto mode = input_->displayMode(modeID)) {
        int64_t duration = 0, scale = 0;
        // A mode without a usable rate keeps the time scale there is.
        if (succeeded(mode->frameRate(duration, scale)) && scale > 0 && scale <= std::numeric_limits<int32_t>::max())
            timeScale_ = scale;
    }
    // Made here and not in the constructor, where weak_from_this() would still be empty. Later
    // starts reuse it.
    if (!callback_) callback_ = std::make_shared<InputCallback>(weak_from_this());
    input_->setCallback(callback_);

    Result enabled = input_->enableVideoInput(modeID, pixelFormat, autoDetect_ ? enableFormatDetection : 0);
    if (!succeeded(enabled)) {
        input_->setCallback(nullptr);
        throw DLCaptureError(int32_t(enabled), enabled == Result::accessDenied ? inUseText : refusedModeText);
    }
    // handleFormatChange compares against this pair to ignore a detection of what is already
    // enabled.
    enabledMode_ = modeID;
    enabledPixelFormat_ = pixelFormat;

    if (audioChannels > 0) {
        uint32_t sampleType = uint32_t(audioBitDepth_.load());
        if (!succeeded(input_->enableAudioInput(audioSampleRate48k, sampleType, uint32_t(audioChannels)))) {
            // If the requested channel count is refused, the card's maximum is tried once: 8
            // refused on a 16-channel card becomes 16. If that fails too, audioChannels_ is 0,
            // handleFrame skips sound and the capture goes on with pictures alone.
            int64_t maximum = info().maxAudioChannels;
            if (maximum < 1 || maximum == audioChannels ||
                !succeeded(input_->enableAudioInput(audioSampleRate48k, sampleType, uint32_t(maximum))))
                audioChannels_ = 0;
            else
                audioChannels_ = int(maximum);
        }
    }

    Result started = input_->startStreams();
    // Undoes the steps above, so a failed start leaves no input enabled and no callback
    // registered.
    if (!succeeded(started)) {
        input_->disableVideoInput();
        input_->disableAudioInput();
        input_->setCallback(nullptr);
        throw DLCaptureError(int32_t(started), streamsFailedText);
    }
    // Makes the next picture report its signal state even if it equals the old one.
    lockKnown_ = false;
    capturing_ = true;
}

// The inner scope frees stateMutex_ before the delegate is called.
void DLCaptureDevice::stop() {
    {
        std::lock_guard lock(stateMutex_);
        stopLocked();
    }
    // The tail of a burst of drops is told, not left for a next capture.
    if (auto d = delegate()) reportDrops(d, true);
}

// Needs stateMutex_ held by the caller. When nothing is running it still clears the callback, so
// repeated calls do no harm.
void DLCaptureDevice::stopLocked() {
    if (!input_) return;
    if (capturing_.load()) {
        input_->stopStreams();
        input_->disableVideoInput();
        input_->disableAudioInput();
    }
    input_->setCallback(nullptr);
    capturing_ = false;
    locked_ = false;
}

void DLCaptureDevice::handleFormatChange(uint32_t events, const DisplayMode* mode, uint32_t flags) {
    if (!mode || !input_) return;
    // Chooses the 4:2:2 format to reopen with. RGB sources follow their own depth: 8-bit gives
    // 8-bit YUV, anything deeper 10-bit. Other 10- or 12-bit sources give 10-bit unless the caller
    // of start preferred 8-bit. With no depth flag the result is 8-bit.
    uint32_t pixelFormat;
    if (flags & detectedRGB444)
        pixelFormat = (flags & detected8BitDepth) ? pixelFormat8BitYUV : pixelFormat10BitYUV;
    else if (flags & (detected12BitDepth | detected10BitDepth))
        pixelFormat = preferredPixelFormat_ == pixelFormat8BitYUV ? pixelFormat8BitYUV : pixelFormat10BitYUV;
    else
        pixelFormat = pixelFormat8BitYUV;
    if (!(events & (eventDisplayModeChanged | eventFieldDominanceChanged | eventColorspaceChanged))) return;

    uint32_t code = mode->mode();
    bool failed = false;
    {
        std::lock_guard lock(stateMutex_);
        // A callback can arrive after stop, or repeat the enabled format. Reopening in the second
        // case would interrupt the pictures for nothing.
        if (!capturing_.load() || (code == enabledMode_ && pixelFormat == enabledPixelFormat_)) return;
        // The input is paused while it is reconfigured, and the flush below discards what was
        // queued in the old format before streaming resumes.
        input_->pauseStreams();
        uint32_t enableFlags = enableFormatDetection | ((flags & detectedDualStream3D) ? enableDualStream3D : 0);
        if (succeeded(input_->enableVideoInput(code, pixelFormat, enableFlags))) {
            enabledMode_ = code;
            enabledPixelFormat_ = pixelFormat;
            int64_t duration = 0, scale = 0;
            if (succeeded(mode->frameRate(duration, scale)) && scale > 0 &&
                scale <= std::numeric_limits<int32_t>::max())
                timeScale_ = scale;
            input_->flushStreams();
            input_->startStreams();
        } else {
            failed = true;
        }
    }
    // Called with stateMutex_ released: the mutex is not recursive, so a delegate that called stop
    // from here would otherwise lock it twice.
    auto d = delegate();
    if (!d) return;
    if (failed)
        d->didFailWithMessage(*this, reopenFailedText);
    else
        d->didDetectFormatChange(*this, DLDisplayMode(*mode, input_.get(), connection_.load()), pixelFormat);
}

void DLCaptureDevice::handleFrame(VideoInputFrame* frame, AudioInputPacket* audio) {
    // Without a delegate, pictures and sound are discarded and not counted as drops.
    auto d = delegate();
    if (!d) return;
    if (frame) {
        bool locked = (frame->flags() & frameHasNoInputSource) == 0;
        if (!lockKnown_.load() || locked != locked_.load()) {
            lockKnown_ = true;
            locked_ = locked;
            d->signalLockedDidChange(*this, locked);
        }
        // Loaded once, so every time given with this picture is in the same scale even if the
        // format changes meanwhile.
        const int64_t timeScale = timeScale_.load();
        int64_t streamTime = 0, duration = 0, hardwareTime = 0, hardwareDuration = 0;
        frame->streamTime(streamTime, duration, timeScale);
        frame->hardwareReferenceTimestamp(timeScale, hardwareTime, hardwareDuration);
        // Stays empty when the picture has no timecode or its text cannot be read; a successful
        // read without text gives an empty string.
        std::optional<std::string> timecode;
        if (const Timecode* tc = frame->timecode(timecodeRP188Any)) {
            std::optional<std::string> text;
            if (succeeded(tc->string(text))) timecode = text.value_or("");
        }
        // A good picture also calls reportDrops, so earlier drops are told once their second has
        // passed, without waiting for another drop.
        if (PixelBufferRef buffer = copyPicture(*frame)) {
            d->didReceiveFrame(*this, buffer, streamTime, duration, timeScale, hardwareTime, locked, timecode);
            reportDrops(d, false);
        } else {
            countDrop(d);
        }
    }
    // Sound is passed on even when the picture is absent or was dropped.
    if (audio && audioChannels_.load() > 0) handleAudio(*audio, d);
}

PixelBufferRef DLCaptureDevice::copyPicture(VideoInputFrame& frame) {
    const int64_t width = frame.width(), height = frame.height(), rowBytes = frame.rowBytes();
    auto format = bufferFormat(frame.pixelFormat());
    // A layout without a pool format, or a size no picture can have, is not copied.
    if (!format || width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
    // Rows shorter than the format needs would leave part of each line without data.
    if (rowBytes < int64_t(PixelBuffer::minimumRowBytes(*format, int(width), 0))) return nullptr;
    if (!ensurePool(int(width), int(height), *format)) return nullptr;
    PixelBufferRef buffer = pool_->acquire(poolAllocationThreshold);
    if (!buffer) return nullptr;

    VideoBuffer* video = frame.videoBuffer();
    // Once access has started, no return comes before endAccess, so the two calls stay paired.
    if (!video || !succeeded(video->startAccess())) return nullptr;
    const void* bytes = nullptr;
    size_t size = 0;
    bool copied = false;
    // Dividing avoids an overflow in rowBytes × height. With rows of 3840 bytes and 1080 lines,
    // 4147200 bytes hold exactly 1080 rows and pass; one byte less gives 1079 and nothing is
    // copied.
    if (succeeded(video->bytes(bytes, size)) && bytes && size / size_t(rowBytes) >= size_t(height)) {
        auto* src = static_cast<const uint8_t*>(bytes);
        uint8_t* dst = buffer->data();
        const size_t stride = buffer->stride();
        if (stride == size_t(rowBytes)) {
            std::memcpy(dst, src, size_t(height) * stride);
        } else {
            // The strides differ, so each row is copied by the shorter one, which stays inside
            // both buffers.
            const size_t row = std::min(stride, size_t(rowBytes));
            for (int64_t y = 0; y < height; ++y) std::memcpy(dst + size_t(y) * stride, src + size_t(y) * rowBytes, row);
        }
        copied = true;
    }
    video->endAccess();
    return copied ? buffer : nullptr;
}

// Keeps the pool while size and format match. If creation fails, pool_ is null and the next
// picture tries again.
bool DLCaptureDevice::ensurePool(int width, int height, PixelFormat format) {
    if (pool_ && pool_->width() == width && pool_->height() == height && pool_->format() == format) return true;
    pool_ = PixelBufferPool::create(format, width, height, poolAllocationThreshold);
    return pool_ != nullptr;
}

// The single loss is told before the batch that includes it.
void DLCaptureDevice::countDrop(const std::shared_ptr<DLCaptureDelegate>& delegate) {
    delegate->didLoseFrame(*this);
    droppedSinceReport_.fetch_add(1);
    reportDrops(delegate, false);
}

void DLCaptureDevice::reportDrops(const std::shared_ptr<DLCaptureDelegate>& delegate, bool force) {
    if (droppedSinceReport_.load() == 0) return;
    const int64_t now = clock_.now();
    // Unless forced, a batch waits until more than a second has passed since the last; the count
    // keeps growing until then.
    if (!force && now - lastDropReport_.load() <= nanosPerSecond) return;
    // Taking and clearing in one step means that if stop and the driver's thread both get here,
    // only one reports the count.
    uint64_t count = droppedSinceReport_.exchange(0);
    if (count == 0) return;
    lastDropReport_ = now;
    delegate->didDropFrames(*this, count);
}

void DLCaptureDevice::handleAudio(AudioInputPacket& audio, const std::shared_ptr<DLCaptureDelegate>& delegate) {
    const int64_t frames = audio.sampleFrameCount();
    const int channels = audioChannels_.load();
    const int bitDepth = audioBitDepth_.load();
    if (frames <= 0) return;
    const void* bytes = nullptr;
    size_t size = 0;
    if (!succeeded(audio.bytes(bytes, size)) || !bytes) return;
    // One sample for every channel: 16 channels of 32 bits make 64 bytes.
    const size_t frameBytes = size_t(channels) * size_t(bitDepth / 8);
    // A count the packet's bytes cannot hold is not believed.
    if (frameBytes == 0 || uint64_t(frames) > size / frameBytes) return;
    const int64_t timeScale = timeScale_.load();
    int64_t packetTime = 0;
    audio.packetTime(packetTime, timeScale);
    auto* begin = static_cast<const uint8_t*>(bytes);
    // Copied, so the delegate can keep the sound after the driver's packet is gone.
    auto data = std::make_shared<const std::vector<uint8_t>>(begin, begin + size_t(frames) * frameBytes);
    delegate->didReceiveAudio(*this, std::move(data), frames, channels, bitDepth, packetTime, timeScale);
}

}  // namespace velmorant
