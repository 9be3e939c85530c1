// Markers: every change of the operator's marker list is saved whole as "markers.json" of the
// footage in use (the open earlier recording, else the live session) by the replay transport
// service; a run of failed saves reaches the operator once, when it begins. Main thread.
#include "app/AlertsModel.h"
#include "engine/EngineCoordinator.h"
#include "replayservice/ReplayTransportService.h"

namespace velmorant {

void EngineCoordinator::markersChanged(const std::vector<ReplayMarker>& markers) {
    replayTransport_->saveMarkers(markers);
}

void EngineCoordinator::markersSaved(const std::optional<std::string>& failure) {
    // Once the coordinator is shut down, late outcomes change nothing.
    if (!failure || shutDown_) return;
    model_.alertsModel.post(OperatorAlert::Severity::warning, "Markers not saved",
                            "The markers could not be written to the session folder: " + *failure +
                                ". They stay in the list and are written again with the next marker.");
}

}  // namespace velmorant
