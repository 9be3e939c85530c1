#pragma once
// Scheduled playback on one DeckLink device: pictures at the mode's rate, 48 kHz sound, a
// preroll of black, counters of completed, late and dropped frames, and the reference status.
// Also the lists of devices that can play out and of their modes.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/OperatorError.h"
#include "base/PixelBuffer.h"
#include "devices/decklink/DeckLinkApi.h"

namespace velmorant {

struct DLOutputDeviceInfo {
    std::string displayName;
    /// The persistent ID in lower-case hex; the display name when it is 0 or unreadable.
    std::string persistentID;
    /// The six connection bits (SDI 1, HDMI 2, ...); 0 when unreadable or duplex inactive.
    uint64_t outputConnections = 0;
    int64_t maxAudioChannels = 2;
};

struct DLOutputMode {
    uint32_t modeID = 0;
    std::string name;
    int64_t width = 0, height = 0;
    int64_t frameDuration = 0, timeScale = 0;
    /// 0 progressive, 1 upper field first, 2 lower field first, 3 segmented frame.
    int64_t scanMode = 0;
    bool supports8BitYUV = false;
    bool supports10BitYUV = false;
};

/// A start failure: 1 or the driver's result code, and the operator's text.
class DLPlayoutError : public OperatorError {
public:
    static constexpr const char* domain = "com.torvanel.Velmorant.DeckLinkOutput";
    DLPlayoutError(int64_t code, std::string text) : OperatorError(std::move(text)), code_(code) {}
    int64_t code() const { return code_; }

private:
    int64_t code_;
};

class DLPlayout final : public std::enable_shared_from_this<DLPlayout> {
public:
    static constexpr const char* unknownModeText = "The output does not offer that video format.";
    static constexpr const char* inUseText = "The output is in use by another application.";
    static constexpr const char* refusedText = "The output refused the video format.";
    static constexpr const char* wouldNotStartText = "The output would not start playing.";

    /// Every device that can play out, in the driver's order.
    static std::vector<DLOutputDeviceInfo> outputDevices(decklink::Api& api);
    /// The modes of the first device with that ID that play 8- or 10-bit 4:2:2 at `connection`
    /// (0: the device's own); empty for an unknown device.
    static std::vector<DLOutputMode> modesForDevice(decklink::Api& api, const std::string& persistentID,
                                                    uint64_t connection);
    /// The playout of the first device with that ID, or null when there is none or it cannot play out.
    static std::shared_ptr<DLPlayout> open(decklink::Api& api, const std::string& persistentID);
    ~DLPlayout();
    DLPlayout(const DLPlayout&) = delete;
    DLPlayout& operator=(const DLPlayout&) = delete;

    /// Throws DLPlayoutError. A start while running starts again from scratch.
    void start(uint32_t modeID, uint32_t pixelFormat, uint64_t connection, int64_t audioChannels, int64_t preroll);
    /// `frame` must be in the mode's size and pixel format; it is played without a copy.
    bool scheduleFrame(PixelBufferRef frame);
    /// Interleaved samples of the started channel count.
    bool scheduleAudio(const int32_t* samples, int64_t frames);
    void stop();

    bool isRunning() const { return running_.load(); }
    int64_t bufferedFrames() const;
    int64_t bufferedAudioFrames() const;
    int64_t framesCompleted() const { return completed_.load(); }
    int64_t framesLate() const { return late_.load(); }
    int64_t framesDropped() const { return dropped_.load(); }
    /// "Locked", "Not locked", or empty without a reference input.
    std::string referenceStatus() const;
    /// Audio stream position in 48 kHz sample frames, and pictures scheduled, since the start.
    int64_t nextSample() const;
    int64_t nextFrame() const;

    /// Called by the completion callback.
    void frameCompleted(decklink::CompletionResult result);

    /// A black picture of the given size in '2vuy' or 'v210', every row black to its end,
    /// padding included.
    static PixelBufferRef blackPicture(uint32_t pixelFormat, int64_t width, int64_t height);

    DLPlayout(std::shared_ptr<decklink::DeckLink> deckLink, std::shared_ptr<decklink::Output> output);

private:
    class Callback;
    void stopLocked();
    bool scheduleLocked(PixelBufferRef frame);

    const std::shared_ptr<decklink::DeckLink> deckLink_;
    const std::shared_ptr<decklink::Output> output_;
    const std::shared_ptr<decklink::Configuration> config_;
    std::shared_ptr<Callback> callback_;
    mutable std::mutex mutex_;
    std::atomic<bool> running_{false};
    int64_t frameDuration_ = 0, timeScale_ = 0;
    int64_t nextFrame_ = 0, nextSample_ = 0;
    std::atomic<int64_t> audioChannels_{0};
    std::atomic<int64_t> completed_{0}, late_{0}, dropped_{0};
};

}  // namespace velmorant
