#pragma once
// Where USB cameras and their microphones come from: the system's list, the camera and
// microphone readers of one entry, and a notice whenever one comes or goes. The system's
// comes from libudev; tests use a fake behind the same interface.
#include <functional>
#include <memory>
#include <vector>

#include "base/Connection.h"
#include "devices/uvc/PlatformCaptureDevice.h"
#include "devices/uvc/UvcAudioSource.h"
#include "devices/uvc/UvcBackend.h"

namespace velmorant {

class UvcDeviceEnumerator {
public:
    virtual ~UvcDeviceEnumerator() = default;
    /// Video capture nodes (metadata nodes left out), in the system's order.
    virtual std::vector<PlatformCaptureDevice> videoDevices() = 0;
    /// Sound cards that capture, in the system's order.
    virtual std::vector<PlatformCaptureDevice> audioDevices() = 0;
    virtual std::unique_ptr<UvcBackend> makeBackend(const PlatformCaptureDevice& camera) = 0;
    virtual std::unique_ptr<UvcAudioSource> makeAudioSource(const PlatformCaptureDevice& microphone) = 0;
    /// Calls `changed` from a thread of the enumerator's own whenever a camera or sound card
    /// comes or goes.
    [[nodiscard]] virtual Connection watch(std::function<void()> changed) = 0;
};

/// The system's cameras and sound cards through libudev.
///
/// A USB camera's identifier is "0x" + its location (bus number in the top byte, then one
/// nibble per hub port, as far as eight levels) + vendor id + product id, all hexadecimal: two
/// identical cameras are told apart by the port they sit on, and a camera keeps its identity
/// for as long as it stays on that port (a serial number would not help: identical boxes often
/// carry the same one). Its microphone's identifier contains the same location.
std::shared_ptr<UvcDeviceEnumerator> makeUdevDeviceEnumerator();

}  // namespace velmorant
