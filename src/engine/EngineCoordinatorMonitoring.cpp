// What the operator hears: which of the four headphone players (Program, the soloed inputs, the
// media preview, the review) plays, on which device, at which volume; where buses A and B play;
// and the Program level and fade of the mixer. The status tick routes on every firing, so the
// headphones follow the model within one tick; in steady state that asks the system nothing and
// rebuilds no output. Main thread.
#include <algorithm>
#include <iterator>

#include "app/AppState.h"
#include "audio/AudioDevices.h"
#include "audio/AudioMixerSettings.h"
#include "diagnostics/AppLog.h"
#include "engine/CoordinatorConfiguration.h"
#include "engine/EngineCoordinator.h"
#include "mediaservice/MediaService.h"
#include "replay/MonitorAudioOutput.h"
#include "program/ProgramClock.h"
#include "program/Switcher.h"
#include "replay/AudioPlaybackEngine.h"
#include "settings/AppSettings.h"

namespace velmorant {

namespace {

constexpr std::string_view defaultOutputName = "this computer's output";
constexpr AudioBus outputBuses[] = {AudioBus::a, AudioBus::b};

/// Starts the player when it should play and does not run, stops it when it runs and should not.
void playWhen(AudioPlaybackEngine& player, bool plays) {
    if (plays && !player.running()) player.start();
    else if (!plays && player.running()) player.stop();
}

}  // namespace

std::shared_ptr<AudioPlaybackEngine> EngineCoordinator::makeAudioPlayer() const {
    if (environment_.makeAudioOutput) return std::make_shared<AudioPlaybackEngine>(environment_.makeAudioOutput());
    return std::make_shared<AudioPlaybackEngine>();
}

AudioPlaybackEngine& EngineCoordinator::headphonePlayer(HeadphonePlayer which) const {
    switch (which) {
        case HeadphonePlayer::program: return *players_.player;
        case HeadphonePlayer::solo: return *players_.soloPlayer;
        case HeadphonePlayer::previewSolo: return *players_.previewSoloPlayer;
        case HeadphonePlayer::review: return *players_.reviewPlayer;
    }
    return *players_.player;
}

AudioPlaybackEngine* EngineCoordinator::busPlayer(AudioBus bus) const {
    const auto found = players_.busPlayers.find(bus);
    return found == players_.busPlayers.end() ? nullptr : found->second.get();
}

bool EngineCoordinator::programMonitorEnabled() const { return program_.monitorAudio->enabled(); }
bool EngineCoordinator::previewSoloEnabled() const { return media_.service->previewSolo().enabled(); }

AudioDevices* EngineCoordinator::audioDeviceList() {
    if (!switcherSide_.audioDevices && environment_.audioOutputs)
        switcherSide_.audioDevices = std::make_shared<AudioDevices>(environment_.audioOutputs);
    return switcherSide_.audioDevices.get();
}

void EngineCoordinator::observeAudioOutputs() {
    AudioDevices* devices = audioDeviceList();
    if (switcherSide_.audioDevicesObserver || !devices) return;
    // The task holds the coordinator weakly: a change announced after it is gone does nothing.
    switcherSide_.audioDevicesObserver =
        devices->observeChanges([hop = mainHop()] { hop([](EngineCoordinator& self) { self.audioOutputsChanged(); }); });
}

bool EngineCoordinator::audioOutputConnected(const std::string& uid) {
    const AudioDevices* devices = audioDeviceList();
    return devices && devices->deviceID(uid).has_value();
}

// ---- Routing.

void EngineCoordinator::updateMonitoring() {
    if (!monitoring_.deviceApplied) {
        observeAudioOutputs();
        // Applies the headphone device and routes again.
        monitorOutputChanged();
        return;
    }
    const AppSettings& settings = state_.settings();
    MediaModel& media = state_.mediaModel;

    // Solo choices that no longer have anything to solo end here.
    if (const std::set<Uuid>& soloed = media.soloInputs(); !soloed.empty()) {
        const auto& inputs = state_.switcher().inputs;
        const auto present = [&](const Uuid& id) {
            return std::any_of(inputs.begin(), inputs.end(), [&](const SwitcherInputState& input) { return input.id == id; });
        };
        if (!std::all_of(soloed.begin(), soloed.end(), present)) {
            std::set<Uuid> kept;
            std::copy_if(soloed.begin(), soloed.end(), std::inserter(kept, kept.end()), present);
            media.soloInputs.set(std::move(kept));
        }
    }
    if (media.soloPreview() && !state_.mediaPreviewCue()) media.soloPreview.set(false);
    const std::shared_ptr<Switcher>& switcher = capture_.switcher;
    if (switcher && switcher->soloIDs() != media.soloInputs()) switcher->setSoloIDs(media.soloInputs());

    const bool soloInputs = !media.soloInputs().empty() && switcher;
    const bool soloPreview = media.soloPreview() && state_.mediaPreviewCue();
    const bool review = replaySide_.previewingCut && state_.replayModel.isReviewing();
    const bool listen = settings.monitorLive();
    const bool program = listen && !soloInputs && !soloPreview && !review;

    const double volume = settings.monitorVolume();
    const std::pair<AudioPlaybackEngine*, bool> headphones[] = {
        {players_.player.get(), program},
        {players_.soloPlayer.get(), soloInputs && !review},
        {players_.previewSoloPlayer.get(), soloPreview && !review},
        {players_.reviewPlayer.get(), review},
    };
    for (const auto& [player, plays] : headphones) {
        playWhen(*player, plays);
        player->setVolume(volume);
    }

    // A bus player that stopped while its device is there plays again.
    for (const auto& [bus, uid] : monitoring_.busPlayerDevices) {
        AudioPlaybackEngine* player = busPlayer(bus);
        if (player && !player->running() && audioOutputConnected(uid)) player->start();
    }

    program_.monitorAudio->setEnabled(program);
    media_.service->previewSolo().setEnabled(soloPreview);
}

void EngineCoordinator::setSolo(const std::set<Uuid>& inputs, bool) {
    if (capture_.switcher) capture_.switcher->setSoloIDs(inputs);
    // The media preview's solo is read from the model.
    updateMonitoring();
}

// ---- Devices.

void EngineCoordinator::monitorOutputChanged() {
    const std::optional<std::string> chosen = state_.settings().monitorOutputDeviceUID();
    const AudioDevices* devices = audioDeviceList();
    std::optional<AudioDeviceID> chosenDevice;
    if (chosen && devices) chosenDevice = devices->deviceID(*chosen);
    const std::optional<std::string> wanted = chosenDevice ? chosen : std::nullopt;
    if (monitoring_.deviceApplied && *monitoring_.deviceApplied == wanted) return;

    for (const auto& player : {players_.player, players_.soloPlayer, players_.previewSoloPlayer, players_.reviewPlayer})
        player->setOutputDevice(wanted);
    monitoring_.deviceApplied = wanted;

    if (chosen && !chosenDevice) {
        AppLog::shared().warning(LogCategory::audio, [] {
            return "Headphones: the chosen device is not connected; playing on " + std::string(defaultOutputName);
        });
    } else {
        std::optional<std::string> name;
        if (chosenDevice) name = devices->string(*chosenDevice, AudioDeviceProperty::name);
        AppLog::shared().notice(LogCategory::audio, [&] {
            return "Headphones play on " + (name ? *name : std::string(defaultOutputName));
        });
    }
    updateMonitoring();
}

void EngineCoordinator::audioOutputsChanged() {
    // A chosen headphone device that went away falls back to the default output; one that came
    // back is taken again.
    monitorOutputChanged();
    for (AudioBus bus : outputBuses) {
        const auto found = monitoring_.busPlayerDevices.find(bus);
        if (found == monitoring_.busPlayerDevices.end() || audioOutputConnected(found->second)) continue;
        if (AudioPlaybackEngine* player = busPlayer(bus); player && player->running()) player->stop();
        monitoring_.busPlayerDevices.erase(found);
        AppLog::shared().warning(LogCategory::audio, [bus] {
            return std::string(displayName(bus)) + ": its output device was disconnected";
        });
    }
    // Tries the buses' devices again.
    audioMixerChanged();
}

// ---- The mixer.

void EngineCoordinator::audioMixerChanged() {
    const AppSettings& settings = state_.settings();
    const AudioMixerSettings mixer = settings.audioMixer();
    program_.programClock->setGain(CoordinatorConfiguration::masterGain(mixer.masterDB));
    program_.programClock->setFtbAudio(settings.fadeToBlackIncludesAudio());
    if (capture_.switcher) capture_.switcher->setBusOutputs({{AudioBus::a, mixer.busA}, {AudioBus::b, mixer.busB}});

    for (AudioBus bus : outputBuses) {
        AudioPlaybackEngine* player = busPlayer(bus);
        if (!player) continue;
        const std::optional<std::string>& wanted = (bus == AudioBus::a ? mixer.busA : mixer.busB).deviceUID;
        const auto applied = monitoring_.busPlayerDevices.find(bus);
        const bool same = applied == monitoring_.busPlayerDevices.end() ? !wanted : wanted == applied->second;
        if (!same) {
            if (player->running()) player->stop();
            if (applied != monitoring_.busPlayerDevices.end()) monitoring_.busPlayerDevices.erase(applied);
            if (wanted) {
                if (player->setOutputDevice(*wanted)) {
                    monitoring_.busPlayerDevices[bus] = *wanted;
                } else {
                    AppLog::shared().warning(LogCategory::audio, [bus] {
                        return std::string(displayName(bus)) + ": its output device is not connected";
                    });
                }
            }
        }
        // The bus's own level is applied in the mix.
        player->setVolume(1.0);
        const auto recorded = monitoring_.busPlayerDevices.find(bus);
        playWhen(*player, wanted && recorded != monitoring_.busPlayerDevices.end() && recorded->second == *wanted);
    }
}

StereoMeter* EngineCoordinator::busMeter(AudioBus bus) {
    if (!capture_.switcher) return nullptr;
    return &capture_.switcher->busMeter(bus);
}

}  // namespace velmorant
