#pragma once
// The summary of an opened archive that the interface shows, and the same archive presented in
// the live engine's status record, so the status views can show it in place of the live input.
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/FrameRange.h"
#include "base/Json.h"
#include "base/Uuid.h"
#include "capture/CaptureFormat.h"
#include "recording/EngineStatus.h"

namespace velmorant {

class ArchivedRecording;

struct ArchiveStatus {
    std::string name;
    std::filesystem::path url;
    Uuid seriesID;
    Date startDate;
    CaptureFormat format;
    /// Oldest…newest frame of the reconciled index.
    FrameRange range;
    int64_t segmentCount = 0;
    int64_t markerCount = 0;
    int64_t editCount = 0;
    bool hasProgramMovie = false;

    /// The summary of an opened archive, as the coordinator attaches it.
    static ArchiveStatus of(const ArchivedRecording& archive);

    /// Frames of `range` times the frame duration; 0 when a field of the rate is not positive.
    double durationSeconds() const;
    /// The idle `EngineStatus()` with the archive's device ("Archive"), input (its name),
    /// format, frames, series and duration as the buffer; no live date when a field of the
    /// rate is not positive.
    EngineStatus engineStatus() const;

    bool operator==(const ArchiveStatus&) const = default;
};

}  // namespace velmorant
