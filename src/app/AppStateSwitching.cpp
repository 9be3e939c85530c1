// The model's switching verbs, input management, recorded input, angles, solo and the media
// take through the switcher: each gathers the model's values, asks the rules of
// SwitchingActions/SwitcherInputs/MediaSwitcherTake, and carries out the answer.
#include <algorithm>
#include <chrono>

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/MainScheduler.h"
#include "app/MediaSwitcherTake.h"
#include "app/SwitcherInputs.h"
#include "app/SwitcherMeters.h"
#include "app/SwitchingActions.h"
#include "base/MainScheduler.h"
#include "capture/CaptureDeviceInfo.h"
#include "capture/CaptureDeviceManager.h"
#include "program/Switcher.h"
#include "recording/InputRecorders.h"
#include "replay/ReplayInputDevice.h"
#include "settings/AppSettings.h"

namespace velmorant {

namespace {
void post(AppState& state, const SwitcherRefusal& refusal) { state.postRefusal(refusal.title, refusal.detail); }

/// Changes the stored further input `id` and saves "switcherInputs"; false when none is stored.
template <class Change>
bool editStoredInput(AppSettings& settings, const Uuid& id, Change&& change) {
    auto saved = settings.switcherInputs();
    const auto found =
        std::find_if(saved.begin(), saved.end(), [&](const SwitcherInputSetting& setting) { return setting.id == id; });
    if (found == saved.end()) return false;
    change(*found);
    settings.switcherInputs.set(saved);
    return true;
}

/// Changes the input `id` of the model's switcher state at once, when it is there.
template <class Change>
void editStateInput(ModelProperty<SwitcherState>& state, const Uuid& id, Change&& change) {
    const auto& inputs = state().inputs;
    if (std::none_of(inputs.begin(), inputs.end(), [&](const SwitcherInputState& input) { return input.id == id; }))
        return;
    state.mutate([&](SwitcherState& s) {
        for (auto& input : s.inputs)
            if (input.id == id) change(input);
    });
}
}  // namespace

Switcher* AppState::engineSwitcher() const { return runningSwitcher(services.get().get()); }

// ---- Switching.

void AppState::switcherPreview(const Uuid& id) {
    const SwitcherState& state = switcher();
    if (!switcherInput(id) || state.previewID == id || state.liveID == id) return;
    if (id == ReplayInputDevice::inputID && replay().mode == ProgramMode::live) {
        setDeckFocus(DeckFocus::replay);
        if (const auto& engines = services.get()) engines->enterReplay();
    }
    if (engineSwitcher()) {
        services.get()->switcherPreview(id);
        return;
    }
    switcher.mutate([&](SwitcherState& s) { s.previewID = id; });
}

void AppState::switcherPreview(int64_t number) {
    if (const auto refusal = previewNumberRefusal(switcher(), number)) return post(*this, *refusal);
    switcherPreview(switcherInput(number)->id);
}

void AppState::switcherCut() {
    if (mediaCueTakesThroughSwitcher()) return takeMediaThroughSwitcher(false);
    if (const auto refusal = switchingRefusal(switcher(), engine().captureState.isActive(), engineSwitcher()))
        return post(*this, *refusal);
    if (engineSwitcher()) {
        services.get()->switcherCut(std::nullopt);
        return;
    }
    switcher.mutate(swapLiveAndPreview);
}

void AppState::switcherCut(const Uuid& to) {
    if (!switcherInput(to) || switcher().liveID == to) return;
    if (const auto refusal = switchingRefusal(switcher(), engine().captureState.isActive(), engineSwitcher()))
        return post(*this, *refusal);
    if (engineSwitcher()) {
        services.get()->switcherCut(to);
        return;
    }
    switcher.mutate([&](SwitcherState& s) { cutModelTo(s, to); });
}

void AppState::switcherCut(int64_t number) {
    const auto input = switcherInput(number);
    if (!input) return post(*this, noSuchInputRefusal(number));
    switcherCut(input->id);
}

void AppState::switcherAuto() {
    if (mediaCueTakesThroughSwitcher()) return takeMediaThroughSwitcher(true);
    if (const auto refusal = switchingRefusal(switcher(), engine().captureState.isActive(), engineSwitcher()))
        return post(*this, *refusal);
    if (Switcher* device = engineSwitcher()) {
        device->transition(settings_->switcherTransitionKind(), settings_->switcherFadeSeconds());
        return;
    }
    switcherCut();
}

bool AppState::switcherBeginTBar() {
    Switcher* device = engineSwitcher();
    if (const auto refusal = switchingRefusal(switcher(), engine().captureState.isActive(), device)) {
        post(*this, *refusal);
        return false;
    }
    if (!device) {
        post(*this, tBarNeedsRecordingRefusal());
        return false;
    }
    if (device->beginManualTransition(settings_->switcherTransitionKind())) return true;
    post(*this, tBarDeclinedRefusal(switcher()));
    return false;
}

void AppState::switcherReleaseTBar() {
    if (const auto& engines = services.get()) engines->switcherReleaseManualTransition(settings_->switcherFadeSeconds());
}

bool AppState::switcherPreviewOnMonitor() const {
    return velmorant::switcherPreviewOnMonitor(
        switcher(), {mediaPreviewCue().has_value(), deckIsParked(), settings_->programDelayEnabled()});
}

bool AppState::switcherLiveIsOnAir() const { return velmorant::switcherLiveIsOnAir(programIsOnAir(), program().source); }

// ---- The switcher's inputs.

int64_t AppState::switcherInputCount() const {
    const auto& inputs = switcher().inputs;
    return std::count_if(inputs.begin(), inputs.end(),
                         [](const SwitcherInputState& input) { return !isReplayInputDevice(input.deviceID); });
}

void AppState::addSwitcherInput(const CaptureDeviceInfo& info) {
    if (const auto refusal = switcherFullRefusal(switcherInputCount())) return post(*this, *refusal);
    const auto& inputs = switcher().inputs;
    if (std::any_of(inputs.begin(), inputs.end(), [&](const SwitcherInputState& input) { return input.deviceID == info.id; }))
        return;
    AppSettings& settings = *settings_;
    const CaptureConnection connection = info.inputs.empty() ? CaptureConnection::sdi : info.inputs.front();
    const bool mock = info.id.manufacturer == CaptureManufacturer::mock;
    if (!settings.selectedDeviceID()) {
        selectDevice(info, connection, mock ? settings.mockFormat() : settings.captureConfiguration().format,
                     info.supportsFormatDetection);
        refreshSwitcherFromSettings();
        return;
    }
    SwitcherInputSetting input;
    input.id = Uuid::random();
    input.deviceID = info.id;
    input.name = info.name;
    input.configuration.connection = connection;
    input.configuration.format =
        mock ? settings.mockFormat() : engine().format.value_or(settings.captureConfiguration().format);
    input.configuration.autoDetectFormat = info.supportsFormatDetection;
    input.configuration.audioChannels = info.maxAudioChannels != 0 ? 2 : 0;
    input.configuration.audioBitDepth = 32;
    input.audio = settings.newInputAudio();
    input.recordsForReplay = true;
    auto saved = settings.switcherInputs();
    saved.push_back(input);
    settings.switcherInputs.set(saved);
    const int64_t number = int64_t(inputs.size()) + 1;
    log().notice(LogCategory::device,
                 [&] { return "Switcher: added input " + std::to_string(number) + " " + info.name; });
    if (const auto& engines = services.get()) engines->switcherAddInput(input);
    refreshSwitcherFromSettings();
}

std::optional<Uuid> AppState::addSwitcherMediaInput(const Uuid& sourceID, const std::string& name) {
    if (const auto refusal = switcherFullRefusal(switcherInputCount())) {
        post(*this, *refusal);
        return std::nullopt;
    }
    const CaptureDeviceID deviceID = mediaInputDeviceID(sourceID);
    const auto& inputs = switcher().inputs;
    if (std::any_of(inputs.begin(), inputs.end(), [&](const SwitcherInputState& input) { return input.deviceID == deviceID; })) {
        post(*this, alreadyAnInputRefusal(name));
        return std::nullopt;
    }
    AppSettings& settings = *settings_;
    if (settings.selectedDeviceID()) {
        SwitcherInputSetting input;
        input.id = Uuid::random();
        input.deviceID = deviceID;
        input.name = name;
        input.configuration = mediaInputConfiguration();
        input.audio = settings.newInputAudio();
        input.recordsForReplay = true;
        auto saved = settings.switcherInputs();
        saved.push_back(input);
        settings.switcherInputs.set(saved);
        log().notice(LogCategory::device, [&] { return "Switcher: added media input " + name; });
        if (const auto& engines = services.get()) engines->switcherAddInput(input);
        refreshSwitcherFromSettings();
        return input.id;
    }
    CaptureConfiguration configuration = mediaInputConfiguration();
    configuration.format = settings.switcherOutputFormat().value_or(settings.captureConfiguration().format);
    settings.selectedDeviceID.set(deviceID);
    settings.captureConfiguration.set(configuration);
    settings.switcherPrimaryName.set(name);
    settings.switcherPrimaryAudio.set(settings.newInputAudio());
    log().notice(LogCategory::device,
                 [&] { return "Switcher: " + name + " is input 1 (" + configuration.format.description() + ")"; });
    syncEngineInputFromSettings();
    if (const auto& engines = services.get()) engines->restartMonitor();
    refreshSwitcherFromSettings();
    return SwitcherInputSetting::primaryID;
}

void AppState::removeSwitcherInput(const Uuid& requested) {
    const Uuid id = requested;  // the caller's id may live in the records rewritten here
    const auto input = switcherInput(id);
    if (id == SwitcherInputSetting::primaryID || !input) return;
    if (switcher().liveID == id && engine().captureState.isActive())
        return post(*this, liveInputRemovalRefusal(input->name));
    auto saved = settings_->switcherInputs();
    std::erase_if(saved, [&](const SwitcherInputSetting& setting) { return setting.id == id; });
    settings_->switcherInputs.set(saved);
    if (const auto& engines = services.get()) {
        if (Switcher* device = engineSwitcher()) device->removeInput(id);
        // The input's own recording ends and stays on disk.
        if (InputRecorders* recorders = engines->inputRecorders()) recorders->endInput(id);
        engines->replayAngleLeft(id);
    }
    refreshSwitcherFromSettings();
    if (settings_->recordedInputID() == id) setRecordedInput(std::nullopt);
}

void AppState::renameSwitcherInput(const Uuid& requested, const std::string& name) {
    const Uuid id = requested;  // the caller's id may live in the records rewritten here
    const auto trimmed = trimmedInputName(name);
    if (!trimmed) return;
    if (id == SwitcherInputSetting::primaryID) settings_->switcherPrimaryName.set(*trimmed);
    editStoredInput(*settings_, id, [&](SwitcherInputSetting& setting) { setting.name = *trimmed; });
    if (Switcher* device = engineSwitcher()) device->renameInput(id, *trimmed);
    editStateInput(switcher, id, [&](SwitcherInputState& input) { input.name = *trimmed; });
}

void AppState::updateSwitcherInputConfiguration(const Uuid& requested, const CaptureConfiguration& wanted) {
    // Copies: the caller's values may live in the records rewritten here.
    const Uuid id = requested;
    const CaptureConfiguration configuration = wanted;
    std::string name;
    if (!editStoredInput(*settings_, id, [&](SwitcherInputSetting& setting) {
            setting.configuration = configuration;
            name = setting.name;
        }))
        return;
    log().notice(LogCategory::device, [&] { return configurationLogLine(name, configuration); });
    if (Switcher* device = engineSwitcher()) device->updateConfiguration(id, configuration);
}

void AppState::setSwitcherAudio(const Uuid& requested, const SwitcherAudioSetting& wanted) {
    // Copies: the caller's values may live in the records rewritten here.
    const Uuid id = requested;
    const SwitcherAudioSetting audio = wanted;
    if (id == SwitcherInputSetting::primaryID) settings_->switcherPrimaryAudio.set(audio);
    else if (id == ReplayInputDevice::inputID) settings_->replayInputAudio.set(audio);
    else if (!editStoredInput(*settings_, id, [&](SwitcherInputSetting& setting) { setting.audio = audio; })) return;
    editStateInput(switcher, id, [&](SwitcherInputState& input) { input.audio = audio; });
    if (Switcher* device = engineSwitcher()) device->setAudio(id, audio);
}

std::vector<CaptureDeviceInfo> AppState::switcherAddableDevices() const {
    std::vector<CaptureDeviceInfo> devices;
    const auto& inputs = switcher().inputs;
    for (const auto& info : deviceManager->deviceInfos())
        if (std::none_of(inputs.begin(), inputs.end(),
                         [&](const SwitcherInputState& input) { return input.deviceID == info.id; }))
            devices.push_back(info);
    return devices;
}

void AppState::refreshSwitcherFromSettings() {
    if (const auto& engines = services.get(); engines && engines->switcher()) return;
    const AppSettings& settings = *settings_;
    SwitcherRebuild from;
    if (const auto& deviceID = settings.selectedDeviceID()) {
        std::string name;
        if (settings.switcherPrimaryName()) name = *settings.switcherPrimaryName();
        else if (const auto info = deviceManager->info(*deviceID)) name = info->name;
        else if (!engine().deviceName.empty()) name = engine().deviceName;
        else name = "Input 1";
        from.primary = SwitcherRebuild::Primary{*deviceID, name, settings.switcherPrimaryAudio()};
    }
    from.inputs = settings.switcherInputs();
    from.inputsStartInPreview = settings.inputsStartInPreview();
    from.deviceKnown = [this](const CaptureDeviceID& id) { return deviceManager->info(id).has_value(); };
    from.mediaAvailable = [this](const Uuid& id) { return mediaSourceIsAvailable(id); };
    // `set` tells observers only of a different state.
    switcher.set(rebuiltSwitcherState(from, switcher()));
}

// ---- Recorded input, angles, what is heard, solo.

void AppState::setRecordedInput(const std::optional<Uuid>& id) {
    if (settings_->recordedInputID() == id) return;
    settings_->recordedInputID.set(id);
    if (const auto& engines = services.get()) engines->recordedInputChanged();
    log().notice(LogCategory::capture, [&] { return recordedInputLogLine(recordedInput()); });
}


void AppState::setRecordsForReplay(const Uuid& requested, bool on) {
    const Uuid id = requested;  // the caller's id may live in the records rewritten here
    if (id == SwitcherInputSetting::primaryID) settings_->switcherPrimaryRecordsForReplay.set(on);
    else if (!editStoredInput(*settings_, id, [&](SwitcherInputSetting& setting) { setting.recordsForReplay = on; })) return;
    log().notice(LogCategory::replay, [&] { return replayPickLogLine(switcherInput(id), on); });
    if (const auto& engines = services.get()) engines->replayPicksChanged();
}

void AppState::selectReplayAngle(const std::optional<Uuid>& id) {
    if (replayModel.archive()) return post(*this, archiveAngleRefusal());
    if (const auto& engines = services.get()) engines->selectReplayAngle(id);
}

void AppState::selectReplayAngle(int64_t number) {
    const AngleChoice choice =
        replayAngleForNumber(number, settings_->replayIncludesProgram(), replayAngleChoices());
    if (const auto* refusal = std::get_if<SwitcherRefusal>(&choice)) return post(*this, *refusal);
    selectReplayAngle(std::get<std::optional<Uuid>>(choice));
}

std::string AppState::replayAngleTitle() const {
    return velmorant::replayAngleTitle(replayModel.archive().has_value(), replayAngle(), replayAngleChoices());
}

bool AppState::switcherMixApplies() const {
    return velmorant::switcherMixApplies(engineSwitcher() != nullptr, engine().captureState.isActive(),
                                         switcherCanSwitch());
}

bool AppState::switcherInputIsHeard(const SwitcherInputState& input) const {
    return velmorant::switcherInputIsHeard(input, switcher().liveID, switcherMixApplies(),
                                           engine().captureState.isActive());
}

bool AppState::soloActive() const {
    return velmorant::soloActive(mediaModel.soloInputs(), switcher().isClocked, mediaModel.soloPreview(),
                                 mediaPreviewCue().has_value());
}

void AppState::toggleSolo(const Uuid& id) {
    mediaModel.soloInputs.mutate([&](std::set<Uuid>& solo) {
        if (!solo.erase(id)) solo.insert(id);
    });
    if (const auto& engines = services.get()) engines->setSolo(mediaModel.soloInputs(), mediaModel.soloPreview());
}

void AppState::setSoloPreview(bool on) {
    mediaModel.soloPreview.set(on);
    if (const auto& engines = services.get()) engines->setSolo(mediaModel.soloInputs(), mediaModel.soloPreview());
}

std::string AppState::soloDescription() const {
    const auto& cue = mediaPreviewCue();
    return velmorant::soloDescription(switcher(), mediaModel.soloInputs(), mediaModel.soloPreview(),
                                      cue ? std::optional<std::string>(cue->name) : std::nullopt);
}

// ---- Media taken to Program through the switcher.

/// The model as the take sees it.
class ModelMediaTakeHost final : public MediaTakeHost {
public:
    explicit ModelMediaTakeHost(AppState& state) : state_(state) {}

