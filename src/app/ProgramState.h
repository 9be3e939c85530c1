#pragma once
// Program's mirrors in the model: what Program shows, the program delay and the overlays on air.
// The engine coordinator writes them; main thread only.
#include <set>

#include "app/ModelProperty.h"
#include "app/ProgramStatus.h"
#include "delay/ProgramDelayStatus.h"

namespace velmorant {

struct ProgramState {
    ModelProperty<ProgramStatus> program;
    ModelProperty<ProgramDelayStatus> programDelay;
    /// Numbers of the overlays on air.
    ModelProperty<std::set<int>> overlaysOn;
};

}  // namespace velmorant
