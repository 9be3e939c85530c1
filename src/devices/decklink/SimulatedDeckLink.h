#pragma once
// A simulated DeckLink driver behind our interface: cards with modes, attributes and an input
// that records what it was asked, delivers frames, sound and format changes on one callback
// thread of its own (as the driver does), and devices that arrive and leave. Tests drive it
// and it answers like the driver; a small adapter library can hand it to the loader.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/SerialQueue.h"
#include "devices/decklink/DeckLinkApi.h"

namespace velmorant::decklink {

struct SimulatedMode {
    uint32_t code = 0;
    std::string name;
    int64_t width = 1920;
    int64_t height = 1080;
    int64_t frameDuration = 1001;
    int64_t timeScale = 60000;
    uint32_t fieldDominance = 0;
    uint32_t flags = 0;
    /// Pixel formats the input takes in this mode without conversion, at every connection.
    std::set<uint32_t> pixelFormats{pixelFormat8BitYUV, pixelFormat10BitYUV};

    /// Common modes: 1080p59.94, 1080p29.97, 1080p50, 1080i59.94, 720p59.94, 576i50, 2160p50.
    static SimulatedMode hd1080p5994();
    static SimulatedMode hd1080p2997();
    static SimulatedMode hd1080p50();
    static SimulatedMode hd1080i5994();
    static SimulatedMode hd720p5994();
    static SimulatedMode pal576i50();
    static SimulatedMode uhd2160p50Rec2020();
};

class SimulatedDisplayMode final : public DisplayMode {
public:
    explicit SimulatedDisplayMode(SimulatedMode mode) : mode_(std::move(mode)) {}
    uint32_t mode() const override { return mode_.code; }
    std::optional<std::string> name() const override;
    int64_t width() const override { return mode_.width; }
    int64_t height() const override { return mode_.height; }
    Result frameRate(int64_t& frameDuration, int64_t& timeScale) const override;
    uint32_t fieldDominance() const override { return mode_.fieldDominance; }
    uint32_t flags() const override { return mode_.flags; }
    const SimulatedMode& simulated() const { return mode_; }

private:
    SimulatedMode mode_;
};

/// One picture as the driver hands it over. Its times are given in the frame's own time scale
/// and converted to the one asked for.
class SimulatedFrame final : public VideoInputFrame, private VideoBuffer, private Timecode {
public:
    enum class TimecodeKind { none, text, missingText, failing };

    int64_t frameWidth = 1920, frameHeight = 1080, frameRowBytes = 3840;
    uint32_t frameFormat = pixelFormat8BitYUV;
    uint32_t frameFlags = 0;
    int64_t time = 0, frameDuration = 1001, frameTimeScale = 60000;
    int64_t hardwareTime = 0;
    TimecodeKind timecodeKind = TimecodeKind::none;
    std::string timecodeText;
    bool hasVideoBuffer = true;
    std::vector<uint8_t> pixels;
    /// Bytes several frames share (a stream cycling through a few pictures); read instead of
    /// `pixels` when set.
    std::shared_ptr<const std::vector<uint8_t>> sharedPixels;

    /// A frame of `mode` in `pixelFormat`, number `index` of its stream, filled with a pattern
    /// that depends on the index.
    static std::shared_ptr<SimulatedFrame> make(const SimulatedMode& mode, uint32_t pixelFormat, int64_t index);
    static int64_t rowBytesFor(uint32_t pixelFormat, int64_t width);

    int64_t width() const override { return frameWidth; }
    int64_t height() const override { return frameHeight; }
    int64_t rowBytes() const override { return frameRowBytes; }
    uint32_t pixelFormat() const override { return frameFormat; }
    uint32_t flags() const override { return frameFlags; }
    Result streamTime(int64_t& t, int64_t& d, int64_t timeScale) const override;
    Result hardwareReferenceTimestamp(int64_t timeScale, int64_t& t, int64_t& d) const override;
    const Timecode* timecode(uint32_t format) const override;
    VideoBuffer* videoBuffer() override { return hasVideoBuffer ? this : nullptr; }

private:
    Result startAccess() override { return Result::ok; }
    Result bytes(const void*& data, size_t& size) override;
    void endAccess() override {}
    Result string(std::optional<std::string>& text) const override;
};

class SimulatedAudioPacket final : public AudioInputPacket {
public:
    int64_t frames = 0;
    /// When set, overrides the count the packet claims (for packets that lie about it).
    std::optional<int64_t> claimedFrames;
    int64_t time = 0, timeScaleOfTime = 48000;
    std::vector<uint8_t> data;

