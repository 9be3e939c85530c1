#pragma once
// The switcher as the capture session sees it: a capture device whose pictures are Program
// frames, which can take over a running input device without stopping it. The switcher itself
// implements this; the capture session recognises a switcher by this type.
#include <memory>
#include <string>

#include "base/MediaTime.h"
#include "base/Uuid.h"
#include "capture/CaptureConfiguration.h"
#include "capture/CaptureDevice.h"

namespace velmorant {

class SwitcherDevice : public CaptureDevice {
public:
    /// Wraps the running `device` in a new switcher input with `id` and `name`, makes it the
    /// first and live input, takes over `configuration`, continues its own stream times after
    /// `lastStreamTime` and becomes the device's delegate (through the new input). The device
    /// is neither stopped nor restarted. Cannot fail.
    virtual void adoptRunning(std::shared_ptr<CaptureDevice> device, CaptureConfiguration configuration, Uuid id,
                              std::string name, MediaTime lastStreamTime) = 0;

protected:
    SwitcherDevice() = default;
};

}  // namespace velmorant
