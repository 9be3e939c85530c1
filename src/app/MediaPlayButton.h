#pragma once
// The media play button, which the command strip's now-playing readout and the Media menu
// share: it puts media on Program when something else is there, else plays or pauses it.
// Main thread, as the model is.
#include <string>

namespace velmorant {

class AppState;

namespace MediaPlayButton {

/// "Play on Program", "Pause Media" (media on Program, playing) or "Play Media".
std::string title(bool mediaOnProgram, bool playing);
/// The help text of the same three cases.
std::string help(bool mediaOnProgram, bool playing);

}  // namespace MediaPlayButton

/// The button's title and help from the Program source and the Program player's state.
std::string mediaPlayTitle(const AppState& state);
std::string mediaPlayHelp(const AppState& state);
/// Plays or pauses the media on Program (nothing without services); without media on Program,
/// puts media there as the operator's switch.
void deckMediaPlayPause(AppState& state);

}  // namespace velmorant
