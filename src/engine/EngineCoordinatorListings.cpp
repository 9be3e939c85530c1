// The lists the model takes from the disk (the recording sessions and the saved clips), kept by
// the recordings and clips service, whose snapshots the model's listings follow and whose alerts
// its alert list takes, with the end of each export request; the listing of a new clip folder and the rescan of the
// recordings by the status tick; and the NDI tally of the NDI inputs received, told at each
// change of the switcher, of Program's source and of the recorded input.
#include <algorithm>
#include <optional>
#include <tuple>

#include "app/AlertsModel.h"
#include "app/ListingsState.h"
#include "app/ProgramState.h"
#include "app/RecordingState.h"
#include "app/ReplayActionsModel.h"
#include "app/SwitchingState.h"
#include "app/FollowSnapshots.h"
#include "base/MainScheduler.h"
#include "clipservice/RecordingsAndClipsService.h"
#include "devices/ndi/NDICaptureProvider.h"
#include "engine/EngineCoordinator.h"
#include "recordingservice/RecordingService.h"
#include "engine/ModelRecordingsAndClipsSettings.h"
#include "switcherservice/SwitcherService.h"
#include "outputservice/OutputsService.h"
#include "settings/AppSettings.h"

namespace velmorant {

namespace {

// Every this many ticks after the deferred start-up the recordings are scanned again: 5 s.
constexpr int64_t recordingsScanEvery = 100;
// How often the NDI inputs are told their tally without a change of what decides it.
constexpr double tallyCatchUpSeconds = 1.0;

}  // namespace

void EngineCoordinator::buildListings() {
    listings_.settings = std::make_unique<ModelRecordingsAndClipsSettings>(model_);
    listings_.service =
        RecordingsAndClipsService::create({environment_.mainExecutor, capture_.service->recorder(), listings_.settings.get()});
    // All three are emitted on the main thread, within the service's own calls and tasks.
    listings_.connections.add(followSnapshots<ListingsState>(*listings_.service, model_.listingsState));
    listings_.connections.add(followAlerts(*listings_.service, model_.alertsModel));
    listings_.connections.add(listings_.service->connectExportEnded([this](const Uuid& requestID) {
        model_.replayModel.pendingExports.mutate([&](std::vector<ClipExportRequest>& pending) {
            std::erase_if(pending, [&](const ClipExportRequest& request) { return request.id == requestID; });
        });
    }));
}

void EngineCoordinator::waitForListings() {
    listings_.service->waitForListings();
    if (outputs_.service) outputs_.service->waitForDevices();
}

void EngineCoordinator::updateNDITally() {
    if (!model_.ndiProvider) return;
    switcherSide_.service->applyTally(model_.ndiProvider->devices(), model_.programState.program().source,
                                      model_.recordingState.engine().deviceID);
}

void EngineCoordinator::tallyWhileDiscovering() {
    if (shutDown_) return;
    if (model_.settings.ndiDiscovery() || (model_.ndiProvider && model_.ndiProvider->isDiscoveryWanted()))
        updateNDITally();
}

void EngineCoordinator::followNDITally() {
    // Told once the task that changed the model is over: a switcher rebuilt in one go is told
    // whole, never a step of it.
    const std::function<void()> changed = onceThisTaskIsOver(&EngineCoordinator::tallyWhileDiscovering);
    const auto hear = [&](auto& property) {
        connections_.add(property.connect([changed](const auto&) { changed(); }));
    };
    hear(model_.switchingState.switcher);
    hear(model_.programState.program);
    hear(model_.settings.ndiDiscovery);
    // The recorded input's device is read from the engine status; its sessions starting on it
    // is when an NDI input 1 begins receiving.
    using Input = std::tuple<std::optional<CaptureDeviceID>, CaptureState, CaptureState>;
    connections_.add(model_.recordingState.engine.connect(
        [changed, told = std::optional<Input>()](const EngineStatus& engine) mutable {
            Input input{engine.deviceID, engine.captureState, engine.monitorState};
            if (input == told) return;
            told = std::move(input);
            changed();
        }));
    listings_.tallyTimer = environment_.scheduler->every(tallyCatchUpSeconds, [hop = mainHop()] {
        hop([](EngineCoordinator& self) { self.tallyWhileDiscovering(); });
    });
    tallyWhileDiscovering();
}

void EngineCoordinator::publishListingsAndTally() {
    // The service follows the clip folder itself; the clips of a new one are listed here, at
    // the tick's pace, so that a list the model was given since is not overwritten sooner.
    listings_.service->reloadClipsIfFolderChanged();
    if (status_.deferredStartupDone && ++status_.recordingsScanTick % recordingsScanEvery == 0)
        listings_.service->scanRecordings();
}

}  // namespace velmorant
