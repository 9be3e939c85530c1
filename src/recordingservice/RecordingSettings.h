#pragma once
// What the recording service reads of the operator's settings: input 1 and its configuration,
// the recording's and the per-input recorders' configurations, and whether the inputs run while
// nothing records, and how it hears that they changed. Implemented over the stored settings by
// their owner; main thread.
#include <functional>
#include <optional>
#include <vector>

#include "base/Connection.h"
#include "capture/CaptureConfiguration.h"
#include "capture/CaptureDeviceID.h"
#include "capture/CaptureFormat.h"
#include "capture/RecordingCodec.h"
#include "recording/InputRecorders.h"
#include "recording/RecordingConfiguration.h"

namespace velmorant {

class RecordingSettings {
public:
    virtual ~RecordingSettings() = default;

    /// The inputs are shown while nothing records.
    virtual bool monitorInputsWhenIdle() const = 0;
    /// Input 1's chosen device, if any.
    virtual std::optional<CaptureDeviceID> selectedDeviceID() const = 0;
    virtual CaptureConfiguration captureConfiguration() const = 0;
    virtual RecordingCodec codec() const = 0;
    virtual RecordingConfiguration recordingConfiguration() const = 0;
    virtual InputRecorders::Settings inputRecorderSettings() const = 0;
    /// The format the storage monitor's nominal write rate assumes now.
    virtual CaptureFormat nominalFormat() const = 0;
    /// Other inputs are saved beside input 1.
    virtual bool hasSavedInputs() const = 0;

    /// `changed` hears every change of a setting the recorders, the storage monitor or the
    /// nominal format read, until the connections end.
    [[nodiscard]] virtual std::vector<Connection> connectChanges(std::function<void()> changed) = 0;
};

}  // namespace velmorant
