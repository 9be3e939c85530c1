#pragma once
// The family of USB cameras and capture boxes: one UVCCaptureDevice per present camera, paired
// with the microphone that belongs to it, kept the same object while the camera stays, and
// retired when it goes. Two instances exist: manufacturer usb for every camera that is not an
// AJA device, and manufacturer aja for AJA's USB units, so every camera is listed once.
//
// `devices` rescans, which may stop devices and tell their delegates: it belongs on the main
// thread, where the hot-plug notices of the enumerator's thread are posted as well.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/MainExecutor.h"
#include "capture/CaptureDeviceProvider.h"
#include "devices/uvc/PlatformCaptureDevice.h"
#include "devices/uvc/UVCCaptureDevice.h"
#include "devices/uvc/UvcDeviceEnumerator.h"

namespace velmorant {

class UVCCaptureProvider final : public CaptureDeviceProvider,
                                 public std::enable_shared_from_this<UVCCaptureProvider> {
public:
    using Predicate = std::function<bool(const PlatformCaptureDevice&)>;
    static constexpr const char* ajaSupportAddress = "https://www.aja.com/support";

    /// Lists the cameras `matches` accepts. `ajaDriverAvailable` chooses the aja family's
    /// explanation of an empty list. Devices read time from `clock`.
    UVCCaptureProvider(CaptureManufacturer manufacturer, Predicate matches,
                       std::shared_ptr<UvcDeviceEnumerator> enumerator, MainExecutor& mainExecutor,
                       std::function<bool()> ajaDriverAvailable = [] { return false; },
                       HostClock& clock = HostClock::system());
    ~UVCCaptureProvider() override;

    CaptureManufacturer manufacturer() const override { return manufacturer_; }
    ProviderAvailability availability() const override;
    /// Rescans, then the devices sorted by name (equal names in the order they came).
    std::vector<std::shared_ptr<CaptureDevice>> devices() const override;
    /// Rescans and begins watching for cameras that come and go.
    void startMonitoring() override;
    /// Ends the watching and retires nothing; idempotent.
    void shutdown();

    /// An AJA device: its maker's name contains "AJA" in any case, its model names AJA's USB
    /// vendor id, or its name begins "UT-".
    static bool isAJA(const PlatformCaptureDevice& device);
    /// The 8 hex digits of the USB location in a camera identifier ("0x" + location + ...).
    static std::optional<std::string> usbLocation(const std::string& uniqueID);
    /// The microphone that belongs to `camera`, among `microphones` less `excluding`.
    static std::optional<PlatformCaptureDevice> audioDevice(const PlatformCaptureDevice& camera,
                                                            const std::vector<PlatformCaptureDevice>& microphones,
                                                            const std::set<std::string>& excluding);

    const Predicate matches;

private:
    struct Known {
        std::string uniqueID;
        std::shared_ptr<UVCCaptureDevice> device;
        std::optional<std::string> microphoneID;
        Connection unplugged;
    };
    void rescan() const;
    void rescanAndNotify() const;

    const CaptureManufacturer manufacturer_;
    const std::shared_ptr<UvcDeviceEnumerator> enumerator_;
    MainExecutor& main_;
    const std::function<bool()> ajaDriverAvailable_;
    HostClock& clock_;

    mutable std::mutex mutex_;
    mutable std::vector<Known> known_;
    Connection watching_;
};

}  // namespace velmorant
