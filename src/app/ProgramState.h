#pragma once
// Program's mirrors in the model: what Program shows, the program delay and the overlays on air.
// The engine coordinator writes them; main thread only. Queries that also read the settings take them.
#include <cstdint>
#include <set>

#include "app/ModelProperty.h"
#include "app/ProgramStatus.h"
#include "base/PublishThrottle.h"
#include "delay/ProgramDelayStatus.h"

namespace velmorant {

class AppSettings;
struct ClocksSnapshot;
struct EditListFigures;
struct EngineStatus;
struct OverlaySetting;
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
    /// The delay is switched on in `settings` and waits for frames.
    bool isDelayBuilding(const AppSettings& settings) const;
    /// Numbers of the overlays on air.
    ModelProperty<std::set<int>> overlaysOn;

    /// Mirrors the overlay slots on air as the overlay service published them.
    void take(const OverlaySnapshot& overlays);
    /// The slot stored in `settings`, or an empty fading one; the stored list is not changed.
    static OverlaySetting overlaySetting(const AppSettings& settings, int number);

private:
    PublishThrottle delayThrottle_{0.5};
};

}  // namespace velmorant
