/*
 * Copies the reason into the model name before moving it into the field that start throws as its
 * startFailed text.
 */
#include "capture/PlaceholderCaptureDevice.h"

namespace velmorant {

PlaceholderCaptureDevice::PlaceholderCaptureDevice(CaptureDeviceID id, std::string name, std::string reason)
    : info_{std::move(id), std::move(name), reason, "", {}, 0, false}, reason_(std::move(reason)) {}

void PlaceholderCaptureDevice::start(const CaptureConfiguration&) { throw CaptureError::startFailed(reason_); }

}  // namespace velmorant
