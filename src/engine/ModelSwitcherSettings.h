#pragma once
// The switcher service's settings over the model's stored settings, its soloed inputs and the
// switcher it shows. Main thread.
#include "app/EngineModelLink.h"
#include "switcherservice/SwitcherSettings.h"

namespace velmorant {

class ModelSwitcherSettings final : public SwitcherSettings {
public:
    /// The model behind `model` outlives this.
    explicit ModelSwitcherSettings(const EngineModelLink& model) : model_(model) {}

    bool inputsStartInPreview() const override;
    std::vector<SwitcherInputSetting> switcherInputs() const override;
    std::optional<CaptureDeviceID> selectedDeviceID() const override;
    CaptureConfiguration captureConfiguration() const override;
    std::optional<std::string> switcherPrimaryName() const override;
    std::string runningDeviceName() const override;
    SwitcherAudioSetting switcherPrimaryAudio() const override;
    std::optional<CaptureFormat> switcherOutputFormat() const override;
    bool recordInputs() const override;
    std::optional<Uuid> recordedInputID() const override;
    AudioMixerSettings audioMixer() const override;
    MediaInputOptionsMap mediaInputOptions() const override;
    std::set<Uuid> soloInputs() const override;
    SwitcherState shownSwitcher() const override;
    Connection connectRecordedInput(std::function<void()> changed) override;
    Connection connectAudioMixer(std::function<void()> changed) override;

private:
    EngineModelLink model_;
};

}  // namespace velmorant
