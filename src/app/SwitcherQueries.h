#pragma once
// What the switcher's views read of it beyond its state: whether the mix and an input are heard,
// solo listening, an input's stored setting and picture store, the devices that may be added,
// the mixer's bus strips and the running switcher's meters, the overlay slots, the SRT inputs
// and the media inputs' options. The answers join the switching state with the settings, the
// media library and the running engines, so they are the model's to give. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/StereoMeter.h"
#include "base/Uuid.h"

namespace velmorant {

class VideoFrameStore;
enum class AudioBus;
struct CaptureDeviceID;
struct CaptureDeviceInfo;
struct MediaInputOptions;
struct OverlaySetting;
struct SRTInputSetting;
struct SwitcherInputSetting;
struct SwitcherInputState;

class SwitcherQueries {
public:
    virtual bool switcherMixApplies() const = 0;
    virtual bool switcherInputIsHeard(const SwitcherInputState& input) const = 0;
    virtual bool soloActive() const = 0;
    virtual std::string soloDescription() const = 0;
    virtual std::optional<SwitcherInputSetting> switcherInputSetting(const Uuid& id) const = 0;
    /// Inputs counted toward the limit of eight (not the replay input).
    virtual int64_t switcherInputCount() const = 0;
    /// A switcher device runs in the engines.
    virtual bool switcherDeviceRuns() const = 0;
    virtual std::vector<CaptureDeviceInfo> switcherAddableDevices() const = 0;
    /// The running switcher's picture store of the input `id`; none without a running switcher
    /// or for an input it does not run.
    virtual std::shared_ptr<VideoFrameStore> switcherFrameStore(const Uuid& id) const = 0;
    virtual bool switcherPreviewOnMonitor() const = 0;
    /// The bus strips the mixer shows: the master, and A and B when they have a device or a feed.
    virtual std::vector<AudioBus> mixerBusesShown() const = 0;
    virtual OverlaySetting overlaySetting(int number) const = 0;
    /// What the slot shows, as text; none when it is empty.
    virtual std::optional<std::string> overlayName(int number) const = 0;
    virtual std::optional<SRTInputSetting> srtInput(const CaptureDeviceID& deviceID) const = 0;
    /// The input's stored passphrase, "" when none is stored (or without services); none, with
    /// the warning "Can't read the passphrase", when the secret store could not be read.
    virtual std::optional<std::string> srtPassphrase(const SRTInputSetting& setting) = 0;
    virtual std::optional<int64_t> nextFreeSRTPort() const = 0;
    /// Whether the media input loops (its playlist's own setting unless one is stored).
    virtual bool mediaInputLoops(const Uuid& inputID) const = 0;
    /// The options of the media input `inputID`; none when it is not a media input.
    virtual std::optional<MediaInputOptions> mediaInputOptions(const Uuid& inputID) const = 0;
    /// Media is cued in Preview and Program runs without the delay.
    virtual bool mediaCueTakesThroughSwitcher() const = 0;
    /// An input's meter in the running switcher at `now`, before (`pre`) or after its strip;
    /// silence without a switcher or that input.
    virtual StereoMeter::Reading switcherInputReading(const Uuid& id, bool pre, double now) const = 0;
    /// How far the input's compressor turns it down now, in dB; 0 without one.
    virtual double switcherInputGainReduction(const Uuid& id) const = 0;
    /// A bus's meter at `now`; silence without engines or a meter for it.
    virtual StereoMeter::Reading switcherBusReading(AudioBus bus, double now) const = 0;

protected:
    ~SwitcherQueries() = default;
};

}  // namespace velmorant
