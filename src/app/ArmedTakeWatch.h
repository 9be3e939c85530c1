#pragma once
// The armed take's controller over the application model: it hears every change of the
// pending Program source, whether or not a deck window is open.
#include <functional>
#include <memory>

namespace velmorant {

class AppState;
class ArmedTakeController;
class DeckSpeech;
class MainScheduler;

/// Starts a controller over `state`; it acts while the caller keeps the returned object, which
/// must not outlive `state`. `now` is a monotonic clock in seconds (the steady clock when empty).
std::shared_ptr<ArmedTakeController> startArmedTakeController(AppState& state, MainScheduler& scheduler,
                                                              DeckSpeech& speech, std::function<double()> now = {});

}  // namespace velmorant
