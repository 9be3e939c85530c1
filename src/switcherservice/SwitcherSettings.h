#pragma once
// What the switcher service reads of the operator's settings and of what the operator's screens
// show of the switcher: the inputs to build, input 1's name and strip, the output format, the
// recorded input, the mixer's buses, the media inputs' stored options, the soloed inputs and
// the switcher as last shown, and how it hears that the settings the running switcher follows
// changed. Implemented over the stored settings and the model by their owner; main thread.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "audio/AudioMixerSettings.h"
#include "audio/SwitcherAudioSetting.h"
#include "base/Connection.h"
#include "base/Uuid.h"
#include "capture/CaptureConfiguration.h"
#include "capture/CaptureDeviceID.h"
#include "capture/CaptureFormat.h"
#include "program/MediaInputSource.h"
#include "program/SwitcherInputSetting.h"
#include "program/SwitcherState.h"

namespace velmorant {

class SwitcherSettings {
public:
    virtual ~SwitcherSettings() = default;

    /// New inputs wait on Preview instead of going live.
    virtual bool inputsStartInPreview() const = 0;
    /// The inputs after input 1, in their order.
    virtual std::vector<SwitcherInputSetting> switcherInputs() const = 0;
    /// Input 1's device.
    virtual std::optional<CaptureDeviceID> selectedDeviceID() const = 0;
    /// Input 1's configuration.
    virtual CaptureConfiguration captureConfiguration() const = 0;
    /// Input 1's stored name; none when the operator never named it.
    virtual std::optional<std::string> switcherPrimaryName() const = 0;
    /// The name of the device input 1 runs now, for an unnamed input 1 whose device is unlisted.
    virtual std::string runningDeviceName() const = 0;
    virtual SwitcherAudioSetting switcherPrimaryAudio() const = 0;
    /// The format the switcher composes in; none to follow input 1.
    virtual std::optional<CaptureFormat> switcherOutputFormat() const = 0;
    virtual bool recordInputs() const = 0;
    virtual std::optional<Uuid> recordedInputID() const = 0;
    virtual AudioMixerSettings audioMixer() const = 0;
    virtual MediaInputOptionsMap mediaInputOptions() const = 0;
    /// The inputs the operator listens to alone.
    virtual std::set<Uuid> soloInputs() const = 0;
    /// The switcher as the operator's screens show it now.
    virtual SwitcherState shownSwitcher() const = 0;

    /// `changed` hears every change of the recorded input until the connection ends.
    [[nodiscard]] virtual Connection connectRecordedInput(std::function<void()> changed) = 0;
    /// Likewise for the mixer's settings.
    [[nodiscard]] virtual Connection connectAudioMixer(std::function<void()> changed) = 0;
};

}  // namespace velmorant
