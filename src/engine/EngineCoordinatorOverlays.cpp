// The overlay slots over Program: the service keeps them in step with their settings and the
// library; the model's Program state follows the slots on air and its alert list the alerts.
// Main thread.
#include "app/AlertsModel.h"
#include "app/ProgramState.h"
#include "app/FollowSnapshots.h"
#include "engine/EngineCoordinator.h"
#include "engine/ModelOverlaySettings.h"
#include "media/MediaLibrary.h"
#include "mediaservice/MediaService.h"
#include "overlayservice/OverlayService.h"

namespace velmorant {

void EngineCoordinator::installOverlays() {
    overlays_.settings = std::make_unique<ModelOverlaySettings>(model_);
    OverlayService::Environment environment;
    environment.mainExecutor = environment_.mainExecutor;
    environment.settings = overlays_.settings.get();
    // Overlay videos read the library's current assets on their own threads, without holding it.
    environment.libraryAssets = [library = std::weak_ptr<MediaLibrary>(media_.service->sharedLibrary())] {
        const auto held = library.lock();
        return held ? held->assetsByID() : std::map<Uuid, MediaAsset>{};
    };
    environment.titles = environment_.titles;
    environment.pictures = environment_.overlayPictures;
    environment.programBus = program_.programBus;
    overlays_.service = std::make_shared<OverlayService>(std::move(environment));
    overlays_.connections.add(followSnapshots<ProgramState>(*overlays_.service, model_.programState));
    overlays_.connections.add(followAlerts(*overlays_.service, model_.alertsModel));
}

void EngineCoordinator::syncOverlays() { overlays_.service->sync(); }

void EngineCoordinator::toggleOverlay(int number) { overlays_.service->toggle(number); }

}  // namespace velmorant
