#pragma once
// Reductions of the drive status and the recording estimate to what the interface can tell
// apart. The status tick republishes them only when the key changes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "recording/DiskStatus.h"
#include "recording/RecordingEstimate.h"

namespace velmorant {

/// Leaves out the exact free bytes, the write rate and the estimate.
struct DiskDisplayKey {
    std::string volumeName;
    std::string path;
    int64_t capacityBytes = 0;
    bool isAvailable = false;
    int64_t freeBucket = 0;
    double nominalBytesPerSecond = 0;
    std::optional<double> measuredWriteSpeed;
    std::optional<int64_t> minutesLeft;
    std::vector<StorageWarning> warnings;

    static DiskDisplayKey of(const DiskStatus& disk);
    bool operator==(const DiskDisplayKey&) const = default;
};

/// Leaves out the current recording's bytes and the value of the buffer held.
struct EstimateDisplayKey {
    std::optional<int64_t> minutesLeft;
    int64_t freeBucket = 0;
    int64_t reclaimableBucket = 0;
    int64_t shortfallBucket = 0;
    int64_t minimumFreeBytes = 0;
    double bytesPerSecond = 0;
    double bufferSeconds = 0;
    bool recordsProgram = false;
    bool hasBufferHeldSeconds = false;

    static EstimateDisplayKey of(const RecordingEstimate& estimate);
    bool operator==(const EstimateDisplayKey&) const = default;
};

}  // namespace velmorant
