#include "engine/ModelSwitcherSettings.h"

#include "app/AppState.h"
#include "settings/AppSettings.h"

namespace velmorant {

bool ModelSwitcherSettings::inputsStartInPreview() const { return state_.settings().inputsStartInPreview(); }

std::vector<SwitcherInputSetting> ModelSwitcherSettings::switcherInputs() const {
    return state_.settings().switcherInputs();
}

std::optional<CaptureDeviceID> ModelSwitcherSettings::selectedDeviceID() const {
    return state_.settings().selectedDeviceID();
}

CaptureConfiguration ModelSwitcherSettings::captureConfiguration() const {
    return state_.settings().captureConfiguration();
}

std::optional<std::string> ModelSwitcherSettings::switcherPrimaryName() const {
    return state_.settings().switcherPrimaryName();
}

std::string ModelSwitcherSettings::runningDeviceName() const { return state_.engine().deviceName; }

SwitcherAudioSetting ModelSwitcherSettings::switcherPrimaryAudio() const {
    return state_.settings().switcherPrimaryAudio();
}

std::optional<CaptureFormat> ModelSwitcherSettings::switcherOutputFormat() const {
    return state_.settings().switcherOutputFormat();
}

bool ModelSwitcherSettings::recordInputs() const { return state_.settings().recordInputs(); }

std::optional<Uuid> ModelSwitcherSettings::recordedInputID() const { return state_.settings().recordedInputID(); }

AudioMixerSettings ModelSwitcherSettings::audioMixer() const { return state_.settings().audioMixer(); }

MediaInputOptionsMap ModelSwitcherSettings::mediaInputOptions() const { return state_.settings().mediaInputOptions(); }

std::set<Uuid> ModelSwitcherSettings::soloInputs() const { return state_.mediaModel.soloInputs(); }

SwitcherState ModelSwitcherSettings::shownSwitcher() const { return state_.switcher(); }

Connection ModelSwitcherSettings::connectRecordedInput(std::function<void()> changed) {
    return state_.settings().recordedInputID.connect([changed = std::move(changed)](const std::optional<Uuid>&) { changed(); });
}

Connection ModelSwitcherSettings::connectAudioMixer(std::function<void()> changed) {
    return state_.settings().audioMixer.connect([changed = std::move(changed)](const AudioMixerSettings&) { changed(); });
}

}  // namespace velmorant
