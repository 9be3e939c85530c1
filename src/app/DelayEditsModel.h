#pragma once
// The operator's state of the program delay and its edits. Muting Program reaches the engines
// by itself: a change of `programMuted` is passed to the services, when there are any.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/InterfaceRecords.h"
#include "app/ModelProperty.h"

namespace velmorant {

class AppServices;

class DelayEditsModel {
public:
    /// `services` is the model's engine access; it must outlive this.
    explicit DelayEditsModel(const ModelProperty<std::shared_ptr<AppServices>>& services);
    DelayEditsModel(const DelayEditsModel&) = delete;
    DelayEditsModel& operator=(const DelayEditsModel&) = delete;

    ModelProperty<std::optional<int64_t>> editIn;
    ModelProperty<std::optional<int64_t>> editOut;
    ModelProperty<bool> isPreviewingCut{false};
    /// The reason recorded with the next edit.
    ModelProperty<std::string> editReason;
    /// A kill of that many seconds waits for confirmation.
    ModelProperty<std::optional<double>> killConfirmSeconds;
    /// A question pending before undo, redo or a restoration puts removed material back on air.
    ModelProperty<std::optional<UndoConfirmation>> undoConfirmation;
    ModelProperty<bool> programMuted{false};
    ModelProperty<bool> programFadedToBlack{false};
    ModelProperty<bool> isReturnToLiveSheetPresented{false};
    ModelProperty<bool> isEmergencyActive{false};
    /// A return from the delay to live in progress.
    ModelProperty<std::optional<ReturnToLiveState>> returnToLiveProgress;
    /// The time the timeline shows across its width.
    ModelProperty<double> timelineZoomSeconds{60};
    ModelProperty<bool> timelineFollowsLive{true};
    ModelProperty<int64_t> timelineRightEdge{0};

private:
    const ModelProperty<std::shared_ptr<AppServices>>& services_;
    Connection programMutedChanged_;
};

}  // namespace velmorant
