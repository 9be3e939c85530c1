/*
 * Turns lengths, the input count and driver states into row texts, by independent functions that
 * keep no state.
 */
#include "ui/settingsviews/model/CaptureSettingsRules.h"

#include <cmath>

#include <fmt/format.h>

namespace velmorant::CaptureSettingsRules {

std::string secondsLabel(double seconds) {
    // Plain C-locale digits: these are labels, not number fields.
    if (seconds == std::round(seconds)) return fmt::format("{} s", static_cast<long long>(std::round(seconds)));
    // Up to six significant digits without trailing zeros: 2.50 gives "2.5 s".
    return fmt::format("{:g} s", seconds);
}

std::string inputsText(int64_t count) {
    if (count <= 0) return "None";
    return fmt::format("{} of 8", count);
}

std::string blackmagicText(const DeckLinkDriverInfo& driver) {
    return driver.installed ? "Installed \u00b7 API " + driver.apiVersion : "Not installed";
}

std::string ajaText(const CaptureDeviceManager::Availability& availability) {
    const auto found = availability.find(CaptureManufacturer::aja);
    // A manufacturer that is absent, usable, or unusable without a reason gets the dash, so the
    // row never stays blank.
    if (found == availability.end() || found->second.isAvailable() || found->second.reason().empty()) return "\u2014";
    return found->second.reason();
}

}  // namespace velmorant::CaptureSettingsRules
