#pragma once
// The recording drive's status, built by the storage monitor once a second, and its warnings.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recording/RecordingEstimate.h"

namespace velmorant {

enum class StorageWarning { almostFull, belowMinimum, unavailable, slowWrites, cannotKeepUp };

constexpr std::array<StorageWarning, 5> allStorageWarnings{StorageWarning::almostFull, StorageWarning::belowMinimum,
                                                           StorageWarning::unavailable, StorageWarning::slowWrites,
                                                           StorageWarning::cannotKeepUp};
/// "ALMOST FULL", "BELOW MIN FREE", "UNAVAILABLE", "SLOW WRITES", "CAN'T KEEP UP".
std::string_view toString(StorageWarning warning);
std::optional<StorageWarning> storageWarningFromString(std::string_view text);

struct DiskStatus {
    std::string volumeName = "\u2014";
    /// The recording folder's path.
    std::string path;
    int64_t capacityBytes = 0;
    int64_t freeBytes = 0;
    bool isAvailable = false;
    double writeBytesPerSecond = 0;
    double nominalBytesPerSecond = 0;
    /// Bytes per second of the last write-speed test; kept until the next test.
    std::optional<double> measuredWriteSpeed;
    std::optional<double> estimatedRemainingSeconds;
    std::optional<RecordingEstimate> estimate;
    std::vector<StorageWarning> warnings;

    bool operator==(const DiskStatus&) const = default;
};

}  // namespace velmorant
