#pragma once
// The mixer strip setting of one switcher input: when it is heard, its fader, and the strip's
// channel, delay, gate, equaliser, compressor, trim and balance. The switcher stores one per
// input and hands it to the input's AudioStripProcessor on every tick.
#include <cstddef>
#include <set>

#include "audio/AudioBus.h"
#include "audio/AudioCompressor.h"
#include "audio/AudioEQ.h"
#include "audio/AudioNoiseGate.h"

namespace velmorant {

/// When the switcher mixes an input: with its picture on Program, always, or never.
enum class SwitcherAudioMode { follow, on, off };

struct SwitcherAudioSetting {
    SwitcherAudioMode mode = SwitcherAudioMode::follow;
    /// Fader level, −60 (silence) … +10 dB.
    double gainDB = 0;
    bool muted = false;
    /// −1 full left … 0 centre … +1 full right.
    double balance = 0;
    /// Input trim, a boost of 0 … 24 dB.
    double trimDB = 0;
    /// Strip delay, 0 … 1000 ms.
    double delayMs = 0;
    AudioChannelMode channel = AudioChannelMode::stereo;
    std::set<AudioBus> buses{AudioBus::master};
    AudioEQ eq;
    AudioCompressor compressor;
    AudioNoiseGate gate;

    SwitcherAudioSetting() = default;
    /// The other fields at their neutral defaults.
    SwitcherAudioSetting(SwitcherAudioMode mode, double gainDB, bool muted) : mode(mode), gainDB(gainDB), muted(muted) {}

    /// Nothing beyond level and mute: stereo, no trim, delay or balance, the equaliser off or
    /// flat, the compressor's ratio at most 1.001 and the gate off.
    bool isPlain() const;
    /// The fader as a linear gain: 0 when muted, else faderGain(gainDB).
    float linearGain() const;
    /// 10^(min(gainDB, 10) / 20) above −60 dB; 0 at −60 dB or below (or not a number).
    static float faderGain(double gainDB);

    bool operator==(const SwitcherAudioSetting&) const = default;
};

}  // namespace velmorant
