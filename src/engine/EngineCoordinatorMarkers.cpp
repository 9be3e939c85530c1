// Markers: every change of the operator's marker list is saved whole as "markers.json" of the
// footage in use (the open earlier recording, else the live session), off the main thread and
// one save after another, so the file always ends with the newest list.
#include <fmt/format.h>

#include "app/AppState.h"
#include "diagnostics/AppLog.h"
#include "engine/EngineCoordinator.h"
#include "engine/MarkersFile.h"
#include "recording/ArchivedRecording.h"
#include "recording/RecordingEngine.h"
#include "replayservice/ReplayTransportService.h"

namespace velmorant {

std::optional<std::filesystem::path> EngineCoordinator::markersFolder() const {
    if (const ArchivedRecording* archive = replayTransport_->archive()) return archive->directory();
    return capture_.recorder ? capture_.recorder->sessionDirectory() : std::nullopt;
}

void EngineCoordinator::markersChanged(const std::vector<ReplayMarker>& markers) {
    const auto folder = markersFolder();
    if (!folder) return;
    auto& writer = replaySources_.markersWriter;
    if (!writer) writer = std::make_shared<SerialQueue>("com.torvanel.Ombrel.markers", SerialQueue::Priority::utility);
    writer->async([folder = *folder, markers, hop = mainHop()] {
        std::optional<std::string> failure;
        try {
            MarkersFile::write(folder, markers);
        } catch (const std::exception& error) {
            failure = error.what();
            AppLog::shared().error(LogCategory::storage, [&] { return "Cannot save markers: " + *failure; });
        }
        hop([failure](EngineCoordinator& self) { self.markersSaved(failure); });
    });
}

void EngineCoordinator::markersSaved(const std::optional<std::string>& failure) {
    if (!failure) {
        replaySources_.markersFailing = false;
        return;
    }
    // Every failure is logged; the operator hears of a run of failures once, when it begins.
    if (replaySources_.markersFailing) return;
    replaySources_.markersFailing = true;
    state_.alertsModel.post(OperatorAlert::Severity::warning, "Markers not saved",
                            "The markers could not be written to the session folder: " + *failure +
                                ". They stay in the list and are written again with the next marker.");
}

void EngineCoordinator::waitForMarkerWrites() {
    if (replaySources_.markersWriter) replaySources_.markersWriter->drain();
}

}  // namespace velmorant
