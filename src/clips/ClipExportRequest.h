#pragma once
// What the operator asked to save: a frame range of one recording series with its clip name.
// Never saved; the clip it produces takes its `id`.
#include <cstdint>
#include <optional>
#include <string>

#include "base/Uuid.h"

namespace velmorant {

struct ClipExportRequest {
    Uuid id;
    Uuid seriesID;
    int64_t inFrame = 0;   // first frame wanted on the series timeline, inclusive
    int64_t outFrame = 0;  // last frame wanted, inclusive
    std::string name;
    std::optional<std::string> markerLabel;
    std::string notes;

    bool operator==(const ClipExportRequest&) const = default;
};

}  // namespace velmorant
