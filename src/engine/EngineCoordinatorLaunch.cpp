// The launch tasks' work and the deferred start-up: what runs a moment after the coordinator is
// built, once the first window is on its way. Main thread.
#include "app/MediaModel.h"
#include "app/RecordingState.h"
#include "clipservice/RecordingsAndClipsService.h"
#include "diagnostics/AppLog.h"
#include "engine/EngineCoordinator.h"
#include "mediaservice/MediaService.h"
#include "media/MediaLibrary.h"
#include "media/ThumbnailImageCache.h"
#include "media/ThumbnailsToWarm.h"
#include "recordingservice/RecordingService.h"

namespace velmorant {

void EngineCoordinator::autoStartIfIdle() {
    if (model_.recordingState.engine().captureState.kind() != CaptureState::Kind::idle) return;
    AppLog::shared().notice(LogCategory::capture,
                            [] { return std::string("Auto-starting capture (Settings \u2192 General)"); });
    model_.calls.startCapture();
}

void EngineCoordinator::autoStartWhenListed() {
    if (!status_.autoStartAwaits || status_.launchTasks.contains("autoStart")) return;
    if (model_.recordingState.engine().deviceID != status_.autoStartAwaits) return;
    scheduleLaunchTask("autoStart", autoStartDelay, [](EngineCoordinator& self) {
        // Cleared when recording was started or stopped meanwhile.
        if (!self.status_.autoStartAwaits) return;
        self.status_.autoStartAwaits.reset();
        self.autoStartIfIdle();
    });
}

void EngineCoordinator::monitorIfIdle() {
    if (model_.recordingState.engine().captureState.kind() != CaptureState::Kind::idle) return;
    capture_.service->startMonitor();
}

void EngineCoordinator::runDeferredStartup() {
    if (status_.deferredStartupDone) return;
    status_.deferredStartupDone = true;
    listings_.service->reloadClips();
    status_.recordingsScanTick = 0;
    listings_.service->scanRecordings();
    media_.service->library().refreshMissing();
    auto files = thumbnailsToWarm(model_.mediaModel.mediaDocument().assets);
    // The cache decodes on its own workers, off the main thread.
    if (!files.empty()) ThumbnailImageCache::shared().warm(std::move(files), thumbnailWarmPixels);
}

}  // namespace velmorant