    /// `frames` frames of `channels` channels of `bitDepth` bits, sample n of channel c = n × 16 + c.
    static std::shared_ptr<SimulatedAudioPacket> make(int64_t frames, int channels, int bitDepth, int64_t time,
                                                      int64_t timeScale);
    int64_t sampleFrameCount() const override { return claimedFrames.value_or(frames); }
    Result bytes(const void*& bytes, size_t& size) const override;
    Result packetTime(int64_t& t, int64_t timeScale) const override;
};

class SimulatedInput final : public Input, public std::enable_shared_from_this<SimulatedInput> {
public:
    SimulatedInput();
    ~SimulatedInput() override;

    // What the test sets up (before the bridge uses the input).
    std::vector<SimulatedMode> modes;
    /// Results of the next enableVideoInput calls, in order; ok once they run out.
    std::deque<Result> enableVideoResults;
    Result startStreamsResult = Result::ok;
    /// Channel counts enableAudioInput accepts; every count when empty.
    std::set<uint32_t> acceptedAudioChannels;

    // What the bridge did.
    struct State {
        bool videoEnabled = false, audioEnabled = false, streaming = false, paused = false;
        uint32_t mode = 0, pixelFormat = 0, enableFlags = 0;
        uint32_t audioChannels = 0, audioSampleType = 0;
        bool callbackRegistered = false;
    };
    State state() const;
    std::vector<std::string> calls() const;

    // On the driver's callback thread; ignored unless streams run and a callback is set.
    void deliver(std::shared_ptr<SimulatedFrame> frame, std::shared_ptr<SimulatedAudioPacket> audio = nullptr);
    /// A format change to `code` (one of `modes`) with the driver's event and signal flags.
    void changeFormat(uint32_t events, uint32_t code, uint32_t detectedFlags);
    /// Waits until every delivery queued so far has been made.
    void drain() { thread_.drain(); }

    Result doesSupportVideoMode(uint32_t connection, uint32_t mode, uint32_t pixelFormat, uint32_t conversion,
                                uint32_t flags, bool& supported) override;
    std::shared_ptr<DisplayMode> displayMode(uint32_t mode) override;
    std::vector<std::shared_ptr<DisplayMode>> displayModes() override;
    Result enableVideoInput(uint32_t mode, uint32_t pixelFormat, uint32_t flags) override;
    Result disableVideoInput() override;
    Result enableAudioInput(uint32_t sampleRate, uint32_t sampleType, uint32_t channels) override;
    Result disableAudioInput() override;
    Result startStreams() override;
    Result stopStreams() override;
    Result pauseStreams() override;
    Result flushStreams() override;
    Result setCallback(std::shared_ptr<InputCallback> callback) override;

private:
    void record(std::string call);
    std::shared_ptr<InputCallback> runningCallback() const;

    mutable std::mutex mutex_;
    State state_;
    std::vector<std::string> calls_;
    std::shared_ptr<InputCallback> callback_;
    SerialQueue thread_;
};

/// A playout output with a simulated hardware clock: each `advance` shows the next scheduled
/// picture at the mode's rate, drains a picture's worth of sound and tells the completion.
class SimulatedOutput final : public Output {
public:
    std::vector<SimulatedMode> modes;
    /// Results of the next enableVideoOutput calls, in order; ok once they run out.
    std::deque<Result> enableVideoResults;
    /// Channel counts enableAudioOutput accepts; every count when empty.
    std::set<uint32_t> acceptedAudioChannels;
    Result startPlaybackResult = Result::ok;
    /// When set, scheduleAudioSamples writes at most this many sample frames.
    std::optional<uint32_t> audioWriteLimit;
    /// When set, scheduleVideoFrame fails with it.
    std::optional<Result> scheduleVideoFailure;
    Result referenceResult = Result::ok;
    uint32_t referenceFlags = referenceLocked;

    struct ScheduledFrame {
        PixelBufferRef frame;
        int64_t displayTime, duration, timeScale;
    };
    /// What was scheduled; the picture itself only while someone still holds it.
    struct ScheduledRecord {
        std::weak_ptr<PixelBuffer> frame;
        PixelFormat format;
        int64_t displayTime, duration, timeScale;
    };
    struct ScheduledAudio {
        std::vector<int32_t> samples;
        uint32_t frames;
        int64_t streamTime, timeScale;
    };
    struct State {
        bool videoEnabled = false, audioEnabled = false, playing = false, prerolling = false;
        uint32_t mode = 0, audioChannels = 0;
        bool callbackRegistered = false;
        int64_t startTime = 0, startTimeScale = 0;
    };
    State state() const;
    std::vector<std::string> calls() const;
    /// Every picture and sound block scheduled since the output was made.
    std::vector<ScheduledRecord> scheduledFrames() const;
    std::vector<ScheduledAudio> scheduledAudio() const;
    /// Pictures still waiting in the hardware queue (holding their buffers).
    size_t queued() const;
    /// Shows `frames` pictures (fewer when the queue runs dry), each completing with `result`.
    void advance(int frames, CompletionResult result = CompletionResult::completed);

