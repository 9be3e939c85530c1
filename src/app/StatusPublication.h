#pragma once
// The status tick's write rules for the recording, its estimate, the diagnostics and the engines
// that play the recording back (replay, review and the delay), and the arithmetic that makes
// their records. Each write rule takes the model
// property, the newly built record, the tick's monotonic time and the group's throttle, and
// writes only what the interface can tell apart: a change that the interface shows at once (and
// stamps the throttle so that a counter change right after waits its turn), a change of
// counters only when the throttle is due, and a change of positions never: those travel in
// `Clocks`. Each returns whether it wrote.
#include <cstdint>
#include <optional>

#include "app/Clocks.h"
#include "app/DiagnosticsSnapshot.h"
#include "app/ModelProperty.h"
#include "app/ReplayStatus.h"
#include "base/PublishThrottle.h"
#include "delay/ProgramDelayStatus.h"
#include "recording/EngineStatus.h"
#include "recording/RecordingEstimate.h"
#include "replay/ReplayEngineStatus.h"

namespace velmorant {
struct ArchiveStatus;
struct RecordingThrottles;
}

namespace velmorant::StatusPublication {

/// The capture and recording status: at once when something besides the live, oldest and
/// segment figures and the drive changed; a `segmentCount` change under `engineCounters`; a
/// drive display change (`DiskDisplayKey`) under `disk`.
bool publishEngine(ModelProperty<EngineStatus>& model, const EngineStatus& next, double now, RecordingThrottles& throttles);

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

/// A replay or review status: mode, playing, speed and delay figures at once; `lateFrames`
/// under `throttle`; the shown frame, its date and offset never by themselves.
bool publishPlayback(ModelProperty<ReplayStatus>& model, const ReplayStatus& next, double now, PublishThrottle& throttle);

/// The delay status: a change of its slow projection at once; of the missing or late frame
/// counts under `throttle`; of positions and timings never by themselves.
bool publishDelay(ModelProperty<ProgramDelayStatus>& model, const ProgramDelayStatus& next, double now,
                  PublishThrottle& throttle);

/// The date of `frame` of a series that started at `start`; absent when the rate has no
/// positive frame duration.
std::optional<Date> dateOfFrame(Date start, int64_t frame, const FrameRate& rate);

/// What the replay and review steps read of the footage they play: the open archive's, else
/// the live recording's.
struct Footage {
    std::optional<Date> seriesStartDate;
    FrameRate frameRate;
    /// The frame replay's offset is measured from: the archive's last frame when one is open,
    /// else this tick's live frame.
    std::optional<int64_t> liveReference;
};

/// The footage replay plays: an open earlier recording's (its start, rate and last frame) when
/// `archive` is given, else the live recording's (`live`'s series start and rate and live frame).
Footage replayFootage(const EngineStatus& live, const ArchiveStatus* archive);

/// The replay status the tick publishes from the engine's status: playing, speed (a speed that
/// is not one of the listed ones keeps the previous), shown frame and late frames from the
/// engine; the date and the offset from live follow the shown frame when the footage allows,
/// else keep the previous tick's values (read from `clocks`).
ReplayStatus replayStatusFromEngine(const ReplayStatus& previous, const ReplayEngineStatus& engine,
                                    const ClocksSnapshot& clocks, const Footage& footage);
/// The review status likewise, in mode `replay`; its late frames and offset are left alone.
ReplayStatus reviewStatusFromEngine(const ReplayStatus& previous, const ReplayEngineStatus& engine,
                                    const ClocksSnapshot& clocks, const Footage& footage);
/// The replay positions into `clocks`; absent and 0 when `status` is absent (replay is live).
void putReplayPositions(ClocksSnapshot& clocks, const ReplayStatus* status);
/// The review positions into `clocks`; absent when `status` is absent (not reviewing).
void putReviewPositions(ClocksSnapshot& clocks, const ReplayStatus* status);
/// The delay's Program positions into `clocks`, dated from the live series' start.
void putProgramPositions(ClocksSnapshot& clocks, const ProgramDelayStatus& delay, const EngineStatus& status);

}  // namespace velmorant::StatusPublication
