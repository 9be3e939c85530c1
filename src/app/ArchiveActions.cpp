// The model's side of an earlier recording opened for replay: what the timeline and the marker
// list show while it is open, and what comes back when it closes.
#include <algorithm>
#include <cmath>

#include "app/AppState.h"
#include "app/ReplayRules.h"

namespace velmorant {

void AppState::archiveDidOpen(const ArchiveStatus& status, std::vector<ReplayMarker> markers) {
    // Opening one session over another keeps the live markers set aside the first time.
    if (!replayModel.liveMarkersBackup()) replayModel.liveMarkersBackup.set(replayModel.markers());
    replayModel.archive.set(status);
    std::stable_sort(markers.begin(), markers.end(),
                     [](const ReplayMarker& a, const ReplayMarker& b) { return a.frame < b.frame; });
    replayModel.markers.set(std::move(markers));
    replayModel.inPoint.set(std::nullopt);
    replayModel.outPoint.set(std::nullopt);
    replayModel.selectedMarkerID.set(std::nullopt);
    clearSolo();
}

void AppState::archiveDidClose() {
    replayModel.archive.set(std::nullopt);
    if (auto live = replayModel.liveMarkersBackup()) {
        replayModel.liveMarkersBackup.set(std::nullopt);
        replayModel.markers.set(std::move(*live));
    }
    replayModel.inPoint.set(std::nullopt);
    replayModel.outPoint.set(std::nullopt);
    replayModel.selectedMarkerID.set(std::nullopt);
    if (auto zoom = replayModel.zoomBeforeKeptRecording) {
        replayModel.zoomBeforeKeptRecording.reset();
        delayEditsModel.timelineZoomSeconds.set(*zoom);
    }
}

void AppState::fitTimelineToKeptRecording(double seconds) {
    if (!replayModel.zoomBeforeKeptRecording)
        replayModel.zoomBeforeKeptRecording = delayEditsModel.timelineZoomSeconds();
    delayEditsModel.timelineZoomSeconds.set(ReplayRules::fittedTimelineZoom(seconds));
}

}  // namespace velmorant
