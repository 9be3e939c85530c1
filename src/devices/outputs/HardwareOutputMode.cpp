/*
 * Picks an output mode by narrowing the list to the wanted frame rate, then trying ever looser
 * conditions on what is left.
 */
#include "devices/outputs/HardwareOutputMode.h"

#include <cmath>

namespace velmorant {

std::optional<HardwareOutputMode> HardwareOutputMode::matching(const CaptureFormat& format,
                                                               const std::vector<HardwareOutputMode>& modes) {
    const double rate = format.frameRate.fps();
    std::vector<const HardwareOutputMode*> candidates;
    // The tolerance absorbs rounding but keeps 29.97 and 30 apart, which differ by 0.03.
    for (const auto& mode : modes)
        if (std::fabs(mode.frameRate.fps() - rate) < 0.01) candidates.push_back(&mode);
    if (candidates.empty()) return std::nullopt;
    // Candidates keep the order of `modes`, so the earliest entry wins a tie.
    auto first = [&](auto&& accept) -> const HardwareOutputMode* {
        for (const auto* mode : candidates)
            if (accept(*mode)) return mode;
        return nullptr;
    };
    auto sameSize = [&](const HardwareOutputMode& m) { return m.width == format.width && m.height == format.height; };
    if (auto m = first([&](const auto& m) { return sameSize(m) && !m.interlaced; })) return *m;
    if (auto m = first(sameSize)) return *m;
    if (auto m = first([](const auto& m) { return !m.interlaced && m.height == 1080; })) return *m;
    return *candidates.front();
}

}  // namespace velmorant
