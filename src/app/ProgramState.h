#pragma once
// Program's mirrors in the model: what Program shows, the program delay and the overlays on air.
// The engine coordinator writes them; main thread only.
#include <cstdint>
#include <set>

#include "app/ModelProperty.h"
#include "app/ProgramStatus.h"
#include "base/PublishThrottle.h"
#include "delay/ProgramDelayStatus.h"

namespace velmorant {

struct ClocksSnapshot;
struct EditListFigures;
struct EngineStatus;
struct OverlaySnapshot;

struct ProgramState {
    ModelProperty<ProgramStatus> program;
    ModelProperty<ProgramDelayStatus> programDelay;
    /// What Program shows, as the Program bus was just switched to it.
    void showSource(ProgramSource source);
    /// Mirrors the delay channel: its engine's status as told with a change of state, the edit
    /// list's count of decisions, and the edit list's figures after an edit.
    void takeDelayStatus(const ProgramDelayStatus& status);
    void takeEditCount(int64_t count);
    void take(const EditListFigures& figures);
    /// Mirrors the delay engine's status as the status tick read it at `now`, by the delay rule
    /// under its own throttle; its Program positions go into `clocks`, dated from `recording`'s
    /// series.
    void takeDelayTick(const ProgramDelayStatus& status, const EngineStatus& recording, double now,
                       ClocksSnapshot& clocks);
    /// Numbers of the overlays on air.
    ModelProperty<std::set<int>> overlaysOn;

    /// Mirrors the overlay slots on air as the overlay service published them.
    void take(const OverlaySnapshot& overlays);

private:
    PublishThrottle delayThrottle_{0.5};
};

}  // namespace velmorant
