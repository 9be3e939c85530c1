#pragma once
// What the Program media player panel does to the Program player, as a set of actions the panel
// is given; the model's own set calls the model's Program media actions.
#include <functional>

#include "app/AppStateKeyboard.h"
#include "program/ProgramSource.h"

namespace velmorant {

class OperatorActions;

/// What the panel does to the Program player; `forModel` asks the model.
struct ProgramPlayerActions {
    std::function<void()> previous, next, togglePlayPause, playOnProgram, stop;
    std::function<void(double)> seek;
    std::function<void(float)> setVolume;
    std::function<void(bool)> setMuted;

    /// The Program media actions of `actions`; Play on Program is `playOnProgram`. Without the
    /// engines only Play on Program acts. Stop cancels a pending media take, stops the player
    /// and forgets which playlist plays; Program's source stays.
    static ProgramPlayerActions over(OperatorActions& actions, std::function<void()> playOnProgram);
    /// The same over the model, whose Play on Program is the operator's switch of Program (which
    /// cues the delay while it builds).
    template <class Model>
    static ProgramPlayerActions forModel(Model& model) {
        return over(model, [&model] { setProgramSourceManually(model, ProgramSource::media); });
    }
};

}  // namespace velmorant
