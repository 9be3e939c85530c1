/*
 * Compares the recorder's figures of one tick with what was remembered from the tick before, and
 * derives status fields, drive warnings and alerts from the differences. Each remembered value is
 * compared first and overwritten afterwards, so the order inside update matters. The last failure
 * is remembered in the status itself, so the caller has to start each tick from the status of the
 * previous one. Drive warnings are gathered in a local copy of the disk status, which replaces the
 * one in the status near the end.
 */
#include "app/RecordingAlertWatch.h"
#include "format/AlertTitles.h"

#include <algorithm>

#include "format/UIFormat.h"
#include "recording/RecordingEngine.h"

namespace velmorant {

namespace {

using Severity = OperatorAlert::Severity;

bool contains(const std::vector<StorageWarning>& warnings, StorageWarning warning) {
    return std::find(warnings.begin(), warnings.end(), warning) != warnings.end();
}

}  // namespace

std::vector<OperatorAlert> RecordingAlertWatch::update(EngineStatus& status, Inputs in) {
    const RecordingStatistics& stats = in.statistics;
    const bool active = status.captureState.isActive();
    std::vector<OperatorAlert> alerts;

    // A rise from 1 to 4 between two ticks raises one alert, not three. Unlike the other alerts,
    // this one does not need an active capture.
    if (stats.encoderRestarts > encoderRestartsSeen_)
        alerts.push_back(OperatorAlert::make(
            Severity::warning, "Recording encoder restarted",
            "The recording's video encoder stopped working and was started again. About " +
                std::to_string(stats.encoderLostFrames) + " pictures were not recorded; recording carries on."));
    // A lower count (a new recording) lowers it without an alert.
    encoderRestartsSeen_ = stats.encoderRestarts;

    // A storage halt or a failure makes this false even while the recorder still reports that it
    // is recording; RecordingPauses::of needs that to recognise a pause.
    status.isRecording = stats.isRecording && !stats.storageHalted && !stats.failure;

    if (active) {
        // The same failure text on the next tick raises nothing, while a different text raises a
        // new alert.
        if (stats.failure && stats.failure != status.recordingFailure) {
            alerts.push_back(OperatorAlert::make(Severity::critical, AlertTitles::notRecording,
                                                 *stats.failure +
                                                     " Nothing new is being written. Check the recording drive in "
                                                     "Settings › Recording, then stop and start recording."));
            status.recordingFailure = stats.failure;
        } else if (!stats.failure && status.recordingFailure) {
            alerts.push_back(
                OperatorAlert::make(Severity::info, recordingAgainTitle, "Files are being written to the recording drive again."));
            status.recordingFailure.reset();
        }
    } else {
        // While capture is idle the failure is forgotten without an alert. One that is still
        // reported once capture is active then counts as new.
        status.recordingFailure.reset();
    }

    DiskStatus disk = std::move(in.disk);
    // A drop at 100 s keeps the warning until 105 s, and another at 103 s moves the end to 108 s.
    // A count that falls raises no warning and becomes the new base for comparison.
    if (stats.writerDropped > lastWriterDropped_) cannotKeepUpUntil_ = in.now + cannotKeepUpSeconds;
    lastWriterDropped_ = stats.writerDropped;
    if (cannotKeepUpUntil_ && in.now < *cannotKeepUpUntil_) disk.warnings.push_back(StorageWarning::cannotKeepUp);

    // The recorder keeps its last halt until it next opens a segment, also after capture has
    // stopped; once another drive is chosen, that drive's own warnings say whether it is full.
    if (!stats.storageHalted) haltedOn_.reset();
    else if (!lastStorageHalted_ || !haltedOn_) haltedOn_ = disk.path;
    // If the halt began on one drive and the disk status now names another, neither branch runs:
    // no warning is added and no alert is raised.
    if (stats.storageHalted && haltedOn_ == disk.path) {
        if (!contains(disk.warnings, StorageWarning::belowMinimum)) disk.warnings.push_back(StorageWarning::belowMinimum);
        if (active && !lastStorageHalted_) {
            if (contains(disk.warnings, StorageWarning::unavailable))
                alerts.push_back(OperatorAlert::make(Severity::critical,
                                                     AlertTitles::pausedDriveUnavailable,
                                                     "Nothing new is being written. Reconnect the drive, or choose "
                                                     "another in Settings › Recording; recording carries on by itself."));
            else
                alerts.push_back(OperatorAlert::make(
                    Severity::critical, AlertTitles::pausedDriveFull,
                    "Nothing new is being written. Free space on the recording drive (or lower Minimum free space "
                    "in Settings › Storage); recording carries on by itself."));
        }
    } else if (!stats.storageHalted && active && lastStorageHalted_) {
        // The remembered flag also covers a halt that began while capture was idle, so its end is
        // announced although its start was not.
        alerts.push_back(OperatorAlert::make(Severity::info, recordingAgainTitle, "There is room on the drive again."));
    }
    lastStorageHalted_ = stats.storageHalted;

    if (stats.reclaimingSpace && active && !lastReclaiming_)
        alerts.push_back(OperatorAlert::make(
            Severity::warning, "The recording drive is nearly full",
            "To keep recording, the oldest footage is being deleted (never the last " +
                UIFormat::delay(in.bufferDurationSeconds) +
                ", which the delay and replay need). Free space on the drive to keep it all."));
    lastReclaiming_ = stats.reclaimingSpace;

    status.disk = std::move(disk);
    status.bufferConfiguredSeconds = in.bufferDurationSeconds;
    // Old footage is being deleted while space is reclaimed, so the status then stops saying that
    // everything is kept, whatever the setting.
    status.keepsWholeRecording = in.keepWholeRecording && !stats.reclaimingSpace;
    return alerts;
}

}  // namespace velmorant
