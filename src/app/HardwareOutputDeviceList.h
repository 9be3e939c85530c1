#pragma once
// The playout devices the Outputs settings offer, in the order the output family reports them,
// as the engine coordinator last listed them.
#include <vector>

#include "devices/outputs/HardwareOutputDevice.h"

namespace velmorant {

using HardwareOutputDeviceList = std::vector<HardwareOutputDevice>;

}  // namespace velmorant
