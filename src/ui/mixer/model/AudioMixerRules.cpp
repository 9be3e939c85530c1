/*
 * Keeps the collapsed strips as one comma-separated string and decides the mixer's size and
 * placement. Parsing and joining mirror each other, so ids must not contain commas.
 */
#include "ui/mixer/model/AudioMixerRules.h"

#include <algorithm>

namespace velmorant {

// Empty pieces are dropped and duplicates merge: "b,,a,b" is kept as a and b.
CollapsedMixerStrips::CollapsedMixerStrips(std::string_view raw) {
    size_t start = 0;
    while (start <= raw.size()) {
        // Without a further comma the end of the text stands in, so the last piece is taken too
        // and the next start ends the loop.
        const size_t comma = std::min(raw.find(',', start), raw.size());
        if (comma > start) ids.emplace(raw.substr(start, comma - start));
        start = comma + 1;
    }
}

std::string CollapsedMixerStrips::raw() const {
    // std::set<std::string> orders by plain character codes already.
    std::string joined;
    for (const auto& id : ids) {
        if (!joined.empty()) joined += ',';
        joined += id;
    }
    return joined;
}

std::string CollapsedMixerStrips::toggled(std::string_view raw, const std::string& id,
                                          const std::set<std::string>& existing) {
    CollapsedMixerStrips strips(raw);
    // erase returns 0 when the id was absent, which means the strip was expanded and is now
    // collapsed.
    if (!strips.ids.erase(id)) strips.ids.insert(id);
    // Runs after the toggle, so an id that is not in existing is dropped even if just added.
    std::erase_if(strips.ids, [&](const std::string& each) { return !existing.count(each); });
    return strips.raw();
}

bool AudioMixerLayoutRules::compact(bool compactKey, double availableHeight) {
    // Written as a negation so that a height that is not a number gives the compact layout.
    return compactKey || !(availableHeight >= expandedHeight);
}

double AudioMixerLayoutRules::contentHeight(bool compact, double availableHeight) {
    return std::max(availableHeight, compact ? compactHeight : expandedHeight);
}

std::string AudioMixerPlacementRules::windowButton(bool inWindow) {
    return std::string(inWindow ? AudioMixerPlacement::docked : AudioMixerPlacement::window);
}

std::string AudioMixerPlacementRules::windowClosed(const std::string& stored) {
    // Only a stored window placement becomes hidden; if docked is already stored when the window
    // closes, it stays.
    return stored == AudioMixerPlacement::window ? std::string(AudioMixerPlacement::hidden) : stored;
}

std::optional<AudioInputSettingsPage> audioSettingsCheckPage(const std::vector<std::string>& arguments) {
    const auto flag = std::find(arguments.begin(), arguments.end(), "--audio-settings-check");
    if (flag == arguments.end() || std::next(flag) == arguments.end()) return std::nullopt;
    return audioInputSettingsPageFromString(*std::next(flag));
}

}  // namespace velmorant
