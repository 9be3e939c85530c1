// The pictures the recordings beside the main one lost, for the diagnostics figures: each
// input's own recording (its engine's drops, the frames its index lists as missing) and
// Program as aired (its empty slots), each with its gaps and paused frames apart.
#include <fmt/format.h>

#include "app/DiagnosticsSnapshot.h"
#include "engine/EngineCoordinator.h"
#include "recording/InputRecorders.h"
#include "recordingservice/RecordingService.h"
#include "replay/ProgramRecorder.h"

namespace velmorant {

std::vector<RecordingDrops> EngineCoordinator::readOtherRecordingDrops() const {
    std::vector<RecordingDrops> drops;
    if (const std::shared_ptr<InputRecorders>& inputs = capture_.service->inputRecorders())
        for (const InputRecorders::Drops& input : inputs->droppedFrames())
            drops.push_back({fmt::format("Input {} {}", input.input.number, input.input.name), input.dropped,
                             input.gaps, input.paused});
    if (replayDelay_.programRecorder) {
        const ProgramRecorder::Statistics program = replayDelay_.programRecorder->statistics();
        drops.push_back({DiagnosticsSnapshot::programRecordingName, program.dropped, program.gaps, program.paused});
    }
    return drops;
}

}  // namespace velmorant
