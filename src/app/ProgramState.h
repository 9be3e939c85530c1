#pragma once
// Program's mirrors in the model: what Program shows, the program delay and the overlays on air.
// The engine coordinator writes them; main thread only.
#include <set>

#include "app/ModelProperty.h"
#include "app/ProgramStatus.h"
#include "delay/ProgramDelayStatus.h"

namespace velmorant {

struct OverlaySnapshot;

struct ProgramState {
    ModelProperty<ProgramStatus> program;
    ModelProperty<ProgramDelayStatus> programDelay;
    /// Numbers of the overlays on air.
    ModelProperty<std::set<int>> overlaysOn;

    /// Mirrors the overlay slots on air as the overlay service published them.
    void take(const OverlaySnapshot& overlays);
};

}  // namespace velmorant
