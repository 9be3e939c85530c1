#pragma once
// One device family; the device manager collects the providers.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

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
    /// provider's own. Set by the device manager; guarded here because it is set on one thread
    /// and called on another.
    std::function<void()> devicesDidChange() const;
    void setDevicesDidChange(std::function<void()> callback);

    /// Begins discovery or hot-plug watching; a family with a fixed list does nothing.
    virtual void startMonitoring() = 0;

protected:
    CaptureDeviceProvider() = default;
    /// Calls the current `devicesDidChange`, if any, outside the lock.
    void notifyDevicesDidChange() const;

private:
    mutable std::mutex callbackMutex_;
    std::function<void()> devicesDidChange_;
};

}  // namespace velmorant
