#pragma once
// One display mode an output device plays, and the rule that picks a mode for Program's format.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "capture/CaptureFormat.h"

namespace velmorant {

struct HardwareOutputMode {
    uint32_t modeID = 0;
    std::string name;
    int64_t width = 0;
    int64_t height = 0;
    FrameRate frameRate;
    /// Upper or lower field first; segmented frames count as progressive.
    bool interlaced = false;
    bool supportsTenBit = false;
    bool operator==(const HardwareOutputMode&) const = default;

    /// Among the modes within 0.01 fps of the format's rate: the first of the format's size that
    /// is progressive, else the first of its size, else the first progressive 1080-line one,
    /// else the first. None when no mode has the rate.
    static std::optional<HardwareOutputMode> matching(const CaptureFormat& format,
                                                      const std::vector<HardwareOutputMode>& modes);
};

}  // namespace velmorant
