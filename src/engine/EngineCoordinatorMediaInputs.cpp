// The transport of the switcher's media inputs, kept by the switcher service: the device behind
// an input, the cue and position of the media input on Preview and of the one that is live, play
// or pause, seek, and cueing an item with a time limit on its first picture. Main thread.
#include "engine/EngineCoordinator.h"
#include "switcherservice/SwitcherService.h"

namespace velmorant {

MediaInputDevice* EngineCoordinator::switcherMediaDevice(const Uuid& inputID) {
    return switcherSide_.service->mediaDevice(inputID);
}

void EngineCoordinator::switcherMediaTogglePlay(const Uuid& inputID) { switcherSide_.service->mediaTogglePlay(inputID); }

void EngineCoordinator::switcherMediaSeek(const Uuid& inputID, double to) {
    switcherSide_.service->mediaSeek(inputID, to);
}

void EngineCoordinator::switcherMediaCue(const Uuid& inputID, int item, double at, bool playing, double timeout,
                                         std::function<void(bool)> completion) {
    switcherSide_.service->mediaCue(inputID, item, at, playing, timeout, std::move(completion));
}

}  // namespace velmorant
