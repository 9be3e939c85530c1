/*
 * Picks the wording for a display by falling back from name to identifier to the generic phrase,
 * so the result is never empty.
 */
#include "ui/outputs/model/OutputDisplayName.h"

namespace velmorant {

namespace {
constexpr const char* genericName = "the output display";

std::string named(const std::pair<std::string, std::string>& display) {
    if (!display.second.empty()) return display.second;
    return display.first.empty() ? genericName : display.first;
}
}  // namespace

std::string OutputDisplayName::current(const std::optional<std::string>& id, const DisplayNames& displays) {
    // Has to come before `back()`, which needs at least one entry.
    if (displays.empty()) return genericName;
    if (!id) return named(displays.back());
    for (const auto& display : displays)
        if (display.first == *id) return named(display);
    return id->empty() ? genericName : *id;
}

}  // namespace velmorant
