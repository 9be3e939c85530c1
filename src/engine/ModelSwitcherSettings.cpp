/*
 * Collects the switcher's view from four places in the model: the stored settings, the engine's
 * recording state, the media model's solo set and the switching state. Each getter returns a copy
 * taken at the call, so a caller's value does not follow later changes. Just the recorded input
 * and the audio mixer have change callbacks; the others must be read again when needed.
 */
#include "engine/ModelSwitcherSettings.h"

#include "app/MediaModel.h"
#include "app/RecordingState.h"
#include "app/SwitchingState.h"
#include "settings/AppSettings.h"

namespace velmorant {

bool ModelSwitcherSettings::inputsStartInPreview() const { return model_.settings.inputsStartInPreview(); }

std::vector<SwitcherInputSetting> ModelSwitcherSettings::switcherInputs() const {
    return model_.settings.switcherInputs();
}

std::optional<CaptureDeviceID> ModelSwitcherSettings::selectedDeviceID() const {
    return model_.settings.selectedDeviceID();
}

CaptureConfiguration ModelSwitcherSettings::captureConfiguration() const {
    return model_.settings.captureConfiguration();
}

std::optional<std::string> ModelSwitcherSettings::switcherPrimaryName() const {
    return model_.settings.switcherPrimaryName();
}

// Comes from the engine state, not the settings, so it can differ from the device that
// selectedDeviceID names.
std::string ModelSwitcherSettings::runningDeviceName() const { return model_.recordingState.engine().deviceName; }

SwitcherAudioSetting ModelSwitcherSettings::switcherPrimaryAudio() const {
    return model_.settings.switcherPrimaryAudio();
}

// An empty result is passed on as it is; no default format is filled in here.
std::optional<CaptureFormat> ModelSwitcherSettings::switcherOutputFormat() const {
    return model_.settings.switcherOutputFormat();
}

bool ModelSwitcherSettings::recordInputs() const { return model_.settings.recordInputs(); }

std::optional<Uuid> ModelSwitcherSettings::recordedInputID() const { return model_.settings.recordedInputID(); }

AudioMixerSettings ModelSwitcherSettings::audioMixer() const { return model_.settings.audioMixer(); }

MediaInputOptionsMap ModelSwitcherSettings::mediaInputOptions() const { return model_.settings.mediaInputOptions(); }

// Solo is held in the media model, apart from the mixer settings, so connectAudioMixer does not
// report a change of it.
std::set<Uuid> ModelSwitcherSettings::soloInputs() const { return model_.mediaModel.soloInputs(); }

SwitcherState ModelSwitcherSettings::shownSwitcher() const { return model_.switchingState.switcher(); }

// Also hears the setting being cleared, as the value is optional; the callback learns which case
// it is by calling recordedInputID.
Connection ModelSwitcherSettings::connectRecordedInput(std::function<void()> changed) {
    return model_.settings.recordedInputID.connect(
        [changed = std::move(changed)](const std::optional<Uuid>&) { changed(); });
}

Connection ModelSwitcherSettings::connectAudioMixer(std::function<void()> changed) {
    return model_.settings.audioMixer.connect([changed = std::move(changed)](const AudioMixerSettings&) { changed(); });
}

}  // namespace velmorant
