#pragma once
// The tally an NDI source is told by this receiver: on Program while the input that carries it
// is what airs, in Preview while it is cued there. Main thread; keeps nothing.
#include <memory>
#include <optional>
#include <vector>

#include "capture/CaptureDevice.h"
#include "capture/CaptureDeviceID.h"
#include "devices/ndi/NDICaptureDevice.h"
#include "program/ProgramSource.h"
#include "program/SwitcherState.h"

namespace velmorant {

class NDITally {
public:
    /// Whether the live inputs air: Program shows live or the edited delay (not replay or media).
    static bool programShowsInputs(ProgramSource source);

    /// The pair for the device `device`: through the first switcher input carrying it (Live
    /// gives program, Preview gives preview), else program when it is the recorded device
    /// `recorded`; program only while `source` shows the inputs.
    static NDICaptureDevice::Tally tally(const SwitcherState& switcher, ProgramSource source,
                                         const std::optional<CaptureDeviceID>& recorded,
                                         const CaptureDeviceID& device);

    /// Sets the pair of every capturing NDI device among `devices`; devices that are not
    /// capturing and devices of other kinds keep what they have.
    static void apply(const std::vector<std::shared_ptr<CaptureDevice>>& devices, const SwitcherState& switcher,
                      ProgramSource source, const std::optional<CaptureDeviceID>& recorded);
};

}  // namespace velmorant
