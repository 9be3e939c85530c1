#include "app/ProgramState.h"

#include "overlayservice/OverlaySnapshot.h"

namespace velmorant {

void ProgramState::showSource(ProgramSource source) {
    program.mutate([source](ProgramStatus& status) { status.source = source; });
}

void ProgramState::take(const OverlaySnapshot& overlays) { overlaysOn.set(overlays.onAir); }

}  // namespace velmorant
