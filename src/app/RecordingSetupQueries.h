#pragma once
// What the recording setup reads of the recording state and the settings: the estimate for a
// drive and for the drive that will be recorded to, that drive's name, the codec recordings are
// made in, and the name of a recording drive that has gone. Plain functions, so that views which
// need only these take those two parts. Main thread.
#include <optional>
#include <string>
#include <vector>

#include "capture/CaptureFormat.h"
#include "capture/RecordingCodec.h"
#include "format/RecordingEstimateText.h"
#include "recording/RecordingDrives.h"
#include "recording/RecordingEstimate.h"

namespace velmorant {

class AppSettings;
struct RecordingState;

/// The storage estimate of recording in `codec` on `drive`, in `format` (none: the input's format,
/// else the test input's); the current recording counts only on its own drive.
RecordingEstimate recordingEstimateOnDrive(const RecordingState& recording, const AppSettings& settings,
                                           RecordingCodec codec, const RecordingDrive& drive,
                                           const std::optional<CaptureFormat>& format);

/// Idle: the estimate for the listed drive that holds the recording folder, with the codec
/// setting and `format`; with no such drive, none when a format was given, else the engine's
/// published estimate. While recording: the engine's published estimate.
std::optional<RecordingEstimate> recordingSetupEstimate(const RecordingState& recording, const AppSettings& settings,
                                                        const std::vector<RecordingDrive>& drives,
                                                        const std::optional<CaptureFormat>& format);
/// The format the next recording is made in when the settings fix it: the switcher's output
/// format, when one is set and input 1 records through the switcher; otherwise none (the input's
/// own format decides).
std::optional<CaptureFormat> nextRecordingOutputFormat(const AppSettings& settings);
/// The listed drive holding the recording folder by name, else the engine status's drive name.
std::string recordingDriveName(const RecordingState& recording, const AppSettings& settings,
                               const std::vector<RecordingDrive>& drives);
/// The running recording's codec while recording, else the codec setting.
RecordingCodec recordingSetupCodec(const RecordingState& recording, const AppSettings& settings);
/// While the engine reports its drive unavailable for a known folder: the drive's name, or the
/// recording folder's name when the drive has none; otherwise none.
std::optional<std::string> missingRecordingDrive(const RecordingState& recording, const AppSettings& settings);
/// What the detail line of `estimate` says, for the drive named `driveName` and `codec`: every
/// view that shows an estimate words it from the same figures.
RecordingEstimateText::DetailParts estimateDetailParts(const RecordingEstimate& estimate, std::string driveName,
                                                       RecordingCodec codec);

}  // namespace velmorant
