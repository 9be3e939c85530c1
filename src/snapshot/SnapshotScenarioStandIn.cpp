// Until the scenario steps exist, every step keeps its place and its waits and does nothing.
#include "snapshot/SnapshotScenario.h"

namespace velmorant {

void installScenarioSteps(SnapshotRunner&, AppState&) {}

}  // namespace velmorant
