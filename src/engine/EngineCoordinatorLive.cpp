// The coordinator's Program clock outputs that keep the model's stores showing what airs.
#include "capture/VideoFrameStore.h"
#include "engine/EngineCoordinator.h"
#include "engine/FrameStoreOutput.h"
#include "engine/Unowned.h"
#include "program/ProgramClock.h"

namespace velmorant {

void EngineCoordinator::attachOnAirTap() {
    if (program_.onAirTap) return;
    program_.onAirTap = std::make_shared<FrameStoreOutput>(unowned(model_.onAirFrameStore));
    connections_.add(program_.programClock->connect(program_.onAirTap));
    constructionStep("onAirTap");
}

}  // namespace velmorant
