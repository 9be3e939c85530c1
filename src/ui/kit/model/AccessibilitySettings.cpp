/*
 * Chooses the settings the process reads: an installed instance if there is one, otherwise one
 * built from the environment at first need and then kept. install and current share a single slot,
 * held by a function-local static.
 */
#include "ui/kit/model/AccessibilitySettings.h"

#include <cstdlib>
#include <cstring>

namespace velmorant {

namespace {

bool forced(const char* name) {
    const char* value = std::getenv(name);
    // The match is exact: "TRUE", "yes" or an empty value leaves the preference off.
    return value && (std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0);
}

std::shared_ptr<AccessibilitySettings>& installed() {
    static std::shared_ptr<AccessibilitySettings> settings;
    return settings;
}

}  // namespace

AccessibilitySettings::Values AccessibilitySettings::fromEnvironment() {
    Values values;
    values.reduceMotion = forced("VELMORANT_REDUCE_MOTION");
    values.increaseContrast = forced("VELMORANT_INCREASE_CONTRAST");
    values.reduceTransparency = forced("VELMORANT_REDUCE_TRANSPARENCY");
    values.differentiateWithoutColor = forced("VELMORANT_DIFFERENTIATE_WITHOUT_COLOR");
    // Any other word leaves the appearance empty, which stands for no preference.
    if (const char* appearance = std::getenv("VELMORANT_APPEARANCE")) {
        if (std::strcmp(appearance, "light") == 0) values.appearance = ColorScheme::light;
        if (std::strcmp(appearance, "dark") == 0) values.appearance = ColorScheme::dark;
    }
    return values;
}

AccessibilitySettings& AccessibilitySettings::current() {
    if (auto& settings = installed()) return *settings;
    static SettableAccessibilitySettings environment(fromEnvironment());
    return environment;
}

// The slot gives up its share of the previous settings, so a reference taken from current()
// earlier stays valid only while another owner keeps them. Listeners stay with the instance they
// connected to.
void AccessibilitySettings::install(std::shared_ptr<AccessibilitySettings> settings) { installed() = std::move(settings); }

}  // namespace velmorant
