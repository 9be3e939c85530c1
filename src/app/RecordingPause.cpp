/*
 * Reads a pause out of an EngineStatus and puts it into words: the value that of returns is what
 * shortText and explanation take. No state is kept, so the answer is only as current as the status
 * passed in.
 */
#include "app/RecordingPause.h"

#include <algorithm>

namespace velmorant::RecordingPauses {

namespace {
bool has(const DiskStatus& disk, StorageWarning warning) {
    return std::find(disk.warnings.begin(), disk.warnings.end(), warning) != disk.warnings.end();
}
}  // namespace

RecordingPause of(const EngineStatus& engine) {
    if (!engine.captureState.isActive() || engine.isRecording || engine.recordingFailure) return RecordingPause::none;
    // This warning is required for both kinds of pause, so a missing drive without it counts as
    // none. RecordingAlertWatch::update adds it while a halt lasts on the current drive.
    if (!has(engine.disk, StorageWarning::belowMinimum)) return RecordingPause::none;
    // Tested before "full": a drive with both warnings is reported as missing, since freeing space
    // would not bring it back.
    if (!engine.disk.isAvailable || has(engine.disk, StorageWarning::unavailable)) return RecordingPause::driveMissing;
    return RecordingPause::driveFull;
}

std::string shortText(RecordingPause pause) {
    switch (pause) {
        case RecordingPause::driveFull: return "Paused: drive full";
        case RecordingPause::driveMissing: return "Paused: drive missing";
        case RecordingPause::none: break;
    }
    return {};
}

std::string explanation(RecordingPause pause) {
    switch (pause) {
        case RecordingPause::driveFull:
            return "Recording is paused: the recording drive is full, so nothing new is being written. It carries on "
                   "by itself once there is room; free space on the drive, or lower Minimum free space in Settings "
                   "\u203A Storage.";
        case RecordingPause::driveMissing:
            return "Recording is paused: the recording drive is not available, so nothing new is being written. It "
                   "carries on by itself when the drive is back; reconnect it, or stop recording and choose another "
                   "in Settings \u203A Recording.";
        case RecordingPause::none: break;
    }
    return {};
}

}  // namespace velmorant::RecordingPauses
