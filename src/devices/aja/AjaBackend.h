#pragma once
// Everything the AJA bridge asks of the card maker's driver goes through this interface. The
// numbers below (video formats, frame rates, pixel formats, input sources, task modes) are this
// program's own constants; a backend maps them to whatever its driver uses.
//
// Two backends exist: NotInstalledAjaBackend (no driver, no cards) and SimulatedAjaBackend,
// a modelled card used by the tests and the benchmarks. No path to a real card is built.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmorant::aja {

// Video format values: 0 is "no format"; the defined ranges are listed by `isDefinedVideoFormat`.
constexpr uint32_t noVideoFormat = 0;
bool isDefinedVideoFormat(uint32_t value);

// Frame-rate values 1-10 (see AJAVideoMode's table); 0 and anything else is unknown.
// Frame-buffer pixel formats.
constexpr uint32_t fbf10BitYCbCr = 0;
constexpr uint32_t fbf8BitYCbCr = 1;

// Input sources: 0 analogue, 1-4 HDMI 1-4, 5-12 SDI 1-8. Above 12: no such input.
constexpr uint32_t inputSourceHDMI1 = 1;
constexpr uint32_t inputSourceSDI1 = 5;
constexpr uint32_t inputSourceLast = 12;
enum class InputKind { sdi = 0, hdmi = 1 };
uint32_t channelToInputSource(uint32_t channel, InputKind kind);
uint32_t inputSourceToChannel(uint32_t source);
inline bool isHDMISource(uint32_t source) { return source >= 1 && source <= 4; }
inline bool isSDISource(uint32_t source) { return source >= 5 && source <= 12; }

// Audio systems 0-7 follow the channels; 8 is "invalid".
constexpr uint32_t audioSystemInvalid = 8;
inline uint32_t channelToAudioSystem(uint32_t channel) { return channel < 8 ? channel : audioSystemInvalid; }

// Task modes.
constexpr int taskModeOEM = 2;

// HDMI input colour.
constexpr int hdmiColorYCbCr = 0;
constexpr int hdmiColorRGB = 1;

// Crosspoints: outputs of input sources (YCbCr or RGB), colour-converter inputs and outputs, and
// frame-store inputs, each numbered by its source or channel.
uint32_t inputSourceOutputXpt(uint32_t source, bool rgb);
uint32_t cscInputXpt(uint32_t channel);
uint32_t cscOutputXpt(uint32_t channel);
uint32_t frameStoreInputXpt(uint32_t channel);

// AutoCirculate.
constexpr int autoCirculateRunning = 3;  // the status state while the ring runs
constexpr uint32_t autoCirculateWithRP188 = 1;
/// The largest audio transfer the driver makes: 102,656 32-bit words.
constexpr size_t maxAudioTransferBytes = 410'624;

struct AutoCirculateStatus {
    int state = 0;
    int bufferLevel = 0;
    uint64_t droppedFrames = 0;
};

struct AutoCirculateTransfer {
    uint8_t* video = nullptr;
    size_t videoBytes = 0;
    uint8_t* audio = nullptr;  // null: no audio this transfer
    size_t audioBytes = 0;
    // Answers of the driver.
    size_t audioBytesTransferred = 0;
    int64_t frameTimeStamp = 0;  // 100 ns units
};

/// The layout of one frame buffer of a format and pixel format, VANC off.
struct FormatDescriptor {
    int pixelsPerLine = 0;
    int lines = 0;
    int firstActiveLine = 0;
    size_t bytesPerRow = 0;  // of plane 0; 0 when it has no planes
};

/// One opened card.
class AjaCard {
public:
    virtual ~AjaCard() = default;

    // Identity.
    virtual bool isOpen() const = 0;
    /// The serial number text; none when the card does not tell it.
    virtual std::optional<std::string> serialNumber() const = 0;
    virtual std::string displayName() const = 0;
    virtual uint32_t indexNumber() const = 0;
    /// The model text of the card's device id.
    virtual std::string deviceIDText() const = 0;

