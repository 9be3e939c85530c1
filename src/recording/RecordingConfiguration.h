#pragma once
// What a recording engine is told to do: where and how to record, how much to keep.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "capture/RecordingCodec.h"

namespace velmorant {

struct RecordingConfiguration {
    std::filesystem::path rootURL;
    RecordingCodec codec = RecordingCodec::proRes422;
    double segmentSeconds = 0;
    double bufferSeconds = 0;
    int64_t minimumFreeBytes = 0;
    int64_t ramRingBudgetBytes = 0;
    /// When set: record into exactly this folder; no "Session " folder, no numbering, no purge.
    std::optional<std::filesystem::path> fixedSessionDirectory;
    bool keepsEverything = false;
    int64_t reclaimBelowBytes = 0;

    bool operator==(const RecordingConfiguration&) const = default;
};

}  // namespace velmorant
