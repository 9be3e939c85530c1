// The lists the model takes from the disk (the recording sessions and the exported clips),
// read on the coordinator's listing queue and written into the model by one main-thread task
// each; and the NDI tally of the NDI inputs received, kept current by the status tick.
#include <chrono>

#include "app/AppState.h"
#include "app/InputFamilies.h"
#include "base/MainExecutor.h"
#include "base/SerialQueue.h"
#include "clips/ClipExporter.h"
#include "clips/ClipLibrary.h"
#include "devices/ndi/NDICaptureProvider.h"
#include "engine/EngineCoordinator.h"
#include "engine/NDITally.h"
#include "outputservice/OutputsService.h"
#include "engine/RecordingsScan.h"
#include "recording/RecordingEngine.h"
#include "settings/AppSettings.h"

namespace velmorant {

namespace {

// Every this many ticks after the deferred start-up the recordings are scanned again: 5 s.
constexpr int64_t recordingsScanEvery = 100;
constexpr const char* listingQueueLabel = "com.torvanel.Velmorant.engine.listings";

}  // namespace

void EngineCoordinator::waitForListings() {
    if (listings_.queue) listings_.queue->drain();
    if (outputs_.service) outputs_.service->waitForDevices();
}

SerialQueue& EngineCoordinator::listingQueue() {
    if (!listings_.queue) listings_.queue = std::make_shared<SerialQueue>(listingQueueLabel, SerialQueue::Priority::utility);
    return *listings_.queue;
}

void EngineCoordinator::scanRecordings() {
    // The recorder names its last session's folder also after it stopped: only a running
    // recording is the current session, which the list offers neither to open nor to trash.
    const bool recording = capture_.recorder && capture_.recorder->statistics().isRecording;
    Listings::ScanRequest request{state_.settings().recordingRootURL(),
                                  recording ? capture_.recorder->sessionDirectory() : std::nullopt};
    const std::shared_ptr<Listings::PendingScan> pending = listings_.pendingScan;
    {
        std::lock_guard guard(pending->lock);
        const bool waiting = pending->request.has_value();
        pending->request = std::move(request);
        // The scan already queued will take this request.
        if (waiting) return;
    }
    std::weak_ptr<EngineCoordinator*> alive = alive_;
    MainExecutor* main = environment_.mainExecutor;
    listingQueue().async([pending, alive, main] {
        std::optional<Listings::ScanRequest> taken;
        {
            std::lock_guard guard(pending->lock);
            taken.swap(pending->request);
        }
        if (!taken) return;
        std::optional<std::vector<RecordingSessionInfo>> sessions =
            RecordingsScan::scan(taken->root, taken->current, std::chrono::system_clock::now());
        // A root that cannot be listed leaves the model's list as it is.
        if (!sessions) return;
        main->post([alive, sessions = std::move(*sessions)]() mutable {
            if (auto self = alive.lock()) (*self)->state_.recordings.set(std::move(sessions));
        });
    });
}

void EngineCoordinator::reloadClips() {
    if (!capture_.library) return;
    std::weak_ptr<EngineCoordinator*> alive = alive_;
    MainExecutor* main = environment_.mainExecutor;
    listingQueue().async([library = capture_.library, alive, main] {
        std::vector<ReplayClip> clips = library->load();
        main->post([alive, clips = std::move(clips)]() mutable {
            if (auto self = alive.lock()) (*self)->state_.clips.set(std::move(clips));
        });
    });
}

bool EngineCoordinator::followClipFolder() {
    if (!capture_.library) return false;
    const std::filesystem::path& wanted = state_.settings().clipDirectoryURL();
    if (capture_.library->directory() == wanted) return false;
    capture_.library->setDirectory(wanted);
    if (capture_.exporter) capture_.exporter->setClipDirectory(wanted);
    return true;
}

void EngineCoordinator::updateNDITally() {
    if (!state_.ndiProvider) return;
    NDITally::apply(state_.ndiProvider->devices(), state_.switcher(), state_.program().source, state_.engine().deviceID);
}

void EngineCoordinator::publishListingsAndTally() {
    if (followClipFolder()) reloadClips();
    if (state_.settings().ndiDiscovery() || (state_.ndiProvider && state_.ndiProvider->isDiscoveryWanted()))
        updateNDITally();
    if (status_.deferredStartupDone && ++status_.recordingsScanTick % recordingsScanEvery == 0) scanRecordings();
}

}  // namespace velmorant
