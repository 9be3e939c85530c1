#pragma once
// The operator's state of replay, markers and clips.
#include <cstdint>
#include <optional>
#include <vector>

#include "app/ModelProperty.h"
#include "base/Uuid.h"
#include "clips/ClipExportRequest.h"
#include "recording/RecordedInput.h"
#include "recording/ArchiveStatus.h"
#include "replay/ReplayMarker.h"

namespace velmorant {

class ReplayActionsModel {
public:
    /// The markers of the recording in use.
    ModelProperty<std::vector<ReplayMarker>> markers;
    /// The earlier recording opened for replay.
    ModelProperty<std::optional<ArchiveStatus>> archive;
    /// The live recording's markers, set aside while an archive is open.
    ModelProperty<std::optional<std::vector<ReplayMarker>>> liveMarkersBackup;
    ModelProperty<std::optional<int64_t>> inPoint;
    ModelProperty<std::optional<int64_t>> outPoint;
    ModelProperty<MarkerCategory> nextMarkerCategory{MarkerCategory::misc};
    ModelProperty<std::optional<Uuid>> selectedMarkerID;
    /// The review player is in use.
    ModelProperty<bool> isReviewing{false};
    /// Clip exports asked for and not yet finished.
    ModelProperty<std::vector<ClipExportRequest>> pendingExports;
    /// The inputs recorded on their own (the camera angles), sorted by number.
    ModelProperty<std::vector<RecordedInput>> replayAngles;
    /// The timeline zoom before it was fitted to a kept recording; restored when it closes.
    std::optional<double> zoomBeforeKeptRecording;
};

}  // namespace velmorant
