#pragma once
// The audio mixer's own rules, apart from its widgets: which strips are collapsed (kept as one
// sorted text of strip ids), when the strips are drawn compact, where the window and hide buttons
// and closing the window move the mixer, and the launch argument that opens an input's settings.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ui/mixer/model/AudioSettingsRules.h"

namespace velmorant {

/// The collapsed strips: switcher input ids (upper-case UUID texts) and bus letters "M", "A",
/// "B". Stored as the ids sorted in plain character order and joined with ",".
struct CollapsedMixerStrips {
    std::set<std::string> ids;

    CollapsedMixerStrips() = default;
    /// Splits at every "," and drops empty pieces.
    explicit CollapsedMixerStrips(std::string_view raw);
    std::string raw() const;
    bool contains(const std::string& id) const { return ids.count(id) > 0; }

    /// `id` toggled, then only the ids of strips that exist now kept.
    static std::string toggled(std::string_view raw, const std::string& id, const std::set<std::string>& existing);
};

struct AudioMixerLayoutRules {
    /// Below this height the strips are compact whatever the stored key says.
    static constexpr double expandedHeight = 226;
    static constexpr double compactHeight = 132;
    static bool compact(bool compactKey, double availableHeight);
    /// The content's height: the available height, or the strips' minimum when that is taller
    /// (the area then scrolls).
    static double contentHeight(bool compact, double availableHeight);
};

/// The stored "audioMixerPlacement" values.
namespace AudioMixerPlacement {
inline constexpr std::string_view hidden = "hidden";
inline constexpr std::string_view docked = "docked";
inline constexpr std::string_view window = "window";
}  // namespace AudioMixerPlacement

struct AudioMixerPlacementRules {
    /// The window button: docked → "window" (and the window opens); in the window → "docked"
    /// (and the window closes).
    static std::string windowButton(bool inWindow);
    /// The mixer's window closed: "hidden" while "window" is stored, else what is stored.
    static std::string windowClosed(const std::string& stored);
};

/// The settings page asked for by "--audio-settings-check <page>"; none when the argument is
/// missing, last, or followed by anything but a page title (letter case counts).
std::optional<AudioInputSettingsPage> audioSettingsCheckPage(const std::vector<std::string>& arguments);

}  // namespace velmorant
