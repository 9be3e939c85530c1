#pragma once
// A modelled AJA driver with cards that a test drives: the AutoCirculate ring's fill level
// (frames pushed by the test), vertical interrupts (a wait that ends when a frame arrives),
// the dropped-frame counter, failed transfers, signal loss and format changes on each input,
// multi-format and playback-only cards, a stream held by another application, unplugging, and
// bad answers (descriptors, audio byte counts) to show the bridge survives them.
// A transfer never writes past the buffers it is given.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "devices/aja/AjaBackend.h"

namespace velmorant::aja {

struct SimulatedCardSpec {
    std::string serial = "00T12345";
    std::string model = "Kona 5";
    bool ready = true;
    bool canCapture = true;
    bool multiFormat = true;
    int frameStores = 4;
    int audioSystems = 4;
    int maxAudioChannels = 16;
    std::vector<uint32_t> videoFormats{24, 25, 23, 8, 9, 10, 11, 12, 2, 3, 1, 4, 5, 17};
    std::vector<uint32_t> pixelFormats{fbf10BitYCbCr, fbf8BitYCbCr};
    std::vector<uint32_t> inputSources{5, 6, 7, 8};
    bool biDirectionalSDI = true;
};

/// One card's state, shared by every object that opens it.
class SimulatedAjaCardState {
public:
    explicit SimulatedAjaCardState(SimulatedCardSpec spec) : spec(std::move(spec)) {}
    const SimulatedCardSpec spec;

    // What the test does.
    /// Puts `count` captured frames into the ring of `channel` and wakes its interrupt waits.
    void pushFrames(uint32_t channel, int count = 1);
    void setInputFormat(uint32_t source, uint32_t format);
    void addDroppedFrames(uint32_t channel, uint64_t count);
    void failNextTransfers(int count);
    /// Sound bytes each transfer reports; none: one frame's share of 48 kHz for the card's channels.
    void setAudioBytesAnswer(std::optional<size_t> bytes);
    void setStreamInUse(bool inUse);
    void setUnplugged(bool unplugged);

    // What the test reads.
    int taskMode() const;
    bool streamAcquired() const;
    std::vector<std::pair<uint32_t, int32_t>> releases() const;
    int autoCirculateStarts() const;
    int transfers() const;
    /// Frames still in the ring of `channel`.
    int pending(uint32_t channel) const;
    bool ringRunning(uint32_t channel) const;
    int64_t opens() const;
    /// Reads of the input format and of the ring's status, to follow the capture loop.
    int64_t formatReads() const;
    int64_t statusReads() const;

private:
    friend class SimulatedAjaCard;
    friend class SimulatedAjaBackend;
    struct Ring {
        bool running = false;
        int pending = 0;
        uint64_t dropped = 0;
        uint32_t format = 0;
        uint32_t pixelFormat = fbf8BitYCbCr;
        int64_t sent = 0;
    };
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::map<uint32_t, uint32_t> inputFormats_;
    std::map<uint32_t, Ring> rings_;
    int failTransfers_ = 0;
    std::optional<size_t> audioBytes_;
    bool streamInUse_ = false;
    bool acquired_ = false;
    bool unplugged_ = false;
    int taskMode_ = 0;
    std::vector<std::pair<uint32_t, int32_t>> releases_;
    int starts_ = 0;
    int transfers_ = 0;
    int64_t opens_ = 0;
    int64_t formatReads_ = 0;
    int64_t statusReads_ = 0;
};

class SimulatedAjaBackend final : public AjaBackend {
public:
    std::shared_ptr<SimulatedAjaCardState> addCard(SimulatedCardSpec spec);
    /// Unplugs the card: it leaves the enumeration and its open objects stop answering.
    void removeCard(const std::string& serial);
    void setHardwarePresent(bool present);
    /// Replaces the driver's descriptor of every format.
    void setDescriptorAnswer(std::optional<FormatDescriptor> descriptor);

    bool hardwarePresent() const override;
    bool driverAvailable() const override { return true; }
    std::unique_ptr<AjaCard> cardAtIndex(int index) override;
    std::optional<FormatDescriptor> formatDescriptor(uint32_t format, uint32_t pixelFormat) const override;

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<SimulatedAjaCardState>> cards_;
    bool present_ = true;
    std::optional<FormatDescriptor> descriptor_;
};

}  // namespace velmorant::aja
