#pragma once
// The write rules of the status tick for the recording, its estimate and the diagnostics (those
// of the engines that play the recording back are the model's, in app/StatusPublication.h):
// each takes the model property, the newly built record, the tick's monotonic time and the
// group's throttle, and writes only what the interface can tell apart. A change that the
// interface shows is written at once (and stamps the throttle so that a counter change right
// after waits its turn), a change of counters only when the throttle is due, and a change of
// positions never: those travel in `Clocks`. Each returns whether it wrote.
#include <filesystem>
#include <optional>

#include "app/Clocks.h"
#include "app/DiagnosticsSnapshot.h"
#include "app/ModelProperty.h"
#include "engine/PublishThrottle.h"
#include "recording/EngineStatus.h"
#include "recording/RecordingEstimate.h"
#include "recording/SegmentIndex.h"

namespace velmorant::StatusPublication {

/// The capture and recording status: at once when something besides the live, oldest and
/// segment figures and the drive changed; a `segmentCount` change under `engineCounters`; a
/// drive display change (`DiskDisplayKey`) under `disk`.
bool publishEngine(ModelProperty<EngineStatus>& model, const EngineStatus& next, double now, PublishThrottles& throttles);

/// The recording estimate: appearing or going at once; a change of its display key under
/// `throttle`; a change below the display key never.
bool publishEstimate(ModelProperty<std::optional<RecordingEstimate>>& model, const std::optional<RecordingEstimate>& next,
                     double now, PublishThrottle& throttle);

/// The diagnostics figures, at most once per `throttle` interval.
bool publishDiagnostics(ModelProperty<DiagnosticsSnapshot>& model, const DiagnosticsSnapshot& next, double now,
                        PublishThrottle& throttle);

/// The live positions of `status` into `clocks`: the live frame and its date, the oldest
/// frame, the seconds held and the seconds recorded (0 and absent without a live frame).
void putLivePositions(ClocksSnapshot& clocks, const EngineStatus& status);

/// The frame below which the recording may be deleted: the smallest of the frames the delay,
/// replay and review readers show; absent when none shows one.
std::optional<int64_t> readerFloor(std::optional<int64_t> delayFrame, std::optional<int64_t> replayFrame,
                                   std::optional<int64_t> reviewFrame);

/// Whether a cached segment file is one the rolling buffer deleted: it lies directly in
/// `sessionFolder` (compared as normalised paths) and is none of `index`'s segments.
bool isDroppedSegment(const std::filesystem::path& file, const std::filesystem::path& sessionFolder,
                      const SegmentIndex& index);

}  // namespace velmorant::StatusPublication
