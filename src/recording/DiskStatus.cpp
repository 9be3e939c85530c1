/*
 * Converts storage warnings to their display texts and back, using one switch for both directions.
 */
#include "recording/DiskStatus.h"

namespace velmorant {

std::string_view toString(StorageWarning warning) {
    switch (warning) {
        case StorageWarning::almostFull: return "ALMOST FULL";
        case StorageWarning::belowMinimum: return "BELOW MIN FREE";
        case StorageWarning::unavailable: return "UNAVAILABLE";
        case StorageWarning::slowWrites: return "SLOW WRITES";
        case StorageWarning::cannotKeepUp: return "CAN'T KEEP UP";
    }
    return "";
}

std::optional<StorageWarning> storageWarningFromString(std::string_view text) {
    // Matching is exact, including case: "SLOW WRITES" is found, "slow writes" gives nullopt. A
    // warning absent from allStorageWarnings is never found.
    for (auto w : allStorageWarnings)
        if (toString(w) == text) return w;
    return std::nullopt;
}

}  // namespace velmorant
