#pragma once
// One AJA card input as a capture device: the delegate of its bridge object, turning the
// bridge's calls into frames, sound packets, signal states, formats and errors.
#include <memory>
#include <mutex>
#include <optional>

#include "capture/CaptureDevice.h"
#include "capture/CaptureError.h"
#include "devices/aja/AJACaptureDevice.h"

namespace velmorant {

class AJANTV2CaptureDevice final : public CaptureDevice,
                                   public AJACaptureDelegate,
                                   public std::enable_shared_from_this<AJANTV2CaptureDevice> {
public:
    /// Becomes the bridge's delegate. Host times are read from `clock`.
    static std::shared_ptr<AJANTV2CaptureDevice> create(std::shared_ptr<AJACaptureDevice> bridge,
                                                        HostClock& clock = HostClock::system());
    ~AJANTV2CaptureDevice() override;

    CaptureDeviceInfo info() const override { return info_; }
    bool isCapturing() const override { return bridge_->isCapturing(); }
    std::optional<CaptureFormat> activeFormat() const override;
    SignalStatus signalStatus() const override;
    std::vector<CaptureFormat> supportedFormats(CaptureConnection connection) const override;
    void start(const CaptureConfiguration& configuration) override;
    void stop() override;

    /// The format of a mode in a given pixel format.
    static CaptureFormat format(const AJAVideoMode& mode, CapturePixelFormat pixel);

    /// Set when the input's card went away; later starts throw deviceNotFound.
    void markRemoved();
    const std::shared_ptr<AJACaptureDevice>& bridge() const { return bridge_; }

    void ajaDeviceDidReceiveFrame(AJACaptureDevice& device, const PixelBufferRef& pixelBuffer, int64_t streamTime,
                                  int64_t duration, int32_t timeScale, int64_t hardwareTime,
                                  const std::optional<std::string>& timecode) override;
    void ajaDeviceDidReceiveAudio(AJACaptureDevice& device, const int32_t* samples, int64_t sampleFrames,
                                  int channels, int64_t streamTime, int32_t timeScale) override;
    void ajaDeviceDidDetectFormatChange(AJACaptureDevice& device, const AJAVideoMode& mode) override;
    void ajaDeviceSignalLockedDidChange(AJACaptureDevice& device, bool locked) override;
    void ajaDeviceDidFailWithMessage(AJACaptureDevice& device, const std::string& message) override;
    void ajaDeviceDidDropFrames(AJACaptureDevice& device, uint64_t count) override;
    void ajaDeviceDidLoseFrame(AJACaptureDevice& device) override;

private:
    AJANTV2CaptureDevice(std::shared_ptr<AJACaptureDevice> bridge, HostClock& clock);

    const std::shared_ptr<AJACaptureDevice> bridge_;
    const CaptureDeviceInfo info_;
    HostClock& clock_;
    mutable std::mutex lock_;
    std::optional<CaptureFormat> activeFormat_;
    SignalStatus signalStatus_;
    CaptureConfiguration configuration_;
    std::atomic<bool> removed_{false};
};

}  // namespace velmorant
