#pragma once
// What the Program media player panel does to the Program player, as a set of actions the panel
// is given; the model's own set calls the model's Program media actions.
#include <functional>

namespace velmorant {

class AppState;

/// What the panel does to the Program player; `forModel` asks the model.
struct ProgramPlayerActions {
    std::function<void()> previous, next, togglePlayPause, playOnProgram, stop;
    std::function<void(double)> seek;
    std::function<void(float)> setVolume;
    std::function<void(bool)> setMuted;

    /// Without the engines only Play on Program acts. Stop cancels a pending media take, stops
    /// the player and forgets which playlist plays; Program's source stays.
    static ProgramPlayerActions forModel(AppState& state);
};

}  // namespace velmorant
