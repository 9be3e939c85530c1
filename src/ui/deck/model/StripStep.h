#pragma once
// The command strip's fold steps, in the order in which the strip gives way as the deck narrows.
// Each step keeps the effects of every earlier one; a group shrinks by comparing the step it is
// handed with these (`step >= StripStep::previewCutIcon`).
#include <array>
#include <optional>
#include <vector>

namespace velmorant {

enum class StripStep {
    full = 0,
    nowPlayingFolds = 1,
    previewCutIcon = 2,
    removeDropsAmount = 3,
    markIcon = 4,
    nowPlayingIcon = 5,
    railShortCaption = 6,
    markLeaves = 7,
    smallControls = 8,
};

namespace StripSteps {
inline constexpr std::array<StripStep, 9> allCases{
    StripStep::full,          StripStep::nowPlayingFolds,  StripStep::previewCutIcon,
    StripStep::removeDropsAmount, StripStep::markIcon,     StripStep::nowPlayingIcon,
    StripStep::railShortCaption,  StripStep::markLeaves,   StripStep::smallControls};

/// The step of raw value 0 to 8; none for any other integer.
constexpr std::optional<StripStep> fromRaw(int raw) {
    if (raw < 0 || raw >= int(allCases.size())) return std::nullopt;
    return allCases[size_t(raw)];
}
constexpr int rawValue(StripStep step) { return int(step); }

/// The steps a row may take, in order. Short of the rail's own room it is always the rail's
/// three; otherwise `full` … `nowPlayingIcon` from the first step (`previewCutIcon` on a compact
/// deck), without the now-playing steps when nothing plays, and an idle row (no point groups, no
/// marker button) skips the steps that only shrink those.
inline std::vector<StripStep> candidates(bool compact, bool nowPlaying, bool idle, bool railShort) {
    if (railShort) return {StripStep::railShortCaption, StripStep::markLeaves, StripStep::smallControls};
    const StripStep first = compact ? StripStep::previewCutIcon : StripStep::full;
    std::vector<StripStep> result;
    for (StripStep step : allCases) {
        if (step > StripStep::nowPlayingIcon) break;
        if (step < first) continue;
        if (!nowPlaying && (step == StripStep::nowPlayingFolds || step == StripStep::nowPlayingIcon)) continue;
        const bool shrinksPointsOnly = step == StripStep::previewCutIcon || step == StripStep::removeDropsAmount ||
                                       step == StripStep::markIcon;
        if (idle && shrinksPointsOnly && step != first) continue;
        result.push_back(step);
    }
    return result;
}
}  // namespace StripSteps

}  // namespace velmorant
