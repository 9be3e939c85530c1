#pragma once
// One DeckLink input as a capture device: chooses the display mode and pixel format for a
// requested format and turns the bridge's calls into frames, sound packets, signal states,
// detected formats and errors.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "capture/CaptureDevice.h"
#include "capture/CaptureError.h"
#include "devices/decklink/DLCaptureDevice.h"

namespace velmorant {

class DeckLinkCaptureDevice final : public CaptureDevice,
                                    public DLCaptureDelegate,
                                    public std::enable_shared_from_this<DeckLinkCaptureDevice> {
public:
    /// Becomes the bridge's delegate. Host times come from `clock`.
    static std::shared_ptr<DeckLinkCaptureDevice> create(std::shared_ptr<DLCaptureDevice> bridge,
                                                         HostClock& clock = HostClock::system());

    CaptureDeviceInfo info() const override { return info_; }
    bool isCapturing() const override { return bridge_->isCapturing(); }
    std::optional<CaptureFormat> activeFormat() const override;
    SignalStatus signalStatus() const override;
    std::vector<CaptureFormat> supportedFormats(CaptureConnection connection) const override;
    void start(const CaptureConfiguration& configuration) override;
    void stop() override;

    /// The SDK connection bit of a connection (0 for usb and virtual).
    static uint32_t connectionBit(CaptureConnection connection);
    /// The connections whose bits are set, in the table's order.
    static std::vector<CaptureConnection> connections(uint64_t bits);
    static CaptureFormat format(const DLDisplayMode& mode, CapturePixelFormat pixel);
    static CaptureDeviceInfo makeInfo(const DLDeviceInfo& info);

    /// Set when the device went away; later starts throw deviceNotFound.
    void markRemoved() { removed_ = true; }
    const std::shared_ptr<DLCaptureDevice>& bridge() const { return bridge_; }
    AudioFormat audioFormat() const;

    void didReceiveFrame(DLCaptureDevice& device, const PixelBufferRef& pixelBuffer, int64_t streamTime,
                         int64_t duration, int64_t timeScale, int64_t hardwareTime, bool hasSignal,
                         const std::optional<std::string>& timecode) override;
    void didReceiveAudio(DLCaptureDevice& device, std::shared_ptr<const std::vector<uint8_t>> data,
                         int64_t sampleFrames, int channels, int bitDepth, int64_t streamTime,
                         int64_t timeScale) override;
    void didDetectFormatChange(DLCaptureDevice& device, const DLDisplayMode& mode, uint32_t pixelFormat) override;
    void signalLockedDidChange(DLCaptureDevice& device, bool locked) override;
    void didFailWithMessage(DLCaptureDevice& device, const std::string& message) override;
    void didDropFrames(DLCaptureDevice& device, uint64_t count) override;
    void didLoseFrame(DLCaptureDevice& device) override;

    DeckLinkCaptureDevice(std::shared_ptr<DLCaptureDevice> bridge, HostClock& clock);

private:
    const std::shared_ptr<DLCaptureDevice> bridge_;
    const CaptureDeviceInfo info_;
    HostClock& clock_;
    mutable std::mutex lock_;
    std::optional<CaptureFormat> activeFormat_;
    SignalStatus signalStatus_;
    CaptureConfiguration configuration_ = CaptureConfiguration::standard();
    AudioFormat audioFormat_{48000, 8, 32};
    std::atomic<bool> removed_{false};
};

}  // namespace velmorant
