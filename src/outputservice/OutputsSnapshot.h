#pragma once
// What the outputs service shows of its outputs at one moment: an immutable value, replaced
// as a whole whenever a part of it changes.
#include <string>
#include <vector>

#include "devices/ndi/NDIProgramOutput.h"
#include "devices/outputs/HardwareOutputDevice.h"
#include "devices/outputs/HardwareOutputStatus.h"

namespace velmorant {

struct OutputsSnapshot {
    /// The hardware Program output: empty while it is off in the settings, failed with the
    /// reason when it could not start, else as the running output last reported it.
    HardwareProgramOutputStatus hardware;
    /// The NDI sender, likewise.
    NDIProgramOutput::Status ndi;
    /// The playout devices as last listed, in the family's order.
    std::vector<HardwareOutputDevice> devices;

    bool operator==(const OutputsSnapshot&) const = default;
};

/// A failure the operator must hear of: always critical.
struct OutputsAlert {
    std::string title;
    std::string detail;

    bool operator==(const OutputsAlert&) const = default;
};

}  // namespace velmorant
