/*
 * Wraps one capture input of a DeckLink bridge: requests flow down through start, and the bridge's
 * callbacks flow back up to the delegate. start matches the wanted format against the modes the
 * bridge lists, starts the bridge, then stores the format it settled on. The callbacks turn raw
 * integers into times and formats and may correct that stored format while frames arrive. Formats,
 * signal state and configuration are shared between caller and callbacks under lock_, which is
 * released before the delegate or the bridge's start is called.
 */
#include "devices/decklink/DeckLinkCaptureDevice.h"

#include <cmath>
#include <optional>

#include "diagnostics/AppLog.h"

namespace velmorant {

namespace {

struct ConnectionBit {
    CaptureConnection connection;
    uint32_t bit;
};
// A bit of 0 marks a connection without a flag of its own: connectionBit returns 0 for it, the
// same answer as for a connection missing here, and connections skips it. The order of the rows
// decides the order of the inputs shown for a device.
constexpr ConnectionBit connectionBits[] = {
    {CaptureConnection::sdi, 1},        {CaptureConnection::hdmi, 2},      {CaptureConnection::opticalSDI, 4},
    {CaptureConnection::component, 8},  {CaptureConnection::composite, 16}, {CaptureConnection::sVideo, 32},
    {CaptureConnection::usb, 0},        {CaptureConnection::virtual_, 0},
};

// Value and scale form a fraction of a second: 3003 at scale 30000 is 0.1001 s. The range check
// comes before the cast, so a scale of zero, a negative one or one beyond 32 bits gives an invalid
// time instead of a truncated scale.
MediaTime timeIn(int64_t value, int64_t timeScale) {
    return timeScale > 0 && timeScale <= INT32_MAX ? MediaTime::make(value, int32_t(timeScale)) : MediaTime::invalid();
}

/// A stream time in seconds, absent when the card gave none that is usable.
std::optional<double> streamSeconds(const MediaTime& time) {
    const double seconds = time.seconds();
    return std::isfinite(seconds) ? std::optional<double>(seconds) : std::nullopt;
}

// A code without a known counterpart is treated as 8-bit YUV, so a detected format always carries
// some pixel format.
CapturePixelFormat capturePixel(uint32_t pixelFormat) {
    return capturePixelFormatFromCV(pixelFormat).value_or(CapturePixelFormat::yuv422_8bit);
}

}  // namespace

std::shared_ptr<DeckLinkCaptureDevice> DeckLinkCaptureDevice::create(std::shared_ptr<DLCaptureDevice> bridge,
                                                                     HostClock& clock) {
    // The delegate is set here and not in the constructor because a shared pointer to the object
    // exists only once make_shared has returned.
    auto device = std::make_shared<DeckLinkCaptureDevice>(std::move(bridge), clock);
    device->bridge_->setDelegate(device);
    return device;
}

// The parameter is moved into bridge_ first and info_ is then read through bridge_, which relies
// on bridge_ being declared before info_ in the class. The bridge must not be null, as it is
// dereferenced here.
DeckLinkCaptureDevice::DeckLinkCaptureDevice(std::shared_ptr<DLCaptureDevice> bridge, HostClock& clock)
    : bridge_(std::move(bridge)), info_(makeInfo(bridge_->info())), clock_(clock) {}

uint32_t DeckLinkCaptureDevice::connectionBit(CaptureConnection connection) {
    for (const auto& entry : connectionBits)
        if (entry.connection == connection) return entry.bit;
    return 0;
}

// A value of 5 (1 + 4) gives sdi and opticalSDI. Bits that match no row are ignored.
std::vector<CaptureConnection> DeckLinkCaptureDevice::connections(uint64_t bits) {
    std::vector<CaptureConnection> list;
    for (const auto& entry : connectionBits)
        if (entry.bit != 0 && (bits & entry.bit)) list.push_back(entry.connection);
    return list;
}

CaptureDeviceInfo DeckLinkCaptureDevice::makeInfo(const DLDeviceInfo& info) {
    CaptureDeviceInfo out;
    out.id = CaptureDeviceID{CaptureManufacturer::blackmagic, info.persistentID};
    out.name = info.displayName;
    out.modelName = info.modelName;
    out.busName = info.busName;
    out.inputs = connections(info.inputConnections);
    out.maxAudioChannels = info.maxAudioChannels;
    out.supportsFormatDetection = info.supportsFormatDetection;
    return out;
}

CaptureFormat DeckLinkCaptureDevice::format(const DLDisplayMode& mode, CapturePixelFormat pixel) {
    CaptureFormat format;
    format.width = mode.width;
    format.height = mode.height;
    // The mode holds 64-bit numbers while the frame rate takes 32-bit ones, so values out of range
    // stick at the limit instead of wrapping. Duration comes first: 1001 over 30000 is about 29.97
    // frames per second.
    auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    format.frameRate = FrameRate(clamp(mode.frameDuration), clamp(mode.timeScale));
    switch (mode.scanMode) {
        case 1: format.scanMode = ScanMode::interlacedUpperFieldFirst; break;
        case 2: format.scanMode = ScanMode::interlacedLowerFieldFirst; break;
        case 3: format.scanMode = ScanMode::progressiveSegmentedFrame; break;
        // Any code other than 1, 2 or 3 counts as progressive.
        default: format.scanMode = ScanMode::progressive; break;
    }
    format.pixelFormat = pixel;
    // The Rec. 2020 flag wins whatever the height. Without it height decides: 720 lines give
    // rec709, 576 lines give rec601.
    format.colorspace = mode.isRec2020 ? VideoColorspace::rec2020
                        : mode.height > 719 ? VideoColorspace::rec709
                                            : VideoColorspace::rec601;
    return format;
}

std::optional<CaptureFormat> DeckLinkCaptureDevice::activeFormat() const {
    std::lock_guard lock(lock_);
    return activeFormat_;
}

SignalStatus DeckLinkCaptureDevice::signalStatus() const {
    std::lock_guard lock(lock_);
    return signalStatus_;
}

AudioFormat DeckLinkCaptureDevice::audioFormat() const {
    std::lock_guard lock(lock_);
    return audioFormat_;
}

std::vector<CaptureFormat> DeckLinkCaptureDevice::supportedFormats(CaptureConnection connection) const {
    std::vector<CaptureFormat> formats;
    // A mode that supports both depths yields two entries, 8-bit first; one that supports neither
    // yields none.
    for (const auto& mode : bridge_->supportedModesForConnection(connectionBit(connection))) {
        if (mode.supports8BitYUV) formats.push_back(format(mode, CapturePixelFormat::yuv422_8bit));
        if (mode.supports10BitYUV) formats.push_back(format(mode, CapturePixelFormat::yuv422_10bit));
    }
    return formats;
}

void DeckLinkCaptureDevice::start(const CaptureConfiguration& configuration) {
    // Checked before anything is stored, so a refused start leaves the previous configuration in
    // place.
    if (removed_) throw CaptureError::deviceNotFound();
    const uint32_t connection = connectionBit(configuration.connection);
    {
        std::lock_guard lock(lock_);
        // Stored before the bridge starts, because signalLockedDidChange falls back on this format
        // while no active one is known.
        configuration_ = configuration;
    }
    const auto modes = bridge_->supportedModesForConnection(connection);
    if (modes.empty()) throw CaptureError::unsupportedFormat(configuration.format.description());
    const auto& wanted = configuration.format;
    // The first listed mode is the fallback when nothing matches, so an unknown format still
    // starts capture, in another mode. Only an empty list is refused. The pointer refers into
    // modes, which must therefore stay unchanged until the function ends.
    const DLDisplayMode* chosen = &modes.front();
    for (const auto& mode : modes) {
        // Duration and timescale are compared as separate numbers, not as a ratio: a mode of
        // 1001/30000 does not match a request holding 2002/60000. format is called here just to
        // translate the mode's scan code; the pixel format passed has no influence on that.
        if (mode.width == wanted.width && mode.height == wanted.height &&
            mode.frameDuration == wanted.frameRate.duration && mode.timeScale == wanted.frameRate.timescale &&
            format(mode, wanted.pixelFormat).scanMode == wanted.scanMode) {
            chosen = &mode;
            break;
        }
    }
    // Ten bits need both the request and the chosen mode to agree. Everything else is captured as
    // 8-bit, and the active format below reports the depth really used.
    const bool tenBit = wanted.pixelFormat == CapturePixelFormat::yuv422_10bit && chosen->supports10BitYUV;
    const uint32_t pixelFormat = tenBit ? decklink::pixelFormat10BitYUV : decklink::pixelFormat8BitYUV;
    const int channels = int(std::clamp<int64_t>(configuration.audioChannels, 0, 64));
    const int bitDepth = int(std::clamp<int64_t>(configuration.audioBitDepth, 0, 64));
    {
        std::lock_guard lock(lock_);
        audioFormat_ = AudioFormat{48000, configuration.audioChannels, configuration.audioBitDepth};
    }
    try {
        // Called without lock_ held, since the callbacks the bridge makes take that same lock.
        bridge_->start(chosen->modeID, pixelFormat, connection, configuration.autoDetectFormat, channels, bitDepth);
    } catch (const DLCaptureError& error) {
        // A busy device is recognised only by the words "in use" in the bridge's message.
        // Rewording that message would turn deviceBusy into startFailed.
        if (error.message().find("in use") != std::string::npos) throw CaptureError::deviceBusy();
        throw CaptureError::startFailed(error.message());
    }
    CaptureFormat active =
        format(*chosen, tenBit ? CapturePixelFormat::yuv422_10bit : CapturePixelFormat::yuv422_8bit);
    {
        std::lock_guard lock(lock_);
        activeFormat_ = active;
        // Back to unknown, so that a state left from an earlier run is not read as the current
        // one.
        signalStatus_ = SignalStatus::unknown();
    }
    AppLog::shared().notice(LogCategory::capture, [&] {
        return "DeckLink start: " + info_.name + " " + std::string(label(configuration.connection)) + " " +
               active.description() + " auto=" + (configuration.autoDetectFormat ? "true" : "false");
    });
}

void DeckLinkCaptureDevice::stop() {
    bridge_->stop();
    AppLog::shared().notice(LogCategory::capture, [&] { return "DeckLink stop: " + info_.name; });
}

void DeckLinkCaptureDevice::didReceiveFrame(DLCaptureDevice&, const PixelBufferRef& pixelBuffer, int64_t streamTime,
                                            int64_t duration, int64_t timeScale, int64_t hardwareTime, bool hasSignal,
                                            const std::optional<std::string>& timecode) {
    std::optional<CaptureFormat> active;
    {
        std::lock_guard lock(lock_);
        // Until start or a detection has stored a format, frames are discarded, as they could not
        // be described.
        if (!activeFormat_) return;
        // The buffer itself is the authority on pixel format: if it differs from the stored one,
        // the stored one is corrected for this frame and for later calls of activeFormat. An
        // unrecognised buffer format changes nothing.
        if (auto pixel = capturePixelFormatFromCV(uint32_t(pixelBuffer->format()));
            pixel && *pixel != activeFormat_->pixelFormat)
            activeFormat_->pixelFormat = *pixel;
        // A copy is taken so that the delegate runs without the lock. The mutex is not recursive,
        // and a delegate asking for activeFormat or signalStatus would otherwise block for ever.
        active = activeFormat_;
    }
    auto d = delegate();
    if (!d) return;
    CaptureFrame frame;
    frame.pixelBuffer = pixelBuffer;
    frame.format = *active;
    frame.streamTime = timeIn(streamTime, timeScale);
    frame.duration = timeIn(duration, timeScale);
    frame.hardwareTime = timeIn(hardwareTime, timeScale);
    // Host time is read from the clock when the callback runs, so it includes delivery delay;
    // stream and hardware times come from the values handed in.
    frame.hostTime = HostTime::toMediaTime(clock_.now());
    frame.hasValidSignal = hasSignal;
    frame.timecode = timecode;
    // The card stamps its pictures and its sound on one stream clock: the switcher pairs each
    // picture with its own sound by it, even when the driver hands several frames on at once.
    frame.mediaTime = streamSeconds(frame.streamTime);
    d->didReceiveFrame(*this, frame);
}

void DeckLinkCaptureDevice::didReceiveAudio(DLCaptureDevice&, std::shared_ptr<const std::vector<uint8_t>> data,
                                            int64_t sampleFrames, int channels, int bitDepth, int64_t streamTime,
                                            int64_t timeScale) {
    auto d = delegate();
    if (!d) return;
    CaptureAudioPacket packet;
    packet.data = std::move(data);
    packet.frameCount = sampleFrames;
    // Channels and depth are those of this packet, not the stored audioFormat_. The rate is fixed
    // at 48000, so 480 sample frames last 10 ms.
    packet.format = AudioFormat{48000, channels, bitDepth};
    packet.streamTime = timeIn(streamTime, timeScale);
    packet.hostTime = HostTime::toMediaTime(clock_.now());
    packet.mediaTime = streamSeconds(packet.streamTime);
    d->didReceiveAudio(*this, packet);
}

void DeckLinkCaptureDevice::didDetectFormatChange(DLCaptureDevice&, const DLDisplayMode& mode, uint32_t pixelFormat) {
    // The detected mode replaces the active format whole, including size and rate, and frames
    // after this point are labelled with it.
    CaptureFormat detected = format(mode, capturePixel(pixelFormat));
    {
        std::lock_guard lock(lock_);
        activeFormat_ = detected;
    }
    AppLog::shared().notice(LogCategory::format,
                            [&] { return "DeckLink detected format: " + detected.description(); });
    if (auto d = delegate()) d->didDetectFormat(*this, detected);
}

void DeckLinkCaptureDevice::signalLockedDidChange(DLCaptureDevice&, bool locked) {
    SignalStatus status;
    {
        std::lock_guard lock(lock_);
        // A locked state carries the active format or, while there is none, the requested one.
        status = locked ? SignalStatus::locked(activeFormat_.value_or(configuration_.format)) : SignalStatus::noSignal();
        signalStatus_ = status;
    }
    AppLog::shared().notice(LogCategory::capture,
                            [&] { return std::string(locked ? "Signal locked on " : "Signal lost on ") + info_.name; });
    if (auto d = delegate()) d->signalDidChange(*this, status);
}

void DeckLinkCaptureDevice::didFailWithMessage(DLCaptureDevice&, const std::string& message) {
    AppLog::shared().error(LogCategory::capture,
                           [&] { return "DeckLink error on " + info_.name + ": " + message; });
    if (auto d = delegate()) d->didFail(*this, CaptureError::hardware(message));
}

// Each call stands for one lost frame and is passed to the delegate, unlike didDropFrames, which
// only writes to the log.
void DeckLinkCaptureDevice::didLoseFrame(DLCaptureDevice&) {
    if (auto d = delegate()) d->didLoseFrames(*this, 1);
}

void DeckLinkCaptureDevice::didDropFrames(DLCaptureDevice&, uint64_t count) {
    AppLog::shared().warning(LogCategory::capture, [&] {
        return "DeckLink bridge dropped " + std::to_string(count) + " frame(s) (buffer pool exhausted)";
    });
}

}  // namespace velmorant
