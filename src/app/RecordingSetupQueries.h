#pragma once
// What the recording setup reads of the model: the estimate for the drive that will be recorded
// to, that drive's name, the codec recordings are made in, and the name of a recording drive
// that has gone. Plain functions over the model, so that views which need only these do not
// widen `AppState`. Main thread.
#include <optional>
#include <string>
#include <vector>

#include "capture/CaptureFormat.h"
#include "capture/RecordingCodec.h"
#include "recording/RecordingDrives.h"
#include "recording/RecordingEstimate.h"

namespace velmorant {

class AppState;

/// Idle: the estimate for the listed drive that holds the recording folder, with the codec
/// setting and `format`; with no such drive, none when a format was given, else the engine's
/// published estimate. While recording: the engine's published estimate.
std::optional<RecordingEstimate> recordingSetupEstimate(const AppState& state,
                                                        const std::vector<RecordingDrive>& drives,
                                                        const std::optional<CaptureFormat>& format);
/// The listed drive holding the recording folder by name, else the engine status's drive name.
std::string recordingDriveName(const AppState& state, const std::vector<RecordingDrive>& drives);
/// The running recording's codec while recording, else the codec setting.
RecordingCodec recordingSetupCodec(const AppState& state);
/// While the engine reports its drive unavailable for a known folder: the drive's name, or the
/// recording folder's name when the drive has none; otherwise none.
std::optional<std::string> missingRecordingDrive(const AppState& state);

}  // namespace velmorant
