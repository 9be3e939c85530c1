#include "app/RecordingSetupQueries.h"

#include "app/AppState.h"
#include "recording/MountTable.h"
#include "settings/AppSettings.h"

namespace velmorant {

namespace {

bool isRecording(const AppState& state) { return state.engine().captureState.isActive(); }

std::optional<RecordingDrive> recordingFolderDrive(const AppState& state, const std::vector<RecordingDrive>& drives) {
    if (drives.empty()) return std::nullopt;
    return RecordingDrives::drive(state.settings().recordingRootURL(), drives);
}

}  // namespace

std::optional<RecordingEstimate> recordingSetupEstimate(const AppState& state,
                                                        const std::vector<RecordingDrive>& drives,
                                                        const std::optional<CaptureFormat>& format) {
    if (isRecording(state)) return state.recordingEstimate();
    if (const auto drive = recordingFolderDrive(state, drives))
        return state.estimate(state.settings().codec(), *drive, format);
    if (format) return std::nullopt;
    return state.recordingEstimate();
}

std::string recordingDriveName(const AppState& state, const std::vector<RecordingDrive>& drives) {
    if (const auto drive = recordingFolderDrive(state, drives)) return drive->name;
    return state.engine().disk.volumeName;
}

RecordingCodec recordingSetupCodec(const AppState& state) {
    return isRecording(state) ? state.engine().codec : state.settings().codec();
}

std::optional<std::string> missingRecordingDrive(const AppState& state) {
    const DiskStatus& disk = state.engine().disk;
    if (disk.isAvailable || disk.path.empty()) return std::nullopt;
    if (!disk.volumeName.empty() && disk.volumeName != "\u2014") return disk.volumeName;
    return standardizedPath(state.settings().recordingRootURL()).filename().string();
}

}  // namespace velmorant
