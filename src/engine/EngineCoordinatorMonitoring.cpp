// What the operator hears: which of the four headphone players (Program, the soloed inputs, the
// media preview, the review) plays, on which device, at which volume; where buses A and B play;
// and the Program level and fade of the mixer. The monitoring service owns the players, their
// devices and the watch on the output devices; here the other domains' state says what is
// listened to. The headphones follow the model and the settings as they change; the status
// tick routes again on every firing as well, which starts a player that failed to start or that
// stopped when its device changed under it (neither is told here); in steady state that asks
// the system nothing and rebuilds no output. Main thread.
#include <algorithm>
#include <iterator>

#include "app/MediaModel.h"
#include "app/MediaState.h"
#include "app/ReplayActionsModel.h"
#include "app/SwitchingState.h"
#include "audio/AudioMixerSettings.h"
#include "audioservice/AudioMonitoringService.h"
#include "engine/CoordinatorConfiguration.h"
#include "engine/EngineCoordinator.h"
#include "engine/ModelAudioMonitoringSettings.h"
#include "mediaservice/MediaService.h"
#include "replay/MonitorAudioOutput.h"
#include "replayservice/ReplayTransportService.h"
#include "program/ProgramClock.h"
#include "program/Switcher.h"
#include "settings/AppSettings.h"
#include "switcherservice/SwitcherService.h"
#include "switcherservice/SwitcherSnapshot.h"

namespace velmorant {

void EngineCoordinator::makeMonitoring() {
    monitoring_.settings = std::make_unique<ModelAudioMonitoringSettings>(model_.settings);
    monitoring_.service = AudioMonitoringService::create(
        {environment_.mainExecutor, environment_.audioOutputs, environment_.makeAudioOutput, monitoring_.settings.get()});
    monitoring_.connections.add(monitoring_.service->connectOutputsChanged([this](bool headphonesMoved) {
        audioOutputsChanged(headphonesMoved);
    }));
}

// ---- Routing.

void EngineCoordinator::updateMonitoring() {
    AudioMonitoringService& monitoring = *monitoring_.service;
    if (!monitoring.snapshot()->headphoneDevice) {
        monitoring.observeOutputs();
        // Applies the headphone device and routes again.
        monitorOutputChanged();
        return;
    }
    routeHeadphones();
}

void EngineCoordinator::routeHeadphones() {
    AudioMonitoringService& monitoring = *monitoring_.service;
    const MediaModel& media = model_.mediaModel;
    AudioMonitoringService::Listening listening;
    listening.soloInputs = !media.soloInputs().empty() && runningSwitcher();
    listening.soloPreview = media.soloPreview() && model_.mediaState.mediaPreviewCue();
    listening.review = replayTransport_->previewingCut() && model_.replayModel.isReviewing();
    const bool program = monitoring.route(listening);

    program_.monitorAudio->setEnabled(program);
    media_.service->previewSolo().setEnabled(listening.soloPreview);
}

void EngineCoordinator::followListening() {
    MediaModel& media = model_.mediaModel;
    AppSettings& settings = model_.settings;
    const auto hear = [&](auto& property) {
        connections_.add(property.connect([this](const auto&) { listeningChanged(); }));
    };
    hear(media.soloInputs);
    hear(media.soloPreview);
    hear(model_.mediaState.mediaPreviewCue);
    hear(model_.replayModel.isReviewing);
    hear(settings.monitorLive);
    hear(settings.monitorVolume);
    // The switcher's inputs, and whether one runs, are looked at once the task that changed
    // them is over: a switcher rebuilt in one go is seen whole, as the operator sees it.
    const std::function<void()> switcherChanged = onceThisTaskIsOver(&EngineCoordinator::listeningChanged);
    connections_.add(
        model_.switchingState.switcher.connect([switcherChanged](const SwitcherState&) { switcherChanged(); }));
    connections_.add(switcherSide_.service->connectSnapshot(
        [switcherChanged](const std::shared_ptr<const SwitcherSnapshot>&) { switcherChanged(); }));
    keepSoloChoices();
}

void EngineCoordinator::listeningChanged() {
    if (shutDown_) return;
    keepSoloChoices();
    // Until the headphones have their device the status tick's first routing waits.
    if (monitoring_.service->snapshot()->headphoneDevice) routeHeadphones();
}

void EngineCoordinator::keepSoloChoices() {
    MediaModel& media = model_.mediaModel;
    // Solo choices that no longer have anything to solo end here.
    if (const std::set<Uuid>& soloed = media.soloInputs(); !soloed.empty()) {
        const auto& inputs = model_.switchingState.switcher().inputs;
        const auto present = [&](const Uuid& id) {
            return std::any_of(inputs.begin(), inputs.end(), [&](const SwitcherInputState& input) { return input.id == id; });
        };
        if (!std::all_of(soloed.begin(), soloed.end(), present)) {
            std::set<Uuid> kept;
            std::copy_if(soloed.begin(), soloed.end(), std::inserter(kept, kept.end()), present);
            // Heard again here: the rest of this call finds the choices already kept.
            media.soloInputs.set(std::move(kept));
        }
    }
    if (media.soloPreview() && !model_.mediaState.mediaPreviewCue()) media.soloPreview.set(false);
    const std::shared_ptr<Switcher>& switcher = runningSwitcher();
    if (switcher && switcher->soloIDs() != media.soloInputs()) switcher->setSoloIDs(media.soloInputs());
}

void EngineCoordinator::setSolo(const std::set<Uuid>& inputs, bool) {
    switcherSide_.service->setSolo(inputs);
    // The media preview's solo is read from the model.
    updateMonitoring();
}

// ---- Devices.

void EngineCoordinator::monitorOutputChanged() {
    if (monitoring_.service->applyHeadphoneDevice()) updateMonitoring();
}

void EngineCoordinator::audioOutputsChanged(bool headphonesMoved) {
    if (headphonesMoved) updateMonitoring();
    // Tries the buses' devices again.
    audioMixerChanged();
}

// ---- The mixer.

void EngineCoordinator::audioMixerChanged() {
    const AppSettings& settings = model_.settings;
    const AudioMixerSettings mixer = settings.audioMixer();
    program_.programClock->setGain(CoordinatorConfiguration::masterGain(mixer.masterDB));
    program_.programClock->setFtbAudio(settings.fadeToBlackIncludesAudio());
    if (switcherSide_.service) switcherSide_.service->applyBusOutputs();
    monitoring_.service->applyBusOutputs();
}

StereoMeter* EngineCoordinator::busMeter(AudioBus bus) {
    return switcherSide_.service->busMeter(bus);
}

}  // namespace velmorant
