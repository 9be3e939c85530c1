#pragma once
// The capture and recording mirrors of the model: input 1's and the recording's status and how
// long the recording drive lasts. The engine coordinator writes them; main thread only.
#include <optional>

#include "app/ModelProperty.h"
#include "recording/EngineStatus.h"
#include "recording/RecordingEstimate.h"

namespace velmorant {

struct RecordingState {
    /// Capture and recording status of input 1 and the recording.
    ModelProperty<EngineStatus> engine;
    /// How long the recording drive lasts; absent until the storage monitor first estimated it.
    ModelProperty<std::optional<RecordingEstimate>> recordingEstimate;
};

}  // namespace velmorant
