#include "capture/CaptureDeviceProvider.h"

namespace velmorant {

std::function<void()> CaptureDeviceProvider::devicesDidChange() const {
    std::lock_guard lock(callbackMutex_);
    return devicesDidChange_;
}

void CaptureDeviceProvider::setDevicesDidChange(std::function<void()> callback) {
    std::lock_guard lock(callbackMutex_);
    devicesDidChange_ = std::move(callback);
}

void CaptureDeviceProvider::notifyDevicesDidChange() const {
    auto callback = devicesDidChange();
    if (callback) callback();
}

}  // namespace velmorant
