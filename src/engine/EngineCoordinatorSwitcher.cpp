// The switcher around input 1: whether input 1 needs it, input 1's device and name, a wired
// empty switcher, the complete build from the settings (input 1, the saved inputs in their
// order, media sources, placeholders for missing devices, the replay input last) with the
// operator's Live and Preview carried over through the model, and keeping the inputs in step
// with the device list. Main thread.
#include <algorithm>

#include "app/AppState.h"
#include "audio/AudioMixerSettings.h"
#include "base/MainExecutor.h"
#include "capture/CaptureDeviceManager.h"
#include "capture/CaptureError.h"
#include "capture/PlaceholderCaptureDevice.h"
#include "diagnostics/AppLog.h"
#include "engine/EngineCoordinator.h"
#include "engine/MediaInputSources.h"
#include "engine/Unowned.h"
#include "media/MediaInputDevice.h"
#include "program/MediaInputOptions.h"
#include "program/ProgramClock.h"
#include "program/Switcher.h"
#include "program/SwitcherInputSetting.h"
#include "replay/AudioPlaybackEngine.h"
#include "replay/ReplayInputDevice.h"
#include "settings/AppSettings.h"

namespace velmorant {

namespace {

constexpr std::string_view notConnected = "Not connected";
constexpr std::string_view missingFromMedia = "Missing from Media";

bool isPlaceholder(const CaptureDevice& device) { return dynamic_cast<const PlaceholderCaptureDevice*>(&device); }

bool isReplayInputDevice(const CaptureDeviceID& id) {
    return id.manufacturer == CaptureManufacturer::mock && id.persistentID == "replay";
}

}  // namespace

void EngineCoordinator::setSwitcherCalls(SwitcherCalls calls) { switcherSide_.calls = std::move(calls); }

void EngineCoordinator::setMediaInputSources(std::shared_ptr<MediaInputSources> sources) {
    switcherSide_.mediaSources = std::move(sources);
}

EngineCoordinator::SwitcherCalls EngineCoordinator::switcherCalls() {
    SwitcherCalls calls = switcherSide_.calls;
    if (!calls.enterReplay) calls.enterReplay = [this] { enterReplay(); };
    if (!calls.play) calls.play = [this] { play(); };
    if (!calls.pause) calls.pause = [this] { pause(); };
    if (!calls.restartMonitor) calls.restartMonitor = [this] { restartMonitor(); };
    if (!calls.selectReplayAngle) calls.selectReplayAngle = [this](std::optional<Uuid> angle) { selectReplayAngle(angle); };
    if (!calls.endInput) calls.endInput = [this](const Uuid& input) { capture_.inputRecorders->endInput(input); };
    if (!calls.resumeInput) calls.resumeInput = [this](const Uuid& input) { capture_.inputRecorders->resumeInput(input); };
    return calls;
}

// ---- Input 1.

bool EngineCoordinator::inputOneNeedsSwitcher() const {
    const AppSettings& settings = state_.settings();
    const auto& selected = settings.selectedDeviceID();
    return settings.inputsStartInPreview() || !settings.switcherInputs().empty() ||
           (selected && isMediaInput(*selected));
}

std::shared_ptr<CaptureDevice> EngineCoordinator::inputOneDevice(const CaptureDeviceID& id) {
    if (isMediaInput(id)) {
        SwitcherInputSetting transient;
        transient.id = SwitcherInputSetting::primaryID;
        transient.deviceID = id;
        transient.name = primaryInputName();
        transient.configuration = state_.settings().captureConfiguration();
        transient.recordsForReplay = true;
        return mediaInputDevice(transient);
    }
    return state_.deviceManager ? state_.deviceManager->device(id) : nullptr;
}

std::string EngineCoordinator::primaryInputName() const {
    const AppSettings& settings = state_.settings();
    if (const auto& name = settings.switcherPrimaryName()) return *name;
    if (const auto& selected = settings.selectedDeviceID(); selected && state_.deviceManager)
        if (const auto info = state_.deviceManager->info(*selected)) return info->name;
    return state_.engine().deviceName;
}

// ---- Building.

std::shared_ptr<Switcher> EngineCoordinator::newSwitcher() {
    const AppSettings& settings = state_.settings();
    auto switcher = Switcher::create();
    switcher->setStartsInPreview(settings.inputsStartInPreview());
    switcher->setPreviewOutput(unowned(state_.previewBusFrameStore));
    switcher->setProgramBus(program_.programBus);
    switcher->setDrivenByProgramClock(true);
    program_.programClock->setDriven(switcher);
    switcher->setSoloIDs(state_.mediaModel.soloInputs());

    // The listeners live as long as the switcher; those of switchers gone are let go here.
    std::erase_if(switcherSide_.links, [](const auto& link) { return link.first.expired(); });
    auto links = std::make_shared<ConnectionBag>();
    links->add(switcher->connectSoloAudio([player = monitoring_.service->headphonePlayer(HeadphonePlayer::solo)](const CaptureAudioPacket& packet) {
        if (player) player->enqueue(packet);
    }));
    links->add(switcher->connectBusAudio([players = monitoring_.service->busPlayers()](AudioBus bus, const CaptureAudioPacket& packet) {
        if (const auto found = players.find(bus); found != players.end() && found->second) found->second->enqueue(packet);
    }));
    const AudioMixerSettings mixer = settings.audioMixer();
    switcher->setBusOutputs({{AudioBus::a, mixer.busA}, {AudioBus::b, mixer.busB}});
    std::weak_ptr<EngineCoordinator*> alive = alive_;
    std::weak_ptr<Switcher> weakSwitcher = switcher;
    MainExecutor* main = environment_.mainExecutor;
    links->add(switcher->connectStateChange([alive, weakSwitcher, main](const SwitcherState& published) {
        main->post([alive, weakSwitcher, published] {
            const auto self = alive.lock();
            const auto switcher = weakSwitcher.lock();
            if (!self || !switcher) return;
            EngineCoordinator& coordinator = **self;
            // A superseded switcher's late reports must not overwrite the current one's.
            if (coordinator.capture_.switcher != switcher) return;
            if (coordinator.state_.switcher() != published) coordinator.state_.switcher.set(published);
        });
    }));
    switcherSide_.links.emplace_back(switcher, std::move(links));

    audioMixerChanged();
    monitoring_.service->observeOutputs();
    return switcher;
}

std::shared_ptr<Switcher> EngineCoordinator::makeSwitcher(std::shared_ptr<CaptureDevice> primary,
                                                          const CaptureConfiguration& configuration) {
    const AppSettings& settings = state_.settings();
    auto switcher = newSwitcher();
    switcher->setFixedOutputFormat(settings.switcherOutputFormat());
    switcher->setRecordsInputs(settings.recordInputs());
    switcher->setRecordedInputID(settings.recordedInputID());
    try {
        switcher->addInput(std::move(primary), configuration, primaryInputName(), SwitcherInputSetting::primaryID);
    } catch (const std::exception& error) {
        AppLog::shared().error(LogCategory::capture,
                               [&] { return std::string("Switcher: input 1 not added: ") + error.what(); });
    }
    // The switcher ignores the strip of an input it does not have.
    switcher->setAudio(SwitcherInputSetting::primaryID, settings.switcherPrimaryAudio());
    for (const auto& saved : settings.switcherInputs()) addSaved(saved, *switcher);

    std::vector<Uuid> real;
    for (const auto& input : switcher->inputs())
        if (!isPlaceholder(*input->device)) real.push_back(input->id);
    const auto isReal = [&](const std::optional<Uuid>& id) {
        return id && std::find(real.begin(), real.end(), *id) != real.end();
    };
    // What the model showed before this build: the previous switcher's last published state.
    const SwitcherState before = state_.switcher();
    std::optional<Uuid> live;
    if (isReal(before.liveID)) live = before.liveID;
    else if (!settings.inputsStartInPreview() && !real.empty()) live = real.front();
    if (live && live != switcher->state().liveID) switcher->cutTo(*live);

    const std::optional<Uuid> liveNow = switcher->state().liveID;
    std::optional<Uuid> preview;
    if (isReal(before.previewID) && before.previewID != liveNow) {
        preview = before.previewID;
    } else {
        for (const auto& id : real)
            if (id != liveNow) {
                preview = id;
                break;
            }
    }
    if (preview) switcher->setPreview(*preview);

    if (wantsReplayInput()) addReplayInput(*switcher);
    return switcher;
}

void EngineCoordinator::addSaved(const SwitcherInputSetting& setting, Switcher& switcher) {
    try {
        switcher.addInput(savedInputDevice(setting), setting.configuration, setting.name, setting.id);
        switcher.setAudio(setting.id, setting.audio);
    } catch (const CaptureError& error) {
        // The stored entry stays; the input is only absent from this switcher. The switcher's
        // refusal reads as it stands ("… is already an input."), without the start prefix.
        state_.alertsModel.post(OperatorAlert::Severity::warning, "Could not add " + setting.name,
                                error.detail().empty() ? error.message() : error.detail());
    }
}

std::shared_ptr<CaptureDevice> EngineCoordinator::savedInputDevice(const SwitcherInputSetting& setting) {
    if (auto media = mediaInputDevice(setting)) return media;
    if (state_.deviceManager)
        if (auto device = state_.deviceManager->device(setting.deviceID)) return device;
    return std::make_shared<PlaceholderCaptureDevice>(
        setting.deviceID, setting.name, std::string(isMediaInput(setting.deviceID) ? missingFromMedia : notConnected));
}

std::shared_ptr<MediaInputDevice> EngineCoordinator::mediaInputDevice(const SwitcherInputSetting& setting) {
    const auto sourceID = mediaSourceID(setting.deviceID);
    const auto& sources = switcherSide_.mediaSources;
    if (!sourceID || !sources) return nullptr;
    const MediaInputOptions options = storedMediaInputOptions(*sourceID);
    auto playlist = mediaSourcePlaylist(*sourceID, *sources, options);
    if (!playlist) return nullptr;
    auto& devices = switcherSide_.mediaInputDevices;
    if (const auto found = devices.find(*sourceID); found != devices.end()) {
        // A later build brings the kept device up to date; its name stays.
        found->second->setPlaylist(std::move(*playlist));
        found->second->setAutoPlay(options.autoPlay);
        return found->second;
    }
    auto device = sources->makeDevice(*sourceID, setting.name, std::move(*playlist));
    if (!device) return nullptr;
    device->setAutoPlay(options.autoPlay);
    devices.emplace(*sourceID, device);
    return device;
}

MediaInputOptions EngineCoordinator::storedMediaInputOptions(const Uuid& sourceID) const {
    return velmorant::storedMediaInputOptions(state_.settings().mediaInputOptions(), sourceID);
}

// ---- Devices coming and going.


void EngineCoordinator::reconnectSwitcherInputs() {
    const std::shared_ptr<Switcher> switcher = capture_.switcher;
    if (!switcher || !state_.deviceManager) return;
    const AppSettings& settings = state_.settings();
    for (const auto& input : switcher->inputs()) {
        const CaptureDeviceID current = input->device->info().id;
        if (isMediaInput(current) || isReplayInputDevice(current)) continue;
        CaptureDeviceID wanted = current;
        if (input->id == SwitcherInputSetting::primaryID) {
            if (const auto& selected = settings.selectedDeviceID()) wanted = *selected;
        } else {
            for (const auto& saved : settings.switcherInputs())
                if (saved.id == input->id) wanted = saved.deviceID;
        }
        if (auto found = state_.deviceManager->device(wanted)) {
            if (found != input->device) switcher->replaceDevice(input->id, std::move(found));
        } else if (!isPlaceholder(*input->device)) {
            switcher->replaceDevice(input->id, std::make_shared<PlaceholderCaptureDevice>(wanted, input->name(),
                                                                                          std::string(notConnected)));
        }
    }
}

}  // namespace velmorant
