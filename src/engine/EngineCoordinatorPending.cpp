// The coordinator's operations whose engines are not part of this build yet: each is accepted,
// logged at debug level and changes nothing, and those that answer give the neutral answer.
#include "app/AppState.h"
#include "engine/EngineCoordinator.h"

namespace velmorant {

void EngineCoordinator::outputWindowScreensChanged() { notBuiltYet("output window displays"); }

}  // namespace velmorant