    // Capabilities.
    virtual bool isDeviceReady() = 0;
    virtual bool canDoCapture() const = 0;
    virtual bool canDoMultiFormat() const = 0;
    virtual int numFrameStores() const = 0;
    virtual int numAudioSystems() const = 0;
    virtual int maxAudioChannels() const = 0;
    virtual std::vector<uint32_t> supportedVideoFormats() const = 0;
    virtual std::vector<uint32_t> supportedPixelFormats() const = 0;
    virtual std::vector<uint32_t> supportedInputSources() const = 0;
    virtual bool hasBiDirectionalSDI() const = 0;

    // Ownership and task mode.
    virtual void setMultiFormatMode(bool on) = 0;
    virtual bool acquireStream(uint32_t appTag, int32_t pid) = 0;
    virtual void releaseStream(uint32_t appTag, int32_t pid) = 0;
    virtual int taskMode() = 0;
    virtual void setTaskMode(int mode) = 0;

    // Set-up of a channel.
    virtual bool setVideoFormat(uint32_t format, uint32_t channel) = 0;
    virtual void setVANCModeOff(uint32_t channel) = 0;
    virtual bool setFrameBufferFormat(uint32_t channel, uint32_t pixelFormat) = 0;
    virtual int hdmiInputColor(uint32_t source) = 0;
    virtual bool connect(uint32_t inputXpt, uint32_t outputXpt) = 0;
    /// Embedded audio of `source` into `system`: `channels` channels, 48 kHz, big buffer, no loop-back.
    virtual void setupAudioSystem(uint32_t system, uint32_t source, int channels) = 0;

    // AutoCirculate.
    virtual bool autoCirculateInitForInput(uint32_t channel, int frameCount, uint32_t audioSystem,
                                           uint32_t options) = 0;
    virtual bool autoCirculateStart(uint32_t channel) = 0;
    virtual void autoCirculateStop(uint32_t channel) = 0;
    virtual AutoCirculateStatus autoCirculateStatus(uint32_t channel) = 0;
    virtual bool autoCirculateTransfer(uint32_t channel, AutoCirculateTransfer& transfer) = 0;

    // Interrupts and input.
    virtual void enableChannel(uint32_t channel) = 0;
    virtual void enableInputInterrupt(uint32_t channel) = 0;
    virtual bool subscribeInputVerticalEvent(uint32_t channel) = 0;
    virtual void unsubscribeInputVerticalEvent(uint32_t channel) = 0;
    /// Waits for up to `count` input vertical interrupts.
    virtual bool waitForInputVerticalInterrupt(uint32_t channel, int count) = 0;
    /// The format on the input, or noVideoFormat.
    virtual uint32_t inputVideoFormat(uint32_t source) = 0;
    virtual void setSDITransmitEnable(uint32_t channel, bool enable) = 0;
};

/// The driver as a whole: presence, enumeration and the format facts. The format facts have
/// default answers from this program's table of the formats it knows.
class AjaBackend {
public:
    virtual ~AjaBackend() = default;

    /// A card service is present on the machine.
    virtual bool hardwarePresent() const = 0;
    /// The driver is installed.
    virtual bool driverAvailable() const = 0;
    /// Opens the card at enumeration index `index` (0-15); null when there is none.
    virtual std::unique_ptr<AjaCard> cardAtIndex(int index) = 0;

    virtual std::optional<FormatDescriptor> formatDescriptor(uint32_t format, uint32_t pixelFormat) const;
    /// "1080i29.97" (frame-rate form) or "1080i59.94" (field-rate form); empty when unknown.
    virtual std::string formatText(uint32_t format, bool fieldRateForm) const;
    /// The frame-rate value (1-10) of a format; 0 when unknown.
    virtual uint32_t frameRateOfFormat(uint32_t format) const;
    virtual bool isPSF(uint32_t format) const;
    virtual bool isProgressive(uint32_t format) const;

    /// The process-wide backend; NotInstalledAjaBackend until one is installed.
    static std::shared_ptr<AjaBackend> installed();
    static void install(std::shared_ptr<AjaBackend> backend);
};

/// No driver, no cards.
class NotInstalledAjaBackend final : public AjaBackend {
public:
    bool hardwarePresent() const override { return false; }
    bool driverAvailable() const override { return false; }
    std::unique_ptr<AjaCard> cardAtIndex(int) override { return nullptr; }
};

}  // namespace velmorant::aja
