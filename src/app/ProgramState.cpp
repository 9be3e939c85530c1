#include "app/ProgramState.h"

#include "overlayservice/OverlaySnapshot.h"

namespace velmorant {

void ProgramState::take(const OverlaySnapshot& overlays) { overlaysOn.set(overlays.onAir); }

}  // namespace velmorant
