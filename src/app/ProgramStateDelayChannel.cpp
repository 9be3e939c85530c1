// What the model's Program state takes of the delay channel and, at the status tick, of its
// engine. Main thread.
#include "app/ProgramState.h"

#include "app/StatusPublication.h"
#include "delaychannel/DelayChannelSnapshot.h"

namespace velmorant {

void ProgramState::takeDelayStatus(const ProgramDelayStatus& status) {
    if (status != programDelay()) programDelay.set(status);
}

void ProgramState::takeEditCount(int64_t count) {
    programDelay.mutate([&](ProgramDelayStatus& status) { status.editCount = count; });
}

void ProgramState::take(const EditListFigures& figures) {
    const ProgramDelayStatus& current = programDelay();
    if (current.editCount == figures.editCount && current.removedFrames == figures.removedFrames &&
        current.canUndo == figures.canUndo && current.canRedo == figures.canRedo)
        return;
    programDelay.mutate([&](ProgramDelayStatus& status) {
        status.editCount = figures.editCount;
        status.removedFrames = figures.removedFrames;
        status.canUndo = figures.canUndo;
        status.canRedo = figures.canRedo;
    });
}

void ProgramState::takeDelayTick(const ProgramDelayStatus& status, const EngineStatus& recording, double now,
                                 ClocksSnapshot& clocks) {
    StatusPublication::publishDelay(programDelay, status, now, delayThrottle_);
    StatusPublication::putProgramPositions(clocks, status, recording);
}

}  // namespace velmorant
