// The model's actions on the switcher's media inputs (options and transport), the monitor
// output device and SRT inputs: each gathers the model's values, asks the rules of
// MediaInputActions/SRTInputActions and carries out the answer.
#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/InputFamilies.h"
#include "app/MediaInputActions.h"
#include "app/SRTInputActions.h"
#include "capture/CaptureDeviceInfo.h"
#include "capture/CaptureDeviceManager.h"
#include "media/MediaInputDevice.h"
#include "program/MediaInputOptions.h"
#include "settings/AppSettings.h"
#include "settings/CredentialStore.h"

namespace velmorant {

// ---- Media input options.

std::optional<MediaInputOptions> AppState::mediaInputOptions(const Uuid& inputID) const {
    return velmorant::mediaInputOptions(mediaInputSourceID(switcher().inputs, inputID), settings_->mediaInputOptions());
}

bool AppState::mediaInputLoops(const Uuid& inputID) const {
    return velmorant::mediaInputLoops(mediaInputSourceID(switcher().inputs, inputID), settings_->mediaInputOptions(),
                                      mediaModel.mediaDocument().playlists);
}

namespace {
/// Stores the changed options of the input's source and has the engine apply them.
void updateMediaInputOptions(AppState& state, const Uuid& inputID,
                             const std::function<void(MediaInputOptions&)>& change) {
    const std::optional<Uuid> source = mediaInputSourceID(state.switcher().inputs, inputID);
    auto changed = mediaInputOptionsChanged(source, state.settings().mediaInputOptions(), change);
    if (!changed) return;
    state.settings().mediaInputOptions.set(std::move(*changed));
    if (const auto& engines = state.services.get()) engines->mediaInputOptionsChanged(*source);
}
}  // namespace

void AppState::setMediaInputLoops(const Uuid& inputID, bool loops) {
    updateMediaInputOptions(*this, inputID, [loops](MediaInputOptions& options) { options.loops = loops; });
}

void AppState::setMediaInputAutoPlay(const Uuid& inputID, bool autoPlay) {
    updateMediaInputOptions(*this, inputID, [autoPlay](MediaInputOptions& options) { options.autoPlay = autoPlay; });
}

// ---- Transport of the media inputs on Preview and Live.

void AppState::switcherMediaTogglePlay() {
    const auto& engines = services.get();
    if (const auto& cue = switcherMediaCue(); cue && engines) engines->switcherMediaTogglePlay(cue->inputID);
}

void AppState::switcherLiveMediaTogglePlay() {
    const auto& engines = services.get();
    if (const auto& cue = switcherLiveMediaCue(); cue && engines) engines->switcherMediaTogglePlay(cue->inputID);
}

void AppState::switcherMediaBackToStart() {
    const auto& engines = services.get();
    if (const auto& cue = switcherMediaCue(); cue && engines)
        if (MediaInputDevice* device = engines->switcherMediaDevice(cue->inputID)) device->backToStart();
}

void AppState::switcherLiveMediaBackToStart() {
    const auto& engines = services.get();
    if (const auto& cue = switcherLiveMediaCue(); cue && engines)
        if (MediaInputDevice* device = engines->switcherMediaDevice(cue->inputID)) device->backToStart();
}

void AppState::switcherMediaSeek(double seconds) {
    const auto& engines = services.get();
    if (const auto& cue = switcherMediaCue(); cue && engines) engines->switcherMediaSeek(cue->inputID, seconds);
}

void AppState::switcherMediaStep(double seconds) {
    const auto& cue = switcherMediaCue();
    if (!cue) return;
    switcherMediaSeek(mediaStepTarget(clocks.switcherMediaPosition(), seconds, cue->duration));
}

bool AppState::switcherMediaIsOnPreviewMonitor() const {
    return velmorant::switcherMediaIsOnPreviewMonitor(switcherPreviewOnMonitor(), switcherMediaCue(),
                                                      switcher().previewID);
}

// ---- The monitor output device.

void AppState::setMonitorOutputDevice(const std::optional<std::string>& uid) {
    settings_->monitorOutputDeviceUID.set(uid);
    // Told even when the choice is the same: the engine compares with the device it applied.
    if (const auto& engines = services.get()) engines->monitorOutputChanged();
}

// ---- SRT inputs.

std::optional<std::string> AppState::srtPassphrase(const SRTInputSetting& setting) {
    const auto& engines = services.get();
    return readSRTPassphrase(engines ? &engines->credentialStore() : nullptr, setting, alertsModel);
}


void AppState::saveSRTInput(const SRTInputSetting& given, const std::optional<std::string>& passphrase,
                            bool addToSwitcher) {
    const SRTInputSetting setting = given;  // the caller's record may live in the list rewritten here
    const auto engines = services.get();
    if (engines) {
        CredentialStore& store = engines->credentialStore();
        const std::string account = SRTInputProvider::account(setting);
        const PassphraseChange change = passphraseChange(passphrase);
        switch (change.kind) {
            case PassphraseChange::Kind::keep: break;
            case PassphraseChange::Kind::remove: store.remove(account); break;
            case PassphraseChange::Kind::store:
                try {
                    store.store(change.secret, account);
                } catch (const std::exception& error) {
                    // Saved without it, the input would come up unencrypted (a listener open to any
                    // caller): nothing is saved, and the sheet keeps what the operator typed.
                    alertsModel.post(OperatorAlert::Severity::warning, couldNotSaveThePassphrase, error.what());
                    return;
                }
                break;
        }
    }

    SRTInputSave saved = srtInputsWithSaved(settings_->srtInputs(), setting);
    settings_->srtInputs.set(saved.inputs);
    srtProvider->setInputs(saved.inputs, true);
    deviceManager->refresh();
    log().notice(LogCategory::device, [&] { return srtInputSavedLogLine(setting, saved.isNew); });

    const CaptureDeviceID deviceID = srtInputDeviceID(setting.id);
    if (saved.isNew && addToSwitcher) {
        if (const std::optional<CaptureDeviceInfo> info = deviceManager->info(deviceID)) {
            addSwitcherInput(*info);
            return;
        }
    }
    if (engines && switcherUsesDevice(deviceID, settings_->selectedDeviceID(), settings_->switcherInputs()))
        engines->restartMonitor();
}

void AppState::deleteSRTInput(const Uuid& requested) {
    const Uuid id = requested;  // the caller's id may live in the list rewritten here
    const CaptureDeviceID deviceID = srtInputDeviceID(id);
    const std::optional<SRTInputSetting> setting = srtInput(deviceID);
    if (!setting) return;
    if (settings_->selectedDeviceID() == deviceID) {
        const SwitcherRefusal refusal = srtInputIsInputOneRefusal(setting->name);
        return postRefusal(refusal.title, refusal.detail);
    }
    for (const Uuid& input : switcherInputsUsing(deviceID, settings_->switcherInputs())) removeSwitcherInput(input);
    // A removal was refused (Live while recording) and has said so: the SRT input stays.
    if (!switcherInputsUsing(deviceID, settings_->switcherInputs()).empty()) return;

    auto inputs = settings_->srtInputs();
    std::erase_if(inputs, [&](const SRTInputSetting& input) { return input.id == id; });
    settings_->srtInputs.set(inputs);
    if (const auto& engines = services.get()) engines->credentialStore().remove(SRTInputProvider::account(*setting));
    srtProvider->setInputs(inputs, true);
    deviceManager->refresh();
    log().notice(LogCategory::device, [&] { return srtInputDeletedLogLine(setting->name); });
}

}  // namespace velmorant
