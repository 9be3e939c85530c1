#include "app/ProgramState.h"

#include "app/MixerActions.h"
#include "overlayservice/OverlaySnapshot.h"
#include "program/OverlaySetting.h"
#include "settings/AppSettings.h"

namespace velmorant {

void ProgramState::showSource(ProgramSource source) {
    program.mutate([source](ProgramStatus& status) { status.source = source; });
}

bool ProgramState::isDelayBuilding(const AppSettings& settings) const {
    return settings.programDelayEnabled() && programDelay().state == ProgramDelayState::hold(HoldReason::waitingForFrames);
}

void ProgramState::take(const OverlaySnapshot& overlays) { overlaysOn.set(overlays.onAir); }

OverlaySetting ProgramState::overlaySetting(const AppSettings& settings, int number) {
    return MixerActions::overlaySetting(settings.overlays(), number);
}

}  // namespace velmorant
