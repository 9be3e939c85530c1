// Making switchers from the settings (input 1, the saved inputs in their order, media sources,
// placeholders for missing devices) with the operator's Live and Preview carried over from the
// switcher as shown, holding the running one, the operator's switching and keeping the inputs
// in step with the device list.
#include "switcherservice/SwitcherService.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string_view>

#include "base/MainExecutor.h"
#include "capture/CaptureDeviceManager.h"
#include "capture/CaptureError.h"
#include "capture/PlaceholderCaptureDevice.h"
#include "diagnostics/AppLog.h"
#include "media/MediaInputDevice.h"
#include "program/ProgramClock.h"
#include "program/Switcher.h"
#include "program/SwitcherInputSetting.h"
#include "replay/ReplayInputDevice.h"
#include "replay/AudioPlaybackEngine.h"
#include "switcherservice/MediaInputSources.h"
#include "switcherservice/SwitcherSettings.h"

namespace velmorant {

namespace {

constexpr std::string_view missingFromMedia = "Missing from Media";

bool isPlaceholder(const CaptureDevice& device) { return dynamic_cast<const PlaceholderCaptureDevice*>(&device); }

std::map<AudioBus, AudioBusOutput> busOutputs(const AudioMixerSettings& mixer) {
    return {{AudioBus::a, mixer.busA}, {AudioBus::b, mixer.busB}};
}

}  // namespace

// The constructor is private, which rules out `std::make_shared`, so the object is created here
// and handed to its owner directly.
std::shared_ptr<SwitcherService> SwitcherService::create(Environment environment) {
    return std::shared_ptr<SwitcherService>(new SwitcherService(std::move(environment)));
}

// `hop_` is built from the member `environment_`, since the parameter has been moved from by then.
// The main executor and the settings are dereferenced here unchecked, so both must be set.
SwitcherService::SwitcherService(Environment environment)
    : environment_(std::move(environment)),
      snapshot_(std::make_shared<const SwitcherSnapshot>()),
      hop_(*environment_.mainExecutor) {
    // Told on the main thread; the connections end at shutdown, before anything they reach.
    settingsLinks_.add(environment_.settings->connectRecordedInput([this] { recordedInputChanged(); }));
    settingsLinks_.add(environment_.settings->connectAudioMixer([this] { applyBusOutputs(); }));
}

// The listeners capture a plain `this`; ending them here, while the members still exist, keeps
// them from reaching a destroyed service.
SwitcherService::~SwitcherService() { shutdown(); }

// Devices already made stay in `mediaInputDevices_`; new sources are asked from the next lookup
// on.
void SwitcherService::setMediaSources(std::shared_ptr<MediaInputSources> sources) { mediaSources_ = std::move(sources); }

// Asked anew at each call, so callers must check for null each time and not keep the pointer.
CaptureDeviceManager* SwitcherService::deviceList() const {
    return environment_.deviceList ? environment_.deviceList() : nullptr;
}

Connection SwitcherService::connectSnapshot(std::function<void(const std::shared_ptr<const SwitcherSnapshot>&)> listener) {
    return snapshots_.connect(std::move(listener));
}

// States are passed on without comparing them to the last one, so a listener can hear the same
// state twice; snapshot listeners are spared such repeats by `publish`.
Connection SwitcherService::connectState(std::function<void(const SwitcherState&)> listener) {
    return states_.connect(std::move(listener));
}

Connection SwitcherService::connectMade(std::function<void(Switcher&)> listener) {
    return made_.connect(std::move(listener));
}

// Alerts are emitted inside `addSaved`, so a listener can be called while `makeSwitcher` is still
// building.
Connection SwitcherService::connectAlert(std::function<void(const SwitcherAlert&)> listener) {
    return alerts_.connect(std::move(listener));
}

// ---- Input 1.

bool SwitcherService::inputOneNeedsSwitcher() const {
    const SwitcherSettings& settings = *environment_.settings;
    // The namespace is spelled out because the member function's own name hides the free function.
    return velmorant::inputOneNeedsSwitcher(settings.inputsStartInPreview(), !settings.switcherInputs().empty(),
                                            settings.selectedDeviceID());
}

std::shared_ptr<CaptureDevice> SwitcherService::inputOneDevice(const CaptureDeviceID& id) {
    if (isMediaInput(id)) {
        // Input 1 has no saved entry, so one is put together for this call; that way it shares the
        // per-source device lookup with the saved inputs.
        SwitcherInputSetting transient;
        transient.id = SwitcherInputSetting::primaryID;
        transient.deviceID = id;
        transient.name = primaryInputName();
        transient.configuration = environment_.settings->captureConfiguration();
        transient.recordsForReplay = true;
        return mediaInputDevice(transient);
    }
    CaptureDeviceManager* devices = deviceList();
    return devices ? devices->device(id) : nullptr;
}

std::string SwitcherService::primaryInputName() const {
    const SwitcherSettings& settings = *environment_.settings;
    if (const auto name = settings.switcherPrimaryName()) return *name;
    CaptureDeviceManager* devices = deviceList();
    if (const auto selected = settings.selectedDeviceID(); selected && devices)
        if (const auto info = devices->info(*selected)) return info->name;
    return settings.runningDeviceName();
}

// ---- Building.

std::shared_ptr<Switcher> SwitcherService::newSwitcher() {
    const SwitcherSettings& settings = *environment_.settings;
    auto switcher = Switcher::create();
    switcher->setStartsInPreview(settings.inputsStartInPreview());
    switcher->setPreviewOutput(environment_.previewOutput);
    switcher->setProgramBus(environment_.programBus);
    switcher->setDrivenByProgramClock(true);
    environment_.programClock->setDriven(switcher);
    switcher->setSoloIDs(settings.soloInputs());

    // The listeners live as long as the switcher; those of switchers gone are let go here.
    std::erase_if(links_, [](const auto& link) { return link.first.expired(); });
    auto links = std::make_shared<ConnectionBag>();
    // The player is captured by value, so the listener shares ownership and does not depend on the
    // service's copy.
    links->add(switcher->connectSoloAudio([player = environment_.soloPlayer](const CaptureAudioPacket& packet) {
        if (player) player->enqueue(packet);
    }));
    links->add(switcher->connectBusAudio([players = environment_.busPlayers](AudioBus bus, const CaptureAudioPacket& packet) {
        if (const auto found = players.find(bus); found != players.end() && found->second) found->second->enqueue(packet);
    }));
    switcher->setBusOutputs(busOutputs(settings.audioMixer()));
    // The listener belongs to the switcher itself; a strong pointer in it would form a cycle and
    // keep the switcher alive. The state is copied into the posted work because it is handled
    // later.
    std::weak_ptr<Switcher> weakSwitcher = switcher;
    links->add(switcher->connectStateChange(
        [this, hop = hop_.handle(), weakSwitcher](const SwitcherState& state) {
            hop.post([this, weakSwitcher, state] {
                if (const auto switcher = weakSwitcher.lock()) published(switcher, state);
            });
        }));
    // After shutdown the switcher is made but never heard.
    if (!shutDown_) links_.emplace_back(switcher, std::move(links));

    // Listeners run before any input is added, so whatever they connect is in place for the first
    // one.
    made_.emit(*switcher);
    return switcher;
}

std::shared_ptr<Switcher> SwitcherService::makeSwitcher(std::shared_ptr<CaptureDevice> primary,
                                                        const CaptureConfiguration& configuration) {
    const SwitcherSettings& settings = *environment_.settings;
    auto switcher = newSwitcher();
    switcher->setFixedOutputFormat(settings.switcherOutputFormat());
    switcher->setRecordsInputs(settings.recordInputs());
    switcher->setRecordedInputID(settings.recordedInputID());
    // A refused input 1 is only logged: the build goes on with the saved inputs, and the caller
    // still gets a switcher.
    try {
        switcher->addInput(std::move(primary), configuration, primaryInputName(), SwitcherInputSetting::primaryID);
    } catch (const std::exception& error) {
        AppLog::shared().error(LogCategory::capture,
                               [&] { return std::string("Switcher: input 1 not added: ") + error.what(); });
    }
    // The switcher ignores the strip of an input it does not have.
    switcher->setAudio(SwitcherInputSetting::primaryID, settings.switcherPrimaryAudio());
    for (const auto& saved : settings.switcherInputs()) addSaved(saved, *switcher);

    // Only inputs with a real device may be chosen for Live or Preview below; placeholders stay in
    // the switcher but are passed over.
    std::vector<Uuid> real;
    for (const auto& input : switcher->inputs())
        if (!isPlaceholder(*input->device)) real.push_back(input->id);
    const auto isReal = [&](const std::optional<Uuid>& id) {
        return id && std::find(real.begin(), real.end(), *id) != real.end();
    };
    // What the operator saw before this build: the previous switcher's last published state.
    const SwitcherState before = settings.shownSwitcher();
    // The earlier Live wins if its device is still real. Otherwise the first real input goes live,
    // unless inputs start in Preview, in which case the switcher's own choice stands.
    std::optional<Uuid> live;
    if (isReal(before.liveID)) live = before.liveID;
    else if (!settings.inputsStartInPreview() && !real.empty()) live = real.front();
    if (live && live != switcher->state().liveID) switcher->cutTo(*live);

    // Read again after the cut, since Preview must differ from what is live now. For example, with
    // inputs 1, 2 and 3, Live on 2 and Preview on 3, if 3 has become a placeholder, Live stays 2
    // and the loop picks 1.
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
    return switcher;
}

// The strip is set only after the input exists; a refusal skips it. Only `CaptureError` is caught,
// so other exceptions reach the caller.
void SwitcherService::addSaved(const SwitcherInputSetting& setting, Switcher& switcher) {
    try {
        switcher.addInput(savedInputDevice(setting), setting.configuration, setting.name, setting.id);
        switcher.setAudio(setting.id, setting.audio);
    } catch (const CaptureError& error) {
        // The stored entry stays; the input is only absent from this switcher. The switcher's
        // refusal reads as it stands ("… is already an input."), without the start prefix.
        alerts_.emit(SwitcherAlert{"Could not add " + setting.name,
                                   error.detail().empty() ? error.message() : error.detail()});
    }
}

std::shared_ptr<CaptureDevice> SwitcherService::savedInputDevice(const SwitcherInputSetting& setting) {
    if (auto media = mediaInputDevice(setting)) return media;
    if (CaptureDeviceManager* devices = deviceList())
        if (auto device = devices->device(setting.deviceID)) return device;
    // The result is never null: the placeholder takes the entry's id and name, so the input keeps
    // its place in the switcher until a real device can replace it.
    return std::make_shared<PlaceholderCaptureDevice>(
        setting.deviceID, setting.name, std::string(isMediaInput(setting.deviceID) ? missingFromMedia : PlaceholderCaptureDevice::notConnected));
}

// ---- The running switcher.

void SwitcherService::hold(std::shared_ptr<Switcher> switcher) {
    // Null is accepted and reads as not running, with the last known state kept in the snapshot.
    // State listeners are not called here, only snapshot listeners, and those only on a change.
    current_ = std::move(switcher);
    publish(current_ != nullptr, current_ ? current_->state() : snapshot()->state);
}

void SwitcherService::drop() {
    if (!current_) return;
    // Released before publishing, so a snapshot listener that asks for the current switcher
    // already finds none.
    current_.reset();
    publish(false, snapshot()->state);
}

void SwitcherService::adopt(const std::shared_ptr<Switcher>& switcher, const SwitcherInputSetting& input) {
    switcher->setAudio(SwitcherInputSetting::primaryID, environment_.settings->switcherPrimaryAudio());
    // Made current before the input is added; if that input is refused, an alert goes out and the
    // switcher is still the running one.
    current_ = switcher;
    addSaved(input, *switcher);
    const SwitcherState state = switcher->state();
    publish(true, state);
    if (!shutDown_) states_.emit(state);
}

void SwitcherService::published(const std::shared_ptr<Switcher>& switcher, const SwitcherState& state) {
    // A superseded switcher's late reports must not overwrite the current one's.
    if (current_ != switcher) return;
    // The snapshot goes first, so a state listener that reads it finds the same state it was just
    // given.
    publish(true, state);
    states_.emit(state);
}

void SwitcherService::publish(bool running, const SwitcherState& state) {
    if (shutDown_) return;
    const auto last = snapshot();
    // Equal content is dropped, so a new snapshot means that the running flag or the state
    // changed.
    if (last->running == running && last->state == state) return;
    auto next = std::make_shared<const SwitcherSnapshot>(SwitcherSnapshot{running, state});
    snapshot_.publish(next);
    snapshots_.emit(next);
}

// ---- Switching.

void SwitcherService::preview(const Uuid& input) {
    // The switcher publishes its state when the Preview changed.
    if (current_) current_->setPreview(input);
}

void SwitcherService::cut(std::optional<Uuid> to) {
    if (!current_) return;
    if (to) current_->cutTo(*to);
    else current_->cut();
}

void SwitcherService::setManualPosition(double position) {
    if (!current_) return;
    // NaN is handled apart because `std::clamp` would hand it back unchanged. So 1.4 becomes 1,
    // -0.2 becomes 0 and NaN becomes 0.
    current_->setManualPosition(std::isnan(position) ? 0.0 : std::clamp(position, 0.0, 1.0));
}

void SwitcherService::releaseManualTransition(double seconds) {
    if (current_) current_->releaseManualTransition(seconds);
}

void SwitcherService::recordedInputChanged() {
    if (current_) current_->setRecordedInputID(environment_.settings->recordedInputID());
}

void SwitcherService::setSolo(const std::set<Uuid>& inputs) {
    // The set is passed on but not stored; the next switcher takes its solo from the settings.
    if (current_) current_->setSoloIDs(inputs);
}

void SwitcherService::applyBusOutputs() {
    if (current_) current_->setBusOutputs(busOutputs(environment_.settings->audioMixer()));
}

StereoMeter* SwitcherService::busMeter(AudioBus bus) { return current_ ? &current_->busMeter(bus) : nullptr; }

// ---- Devices coming and going.

void SwitcherService::reconnectInputs() {
    // A copy of the pointer keeps the switcher alive through the loop, even if something called
    // from it lets the current one go.
    const std::shared_ptr<Switcher> switcher = current_;
    CaptureDeviceManager* devices = deviceList();
    if (!switcher || !devices) return;
    const SwitcherSettings& settings = *environment_.settings;
    for (const auto& input : switcher->inputs()) {
        const CaptureDeviceID current = input->device->info().id;
        // Media and replay inputs do not come from the device list; looking them up there could
        // turn a working one into a placeholder.
        if (isMediaInput(current) || current == ReplayInputDevice::deviceID) continue;
        // The settings decide which device an input should have, and the present id serves only
        // when they name none. If input 1 runs device A while B is selected, B is swapped in, or a
        // placeholder for B if it is not listed.
        CaptureDeviceID wanted = current;
        if (input->id == SwitcherInputSetting::primaryID) {
            if (const auto selected = settings.selectedDeviceID()) wanted = *selected;
        } else {
            for (const auto& saved : settings.switcherInputs())
                if (saved.id == input->id) wanted = saved.deviceID;
        }
        if (auto found = devices->device(wanted)) {
            // The same device object is left alone, so a running input is not replaced by itself.
            if (found != input->device) switcher->replaceDevice(input->id, std::move(found));
        } else if (!isPlaceholder(*input->device)) {
            // The placeholder carries the wanted id, so a later call can find the device once it
            // is listed again.
            switcher->replaceDevice(input->id, std::make_shared<PlaceholderCaptureDevice>(wanted, input->name(),
                                                                                          std::string(PlaceholderCaptureDevice::notConnected)));
        }
    }
}

// ---- Shutdown.

void SwitcherService::shutdown() {
    if (shutDown_) return;
    // Set before the rest, so `publish` is already silent while the links are taken down, and a
    // second call, such as the destructor's, returns at once.
    shutDown_ = true;
    answersCues_ = false;
    // Reports and answers already on their way find no one.
    hop_.end();
    // The listeners end before anything they reach goes.
    settingsLinks_.clear();
    links_.clear();
    cueLimits_.clear();
}

}  // namespace velmorant
