#pragma once
// A playing video overlay: a media input device whose newest picture is kept for drawing.
// The overlay starts, pauses and stops the device as its channel goes on and off air.
#include <memory>
#include <mutex>

#include "capture/CaptureDevice.h"
#include "capture/CaptureDeviceDelegate.h"

namespace velmorant {

class SwitcherLiveAware;

class OverlayVideo final : public CaptureDeviceDelegate, public std::enable_shared_from_this<OverlayVideo> {
public:
    /// Keeps `device` (a media input device: a capture device that is also SwitcherLiveAware),
    /// becomes its delegate and starts it; a start error is ignored.
    static std::shared_ptr<OverlayVideo> make(std::shared_ptr<CaptureDevice> device);

    CaptureDevice& device() const { return *device_; }
    /// The newest picture received, or none.
    PixelBufferRef latest() const;
    CaptureFormat latestFormat() const;
    bool shown() const;

    /// Marks the overlay on air and tells the device it is shown (it plays).
    void show();
    /// Marks the overlay off air and tells the device it is hidden (it pauses and re-cues).
    void hide();
    /// Stops the device.
    void stop();

    // CaptureDeviceDelegate: only pictures matter.
    void didReceiveFrame(CaptureDevice& device, const CaptureFrame& frame) override;
    void didReceiveAudio(CaptureDevice&, const CaptureAudioPacket&) override {}
    void signalDidChange(CaptureDevice&, const SignalStatus&) override {}
    void didDetectFormat(CaptureDevice&, const CaptureFormat&) override {}
    void didFail(CaptureDevice&, const CaptureError&) override {}
    void didWarn(CaptureDevice&, const std::string&) override {}
    void captureDeviceWasRemoved(CaptureDevice&) override {}

private:
    explicit OverlayVideo(std::shared_ptr<CaptureDevice> device);
    SwitcherLiveAware* liveAware() const;

    std::shared_ptr<CaptureDevice> device_;
    mutable std::mutex lock_;
    PixelBufferRef latest_;
    CaptureFormat latestFormat_;
    bool shown_ = false;
};

}  // namespace velmorant
