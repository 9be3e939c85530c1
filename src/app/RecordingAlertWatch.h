#pragma once
// Turns the recorder's statistics and the drive status into what the status tick shows about
// recording: `isRecording`, the recording failure, the drive warnings and the operator alerts
// raised on their edges. It remembers the previous tick's values; they follow the engines at
// every tick, whether or not an alert was raised, so that a condition that began while the
// capture session was idle raises nothing later. Intervals use the monotonic tick time, so a
// change of the wall clock neither stretches nor cuts the "can't keep up" window.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/OperatorAlert.h"
#include "recording/EngineStatus.h"

namespace velmorant {

struct RecordingStatistics;

class RecordingAlertWatch {
public:
    /// The alert that tells the recording writes again: what stopped or paused it is over.
    static constexpr const char* recordingAgainTitle = "Recording again";
    /// Seconds a dropped write keeps `cannotKeepUp` among the drive warnings.
    static constexpr double cannotKeepUpSeconds = 5;

    struct Inputs {
        const RecordingStatistics& statistics;
        /// The storage monitor's drive status, copied this tick.
        DiskStatus disk;
        /// Monotonic seconds of this tick.
        double now = 0;
        /// The settings' buffer length and whether the whole recording is kept.
        double bufferDurationSeconds = 0;
        bool keepWholeRecording = false;
    };

    /// Updates `status` (the tick's working status: `isRecording`, `recordingFailure`,
    /// `segmentCount` excepted, `disk`, `bufferConfiguredSeconds`, `keepsWholeRecording`) and
    /// returns the alerts to raise, in order.
    std::vector<OperatorAlert> update(EngineStatus& status, Inputs inputs);

private:
    int64_t encoderRestartsSeen_ = 0;
    int64_t lastWriterDropped_ = 0;
    std::optional<double> cannotKeepUpUntil_;
    bool lastStorageHalted_ = false;
    /// The drive folder the recorder's current halt began on.
    std::optional<std::string> haltedOn_;
    bool lastReclaiming_ = false;
};

}  // namespace velmorant
