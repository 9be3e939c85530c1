#pragma once
// Stands in for a saved input's device while it is missing (unplugged, gone from the network,
// a media file not found), so the input keeps its slot, name and settings. It delivers nothing
// and refuses to start; the real device is swapped in once it is listed again.
#include <string>
#include <string_view>

#include "capture/CaptureDevice.h"

namespace velmorant {

class PlaceholderCaptureDevice final : public CaptureDevice {
public:
    /// The reason of a device that is not listed; its input's start fails with it.
    static constexpr std::string_view notConnected = "Not connected";

    /// `reason` says why the real device is missing ("Not connected", "Missing from Media");
    /// pickers show it as the model name.
    PlaceholderCaptureDevice(CaptureDeviceID id, std::string name, std::string reason);

    CaptureDeviceInfo info() const override { return info_; }
    bool isCapturing() const override { return false; }
    std::optional<CaptureFormat> activeFormat() const override { return std::nullopt; }
    SignalStatus signalStatus() const override { return SignalStatus::noSignal(); }
    std::vector<CaptureFormat> supportedFormats(CaptureConnection) const override { return {}; }
    /// Always throws CaptureError::startFailed with the reason.
    void start(const CaptureConfiguration& configuration) override;
    void stop() override {}

    const std::string& reason() const { return reason_; }

private:
    const CaptureDeviceInfo info_;
    const std::string reason_;
};

}  // namespace velmorant
