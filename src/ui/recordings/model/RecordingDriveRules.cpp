/*
 * Turns the recording state, listings and settings into the texts, colours and figures of the
 * drive box. `read` gathers them into plain `Inputs`, and `derive` builds the whole view state
 * from those alone, through the smaller functions for headline, caution, gauge and stats. The one
 * figure left out of that snapshot is the current write rate, which a stored function reads from
 * the diagnostics when called.
 */
#include "ui/recordings/model/RecordingDriveRules.h"

#include <algorithm>

#include <fmt/format.h>

#include "app/DiagnosticsState.h"
#include "app/ListingsState.h"
#include "app/ProgramStatusTexts.h"
#include "app/RecordingSetupQueries.h"
#include "app/RecordingState.h"
#include "capture/TimeFormatter.h"
#include "format/ByteCount.h"
#include "format/RecordingEstimateText.h"
#include "recording/MountTable.h"
#include "settings/AppSettings.h"

namespace velmorant {

namespace {

bool holds(const std::vector<StorageWarning>& warnings, StorageWarning warning) {
    return std::find(warnings.begin(), warnings.end(), warning) != warnings.end();
}

std::string freeOf(const DiskStatus& disk) {
    return TimeFormatter::bytes(disk.freeBytes) + " free of " + TimeFormatter::bytes(disk.capacityBytes);
}

}  // namespace

// An estimate takes precedence over a missing drive, and a missing drive over the "Checking" text,
// which is left for when neither is known.
RecordingDriveRules::Headline RecordingDriveRules::headline(const std::optional<RecordingEstimate>& estimate,
                                                        const std::optional<std::string>& missingDrive, bool driveFull) {
    Headline result;
    if (estimate) {
        // A full drive forces zero seconds whatever the estimate says, so the headline agrees with
        // the paused status.
        const std::optional<double> left = driveFull ? std::optional(0.0) : estimate->secondsLeft();
        result.text = RecordingEstimateText::timeLeft(left);
        // Takes in both an unknown time and none left. Only a known zero turns red; an unknown
        // time keeps the primary colour and no symbol. Writing the test as a negated "greater
        // than" also sends a NaN this way.
        if (!left || !(*left > 0)) {
            result.accessibleLabel = RecordingEstimateText::spokenHeadline(left, estimate->shortfallBytes());
            if (left) {
                result.role = Theme::Role::destructive;
                result.symbol = "exclamationmark.octagon.fill";
            }
            return result;
        }
        result.accessibleLabel = RecordingEstimateText::spokenHoursMinutes(*left) + " of recording left";
        // Under 10 minutes is red, under 30 minutes a caution: 599 seconds is red, 600 and 1799
        // are cautions, and 1800 has no role.
        if (*left < 600) {
            result.role = Theme::Role::destructive;
            result.symbol = "exclamationmark.octagon.fill";
        } else if (*left < 1800) {
            result.role = Theme::Role::caution;
            result.symbol = "exclamationmark.triangle.fill";
        }
        return result;
    }
    if (missingDrive) {
        result.text = "Drive missing";
        result.role = Theme::Role::destructive;
        result.symbol = "externaldrive.badge.xmark";
        result.toolTip = "Reconnect " + *missingDrive + " or choose another drive.";
        result.accessibleLabel = "Drive missing. " + result.toolTip;
        return result;
    }
    result.text = "Checking the drive\u2026";
    result.secondary = true;
    result.accessibleLabel = result.text;
    return result;
}

// While recording, the warning concerns the next session and depends on the listing alone.
// Otherwise it concerns the start of a recording and needs an estimate with bytes to reclaim; with
// 0 reclaimable bytes there is none.
std::optional<RecordingDriveRules::Caution> RecordingDriveRules::caution(const std::optional<RecordingEstimate>& estimate,
                                                                     bool recording, bool olderRecordingListed) {
    static const std::string kept = " Only your most recent recording is kept. Move recordings elsewhere to keep them.";
    if (recording) {
        if (!olderRecordingListed) return std::nullopt;
        const std::string line = "The next recording deletes older recordings in this folder.";
        return Caution{line, line + kept};
    }
    if (!estimate || estimate->inputs.reclaimableBytes <= 0) return std::nullopt;
    const std::string line = "Starting a recording deletes older recordings in this folder and frees " +
                             UIFormat::byteCount(estimate->inputs.reclaimableBytes) + ".";
    return Caution{line, line + kept};
}

// Availability is tested before the warnings, so a missing drive reads as missing whatever
// warnings it carries.
RecordingDriveRules::StatusText RecordingDriveRules::status(const DiskStatus& disk) {
    if (!disk.isAvailable) return {"Drive missing", Theme::Role::destructive};
    const auto worst = ProgramStatusTexts::worstWarning(disk.warnings);
    if (!worst) return {"Ready", std::nullopt};
    switch (*worst) {
        case StorageWarning::unavailable: return {"Drive missing", Theme::Role::destructive};
        case StorageWarning::belowMinimum: return {"Full: recording paused", Theme::Role::destructive};
        case StorageWarning::cannotKeepUp: return {"Can't keep up", Theme::Role::destructive};
        case StorageWarning::slowWrites: return {"Drive too slow", Theme::Role::caution};
        case StorageWarning::almostFull: return {"Almost full", Theme::Role::caution};
    }
    // Reached only by a value that matches none of the cases above.
    return {"Ready", std::nullopt};
}

// Splits the warnings into red and caution as `status` does, so a new kind of warning has to be
// placed in both. One not named here falls through to the caution colour.
QColor RecordingDriveRules::diskColour(const DiskStatus& disk) {
    if (!disk.isAvailable) return Theme::destructive();
    if (disk.warnings.empty()) return Theme::program();
    if (holds(disk.warnings, StorageWarning::unavailable) || holds(disk.warnings, StorageWarning::belowMinimum) ||
        holds(disk.warnings, StorageWarning::cannotKeepUp))
        return Theme::destructive();
    return Theme::caution();
}

RecordingDriveRules::Gauge RecordingDriveRules::gauge(const DiskStatus& disk) {
    Gauge result;
    result.labelMissing = !disk.isAvailable;
    result.label = disk.isAvailable ? disk.volumeName : "Drive missing";
    result.valueText = disk.isAvailable ? freeOf(disk) : "Not available";
    // Used bytes over a range of at least one byte: a drive of no capacity is empty, never a
    // division by zero; nor can free space above the capacity draw a negative bar.
    const double used = double(std::max<int64_t>(0, disk.capacityBytes - disk.freeBytes));
    const double range = double(std::max<int64_t>(1, disk.capacityBytes));
    // With a capacity of 1000 and 250 free, 750 / 1000 gives 0.75. The upper clamp matters if free
    // space is negative: 1100 / 1000 becomes 1.
    result.fraction = std::clamp(used / range, 0.0, 1.0);
    result.tint = diskColour(disk);
    // Keeps the volume's name even when the drive is missing, unlike the visible label.
    result.accessibleLabel = "Recording drive " + disk.volumeName;
    result.accessibleValue = disk.isAvailable ? freeOf(disk) : "Drive missing";
    return result;
}

// Uses decimal megabytes without a fraction: 250,400,000 bytes per second reads "250 MB/s", and a
// rate below half a megabyte reads "0 MB/s".
std::string RecordingDriveRules::writeRate(double bytesPerSecond) {
    return fmt::format("{:.0f} MB/s", bytesPerSecond / 1'000'000);
}

std::vector<Stat> RecordingDriveRules::statCells(const DiskStatus& disk, RecordingCodec codec,
                                               const CaptureFormat& format,
                                               const std::filesystem::path& recordingRoot) {
    std::vector<Stat> cells;
    const StatusText state = status(disk);
    cells.push_back({"Status",
                     state.text,
                     disk.isAvailable ? TimeFormatter::bytes(disk.freeBytes) + " free" : "Check the drive or change it",
                     state.role,
                     false,
                     {}});

    // The value stays empty because `valueLeaf` supplies it.
    Stat rate{"Write rate", "", "", std::nullopt, false, {}};
    rate.detail = disk.measuredWriteSpeed ? "Tested " + writeRate(*disk.measuredWriteSpeed)
                                          : "Nominal " + writeRate(disk.nominalBytesPerSecond);
    // Tested before slow writes, so red wins when both warnings are present.
    if (holds(disk.warnings, StorageWarning::cannotKeepUp))
        rate.role = Theme::Role::destructive;
    else if (holds(disk.warnings, StorageWarning::slowWrites))
        rate.role = Theme::Role::caution;
    // Captures nothing and reads the rate at each call. Since `Stat` equality ignores the
    // function, a changing rate alone does not make two view states differ.
    rate.valueLeaf = [](const DiagnosticsState& model) { return writeRate(model.diagnostics().diskWriteBytesPerSecond); };
    cells.push_back(std::move(rate));

    // Bytes per second times 3600 seconds: 20,000,000 per second makes 72,000,000,000 per hour.
    const int64_t perHour = estimatedBytesPerSecond(codec, format) * 3600;
    cells.push_back({"Codec",
                     std::string(label(codec)),
                     "About " + UIFormat::byteCount(perHour) + " per hour",
                     std::nullopt,
                     false,
                     {}});

    // An empty root is not standardized, so both of the cell's texts stay empty.
    const std::filesystem::path root = recordingRoot.empty() ? recordingRoot : standardizedPath(recordingRoot);
    cells.push_back({"Path", root.filename().string(), root.string(), std::nullopt, true, {}});
    return cells;
}

RecordingDriveRules::ViewState RecordingDriveRules::derive(const Inputs& in) {
    ViewState result;
    // An unavailable drive never counts as full, matching `status`, which reports it as missing
    // first.
    const bool full = in.disk.isAvailable && ProgramStatusTexts::worstWarning(in.disk.warnings) == StorageWarning::belowMinimum;
    result.headline = headline(in.estimate, in.missingDrive, full);
    // The estimate wins here as in the headline, so the two lines speak of the same case. With
    // neither an estimate nor a missing drive, the detail stays unset.
    if (in.estimate) {
        result.detail = RecordingEstimateText::detail(estimateDetailParts(*in.estimate, in.driveName, in.codec));
    } else if (in.missingDrive) {
        result.detail = "Reconnect " + *in.missingDrive + " or choose another drive.";
    }
    result.caution = caution(in.estimate, in.recording, in.olderRecordingListed);
    result.gauge = gauge(in.disk);
    result.stats = statCells(in.disk, in.codec, in.format, in.recordingRoot);
    return result;
}

// Copies everything into `Inputs`, so `derive` needs none of these objects and equal inputs can be
// recognised by comparison.
RecordingDriveRules::Inputs RecordingDriveRules::read(const RecordingState& recording, const ListingsState& listings,
                                                      const AppSettings& settings,
                                                      const std::vector<RecordingDrive>& drives) {
    Inputs in;
    const EngineStatus& engine = recording.engine();
    in.estimate = recordingSetupEstimate(recording, settings, drives, std::nullopt);
    in.missingDrive = missingRecordingDrive(recording, settings);
    in.driveName = recordingDriveName(recording, settings, drives);
    in.codec = recordingSetupCodec(recording, settings);
    in.recording = engine.captureState.isActive();
    const auto& list = listings.recordings();
    // False for an empty list or one holding just the running session.
    in.olderRecordingListed = std::any_of(list.begin(), list.end(), [](const auto& row) { return !row.isCurrent; });
    in.disk = engine.disk;
    // Before the engine reports a format, the data rate is worked out for the mock format from the
    // settings.
    in.format = engine.format ? *engine.format : settings.mockFormat();
    in.recordingRoot = settings.recordingRootURL();
    return in;
}

}  // namespace velmorant
