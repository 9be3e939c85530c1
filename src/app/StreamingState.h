#pragma once
// The streaming mirrors of the model: the main stream, its presets and full health, and the
// extra destinations. The engine coordinator writes them; main thread only.
#include <vector>

#include "app/ModelProperty.h"
#include "app/StreamStatus.h"
#include "streaming/StreamHealth.h"
#include "streaming/StreamPreset.h"

namespace velmorant {

struct StreamingState {
    ModelProperty<StreamStatus> stream;
    /// The saved stream presets, as the engine coordinator loaded them.
    ModelProperty<std::vector<StreamPreset>> streamPresets;
    ModelProperty<std::vector<ExtraStreamStatus>> extraStreams;
    /// The main stream's full health; `stream.health` holds only its coarse part.
    ModelProperty<StreamHealth> streamHealth;
};

}  // namespace velmorant