    bool inputReady(const Uuid& input) override {
        if (!state_.engineSwitcher()) return false;
        const SwitcherState& s = state_.switcher();
        return s.isClocked && std::any_of(s.inputs.begin(), s.inputs.end(), [&](const SwitcherInputState& in) {
                   return in.id == input && in.hasSignal;
               });
    }
    bool inputKnown(const Uuid& input) override {
        return state_.switcherInput(input).has_value() || state_.switcherInputSetting(input).has_value();
    }
    bool inputIsLive(const Uuid& input) override { return state_.switcher().liveID == input; }
    void cue(const Uuid& input, int item, double at, bool playing, double timeout,
             std::function<void(bool)> completion) override {
        if (const auto& engines = state_.services.get())
            engines->switcherMediaCue(input, item, at, playing, timeout, std::move(completion));
        else
            completion(false);
    }
    void refuse(const std::string& title, const std::string& detail) override { state_.postRefusal(title, detail); }
    void switchTo(const Uuid& input, bool transition) override {
        state_.switcherPreview(input);
        if (transition) state_.switcherAuto();
        else state_.switcherCut(input);
    }

private:
    AppState& state_;
};

bool AppState::mediaCueTakesThroughSwitcher() const {
    return mediaPreviewCue().has_value() && !settings_->programDelayEnabled();
}

std::optional<Uuid> AppState::mediaInputID(const Uuid& source, const std::string& name) {
    const CaptureDeviceID deviceID = mediaInputDeviceID(source);
    for (const auto& input : switcher().inputs)
        if (input.deviceID == deviceID) return input.id;
    for (const auto& saved : settings_->switcherInputs())
        if (saved.deviceID == deviceID) return saved.id;
    return addSwitcherMediaInput(source, name);
}

void AppState::takeMediaThroughSwitcher(bool transition) {
    const auto cue = mediaPreviewCue();
    if (!cue) return;
    if (mediaPreview().assetID == cue->assetID && mediaPreview().unplayable)
        return postRefusal("Can't play " + cue->name, "The file is missing or can't be read. Press Esc to clear Preview.");
    std::optional<MediaPlaylist> playlist;
    if (cue->playlistID)
        for (const auto& candidate : mediaModel.mediaDocument().playlists)
            if (candidate.id == *cue->playlistID) {
                playlist = candidate;
                break;
            }
    const MediaTakeValues values = mediaTakeValues(*cue, playlist, clocks.mediaPreviewPosition());
    // The path follows the settings as they are before the input is added.
    const bool direct = !settings_->selectedDeviceID() && !settings_->inputsStartInPreview();
    const auto input = mediaInputID(values.source, values.name);
    if (!input) return;
    const auto& engines = services.get();
    if (!direct && switcher().liveID == *input) {
        if (engines) engines->clearMediaPreview();
        return postRefusal("Already on Program", values.name + " is the Live input.");
    }
    if (engines) engines->clearMediaPreview();
    log().notice(LogCategory::ui, [&] {
        return "Media: " + values.name + (direct ? " to Program as input 1" : " to Program through the switcher");
    });
    if (mediaTakeTask) mediaTakeTask->cancel();
    if (!mediaTakeHost_) mediaTakeHost_ = std::make_unique<ModelMediaTakeHost>(*this);
    std::weak_ptr<AppState*> weakModel = alive_;
    MediaTakeHost* host = mediaTakeHost_.get();
    std::function<double()> now = monotonicNow ? monotonicNow : [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    mediaTakeTask = MediaSwitcherTake::start(
        direct ? MediaSwitcherTake::Path::direct : MediaSwitcherTake::Path::switcher, *input, values, transition,
        [weakModel, host]() -> MediaTakeHost* { return weakModel.expired() ? nullptr : host; },
        scheduler ? *scheduler : static_cast<MainScheduler&>(QtMainScheduler::shared()), std::move(now));
}

void AppState::switcherSetManualPosition(double position) {
    if (const auto& engines = services.get()) engines->switcherSetManualPosition(position);
}

// ---- The running switcher device.

bool AppState::switcherDeviceRuns() const { return engineSwitcher() != nullptr; }

std::shared_ptr<VideoFrameStore> AppState::switcherFrameStore(const Uuid& id) const {
    Switcher* device = engineSwitcher();
    return device ? device->frameStore(id) : nullptr;
}

}  // namespace velmorant
