#pragma once
// The deck's keyboard and program watcher over the application model (control/), and the
// operator's switch of Program that respects the delay cue.
#include <memory>

#include "control/DeckKeyboard.h"
#include "control/DeckProgramWatcher.h"

namespace velmorant {

class AppState;
class MainScheduler;

/// The model as the deck operations see it, for a long-lived user; must not outlive `state`.
std::unique_ptr<DeckModel> makeDeckModel(AppState& state);
/// A keyboard for one deck window, acting on `state`; must not outlive it.
std::shared_ptr<DeckKeyboard> makeDeckKeyboard(AppState& state);
/// The operator's switch of Program: choosing the delay while it builds cues it instead.
void setProgramSourceManually(AppState& state, ProgramSource source);
/// Starts the process's program watcher over `state`, fed by the model's changes (a watcher
/// already running is kept). The watcher holds the returned object weakly: it acts while the
/// caller keeps it, which must not outlive `state`.
std::shared_ptr<ProgramWatchModel> startProgramWatcher(AppState& state, MainScheduler& scheduler);

}  // namespace velmorant
