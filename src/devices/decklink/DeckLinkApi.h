#pragma once
// Our own flat interface to the DeckLink driver. Nothing here comes from the vendor's kit: an
// adapter library of ours, built against that kit outside this tree, implements these classes
// over the driver's interfaces and keeps their reference counting inside itself. Above the
// adapter, lifetimes are shared_ptr and weak_ptr. Objects passed to a callback as raw pointers
// are valid for that call only.
//
// The simulated backend (SimulatedDeckLink.h) implements the same classes for tests.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/PixelBuffer.h"

namespace velmorant::decklink {

/// Bumped whenever a class below changes shape; the loader hands it to the adapter.
constexpr uint32_t interfaceVersion = 1;

/// The driver's result codes; any other failure code may come through as is.
enum class Result : int32_t {
    ok = 0,
    fail = int32_t(0x80004005),
    pointer = int32_t(0x80000005),
    noInterface = int32_t(0x80000004),
    accessDenied = int32_t(0x80000009),
};
inline bool succeeded(Result r) { return int32_t(r) >= 0; }

constexpr uint32_t fourCC(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

// Attribute and configuration items.
constexpr uint32_t attributePersistentID = fourCC("peid");
constexpr uint32_t attributeVideoInputConnections = fourCC("vicn");
constexpr uint32_t attributeVideoOutputConnections = fourCC("vocn");
constexpr uint32_t attributeMaximumAudioChannels = fourCC("mach");
constexpr uint32_t attributeDeviceInterface = fourCC("dbus");
constexpr uint32_t attributeDuplex = fourCC("dupx");
constexpr uint32_t flagSupportsInputFormatDetection = fourCC("infd");
constexpr uint32_t configVideoInputConnection = fourCC("vicn");
constexpr uint32_t apiVersionItem = fourCC("vers");

// Attribute values.
constexpr int64_t interfacePCI = fourCC("pci ");
constexpr int64_t interfaceThunderbolt = fourCC("thun");
constexpr int64_t interfaceUSB = fourCC("usb ");
constexpr int64_t duplexInactive = fourCC("dxin");

// Pixel formats, display-mode properties and frame properties.
constexpr uint32_t pixelFormat8BitYUV = fourCC("2vuy");
constexpr uint32_t pixelFormat10BitYUV = fourCC("v210");
constexpr uint32_t noConversion = fourCC("none");
constexpr uint32_t fieldUpperFirst = fourCC("uppr");
constexpr uint32_t fieldLowerFirst = fourCC("lowr");
constexpr uint32_t fieldProgressiveSegmented = fourCC("psf ");
constexpr uint32_t displayModeColorspaceRec2020 = 1u << 3;
constexpr uint32_t frameHasNoInputSource = 1u << 31;
constexpr uint32_t timecodeRP188Any = fourCC("rp18");

// Input enable flags, format-change events and detected-signal flags.
constexpr uint32_t enableFormatDetection = 1;
constexpr uint32_t enableDualStream3D = 2;
constexpr uint32_t eventDisplayModeChanged = 1;
constexpr uint32_t eventFieldDominanceChanged = 2;
constexpr uint32_t eventColorspaceChanged = 4;
constexpr uint32_t detectedRGB444 = 2;
constexpr uint32_t detectedDualStream3D = 4;
constexpr uint32_t detected12BitDepth = 0x08;
constexpr uint32_t detected10BitDepth = 0x10;
constexpr uint32_t detected8BitDepth = 0x20;

constexpr uint32_t audioSampleRate48k = 48000;

// Playout.
constexpr uint32_t configVideoOutputConnection = fourCC("vocn");
constexpr uint32_t audioOutputStreamTimestamped = 2;
constexpr uint32_t audioSampleType32Bit = 32;
/// Completion results of a scheduled frame.
enum class CompletionResult : uint32_t { completed = 0, displayedLate = 1, dropped = 2, flushed = 3 };
/// Reference status bits.
constexpr uint32_t referenceNotSupportedByHardware = 1;
constexpr uint32_t referenceLocked = 2;

class DisplayMode {
public:
    virtual ~DisplayMode() = default;
    virtual uint32_t mode() const = 0;
    virtual std::optional<std::string> name() const = 0;
    virtual int64_t width() const = 0;
    virtual int64_t height() const = 0;
    virtual Result frameRate(int64_t& frameDuration, int64_t& timeScale) const = 0;
    virtual uint32_t fieldDominance() const = 0;
    virtual uint32_t flags() const = 0;
};

/// Read access to a frame's bytes. `size` is the number of readable bytes at `bytes`.
class VideoBuffer {
public:
    virtual ~VideoBuffer() = default;
    virtual Result startAccess() = 0;
    virtual Result bytes(const void*& bytes, size_t& size) = 0;
    virtual void endAccess() = 0;
};

class Timecode {
public:
    virtual ~Timecode() = default;
    /// Fails, or succeeds with the text (which may be missing).
    virtual Result string(std::optional<std::string>& text) const = 0;
};

class VideoInputFrame {
public:
    virtual ~VideoInputFrame() = default;
    virtual int64_t width() const = 0;
    virtual int64_t height() const = 0;
    virtual int64_t rowBytes() const = 0;
    virtual uint32_t pixelFormat() const = 0;
    virtual uint32_t flags() const = 0;
    virtual Result streamTime(int64_t& time, int64_t& duration, int64_t timeScale) const = 0;
    virtual Result hardwareReferenceTimestamp(int64_t timeScale, int64_t& time, int64_t& duration) const = 0;
    /// The frame's timecode of `format`, or null when it carries none.
    virtual const Timecode* timecode(uint32_t format) const = 0;
    /// Null when the frame offers no byte access.
    virtual VideoBuffer* videoBuffer() = 0;
};

class AudioInputPacket {
public:
    virtual ~AudioInputPacket() = default;
    virtual int64_t sampleFrameCount() const = 0;
    /// `size` is the number of readable bytes at `bytes`.
    virtual Result bytes(const void*& bytes, size_t& size) const = 0;
    virtual Result packetTime(int64_t& time, int64_t timeScale) const = 0;
};

/// Implemented by the system; called on the driver's callback thread.
class InputCallback {
public:
    virtual ~InputCallback() = default;
    virtual Result videoInputFormatChanged(uint32_t events, const DisplayMode* newMode, uint32_t detectedFlags) = 0;
    virtual Result videoInputFrameArrived(VideoInputFrame* frame, AudioInputPacket* audio) = 0;
};

class Input {
public:
    virtual ~Input() = default;
    virtual Result doesSupportVideoMode(uint32_t connection, uint32_t mode, uint32_t pixelFormat, uint32_t conversion,
                                        uint32_t flags, bool& supported) = 0;
    /// Null when the input has no such mode.
    virtual std::shared_ptr<DisplayMode> displayMode(uint32_t mode) = 0;
    /// In the driver's order.
    virtual std::vector<std::shared_ptr<DisplayMode>> displayModes() = 0;
    virtual Result enableVideoInput(uint32_t mode, uint32_t pixelFormat, uint32_t flags) = 0;
    virtual Result disableVideoInput() = 0;
    virtual Result enableAudioInput(uint32_t sampleRate, uint32_t sampleType, uint32_t channels) = 0;
    virtual Result disableAudioInput() = 0;
    virtual Result startStreams() = 0;
    virtual Result stopStreams() = 0;
    virtual Result pauseStreams() = 0;
    virtual Result flushStreams() = 0;
    /// Null unregisters. The input holds the callback until it is replaced.
    virtual Result setCallback(std::shared_ptr<InputCallback> callback) = 0;
};

/// Implemented by the system; called on a driver thread for every scheduled frame.
class OutputCallback {
public:
    virtual ~OutputCallback() = default;
    virtual Result scheduledFrameCompleted(const PixelBuffer* frame, CompletionResult result) = 0;
    virtual Result scheduledPlaybackHasStopped() = 0;
};

class Output {
public:
    virtual ~Output() = default;
    virtual Result doesSupportVideoMode(uint32_t connection, uint32_t mode, uint32_t pixelFormat, uint32_t conversion,
                                        uint32_t flags, bool& supported) = 0;
    virtual std::shared_ptr<DisplayMode> displayMode(uint32_t mode) = 0;
    virtual std::vector<std::shared_ptr<DisplayMode>> displayModes() = 0;
    virtual Result enableVideoOutput(uint32_t mode, uint32_t flags) = 0;
    virtual Result disableVideoOutput() = 0;
    virtual Result enableAudioOutput(uint32_t sampleRate, uint32_t sampleType, uint32_t channels, uint32_t streamType) = 0;
    virtual Result disableAudioOutput() = 0;
    virtual Result beginAudioPreroll() = 0;
    virtual Result endAudioPreroll() = 0;
    /// Plays `frame` without copying it: the adapter keeps the reference until the frame's
    /// completion. The picture is in the enabled mode's size and a pixel format it plays.
    virtual Result scheduleVideoFrame(PixelBufferRef frame, int64_t displayTime, int64_t duration, int64_t timeScale) = 0;
    virtual Result scheduleAudioSamples(const void* samples, uint32_t sampleFrames, int64_t streamTime,
                                        int64_t timeScale, uint32_t& written) = 0;
    virtual Result bufferedVideoFrameCount(uint32_t& count) = 0;
    virtual Result bufferedAudioSampleFrameCount(uint32_t& count) = 0;
    virtual Result startScheduledPlayback(int64_t startTime, int64_t timeScale, double speed) = 0;
    virtual Result stopScheduledPlayback(int64_t stopTime, int64_t timeScale) = 0;
    virtual Result referenceStatus(uint32_t& status) = 0;
    /// Null unregisters.
    virtual Result setScheduledFrameCompletionCallback(std::shared_ptr<OutputCallback> callback) = 0;
};

class Attributes {
public:
    virtual ~Attributes() = default;
    virtual Result getInt(uint32_t item, int64_t& value) const = 0;
    virtual Result getFlag(uint32_t item, bool& value) const = 0;
};

class Configuration {
public:
    virtual ~Configuration() = default;
    virtual Result getInt(uint32_t item, int64_t& value) const = 0;
    virtual Result setInt(uint32_t item, int64_t value) = 0;
};

/// One card or box. Two notifications about the same device carry the same object.
class DeckLink {
public:
    virtual ~DeckLink() = default;
    virtual std::optional<std::string> displayName() const = 0;
    virtual std::optional<std::string> modelName() const = 0;
    /// Each may be null when the device does not offer it.
    virtual std::shared_ptr<Attributes> attributes() = 0;
    virtual std::shared_ptr<Configuration> configuration() = 0;
    virtual std::shared_ptr<Input> input() = 0;
    virtual std::shared_ptr<Output> output() = 0;
};

/// Implemented by the system; called on a driver thread.
class DeviceNotificationCallback {
public:
    virtual ~DeviceNotificationCallback() = default;
    virtual Result deckLinkDeviceArrived(const std::shared_ptr<DeckLink>& device) = 0;
    virtual Result deckLinkDeviceRemoved(const std::shared_ptr<DeckLink>& device) = 0;
};

class Discovery {
public:
    virtual ~Discovery() = default;
    /// The driver keeps the callback for the life of the process.
    virtual Result installDeviceNotifications(std::shared_ptr<DeviceNotificationCallback> callback) = 0;
};

/// The entry to the driver.
class Api {
public:
    virtual ~Api() = default;
    /// The driver's device iterator can be made: its software is installed.
    virtual bool driverAvailable() = 0;
    /// Null when the driver cannot make one.
    virtual std::shared_ptr<Discovery> createDiscovery() = 0;
    /// The installed API version text, when the driver tells it.
    virtual std::optional<std::string> apiVersion() = 0;
    /// The devices the driver's iterator gives, in its order; empty without the driver.
    virtual std::vector<std::shared_ptr<DeckLink>> devices() = 0;
};

/// The one C entry point of an adapter library. Returns a new Api (owned by the caller) when
/// the adapter implements `wantedVersion`; otherwise null, with its own version in `*offered`.
using AdapterEntryPoint = Api* (*)(uint32_t wantedVersion, uint32_t* offered);
constexpr const char* adapterEntryPointName = "VelmorantDeckLinkAdapterCreate";

}  // namespace velmorant::decklink
