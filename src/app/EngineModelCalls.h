#pragma once
// The model's own actions and queries that the engine coordinator calls, apart from the link that
// carries them, so the model implements them without seeing the rest of the link.
#include <optional>
#include <vector>

#include "program/ProgramSource.h"

namespace velmorant {

class Uuid;
struct ArchiveStatus;
struct ReplayMarker;
struct StreamPreset;
struct SwitcherInputState;

/// The model's own actions and queries that the coordinator calls: they read or change several
/// domains at once, so they stay with the model (AppState implements them).
class EngineModelCalls {
public:
    /// Rebuilds the switcher's inputs from the stored ones while no switcher device runs.
    virtual void refreshSwitcherFromSettings() = 0;
    /// A stream is live, the output window shows, hardware output runs, or NDI has a receiver.
    virtual bool programIsOnAir() const = 0;
    /// The source Program returns to when nothing overrides it.
    virtual ProgramSource normalProgramSource() const = 0;
    /// The holding playlist plays on Program.
    virtual bool holdingIsOnAir() const = 0;
    /// Zooms the timeline out to show the kept recording of that length.
    virtual void fitTimelineToKeptRecording(double seconds) = 0;
    /// An earlier recording was opened for replay, or closed again.
    virtual void archiveDidOpen(const ArchiveStatus& status, std::vector<ReplayMarker> markers) = 0;
    virtual void archiveDidClose() = 0;
    /// Starts recording input 1, or the switcher without it, or opens the input picker.
    virtual void startCapture() = 0;
    /// The selected stream preset, by the stored settings.
    virtual std::optional<StreamPreset> selectedPreset() const = 0;
    /// The camera angles and whether an input is one, by the stored settings.
    virtual std::vector<SwitcherInputState> replayAngleChoices() const = 0;
    virtual bool recordsForReplay(const Uuid& id) const = 0;
    /// The program delay is still building toward its target, by the stored settings.
    virtual bool isDelayBuilding() const = 0;

protected:
    ~EngineModelCalls() = default;
};

}  // namespace velmorant
