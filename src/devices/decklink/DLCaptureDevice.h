#pragma once
// The capture bridge of one DeckLink input: enables the input in a display mode and pixel
// format, copies each picture once into a pooled buffer, passes sound on, follows the input's
// format detection and reports to its delegate, synchronously on the driver's callback thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/HostTime.h"
#include "base/OperatorError.h"
#include "base/PixelBuffer.h"
#include "devices/decklink/DLDeviceInfo.h"
#include "devices/decklink/DLDisplayMode.h"
#include "devices/decklink/DeckLinkApi.h"

namespace velmorant {

class DLCaptureDevice;

/// Every call comes synchronously on the driver's callback thread (drops may also be flushed
/// by `stop`, on its caller's thread).
class DLCaptureDelegate {
public:
    virtual ~DLCaptureDelegate() = default;
    /// Times are in `timeScale` units.
    virtual void didReceiveFrame(DLCaptureDevice& device, const PixelBufferRef& pixelBuffer, int64_t streamTime,
                                 int64_t duration, int64_t timeScale, int64_t hardwareTime, bool hasSignal,
                                 const std::optional<std::string>& timecode) = 0;
    /// Interleaved integer PCM: sampleFrames × channels samples of bitDepth bits.
    virtual void didReceiveAudio(DLCaptureDevice& device, std::shared_ptr<const std::vector<uint8_t>> data,
                                 int64_t sampleFrames, int channels, int bitDepth, int64_t streamTime,
                                 int64_t timeScale) = 0;
    virtual void didDetectFormatChange(DLCaptureDevice& device, const DLDisplayMode& mode, uint32_t pixelFormat) = 0;
    virtual void signalLockedDidChange(DLCaptureDevice& device, bool locked) = 0;
    virtual void didFailWithMessage(DLCaptureDevice& device, const std::string& message) = 0;
    /// The bridge's drops of the last second at most, for the log.
    virtual void didDropFrames(DLCaptureDevice& device, uint64_t count) = 0;
    /// One picture the bridge could not copy, told at once, before the next picture.
    virtual void didLoseFrame(DLCaptureDevice& device) { (void)device; }
};

/// A start failure: an SDK result code (or 1) and the operator's text.
class DLCaptureError : public OperatorError {
public:
    static constexpr const char* domain = "com.torvanel.Ombrel.DeckLink";
    DLCaptureError(int64_t code, std::string text) : OperatorError(std::move(text)), code_(code) {}
    int64_t code() const { return code_; }

private:
    int64_t code_;
};

class DLCaptureDevice final : public std::enable_shared_from_this<DLCaptureDevice> {
public:
    static constexpr const char* noInputText = "Device has no video input.";
    static constexpr const char* inUseText = "The input is in use by another application.";
    static constexpr const char* refusedModeText = "The device refused the video mode.";
    static constexpr const char* streamsFailedText = "The device could not start streaming.";
    static constexpr const char* reopenFailedText = "Could not re-open the input on the detected format.";
    /// Pool buffers that may exist at once; frames beyond are dropped and counted. A picture
    /// stays out while the switcher's ring keeps it (12 to 16) and while the input's own and the
    /// main recording's encoders work on it (up to eight each on a loaded machine).
    static constexpr size_t poolAllocationThreshold = 32;

    /// `info` is read by the caller (the discovery reads it once per device).
    static std::shared_ptr<DLCaptureDevice> create(std::shared_ptr<decklink::DeckLink> deckLink, DLDeviceInfo info,
                                                   HostClock& clock = HostClock::system());
    static std::shared_ptr<DLCaptureDevice> create(std::shared_ptr<decklink::DeckLink> deckLink,
                                                   HostClock& clock = HostClock::system());
    ~DLCaptureDevice();
    DLCaptureDevice(const DLCaptureDevice&) = delete;
    DLCaptureDevice& operator=(const DLCaptureDevice&) = delete;

    DLDeviceInfo info() const;
    std::shared_ptr<DLCaptureDelegate> delegate() const;
    void setDelegate(std::weak_ptr<DLCaptureDelegate> delegate);
    bool isCapturing() const { return capturing_.load(); }
    bool signalLocked() const { return locked_.load(); }
    const std::shared_ptr<decklink::DeckLink>& deckLink() const { return deckLink_; }

    /// Reads the device's info again and keeps it.
    DLDeviceInfo refreshInfo();
    /// The input's modes at `connection` that take 8- or 10-bit 4:2:2, in the driver's order.
    std::vector<DLDisplayMode> supportedModesForConnection(uint32_t connection) const;
    /// Throws DLCaptureError. Stops a running capture first.
    void start(uint32_t modeID, uint32_t pixelFormat, uint32_t connection, bool autoDetect, int audioChannels,
               int audioBitDepth);
    /// Ends capture and unregisters the callback; reports drops not yet reported. Safe when idle.
    void stop();

    // Called by the input callback on the driver's thread.
    void handleFormatChange(uint32_t events, const decklink::DisplayMode* mode, uint32_t flags);
    void handleFrame(decklink::VideoInputFrame* frame, decklink::AudioInputPacket* audio);

    /// Frames dropped since the last report (for tests and diagnostics).
    uint64_t droppedSinceReport() const { return droppedSinceReport_.load(); }

    DLCaptureDevice(std::shared_ptr<decklink::DeckLink> deckLink, DLDeviceInfo info, HostClock& clock);

private:
    class InputCallback;
    void stopLocked();
    bool ensurePool(int width, int height, PixelFormat format);
    PixelBufferRef copyPicture(decklink::VideoInputFrame& frame);
    void countDrop(const std::shared_ptr<DLCaptureDelegate>& delegate);
    void reportDrops(const std::shared_ptr<DLCaptureDelegate>& delegate, bool force);
    void handleAudio(decklink::AudioInputPacket& audio, const std::shared_ptr<DLCaptureDelegate>& delegate);

    const std::shared_ptr<decklink::DeckLink> deckLink_;
    const std::shared_ptr<decklink::Input> input_;
    const std::shared_ptr<decklink::Configuration> config_;
    HostClock& clock_;
    std::shared_ptr<InputCallback> callback_;

    // Touched on the driver's thread only (the pool is replaced there).
    std::shared_ptr<PixelBufferPool> pool_;

    std::atomic<bool> capturing_{false};
    std::atomic<bool> locked_{false};
    std::atomic<bool> lockKnown_{false};
    // Written under stateMutex_ while streams are stopped or paused; read by frame handling.
    std::atomic<uint32_t> connection_{0};
    std::atomic<uint32_t> preferredPixelFormat_{decklink::pixelFormat8BitYUV};
    uint32_t enabledMode_ = 0;
    uint32_t enabledPixelFormat_ = 0;
    bool autoDetect_ = false;
    std::atomic<int> audioChannels_{0};
    std::atomic<int> audioBitDepth_{32};
    std::atomic<int64_t> timeScale_{60000};
    std::atomic<uint64_t> droppedSinceReport_{0};
    // Host nanoseconds of the last drop report; long ago at first, so the first drop is told.
    std::atomic<int64_t> lastDropReport_{INT64_MIN / 2};
    mutable std::mutex stateMutex_;

    mutable std::mutex infoMutex_;
    DLDeviceInfo info_;
    mutable std::mutex delegateMutex_;
    std::weak_ptr<DLCaptureDelegate> delegate_;
};

}  // namespace velmorant
