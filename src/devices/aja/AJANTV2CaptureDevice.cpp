/*
 * Adapts one AJA input to the general capture device interface. Going down, `start` turns a
 * configuration into one of the card's modes and a pixel format for the bridge; coming up, the
 * bridge's calls on its capture thread become frames, audio packets, signal states and errors for
 * the delegate. `lock_` guards the configuration, active format and signal status shared by the
 * two directions. It is released before the delegate is called, so the delegate may query this
 * object.
 */
#include "devices/aja/AJANTV2CaptureDevice.h"

#include "diagnostics/AppLog.h"

namespace velmorant {

namespace {
// Each bridge stands for a single connector, so the list of inputs has one entry: HDMI for kind 1,
// SDI for anything else.
CaptureDeviceInfo infoOf(const AJAInputInfo& bridge) {
    CaptureDeviceInfo info;
    info.id = CaptureDeviceID{CaptureManufacturer::aja, bridge.persistentID};
    info.name = bridge.displayName;
    info.modelName = bridge.modelName;
    info.busName = bridge.busName;
    info.inputs = {bridge.kind == 1 ? CaptureConnection::hdmi : CaptureConnection::sdi};
    info.maxAudioChannels = bridge.maxAudioChannels;
    info.supportsFormatDetection = true;
    return info;
}
}  // namespace

std::shared_ptr<AJANTV2CaptureDevice> AJANTV2CaptureDevice::create(std::shared_ptr<AJACaptureDevice> bridge,
                                                                   HostClock& clock) {
    std::shared_ptr<AJANTV2CaptureDevice> device(new AJANTV2CaptureDevice(std::move(bridge), clock));
    // The bridge takes a weak pointer, which can only be made once a shared_ptr owns the object,
    // so this cannot move into the constructor. Being weak, it also avoids an ownership cycle with
    // `bridge_`.
    device->bridge_->setDelegate(device);
    return device;
}

// `info_` is built from `bridge_` because the parameter has been moved from. This needs `bridge_`
// to be declared ahead of `info_`, since members are initialised in declaration order.
AJANTV2CaptureDevice::AJANTV2CaptureDevice(std::shared_ptr<AJACaptureDevice> bridge, HostClock& clock)
    : bridge_(std::move(bridge)), info_(infoOf(bridge_->info())), clock_(clock),
      configuration_(CaptureConfiguration::standard()) {}

AJANTV2CaptureDevice::~AJANTV2CaptureDevice() = default;

std::optional<CaptureFormat> AJANTV2CaptureDevice::activeFormat() const {
    std::lock_guard guard(lock_);
    return activeFormat_;
}

SignalStatus AJANTV2CaptureDevice::signalStatus() const {
    std::lock_guard guard(lock_);
    return signalStatus_;
}

CaptureFormat AJANTV2CaptureDevice::format(const AJAVideoMode& mode, CapturePixelFormat pixel) {
    CaptureFormat format;
    format.width = mode.width;
    format.height = mode.height;
    // The rate is kept as the duration of one frame: 1001 over 30000 is 29.97 frames a second.
    format.frameRate = FrameRate(mode.frameDuration, mode.timeScale);
    format.scanMode = mode.scanMode == 1   ? ScanMode::interlacedUpperFieldFirst
                      : mode.scanMode == 2 ? ScanMode::progressiveSegmentedFrame
                                           : ScanMode::progressive;
    format.pixelFormat = pixel;
    // The colour space follows from the height alone: 720 rows and up give Rec. 709, while 486 or
    // 576 give Rec. 601.
    format.colorspace = mode.height > 719 ? VideoColorspace::rec709 : VideoColorspace::rec601;
    return format;
}

// The connection is ignored because the device has only one. A 10-bit input lists each mode twice,
// 8-bit first.
std::vector<CaptureFormat> AJANTV2CaptureDevice::supportedFormats(CaptureConnection) const {
    std::vector<CaptureFormat> formats;
    const bool tenBit = bridge_->info().tenBitCapable;
    for (const auto& mode : bridge_->supportedModes()) {
        formats.push_back(format(mode, CapturePixelFormat::yuv422_8bit));
        if (tenBit) formats.push_back(format(mode, CapturePixelFormat::yuv422_10bit));
    }
    return formats;
}

// Blocks later starts only; a capture already running is not stopped here.
void AJANTV2CaptureDevice::markRemoved() { removed_ = true; }

void AJANTV2CaptureDevice::start(const CaptureConfiguration& configuration) {
    if (removed_) throw CaptureError::deviceNotFound();
    {
        std::lock_guard guard(lock_);
        // Stored before the card starts, because a lock report falls back on this format when no
        // active one is known.
        configuration_ = configuration;
    }
    const auto modes = bridge_->supportedModes();
    if (modes.empty()) throw CaptureError::unsupportedFormat(configuration.format.description());
    const CaptureFormat& wanted = configuration.format;
    // The first offered mode stands in when nothing matches, so an unknown format does not fail
    // the start. The pointer refers into `modes`, which must outlive it.
    const AJAVideoMode* chosen = &modes.front();
    // Cross-multiplying compares rates exactly. A mode of 1001/30000 against a wanted 1/30 gives
    // 30030 and 30000, so 29.97 is not taken for 30.
    for (const auto& mode : modes)
        // The same rate however it is written (1/50 is 1000/50000).
        if (mode.width == wanted.width && mode.height == wanted.height &&
            int64_t(mode.frameDuration) * wanted.frameRate.timescale ==
                int64_t(wanted.frameRate.duration) * mode.timeScale &&
            format(mode, wanted.pixelFormat).scanMode == wanted.scanMode) {
            chosen = &mode;
            break;
        }
    // A 10-bit request on an input without 10-bit falls back to 8-bit, and the active format below
    // records what was really asked of the card.
    const bool tenBit =
        wanted.pixelFormat == CapturePixelFormat::yuv422_10bit && bridge_->info().tenBitCapable;
    const uint32_t pixel = uint32_t(tenBit ? PixelFormat::v210 : PixelFormat::uyvy422);
    AJAError error;
    if (!bridge_->start(chosen->formatID, pixel, configuration.autoDetectFormat, int(configuration.audioChannels),
                        &error)) {
        // Start failures share one code, so a busy card is told apart by its message. Rewording
        // that text in the bridge would turn this into a general start failure.
        if (error.localizedDescription.find("in use") != std::string::npos) throw CaptureError::deviceBusy();
        throw CaptureError::startFailed(error.localizedDescription);
    }
    CaptureFormat active =
        format(*chosen, tenBit ? CapturePixelFormat::yuv422_10bit : CapturePixelFormat::yuv422_8bit);
    {
        // Reached only after a successful start, so a failed one leaves the previous format and
        // status in place.
        std::lock_guard guard(lock_);
        activeFormat_ = active;
        signalStatus_ = SignalStatus::unknown();
    }
    AppLog::shared().notice(LogCategory::capture, [&] {
        return "AJA start: " + info_.name + " " + active.description() +
               " auto=" + (configuration.autoDetectFormat ? "true" : "false");
    });
}

void AJANTV2CaptureDevice::stop() {
    bridge_->stop();
    AppLog::shared().notice(LogCategory::capture, [&] { return "AJA stop: " + info_.name; });
}

void AJANTV2CaptureDevice::ajaDeviceDidReceiveFrame(AJACaptureDevice&, const PixelBufferRef& pixelBuffer,
                                                    int64_t streamTime, int64_t duration, int32_t timeScale,
                                                    int64_t hardwareTime,
                                                    const std::optional<std::string>& timecode) {
    CaptureFrame frame;
    {
        std::lock_guard guard(lock_);
        // Without an active format the picture cannot be described, so it is dropped.
        if (!activeFormat_) return;
        // The buffer itself decides the pixel format; a code with no capture equivalent leaves the
        // stored one alone.
        if (auto pixel = capturePixelFormatFromCV(uint32_t(pixelBuffer->format()));
            pixel && *pixel != activeFormat_->pixelFormat)
            activeFormat_->pixelFormat = *pixel;
        frame.format = *activeFormat_;
        // An unknown status counts as valid; only a reported loss of signal marks the frame.
        frame.hasValidSignal = signalStatus_.kind() != SignalStatus::Kind::noSignal;
    }
    frame.pixelBuffer = pixelBuffer;
    frame.streamTime = MediaTime::make(streamTime, timeScale);
    frame.duration = MediaTime::make(duration, timeScale);
    // Host time is read on delivery, whereas hardware time comes from the card in 100 ns units:
    // 25,000,000 becomes 2.5 s.
    frame.hostTime = HostTime::toMediaTime(clock_.now());
    frame.hardwareTime = MediaTime::make(hardwareTime, 10'000'000);
    frame.timecode = timecode;
    if (auto d = delegate()) d->didReceiveFrame(*this, frame);
}

void AJANTV2CaptureDevice::ajaDeviceDidReceiveAudio(AJACaptureDevice&, const int32_t* samples, int64_t sampleFrames,
                                                    int channels, int64_t streamTime, int32_t timeScale) {
    auto d = delegate();
    if (!d) return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(samples);
    CaptureAudioPacket packet;
    // The samples are valid only during this call, so the packet needs its own copy. At 4 bytes a
    // sample, 1600 frames of 16 channels take 102,400 bytes.
    packet.data = std::make_shared<const std::vector<uint8_t>>(bytes, bytes + size_t(sampleFrames) * size_t(channels) * 4);
    packet.frameCount = sampleFrames;
    packet.format = AudioFormat{48000, channels, 32};
    packet.streamTime = MediaTime::make(streamTime, timeScale);
    packet.hostTime = HostTime::toMediaTime(clock_.now());
    d->didReceiveAudio(*this, packet);
}

void AJANTV2CaptureDevice::ajaDeviceDidDetectFormatChange(AJACaptureDevice&, const AJAVideoMode& mode) {
    CaptureFormat detected;
    {
        std::lock_guard guard(lock_);
        // A detected mode says nothing about pixel format, so the current one carries over, or
        // 8-bit if there is none.
        detected = format(mode, activeFormat_ ? activeFormat_->pixelFormat : CapturePixelFormat::yuv422_8bit);
        activeFormat_ = detected;
    }
    AppLog::shared().notice(LogCategory::format,
                            [&] { return "AJA detected format: " + detected.description() + " on " + info_.name; });
    if (auto d = delegate()) d->didDetectFormat(*this, detected);
}

void AJANTV2CaptureDevice::ajaDeviceSignalLockedDidChange(AJACaptureDevice&, bool locked) {
    SignalStatus status;
    {
        std::lock_guard guard(lock_);
        status = locked ? SignalStatus::locked(activeFormat_ ? *activeFormat_ : configuration_.format)
                        : SignalStatus::noSignal();
        // Stored before the delegate hears of it, so frames that follow already carry the new
        // validity.
        signalStatus_ = status;
    }
    AppLog::shared().notice(LogCategory::capture,
                            [&] { return std::string(locked ? "Signal locked on " : "Signal lost on ") + info_.name; });
    if (auto d = delegate()) d->signalDidChange(*this, status);
}

void AJANTV2CaptureDevice::ajaDeviceDidFailWithMessage(AJACaptureDevice&, const std::string& message) {
    AppLog::shared().error(LogCategory::capture, [&] { return "AJA error on " + info_.name + ": " + message; });
    if (auto d = delegate()) d->didFail(*this, CaptureError::hardware(message));
}

void AJANTV2CaptureDevice::ajaDeviceDidLoseFrame(AJACaptureDevice&) {
    if (auto d = delegate()) d->didLoseFrames(*this, 1);
}

// Drops counted by the card are only logged. The delegate's loss count comes from
// `ajaDeviceDidLoseFrame`, one picture at a time.
void AJANTV2CaptureDevice::ajaDeviceDidDropFrames(AJACaptureDevice&, uint64_t count) {
    AppLog::shared().warning(LogCategory::capture, [&] {
        return "AJA card dropped " + std::to_string(count) + " frame(s) on " + info_.name +
               " (this computer fell behind)";
    });
}

}  // namespace velmorant
