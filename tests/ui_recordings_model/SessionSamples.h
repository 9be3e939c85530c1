#pragma once
// A recording session as the recordings pane's tests list it: twelve segments, 2.5 GB, 1080p59.94
// ProRes 422, named after its folder under `root`; and the hint the pane shows without a finished
// session selected.
#include <chrono>
#include <filesystem>
#include <string>

#include "recording/RecordingSessionInfo.h"

namespace velmorant {

inline const std::string hint =
    "Select a finished session and open it on the deck to review it, mark it and export clips.";

inline RecordingSessionInfo session(const std::filesystem::path& root, const std::string& name, bool current = false) {
    RecordingSessionInfo row;
    row.url = root / name;
    row.id = row.url.string();
    row.name = name;
    row.date = Date{} + std::chrono::hours(24 * 365 * 56);
    row.segmentCount = 12;
    row.byteSize = 2'500'000'000;
    row.isCurrent = current;
    row.formatName = "1080p59.94 \u00b7 ProRes 422";
    return row;
}

}  // namespace velmorant
