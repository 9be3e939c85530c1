// The coordinator's operations whose engines are not part of this build yet: each is accepted,
// logged at debug level and changes nothing, and those that answer give the neutral answer.
#include "app/AppState.h"
#include "engine/EngineCoordinator.h"

namespace velmorant {

void EngineCoordinator::testWriteSpeed() { notBuiltYet("write speed test"); }
void EngineCoordinator::selectReplayAngle(std::optional<Uuid>) { notBuiltYet("replay angle"); }
void EngineCoordinator::openArchive(const std::string&) { notBuiltYet("open recording"); }
void EngineCoordinator::detachArchive() { notBuiltYet("close recording"); }
void EngineCoordinator::markersChanged(const std::vector<ReplayMarker>&) { notBuiltYet("markers"); }
void EngineCoordinator::exportClip(const ClipExportRequest&) { notBuiltYet("clip export"); }
void EngineCoordinator::renameClip(const ReplayClip&, const std::string&) { notBuiltYet("clip rename"); }
void EngineCoordinator::outputWindowScreensChanged() { notBuiltYet("output window displays"); }
void EngineCoordinator::quietEarlierTestCoordinators() { notBuiltYet("earlier coordinators"); }

ReplayEngine* EngineCoordinator::angleReplayEngine() { return nullptr; }
ReplayEngine* EngineCoordinator::archiveReplayEngine() { return nullptr; }

}  // namespace velmorant
