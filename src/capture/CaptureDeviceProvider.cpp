/*
 * Lets a derived provider announce a changed device list; listeners get no arguments and must ask
 * for the devices themselves.
 */
#include "capture/CaptureDeviceProvider.h"

namespace velmorant {

Connection CaptureDeviceProvider::connectDevicesDidChange(std::function<void()> listener) {
    return devicesDidChange_.connect(std::move(listener));
}

void CaptureDeviceProvider::notifyDevicesDidChange() const { devicesDidChange_.emit(); }

}  // namespace velmorant
