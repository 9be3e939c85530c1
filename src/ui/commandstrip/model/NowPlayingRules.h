#pragma once
// The now-playing readout's pure rules: its form at each fold step, the name and help texts,
// the time texts and the volume's icon, percentage and picker choice. Positions, durations and
// volumes may come in as anything the player reports: not a number, infinite, negative or
// huge values are held in range before any conversion to a whole number.
#include <array>
#include <optional>
#include <string>

#include "ui/deck/model/StripStep.h"

namespace velmorant {

enum class NowPlayingForm { wide, folded, icon };

namespace NowPlayingRules {

/// `full`: wide; up to `markIcon`: wide and folded; from `nowPlayingIcon` on: the icon menu.
NowPlayingForm form(StripStep step);

/// The item's name, "Media" when it has none.
std::string name(const std::string& assetName);
/// The title column's help: the name, then " · " and the then-text.
std::string titleHelp(const std::string& name, const std::optional<std::string>& then);
/// The "More" menu's help: the then-text and " · Volume", else "Volume".
std::string moreHelp(const std::optional<std::string>& then);
/// The icon menu's help: "Now Playing: " and the name, then " · " and the then-text.
std::string iconHelp(const std::string& name, const std::optional<std::string>& then);
/// The readout's accessibility value: the name, then ". " and the then-text.
std::string accessibilityValue(const std::string& name, const std::optional<std::string>& then);

/// Seconds as the readout counts them: not a number, infinite and negative are 0, and nothing
/// is larger than a whole number of seconds can hold.
double seconds(double value);

/// "0:42 · −2:48": the elapsed and remaining whole seconds; the position alone without a
/// duration.
std::string timeText(double position, double duration);
/// The time text's widest form for the duration, every digit a "0"; "0:00:00" without one.
std::string timeTemplate(double duration);
/// "42 seconds played, 2 minutes, 48 seconds left"; the position alone without a duration.
std::string timeSpoken(double position, double duration);

/// The volume as a gain of 0 … 1 (not a number: 0).
float volume(float value);
/// The volume in whole percent, halves away from zero.
int volumePercent(float value);
/// "13 percent".
std::string volumeSpoken(float value);
/// The mute button's symbol.
std::string volumeSymbol(float value, bool muted);
/// The mute button's title: "Unmute Media" while muted, else "Mute Media".
std::string muteTitle(bool muted);
/// The volume picker's choices, in the menu's order.
inline constexpr std::array<int, 4> volumeChoices{100, 75, 50, 25};
/// The choice the volume matches; none when it matches none.
std::optional<int> volumeChoice(float value);

}  // namespace NowPlayingRules

}  // namespace velmorant
