#pragma once
// One recording session folder as the recordings list shows it.
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/Json.h"

namespace velmorant {

/// One recording folder on disk; `id` is the row's key.
struct RecordingSessionInfo {
    std::string id;
    std::filesystem::path url;
    std::string name;
    Date date;
    int segmentCount = 0;
    int64_t byteSize = 0;
    /// The folder of the recording in progress.
    bool isCurrent = false;
    /// The codec's label, such as "H.264 (all-intra)".
    std::string formatName;
    bool operator==(const RecordingSessionInfo&) const = default;
};

}  // namespace velmorant
