#pragma once
// The texts of the deck window's questions and the growth of a kill that waited for its answer.
// Pure: the window reads the model and hands the values in.
#include <cstdint>
#include <optional>
#include <string>

#include "streaming/StreamPreset.h"

namespace velmorant::WindowQuestions {

/// The most a kill question names; a larger length reads as this.
inline constexpr int64_t maxNamedKillSeconds = 2'147'483'647;
/// The most a kill grows by while its question was up.
inline constexpr double maxKillGrowthSeconds = 7200;

/// The whole seconds a kill question names: the fraction dropped; 0 for none and for a length
/// that is not a number, infinite or negative; at most `maxNamedKillSeconds`.
int64_t namedKillSeconds(std::optional<double> seconds);
/// "Kill the Last 7 Seconds?"
std::string killTitle(std::optional<double> seconds);
/// The bypass note when there is one, else the sentence naming the same seconds as the title.
std::string killMessage(std::optional<double> seconds, const std::optional<std::string>& bypassNote);
/// What the kill grows by after its question was up `secondsOpen`: rounded up to whole seconds,
/// 0 when the clock reads earlier (or there was no question), at most `maxKillGrowthSeconds`.
double killGrowthSeconds(std::optional<double> secondsOpen);

/// "This ends the SRT broadcast.", with the post-show sentence when the post-show starts by
/// itself and its playlist holds something.
std::string endStreamMessage(StreamDestinationKind destination, bool autoStartPostShow, bool postShowHasItems);

}  // namespace velmorant::WindowQuestions
