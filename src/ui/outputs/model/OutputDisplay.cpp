/*
 * Picks the display for an output window; a requested identifier is binding, so if it is missing
 * or has an empty geometry the result is none, not another display.
 */
#include "ui/outputs/model/OutputDisplay.h"

#include <iterator>

namespace velmorant {

std::optional<DisplayInfo> chooseOutputDisplay(const std::vector<DisplayInfo>& displays,
                                               const std::optional<std::string>& forDisplayID, bool mayUseMainDisplay) {
    auto usable = [](const DisplayInfo& display) { return !display.geometry.isEmpty(); };
    if (forDisplayID) {
        for (auto& display : displays)
            if (display.id == *forDisplayID) return usable(display) ? std::optional(display) : std::nullopt;
        return std::nullopt;
    }
    if (displays.empty()) return std::nullopt;
    // Walks from the back and skips the first entry, the main display. With main, B and C, C is
    // chosen, or B if C's geometry is empty; main is left to the check below.
    for (auto it = displays.rbegin(); it != displays.rend(); ++it)
        if (it != std::prev(displays.rend()) && usable(*it)) return *it;
    if (mayUseMainDisplay && usable(displays.front())) return displays.front();
    return std::nullopt;
}

}  // namespace velmorant
