#pragma once
// The Program outputs' mirrors in the model: the hardware output, the playout devices found and
// the NDI output, as the outputs service last published them; main thread only.
#include "app/HardwareOutputDeviceList.h"
#include "app/ModelProperty.h"
#include "app/OutputStatus.h"

namespace velmorant {

struct OutputsSnapshot;

struct OutputsState {
    ModelProperty<HardwareOutputStatus> hardwareOutput;
    /// The playout devices found; none until the first listing arrives.
    ModelProperty<HardwareOutputDeviceList> hardwareOutputDevices;
    ModelProperty<NDIOutputStatus> ndiOutput;

    /// Mirrors what the outputs service published.
    void take(const OutputsSnapshot& outputs);
};

}  // namespace velmorant
