#pragma once
// One device family; the device manager collects the providers.
#include <functional>
#include <memory>
#include <vector>

#include "base/Connection.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureManufacturer.h"
#include "capture/ProviderAvailability.h"

namespace velmorant {

class CaptureDeviceProvider {
public:
    virtual ~CaptureDeviceProvider() = default;
    CaptureDeviceProvider(const CaptureDeviceProvider&) = delete;
    CaptureDeviceProvider& operator=(const CaptureDeviceProvider&) = delete;

    virtual CaptureManufacturer manufacturer() const = 0;
    virtual ProviderAvailability availability() const = 0;
    /// The devices present now.
    virtual std::vector<std::shared_ptr<CaptureDevice>> devices() const = 0;

    /// Called without arguments whenever the device list changes, from any thread of the
    /// provider's own (the device manager listens).
    [[nodiscard]] Connection connectDevicesDidChange(std::function<void()> listener);

    /// Begins discovery or hot-plug watching; a family with a fixed list does nothing.
    virtual void startMonitoring() = 0;

protected:
    CaptureDeviceProvider() = default;
    /// Tells the listeners of `connectDevicesDidChange`.
    void notifyDevicesDidChange() const;

private:
    Signal<> devicesDidChange_;
};

}  // namespace velmorant
