#pragma once
// The sound of one clocked switcher frame: each input's block runs through its strip, is
// weighted by whether it is heard (following the picture with the transition's crossfade, always
// on, or off) times its fader, and is added to the buses it feeds. A change of weight ramps over
// the first 480 sample frames of the frame. Master becomes the Program mix; buses A and B get
// their output level and go to their devices; the solo mix is what the operator listens to; the
// recording may follow one input's sound instead of Program. Mixes that several inputs reach at
// full weight are soft-limited; every bus has a meter.
//
// `mix` and `reset` run on the switcher's queue only. The meters lock themselves; the bus and
// solo listeners may connect and disconnect from any thread and are called on the mixing thread.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "audio/AudioBus.h"
#include "audio/AudioMixerSettings.h"
#include "audio/AudioStripProcessor.h"
#include "audio/StereoMeter.h"
#include "audio/SwitcherAudioSetting.h"
#include "base/Connection.h"
#include "base/HostTime.h"
#include "base/MediaTime.h"
#include "base/Uuid.h"
#include "capture/CaptureAudioPacket.h"
#include "program/SwitcherTransitionKind.h"

namespace velmorant {

/// One input's part in a frame's mix.
struct SwitcherMixChannel {
    Uuid id;
    SwitcherAudioSetting setting;
    /// 1 when its position makes it heard, 0 when not, the transition's gain in between.
    float weight = 0;
    AudioStripProcessor* strip = nullptr;
    /// The input's 2 × n samples of this frame, taken before the strip; processed in place.
    std::vector<float>* sound = nullptr;
    /// Hand back a copy of the sound as it was before the strip (for per-input recording).
    bool keepsRaw = false;
};

/// Who is listened to and where the buses go; read from the switcher once per tick.
struct SwitcherMixRouting {
    std::set<Uuid> soloIDs;
    std::optional<Uuid> recordedInputID;
    std::map<AudioBus, AudioBusOutput> busOutputs;
};

/// What a frame's mix hands back to the tick.
struct SwitcherMixFrame {
    /// The master mix, 2 × n samples.
    std::vector<float> program;
    /// The recorded input's processed sound at its fader level, when the recording follows one.
    std::optional<std::vector<float>> recorded;
    /// Raw sound per input that asked for it, before its strip.
    std::vector<std::pair<Uuid, std::vector<float>>> raw;

    const std::vector<float>* rawOf(const Uuid& id) const;
};

class SwitcherMix {
public:
    /// Sample frames over which a change of weight ramps.
    static constexpr int64_t rampFrames = 480;
    /// A mix is soft-limited when the weights reaching it add up to more than this.
    static constexpr float limitAbove = 1.0001f;

    explicit SwitcherMix(const HostClock& clock = HostClock::system()) : clock_(&clock) {}

    /// The gains of the transition's from and to inputs at progress `p`: a crossfade, or for
    /// a dip down to silence at the middle and back up.
    static std::pair<float, float> transitionGains(float p, SwitcherTransitionKind kind);
    /// An input's position weight: mode on 1, off 0; follow: `fromGain` for the transition's from
    /// input, `toGain` for its to input, else 1 for the Live input and 0 for the rest.
    struct Position {
        std::optional<Uuid> live;
        bool transition = false;  // a transition runs and its to input exists
        std::optional<Uuid> from;
        std::optional<Uuid> to;
        float fromGain = 1;
        float toGain = 0;
    };
    static float positionWeight(SwitcherAudioMode mode, const Uuid& id, const Position& position);
    /// A bus output's level: 1 without an output, 0 muted, else the fader law.
    static float outputGain(const std::optional<AudioBusOutput>& output);

    /// Forgets every input's weight: the next frame starts each input at its target.
    void reset() { weights_.clear(); }
    /// The weight an input reached at the end of the last frame.
    std::optional<float> weight(const Uuid& id) const;

    /// Mixes one frame of `n` sample frames. Bus and solo packets carry `streamTime` and
    /// `hostTime`; meters are recorded at the clock's time.
    void mix(int64_t n, std::span<SwitcherMixChannel> channels, const SwitcherMixRouting& routing,
             MediaTime streamTime, MediaTime hostTime, SwitcherMixFrame& out);

    StereoMeter& busMeter(AudioBus bus) { return meters_[size_t(bus)]; }

    /// Bus A's and B's sound for their output devices (48 kHz, 2 channels, 32-bit).
    [[nodiscard]] Connection connectBusAudio(std::function<void(AudioBus, const CaptureAudioPacket&)> listener) {
        return busAudio_.connect(std::move(listener));
    }
    /// The solo mix, while any input is soloed (48 kHz, 2 channels, 32-bit).
    [[nodiscard]] Connection connectSoloAudio(std::function<void(const CaptureAudioPacket&)> listener) {
        return soloAudio_.connect(std::move(listener));
    }
    void disconnectAll() {
        busAudio_.disconnectAll();
        soloAudio_.disconnectAll();
    }

private:
    const HostClock* clock_;
    std::unordered_map<Uuid, float> weights_;
    std::array<StereoMeter, 3> meters_;
    std::array<std::vector<float>, 3> buses_;
    std::array<bool, 3> busUsed_{};
    std::array<float, 3> busWeights_{};
    Signal<AudioBus, const CaptureAudioPacket&> busAudio_;
    Signal<const CaptureAudioPacket&> soloAudio_;
};

}  // namespace velmorant
