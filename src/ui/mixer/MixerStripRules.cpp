/*
 * Turns a plain copy of a strip's inputs into everything the strip displays, and Program's channel
 * levels into a stereo reading. Nothing is kept between calls, so equal inputs give equal results.
 */
#include "ui/mixer/MixerStripRules.h"

#include <cmath>

#include "ui/mixer/AudioSettingsRules.h"

namespace velmorant {

// The first matching case wins: a source that is both off and muted is described as off, and the
// advice about not being Live is reached only when it is neither.
std::string MixerInputStripRules::muteHelp(const std::string& name, const SwitcherAudioSetting& audio, bool heard) {
    if (audio.mode == SwitcherAudioMode::off) return name + " is off. Click to hear it.";
    if (audio.muted) return name + " is muted on every bus. Click to unmute.";
    if (!heard) return name + " is not heard now (it is not Live). Click to mute it.";
    return name + " is heard. Click to mute it on every bus.";
}

MixerInputStripRules::ViewState MixerInputStripRules::derive(const Inputs& in) {
    ViewState view;
    // Live goes before Preview, so an input that is both shows a Live tally.
    if (in.isLive) view.tally = in.liveIsOnAir ? StripTally::liveOnAir : StripTally::live;
    else if (in.isPreview) view.tally = StripTally::preview;

    view.width = in.compact ? compactWidth : width;
    view.showsBalance = view.showsSettings = view.showsAutoMix = view.showsRouting = !in.compact;
    view.titleHelp = in.name + ". Double-click to collapse this strip.";
    view.accessibilityLabel = std::to_string(in.number) + " " + in.name;

    const bool off = in.audio.mode == SwitcherAudioMode::off;
    // Off counts as muted for the read-out and the mute toggle, even when the muted flag itself is
    // false.
    view.levelMuted = in.audio.muted || off;
    view.levelText = levelLabel(SwitcherAudioSetting::dbLabel(in.audio.gainDB, -60), view.levelMuted);
    view.muteOn = view.levelMuted;
    view.muteSymbol = view.muteOn ? "speaker.slash.fill" : "speaker.wave.2.fill";
    view.muteHelp = muteHelp(in.name, in.audio, in.heard);
    view.soloOn = in.soloed;
    view.autoMixOn = in.audio.mode == SwitcherAudioMode::follow;
    view.autoMixHelp =
        view.autoMixOn
            ? "Automatically Mix Audio is on: " + in.name +
                  " is heard while it is Live, crossfaded with the picture. Click to hear it whatever is Live."
            : "Automatically Mix Audio is off: " + in.name +
                  " is heard whatever is Live, unless muted. Click to hear it only while it is Live.";
    // The enum value is the index, so each bus in the list must have a value from 0 to 2 to fit
    // busOn.
    for (const AudioBus bus : allAudioBuses) view.busOn[size_t(bus)] = in.audio.buses.count(bus) > 0;

    view.enabled = in.mixApplies;
    view.opacity = in.mixApplies ? 1.0 : 0.45;
    view.stripHelp = AudioSettingsTexts::mixNote(in.mixApplies, in.captureActive).value_or("");
    return view;
}

StereoMeter::Reading programReading(std::span<const ChannelLevel> levels) {
    // The negated comparison also sends a level that is not a number to 0. Otherwise 20 dB is a
    // factor of ten: -20 dB gives 0.1 and 0 dB gives 1.
    const auto amplitude = [](float db) { return !(db > -89.0f) ? 0.0f : std::pow(10.0f, db / 20); };
    if (levels.empty()) return {};
    const ChannelLevel& left = levels[0];
    // Channels after the second play no part.
    const ChannelLevel& right = levels.size() > 1 ? levels[1] : levels[0];
    return {amplitude(left.peak), amplitude(right.peak), amplitude(left.holdPeak), amplitude(right.holdPeak)};
}

}  // namespace velmorant
