#pragma once
// A capture device that is always capturing and never delivers: the switcher benchmarks feed
// their inputs by hand.
#include "capture/CaptureDevice.h"

namespace velmorant::benchsupport {

class IdleDevice final : public CaptureDevice {
public:
    CaptureDeviceInfo info() const override { return {}; }
    bool isCapturing() const override { return true; }
    std::optional<CaptureFormat> activeFormat() const override { return std::nullopt; }
    SignalStatus signalStatus() const override { return {}; }
    std::vector<CaptureFormat> supportedFormats(CaptureConnection) const override { return {}; }
    void start(const CaptureConfiguration&) override {}
    void stop() override {}
};

}  // namespace velmorant::benchsupport
