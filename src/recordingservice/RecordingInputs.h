#pragma once
// What the recording service asks of whoever runs the show's inputs: input 1's device, whether
// it runs inside the switcher, the switcher around it while one runs, and whether the show counts
// a recording as running. Main thread.
#include <memory>

#include "capture/CaptureConfiguration.h"
#include "capture/CaptureDeviceID.h"

namespace velmorant {

class CaptureDevice;

class RecordingInputs {
public:
    virtual ~RecordingInputs() = default;

    /// Input 1's device for `id`; none when it is absent or cannot play.
    virtual std::shared_ptr<CaptureDevice> device(const CaptureDeviceID& id) = 0;
    /// A device that keeps input 1's place while it is not connected.
    virtual std::shared_ptr<CaptureDevice> placeholder(const CaptureDeviceID& id) = 0;
    /// Input 1 runs inside the switcher.
    virtual bool needsSwitcher() const = 0;
    /// Makes the switcher around `device`, keeps it as the running one and returns it; none
    /// when it could not be made (the device then runs alone).
    virtual std::shared_ptr<CaptureDevice> runSwitcherAround(std::shared_ptr<CaptureDevice> device,
                                                             const CaptureConfiguration& configuration) = 0;
    /// The running switcher, if any.
    virtual std::shared_ptr<CaptureDevice> runningSwitcher() const = 0;
    /// Lets the running switcher go.
    virtual void dropSwitcher() = 0;
    /// Whether the running switcher hands its inputs' own pictures to the input recorders: as
    /// the settings choose (with their recorded input) while it records, never while it only
    /// shows the inputs. Nothing without a running switcher.
    virtual void switcherRecordsInputs(bool recording) = 0;
    /// Shows the saved inputs as the settings name them, with no switcher running.
    virtual void showSavedInputs() = 0;
    /// The show counts a recording as running (starting, capturing or reconnecting).
    virtual bool recording() const = 0;
};

}  // namespace velmorant
