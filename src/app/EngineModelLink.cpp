/*
 * Binds the link's references to the model's settings, base classes and members in one aggregate.
 * It needs the complete AppState type, because converting the model to its domain states depends
 * on seeing its bases.
 */
#include "app/EngineModelLink.h"

#include "app/AppState.h"

namespace velmorant {

EngineModelLink EngineModelLink::forModel(AppState& model) {
    // The initializers must keep the declaration order of the struct, and a reference member left
    // out does not compile. The provider, device manager and timeline entries refer to the model's
    // smart pointers themselves, so a pointer replaced later is seen through existing links. The
    // hooks are held by value.
    return EngineModelLink{
        .settings = model.settings(),
        .calls = model,
        .recordingState = model,
        .switchingState = model,
        .replayState = model,
        .streamingState = model,
        .outputsState = model,
        .programState = model,
        .mediaState = model,
        .diagnosticsState = model,
        .listingsState = model,
        .deckSectionState = model,
        .alertsModel = model.alertsModel,
        .clocks = model.clocks,
        .delayEditsModel = model.delayEditsModel,
        .mediaModel = model.mediaModel,
        .replayModel = model.replayModel,
        .streamsModel = model.streamsModel,
        .meters = model.meters,
        .ndiProvider = model.ndiProvider,
        .mockProvider = model.mockProvider,
        .srtProvider = model.srtProvider,
        .deviceManager = model.deviceManager,
        .liveFrameStore = model.liveFrameStore,
        .previewBusFrameStore = model.previewBusFrameStore,
        .programFrameStore = model.programFrameStore,
        .programMonitorFrameStore = model.programMonitorFrameStore,
        .replayFrameStore = model.replayFrameStore,
        .reviewFrameStore = model.reviewFrameStore,
        .onAirFrameStore = model.onAirFrameStore,
        .mediaPreviewFrameStore = model.mediaPreviewFrameStore,
        .latestLiveLatencyMs = model.latestLiveLatencyMs,
        .timelineData = model.timelineData,
        .outputWindowHooks = OutputWindowFollower::Hooks::forModel(model),
    };
}

}  // namespace velmorant