    Result doesSupportVideoMode(uint32_t connection, uint32_t mode, uint32_t pixelFormat, uint32_t conversion,
                                uint32_t flags, bool& supported) override;
    std::shared_ptr<DisplayMode> displayMode(uint32_t mode) override;
    std::vector<std::shared_ptr<DisplayMode>> displayModes() override;
    Result enableVideoOutput(uint32_t mode, uint32_t flags) override;
    Result disableVideoOutput() override;
    Result enableAudioOutput(uint32_t sampleRate, uint32_t sampleType, uint32_t channels, uint32_t streamType) override;
    Result disableAudioOutput() override;
    Result beginAudioPreroll() override;
    Result endAudioPreroll() override;
    Result scheduleVideoFrame(PixelBufferRef frame, int64_t displayTime, int64_t duration, int64_t timeScale) override;
    Result scheduleAudioSamples(const void* samples, uint32_t sampleFrames, int64_t streamTime, int64_t timeScale,
                                uint32_t& written) override;
    Result bufferedVideoFrameCount(uint32_t& count) override;
    Result bufferedAudioSampleFrameCount(uint32_t& count) override;
    Result startScheduledPlayback(int64_t startTime, int64_t timeScale, double speed) override;
    Result stopScheduledPlayback(int64_t stopTime, int64_t timeScale) override;
    Result referenceStatus(uint32_t& status) override;
    Result setScheduledFrameCompletionCallback(std::shared_ptr<OutputCallback> callback) override;

private:
    void record(std::string call);
    const SimulatedMode* enabledMode() const;

    mutable std::mutex mutex_;
    State state_;
    std::vector<std::string> calls_;
    std::shared_ptr<OutputCallback> callback_;
    std::vector<ScheduledRecord> scheduled_;
    std::vector<ScheduledAudio> audio_;
    std::deque<ScheduledFrame> queue_;
    int64_t bufferedAudio_ = 0;
};

class SimulatedDeckLink final : public DeckLink, public std::enable_shared_from_this<SimulatedDeckLink> {
public:
    std::optional<std::string> name = "DeckLink Duo 2 (1)";
    std::optional<std::string> model = "DeckLink Duo 2";
    /// Attribute values by item; an item missing here fails to read.
    std::map<uint32_t, int64_t> ints;
    std::map<uint32_t, bool> flags;
    std::map<uint32_t, int64_t> configValues;
    bool hasAttributes = true, hasConfiguration = true;
    std::shared_ptr<SimulatedInput> simulatedInput;
    std::shared_ptr<SimulatedOutput> simulatedOutput;

    /// An SDI and HDMI card with 16 audio channels and format detection, whose persistent ID
    /// is `persistentID`, with an input offering `modes`.
    static std::shared_ptr<SimulatedDeckLink> make(std::string name, int64_t persistentID,
                                                   std::vector<SimulatedMode> modes);

    std::optional<std::string> displayName() const override { return name; }
    std::optional<std::string> modelName() const override { return model; }
    std::shared_ptr<Attributes> attributes() override;
    std::shared_ptr<Configuration> configuration() override;
    std::shared_ptr<Input> input() override { return simulatedInput; }
    std::shared_ptr<Output> output() override { return simulatedOutput; }
    /// A playout card: SDI and HDMI outputs, no input, 8 audio channels, offering `modes`.
    static std::shared_ptr<SimulatedDeckLink> makeOutput(std::string name, int64_t persistentID,
                                                         std::vector<SimulatedMode> modes);
    int64_t configured(uint32_t item) const;

private:
    class Attrs;
    class Config;
    mutable std::mutex mutex_;
};

class SimulatedDiscovery;

class SimulatedDeckLinkApi final : public Api {
public:
    bool installed = true;
    std::optional<std::string> version = "16.0";

    bool driverAvailable() override { return installed; }
    std::shared_ptr<Discovery> createDiscovery() override;
    std::optional<std::string> apiVersion() override { return installed ? version : std::nullopt; }
    /// The present devices in the order they were plugged.
    std::vector<std::shared_ptr<DeckLink>> devices() override;

    /// The device is present; the installed notification callback hears of it.
    void plug(const std::shared_ptr<DeckLink>& device);
    void unplug(const std::shared_ptr<DeckLink>& device);
    /// The driver tells of a present device once more.
    void announceAgain(const std::shared_ptr<DeckLink>& device);
    bool notificationsInstalled() const;

private:
    friend class SimulatedDiscovery;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<DeckLink>> present_;
    std::shared_ptr<DeviceNotificationCallback> callback_;
};

}  // namespace velmorant::decklink
