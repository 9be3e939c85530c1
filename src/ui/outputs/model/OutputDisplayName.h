#pragma once
// The name of the display the Output Window goes to, as help texts and the show checklist say it.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmorant {

/// (identifier, name) of each connected display, in the system's order.
using DisplayNames = std::vector<std::pair<std::string, std::string>>;

namespace OutputDisplayName {
/// The display the help text names: the chosen one when connected (the first entry of its
/// identifier); without a choice, the last display listed; "the output display" when nothing is
/// listed. A chosen display that is not connected is named by its stored identifier, since that
/// is the display the window waits for. An empty name reads as the entry's identifier.
std::string current(const std::optional<std::string>& outputDisplayID, const DisplayNames& displays);
}  // namespace OutputDisplayName

}  // namespace velmorant
