/*
 * Combines the settings, a list of drives and the engine's published status into the figures and
 * names that the recording setup shows. recordingSetupEstimate chooses the source: the published
 * estimate while capture is active, otherwise a new one from recordingEstimateOnDrive. That one
 * starts from the settings and borrows from the published estimate what the engine alone has
 * measured. The functions only read the state and settings, so each result is a snapshot that has
 * to be asked for again after a change.
 */
#include "app/RecordingSetupQueries.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/RecordingState.h"
#include "program/MediaInputSource.h"
#include "recording/MountTable.h"
#include "settings/AppSettings.h"

namespace velmorant {

namespace {

// An active capture counts as recording here even while writing is paused or has failed, when
// EngineStatus::isRecording is false.
bool isRecording(const RecordingState& recording) { return recording.engine().captureState.isActive(); }

std::optional<RecordingDrive> recordingFolderDrive(const AppSettings& settings,
                                                  const std::vector<RecordingDrive>& drives) {
    if (drives.empty()) return std::nullopt;
    return RecordingDrives::drive(settings.recordingRootURL(), drives);
}

// Whole bytes of a count of decimal gigabytes, the fraction dropped, held within 64 bits.
int64_t decimalGigabytes(double gigabytes) {
    // 1.5 gives 1,500,000,000 bytes. Converting a double outside the 64-bit range, or NaN, to an
    // integer is undefined, so NaN becomes 0 and the rest is clamped to a limit just below 2^63
    // (about 9.22e18).
    const double bytes = std::trunc(gigabytes * 1e9);
    if (std::isnan(bytes)) return 0;
    constexpr double limit = 9.2e18;
    return int64_t(std::clamp(bytes, -limit, limit));
}

}  // namespace

RecordingEstimate recordingEstimateOnDrive(const RecordingState& recording, const AppSettings& settings,
                                           RecordingCodec codec, const RecordingDrive& drive,
                                           const std::optional<CaptureFormat>& format) {
    const EngineStatus& engine = recording.engine();
    // Two formats are kept apart: engineFormat is the one the published figures belong to,
    // measured the one this estimate is for. They differ only when the caller passes a format
    // other than the engine's.
    const CaptureFormat& engineFormat = engine.format ? *engine.format : settings.mockFormat();
    const CaptureFormat& measured = format ? *format : engineFormat;
    RecordingEstimate result;
    RecordingEstimate::Inputs& inputs = result.inputs;
    inputs.freeBytes = drive.freeBytes;
    inputs.minimumFreeBytes = decimalGigabytes(settings.minimumFreeSpaceGB());
    inputs.bytesPerSecond = double(estimatedBytesPerSecond(codec, measured));
    inputs.bufferSeconds = settings.bufferDurationSeconds();
    inputs.recordsProgram = settings.recordProgramOutput();
    inputs.keepsEverything = settings.keepWholeRecording();
    const auto& published = recording.recordingEstimate();
    if (published) {
        // The engine's estimate counts what this one would leave out and the status bar shows:
        // the inputs recorded on their own (in another format, at that format's rate), and,
        // for the running recording's codec and format, what Program really weighs.
        const RecordingEstimate::Inputs& running = published->inputs;
        if (running.separateInputsBytesPerSecond > 0) {
            // The published rate is scaled by the ratio of the two formats' estimated rates. With
            // 30 MB/s published, 20 estimated for the engine's format and 40 for the new one, the
            // result is 30 * 40 / 20 = 60 MB/s. An estimate of 0 for the engine's format would
            // divide by zero, so the published rate is then used as it is.
            const double at = double(estimatedBytesPerSecond(settings.inputRecordingCodec(), engineFormat));
            const double to = double(estimatedBytesPerSecond(settings.inputRecordingCodec(), measured));
            inputs.separateInputsBytesPerSecond =
                at > 0 ? running.separateInputsBytesPerSecond * to / at : running.separateInputsBytesPerSecond;
            // The total includes the separate inputs from here on, so separateInputsBytesPerSecond
            // is a share of bytesPerSecond and must not be added again.
            inputs.bytesPerSecond += inputs.separateInputsBytesPerSecond;
        }
        // A measured Program rate says nothing about another codec or format, so it is carried
        // over only when both match.
        if (codec == recordingSetupCodec(recording, settings) && measured == engineFormat)
            inputs.programBytesPerSecond = running.programBytesPerSecond;
    }
    // Only the drive of the recording folder holds any of the current recording.
    if (published && RecordingDrives::isURL(settings.recordingRootURL(), drive)) {
        inputs.currentISOBytes = published->inputs.currentISOBytes;
        inputs.reclaimableBytes = published->inputs.reclaimableBytes;
        inputs.bufferHeldSeconds = published->inputs.bufferHeldSeconds;
    }
    return result;
}

std::optional<RecordingEstimate> recordingSetupEstimate(const RecordingState& recording, const AppSettings& settings,
                                                        const std::vector<RecordingDrive>& drives,
                                                        const std::optional<CaptureFormat>& format) {
    // While capture is active, drives and format are ignored.
    if (isRecording(recording)) return recording.recordingEstimate();
    if (const auto drive = recordingFolderDrive(settings, drives))
        return recordingEstimateOnDrive(recording, settings, settings.codec(), *drive, format);
    // The published estimate takes no account of the requested format, so none is returned rather
    // than figures for a different one.
    if (format) return std::nullopt;
    return recording.recordingEstimate();
}

std::optional<CaptureFormat> nextRecordingOutputFormat(const AppSettings& settings) {
    if (!inputOneNeedsSwitcher(settings.inputsStartInPreview(), !settings.switcherInputs().empty(),
                               settings.selectedDeviceID()))
        return std::nullopt;
    return settings.switcherOutputFormat();
}

std::string recordingDriveName(const RecordingState& recording, const AppSettings& settings,
                               const std::vector<RecordingDrive>& drives) {
    if (const auto drive = recordingFolderDrive(settings, drives)) return drive->name;
    return recording.engine().disk.volumeName;
}

RecordingCodec recordingSetupCodec(const RecordingState& recording, const AppSettings& settings) {
    // The setting can differ from the codec that the running recording was started with.
    return isRecording(recording) ? recording.engine().codec : settings.codec();
}

std::optional<std::string> missingRecordingDrive(const RecordingState& recording, const AppSettings& settings) {
    const DiskStatus& disk = recording.engine().disk;
    // Without a path the engine has named no folder, so there is no drive to call missing.
    if (disk.isAvailable || disk.path.empty()) return std::nullopt;
    // A name that is just a dash is treated like an empty one, and the last part of the recording
    // folder's path stands in for it.
    if (!disk.volumeName.empty() && disk.volumeName != "\u2014") return disk.volumeName;
    return standardizedPath(settings.recordingRootURL()).filename().string();
}

RecordingEstimateText::DetailParts estimateDetailParts(const RecordingEstimate& estimate, std::string driveName,
                                                       RecordingCodec codec) {
    const RecordingEstimate::Inputs& e = estimate.inputs;
    RecordingEstimateText::DetailParts parts;
    parts.driveName = std::move(driveName);
    parts.freeBytes = e.freeBytes;
    parts.minimumFreeBytes = e.minimumFreeBytes;
    parts.bytesPerSecond = e.bytesPerSecond;
    parts.recordsProgram = e.recordsProgram;
    parts.codecName = std::string(label(codec));
    parts.separateInputsBytesPerSecond = e.separateInputsBytesPerSecond;
    parts.programBytesPerSecond = e.programBytesPerSecond;
    return parts;
}

}  // namespace velmorant
