// The Program outputs beside the streams: the full-screen Program window, which follows its
// setting and the displays, and the outputs service (the hardware playout card and the NDI
// sender), whose snapshots the model's outputs state follows and whose alerts its alert list
// takes, on the main thread.
#include "app/AlertsModel.h"
#include "app/OutputsState.h"
#include "settings/AppSettings.h"
#include "app/FollowSnapshots.h"
#include "app/OutputWindowFollower.h"
#include "app/ProgramWindowControl.h"
#include "engine/EngineCoordinator.h"
#include "engine/ModelOutputsSettings.h"
#include "outputservice/OutputsService.h"

namespace velmorant {

void EngineCoordinator::outputWindowChanged(bool atLaunch) { outputs_.windowFollower->outputWindowChanged(atLaunch); }

void EngineCoordinator::outputWindowScreensChanged() { outputs_.windowFollower->outputWindowScreensChanged(); }

void EngineCoordinator::buildOutputWindow() {
    // Without a window handed in there is no display to show Program on.
    if (!environment_.outputWindow) environment_.outputWindow = std::make_shared<NoProgramWindow>();
    outputs_.windowFollower =
        std::make_unique<OutputWindowFollower>(*environment_.outputWindow, model_.settings, model_.outputWindowHooks);
}

void EngineCoordinator::buildOutputs() {
    outputs_.settings = std::make_unique<ModelOutputsSettings>(model_);
    outputs_.service = OutputsService::create(
        {environment_.mainExecutor, program_.programClock, environment_.hardwareOutputs, outputs_.settings.get()});
    // Both are emitted on the main thread, within the service's own calls.
    outputs_.connections.add(followSnapshots<OutputsState>(*outputs_.service, model_.outputsState));
    outputs_.connections.add(followAlerts(*outputs_.service, model_.alertsModel));
}

void EngineCoordinator::hardwareOutputChanged() { outputs_.service->applyHardwareOutput(); }

void EngineCoordinator::refreshHardwareOutputDevices() { outputs_.service->refreshDevices(); }

void EngineCoordinator::ndiOutputChanged() { outputs_.service->applyNDIOutput(); }

}  // namespace velmorant
