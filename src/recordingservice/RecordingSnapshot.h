#pragma once
// What the recording service shows: both capture sessions' states and signals, the recording's
// current series and whether the monitor holds the inputs. Immutable once published.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "capture/CaptureDeviceID.h"
#include "capture/CaptureState.h"
#include "capture/RecordingSeries.h"
#include "capture/SignalStatus.h"

namespace velmorant {

struct RecordingSnapshot {
    CaptureState captureState;
    SignalStatus signal;
    /// The recording session's series, while one runs.
    std::optional<RecordingSeries> series;
    CaptureState monitorState;
    SignalStatus monitorSignal;
    /// The monitor session holds input 1's running device.
    bool monitorRunning = false;
    /// Recording starts asked for so far.
    int64_t recordStarts = 0;
};

/// What a start that could not go ahead tells the show.
struct RecordingAlert {
    enum class Kind {
        /// Input 1's device is not there; the monitor runs as before.
        inputMissing,
        /// The recording drive cannot be written; `drive` names it.
        driveUnavailable,
        /// Input 1 is missing and the other inputs are recorded without it.
        recordingWithoutInputOne,
    };
    Kind kind = Kind::inputMissing;
    CaptureDeviceID deviceID;
    std::filesystem::path drive;
};

}  // namespace velmorant
