/*
 * Guards the weak receiver; reading returns a strong pointer, so the receiver outlives the
 * delivery that is using it.
 */
#include "capture/CaptureDevice.h"

namespace velmorant {

std::shared_ptr<CaptureDeviceDelegate> CaptureDevice::delegate() const {
    std::lock_guard lock(delegateMutex_);
    return delegate_.lock();
}

void CaptureDevice::setDelegate(std::weak_ptr<CaptureDeviceDelegate> delegate) {
    std::lock_guard lock(delegateMutex_);
    delegate_ = std::move(delegate);
}

}  // namespace velmorant
